#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vx {

// The engine bridge's status, file and preview objects as plain Qt values. The
// bridge is libtorrent-and-std only and the model is Qt-Core only, so the
// engine client copies each bridge object field for field into one of these
// (strings as UTF-8) and lets the model derive the domain values from it; every
// rule of that derivation lives in the model.

struct TorrentBridgeFile {
    bool isSelected = true;
    QString path;
    qint64 size = 0;
    qint64 downloadedBytes = 0;
    qint64 fileIndex = -1;
    bool isPadFile = false;
};

struct TorrentBridgeStatus {
    QString name;
    QString infoHash;
    float progress = 0;
    qint64 downloadRate = 0;
    qint64 uploadRate = 0;
    qint64 downloadRateLimit = 0;
    qint64 uploadRateLimit = 0;
    qint64 totalDownloaded = 0;
    qint64 lifetimePayloadDownloadBytes = 0;
    qint64 sessionPayloadDownloadBytes = 0;
    qint64 totalUploaded = 0;
    qint64 totalSize = 0;
    qint64 numPeers = 0;
    qint64 numSeeds = 0;
    bool isPaused = false;
    bool isFinished = false;
    bool isSeeding = false;
    bool isChecking = false;
    bool isUploadMode = false;
    qint64 storageErrorKind = 0; // 0 = none, 1...7 = TorrentEngineStorageErrorKind
    qint64 storageErrorCode = 0;
    qint64 storageErrorFileIndex = -1; // -1 = none; other negatives are the engine's special indexes
    QList<TorrentBridgeFile> files;
};

// Every file of the metadata, pad files included, as the bridge lists them.
struct TorrentBridgePreview {
    QString name;
    QString infoHash;
    QStringList infoHashes;
    qint64 fileCount = 0; // pad files included
    qint64 totalSize = 0; // pad files included
    qint64 numPeers = 0;
    qint64 numSeeds = 0;
    QList<TorrentBridgeFile> files;
};

} // namespace vx
