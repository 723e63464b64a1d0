#pragma once

#include "Features/Torrents/Model/TorrentBridgeValues.h"
#include "Features/Torrents/Model/TorrentImportFileEntry.h"

#include <QString>
#include <QStringList>

namespace vx {

// What the engine reads from a `.torrent` file.
struct TorrentFilePreview {
    QString infoHash;
    QStringList infoHashes;
    QString name;
    qint64 fileCount = 0; // pad files not counted
    qint64 totalSize = 0; // pad files not counted
    TorrentImportFileEntries files; // without pad files, in engine index order

    friend bool operator==(const TorrentFilePreview&, const TorrentFilePreview&) = default;

    // Each preview file becomes an entry with its path, size, selection and
    // engine index, nothing downloaded, and the last non-empty path component
    // as its name. Pad files are left out of the list, the count and the size.
    static TorrentFilePreview fromTorrentPreview(const TorrentBridgePreview& preview);
};

// What a magnet preview reports.
struct TorrentPreviewDetails {
    QString infoHash;
    QStringList infoHashes;
    QString displayName;
    qint64 fileCount = 0; // pad files not counted
    qint64 totalSize = 0; // pad files not counted
    qint64 peers = 0;
    qint64 seeds = 0;
    QString healthText;
    TorrentImportFileEntries files; // without pad files, in engine index order

    friend bool operator==(const TorrentPreviewDetails&, const TorrentPreviewDetails&) = default;
};

// What a swarm preview of a `.torrent` file reports.
struct TorrentSwarmDetails {
    qint64 peers = 0;
    qint64 seeds = 0;
    QString healthText;

    friend bool operator==(const TorrentSwarmDetails&, const TorrentSwarmDetails&) = default;
};

} // namespace vx
