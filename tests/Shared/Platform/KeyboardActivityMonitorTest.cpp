#include "Shared/Platform/Input/KeyboardActivityMonitor.h"

#include "support/AppSandbox.h"
#include "support/TestSandbox.h"
#include "support/VirtualScreen.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>

using namespace std::chrono_literals;

namespace {

// xdotool on the test's own X screen; false when it failed.
bool xdotool(const vx::test::VirtualScreen& screen, const QStringList& arguments)
{
    int status = -1;
    vx::test::runTool(QStringLiteral("xdotool"), arguments, screen.display, &status);
    return status == 0;
}

using vx::test::spinEventLoop;

} // namespace

// Keys and modifiers anywhere on the display reset the idle time; pointer
// motion and clicks do not. Everything goes through a real X server and the
// XTEST device that xdotool drives, like a keyboard would.
TEST(KeyboardActivityMonitor, KeysResetTheIdleTimePointerMotionDoesNot)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    vx::test::VirtualScreen screen(150);
    if (screen.display.isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";

    vx::KeyboardActivityMonitor monitor;
    ASSERT_TRUE(monitor.start(screen.display.toLocal8Bit()));
    ASSERT_TRUE(monitor.isListening());
    EXPECT_TRUE(std::isinf(monitor.secondsSinceLastKeyboardEvent())) << "no key yet";

    // The pointer alone never counts as keyboard input.
    ASSERT_TRUE(xdotool(screen, { "mousemove", "100", "100", "mousemove", "300", "200", "click", "1" }));
    spinEventLoop(300ms);
    EXPECT_TRUE(std::isinf(monitor.secondsSinceLastKeyboardEvent()));

    // A letter, a modifier on its own (the window switcher's Alt), and a key
    // held down and released later each count, read with or without the loop.
    const QStringList keyPresses[] = { { "key", "a" }, { "key", "shift" }, { "keydown", "alt" }, { "keyup", "alt" } };
    for (const QStringList& press : keyPresses) {
        SCOPED_TRACE(press.join(u' ').toStdString());
        spinEventLoop(600ms);
        const double before = monitor.secondsSinceLastKeyboardEvent();
        ASSERT_TRUE(xdotool(screen, press));
        if (press.first() == QLatin1String("keyup"))
            EXPECT_GE(before, 0.5) << "the key held down counted once, when it went down";
        const double after = monitor.secondsSinceLastKeyboardEvent();
        EXPECT_GE(after, 0.0);
        EXPECT_LT(after, 0.4);
    }

    // Motion after a key leaves the idle time growing from that key.
    spinEventLoop(500ms);
    ASSERT_TRUE(xdotool(screen, { "mousemove", "10", "10", "mousemove", "600", "400" }));
    spinEventLoop(100ms);
    const double sinceKey = monitor.secondsSinceLastKeyboardEvent();
    EXPECT_GE(sinceKey, 0.55);
    EXPECT_LT(sinceKey, 5.0);
}

// A key read long after it was pressed (the main thread was busy) counts from
// when it was pressed, not from when it was read.
TEST(KeyboardActivityMonitor, AKeyReadLateCountsFromItsPress)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    vx::test::VirtualScreen screen(150);
    if (screen.display.isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";

    vx::KeyboardActivityMonitor monitor;
    ASSERT_TRUE(monitor.start(screen.display.toLocal8Bit()));
    // One key read at once sets the mapping between the server's clock and ours.
    ASSERT_TRUE(xdotool(screen, { "key", "b" }));
    spinEventLoop(200ms);
    EXPECT_LT(monitor.secondsSinceLastKeyboardEvent(), 0.4);

    // Then a key while nothing reads the connection.
    ASSERT_TRUE(xdotool(screen, { "key", "c" }));
    QThread::msleep(900);
    const double seconds = monitor.secondsSinceLastKeyboardEvent();
    EXPECT_GE(seconds, 0.8);
    EXPECT_LT(seconds, 5.0);
}

// Without an X display (a Wayland session, a console) there is no source.
TEST(KeyboardActivityMonitor, WithoutADisplayThereIsNoKeyboardEvidence)
{
    vx::KeyboardActivityMonitor monitor;
    EXPECT_FALSE(monitor.start(QByteArrayLiteral(":9999")));
    EXPECT_FALSE(monitor.isListening());
    EXPECT_TRUE(std::isinf(monitor.secondsSinceLastKeyboardEvent()));
    EXPECT_GT(monitor.secondsSinceLastKeyboardEvent(), 0.0);
}
