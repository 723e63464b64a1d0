// The real application on a private X screen, inside a network namespace of
// its own: the icon its window carries, and how it tells the user's ways of
// bringing it to the front apart (activation at launch, a keyboard switch, a
// plain return, a key press inside it). No window manager runs; focus moves
// between the application and another X client (xmessage) by xdotool, keys and
// pointer motion come through XTEST like a real keyboard and mouse.

#include "Shared/Config/InfoBundle.h"
#include "support/AppSandbox.h"
#include "support/TestSandbox.h"
#include "support/VirtualScreen.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <csignal>

using namespace std::chrono_literals;

namespace {

using vx::test::logText;

constexpr const char* kInsideVariable = "VX_DESKTOP_SESSION_IN_NETWORK_NAMESPACE";

QString identifier()
{
    return vx::InfoBundle::main().bundleIdentifier().value_or(QString());
}

// The X screen (displays from 900, apart from the other suites) and its tools.
struct SessionScreen : vx::test::VirtualScreen {
    SessionScreen()
        : VirtualScreen(900)
    {
    }

    QByteArray xdotool(const QStringList& arguments) { return run(QStringLiteral("xdotool"), arguments); }

    // The first visible window of process `pid`, or of class `windowClass`.
    QString visibleWindow(const QStringList& criteria)
    {
        QString found;
        vx::test::waitUntil(
            [&] {
                found = QString::fromLatin1(
                    xdotool(QStringList { QStringLiteral("search"), QStringLiteral("--onlyvisible") } + criteria)
                        .split('\n')
                        .value(0)
                        .trimmed());
                return !found.isEmpty();
            },
            20s);
        return found;
    }
};

// One run of the application on `screen`, its folders in `sandbox`.
struct Running {
    vx::test::LaunchedProgram program;
    QString logs;

    Running(const vx::test::TestSandbox& sandbox, const QProcessEnvironment& environment, const QString& logFolder)
        : program(QStringLiteral(VX_APP_EXECUTABLE), environment)
        , logs(logFolder)
    {
        Q_UNUSED(sandbox);
    }

    int count(const QByteArray& text) const { return int(logText(logs).count(text)); }
    bool waitFor(const QByteArray& text, int times = 1, std::chrono::milliseconds timeout = 30s) const
    {
        return vx::test::waitUntil([&] { return count(text) >= times; }, timeout);
    }
    QString pid() { return QString::number(program.process.processId()); }
};

void windowCarriesTheBrandsIcon()
{
    SessionScreen screen;
    ASSERT_FALSE(screen.display.isEmpty());
    vx::test::TestSandbox sandbox;
    QProcessEnvironment env = vx::test::sandboxedUserEnvironment(sandbox, screen.display);
    env.insert(QStringLiteral("VENDREL_TEST_DATA_ROOT"), sandbox.path(QStringLiteral("root")));
    Running app(sandbox, env, sandbox.path(QStringLiteral("root/Logs")));
    ASSERT_TRUE(app.waitFor(" - [App] Main window first exposed")) << app.program.errors().constData();
    const QString window = screen.visibleWindow({ QStringLiteral("--pid"), app.pid() });
    ASSERT_FALSE(window.isEmpty());

    // The window manager reads the icon from _NET_WM_ICON: the brand's sizes.
    const QByteArray property
        = screen.run(QStringLiteral("xprop"), { QStringLiteral("-id"), window, QStringLiteral("_NET_WM_ICON") });
    QList<int> sizes;
    const QRegularExpression icon(QStringLiteral("Icon \\((\\d+) x (\\d+)\\)"));
    for (auto match = icon.globalMatch(QString::fromLatin1(property)); match.hasNext();) {
        const auto next = match.next();
        EXPECT_EQ(next.captured(1), next.captured(2));
        sizes.append(next.captured(1).toInt());
    }
    // Qt hands over the sizes that fit one X request (up to 128 here).
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes.mid(0, 7), (QList<int> { 16, 22, 24, 32, 48, 64, 128 })) << property.left(400).constData();
    for (const int size : sizes)
        EXPECT_TRUE((QList<int> { 16, 22, 24, 32, 48, 64, 128, 256, 512 }).contains(size)) << size;
}

// Active opens and foreground returns as the real application reports them,
// with external services on (nothing can leave the namespace).
void activationsAreToldApart()
{
    SessionScreen screen;
    ASSERT_FALSE(screen.display.isEmpty());
    vx::test::TestSandbox sandbox;
    QProcessEnvironment env = vx::test::sandboxedUserEnvironment(sandbox, screen.display);
    env.remove(QStringLiteral("VENDREL_DISABLE_EXTERNAL_SERVICES"));
    Running app(sandbox, env, sandbox.path(QStringLiteral("home/.cache/")) + identifier() + QStringLiteral("/Logs"));
    ASSERT_TRUE(app.waitFor(" - [App] Keyboard activity source=xinput2\n")) << app.program.errors().constData();
    QElapsedTimer sinceLaunch;
    sinceLaunch.start();
    ASSERT_TRUE(app.waitFor(" - [App] Main window first exposed")) << app.program.errors().constData();
    const QString window = screen.visibleWindow({ QStringLiteral("--pid"), app.pid() });
    ASSERT_FALSE(window.isEmpty());

    // Launched by the user: the activation that brings it forward is the
    // launch's active open, reported once.
    screen.xdotool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), window });
    EXPECT_TRUE(app.waitFor(" - [App] Active open source=open_application\n")) << logText(app.logs).constData();

    // Another program takes the front.
    QProcess other;
    QProcessEnvironment otherEnv = QProcessEnvironment::systemEnvironment();
    otherEnv.insert(QStringLiteral("DISPLAY"), screen.display);
    other.setProcessEnvironment(otherEnv);
    other.start(QStringLiteral("xmessage"),
        { QStringLiteral("-geometry"), QStringLiteral("200x80+1050+700"), QStringLiteral("elsewhere") });
    const QString elsewhere = screen.visibleWindow({ QStringLiteral("--class"), QStringLiteral("xmessage") });
    ASSERT_FALSE(elsewhere.isEmpty());
    const auto goElsewhere = [&] {
        screen.xdotool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), elsewhere });
        vx::test::spinEventLoop(1500ms); // well past the half second a switch must be away
    };
    // Keyboard returns count only a few seconds after launching.
    vx::test::spinEventLoop(std::chrono::milliseconds(std::max<qint64>(0, 6'000 - sinceLaunch.elapsed())));

    // Back with a key pressed just before (a window switcher's key): a keyboard open.
    goElsewhere();
    screen.xdotool({ QStringLiteral("key"), QStringLiteral("shift"), QStringLiteral("windowfocus"),
        QStringLiteral("--sync"), window });
    EXPECT_TRUE(app.waitFor(" - [App] Active open source=foreground_keyboard\n", 1, 10s))
        << logText(app.logs).constData();

    // Back by the pointer alone, the last key long ago: a plain return. The
    // motion on the way must not count as keyboard input.
    goElsewhere();
    screen.xdotool({ QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("300"),
        QStringLiteral("mousemove"), QStringLiteral("320"), QStringLiteral("310"), QStringLiteral("windowfocus"),
        QStringLiteral("--sync"), window });
    EXPECT_TRUE(app.waitFor(" - [App] Foreground return\n", 1, 10s)) << logText(app.logs).constData();

    // The first key pressed inside it in that period is the user's open.
    vx::test::spinEventLoop(500ms);
    screen.xdotool({ QStringLiteral("key"), QStringLiteral("shift") });
    EXPECT_TRUE(app.waitFor(" - [App] Active open source=user_interaction\n", 1, 10s)) << logText(app.logs).constData();
    vx::test::spinEventLoop(500ms);
    screen.xdotool({ QStringLiteral("key"), QStringLiteral("shift") });
    vx::test::spinEventLoop(500ms);

    EXPECT_EQ(app.count(" - [App] Active open source=open_application\n"), 1);
    EXPECT_EQ(app.count(" - [App] Active open source=foreground_keyboard\n"), 1);
    EXPECT_EQ(app.count(" - [App] Foreground return\n"), 1);
    EXPECT_EQ(app.count(" - [App] Active open source=user_interaction\n"), 1) << "one per foreground period";

    other.kill();
    other.waitForFinished(5'000);
    ::kill(pid_t(app.program.process.processId()), SIGTERM);
    EXPECT_TRUE(app.program.endedWith(0, 30'000)) << app.program.errors().constData();
}

void inNetworkNamespace(const char* testName, const std::function<void()>& scenario)
{
    vx::test::runInNetworkNamespace(kInsideVariable,
        { QStringLiteral("Xvfb"), QStringLiteral("xdotool"), QStringLiteral("xprop"), QStringLiteral("xmessage") },
        QString::fromLatin1(testName), 150'000, scenario);
}

} // namespace

TEST(AppDesktopSession, TheWindowCarriesTheBrandsIcon)
{
    inNetworkNamespace("AppDesktopSession.TheWindowCarriesTheBrandsIcon", windowCarriesTheBrandsIcon);
}

TEST(AppDesktopSession, ActivationsKeysAndThePointerAreToldApart)
{
    inNetworkNamespace("AppDesktopSession.ActivationsKeysAndThePointerAreToldApart", activationsAreToldApart);
}
