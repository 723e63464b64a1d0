#pragma once

// Where a Matroska or WebM file keeps its index, from verified bytes only:
// the EBML header and DocType, the Segment, the Segment's top-level headers
// (proven by an unbroken chain from its first payload byte), the SeekHead
// chain, and for a Cues element found only through a SeekHead, what follows
// it up to the Segment's end. Also the rules every parser of an element with
// children follows (used by the index element parsers too).

#include "Features/Torrents/Playback/Parsers/MatroskaVerifiedReader.h"

#include <functional>
#include <map>
#include <set>

namespace vx::TorrentPlaybackMatroskaIndex {

namespace ElementID {
    inline constexpr std::uint64_t ebml = 0x1A45DFA3;
    inline constexpr std::uint64_t ebmlReadVersion = 0x42F7;
    inline constexpr std::uint64_t ebmlMaxIDLength = 0x42F2;
    inline constexpr std::uint64_t ebmlMaxSizeLength = 0x42F3;
    inline constexpr std::uint64_t docType = 0x4282;
    inline constexpr std::uint64_t segment = 0x18538067;
    inline constexpr std::uint64_t seekHead = 0x114D9B74;
    inline constexpr std::uint64_t seek = 0x4DBB;
    inline constexpr std::uint64_t seekID = 0x53AB;
    inline constexpr std::uint64_t seekPosition = 0x53AC;
    inline constexpr std::uint64_t info = 0x1549A966;
    inline constexpr std::uint64_t tracks = 0x1654AE6B;
    inline constexpr std::uint64_t cues = 0x1C53BB6B;
    inline constexpr std::uint64_t cluster = 0x1F43B675;
    inline constexpr std::uint64_t voidElement = 0xEC;
    inline constexpr std::uint64_t crc32 = 0xBF;
    inline constexpr std::uint64_t chapters = 0x1043A770;
    inline constexpr std::uint64_t tags = 0x1254C367;
    inline constexpr std::uint64_t attachments = 0x1941A469;
} // namespace ElementID

inline constexpr std::int64_t largestEBMLHeaderSize = 65536;
inline constexpr int largestEBMLHeaderChildCount = 128;
inline constexpr std::int64_t segmentSearchBytes = 1048576;
inline constexpr int segmentSearchHeaderCount = 32;
inline constexpr int topLevelScanHeaderCount = 20000;
inline constexpr std::size_t seekHeadVisitCount = 32;
inline constexpr std::size_t seekHeadQueueLength = 32;
inline constexpr std::size_t candidateListLength = 16;
inline constexpr std::int64_t largestSeekHeadSize = 16777216;
inline constexpr int largestSeekHeadChildCount = 1024;
inline constexpr int largestSeekChildCount = 64;
inline constexpr std::int64_t largestDirectCuesSize = 134217728;
inline constexpr int trailingHeaderCount = 64;
inline constexpr std::int64_t missingHeaderBytes = 16;

struct SegmentLocation {
    std::int64_t start = 0;
    std::int64_t dataStart = 0;
    std::int64_t end = 0; // the file size for a Segment of unknown size
    friend bool operator==(const SegmentLocation&, const SegmentLocation&) = default;
};

// Every top-level header the linear scan decoded, by its start.
struct ProvenSegmentChildren {
    std::map<std::int64_t, ElementHeader> headersByStart;
};

// Offsets of the index elements: each list ascending, without repeats, at
// most 16 (a 17th distinct offset is ignored).
struct SegmentIndexCandidates {
    std::vector<std::int64_t> infoPositions;
    std::vector<std::int64_t> tracksPositions;
    std::vector<std::int64_t> cuesPositions;
    std::vector<std::int64_t> seekHeadPositions;
    bool ioFailed = false;
};
void addCandidatePosition(std::vector<std::int64_t>& positions, std::int64_t offset);

struct SeekEntry {
    std::uint64_t targetID = 0;
    std::uint64_t position = 0;
    friend bool operator==(const SeekEntry&, const SeekEntry&) = default;
};

struct ParsedSeekHead {
    ByteRange elementRange;
    std::vector<SeekEntry> entries; // file order, one per target ID
};

struct SegmentScan {
    ProvenSegmentChildren proven;
    SegmentIndexCandidates candidates;
};

struct SeekHeadFollowing {
    bool cuesTargeted = false;
    std::vector<ByteRange> rangesToFetch; // normalised
    bool ioFailed = false;
    std::set<std::int64_t> directCuesPositions;
};

struct SeekTargetResolution {
    std::vector<ElementHeader> headers;
    std::set<std::int64_t> directCuesPositions;
    std::vector<ByteRange> rangesToFetch;
    bool ioFailed = false;
};

struct TrailingConfirmation {
    bool reachedEnd = false;
    std::vector<ByteRange> rangesToFetch;
    bool ioFailed = false;
};

// Common rules of an element with children: a known size, children of known
// size one after another, ending exactly at the parent's end; a child past
// `largestChildCount` is `limitExceeded`.
void walkChildren(VerifiedReader& reader, const ElementHeader& parent, int largestChildCount,
    const std::function<void(const ElementHeader&)>& visit);
// A recognised integer child: 1 … `largestLength` bytes, big-endian.
std::uint64_t readUnsignedChild(VerifiedReader& reader, const ElementHeader& child, int largestLength = 8);
// A recognised child that occurs again must carry the same value.
void setOnce(std::optional<std::uint64_t>& slot, std::uint64_t value);
// The opening of an index element: inside the Segment, the expected ID, a
// known size up to `largestSize`, and wholly verified (else
// MissingVerifiedBytes naming it).
ElementHeader openIndexElement(VerifiedReader& reader, const SegmentLocation& segment, std::int64_t offset,
    std::uint64_t expectedID, std::int64_t largestSize);

// The EBML header at offset 0: DocType "matroska" or "webm" (any case).
// Returns its header.
ElementHeader validateEBMLHeader(VerifiedReader& reader);
SegmentLocation locateSegment(VerifiedReader& reader);
SegmentScan scanSegmentChildren(VerifiedReader& reader, const SegmentLocation& segment);
ParsedSeekHead parseSeekHead(VerifiedReader& reader, const SegmentLocation& segment, std::int64_t offset);
// Every Seek of an opened SeekHead in file order, a target named twice kept
// twice; children other than Seek are skipped. A Seek without its SeekID or
// SeekPosition is `malformed`.
std::vector<SeekEntry> parseSeekEntries(VerifiedReader& reader, const ElementHeader& seekHead, int largestChildCount);
SeekTargetResolution resolveSeekTarget(VerifiedReader& reader, const SegmentLocation& segment,
    const ProvenSegmentChildren& proven, const SeekEntry& entry);
SeekHeadFollowing followSeekHeads(VerifiedReader& reader, const SegmentLocation& segment,
    const ProvenSegmentChildren& proven, SegmentIndexCandidates& candidates);
TrailingConfirmation confirmTrailingElements(VerifiedReader& reader, const SegmentLocation& segment, std::int64_t from);

// Candidate ranges to fetch: clamped to [0, fileSize], empty ones dropped,
// sorted, the first 16 kept, overlapping or touching ones merged.
std::vector<ByteRange> normalizeNeededRanges(std::vector<ByteRange> ranges, std::int64_t fileSize);

// `base` + `offset` when it fits and lies in [low, high).
std::optional<std::int64_t> offsetWithin(std::int64_t base, std::uint64_t offset, std::int64_t low, std::int64_t high);

} // namespace vx::TorrentPlaybackMatroskaIndex
