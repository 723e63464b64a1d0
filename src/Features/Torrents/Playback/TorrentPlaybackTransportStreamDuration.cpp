#include "Features/Torrents/Playback/TorrentPlaybackTransportStreamDuration.h"

#include "Features/Torrents/Playback/TorrentPlaybackFailure.h"

#include <algorithm>
#include <cmath>

namespace vx::TorrentPlaybackTransportStreamDuration {

namespace {

    using Clock = std::chrono::steady_clock;

    ByteWindow bytesOf(const QByteArray& data)
    {
        return { reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size()) };
    }

    // now + timeout, saturating at the clock's end for time-outs too large
    // to add.
    Clock::time_point deadlineAfter(std::chrono::duration<double> timeout)
    {
        const Clock::time_point now = Clock::now();
        const std::chrono::duration<double> room = Clock::time_point::max() - now;
        if (timeout >= room)
            return Clock::time_point::max();
        return now + std::chrono::duration_cast<Clock::duration>(timeout);
    }

    void throwIfCancelled(const CancellationToken& cancellation)
    {
        if (cancellation.isCancelled())
            throw TorrentPlaybackCancelled();
    }

} // namespace

QCoro::Task<std::optional<double>> duration(TorrentPlaybackVerifiedRangeSource& source, qint64 fileSize,
    std::chrono::duration<double> timeout, CancellationToken cancellation)
{
    // 1. Nothing to read, or no time to read it in.
    if (fileSize <= 0 || !std::isfinite(timeout.count()) || timeout.count() <= 0)
        co_return std::nullopt;

    // 2. One deadline for both windows.
    const Clock::time_point deadline = deadlineAfter(timeout);

    // 3-6. The head alone decides whether the file is worth its tail.
    // (Ranges are named locals: g++ 12 destroys braced temporaries inside a
    // co_await twice.)
    const TorrentStreamByteRange headRange { 0, std::min<qint64>(fileSize, headWindowBytes) };
    const QByteArray head = co_await source.readVerifiedRange(headRange, deadline, cancellation);
    const auto layout = detectPacketLayout(bytesOf(head));
    if (!layout)
        co_return std::nullopt;
    const auto headSamples = collectClockSamples(bytesOf(head), 0, layout->packetSize, layout->firstSyncOffset);
    if (!headSamples || headSamples->size() != 1 || !isSteadyClockSeries(headSamples->begin()->second))
        co_return std::nullopt;

    // 7. The tail, when it lies apart from the head.
    const qint64 tailStart = tailWindowStart(fileSize, layout->packetSize);
    if (tailStart > 0) {
        const TorrentStreamByteRange tailRange { tailStart, fileSize };
        const QByteArray tail = co_await source.readVerifiedRange(tailRange, deadline, cancellation);
        throwIfCancelled(cancellation);
        co_return duration(bytesOf(head), bytesOf(tail), tailStart, fileSize);
    }

    // 8. A small file: the head is the tail too.
    throwIfCancelled(cancellation);
    co_return duration(bytesOf(head), bytesOf(head), 0, fileSize);
}

} // namespace vx::TorrentPlaybackTransportStreamDuration
