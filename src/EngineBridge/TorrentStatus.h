#pragma once

#include "EngineBridge/TorrentPreview.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

// One torrent's live state at one moment. Sizes and counts in bytes, rates and
// limits in bytes per second.
struct TorrentStatus {
    std::string name; // empty while a magnet link has no metadata
    std::string infoHash; // the torrent's task identifier
    float progress = 0; // 0...1: of the check while checking, else of the wanted bytes
    std::int64_t downloadRate = 0; // payload; 0 while paused
    std::int64_t uploadRate = 0; // payload; 0 while paused
    std::int64_t downloadRateLimit = 0; // 0 = unlimited
    std::int64_t uploadRateLimit = 0; // 0 = unlimited
    std::int64_t totalDownloaded = 0; // verified bytes of the wanted files
    std::int64_t lifetimePayloadDownloadBytes = 0; // kept in resume data
    std::int64_t sessionPayloadDownloadBytes = 0; // restarts when the torrent is paused and resumed
    std::int64_t totalUploaded = 0; // payload over the torrent's whole life (kept in resume data)
    std::int64_t totalSize = 0; // bytes of the wanted files
    std::int64_t numPeers = 0; // non-seeds in the peer list, connected or not
    std::int64_t numSeeds = 0; // seeds in the peer list, connected or not
    bool isPaused = false;
    bool isFinished = false; // every wanted piece is downloaded
    bool isSeeding = false; // has every piece and is not paused
    bool isChecking = false; // checking files or resume data
    bool isUploadMode = false; // libtorrent's reaction to a disk error
    std::int64_t storageErrorKind = 0; // a StorageErrorKind code
    std::int64_t storageErrorCode = 0; // the error's numeric value; 0 without error
    std::int64_t storageErrorFileIndex = -1; // -1 = none; other negatives are libtorrent's special indexes
    std::vector<TorrentPreviewFile> files; // only when file details were asked for; pad files left out

    friend bool operator==(const TorrentStatus&, const TorrentStatus&) = default;
};

} // namespace vx
