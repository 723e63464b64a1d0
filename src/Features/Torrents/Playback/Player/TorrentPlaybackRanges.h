#pragma once

#include "Features/Torrents/Model/TorrentStreamValues.h"
#include "Features/Torrents/Playback/TorrentPlaybackBufferedRange.h"

#include <QList>

#include <optional>

namespace vx {

// The one normalisation of time ranges used by the player window, its two
// players and the progress bar. Ranges with a start or end that is not finite
// are dropped; both ends are clamped into [0, bound], the bound being the
// duration when it is given, finite and above 0, else the largest finite
// double; ranges whose end is not after their start are dropped; the rest is
// sorted by start, then end, and overlapping or touching ranges are merged.
QList<TorrentPlaybackBufferedRange> normalizedPlaybackRanges(
    const QList<TorrentPlaybackBufferedRange>& ranges, std::optional<double> duration);

// The verified byte ranges of a file mapped proportionally onto its duration
// (duration / size seconds a byte), each clipped to [0, fileSize) first, then
// normalised against the duration. Empty when the size is 0 or less or the
// duration is not a finite number above 0.
QList<TorrentPlaybackBufferedRange> estimatedPlayableRanges(
    const QList<TorrentStreamByteRange>& verifiedRanges, qint64 fileSize, double duration);

// Byte ranges sorted by start, then end, empty ones (end at or before start)
// dropped and overlapping or touching ones merged: [0, 10) and [10, 20) become
// [0, 20). The engine may report a verified file in several adjacent pieces;
// whether a file is complete is decided on this form.
QList<TorrentStreamByteRange> normalizedByteRanges(const QList<TorrentStreamByteRange>& ranges);

} // namespace vx
