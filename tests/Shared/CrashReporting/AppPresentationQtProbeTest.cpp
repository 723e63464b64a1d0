/*
 * Checks the window probe with real Qt widgets, first by reading it directly and then through an
 * AppPresentationState that observes it, where each change needs a wait because the snapshot
 * follows later.
 */
#include "Shared/CrashReporting/AppPresentationQtProbe.h"

#include "support/TestSandbox.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace vx;

TEST(AppPresentationQtProbe, SeesWindowsComeAndGo)
{
    AppPresentationQtProbe probe;
    EXPECT_FALSE(probe.read().hasVisibleWindow);

    QWidget overlay(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    overlay.show();
    EXPECT_FALSE(probe.read().hasVisibleWindow); // a borderless tool cannot count

    // The overlay stays open to the end of the test, so hasVisibleWindow can turn true only
    // through the ordinary window created below.
    AppPresentationState state;
    state.setProbe(std::make_shared<AppPresentationQtProbe>());
    state.startObserving();
    ASSERT_TRUE(state.snapshot());
    EXPECT_FALSE(state.snapshot()->hasVisibleWindow);

    auto window = std::make_unique<QWidget>();
    window->setWindowTitle("Vendrel");
    window->show();
    ASSERT_TRUE(test::waitUntil([&] { return state.snapshot()->hasVisibleWindow; }));

    // A minimized window counts as not visible.
    window->showMinimized();
    ASSERT_TRUE(test::waitUntil([&] { return !state.snapshot()->hasVisibleWindow; }));
    window->showNormal();
    ASSERT_TRUE(test::waitUntil([&] { return state.snapshot()->hasVisibleWindow; }));

    // The refresh scheduled by the close runs after the window is gone.
    window->close();
    ASSERT_TRUE(test::waitUntil([&] { return !state.snapshot()->hasVisibleWindow; }));
}
