// The rows' accessibility inside the real main window: the selected state a
// screen reader sees is the window's selection, and "Select task" changes the
// window's selection, as a click does.

#include "Features/Torrents/Views/TaskList/TorrentListView.h"

#include "MainViewFixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>

#include <gtest/gtest.h>

namespace vx::test {
namespace {

    class TaskListAccessibilityInWindow : public MainViewFixture { };

    // Publishes one seeding, one checking and one paused task, then compares two directions: a
    // selection set on the window must show up in the rows' state, and an action run on a row must
    // come back as the window's selection.
    TEST_F(TaskListAccessibilityInWindow, SelectTaskGoesThroughTheWindowsSelection)
    {
        MainView& view = open();
        const QString seeding = hashOf('a');
        const QString checking = hashOf('b');
        const QString paused = hashOf('c');
        store->publishTasks({ makeTask(seeding, "Seeding task", TorrentState::Seeding),
            makeTask(checking, "Checking task", TorrentState::Checking),
            makeTask(paused, "Paused task", TorrentState::Paused) });
        // The list is read only after the pending events have run, so that row count and names
        // reflect the published tasks.
        QApplication::processEvents();
        TorrentListView* list = view.listView();
        ASSERT_NE(list, nullptr);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
        ASSERT_NE(iface, nullptr);
        ASSERT_EQ(iface->childCount(), 3);
        // Rows in the window's order; find each by its name.
        auto rowNamed = [&](const QString& name) -> QAccessibleInterface* {
            // The comma belongs to the match: a row's name is the task name followed by its
            // status, so "Paused task, " cannot match a longer task name that merely begins the
            // same way.
            for (int i = 0; i < iface->childCount(); ++i)
                if (iface->child(i)->text(QAccessible::Name).startsWith(name + QStringLiteral(", ")))
                    return iface->child(i);
            ADD_FAILURE() << "no row named " << name.toStdString();
            return nullptr;
        };
        QAccessibleInterface* seedingRow = rowNamed("Seeding task");
        QAccessibleInterface* checkingRow = rowNamed("Checking task");
        QAccessibleInterface* pausedRow = rowNamed("Paused task");
        // ADD_FAILURE records a missing row but does not stop the test, so this check has to come
        // before the pointers are used.
        ASSERT_TRUE(seedingRow && checkingRow && pausedRow);

        // The window's selection is what the rows say.
        view.setMultiSelection({ { seeding, paused }, seeding, std::nullopt });
        QApplication::processEvents();
        EXPECT_TRUE(seedingRow->state().selected);
        EXPECT_FALSE(checkingRow->state().selected);
        EXPECT_TRUE(pausedRow->state().selected);

        // One row to act on and the complete state expected afterwards, in the window and in the
        // list alike.
        struct Case {
            QAccessibleInterface* row;
            TorrentMultiSelectionState windowHolds;
        };
        // The cases run on from each other. The first starts from seeding and paused selected and
        // must leave paused alone; the second must empty the selected set and put the checking
        // task in the focused slot instead.
        const Case cases[] = {
            { pausedRow, { { paused }, paused, std::nullopt } },
            { checkingRow, { {}, std::nullopt, checking } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.row->text(QAccessible::Name).toStdString());
            c.row->actionInterface()->doAction(QStringLiteral("Select task"));
            QApplication::processEvents();
            EXPECT_EQ(view.multiSelection(), c.windowHolds);
            EXPECT_EQ(list->selection(), c.windowHolds);
            EXPECT_TRUE(c.row->state().selected);
            // Seeding was selected before the first action, so this fails if the action adds to
            // the selection instead of replacing it.
            EXPECT_FALSE(seedingRow->state().selected);
        }
    }

} // namespace
} // namespace vx::test
