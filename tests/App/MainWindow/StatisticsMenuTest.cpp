// The statistics menu built per click: enabled states from the task list,
// check marks from the store's global limits (a real store over the loopback
// engine), and the handler's lifetime tied to the open menu.

#include "App/MainWindow/StatisticsMenu.h"
#include "App/MainWindow/StatisticsButton.h"

#include "Features/Torrents/Application/Store/TorrentStore.h"

#include "UseCaseFixture.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace vx::test {
namespace {

    // The id is the state's number plus 100 for paused and 1000 for scheduled, so the same
    // arguments give the same id again; the "every task seeding" case below holds two tasks with
    // equal ids.
    TorrentTaskViewState task(TorrentState state, bool isPaused = false, bool scheduled = false)
    {
        TorrentTaskViewState t;
        t.id = QString::number(int(state) + (isPaused ? 100 : 0) + (scheduled ? 1000 : 0));
        t.name = QStringLiteral("Task");
        t.state = state;
        // The flag is set apart from the state: a task can be Completed with isPaused true, or
        // Paused with isPaused false, and the table below uses both.
        t.isPaused = isPaused;
        // A day ahead keeps the start in the future however long the test takes. Without the flag
        // the date stays as default-constructed.
        if (scheduled)
            t.scheduledStartDate = QDateTime::currentDateTimeUtc().addDays(1);
        return t;
    }

    // Leaves out separators so that tests can use fixed positions: 0 start, 1 stop, 2 statistics,
    // 3 download limits, 4 upload limits. The last two are actions that open submenus, and they
    // count like the others.
    QList<QAction*> commandItems(QMenu* menu)
    {
        QList<QAction*> items;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator())
                items.append(action);
        }
        return items;
    }

    // Looks only at the top level of the menu and compares the whole text, so a mnemonic ampersand
    // in a title would make the search end in null.
    QMenu* submenu(QMenu* menu, const QString& title)
    {
        for (QAction* action : menu->actions()) {
            if (action->menu() && action->text() == title)
                return action->menu();
        }
        return nullptr;
    }

    // Returns a list rather than one title, so a second check mark left on by mistake makes the
    // comparison fail instead of going unseen.
    QStringList checkedTitles(QMenu* menu)
    {
        QStringList titles;
        for (QAction* action : menu->actions()) {
            if (action->isChecked())
                titles.append(action->text());
        }
        return titles;
    }

    // All five callbacks are empty, which is enough for tests that look at the built menu and
    // trigger none of its items.
    StatisticsMenuActionHandler inertHandler()
    {
        return StatisticsMenuActionHandler({}, {}, {}, {}, {});
    }

    TEST(StatisticsMenuTest, EnabledStatesFollowTheWholeTaskList)
    {
        struct Case {
            const char* label;
            TorrentTaskViewStates tasks;
            bool startEnabled;
            bool stopEnabled;
        };
        // One qualifying task is enough to enable an item: in the last row the paused task enables
        // start and the downloading one enables stop. A completed task can be started only when it
        // is also paused, and a scheduled start takes a downloading task out of both counts.
        const QList<Case> cases = {
            { "no tasks", {}, false, false },
            { "every task seeding", { task(TorrentState::Seeding), task(TorrentState::Seeding) }, false, true },
            { "every task paused", { task(TorrentState::Paused), task(TorrentState::Paused) }, true, false },
            { "completed and paused", { task(TorrentState::Completed, true) }, true, false },
            { "completed, not paused", { task(TorrentState::Completed, false) }, false, false },
            { "downloading with a scheduled start", { task(TorrentState::Downloading, false, true) }, false, false },
            { "downloading", { task(TorrentState::Downloading) }, false, true },
            { "checking and unknown", { task(TorrentState::Checking), task(TorrentState::Unknown) }, false, false },
            { "paused beside downloading", { task(TorrentState::Paused), task(TorrentState::Downloading) }, true,
                true },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            // Locals are destroyed in reverse order, so declaring the handler first keeps it alive
            // until the menu built with it is gone.
            auto handler = inertHandler();
            std::unique_ptr<QMenu> menu(StatisticsMenu::makeStatisticsMenu({ c.tasks, {} }, handler, nullptr));
            const QList<QAction*> items = commandItems(menu.get());
            // This has to be an ASSERT, because the lines below index up to 4 and a shorter list
            // would be read past its end.
            ASSERT_EQ(items.size(), 5);
            EXPECT_EQ(items[0]->text(), QStringLiteral("Start All Task"));
            EXPECT_EQ(items[0]->isEnabled(), c.startEnabled);
            EXPECT_EQ(items[1]->text(), QStringLiteral("Stop All Task"));
            EXPECT_EQ(items[1]->isEnabled(), c.stopEnabled);
            EXPECT_EQ(items[2]->text(), QStringLiteral("Show Statistics"));
            // The statistics and limit entries stay enabled in each case, even with no tasks at
            // all.
            EXPECT_TRUE(items[2]->isEnabled());
            EXPECT_TRUE(items[3]->isEnabled());
            EXPECT_TRUE(items[4]->isEnabled());
        }
    }

    TEST(StatisticsMenuTest, LayoutAndLimitItems)
    {
        auto handler = inertHandler();
        // The limits are given as download, then upload. 0 is the value of "No Limit", while 12345
        // falls between the first two options, 0 and 65536, and equals neither.
        std::unique_ptr<QMenu> menu(StatisticsMenu::makeStatisticsMenu({ {}, { 0, 12345 } }, handler, nullptr));
        QStringList layout;
        for (QAction* action : menu->actions())
            layout.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        EXPECT_EQ(layout,
            QStringList({ "Start All Task", "Stop All Task", "-", "Show Statistics", "-", "Download Speed Limit",
                "Upload Speed Limit" }));
        // Every entry carries its symbol even where the desktop has no icon theme.
        for (QAction* action : menu->actions())
            EXPECT_TRUE(action->isSeparator() || !action->icon().isNull()) << action->text().toStdString();

        QMenu* download = submenu(menu.get(), QStringLiteral("Download Speed Limit"));
        QMenu* upload = submenu(menu.get(), QStringLiteral("Upload Speed Limit"));
        // Both pointers are dereferenced below, so a missing submenu has to end the test here.
        ASSERT_TRUE(download && upload);
        QStringList titles;
        QList<qint64> values;
        for (QAction* action : download->actions()) {
            titles.append(action->text());
            // The data holds the limit in bytes per second with 1024 as the factor: 64KB/s is 64 x
            // 1024 = 65536 and 5MB/s is 5 x 1048576 = 5242880.
            values.append(action->data().toLongLong());
            EXPECT_TRUE(action->isEnabled());
        }
        EXPECT_EQ(
            titles, QStringList({ "No Limit", "64KB/s", "128KB/s", "256KB/s", "512KB/s", "1MB/s", "2MB/s", "5MB/s" }));
        EXPECT_EQ(values, QList<qint64>({ 0, 65536, 131072, 262144, 524288, 1048576, 2097152, 5242880 }));
        EXPECT_EQ(checkedTitles(download), QStringList({ "No Limit" }));
        // A stored limit no option stands for checks nothing.
        EXPECT_TRUE(checkedTitles(upload).isEmpty());
    }

    TEST(StatisticsMenuTest, LimitItemsPassOnlyIntegerData)
    {
        // Both callbacks write here by reference, so the list must be declared before the handler
        // that keeps them.
        QList<std::pair<QString, qint64>> calls;
        StatisticsMenuActionHandler handler(
            {}, {}, {},
            [&](qint64 v) {
                calls.append({ QStringLiteral("down"), v });
            },
            [&](qint64 v) {
                calls.append({ QStringLiteral("up"), v });
            });
        struct Case {
            const char* label;
            QVariant data;
            bool passes;
        };
        // The stored type decides, not whether the value could be converted. The text "524288"
        // would convert to a number and is still refused; an empty QVariant would convert to 0,
        // which is the value for "No Limit".
        const QList<Case> cases = {
            { "64-bit integer", QVariant::fromValue<qint64>(524288), true },
            { "int", QVariant(65536), true },
            { "text", QVariant(QStringLiteral("524288")), false },
            { "double", QVariant(1.5), false },
            { "nothing", QVariant(), false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            // The list outlives each round, so without clearing it the counts of earlier cases
            // would add up.
            calls.clear();
            QAction action;
            action.setData(c.data);
            handler.setDownloadRateLimit(&action);
            handler.setUploadRateLimit(&action);
            // Two calls are expected because the same action goes once through each of the two
            // setters.
            EXPECT_EQ(calls.size(), c.passes ? 2 : 0);
        }
        // A null action has to be tolerated; the check is simply that the call returns.
        handler.setDownloadRateLimit(nullptr);
    }

    TEST(StatisticsMenuTest, WithoutAWindowNothingIsShown)
    {
        LogCapture log;
        StatisticsMenu menu([] { return StatisticsMenu::State {}; }, {}, nullptr);
        bool popped = false;
        // The hook stands in for showing the menu, so the flag tells whether presenting got that
        // far.
        menu.setPopup([&](QMenu*, QPoint) { popped = true; });
        menu.presentStatisticsMenu();
        EXPECT_FALSE(popped);
        // Giving up early must leave no handler behind, since there is no menu whose closing could
        // release it.
        EXPECT_EQ(menu.activeHandler(), nullptr);
        EXPECT_TRUE(log.contains(QStringLiteral("Unable to present statistics menu because no window is available")));
    }

    TEST(StatisticsButtonTest, ShowsTotalsAndReportsClicks)
    {
        QWidget area;
        area.resize(800, 600);
        StatisticsButton button(&area);
        EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
        struct Case {
            TorrentTransferTotals totals;
            QString downloadText, uploadText;
            bool active;
            QString shown;
        };
        // One button goes through all rows in order, so the last row checks that it returns to the
        // idle dashes after traffic. With one direction active the idle one is shown as 0.0 KB/s,
        // though its own text stays empty. A negative rate counts as none: -5 and 2048 give 0.0
        // KB/s and 2048 / 1024 = 2.0 KB/s.
        const QList<Case> cases = {
            { { 0, 0 }, {}, {}, false, QStringLiteral("\u2193 \u2013   \u2191 \u2013") },
            { { 1048576, 0 }, QStringLiteral("1.0 MB/s"), {}, true,
                QStringLiteral("\u2193 1.0 MB/s   \u2191 0.0 KB/s") },
            { { -5, 2048 }, {}, QStringLiteral("2.0 KB/s"), true, QStringLiteral("\u2193 0.0 KB/s   \u2191 2.0 KB/s") },
            { { 0, 0 }, {}, {}, false, QStringLiteral("\u2193 \u2013   \u2191 \u2013") },
        };
        for (const Case& c : cases) {
            // Read before the totals change, because a new text can resize the button and only its
            // left edge may move.
            const int right = button.geometry().right();
            button.setTotals(c.totals);
            EXPECT_EQ(button.downloadSpeed(), c.downloadText);
            EXPECT_EQ(button.uploadSpeed(), c.uploadText);
            EXPECT_EQ(button.isActive(), c.active);
            EXPECT_EQ(button.text(), c.shown);
            EXPECT_EQ(button.geometry().right(), right); // grows leftwards
        }
        QSignalSpy clicks(&button, &StatisticsButton::clicked);
        // Showing the parent shows the button too, so the click goes to a visible widget.
        area.show();
        QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
        EXPECT_EQ(clicks.count(), 1);

        // Placed 16 px from the right and 30 px (plus the banner) above the bottom.
        button.placeInArea(QRect(0, 0, 800, 600), 40, false);
        // QRect::right() and bottom() name the last pixel inside, one less than position plus
        // size. The expected edges are therefore 783 and 529, with 40 as the banner height.
        EXPECT_EQ(button.geometry().right(), 800 - 16 - 1);
        EXPECT_EQ(button.geometry().bottom(), 600 - 30 - 40 - 1);
    }

    // Over the real store: its global limits give the check marks and the
    // items change them through dispatch.
    class StatisticsMenuStoreTest : public UseCaseFixture {
    protected:
        // Nothing in this store runs by itself: the refresh timer is off and the scheduler drops
        // each callback it is given. Its state then changes only through what the test does.
        std::unique_ptr<TorrentStore> makeStore()
        {
            TorrentStore::Dependencies dependencies;
            dependencies.runsRefreshTimer = false;
            dependencies.delayScheduler = [](QObject*, std::chrono::milliseconds, std::function<void()>) {};
            return std::make_unique<TorrentStore>(makeContainer(), std::move(dependencies));
        }
    };

    TEST_F(StatisticsMenuStoreTest, ChosenLimitIsCheckedOnTheNextOpening)
    {
        // The menu is built on a reference to the store, so the store is declared first and
        // destroyed last.
        auto store = makeStore();
        QWidget window;
        int statisticsShown = 0;
        auto menu = StatisticsMenu::forStore(
            *store, [&] { ++statisticsShown; }, &window);
        QList<QPoint> positions;
        // Recording the position instead of opening a popup keeps the menu active without an event
        // loop, so its items can be triggered directly.
        menu->setPopup([&](QMenu*, QPoint at) { positions.append(at); });

        menu->presentStatisticsMenu();
        ASSERT_NE(menu->activeMenu(), nullptr);
        ASSERT_NE(menu->activeHandler(), nullptr);
        // The menu is placed 8 px left of and above the pointer: with the cursor at (100, 50) it
        // would open at (92, 42).
        EXPECT_EQ(positions, QList<QPoint>({ QCursor::pos() - QPoint(8, 8) }));
        EXPECT_EQ(checkedTitles(submenu(menu->activeMenu(), QStringLiteral("Download Speed Limit"))),
            QStringList({ "No Limit" }));
        QMenu* upload = submenu(menu->activeMenu(), QStringLiteral("Upload Speed Limit"));
        ASSERT_NE(upload, nullptr);
        EXPECT_EQ(checkedTitles(upload), QStringList({ "No Limit" }));
        for (QAction* action : upload->actions()) {
            if (action->text() == QStringLiteral("512KB/s"))
                action->trigger();
        }
        // Read straight after the trigger with no waiting, so the store must have taken the limit
        // by the time trigger() returns. The download side keeps its 0.
        EXPECT_EQ(store->globalRateLimits(), (TorrentRateLimits { 0, 524288 }));

        // "Show Statistics" reaches the hook.
        commandItems(menu->activeMenu())[2]->trigger();
        EXPECT_EQ(statisticsShown, 1);

        // Check marks are set while a menu is built, so the new limit shows only after presenting
        // again. The submenus are looked up afresh because the earlier pointer belongs to the
        // previous menu.
        menu->presentStatisticsMenu();
        EXPECT_EQ(checkedTitles(submenu(menu->activeMenu(), QStringLiteral("Upload Speed Limit"))),
            QStringList({ "512KB/s" }));
        EXPECT_EQ(checkedTitles(submenu(menu->activeMenu(), QStringLiteral("Download Speed Limit"))),
            QStringList({ "No Limit" }));
    }

    TEST_F(StatisticsMenuStoreTest, HandlerLivesUntilTheMenuCloses)
    {
        auto store = makeStore();
        QWidget window;
        window.resize(400, 300);
        // No popup hook is set in this test, so a real menu opens and needs a visible window to
        // belong to.
        window.show();
        auto menu = StatisticsMenu::forStore(*store, {}, &window);
        menu->presentStatisticsMenu();
        // A QPointer turns null when its object is destroyed, which lets the test watch the
        // deletion without touching a dead pointer.
        QPointer<QMenu> open = menu->activeMenu();
        ASSERT_TRUE(open);
        ASSERT_TRUE(waitUntil([&] { return open->isVisible(); }));
        EXPECT_NE(menu->activeHandler(), nullptr);

        open->hide();
        // Hiding stands for the user closing the menu. Its deletion may come only later from the
        // event loop, hence the wait.
        ASSERT_TRUE(waitUntil([&] { return open.isNull(); }));
        EXPECT_EQ(menu->activeHandler(), nullptr);
    }

} // namespace
} // namespace vx::test
