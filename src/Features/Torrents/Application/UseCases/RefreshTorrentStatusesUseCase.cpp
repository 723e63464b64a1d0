/*
 * Joins the engine's status snapshot with the stored tasks, lets the automatic rules adjust both,
 * and derives the view states and reports from what comes out. run() tries the cheapest route
 * first: hand back the last live pass's result, then look at changed tasks only, then take every
 * task through runPassSteps(). While the rules run they note in the pass fields what they read and
 * did, and those notes decide whether the next live pass may reuse this one. The cached stored
 * tasks link the passes: a pass that reloads fills them, and the reconciled list replaces them.
 */
#include "Features/Torrents/Application/UseCases/RefreshTorrentStatusesUseCase.h"

#include "Features/Torrents/Model/TorrentStateReducer.h"
#include "Features/Torrents/Model/TorrentTaskPresentationOverlay.h"
#include "Features/Torrents/Model/VolumeRootPath.h"
#include "Shared/Logging/LogManager.h"

namespace vx {

// The ports are held by reference, so their owners must keep them alive as long as this object. An
// empty clock or mount-parents function is replaced here, which lets now() and the location search
// call theirs unchecked; calling an empty std::function throws.
RefreshTorrentStatusesUseCase::RefreshTorrentStatusesUseCase(Dependencies dependencies)
    : engine_(dependencies.engine)
    , repository_(dependencies.repository)
    , preferences_(dependencies.preferences)
    , fileManager_(dependencies.fileManager)
    , notifications_(dependencies.notifications)
    , analytics_(dependencies.analytics)
    , seedingPolicy_(dependencies.seedingPolicy)
    , diskSpacePolicy_(dependencies.diskSpacePolicy)
    , clock_(dependencies.clock ? std::move(dependencies.clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
    , volumeMountParents_(dependencies.volumeMountParents ? std::move(dependencies.volumeMountParents)
                                                          : VolumeMountParents(&defaultVolumeMountParents))
{
}

RefreshTorrentStatusesUseCase::~RefreshTorrentStatusesUseCase() = default;

QDateTime RefreshTorrentStatusesUseCase::now() const
{
    return clock_();
}

QCoro::Task<TorrentStatusRefreshResult> RefreshTorrentStatusesUseCase::run(TorrentTaskViewStates currentTasks,
    TorrentStatusRefreshScope scope, bool allowsStateReconciliation, CancellationToken cancellation,
    std::optional<TorrentTaskListChanges> currentTasksChanges)
{
    // Refers to the coroutine's own parameter, so it must be called before currentTasks is emptied
    // further down. It sets the task list and leaves every other field at its default.
    const auto unchanged = [&currentTasks] {
        TorrentStatusRefreshResult result;
        result.tasks = currentTasks;
        return result;
    };

    // 2. The stored tasks: the last pass's on a live pass, the store's otherwise
    // (read off the main thread: tens of milliseconds at 10,000 tasks).
    PersistedTasks persisted;
    // A live pass reads the store only when nothing is cached yet, as on the first pass; any other
    // scope reloads every time.
    if (scope == TorrentStatusRefreshScope::Live && cachedPersistedTasks_) {
        // The copy shares its data with the cache until one of them is changed, so a pass that
        // changes no record copies no tasks.
        persisted = *cachedPersistedTasks_;
    } else {
        auto loading = repository_.loadAllWithoutResumeDataInBackground();
        auto loaded = co_await loading;
        if (!loaded) {
            // Both shortcuts are dropped so that the next live pass derives its rows anew. The
            // cached tasks keep their earlier value and can still serve that pass.
            repeatablePass_.reset();
            incrementalBase_.reset();
            LogManager::error(QStringLiteral("[Persistence][TorrentStore] Failed to refresh torrent statuses error=")
                    + loaded.error().localizedDescription(),
                LogCategory::Persistence);
            co_return unchanged();
        }
        persisted = std::move(loaded).value();
        // Filed before reconciliation; the callback given to runPassSteps() files the list again
        // once the rules have changed it.
        cachedPersistedTasks_ = persisted;
    }

    // 3.-5. The engine's statuses, indexed.
    auto statusCall = engine_.statusSnapshot();
    const TorrentEngineStatusSnapshot snapshot = co_await statusCall;
    const QList<TorrentEngineStatus>& rawStatuses = snapshot.statuses;
    // Taken once, after the engine has answered, and used for every derived row. The check for
    // rows carrying this pass's time, near the end, compares for equality and relies on this
    // single value.
    const QDateTime passTime = now();
    if (cancellation.isCancelled()) {
        repeatablePass_.reset();
        incrementalBase_.reset();
        co_return unchanged();
    }
    // Tried before the pass fields are cleared. A repeat leaves repeatablePass_ as it is, so many
    // live passes in a row can be answered from one derived pass.
    if (scope == TorrentStatusRefreshScope::Live) {
        if (auto repeated = repeatedPass(currentTasks, snapshot.revision, allowsStateReconciliation))
            co_return std::move(*repeated);
    }
    repeatablePass_.reset();
    // The counter only grows, so a pass acted when the value at its end differs. Because it is
    // read before the incremental attempt, effects of an attempt that gives up still count against
    // repeating this pass.
    const quint64 effectsBefore = passEffects_;
    passReadsClockOrDisk_ = false;
    passFreeSpaceByPath_.clear();
    passMountParents_.reset();
    passSeedAfterDownload_.reset();
    passSeedingGuids_.clear();
    passSeedingIDs_.clear();
    passEffectIDs_.clear();
    passDiskCheckedIDs_.clear();

    if (scope == TorrentStatusRefreshScope::Live && currentTasksChanges) {
        persisted = {}; // the base shares the cached list: no copy when a task changes
        auto incremental = incrementalPass(
            currentTasks, snapshot, *currentTasksChanges, allowsStateReconciliation, passTime, cancellation);
        // No value means the attempt could not answer, and the pass goes on over all the tasks.
        if (auto result = co_await incremental) {
            currentTasks = {}; // the store changes its list in place when nothing else shares it
            co_return std::move(*result);
        }
        // Clears what the attempt noted about its reads, so the whole pass records only its own.
        passIsIncremental_ = false;
        if (!cachedPersistedTasks_)
            co_return unchanged();
        // The local list was emptied before the attempt, so it has to be taken from the cache
        // again.
        persisted = *cachedPersistedTasks_;
        passReadsClockOrDisk_ = false;
        passFreeSpaceByPath_.clear();
        passMountParents_.reset();
        passSeedAfterDownload_.reset();
    }
    // Dropped before the rules run: if this pass is cancelled part-way no new base is kept, and
    // the next one must not build on rows from before it.
    incrementalBase_.reset();

    // 1. The previous view states (indexed once the pass is known to run).
    PassTasks pass;
    pass.persisted = std::move(persisted);
    pass.rawStatuses = rawStatuses;
    pass.previousTasks.reserve(currentTasks.size());
    // The index points into currentTasks, so that list must stay unchanged until the pass ends.
    // std::as_const keeps the loop from detaching the shared list, which would copy it.
    for (const TorrentTaskViewState& task : std::as_const(currentTasks))
        pass.previousTasks.insert(TorrentTaskID(task.id), &task);
    pass.storeShowedTasks = !currentTasks.isEmpty();
    pass.passTime = passTime;
    auto steps = runPassSteps(pass, allowsStateReconciliation, cancellation,
        [this](const PersistedTasks& tasks) { cachedPersistedTasks_ = tasks; });
    co_await steps;
    TorrentTaskViewStates& tasks = pass.tasks;

    // 14.
    snapshotsByID_.clear();
    // Rebuilt from the rows just derived, so a task that is no longer listed loses its snapshot
    // here.
    snapshotsByID_.reserve(tasks.size());
    for (const TorrentTaskViewState& task : std::as_const(tasks))
        snapshotsByID_.insert(TorrentTaskID(task.id), TorrentRestoreSnapshot::fromViewState(task));
    // completedIDs_ already holds listed tasks only: the completion report pruned it.
    if (tasks.isEmpty())
        lastReportedStatsSnapshot_.reset();

    // 15.-16.
    reportStats(countsOf(tasks));
    // The joins point into pass.persisted and currentTasks, and both must stay untouched while
    // this is awaited.
    if (scope == TorrentStatusRefreshScope::Maintenance)
        co_await persistDownloadTargetBookmarksIfNeeded(tasks, pass.joins, cancellation);

    // 17.
    TorrentStatusRefreshResult result;
    result.torrentRateLimits.reserve(rawStatuses.size());
    // Limits and storage errors come from the engine's own answer, not from the statuses the rules
    // may have adjusted.
    for (const TorrentEngineStatus& status : rawStatuses) {
        result.torrentRateLimits.insert(status.id, { status.downloadRateLimit, status.uploadRateLimit });
        if (status.storageError)
            result.storageUnavailableIDs.insert(status.id);
    }
    // Joins two sources. If the engine reports a storage error for A only and the location search
    // finds B only, storageUnavailableIDs holds A and B, while unavailableDownloadLocationIDs
    // holds just B.
    result.storageUnavailableIDs.unite(pass.unavailableIDs);
    result.unavailableDownloadLocationIDs = pass.unavailableIDs;
    // Read from the stored tasks after reconciliation, so it stays true while some task is paused
    // for low space, not only in the pass that paused it.
    result.hasInsufficientDiskSpace = std::any_of(pass.persisted.cbegin(), pass.persisted.cend(),
        [](const TorrentTaskStoredTask& task) { return task.control.pauseReason == TorrentPauseReason::DiskSpaceLow; });
    result.tasks = tasks;
    // A repeated pass does not come here: its result keeps the number it was first given.
    result.revision = ++lastResultRevision_;

    // Whether the next live pass may repeat this one: it took no action, its
    // rules read neither the clock nor the disk, and no view state carries
    // this pass's time (a finished task without a stored completion date).
    const bool tookNoAction = passEffects_ == effectsBefore && pendingDownloadCompletions_.isEmpty();
    const auto carriesPassTime = [&] {
        return std::any_of(result.tasks.cbegin(), result.tasks.cend(), [&passTime](const TorrentTaskViewState& task) {
            return task.completedDate == passTime || task.seedingDate == passTime;
        });
    };
    // carriesPassTime() stands last because it may walk every row; the cheap conditions rule out
    // most of the work before it.
    if (scope == TorrentStatusRefreshScope::Live && snapshot.revision && tookNoAction && !passReadsClockOrDisk_
        && !cancellation.isCancelled() && !carriesPassTime()) {
        // The stored tasks are kept as reconciliation left them, the same list the cache now
        // holds, so the comparison in repeatedPass() succeeds until a record changes.
        repeatablePass_ = RepeatablePass { *snapshot.revision, allowsStateReconciliation, currentTasks, pass.persisted,
            passFreeSpaceByPath_, passMountParents_, passSeedAfterDownload_, passSeedingGuids_, result };
    }
    // A cancelled pass may have ended its location search early, so its set of unavailable
    // locations can be partial and must not become a base. Unlike the repeat, a base is kept for
    // either scope.
    if (!cancellation.isCancelled())
        keepIncrementalBase(snapshot, allowsStateReconciliation, pass, result);
    co_return result;
}

// Everything goes in and out through `pass`, which the caller must keep alive and unchanged while
// it uses the results: the index and the joins point into its stored tasks and status maps, and
// into the list behind previousTasks.
QCoro::Task<> RefreshTorrentStatusesUseCase::runPassSteps(PassTasks& pass, bool allowsStateReconciliation,
    CancellationToken cancellation, std::function<void(const PersistedTasks&)> persistTasks,
    std::function<QStringList(const TaskIDs&)> seedingGuidsOf)
{
    PersistedTasks& persisted = pass.persisted;
    const QList<TorrentEngineStatus>& rawStatuses = pass.rawStatuses;
    const ViewStatesByID& previousTasks = pass.previousTasks;
    const QDateTime& passTime = pass.passTime;
    StatusesByID& statuses = pass.statuses;
    statuses.reserve(rawStatuses.size());
    for (const TorrentEngineStatus& status : rawStatuses)
        statuses.insert(status.id, status);

    // 6.
    pass.unavailableIDs = co_await findUnavailableDownloadLocations(persisted, statuses, cancellation);
    const TaskIDs& unavailableIDs = pass.unavailableIDs;

    // 7. Reconciliation.
    StatusesByID& workingStatuses = pass.workingStatuses;
    QStringList diskSpacePausedNames;
    if (allowsStateReconciliation) {
        // The steps below queue their decisions, and the flush after the last one writes them
        // together. Starting from an empty queue keeps entries of an earlier pass out of this
        // batch.
        pendingControlUpdates_.clear();
        pendingControlUpdateIndex_.clear();
        co_await pauseDownloadsWithUnavailableLocations(persisted, statuses, unavailableIDs);

        // Stuck checks are rare: the reasons are only gathered when one exists.
        const bool anyStuckCheck = std::any_of(rawStatuses.cbegin(), rawStatuses.cend(),
            [](const TorrentEngineStatus& status) { return status.isChecking && status.isPaused; });
        if (anyStuckCheck) {
            // Excludes locations found unavailable in this pass and also tasks whose stored pause
            // reason still says so. A task whose folder has just come back is therefore left out
            // while that reason stands.
            TaskIDs excluded = unavailableIDs;
            PauseReasonsByID pauseReasons;
            for (const TorrentTaskStoredTask& task : std::as_const(persisted)) {
                if (!task.control.pauseReason)
                    continue;
                pauseReasons.insert(task.record.id, *task.control.pauseReason);
                if (task.control.pauseReason == TorrentPauseReason::DownloadLocationUnavailable)
                    excluded.insert(task.record.id);
            }
            co_await resumePausedCheckingTorrentsIfNeeded(rawStatuses, pauseReasons, excluded);
        }

        // The next steps may change the working statuses, and each sees what the one before it
        // left. The untouched copy keeps the engine's answer.
        workingStatuses = statuses;
        co_await reconcilePausedFinishedTasks(workingStatuses, persisted);
        co_await reconcileSeedingPolicy(persisted, workingStatuses, previousTasks);
        diskSpacePausedNames = co_await reconcileDiskSpacePolicy(persisted, workingStatuses, unavailableIDs);
        flushPendingControlUpdates();
    }
    // Without reconciliation the working map was never filled; using it then would make every task
    // look unknown to the engine.
    const StatusesByID& statusesInUse = allowsStateReconciliation ? workingStatuses : statuses;

    // 8.
    persistTasks(persisted);
    if (!diskSpacePausedNames.isEmpty())
        notifications_.notifyInsufficientDiskSpace(diskSpacePausedNames);
    // `persisted` is not changed from here on, so the index may point into it.
    StoredByID& stored = pass.stored;
    stored.reserve(persisted.size());
    for (const TorrentTaskStoredTask& task : std::as_const(persisted))
        stored.insert(task.record.id, &task);

    // 9. The view states, in stored order. A task neither the engine holds nor
    // the store shows stays out; once shown it stays, from record and snapshot.
    TorrentTaskViewStates& tasks = pass.tasks;
    TaskJoins& joins = pass.joins;
    tasks.reserve(persisted.size());
    joins.reserve(persisted.size());
    // Rows and joins must stay parallel, so a skipped task is appended to neither. With A, B and C
    // stored, the engine holding A and the store showing B, the rows are A and B.
    for (const TorrentTaskStoredTask& task : std::as_const(persisted)) {
        const TorrentTaskID& id = task.record.id;
        const auto statusIt = statusesInUse.constFind(id);
        const auto previousIt = previousTasks.constFind(id);
        const bool hasStatus = statusIt != statusesInUse.cend();
        const bool hasPrevious = previousIt != previousTasks.cend();
        if (!hasStatus && !hasPrevious)
            continue;
        // The list the store shows wins. A kept snapshot serves only a task that the engine holds
        // and the store does not show, since one with neither was skipped above.
        std::optional<TorrentRestoreSnapshot> snapshot;
        if (hasPrevious)
            snapshot = TorrentRestoreSnapshot::fromViewState(**previousIt);
        else if (const auto kept = snapshotsByID_.constFind(id); kept != snapshotsByID_.cend())
            snapshot = *kept;
        const std::optional<TorrentEngineStatus> status
            = hasStatus ? std::optional<TorrentEngineStatus>(*statusIt) : std::nullopt;
        tasks.append(TorrentStateReducer::reduce(
            task.record, task.control, status, snapshot, TorrentTaskPresentationOverlay::empty(), passTime));
        joins.append({ &task, hasStatus ? &*statusIt : nullptr, hasPrevious ? *previousIt : nullptr });
    }

    // 10.-13. Reports.
    reportPayloadActivity(rawStatuses, stored, passTime);
    QStringList seedingGuids;
    // With a callback no guids are gathered here, because they would cover only the tasks this
    // pass looked at. The ids must be set first, as the callback on the next line works from them.
    passSeedingIDs_ = seedingTasks(tasks, joins, unavailableIDs, seedingGuidsOf ? nullptr : &seedingGuids);
    reportSeedingDailyActivity(seedingGuidsOf ? seedingGuidsOf(passSeedingIDs_) : std::move(seedingGuids), passTime);
    // Reads the clock again, since the awaited steps above may have taken a while since passTime.
    reportPhaseTransitions(tasks, joins, now());
    co_await reportNewCompletions(tasks, joins, pass.storeShowedTasks, stored);
}

std::optional<TorrentStatusRefreshResult> RefreshTorrentStatusesUseCase::repeatedPass(
    const TorrentTaskViewStates& currentTasks, const std::optional<quint64>& engineRevision,
    bool allowsStateReconciliation)
{
    // No value sends run() on to derive the rows. Without an engine revision there is no way to
    // tell that the statuses are the same.
    if (!repeatablePass_ || !engineRevision || !cachedPersistedTasks_)
        return std::nullopt;
    const RepeatablePass& last = *repeatablePass_;
    // Lists compare by their shared data first: an unchanged list costs nothing.
    if (*engineRevision != last.engineRevision || allowsStateReconciliation != last.allowsStateReconciliation
        || *cachedPersistedTasks_ != last.persisted || currentTasks != last.input)
        return std::nullopt;
    // An empty optional means no rule read the setting in that pass, so a change to it cannot
    // alter the result and is not looked at. The mount folders below work the same way.
    if (last.seedAfterDownload && preferences_.seedAfterDownload() != *last.seedAfterDownload)
        return std::nullopt;
    if (last.mountParents && volumeMountParents_() != *last.mountParents)
        return std::nullopt;
    // An unknown size counts as a value: if the last pass saw none for a path and the cache now
    // holds 5,000,000,000 bytes, the two differ and the pass is derived anew.
    for (auto it = last.freeSpaceByPath.cbegin(); it != last.freeSpaceByPath.cend(); ++it) {
        if (fileManager_.cachedAvailableSpace(it.key()) != it.value())
            return std::nullopt;
    }
    if (!last.seedingGuids.isEmpty())
        analytics_.trackSeedingDailyActivity(last.seedingGuids, now());
    // The flag is set on a copy, so the kept result stays as the derived pass left it.
    TorrentStatusRefreshResult result = last.result;
    result.repeatsPreviousPass = true;
    return result;
}

// Decides from the record and status whether a task needs a disk test, and tests only those. The
// order of the branches matters: a scheduled start comes before the pause reason, and both come
// before the engine's view.
QCoro::Task<RefreshTorrentStatusesUseCase::TaskIDs> RefreshTorrentStatusesUseCase::findUnavailableDownloadLocations(
    const PersistedTasks& tasks, const StatusesByID& statuses, CancellationToken cancellation)
{
    TaskIDs unavailable;
    QHash<QString, bool> availabilityByPath; // one test per save path and pass
    QHash<QString, bool> onRemovableVolumeByPath;
    const QString* lastVolumePath = nullptr; // into `tasks`, which this search does not change
    bool lastOnVolume = false;
    std::optional<QStringList> mountParents; // read once, when a task first needs it
    for (const TorrentTaskStoredTask& task : std::as_const(tasks)) {
        // Leaves the set partial; run() then keeps neither shortcut.
        if (cancellation.isCancelled())
            break;
        const TorrentTaskID& id = task.record.id;
        const auto statusIt = statuses.constFind(id);
        const TorrentEngineStatus* status = statusIt != statuses.cend() ? &*statusIt : nullptr;

        bool check = false;
        if (task.control.scheduledStartDate) {
            // Any kind of storage error settles it for a scheduled task, while the branch further
            // down asks for an unavailable volume. No disk is read, so the pass stays repeatable
            // as far as this task goes.
            if (status && status->storageError) {
                // The engine already says the files cannot be reached; no disk access needed.
                unavailable.insert(id);
                continue;
            }
            check = true;
        } else if (task.control.pauseReason == TorrentPauseReason::DownloadLocationUnavailable) {
            // Tested on every derived pass that looks at the task, which is how the return of its
            // folder is noticed.
            check = true;
        } else if (!status || status->isFinished) {
            // The branches after this one rely on it: they use `status` without a null check.
            check = false;
        } else if (status->storageError
            && status->storageError->kind == TorrentEngineStorageErrorKind::VolumeUnavailable) {
            check = true;
        } else if (lastVolumePath && *lastVolumePath == task.record.savePath) {
            check = lastOnVolume; // tasks of one folder tend to follow each other
        } else {
            // For save paths P, P, Q, P the first P is worked out, the second reuses the last
            // answer, Q is worked out and replaces it, and the fourth finds P in the hash: two
            // root lookups for four tasks.
            auto onVolume = onRemovableVolumeByPath.constFind(task.record.savePath);
            if (onVolume == onRemovableVolumeByPath.cend()) {
                if (!mountParents)
                    mountParents = volumeMountParents_();
                onVolume = onRemovableVolumeByPath.insert(
                    task.record.savePath, volumeRootPath(task.record.savePath, *mountParents).has_value());
            }
            lastVolumePath = &task.record.savePath;
            lastOnVolume = *onVolume;
            check = lastOnVolume;
        }
        if (!check)
            continue;
        // Set even when the answer comes from the per-path cache below: a folder can appear or
        // vanish without any compared input changing, so such a pass must not be repeated.
        passReadsClockOrDisk_ = true;
        passDiskCheckedIDs_.insert(id);

        const QString savePath = task.record.savePath;
        bool available = false;
        if (const auto known = availabilityByPath.constFind(savePath); known != availabilityByPath.cend()) {
            available = *known;
        } else {
            auto test = fileManager_.isDownloadLocationAvailable(savePath);
            available = co_await test;
            availabilityByPath.insert(savePath, available);
        }
        if (!available)
            unavailable.insert(id);
    }
    // Stays empty when no task needed the mount folders, which tells repeatedPass() not to compare
    // them.
    passMountParents_ = std::move(mountParents);
    co_return unavailable;
}

// Changes the cached record only and writes nothing to the store. An unknown id changes no record.
void RefreshTorrentStatusesUseCase::updateCachedVerificationSession(
    const TorrentTaskID& id, const std::optional<QDateTime>& startedAt, bool shouldPauseAfterCompletion)
{
    // Dropped even when no record matches, so the next live pass cannot answer from records older
    // than this call.
    repeatablePass_.reset();
    incrementalBase_.reset();
    if (!cachedPersistedTasks_)
        return;
    // Looping over the non-const list detaches it, so copies that shared its data keep their old
    // values.
    for (TorrentTaskStoredTask& task : *cachedPersistedTasks_) {
        if (task.record.id != id)
            continue;
        task.record.verificationStartedAt = startedAt;
        // Ending a session clears the flag whatever the caller passed, so no record keeps it
        // without a start date.
        task.record.verificationShouldPauseAfterCompletion = startedAt ? shouldPauseAfterCompletion : false;
        return;
    }
}

} // namespace vx
