/*
 * Works out how long a transport stream plays from the clock references near its two ends.
 * `duration` finds the packet layout of each window, collects clock samples by packet identifier,
 * demands a single steady stream common to both, and takes the forward distance from the first
 * head sample to the last tail sample. A broken rule at any stage ends the calculation with an
 * absent result. The functions keep no state between calls.
 */
#include "Features/Torrents/Playback/Parsers/TransportStreamClock.h"

#include <set>

namespace vx::TorrentPlaybackTransportStreamDuration {

namespace {

    constexpr std::uint16_t nullPacketID = 0x1FFF;

    // Forward distance modulo 2^33: the unsigned subtraction may wrap, and the mask keeps the low
    // 33 bits. From 2^33 - 100 to 50 gives 150, while one tick backwards gives 2^33 - 1, far above
    // the largest step a steady series allows.
    std::uint64_t clockStep(std::uint64_t from, std::uint64_t to)
    {
        return (to - from) & (clockWrap - 1);
    }

    // The one stream of a window that carries the clock, when there is exactly one.
    const std::vector<ClockSample>* onlySeries(const ClockSamples& samples)
    {
        // The pointer refers into `samples`, which must outlive its use.
        return samples.size() == 1 ? &samples.begin()->second : nullptr;
    }

} // namespace

std::optional<PacketLayout> detectPacketLayout(ByteWindow window)
{
    const auto length = std::int64_t(window.size());
    for (const int size : packetSizes) {
        // The distance from the first to the eighth sync byte, 7 x 188 = 1316 for the smallest
        // size, so a window under 1317 bytes has no layout.
        const std::int64_t lastSyncDistance = std::int64_t(syncBytesRequired - 1) * size;
        for (std::int64_t start = 0; start < std::min<std::int64_t>(length, size); ++start) {
            if (start + lastSyncDistance >= length)
                break;
            bool aligned = true;
            for (int k = 0; k < syncBytesRequired && aligned; ++k)
                aligned = window[std::size_t(start + std::int64_t(k) * size)] == syncByte;
            if (aligned)
                return PacketLayout { size, start };
        }
    }
    return std::nullopt;
}

std::optional<ClockSamples> collectClockSamples(
    ByteWindow window, std::int64_t baseOffset, int packetSize, std::int64_t startOffset)
{
    if (packetSize < transportPacketBytes || startOffset < 0)
        return std::nullopt;
    const auto length = std::int64_t(window.size());
    ClockSamples samples;
    std::set<std::uint16_t> discontinuous;
    // Only 188 bytes must remain, not `packetSize`: a final 192-byte packet has just 188 left
    // after its prefix.
    for (std::int64_t i = startOffset; length - i >= transportPacketBytes; i += packetSize) {
        const std::uint8_t* packet = window.data() + i;
        if (packet[0] != syncByte)
            return std::nullopt;
        const bool transportError = packet[1] & 0x80;
        const auto pid = std::uint16_t(((packet[1] & 0x1F) << 8) | packet[2]);
        const bool hasAdaptationField = packet[3] & 0x20;
        // Skipped before the adaptation length is looked at, so a bad length in a packet flagged
        // as damaged does not discard the window.
        if (transportError || pid == nullPacketID || !hasAdaptationField)
            continue;
        const int adaptationLength = packet[4];
        if (adaptationLength > largestAdaptationFieldLength)
            return std::nullopt;
        // With length 0 there is no flags byte; byte 5 already belongs to the payload.
        if (adaptationLength == 0)
            continue;
        const std::uint8_t flags = packet[5];
        if (flags & 0x80)
            discontinuous.insert(pid);
        // Seven bytes are the flags byte and the six clock bytes after it.
        if (adaptationLength >= 7 && (flags & 0x10)) {
            const int extension = ((packet[10] & 0x01) << 8) | packet[11];
            if (extension > largestClockExtension)
                return std::nullopt;
            // Four whole bytes and the top bit of the fifth make 33 bits: 00 00 00 01 80 gives 3.
            // The extension is checked but not kept.
            const std::uint64_t base = (std::uint64_t(packet[6]) << 25) | (std::uint64_t(packet[7]) << 17)
                | (std::uint64_t(packet[8]) << 9) | (std::uint64_t(packet[9]) << 1) | (packet[10] >> 7);
            samples[pid].push_back(ClockSample { baseOffset + i, base });
        }
    }
    // Erased only now, because a discontinuity also spoils the samples collected before and after
    // it.
    for (const std::uint16_t pid : discontinuous)
        samples.erase(pid);
    return samples;
}

bool isSteadyClockSeries(std::span<const ClockSample> series)
{
    if (series.size() < smallestSteadySeries)
        return false;
    std::uint64_t total = 0;
    for (std::size_t k = 1; k < series.size(); ++k) {
        const std::uint64_t step = clockStep(series[k - 1].ticks, series[k].ticks);
        if (step > largestClockStep)
            return false;
        total += step;
    }
    // Equal neighbours are allowed, but a clock that stands still throughout is not.
    return total > 0;
}

std::int64_t tailWindowStart(std::int64_t fileSize, int packetSize)
{
    if (fileSize <= tailWindowBytes || packetSize <= 0)
        return 0;
    // For 1000000 bytes and 188-byte packets, 475712 rounds down to 475640. The tail then has
    // 524360 bytes, which is why `largestTailBytes` exceeds the window by up to one packet.
    return (fileSize - tailWindowBytes) / packetSize * packetSize;
}

std::optional<double> duration(ByteWindow head, ByteWindow tail, std::int64_t tailOffset, std::int64_t fileSize)
{
    // 1. Windows where the probe reads them: the head from the start, the
    // tail up to the end of the file.
    const auto headLength = std::int64_t(head.size());
    const auto tailLength = std::int64_t(tail.size());
    if (headLength > headWindowBytes || fileSize < 1 || tailLength > largestTailBytes || tailOffset < 0
        || tailOffset > fileSize || headLength > fileSize || tailLength != fileSize - tailOffset)
        return std::nullopt;

    // 2. One packet size at both ends.
    const auto headLayout = detectPacketLayout(head);
    const auto tailLayout = detectPacketLayout(tail);
    if (!headLayout || !tailLayout || headLayout->packetSize != tailLayout->packetSize)
        return std::nullopt;

    // 3. Samples of both windows.
    const int packetSize = headLayout->packetSize;
    const auto headSamples = collectClockSamples(head, 0, packetSize, headLayout->firstSyncOffset);
    const auto tailSamples = collectClockSamples(tail, tailOffset, packetSize, tailLayout->firstSyncOffset);
    if (!headSamples || !tailSamples)
        return std::nullopt;

    // 4. One clock stream, the same at both ends.
    const auto* headSeries = onlySeries(*headSamples);
    const auto* tailSeries = onlySeries(*tailSamples);
    // A series that is present proves its map has one entry, so `begin()` may be read only after
    // the null tests.
    if (!headSeries || !tailSeries || headSamples->begin()->first != tailSamples->begin()->first)
        return std::nullopt;

    // 5. The head's first sample lies before the tail's last.
    if (headSeries->empty() || tailSeries->empty() || headSeries->front().offset >= tailSeries->back().offset)
        return std::nullopt;

    // 6. Steady at both ends.
    if (!isSteadyClockSeries(*headSeries) || !isSteadyClockSeries(*tailSeries))
        return std::nullopt;

    // 7, 8. The distance modulo the clock wrap, when plausible.
    const double seconds = double(clockStep(headSeries->front().ticks, tailSeries->back().ticks)) / clockTicksPerSecond;
    // The clock wraps after about 95443 s, so a tail slightly behind the head appears as nearly
    // that long and fails the 24 h limit.
    if (seconds <= 0 || seconds > longestDurationSeconds)
        return std::nullopt;
    return seconds;
}

} // namespace vx::TorrentPlaybackTransportStreamDuration
