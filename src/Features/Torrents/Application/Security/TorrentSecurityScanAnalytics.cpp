/*
 * Passes scan events on to the tracking port with their arguments unchanged. The forwarding class
 * is private to this file, so callers get it through forwardingTo and see just the abstract
 * interface.
 */
#include "Features/Torrents/Application/Security/TorrentSecurityScanAnalytics.h"

#include "Features/Torrents/Infrastructure/Ports/TorrentAnalyticsTracking.h"

namespace vx {

namespace {

    class ForwardingScanAnalytics final : public TorrentSecurityScanAnalytics {
    public:
        explicit ForwardingScanAnalytics(std::shared_ptr<TorrentAnalyticsTracking> tracking)
            : tracking_(std::move(tracking))
        {
        }

        void trackSecurityScanStarted(const QString& source, TorrentState taskState, qint64 fileCount) override
        {
            tracking_->trackSecurityScanStarted(source, taskState, fileCount);
        }

        void trackSecurityScanCompleted(const QString& result, qint64 durationSeconds, qint64 fileCount) override
        {
            tracking_->trackSecurityScanCompleted(result, durationSeconds, fileCount);
        }

    private:
        // Shared ownership keeps the port alive as long as the forwarder. It is used without a
        // check, so forwardingTo must be given a non-null pointer.
        std::shared_ptr<TorrentAnalyticsTracking> tracking_;
    };

} // namespace

std::shared_ptr<TorrentSecurityScanAnalytics> TorrentSecurityScanAnalytics::forwardingTo(
    std::shared_ptr<TorrentAnalyticsTracking> tracking)
{
    return std::make_shared<ForwardingScanAnalytics>(std::move(tracking));
}

} // namespace vx
