#pragma once

#include "Features/Torrents/Model/TorrentTaskID.h"

namespace vx {

// The result of adding a torrent to the engine.
struct TorrentEngineAddResult {
    TorrentTaskID id;
    qint64 addedTrackerCount = 0; // 0 for a torrent restored from resume data
    friend bool operator==(const TorrentEngineAddResult&, const TorrentEngineAddResult&) = default;
};

} // namespace vx
