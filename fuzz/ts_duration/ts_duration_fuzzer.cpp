// Any bytes through the transport-stream clock parsers, read as a whole file
// (head and tail as one window) and as a file split in two windows. Checks:
// - a detected layout is one of the three packet sizes and its eight sync
//   bytes are there;
// - clock samples sit on packet positions inside the window, in file order,
//   with 33-bit ticks, never on the null stream;
// - a duration is only ever given in (0, 24 h];
// - nothing reads outside the windows (AddressSanitizer).

#include "Features/Torrents/Playback/Parsers/TransportStreamClock.h"

#include <cstdio>
#include <cstdlib>

namespace Ts = vx::TorrentPlaybackTransportStreamDuration;

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "ts_duration fuzzer: %s\n", what);
        std::abort();
    }
}

void checkWindow(Ts::ByteWindow window, std::int64_t baseOffset)
{
    const auto layout = Ts::detectPacketLayout(window);
    if (!layout)
        return;
    const std::int64_t size = layout->packetSize;
    require(size == 188 || size == 192 || size == 204, "a packet size not tried");
    require(layout->firstSyncOffset >= 0 && layout->firstSyncOffset < size, "a first sync past one packet");
    for (int k = 0; k < Ts::syncBytesRequired; ++k) {
        const std::int64_t at = layout->firstSyncOffset + k * size;
        require(at < std::int64_t(window.size()) && window[std::size_t(at)] == Ts::syncByte, "a sync byte missing");
    }

    const auto samples = Ts::collectClockSamples(window, baseOffset, layout->packetSize, layout->firstSyncOffset);
    if (!samples)
        return;
    for (const auto& [pid, series] : *samples) {
        require(pid < 0x1FFF, "a sample on the null stream or past 13 bits");
        require(!series.empty(), "a stream without samples");
        std::int64_t previous = -1;
        for (const Ts::ClockSample& sample : series) {
            const std::int64_t inWindow = sample.offset - baseOffset;
            require(inWindow >= layout->firstSyncOffset && (inWindow - layout->firstSyncOffset) % size == 0,
                "a sample off the packet grid");
            require(inWindow + 188 <= std::int64_t(window.size()), "a sample from a packet past the window");
            require(sample.offset > previous, "samples out of file order");
            require(sample.ticks < Ts::clockWrap, "ticks past 33 bits");
            previous = sample.offset;
        }
        (void)Ts::isSteadyClockSeries(series);
    }
}

void checkDuration(const std::optional<double>& seconds)
{
    if (seconds)
        require(*seconds > 0 && *seconds <= Ts::longestDurationSeconds, "an implausible duration");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > std::size_t(Ts::headWindowBytes))
        return 0;
    const Ts::ByteWindow file(data, size);
    checkWindow(file, 0);

    // A small file: one window serves as head and tail.
    const auto fileSize = std::int64_t(size);
    checkDuration(Ts::duration(file, file, 0, fileSize));

    // The same bytes as a head and a tail apart, the tail starting on a
    // packet boundary of the head's layout when it has one.
    std::int64_t split = fileSize / 2;
    if (const auto layout = Ts::detectPacketLayout(file))
        split -= split % layout->packetSize;
    const Ts::ByteWindow head = file.first(std::size_t(split));
    const Ts::ByteWindow tail = file.subspan(std::size_t(split));
    checkWindow(tail, split);
    checkDuration(Ts::duration(head, tail, split, fileSize));
    return 0;
}
