#pragma once

// One Matroska index analysis over verified bytes: the walk from the EBML
// header through the SeekHeads, Info, Tracks and Cues to the Clusters the cue
// points name, mapping every failure to a status. It answers which time
// ranges the verified bytes make playable and, while the index is still
// incomplete, which byte ranges to fetch. Std only; the analyzer runs it on
// its queue over the file, tests and the fuzzer over memory.

#include "Features/Torrents/Playback/Parsers/MatroskaIndexElements.h"

namespace vx::TorrentPlaybackMatroskaIndex {

enum class IndexStatus {
    analyzed, // final for the bytes given; playable ranges, possibly none
    needsIndexBytes, // the needed ranges must be verified first
    unavailable, // the file cannot be read, or the analysis was cancelled
    unsupported, // not a Matroska or WebM file this analysis can use
};
const char* toString(IndexStatus status);

struct TimeRange {
    double start = 0;
    double end = 0;
    friend bool operator==(const TimeRange&, const TimeRange&) = default;
};

// Only `analyzed` carries playable ranges, only `needsIndexBytes` needed ones.
struct IndexResult {
    IndexStatus status = IndexStatus::analyzed;
    std::vector<TimeRange> playableRanges;
    std::vector<ByteRange> neededRanges;
};

struct ClusterAnchor {
    std::int64_t randomAccessOffset = 0; // the Cluster's start
    std::int64_t boundaryOffset = 0; // bytes to verify before decoding there
    std::uint64_t absoluteTimestamp = 0; // in timestamp-scale units
    friend bool operator==(const ClusterAnchor&, const ClusterAnchor&) = default;
};

inline constexpr std::size_t largestNeededRangeCount = 8;
inline constexpr std::int64_t neededBytesBudget = 4194304;
inline constexpr std::size_t largestPlayableRangeCount = 50000;
inline constexpr std::int64_t largestAnchoredClusterSize = 536870912;
inline constexpr int largestClusterChildWalk = 100000;
inline constexpr double longestMediaSeconds = 3155760000.0;

// Opens the bytes of one analysis; none when they cannot be opened.
using ByteSourceOpener = std::function<std::unique_ptr<ByteSource>()>;

// The walk over a snapshot already made (`makeVerifiedSnapshot`).
IndexResult analyzeIndex(const ByteSourceOpener& open, std::int64_t fileSize, const VerifiedSnapshot& snapshot,
    std::stop_token cancellation = {});
// The same from the caller's verified ranges: `unsupported` without a snapshot.
IndexResult analyzeIndex(const ByteSourceOpener& open, std::int64_t fileSize, std::span<const ByteRange> verifiedRanges,
    std::stop_token cancellation = {});

// The needed-ranges result over candidate ranges: at most 8, at most 4 MiB,
// none already verified whole; `unsupported` when nothing can be asked for.
IndexResult needsBytesResult(
    std::vector<ByteRange> candidates, const VerifiedSnapshot& snapshot, std::int64_t fileSize);

// The anchor of one cue record, or none when it cannot be confirmed from
// proven Clusters and verified bytes. Never throws.
std::optional<ClusterAnchor> resolveClusterAnchor(VerifiedReader& reader, const SegmentLocation& segment,
    const ProvenSegmentChildren& proven, const CueRecord& record, std::uint64_t videoTrack);

// Playable ranges between neighbouring anchored records whose bytes are
// verified without a gap; `anchors` runs parallel to `records`.
std::vector<TimeRange> playableTimeRanges(const std::vector<CueRecord>& records,
    const std::vector<std::optional<ClusterAnchor>>& anchors, std::uint64_t timestampScaleNanoseconds,
    const VerifiedSnapshot& snapshot);

// Finite, non-negative, non-empty ranges, sorted, the first 50000, merged
// where they overlap or touch.
std::vector<TimeRange> normalizePlayableRanges(std::vector<TimeRange> ranges);

// `timestamp` + `relative`, none below 0 or past 2^64 − 1.
std::optional<std::uint64_t> addRelativeTimecode(std::uint64_t timestamp, std::int16_t relative);

} // namespace vx::TorrentPlaybackMatroskaIndex
