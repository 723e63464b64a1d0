/*
 * Routes the user's actions into the store and keeps changes to tasks from overlapping. dispatch()
 * either runs an action at once or starts a coroutine that first awaits beginTaskMutation(), whose
 * gate is the flag isMutatingTasks_ plus a queue of suspended waiters. The TaskMutationHold it
 * returns gives the gate back through endTaskMutation(), which asks for a refresh and then wakes
 * the next waiter or opens the gate. Because the store can be destroyed during a wait, these
 * coroutines check a QPointer before they touch it again.
 */
#include "Features/Torrents/Application/Store/TorrentStore.h"

#include "Features/Torrents/Application/Security/TorrentSecurityScanCoordinator.h"
#include "Features/Torrents/Application/UseCases/UseCaseSupport.h"
#include "Features/Torrents/Infrastructure/Statistics/TorrentStatisticsStore.h"
#include "Shared/CrashReporting/CrashReportingManager.h"
#include "Shared/Diagnostics/MemoryMonitor.h"
#include "Shared/Logging/LogManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QUuid>

#include <cmath>
#include <vector>

namespace vx {

namespace {
    const QString kTorrentTag = QStringLiteral("[TorrentStore]");

    // Holds the use cases until every job has ended, then lets them go in a
    // turn of their own: the last job may end inside a call of a service the
    // container shares.
    QCoro::Task<> keepUntilEnded(std::vector<SharedTask<void>> jobs, std::shared_ptr<TorrentUseCaseContainer> useCases)
    {
        for (const SharedTask<void>& job : jobs) {
            try {
                co_await job;
            } catch (...) {
                // The job's failure was its callers' to see; the store that awaited it is gone.
            }
        }
        QTimer::singleShot(0, [useCases = std::move(useCases)] {});
    }

    // What the shared store is built with, and whether it has been.
    struct SharedStoreConfiguration {
        std::shared_ptr<TorrentPlaybackStopping> playback;
        bool built = false;
    };

    SharedStoreConfiguration& sharedStoreConfiguration()
    {
        static SharedStoreConfiguration configuration;
        return configuration;
    }
} // namespace

// --- the mutation hold ------------------------------------------------------------------

TaskMutationHold::TaskMutationHold(TorrentStore* store)
    : store_(store)
{
}

// Emptying the source leaves one hold for the mutation, so the moved-from object's destructor ends
// nothing.
TaskMutationHold::TaskMutationHold(TaskMutationHold&& other) noexcept
    : store_(std::exchange(other.store_, nullptr))
{
}

TaskMutationHold& TaskMutationHold::operator=(TaskMutationHold&& other) noexcept
{
    if (this != &other) {
        // The mutation held so far must end before the pointer is overwritten, or the gate would
        // stay closed. The self-move check keeps a hold from ending itself.
        end();
        store_ = std::exchange(other.store_, nullptr);
    }
    return *this;
}

void TaskMutationHold::end()
{
    // store_ is cleared before the call, so a second end() or the destructor finds nothing to
    // release. The QPointer is also null when the store has gone meanwhile.
    if (QPointer<TorrentStore> store = std::exchange(store_, nullptr))
        store->endTaskMutation();
}

// A waiter in the gate's queue; endTaskMutation() resumes it in a later turn.
struct TorrentStore::MutationTurn {
    TorrentStore* store;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { store->taskMutationWaiters_.push_back(handle); }
    void await_resume() const noexcept { }
};

// --- construction ---------------------------------------------------------------------------

void TorrentStore::setSharedPlayback(std::shared_ptr<TorrentPlaybackStopping> playback)
{
    if (sharedStoreConfiguration().built)
        qFatal("TorrentStore::setSharedPlayback() after the shared store was built");
    sharedStoreConfiguration().playback = std::move(playback);
}

TorrentStore& TorrentStore::shared()
{
    static TorrentStore* store = [] {
        SharedStoreConfiguration& configuration = sharedStoreConfiguration();
        // Marked as the build begins, so a later setSharedPlayback() aborts instead of being
        // silently ignored.
        configuration.built = true;
        std::shared_ptr<TorrentPlaybackStopping> playback = configuration.playback;
        if (!playback)
            playback = std::make_shared<NoPlaybackStopping>();
        Dependencies dependencies;
        dependencies.securityScanCoordinator = &TorrentSecurityScanCoordinator::shared();
        dependencies.memoryMonitor = &MemoryMonitor::shared();
        dependencies.runtimeBreadcrumb = [](const QString& message, const QVariantMap& data) {
            CrashReportingManager::shared().addTorrentRuntimeBreadcrumb(message, data);
        };
        // An existing qApp becomes the parent and deletes the store with itself, so the returned
        // reference ends with the application object.
        return new TorrentStore(TorrentUseCaseContainer::live(std::move(playback)), std::move(dependencies), qApp);
    }();
    return *store;
}

TorrentStore::TorrentStore(
    std::unique_ptr<TorrentUseCaseContainer> useCases, Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , useCases_(std::move(useCases))
    , dependencies_(std::move(dependencies))
{
    Q_ASSERT(useCases_);
    const TorrentRateLimits stored = useCases_->preferences().globalRateLimits();
    globalRateLimits_
        = { qMax<qint64>(stored.downloadBytesPerSecond, 0), qMax<qint64>(stored.uploadBytesPerSecond, 0) };
    const auto totals = useCases_->statisticsStore().summary();
    statisticsSummary_ = totals;
    const double minimum = dependencies_.minimumVerificationPresentationDuration;
    // NaN needs its own test because `NaN < 0` is false and it would otherwise be kept.
    minimumVerificationPresentationDuration_ = (std::isnan(minimum) || minimum < 0) ? 0 : minimum;
}

TorrentStore::~TorrentStore()
{
    // Cancelling only asks the jobs to stop. The start-up job has no source to cancel here and
    // finds out through its QPointer that the store is gone.
    refreshCancellation_.cancel();
    saveResumeDataCancellation_.cancel();
    scheduledStartCancellation_.cancel();
    // A cancelled job still waits for the engine or the disk, and resumes in
    // its use case when they answer (a refresh pass asks the engine on a
    // worker thread): the use cases stay until it has ended.
    std::vector<SharedTask<void>> runningJobs;
    for (const SharedTask<void>* job :
        { &sessionStartupTask_, &refreshTask_, &scheduledStartTask_, &saveResumeDataTask_ }) {
        if (running(*job))
            runningJobs.push_back(*job);
    }
    // The coroutine runs on unowned with its own share of the container, so the use cases outlive
    // this member.
    if (!runningJobs.empty())
        keepUntilEnded(std::move(runningJobs), useCases_);
}

QDateTime TorrentStore::now() const
{
    return dependencies_.clock ? dependencies_.clock() : QDateTime::currentDateTimeUtc();
}

void TorrentStore::schedule(std::chrono::milliseconds delay, std::function<void()> callback)
{
    if (dependencies_.delayScheduler) {
        dependencies_.delayScheduler(this, delay, std::move(callback));
        return;
    }
    QTimer::singleShot(delay, this, std::move(callback));
}

// --- actions ---------------------------------------------------------------------------------

void TorrentStore::dispatch(const TorrentAction& action)
{
    using Kind = TorrentAction::Kind;
    switch (action.kind()) {
    case Kind::Pause:
    case Kind::Resume:
    case Kind::StopSeeding:
    case Kind::SetStopSeedingRatio:
    case Kind::StartAll:
    case Kind::StopAll: {
        // The coroutine runs here until its first suspension, so with the gate open and no
        // background job running the action begins before dispatch() returns.
        auto mutation = performTaskMutation(action);
        Q_UNUSED(mutation); // runs on; the coroutine frees itself at its end
        return;
    }
    case Kind::SetRateLimit:
    case Kind::SetTorrentRateLimit:
    case Kind::RevealInFinder:
        // A mutation, the start-up or a checkpoint defers these actions; a refresh alone does not.
        // Once deferred, though, perform() also waits for a running refresh.
        if (isMutatingTasks_ || running(sessionStartupTask_) || running(saveResumeDataTask_)) {
            auto deferred = perform(action);
            Q_UNUSED(deferred);
            return;
        }
        // Unlike perform(), this path does not look at isSessionRunning_ first.
        runOperationAtOnce(action);
        return;
    case Kind::InitializeSession:
    case Kind::PrepareForTermination:
    case Kind::SaveResumeData:
    case Kind::RefreshStatuses:
    case Kind::ToggleDebugInsufficientDiskSpaceBanner:
        // No wait for the gate here, so the preparation for termination can begin while a mutation
        // is stuck.
        runOperationAtOnce(action);
        return;
    }
}

void TorrentStore::cancelVerificationPreparations(const TorrentAction& action)
{
    using Kind = TorrentAction::Kind;
    switch (action.kind()) {
    case Kind::Pause:
    case Kind::StopSeeding:
        cancelVerificationPreparation(action.task());
        return;
    case Kind::StopAll:
        for (const TorrentTaskViewState& task : std::as_const(tasks_)) {
            // StopAll names no task, so it goes through the list and reaches only unscheduled
            // tasks that are downloading or seeding.
            if (!task.isScheduled() && (task.state == TorrentState::Downloading || task.state == TorrentState::Seeding))
                cancelVerificationPreparation(TorrentTaskID(task.id));
        }
        return;
    default:
        return;
    }
}

void TorrentStore::runOperationAtOnce(const TorrentAction& action)
{
    using Kind = TorrentAction::Kind;
    switch (action.kind()) {
    case Kind::InitializeSession:
        initializeSession();
        return;
    case Kind::SaveResumeData:
        scheduleResumeDataCheckpoint(tasks_, SaveTorrentResumeDataUseCase::Mode::Explicit);
        return;
    case Kind::RefreshStatuses:
        requestStatusRefresh({ TorrentStatusRefreshScope::Maintenance, true, false }, false);
        return;
    case Kind::ToggleDebugInsufficientDiskSpaceBanner:
        // Shown until a refresh reports a different value.
        setHasInsufficientDiskSpace(!hasInsufficientDiskSpace_);
        return;
    case Kind::Pause:
    case Kind::Resume:
    case Kind::StopSeeding:
    case Kind::SetStopSeedingRatio:
    case Kind::StartAll:
    case Kind::StopAll:
        // No endless recursion: dispatch() starts performTaskMutation() for these kinds. When
        // perform() is the caller, its hold is still active and the new mutation queues behind it.
        dispatch(action);
        return;
    case Kind::SetRateLimit:
        setRateLimit(action.rateLimitKind(), action.bytesPerSecond());
        return;
    case Kind::SetTorrentRateLimit:
        setTorrentRateLimit(action.rateLimitKind(), action.bytesPerSecond(), action.task());
        return;
    case Kind::RevealInFinder:
        revealInFinder(action.task());
        return;
    case Kind::PrepareForTermination: {
        auto termination = prepareForApplicationTermination();
        Q_UNUSED(termination); // runs on; the coroutine frees itself at its end
        return;
    }
    }
}

void TorrentStore::setRateLimit(TorrentRateLimitKind kind, qint64 bytesPerSecond)
{
    setGlobalRateLimits(useCases_->rateLimit().setGlobalLimit(kind, bytesPerSecond));
    // Only the log and analytics use this value (-5 is reported as 0); the use case received the
    // raw one. Both are written even if the published limits stay the same.
    const qint64 clamped = qMax<qint64>(bytesPerSecond, 0);
    const QString kindName
        = kind == TorrentRateLimitKind::Download ? QStringLiteral("download") : QStringLiteral("upload");
    LogManager::info(kTorrentTag + QStringLiteral(" Updated global rate limit kind=") + kindName
            + QStringLiteral(" bytesPerSecond=") + QString::number(clamped),
        LogCategory::Torrent);
    useCases_->analytics().trackRateLimitChanged(QStringLiteral("global"), kindName, clamped);
}

QCoro::Task<> TorrentStore::perform(TorrentAction action, CancellationToken cancellation)
{
    QPointer<TorrentStore> self(this);
    TaskMutationHold hold = co_await beginTaskMutation();
    if (!self)
        co_return;
    // Checked after the wait, because the session may have stopped or the caller cancelled while
    // queued; the action is then dropped without an error.
    if (isSessionRunning_ && !cancellation.isCancelled())
        runOperationAtOnce(action);
    hold.end();
}

QCoro::Task<> TorrentStore::performTaskMutation(TorrentAction action, CancellationToken cancellation)
{
    QPointer<TorrentStore> self(this);
    // A verification being prepared holds the mutation itself, so the tasks
    // this action stops must let go of theirs before it waits for its turn.
    cancelVerificationPreparations(action);
    TaskMutationHold hold = co_await beginTaskMutation();
    if (!self)
        co_return;
    if (isSessionRunning_ && !cancellation.isCancelled()) {
        using Kind = TorrentAction::Kind;
        switch (action.kind()) {
        case Kind::Pause: {
            auto operation = pause(action.task());
            co_await operation;
            break;
        }
        case Kind::Resume: {
            auto operation = resume(action.task());
            co_await operation;
            break;
        }
        case Kind::StopSeeding: {
            auto operation = stopSeeding(action.task());
            co_await operation;
            break;
        }
        case Kind::SetStopSeedingRatio:
            setStopSeedingRatio(action.ratio(), action.task());
            break;
        case Kind::StartAll: {
            auto operation = startAll();
            co_await operation;
            break;
        }
        case Kind::StopAll: {
            auto operation = stopAll();
            co_await operation;
            break;
        }
        default:
            break;
        }
    }
    if (!self)
        co_return;
    hold.end();
}

// --- the mutation gate -----------------------------------------------------------------------

QCoro::Task<TaskMutationHold> TorrentStore::beginTaskMutation()
{
    QPointer<TorrentStore> self(this);
    if (isMutatingTasks_) {
        co_await MutationTurn { this };
        if (!self)
            co_return TaskMutationHold();
        // Handed over: isMutatingTasks_ is still set and now belongs to us.
    } else {
        // Nothing suspends between the test above and this line, so on the main thread two callers
        // cannot both find the gate open.
        isMutatingTasks_ = true;
    }
    // Built before the waits below, so that an exception from an awaited job or an early return
    // releases the gate through the destructor.
    TaskMutationHold hold(this);
    // Each job is read only after the previous wait ended; one that starts
    // after its turn is not waited for.
    if (running(sessionStartupTask_)) {
        // The local copy keeps the job's handle valid if the member is reassigned or the store
        // destroyed during the wait.
        SharedTask<void> job = sessionStartupTask_;
        co_await job;
        if (!self)
            co_return TaskMutationHold();
    }
    if (running(refreshTask_)) {
        SharedTask<void> job = refreshTask_;
        co_await job;
        if (!self)
            co_return TaskMutationHold();
    }
    if (running(scheduledStartTask_)) {
        SharedTask<void> job = scheduledStartTask_;
        co_await job;
        if (!self)
            co_return TaskMutationHold();
    }
    if (running(saveResumeDataTask_)) {
        SharedTask<void> job = saveResumeDataTask_;
        co_await job;
        if (!self)
            co_return TaskMutationHold();
    }
    // Moving empties the local hold, whose destructor would otherwise end the mutation as this
    // coroutine finishes.
    co_return std::move(hold);
}

void TorrentStore::endTaskMutation()
{
    // Of a pending request only the checkpoint flag has to be carried over, as Maintenance with
    // reconciliation already covers the rest: {Live, false, true} becomes {Maintenance, true,
    // true}, just as merged() would make it. With nothing pending the flag is false.
    const std::optional<TorrentStatusRefreshRequest> taken = std::exchange(pendingRefreshRequest_, std::nullopt);
    // Requested while isMutatingTasks_ is still set. If a refresh starts now, the next holder
    // finds it running in beginTaskMutation() and waits for it.
    requestStatusRefresh({ TorrentStatusRefreshScope::Maintenance, true, taken && taken->schedulesCheckpoint }, true);
    // The flag stays set during the handover, so nobody can slip in before the woken waiter. With
    // A holding and B and C queued, A's end wakes B, and a new D lines up behind C.
    if (!taskMutationWaiters_.empty()) {
        const std::coroutine_handle<> next = taskMutationWaiters_.front();
        taskMutationWaiters_.pop_front();
        // Resumed from the event loop, not from inside the ending mutation's stack.
        QMetaObject::invokeMethod(
            this, [next] { next.resume(); }, Qt::QueuedConnection);
        return;
    }
    isMutatingTasks_ = false;
    // Reached only with an empty queue, so a remembered checkpoint waits until back-to-back
    // mutations are over. The mode is cleared first, so one remembered during the call is not
    // erased.
    if (const auto mode = std::exchange(pendingResumeDataMode_, std::nullopt))
        scheduleResumeDataCheckpoint(tasks_, *mode);
}

// --- shared task operations -----------------------------------------------------------------

std::optional<TorrentTaskViewState> TorrentStore::findTask(const TorrentTaskID& id) const
{
    for (const TorrentTaskViewState& task : tasks_) {
        if (task.id == id.rawValue)
            return task;
    }
    return std::nullopt;
}

void TorrentStore::replaceTask(const TorrentTaskID& id, const TorrentTaskViewState& task)
{
    bool found = false;
    // Edits a copy and leaves tasks_ to publishTasks(); an id that is not listed publishes nothing
    // and adds no row.
    TorrentTaskViewStates replaced = tasks_;
    for (TorrentTaskViewState& element : replaced) {
        if (element.id == id.rawValue) {
            element = task;
            found = true;
        }
    }
    if (found)
        publishTasks(std::move(replaced));
}

bool TorrentStore::hasCompletedDownload(const TorrentTaskRecord& record, const TorrentTaskViewState& task)
{
    // One sign is enough. The size test asks for at least 1 byte, because a record with size 0 and
    // 0 downloaded would otherwise pass as complete (0 >= 0).
    return record.completedDate.has_value() || task.completedDate.has_value() || task.isFinished
        || task.state == TorrentState::Seeding || task.state == TorrentState::Completed
        || (record.totalSize >= 1 && record.totalDownloaded >= record.totalSize);
}

qint64 TorrentStore::seedingDurationSeconds(const TorrentTaskViewState& task) const
{
    if (!task.seedingDate)
        return 0;
    // Rounded to the nearest second: 1499 ms gives 1 and 1500 ms gives 2. A seeding date ahead of
    // the clock gives a negative span, which ends as 0.
    const double seconds = static_cast<double>(task.seedingDate->msecsTo(now())) / 1000.0;
    return qMax<qint64>(0, static_cast<qint64>(std::llround(seconds)));
}

TorrentEngineStatus TorrentStore::pausedEngineStatus(const TorrentTaskViewState& task)
{
    TorrentEngineStatus status;
    status.id = TorrentTaskID(task.id);
    status.name = task.name;
    status.progress = task.progress;
    status.totalDownloaded = task.totalDownloaded;
    status.totalUploaded = task.totalUploaded;
    status.totalSize = task.totalSize;
    status.numSeeds = task.numSeeds;
    status.isPaused = true;
    // Bytes or progress count only with a size above 0: 100 of 100 bytes is finished, while 0 of 0
    // is not unless the row itself says so.
    status.isFinished
        = task.isFinished || (task.totalSize > 0 && (task.totalDownloaded >= task.totalSize || task.progress >= 1.0f));
    status.files = task.files;
    return status;
}

TorrentTaskRecord TorrentStore::fallbackRecord(const TorrentTaskViewState& task)
{
    TorrentTaskRecord record = usecases::recordFromViewState(task);
    // Each call makes a new guid, so two fallback records of one task differ.
    record.guid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return record;
}

void TorrentStore::republishStatisticsSummary()
{
    const TorrentStatisticsSummary summary = useCases_->statisticsStore().summary();
    if (summary == statisticsSummary_)
        return;
    statisticsSummary_ = summary;
    Q_EMIT statisticsSummaryChanged();
}

// --- published setters -----------------------------------------------------------------------

void TorrentStore::setSessionRunning(bool value)
{
    if (isSessionRunning_ == value)
        return;
    // Stored before the signal, so a slot that reads the getter sees the new value, and one that
    // sets the same value again stops at the check above. The setters below keep this order.
    isSessionRunning_ = value;
    Q_EMIT isSessionRunningChanged();
}

void TorrentStore::setLibtorrentVersion(const QString& version)
{
    if (libtorrentVersion_ == version)
        return;
    libtorrentVersion_ = version;
    Q_EMIT libtorrentVersionChanged();
}

void TorrentStore::setGlobalRateLimits(const TorrentRateLimits& limits)
{
    if (globalRateLimits_ == limits)
        return;
    globalRateLimits_ = limits;
    Q_EMIT globalRateLimitsChanged();
}

void TorrentStore::setHasInsufficientDiskSpace(bool value)
{
    if (hasInsufficientDiskSpace_ == value)
        return;
    hasInsufficientDiskSpace_ = value;
    Q_EMIT hasInsufficientDiskSpaceChanged();
}

} // namespace vx
