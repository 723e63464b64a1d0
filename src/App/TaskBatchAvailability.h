#pragma once

#include "Features/Torrents/Model/TorrentTaskViewState.h"

namespace vx {

// Whether "Start All Tasks" has anything to start: a paused task, or a completed
// one that is paused. False for an empty list.
bool canStartAllTasks(const TorrentTaskViewStates& tasks);
// Whether "Stop All Tasks" has anything to stop: a task downloading or seeding
// without a scheduled start (scheduled tasks never count). False for an empty list.
bool canStopAllTasks(const TorrentTaskViewStates& tasks);

} // namespace vx
