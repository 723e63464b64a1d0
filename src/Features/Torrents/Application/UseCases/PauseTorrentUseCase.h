#pragma once

#include "Features/Torrents/Infrastructure/Ports/TorrentAnalyticsTracking.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentEngineClient.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentTaskRepository.h"

#include <QCoro/QCoroTask>

namespace vx {

// Pauses one task by hand: stores pause reason `manual` (dropping a scheduled
// start), then pauses the torrent and reports "torrent_pause". A failed save is
// logged and the pause still happens; a task without a row is only paused in
// the engine. Main thread only; keeps no state between calls.
class PauseTorrentUseCase final {
public:
    PauseTorrentUseCase(
        TorrentEngineClient& engine, TorrentTaskRepository& repository, TorrentAnalyticsTracking& analytics);

    QCoro::Task<> run(TorrentTaskID id);

private:
    TorrentEngineClient& engine_;
    TorrentTaskRepository& repository_;
    TorrentAnalyticsTracking& analytics_;
};

} // namespace vx
