#pragma once

#include "Features/Torrents/Application/UseCases/TorrentPlaybackStopping.h"
#include "Features/Torrents/Model/TorrentTaskID.h"
#include "Shared/Concurrency/Core/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace vx {

class TorrentPlaybackSession;

// What the player window asks of the playback coordinator: a prepared session
// for one file of a task, and stops.
class TorrentPlaybackSessionProvider : public TorrentPlaybackStopping {
public:
    // Prepares `relativePath` of the task and makes it the one session that
    // plays; throws when it cannot (see TorrentPlaybackCoordinator::prepare).
    virtual QCoro::Task<std::shared_ptr<TorrentPlaybackSession>> prepare(
        TorrentTaskID taskID, QString relativePath, CancellationToken cancellation = {})
        = 0;
};

} // namespace vx
