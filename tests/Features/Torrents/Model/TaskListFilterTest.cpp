/*
 * Tests the functions that filter, sort, search and combine a list of torrent tasks for a sidebar
 * selection. Two kinds of input are used: a large pseudo-random list, checked against rules
 * restated here as a second implementation, and small handmade lists with the exact expected
 * result written out. The restated rules live in the comparator and in the switch of the filter
 * test, so a deliberate change to the filtering or default order has to be made there too. Tests
 * share only the constant base date and the helpers, and each builds its own tasks, so they can
 * run in any order.
 */
#include "Features/Torrents/Model/SidebarItem.h"
#include "Features/Torrents/Model/TorrentTaskListFilter.h"

#include <QCollator>
#include <QSet>

#include <gtest/gtest.h>

#include <random>

using namespace vx;

namespace {

// The trailing Z makes this a UTC time, so the dates built from it do not depend on the machine's
// time zone.
const QDateTime base = QDateTime::fromString("2024-01-01T00:00:00Z", Qt::ISODate);

// The id equals the name and the date is the same for all, so tasks built here tie on date until a
// test changes it. Scheduled, seeding and completed dates stay unset and the file list stays
// empty.
TorrentTaskViewState task(const QString& name, TorrentState state = TorrentState::Downloading)
{
    TorrentTaskViewState t;
    t.id = name;
    t.name = name;
    t.state = state;
    t.addedDate = base;
    return t;
}

// A few hundred tasks with every state, colliding dates, sizes and names that
// differ only in case, some scheduled, some with files.
TorrentTaskViewStates generatedTasks()
{
    // The fixed seed lets a failure be reproduced by running the test again. Adding or removing a
    // draw below shifts every value after it, which changes the whole list.
    std::mt19937 random(7);
    const QStringList stems { "alpha", "Beta", "gamma", "ALPHA", "delta", "Épsilon", "zeta", "beta" };
    const QStringList extensions { "mkv", "mp3", "exe", "png", "txt" };
    TorrentTaskViewStates tasks;
    for (int i = 0; i < 300; ++i) {
        TorrentTaskViewState t;
        // The index as 40 hex digits padded with zeros, so 255 ends in "ff". Ids are therefore
        // unique even where names repeat, and the tests rely on that to tell tasks apart.
        t.id = QStringLiteral("%1").arg(i, 40, 16, QLatin1Char('0'));
        // Eight stems with 20 numbers give at most 160 names for 300 tasks, so exact duplicates
        // are certain as well as pairs such as "alpha3" and "ALPHA3".
        t.name = stems[int(random() % stems.size())] + QString::number(random() % 20);
        t.state = allTorrentStates()[random() % allTorrentStates().size()];
        // Only 50 different minutes for 300 tasks, so many share a date and the name tie-break
        // gets exercised.
        t.addedDate = base.addSecs(qint64(random() % 50) * 60);
        t.totalSize = qint64(random() % 10) * 1000;
        if (random() % 3 == 0)
            t.scheduledStartDate = base.addSecs(qint64(random() % 10) * 3600);
        // Drawn independently of the state, so a task that is seeding may have no seeding date.
        // That reaches the fallback to the added date; the completed date below works the same
        // way.
        if (random() % 2 == 0)
            t.seedingDate = base.addSecs(qint64(random() % 50) * 60);
        if (random() % 2 == 0)
            t.completedDate = base.addSecs(qint64(random() % 50) * 60);
        // Zero, one or two files, so tasks without files are covered too.
        const int files = int(random() % 3);
        for (int f = 0; f < files; ++f) {
            const QString name = QStringLiteral("File%1.%2").arg(f).arg(extensions[int(random() % extensions.size())]);
            t.files.append(TorrentImportFileEntry { .path = t.name + "/" + name,
                .name = name,
                .size = qint64(random() % 5) * 100,
                .isSelected = random() % 4 != 0 });
        }
        tasks.append(t);
    }
    return tasks;
}

// Comparing ids instead of whole tasks keeps failure output short while still showing the order.
QStringList ids(const TorrentTaskViewStates& tasks)
{
    QStringList out;
    for (const auto& t : tasks)
        out.append(t.id);
    return out;
}

QStringList names(const TorrentTaskViewStates& tasks)
{
    QStringList out;
    for (const auto& t : tasks)
        out.append(t.name);
    return out;
}

// Negative, zero or positive, by the rules of the default locale. Names that differ only in case
// give 0, and digits are compared one by one, so "a10" comes before "A2".
int compareNames(const TorrentTaskViewState& a, const TorrentTaskViewState& b)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator.compare(a.name, b.name);
}

// -1 when a must precede b, 1 when b must precede a, 0 when either order is right.
int expectedOrder(
    const TorrentTaskViewState& a, const TorrentTaskViewState& b, SidebarItem item, TorrentSortConfiguration config)
{
    const auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    // Reduces the collator's result to -1, 0 or 1, since only its sign has a meaning.
    const int names = compareNames(a, b) < 0 ? -1 : (compareNames(a, b) > 0 ? 1 : 0);
    const int direction = config.order == TorrentSortOrder::Ascending ? 1 : -1;
    const auto ms = [](const QDateTime& d) { return d.toMSecsSinceEpoch(); };
    switch (config.dimension) {
    case TorrentSortDimension::Name:
        // Multiplying by the direction reverses a strict order but leaves 0 as 0, so equal names
        // stay free to appear either way round.
        return direction * names;
    case TorrentSortDimension::AddedDate: {
        const int byDate = sign(ms(a.addedDate), ms(b.addedDate));
        // The direction applies to the tie-break as well: with equal dates and descending order,
        // "y" comes before "x".
        return direction * (byDate != 0 ? byDate : names);
    }
    case TorrentSortDimension::FileSize: {
        const int bySize = sign(a.totalSize, b.totalSize);
        return direction * (bySize != 0 ? bySize : names);
    }
    case TorrentSortDimension::Default:
        break;
    }
    // The dates are passed to sign in swapped order, which puts the later one first. Names still
    // break ties in ascending order, and the configured direction plays no part.
    const auto newestFirst = [&](const QDateTime& x, const QDateTime& y) {
        const int byDate = sign(ms(y), ms(x));
        return byDate != 0 ? byDate : names;
    };
    // Only the relative order of these numbers matters. States that the Downloading filter would
    // drop still need a rank, because the sort is tested on unfiltered lists; they all share the
    // last one.
    const auto rank = [](TorrentState s) {
        return s == TorrentState::Downloading ? 0 : s == TorrentState::Checking ? 1 : s == TorrentState::Paused ? 3 : 4;
    };
    switch (item) {
    case SidebarItem::All:
        return newestFirst(a.addedDate, b.addedDate);
    case SidebarItem::Downloading:
        if (rank(a.state) != rank(b.state))
            return sign(rank(a.state), rank(b.state));
        return newestFirst(a.addedDate, b.addedDate);
    case SidebarItem::Seeding:
        // A task without a seeding date takes its place by its added date, so dates of both kinds
        // are compared with each other.
        return newestFirst(a.seedingDate.value_or(a.addedDate), b.seedingDate.value_or(b.addedDate));
    case SidebarItem::Completed:
        return newestFirst(a.completedDate.value_or(a.addedDate), b.completedDate.value_or(b.addedDate));
    case SidebarItem::Scheduled:
        // Exactly one of the two has a date here, and that one goes first. Later checks can then
        // assume that both or neither are dated.
        if (a.scheduledStartDate.has_value() != b.scheduledStartDate.has_value())
            return a.scheduledStartDate ? -1 : 1;
        // Earliest start first, the reverse of the other default orders. Equal starts, and pairs
        // with no start at all, fall through to the names.
        if (a.scheduledStartDate && *a.scheduledStartDate != *b.scheduledStartDate)
            return sign(ms(*a.scheduledStartDate), ms(*b.scheduledStartDate));
        return names;
    }
    return 0;
}

} // namespace

TEST(SidebarItemTest, FilterKeepsMatchingTasksInInputOrder)
{
    const TorrentTaskViewStates tasks = generatedTasks();
    // Compares whole tasks, not just ids, so this also shows that filtering leaves the contents
    // unchanged.
    EXPECT_EQ(filterTasks(SidebarItem::All, tasks), tasks);
    for (const SidebarItem item : allSidebarItems()) {
        const TorrentTaskViewStates shown = filterTasks(item, tasks);
        TorrentTaskViewStates expected;
        for (const auto& t : tasks) {
            bool include = false;
            switch (item) {
            case SidebarItem::All:
                include = true;
                break;
            case SidebarItem::Downloading:
                // A scheduled date keeps a task out of Downloading whatever its state. Seeding and
                // Completed look at the state alone, so a seeding task with a scheduled date is
                // expected under both Seeding and Scheduled.
                include = !t.scheduledStartDate
                    && QList { TorrentState::Downloading, TorrentState::Checking, TorrentState::Paused }.contains(
                        t.state);
                break;
            case SidebarItem::Seeding:
                include = t.state == TorrentState::Seeding;
                break;
            case SidebarItem::Scheduled:
                include = t.scheduledStartDate.has_value();
                break;
            case SidebarItem::Completed:
                include = t.state == TorrentState::Completed;
                break;
            }
            if (include)
                expected.append(t);
        }
        EXPECT_EQ(ids(shown), ids(expected)) << qPrintable(toString(item));
        // Without this, an item that no generated task matches would pass by comparing two empty
        // lists.
        EXPECT_FALSE(shown.isEmpty()) << qPrintable(toString(item));
    }
}

TEST(TaskListFilterTest, SidebarItemsReadTheirRawValuesExactly)
{
    const struct {
        SidebarItem item;
        const char* raw;
        const char* icon;
    } items[] = {
        { SidebarItem::All, "All", "all_icon" },
        { SidebarItem::Downloading, "In Progress", "downloading_icon" },
        { SidebarItem::Seeding, "Seeding", "seeding_icon" },
        { SidebarItem::Scheduled, "Scheduled", "scheduled_icon" },
        { SidebarItem::Completed, "Completed", "completed_icon" },
    };
    // Must stop the test on a mismatch, because the loop uses the same index for both lists.
    ASSERT_EQ(std::size(items), allSidebarItems().size());
    for (std::size_t i = 0; i < std::size(items); ++i) {
        SCOPED_TRACE(items[i].raw);
        EXPECT_EQ(allSidebarItems()[i], items[i].item); // the sidebar's row order
        EXPECT_EQ(toString(items[i].item), items[i].raw);
        EXPECT_EQ(id(items[i].item), items[i].raw);
        EXPECT_EQ(sidebarItemFromString(QString::fromUtf8(items[i].raw)), items[i].item);
        EXPECT_EQ(iconName(items[i].item), items[i].icon);
    }
    // Parsing is exact: a shortened word, different case, a trailing space and an empty string
    // must all give no item.
    for (const char* other : { "Complete", "completed", "all", "IN PROGRESS", "In Progress ", "" })
        EXPECT_FALSE(sidebarItemFromString(QString::fromUtf8(other))) << other;
}

TEST(TaskListSortTest, EverySidebarItemAndSortKeyOrdersAsTheRulesSay)
{
    const TorrentTaskViewStates tasks = generatedTasks();
    const QStringList taskIDs = ids(tasks);
    const QSet<QString> allIDs(taskIDs.begin(), taskIDs.end());
    for (const SidebarItem item : allSidebarItems()) {
        for (const TorrentSortDimension dimension : allTorrentSortDimensions()) {
            for (const TorrentSortOrder order : allTorrentSortOrders()) {
                const TorrentSortConfiguration config { dimension, order };
                const TorrentTaskViewStates sorted = sortTasks(tasks, item, config);
                SCOPED_TRACE(qPrintable(toString(item) + " / " + toString(dimension) + " / " + toString(order)));
                ASSERT_EQ(sorted.size(), tasks.size());
                const QStringList sortedIDs = ids(sorted);
                // Together with the size check, this proves that sorting only rearranges: the ids
                // are unique, so a lost task or one returned twice would leave the set too small.
                EXPECT_EQ(QSet<QString>(sortedIDs.begin(), sortedIDs.end()), allIDs);
                for (qsizetype i = 0; i + 1 < sorted.size(); ++i) {
                    // Checking neighbours is enough, since the rules are transitive. A result of 0
                    // is accepted because either order is right for a tie.
                    EXPECT_LE(expectedOrder(sorted[i], sorted[i + 1], item, config), 0)
                        << qPrintable(sorted[i].name) << " before " << qPrintable(sorted[i + 1].name);
                }
            }
        }
        // The default order ignores the configured direction.
        EXPECT_EQ(ids(sortTasks(tasks, item, { TorrentSortDimension::Default, TorrentSortOrder::Descending })),
            ids(sortTasks(tasks, item, { TorrentSortDimension::Default, TorrentSortOrder::Ascending })));
    }
}

TEST(TaskListSortTest, EqualTasksKeepTheirInputOrder)
{
    // The names are equal to the collator but differ as text, so any swap shows up. Sorting
    // ascending and then reversing would fail here, giving "Same", "SAME", "same".
    const TorrentTaskViewStates tasks { task("same"), task("SAME"), task("Same") };
    for (const TorrentSortDimension dimension : allTorrentSortDimensions())
        EXPECT_EQ(names(sortTasks(tasks, SidebarItem::All, { dimension, TorrentSortOrder::Descending })), names(tasks));
}

TEST(TaskListSortTest, NamedCases)
{
    // Scheduled: same moment in name order, undated last.
    TorrentTaskViewState b = task("b");
    TorrentTaskViewState a = task("A");
    // The leading 0 would put this task and the undated one first in a plain name sort, so the
    // expected order can only come from the dates.
    TorrentTaskViewState later = task("0 later");
    TorrentTaskViewState undated = task("0 undated");
    // A and b tie on the start time and are passed in as b, a, so A can only lead through the name
    // tie-break.
    b.scheduledStartDate = a.scheduledStartDate = base.addSecs(60);
    later.scheduledStartDate = base.addSecs(120);
    EXPECT_EQ(names(sortTasks({ undated, later, b, a }, SidebarItem::Scheduled, {})),
        (QStringList { "A", "b", "0 later", "0 undated" }));

    // Downloading: paused after checking, before seeding; newest first within a rank.
    TorrentTaskViewState seeding = task("seeding", TorrentState::Seeding);
    TorrentTaskViewState paused = task("paused", TorrentState::Paused);
    TorrentTaskViewState checking = task("checking", TorrentState::Checking);
    TorrentTaskViewState oldDownload = task("old", TorrentState::Downloading);
    TorrentTaskViewState newDownload = task("new", TorrentState::Downloading);
    // Ten seconds newer than the rest, which all share the base date. Rank alone therefore puts
    // "old" before "checking", where name order would do the opposite.
    newDownload.addedDate = base.addSecs(10);
    EXPECT_EQ(names(sortTasks({ seeding, paused, checking, oldDownload, newDownload }, SidebarItem::Downloading, {})),
        (QStringList { "new", "old", "checking", "paused", "seeding" }));

    // Name sort is case-insensitive and not numeric.
    EXPECT_EQ(names(sortTasks({ task("b"), task("a10"), task("A2"), task("C") }, SidebarItem::All,
                  { TorrentSortDimension::Name, TorrentSortOrder::Ascending })),
        (QStringList { "a10", "A2", "b", "C" }));

    // Size ties fall back to names in the configured direction.
    TorrentTaskViewState x = task("x");
    TorrentTaskViewState y = task("y");
    TorrentTaskViewState big = task("big");
    big.totalSize = 10;
    EXPECT_EQ(names(sortTasks(
                  { x, big, y }, SidebarItem::All, { TorrentSortDimension::FileSize, TorrentSortOrder::Descending })),
        (QStringList { "big", "y", "x" }));
}

TEST(TaskListSearchTest, NamesAndFileNamesCaseInsensitively)
{
    TorrentTaskViewState film = task("film");
    film.files = { TorrentImportFileEntry { .path = "Dir/Film.mkv", .name = "Film.mkv" } };
    TorrentTaskViewState other = task("other");
    other.files = { TorrentImportFileEntry { .path = "MKV/readme.txt", .name = "readme.txt" } };
    const TorrentTaskViewStates tasks { film, other, task("Linux MKVtools") };

    // A query of nothing but whitespace counts as no query and returns the list untouched.
    EXPECT_EQ(searchTasks(tasks, "   \n\t "), tasks);
    // Surrounding whitespace is dropped before matching. "film" matches through its file Film.mkv,
    // while "other" has MKV only in the folder part of a path and is left out.
    EXPECT_EQ(names(searchTasks(tasks, " MKV\n")), (QStringList { "film", "Linux MKVtools" })); // not by folder
    EXPECT_EQ(names(searchTasks(tasks, "OTHER")), (QStringList { "other" }));
    EXPECT_TRUE(searchTasks(tasks, "nothing").isEmpty());
    EXPECT_EQ(noMatchingTasksMessage(), "No matching tasks or files.");
}

TEST(TaskListFileTypeTest, UsesSelectedFilesOrAllWhenNoneSelected)
{
    const qint64 mb = 1024 * 1024;
    TorrentTaskViewState subtitleOnly = task("movie");
    subtitleOnly.files = {
        TorrentImportFileEntry { .path = "m/sub.srt", .name = "sub.srt", .size = mb, .isSelected = true },
        TorrentImportFileEntry { .path = "m/movie.mkv", .name = "movie.mkv", .size = 4096 * mb, .isSelected = false },
    };
    // A copy, so clearing the selection below leaves the first task's subtitle selected.
    TorrentTaskViewState noneSelected = subtitleOnly;
    noneSelected.name = "all deselected";
    noneSelected.files[0].isSelected = false;
    // With no files to look at, the extension in the task's own name decides the type.
    TorrentTaskViewState byName = task("Song.flac");
    const TorrentTaskViewStates tasks { subtitleOnly, noneSelected, byName };

    // With nothing selected both files count, and the mix of a 4096 MB video and a 1 MB subtitle
    // is Video only, not Other as well. The task with just the subtitle selected is Other,
    // although it contains the same video.
    EXPECT_EQ(names(filterTasksByFileType(tasks, TorrentFileTypeFilter::Video)), (QStringList { "all deselected" }));
    EXPECT_EQ(names(filterTasksByFileType(tasks, TorrentFileTypeFilter::Other)), (QStringList { "movie" }));
    EXPECT_EQ(names(filterTasksByFileType(tasks, TorrentFileTypeFilter::Audio)), (QStringList { "Song.flac" }));
    EXPECT_EQ(filterTasksByFileType(tasks, TorrentFileTypeFilter::AllTypes), tasks);
}

TEST(TaskListFileTypeTest, RawValues)
{
    EXPECT_EQ(toString(TorrentFileTypeFilter::Audio), "Music");
    // The stored text is "Others", while the enumerator's own spelling "Other" is rejected. Text
    // and enumerator names differ, so one cannot stand in for the other.
    EXPECT_EQ(torrentFileTypeFilterFromString("Others"), TorrentFileTypeFilter::Other);
    EXPECT_FALSE(torrentFileTypeFilterFromString("Other"));
    EXPECT_EQ(torrentSortDimensionFromString("Order by Size"), TorrentSortDimension::FileSize);
    EXPECT_FALSE(torrentSortDimensionFromString("order by size"));
    EXPECT_EQ(torrentSortOrderFromString("Descending"), TorrentSortOrder::Descending);
    EXPECT_FALSE(torrentSortOrderFromString("Desc"));
    const auto& defaults = TorrentSortConfiguration::defaultsBySidebarItem();
    EXPECT_EQ(defaults.size(), 5u);
    for (const SidebarItem item : allSidebarItems())
        EXPECT_EQ(defaults.at(item), TorrentSortConfiguration {});
}

TEST(TaskListComposeTest, SearchSkipsTheSidebarFilterAndSortsAsAll)
{
    TorrentTaskViewState seeding = task("seed alpha", TorrentState::Seeding);
    TorrentTaskViewState downloading = task("down alpha", TorrentState::Downloading);
    // Five seconds newer, so newest first gives "down alpha", "seed alpha" while descending names
    // give the reverse. The two orders have to differ for the checks below to tell which
    // configuration was used.
    downloading.addedDate = base.addSecs(5);
    const TorrentTaskViewStates tasks { seeding, downloading };
    // All has no entry at first, so a search has to fall back to the default order. Using the
    // Seeding entry by mistake would put "seed alpha" first.
    std::map<SidebarItem, TorrentSortConfiguration> configs {
        { SidebarItem::Seeding, { TorrentSortDimension::Name, TorrentSortOrder::Descending } },
    };

    // With an empty query the sidebar filter applies and removes the downloading task.
    EXPECT_EQ(names(composeTaskList(tasks, SidebarItem::Seeding, TorrentFileTypeFilter::AllTypes, "", configs)),
        (QStringList { "seed alpha" }));
    // Searching looks at every task and sorts as `all` (newest first) with no entry for `all`.
    EXPECT_EQ(names(composeTaskList(tasks, SidebarItem::Seeding, TorrentFileTypeFilter::AllTypes, "alpha", configs)),
        (QStringList { "down alpha", "seed alpha" }));
    // Once All has an entry, a search follows it. The call below also passes no sidebar item,
    // showing that a search works without a selection.
    configs[SidebarItem::All] = { TorrentSortDimension::Name, TorrentSortOrder::Descending };
    EXPECT_EQ(names(composeTaskList(tasks, std::nullopt, TorrentFileTypeFilter::AllTypes, "alpha", configs)),
        (QStringList { "seed alpha", "down alpha" }));
}
