/*
 * Carries out the user's task controls and keeps the visible list in step. Pausing rebuilds the
 * one affected row and stop-seeding publishes the list its use case returns, while the other
 * controls ask for a maintenance refresh. Values for analytics that depend on the row are read
 * before the use case changes it. The coroutines hold a QPointer and stop after a wait if the
 * store is gone. Changing the ratio can start a separate coroutine that resumes a finished task
 * once it gets the mutation hold.
 */
#include "Features/Torrents/Application/Store/TorrentStore.h"

#include "Features/Torrents/Model/TorrentRestoreSnapshot.h"
#include "Features/Torrents/Model/TorrentStateReducer.h"
#include "Shared/Logging/LogManager.h"

#include <QUuid>

// Pause, resume, start all, stop all, stop seeding, the stop-seeding ratio and
// the per-task rate limit. Each runs one use case, then brings the published
// list up to date (the affected row at once, or through a maintenance refresh).

namespace vx {

namespace {
    const QString kTorrentTag = QStringLiteral("[TorrentStore] ");

    void logInfo(const QString& message)
    {
        LogManager::info(kTorrentTag + message, LogCategory::Torrent);
    }

    // Either sign is enough, the flag or the state. stopAll is narrower and looks at the state
    // alone.
    bool isSeedingRow(const TorrentTaskViewState& task)
    {
        return task.isSeeding || task.state == TorrentState::Seeding;
    }

    // Uploaded over downloaded; a negative upload counts as 0, nothing downloaded gives 0.
    double shareRatio(const TorrentTaskViewState& task)
    {
        if (task.totalDownloaded <= 0)
            return 0;
        // Both sides are cast before dividing, so 150 uploaded over 100 downloaded gives 1.5 and
        // not the integer 1.
        const double ratio
            = static_cast<double>(qMax<qint64>(task.totalUploaded, 0)) / static_cast<double>(task.totalDownloaded);
        return ratio < 0 ? 0 : ratio;
    }

    QString kindName(TorrentRateLimitKind kind)
    {
        return kind == TorrentRateLimitKind::Download ? QStringLiteral("download") : QStringLiteral("upload");
    }
} // namespace

void TorrentStore::requestMaintenanceRefresh()
{
    requestStatusRefresh({ TorrentStatusRefreshScope::Maintenance, true, false }, false);
}

void TorrentStore::addRuntimeBreadcrumb(const QString& message, const QVariantMap& data) const
{
    if (dependencies_.runtimeBreadcrumb)
        dependencies_.runtimeBreadcrumb(message, data);
}

// A failed load becomes nullopt without a log line, so callers such as persistedGUID treat it as
// having no record.
std::optional<TorrentTaskRecord> TorrentStore::storedRecord(const TorrentTaskID& id) const
{
    auto loaded = useCases_->repository().loadRecord(id.toString());
    if (!loaded)
        return std::nullopt;
    return *loaded;
}

// An empty request never reaches the repository. A failed load returns an empty hash, which looks
// the same as finding no records.
QHash<QString, TorrentTaskRecord> TorrentStore::storedRecords(const QStringList& infoHashes) const
{
    if (infoHashes.isEmpty())
        return {};
    auto loaded = useCases_->repository().loadRecords(infoHashes);
    if (!loaded)
        return {};
    return *loaded;
}

// Keeps failure apart from emptiness: nullopt means the paths could not be read, while an empty
// set means no stored task has one. A caller must not treat the first as the second.
std::optional<QSet<QString>> TorrentStore::storedTorrentFilePaths() const
{
    auto loaded = useCases_->repository().loadAllWithoutResumeData();
    if (!loaded)
        return std::nullopt;
    QSet<QString> paths;
    for (const TorrentTaskStoredTask& task : std::as_const(*loaded)) {
        if (const auto path = task.record.source.path(); path && !path->isEmpty())
            paths.insert(*path);
    }
    return paths;
}

// An empty GUID counts as none, so callers skip the analytics event instead of sending a blank id.
std::optional<QString> TorrentStore::persistedGUID(const TorrentTaskID& id) const
{
    const std::optional<TorrentTaskRecord> record = storedRecord(id);
    if (!record || record->guid.isEmpty())
        return std::nullopt;
    return record->guid;
}

// Runs the state reducer on a paused engine status made from the row, so the row can change
// without waiting for the engine to report. The stored record is preferred, with one derived from
// the row as fallback.
TorrentTaskViewState TorrentStore::pausedViewState(
    const TorrentTaskViewState& task, const std::optional<TorrentTaskControlState>& controlState) const
{
    const TorrentTaskID id(task.id);
    const TorrentTaskRecord record = storedRecord(id).value_or(fallbackRecord(task));
    TorrentTaskControlState control;
    if (controlState) {
        // A state passed in wins over the stored one, so pause() can show the values it has just
        // set.
        control = *controlState;
    } else if (auto loaded = useCases_->repository().loadControlState(id.toString()); loaded && *loaded) {
        // Two tests are needed: the load must succeed, and it must also have found a control
        // state.
        control = **loaded;
    } else {
        // With nothing stored, the pause reason and ratio override already shown on the row are
        // carried over.
        control.id = id;
        control.pauseReason = task.pauseReason;
        control.stopSeedingRatioOverride = task.stopSeedingRatioOverride;
    }
    return TorrentStateReducer::reduce(record, control, pausedEngineStatus(task),
        TorrentRestoreSnapshot::fromViewState(task), TorrentTaskPresentationOverlay::empty(), now());
}

QCoro::Task<> TorrentStore::pause(TorrentTaskID id)
{
    QPointer<TorrentStore> self(this);
    logInfo(QStringLiteral("Pausing torrent infoHash=") + id.toString());
    // The GUID and the row are read before the pause runs, because afterwards the row may no
    // longer show whether the task was seeding or downloading.
    const std::optional<QString> guid = persistedGUID(id);
    if (const auto row = findTask(id); row && guid) {
        if (isSeedingRow(*row)) {
            useCases_->analytics().trackSeedingCompleted(
                *guid, seedingDurationSeconds(*row), shareRatio(*row), QStringLiteral("manual"));
        } else if (row->state == TorrentState::Downloading) {
            // Progress is a fraction and is sent as a percentage: 0.5 becomes 50.
            useCases_->analytics().trackDownloadPaused(
                *guid, QStringLiteral("manual"), static_cast<double>(row->progress) * 100.0);
        }
    }
    auto paused = useCases_->pause().run(id);
    co_await paused;
    if (!self)
        co_return;
    // The row is looked up again because the list can change during the wait; if the task has
    // gone, there is nothing to update.
    const std::optional<TorrentTaskViewState> row = findTask(id);
    if (!row)
        co_return;
    TorrentTaskControlState control;
    if (auto loaded = useCases_->repository().loadControlState(id.toString()); loaded && *loaded)
        control = **loaded;
    else
        control.id = id;
    // Only the reason and the planned start are overridden. Other loaded fields, such as the ratio
    // override, stay as they were. This block changes the local copy used for the row and writes
    // nothing back to the repository.
    control.pauseReason = TorrentPauseReason::Manual;
    control.scheduledStartDate.reset();
    replaceTask(id, pausedViewState(*row, control));
}

QCoro::Task<> TorrentStore::resume(TorrentTaskID id)
{
    QPointer<TorrentStore> self(this);
    logInfo(QStringLiteral("Resuming torrent infoHash=") + id.toString());
    auto resumed = useCases_->resume().run(id, tasks_);
    co_await resumed;
    if (!self)
        co_return;
    requestMaintenanceRefresh();
}

// An empty list returns before the use case, so it causes no analytics event and no refresh.
QCoro::Task<> TorrentStore::startAll()
{
    QPointer<TorrentStore> self(this);
    if (tasks_.isEmpty())
        co_return;
    logInfo(QStringLiteral("Starting all tasks count=") + QString::number(tasks_.size()));
    auto started = useCases_->startAll().run(tasks_);
    co_await started;
    if (!self)
        co_return;
    useCases_->analytics().trackStartAll(tasks_.size());
    requestMaintenanceRefresh();
}

QCoro::Task<> TorrentStore::stopAll()
{
    QPointer<TorrentStore> self(this);
    TorrentTaskViewStates candidates;
    for (const TorrentTaskViewState& task : std::as_const(tasks_)) {
        // Tasks with a planned start are left out whatever their state, so stopping all does not
        // touch them.
        if (!task.scheduledStartDate
            && (task.state == TorrentState::Downloading || task.state == TorrentState::Seeding))
            candidates.append(task);
    }
    if (candidates.isEmpty())
        co_return;
    // The count is taken now because the list is moved into the use case below, and the analytics
    // call still needs it.
    const qsizetype count = candidates.size();
    logInfo(QStringLiteral("Stopping all tasks count=") + QString::number(count));
    auto stopped = useCases_->stopAll().run(std::move(candidates));
    co_await stopped;
    if (!self)
        co_return;
    useCases_->analytics().trackStopAll(count);
    requestMaintenanceRefresh();
}

QCoro::Task<> TorrentStore::stopSeeding(TorrentTaskID id)
{
    QPointer<TorrentStore> self(this);
    logInfo(QStringLiteral("Stopping seeding infoHash=") + id.toString());
    if (const auto row = findTask(id)) {
        if (const std::optional<QString> guid = persistedGUID(id)) {
            useCases_->analytics().trackSeedingCompleted(
                *guid, seedingDurationSeconds(*row), shareRatio(*row), QStringLiteral("manual"));
        }
    }
    // Counted before the use case runs, so the task being stopped is included: with two seeding
    // tasks, stopping one reports 2.
    qlonglong seeding = 0;
    for (const TorrentTaskViewState& task : std::as_const(tasks_))
        seeding += isSeedingRow(task) ? 1 : 0;
    addRuntimeBreadcrumb(QStringLiteral("torrent_stop_seeding"), { { QStringLiteral("seeding_torrents"), seeding } });
    auto stopped = useCases_->stopSeeding().run(id, tasks_);
    TorrentTaskViewStates updated = co_await stopped;
    if (!self)
        co_return;
    publishTasks(std::move(updated));
}

void TorrentStore::setStopSeedingRatio(std::optional<double> ratio, const TorrentTaskID& id)
{
    const std::optional<double> effective = useCases_->setStopSeedingRatio().run(id, ratio);
    if (!effective) {
        logInfo(QStringLiteral("Set per-torrent stop seeding ratio to manual infoHash=") + id.toString());
        useCases_->analytics().trackStopSeedingRatioChanged(QStringLiteral("manual"));
    } else {
        const QString text = QString::asprintf("%.2f", *effective);
        logInfo(QStringLiteral("Updated per-torrent stop seeding ratio infoHash=") + id.toString()
            + QStringLiteral(" ratio=") + text);
        useCases_->analytics().trackStopSeedingRatioChanged(text);
    }
    if (shouldRestartAfterStopSeedingRatioChange(effective, id)) {
        logInfo(
            QStringLiteral("Restarting completed torrent after stop-seeding ratio change infoHash=") + id.toString());
        // Waits for the mutation this call runs under; frees itself at its end.
        auto restart = resumeAfterStopSeedingRatioChange(id);
        Q_UNUSED(restart);
    }
    requestMaintenanceRefresh();
}

// Only a finished task that is not seeding can qualify. Without an effective ratio it restarts, as
// no ratio is left to hold it back.
bool TorrentStore::shouldRestartAfterStopSeedingRatioChange(
    std::optional<double> effectiveRatio, const TorrentTaskID& id) const
{
    const std::optional<TorrentTaskViewState> task = findTask(id);
    if (!task || !task->isFinished || task->isSeeding)
        return false;
    if (!effectiveRatio)
        return true;
    // The comparison is strict. With 1000 downloaded and 1200 uploaded the share is 1.2, so a new
    // ratio of 1.5 restarts the task while 1.2 or 1.0 does not. If nothing was downloaded or the
    // ratio is not above zero, this test is skipped and the task restarts.
    if (task->totalDownloaded > 0 && *effectiveRatio > 0) {
        const double uploaded = task->totalUploaded < 1 ? 0.0 : static_cast<double>(task->totalUploaded);
        return *effectiveRatio > uploaded / static_cast<double>(task->totalDownloaded);
    }
    return true;
}

QCoro::Task<> TorrentStore::resumeAfterStopSeedingRatioChange(TorrentTaskID id)
{
    QPointer<TorrentStore> self(this);
    TaskMutationHold hold = co_await beginTaskMutation();
    if (!self)
        co_return;
    // Checked after the wait, since the session may have stopped by then; in that case only the
    // hold is released. The task list is likewise read here, so the use case gets the current one.
    if (isSessionRunning_) {
        auto resumed = useCases_->resume().run(id, tasks_);
        co_await resumed;
        if (!self)
            co_return;
        requestMaintenanceRefresh();
    }
    hold.end();
}

// Values below 1 are stored as 0, so -5 becomes 0. The local limits, the signal and the analytics
// follow the requested value even when the use case does not accept it.
void TorrentStore::setTorrentRateLimit(TorrentRateLimitKind kind, qint64 bytesPerSecond, const TorrentTaskID& id)
{
    const qint64 value = bytesPerSecond < 1 ? 0 : bytesPerSecond;
    const TorrentRateLimits previous = torrentRateLimits_.value(id, TorrentRateLimits {});
    const qint64 old
        = kind == TorrentRateLimitKind::Download ? previous.downloadBytesPerSecond : previous.uploadBytesPerSecond;
    const bool accepted = useCases_->rateLimit().setTorrentLimit(id, kind, value);
    // Resume data is marked due only for an accepted limit that differs from the old one, so
    // repeating the same value causes no extra save.
    if (accepted && value != old) {
        // A limit lives in the resume data only: the next checkpoint must fetch it.
        if (const auto row = findTask(id))
            useCases_->saveResumeData().markResumeDataDue(SaveTorrentResumeDataUseCase::resumeDataKey(*row));
    }
    // Rises on each call, even when the value stays the same, and before the signal, so a directly
    // connected slot already sees the new number.
    ++torrentRateLimitRevision_;
    // Starting from the previous pair keeps the other direction: setting download to 500 leaves an
    // upload limit of 200 in place.
    TorrentRateLimits updated = previous;
    if (kind == TorrentRateLimitKind::Download)
        updated.downloadBytesPerSecond = value;
    else
        updated.uploadBytesPerSecond = value;
    // Must be worked out before the insert below. A task with no entry yet counts as changed even
    // if its new limits equal the defaults.
    const bool changed = !torrentRateLimits_.contains(id) || torrentRateLimits_.value(id) != updated;
    torrentRateLimits_.insert(id, updated);
    if (changed)
        Q_EMIT torrentRateLimitsChanged();
    logInfo(QStringLiteral("Updated torrent rate limit infoHash=") + id.toString() + QStringLiteral(" kind=")
        + kindName(kind) + QStringLiteral(" bytesPerSecond=") + QString::number(value));
    useCases_->analytics().trackRateLimitChanged(QStringLiteral("torrent"), kindName(kind), value);
}

} // namespace vx
