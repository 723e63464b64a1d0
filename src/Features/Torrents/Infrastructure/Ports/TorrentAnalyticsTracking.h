#pragma once

#include "Features/Torrents/Model/TorrentImportStartMode.h"
#include "Features/Torrents/Model/TorrentState.h"
#include "Features/Torrents/Model/TorrentTaskSource.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace vx {

// The task-related analytics facts that the task use cases, the task store and
// the security scan coordinator report. Whether anything is sent is decided
// behind this interface; callers never check. Main thread only.
//
// `taskID` is always the task's persistent guid, never its info-hash. Task states
// are sent as their raw values ("Downloading", ...).
class TorrentAnalyticsTracking {
public:
    virtual ~TorrentAnalyticsTracking() = default;

    // ---- Task use cases ----
    // "download_task_created" (with the installation's task history) for a newly stored task.
    virtual void trackTaskCreated(const QString& taskID, TorrentTaskSource::Kind source,
        TorrentImportStartMode startMode, const QDateTime& createdAt)
        = 0;
    // "torrent_add_magnet" for a magnet source, else "torrent_add_file"; right after trackTaskCreated().
    virtual void trackTorrentAdded(TorrentTaskSource::Kind source) = 0;
    // "task_scheduled_created" with the delay and size buckets.
    virtual void trackScheduledTaskCreated(qint64 delaySeconds, qint64 sizeBytes) = 0;
    // "task_edit_download_applied": "changed_fields" = the names joined with "," in the given order.
    virtual void trackEditDownloadApplied(const QStringList& changedFields) = 0;
    virtual void trackMoveLocationStarted(TorrentState taskState, qint64 sizeBytes) = 0;
    virtual void trackMoveLocationCompleted(qint64 durationSeconds, qint64 sizeBytes) = 0;
    virtual void trackMoveLocationFailed(const QString& errorType) = 0;
    virtual void trackTorrentPaused() = 0;
    virtual void trackTorrentResumed() = 0;
    virtual void trackTorrentRemoved(bool deleteFiles) = 0;
    // `value`: the new ratio formatted "%.2f", or "manual" when the task's ratio was removed.
    virtual void trackStopSeedingRatioChanged(const QString& value) = 0;
    // `healthState`: "no_peers", "stalled" or "active".
    virtual void trackRetryConnectionClicked(TorrentState taskState, const QString& healthState) = 0;
    // `startResult`: "started", "insufficient_disk_space" or "failed".
    virtual void trackScheduledTaskStarted(qint64 delayedSeconds, const QString& startResult) = 0;
    // At every start-up restore: the added dates of the oldest and newest stored
    // task (none without tasks). Reports "qiv_task_history" when the history changed.
    virtual void trackStoredTasksInspected(
        const std::optional<QDateTime>& earliest, const std::optional<QDateTime>& latest)
        = 0;
    // Every refresh pass: the tasks seeding now; each is reported once per activity day.
    virtual void trackSeedingDailyActivity(const QStringList& taskIDs, const QDateTime& now) = 0;
    // A task whose payload grew; reported once per activity day for the installation.
    virtual void trackDownloadPayloadActivity(const QString& taskID, const QDateTime& now) = 0;
    virtual void trackDownloadStarted(
        const QString& taskID, qint64 metadataLoadTimeSeconds, qint64 initialPeerCount, qint64 initialSeedCount)
        = 0;
    // `pauseReason`: "manual", "scheduled", "storage", "seeding" or "network";
    // `progressPercent` is clamped to 0 ... 100.
    virtual void trackDownloadPaused(const QString& taskID, const QString& pauseReason, double progressPercent) = 0;
    virtual void trackDownloadResumed(const QString& taskID, qint64 pausedDurationSeconds) = 0;
    // `trigger`: "manual" or "auto".
    virtual void trackSeedingStarted(const QString& taskID, const QString& trigger) = 0;
    // `stopReason`: "ratio_limit", "seed_after_download_disabled" or "manual".
    virtual void trackSeedingCompleted(
        const QString& taskID, qint64 seedingDurationSeconds, double finalShareRatio, const QString& stopReason)
        = 0;
    virtual void trackTorrentCompleted(qint64 totalSizeBytes) = 0;
    virtual void trackDownloadCompleted(const QString& taskID, qint64 totalDownloadTimeSeconds,
        qint64 averageSpeedKiBps, qint64 downloadedBytes, qint64 uploadedBytes)
        = 0;
    virtual void trackTorrentStats(qint64 totalCount, qint64 downloadingCount, qint64 seedingCount,
        qint64 completedCount, qint64 pausedCount, qint64 unknownCount)
        = 0;

    // ---- Security scan coordinator ----
    // `source`: "manual" or "automatic"; Unknown when the task is not listed.
    virtual void trackSecurityScanStarted(const QString& source, TorrentState taskState, qint64 fileCount) = 0;
    // `result`: the risk level's raw value.
    virtual void trackSecurityScanCompleted(const QString& result, qint64 durationSeconds, qint64 fileCount) = 0;

    // ---- Task store ----
    // The torrent session has started: remembers when (for "session_duration_sec") and reports it.
    virtual void trackSessionStarted() = 0;
    // `torrentCount`: tasks in the store's list.
    virtual void trackSessionStopped(qint64 torrentCount) = 0;
    virtual void trackStartAll(qint64 torrentCount) = 0;
    virtual void trackStopAll(qint64 torrentCount) = 0;
    // `scope`: "global" or "torrent"; `kind`: "download" or "upload"; 0 = unlimited.
    virtual void trackRateLimitChanged(const QString& scope, const QString& kind, qint64 bytesPerSecond) = 0;
    virtual void trackRevealInFinder(bool success) = 0;
    virtual void trackVerifyFilesStarted(TorrentState taskState) = 0;
    // `result`: "completed", "failed" or "missing_file".
    virtual void trackVerifyFilesCompleted(const QString& result, qint64 durationSeconds) = 0;
    virtual void trackEditDownloadOpened(TorrentState taskState) = 0;
};

} // namespace vx
