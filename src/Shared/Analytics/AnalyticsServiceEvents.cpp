// The reporting operations that build the parameters of the more involved events.
#include "Shared/Analytics/AnalyticsBuckets.h"
#include "Shared/Analytics/AnalyticsService.h"

namespace vx {

void AnalyticsService::logAppLaunch(AppLaunchSource source, qint64 startTimeMilliseconds)
{
    AnalyticsParameters parameters = acquisitionParameters();
    parameters.insert(QStringLiteral("start_time_ms"), clampedCount(startTimeMilliseconds));
    parameters.insert(QStringLiteral("launch_source"), toString(source));
    logEvent(AnalyticsEvent::AppLaunch, parameters);
}

void AnalyticsService::logAppActiveOpen(AppLaunchSource source)
{
    logEvent(AnalyticsEvent::AppActiveOpen,
        {
            { QStringLiteral("source"), toString(source) },
            { QStringLiteral("intent_evidence"),
                source == AppLaunchSource::ForegroundKeyboard ? QStringLiteral("inferred_keyboard")
                                                              : QStringLiteral("direct") },
            { QStringLiteral("activity_date"), activityDateString(currentDate()) },
        });
}

void AnalyticsService::logForegroundReturn(const QDateTime& at)
{
    logEvent(AnalyticsEvent::AppForegroundReturn,
        {
            { QStringLiteral("activity_date"), activityDateString(at) },
            { QStringLiteral("intent_evidence"), QStringLiteral("unknown") },
        });
}

void AnalyticsService::logTaskSearchSubmitted(qint64 queryLength, qint64 resultCount, const QString& searchScope)
{
    logEvent(AnalyticsEvent::TaskSearchSubmitted,
        {
            { QStringLiteral("query_length"), clampedCount(queryLength) },
            { QStringLiteral("result_count"), clampedCount(resultCount) },
            { QStringLiteral("search_scope"), searchScope },
        });
}

void AnalyticsService::logListControlChanged(const QString& control, const QString& value, const QString& sidebar)
{
    logEvent(AnalyticsEvent::TorrentListControlChanged,
        {
            { QStringLiteral("control"), control },
            { QStringLiteral("value"), value },
            { QStringLiteral("sidebar"), sidebar },
        });
}

void AnalyticsService::logBatchAddStarted(const QString& sourceType, qint64 itemCount)
{
    logTypedCountEvent(AnalyticsEvent::BatchAddStarted, QStringLiteral("source_type"), sourceType,
        QStringLiteral("item_count"), itemCount);
}

void AnalyticsService::logBatchActionStarted(const QString& actionType, qint64 taskCount)
{
    logTypedCountEvent(AnalyticsEvent::BatchActionStarted, QStringLiteral("action_type"), actionType,
        QStringLiteral("task_count"), taskCount);
}

void AnalyticsService::logTypedCountEvent(
    AnalyticsEvent event, const QString& typeKey, const QString& type, const QString& countKey, qint64 count)
{
    logEvent(event, { { typeKey, type }, { countKey, clampedCount(count) } });
}

void AnalyticsService::logBatchActionCompleted(const QString& actionType, qint64 dispatchedCount, qint64 skippedCount)
{
    logEvent(AnalyticsEvent::BatchActionCompleted,
        {
            { QStringLiteral("action_type"), actionType },
            { QStringLiteral("dispatched_count"), clampedCount(dispatchedCount) },
            { QStringLiteral("skipped_count"), clampedCount(skippedCount) },
        });
}

void AnalyticsService::logRateLimitChanged(const QString& scope, const QString& kind, qint64 bytesPerSecond)
{
    logEvent(AnalyticsEvent::TorrentRateLimitChanged,
        {
            { QStringLiteral("scope"), scope },
            { QStringLiteral("kind"), kind },
            { QStringLiteral("bytes_per_second"), bytesPerSecond },
        });
}

void AnalyticsService::logVerifyFilesCompleted(const QString& result, qint64 duration)
{
    logEvent(AnalyticsEvent::TaskVerifyFilesCompleted,
        { { QStringLiteral("result"), result }, { QStringLiteral("duration"), clampedCount(duration) } });
}

void AnalyticsService::logMoveLocationCompleted(qint64 duration, qint64 sizeBytes)
{
    logEvent(AnalyticsEvent::TaskMoveLocationCompleted,
        {
            { QStringLiteral("duration"), clampedCount(duration) },
            { QStringLiteral("size_bucket"), sizeBucket(sizeBytes) },
        });
}

void AnalyticsService::logTaskScheduledStarted(qint64 delayedSeconds, const QString& startResult)
{
    logEvent(AnalyticsEvent::TaskScheduledStarted,
        {
            { QStringLiteral("delayed_seconds"), clampedCount(delayedSeconds) },
            { QStringLiteral("start_result"), startResult },
        });
}

void AnalyticsService::logSecurityScanStarted(const QString& source, const QString& taskState, qint64 fileCount)
{
    logEvent(AnalyticsEvent::SecurityScanStarted,
        {
            { QStringLiteral("source"), source },
            { QStringLiteral("task_state"), taskState },
            { QStringLiteral("file_count"), clampedCount(fileCount) },
        });
}

void AnalyticsService::logSecurityScanCompleted(const QString& result, qint64 duration, qint64 fileCount)
{
    logEvent(AnalyticsEvent::SecurityScanCompleted,
        {
            { QStringLiteral("result"), result },
            { QStringLiteral("duration"), clampedCount(duration) },
            { QStringLiteral("file_count"), clampedCount(fileCount) },
        });
}

void AnalyticsService::logDownloadPause(const QString& taskID, const QString& pauseReason, double progressPercent)
{
    logEvent(AnalyticsEvent::DownloadPause,
        {
            { QStringLiteral("task_id"), taskID },
            { QStringLiteral("pause_reason"), pauseReason },
            { QStringLiteral("progress_percent"), clampedProgressPercent(progressPercent) },
        });
}

void AnalyticsService::logPlayerOpened(const QString& taskState, const QString& playableState, const QString& fileType)
{
    logEvent(AnalyticsEvent::PlayerOpened,
        {
            { QStringLiteral("task_state"), taskState },
            { QStringLiteral("playable_state"), playableState },
            { QStringLiteral("file_type"), fileType.isEmpty() ? QStringLiteral("unknown") : fileType },
        });
}

void AnalyticsService::logPlayerPlayClicked(qint64 bufferPercent, qint64 downloadBytesPerSecond)
{
    logEvent(AnalyticsEvent::PlayerPlayClicked,
        {
            { QStringLiteral("buffer_percent"), clampedPercent(bufferPercent) },
            { QStringLiteral("download_speed_bucket"), speedBucket(downloadBytesPerSecond) },
        });
}

} // namespace vx
