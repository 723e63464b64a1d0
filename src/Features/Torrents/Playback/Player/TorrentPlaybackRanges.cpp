/*
 * Brings time and byte ranges into one canonical form: unusable entries gone, ordered by start,
 * overlapping or touching ones merged. The estimate of playable time scales verified byte runs
 * linearly onto the duration and hands the result to the time normalisation, so measured and
 * estimated ranges can be drawn alike. The functions keep no state, and the helpers of
 * RangeMerging.h do the merging.
 */
#include "Features/Torrents/Playback/Player/TorrentPlaybackRanges.h"

#include "Features/Torrents/Playback/Parsers/RangeMerging.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vx {

QList<TorrentPlaybackBufferedRange> normalizedPlaybackRanges(
    const QList<TorrentPlaybackBufferedRange>& ranges, std::optional<double> duration)
{
    const double bound
        = duration && std::isfinite(*duration) && *duration > 0 ? *duration : std::numeric_limits<double>::max();
    const auto clamp = [bound](double value) {
        if (value <= 0)
            return 0.0; // also turns -0 into 0
        return value > bound ? bound : value;
    };

    QList<TorrentPlaybackBufferedRange> kept;
    kept.reserve(ranges.size());
    for (const TorrentPlaybackBufferedRange& range : ranges) {
        if (!std::isfinite(range.start) || !std::isfinite(range.end))
            continue;
        const TorrentPlaybackBufferedRange clamped { clamp(range.start), clamp(range.end) };
        // Tested after the clamp, so a range wholly past the duration goes too: with a duration of
        // 100, 120 to 130 becomes 100 to 100 and is dropped.
        if (clamped.end > clamped.start)
            kept.append(clamped);
    }
    // Merging keeps the largest end of the ranges that start together, so
    // ordering by start alone merges to the same list; a player's list mostly
    // comes ordered already and is not sorted again.
    const auto byStart = [](const TorrentPlaybackBufferedRange& a, const TorrentPlaybackBufferedRange& b) {
        return a.start < b.start;
    };
    if (!std::is_sorted(kept.cbegin(), kept.cend(), byStart))
        std::sort(kept.begin(), kept.end(), byStart);
    return mergedSortedRanges(kept);
}

QList<TorrentPlaybackBufferedRange> estimatedPlayableRanges(
    const QList<TorrentStreamByteRange>& verifiedRanges, qint64 fileSize, double duration)
{
    if (fileSize <= 0 || !std::isfinite(duration) || duration <= 0)
        return {};
    // With 1000 bytes over 50 s a byte is worth 0.05 s, so bytes 200 to 400 become 10 s to 20 s.
    const double secondsPerByte = duration / double(fileSize);

    QList<TorrentPlaybackBufferedRange> ranges;
    ranges.reserve(verifiedRanges.size());
    for (const TorrentStreamByteRange& range : verifiedRanges) {
        qint64 startByte = 0;
        qint64 endByte = 0;
        if (range.start <= 0) {
            if (range.end <= 0)
                continue;
            endByte = std::min(range.end, fileSize);
        } else {
            endByte = std::min(range.end, fileSize);
            // The end is already clipped to the file size, so this one test drops empty runs and
            // runs that begin at or past the end of the file.
            if (range.start >= endByte)
                continue;
            startByte = std::min(range.start, fileSize);
        }
        ranges.append({ secondsPerByte * double(startByte), secondsPerByte * double(endByte) });
    }
    return normalizedPlaybackRanges(ranges, duration);
}

QList<TorrentStreamByteRange> normalizedByteRanges(const QList<TorrentStreamByteRange>& ranges)
{
    QList<TorrentStreamByteRange> kept;
    kept.reserve(ranges.size());
    for (const TorrentStreamByteRange& range : ranges) {
        if (range.end > range.start)
            kept.append(range);
    }
    return sortedAndMergedRanges(std::move(kept));
}

} // namespace vx
