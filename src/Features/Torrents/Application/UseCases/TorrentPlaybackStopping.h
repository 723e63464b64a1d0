#pragma once

#include "Features/Torrents/Model/TorrentPlaybackStopReason.h"
#include "Features/Torrents/Model/TorrentTaskID.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace vx {

// How the task layer ends playback before it takes a task's files away
// (removal, termination, a recheck). Playback lives in a layer above this
// one; the composition root hands its coordinator in, and without one there
// is nothing to stop.
class TorrentPlaybackStopping {
public:
    virtual ~TorrentPlaybackStopping() = default;

    // Stops the preparation and the session of the task (none: of any task);
    // true when something was stopped. Main thread only.
    virtual QCoro::Task<bool> stop(std::optional<TorrentTaskID> task, TorrentPlaybackStopReason reason) = 0;
};

// For a process without playback.
class NoPlaybackStopping final : public TorrentPlaybackStopping {
public:
    QCoro::Task<bool> stop(std::optional<TorrentTaskID>, TorrentPlaybackStopReason) override { co_return false; }
};

} // namespace vx
