#include "Features/Torrents/Application/Store/TorrentStore.h"

#include "Features/Torrents/Model/TorrentStateReducer.h"
#include "Shared/Logging/LogManager.h"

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

QCoro::Task<TorrentTaskViewStates> TorrentStore::reconcileDownloadedFileAvailability(
    TorrentTaskViewStates tasks, QSet<TorrentTaskID> forceCheckIDs, CancellationToken cancellation)
{
    QPointer<TorrentStore> self(this);
    for (qsizetype index = 0; index < tasks.size(); ++index) {
        if (cancellation.isCancelled())
            co_return tasks;
        const TorrentTaskViewState task = tasks.at(index);
        const TorrentTaskID id(task.id);
        if (!isChecked(task, forceCheckIDs.contains(id))) {
            missingDownloadedFileIDs_.remove(id);
            tasks[index] = rederive(task, std::nullopt, false, false);
            continue;
        }

        TorrentTaskRecord record = storedRecord(id).value_or(fallbackRecord(task));
        const QString displayName = record.name.isEmpty() ? task.name : record.name;

        if (std::optional<TorrentTaskRecord> relocated = relocatedRecordForReconciliation(record, task)) {
            missingDownloadedFileIDs_.remove(id);
            tasks[index] = rederive(task, relocated, false, false);
            continue;
        }

        auto paths = useCases_->engine().downloadFilePaths(id);
        const QStringList enginePaths = co_await paths;
        if (!self)
            co_return tasks;
        auto existing = useCases_->fileManager().existingDownloadTargetURLs(
            TorrentFileTargetSnapshot::from(record), enginePaths, displayName);
        const QList<QUrl> targets = co_await existing;
        if (!self)
            co_return tasks;

        const TorrentTaskViewState& current = task;
        if (!targets.isEmpty()) {
            missingDownloadedFileIDs_.remove(id);
            tasks[index] = rederive(current, record, false, false);
            continue;
        }
        missingDownloadedFileIDs_.insert(id);
        // A finished task whose files are gone must not write a fresh, empty
        // download in their place.
        const bool restoresCompleted = hasCompletedDownload(record, current)
            && current.state != TorrentState::Seeding && current.state != TorrentState::Completed;
        if (restoresCompleted) {
            auto pause = useCases_->engine().pauseTorrent(id);
            co_await pause;
            if (!self)
                co_return tasks;
        }
        LogManager::warning(
            kTorrentTag + QStringLiteral("Downloaded file is missing infoHash=") + id.toString(), LogCategory::Torrent);
        tasks[index] = rederive(task, record, true, restoresCompleted);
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
