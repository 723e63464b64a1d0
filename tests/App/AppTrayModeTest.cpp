// The real application in tray mode: on a private X screen under openbox with
// an XEmbed tray host (trayer) along its bottom edge, inside a network
// namespace of its own. Once its main window is closed the application runs
// on in the tray: a click on its icon brings the window back, and Ctrl+Q
// quits from each of its other windows (settings, task info, the player).

#include "Shared/Config/InfoBundle.h"
#include "support/AppSandbox.h"
#include "support/ManagedScreen.h"
#include "support/SeededClipTask.h"
#include "support/TestSandbox.h"

#include <QProcessEnvironment>
#include <QSize>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace std::chrono_literals;

namespace {

using Launch = vx::test::LaunchedProgram;
using vx::test::logText;

// Set in the copy of this test that runs inside the network namespace.
constexpr const char* kInsideVariable = "VX_TRAY_MODE_IN_NETWORK_NAMESPACE";

const QByteArray kStatusItem = " - [App] Menu bar status item configured\n";
const QByteArray kNoTrayHost = " - [App] Menu bar status item has no tray host to show it\n";
const QByteArray kWillTerminate = " - [App] Application will terminate\n";

// A private X server (displays from 2200, apart from the other suites that
// start the real binary) with openbox managing its windows and trayer
// hosting tray icons along the bottom edge, as a desktop panel does.
struct TrayScreen : vx::test::ManagedScreen {
    TrayScreen()
        : vx::test::ManagedScreen(2200)
    {
        if (!managed)
            return;
        // trayer places its panel by the work area openbox publishes once it
        // has started; a panel started before that may never be shown.
        const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
        vx::test::waitUntil(
            [&] {
                return run(xprop, { QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA") }).contains(" = ");
            },
            30s);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        host.emplace(QStandardPaths::findExecutable(QStringLiteral("trayer")), env,
            QStringList { QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                QStringLiteral("left"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                QStringLiteral("--width"), QStringLiteral("120"), QStringLiteral("--height"), QStringLiteral("32"),
                QStringLiteral("--SetDockType"), QStringLiteral("true") });
        hosting = vx::test::waitUntil(
                      [&] {
                          return !xdotool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                              QStringLiteral("--class"), QStringLiteral("trayer") })
                                      .trimmed()
                                      .isEmpty()
                              || host->process.state() == QProcess::NotRunning;
                      },
                      30s)
            && host->process.state() == QProcess::Running;
        if (!hosting)
            hostFailures = host->errors() + host->process.readAllStandardOutput()
                + run(QStandardPaths::findExecutable(QStringLiteral("xwininfo")),
                    { QStringLiteral("-root"), QStringLiteral("-tree") });
    }

    QSize sizeOf(const QString& window)
    {
        QSize size;
        for (const QByteArray& line :
            xdotool({ QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window }).split('\n')) {
            if (line.startsWith("WIDTH="))
                size.setWidth(line.mid(6).toInt());
            else if (line.startsWith("HEIGHT="))
                size.setHeight(line.mid(7).toInt());
        }
        return size;
    }

    // The first visible window of `pid` whose size `fits`, empty when none.
    QString windowOf(qint64 pid, const std::function<bool(QSize)>& fits)
    {
        for (const QString& window : windowsOf(pid)) {
            if (fits(sizeOf(window)))
                return window;
        }
        return {};
    }
    // The application's icon in the tray: the one small window it shows.
    QString trayIconOf(qint64 pid)
    {
        return windowOf(pid, [](QSize size) { return size.width() <= 64 && size.height() <= 64; });
    }
    // The main window, shown at 1000 × 700.
    QString mainWindowOf(qint64 pid)
    {
        return windowOf(pid, [](QSize size) { return size.width() >= 800 && size.height() >= 600; });
    }

    std::optional<Launch> host;
    bool hosting = false;
    QByteArray hostFailures; // what trayer said when it did not come up
};

QString identifier()
{
    return vx::InfoBundle::main().bundleIdentifier().value_or(QString());
}

// One sandboxed user of the application on the screen, across its runs.
struct TrayUser {
    TrayScreen screen;
    vx::test::TestSandbox sandbox;
    QProcessEnvironment env = vx::test::sandboxedUserEnvironment(sandbox, screen.display);
    QString logs = sandbox.path(QStringLiteral("home/.cache/")) + identifier() + QStringLiteral("/Logs");

    int count(const QByteArray& text) const { return int(logText(logs).count(text)); }
    bool waitFor(const QByteArray& text, int times) const
    {
        return vx::test::waitUntil([&] { return count(text) >= times; }, 60s);
    }
};

// Launches the application (its `run`-th start in the user's folders) and
// waits for its icon in the tray and its main window.
::testing::AssertionResult launchInTray(TrayUser& user, std::optional<Launch>& app, int run, QString& mainWindow)
{
    app.emplace(QStringLiteral(VX_APP_EXECUTABLE), user.env);
    if (!user.waitFor(kStatusItem, run))
        return ::testing::AssertionFailure() << "no status item\n" << app->errors().constData();
    if (user.count(kNoTrayHost) > 0)
        return ::testing::AssertionFailure() << "the application found no tray host";
    const qint64 pid = app->process.processId();
    if (!vx::test::waitUntil(
            [&] {
                mainWindow = user.screen.mainWindowOf(pid);
                return !mainWindow.isEmpty() && !user.screen.trayIconOf(pid).isEmpty();
            },
            30s))
        return ::testing::AssertionFailure() << "no main window or no tray icon: " << mainWindow.toStdString();
    return ::testing::AssertionSuccess();
}

// Closes the main window as a person does (Alt+F4 through the window
// manager) and waits until it is gone while the application runs on.
::testing::AssertionResult closeMainWindow(TrayUser& user, Launch& app, const QString& mainWindow)
{
    user.screen.activate(mainWindow);
    user.screen.key(QStringLiteral("alt+F4"));
    const qint64 pid = app.process.processId();
    if (!vx::test::waitUntil([&] { return !user.screen.windowsOf(pid).contains(mainWindow); }, 30s))
        return ::testing::AssertionFailure() << "the main window stayed";
    if (app.process.state() != QProcess::Running || user.screen.trayIconOf(pid).isEmpty())
        return ::testing::AssertionFailure() << "the application left the tray with its window\n"
                                             << logText(user.logs).constData();
    return ::testing::AssertionSuccess();
}

void theTrayIconBringsTheClosedMainWindowBack()
{
    TrayUser user;
    ASSERT_TRUE(user.screen.managed) << "openbox did not take the screen: " << user.screen.failures.constData();
    ASSERT_TRUE(user.screen.hosting) << "trayer did not come up: " << user.screen.hostFailures.constData();
    std::optional<Launch> app;
    QString mainWindow;
    ASSERT_TRUE(launchInTray(user, app, 1, mainWindow));
    const qint64 pid = app->process.processId();

    ASSERT_TRUE(closeMainWindow(user, *app, mainWindow));
    user.screen.shoot(QStringLiteral("app-tray-closed.png"));
    const QString icon = user.screen.trayIconOf(pid);
    const QSize iconSize = user.screen.sizeOf(icon);
    user.screen.clickIn(icon, QPoint(iconSize.width() / 2, iconSize.height() / 2));
    QString reopened;
    ASSERT_TRUE(vx::test::waitUntil(
        [&] {
            reopened = user.screen.mainWindowOf(pid);
            return !reopened.isEmpty();
        },
        30s))
        << "a click on the tray icon did not bring the main window back\n"
        << logText(user.logs).constData();
    user.screen.shoot(QStringLiteral("app-tray-reopened.png"));

    user.screen.activate(reopened);
    user.screen.key(QStringLiteral("ctrl+q"));
    EXPECT_TRUE(app->endedWith(0, 60'000)) << app->errors().constData() << logText(user.logs).constData();
    EXPECT_EQ(user.count(kWillTerminate), 1);
}

// The row's play control and a point on the row away from it, from a picture
// of the main window (the row offers playback once it found its file).
std::optional<QRect> waitForPlayControl(TrayUser& user, const QString& mainWindow)
{
    std::optional<QRect> control;
    vx::test::waitUntil(
        [&] {
            control = vx::test::playControlIn(user.screen.shoot(QStringLiteral("app-tray-list.png"), mainWindow));
            return control.has_value();
        },
        60s);
    return control;
}

// Opens one window of the application from the main window; gives its title
// as xdotool matches it.
struct WindowCase {
    const char* name;
    QString title;
    std::function<void(TrayUser& user, const QString& mainWindow, QRect playControl)> open;
};

void ctrlQQuitsFromEveryWindowWithTheMainWindowClosed()
{
    TrayUser user;
    ASSERT_TRUE(user.screen.managed) << "openbox did not take the screen: " << user.screen.failures.constData();
    ASSERT_TRUE(user.screen.hosting) << "trayer did not come up: " << user.screen.hostFailures.constData();
    // A short video the task info and the player are opened on.
    vx::test::SeededClipTask clip(user.sandbox, {}, 32 * 1024);
    ASSERT_TRUE(clip.failure().isEmpty()) << clip.failure().constData();

    const WindowCase cases[] = {
        { "settings", QStringLiteral("^Settings$"),
            [](TrayUser& u, const QString& main, QRect) {
                u.screen.activate(main);
                u.screen.key(QStringLiteral("ctrl+comma"));
            } },
        { "task info", QStringLiteral("^Task Info$"),
            [](TrayUser& u, const QString& main, QRect control) {
                // The row's context menu: past the disabled "Start Task" of a
                // seeding task, "Stop Task" and "Copy Magnet Link" lead to it.
                u.screen.activate(main);
                u.screen.xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), main,
                    QString::number(control.left() - 120), QString::number(control.center().y()) });
                vx::test::spinEventLoop(300ms);
                u.screen.xdotool({ QStringLiteral("click"), QStringLiteral("3") });
                vx::test::spinEventLoop(500ms);
                for (const char* key : { "Down", "Down", "Down", "Return" })
                    u.screen.key(QString::fromLatin1(key));
            } },
        { "the player", QStringLiteral(" Player$"),
            [](TrayUser& u, const QString& main, QRect control) {
                u.screen.activate(main);
                u.screen.clickIn(main, QPoint(control.left() + 30, control.center().y()));
            } },
    };
    int run = 0;
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        ++run;
        std::optional<Launch> app;
        QString mainWindow;
        ASSERT_TRUE(launchInTray(user, app, run, mainWindow));
        if (run == 1) {
            ASSERT_TRUE(clip.addTo(user.screen, QStringLiteral(VX_APP_EXECUTABLE), user.env,
                user.sandbox.path(QStringLiteral("home/Downloads")), user.logs));
        }
        const std::optional<QRect> control = waitForPlayControl(user, mainWindow);
        ASSERT_TRUE(control) << "no row with a play control";

        c.open(user, mainWindow, *control);
        QString window;
        ASSERT_TRUE(vx::test::waitUntil(
            [&] {
                window = user.screen.windowNamed(c.title);
                return !window.isEmpty();
            },
            30s))
            << "the window did not open\n"
            << logText(user.logs).constData();
        ASSERT_TRUE(closeMainWindow(user, *app, mainWindow));
        ASSERT_FALSE(user.screen.windowNamed(c.title).isEmpty()) << "the window went with the main window";

        user.screen.activate(window);
        user.screen.shoot(QStringLiteral("app-tray-quit-from-%1.png").arg(run));
        user.screen.key(QStringLiteral("ctrl+q"));
        EXPECT_TRUE(app->endedWith(0, 60'000)) << "Ctrl+Q did not quit\n"
                                               << app->errors().constData() << logText(user.logs).constData();
        EXPECT_EQ(user.count(kWillTerminate), run);
    }
}

void inNetworkNamespace(const char* testName, const std::function<void()>& scenario)
{
    vx::test::runInNetworkNamespace(kInsideVariable,
        { QStringLiteral("Xvfb"), QStringLiteral("xdotool"), QStringLiteral("openbox"), QStringLiteral("xprop"),
            QStringLiteral("trayer"), QStringLiteral("import") },
        QString::fromLatin1(testName), 600'000, scenario);
}

} // namespace

TEST(AppTrayMode, TheTrayIconBringsTheClosedMainWindowBack)
{
    inNetworkNamespace(
        "AppTrayMode.TheTrayIconBringsTheClosedMainWindowBack", theTrayIconBringsTheClosedMainWindowBack);
}

TEST(AppTrayMode, CtrlQQuitsFromEveryWindowWithTheMainWindowClosed)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    inNetworkNamespace("AppTrayMode.CtrlQQuitsFromEveryWindowWithTheMainWindowClosed",
        ctrlQQuitsFromEveryWindowWithTheMainWindowClosed);
}
