// The real application on a private X screen: the sidebar's settings button
// opens the settings window, its help button raises the help menu, which
// Escape takes down again, and the statistics button's menu shows the
// statistics window. Pointer and keys come through XTEST like a real
// mouse and keyboard; the screen is photographed beside the test.

#include "support/AppSandbox.h"
#include "support/TestSandbox.h"
#include "support/VirtualScreen.h"

#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using vx::test::logText;

// The sidebar's settings row, measured from the window's bottom-left corner:
// 20 px in, 20 px up, two 28 px buttons 8 px apart.
constexpr int kHelpButtonX = 20 + 14;
constexpr int kSettingsButtonX = 20 + 28 + 8 + 14;
constexpr int kButtonsFromBottom = 20 + 14;
// The statistics button's centre, from the window's bottom-right corner.
constexpr int kStatisticsButtonFromRight = 16 + 20;
constexpr int kStatisticsButtonFromBottom = 30 + 20;

struct SidebarScreen : vx::test::VirtualScreen {
    SidebarScreen()
        : VirtualScreen(940)
    {
    }

    QStringList visibleWindowsOf(const QString& pid)
    {
        const QByteArray out = xdotool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"),
            QStringLiteral("--pid"), pid });
        QStringList ids;
        for (const QByteArray& line : out.split('\n')) {
            if (!line.trimmed().isEmpty())
                ids.append(QString::fromLatin1(line.trimmed()));
        }
        return ids;
    }

    // The first visible window of `pid` whose title matches, or an empty id.
    QString windowNamed(const QString& pid, const QString& pattern)
    {
        const QByteArray out = xdotool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"),
            QStringLiteral("--pid"), pid, QStringLiteral("--name"), pattern });
        return QString::fromLatin1(out.split('\n').first().trimmed());
    }

    QSize sizeOf(const QString& window)
    {
        const QByteArray out = xdotool({ QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window });
        QSize size;
        for (const QByteArray& line : out.split('\n')) {
            if (line.startsWith("WIDTH="))
                size.setWidth(line.mid(6).toInt());
            if (line.startsWith("HEIGHT="))
                size.setHeight(line.mid(7).toInt());
        }
        return size;
    }

    void click(const QString& window, int x, int y)
    {
        xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
            QString::number(y), QStringLiteral("click"), QStringLiteral("1") });
    }

    QImage shot(const QString& window, const QString& name)
    {
        const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/") + name;
        QFile::remove(path);
        run(QStringLiteral("import"), { QStringLiteral("-window"), window, path });
        return QImage(path);
    }
};

// The part of the window where the help menu rises: above the help button.
QImage menuArea(const QImage& window)
{
    return window.copy(QRect(10, window.height() - 260, 220, 200));
}

} // namespace

TEST(AppSidebar, SettingsButtonAndHelpMenuOnTheRealWindow)
{
    SidebarScreen screen;
    if (screen.display.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty())
        GTEST_SKIP() << "Xvfb, xdotool or import is not installed";
    vx::test::TestSandbox sandbox;
    QProcessEnvironment env = vx::test::sandboxedUserEnvironment(sandbox, screen.display);
    env.insert(QStringLiteral("VENDREL_TEST_DATA_ROOT"), sandbox.path(QStringLiteral("root")));
    const QString logs = sandbox.path(QStringLiteral("root/Logs"));
    vx::test::LaunchedProgram app(QStringLiteral(VX_APP_EXECUTABLE), env);
    const QString pid = QString::number(app.process.processId());
    ASSERT_TRUE(vx::test::waitUntil(
        [&] { return logText(logs).contains(" - [App] Main window first exposed"); }, 30s))
        << app.errors().constData();
    QStringList windows;
    ASSERT_TRUE(vx::test::waitUntil([&] { return !(windows = screen.visibleWindowsOf(pid)).isEmpty(); }, 20s));
    const QString main = windows.first();
    const QSize size = screen.sizeOf(main);
    ASSERT_TRUE(size.isValid()) << size.width() << "x" << size.height();

    // Drawn before anything is pressed.
    QImage before;
    ASSERT_TRUE(vx::test::waitUntil(
        [&] {
            before = screen.shot(main, QStringLiteral("app-sidebar-before.png"));
            return !before.isNull() && before.pixelColor(size.width() / 2, size.height() / 2) != QColor(Qt::black);
        },
        20s));

    // The help button raises the menu above itself; Escape takes it down.
    screen.click(main, kHelpButtonX, size.height() - kButtonsFromBottom);
    QImage withMenu;
    EXPECT_TRUE(vx::test::waitUntil(
        [&] {
            withMenu = screen.shot(main, QStringLiteral("app-sidebar-help-menu.png"));
            return !withMenu.isNull() && menuArea(withMenu) != menuArea(before);
        },
        10s));
    screen.xdotool({ QStringLiteral("key"), QStringLiteral("--window"), main, QStringLiteral("Escape") });
    EXPECT_TRUE(vx::test::waitUntil(
        [&] { return menuArea(screen.shot(main, QStringLiteral("app-sidebar-after-menu.png"))) == menuArea(before); },
        10s));

    // The statistics button in the list's bottom corner (40 px square while
    // nothing moves, 16 px from the right, 30 px from the bottom) opens its
    // menu; "Show Statistics" is the first command enabled without tasks.
    screen.click(main, size.width() - kStatisticsButtonFromRight, size.height() - kStatisticsButtonFromBottom);
    QThread::msleep(500);
    screen.xdotool({ QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return") });
    EXPECT_TRUE(
        vx::test::waitUntil([&] { return !screen.windowNamed(pid, QStringLiteral("^Statistics")).isEmpty(); }, 20s))
        << logText(logs).right(2000).constData();

    // The settings button opens the settings window beside the main one.
    screen.click(main, kSettingsButtonX, size.height() - kButtonsFromBottom);
    EXPECT_TRUE(
        vx::test::waitUntil([&] { return !screen.windowNamed(pid, QStringLiteral("^Settings")).isEmpty(); }, 20s))
        << logText(logs).right(2000).constData();

    app.process.terminate();
    EXPECT_TRUE(app.endedWith(0, 15'000));
}
