#include "App/AppScene.h"
#include "../Shared/Updates/FakeSoftwareUpdater.h"
#include "App/AppCommandCenter.h"
#include "App/VendrelApp.h"
#include "Shared/Config/AppBrand.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/Updates/UpdateSettingsStore.h"
#include "support/TestSandbox.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace std::chrono_literals;

namespace {

struct MenuItem {
    QString menu;
    QString title;
    QKeySequence shortcut;
    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

QList<MenuItem> itemsOf(QMenuBar& bar)
{
    QList<MenuItem> items;
    for (QAction* menuAction : bar.actions()) {
        QMenu* menu = menuAction->menu();
        if (!menu)
            continue;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator())
                items.append({ menu->objectName(), action->text(), action->shortcut() });
        }
    }
    return items;
}

// The item of one of the bar's menus with this object name (Quit is the
// application's own action, shown there but not owned by the menu).
QAction* actionNamed(QMenuBar& bar, const QString& name)
{
    for (QAction* menuAction : bar.actions()) {
        if (QMenu* menu = menuAction->menu()) {
            for (QAction* action : menu->actions()) {
                if (action->objectName() == name)
                    return action;
            }
        }
    }
    return nullptr;
}

void PrintTo(const MenuItem& item, std::ostream* os)
{
    *os << item.menu.toStdString() << " / " << item.title.toStdString() << " ("
        << item.shortcut.toString().toStdString() << ")";
}

} // namespace

TEST(AppScene, NormalMenusHoldTheAddItemsQuitHelpLinksLogExportAndAbout)
{
    int quits = 0;
    int settingsOpened = 0;
    QTemporaryDir settings;
    vx::test::FakeSoftwareUpdater updater;
    vx::UpdateSettingsStore updates(updater,
        std::make_shared<vx::UserDefaults>(settings.filePath(QStringLiteral("settings.json"))), [] { return false; });
    vx::AppScene scene({ true, std::nullopt, {}, [&] { ++quits; }, &updates, [&] { ++settingsOpened; } });
    QMenuBar bar;
    scene.buildMenus(&bar);
    const QString name = vx::AppBrand::displayName();
    const QList<MenuItem> expected {
        { "fileMenu", "Add Torrent...", QKeySequence(Qt::CTRL | Qt::Key_O) },
        { "fileMenu", "Add Magnet Link...", QKeySequence(Qt::CTRL | Qt::Key_L) },
        { "fileMenu", "Settings...", QKeySequence(Qt::CTRL | Qt::Key_Comma) },
        { "fileMenu", "Quit " + name, QKeySequence(Qt::CTRL | Qt::Key_Q) },
        { "helpMenu", "FAQ", {} },
        { "helpMenu", "Release Notes", {} },
        { "helpMenu", "Share Feedback", {} },
        { "helpMenu", "Export Logs...", {} },
        { "helpMenu", "About " + name, {} },
        { "helpMenu", "Check for Updates...", {} },
    };
    EXPECT_EQ(itemsOf(bar), expected);

    // The add items queue their command through the command center.
    vx::AppCommandCenter& center = vx::AppCommandCenter::shared();
    center.takePendingCommands();
    actionNamed(bar, QStringLiteral("addTorrentAction"))->trigger();
    actionNamed(bar, QStringLiteral("addMagnetAction"))->trigger();
    EXPECT_EQ(center.takePendingCommands(),
        (QList<vx::AppCommandCenter::Command> {
            vx::AppCommandCenter::Command::AddTorrent, vx::AppCommandCenter::Command::AddMagnet }));
    actionNamed(bar, QStringLiteral("quitAction"))->trigger();
    EXPECT_EQ(quits, 1);
    actionNamed(bar, QStringLiteral("settingsAction"))->trigger();
    EXPECT_EQ(settingsOpened, 1);

    // The update check is offered only while the updater can check.
    QAction* check = actionNamed(bar, QStringLiteral("checkForUpdatesAction"));
    ASSERT_NE(check, nullptr);
    EXPECT_FALSE(check->isEnabled());
    updater.setCanCheck(true);
    ASSERT_TRUE(vx::test::waitUntil([&] { return check->isEnabled(); }, 5s));
    check->trigger();
    EXPECT_EQ(updater.userChecks, 1);
}

TEST(AppScene, TheFailureCaseOffersOnlyQuit)
{
    vx::AppScene scene({ false, QStringLiteral("newer"), {}, [] {} });
    QMenuBar bar;
    scene.buildMenus(&bar);
    EXPECT_EQ(itemsOf(bar),
        (QList<MenuItem> {
            { "fileMenu", "Quit " + vx::AppBrand::displayName(), QKeySequence(Qt::CTRL | Qt::Key_Q) } }));
}

// Quit is the application's, not only the main window's: Ctrl+Q quits from
// any of its windows (settings, task info, the player), as a desktop's
// application-wide quit does, also once the main window is closed (its menu
// bar gone with it) and from a window opened after that.
TEST(AppScene, CtrlQQuitsFromAnyWindowOfTheApplicationWithOrWithoutTheMainWindow)
{
    int quits = 0;
    vx::AppScene scene({ true, std::nullopt, {}, [&] { ++quits; } });
    scene.build();
    QPointer<QMainWindow> main = scene.mainWindow();
    ASSERT_TRUE(main);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    QWidget other;
    other.resize(200, 100);
    other.show();
    const auto ctrlQIn = [&](QWidget* window, int expected) {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
        EXPECT_TRUE(vx::test::waitUntil([&] { return quits == expected; }, 10s));
    };

    {
        SCOPED_TRACE("another window");
        ctrlQIn(&other, 1);
    }
    {
        SCOPED_TRACE("the main window");
        ctrlQIn(main, 2);
    }
    main->close();
    ASSERT_TRUE(vx::test::waitUntil([&] { return main.isNull(); }, 5s));
    {
        SCOPED_TRACE("another window, the main window closed");
        ctrlQIn(&other, 3);
    }
    QWidget later;
    later.resize(200, 100);
    later.show();
    {
        SCOPED_TRACE("a window opened after the main window closed");
        ctrlQIn(&later, 4);
    }
    // An application-modal alert asks its own question first (the database
    // alert's Quit ends the process with its own status).
    QMessageBox alert(QMessageBox::Critical, QStringLiteral("Alert"), QStringLiteral("Question"), QMessageBox::Ok);
    alert.setWindowModality(Qt::ApplicationModal);
    alert.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&alert));
    QTest::keyClick(&alert, Qt::Key_Q, Qt::ControlModifier); // a shortcut is answered within the key press
    EXPECT_EQ(quits, 4) << "Ctrl+Q went past an application-modal alert, or one Ctrl+Q quit more than once";
}

// Closing the main window deletes it and leaves the application running; a
// reopen through the command center makes a new one with fresh content.
TEST(AppScene, AClosedMainWindowIsMadeAgainOnRequest)
{
    int contents = 0;
    auto scene = std::make_unique<vx::AppScene>(vx::AppScene::Options { true, std::nullopt,
        [&](QWidget* parent) {
            ++contents;
            return new QLabel(QStringLiteral("content"), parent);
        },
        [] {} });
    scene->build();
    QPointer<QMainWindow> first = scene->mainWindow();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->windowTitle(), vx::AppBrand::displayName());
    EXPECT_EQ(first->size(), QSize(1000, 700));
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(contents, 1);
    vx::AppCommandCenter& center = vx::AppCommandCenter::shared();
    ASSERT_TRUE(vx::test::waitUntil([&] { return center.mainWindow() == first.data(); }, 5s))
        << "the window did not register with the command center";

    first->close();
    ASSERT_TRUE(vx::test::waitUntil([&] { return first.isNull(); }, 5s)) << "a closed window was kept";
    EXPECT_EQ(center.mainWindow(), nullptr);

    center.showMainWindowForReopen(false);
    QMainWindow* second = scene->mainWindow();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(contents, 2);
    EXPECT_TRUE(vx::test::waitUntil([&] { return center.mainWindow() == second; }, 5s));

    // A second request while the window exists brings the same window forward.
    center.showMainWindow();
    EXPECT_EQ(scene->mainWindow(), second);
    EXPECT_EQ(contents, 2);
    scene.reset();
}

TEST(AppScene, AboutTextsFallBackToZeroAndMarkStaging)
{
    struct Case {
        QVariantMap info;
        vx::AppEnvironment environment;
        QString version;
        QString build;
    };
    const Case cases[] = {
        { { { "CFBundleShortVersionString", "2.3.1" }, { "CFBundleVersion", "231" } }, vx::AppEnvironment::Production,
            "2.3.1", "Build 231" },
        { { { "CFBundleShortVersionString", "2.3.1" }, { "CFBundleVersion", "231" } }, vx::AppEnvironment::Staging,
            "2.3.1 (staging)", "Build 231" },
        { { { "CFBundleShortVersionString", "2.3.1" } }, vx::AppEnvironment::Production, "2.3.1", "Build 0" },
        { { { "CFBundleShortVersionString", 7 } }, vx::AppEnvironment::Staging, "0 (staging)", "Build 0" },
    };
    for (const Case& c : cases) {
        const auto texts = vx::AppScene::aboutTexts(vx::InfoBundle(c.info), c.environment);
        EXPECT_EQ(texts.applicationVersion, c.version);
        EXPECT_EQ(texts.version, c.build);
    }
}

// Every window carries its icon to the X server as pixels of each size: the
// brand's icon keeps its drawings up to 256 pixels there, and an icon with
// only larger ones keeps them rather than none.
TEST(AppWindowIcon, CarriesTheDrawingsUpTo256Pixels)
{
    const auto widths = [](const QIcon& icon) {
        QList<int> found;
        for (const QSize& size : icon.availableSizes())
            found.append(size.width());
        std::sort(found.begin(), found.end());
        return found;
    };
    ASSERT_EQ(widths(vx::VendrelApp::applicationIcon()), (QList<int> { 16, 22, 24, 32, 48, 64, 128, 256, 512 }));
    const QIcon window = vx::VendrelApp::windowIconOf(vx::VendrelApp::applicationIcon());
    EXPECT_EQ(widths(window), (QList<int> { 16, 22, 24, 32, 48, 64, 128, 256 }));
    EXPECT_FALSE(window.pixmap(QSize(16, 16), 1.0).isNull());

    QIcon large;
    large.addFile(QStringLiteral(":/icons/app/512.png"), QSize(512, 512));
    EXPECT_EQ(widths(vx::VendrelApp::windowIconOf(large)), (QList<int> { 512 }));
}
