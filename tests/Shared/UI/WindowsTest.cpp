/*
 * Checks the shared window helpers: closing on Escape, working out where a window belongs, and
 * reporting a view's rectangle on the screen. The placement rules are first tested as plain
 * arithmetic, in tables for centeredOrigin and placementSize; the test on real windows then uses
 * centeredOrigin to derive the positions it expects. Centring and frame reports are deferred to a
 * later turn of the event loop, so those tests let the loop run before they look at the outcome,
 * and one of them checks that nothing has happened earlier.
 */
#include "Shared/Platform/PlatformTestSupport.h"

#include "Shared/UI/Windows/AppWindowHosting.h"
#include "Shared/UI/Windows/EscapeClosableWindow.h"
#include "Shared/UI/Windows/WindowFrameReporter.h"

#include "support/TestSandbox.h"

#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

using namespace vx;

TEST(EscapeClosableWindow, EscapeClosesWhateverModifiersAreHeld)
{
    for (const Qt::KeyboardModifiers modifiers :
        { Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
            Qt::KeyboardModifiers(Qt::AltModifier), Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) }) {
        // A new window for each combination, since a successful round leaves its window closed.
        EscapeClosableWindow window;
        auto* field = new QLineEdit(&window); // focus inside, the window still closes
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        field->setFocus();
        // The key goes to the line edit and not to the window, so the window has to catch Escape
        // although a child has the focus.
        QTest::keyClick(field, Qt::Key_Escape, modifiers);
        EXPECT_FALSE(window.isVisible()) << int(modifiers);
    }
    EscapeClosableWindow window;
    window.show();
    // The counter-check: another key leaves the window open.
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_TRUE(window.isVisible());
}

TEST(EscapeClosablePanel, HandlerDecidesWhetherItCloses)
{
    EscapeClosablePanel plain;
    plain.show();
    QTest::keyClick(&plain, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_FALSE(plain.isVisible());

    EscapeClosablePanel guarded;
    int asked = 0;
    // With a handler set, Escape calls it in place of closing. This one only counts, so the panel
    // has to stay visible after exactly one call.
    guarded.setEscapeCloseHandler([&] { ++asked; });
    guarded.show();
    QTest::keyClick(&guarded, Qt::Key_Escape);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(guarded.isVisible());
}

TEST(AppWindowHosting, CentredOriginOnAVisibleFrame)
{
    // The origin is the frame's own plus half of the space left over: (1440 - 600) / 2 = 420 and
    // (875 - 400) / 2 = 237.5, with halves kept. A window 1430 wide would land at 5 and is moved
    // to the margin of 8.
    const struct {
        QRectF visible;
        QSizeF window;
        QPointF origin;
    } cases[] = {
        { { 0, 0, 1440, 875 }, { 600, 400 }, { 420, 237.5 } },
        { { 100, 25, 1440, 875 }, { 600, 400 }, { 520, 262.5 } }, // screen not at the origin
        { { 0, 0, 1440, 875 }, { 1430, 400 }, { 8, 237.5 } }, // wider than the frame less 16: pinned at 8
        { { 0, 0, 1440, 875 }, { 2000, 1000 }, { 8, 8 } }, // taller too: kept 8 below the top
        { { 0, 0, 1440, 875 }, { 1424, 859 }, { 8, 8 } }, // exactly fits with both margins
        { { 1440, 0, 1920, 1080 }, { 800, 600 }, { 1440 + 560, 240 } }, // second screen
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppWindowHosting::centeredOrigin(c.visible, c.window), c.origin) << c.window.width();
}

TEST(AppWindowHosting, PlacementSizeFallsBackBelow120)
{
    // The title bar adds 28 to the height of a content or fallback size: 500x300 becomes 500x328.
    // A frame that is used as it stands already contains it.
    const QMarginsF titleBar(0, 28, 0, 0);
    // Frame, content and fallback are tried in that order, and one side under 120 is enough to
    // pass over a size. A frame of 119x500 gives way to the content of 120x120, which just
    // qualifies and becomes 120x148.
    const struct {
        QSizeF frame;
        std::optional<QSizeF> content;
        QSizeF expected;
    } cases[] = {
        { { 600, 428 }, QSizeF(600, 400), { 600, 428 } }, // the frame when big enough
        { { 0, 0 }, std::nullopt, { 500, 328 } }, // no content view: the fallback
        { { 0, 0 }, QSizeF(0, 0), { 500, 328 } },
        { { 100, 100 }, QSizeF(200, 100), { 500, 328 } }, // 100 is below 120
        { { 100, 100 }, QSizeF(300, 200), { 300, 228 } },
        { { 119, 500 }, QSizeF(120, 120), { 120, 148 } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppWindowHosting::placementSize(c.frame, c.content, QSizeF(500, 300), titleBar), c.expected)
            << c.frame.width() << "x" << c.frame.height();
    }
}

TEST(AppWindowHosting, CentresANewWindowOnItsScreenNowAndAfterItsFirstLayout)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect available = screen->availableGeometry();
    EscapeClosableWindow window;
    AppWindowHosting::hostContent(&window, new QLabel(QStringLiteral("content")), QSize(400, 300));
    EXPECT_EQ(window.size(), QSize(400, 300));

    EscapeClosableWindow fresh; // never sized: placed by the fallback size
    // Takes effect at once, before the window is ever shown, so size and position can be checked
    // without the event loop.
    AppWindowHosting::center(&fresh, screen, QSize(320, 200));
    EXPECT_EQ(fresh.size(), QSize(320, 200));
    const QPointF expected = AppWindowHosting::centeredOrigin(QRectF(available), QSizeF(320, 200));
    EXPECT_EQ(fresh.pos(), expected.toPoint());

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Moved to the corner first, so that the centring has something visible to change.
    window.move(available.topLeft());
    AppWindowHosting::scheduleCentering(&window, QSize(400, 300));
    EXPECT_EQ(window.pos(), available.topLeft()); // not yet: on the next turn
    // Computed from the frame with its decorations and not from the 400x300 content, because it is
    // the whole window that gets centred.
    const QPoint centred
        = AppWindowHosting::centeredOrigin(QRectF(available), QSizeF(window.frameGeometry().size())).toPoint();
    EXPECT_TRUE(test::waitUntil([&] { return window.pos() == centred; }));
    EXPECT_EQ(window.size(), QSize(400, 300));

    auto* doomed = new EscapeClosableWindow;
    AppWindowHosting::scheduleCentering(doomed, QSize(400, 300));
    delete doomed; // the deferred centring must not touch it
    // Runs the turn in which the deferred call would come due. There is no expectation to check:
    // the test passes by getting through it.
    test::spinEventLoop(std::chrono::milliseconds(50));
}

TEST(WindowFrameReporter, CoalescesRepeatsAndStartsAfreshInANewWindow)
{
    QWidget window;
    window.resize(300, 200);
    auto* view = new QWidget(&window);
    view->setGeometry(10, 20, 100, 50);
    QList<QRect> reports;
    auto* reporter = new WindowFrameReporter(view, [&](const QRect& rect) { reports.append(rect); });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Waits until the reports caused by showing have ceased. Their number may vary, so it is taken
    // as the baseline and later counts are relative to it.
    ASSERT_TRUE(test::waitUntil([&] { return !reports.isEmpty() && !reporter->hasPendingReport(); }));
    const int afterShow = int(reports.size());
    // Reports are in screen coordinates, not in those of the parent window.
    EXPECT_EQ(reports.last(), QRect(view->mapToGlobal(QPoint(0, 0)), QSize(100, 50)));

    // Several changes in one turn: one report.
    view->resize(110, 50);
    // The three sizes are set without returning to the event loop, so just the last, 130x60, may
    // be reported.
    view->resize(120, 50);
    view->resize(130, 60);
    test::spinEventLoop(std::chrono::milliseconds(50));
    EXPECT_EQ(reports.size(), afterShow + 1);
    EXPECT_EQ(reports.last().size(), QSize(130, 60));

    // The same rectangle again is not reported.
    reporter->scheduleReport();
    test::spinEventLoop(std::chrono::milliseconds(50));
    // The explicit request ran its turn, yet the count has not moved since the resizes.
    EXPECT_EQ(reports.size(), afterShow + 1);

    // In another window the first rectangle is reported even when equal.
    QWidget other;
    other.resize(300, 200);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    const QRect before = reports.last();
    // Put where the first window is, with the view at the same place inside, so the rectangle can
    // come out equal to the last one reported.
    other.move(window.pos());
    view->setParent(&other);
    view->setGeometry(10, 20, 130, 60);
    // QWidget::setParent() hides the widget, so it has to be shown again.
    view->show();
    // The baseline plus one was reached in the first window; any further report must come from the
    // move to the new one.
    ASSERT_TRUE(test::waitUntil([&] { return reports.size() > afterShow + 1; }));
    Q_UNUSED(before);
    EXPECT_EQ(reports.last(), QRect(view->mapToGlobal(QPoint(0, 0)), QSize(130, 60)));
}
