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
    qint64 fileCount = 0;
    qint64 totalSize = 0;
    TorrentImportFileEntries files;

    friend bool operator==(const TorrentFilePreview&, const TorrentFilePreview&) = default;

    // Each preview file becomes an entry with its path, size and selection,
    // nothing downloaded, and the last non-empty path component as its name.
    static TorrentFilePreview fromTorrentPreview(const TorrentBridgePreview& preview);
};

// What a magnet preview reports.
struct TorrentPreviewDetails {
    QString infoHash;
    QStringList infoHashes;
    QString displayName;
    qint64 fileCount = 0;
    qint64 totalSize = 0;
    qint64 peers = 0;
    qint64 seeds = 0;
    QString healthText;
    TorrentImportFileEntries files;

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
