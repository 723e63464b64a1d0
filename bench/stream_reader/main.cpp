// The playback byte-range reader over the real engine client and bridge.
//
//   stream_reader [scratch folder] [--pieces=200] [--size-mib=256] [--runs=3]
//
// 1. Pieces arriving one by one: a read waits at a piece the engine lacks; the
//    piece is then handed to libtorrent (add_piece: hash check, write, the
//    piece-finished alert), and the figure is the time from that hand-over to
//    the read's return. Once with the engine's finished-piece reports waking
//    the read, once with the 0.1 s poll alone, for comparison. Targets with
//    the reports: median < 20 ms, p95 < 50 ms.
// 2. A complete file (--size-mib) read from start to end through `read`, one
//    request, 256 KiB chunks: MB/s (target >= 200), the main thread's CPU time
//    per chunk and its event loop's longest stall (EventLoopWatch; target
//    < 1 ms per chunk).
//
// No peer is involved; run it in an empty network namespace all the same:
//   unshare -n sh -c 'ip link set lo up; exec build/bin/stream_reader'

#include "EngineBridge/LibtorrentWrapper.h"
#include "Features/Torrents/Infrastructure/Engine/LibtorrentEngineClient.h"
#include "Features/Torrents/Playback/TorrentPlaybackByteRangeReader.h"

#include "BenchSupport.h"
#include "LoopbackSwarm.h"
#include "Shared/Concurrency/CancellableSleep.h"
#include "StreamingBenchSupport.h"
#include "WrapperTestAccess.h"
#include "support/ForwardingEngineClient.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

using namespace vx;
using namespace vx::bench;
using Access = LibtorrentWrapperTestAccess;

// The engine without its finished-piece reports: reads learn of a piece at
// their next poll only.
class PollingOnlyEngine final : public test::ForwardingEngineClient {
public:
    using ForwardingEngineClient::ForwardingEngineClient;
    TorrentEngineSubscription subscribeToStreamingPiecesFinished(StreamingPiecesFinishedHandler) override { return {}; }
};

struct Opened {
    TorrentTaskID task;
    TorrentStreamFileDescriptor descriptor;
};

QCoro::Task<std::optional<Opened>> openFile(LibtorrentEngineClient& client, TorrentTaskID task, QString relativePath)
{
    auto resuming = client.resumeTorrent(task);
    co_await resuming;
    auto describing = client.streamFileDescriptor(task, relativePath);
    const auto descriptor = co_await describing;
    if (!descriptor)
        co_return std::nullopt;
    co_return Opened { task, *descriptor };
}

// Figure 1, one pass: the latency of every piece in ms.
QCoro::Task<std::vector<double>> pieceLatencies(TorrentEngineClient& engine, LibtorrentWrapper& wrapper, Opened opened,
    const test::MadeTorrent& torrent, int pieces)
{
    std::vector<double> latencies;
    TorrentPlaybackByteRangeReader reader(opened.descriptor, engine, opened.task);
    const std::string id = opened.task.rawValue.toStdString();
    const lt::torrent_handle handle = Access::handleOf(wrapper, id);
    const int pieceLength = torrent.info->piece_length();
    QFile payload(QString::fromStdString((torrent.payloadRoot / torrent.name).string()));
    if (!payload.open(QIODevice::ReadOnly))
        co_return latencies;
    for (int piece = 0; piece < pieces; ++piece) {
        const qint64 offset = qint64(piece) * pieceLength;
        auto beginning = reader.beginRequest(offset, pieceLength);
        const QUuid request = co_await beginning;
        auto reading = reader.read(request, offset, pieceLength);
        // Let the read settle into its wait before the piece comes.
        co_await sleepFor(20ms);
        payload.seek(offset);
        const QByteArray bytes = payload.read(pieceLength);
        const Clock::time_point handedOver = Clock::now();
        handle.add_piece(lt::piece_index_t { piece }, bytes.constData());
        const QByteArray read = co_await reading;
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - handedOver).count());
        if (read.isEmpty())
            break;
        auto ending = reader.endRequest(request, false);
        co_await ending;
    }
    auto ending = reader.endAllRequests();
    co_await ending;
    co_return latencies;
}

struct Throughput {
    double megabytesPerSecond = 0;
    double mainThreadCpuMsPerChunk = 0;
    double longestStallMs = 0;
    int chunks = 0;
};

// Figure 2, one pass over the whole file.
QCoro::Task<Throughput> readWholeFile(TorrentEngineClient& engine, Opened opened)
{
    Throughput result;
    TorrentPlaybackByteRangeReader reader(opened.descriptor, engine, opened.task);
    const qint64 size = opened.descriptor.size;
    EventLoopWatch watch;
    watch.start();
    const double cpuBefore = threadCpuMs();
    const Stopwatch stopwatch;
    auto beginning = reader.beginRequest(0, size);
    const QUuid request = co_await beginning;
    qint64 position = 0;
    while (position < size) {
        auto reading = reader.read(request, position, size - position);
        const QByteArray bytes = co_await reading;
        position += bytes.size();
        ++result.chunks;
    }
    auto ending = reader.endRequest(request, false);
    co_await ending;
    const double seconds = stopwatch.elapsedSeconds();
    const double cpu = threadCpuMs() - cpuBefore;
    watch.stop();
    result.megabytesPerSecond = double(size) / 1e6 / seconds;
    result.mainThreadCpuMsPerChunk = cpu / std::max(1, result.chunks);
    result.longestStallMs = watch.longestGapMs();
    co_return result;
}

QCoro::Task<int> run(Arguments args, QString scratch)
{
    const int pieces = intArgument(args, "pieces", 200);
    const int sizeMiB = intArgument(args, "size-mib", 256);
    const int runs = intArgument(args, "runs", 3);
    const fs::path work = scratch.toStdString();

    LibtorrentWrapper wrapper(LibtorrentSessionProfile::loopbackTesting());
    if (!bench::startOnMainQueue(wrapper)) {
        std::fprintf(stderr, "no session\n");
        co_return 1;
    }
    LibtorrentEngineClient client(wrapper);
    PollingOnlyEngine pollingOnly(client);

    // Figure 1: one fresh torrent per pass, nothing of it on disk.
    std::vector<double> woken, polled;
    for (int pass = 0; pass < runs * 2; ++pass) {
        const bool withReports = pass % 2 == 0;
        const auto torrent = test::makeTorrent(work,
            { .name = "pieces-" + std::to_string(pass),
                .files = { { "pieces-" + std::to_string(pass), std::int64_t(pieces) * 65536 } },
                .singleFile = true,
                .layout = test::TorrentLayout::v1,
                .pieceSize = 65536 });
        const auto id = wrapper.addTorrentFromFile(torrent.torrentFile.string(), (work / "empty").string());
        if (!id)
            co_return 1;
        auto opening
            = openFile(client, TorrentTaskID(QString::fromStdString(*id)), QString::fromStdString(torrent.name));
        const auto opened = co_await opening;
        if (!opened)
            co_return 1;
        TorrentEngineClient& engine = withReports ? static_cast<TorrentEngineClient&>(client) : pollingOnly;
        auto measuring = pieceLatencies(engine, wrapper, *opened, torrent, pieces);
        const auto latencies = co_await measuring;
        (withReports ? woken : polled).insert((withReports ? woken : polled).end(), latencies.begin(), latencies.end());
        wrapper.removeTorrent(*id, true);
    }
    std::printf("piece verified -> waiting read returns, with finished-piece reports: median %.2f ms, p95 %.2f ms, "
                "max %.2f ms (%zu pieces)\n",
        median(woken), percentile(woken, 0.95), spreadOf(woken).max, woken.size());
    std::printf("piece verified -> waiting read returns, 0.1 s poll only:           median %.2f ms, p95 %.2f ms, "
                "max %.2f ms (%zu pieces)\n",
        median(polled), percentile(polled, 0.95), spreadOf(polled).max, polled.size());

    // Figure 2: one complete file, read whole `runs` times.
    const bench::CompleteSingleFile whole = bench::addCompleteSingleFile(wrapper, work, "whole.bin", sizeMiB);
    if (!whole.id)
        co_return 1;
    auto opening = openFile(
        client, TorrentTaskID(QString::fromStdString(*whole.id)), QString::fromStdString(whole.torrent.name));
    const auto opened = co_await opening;
    if (!opened)
        co_return 1;
    std::vector<double> rates, cpuPerChunk, stalls;
    for (int pass = 0; pass < runs; ++pass) {
        auto reading = readWholeFile(client, *opened);
        const Throughput figures = co_await reading;
        rates.push_back(figures.megabytesPerSecond);
        cpuPerChunk.push_back(figures.mainThreadCpuMsPerChunk);
        stalls.push_back(figures.longestStallMs);
        std::printf("whole %d MiB file through read: %.0f MB/s, main thread %.3f ms CPU per chunk (%d chunks), "
                    "longest event-loop stall %.2f ms\n",
            sizeMiB, figures.megabytesPerSecond, figures.mainThreadCpuMsPerChunk, figures.chunks,
            figures.longestStallMs);
    }
    std::printf("whole file, median of %d: %.0f MB/s, %.3f ms main-thread CPU per chunk, %.2f ms longest stall\n", runs,
        median(rates), median(cpuPerChunk), median(stalls));
    wrapper.stopSession();
    co_return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir scratch(scratchTemplate(argc, argv, QStringLiteral("stream-reader")));
    if (!scratch.isValid())
        return 1;
    keepRunDataIn(scratch.path());
    const Arguments args = parseArguments(argc, argv);
    return runOnEventLoop(app, [&] { return run(args, scratch.path()); });
}
