/*
 * Keeps the shown task list current from a one-second timer, with one refresh at a time and later
 * requests merged into a single pending one. refreshPass asks the refresh use case for a new list
 * and publishes it in the cheapest way that fits: not at all, only the changed rows, or the whole
 * list through publishTasks. repeatablePublication_ and refreshPublication_ record the last
 * publication and decide whether the two short ways are open. Refreshes, scheduled starts and
 * checkpoints wait for one another through shared task handles, and a run ID tells each run from
 * its successor.
 */
#include "Features/Torrents/Application/Store/TorrentStore.h"

#include "Features/Torrents/Application/Security/TorrentSecurityScanCoordinator.h"
#include "Features/Torrents/Infrastructure/TaskLogs/TorrentTaskLogStore.h"
#include "Features/Torrents/Model/TorrentStateReducer.h"
#include "Shared/Concurrency/CancellableSleep.h"
#include "Shared/Diagnostics/MemoryMonitor.h"
#include "Shared/Logging/LogManager.h"

#include <algorithm>

namespace vx {

namespace {
    const QString kPersistenceTag = QStringLiteral("[Persistence][TorrentStore]");
    // A list of 999 tasks is published straight after its pass, one of 1000 after a turn of the
    // event loop.
    constexpr qsizetype kListSizeForOwnPublicationTurn = 1000;

    // Whether two lists are one shared list: a list changed since would have detached.
    bool sharesData(const TorrentTaskViewStates& a, const TorrentTaskViewStates& b)
    {
        // Compares the buffer's address and not the rows, so it takes constant time. Equal rows in
        // separate buffers give false, which merely leads to the longer way.
        return a.size() == b.size() && a.constData() == b.constData();
    }
} // namespace

// --- timer and requests ------------------------------------------------------------------

void TorrentStore::startRefreshTimer()
{
    if (updateTimer_) {
        // Stopped explicitly, since deleteLater leaves the old timer alive until the event loop
        // gets to it and it could tick beside the new one.
        updateTimer_->stop();
        updateTimer_->deleteLater();
        updateTimer_ = nullptr;
    }
    // Set even when no QTimer is made, so the flag says that refreshing is on and not that a timer
    // exists.
    refreshTimerActive_ = true;
    if (!dependencies_.runsRefreshTimer)
        return;
    updateTimer_ = new QTimer(this);
    updateTimer_->setInterval(std::chrono::seconds(1));
    // The tick runs in a turn of its own, never inside the timer callback.
    connect(updateTimer_, &QTimer::timeout, this,
        [this] { QMetaObject::invokeMethod(this, &TorrentStore::handleRefreshTimerTick, Qt::QueuedConnection); });
    updateTimer_->start();
}

void TorrentStore::handleRefreshTimerTick()
{
    // Comes before the refresh request so that a refresh started in this tick is handed the
    // scheduled start and waits for it. The scheduled start in turn is handed the refresh that was
    // there before, so the two do not wait for each other.
    startDueScheduledTorrents();
    ++updateCounter_;
    // Counter values 1 to 9 ask for a Live pass and 10 for a Maintenance pass, so with the
    // one-second timer maintenance comes about every ten seconds.
    if (updateCounter_ % 10 == 0)
        requestStatusRefresh({ TorrentStatusRefreshScope::Maintenance, true, true }, false);
    else
        requestStatusRefresh({ TorrentStatusRefreshScope::Live, true, false }, false);
    Q_EMIT refreshTicked();
}

// The force flag passes over a running mutation only. A running refresh or checkpoint still puts
// the request off, and without a session it is dropped. Requests put off are merged in one slot,
// so ten ticks during a long refresh lead to one further request and not ten.
void TorrentStore::requestStatusRefresh(TorrentStatusRefreshRequest request, bool force)
{
    if (!isSessionRunning_)
        return;
    if ((!isMutatingTasks_ || force) && !running(saveResumeDataTask_) && !running(refreshTask_)) {
        startRefreshTask(request);
        return;
    }
    pendingRefreshRequest_ = pendingRefreshRequest_ ? pendingRefreshRequest_->merged(request) : request;
}

QCoro::Task<> TorrentStore::waitForIdle()
{
    QPointer<TorrentStore> self(this);
    // Looped because the end of one job can start another, such as a refresh that was pending
    // behind a checkpoint. The handle is copied into job since the member is reset when its run
    // finishes.
    while (self && (running(refreshTask_) || running(saveResumeDataTask_) || running(sessionStartupTask_))) {
        SharedTask<void> job = running(sessionStartupTask_) ? sessionStartupTask_
            : running(refreshTask_)                         ? refreshTask_
                                                            : saveResumeDataTask_;
        co_await job;
    }
}

// --- the refresh task ----------------------------------------------------------------------

void TorrentStore::startRefreshTask(TorrentStatusRefreshRequest request)
{
    const quint64 runID = ++nextRunID_;
    // The run ID is set before the coroutine is called, because that may run to its end at once.
    // Run 5 ending so sets refreshRunID_ to 0, or to a later ID if it starts a pending request.
    // The test below then fails and the finished job does not take the place of the newer handle.
    refreshRunID_ = runID;
    refreshCancellation_ = CancellationSource();
    CancellationSource source = refreshCancellation_;
    SharedTask<void> job(runRefresh(request, scheduledStartTask_, runID, source.token()), source);
    if (refreshRunID_ == runID && !job.isFinished())
        refreshTask_ = job;
}

QCoro::Task<> TorrentStore::runRefresh(
    TorrentStatusRefreshRequest request, SharedTask<void> scheduledStart, quint64 runID, CancellationToken cancellation)
{
    QPointer<TorrentStore> self(this);
    // Waiting here, before refreshPass copies tasks_, lets the pass begin from the list as the
    // scheduled start left it.
    if (scheduledStart.isValid() && !scheduledStart.isFinished()) {
        co_await scheduledStart;
        if (!self)
            co_return;
    }
    if (!cancellation.isCancelled() && isSessionRunning_) {
        auto pass = refreshPass(request, cancellation);
        co_await pass;
        if (!self)
            co_return;
    }
    // Reached by a cancelled run as well, so that its handle is released and a pending request is
    // taken up.
    finishRefresh(runID);
}

QCoro::Task<> TorrentStore::refreshPass(TorrentStatusRefreshRequest request, CancellationToken cancellation)
{
    QPointer<TorrentStore> self(this);
    // Noted before the wait: the limits in the outcome are applied only if this has not moved, so
    // a change made during the pass is not overwritten by older values.
    const qint64 revision = torrentRateLimitRevision_;
    TorrentTaskViewStates input = tasks_;
    std::optional<TorrentTaskListChanges> changes;
    // The changes are handed on only while the shown list is still the very buffer that was
    // published. After any edit in between, the recorded set of changed rows would be incomplete.
    if (refreshPublication_ && sharesData(tasks_, refreshPublication_->published))
        changes = TorrentTaskListChanges { refreshPublication_->result, refreshPublication_->changedFromInput };
    auto refresh = useCases_->refresh().run(
        input, request.scope, request.allowsStateReconciliation, cancellation, std::move(changes));
    TorrentStatusRefreshResult outcome = co_await refresh;
    if (!self || cancellation.isCancelled() || !isSessionRunning_)
        co_return;
    // A player reading from a volume that went away must stop before the list says so.
    for (const TorrentTaskID& id : std::as_const(outcome.storageUnavailableIDs)) {
        auto stop = useCases_->playback().stop(id, TorrentPlaybackStopReason::StorageUnavailable);
        co_await stop;
        if (!self)
            co_return;
    }
    // Needs both sides unchanged: the pass found nothing new, and the store's own marks are those
    // of the last publication. A request for a checkpoint takes the full way, because the
    // checkpoint is scheduled at its end.
    if (outcome.repeatsPreviousPass && !request.schedulesCheckpoint && repeatsLastPublication()) {
        // The list it would publish is the one shown: only what follows the clock is done again.
        if (torrentRateLimitRevision_ == revision && torrentRateLimits_ != repeatablePublication_->torrentRateLimits)
            applyTorrentRateLimits(outcome.torrentRateLimits);
        setHasInsufficientDiskSpace(outcome.hasInsufficientDiskSpace);
        if (dependencies_.memoryMonitor) {
            dependencies_.memoryMonitor->setLatestTorrentContext(
                TorrentRuntimeContext::make(now(), isSessionRunning_, libtorrentVersion_, tasks_));
        }
        co_return;
    }
    if (outcome.changesSince && !request.schedulesCheckpoint) {
        // While input shares the buffer, the first write to a row would copy the whole list. If
        // publishChangedRows then declines, the empty input also keeps the full way from recording
        // a refreshPublication_, so the next pass runs without a list of changes.
        input = {}; // the shown list is changed in place when nothing else shares it
        if (publishChangedRows(outcome, revision))
            co_return;
    }
    if (outcome.tasks.size() >= kListSizeForOwnPublicationTurn) {
        // The pass and its publication each take tens of milliseconds at
        // 10,000 tasks: the event loop gets a turn between them.
        co_await sleepFor(std::chrono::milliseconds(0));
        if (!self || cancellation.isCancelled() || !isSessionRunning_)
            co_return;
    }
    // Both records describe a publication about to be replaced. Dropped before the wait, they
    // cannot open a short way until new ones are made.
    repeatablePublication_.reset();
    refreshPublication_.reset();
    auto advance = advanceVerificationSessions(std::move(outcome.tasks), outcome.storageUnavailableIDs);
    TorrentTaskViewStates refreshed = co_await advance;
    if (!self)
        co_return;
    QSet<TorrentTaskID> listed;
    listed.reserve(refreshed.size());
    for (const TorrentTaskViewState& task : std::as_const(refreshed))
        listed.insert(TorrentTaskID(task.id));
    // Filled before publishTasks, which reads the set for each row through presentedTask. Tasks
    // that did not stay in the refreshed list are left out.
    unavailableDownloadLocationIDs_.clear();
    for (const TorrentTaskID& id : std::as_const(outcome.unavailableDownloadLocationIDs)) {
        if (listed.contains(id))
            unavailableDownloadLocationIDs_.insert(id);
    }
    publishTasks(refreshed);
    // The limits follow the publication because applyTorrentRateLimits takes only tasks that are
    // in tasks_, and a newly listed task is there only now.
    const bool appliesLimits = torrentRateLimitRevision_ == revision;
    if (appliesLimits)
        applyTorrentRateLimits(outcome.torrentRateLimits);
    setHasInsufficientDiskSpace(outcome.hasInsufficientDiskSpace);
    // While anything is under verification no repeatable record is made, so the next pass goes the
    // full way and derives each row again.
    const bool verifies = !verificationSessions_.isEmpty()
        || std::any_of(refreshed.cbegin(), refreshed.cend(),
            [](const TorrentTaskViewState& task) { return task.verificationStartedAt.has_value(); });
    if (!verifies) {
        repeatablePublication_ = RepeatablePublication { tasks_, missingDownloadedFileIDs_,
            unavailableDownloadLocationIDs_, pendingFileDetailsByID_, torrentRateLimits_ };
    }
    // The rows the next pass is told about: those that differ from what this one was given.
    if (outcome.revision != 0 && !input.isEmpty() && tasks_.size() == input.size()) {
        RefreshPublication publication { outcome.revision, tasks_, {}, {} };
        // Limits that were not applied are left out of the record, so the next publication of
        // changed rows sees a difference and applies the ones it brings.
        if (appliesLimits)
            publication.appliedRateLimits = outcome.torrentRateLimits;
        bool sameTasks = true;
        // A shared buffer means that nothing differs, and the set stays empty. Otherwise given A,
        // B, C and shown A, changed B, C records B, while shown B, A, C records nothing at all,
        // since rows that moved cannot be described this way.
        if (!sharesData(tasks_, input)) {
            for (qsizetype row = 0; sameTasks && row < tasks_.size(); ++row) {
                const TorrentTaskViewState& shown = tasks_.at(row);
                const TorrentTaskViewState& given = input.at(row);
                if (shown.id != given.id)
                    sameTasks = false;
                else if (shown != given)
                    publication.changedFromInput.insert(TorrentTaskID(shown.id));
            }
        }
        if (sameTasks)
            refreshPublication_ = std::move(publication);
    }
    // A checkpoint started here is given this refresh's handle and waits for it to end. A request
    // that finishRefresh then takes from the slot goes back there until the checkpoint is done.
    if (request.schedulesCheckpoint)
        scheduleResumeDataCheckpoint(std::move(refreshed), SaveTorrentResumeDataUseCase::Mode::Periodic);
}

// Writes just the changed rows into the shown list. The tests at the start change nothing, so
// after false the caller can still publish the same outcome in full.
bool TorrentStore::publishChangedRows(const TorrentStatusRefreshResult& outcome, qint64 rateLimitRevision)
{
    // The outcome must build on exactly the list that is shown: with revision 12 published,
    // changes since 12 fit and changes since 11 do not. Rows are addressed by index, so the sizes
    // must agree too.
    if (!refreshPublication_ || !outcome.changesSince || *outcome.changesSince != refreshPublication_->result
        || !sharesData(tasks_, refreshPublication_->published) || !repeatsLastPublication()
        || listBeforeUncheckedStartupList_ || outcome.tasks.size() != tasks_.size())
        return false;
    QSet<TorrentTaskID> changedIDs;
    changedIDs.reserve(outcome.changedRows.size());
    for (const qsizetype row : outcome.changedRows) {
        const TorrentTaskViewState& task = outcome.tasks.at(row);
        if (task.id != tasks_.at(row).id || task.verificationStartedAt)
            return false;
        changedIDs.insert(TorrentTaskID(task.id));
    }
    // Only the rows the pass looked at may change where the download location is unavailable.
    for (const TorrentTaskID& id : outcome.unavailableDownloadLocationIDs) {
        // This loop looks for added marks and the next for removed ones. From A to A and B passes
        // if B is among the changed rows. If only C changed, the row of B would keep an outdated
        // mark, so the full way is taken.
        if (!unavailableDownloadLocationIDs_.contains(id) && !changedIDs.contains(id))
            return false;
    }
    for (const TorrentTaskID& id : std::as_const(unavailableDownloadLocationIDs_)) {
        if (!outcome.unavailableDownloadLocationIDs.contains(id) && !changedIDs.contains(id))
            return false;
    }
    // The first change to the store in this method, made before presentedTask reads the set below.
    unavailableDownloadLocationIDs_ = outcome.unavailableDownloadLocationIDs;

    QList<qsizetype> rows;
    TorrentTaskViewStates before;
    TorrentTaskViewStates after;
    QSet<TorrentTaskID> changedFromInput;
    for (const qsizetype row : outcome.changedRows) {
        const TorrentTaskViewState& shown = tasks_.at(row);
        const TorrentTaskID id(shown.id);
        // The shown row's list is preferred to a pending one. presentedTask uses either only if
        // the new row comes without files.
        const TorrentImportFileEntries* files = nullptr;
        if (!shown.files.isEmpty())
            files = &shown.files;
        else if (const auto pending = pendingFileDetailsByID_.constFind(id); pending != pendingFileDetailsByID_.cend())
            files = &*pending;
        TorrentTaskViewState presented = presentedTask(outcome.tasks.at(row), files);
        // Removed only after presentedTask has copied the list, because files may point into this
        // hash.
        if (!presented.files.isEmpty())
            pendingFileDetailsByID_.remove(id);
        // The pass may name a row that looks the same once the overlay is laid over it. Such a row
        // is neither written nor announced.
        if (presented == shown)
            continue;
        rows.append(row);
        before.append(shown);
        after.append(std::move(presented));
        changedFromInput.insert(id);
    }

    // Copied out now, since both records are dropped before the rows are written and the limits
    // are compared after that.
    const QHash<TorrentTaskID, TorrentRateLimits> appliedRateLimits = refreshPublication_->appliedRateLimits;
    const QHash<TorrentTaskID, TorrentRateLimits> rateLimitsAtPublication = repeatablePublication_->torrentRateLimits;
    const quint64 result = outcome.revision;
    // With no row left to write there is no signal, but the records below are still renewed, so
    // that the next pass can build on the new revision.
    if (!rows.isEmpty()) {
        useCases_->taskLogStore().recordStateTransitions(before, after);
        // Nothing else shares the shown list now: its rows change in place.
        repeatablePublication_.reset();
        refreshPublication_.reset();
        for (qsizetype i = 0; i < rows.size(); ++i)
            tasks_[rows.at(i)] = after.at(i);
        useCases_->saveResumeData().prunePendingRefreshRevisions(tasks_);
        Q_EMIT tasksChanged();
        if (dependencies_.securityScanCoordinator)
            dependencies_.securityScanCoordinator->scheduleAutomaticScansOfChangedRows(before, after);
    }
    if (dependencies_.memoryMonitor) {
        dependencies_.memoryMonitor->setLatestTorrentContext(
            TorrentRuntimeContext::make(now(), isSessionRunning_, libtorrentVersion_, tasks_));
    }

    const bool appliesLimits = torrentRateLimitRevision_ == rateLimitRevision;
    // Skipped only if the outcome brings the limits applied last time and the store's own map has
    // not changed since then.
    if (appliesLimits
        && (outcome.torrentRateLimits != appliedRateLimits || torrentRateLimits_ != rateLimitsAtPublication))
        applyTorrentRateLimits(outcome.torrentRateLimits);
    setHasInsufficientDiskSpace(outcome.hasInsufficientDiskSpace);
    // Made last, so that it holds the marks and limits as the next pass will find them.
    repeatablePublication_ = RepeatablePublication { tasks_, missingDownloadedFileIDs_, unavailableDownloadLocationIDs_,
        pendingFileDetailsByID_, torrentRateLimits_ };
    refreshPublication_ = RefreshPublication { result, tasks_, std::move(changedFromInput),
        appliesLimits ? outcome.torrentRateLimits : QHash<TorrentTaskID, TorrentRateLimits> {} };
    ++changedRowPublications_;
    return true;
}

// True if the same rows and marks would be shown again. Rate limits are not compared here, so the
// callers check them on their own.
bool TorrentStore::repeatsLastPublication() const
{
    if (!repeatablePublication_ || !verificationSessions_.isEmpty())
        return false;
    // Shared copies compare in constant time while nothing changed them.
    const RepeatablePublication& last = *repeatablePublication_;
    return tasks_ == last.published && missingDownloadedFileIDs_ == last.missingDownloadedFileIDs
        && unavailableDownloadLocationIDs_ == last.unavailableDownloadLocationIDs
        && pendingFileDetailsByID_ == last.pendingFileDetails;
}

void TorrentStore::finishRefresh(quint64 runID)
{
    // A run that has been replaced leaves its successor's handle alone. The handle is cleared
    // before the pending request is taken up, because this run has not returned yet and would
    // still count as running, which would put the request off again.
    if (refreshRunID_ == runID) {
        refreshRunID_ = 0;
        refreshTask_ = {};
    }
    // The slot is emptied first, since requestStatusRefresh may fill it again.
    if (auto pending = std::exchange(pendingRefreshRequest_, std::nullopt))
        requestStatusRefresh(*pending, false);
}

// --- publication ------------------------------------------------------------------------------

void TorrentStore::publishTasks(TorrentTaskViewStates newTasks)
{
    const TorrentTaskViewStates& previous = tasks_;

    // A refreshed row can come without its file list, so the known lists are gathered first: those
    // of the shown rows, then pending ones for tasks that have none there.
    QHash<TorrentTaskID, TorrentImportFileEntries> filesByID;
    for (const TorrentTaskViewState& task : previous) {
        if (!task.files.isEmpty())
            filesByID.insert(TorrentTaskID(task.id), task.files);
    }
    for (auto it = pendingFileDetailsByID_.cbegin(); it != pendingFileDetailsByID_.cend(); ++it) {
        if (!filesByID.contains(it.key()))
            filesByID.insert(it.key(), it.value());
    }

    // The new list is built in the spare buffer and swapped with tasks_ below, so the two buffers
    // take turns and are not allocated for each pass.
    TorrentTaskViewStates& derived = publicationBuffer_;
    derived.clear(); // keeps the capacity of an earlier pass
    derived.reserve(newTasks.size());
    QSet<TorrentTaskID> listed;
    listed.reserve(newTasks.size());
    // The rows are moved out of newTasks. It is a parameter by value and detaches here, so a
    // caller may pass tasks_ itself.
    for (TorrentTaskViewState& task : newTasks) {
        const TorrentTaskID id(task.id);
        listed.insert(id);
        const auto found = task.files.isEmpty() ? filesByID.constFind(id) : filesByID.cend();
        derived.append(presentedTask(std::move(task), found != filesByID.cend() ? &found.value() : nullptr));
    }

    // A list that has reached a row is kept there from now on and need not wait as pending.
    for (const TorrentTaskViewState& task : std::as_const(derived)) {
        if (!task.files.isEmpty())
            pendingFileDetailsByID_.remove(TorrentTaskID(task.id));
    }

    // An unchecked start-up list is judged only once it is checked.
    const bool unchecked = listBeforeUncheckedStartupList_ && !publishesCheckedStartupList_;
    // Taken before the swap, as the log and the security scan compare the old list with the new
    // one.
    const TorrentTaskViewStates before
        = listBeforeUncheckedStartupList_ ? *listBeforeUncheckedStartupList_ : tasks_; // shares, does not copy
    if (!unchecked)
        useCases_->taskLogStore().recordStateTransitions(before, derived);

    // An equal list is not swapped in and sends no signal, so publishing again without a
    // difference does not disturb the listeners.
    const bool changed = derived != tasks_;
    if (changed) {
        useCases_->saveResumeData().prunePendingRefreshRevisions(derived);
        // From here on derived refers to the former list, and the new one is read through tasks_.
        tasks_.swap(publicationBuffer_);
        Q_EMIT tasksChanged();
    }

    // Marks, pending files and limits of tasks no longer listed are dropped, so that a task added
    // later under the same id does not inherit them.
    for (auto it = missingDownloadedFileIDs_.begin(); it != missingDownloadedFileIDs_.end();)
        it = listed.contains(*it) ? std::next(it) : missingDownloadedFileIDs_.erase(it);
    for (auto it = unavailableDownloadLocationIDs_.begin(); it != unavailableDownloadLocationIDs_.end();)
        it = listed.contains(*it) ? std::next(it) : unavailableDownloadLocationIDs_.erase(it);
    for (auto it = pendingFileDetailsByID_.begin(); it != pendingFileDetailsByID_.end();)
        it = listed.contains(it.key()) ? std::next(it) : pendingFileDetailsByID_.erase(it);
    // The loop can only remove entries, so comparing the counts is enough to tell whether anything
    // changed.
    const qsizetype limitCount = torrentRateLimits_.size();
    for (auto it = torrentRateLimits_.begin(); it != torrentRateLimits_.end();)
        it = listed.contains(it.key()) ? std::next(it) : torrentRateLimits_.erase(it);
    if (torrentRateLimits_.size() != limitCount)
        Q_EMIT torrentRateLimitsChanged();

    if (dependencies_.securityScanCoordinator && !unchecked)
        dependencies_.securityScanCoordinator->scheduleAutomaticScans(before, tasks_);
    if (dependencies_.memoryMonitor) {
        dependencies_.memoryMonitor->setLatestTorrentContext(
            TorrentRuntimeContext::make(now(), isSessionRunning_, libtorrentVersion_, tasks_));
    }
}

// Derives a row as it is shown from the state the pass delivered and the store's marks. knownFiles
// may be null and is used only for a row that has no files of its own.
TorrentTaskViewState TorrentStore::presentedTask(
    TorrentTaskViewState task, const TorrentImportFileEntries* knownFiles) const
{
    const TorrentTaskID id(task.id);
    TorrentTaskPresentationOverlay overlay;
    std::optional<TorrentTaskRecord> record;
    overlay.verification = verificationOverlay(id);
    overlay.downloadedFileMissing = missingDownloadedFileIDs_.contains(id);
    // The record is needed only to judge a missing file, so other rows are spared the work of
    // making one.
    if (overlay.downloadedFileMissing)
        record = fallbackRecord(task);
    if (task.files.isEmpty() && knownFiles)
        overlay.filesOverride = *knownFiles;
    overlay.downloadLocationUnavailable = unavailableDownloadLocationIDs_.contains(id);
    // Evaluated before the task is moved into the draft, since it still reads the task's state.
    overlay.restoresCompletedStateForMissingFile = overlay.downloadedFileMissing && record
        && hasCompletedDownload(*record, task) && task.state != TorrentState::Completed
        && task.state != TorrentState::Seeding;
    TorrentStateReducer::Draft draft = TorrentStateReducer::draftFromViewState(std::move(task), record);
    return TorrentStateReducer::applyOverlay(std::move(draft), record, overlay);
}

// Merges the given limits into the store's map. With A 1 and B 2 stored, and B 5 and an unlisted Z
// 9 given, the result is A 1 and B 5: tasks not named keep their limits and unlisted ones are
// ignored.
void TorrentStore::applyTorrentRateLimits(const QHash<TorrentTaskID, TorrentRateLimits>& limits)
{
    if (limits.isEmpty())
        return;
    QSet<QString> listed;
    listed.reserve(tasks_.size());
    for (const TorrentTaskViewState& task : std::as_const(tasks_))
        listed.insert(task.id);
    // Worked out on a copy, so that the signal is sent only if the result really differs.
    QHash<TorrentTaskID, TorrentRateLimits> updated = torrentRateLimits_;
    for (auto it = limits.cbegin(); it != limits.cend(); ++it) {
        if (listed.contains(it.key().rawValue))
            updated.insert(it.key(), it.value());
    }
    if (updated == torrentRateLimits_)
        return;
    torrentRateLimits_ = std::move(updated);
    Q_EMIT torrentRateLimitsChanged();
}

// --- checkpoints ----------------------------------------------------------------------------

void TorrentStore::rememberCheckpointMode(SaveTorrentResumeDataUseCase::Mode mode)
{
    // An explicit request is never downgraded to a periodic one.
    if (mode == SaveTorrentResumeDataUseCase::Mode::Explicit || !pendingResumeDataMode_)
        pendingResumeDataMode_ = mode;
}

// During a mutation or a running checkpoint only the mode is remembered and not the tasks. The
// later checkpoint saves the list as it is by then.
void TorrentStore::scheduleResumeDataCheckpoint(TorrentTaskViewStates tasks, SaveTorrentResumeDataUseCase::Mode mode)
{
    if (tasks.isEmpty())
        return;
    if (isMutatingTasks_) {
        rememberCheckpointMode(mode);
        return;
    }
    if (running(saveResumeDataTask_)) {
        rememberCheckpointMode(mode);
        LogManager::debug(
            kPersistenceTag + QStringLiteral(" Skipped overlapping torrent checkpoint"), LogCategory::Persistence);
        return;
    }
    LogManager::info(kPersistenceTag + QStringLiteral(" Saving checkpoint for ") + QString::number(tasks.size())
            + QStringLiteral(" torrent(s)"),
        LogCategory::Persistence);
    const quint64 runID = ++nextRunID_;
    // Set before the call for the same reason as in startRefreshTask: a checkpoint that ends at
    // once must not be stored as the running one.
    saveResumeDataRunID_ = runID;
    saveResumeDataCancellation_ = CancellationSource();
    CancellationSource source = saveResumeDataCancellation_;
    SharedTask<void> job(
        runCheckpoint(std::move(tasks), mode, refreshTask_, scheduledStartTask_, runID, source.token()), source);
    if (saveResumeDataRunID_ == runID && !job.isFinished())
        saveResumeDataTask_ = job;
}

QCoro::Task<> TorrentStore::runCheckpoint(TorrentTaskViewStates tasks, SaveTorrentResumeDataUseCase::Mode mode,
    SharedTask<void> refresh, SharedTask<void> scheduledStart, quint64 runID, CancellationToken cancellation)
{
    QPointer<TorrentStore> self(this);
    const bool tookRefresh = refresh.isValid();
    if (tookRefresh && !refresh.isFinished()) {
        co_await refresh;
        if (!self)
            co_return;
    }
    if (scheduledStart.isValid() && !scheduledStart.isFinished()) {
        co_await scheduledStart;
        if (!self)
            co_return;
    }
    if (!cancellation.isCancelled()) {
        // A refresh that ran first has replaced the list: save what it published.
        TorrentTaskViewStates toSave = tookRefresh ? tasks_ : std::move(tasks);
        auto save = useCases_->saveResumeData().run(std::move(toSave), mode, cancellation);
        co_await save;
        if (!self)
            co_return;
        // The statistics are published again only after a save that was not cancelled.
        if (!cancellation.isCancelled())
            republishStatisticsSummary();
    }
    finishResumeDataCheckpoint(runID);
}

void TorrentStore::finishResumeDataCheckpoint(quint64 runID)
{
    // The handle is released first, because both requests below would otherwise find this
    // checkpoint still running and be put off again.
    if (saveResumeDataRunID_ == runID) {
        saveResumeDataRunID_ = 0;
        saveResumeDataTask_ = {};
    }
    if (auto pending = std::exchange(pendingRefreshRequest_, std::nullopt))
        requestStatusRefresh(*pending, false);
    // Comes after the pending refresh, so a refresh started just above is handed to the new
    // checkpoint, which waits for it and saves its result. During a mutation the mode stays
    // pending.
    if (pendingResumeDataMode_ && !isMutatingTasks_) {
        const auto mode = *std::exchange(pendingResumeDataMode_, std::nullopt);
        scheduleResumeDataCheckpoint(tasks_, mode);
    }
}

} // namespace vx
