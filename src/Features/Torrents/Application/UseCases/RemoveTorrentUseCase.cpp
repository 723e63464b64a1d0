/*
 * Takes one torrent task out of the store and the engine and can move its files to the Trash on
 * the way. run() first gathers what it may need later: the stored record and control state, the
 * engine's status, the final numbers and the files on disk. Then it changes the Trash, the store
 * and the engine in that order, each change starting once the one before it succeeded. A failing
 * step calls putBackTrashedItems() for files already moved and restoreRunningState() last, and the
 * returned failure carries the grades of the undo.
 */
#include "Features/Torrents/Application/UseCases/RemoveTorrentUseCase.h"

#include "Features/Torrents/Application/UseCases/TorrentControlStateLoading.h"
#include "Features/Torrents/Infrastructure/Statistics/TorrentStatisticsStore.h"
#include "Features/Torrents/Infrastructure/TaskLogs/TorrentTaskLogStore.h"
#include "Features/Torrents/Model/TorrentRestoreSnapshot.h"
#include "Features/Torrents/Model/TorrentStateReducer.h"
#include "Features/Torrents/Model/TorrentTaskPresentationOverlay.h"
#include "Shared/Logging/LogManager.h"

#include <algorithm>

namespace vx {

// The collaborators are held by reference, so they must outlive this object and a run() that is
// still suspended. An empty clock falls back to the current UTC time.
RemoveTorrentUseCase::RemoveTorrentUseCase(TorrentEngineClient& engine, TorrentTaskRepository& repository,
    TorrentFileManaging& fileManager, TorrentAnalyticsTracking& analytics, TorrentStatisticsStore& statisticsStore,
    TorrentTaskLogStore& taskLogStore, Clock clock)
    : engine_(engine)
    , repository_(repository)
    , fileManager_(fileManager)
    , analytics_(analytics)
    , statisticsStore_(statisticsStore)
    , taskLogStore_(taskLogStore)
    , clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
{
}

// Grades the undo of a Trash move. An empty list gives NotRequired, so run() can call this after a
// removal that kept the files and still get the right grade.
TorrentCompensationResult RemoveTorrentUseCase::putBackTrashedItems(
    const QList<TorrentTrashedItem>& items, const TorrentTaskID& id)
{
    if (items.isEmpty())
        return TorrentCompensationResult::NotRequired;
    // restoreFromTrash() tests true when it has a failure to report, so the true branch is Failed.
    return fileManager_.restoreFromTrash(items, id) ? TorrentCompensationResult::Failed
                                                    : TorrentCompensationResult::Completed;
}

// Undoes the pause made before the Trash move. A torrent that was already paused is left alone, so
// a failed removal does not start it.
QCoro::Task<> RemoveTorrentUseCase::restoreRunningState(bool wasRunning, TorrentTaskID id)
{
    if (wasRunning)
        co_await engine_.resumeTorrent(id);
}

QCoro::Task<TorrentRemoveResult> RemoveTorrentUseCase::run(
    TorrentTaskID id, bool deleteFiles, QList<TorrentTaskViewState> currentTasks, CancellationToken cancellation)
{
    // 1. The stored task: what a failed engine removal stores again.
    const auto loadedRecord = repository_.loadRecord(id.rawValue);
    // Points into loadedRecord or loadedControl and owns nothing; both outlive its use below. Null
    // means that both reads went well.
    const StoreError* readError = loadedRecord ? nullptr : &loadedRecord.error();
    // Filled exactly when the record was read and found. The code after the two early returns
    // relies on that when it dereferences it.
    std::optional<StoreResult<std::optional<TorrentTaskControlState>>> loadedControl;
    if (loadedRecord && *loadedRecord) {
        loadedControl.emplace(repository_.loadControlState(id.rawValue));
        if (!*loadedControl)
            readError = &loadedControl->error();
    }
    if (readError) {
        LogManager::error(
            QStringLiteral("[Persistence][TorrentStore] Failed to read torrent task before removal infoHash=")
                + id.rawValue + QStringLiteral(" error=") + readError->localizedDescription(),
            LogCategory::Persistence);
        co_return TorrentRemoveResult::failed(TorrentRemoveFailure::repositoryReadFailed());
    }
    if (!*loadedRecord) {
        LogManager::error(
            QStringLiteral("[Persistence][TorrentStore] Persisted torrent task is missing during removal infoHash=")
                + id.rawValue,
            LogCategory::Persistence);
        co_return TorrentRemoveResult::failed(TorrentRemoveFailure::persistedTaskMissing());
    }
    const TorrentTaskRecord record = **loadedRecord;
    // A task without a stored control state is no error: it gets a fresh one, and that is also
    // what the rollback would store.
    const TorrentTaskControlState control = loadedControl->value().value_or(freshControlState(id));

    // 2.–4. The listed task, the engine's status and the final view state for the statistics.
    std::optional<TorrentTaskViewState> listed;
    if (const auto it = std::find_if(currentTasks.cbegin(), currentTasks.cend(),
            [&id](const TorrentTaskViewState& task) { return task.id == id.rawValue; });
        it != currentTasks.cend())
        listed = *it;
    const std::optional<TorrentEngineStatus> status = co_await engine_.status(id);
    std::optional<TorrentTaskViewState> finalState = listed;
    // Without a status, or while the engine is still checking the files, the listed state stays
    // the final one. If the task was not listed either, finalState is empty and no last numbers
    // are recorded.
    if (status && !status->isChecking) {
        std::optional<TorrentRestoreSnapshot> snapshot;
        if (listed)
            snapshot = TorrentRestoreSnapshot::fromViewState(*listed);
        finalState = TorrentStateReducer::reduce(
            record, control, status, snapshot, TorrentTaskPresentationOverlay::empty(), clock_());
    }

    // 5. The targets on disk. The file manager only ever reports items strictly
    // inside the save folder, whatever the engine's paths or the name say.
    QList<QUrl> targets;
    if (deleteFiles) {
        // Asked while the torrent is still in the engine, since step 10 takes it out.
        const QStringList enginePaths = co_await engine_.downloadFilePaths(id);
        const QString name = listed ? listed->name : record.name;
        targets = co_await fileManager_.existingDownloadTargetURLs(
            TorrentFileTargetSnapshot::from(record), enginePaths, name);
    }

    // 6. The one cancellation check: nothing has changed yet.
    if (cancellation.isCancelled())
        co_return TorrentRemoveResult::failed(TorrentRemoveFailure::cancelled());

    // 7. Rule C: a torrent that was running is resumed after any later failure.
    const bool wasRunning = status ? !status->isPaused : listed ? !listed->isPaused : false;

    // 8. Files to the Trash (the torrent paused first so it writes no more).
    QList<TorrentTrashedItem> trashed;
    // wasRunning trusts the engine first and the list second. If neither knows the task it is
    // false, and a failure then resumes nothing.
    if (deleteFiles) {
        co_await engine_.pauseTorrent(id);
        const TorrentFileTrashResult moved = fileManager_.moveToTrash(targets, id);
        if (moved.kind() == TorrentFileTrashResult::Kind::Failed) {
            // Rule A: an untracked item cannot be put back whatever else comes back.
            const TorrentFileTrashFailure& failure = moved.failure();
            // Example: two items were moved and the third failed. Both are put back and the grade
            // is Completed, but if one more item was moved without being tracked, the grade
            // becomes Failed. If nothing was moved, it stays NotRequired.
            TorrentCompensationResult grade = TorrentCompensationResult::NotRequired;
            if (!failure.movedItems.isEmpty())
                grade = putBackTrashedItems(failure.movedItems, id);
            if (failure.hasUntrackedMovedItem)
                grade = TorrentCompensationResult::Failed;
            // Resumed only after the files are back, so the torrent does not run against a folder
            // that still lacks them.
            co_await restoreRunningState(wasRunning, id);
            LogManager::error(QStringLiteral("[TorrentStore] Torrent removal aborted after Trash failure infoHash=")
                    + id.rawValue + QStringLiteral(" path=") + failure.failedURL.toLocalFile(),
                LogCategory::Torrent);
            co_return TorrentRemoveResult::failed(TorrentRemoveFailure::fileTrashFailed(grade));
        }
        trashed = moved.trashedItems();
    }

    // 9. The stored task.
    if (const auto deleted = repository_.deleteTask(id.rawValue); !deleted) {
        // When the files were not to be deleted, trashed is empty and the grade is NotRequired.
        const TorrentCompensationResult fileGrade = putBackTrashedItems(trashed, id);
        co_await restoreRunningState(wasRunning, id);
        LogManager::error(QStringLiteral("[Persistence][TorrentStore] Failed to delete torrent task infoHash=")
                + id.rawValue + QStringLiteral(" error=") + deleted.error().localizedDescription(),
            LogCategory::Persistence);
        co_return TorrentRemoveResult::failed(TorrentRemoveFailure::persistenceDeleteFailed(fileGrade));
    }

    // 10. The torrent, never with the engine's own file deletion.
    const bool removed = co_await engine_.removeTorrent(id, false);
    if (!removed) {
        // The undo runs backwards: the stored row, then the files, then the running state. A
        // failed upsert is graded and logged but does not stop the other two, so files still come
        // back when the row could not.
        TorrentCompensationResult persistenceGrade = TorrentCompensationResult::Completed;
        if (const auto restored = repository_.upsert(record, control); !restored) {
            LogManager::error(QStringLiteral("[Persistence][TorrentStore] Failed to restore torrent task after engine "
                                             "removal failure infoHash=")
                    + id.rawValue + QStringLiteral(" error=") + restored.error().localizedDescription(),
                LogCategory::Persistence);
            persistenceGrade = TorrentCompensationResult::Failed;
        }
        const TorrentCompensationResult fileGrade = putBackTrashedItems(trashed, id);
        co_await restoreRunningState(wasRunning, id);
        LogManager::error(QStringLiteral("[TorrentStore] Engine failed to remove torrent infoHash=") + id.rawValue,
            LogCategory::Torrent);
        co_return TorrentRemoveResult::failed(TorrentRemoveFailure::engineRemovalFailed(persistenceGrade, fileGrade));
    }

    // 11. Bookkeeping; nothing here can fail the removal.
    if (finalState)
        statisticsStore_.record({ *finalState });
    // Must follow record() above: recording the final state after the task's entries were dropped
    // could bring an entry back.
    statisticsStore_.removeTask(id);
    taskLogStore_.removeEntries(id);
    analytics_.trackTorrentRemoved(deleteFiles);
    co_return TorrentRemoveResult::removed();
}

} // namespace vx
