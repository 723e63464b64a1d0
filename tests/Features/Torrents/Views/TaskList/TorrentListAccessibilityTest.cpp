// The task list as assistive technology sees it: rows as list items named by
// their cards, their selected state, and the two row actions, which reach the
// window's selection and the store's reveal (a recording file manager on a
// private bus) the same way the pointer does.

#include "Features/Torrents/Views/TaskList/TorrentListAccessibility.h"

#include "TaskListStoreWindow.h"

#include <QAccessible>
#include <QAccessibleActionInterface>

#include <gtest/gtest.h>

namespace vx::test {
namespace {

    // Builds a task of 1 MiB (1 << 20 bytes) at half progress with a fixed UTC date, so that texts
    // derived from it do not depend on the clock or time zone. No transferred byte count or rate
    // is set; a test that needs a rate adds it.
    TorrentTaskViewState shownTask(const QString& id, TorrentState state)
    {
        TorrentTaskViewState t;
        t.id = id;
        t.name = QStringLiteral("Task ") + id;
        t.state = state;
        t.totalSize = 1 << 20;
        t.progress = 0.5f;
        t.addedDate = QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc());
        return t;
    }

    // Adds shortcuts to the list's accessible interface and its rows. They look the interface up
    // on each call, so a test can ask again after the list has changed.
    class TaskListAccessibility : public TaskListStoreWindow {
    protected:
        static QAccessibleInterface* listInterface(TorrentListView& list)
        {
            return QAccessible::queryAccessibleInterface(&list);
        }
        // Uses EXPECT because ASSERT macros return void and cannot be used in a function with a
        // result. A missing row is therefore reported but still returned as null, and callers that
        // go on to use it crash unless they check first.
        static QAccessibleInterface* row(TorrentListView& list, int index)
        {
            QAccessibleInterface* iface = listInterface(list)->child(index);
            EXPECT_NE(iface, nullptr) << "no row " << index;
            return iface;
        }
    };

    TEST_F(TaskListAccessibility, RowsAreListItemsNamedByWhatTheirCardsShow)
    {
        // The three tasks cover different shapes of the spoken name: one with a transfer rate, one
        // checking, and one whose failed file check adds a warning at the end.
        TorrentTaskViewState downloading = shownTask("a1", TorrentState::Downloading);
        downloading.downloadRate = 2048;
        TorrentTaskViewState failedCheck = shownTask("c3", TorrentState::Paused);
        failedCheck.fileCheckFailed = true;
        auto store = makeStore();
        store->publishTasks({ downloading, shownTask("b2", TorrentState::Checking), failedCheck });
        auto list = makeList(*store);

        QAccessibleInterface* iface = listInterface(*list);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), QAccessible::List);
        EXPECT_TRUE(iface->state().multiSelectable);
        ASSERT_EQ(iface->childCount(), 3);

        // What a screen reader hears: the name, each status item that has a
        // text, then the warning.
        struct Case {
            QString id;
            QString spoken;
        };
        // The remaining time follows from size and rate: 1048576 bytes at 2048 bytes per second
        // take 512 seconds, which is 8m 32s. The half progress does not shorten it, and the
        // transferred amount reads 0.0 KB because the helper sets none. The checking task shows
        // its total size only.
        const Case cases[] = {
            { "a1", "Task a1, Downloading, 0.0 KB / 1.0 MB, 2.0 KB/s, 8m 32s" },
            { "b2", "Task b2, Checking, 1.0 MB" },
            { "c3", "Task c3, Paused, 0.0 KB / 1.0 MB, File check failed. Start the task to retry." },
        };
        // Case i is compared with row i, so the table has to stay in the order in which the list
        // shows the tasks.
        for (int i = 0; i < 3; ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(c.id.toStdString());
            QAccessibleInterface* item = row(*list, i);
            ASSERT_NE(item, nullptr);
            EXPECT_TRUE(item->isValid());
            EXPECT_EQ(item->role(), QAccessible::ListItem);
            EXPECT_EQ(item->text(QAccessible::Name), c.spoken);
            // Parent and index must agree with child(): a client that walks up from a row and back
            // down by index has to land on the same interface.
            EXPECT_EQ(item->parent(), iface);
            EXPECT_EQ(iface->indexOfChild(item), i);
            EXPECT_EQ(item, iface->child(i)) << "a row keeps its interface";
            // Where the card is on screen, and what a pointer there hits.
            const QRect card = list->cardRect(c.id).toAlignedRect();
            // The card's rectangle is in viewport coordinates while accessibility uses screen
            // coordinates, so only the corner is mapped and the size is kept. toAlignedRect rounds
            // outwards to whole pixels.
            EXPECT_EQ(item->rect(), QRect(list->viewport()->mapToGlobal(card.topLeft()), card.size()));
            const QPoint centre = list->viewport()->mapToGlobal(card.center());
            EXPECT_EQ(iface->childAt(centre.x(), centre.y()), item);
        }
        // The gap between two cards is no row.
        const QRect gapInViewport(list->cardRect("a1").toAlignedRect().bottomLeft() + QPoint(40, 4), QSize(1, 1));
        // QRect's bottom is the last pixel row inside the rectangle, so an offset of 4 lands just
        // under the first card, and 40 to the right keeps the point within the card's width.
        const QPoint gap = list->viewport()->mapToGlobal(gapInViewport.topLeft());
        EXPECT_EQ(iface->childAt(gap.x(), gap.y()), nullptr);
    }

    TEST_F(TaskListAccessibility, RowsCarryTheSelectionTheWindowGives)
    {
        auto store = makeStore();
        store->publishTasks({ shownTask("a1", TorrentState::Seeding), shownTask("b2", TorrentState::Checking),
            shownTask("c3", TorrentState::Paused), shownTask("d4", TorrentState::Downloading) });
        auto list = makeList(*store);

        // A selection given to the list and the selected flag expected for each of the four rows,
        // in the order a1, b2, c3, d4.
        struct Case {
            const char* what;
            TorrentMultiSelectionState selection;
            QList<bool> selected; // per row
        };
        // The last case has an empty selected set and only a focused checking task, yet that row
        // must still report itself as selected. The case before it leaves b2 out from between
        // selected rows, so a range in place of the exact set would fail.
        const Case cases[] = {
            { "none", {}, { false, false, false, false } },
            { "one", { { "c3" }, "c3", std::nullopt }, { false, false, true, false } },
            { "several", { { "a1", "c3", "d4" }, "a1", std::nullopt }, { true, false, true, true } },
            { "the focused checking row", { {}, std::nullopt, "b2" }, { false, true, false, false } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            list->setSelection(c.selection);
            for (int i = 0; i < 4; ++i) {
                const QAccessible::State state = row(*list, i)->state();
                EXPECT_TRUE(state.selectable) << i;
                // QAccessible::State stores its flags as one-bit integer fields; the cast makes
                // this a comparison of two bools.
                EXPECT_EQ(bool(state.selected), c.selected[i]) << i;
            }
        }
    }

    // Checks the lifetime of row interfaces: one whose task leaves goes away, one whose task stays
    // keeps its identity, and one deleted from outside is created again on demand.
    TEST_F(TaskListAccessibility, RowsOfTasksThatLeaveTheListAreDropped)
    {
        auto store = makeStore();
        store->publishTasks({ shownTask("a1", TorrentState::Seeding), shownTask("b2", TorrentState::Paused),
            shownTask("c3", TorrentState::Paused) });
        auto list = makeList(*store);
        QAccessibleInterface* iface = listInterface(*list);
        // Ids are kept instead of pointers because the interface of the removed row is destroyed.
        // Looking up a stale id gives null, whereas a stale pointer could not be examined at all.
        const QAccessible::Id kept = QAccessible::uniqueId(row(*list, 0));
        const QAccessible::Id dropped = QAccessible::uniqueId(row(*list, 1));

        // Republishes the first and third tasks as the list holds them, so the absence of b2 is
        // the only change.
        store->publishTasks({ list->tasks()[0], list->tasks()[2] });
        ASSERT_EQ(list->tasks().size(), 2);
        EXPECT_EQ(iface->childCount(), 2);
        EXPECT_EQ(QAccessible::accessibleInterface(dropped), nullptr);
        EXPECT_EQ(QAccessible::accessibleInterface(kept), row(*list, 0));
        // c3 has moved up from index 2 to index 1, so index 1 must now answer for c3 and not for
        // the removed b2, and index 2 is past the end.
        EXPECT_TRUE(row(*list, 1)->text(QAccessible::Name).startsWith(QStringLiteral("Task c3")));
        EXPECT_EQ(iface->child(2), nullptr);

        // A row whose interface a client deleted is made again when next asked for.
        QAccessible::deleteAccessibleInterface(kept);
        QAccessibleInterface* remade = iface->child(0);
        ASSERT_NE(remade, nullptr);
        EXPECT_TRUE(remade->isValid());
        EXPECT_TRUE(remade->text(QAccessible::Name).startsWith(QStringLiteral("Task a1")));
        // Asking twice must give the same object, which shows that the new interface is remembered
        // and not built for each call.
        EXPECT_EQ(iface->child(0), remade);
    }

    // "Select task" makes the task the whole selection through the window's
    // path, as a plain click does; a checking task becomes the focused row.
    TEST_F(TaskListAccessibility, SelectTaskMakesTheTaskTheWholeSelection)
    {
        auto store = makeStore();
        store->publishTasks({ shownTask("a1", TorrentState::Seeding), shownTask("b2", TorrentState::Checking),
            shownTask("c3", TorrentState::Paused) });
        auto list = makeList(*store);
        // Two tasks are selected at the start, so the first action has something to collapse.
        list->setSelection({ { "a1", "c3" }, "a1", std::nullopt });

        struct Case {
            int row;
            TorrentMultiSelectionState after;
        };
        // Each case starts from the result of the one before: from a1 and c3 to c3 alone, then to
        // the focused checking task b2 with nothing in the selected set, then back to a1, which
        // must clear that focus.
        const Case cases[] = {
            { 2, { { "c3" }, "c3", std::nullopt } },
            { 1, { {}, std::nullopt, "b2" } },
            { 0, { { "a1" }, "a1", std::nullopt } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.row);
            QAccessibleActionInterface* actions = row(*list, c.row)->actionInterface();
            ASSERT_NE(actions, nullptr);
            EXPECT_EQ(actions->actionNames(),
                (QStringList { QStringLiteral("Select task"), QStringLiteral("Show in Folder") }));
            // Counting the edits shows that the change was reported exactly once, and the ASSERT
            // on the count also guarantees that edits.last() has an element to return.
            const qsizetype editsBefore = edits.size();
            actions->doAction(QStringLiteral("Select task"));
            ASSERT_EQ(edits.size(), editsBefore + 1) << "the window was not told";
            EXPECT_EQ(edits.last(), c.after);
            EXPECT_EQ(list->selection(), c.after);
            EXPECT_TRUE(row(*list, c.row)->state().selected);
        }
        // An action nobody offers does nothing.
        row(*list, 2)->actionInterface()->doAction(QStringLiteral("Press"));
        // Row 2 is c3 while the last case left a1 selected, so an unknown action that was taken
        // for "Select task" would show here. The empty call list also covers the earlier actions:
        // selecting must not reveal.
        EXPECT_EQ(list->selection(), cases[2].after);
        EXPECT_TRUE(fileManagerOnBus.calls.isEmpty());
    }

    // "Show in Folder" is the double-click's reveal: the file manager selects
    // the task's file, and a checking or unknown task is never revealed.
    TEST_F(TaskListAccessibility, ShowInFolderRevealsTheTaskUnlessItIsCheckingOrUnknown)
    {
        const auto [id, file] = storeFinishedFile("clip.bin");
        auto store = startedStoreSeeding({ id });
        auto list = makeList(*store);
        ASSERT_EQ(list->tasks().size(), 1);
        // The same action interface is used for all cases while the task's state changes
        // underneath, so the action has to judge the state at the time it runs.
        QAccessibleActionInterface* actions = row(*list, 0)->actionInterface();
        ASSERT_NE(actions, nullptr);

        struct Case {
            std::optional<TorrentState> shownAs; // the store's copy, none: as the engine reports it
            QStringList revealed;
        };
        // The recorded calls and analytics are not cleared between cases. The two that must reveal
        // nothing come first, so a wrong reveal there would still be in the record when the
        // seeding case expects exactly one file.
        const Case cases[] = {
            { TorrentState::Checking, {} },
            { TorrentState::Unknown, {} },
            { std::nullopt, { file } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.shownAs ? toString(*c.shownAs).toStdString() : "seeding");
            // A copy, since the store's entry is replaced below and the original has to be put
            // back at the end of the case.
            const TorrentTaskViewState before = *store->findTask(id);
            if (c.shownAs) {
                TorrentTaskViewState changed = before;
                changed.state = *c.shownAs;
                store->replaceTask(id, changed);
            }
            actions->doAction(QStringLiteral("Show in Folder"));
            settle(*store);
            // The file manager is reached over a message bus, so a call arrives some time after
            // the action. Only a case that expects a call waits for one; in the others the wait
            // could only run out.
            if (!c.revealed.isEmpty()) {
                ASSERT_TRUE(waitUntil([&] { return !fileManagerOnBus.calls.isEmpty(); }));
            }
            EXPECT_EQ(revealedFiles(), c.revealed);
            EXPECT_EQ(analytics.count(QStringLiteral("reveal_in_finder")), c.revealed.size());
            store->replaceTask(id, before);
        }
        // The reveals must have gone through the file manager, without the fallback that opens a
        // folder.
        EXPECT_TRUE(fallbackFolders.isEmpty());
    }

} // namespace
} // namespace vx::test
