#pragma once

#include "Features/Torrents/Model/TorrentBridgeValues.h"
#include "Features/Torrents/Model/TorrentEngineStorageError.h"
#include "Features/Torrents/Model/TorrentImportFileEntry.h"
#include "Features/Torrents/Model/TorrentTaskID.h"

#include <QString>

#include <optional>

namespace vx {

// One torrent's live state as the engine reports it at one moment; the only
// form in which the engine's status reaches anything above the engine client.
struct TorrentEngineStatus {
    TorrentTaskID id;
    QString name;
    float progress = 0; // 1.0 = complete; not clamped (while checking: the check's progress)
    qint64 downloadRate = 0;
    qint64 uploadRate = 0;
    qint64 downloadRateLimit = 0; // 0 = unlimited
    qint64 uploadRateLimit = 0; // 0 = unlimited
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
    std::optional<TorrentEngineStorageError> storageError;
    TorrentImportFileEntries files; // empty when the status carries no file details; never a pad file

    friend bool operator==(const TorrentEngineStatus&, const TorrentEngineStatus&) = default;

    // The one place an engine status is built. Limits below 1 become 0
    // (unlimited); the storage error exists only for kind codes 1...7; a
    // torrent is finished when the engine says so, or when it has a size and
    // its verified bytes reach it, or — unless it is checking, when progress is
    // the check's — its progress reaches 1.
    static TorrentEngineStatus fromTorrentStatus(const TorrentBridgeStatus& status);
};

} // namespace vx
