#pragma once

#include "Features/Torrents/Model/TorrentTaskID.h"

#include <QString>

namespace vx {

// One file of a task that can be played now.
struct TorrentPlaybackFileChoice {
    QString relativePath;
    QString displayName;

    friend bool operator==(const TorrentPlaybackFileChoice&, const TorrentPlaybackFileChoice&) = default;
};

// The player as the task row sees it: whether it is showing a task's files and
// how to open or toggle it. No player is wired yet, so rows offer no play
// control until one is handed to the list.
class TorrentPlaybackPresenting {
public:
    virtual ~TorrentPlaybackPresenting() = default;
    // The player shows this task and plays.
    virtual bool isActive(const TorrentTaskID& task) const = 0;
    virtual void present(const TorrentTaskID& task, const TorrentPlaybackFileChoice& file) = 0;
    virtual void toggle(const TorrentTaskID& task) = 0;
};

} // namespace vx
