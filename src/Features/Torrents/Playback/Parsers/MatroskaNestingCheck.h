#pragma once

// How deep the elements a Matroska demuxer reads ahead of the media nest, from
// verified bytes only. Chapters (ChapterAtom in ChapterAtom) and Tags
// (SimpleTag in SimpleTag) are the only parts of a file whose nesting the
// format leaves open, and demuxers parse them by recursion on their own
// thread's stack: a file nesting them thousands deep overflows that stack and
// ends the process. The check finds every Chapters and Tags element before the
// first Cluster and every one a SeekHead names, and walks each down to its
// deepest child. Std only: the player's gate reads a file through it, tests
// and the fuzzer memory.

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

enum class NestingVerdict {
    // Nothing the check reads nests too deep. Also for bytes that are not an
    // EBML header followed by a Segment: no Matroska demuxer takes those.
    safe,
    // A Chapters or Tags element nests past `largestNestingDepth`, is larger
    // than `largestNestedElementSize`, has a child of unknown size or one
    // that does not fit: no demuxer may read this file.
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
