/*
 * Keeps analytics reports in memory as plain strings, so a test can compare what was reported, and
 * in what order, with one list comparison. Every override appends exactly one entry to the shared
 * list and does nothing else. Most entries are the method's own name, while a few use a separate
 * event name, and three of those add parameters after a colon. Parameters that are not written
 * into the entry are lost, so a test cannot check them through this class. An expectation has to
 * use the exact text appended here.
 */
#pragma once

#include "Features/Torrents/Infrastructure/Ports/TorrentAnalyticsTracking.h"

#include <QStringList>

namespace vx::test {

// Records the analytics facts the use cases report, as "event" or
// "event:parameters" for the few whose parameters the tests look at.
class ControlRecordingAnalytics final : public TorrentAnalyticsTracking {
public:
    // Entries stay in call order and nothing in this class removes them, so events from several
    // runs add up unless the test clears the list.
    QStringList events;

    // The id, source, start mode and date are dropped, so two different creations leave identical
    // entries.
    void trackTaskCreated(const QString& taskID, TorrentTaskSource::Kind source, TorrentImportStartMode startMode,
        const QDateTime& createdAt) override
    {
        events << QStringLiteral("trackTaskCreated");
    }
    void trackTorrentAdded(TorrentTaskSource::Kind source) override { events << QStringLiteral("trackTorrentAdded"); }
    void trackScheduledTaskCreated(qint64 delaySeconds, qint64 sizeBytes) override
    {
        events << QStringLiteral("trackScheduledTaskCreated");
    }
    void trackEditDownloadApplied(const QStringList& changedFields) override
    {
        events << QStringLiteral("trackEditDownloadApplied");
    }
    void trackMoveLocationStarted(TorrentState taskState, qint64 sizeBytes) override
    {
        events << QStringLiteral("trackMoveLocationStarted");
    }
    void trackMoveLocationCompleted(qint64 durationSeconds, qint64 sizeBytes) override
    {
        events << QStringLiteral("trackMoveLocationCompleted");
    }
    // The error type is not kept: every failed move leaves the same entry whatever its cause.
    void trackMoveLocationFailed(const QString& errorType) override
    {
        events << QStringLiteral("trackMoveLocationFailed");
    }
    // The text differs from the method name, so expectations must say torrent_pause.
    void trackTorrentPaused() override { events << QStringLiteral("torrent_pause"); }
    void trackTorrentResumed() override { events << QStringLiteral("torrent_resume"); }
    void trackTorrentRemoved(bool deleteFiles) override
    {
        // The flag is spelled out as a word, so removing a task with its files gives
        // "torrent_remove:true".
        events << QStringLiteral("torrent_remove:") + (deleteFiles ? QStringLiteral("true") : QStringLiteral("false"));
    }
    void trackStopSeedingRatioChanged(const QString& value) override
    {
        // The value is appended as received, so its formatting is up to the caller: "1.5" gives an
        // entry ending in ":1.5", and "1.50" would not match it.
        events << QStringLiteral("torrent_stop_seeding_ratio_changed:") + value;
    }
    void trackRetryConnectionClicked(TorrentState taskState, const QString& healthState) override
    {
        events << QStringLiteral("trackRetryConnectionClicked");
    }
    void trackScheduledTaskStarted(qint64 delayedSeconds, const QString& startResult) override
    {
        // Each arg() fills the lowest numbered marker left, so the delay must come before the
        // result: 91 and "started" give "task_scheduled_started:91:started". As the result goes in
        // last, a percent marker inside it would stay untouched.
        events << QStringLiteral("task_scheduled_started:%1:%2").arg(delayedSeconds).arg(startResult);
    }
    void trackStoredTasksInspected(
        const std::optional<QDateTime>& earliest, const std::optional<QDateTime>& latest) override
    {
        events << QStringLiteral("trackStoredTasksInspected");
    }
    // One entry per call, however many task ids the list holds, so the number of entries does not
    // tell how many tasks were seeding.
    void trackSeedingDailyActivity(const QStringList& taskIDs, const QDateTime& now) override
    {
        events << QStringLiteral("trackSeedingDailyActivity");
    }
    void trackDownloadPayloadActivity(const QString& taskID, const QDateTime& now) override
    {
        events << QStringLiteral("trackDownloadPayloadActivity");
    }
    void trackDownloadStarted(const QString& taskID, qint64 metadataLoadTimeSeconds, qint64 initialPeerCount,
        qint64 initialSeedCount) override
    {
        events << QStringLiteral("trackDownloadStarted");
    }
    // Recorded under a different text from trackTorrentPaused, so a test can tell the two pause
    // reports apart. The reason and progress are dropped.
    void trackDownloadPaused(const QString& taskID, const QString& pauseReason, double progressPercent) override
    {
        events << QStringLiteral("trackDownloadPaused");
    }
    void trackDownloadResumed(const QString& taskID, qint64 pausedDurationSeconds) override
    {
        events << QStringLiteral("trackDownloadResumed");
    }
    void trackSeedingStarted(const QString& taskID, const QString& trigger) override
    {
        events << QStringLiteral("trackSeedingStarted");
    }
    void trackSeedingCompleted(const QString& taskID, qint64 seedingDurationSeconds, double finalShareRatio,
        const QString& stopReason) override
    {
        events << QStringLiteral("trackSeedingCompleted");
    }
    void trackTorrentCompleted(qint64 totalSizeBytes) override { events << QStringLiteral("trackTorrentCompleted"); }
    void trackDownloadCompleted(const QString& taskID, qint64 totalDownloadTimeSeconds, qint64 averageSpeedKiBps,
        qint64 downloadedBytes, qint64 uploadedBytes) override
    {
        events << QStringLiteral("trackDownloadCompleted");
    }
    void trackTorrentStats(qint64 totalCount, qint64 downloadingCount, qint64 seedingCount, qint64 completedCount,
        qint64 pausedCount, qint64 unknownCount) override
    {
        events << QStringLiteral("trackTorrentStats");
    }
    void trackSecurityScanStarted(const QString& source, TorrentState taskState, qint64 fileCount) override
    {
        events << QStringLiteral("trackSecurityScanStarted");
    }
    // The result is dropped, so scans with different outcomes look the same here.
    void trackSecurityScanCompleted(const QString& result, qint64 durationSeconds, qint64 fileCount) override
    {
        events << QStringLiteral("trackSecurityScanCompleted");
    }
    void trackSessionStarted() override { events << QStringLiteral("trackSessionStarted"); }
    void trackSessionStopped(qint64 torrentCount) override { events << QStringLiteral("trackSessionStopped"); }
    void trackStartAll(qint64 torrentCount) override { events << QStringLiteral("trackStartAll"); }
    void trackStopAll(qint64 torrentCount) override { events << QStringLiteral("trackStopAll"); }
    // Scope, kind and value are all dropped, so a global change and a per-task change cannot be
    // told apart in the list.
    void trackRateLimitChanged(const QString& scope, const QString& kind, qint64 bytesPerSecond) override
    {
        events << QStringLiteral("trackRateLimitChanged");
    }
    // Recorded for success and failure alike, as the flag is not written.
    void trackRevealInFinder(bool success) override { events << QStringLiteral("trackRevealInFinder"); }
    void trackVerifyFilesStarted(TorrentState taskState) override
    {
        events << QStringLiteral("trackVerifyFilesStarted");
    }
    void trackVerifyFilesCompleted(const QString& result, qint64 durationSeconds) override
    {
        events << QStringLiteral("trackVerifyFilesCompleted");
    }
    void trackEditDownloadOpened(TorrentState taskState) override
    {
        events << QStringLiteral("trackEditDownloadOpened");
    }
};

} // namespace vx::test
