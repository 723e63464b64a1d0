// Passes 1 to 4 of a reconciling refresh: they bring the engine and the stored
// decisions in line before the view states are derived. Each engine call is
// awaited before the next task is looked at.

#include "Features/Torrents/Application/UseCases/RefreshTime.h"
#include "Features/Torrents/Application/UseCases/RefreshTorrentStatusesUseCase.h"

#include "Shared/Logging/LogManager.h"

#include <algorithm>

namespace vx {

namespace {

    bool hasVolumeUnavailableError(const TorrentEngineStatus& status)
    {
        return status.storageError && status.storageError->kind == TorrentEngineStorageErrorKind::VolumeUnavailable;
    }

} // namespace

void RefreshTorrentStatusesUseCase::queueControlUpdate(const TorrentTaskControlState& control, const QString& action)
{
    if (const auto index = pendingControlUpdateIndex_.constFind(control.id);
        index != pendingControlUpdateIndex_.cend()) {
        pendingControlUpdates_[*index] = { control, action };
        return;
    }
    pendingControlUpdateIndex_.insert(control.id, pendingControlUpdates_.size());
    pendingControlUpdates_.append({ control, action });
}

TorrentEngineStatus RefreshTorrentStatusesUseCase::finishedAndPausedStatus(
    const TorrentEngineStatus& status, const TorrentTaskRecord& record)
{
    TorrentEngineStatus paused;
    paused.id = status.id;
    paused.name = status.name;
    paused.files = status.files;
    paused.progress = 1.0f;
    paused.totalDownloaded = std::max(status.totalDownloaded, record.totalDownloaded);
    paused.totalUploaded = std::max(status.totalUploaded, record.totalUploaded);
    paused.totalSize = std::max(status.totalSize, record.totalSize);
    paused.numSeeds = status.numSeeds;
    paused.isPaused = true;
    paused.isFinished = true;
    // Rates, limits, payload counters and peers 0; not seeding, checking or in
    // upload mode; no storage error: the defaults.
    return paused;
}

// Pass 1.
QCoro::Task<> RefreshTorrentStatusesUseCase::pauseDownloadsWithUnavailableLocations(
    PersistedTasks& tasks, const StatusesByID& statuses, const TaskIDs& unavailableIDs)
{
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        // Read without detaching: the list is shared with the cache until a task changes.
        const TorrentTaskStoredTask& task = std::as_const(tasks)[i];
        // A scheduled task waits for its date; the scheduled start checks the location.
        if (task.control.scheduledStartDate)
            continue;
        const auto status = statuses.constFind(task.record.id);
        if (status == statuses.cend() || status->isFinished || status->isChecking)
            continue;
        if (!unavailableIDs.contains(task.record.id) && !hasVolumeUnavailableError(*status))
            continue;
        // Another decision (the user's, stop all, the seeding policy) stands.
        if (task.control.pauseReason && task.control.pauseReason != TorrentPauseReason::DiskSpaceLow)
            continue;

        noteEffect(task.record.id);
        const TorrentTaskID id = task.record.id;
        TorrentTaskControlState paused = task.control;
        paused.pauseReason = TorrentPauseReason::DownloadLocationUnavailable;
        tasks[i].control = paused;
        queueControlUpdate(paused, QStringLiteral("pause for unavailable download location"));
        auto pause = engine_.pauseTorrent(id);
        co_await pause;
        LogManager::warning(
            QStringLiteral("[TorrentStore] Paused torrent because its download location is unavailable infoHash=")
                + id.toString(),
            LogCategory::Torrent);
    }
}

// Pass 2. A torrent paused while checking never finishes its check; it is let
// go. One paused by a decision (the user's, stop all, a policy) must not start
// downloading afterwards, so it only runs until the check ends.
QCoro::Task<> RefreshTorrentStatusesUseCase::resumePausedCheckingTorrentsIfNeeded(
    const QList<TorrentEngineStatus>& statuses, const PauseReasonsByID& pauseReasons, const TaskIDs& excluded)
{
    for (const TorrentEngineStatus& status : statuses) {
        if (!status.isChecking || !status.isPaused || status.storageError || excluded.contains(status.id))
            continue;
        noteEffect(status.id);
        const TorrentTaskID id = status.id;
        const auto reason = pauseReasons.constFind(id);
        if (reason != pauseReasons.cend()) {
            const TorrentPauseReason heldFor = *reason;
            auto resume = engine_.resumeTorrentUntilChecked(id);
            co_await resume;
            LogManager::info(QStringLiteral("[TorrentStore] Resumed paused checking torrent infoHash=") + id.toString()
                    + QStringLiteral(" untilChecked=true pauseReason=") + toString(heldFor),
                LogCategory::Torrent);
        } else {
            auto resume = engine_.resumeTorrent(id);
            co_await resume;
            LogManager::info(QStringLiteral("[TorrentStore] Resumed paused checking torrent infoHash=") + id.toString(),
                LogCategory::Torrent);
        }
    }
}

// Pass 3.
QCoro::Task<> RefreshTorrentStatusesUseCase::reconcilePausedFinishedTasks(
    StatusesByID& statuses, const PersistedTasks& tasks)
{
    for (const TorrentTaskStoredTask& task : tasks) {
        if (!task.control.pauseReason)
            continue;
        const TorrentTaskID id = task.record.id;
        const auto status = statuses.constFind(id);
        if (status == statuses.cend() || !status->isFinished || status->isPaused)
            continue;
        noteEffect(id);
        const TorrentTaskRecord record = task.record;
        auto pause = engine_.pauseTorrent(id);
        co_await pause;
        LogManager::info(
            QStringLiteral("[TorrentStore] Re-paused completed torrent after active finished live status infoHash=")
                + id.toString(),
            LogCategory::Torrent);
        // Looked up again: the map may not be held across the wait.
        statuses.insert(id, finishedAndPausedStatus(statuses.value(id), record));
    }
}

// Pass 4.
QCoro::Task<> RefreshTorrentStatusesUseCase::reconcileSeedingPolicy(
    PersistedTasks& tasks, StatusesByID& statuses, const ViewStatesByID& previousTasks)
{
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        const TorrentTaskStoredTask& task = std::as_const(tasks)[i];
        const auto found = statuses.constFind(task.record.id);
        if (found == statuses.cend() || !found->isFinished || found->isPaused)
            continue;
        const auto previous = previousTasks.constFind(task.record.id);
        const bool wasShownFinished = previous != previousTasks.cend() && (*previous)->isFinished;
        const bool seedAfterDownload = preferences_.seedAfterDownload();
        passSeedAfterDownload_ = seedAfterDownload;
        const std::optional<TorrentPauseReason> stopReason
            = seedingPolicy_.decide(*found, task.record, task.control, seedAfterDownload, wasShownFinished);
        if (!stopReason)
            continue;
        noteEffect(task.record.id);
        // Copies: both containers change below.
        const TorrentTaskRecord record = task.record;
        const TorrentTaskControlState control = task.control;
        const TorrentTaskID id = record.id;
        const TorrentEngineStatus status = *found;

        auto pause = engine_.pauseTorrent(id);
        co_await pause;
        TorrentTaskControlState stopped = control;
        stopped.pauseReason = *stopReason;
        tasks[i].control = stopped;
        statuses.insert(id, finishedAndPausedStatus(status, record));
        queueControlUpdate(stopped, QStringLiteral("auto stop seeding"));

        const bool atRatio = *stopReason == TorrentPauseReason::RatioLimit;
        // A task without a guid sends no event, and its phases are never reported either.
        if (atRatio && !record.guid.isEmpty()) {
            const QDateTime stoppedAt = now();
            const qint64 seconds = refresh_time::wholeSecondsBetween(record.seedingDate.value_or(stoppedAt), stoppedAt);
            const double ratio = TorrentSeedingTotals::of(status, record).shareRatio().value_or(0.0);
            analytics_.trackSeedingCompleted(record.guid, seconds, std::max(ratio, 0.0), QStringLiteral("ratio_limit"));
            recentlyLoggedSeedingCompletionIDs_.insert(id);
        }
        LogManager::info(QStringLiteral("[TorrentStore] Auto-stopped seeding infoHash=") + id.toString()
                + QStringLiteral(" reason=")
                + (atRatio ? QStringLiteral("ratio_limit") : QStringLiteral("seed_after_download_disabled")),
            LogCategory::Torrent);
    }
}

} // namespace vx
