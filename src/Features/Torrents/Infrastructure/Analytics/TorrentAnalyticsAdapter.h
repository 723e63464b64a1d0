/*
 * Declares the adapter between the torrent code, which reports through the
 * TorrentAnalyticsTracking interface, and the analytics service, which knows events and
 * parameters. Callers pass domain values such as states, seconds and bytes, and the implementation
 * picks the event and shapes the values, so event names and parameter keys stay out of the calling
 * code. The methods return nothing, so a caller can't tell whether a report was sent.
 */
#pragma once

#include "Features/Torrents/Infrastructure/Ports/TorrentAnalyticsTracking.h"
#include "Shared/Analytics/AnalyticsService.h"

namespace vx {

// The one implementation of TorrentAnalyticsTracking: every fact becomes one or
// more reports on an AnalyticsService (the shared one in the application). It
// keeps no state of its own; all bookkeeping lives in the service, which alone
// decides whether anything is sent. Main thread only.
class TorrentAnalyticsAdapter final : public TorrentAnalyticsTracking {
public:
    // Without an argument the adapter reports to the shared service; passing another instance runs
    // the same mapping against that one. The service is held by reference and must outlive the
    // adapter.
    explicit TorrentAnalyticsAdapter(AnalyticsService& analytics = AnalyticsService::shared());

    void trackTaskCreated(const QString& taskID, TorrentTaskSource::Kind source, TorrentImportStartMode startMode,
        const QDateTime& createdAt) override;
    // Tells magnets from everything else: a kind other than Magnet is reported as a file add.
    void trackTorrentAdded(TorrentTaskSource::Kind source) override;
    void trackScheduledTaskCreated(qint64 delaySeconds, qint64 sizeBytes) override;
    void trackEditDownloadApplied(const QStringList& changedFields) override;
    void trackMoveLocationStarted(TorrentState taskState, qint64 sizeBytes) override;
    void trackMoveLocationCompleted(qint64 durationSeconds, qint64 sizeBytes) override;
    void trackMoveLocationFailed(const QString& errorType) override;
    void trackTorrentPaused() override;
    void trackTorrentResumed() override;
    void trackTorrentRemoved(bool deleteFiles) override;
    void trackStopSeedingRatioChanged(const QString& value) override;
    void trackRetryConnectionClicked(TorrentState taskState, const QString& healthState) override;
    void trackScheduledTaskStarted(qint64 delayedSeconds, const QString& startResult) override;
    // Either bound may be absent. With analytics disabled the call leaves the stored history
    // alone.
    void trackStoredTasksInspected(
        const std::optional<QDateTime>& earliest, const std::optional<QDateTime>& latest) override;
    void trackSeedingDailyActivity(const QStringList& taskIDs, const QDateTime& now) override;
    void trackDownloadPayloadActivity(const QString& taskID, const QDateTime& now) override;
    void trackDownloadStarted(const QString& taskID, qint64 metadataLoadTimeSeconds, qint64 initialPeerCount,
        qint64 initialSeedCount) override;
    void trackDownloadPaused(const QString& taskID, const QString& pauseReason, double progressPercent) override;
    void trackDownloadResumed(const QString& taskID, qint64 pausedDurationSeconds) override;
    void trackSeedingStarted(const QString& taskID, const QString& trigger) override;
    // A ratio that is negative or not a number is reported as 0.
    void trackSeedingCompleted(const QString& taskID, qint64 seedingDurationSeconds, double finalShareRatio,
        const QString& stopReason) override;
    void trackTorrentCompleted(qint64 totalSizeBytes) override;
    void trackDownloadCompleted(const QString& taskID, qint64 totalDownloadTimeSeconds, qint64 averageSpeedKiBps,
        qint64 downloadedBytes, qint64 uploadedBytes) override;
    void trackTorrentStats(qint64 totalCount, qint64 downloadingCount, qint64 seedingCount, qint64 completedCount,
        qint64 pausedCount, qint64 unknownCount) override;
    void trackSecurityScanStarted(const QString& source, TorrentState taskState, qint64 fileCount) override;
    void trackSecurityScanCompleted(const QString& result, qint64 durationSeconds, qint64 fileCount) override;
    // Also sets the session start date in the service, so call it at the start of a session, ahead
    // of trackSessionStopped.
    void trackSessionStarted() override;
    void trackSessionStopped(qint64 torrentCount) override;
    void trackStartAll(qint64 torrentCount) override;
    void trackStopAll(qint64 torrentCount) override;
    void trackRateLimitChanged(const QString& scope, const QString& kind, qint64 bytesPerSecond) override;
    void trackRevealInFinder(bool success) override;
    void trackVerifyFilesStarted(TorrentState taskState) override;
    void trackVerifyFilesCompleted(const QString& result, qint64 durationSeconds) override;
    void trackEditDownloadOpened(TorrentState taskState) override;

private:
    // Not owned.
    AnalyticsService& analytics_;
};

} // namespace vx
