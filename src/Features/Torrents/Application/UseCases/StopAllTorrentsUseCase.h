#pragma once

#include "Features/Torrents/Infrastructure/Ports/TorrentEngineClient.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentTaskRepository.h"
#include "Features/Torrents/Model/TorrentTaskViewState.h"

#include <QCoro/QCoroTask>

namespace vx {

// Pauses every active task (downloading or seeding, not scheduled) in the
// given order, storing pause reason `stopAll` for each (an unavailable
// download location stays the reason) before its engine pause. Other tasks are
// left alone. Main thread only; keeps no state between calls.
class StopAllTorrentsUseCase final {
public:
    StopAllTorrentsUseCase(TorrentEngineClient& engine, TorrentTaskRepository& repository);

    QCoro::Task<> run(QList<TorrentTaskViewState> tasks);

private:
    TorrentEngineClient& engine_;
    TorrentTaskRepository& repository_;
};

} // namespace vx
