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

namespace {
    // How many tasks' disk checks run ahead of the one being handled. Each
    // check is two hops (engine thread, file I/O queue); in a row they cost a
    // round trip per task, overlapped they cost about one per window.
    constexpr qsizetype kReconciliationLookAhead = 32;

} // namespace

QCoro::Task<TorrentStore::ReconciliationProbe> TorrentStore::probeForReconciliation(
    TorrentTaskRecord record, TorrentTaskViewState task)
{
    QPointer<TorrentStore> self(this);
    ReconciliationProbe probe;
    // A folder moved elsewhere is followed before the task counts as missing;
    // only a target that really resolves there counts.
    auto searching = findRelocatedDownloadTarget(record, task, std::nullopt, true);
    probe.relocation = co_await searching;
    if (!self || probe.relocation)
        co_return probe;
    const TorrentTaskID id = record.id.rawValue.isEmpty() ? TorrentTaskID(task.id) : record.id;
    const QString displayName = record.name.isEmpty() ? task.name : record.name;
    auto paths = useCases_->engine().downloadFilePaths(id);
    const QStringList enginePaths = co_await paths;
    if (!self)
        co_return probe;
    auto existing = useCases_->fileManager().existingDownloadTargetURLs(
        TorrentFileTargetSnapshot::from(record), enginePaths, displayName);
    probe.targets = co_await existing;
    co_return probe;
}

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
        SharedTask<ReconciliationProbe> probe;
    };
    std::deque<Prepared> window;
    qsizetype nextToPrepare = 0;
    // The window is refilled once half of it is handled, with the records of
    // the tasks it takes read in one go.
    auto fillWindow = [&] {
        if (qsizetype(window.size()) > kReconciliationLookAhead / 2)
            return;
        const qsizetype from = nextToPrepare;
        const qsizetype to = std::min(tasks.size(), from + kReconciliationLookAhead - qsizetype(window.size()));
        QStringList checkedIDs;
        for (qsizetype index = from; index < to; ++index) {
            const TorrentTaskViewState& task = tasks.at(index);
            if (isChecked(task, forceCheckIDs.contains(TorrentTaskID(task.id))))
                checkedIDs << task.id;
        }
        const QHash<QString, TorrentTaskRecord> records = storedRecords(checkedIDs);
        for (; nextToPrepare < to; ++nextToPrepare) {
            Prepared prepared;
            prepared.index = nextToPrepare;
            const TorrentTaskViewState& task = tasks.at(prepared.index);
            const TorrentTaskID id(task.id);
            prepared.checked = isChecked(task, forceCheckIDs.contains(id));
            if (prepared.checked) {
                const auto found = records.constFind(task.id);
                prepared.record = found != records.cend() ? *found : fallbackRecord(task);
                prepared.probe = SharedTask<ReconciliationProbe>(probeForReconciliation(prepared.record, task));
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
        const ReconciliationProbe probe = co_await prepared.probe;
        if (!self)
            co_return tasks;
        if (probe.relocation) {
            persistDownloadLocationRelocation(*probe.relocation, id);
            TorrentTaskRecord relocated = prepared.record;
            relocated.savePath = probe.relocation->savePath;
            relocated.downloadTargetBookmarkData = probe.relocation->downloadTargetBookmarkData;
            missingDownloadedFileIDs_.remove(id);
            tasks[index] = rederive(task, relocated, false, false);
            continue;
        }
        const QList<QUrl>& targets = probe.targets;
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
