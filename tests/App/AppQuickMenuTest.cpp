/*
 * Exercises the tray's quick menu and the rules behind its batch commands. Each menu test builds a
 * store first and a controller over it second, fills a plain QMenu through the controller, then
 * publishes tasks or calls the controller's open, close and action methods. Menu updates arrive
 * through the event loop, so tests wait for a visible change before reading other rows. The
 * fixture's command center and its list of recorded calls show what the actions set off.
 */
#include "App/AppCommandCenter.h"
#include "App/AppQuickMenuController.h"
#include "App/TaskBatchAvailability.h"
#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Shared/Config/AppBrand.h"
#include "Shared/Diagnostics/MemoryMonitor.h"

#include "UseCaseFixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace vx::test {
namespace {

    // The id packs the arguments into one number, so different combinations get different ids: a
    // state of value 3 that is paused but not scheduled gives 3 * 4 + 2 + 0 + 1 = 15, padded with
    // zeros to 40 digits. Two tasks made with the same arguments share an id, so a list needs
    // differing ones.
    TorrentTaskViewState task(TorrentState state, bool paused = false, bool scheduled = false)
    {
        TorrentTaskViewState t;
        t.id
            = QStringLiteral("%1").arg(int(state) * 4 + int(paused) * 2 + int(scheduled) + 1, 40, 10, QLatin1Char('0'));
        t.name = QStringLiteral("task");
        t.state = state;
        t.isPaused = paused;
        // The date is a fixed UTC instant in March 2030, independent of the machine's time zone;
        // without the flag the field keeps its default.
        if (scheduled)
            t.scheduledStartDate = QDateTime::fromMSecsSinceEpoch(1'900'000'000'000, Qt::UTC);
        return t;
    }

    struct Row {
        QString title;
        bool enabled;
        friend bool operator==(const Row&, const Row&) = default;
    };

    // Separators are left out, so expected lists name only real rows, in menu order.
    QList<Row> rowsOf(QMenu& menu)
    {
        QList<Row> rows;
        for (QAction* action : menu.actions()) {
            if (!action->isSeparator())
                rows.append({ action->text(), action->isEnabled() });
        }
        return rows;
    }

    // Returns the first match, or null if no action has the tag. An action without data reads as
    // 0, so only nonzero tags can be told apart from untagged rows and separators.
    QAction* tagged(QMenu& menu, int tag)
    {
        for (QAction* action : menu.actions()) {
            if (action->data().toInt() == tag)
                return action;
        }
        return nullptr;
    }

    // The store over the real use-case container; tasks are published by the
    // test, the engine session is never started.
    class AppQuickMenuTest : public UseCaseFixture {
    protected:
        // Replaces the base fixture's SetUp, whose steps therefore do not run here.
        void SetUp() override { }

        std::unique_ptr<TorrentStore> makeStore()
        {
            TorrentStore::Dependencies dependencies;
            dependencies.memoryMonitor = &memoryMonitor;
            dependencies.runsRefreshTimer = false;
            return std::make_unique<TorrentStore>(makeContainer(), std::move(dependencies));
        }

        // The controller gets bare pointers to the store and the command center, and its callbacks
        // write into the fixture. The store must outlive it: tests declare the store first, so the
        // controller is destroyed before it.
        std::unique_ptr<AppQuickMenuController> makeController(TorrentStore& store)
        {
            AppQuickMenuController::Dependencies deps;
            deps.store = &store;
            deps.commandCenter = &center;
            deps.requestTermination = [this] { calls.append(QStringLiteral("terminate")); };
            deps.reportCommand = [this](const QString& command) { calls.append(QStringLiteral("report ") + command); };
            // Short periods keep the timer test quick: at 10 ms a tick, the 60 ms limit leaves
            // room for about six refreshes.
            deps.refreshInterval = 10ms;
            deps.longestOpenRefresh = 60ms;
            return std::make_unique<AppQuickMenuController>(std::move(deps));
        }

        // The sampling callback returns an empty optional, so the monitor gets no memory figures
        // from the running process.
        MemoryMonitor memoryMonitor { {}, nullptr, [] { return std::optional<ProcessMemorySnapshot>(); },
            QStringLiteral("vendrel") };
        // The dependencies are filled in by a lambda called on the spot, which lets a member
        // initializer set them one by one.
        AppCommandCenter center { [] {
            AppCommandCenter::Dependencies deps;
            deps.reportCommand = [](const QString&) {};
            deps.lifecycleBreadcrumb = [](const QString&, const QVariantMap&) {};
            deps.postNotification = [](const QString&) {};
            deps.activateApplication = [](QWidget*) {};
            return deps;
        }() };
        // Termination and reports share one list, so their relative order can be checked.
        QStringList calls;
    };

} // namespace

TEST(TaskBatchAvailability, StartAndStopAllFollowTheTaskStates)
{
    struct Case {
        const char* name;
        TorrentTaskViewStates tasks;
        bool canStart;
        bool canStop;
    };
    // One suitable task is enough for a command: in the last case the paused task allows starting
    // and the seeding one allows stopping, so both are true. A start date takes a downloading or
    // seeding task out of both, and a completed task can be started only with its paused flag set.
    const Case cases[] = {
        { "no tasks", {}, false, false },
        { "only a scheduled download", { task(TorrentState::Downloading, false, true) }, false, false },
        { "a paused task", { task(TorrentState::Paused, true) }, true, false },
        { "completed and paused", { task(TorrentState::Completed, true) }, true, false },
        { "completed without the paused flag", { task(TorrentState::Completed, false) }, false, false },
        { "seeding", { task(TorrentState::Seeding) }, false, true },
        { "downloading", { task(TorrentState::Downloading) }, false, true },
        { "checking", { task(TorrentState::Checking) }, false, false },
        { "scheduled seeding", { task(TorrentState::Seeding, false, true) }, false, false },
        { "paused and seeding", { task(TorrentState::Paused, true), task(TorrentState::Seeding) }, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(canStartAllTasks(c.tasks), c.canStart);
        EXPECT_EQ(canStopAllTasks(c.tasks), c.canStop);
    }
}

TEST_F(AppQuickMenuTest, TheMenuFollowsTheStoresTaskList)
{
    auto store = makeStore();
    auto controller = makeController(*store);
    QMenu menu;
    controller->populateQuickMenu(&menu);
    const QString quit = QStringLiteral("Quit ") + AppBrand::displayName();
    EXPECT_EQ(rowsOf(menu),
        (QList<Row> { { "New Task", true }, { "Download: 0.0 KB/s", false }, { "Upload: 0.0 KB/s", false },
            { "Start All Tasks", false }, { "Stop All Tasks", false }, { quit, true } }));

    // A publication refreshes every tracked menu in place (one turn later).
    controller->configureStatusItem();
    QSystemTrayIcon* item = controller->statusItem();
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->icon().isNull());
    EXPECT_EQ(item->toolTip(), AppBrand::displayName());
    controller->configureStatusItem();
    EXPECT_EQ(controller->statusItem(), item) << "a second item was installed";
    // Taken before anything is published, so finding the same pointer afterwards proves that the
    // row was updated in place.
    QAction* stopAll = tagged(menu, AppQuickMenuController::kStopAllTag);
    store->publishTasks({ task(TorrentState::Seeding) });
    ASSERT_TRUE(waitUntil([&] { return stopAll->isEnabled(); }, 5s));
    EXPECT_EQ(tagged(menu, AppQuickMenuController::kStopAllTag), stopAll) << "rebuilt instead of refreshed";
    EXPECT_FALSE(tagged(menu, AppQuickMenuController::kStartAllTag)->isEnabled());

    // Swapping the seeding task for a paused one reverses both rows; the wait is on Stop All
    // because it was enabled until now.
    store->publishTasks({ task(TorrentState::Paused, true) });
    ASSERT_TRUE(waitUntil([&] { return !stopAll->isEnabled(); }, 5s));
    EXPECT_TRUE(tagged(menu, AppQuickMenuController::kStartAllTag)->isEnabled());

    // A menu whose speed rows are gone is filled anew.
    menu.clear();
    controller->refreshTrackedMenus();
    // Six is the number of rows in the first expected list, separators not counted.
    EXPECT_EQ(rowsOf(menu).size(), 6);
}

TEST_F(AppQuickMenuTest, OpenMenusRefreshUntilTheyCloseOrTheLongestPeriodEnds)
{
    auto store = makeStore();
    auto controller = makeController(*store);
    QMenu menu;
    controller->populateQuickMenu(&menu);
    controller->menuWillOpen(&menu);
    EXPECT_TRUE(controller->isRefreshTimerActive());
    controller->menuDidClose();
    EXPECT_FALSE(controller->isRefreshTimerActive());

    // A host that never reports the close does not keep the timer forever.
    controller->menuWillOpen(&menu);
    // No close is reported this time, so only the 60 ms limit from makeController can stop the
    // timer; the 5 s merely bounds the wait.
    EXPECT_TRUE(waitUntil([&] { return !controller->isRefreshTimerActive(); }, 5s));
}

// A theme lookup reads every folder of the icon theme: the items name their
// icons when the menu is filled and look them up only when it opens, here
// from a small theme of the test that has every one of them.
TEST_F(AppQuickMenuTest, ThemeIconsAreLookedUpWhenTheMenuOpensNotWhenItIsFilled)
{
    QTemporaryDir themes;
    ASSERT_TRUE(themes.isValid());
    const QString folder = themes.path() + QStringLiteral("/vxtest/16x16/actions");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile index(themes.path() + QStringLiteral("/vxtest/index.theme"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    // The index has to list the folder and its size, or Qt would not search it for the pictures
    // saved below.
    index.write("[Icon Theme]\nName=vxtest\nDirectories=16x16/actions\n\n"
                "[16x16/actions]\nSize=16\nType=Fixed\n");
    // Closing flushes the index to disk before Qt reads it.
    index.close();
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    for (const char* name :
        { "list-add", "go-down", "go-up", "media-playback-start", "media-playback-pause", "application-exit" })
        ASSERT_TRUE(picture.save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png")));
    // Search paths and theme name are process-wide, so they are kept here and put back at the end
    // for the tests that follow.
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString themeName = QIcon::themeName();
    QIcon::setThemeSearchPaths({ themes.path() });
    QIcon::setThemeName(QStringLiteral("vxtest"));

    auto store = makeStore();
    auto controller = makeController(*store);
    QMenu menu;
    controller->populateQuickMenu(&menu);
    QList<QAction*> items;
    for (QAction* action : menu.actions()) {
        if (!action->isSeparator())
            items.append(action);
    }
    // Stops here on a wrong count, since the loops below would pass without checking anything on
    // an empty list.
    ASSERT_EQ(items.size(), 6);
    for (QAction* action : items)
        EXPECT_TRUE(action->icon().isNull()) << action->text().toStdString();
    // The icons are checked straight after this call with no wait, so the lookup has to be
    // finished when it returns.
    controller->menuWillOpen(&menu);
    for (QAction* action : items)
        EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
    controller->menuDidClose();

    QIcon::setThemeName(themeName);
    QIcon::setThemeSearchPaths(searchPaths);
}

TEST_F(AppQuickMenuTest, ActionsQueueANewTaskAndReportTheQuitBeforeTerminating)
{
    auto store = makeStore();
    auto controller = makeController(*store);
    controller->newTask();
    EXPECT_EQ(center.takePendingCommands(), QList<AppCommandCenter::Command> { AppCommandCenter::Command::AddTorrent });
    controller->quit();
    // The exact list fixes the order, report first, and also shows that newTask added no entry of
    // its own.
    EXPECT_EQ(calls, (QStringList { "report quit", "terminate" }));
}

} // namespace vx::test
