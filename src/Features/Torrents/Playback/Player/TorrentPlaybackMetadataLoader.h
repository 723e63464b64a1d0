#pragma once

#include "Features/Torrents/Playback/Player/TorrentPlaybackWindowModel.h"
#include "Shared/Concurrency/Core/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace vx {

// What reading one playable file gave: its duration in seconds and a still.
struct TorrentPlaybackFileMetadata {
    std::optional<double> duration;
    std::optional<QImage> thumbnail;
};

// Reads one file: its path inside the torrent (which picks the player) and
// where a range server serves its verified bytes. A cancellation ends the
// reading early with what it has.
using TorrentPlaybackMetadataReader = std::function<QCoro::Task<TorrentPlaybackFileMetadata>(
    QString relativePath, QUrl location, CancellationToken cancellation)>;

// The libVLC player's look at served media: its duration in seconds, none
// when it finds none within `timeoutSeconds`.
using TorrentPlaybackDurationProbe = TorrentPlaybackWindowModel::DurationProbe;

// How long the system player may take over one file, and the size a still fits in.
inline constexpr std::chrono::seconds playbackMetadataTimeout { 5 };
inline constexpr int playbackThumbnailSide = 176;

// The time of a file's still: a tenth of its duration, at most one second
// in; 0.1 s when the duration is not known.
double playbackThumbnailTime(std::optional<double> duration);

// The reading of one file by its player: nothing for a file no player
// takes; for a libVLC file the duration `probeDuration` finds within 5 s (none
// without a probe) and no still; for a system-player file the duration
// (finite and above 0 only) and a still within 176 × 176, both from a hidden
// QMediaPlayer without sound in the metadata worker, which may take 5 s.
// Nothing of the reading is left running when this returns, also when a
// cancellation cut it short.
QCoro::Task<TorrentPlaybackFileMetadata> loadPlaybackMetadata(QString relativePath, QUrl location,
    TorrentPlaybackDurationProbe probeDuration = {}, CancellationToken cancellation = {});

// loadPlaybackMetadata() with `probeDuration` for the libVLC files.
TorrentPlaybackMetadataReader makePlaybackMetadataReader(TorrentPlaybackDurationProbe probeDuration);

// The model's metadata loader: for each file in order, while the model, the
// store and the loader's token last, it asks the store's engine for the
// file's descriptor (none: the file is skipped) and verified byte ranges,
// serves a file that is verified from its first to its last byte on a
// loopback range server of its own (which sets no piece priorities), reads it
// from there with `read`, stops the server and publishes what it gave; a file not verified yet goes back to the
// model's pending files for a later refresh, since its bytes on disk may be
// absent or wrong. One file at a time; the token is checked after every wait.
TorrentPlaybackWindowModel::MetadataLoader makeTorrentPlaybackMetadataLoader(TorrentPlaybackMetadataReader read);

} // namespace vx
