#pragma once

#include <QList>
#include <QString>

namespace vx {

// One file of a torrent, wherever files are listed: add dialogs, edit window,
// engine status, view state, playback. Its identity in lists is `path`.
//
// Lists handed to the rest of the system leave the engine's pad files out, so
// a file's place in a list is not its place in the torrent: `fileIndex` is.
struct TorrentImportFileEntry {
    QString path; // inside the torrent, components separated by "/"
    QString name; // display name: the last path component
    qint64 size = 0;
    qint64 downloadedBytes = 0; // 0 for a torrent that is not yet a task
    bool isSelected = true;
    qint64 fileIndex = -1; // the engine's index of the file; -1 when not known
    bool isPadFile = false; // alignment filler of v2 and hybrid torrents, never shown nor written

    friend bool operator==(const TorrentImportFileEntry&, const TorrentImportFileEntry&) = default;

    // The display name of a path: its last non-empty component split at "/";
    // "/" for a path of slashes only, "" for an empty path.
    static QString nameForPath(const QString& path);
};

using TorrentImportFileEntries = QList<TorrentImportFileEntry>;

} // namespace vx
