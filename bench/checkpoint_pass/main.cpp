/*
 * Measures what a resume-data checkpoint over 1,000 seeding torrents costs in wall time,
 * main-thread CPU and event-loop stalls. One coroutine, driven by the event loop, starts a
 * loopback session, makes, adds and stores the torrents, waits for them to seed and reduces their
 * statuses to a list of view states. The checkpoint then runs over that unchanged list, first in
 * explicit and afterwards in periodic mode. It talks to the engine through a forwarding client
 * whose request counters are reset before a pass and read after it.
 */
#include "Features/Torrents/Application/UseCases/SaveTorrentResumeDataUseCase.h"
#include "Features/Torrents/Infrastructure/Engine/LibtorrentEngineClient.h"
#include "Features/Torrents/Infrastructure/Persistence/CoreDataTorrentTaskRepository.h"
#include "Features/Torrents/Infrastructure/Statistics/TorrentStatisticsStore.h"
#include "Features/Torrents/Model/TorrentStateReducer.h"
#include "Features/Torrents/Model/TorrentTaskPresentationOverlay.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/Persistence/PersistenceController.h"

#include "EngineBridge/LibtorrentWrapper.h"

#include "BenchSupport.h"
#include "ControlForwardingEngineClient.h"
#include "LoopbackSwarm.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace vx;
using namespace std::chrono_literals;
using bench::median;
using bench::threadCpuMs;

namespace {

// With one 32 KiB file in each torrent, the payloads together take 32,768,000 bytes, about 31 MiB,
// in the scratch folder.
constexpr int torrentCount = 1'000;
constexpr std::int64_t payloadBytes = 32 * 1024;

// Returns the process exit code: 1 when the session, an add or a store fails, otherwise 0, even if
// a printed target is missed. The folder is taken by value because the coroutine's frame must own
// it across suspensions; a reference could dangle after the first co_await.
QCoro::Task<int> run(QString folder)
{
    const std::filesystem::path work = QString(folder + QStringLiteral("/torrents")).toStdString();
    std::filesystem::create_directories(work);
    LibtorrentWrapper wrapper(LibtorrentSessionProfile::loopbackTesting());
    LibtorrentEngineClient client(wrapper);
    test::ControlForwardingEngineClient engine(client);
    if (!co_await engine.startSession()) {
        std::fprintf(stderr, "session did not start\n");
        co_return 1;
    }
    PersistenceController persistence(folder + QStringLiteral("/CoreData/VendrelStore.sqlite"));
    CoreDataTorrentTaskRepository repository(persistence);
    auto defaults = std::make_shared<UserDefaults>(folder + QStringLiteral("/settings.ini"));
    TorrentStatisticsStore statistics(defaults, QStringLiteral("torrentLifetimeStatistics"));
    SaveTorrentResumeDataUseCase checkpoint(engine, repository, statistics);

    QElapsedTimer clock;
    clock.start();
    const QDateTime added = QDateTime::currentDateTimeUtc();
    QList<TorrentTaskRecord> records;
    for (int n = 0; n < torrentCount; ++n) {
        const std::string name = "bench-" + std::to_string(n);
        const test::MadeTorrent torrent
            = test::makeTorrent(work, { .name = name, .files = { { "payload.bin", payloadBytes } } });
        const QString save = QString::fromStdString(torrent.payloadRoot.string());
        const auto result = co_await engine.addTorrentFromFile(
            QString::fromStdString(torrent.torrentFile.string()), save, std::nullopt, std::nullopt);
        if (!result) {
            std::fprintf(stderr, "add %d failed\n", n);
            co_return 1;
        }
        co_await engine.resumeTorrent(result->id);
        TorrentTaskRecord record;
        record.id = result->id;
        // The index, zero-padded to 12 decimal digits, fills the last group, so 42 gives
        // 00000000-0000-4000-8000-000000000042. That keeps the guids unique within the run.
        record.guid = QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
        record.name = QString::fromStdString(name);
        record.source = TorrentTaskSource::torrentFile(QString::fromStdString(torrent.torrentFile.string()));
        record.savePath = save;
        // Spreads the dates one millisecond apart from a shared base, so no two records tie and
        // the last is 999 ms after the first.
        record.addedDate = added.addMSecs(n);
        record.totalSize = payloadBytes;
        TorrentTaskControlState control;
        control.id = record.id;
        if (!repository.upsert(record, control)) {
            std::fprintf(stderr, "store failed\n");
            co_return 1;
        }
        records << record;
    }
    std::printf("setup: %d torrents made, added and stored in %.1f s\n", torrentCount, clock.nsecsElapsed() / 1e9);

    // Wait until every torrent has checked its payload and seeds.
    QList<TorrentEngineStatus> statuses;
    // Sleeps at most 600 times 100 ms, so about a minute plus the time of the status calls.
    // Running out is not an error: the last statuses are used as they are, and the count printed
    // below shows how many torrents got there.
    for (int attempt = 0; attempt < 600; ++attempt) {
        statuses = co_await engine.statuses();
        const auto seeding = std::count_if(statuses.cbegin(), statuses.cend(),
            [](const TorrentEngineStatus& s) { return s.isFinished && s.isSeeding && !s.isPaused; });
        if (seeding == torrentCount)
            break;
        co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    }
    // Joins statuses to records by id without scanning the list for each record. A record that has
    // no status gets a default-constructed one from value().
    QHash<TorrentTaskID, TorrentEngineStatus> byID;
    for (const TorrentEngineStatus& status : statuses)
        byID.insert(status.id, status);
    QList<TorrentTaskViewState> tasks;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const TorrentTaskRecord& record : records) {
        TorrentTaskControlState control;
        control.id = record.id;
        tasks << TorrentStateReducer::reduce(
            record, control, byID.value(record.id), std::nullopt, TorrentTaskPresentationOverlay::empty(), now);
    }
    // Counts by the reduced state, which is what the checkpoint is given, and not by the engine's
    // flags. A figure below 1,000 means the results cover fewer seeding torrents than their
    // headings say.
    const auto seedingTasks = std::count_if(
        tasks.cbegin(), tasks.cend(), [](const TorrentTaskViewState& t) { return t.state == TorrentState::Seeding; });
    std::printf("tasks shown seeding: %lld of %d (after %.1f s)\n", static_cast<long long>(seedingTasks), torrentCount,
        clock.nsecsElapsed() / 1e9);

    // The longest the main thread's event loop went without running a 1 ms timer.
    bench::EventLoopWatch stalls(8ms);
    // Two seconds of sleeping give the stall figures a baseline: gaps seen here come from the
    // machine and the timer, not from a checkpoint.
    stalls.start();
    co_await QCoro::sleepFor(std::chrono::seconds(2));
    stalls.stop();
    std::printf("idle event loop for comparison: longest stretch %.2f ms, %d over 8 ms\n", stalls.longestGapMs(),
        stalls.gapsOver());

    std::vector<double> explicitWall, explicitLongest, explicitCPU;
    for (int round = 0; round < 5; ++round) {
        engine.resumeDataRequests = 0;
        engine.maxResumeDataInFlight = 0;
        stalls.start();
        clock.restart();
        // The difference covers whatever this thread runs until the checkpoint completes,
        // including other event-loop work while the coroutine is suspended. Work on other threads
        // shows in the wall time only.
        const double cpuBefore = threadCpuMs();
        co_await checkpoint.run(tasks, SaveTorrentResumeDataUseCase::Mode::Explicit);
        explicitCPU.push_back(threadCpuMs() - cpuBefore);
        explicitWall.push_back(clock.nsecsElapsed() / 1e6);
        stalls.stop();
        explicitLongest.push_back(stalls.longestGapMs());
        std::printf(
            "explicit checkpoint %d: %.0f ms wall, %.1f ms main-thread CPU, longest main-thread stretch %.2f ms "
            "(%d over 8 ms), %d requests, at most %d in flight\n",
            round + 1, explicitWall.back(), explicitCPU.back(), explicitLongest.back(), stalls.gapsOver(),
            engine.resumeDataRequests, engine.maxResumeDataInFlight);
        // The pause lies outside the measured span and lets leftover work drain before the next
        // pass.
        co_await QCoro::sleepFor(std::chrono::seconds(2));
    }
    std::printf(
        "explicit checkpoint of %d seeding torrents, 5 runs: median %.0f ms wall, worst %.0f ms (target < 5000 ms); "
        "longest main-thread stretch median %.2f ms, worst %.2f ms (target <= 8 ms)\n",
        torrentCount, median(explicitWall), *std::max_element(explicitWall.begin(), explicitWall.end()),
        median(explicitLongest), *std::max_element(explicitLongest.begin(), explicitLongest.end()));

    std::vector<double> periodicCPU, periodicWall;
    int periodicRequests = 0;
    // No stall watch runs here, so its timer adds nothing to the CPU figure. Requests are summed
    // over the seven passes, so a single one in any pass makes the total miss its target of 0.
    for (int round = 0; round < 7; ++round) {
        engine.resumeDataRequests = 0;
        clock.restart();
        const double cpuBefore = threadCpuMs();
        co_await checkpoint.run(tasks, SaveTorrentResumeDataUseCase::Mode::Periodic);
        periodicCPU.push_back(threadCpuMs() - cpuBefore);
        periodicWall.push_back(clock.nsecsElapsed() / 1e6);
        periodicRequests += engine.resumeDataRequests;
        co_await QCoro::sleepFor(std::chrono::milliseconds(500));
    }
    std::printf("periodic checkpoint with current totals: %d engine requests in 7 runs (target 0), median %.1f ms "
                "main-thread CPU (target < 20 ms), median %.1f ms wall\n",
        periodicRequests, median(periodicCPU), median(periodicWall));

    co_await engine.stopSession();
    co_return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir scratch(bench::scratchTemplate(argc, argv, QStringLiteral("vx-checkpoint-bench")));
    if (!scratch.isValid())
        return 1;
    bench::keepRunDataIn(scratch.path());
    qputenv("QT_LOGGING_RULES", "*.debug=false\n*.info=false");
    // The lambda only hands over the task that run returns. Since run owns its copy of the path,
    // the task does not depend on the lambda's reference capture.
    return bench::runOnEventLoop(app, [&] { return run(scratch.path()); });
}
