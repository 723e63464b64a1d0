/*
 * Answers which menu actions a set of tasks allows and carries them out through the store and the
 * scan coordinator. Only the ids are kept; each query starts from selectedTasks(), which reads the
 * store again, and the narrower lists and yes/no answers filter that result. Verification is the
 * one operation that outlives its call: a coroutine starts the tasks in turn, and a shared
 * VerificationRun gathers their results until none is pending.
 */
#include "Features/Torrents/Views/TaskList/TorrentContextMenuActions.h"

#include "Features/Torrents/Application/Security/TorrentSecurityScanCoordinator.h"
#include "Features/Torrents/Application/Store/TorrentStore.h"

#include <QPointer>

#include <cmath>
#include <memory>

namespace vx {

namespace {
    // Shared by the ratio entries and canShowInFinder: both leave out tasks that are being checked
    // or whose state is unknown.
    bool takesRatio(TorrentState state)
    {
        return state != TorrentState::Checking && state != TorrentState::Unknown;
    }

    // The state one verification run shares with all its per-task completions.
    struct VerificationRun {
        // Ids that have not reported yet. Each is removed once, and the run ends when the set is
        // empty.
        QSet<QString> pending;
        // The worst result so far; record() only ever makes it worse.
        TorrentFileVerificationResult outcome = TorrentFileVerificationResult::Completed;
        std::function<void(TorrentFileVerificationResult)> completion;
        bool reported = false;

        void finishIfDone()
        {
            if (pending.isEmpty() && !reported) {
                // Set before the callback runs, so a call that comes back here from inside it
                // cannot report twice.
                reported = true;
                if (completion)
                    completion(outcome);
            }
        }

        // Merges one task's result. A missing file replaces only Completed, and Failed replaces
        // everything: missing file, completed, failed ends as Failed, while missing file,
        // completed ends as MissingDownloadedFile.
        void record(const QString& id, TorrentFileVerificationResult result)
        {
            if (!pending.remove(id))
                return; // a second report for the same task
            using R = TorrentFileVerificationResult;
            if (result == R::Failed)
                outcome = R::Failed;
            else if (result == R::MissingDownloadedFile && outcome == R::Completed)
                outcome = R::MissingDownloadedFile;
            finishIfDone();
        }
    };

    // Starts the tasks one after another, awaiting each start before the next. The parameters are
    // taken by value because the coroutine goes on after its caller has returned, and the QPointer
    // shows whether the store was destroyed during a wait.
    QCoro::Task<> runVerification(QPointer<TorrentStore> store, QStringList ids, std::shared_ptr<VerificationRun> run,
        std::function<bool(const QString&)> verifiable)
    {
        for (const QString& id : ids) {
            if (!store) {
                // The remaining ids still have to be recorded, or `pending` would never empty and
                // the completion would not be called.
                run->record(id, TorrentFileVerificationResult::Failed);
                continue;
            }
            // Asked again for each id, since the task may have changed during an earlier wait.
            // This must follow the store check, because the predicate reaches the store through a
            // plain pointer.
            if (!verifiable(id)) {
                if (run->pending.remove(id)) {
                    run->outcome = TorrentFileVerificationResult::Failed;
                    run->finishIfDone();
                }
                continue;
            }
            // Holding `run` by shared pointer keeps it alive for a result that arrives after the
            // loop has ended.
            std::function<void(TorrentFileVerificationResult)> completion
                = [run, id](TorrentFileVerificationResult result) { run->record(id, result); };
            auto start = store->verifyDownloadedFiles(TorrentTaskID(id), std::nullopt, false, false, completion);
            co_await start;
        }
    }
} // namespace

// Both objects are kept as plain pointers and not owned, so they must outlive the use of this
// value and its copies.
TorrentContextMenuActions::TorrentContextMenuActions(
    QSet<QString> taskIDs, TorrentStore& store, TorrentSecurityScanCoordinator* scanCoordinator)
    : taskIDs_(std::move(taskIDs))
    , store_(&store)
    , scanCoordinator_(scanCoordinator)
{
}

// An id the store no longer holds simply drops out, so the result can be shorter than the set or
// empty.
TorrentTaskViewStates TorrentContextMenuActions::selectedTasks() const
{
    TorrentTaskViewStates selected;
    for (const TorrentTaskViewState& task : store_->tasks())
        if (taskIDs_.contains(task.id))
            selected.append(task);
    return selected;
}

TorrentTaskViewStates TorrentContextMenuActions::retryConnectionTasks() const
{
    TorrentTaskViewStates eligible;
    for (const TorrentTaskViewState& task : selectedTasks())
        if (!task.scheduledStartDate && store_->canRetryConnection(TorrentTaskID(task.id)))
            eligible.append(task);
    return eligible;
}

TorrentTaskViewStates TorrentContextMenuActions::stopSeedingRatioTasks() const
{
    TorrentTaskViewStates eligible;
    for (const TorrentTaskViewState& task : selectedTasks())
        if (takesRatio(task.state))
            eligible.append(task);
    return eligible;
}

bool TorrentContextMenuActions::canShowInFinder() const
{
    for (const TorrentTaskViewState& task : selectedTasks())
        if (const auto current = store_->findTask(TorrentTaskID(task.id)); current && takesRatio(current->state))
            return true;
    return false;
}

bool TorrentContextMenuActions::isVerifiable(const QString& id) const
{
    // The task-list context: only downloading and paused tasks qualify.
    return store_->canVerifyDownloadedFiles(TorrentTaskID(id), false);
}

bool TorrentContextMenuActions::canVerifyDownloadedFiles() const
{
    for (const TorrentTaskViewState& task : selectedTasks())
        if (isVerifiable(task.id))
            return true;
    return false;
}

// An id that gives no normalized hash counts as not scanning.
bool TorrentContextMenuActions::isScanning(const QString& id) const
{
    if (!scanCoordinator_)
        return false;
    const auto hash = TorrentSecurityScanCoordinator::normalizedInfoHash(id);
    return hash && scanCoordinator_->inProgressInfoHashes().contains(*hash);
}

// One task that is not being scanned is enough; startSecurityScan skips the others.
bool TorrentContextMenuActions::canStartSecurityScan() const
{
    for (const TorrentTaskViewState& task : selectedTasks())
        if (!isScanning(task.id))
            return true;
    return false;
}

// Every selected task must have exactly this limit. With one task at 1024 and another at 2048,
// neither value is selected.
bool TorrentContextMenuActions::isTorrentRateLimitSelected(qint64 bytesPerSecond, TorrentRateLimitKind kind) const
{
    const TorrentTaskViewStates tasks = selectedTasks();
    if (tasks.isEmpty())
        return false;
    for (const TorrentTaskViewState& task : tasks) {
        const TorrentRateLimits limits = store_->torrentRateLimits().value(TorrentTaskID(task.id));
        const qint64 value
            = kind == TorrentRateLimitKind::Download ? limits.downloadBytesPerSecond : limits.uploadBytesPerSecond;
        if (value != bytesPerSecond)
            return false;
    }
    return true;
}

bool TorrentContextMenuActions::isStopSeedingRatioSelected(std::optional<double> ratio) const
{
    const TorrentTaskViewStates tasks = stopSeedingRatioTasks();
    if (tasks.isEmpty())
        return false;
    // NaN would pass a "differs by 0.001 or more" test; only finite ratios match.
    if (ratio && !std::isfinite(*ratio))
        return false;
    for (const TorrentTaskViewState& task : tasks) {
        const auto current = store_->findTask(TorrentTaskID(task.id));
        if (ratio) {
            // A task that has left the store since the list was taken cannot confirm a ratio, so
            // the answer is no. In the "Manually" branch it is skipped, as it has no override to
            // object with.
            if (!current || !current->stopSeedingRatioOverride)
                return false;
            const double override = *current->stopSeedingRatioOverride;
            if (!std::isfinite(override) || !(std::abs(override - *ratio) < 0.001))
                return false;
        } else {
            if (!current)
                continue;
            if (current->stopSeedingRatioOverride)
                return false;
        }
    }
    return true;
}

void TorrentContextMenuActions::setStopSeedingRatio(std::optional<double> ratio) const
{
    if (ratio && !std::isfinite(*ratio))
        return;
    // The loop runs over a list built beforehand, so changes the dispatch makes to the store do
    // not disturb it.
    for (const TorrentTaskViewState& task : stopSeedingRatioTasks())
        store_->dispatch(TorrentAction::setStopSeedingRatio(TorrentTaskID(task.id), ratio));
}

RetryConnectionOutcome TorrentContextMenuActions::retryConnection() const
{
    const TorrentTaskViewStates tasks = retryConnectionTasks();
    if (tasks.isEmpty())
        return RetryConnectionOutcome::NoEligibleTask;
    bool failed = false;
    for (const TorrentTaskViewState& task : tasks)
        if (!store_->retryConnection(TorrentTaskID(task.id)))
            failed = true; // the rest are still tried
    return failed ? RetryConnectionOutcome::SomeFailed : RetryConnectionOutcome::AllStarted;
}

bool TorrentContextMenuActions::startSecurityScan() const
{
    if (!scanCoordinator_)
        return false;
    bool started = false;
    for (const TorrentTaskViewState& task : selectedTasks()) {
        if (isScanning(task.id))
            continue;
        TorrentSecurityScanTaskContext context;
        context.taskState = task.state;
        context.fileCount = task.files.size();
        // startManualScan lifts the hash's suppression, then answers whether a
        // session was already running (none for a blank hash).
        const auto alreadyRunning = scanCoordinator_->startManualScan(task.id, context);
        // Counts only sessions this call began: neither one that was already running nor a blank
        // hash makes the result true.
        if (alreadyRunning && !*alreadyRunning)
            started = true;
    }
    return started;
}

void TorrentContextMenuActions::verifyDownloadedFiles(
    std::function<void(TorrentFileVerificationResult)> completion) const
{
    QStringList eligible;
    for (const TorrentTaskViewState& task : selectedTasks())
        if (isVerifiable(task.id))
            eligible.append(task.id);
    // With nothing to verify the completion is called at once, before this method returns.
    if (eligible.isEmpty()) {
        if (completion)
            completion(TorrentFileVerificationResult::Failed);
        return;
    }
    auto run = std::make_shared<VerificationRun>();
    // A QCoro task starts running as soon as it is called, so the pending ids and the completion
    // must be in place first. With an incomplete set, the first result could end the run early.
    run->pending = QSet<QString>(eligible.cbegin(), eligible.cend());
    run->completion = std::move(completion);
    // The predicate holds a copy rather than `this`, which may be gone by the time the coroutine
    // resumes.
    TorrentContextMenuActions copy = *this;
    std::function<bool(const QString&)> verifiable = [copy](const QString& id) { return copy.isVerifiable(id); };
    auto starting = runVerification(QPointer<TorrentStore>(store_), eligible, run, verifiable);
    Q_UNUSED(starting); // runs on; the run's state lives in `run`
}

} // namespace vx
