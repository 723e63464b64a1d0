#pragma once

#include <QList>
#include <QString>

namespace vx {

// One file of a torrent, wherever files are listed: add dialogs, edit window,
// engine status, view state, playback. Its identity in lists is `path`.
struct TorrentImportFileEntry {
    QString path; // inside the torrent, components separated by "/"
    QString name; // display name: the last path component
    qint64 size = 0;
    qint64 downloadedBytes = 0; // 0 for a torrent that is not yet a task
    bool isSelected = true;

    friend bool operator==(const TorrentImportFileEntry&, const TorrentImportFileEntry&) = default;

    // The display name of a path: its last non-empty component split at "/";
    // "/" for a path of slashes only, "" for an empty path.
    static QString nameForPath(const QString& path);
};

using TorrentImportFileEntries = QList<TorrentImportFileEntry>;

} // namespace vx
