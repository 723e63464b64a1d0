#pragma once

// How deep the elements a Matroska demuxer reads ahead of the media nest, from
// verified bytes only. Chapters (ChapterAtom in ChapterAtom) and Tags
// (SimpleTag in SimpleTag) are the only parts of a file whose nesting the
// format leaves open, and demuxers parse them by recursion on their own
// thread's stack: a file nesting them thousands deep overflows that stack and
// ends the process. The check finds every Chapters and Tags element before the
// first Cluster and every one a SeekHead names, and walks each down to its
// deepest child.
//
// It fails closed: where a demuxer would read on but the check cannot tell
// what it reaches, the file is refused. Ahead of the first Cluster a demuxer
// reads every element and scans past one it cannot parse (an unknown ID, a
// broken header, a CRC-32 that is no checksum) for the next ID it knows, so
// any of those there is refused, as are more elements there than the walk
// reads. A demuxer also follows every Seek of every SeekHead, goes on to a
// Segment that follows the first, and reads a Segment whose size runs past
// the file up to the file's end: a SeekHead the check cannot read, one naming
// a place past the Segment's declared end, more SeekHeads than it visits and
// a second Segment are refused. Std only: the player's gate reads a file
// through it, tests and the fuzzer memory.

#include "Features/Torrents/Playback/Parsers/MatroskaVerifiedReader.h"

#include <vector>

namespace vx::TorrentPlaybackMatroskaIndex {

// Levels from a Chapters or Tags element (1) down to its deepest child: real
// files use a handful, a thread's stack holds thousands.
inline constexpr int largestNestingDepth = 64;
// The largest Chapters or Tags element read whole.
inline constexpr std::int64_t largestNestedElementSize = 16777216;
// The bytes asked for at once where a header is wanted.
inline constexpr std::int64_t nestingHeadBytes = 4096;
// The Seek entries read from one SeekHead: files that name every Cluster
// there hold thousands.
inline constexpr int largestNestingSeekCount = 65536;

enum class NestingVerdict {
    // Nothing a demuxer reads ahead of the media nests too deep. Also for
    // bytes that are not an EBML header followed by a Segment: no Matroska
    // demuxer takes those.
    safe,
    // A Chapters or Tags element nests past `largestNestingDepth`, is larger
    // than `largestNestedElementSize`, has a child of unknown size or one
    // that does not fit; or the file is laid out so that a demuxer reads what
    // the check cannot (see above): no demuxer may read this file.
    refused,
    // `neededRanges` must be verified before the check can decide.
    needsBytes,
};
const char* toString(NestingVerdict verdict);

struct NestingCheck {
    NestingVerdict verdict = NestingVerdict::safe;
    // Only for needsBytes: ascending, disjoint, inside the file, none verified
    // as a whole.
    std::vector<ByteRange> neededRanges;
};

// Never throws but for cancellation (Failure::cancelled).
NestingCheck checkNesting(VerifiedReader& reader);

} // namespace vx::TorrentPlaybackMatroskaIndex
