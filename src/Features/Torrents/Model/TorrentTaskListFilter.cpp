/*
 * Builds the task list that the user sees: tasks are narrowed by sidebar item, file type and
 * search text, then sorted. composeTaskList runs all stages on one vector of pointers into the
 * caller's list and copies the surviving tasks at the end. The single-stage functions wrap the
 * same helpers for callers that need one step. Sorting reads the dates, sizes and ranks of each
 * task once, orders indexes by them and rebuilds the pointer vector. The rest maps the filter and
 * sort enums to and from their raw texts.
 */
#include "Features/Torrents/Model/TorrentTaskListFilter.h"

#include "Features/Torrents/Model/ModelSupport.h"

#include <QCollator>

#include <algorithm>
#include <limits>
#include <vector>

namespace vx {

namespace {
    using F = TorrentFileTypeFilter;
    // Both toString and the parser read this table, so the two directions agree. The texts differ
    // from the enumerator names in places: Audio is "Music" and Software is "App".
    constexpr model::RawTable<F, 6> filterRaw { {
        { F::AllTypes, "All" },
        { F::Video, "Video" },
        { F::Audio, "Music" },
        { F::Software, "App" },
        { F::Image, "Image" },
        { F::Other, "Others" },
    } };

    using D = TorrentSortDimension;
    constexpr model::RawTable<D, 4> dimensionRaw { {
        { D::Default, "Default" },
        { D::Name, "Order by Name" },
        { D::AddedDate, "Order by Date" },
        { D::FileSize, "Order by Size" },
    } };

    using O = TorrentSortOrder;
    constexpr model::RawTable<O, 2> orderRaw { { { O::Ascending, "Ascending" }, { O::Descending, "Descending" } } };
} // namespace

const std::array<TorrentFileTypeFilter, 6>& allTorrentFileTypeFilters()
{
    static const std::array<F, 6> all { F::AllTypes, F::Video, F::Audio, F::Software, F::Image, F::Other };
    return all;
}
QString toString(TorrentFileTypeFilter filter)
{
    return model::rawOf(filterRaw, filter);
}
std::optional<TorrentFileTypeFilter> torrentFileTypeFilterFromString(const QString& raw)
{
    return model::fromRaw(filterRaw, raw);
}

// No category means that nothing is filtered out; callers test for this and skip the work of
// categorising tasks.
std::optional<TorrentFileCategory> fileCategory(TorrentFileTypeFilter filter)
{
    switch (filter) {
    case F::AllTypes:
        return std::nullopt;
    case F::Video:
        return TorrentFileCategory::Video;
    case F::Audio:
        return TorrentFileCategory::Audio;
    case F::Software:
        return TorrentFileCategory::Software;
    case F::Image:
        return TorrentFileCategory::Image;
    case F::Other:
        // Leaves the switch so that the return below also ends the function for a value outside
        // the enumerators.
        break;
    }
    return TorrentFileCategory::Other;
}

const std::array<TorrentSortDimension, 4>& allTorrentSortDimensions()
{
    static const std::array<D, 4> all { D::Default, D::Name, D::AddedDate, D::FileSize };
    return all;
}
QString toString(TorrentSortDimension dimension)
{
    return model::rawOf(dimensionRaw, dimension);
}
std::optional<TorrentSortDimension> torrentSortDimensionFromString(const QString& raw)
{
    return model::fromRaw(dimensionRaw, raw);
}

const std::array<TorrentSortOrder, 2>& allTorrentSortOrders()
{
    static const std::array<O, 2> all { O::Ascending, O::Descending };
    return all;
}
QString toString(TorrentSortOrder order)
{
    return model::rawOf(orderRaw, order);
}
std::optional<TorrentSortOrder> torrentSortOrderFromString(const QString& raw)
{
    return model::fromRaw(orderRaw, raw);
}

// Built once, on the first call, with a default configuration for each item that allSidebarItems
// lists. Callers share the one map by const reference.
const std::map<SidebarItem, TorrentSortConfiguration>& TorrentSortConfiguration::defaultsBySidebarItem()
{
    static const std::map<SidebarItem, TorrentSortConfiguration> defaults = [] {
        std::map<SidebarItem, TorrentSortConfiguration> map;
        for (const SidebarItem item : allSidebarItems())
            map.emplace(item, TorrentSortConfiguration {});
        return map;
    }();
    return defaults;
}

namespace {

    // The list stages pass pointers into the caller's list and copy tasks once
    // at the end: a view state is large, and a refresh composes the whole list.
    using TaskRefs = std::vector<const TorrentTaskViewState*>;

    // The pointers hold only while the caller's list is neither changed nor destroyed, so no
    // TaskRefs may outlive the call that made it.
    TaskRefs refsOf(const TorrentTaskViewStates& tasks)
    {
        TaskRefs refs;
        refs.reserve(size_t(tasks.size()));
        for (const TorrentTaskViewState& task : tasks)
            refs.push_back(&task);
        return refs;
    }

    TorrentTaskViewStates copiesOf(const TaskRefs& refs)
    {
        TorrentTaskViewStates tasks;
        tasks.reserve(qsizetype(refs.size()));
        for (const TorrentTaskViewState* task : refs)
            tasks.append(*task);
        return tasks;
    }

    // Drops the tasks that keep rejects; those left stay in their relative order.
    template <class Keep> void keepOnly(TaskRefs& refs, Keep keep)
    {
        refs.erase(std::remove_if(refs.begin(), refs.end(), [&](const TorrentTaskViewState* t) { return !keep(*t); }),
            refs.end());
    }

    // Judges a task by the files chosen for download. With one of three files selected, only that
    // one counts; with none or all three selected, the whole list does.
    TorrentFileCategory categoryOfSelection(const TorrentTaskViewState& task)
    {
        const bool anySelected = std::any_of(
            task.files.begin(), task.files.end(), [](const TorrentImportFileEntry& f) { return f.isSelected; });
        // Passing the task's own list here avoids building a copy of it when the selection makes
        // no difference. An empty file list also takes this path, because nothing in it is
        // selected.
        if (!anySelected || std::all_of(task.files.begin(), task.files.end(), [](const TorrentImportFileEntry& f) {
                return f.isSelected;
            }))
            return dominantCategory(task.name, task.files);
        TorrentImportFileEntries selected;
        for (const TorrentImportFileEntry& file : task.files)
            if (file.isSelected)
                selected.append(file);
        return dominantCategory(task.name, selected);
    }

    void filterByFileType(TaskRefs& refs, TorrentFileTypeFilter filter)
    {
        const auto category = fileCategory(filter);
        if (category)
            keepOnly(refs, [&](const TorrentTaskViewState& task) { return categoryOfSelection(task) == *category; });
    }

    // Keeps tasks whose name or any file name contains the trimmed query, whatever the case. Files
    // that are not selected for download match too.
    void search(TaskRefs& refs, const QString& searchText)
    {
        const QString query = searchText.trimmed();
        if (query.isEmpty())
            return;
        keepOnly(refs, [&](const TorrentTaskViewState& task) {
            if (task.name.contains(query, Qt::CaseInsensitive))
                return true;
            return std::any_of(task.files.begin(), task.files.end(),
                [&](const TorrentImportFileEntry& file) { return file.name.contains(query, Qt::CaseInsensitive); });
        });
    }

} // namespace

TorrentTaskViewStates filterTasksByFileType(const TorrentTaskViewStates& tasks, TorrentFileTypeFilter filter)
{
    if (!fileCategory(filter))
        return tasks;
    TaskRefs refs = refsOf(tasks);
    filterByFileType(refs, filter);
    return copiesOf(refs);
}

TorrentTaskViewStates searchTasks(const TorrentTaskViewStates& tasks, const QString& searchText)
{
    if (searchText.trimmed().isEmpty())
        return tasks;
    TaskRefs refs = refsOf(tasks);
    search(refs, searchText);
    return copiesOf(refs);
}

namespace {

    // The keys of one task, read once: QDateTime comparisons convert time
    // zones on every call, which would dominate a sort of thousands of rows.
    struct SortKeys {
        qint64 primaryDate = 0; // the date the rule orders by, in ms since the epoch
        // False only in the default order of the Scheduled item, for a task without a start date.
        bool hasPrimaryDate = true;
        qint64 addedDate = 0;
        // Stays 0 except in the default order of the Downloading item, where lower ranks come
        // first.
        int rank = 0;
        qint64 size = 0;
    };

    qint64 msecs(const QDateTime& date)
    {
        // An invalid date gets the smallest value, so it comes last when the newest go first and
        // first in ascending order.
        return date.isValid() ? date.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    }

    // Only the order of the numbers matters, so the gap at 2 has no effect. States not named here
    // share the last place.
    int downloadingRank(TorrentState state)
    {
        switch (state) {
        case TorrentState::Downloading:
            return 0;
        case TorrentState::Checking:
            return 1;
        case TorrentState::Paused:
            return 3;
        default:
            return 4;
        }
    }

    SortKeys keysFor(const TorrentTaskViewState& task, SidebarItem item, TorrentSortDimension dimension)
    {
        SortKeys keys;
        keys.addedDate = msecs(task.addedDate);
        keys.size = task.totalSize;
        keys.primaryDate = keys.addedDate;
        // A dimension chosen by the user sorts the same way under every sidebar item, so the keys
        // below are needed for Default alone.
        if (dimension != TorrentSortDimension::Default)
            return keys;
        switch (item) {
        case SidebarItem::All:
            break;
        case SidebarItem::Downloading:
            keys.rank = downloadingRank(task.state);
            break;
        case SidebarItem::Seeding:
            // A task without a seeding date is placed by its added date instead of being pushed to
            // the end.
            keys.primaryDate = msecs(task.seedingDate.value_or(task.addedDate));
            break;
        case SidebarItem::Scheduled:
            keys.hasPrimaryDate = task.scheduledStartDate.has_value();
            // The 0 is a filler: the comparison looks at hasPrimaryDate first and never orders by
            // it.
            keys.primaryDate = keys.hasPrimaryDate ? msecs(*task.scheduledStartDate) : 0;
            break;
        case SidebarItem::Completed:
            keys.primaryDate = msecs(task.completedDate.value_or(task.addedDate));
            break;
        }
        return keys;
    }

} // namespace

namespace {

    void sortRefs(TaskRefs& tasks, SidebarItem item, const TorrentSortConfiguration& configuration)
    {
        const qsizetype count = qsizetype(tasks.size());
        const TorrentSortDimension dimension = configuration.dimension;
        const bool ascending = configuration.order == TorrentSortOrder::Ascending;

        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);

        std::vector<SortKeys> keys;
        keys.reserve(size_t(count));
        for (const TorrentTaskViewState* task : tasks)
            keys.push_back(keysFor(*task, item, dimension));

        // Collating per comparison: ICU's sort keys cost more to build than the
        // comparisons of a sort of the whole list spend.
        const auto compareNames = [&](qsizetype a, qsizetype b) {
            return collator.compare(tasks[size_t(a)]->name, tasks[size_t(b)]->name);
        };
        // Name order in a direction: a goes first when its name compares so.
        const auto nameBefore = [&](qsizetype a, qsizetype b, bool inAscending) {
            // Equal names give false in both directions, as a sort comparison must never put two
            // elements each before the other.
            const int c = compareNames(a, b);
            return inAscending ? c < 0 : c > 0;
        };

        // Takes positions in the unsorted list, which index both tasks and keys. Neither may be
        // reordered while the sort runs.
        const auto before = [&](qsizetype a, qsizetype b) -> bool {
            const SortKeys& ka = keys[size_t(a)];
            const SortKeys& kb = keys[size_t(b)];
            switch (dimension) {
            case TorrentSortDimension::Name:
                return nameBefore(a, b, ascending);
            case TorrentSortDimension::AddedDate:
                // Ties fall back to the name in the same direction as the date: two tasks added at
                // the same instant, "a" and "b", come out a, b ascending and b, a descending.
                if (ka.addedDate == kb.addedDate)
                    return nameBefore(a, b, ascending);
                return ascending ? ka.addedDate < kb.addedDate : ka.addedDate > kb.addedDate;
            case TorrentSortDimension::FileSize:
                if (ka.size == kb.size)
                    return nameBefore(a, b, ascending);
                return ascending ? ka.size < kb.size : ka.size > kb.size;
            case TorrentSortDimension::Default:
                break;
            }
            // The default order is fixed per sidebar item and ignores the configured direction.
            switch (item) {
            case SidebarItem::Downloading:
                // Rank outweighs age: a downloading task added yesterday stands above a paused one
                // added today.
                if (ka.rank != kb.rank)
                    return ka.rank < kb.rank;
                [[fallthrough]];
            case SidebarItem::All:
            case SidebarItem::Seeding:
            case SidebarItem::Completed:
                if (ka.primaryDate != kb.primaryDate)
                    return ka.primaryDate > kb.primaryDate; // newest first
                return nameBefore(a, b, true);
            case SidebarItem::Scheduled:
                // Tasks with a start date come before those without one, which are then ordered by
                // name alone.
                if (ka.hasPrimaryDate != kb.hasPrimaryDate)
                    return ka.hasPrimaryDate;
                if (ka.hasPrimaryDate && ka.primaryDate != kb.primaryDate)
                    return ka.primaryDate < kb.primaryDate; // earliest start first
                return nameBefore(a, b, true);
            }
            return false;
        };

        std::vector<qsizetype> order(static_cast<size_t>(count));
        for (qsizetype i = 0; i < count; ++i)
            order[size_t(i)] = i;
        // Sorts indexes, not tasks: sizes 30, 10, 20 in ascending order give 1, 2, 0. Stability
        // keeps tasks that compare equal, such as those whose names differ only in case, in their
        // incoming order.
        std::stable_sort(order.begin(), order.end(), before);

        TaskRefs sorted;
        sorted.reserve(size_t(count));
        for (const qsizetype index : order)
            sorted.push_back(tasks[size_t(index)]);
        // Replaced only now, because the comparison reads tasks through the old positions.
        tasks = std::move(sorted);
    }

} // namespace

TorrentTaskViewStates sortTasks(
    const TorrentTaskViewStates& tasks, SidebarItem item, const TorrentSortConfiguration& configuration)
{
    TaskRefs refs = refsOf(tasks);
    sortRefs(refs, item, configuration);
    return copiesOf(refs);
}

// Applies the sidebar, file type and search stages, then the sort. A missing selection counts as
// All.
TorrentTaskViewStates composeTaskList(const TorrentTaskViewStates& tasks, std::optional<SidebarItem> selectedItem,
    TorrentFileTypeFilter fileTypeFilter, const QString& searchText,
    const std::map<SidebarItem, TorrentSortConfiguration>& configurations)
{
    // Text of blanks only is no search, matching the test inside search().
    const bool searching = !searchText.trimmed().isEmpty();
    // A search looks through all tasks whatever item is selected, and its results take the sort
    // configuration of All.
    const SidebarItem item = searching ? SidebarItem::All : selectedItem.value_or(SidebarItem::All);
    TaskRefs refs = refsOf(tasks);
    if (!searching)
        keepOnly(refs, [&](const TorrentTaskViewState& task) { return sidebarItemIncludes(item, task); });
    // The file type filter stays in force during a search.
    filterByFileType(refs, fileTypeFilter);
    search(refs, searchText);
    const auto configuration = configurations.find(item);
    // Sorting comes last, so keys are built only for the tasks that are left. An item without an
    // entry in the map gets the default configuration.
    sortRefs(refs, item, configuration != configurations.end() ? configuration->second : TorrentSortConfiguration {});
    return copiesOf(refs);
}

QString noMatchingTasksMessage()
{
    return model::localizedText("No matching tasks or files.");
}

} // namespace vx
