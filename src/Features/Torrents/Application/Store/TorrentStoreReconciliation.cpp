#include "Features/Torrents/Application/Store/TorrentStore.h"

#include "Features/Torrents/Model/TorrentStateReducer.h"
#include "Shared/Logging/LogManager.h"

#include <deque>

// The check of finished tasks' downloaded files against the disk, and the
// scheduled starts the refresh timer launches.

namespace vx {

namespace {
    const QString kTorrentTag = QStringLiteral("[TorrentStore] ");

    // A task that has not written a byte has nothing to miss; one under
    // verification is judged by the verification.
    bool isChecked(const TorrentTaskViewState& task, bool forced)
    {
        if (forced)
            return true;
        if (task.verificationStartedAt)
            return false;
        const bool hasNothing = !task.isFinished && task.totalDownloaded <= 0 && task.state != TorrentState::Completed
            && task.state != TorrentState::Seeding;
        return !hasNothing;
    }

    TorrentTaskViewState rederive(
        TorrentTaskViewState task, const std::optional<TorrentTaskRecord>& record, bool missing, bool restoresCompleted)
    {
        TorrentTaskPresentationOverlay overlay;
        overlay.downloadedFileMissing = missing;
        overlay.restoresCompletedStateForMissingFile = restoresCompleted;
        TorrentStateReducer::Draft draft = TorrentStateReducer::draftFromViewState(std::move(task), record);
        return TorrentStateReducer::applyOverlay(std::move(draft), record, overlay);
    }
} // namespace

std::optional<TorrentTaskRecord> TorrentStore::relocatedRecordForReconciliation(
    const TorrentTaskRecord& record, const TorrentTaskViewState& task)
{
    // Following a moved download folder through its bookmark comes with file
    // verification, which owns the search and the stored relocation.
    Q_UNUSED(record);
    Q_UNUSED(task);
    return std::nullopt;
}

namespace {
    // How many tasks' disk checks run ahead of the one being handled. Each
    // check is two hops (engine thread, file I/O queue); in a row they cost a
    // round trip per task, overlapped they cost about one per window.
    constexpr qsizetype kReconciliationLookAhead = 32;

    // The targets of one task that exist on disk, from the engine's file paths.
    QCoro::Task<QList<QUrl>> probeDownloadTargets(
        QPointer<TorrentStore> store, TorrentTaskID id, TorrentFileTargetSnapshot snapshot, QString displayName)
    {
        if (!store)
            co_return {};
        auto paths = store->useCases().engine().downloadFilePaths(id);
        const QStringList enginePaths = co_await paths;
        if (!store)
            co_return {};
        auto existing = store->useCases().fileManager().existingDownloadTargetURLs(
            std::move(snapshot), enginePaths, std::move(displayName));
        co_return co_await existing;
    }
} // namespace

QCoro::Task<TorrentTaskViewStates> TorrentStore::reconcileDownloadedFileAvailability(
    TorrentTaskViewStates tasks, QSet<TorrentTaskID> forceCheckIDs, CancellationToken cancellation)
{
    QPointer<TorrentStore> self(this);

    // One task prepared ahead: its record read, its relocation looked for and
    // its disk check started. Results are applied strictly in list order, so
    // a cancellation still leaves every later task as it came in.
    struct Prepared {
        qsizetype index = 0;
        bool checked = false;
        TorrentTaskRecord record;
        std::optional<TorrentTaskRecord> relocated;
        SharedTask<QList<QUrl>> probe;
    };
    std::deque<Prepared> window;
    qsizetype nextToPrepare = 0;
    auto fillWindow = [&] {
        while (nextToPrepare < tasks.size() && qsizetype(window.size()) < kReconciliationLookAhead) {
            Prepared prepared;
            prepared.index = nextToPrepare++;
            const TorrentTaskViewState& task = tasks.at(prepared.index);
            const TorrentTaskID id(task.id);
            prepared.checked = isChecked(task, forceCheckIDs.contains(id));
            if (prepared.checked) {
                prepared.record = storedRecord(id).value_or(fallbackRecord(task));
                prepared.relocated = relocatedRecordForReconciliation(prepared.record, task);
                if (!prepared.relocated) {
                    const QString displayName = prepared.record.name.isEmpty() ? task.name : prepared.record.name;
                    prepared.probe = SharedTask<QList<QUrl>>(
                        probeDownloadTargets(self, id, TorrentFileTargetSnapshot::from(prepared.record), displayName));
                }
            }
            window.push_back(std::move(prepared));
        }
    };

    for (qsizetype index = 0; index < tasks.size(); ++index) {
        if (cancellation.isCancelled())
            co_return tasks;
        fillWindow();
        Prepared prepared = std::move(window.front());
        window.pop_front();
        Q_ASSERT(prepared.index == index);
        const TorrentTaskViewState task = tasks.at(index);
        const TorrentTaskID id(task.id);
        if (!prepared.checked) {
            missingDownloadedFileIDs_.remove(id);
            tasks[index] = rederive(task, std::nullopt, false, false);
            continue;
        }
        if (prepared.relocated) {
            missingDownloadedFileIDs_.remove(id);
            tasks[index] = rederive(task, prepared.relocated, false, false);
            continue;
        }

        const QList<QUrl> targets = co_await prepared.probe;
        if (!self)
            co_return tasks;
        if (!targets.isEmpty()) {
            missingDownloadedFileIDs_.remove(id);
            tasks[index] = rederive(task, prepared.record, false, false);
            continue;
        }
        missingDownloadedFileIDs_.insert(id);
        // A finished task whose files are gone must not write a fresh, empty
        // download in their place.
        const bool restoresCompleted = hasCompletedDownload(prepared.record, task)
            && task.state != TorrentState::Seeding && task.state != TorrentState::Completed;
        if (restoresCompleted) {
            auto pause = useCases_->engine().pauseTorrent(id);
            co_await pause;
            if (!self)
                co_return tasks;
        }
        LogManager::warning(
            kTorrentTag + QStringLiteral("Downloaded file is missing infoHash=") + id.toString(), LogCategory::Torrent);
        tasks[index] = rederive(task, prepared.record, true, restoresCompleted);
    }
    co_return tasks;
}

// --- scheduled starts ------------------------------------------------------------------------

void TorrentStore::startDueScheduledTorrents()
{
    if (!isSessionRunning_ || isMutatingTasks_ || running(saveResumeDataTask_) || running(scheduledStartTask_))
        return;
    const quint64 runID = ++nextRunID_;
    scheduledStartRunID_ = runID;
    scheduledStartCancellation_ = CancellationSource();
    CancellationSource source = scheduledStartCancellation_;
    SharedTask<void> job(runScheduledStart(refreshTask_, runID, source.token()), source);
    if (scheduledStartRunID_ == runID && !job.isFinished())
        scheduledStartTask_ = job;
}

QCoro::Task<> TorrentStore::runScheduledStart(SharedTask<void> refresh, quint64 runID, CancellationToken cancellation)
{
    QPointer<TorrentStore> self(this);
    if (refresh.isValid() && !refresh.isFinished()) {
        co_await refresh;
        if (!self)
            co_return;
    }
    if (!cancellation.isCancelled() && isSessionRunning_) {
        const QDateTime startedAt = now();
        auto run = useCases_->startScheduled().run(startedAt, tasks_, cancellation);
        const QList<TorrentTaskID> handled = co_await run;
        if (!self)
            co_return;
        if (!cancellation.isCancelled() && isSessionRunning_ && !handled.isEmpty()) {
            LogManager::info(kTorrentTag + QStringLiteral("Processed due scheduled torrents count=")
                    + QString::number(handled.size()),
                LogCategory::Torrent);
            requestMaintenanceRefresh();
        }
    }
    if (scheduledStartRunID_ == runID) {
        scheduledStartRunID_ = 0;
        scheduledStartTask_ = {};
    }
}

} // namespace vx
