#pragma once

#include "Features/Torrents/Model/TorrentTaskViewState.h"

#include <QString>

#include <array>
#include <optional>

namespace vx {

// The sidebar filter; the task list and its per-filter sort configurations are
// keyed by it.
enum class SidebarItem { All, Downloading, Seeding, Scheduled, Completed };

const std::array<SidebarItem, 5>& allSidebarItems();

// The raw value, which is the item's identity, the key of its title and the
// value its analytics events carry: "All", "In Progress", "Seeding",
// "Scheduled", "Completed". The reading is case-sensitive.
QString toString(SidebarItem item);
std::optional<SidebarItem> sidebarItemFromString(const QString& raw);
inline QString id(SidebarItem item)
{
    return toString(item);
}
// The title in the application's language (the raw value when untranslated).
QString localizedTitle(SidebarItem item);
// The item's image: "all_icon", "downloading_icon", "seeding_icon",
// "scheduled_icon", "completed_icon".
QString iconName(SidebarItem item);

// The tasks shown under the item, in input order: all; downloading — not
// scheduled and downloading, checking or paused; seeding; scheduled — with a
// scheduled start date; completed.
TorrentTaskViewStates filterTasks(SidebarItem item, const TorrentTaskViewStates& tasks);
bool sidebarItemIncludes(SidebarItem item, const TorrentTaskViewState& task);

} // namespace vx
