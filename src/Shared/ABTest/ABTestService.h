#pragma once

#include "Shared/ABTest/ABTestAssignment.h"
#include "Shared/ABTest/ABTestCache.h"
#include "Shared/ABTest/ABTestNetworkClient.h"
#include "Shared/Concurrency/Core/Cancellation.h"
#include "Shared/Config/AppBrand.h"
#include "Shared/Config/InfoBundle.h"
#include "Shared/Config/UserDefaults.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace vx {

struct ABTestFetchResult {
    ABTestAssignments assignments; // at most one per requested key
    // True when every key was fresh in the cache or the service gave a valid
    // answer (which may lack keys); false for an empty key list, a disabled
    // network or a failed exchange.
    bool succeeded = false;
};

// The client of the outside experiment service: asks which configuration
// applies to this installation for a list of context keys, keeps the answers in
// the assignment cache for as long as their time-to-live allows, and hands them
// to the sidebar cards. Best effort: a fetch never fails, every problem is
// logged (category app, "[ABTest] ...") and gives succeeded == false.
//
// A value type: copies share the cache, the network client and the settings
// store. Fetches run on the main thread between their waits and may overlap.
//
//   auto result = co_await ABTestService::shared().fetchAssignmentsWithResult({"mac_sidebar_ad_config"}, false);
//   if (result.succeeded && result.assignments.contains(key)) ...
struct ABTestService {
    AppBrand::ABTestIdentity appIdentity;
    std::optional<QUrl> endpointURLOverride;
    std::shared_ptr<UserDefaults> defaults; // device identifier, environment selection
    std::function<QString()> appVersionProvider;
    std::function<std::optional<QString>()> regionProvider;
    std::shared_ptr<ABTestNetworkClient> networkClient;
    std::shared_ptr<ABTestCache> cache;
    std::function<QDateTime()> dateProvider;
    bool allowsNetworkRequests = false;
    InfoBundle bundle = InfoBundle::main(); // the endpoints' hosts

    // The process-wide service, created on first use on the main thread from the
    // Info entries, the runtime environment's settings store and its
    // external-services switch.
    static const ABTestService& shared();

    // Never fails. Cancelling `token` cancels a request under way, which then
    // counts as a failed exchange.
    QCoro::Task<ABTestFetchResult> fetchAssignmentsWithResult(
        QStringList keys, bool forceRefresh, CancellationToken token = {}) const;

    // The request for these keys: the override or the selected environment's
    // endpoint, the JSON headers and User-Agent, and the body with the device
    // identifier (created or repaired here), region, product, version and keys.
    ABTestRequest makeRequest(const QStringList& keys) const;

    // The stored "abTestDeviceID", normalised, or a new random one; writes the
    // settings store only when it changes.
    QString deviceID() const;
    // Trimmed, a valid UUID, lower-case canonical text of a version-4 UUID of the
    // standard variant; none otherwise.
    static std::optional<QString> normalizedDeviceID(const QString& text);

    std::optional<QString> normalizedRegion() const;
    QString applicationVersion() const;

    void logCacheLookup(const ABTestCacheLookup& lookup, const QDateTime& now) const;
    void logAssignments(
        const ABTestAssignments& assignments, const QStringList& requestedKeys, const QDateTime& now) const;

    static inline const QString kDeviceIDKey = QStringLiteral("abTestDeviceID");

private:
    static QCoro::Task<ABTestFetchResult> fetchAssignmentsWithResult(
        ABTestService self, QStringList keys, bool forceRefresh, CancellationToken token);
};

} // namespace vx
