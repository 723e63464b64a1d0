/*
 * Takes a task out of the list or winds the whole session down while other coroutines may still be
 * changing tasks. Removal and termination both wait for the task mutation hold, then stop
 * playback, do their engine and storage work, and end the hold last. Termination puts a limit on
 * that wait, so it may go on with an empty hold. Since the store can be destroyed during a
 * co_await, a QPointer is tested before members are used again. The delete summary takes no hold
 * and looks its task up a second time instead.
 */
#include "Features/Torrents/Application/Store/TorrentStore.h"

#include "Features/Torrents/Infrastructure/Statistics/TorrentStatisticsStore.h"
#include "Features/Torrents/Infrastructure/TaskLogs/TorrentTaskLogStore.h"
#include "Features/Torrents/Model/TorrentDisplayFormat.h"
#include "Features/Torrents/Model/TorrentTransferTotals.h"
#include "Shared/Diagnostics/MemoryMonitor.h"
#include "Shared/Logging/LogManager.h"

// Removal of one task, the delete-files summary, the fast preparation for
// application termination, and the small totals beside them.

namespace vx {

namespace {
    const QString kTorrentTag = QStringLiteral("[TorrentStore] ");

    // The race between the gate and the time-out of termination. Whichever
    // comes first wakes the waiting termination; a hold acquired after the
    // time-out is ended by its acquirer, never by the termination.
    struct TerminationGate {
        std::optional<TaskMutationHold> hold;
        bool settled = false;
        bool timedOut = false;
        std::coroutine_handle<> waiter;

        // Settles once; later calls do nothing. The waiter is resumed inside this call, so hold or
        // timedOut must be set beforehand, and the handle is cleared first so it cannot be resumed
        // twice.
        void settle()
        {
            if (settled)
                return;
            settled = true;
            if (const auto handle = std::exchange(waiter, nullptr))
                handle.resume();
        }

        // Keeps the gate alive while suspended and skips the suspension if it has already settled.
        // The gate stores a single handle, so only one coroutine may wait on it.
        struct Awaiter {
            std::shared_ptr<TerminationGate> gate;
            bool await_ready() const noexcept { return gate->settled; }
            void await_suspend(std::coroutine_handle<> handle) { gate->waiter = handle; }
            void await_resume() const noexcept { }
        };
    };

    // The store is used only before the first suspension. Afterwards just the shared gate and the
    // local hold are touched, so this may finish after the store is gone.
    QCoro::Task<> acquireForTermination(QPointer<TorrentStore> store, std::shared_ptr<TerminationGate> gate)
    {
        auto begin = store->beginTaskMutation();
        TaskMutationHold hold = co_await begin;
        if (gate->timedOut)
            co_return; // termination went on without us: release at once
        gate->hold = std::move(hold);
        gate->settle();
    }
} // namespace

// Returns a filled hold if the mutation was won in time, otherwise an empty one. Callers must
// therefore not take the result as proof of exclusive access.
QCoro::Task<TaskMutationHold> TorrentStore::beginTaskMutationForTermination()
{
    auto gate = std::make_shared<TerminationGate>();
    QPointer<TorrentStore> self(this);
    auto acquire = acquireForTermination(self, gate);
    Q_UNUSED(acquire); // runs on; the coroutine frees itself at its end
    // If the mutation was free, the acquirer has already run to its end and settled the gate, so
    // neither a timer nor a suspension is needed.
    if (!gate->settled) {
        schedule(terminationMutationWait, [gate] {
            if (gate->settled)
                return;
            // Set before settling, because settle() resumes the termination at once and it reads
            // this flag next.
            gate->timedOut = true;
            gate->settle();
        });
        TerminationGate::Awaiter settled { gate };
        co_await settled;
    }
    if (gate->timedOut) {
        LogManager::warning(kTorrentTag
                + QStringLiteral("Fast termination continues without the task mutation after waiting seconds=")
                + QString::number(terminationMutationWait.count()),
            LogCategory::Torrent);
        co_return TaskMutationHold();
    }
    // Settled without a time-out means the acquirer stored its hold first, so the optional has a
    // value here.
    co_return std::move(*gate->hold);
}

QCoro::Task<TorrentRemoveResult> TorrentStore::removeTorrent(
    TorrentTaskID id, bool deleteFiles, CancellationToken cancellation)
{
    QPointer<TorrentStore> self(this);
    // Done before waiting, since a verification can be prepared under the same mutation and would
    // otherwise keep this removal queued behind it.
    cancelVerificationPreparation(id);
    TaskMutationHold hold = co_await beginTaskMutation();
    // The token is read only here. Once playback is being stopped, a later cancellation no longer
    // halts the removal.
    if (!self || cancellation.isCancelled())
        co_return TorrentRemoveResult::failed(TorrentRemoveFailure::cancelled());
    LogManager::info(kTorrentTag + QStringLiteral("Removing torrent infoHash=") + id.toString()
            + QStringLiteral(" deleteFiles=") + (deleteFiles ? QStringLiteral("true") : QStringLiteral("false")),
        LogCategory::Torrent);
    const TorrentTaskViewStates snapshot = tasks_;

    auto stopPlayback = useCases_->playback().stop(id, TorrentPlaybackStopReason::TaskRemoved);
    co_await stopPlayback;
    if (!self)
        co_return TorrentRemoveResult::failed(TorrentRemoveFailure::cancelled());

    auto removal = useCases_->remove().run(id, deleteFiles, snapshot);
    const TorrentRemoveResult result = co_await removal;
    // From here on the use case has finished, so its real result is returned even if the store is
    // gone, unlike the cancelled result above.
    if (!self)
        co_return result;
    // A failed removal leaves the rows and rate limits untouched, though playback has already been
    // stopped.
    if (!result.isRemoved()) {
        LogManager::error(kTorrentTag + QStringLiteral("Torrent removal failed infoHash=") + id.toString()
                + QStringLiteral(" result=") + result.description(),
            LogCategory::Torrent);
        requestMaintenanceRefresh();
        hold.end();
        co_return result;
    }

    // The removed row is still in tasks_, hence the minus one: 3 rows report 2, and an empty list
    // reports 0 rather than -1.
    addRuntimeBreadcrumb(QStringLiteral("torrent_removed"),
        { { QStringLiteral("delete_files"), deleteFiles },
            { QStringLiteral("active_torrents"), static_cast<qlonglong>(qMax<qsizetype>(tasks_.size() - 1, 0)) } });
    if (torrentRateLimits_.remove(id) > 0)
        Q_EMIT torrentRateLimitsChanged();
    // Built from the current tasks_, not from the snapshot, so row changes published during the
    // awaits above are kept.
    TorrentTaskViewStates remaining;
    remaining.reserve(tasks_.size());
    for (const TorrentTaskViewState& task : std::as_const(tasks_)) {
        if (task.id != id.rawValue)
            remaining.append(task);
    }
    // Published before the flush, so the row disappears without waiting for storage.
    publishTasks(std::move(remaining));
    auto flush = useCases_->statisticsStore().flush();
    co_await flush;
    if (!self)
        co_return result;
    requestMaintenanceRefresh();
    hold.end();
    co_return result;
}

// Gives nullopt if the task is unknown, the store is destroyed, or the task changed while its
// files were being looked up and counted.
QCoro::Task<std::optional<TorrentDeleteFilesSummary>> TorrentStore::deleteFilesSummary(TorrentTaskID id)
{
    QPointer<TorrentStore> self(this);
    const std::optional<TorrentTaskViewState> row = findTask(id);
    if (!row)
        co_return std::nullopt;
    const TorrentTaskRecord record = fallbackRecord(*row);
    auto resolve
        = useCases_->fileManager().existingDownloadTargetURLs(TorrentFileTargetSnapshot::from(record), {}, row->name);
    const QList<QUrl> targets = co_await resolve;
    if (!self)
        co_return std::nullopt;
    auto count = useCases_->fileManager().deleteFilesItemCountText(targets);
    const QString itemCountText = co_await count;
    if (!self)
        co_return std::nullopt;
    // The answer is for the task the confirmation was opened on, not for one
    // re-added or moved meanwhile.
    const std::optional<TorrentTaskViewState> again = findTask(id);
    if (!again || again->addedDate != row->addedDate || again->savePath != row->savePath)
        co_return std::nullopt;
    // Name and size come from the row read at the start. The larger byte count wins: with
    // totalSize 0 and totalDownloaded 4096, the text is made from 4096.
    co_return TorrentDeleteFilesSummary {
        .displayName = row->name,
        .itemCountText = itemCountText,
        .totalSizeText = formatByteCount(qMax(row->totalSize, row->totalDownloaded)),
    };
}

// Runs once: the flag is not cleared here, so a second call returns immediately without waiting
// for the first to finish.
QCoro::Task<> TorrentStore::prepareForApplicationTermination()
{
    if (isPreparingForApplicationTermination_)
        co_return;
    isPreparingForApplicationTermination_ = true;
    Q_EMIT isPreparingForApplicationTerminationChanged();
    QPointer<TorrentStore> self(this);
    cancelFileDetailsObservations();

    // May be empty after a time-out; the steps below run either way.
    TaskMutationHold hold = co_await beginTaskMutationForTermination();
    if (!self)
        co_return;
    auto stopPlayback = useCases_->playback().stop(std::nullopt, TorrentPlaybackStopReason::ApplicationTerminating);
    co_await stopPlayback;
    if (!self)
        co_return;

    // With no session there is nothing to checkpoint, so only the task logs are flushed.
    if (!isSessionRunning_) {
        auto flushLogs = useCases_->taskLogStore().flush();
        co_await flushLogs;
        if (!self)
            co_return;
        LogManager::debug(kTorrentTag + QStringLiteral("Fast termination skipped because the session is not running"),
            LogCategory::Torrent);
        hold.end();
        co_return;
    }

    const qsizetype activeTorrents = tasks_.size();
    qlonglong seedingTorrents = 0;
    // A row matching both conditions still counts once.
    for (const TorrentTaskViewState& task : std::as_const(tasks_))
        seedingTorrents += (task.isSeeding || task.state == TorrentState::Seeding) ? 1 : 0;
    LogManager::info(kTorrentTag + QStringLiteral("Preparing fast application termination activeTorrents=")
            + QString::number(activeTorrents),
        LogCategory::Torrent);
    addRuntimeBreadcrumb(QStringLiteral("session_terminating"),
        { { QStringLiteral("active_torrents"), static_cast<qlonglong>(activeTorrents) },
            { QStringLiteral("seeding_torrents"), seedingTorrents } });

    if (updateTimer_) {
        updateTimer_->stop();
        updateTimer_->deleteLater();
        updateTimer_ = nullptr;
    }
    // Refreshes and saves are shut off before the final checkpoint. Dropping a task handle does
    // not stop its coroutine, so the cancellations are needed as well, and clearing the pending
    // requests discards work that was still queued.
    refreshTimerActive_ = false;
    refreshCancellation_.cancel();
    refreshTask_ = {};
    refreshRunID_ = 0;
    scheduledStartCancellation_.cancel();
    pendingRefreshRequest_.reset();
    revealCancellation_.cancel();
    saveResumeDataCancellation_.cancel();
    saveResumeDataTask_ = {};
    saveResumeDataRunID_ = 0;
    pendingResumeDataMode_.reset();

    // Gets a fresh token, because the store's own save cancellation was triggered just above. The
    // session is still marked as running at this point.
    auto checkpoint
        = useCases_->saveResumeData().run(tasks_, SaveTorrentResumeDataUseCase::Mode::Explicit, CancellationToken {});
    co_await checkpoint;
    if (!self)
        co_return;
    auto flushStatistics = useCases_->statisticsStore().flush();
    co_await flushStatistics;
    if (!self)
        co_return;
    // The row count is read again, as tasks_ may have changed during the awaits since
    // activeTorrents was taken.
    useCases_->analytics().trackSessionStopped(tasks_.size());
    setSessionRunning(false);
    if (dependencies_.memoryMonitor)
        dependencies_.memoryMonitor->resetSessionState();
    setLibtorrentVersion(QString());
    // Only now: a verification prepared under the mutation waited for above
    // has opened its session by this point, and one still being prepared after
    // the wait timed out finds the session stopped and opens none.
    failOpenVerificationSessionsForTermination();
    auto flushLogs = useCases_->taskLogStore().flush();
    co_await flushLogs;
    if (!self)
        co_return;
    hold.end();
}

// Summed from the current rows on every call; no running total is kept that could drift from
// tasks_.
qint64 TorrentStore::totalDownloadRate() const
{
    return TorrentTransferTotals::of(tasks_).downloadRate;
}

qint64 TorrentStore::totalUploadRate() const
{
    return TorrentTransferTotals::of(tasks_).uploadRate;
}

// Records the current rows before republishing, so the summary returned is the member as it stands
// after both steps.
TorrentStatisticsSummary TorrentStore::refreshStatisticsSummary()
{
    useCases_->statisticsStore().record(tasks_);
    republishStatisticsSummary();
    return statisticsSummary_;
}

} // namespace vx
