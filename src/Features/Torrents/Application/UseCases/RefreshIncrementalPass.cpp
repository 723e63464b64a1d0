// The live pass that looks only at what changed since the previous pass: the
// tasks whose engine status changed, the rows the store changed, and the tasks
// the previous pass left due (their rules acted, tested the disk, or carry the
// pass's time). Every other task's rules would read what they read then and
// come out as they did, so its row, reports and state stay.

#include "Features/Torrents/Application/UseCases/RefreshTorrentStatusesUseCase.h"

#include "Features/Torrents/Model/TorrentRestoreSnapshot.h"

#include <algorithm>

namespace vx {

namespace {

    // Compares the buffer, not the elements. Qt lists share one buffer until one of them is
    // written, so an equal address means neither has changed since the copy. Equal lists in
    // separate buffers count as different, which only costs the caller a whole pass.
    template <class T> bool sharesData(const QList<T>& a, const QList<T>& b)
    {
        return a.size() == b.size() && a.constData() == b.constData();
    }

    // Groups the states exactly as countsOf does; if the two differ, counts patched by incremental
    // passes drift from counts made afresh. The total is left alone because an incremental pass
    // replaces rows and neither adds nor removes any.
    void countState(TorrentStatsSnapshot& counts, TorrentState state, qint64 delta)
    {
        switch (state) {
        case TorrentState::Downloading:
        case TorrentState::Checking:
            counts.downloading += delta;
            break;
        case TorrentState::Seeding:
            counts.seeding += delta;
            break;
        case TorrentState::Completed:
            counts.completed += delta;
            break;
        case TorrentState::Paused:
            counts.paused += delta;
            break;
        case TorrentState::Unknown:
            counts.unknown += delta;
            break;
        }
    }

    bool carriesTime(const TorrentTaskViewState& task, const QDateTime& passTime)
    {
        return task.completedDate == passTime || task.seedingDate == passTime;
    }

} // namespace

// Tests the inputs that can change the outcome for tasks nobody reported as changed. An unset
// optional means the earlier passes never read that input, so no kept row rests on it and it is
// not compared.
bool RefreshTorrentStatusesUseCase::globalInputsUnchanged(const IncrementalBase& base)
{
    if (base.seedAfterDownload && preferences_.seedAfterDownload() != *base.seedAfterDownload)
        return false;
    if (base.mountParents && volumeMountParents_() != *base.mountParents)
        return false;
    // The match is exact: one byte more or less in the cached value for a single path sends the
    // caller to the whole pass.
    for (auto it = base.freeSpaceByPath.cbegin(); it != base.freeSpaceByPath.cend(); ++it) {
        if (fileManager_.cachedAvailableSpace(it.key()) != it.value())
            return false;
    }
    return true;
}

// Indexes a finished pass for incrementalPass to build on. It reads the pass members that the
// steps fill, so it has to run after them. An early return leaves no base, and the next
// incrementalPass then declines.
void RefreshTorrentStatusesUseCase::keepIncrementalBase(const TorrentEngineStatusSnapshot& snapshot,
    bool allowsStateReconciliation, const PassTasks& pass, const TorrentStatusRefreshResult& result)
{
    incrementalBase_.reset();
    // Without a revision the next snapshot's changes have nothing to be matched against. If the
    // cached list is no longer the one this pass worked on, the stored indexes below would belong
    // to an outdated list.
    if (!snapshot.revision || !cachedPersistedTasks_ || !sharesData(*cachedPersistedTasks_, pass.persisted))
        return;
    IncrementalBase base;
    base.engineRevision = *snapshot.revision;
    base.allowsStateReconciliation = allowsStateReconciliation;
    base.persisted = pass.persisted;
    // Rows and stored tasks are indexed separately because their orders may differ: a task can be
    // row 5 and stored index 0. A stored task without a row gets no stored index, which makes
    // take() refuse it later.
    base.rowByID.reserve(result.tasks.size());
    for (qsizetype row = 0; row < result.tasks.size(); ++row)
        base.rowByID.insert(TorrentTaskID(result.tasks.at(row).id), row);
    base.storedIndexByID.reserve(result.tasks.size());
    for (qsizetype i = 0; i < base.persisted.size(); ++i) {
        const TorrentTaskStoredTask& task = base.persisted.at(i);
        if (base.rowByID.contains(task.record.id))
            base.storedIndexByID.insert(task.record.id, i);
        if (task.control.pauseReason == TorrentPauseReason::DiskSpaceLow)
            base.diskSpaceLowIDs.insert(task.record.id);
    }
    base.result = result;
    base.dueIDs = passEffectIDs_;
    base.dueIDs.unite(passDiskCheckedIDs_);
    // Completions whose marking failed must be looked at again, since the reporting only retries
    // the tasks handed to it.
    for (auto it = pendingDownloadCompletions_.cbegin(); it != pendingDownloadCompletions_.cend(); ++it)
        base.dueIDs.insert(it.key());
    for (const TorrentTaskViewState& task : result.tasks) {
        if (carriesTime(task, pass.passTime))
            base.dueIDs.insert(TorrentTaskID(task.id));
    }
    base.unavailableIDs = pass.unavailableIDs;
    for (const TorrentEngineStatus& status : pass.rawStatuses) {
        if (status.storageError)
            base.storageErrorIDs.insert(status.id);
    }
    base.seedingIDs = passSeedingIDs_;
    base.seedingGuids = passSeedingGuids_;
    base.counts = countsOf(result.tasks);
    base.freeSpaceByPath = passFreeSpaceByPath_;
    base.mountParents = passMountParents_;
    base.seedAfterDownload = passSeedAfterDownload_;
    incrementalBase_ = std::move(base);
}

// Returns nullopt when the caller has to run the whole pass instead. Otherwise it picks the tasks
// to look at, runs the ordinary pass steps on just those, and patches their outcome into the rows,
// counts and ID sets of the previous result.
QCoro::Task<std::optional<TorrentStatusRefreshResult>> RefreshTorrentStatusesUseCase::incrementalPass(
    const TorrentTaskViewStates& currentTasks, const TorrentEngineStatusSnapshot& snapshot,
    const TorrentTaskListChanges& changes, bool allowsStateReconciliation, QDateTime passTime,
    CancellationToken cancellation)
{
    // Whether the previous pass's result may stand for every task not looked
    // at: decided before anything acts, so the whole pass can still run.
    if (!incrementalBase_ || !snapshot.revision || !snapshot.changesSince)
        co_return std::nullopt;
    {
        const IncrementalBase& base = *incrementalBase_;
        // The changes must start exactly where the base ends. With a base at engine revision 7,
        // changes counted since 8 would leave a gap, so only 7 is accepted. The outside inputs are
        // tested last, once the cheap comparisons have passed.
        if (*snapshot.changesSince != base.engineRevision || changes.publishedFrom != base.result.revision
            || allowsStateReconciliation != base.allowsStateReconciliation || !cachedPersistedTasks_
            || !sharesData(*cachedPersistedTasks_, base.persisted) || currentTasks.size() != base.result.tasks.size()
            || !globalInputsUnchanged(base))
            co_return std::nullopt;
    }
    // Owned by this pass from here on: a store call meanwhile resets the base.
    IncrementalBase last = std::move(*incrementalBase_);
    // Moving out of an optional leaves it engaged, so it is emptied explicitly. From here on,
    // giving up or being cancelled leaves no base and the next pass is a whole one.
    incrementalBase_.reset();

    // The tasks looked at, in stored order.
    TaskIDs looked;
    QList<qsizetype> storedIndexes;
    // Adds a task once, however many sources name it. False means the ID has no stored index or no
    // row, or that the current list shows another task in that row; the base then no longer fits.
    const auto take = [&](const TorrentTaskID& id) {
        if (looked.contains(id))
            return true;
        const auto stored = last.storedIndexByID.constFind(id);
        const auto row = last.rowByID.constFind(id);
        if (stored == last.storedIndexByID.cend() || row == last.rowByID.cend()
            || currentTasks.at(*row).id != id.rawValue)
            return false;
        looked.insert(id);
        storedIndexes.append(*stored);
        return true;
    };
    for (const TorrentTaskID& id : snapshot.changedIDs) {
        // A torrent without a stored task only has its status looked at.
        if (last.storedIndexByID.contains(id) && !take(id))
            co_return std::nullopt;
    }
    for (const TorrentTaskID& id : changes.changedIDs) {
        if (!take(id))
            co_return std::nullopt;
    }
    for (const TorrentTaskID& id : std::as_const(last.dueIDs)) {
        if (!take(id))
            co_return std::nullopt;
    }
    // Sets iterate in no fixed order. After sorting, 9, 2, 5 become 2, 5, 9, so position 1 of
    // pass.persisted is stored task 5; persistTasks relies on this pairing.
    std::sort(storedIndexes.begin(), storedIndexes.end());

    // Their statuses and those of the other torrents that changed, in the engine's order.
    QList<qsizetype> statusIndexes;
    const auto takeStatus = [&](const TorrentTaskID& id) {
        if (const auto index = snapshot.indexByID.constFind(id); index != snapshot.indexByID.cend())
            statusIndexes.append(*index);
    };
    for (const TorrentTaskID& id : std::as_const(looked))
        takeStatus(id);
    for (const TorrentTaskID& id : snapshot.changedIDs) {
        if (!looked.contains(id))
            takeStatus(id);
    }
    std::sort(statusIndexes.begin(), statusIndexes.end());

    // Tells the reporting steps that their lists are partial. Without it they would take the tasks
    // not looked at for removed ones and drop their samples, phases and completion marks.
    passIsIncremental_ = true;
    PassTasks pass;
    pass.persisted.reserve(storedIndexes.size());
    for (const qsizetype index : std::as_const(storedIndexes))
        pass.persisted.append(last.persisted.at(index));
    pass.rawStatuses.reserve(statusIndexes.size());
    for (const qsizetype index : std::as_const(statusIndexes))
        pass.rawStatuses.append(snapshot.statuses.at(index));
    // The map points into currentTasks, which is taken by reference, so the caller's list has to
    // stay alive and unchanged until the steps have finished.
    pass.previousTasks.reserve(looked.size());
    for (const TorrentTaskID& id : std::as_const(looked))
        pass.previousTasks.insert(id, &currentTasks.at(last.rowByID.value(id)));
    pass.storeShowedTasks = !currentTasks.isEmpty();
    pass.passTime = passTime;

    // Writes the control states of the partial list back into the full one. Expects the tasks in
    // the order and number of pass.persisted, because position i is mapped through storedIndexes.
    const auto persistTasks = [&](const PersistedTasks& tasks) {
        PersistedTasks all = std::move(last.persisted);
        for (qsizetype i = 0; i < tasks.size(); ++i) {
            const TorrentTaskControlState& control = tasks.at(i).control;
            // Compared first because the writing index detaches the shared list. A pass that
            // changes no control state keeps the buffer and copies nothing.
            if (all.at(storedIndexes.at(i)).control != control)
                all[storedIndexes.at(i)].control = control;
            if (control.pauseReason == TorrentPauseReason::DiskSpaceLow)
                last.diskSpaceLowIDs.insert(control.id);
            else
                last.diskSpaceLowIDs.remove(control.id);
        }
        // Both members end up on one buffer again, which the sharing tests at the end of this pass
        // and the start of the next depend on.
        last.persisted = all;
        cachedPersistedTasks_ = std::move(all);
    };
    // Corrects the seeding set for the tasks looked at and keeps the rest. The guids are rebuilt,
    // in stored order, only if membership changed: if A and B seeded and B stopped, the list
    // becomes A's guid alone.
    const auto seedingGuids = [&](const TaskIDs& seeding) {
        bool changed = false;
        for (const TorrentTaskID& id : std::as_const(looked)) {
            const bool seeds = seeding.contains(id);
            if (seeds == last.seedingIDs.contains(id))
                continue;
            changed = true;
            if (seeds)
                last.seedingIDs.insert(id);
            else
                last.seedingIDs.remove(id);
        }
        if (changed) {
            last.seedingGuids.clear();
            for (const TorrentTaskStoredTask& task : std::as_const(*cachedPersistedTasks_)) {
                if (last.seedingIDs.contains(task.record.id))
                    last.seedingGuids.append(task.record.guid);
            }
        }
        return last.seedingGuids;
    };
    auto steps = runPassSteps(pass, allowsStateReconciliation, cancellation, persistTasks, seedingGuids);
    co_await steps;
    passIsIncremental_ = false;

    // The rows looked at take their new view states.
    TorrentStatusRefreshResult result;
    TorrentTaskViewStates rows = std::move(last.result.tasks);
    result.changedRows.reserve(pass.tasks.size());
    for (qsizetype i = 0; i < pass.tasks.size(); ++i) {
        const TorrentTaskViewState& task = pass.tasks.at(i);
        const TorrentTaskID id(task.id);
        const qsizetype row = last.rowByID.value(id);
        // Read through as_const so that an unchanged row does not detach the list. The reference
        // points into rows and must not be used after the assignment below.
        const TorrentTaskViewState& before = std::as_const(rows).at(row);
        // A task going from Paused to Seeding takes one off paused and adds one to seeding; an
        // unchanged state cancels out.
        countState(last.counts, before.state, -1);
        countState(last.counts, task.state, 1);
        if (before != task)
            rows[row] = task;
        snapshotsByID_.insert(id, TorrentRestoreSnapshot::fromViewState(task));
        // Appended even when the view state came out equal, so a listed row need not differ.
        result.changedRows.append(row);
    }
    std::sort(result.changedRows.begin(), result.changedRows.end());
    reportStats(last.counts);

    // Cleared before the union, so a location that is available again leaves the set and one still
    // unavailable comes back.
    for (const TorrentTaskID& id : std::as_const(looked))
        last.unavailableIDs.remove(id);
    last.unavailableIDs.unite(pass.unavailableIDs);
    // This also covers changed torrents without a stored task. The limits are compared first so
    // that equal values do not detach the shared hash.
    for (const TorrentEngineStatus& status : std::as_const(pass.rawStatuses)) {
        const TorrentRateLimits limits { status.downloadRateLimit, status.uploadRateLimit };
        const auto known = std::as_const(last.result.torrentRateLimits).constFind(status.id);
        if (known == last.result.torrentRateLimits.cend() || *known != limits)
            last.result.torrentRateLimits.insert(status.id, limits);
        if (status.storageError)
            last.storageErrorIDs.insert(status.id);
        else
            last.storageErrorIDs.remove(status.id);
    }

    result.tasks = std::move(rows);
    result.torrentRateLimits = last.result.torrentRateLimits;
    result.storageUnavailableIDs = last.storageErrorIDs;
    result.storageUnavailableIDs.unite(last.unavailableIDs);
    result.unavailableDownloadLocationIDs = last.unavailableIDs;
    result.hasInsufficientDiskSpace = !last.diskSpaceLowIDs.isEmpty();
    result.revision = ++lastResultRevision_;
    result.changesSince = last.result.revision;

    // What the next pass builds on.
    const bool stillValid = !cancellation.isCancelled() && snapshot.revision && cachedPersistedTasks_
        && sharesData(*cachedPersistedTasks_, last.persisted);
    // After a cancellation, or if the stored list was replaced during a wait, the result is still
    // returned but no base is kept.
    if (stillValid) {
        last.engineRevision = *snapshot.revision;
        last.result = result;
        last.result.changesSince.reset();
        last.result.changedRows.clear();
        // Replaced, not merged: the tasks due before were all looked at in this pass, so only what
        // it leaves due counts.
        last.dueIDs = passEffectIDs_;
        last.dueIDs.unite(passDiskCheckedIDs_);
        for (auto it = pendingDownloadCompletions_.cbegin(); it != pendingDownloadCompletions_.cend(); ++it)
            last.dueIDs.insert(it.key());
        for (const TorrentTaskViewState& task : std::as_const(pass.tasks)) {
            if (carriesTime(task, passTime))
                last.dueIDs.insert(TorrentTaskID(task.id));
        }
        // Merged, because the rows not looked at still rest on values read by earlier passes. The
        // two optionals below keep their old value for the same reason when this pass did not read
        // them.
        for (auto it = passFreeSpaceByPath_.cbegin(); it != passFreeSpaceByPath_.cend(); ++it)
            last.freeSpaceByPath.insert(it.key(), it.value());
        if (passMountParents_)
            last.mountParents = passMountParents_;
        if (passSeedAfterDownload_)
            last.seedAfterDownload = passSeedAfterDownload_;
        incrementalBase_ = std::move(last);
    }
    co_return result;
}

} // namespace vx
