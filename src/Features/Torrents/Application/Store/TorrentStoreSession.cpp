#include "Features/Torrents/Application/Store/TorrentStore.h"

#include "Shared/Concurrency/CancellableSleep.h"
#include "Shared/Concurrency/Core/MallocArenas.h"
#include "Shared/Diagnostics/MemoryMonitor.h"
#include "Shared/Logging/LogManager.h"

#include <QtConcurrent/QtConcurrentRun>

namespace vx {

namespace {
    const QString kTorrentTag = QStringLiteral("[TorrentStore]");
    const QString kPersistenceTag = QStringLiteral("[Persistence][TorrentStore]");
} // namespace

std::chrono::seconds TorrentStore::sessionStartRetryDelay(int failures)
{
    // 2, 4, 8, 16 s, then every 30 s.
    if (failures < 1)
        failures = 1;
    if (failures > 4)
        return std::chrono::seconds(30);
    return std::chrono::seconds(1LL << failures);
}

void TorrentStore::initializeSession()
{
    if (isPreparingForApplicationTermination_)
        return;
    if (isSessionRunning_ || running(sessionStartupTask_)) {
        LogManager::debug(
            kTorrentTag + QStringLiteral(" Session initialization skipped because the session is already running"),
            LogCategory::Torrent);
        return;
    }
    LogManager::info(kTorrentTag + QStringLiteral(" Starting libtorrent session"), LogCategory::Torrent);
    const quint64 runID = ++nextRunID_;
    sessionStartupRunID_ = runID;
    SharedTask<void> job(runStartup(runID));
    // A start-up that ended without suspending has cleared nothing yet; keep
    // the handle only while it runs.
    if (!job.isFinished() && sessionStartupRunID_ == runID)
        sessionStartupTask_ = job;
}

QCoro::Task<> TorrentStore::waitForStartup()
{
    if (!running(sessionStartupTask_))
        co_return;
    SharedTask<void> job = sessionStartupTask_;
    co_await job;
}

void TorrentStore::finishStartup(quint64 runID)
{
    if (sessionStartupRunID_ != runID)
        return;
    sessionStartupRunID_ = 0;
    sessionStartupTask_ = {};
}

void TorrentStore::scheduleSessionStartRetry()
{
    ++sessionStartFailures_;
    const std::chrono::seconds delay = sessionStartRetryDelay(sessionStartFailures_);
    const quint64 generation = ++sessionStartRetryGeneration_;
    LogManager::info(kTorrentTag + QStringLiteral(" Retrying libtorrent session start in ")
            + QString::number(delay.count()) + QStringLiteral(" s attempt=")
            + QString::number(sessionStartFailures_ + 1),
        LogCategory::Torrent);
    QPointer<TorrentStore> self(this);
    schedule(delay, [self, generation] {
        // A newer retry, a start that succeeded meanwhile or the beginning of
        // termination makes this one stale.
        if (!self || self->sessionStartRetryGeneration_ != generation || self->isPreparingForApplicationTermination_
            || self->isSessionRunning_)
            return;
        self->initializeSession();
    });
}

QCoro::Task<bool> TorrentStore::nextStartupTurn(QPointer<TorrentStore> self, quint64 runID)
{
    co_await sleepFor(std::chrono::milliseconds(0));
    if (!self)
        co_return false;
    if (isSessionRunning_)
        co_return true;
    listBeforeUncheckedStartupList_.reset();
    finishStartup(runID);
    co_return false;
}

QCoro::Task<> TorrentStore::runStartup(quint64 runID)
{
    QPointer<TorrentStore> self(this);
    // The engine builds its session on its own queue; the main thread stays free.
    auto start = useCases_->engine().startSession();
    const bool started = co_await start;
    if (!self)
        co_return;
    if (!started) {
        LogManager::error(kTorrentTag + QStringLiteral(" Failed to start libtorrent session"), LogCategory::Torrent);
        finishStartup(runID);
        if (!isPreparingForApplicationTermination_)
            scheduleSessionStartRetry();
        co_return;
    }
    sessionStartFailures_ = 0;
    ++sessionStartRetryGeneration_;
    setSessionRunning(true);
    setLibtorrentVersion(useCases_->engine().version());
    setGlobalRateLimits(useCases_->rateLimit().applyStoredLimits());

    auto restore = useCases_->restore().run();
    std::optional<TorrentRestoreResult> restored = co_await restore;
    if (!self)
        co_return;
    if (!isSessionRunning_) {
        finishStartup(runID);
        co_return;
    }
    if (!restored) {
        LogManager::error(
            kPersistenceTag + QStringLiteral(" Session startup aborted because persisted torrents could not be loaded"),
            LogCategory::Persistence);
        // Marked stopped before the engine stops, so nothing new reaches the
        // engine while it shuts down.
        setSessionRunning(false);
        auto stop = useCases_->engine().stopSession();
        co_await stop;
        if (!self)
            co_return;
        if (dependencies_.memoryMonitor)
            dependencies_.memoryMonitor->resetSessionState();
        finishStartup(runID);
        co_return;
    }
    if (!restored->issues.isEmpty()) {
        LogManager::warning(kPersistenceTag + QStringLiteral(" Session restored with issues count=")
                + QString::number(restored->issues.size()),
            LogCategory::Persistence);
    }
    // The restored list shows at once. The check of the finished tasks'
    // files looks at the disk for each of them, so it follows: the checked
    // list, with the missing ones marked, replaces it before the first
    // refresh runs. Long steps of main-thread work each get a turn of their
    // own, so the event loop is never held for long.
    if (!co_await nextStartupTurn(self, runID))
        co_return;
    listBeforeUncheckedStartupList_ = tasks_;
    publishTasks(restored->tasks);
    applyTorrentRateLimits(restored->rateLimits);
    if (!co_await nextStartupTurn(self, runID))
        co_return;
    auto reconcile = reconcileDownloadedFileAvailability(std::move(restored->tasks), {});
    TorrentTaskViewStates checked = co_await reconcile;
    if (!self)
        co_return;
    if (!isSessionRunning_) {
        listBeforeUncheckedStartupList_.reset();
        finishStartup(runID);
        co_return;
    }
    publishesCheckedStartupList_ = true;
    publishTasks(std::move(checked));
    publishesCheckedStartupList_ = false;
    listBeforeUncheckedStartupList_.reset();
    if (!co_await nextStartupTurn(self, runID))
        co_return;
    startDueScheduledTorrents();
    requestStatusRefresh({ TorrentStatusRefreshScope::Maintenance, false, false }, false);
    startRefreshTimer();
    useCases_->analytics().trackSessionStarted();
    if (dependencies_.runtimeBreadcrumb) {
        dependencies_.runtimeBreadcrumb(QStringLiteral("session_started"),
            { { QStringLiteral("active_torrents"), static_cast<qlonglong>(tasks_.size()) },
                { QStringLiteral("libtorrent_version"), libtorrentVersion_ } });
    }
    LogManager::info(kTorrentTag + QStringLiteral(" Session started successfully version=") + libtorrentVersion_,
        LogCategory::Torrent);
    // What the restore read and built (rows, resume data, engine parameters)
    // is freed by now; malloc would keep it for the rest of the run.
    (void)QtConcurrent::run(releaseFreeHeapMemory);
    finishStartup(runID);
}

} // namespace vx
