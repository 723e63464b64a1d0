/*
 * Builds the process-wide scan coordinator on first use from shared services and callbacks. One
 * flag, read while building, decides both whether automatic scans are enabled and whether a stored
 * credential is looked up. The authorization and scan callbacks reach their shared services only
 * when they are called.
 */
#include "Features/Torrents/Application/Security/TorrentSecurityScanCoordinator.h"

#include "Features/Torrents/Infrastructure/Analytics/TorrentAnalyticsAdapter.h"
#include "Features/Torrents/Infrastructure/Security/RemoteTorrentSecurityScanner.h"
#include "Features/Torrents/Infrastructure/Security/SecurityScanServiceConfiguration.h"
#include "Features/Torrents/Infrastructure/Security/TorrentSecurityScanResultStore.h"
#include "Shared/Config/AppRuntimeEnvironment.h"

namespace vx {

// The application's wiring of the coordinator: the deployment's service and
// credential settings, the shared scan client and result store, and task
// analytics over the shared analytics service.
TorrentSecurityScanCoordinator& TorrentSecurityScanCoordinator::shared()
{
    // Initialised once, even if several threads make the first call together; nothing here deletes
    // the object.
    static TorrentSecurityScanCoordinator* instance = [] {
        // Captured by value below, so a configuration change after the first call reaches neither
        // the provider nor the automatic-scan setting.
        const bool serviceConfigured = SecurityScanServiceConfiguration::shared().isServiceConfigured();
        Dependencies dependencies;
        dependencies.resultStore = &TorrentSecurityScanResultStore::shared();
        dependencies.authorizationProvider =
            [serviceConfigured]() -> QCoro::Task<SecurityScanExpected<std::optional<RemoteSecurityScanAuthorization>>> {
            // Without a service the answer is a successful result that holds no authorization, not
            // an error.
            if (!serviceConfigured)
                co_return std::optional<RemoteSecurityScanAuthorization>();
            co_return SecurityScanServiceConfiguration::storedAuthorization(
                *AppRuntimeEnvironment::shared().userDefaults);
        };
        dependencies.scanner = [](QString infoHash, std::optional<RemoteSecurityScanAuthorization> authorization,
                                   CancellationToken token) {
            return RemoteTorrentSecurityScanner::shared().scan(
                std::move(infoHash), std::move(authorization), std::move(token));
        };
        dependencies.analytics
            = TorrentSecurityScanAnalytics::forwardingTo(std::make_shared<TorrentAnalyticsAdapter>());
        dependencies.automaticScansEnabled = serviceConfigured;
        return new TorrentSecurityScanCoordinator(std::move(dependencies));
    }();
    return *instance;
}

} // namespace vx
