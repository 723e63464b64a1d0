#pragma once

#include "Features/Torrents/Model/TorrentImportFileEntry.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace vx {

// Which player plays a file: the built-in media framework or the libVLC one.
enum class TorrentPlaybackEngineKind {
    Native,
    Vlc,
};

// Lower-case extensions without the dot.
const QSet<QString>& nativePlaybackExtensions(); // m4v, mov, mp4
const QSet<QString>& vlcPlaybackExtensions(); // avi, flv, mkv, mpeg, mpg, ts, webm, wmv
// On the libVLC path these containers get their index analysed before playback.
const QSet<QString>& containerIndexPlaybackExtensions();

// The lower-cased text after the last dot of the path's last component; empty
// when that component has no dot. Works on relative and absolute paths.
QString playbackPathExtension(const QString& path);

// The player for a path, none when it cannot be played.
std::optional<TorrentPlaybackEngineKind> playbackEngineKind(const QString& path);
inline bool isPlayablePath(const QString& path)
{
    return playbackEngineKind(path).has_value();
}

// One playable file of a task, identified by its path inside the torrent.
struct TorrentPlaybackFile {
    QString relativePath; // the file entry's `path`
    QString displayName; // the entry's `name`
    qint64 size = 0;
    qint64 downloadedBytes = 0;
    // A file still downloading can always be streamed; a complete one only
    // while the last disk check found it.
    bool isLocallyAvailable = false;

    friend bool operator==(const TorrentPlaybackFile&, const TorrentPlaybackFile&) = default;

    // Every byte downloaded; a size of 0 or less is never complete.
    bool isComplete() const { return size > 0 && double(downloadedBytes) / double(size) >= 1; }

    // The analytics value of "playable_state", from the path, size and
    // downloaded bytes only: "unsupported" when no player takes the path,
    // "downloaded" when size > 0 and downloaded / size >= 1, "streaming" when
    // some bytes are downloaded (a size of 0 or less is never "downloaded"),
    // else "not_buffered".
    QString analyticsPlayableState() const;

    // The selected entries with a playable extension, in the entries' order.
    // `availablePaths` holds the complete files' paths found on disk.
    static QList<TorrentPlaybackFile> playableFiles(
        const TorrentImportFileEntries& entries, const QSet<QString>& availablePaths);
};

using TorrentPlaybackFiles = QList<TorrentPlaybackFile>;

// "hh:mm:ss" of whole seconds, hours not limited to two digits;
// "--:--:--" for no value, a value not finite, 0 or less, or 2^63 s or more.
QString playbackDurationText(std::optional<double> seconds);

// The player's elapsed time: "hh:mm:ss" of the whole seconds (rounded down),
// hours not limited to two digits; "00:00:00" for a negative value, one not
// finite, or 2^63 s or more. Digits are ASCII whatever the language.
QString playbackPositionText(double seconds);
// The time over the progress bar: "mm:ss" below one hour, else as
// playbackPositionText(); "00:00" where that gives "00:00:00" for no time.
QString playbackHoverTimeText(double seconds);

} // namespace vx
