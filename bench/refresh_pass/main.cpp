// Steady refresh passes as the task store runs them (nine live passes, then a
// maintenance pass), over 1,000 stored tasks with 64 KiB of resume data each
// and 1,000 small torrents held paused in a loopback session. Prints one line
// per figure: main-thread CPU per pass (CLOCK_THREAD_CPUTIME_ID) for each
// scope, the worst lateness of a 1 ms main-thread timer, and the growth of
// RssAnon over the measured passes.

#include "EngineBridge/LibtorrentWrapper.h"
#include "Features/Torrents/Application/UseCases/TorrentUseCaseContainer.h"
#include "Features/Torrents/Infrastructure/Analytics/TorrentAnalyticsAdapter.h"
#include "Features/Torrents/Infrastructure/Engine/LibtorrentEngineClient.h"
#include "Features/Torrents/Infrastructure/Files/LocalTorrentFileManager.h"
#include "Features/Torrents/Infrastructure/Persistence/CoreDataTorrentTaskRepository.h"
#include "Features/Torrents/Infrastructure/Persistence/UserDefaultsTorrentPreferencesRepository.h"
#include "Features/Torrents/Infrastructure/Statistics/TorrentStatisticsStore.h"
#include "Features/Torrents/Infrastructure/TaskLogs/TorrentTaskLogStore.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/Persistence/PersistenceController.h"

#include "BenchSupport.h"
#include "LoopbackSwarm.h"
#include "NoNotifications.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace vx;
using namespace std::chrono_literals;
using bench::NoNotifications;
using bench::percentile;
using bench::rssAnonKiB;
using bench::threadCpuMs;

namespace {

// 1,000 tasks with 64 KiB each put about 62.5 MiB of resume data in the store, so a pass that read
// it all back would show in both the CPU and the memory figures.
constexpr int taskCount = 1'000;
constexpr int resumeBytes = 64 * 1024;

// The folder is taken by value because this is a coroutine: its frame keeps its own copy across
// every suspension, whatever happens to the caller's string. The locals live in that frame too and
// are destroyed in reverse order, so what the container borrows has to be declared before it.
QCoro::Task<int> run(QString folder, int measuredPasses)
{
    namespace fs = std::filesystem;
    const fs::path work = QString(folder + QStringLiteral("/torrents")).toStdString();
    const QString save = folder + QStringLiteral("/downloads");
    QDir().mkpath(save);

    LibtorrentWrapper wrapper(LibtorrentSessionProfile::loopbackTesting());
    LibtorrentEngineClient engineClient(wrapper);
    TorrentEngineClient& engine = engineClient; // the callers' view, with its default arguments
    auto started = engine.startSession();
    if (!co_await started) {
        std::fprintf(stderr, "session did not start\n");
        co_return 1;
    }
    PersistenceController persistence(folder + QStringLiteral("/CoreData/VendrelStore.sqlite"));
    CoreDataTorrentTaskRepository repository(persistence);

    QElapsedTimer clock;
    clock.start();
    // One buffer serves every record; QByteArray shares its contents, so the loop does not
    // allocate 64 KiB per task on this side.
    const QByteArray resume(resumeBytes, 'r');
    for (int n = 0; n < taskCount; ++n) {
        // The name is part of what a torrent's info hash covers, so t0 to t999 give 1,000
        // different torrents even where the 16 KiB of content is alike.
        const auto torrent = vx::test::makeTorrent(
            work, { .name = "t" + std::to_string(n), .files = { { "t" + std::to_string(n), 16 * 1024 } }, .singleFile = true });
        auto add = engine.addTorrentFromFile(QString::fromStdString(torrent.torrentFile.string()), save);
        const auto added = co_await add;
        if (!added) {
            std::fprintf(stderr, "engine refused torrent %d\n", n);
            co_return 1;
        }
        TorrentTaskRecord record;
        // The id comes from the engine's answer rather than from the loop counter, so that the
        // stored task and the torrent in the session can be matched on each refresh.
        record.id = added->id;
        // The counter fills the last group as 12 decimal digits, so task 42 ends in 000000000042
        // and every guid is unique.
        record.guid = QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
        record.name = QString::fromStdString(torrent.name);
        record.source = TorrentTaskSource::torrentFile(QString::fromStdString(torrent.torrentFile.string()));
        record.savePath = save;
        // Dates lie in the past and about a second apart: task 0 is dated 1,000 seconds before now
        // and task 999 one second before, which gives the list a definite order.
        record.addedDate = QDateTime::currentDateTimeUtc().addSecs(n - taskCount);
        record.resumeData = resume;
        record.totalSize = 16 * 1024;
        TorrentTaskControlState control;
        control.id = record.id;
        control.pauseReason = TorrentPauseReason::Manual;
        if (!repository.upsert(record, control)) {
            std::fprintf(stderr, "store failed\n");
            co_return 1;
        }
    }
    std::printf("setup: %d torrents added and stored in %.1f s\n", taskCount, clock.nsecsElapsed() / 1e9);

    const auto defaults = std::make_shared<UserDefaults>(folder + QStringLiteral("/settings.ini"));
    // Wraps a local object in a shared_ptr whose deleter does nothing, because the container wants
    // shared ownership while the object stays owned by this frame. The pointer does not keep the
    // object alive, so the object must outlive the container.
    auto borrowed = [](auto& object) {
        using T = std::remove_reference_t<decltype(object)>;
        return std::shared_ptr<T>(&object, [](T*) {});
    };
    LocalTorrentFileManager fileManager;
    TorrentUseCaseContainer container({
        .engine = borrowed(engineClient),
        .repository = borrowed(repository),
        .preferences = std::make_shared<UserDefaultsTorrentPreferencesRepository>(defaults),
        .fileManager = borrowed(fileManager),
        .notifications = std::make_shared<NoNotifications>(),
        .analytics = std::make_shared<TorrentAnalyticsAdapter>(),
        .taskLogStore = std::make_shared<TorrentTaskLogStore>(std::nullopt),
        .statisticsStore = std::make_shared<TorrentStatisticsStore>(defaults, QStringLiteral("stats")),
        .playback = {},
    });
    RefreshTorrentStatusesUseCase& refresh = container.refresh();

    TorrentTaskViewStates published;
    int passNumber = 0;
    // One pass as the store's loop runs it: every tenth reloads the store.
    auto onePass = [&](double* cpuMs, bool* wasMaintenance) -> QCoro::Task<bool> {
        // The counter runs on through warm-up, measured and watched passes. Numbers 0 to 8 are
        // live, 9 is maintenance, 10 to 18 are live again, and so on.
        const bool maintenance = passNumber++ % 10 == 9;
        const double before = threadCpuMs();
        auto running = refresh.run(published,
            maintenance ? TorrentStatusRefreshScope::Maintenance : TorrentStatusRefreshScope::Live, true);
        // The clock counts this thread's CPU only, so time spent waiting on other threads is left
        // out. Whatever else the main thread's loop runs while the refresh is suspended is counted
        // in.
        TorrentStatusRefreshResult result = co_await running;
        *cpuMs = threadCpuMs() - before;
        *wasMaintenance = maintenance;
        // A pass that lists fewer or more tasks did different work, so its time would not be
        // comparable and the whole run is given up. The counter has already moved on, so the
        // number printed starts at 1.
        if (result.tasks.size() != taskCount) {
            std::fprintf(stderr, "pass %d listed %lld tasks\n", passNumber, qlonglong(result.tasks.size()));
            co_return false;
        }
        // Each pass is handed the list the one before it produced, as in a steady state. The move
        // comes after the CPU reading and the size check, which still needs the list.
        published = std::move(result.tasks);
        // Let the loop breathe between passes, as the 1 s tick does.
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        co_return true;
    };
    double cpu = 0;
    bool maintenance = false;
    // Thirty passes, 27 live and 3 maintenance, fill caches and let memory settle before anything
    // is kept. Being a multiple of ten, they also leave the counter at the start of a cycle.
    for (int pass = 0; pass < 30; ++pass) {
        // The lambda is itself a coroutine, and its captures live in the lambda object, not in the
        // task. Each task must therefore finish while onePass is still in scope, which awaiting it
        // right here ensures.
        auto warm = onePass(&cpu, &maintenance);
        if (!co_await warm)
            co_return 1;
    }

    // The machines are shared: an idle loop's lateness is the floor to read the
    // figures below against.
    // The worst lateness of a 1 ms timer on the main thread while it runs; late
    // by over 8 ms is a gap of over 9 ms.
    bench::EventLoopWatch lateness(bench::EventLoopWatch::interval + 8ms);
    lateness.start();
    co_await QCoro::sleepFor(std::chrono::seconds(2));
    lateness.stop();
    std::printf("idle event loop for comparison: worst lateness of a 1 ms timer %.2f ms, late by over 8 ms: %d times\n",
        lateness.worstLatenessMs(), lateness.gapsOver());

    // CPU and memory, without the timer's own wake-ups in the figures.
    std::vector<double> liveCpu, maintenanceCpu;
    // Read after the warm-up, so the growth printed at the end leaves out what the first passes
    // allocate once and keep.
    const qint64 rssBefore = rssAnonKiB();
    QElapsedTimer wall;
    wall.start();
    for (int pass = 0; pass < measuredPasses; ++pass) {
        auto measured = onePass(&cpu, &maintenance);
        if (!co_await measured)
            co_return 1;
        (maintenance ? maintenanceCpu : liveCpu).push_back(cpu);
    }
    // Wall time includes the 5 ms sleep after each pass, so 600 passes take at least 3 s however
    // fast the refresh is.
    const double wallSeconds = wall.nsecsElapsed() / 1e9;
    const qint64 rssAfter = rssAnonKiB();

    // Lateness while passes run.
    lateness.start();
    // Any 100 consecutive passes hold exactly ten maintenance passes, whatever number of measured
    // passes came before.
    for (int pass = 0; pass < 100; ++pass) {
        auto watched = onePass(&cpu, &maintenance);
        if (!co_await watched)
            co_return 1;
    }
    lateness.stop();

    std::printf("live pass, main-thread CPU: median %.2f ms, p95 %.2f ms, max %.2f ms over %zu passes (target < 2 ms)\n",
        percentile(liveCpu, 0.5), percentile(liveCpu, 0.95), percentile(liveCpu, 1.0), liveCpu.size());
    std::printf(
        "maintenance pass, main-thread CPU: median %.2f ms, p95 %.2f ms, max %.2f ms over %zu passes (target < 15 ms)\n",
        percentile(maintenanceCpu, 0.5), percentile(maintenanceCpu, 0.95), percentile(maintenanceCpu, 1.0),
        maintenanceCpu.size());
    std::printf("%d passes took %.1f s of wall time (5 ms pause after each)\n", measuredPasses, wallSeconds);
    std::printf("while 100 passes ran: worst lateness of a 1 ms main-thread timer %.2f ms, late by over 8 ms: %d times "
                "(target: none over 8 ms)\n",
        lateness.worstLatenessMs(), lateness.gapsOver());
    std::printf("RssAnon: %lld KiB before, %lld KiB after %d passes, growth %lld KiB (target < 2048 KiB)\n",
        qlonglong(rssBefore), qlonglong(rssAfter), measuredPasses, qlonglong(rssAfter - rssBefore));
    auto stopped = engine.stopSession();
    co_await stopped;
    co_return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir scratch(bench::scratchTemplate(argc, argv, QStringLiteral("vx-refresh-bench")));
    if (!scratch.isValid())
        return 1;
    // Fewer than ten passes could leave the maintenance figures with no sample, hence the lower
    // bound; text that is not a number reads as 0 and also becomes 10. The default of 600 gives
    // 540 live and 60 maintenance samples.
    const int passes = argc > 2 ? std::max(10, atoi(argv[2])) : 600;
    bench::keepRunDataIn(scratch.path());
    qputenv("QT_LOGGING_RULES", "*.info=false");
    return bench::runOnEventLoop(app, [&] { return run(scratch.path(), passes); });
}
