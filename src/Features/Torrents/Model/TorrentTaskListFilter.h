#pragma once

#include "Features/Torrents/Model/SidebarItem.h"
#include "Features/Torrents/Model/TorrentFileCategory.h"
#include "Features/Torrents/Model/TorrentTaskViewState.h"

#include <QString>

#include <array>
#include <map>
#include <optional>

namespace vx {

// The file-type filter of the task list; the raw value is also its identity.
enum class TorrentFileTypeFilter { AllTypes, Video, Audio, Software, Image, Other };
const std::array<TorrentFileTypeFilter, 6>& allTorrentFileTypeFilters();
QString toString(TorrentFileTypeFilter filter); // "All", "Video", "Music", "App", "Image", "Others"
std::optional<TorrentFileTypeFilter> torrentFileTypeFilterFromString(const QString& raw);
// The category a filter keeps; none for allTypes.
std::optional<TorrentFileCategory> fileCategory(TorrentFileTypeFilter filter);

enum class TorrentSortDimension { Default, Name, AddedDate, FileSize };
const std::array<TorrentSortDimension, 4>& allTorrentSortDimensions();
QString toString(TorrentSortDimension dimension); // "Default", "Order by Name", "Order by Date", "Order by Size"
std::optional<TorrentSortDimension> torrentSortDimensionFromString(const QString& raw);

enum class TorrentSortOrder { Ascending, Descending };
const std::array<TorrentSortOrder, 2>& allTorrentSortOrders();
QString toString(TorrentSortOrder order); // "Ascending", "Descending"
std::optional<TorrentSortOrder> torrentSortOrderFromString(const QString& raw);

struct TorrentSortConfiguration {
    TorrentSortDimension dimension = TorrentSortDimension::Default;
    TorrentSortOrder order = TorrentSortOrder::Ascending;
    friend bool operator==(const TorrentSortConfiguration&, const TorrentSortConfiguration&) = default;

    // Every sidebar item sorted by (default, ascending).
    static const std::map<SidebarItem, TorrentSortConfiguration>& defaultsBySidebarItem();
};

// Keeps, in input order, the tasks whose dominant category (of the name and
// the selected files, or all files when none is selected) is the filter's.
TorrentTaskViewStates filterTasksByFileType(const TorrentTaskViewStates& tasks, TorrentFileTypeFilter filter);

// Keeps, in input order, the tasks whose name or one of whose file names
// contains the trimmed query, case-insensitively. A blank query keeps all.
TorrentTaskViewStates searchTasks(const TorrentTaskViewStates& tasks, const QString& searchText);

// Sorts for the sidebar item. `default` uses the item's own order and ignores
// the configuration's order; names compare localized and case-insensitively.
// Tasks that compare equal in every rule keep their input order.
TorrentTaskViewStates sortTasks(
    const TorrentTaskViewStates& tasks, SidebarItem item, const TorrentSortConfiguration& configuration);

// The whole composition of the task list: sidebar filter (skipped while a
// search text is present), file-type filter, search, then the sort of the item
// (`all` while searching) with that item's configuration from `configurations`
// (default, ascending when it has none).
TorrentTaskViewStates composeTaskList(const TorrentTaskViewStates& tasks, std::optional<SidebarItem> selectedItem,
    TorrentFileTypeFilter fileTypeFilter, const QString& searchText,
    const std::map<SidebarItem, TorrentSortConfiguration>& configurations);

// "No matching tasks or files." in the application's language.
QString noMatchingTasksMessage();

} // namespace vx
