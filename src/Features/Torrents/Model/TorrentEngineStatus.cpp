#include "Features/Torrents/Model/TorrentEngineStatus.h"

namespace vx {

TorrentEngineStatus TorrentEngineStatus::fromTorrentStatus(const TorrentBridgeStatus& s)
{
    TorrentEngineStatus status;
    status.id = TorrentTaskID(s.infoHash);
    status.name = s.name;
    status.progress = s.progress;
    status.downloadRate = s.downloadRate;
    status.uploadRate = s.uploadRate;
    // The engine reports "unlimited" as a negative number or 0.
    status.downloadRateLimit = s.downloadRateLimit >= 1 ? s.downloadRateLimit : 0;
    status.uploadRateLimit = s.uploadRateLimit >= 1 ? s.uploadRateLimit : 0;
    status.totalDownloaded = s.totalDownloaded;
    status.lifetimePayloadDownloadBytes = s.lifetimePayloadDownloadBytes;
    status.sessionPayloadDownloadBytes = s.sessionPayloadDownloadBytes;
    status.totalUploaded = s.totalUploaded;
    status.totalSize = s.totalSize;
    status.numPeers = s.numPeers;
    status.numSeeds = s.numSeeds;
    status.isPaused = s.isPaused;
    status.isSeeding = s.isSeeding;
    status.isChecking = s.isChecking;
    status.isUploadMode = s.isUploadMode;

    // While checking, progress is the check's, not the download's: a finished
    // check of an incomplete torrent must not read as a finished download.
    const bool progressComplete = s.progress >= 1.0f && !s.isChecking;
    status.isFinished = s.isFinished || (s.totalSize > 0 && (s.totalDownloaded >= s.totalSize || progressComplete));

    if (const auto kind = torrentEngineStorageErrorKindFromRaw(s.storageErrorKind)) {
        status.storageError = TorrentEngineStorageError {
            .kind = *kind,
            .code = s.storageErrorCode,
            .fileIndex = s.storageErrorFileIndex >= 0 ? std::optional<qint64>(s.storageErrorFileIndex) : std::nullopt,
        };
    }

    status.files.reserve(s.files.size());
    for (const TorrentBridgeFile& file : s.files) {
        // The engine's filler is nobody's file; the engine's totals never count it.
        if (file.isPadFile)
            continue;
        status.files.append(TorrentImportFileEntry {
            .path = file.path,
            .name = TorrentImportFileEntry::nameForPath(file.path),
            .size = file.size,
            .downloadedBytes = file.downloadedBytes,
            .isSelected = file.isSelected,
            .fileIndex = file.fileIndex,
            .isPadFile = false,
        });
    }
    return status;
}

} // namespace vx
