// The task store's start-up over stored tasks into a fresh loopback engine
// session: small single-file torrents, each stored with real resume data,
// half of them finished with their payload on disk. Each round builds a new
// engine and a new store over the same database and prints, per round and as
// medians: the time from initializeSession() to the first published list and
// to the end of the first refresh, the longest main-thread stall (worst
// lateness of a 1 ms timer), RssAnon, the main-thread CPU of a live tick, the
// whole process's CPU per second at rest (one tick a second, as the store's
// timer does), the main-thread CPU of a live tick in which one task's engine
// status changed (an unfinished task paused and resumed behind the store's
// back on alternate ticks, as a user's one busy download changes every
// second), the time of one check of the finished tasks' files against the
// disk, and RssAnon once the round's store and engine are gone, before and
// after malloc returns the free memory it holds.

#include "EngineBridge/LibtorrentWrapper.h"
#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Features/Torrents/Infrastructure/Analytics/TorrentAnalyticsAdapter.h"
#include "Features/Torrents/Infrastructure/Engine/LibtorrentEngineClient.h"
#include "Features/Torrents/Infrastructure/Files/LocalTorrentFileManager.h"
#include "Features/Torrents/Infrastructure/Persistence/CoreDataTorrentTaskRepository.h"
#include "Features/Torrents/Infrastructure/Persistence/UserDefaultsTorrentPreferencesRepository.h"
#include "Features/Torrents/Infrastructure/Statistics/TorrentStatisticsStore.h"
#include "Features/Torrents/Infrastructure/TaskLogs/TorrentTaskLogStore.h"
#include "Shared/Concurrency/Core/MallocArenas.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/Persistence/PersistenceController.h"

#include "BenchSupport.h"
#include "NoNotifications.h"
#include "StoredTasks.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <malloc.h>
#include <vector>

using namespace vx;
using bench::median;
using bench::NoNotifications;
using bench::rssAnonKiB;
using bench::threadCpuMs;

namespace {

constexpr int ticksPerRound = 20;
constexpr int restSeconds = 5;

template <class T> std::shared_ptr<T> borrowed(T& object)
{
    return std::shared_ptr<T>(&object, [](T*) {});
}

struct RoundFigures {
    double firstListMs = 0;
    double firstRefreshMs = 0;
    double worstStallMs = 0;
    qint64 rssAnonKiB = 0;
    double tickCpuMs = 0;
    double restCpuPercent = 0;
    double changeTickCpuMs = 0;
    int changeTicksPublished = 0;
    double reconcileMs = 0;
    int listed = 0;
    int missing = 0;
};

QCoro::Task<std::optional<RoundFigures>> measureRound(
    const QString& folder, CoreDataTorrentTaskRepository& repository, int changeTicks)
{
    LibtorrentWrapper wrapper(LibtorrentSessionProfile::loopbackTesting());
    LibtorrentEngineClient engineClient(wrapper);
    const auto defaults = std::make_shared<UserDefaults>(folder + QStringLiteral("/settings.ini"));
    LocalTorrentFileManager fileManager;
    auto container = std::make_unique<TorrentUseCaseContainer>(TorrentUseCaseContainer::Services {
        .engine = borrowed<TorrentEngineClient>(engineClient),
        .repository = borrowed<TorrentTaskRepository>(repository),
        .preferences = std::make_shared<UserDefaultsTorrentPreferencesRepository>(defaults),
        .fileManager = borrowed<TorrentFileManaging>(fileManager),
        .notifications = std::make_shared<NoNotifications>(),
        .analytics = std::make_shared<TorrentAnalyticsAdapter>(),
        .taskLogStore = std::make_shared<TorrentTaskLogStore>(std::nullopt),
        .statisticsStore = std::make_shared<TorrentStatisticsStore>(defaults, QStringLiteral("stats")),
        .playback = {},
    });
    TorrentStore::Dependencies dependencies;
    dependencies.runsRefreshTimer = false; // ticks are driven below
    TorrentStore store(std::move(container), std::move(dependencies));

    RoundFigures figures;
    QElapsedTimer clock;
    // The worst lateness of a 1 ms timer on the main thread while it runs.
    bench::EventLoopWatch lateness;
    bool sawFirstList = false;
    QObject::connect(&store, &TorrentStore::tasksChanged, &store, [&] {
        if (sawFirstList)
            return;
        sawFirstList = true;
        figures.firstListMs = clock.nsecsElapsed() / 1e6;
    });
    lateness.start();
    clock.start();
    store.initializeSession();
    auto idle = store.waitForIdle();
    co_await idle;
    figures.firstRefreshMs = clock.nsecsElapsed() / 1e6;
    lateness.stop();
    figures.worstStallMs = lateness.worstLatenessMs();
    if (!store.isSessionRunning() || !sawFirstList)
        co_return std::nullopt;
    figures.listed = int(store.tasks().size());
    figures.rssAnonKiB = rssAnonKiB();

    std::vector<double> tickCpu;
    for (int tick = 0; tick < ticksPerRound; ++tick) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        if (store.updateCounter() % 10 == 9) {
            // Every tenth tick is a maintenance refresh with a checkpoint; its
            // figure belongs to the checkpoint bench.
            store.handleRefreshTimerTick();
            auto settled = store.waitForIdle();
            co_await settled;
            continue;
        }
        const double before = threadCpuMs();
        store.handleRefreshTimerTick();
        auto settled = store.waitForIdle();
        co_await settled;
        tickCpu.push_back(threadCpuMs() - before);
    }
    figures.tickCpuMs = median(tickCpu);

    // At rest: every thread of the process over whole seconds of one tick each.
    const double restCpuBefore = bench::processCpuMs();
    QElapsedTimer restClock;
    restClock.start();
    for (int second = 1; second <= restSeconds; ++second) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(second * 1000 - restClock.elapsed()));
        store.handleRefreshTimerTick();
        auto settled = store.waitForIdle();
        co_await settled;
    }
    co_await QCoro::sleepFor(
        std::chrono::milliseconds(std::max<qint64>(0, restSeconds * 1000 + 500 - restClock.elapsed())));
    figures.restCpuPercent = (bench::processCpuMs() - restCpuBefore) / double(restClock.elapsed()) * 100.0;

    // One task's status changes before every tick: pausing or resuming it is
    // awaited outside the measure, and the tick is counted only when its
    // publication shows the change.
    const auto toggled = std::find_if(store.tasks().cbegin(), store.tasks().cend(),
        [](const TorrentTaskViewState& task) { return !task.isFinished; });
    if (toggled != store.tasks().cend()) {
        const TorrentTaskID id(toggled->id);
        int publications = 0;
        const auto counting = QObject::connect(&store, &TorrentStore::tasksChanged, &store, [&] { ++publications; });
        std::vector<double> changeCpu;
        bool paused = false;
        for (int tick = 0; tick < changeTicks; ++tick) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
            if (store.updateCounter() % 10 == 9) {
                store.handleRefreshTimerTick();
                auto settled = store.waitForIdle();
                co_await settled;
                continue;
            }
            paused = !paused;
            auto change = paused ? engineClient.pauseTorrent(id) : engineClient.resumeTorrent(id);
            co_await change;
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
            const int publishedBefore = publications;
            const double before = threadCpuMs();
            store.handleRefreshTimerTick();
            auto settled = store.waitForIdle();
            co_await settled;
            const double spent = threadCpuMs() - before;
            if (publications != publishedBefore) {
                changeCpu.push_back(spent);
                ++figures.changeTicksPublished;
            }
        }
        QObject::disconnect(counting);
        figures.changeTickCpuMs = changeCpu.empty() ? 0.0 : median(changeCpu);
    }

    const QElapsedTimer reconcileClock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    auto reconcile = store.reconcileDownloadedFileAvailability(store.tasks(), {});
    const TorrentTaskViewStates reconciled = co_await reconcile;
    figures.reconcileMs = reconcileClock.nsecsElapsed() / 1e6;
    for (const TorrentTaskViewState& task : reconciled)
        figures.missing += task.downloadedFileMissing ? 1 : 0;

    auto stopped = engineClient.stopSession();
    co_await stopped;
    co_return figures;
}

QCoro::Task<int> run(QString folder, int taskCount, int rounds, int changeTicks)
{
    PersistenceController persistence(folder + QStringLiteral("/CoreData/VendrelStore.sqlite"));
    CoreDataTorrentTaskRepository repository(persistence);
    QElapsedTimer setup;
    setup.start();
    auto prepared = bench::storeTasksWithResumeData(folder, taskCount, repository);
    if (!co_await prepared) {
        std::fprintf(stderr, "setup failed\n");
        co_return 1;
    }
    std::printf("setup: %d tasks (%d finished on disk) stored with resume data in %.1f s\n", taskCount,
        (taskCount + 1) / 2, setup.nsecsElapsed() / 1e9);

    std::vector<double> firstList, firstRefresh, stall, rss, tick, rest, changeTick, reconcile;
    std::vector<long long> rssAfterRounds, rssAfterTrims;
    std::vector<bench::MallocFigures> mallocAfterRounds;
    for (int round = 1; round <= rounds; ++round) {
        auto measured = measureRound(folder, repository, changeTicks);
        const std::optional<RoundFigures> figures = co_await measured;
        if (!figures) {
            std::fprintf(stderr, "round %d: the session did not start\n", round);
            co_return 1;
        }
        rssAfterRounds.push_back(rssAnonKiB());
        mallocAfterRounds.push_back(bench::mallocFigures());
        // What the round left once malloc returned the free memory it holds:
        // a leak shows here as growth, retention in malloc's arenas does not.
        malloc_trim(0);
        rssAfterTrims.push_back(rssAnonKiB());
        std::printf(
            "round %d: first list %.0f ms, first refresh done %.0f ms, worst stall %.1f ms, RssAnon %lld KiB, "
            "live tick CPU %.2f ms, at rest %.2f %% of a core, one-change tick CPU %.2f ms (%d ticks published), "
            "file check %.0f ms (%d listed, %d missing), RssAnon after the round %lld KiB\n",
            round, figures->firstListMs, figures->firstRefreshMs, figures->worstStallMs, qlonglong(figures->rssAnonKiB),
            figures->tickCpuMs, figures->restCpuPercent, figures->changeTickCpuMs, figures->changeTicksPublished,
            figures->reconcileMs, figures->listed, figures->missing, rssAfterRounds.back());
        firstList.push_back(figures->firstListMs);
        firstRefresh.push_back(figures->firstRefreshMs);
        stall.push_back(figures->worstStallMs);
        rss.push_back(double(figures->rssAnonKiB));
        tick.push_back(figures->tickCpuMs);
        rest.push_back(figures->restCpuPercent);
        changeTick.push_back(figures->changeTickCpuMs);
        reconcile.push_back(figures->reconcileMs);
    }
    std::printf("median of %d, %d tasks:\n", rounds, taskCount);
    std::printf(
        "time to the first list: %.0f ms (target <= 300 ms at 1,000 tasks, <= 2 s at 10,000)\n", median(firstList));
    std::printf("time to the end of the first refresh: %.0f ms\n", median(firstRefresh));
    std::printf("longest main-thread stall during start-up: %.1f ms (target <= 50 ms)\n", median(stall));
    std::printf("RssAnon after start-up: %.0f KiB (target <= 122880 KiB)\n", median(rss));
    std::printf(
        "live tick, main-thread CPU: %.2f ms (target <= 0.5 ms at 1,000 tasks, <= 5 ms at 10,000)\n", median(tick));
    std::printf("whole process at rest: %.2f %% of a core (target <= 0.5 %% at 1,000 tasks)\n", median(rest));
    std::printf("live tick with one task's status changed, main-thread CPU: %.2f ms (target <= 0.5 ms at 1,000 tasks, "
                "<= 5 ms at 10,000)\n",
        median(changeTick));
    std::printf("RssAnon after each round:");
    for (const long long kib : rssAfterRounds)
        std::printf(" %lld", kib);
    std::printf(" KiB\n");
    std::printf("RssAnon after each round once malloc returned its free memory:");
    for (const long long kib : rssAfterTrims)
        std::printf(" %lld", kib);
    std::vector<double> trimmed(rssAfterTrims.begin(), rssAfterTrims.end());
    const double middle = median(trimmed);
    double deviation = 0;
    for (const double kib : trimmed)
        deviation = std::max(deviation, std::abs(kib - middle) / middle);
    std::printf(" KiB, at most %.1f %% off their median (target: flat, +-5 %%)\n", 100.0 * deviation);
    // What RssAnon holds after a round: live allocations, and free memory
    // malloc keeps in its arenas instead of returning it to the system.
    std::printf("malloc after each round, in use / held free:");
    for (const bench::MallocFigures& figures : mallocAfterRounds)
        std::printf(" %lld/%lld", figures.inUseKiB, figures.heldFreeKiB);
    std::printf(" KiB\n");
    std::printf("file check of the finished half: %.0f ms (target <= 150 ms for 500)\n", median(reconcile));
    co_return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The application caps its malloc arenas before any thread starts; so does
    // this model of its process.
    vx::capMallocArenas();
    QCoreApplication app(argc, argv);
    QTemporaryDir scratch(bench::scratchTemplate(argc, argv, QStringLiteral("vx-store-startup")));
    if (!scratch.isValid())
        return 1;
    const int taskCount = argc > 2 ? std::max(2, atoi(argv[2])) : 1'000;
    const int rounds = argc > 3 ? std::max(1, atoi(argv[3])) : 5;
    // More one-change ticks make them the bulk of a profile.
    const int changeTicks = argc > 4 ? std::max(1, atoi(argv[4])) : ticksPerRound;
    bench::keepRunDataIn(scratch.path());
    qputenv("QT_LOGGING_RULES", "*.debug=false\n*.info=false");
    return bench::runOnEventLoop(app, [&] { return run(scratch.path(), taskCount, rounds, changeTicks); });
}
