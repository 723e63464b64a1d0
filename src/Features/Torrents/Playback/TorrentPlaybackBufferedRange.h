#pragma once

namespace vx {

// A time range of the playing file in seconds from the start of the media,
// [start, end). Lists of them are ascending, disjoint and not touching.
struct TorrentPlaybackBufferedRange {
    double start = 0;
    double end = 0;
    friend bool operator==(const TorrentPlaybackBufferedRange&, const TorrentPlaybackBufferedRange&) = default;
};

} // namespace vx
