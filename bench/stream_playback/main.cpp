// Playback's serving paths over the real engine client and bridge.
//
//   stream_playback [scratch folder] [--size-mib=256] [--runs=3]
//
// Range server: a complete file (--size-mib) fetched whole by curl from the
// loopback range server, which reads it through the byte-range reader in
// 256 KiB chunks, one in flight. Figures per run: MB/s as curl sees it
// (target >= 200), the main thread's CPU time per chunk (target < 1 ms) and
// its event loop's longest stall (EventLoopWatch).
//
// No peer is involved; run it in an empty network namespace all the same:
//   unshare -n sh -c 'ip link set lo up; exec build/bin/stream_playback'

#include "EngineBridge/LibtorrentWrapper.h"
#include "Features/Torrents/Infrastructure/Engine/LibtorrentEngineClient.h"
#include "Features/Torrents/Playback/TorrentPlaybackByteRangeReader.h"
#include "Features/Torrents/Playback/TorrentPlaybackHTTPServer.h"

#include "BenchSupport.h"
#include "LoopbackSwarm.h"
#include "Shared/Concurrency/CancellableSleep.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using namespace vx;
using namespace vx::bench;

struct ServerRun {
    double megabytesPerSecond = 0;
    double mainThreadCpuMsPerChunk = 0;
    double longestStallMs = 0;
    bool complete = false;
};

// One whole fetch by curl; the loop keeps running the server meanwhile.
QCoro::Task<ServerRun> fetchWhole(TorrentPlaybackHTTPServer& server, qint64 size, qint64 chunkLength)
{
    ServerRun result;
    auto starting = server.start();
    const QUrl url = co_await starting;
    QProcess curl;
    EventLoopWatch watch;
    watch.start();
    const double cpuBefore = threadCpuMs();
    const Stopwatch stopwatch;
    curl.start(QStringLiteral("curl"),
        { "-s", "-o", "/dev/null", "-w", "%{size_download}", "--max-time", "600", url.toString() });
    while (curl.state() != QProcess::NotRunning)
        co_await sleepFor(2ms);
    const double seconds = stopwatch.elapsedSeconds();
    const double cpu = threadCpuMs() - cpuBefore;
    watch.stop();
    const QByteArray downloaded = curl.readAllStandardOutput().trimmed();
    result.complete = curl.exitCode() == 0 && downloaded.toLongLong() == size;
    if (!result.complete)
        std::fprintf(stderr, "curl: exit %d, %s bytes\n", curl.exitCode(), downloaded.constData());
    result.megabytesPerSecond = double(size) / 1e6 / seconds;
    result.mainThreadCpuMsPerChunk = cpu / double(std::max<qint64>(1, (size + chunkLength - 1) / chunkLength));
    result.longestStallMs = watch.longestGapMs();
    co_return result;
}

QCoro::Task<int> run(Arguments args, QString scratch)
{
    const int sizeMiB = intArgument(args, "size-mib", 256);
    const int runs = intArgument(args, "runs", 3);
    const fs::path work = scratch.toStdString();

    LibtorrentWrapper wrapper(LibtorrentSessionProfile::loopbackTesting());
    wrapper.setMainQueueExecutor([](std::function<void()> work) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
    });
    if (!wrapper.startSession()) {
        std::fprintf(stderr, "no session\n");
        co_return 1;
    }
    LibtorrentEngineClient client(wrapper);

    const auto big = test::makeTorrent(work,
        { .name = "whole.mkv",
            .files = { { "whole.mkv", std::int64_t(sizeMiB) << 20 } },
            .singleFile = true,
            .layout = test::TorrentLayout::v1,
            .pieceSize = 1 << 20 });
    const auto id = wrapper.addTorrentWithResumeData(
        test::resumeDataForCompletePayload(big, big.payloadRoot), big.payloadRoot.string(), big.nativeId);
    if (!id)
        co_return 1;
    const TorrentTaskID task(QString::fromStdString(*id));
    auto resuming = client.resumeTorrent(task);
    co_await resuming;
    auto describing = client.streamFileDescriptor(task, QString::fromStdString(big.name));
    const auto descriptor = co_await describing;
    if (!descriptor)
        co_return 1;

    auto reader = std::make_shared<TorrentPlaybackByteRangeReader>(*descriptor, client, task);
    TorrentPlaybackHTTPServer server(reader, *descriptor);
    std::vector<double> rates, cpuPerChunk, stalls;
    for (int pass = 0; pass < runs; ++pass) {
        auto fetching = fetchWhole(server, descriptor->size, reader->configuration().maximumReadLength);
        const ServerRun figures = co_await fetching;
        if (!figures.complete) {
            std::fprintf(stderr, "curl did not get the whole file (run %d)\n", pass + 1);
            co_return 1;
        }
        rates.push_back(figures.megabytesPerSecond);
        cpuPerChunk.push_back(figures.mainThreadCpuMsPerChunk);
        stalls.push_back(figures.longestStallMs);
        std::printf("whole %d MiB file through the range server to curl: %.0f MB/s, main thread %.3f ms CPU per "
                    "chunk, longest event-loop stall %.2f ms\n",
            sizeMiB, figures.megabytesPerSecond, figures.mainThreadCpuMsPerChunk, figures.longestStallMs);
    }
    std::printf("range server, median of %d: %.0f MB/s, %.3f ms main-thread CPU per chunk, %.2f ms longest stall\n",
        runs, median(rates), median(cpuPerChunk), median(stalls));
    auto stopping = server.stop();
    co_await stopping;
    wrapper.stopSession();
    co_return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir scratch(scratchTemplate(argc, argv, QStringLiteral("stream-playback")));
    if (!scratch.isValid())
        return 1;
    keepRunDataIn(scratch.path());
    const Arguments args = parseArguments(argc, argv);
    return runOnEventLoop(app, [&] { return run(args, scratch.path()); });
}
