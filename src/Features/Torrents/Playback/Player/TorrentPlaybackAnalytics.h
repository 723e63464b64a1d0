#pragma once

#include "Features/Torrents/Playback/TorrentPlaybackFile.h"

#include <QString>

#include <optional>

namespace vx {

// Values of the player's analytics parameters. "task_state" is
// toString(TorrentState); "playable_state" is
// TorrentPlaybackFile::analyticsPlayableState().

// "buffer_percent" when the user presses play: how much of the current file
// is on disk, 0 to 100. 0 without a current file, for a size of 0 or less and
// when nothing is downloaded; else min(1, downloaded / size) x 100, truncated.
int analyticsBufferPercent(const std::optional<TorrentPlaybackFile>& currentFile);

// "file_type": the lower-cased extension of the file's path inside the
// torrent, "unknown" when it has none.
QString analyticsFileType(const QString& relativePath);

} // namespace vx
