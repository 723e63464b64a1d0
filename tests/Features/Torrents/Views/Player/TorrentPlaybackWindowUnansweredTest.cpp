// Full screen that the window system never shows: on an X server without a
// window manager nobody takes the window's _NET_WM_STATE requests, so every
// change asked of a shown window stays unanswered.
#include "Features/Torrents/Views/Player/TorrentPlaybackWindow.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace vx {
namespace {

    constexpr int waitMs = 15000;

    struct UnansweredWindow {
        TorrentPlaybackWindow window;
        QSignalSpy willEnter { &window, &TorrentPlaybackWindow::willEnterFullScreen };
        QSignalSpy didEnter { &window, &TorrentPlaybackWindow::didEnterFullScreen };
        QSignalSpy failEnter { &window, &TorrentPlaybackWindow::didFailToEnterFullScreen };
        QSignalSpy willExit { &window, &TorrentPlaybackWindow::willExitFullScreen };
        QSignalSpy didExit { &window, &TorrentPlaybackWindow::didExitFullScreen };
        QSignalSpy failExit { &window, &TorrentPlaybackWindow::didFailToExitFullScreen };

        UnansweredWindow() { window.setTransitionTimeout(400ms); }
    };

    TEST(PlayerWindowUnanswered, runsOnAnXServer)
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }

    TEST(PlayerWindowUnanswered, enteringFailsAfterTheTimeoutAndTheWindowStaysNormal)
    {
        UnansweredWindow ui;
        EXPECT_EQ(TorrentPlaybackWindow().transitionTimeout(), 1000ms);
        ui.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&ui.window));

        ui.window.toggleFullScreen();
        EXPECT_EQ(ui.willEnter.count(), 1);
        EXPECT_EQ(ui.window.fullScreenTransition(), FullScreenTransition::Entering);
        ASSERT_TRUE(ui.failEnter.wait(waitMs));
        EXPECT_EQ(ui.window.fullScreenTransition(), FullScreenTransition::Idle);
        EXPECT_FALSE(ui.window.isInFullScreen());
        EXPECT_EQ(ui.didEnter.count(), 0);

        // A new toggle starts a new try; Escape closes the normal window.
        ui.window.toggleFullScreen();
        EXPECT_EQ(ui.willEnter.count(), 2);
        ASSERT_TRUE(ui.failEnter.wait(waitMs));
        EXPECT_EQ(ui.failEnter.count(), 2);
        EXPECT_EQ(ui.willExit.count() + ui.didExit.count() + ui.failExit.count(), 0);
        QSignalSpy closes(&ui.window, &TorrentPlaybackWindow::willClose);
        QTest::keyClick(&ui.window, Qt::Key_Escape);
        EXPECT_EQ(closes.count(), 1);
        EXPECT_FALSE(ui.window.isVisible());
    }

    TEST(PlayerWindowUnanswered, leavingFailsAfterTheTimeoutAndTheWindowStaysInFullScreen)
    {
        UnansweredWindow ui;
        // Mapped in full screen, the window sets the state itself; only later
        // changes need a window manager.
        ui.window.showFullScreen();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&ui.window));
        ASSERT_TRUE(ui.window.isInFullScreen());
        QTest::qWait(200);

        QTest::keyClick(&ui.window, Qt::Key_Escape);
        EXPECT_EQ(ui.willExit.count(), 1);
        EXPECT_EQ(ui.window.fullScreenTransition(), FullScreenTransition::Exiting);
        ASSERT_TRUE(ui.failExit.wait(waitMs));
        EXPECT_EQ(ui.window.fullScreenTransition(), FullScreenTransition::Idle);
        EXPECT_TRUE(ui.window.isInFullScreen());
        EXPECT_EQ(ui.didExit.count(), 0);
        EXPECT_TRUE(ui.window.isVisible());
    }

} // namespace
} // namespace vx
