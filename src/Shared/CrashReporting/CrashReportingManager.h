#pragma once

#include "Features/Torrents/Model/TorrentTaskSource.h"
#include "Shared/Config/InfoBundle.h"
#include "Shared/CrashReporting/AppPresentationState.h"
#include "Shared/CrashReporting/Breadcrumbs.h"
#include "Shared/CrashReporting/CrashReportClient.h"
#include "Shared/CrashReporting/CrashReportingConfiguration.h"

#include <QProcessEnvironment>
#include <QVariantMap>

#include <chrono>
#include <optional>

namespace vx {

// What the manager reads of its surroundings; current() gives the running
// process's, tests hand in their own.
struct CrashReportingEnvironment {
    QProcessEnvironment processEnvironment;
    InfoBundle bundle;
    bool disablesExternalServices = true;
    QString storeDirectory; // <caches>/CrashReports
    std::optional<QString> executableName; // the file name of the running executable
    AppPresentationState* presentation = nullptr; // AppPresentationState::shared() when null

    static CrashReportingEnvironment current();
};

// The one object through which the application drives crash reporting. It
// starts the client once with the configuration from the environment and the
// Info entries, installs the network filters and the hang and disk-write
// filter, records breadcrumbs and reports the one error event of the system's
// own making. Nothing here is ever shown to the user; with external services
// disabled or no endpoint the client is simply not started, and breadcrumbs
// and events go nowhere.
//
// Start-up, in the application's did-finish-launching step:
//
//   auto& crashReporting = vx::CrashReportingManager::shared();
//   vx::CrashReporting::setBreadcrumbRecorder(&crashReporting);   // as early as possible
//   vx::AppPresentationState::shared().setProbe(std::make_shared<vx::AppPresentationQtProbe>());
//   crashReporting.configure();
//   ...
//   if (crashReporting.isConfigured()) crashReporting.flush(std::chrono::milliseconds(2000)); // at termination
//
// configure(), isConfigured(), reportImportPersistedRecordConflict() and flush()
// belong to the main thread; the breadcrumb operations may be called from any thread.
class CrashReportingManager final : public BreadcrumbRecording {
public:
    static CrashReportingManager& shared();

    explicit CrashReportingManager(CrashReportingEnvironment environment);
    ~CrashReportingManager() override;
    CrashReportingManager(const CrashReportingManager&) = delete;
    CrashReportingManager& operator=(const CrashReportingManager&) = delete;

    static inline const QString kClientName = QStringLiteral("CrashReporting");

    void configure();
    bool isConfigured() const { return isConfigured_; }

    // Level info, or warning for the player's teardown watchdog; categories
    // "ui.alert", "ui.lifecycle", "torrent.import", "playback". Type "default".
    void addBreadcrumb(
        const QString& message, const QString& category, const QVariantMap& data, CrashReportLevel level) override;
    // Category "torrent.runtime", level info: "session_started", "session_terminating",
    // "torrent_added", "torrent_removed", "torrent_stop_seeding".
    void addTorrentRuntimeBreadcrumb(const QString& message, const QVariantMap& data);

    // An import refused because a database record of the task already exists;
    // sent with an empty scope. Nothing happens unless configured.
    void reportImportPersistedRecordConflict(TorrentTaskSource::Kind source);

    // Termination: sends what is stored for at most `timeout`.
    bool flush(std::chrono::milliseconds timeout);

    // The client, for scope updates and events of the memory monitor.
    CrashReportClient& client() { return client_; }
    CrashReportSink& sink() { return client_; }

    // The options configure() hands to the client for a configuration.
    CrashReportClientOptions clientOptions(const CrashReportingConfiguration& configuration) const;

    // The event hook: the hang and disk-write filter with the presentation snapshot of `presentation`.
    static std::optional<CrashEvent> filterEvent(CrashEvent event, const QString& appHangFingerprint,
        const std::optional<QString>& executableName, const AppPresentationState& presentation);

    QString appHangFingerprint() const { return appHangFingerprint_; }

private:
    CrashReportingEnvironment environment_;
    QString appHangFingerprint_;
    bool isConfigured_ = false;
    CrashReportClient client_;
};

} // namespace vx
