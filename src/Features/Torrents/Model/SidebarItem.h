#pragma once

#include "Features/Torrents/Model/TorrentTaskViewState.h"

#include <QString>

#include <array>

namespace vx {

// The sidebar filter; the task list and its per-filter sort configurations are
// keyed by it.
enum class SidebarItem { All, Downloading, Seeding, Scheduled, Completed };

const std::array<SidebarItem, 5>& allSidebarItems();

// "All", "In Progress", "Seeding", "Scheduled", "Complete", and the same in the
// application's language.
QString englishTitle(SidebarItem item);
QString localizedTitle(SidebarItem item);

// The tasks shown under the item, in input order: all; downloading — not
// scheduled and downloading, checking or paused; seeding; scheduled — with a
// scheduled start date; completed.
TorrentTaskViewStates filterTasks(SidebarItem item, const TorrentTaskViewStates& tasks);
bool sidebarItemIncludes(SidebarItem item, const TorrentTaskViewState& task);

} // namespace vx
