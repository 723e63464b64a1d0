#pragma once

// The index elements a Matroska index analysis needs once it knows where they
// lie: Info (the time scale), Tracks (the one enabled video track), Cues (the
// cue points of that track), and the heads of blocks inside a Cluster, which
// confirm that a cue point names a keyframe. Each parser opens its element
// with the common rules (whole element verified, else MissingVerifiedBytes)
// and throws `Failure` values on broken or over-limit input.

#include "Features/Torrents/Playback/Parsers/MatroskaSegmentLayout.h"

namespace vx::TorrentPlaybackMatroskaIndex {

namespace ElementID {
    inline constexpr std::uint64_t timestampScale = 0x2AD7B1;
    inline constexpr std::uint64_t trackEntry = 0xAE;
    inline constexpr std::uint64_t trackNumber = 0xD7;
    inline constexpr std::uint64_t trackType = 0x83;
    inline constexpr std::uint64_t flagEnabled = 0xB9;
    inline constexpr std::uint64_t flagDefault = 0x88;
    inline constexpr std::uint64_t cuePoint = 0xBB;
    inline constexpr std::uint64_t cueTime = 0xB3;
    inline constexpr std::uint64_t cueTrackPositions = 0xB7;
    inline constexpr std::uint64_t cueTrack = 0xF7;
    inline constexpr std::uint64_t cueClusterPosition = 0xF1;
    inline constexpr std::uint64_t cueRelativePosition = 0xF0;
    inline constexpr std::uint64_t cueBlockNumber = 0x5378;
    inline constexpr std::uint64_t cueCodecState = 0xEA;
    inline constexpr std::uint64_t timestamp = 0xE7;
    inline constexpr std::uint64_t blockGroup = 0xA0;
    inline constexpr std::uint64_t block = 0xA1;
    inline constexpr std::uint64_t referenceBlock = 0xFB;
    inline constexpr std::uint64_t simpleBlock = 0xA3;
} // namespace ElementID

inline constexpr std::int64_t largestInfoSize = 1048576;
inline constexpr int largestInfoChildCount = 4096;
inline constexpr std::int64_t largestTracksSize = 16777216;
inline constexpr int largestTracksChildCount = 8192;
inline constexpr int largestTrackCount = 256;
inline constexpr int largestTrackEntryChildCount = 4096;
inline constexpr std::int64_t largestCuesSize = 134217728;
inline constexpr int largestCuePointCount = 50000;
inline constexpr int largestCueTrackPositionsCount = 100000;
inline constexpr int largestCuePointChildCount = 1024;
inline constexpr int largestCueTrackPositionsChildCount = 256;
inline constexpr std::uint64_t largestCueBlockNumber = 100000;
inline constexpr int largestBlockGroupChildCount = 4096;
inline constexpr std::uint64_t defaultTimestampScale = 1000000;
inline constexpr std::uint64_t videoTrackType = 1;

struct ParsedInfo {
    ByteRange elementRange;
    std::uint64_t timestampScaleNanoseconds = defaultTimestampScale; // never 0
};

struct Track {
    std::uint64_t number = 0;
    std::uint64_t type = 0;
    bool enabled = true;
    bool isDefault = true;
};

struct ParsedTracks {
    ByteRange elementRange;
    std::optional<std::uint64_t> selectedVideoTrack;
};

struct CueTrackPosition {
    std::uint64_t track = 0;
    std::uint64_t clusterPosition = 0;
    std::optional<std::uint64_t> relativePosition;
    std::uint64_t blockNumber = 1;
};

// One cue point as seen for the selected video track.
struct CueRecord {
    std::uint64_t time = 0;
    std::uint64_t clusterPosition = 0;
    std::optional<std::uint64_t> relativePosition;
    std::uint64_t blockNumber = 1;
    friend bool operator==(const CueRecord&, const CueRecord&) = default;
};

struct ParsedCues {
    ByteRange elementRange;
    std::uint64_t videoTrack = 0;
    std::vector<CueRecord> records; // by time, then cluster position, then block number; no repeated time
};

struct BlockHead {
    std::uint64_t trackNumber = 0;
    std::int16_t relativeTimecode = 0;
    bool isKeyframe = false;
    std::int64_t headEnd = 0; // just past the head (a BlockGroup: its end)
};

ParsedInfo parseInfo(VerifiedReader& reader, const SegmentLocation& segment, std::int64_t offset);
ParsedTracks parseTracks(VerifiedReader& reader, const SegmentLocation& segment, std::int64_t offset);
Track parseTrackEntry(VerifiedReader& reader, const ElementHeader& entry);
ParsedCues parseCues(
    VerifiedReader& reader, const SegmentLocation& segment, std::int64_t offset, std::uint64_t videoTrack);

// The head of a SimpleBlock, or of the Block inside a BlockGroup (whose flags
// never mark a keyframe).
BlockHead parseBlockHeader(VerifiedReader& reader, const ElementHeader& block);
// A BlockGroup's Block head; a keyframe when it holds no ReferenceBlock. The
// whole group must be verified (else `unverified`).
BlockHead parseBlockGroup(VerifiedReader& reader, const ElementHeader& group);

} // namespace vx::TorrentPlaybackMatroskaIndex
