#pragma once

// The clock of an MPEG transport stream (program clock references, PCR) at the
// two ends of a file, and the duration between them. Pure functions over byte
// windows, std only: the duration probe feeds them verified bytes, the fuzzer
// anything. Nothing here reads past a window or fails: whatever does not fit
// the rules gives an absent result.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace vx::TorrentPlaybackTransportStreamDuration {

using ByteWindow = std::span<const std::uint8_t>;

// One clock reference: where its packet starts in the file and its 33-bit
// base in 1/90000 s.
struct ClockSample {
    std::int64_t offset = 0;
    std::uint64_t ticks = 0;
    friend bool operator==(const ClockSample&, const ClockSample&) = default;
};

// The samples of a window by packet identifier (13 bits), each in file order.
using ClockSamples = std::map<std::uint16_t, std::vector<ClockSample>>;

// Packet size (188, 192 or 204) and the window offset of the first sync byte.
// A 192-byte stream puts a 4-byte prefix before each packet, so its first
// sync byte usually sits at 4.
struct PacketLayout {
    int packetSize = 0;
    std::int64_t firstSyncOffset = 0;
    friend bool operator==(const PacketLayout&, const PacketLayout&) = default;
};

// The first bytes read for the head, and the largest head accepted.
inline constexpr std::int64_t headWindowBytes = 524288;
// The tail reaches back this far from the end, its start rounded down to a
// whole number of packets.
inline constexpr std::int64_t tailWindowBytes = 524288;
inline constexpr std::int64_t largestTailBytes = tailWindowBytes + 204;
inline constexpr int packetSizes[] = { 188, 192, 204 };
inline constexpr std::uint8_t syncByte = 0x47;
inline constexpr int syncBytesRequired = 8;
inline constexpr int transportPacketBytes = 188;
inline constexpr int largestAdaptationFieldLength = 183;
inline constexpr int largestClockExtension = 299;
inline constexpr double clockTicksPerSecond = 90000.0;
inline constexpr std::uint64_t clockWrap = std::uint64_t(1) << 33;
inline constexpr std::uint64_t largestClockStep = 900000;
inline constexpr std::size_t smallestSteadySeries = 3;
inline constexpr double longestDurationSeconds = 86400.0;

// The first packet size, then the first start below it, at which eight sync
// bytes stand one packet apart; absent when none does.
std::optional<PacketLayout> detectPacketLayout(ByteWindow window);

// The clock samples of every packet from `startOffset` on while 188 bytes
// remain, offsets counted from `baseOffset` (the window's place in the file).
// Streams that flag a discontinuity are left out. Absent when the window is
// damaged: a missing sync byte at a packet position, an adaptation field
// longer than 183 bytes, a clock extension above 299, a packet size below
// 188 or a negative start.
std::optional<ClockSamples> collectClockSamples(
    ByteWindow window, std::int64_t baseOffset, int packetSize, std::int64_t startOffset);

// At least three samples whose steps (modulo 2^33) are each at most 10 s and
// add up to more than nothing.
bool isSteadyClockSeries(std::span<const ClockSample> series);

// Where the tail window of a file starts for a packet size: the file size less
// 512 KiB rounded down to whole packets (0 for a smaller file).
std::int64_t tailWindowStart(std::int64_t fileSize, int packetSize);

// Seconds from the head's first clock sample to the tail's last, given the
// head (from offset 0), the tail (from `tailOffset` to the end of the file)
// and the file size. Both windows must show the same packet size and one and
// the same clock stream, steady at both ends; one wrap of the 33-bit clock in
// between is harmless. Absent otherwise, or when the result is not in (0, 24 h].
std::optional<double> duration(ByteWindow head, ByteWindow tail, std::int64_t tailOffset, std::int64_t fileSize);

} // namespace vx::TorrentPlaybackTransportStreamDuration
