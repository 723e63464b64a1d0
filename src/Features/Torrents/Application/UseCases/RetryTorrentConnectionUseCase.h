#pragma once

#include "Features/Torrents/Model/TorrentState.h"
#include "Features/Torrents/Model/TorrentTaskID.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace vx {

class TorrentAnalyticsTracking;
class TorrentEngineClient;
class TorrentTaskLogStore;

// Asks the engine to look for peers again for one task (re-announce, renew
// the DHT contact, revive web seeds), logs the attempt in the task's log and
// reports the click.
//
// Main thread only; stateless.
class RetryTorrentConnectionUseCase {
public:
    RetryTorrentConnectionUseCase(
        TorrentEngineClient& engine, TorrentTaskLogStore& taskLogStore, TorrentAnalyticsTracking& analytics);

    // True when the engine issued the retry. `healthState` is sent unchanged.
    QCoro::Task<bool> run(TorrentTaskID id, TorrentState taskState, QString healthState);

private:
    TorrentEngineClient& engine_;
    TorrentTaskLogStore& taskLogStore_;
    TorrentAnalyticsTracking& analytics_;
};

} // namespace vx
