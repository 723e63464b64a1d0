/*
 * Stores a manual pause, completes the record of a finished task, pauses the torrent and returns
 * the list with that task's new view state. The new state is not read back from the engine: the
 * reducer derives it from the record, the control and a status built here to describe a finished,
 * paused torrent. Store failures are logged and do not stop the run, so the returned list can be
 * ahead of what was saved.
 */
#include "Features/Torrents/Application/UseCases/StopSeedingUseCase.h"

#include "Features/Torrents/Application/UseCases/TorrentControlStateLoading.h"
#include "Features/Torrents/Application/UseCases/UseCaseSupport.h"
#include "Features/Torrents/Model/TorrentRestoreSnapshot.h"
#include "Features/Torrents/Model/TorrentStateReducer.h"
#include "Features/Torrents/Model/TorrentTaskPresentationOverlay.h"
#include "Shared/Logging/LogManager.h"


#include <algorithm>

namespace vx {

namespace {

    // A torrent that has just been paused after finishing, with the record's totals.
    TorrentEngineStatus finishedAndPausedStatus(
        const TorrentTaskID& id, const TorrentTaskViewState& task, const TorrentTaskRecord& record)
    {
        // The totals come from the record, which completedProgressRecord() has already raised to
        // full size, so status and record agree when the reducer combines them.
        TorrentEngineStatus status;
        status.id = id;
        status.name = task.name;
        status.progress = 1.0F;
        status.totalDownloaded = record.totalDownloaded;
        status.totalUploaded = record.totalUploaded;
        status.totalSize = record.totalSize;
        status.numSeeds = task.numSeeds;
        status.isPaused = true;
        status.isFinished = true;
        status.files = task.files;
        return status;
    }

} // namespace

// An empty clock is replaced by the current UTC time, so run() can call it without a check.
StopSeedingUseCase::StopSeedingUseCase(TorrentEngineClient& engine, TorrentTaskRepository& repository, Clock clock)
    : engine_(engine)
    , repository_(repository)
    , clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
{
}

// Starts from the stored row, or from the view state when the row is missing or cannot be read,
// then lays the finished totals over it. Saves nothing itself.
TorrentTaskRecord StopSeedingUseCase::completedProgressRecord(
    const TorrentTaskViewState& task, const TorrentTaskID& id, const QDateTime& now)
{
    std::optional<TorrentTaskRecord> stored;
    if (auto loaded = repository_.loadRecord(id.rawValue))
        stored = std::move(*loaded);

    TorrentTaskRecord record;
    if (stored) {
        record = std::move(*stored);
    } else {
        record = usecases::recordFromViewState(task);
        // A record built from the view state gets the requested id and a new GUID; a stored one
        // keeps its own.
        record.id = id;
        record.guid = usecases::newTaskGUID();
    }
    record.name = task.name;
    // The earliest source wins: the stored date, then the shown one, then now. Stopping again
    // therefore does not move a completion date already stored. The seeding date below prefers the
    // shown value instead.
    record.completedDate = record.completedDate ? record.completedDate : task.completedDate ? task.completedDate : now;
    record.seedingDate = task.seedingDate ? task.seedingDate : record.seedingDate;
    // Covers a shown size below the bytes received: size 0 with 700 downloaded gives 700, size
    // 1000 with 990 gives 1000. The downloaded total is then set equal, so the record reads as
    // complete.
    record.totalSize = std::max(task.totalSize, task.totalDownloaded);
    record.totalDownloaded = record.totalSize;
    // The higher count is kept: 500 stored and 450 shown stays 500.
    record.totalUploaded = std::max(record.totalUploaded, task.totalUploaded);
    return record;
}

// A failure is only logged; run() carries on with the record it holds in memory.
void StopSeedingUseCase::persistCompletedProgress(const TorrentTaskRecord& record)
{
    // The repository applies the name, date and never-lower upload rules.
    if (const auto saved = repository_.updateProgress(record); !saved) {
        LogManager::error(
            QStringLiteral("[Persistence][TorrentStore] Failed to persist stopped seeding progress infoHash=")
                + record.id.rawValue + QStringLiteral(" error=") + saved.error().localizedDescription(),
            LogCategory::Persistence);
    }
}

QCoro::Task<QList<TorrentTaskViewState>> StopSeedingUseCase::run(
    TorrentTaskID id, QList<TorrentTaskViewState> currentTasks)
{
    // An unreadable control is left as stored (a fresh one saved over it would
    // wipe the schedule, ratio and labels); the reducer then works from the
    // fresh one, which also says manual.
    std::optional<TorrentTaskControlState> loaded
        = loadControlStateForChange(repository_, id, QStringLiteral("stop seeding"));
    TorrentTaskControlState control = loaded.value_or(freshControlState(id));
    control.pauseReason = TorrentPauseReason::Manual;
    if (loaded) {
        if (const auto saved = repository_.saveControlState(control); !saved) {
            LogManager::error(
                QStringLiteral("[Persistence][TorrentStore] Failed to persist stop-seeding control infoHash=")
                    + id.rawValue + QStringLiteral(" error=") + saved.error().localizedDescription(),
                LogCategory::Persistence);
        }
    }

    const auto listed = std::find_if(currentTasks.cbegin(), currentTasks.cend(),
        [&id](const TorrentTaskViewState& task) { return task.id == id.rawValue; });
    // A copy, so it does not depend on the list, whose entries are overwritten at the end.
    std::optional<TorrentTaskViewState> task;
    if (listed != currentTasks.cend())
        task = *listed;
    // Only a finished task is stored as complete; anything else is only paused.
    const bool completes = task && task->isFinished;

    // Read once, so a completion date filled in here and the reducer use the same moment.
    const QDateTime now = clock_();
    std::optional<TorrentTaskRecord> record;
    if (completes) {
        record = completedProgressRecord(*task, id, now);
        persistCompletedProgress(*record);
    }

    // Comes after the saves, so where they worked the manual reason is already stored when the
    // engine pauses.
    co_await engine_.pauseTorrent(id);

    // An unfinished or unlisted task gets the list back unchanged; the pause does not show in it.
    if (!completes)
        co_return currentTasks;
    // Both optionals are set here, because completes requires a listed task and the record was
    // built under the same condition.
    const TorrentEngineStatus status = finishedAndPausedStatus(id, *task, *record);
    const TorrentTaskViewState derived = TorrentStateReducer::reduce(*record, control, status,
        TorrentRestoreSnapshot::fromViewState(*task), TorrentTaskPresentationOverlay::empty(), now);
    // Changes the coroutine's own copy of the list. Every entry with this id is replaced, while
    // the search above took the first.
    for (TorrentTaskViewState& entry : currentTasks) {
        if (entry.id == id.rawValue)
            entry = derived;
    }
    co_return currentTasks;
}

} // namespace vx
