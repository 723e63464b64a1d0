/*
 * Turns facts about torrents and the app session into analytics reports on one AnalyticsService.
 * Plain events are built here, as an event value with a map of named parameters, and go through
 * logEvent; other facts go to a log method of the service made for them. Values change shape on
 * the way: some sizes and delays become buckets, states become text through toString, and some
 * numbers pass through clampedCount. A few methods also touch the service's own records, such as
 * the task history and the session start date, and there the order of the calls matters.
 */
#include "Features/Torrents/Infrastructure/Analytics/TorrentAnalyticsAdapter.h"

#include "Shared/Analytics/AnalyticsBuckets.h"

#include <cmath>

namespace vx {

namespace {
    // Gives clampedCount's result as a QVariant, so it can stand directly in a parameter map.
    // Numbers put into a map without this helper go out exactly as the caller gave them.
    QVariant count(qint64 value)
    {
        return clampedCount(value);
    }
}

TorrentAnalyticsAdapter::TorrentAnalyticsAdapter(AnalyticsService& analytics)
    : analytics_(analytics)
{
}

void TorrentAnalyticsAdapter::trackTaskCreated(
    const QString& taskID, TorrentTaskSource::Kind source, TorrentImportStartMode startMode, const QDateTime& createdAt)
{
    // The creation time comes from the caller, so a task's report carries the time it was given
    // and not the time of this call.
    analytics_.logDownloadTaskCreated(taskID, source, startMode, createdAt);
}

void TorrentAnalyticsAdapter::trackTorrentAdded(TorrentTaskSource::Kind source)
{
    // Magnet is the one kind tested for; each other source kind is reported as a file add. A new
    // kind would be counted as a file until it gets a branch of its own.
    analytics_.logEvent(
        source == TorrentTaskSource::Kind::Magnet ? AnalyticsEvent::TorrentAddMagnet : AnalyticsEvent::TorrentAddFile);
}

void TorrentAnalyticsAdapter::trackScheduledTaskCreated(qint64 delaySeconds, qint64 sizeBytes)
{
    // The exact delay and size do not appear in this event; both are reduced to buckets before
    // they reach the parameter map.
    analytics_.logEvent(AnalyticsEvent::TaskScheduledCreated,
        {
            { QStringLiteral("time_delta_bucket"), delayBucket(delaySeconds) },
            { QStringLiteral("task_size_bucket"), sizeBucket(sizeBytes) },
        });
}

void TorrentAnalyticsAdapter::trackEditDownloadApplied(const QStringList& changedFields)
{
    // The names are joined in the caller's order into one text: "name" and "folder" give
    // "name,folder". An empty list gives an empty text and the event is still logged. A name must
    // not hold a comma itself, or the parts can't be told apart afterwards.
    analytics_.logEvent(AnalyticsEvent::TaskEditDownloadApplied,
        { { QStringLiteral("changed_fields"), changedFields.join(QLatin1Char(',')) } });
}

void TorrentAnalyticsAdapter::trackMoveLocationStarted(TorrentState taskState, qint64 sizeBytes)
{
    // The size is bucketed here because logEvent takes finished parameters; the matching
    // completion report hands the service plain seconds and bytes instead.
    analytics_.logEvent(AnalyticsEvent::TaskMoveLocationStarted,
        {
            { QStringLiteral("task_state"), toString(taskState) },
            { QStringLiteral("size_bucket"), sizeBucket(sizeBytes) },
        });
}

void TorrentAnalyticsAdapter::trackMoveLocationCompleted(qint64 durationSeconds, qint64 sizeBytes)
{
    analytics_.logMoveLocationCompleted(durationSeconds, sizeBytes);
}

void TorrentAnalyticsAdapter::trackMoveLocationFailed(const QString& errorType)
{
    // The error text is passed on unchanged, so whatever the caller puts into it becomes part of
    // the event.
    analytics_.logEvent(AnalyticsEvent::TaskMoveLocationFailed, { { QStringLiteral("error_type"), errorType } });
}

void TorrentAnalyticsAdapter::trackTorrentPaused()
{
    analytics_.logEvent(AnalyticsEvent::TorrentPause);
}

void TorrentAnalyticsAdapter::trackTorrentResumed()
{
    analytics_.logEvent(AnalyticsEvent::TorrentResume);
}

void TorrentAnalyticsAdapter::trackTorrentRemoved(bool deleteFiles)
{
    analytics_.logEvent(AnalyticsEvent::TorrentRemove, { { QStringLiteral("delete_files"), deleteFiles } });
}

void TorrentAnalyticsAdapter::trackStopSeedingRatioChanged(const QString& value)
{
    analytics_.logEvent(AnalyticsEvent::TorrentStopSeedingRatioChanged, { { QStringLiteral("value"), value } });
}

void TorrentAnalyticsAdapter::trackRetryConnectionClicked(TorrentState taskState, const QString& healthState)
{
    analytics_.logEvent(AnalyticsEvent::TaskRetryConnectionClicked,
        {
            { QStringLiteral("task_state"), toString(taskState) },
            { QStringLiteral("health_state"), healthState },
        });
}

void TorrentAnalyticsAdapter::trackScheduledTaskStarted(qint64 delayedSeconds, const QString& startResult)
{
    analytics_.logTaskScheduledStarted(delayedSeconds, startResult);
}

void TorrentAnalyticsAdapter::trackStoredTasksInspected(
    const std::optional<QDateTime>& earliest, const std::optional<QDateTime>& latest)
{
    // Tested first, so that with analytics off the stored task history is neither inspected nor
    // written.
    if (!analytics_.isEnabled())
        return;
    // The inspection decides the rest: when it returns false, nothing is persisted and no event is
    // logged, so repeated calls can be silent.
    if (!analytics_.taskHistory().inspectStoredTasks(earliest, latest))
        return;
    // The history is persisted before the event is built, and the event's parameters are then read
    // from the service, not from this method's arguments.
    analytics_.persistTaskHistory();
    analytics_.logEvent(AnalyticsEvent::QivTaskHistory, analytics_.taskHistoryParameters());
}

void TorrentAnalyticsAdapter::trackSeedingDailyActivity(const QStringList& taskIDs, const QDateTime& now)
{
    // The caller supplies the time, and no clock is read here; the payload report below works the
    // same way.
    analytics_.logSeedingDailyActivity(taskIDs, now);
}

void TorrentAnalyticsAdapter::trackDownloadPayloadActivity(const QString& taskID, const QDateTime& now)
{
    analytics_.logDownloadPayloadActivity(taskID, now);
}

void TorrentAnalyticsAdapter::trackDownloadStarted(
    const QString& taskID, qint64 metadataLoadTimeSeconds, qint64 initialPeerCount, qint64 initialSeedCount)
{
    // Only the peer and seed counts go through the clamp; the load time is reported as given, in
    // seconds.
    analytics_.logEvent(AnalyticsEvent::DownloadStart,
        {
            { QStringLiteral("task_id"), taskID },
            { QStringLiteral("metadata_load_time_sec"), metadataLoadTimeSeconds },
            { QStringLiteral("initial_peer_count"), count(initialPeerCount) },
            { QStringLiteral("initial_seed_count"), count(initialSeedCount) },
        });
}

void TorrentAnalyticsAdapter::trackDownloadPaused(
    const QString& taskID, const QString& pauseReason, double progressPercent)
{
    analytics_.logDownloadPause(taskID, pauseReason, progressPercent);
}

void TorrentAnalyticsAdapter::trackDownloadResumed(const QString& taskID, qint64 pausedDurationSeconds)
{
    analytics_.logEvent(AnalyticsEvent::DownloadResume,
        {
            { QStringLiteral("task_id"), taskID },
            { QStringLiteral("paused_duration_sec"), pausedDurationSeconds },
        });
}

void TorrentAnalyticsAdapter::trackSeedingStarted(const QString& taskID, const QString& trigger)
{
    analytics_.logEvent(AnalyticsEvent::SeedingStart,
        { { QStringLiteral("task_id"), taskID }, { QStringLiteral("seeding_trigger"), trigger } });
}

void TorrentAnalyticsAdapter::trackSeedingCompleted(
    const QString& taskID, qint64 seedingDurationSeconds, double finalShareRatio, const QString& stopReason)
{
    // NaN needs its own test because it compares false with everything, including `< 0`. So NaN
    // and -1 both become 0.0, while 1.5 stays 1.5.
    const double ratio = std::isnan(finalShareRatio) || finalShareRatio < 0 ? 0.0 : finalShareRatio;
    analytics_.logEvent(AnalyticsEvent::SeedingComplete,
        {
            { QStringLiteral("task_id"), taskID },
            { QStringLiteral("seeding_duration_sec"), count(seedingDurationSeconds) },
            { QStringLiteral("final_share_ratio"), ratio },
            { QStringLiteral("stop_reason"), stopReason },
        });
}

void TorrentAnalyticsAdapter::trackTorrentCompleted(qint64 totalSizeBytes)
{
    analytics_.logEvent(AnalyticsEvent::TorrentCompleted, { { QStringLiteral("total_size_bytes"), totalSizeBytes } });
}

void TorrentAnalyticsAdapter::trackDownloadCompleted(const QString& taskID, qint64 totalDownloadTimeSeconds,
    qint64 averageSpeedKiBps, qint64 downloadedBytes, qint64 uploadedBytes)
{
    analytics_.logEvent(AnalyticsEvent::DownloadComplete,
        {
            { QStringLiteral("task_id"), taskID },
            { QStringLiteral("total_download_time_sec"), count(totalDownloadTimeSeconds) },
            { QStringLiteral("avg_download_speed_kbps"), averageSpeedKiBps },
            { QStringLiteral("downloaded_bytes"), count(downloadedBytes) },
            { QStringLiteral("uploaded_bytes"), count(uploadedBytes) },
        });
}

void TorrentAnalyticsAdapter::trackTorrentStats(qint64 totalCount, qint64 downloadingCount, qint64 seedingCount,
    qint64 completedCount, qint64 pausedCount, qint64 unknownCount)
{
    // The counts are sent as they come and are not checked against the total, so the caller should
    // take them all from one look at the task list if they are to add up.
    analytics_.logEvent(AnalyticsEvent::TorrentStats,
        {
            { QStringLiteral("total_count"), totalCount },
            { QStringLiteral("downloading_count"), downloadingCount },
            { QStringLiteral("seeding_count"), seedingCount },
            { QStringLiteral("completed_count"), completedCount },
            { QStringLiteral("paused_count"), pausedCount },
            { QStringLiteral("unknown_count"), unknownCount },
        });
}

void TorrentAnalyticsAdapter::trackSecurityScanStarted(const QString& source, TorrentState taskState, qint64 fileCount)
{
    // The service takes the state as text here, so it is converted before the call.
    analytics_.logSecurityScanStarted(source, toString(taskState), fileCount);
}

void TorrentAnalyticsAdapter::trackSecurityScanCompleted(
    const QString& result, qint64 durationSeconds, qint64 fileCount)
{
    analytics_.logSecurityScanCompleted(result, durationSeconds, fileCount);
}

void TorrentAnalyticsAdapter::trackSessionStarted()
{
    // The start date is set before the event is logged, so the service already holds the new
    // session's start when it handles the event. The time is the service's own currentDate, which
    // keeps both on one clock.
    analytics_.setTorrentSessionStartDate(analytics_.currentDate());
    analytics_.logEvent(AnalyticsEvent::AppSessionStart);
}

void TorrentAnalyticsAdapter::trackSessionStopped(qint64 torrentCount)
{
    // Only the torrent count is passed; the session's start date was left with the service by
    // trackSessionStarted.
    analytics_.logSessionStop(torrentCount);
}

void TorrentAnalyticsAdapter::trackStartAll(qint64 torrentCount)
{
    analytics_.logEvent(AnalyticsEvent::TorrentStartAll, { { QStringLiteral("torrent_count"), torrentCount } });
}

void TorrentAnalyticsAdapter::trackStopAll(qint64 torrentCount)
{
    analytics_.logEvent(AnalyticsEvent::TorrentStopAll, { { QStringLiteral("torrent_count"), torrentCount } });
}

void TorrentAnalyticsAdapter::trackRateLimitChanged(const QString& scope, const QString& kind, qint64 bytesPerSecond)
{
    // The limit is in bytes per second; scope and kind are free texts handed on unchanged.
    analytics_.logRateLimitChanged(scope, kind, bytesPerSecond);
}

void TorrentAnalyticsAdapter::trackRevealInFinder(bool success)
{
    analytics_.logEvent(AnalyticsEvent::TorrentRevealInFinder, { { QStringLiteral("success"), success } });
}

void TorrentAnalyticsAdapter::trackVerifyFilesStarted(TorrentState taskState)
{
    analytics_.logEvent(
        AnalyticsEvent::TaskVerifyFilesStarted, { { QStringLiteral("task_state"), toString(taskState) } });
}

void TorrentAnalyticsAdapter::trackVerifyFilesCompleted(const QString& result, qint64 durationSeconds)
{
    analytics_.logVerifyFilesCompleted(result, durationSeconds);
}

void TorrentAnalyticsAdapter::trackEditDownloadOpened(TorrentState taskState)
{
    analytics_.logEvent(
        AnalyticsEvent::TaskEditDownloadOpened, { { QStringLiteral("task_state"), toString(taskState) } });
}

} // namespace vx
