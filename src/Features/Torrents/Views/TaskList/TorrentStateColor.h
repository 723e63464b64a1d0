#pragma once

#include "Features/Torrents/Model/TorrentState.h"
#include "Shared/UI/Appearance/ColorResource.h"

#include <QColor>

namespace vx {

// The one colour of each task state, shared by every view that tints a state
// (row label, task info, edit download, player) so a state looks the same
// everywhere. Checking, unknown and paused are three distinct greys. A scheduled
// task is paused and gets the paused grey here; views that show schedules
// override it themselves.
ColorResource statusColorResource(TorrentState state);
// The named colour for the appearance in force.
QColor statusColor(TorrentState state);

} // namespace vx
