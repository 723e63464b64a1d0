/*
 * Drives the selection gestures of a task list with window-level mouse events and checks the
 * selection, reveals, menus and scrolling that result. A plain scroll area stands in for the task
 * list and holds the selection, which the driver reads and writes through callbacks, while
 * counters record the other callbacks. A small window around it turns viewport points into window
 * events, so Qt's own double-click and context-menu handling takes part. Selection state carries
 * over from click to click within a test, so the order of steps matters. The last test needs no
 * window: it compares the painted marquee with a reference pixel by pixel.
 */
#include "Features/Torrents/Views/TaskList/TorrentListSelectionGestureDriver.h"

#include "Shared/UI/Appearance/ColorResource.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

namespace vx {
namespace {

    // A pitch of 96 with cards 80 high leaves a 16 px gap. Row 0 covers y from 12 to 92 and row 1
    // starts at 108, which is why the tests use (300, 100) as a point between cards.
    constexpr int cardHeight = 80;
    constexpr int cardPitch = 96;

    QString id(int row)
    {
        return QStringLiteral("t%1").arg(row);
    }

    // A scrolling list of plain cards laid out like the task list (16 at the
    // sides and between cards, 12 above, 92 below), with the driver attached
    // the way the task list attaches it.
    class StandInList : public QAbstractScrollArea {
    public:
        StandInList(int rows, QSet<int> checking)
            : rows_(rows)
        {
            // Always shown, so the viewport keeps the same width whatever the number of rows, and
            // there is a bar to press on even when little scrolls.
            setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu); // as the task list has it
            // The flag beside each id says whether the row can take part in a multiple selection.
            // It is false for checking rows, which can only be focused.
            TorrentSelectionItems items;
            for (int i = 0; i < rows; ++i)
                items.append({ id(i), !checking.contains(i) });
            // The callbacks are matched by position: read the selection, write it, background tap,
            // reveal, clear the hover, and ask whether a point belongs to a control. The card
            // callback answers in content coordinates, without the scroll offset.
            driver = new TorrentListSelectionGestureDriver(*this, [this](qsizetype i) { return cardFrame(i); },
                {
                    [this] { return selection; },
                    [this](const TorrentMultiSelectionState& s) { selection = s; },
                    [this] { ++backgroundTaps; },
                    [this](const QString& task) { reveals.append(task); },
                    [this] { ++hoverClears; },
                    [this](const QPointF& p) { return controlArea.contains(p); },
                });
            driver->setItems(items);
        }
        // As the task list does: the area's base destructors still send the
        // viewport events.
        ~StandInList() override { delete driver; }

        QRectF cardFrame(qsizetype i) const
        {
            return QRectF(16, 12 + cardPitch * i, viewport()->width() - 32, cardHeight);
        }
        // The middle of a row's card in viewport coordinates.
        QPoint rowPoint(int row) const
        {
            // Cards are placed in content coordinates, so the scroll offset has to come off. Row 1
            // has its middle at y 148 unscrolled and at y 48 once the bar stands at 100.
            return cardFrame(row).center().toPoint() - QPoint(0, verticalScrollBar()->value());
        }

        TorrentListSelectionGestureDriver* driver = nullptr;
        // Plays the part of the window's selection. Tests set it directly to prepare a state, and
        // the driver sees that on its next read.
        TorrentMultiSelectionState selection;
        QStringList reveals;
        // Despite the name this also goes up for presses on cards: the tests expect one for each
        // click, left or right, unless a control, the scroll bar or a blocked window keeps the
        // press from the driver.
        int backgroundTaps = 0;
        int hoverClears = 0;
        int contextMenus = 0;
        QRectF controlArea; // viewport points a row's control takes

    protected:
        void resizeEvent(QResizeEvent* event) override
        {
            QAbstractScrollArea::resizeEvent(event);
            // The pitch counts a gap after each card, so the one after the last card is taken off
            // before the bottom margin is added. Eight rows give 12 + 768 - 16 + 92 = 856 px and
            // forty give 3928; the range is what exceeds the viewport's height, and never less
            // than zero.
            const int content = 12 + cardPitch * rows_ - 16 + 92;
            verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
            verticalScrollBar()->setPageStep(viewport()->height());
        }
        // Nothing here is a child widget that would need moving, but the marquee is anchored in
        // the content, so a scroll has to repaint the viewport.
        void scrollContentsBy(int, int) override { viewport()->update(); }
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(viewport());
            if (const auto marquee = driver->viewportMarqueeRect())
                TorrentListSelectionGestureDriver::paintMarquee(painter, *marquee, false);
        }
        void contextMenuEvent(QContextMenuEvent* event) override
        {
            ++contextMenus;
            event->accept();
        }

    private:
        int rows_;
    };

    // The list in a window with room below it, so the pointer can leave the
    // list downwards and still be inside the window.
    struct ListWindow {
        QWidget window;
        StandInList* list;
        // With the defaults the last of the eight cards ends at 12 + 7 * 96 + 80 = 764, inside a
        // list 820 high, so each row can be clicked without scrolling. Row 5 is the checking row.
        ListWindow(int rows = 8, QSet<int> checking = { 5 }, int listHeight = 820)
        {
            list = new StandInList(rows, checking);
            list->setFixedSize(600, listHeight);
            auto* layout = new QVBoxLayout(&window);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(list);
            layout->addSpacing(200);
            layout->addStretch();
            window.show();
            window.activateWindow();
            // The window has to be active before any input is sent. A constructor cannot use
            // ASSERT, which returns from its function, so a failure is recorded and the test runs
            // on.
            EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        }
        QWidget* viewport() const { return list->viewport(); }

        // Events go in through the window, as the platform's would, so Qt's
        // double-click and context-menu synthesis run. Points are the viewport's.
        QPoint inWindow(QPoint p) const { return viewport()->mapTo(&window, p); }
        // The QWindow exists only once the widget has been shown, which the constructor has done
        // by the time a test can call this.
        QWindow* handle() { return window.windowHandle(); }
        void click(QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
        {
            QTest::mouseClick(handle(), b, m, inWindow(p));
        }
        void doubleClick(QPoint p) { QTest::mouseDClick(handle(), Qt::LeftButton, {}, inWindow(p)); }
        void press(QPoint p) { QTest::mousePress(handle(), Qt::LeftButton, {}, inWindow(p)); }
        void move(QPoint p) { QTest::mouseMove(handle(), inWindow(p)); }
        void release(QPoint p) { QTest::mouseRelease(handle(), Qt::LeftButton, {}, inWindow(p)); }
        QStringList selected() const
        {
            // The ids come from a set without a defined order, so they are sorted to be
            // comparable. The sort is by text, which puts t10 before t2, so expected lists with
            // two-digit rows need the same sort.
            QStringList ids(list->selection.selectedIDs.begin(), list->selection.selectedIDs.end());
            ids.sort();
            return ids;
        }
    };

    TEST(TorrentListSelectionGestureDriver, clicksWithModifiersFromTheirEvents)
    {
        ListWindow ui;
        struct Step {
            const char* what;
            int row; // -1: the gap under the first card
            Qt::KeyboardModifiers modifiers;
            QStringList selected;
            std::optional<QString> anchor;
            std::optional<QString> focused;
        };
        // Each step builds on the one before. From anchor t3, shift-click on row 6 replaces the
        // selection with rows 3 to 6 without the checking row 5, which drops t1. Shift with ctrl
        // on row 0 then adds rows 0 to 3 and keeps t4 and t6. The anchor stays at t3 through both
        // and moves only with the next plain click.
        const Step steps[] = {
            { "click", 1, {}, { "t1" }, "t1", std::nullopt },
            { "ctrl-click", 3, Qt::ControlModifier, { "t1", "t3" }, "t3", std::nullopt },
            { "shift-click (checking row skipped)", 6, Qt::ShiftModifier, { "t3", "t4", "t6" }, "t3", std::nullopt },
            { "shift+ctrl-click", 0, Qt::ShiftModifier | Qt::ControlModifier, { "t0", "t1", "t2", "t3", "t4", "t6" },
                "t3", std::nullopt },
            { "click on a member collapses on release", 2, {}, { "t2" }, "t2", std::nullopt },
            { "alt-click is a plain click", 4, Qt::AltModifier, { "t4" }, "t4", std::nullopt },
            { "click on a checking row focuses it", 5, {}, {}, std::nullopt, "t5" },
            { "ctrl-click on the gap keeps it", -1, Qt::ControlModifier, {}, std::nullopt, "t5" },
            { "click on the gap clears", -1, {}, {}, std::nullopt, std::nullopt },
        };
        int taps = 0;
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            const QPoint at = step.row >= 0 ? ui.list->rowPoint(step.row) : QPoint(300, 100);
            ui.click(at, Qt::LeftButton, step.modifiers);
            EXPECT_EQ(ui.selected(), step.selected);
            EXPECT_EQ(ui.list->selection.anchorID, step.anchor);
            EXPECT_EQ(ui.list->selection.focusedNonBulkID, step.focused);
            // One tap for each click, on a card as well as in the gap and with any modifier.
            EXPECT_EQ(ui.list->backgroundTaps, ++taps);
        }
        // No two successive clicks hit the same row, so however quickly they follow each other
        // none may count as a double-click.
        EXPECT_TRUE(ui.list->reveals.isEmpty());
    }

    TEST(TorrentListSelectionGestureDriver, doubleClickRevealsOnceAndAThirdClickStartsOver)
    {
        ListWindow ui;
        ui.doubleClick(ui.list->rowPoint(2));
        EXPECT_EQ(ui.list->reveals, QStringList { "t2" });
        EXPECT_EQ(ui.selected(), QStringList { "t2" });
        // The third press begins a new pair, so it selects again but must not repeat the reveal.
        ui.click(ui.list->rowPoint(2));
        EXPECT_EQ(ui.list->reveals.size(), 1);
    }

    TEST(TorrentListSelectionGestureDriver, rightPressSelectsAndTheMenuStillOpens)
    {
        ListWindow ui;
        // Three rows are selected so that the two kinds of right press can be told apart: on a
        // member the selection stays whole, on another row it becomes that row alone.
        ui.list->selection.selectedIDs = { "t1", "t2", "t3" };
        ui.list->selection.anchorID = "t1";

        ui.click(ui.list->rowPoint(2), Qt::RightButton);
        EXPECT_EQ(ui.selected(), (QStringList { "t1", "t2", "t3" }));
        EXPECT_EQ(ui.list->contextMenus, 1);

        ui.click(ui.list->rowPoint(6), Qt::RightButton);
        EXPECT_EQ(ui.selected(), QStringList { "t6" });
        EXPECT_EQ(ui.list->contextMenus, 2);

        // A right press in the gap keeps the selection, where a plain left click would clear it,
        // but it still counts as a tap like the two before it.
        ui.click(QPoint(300, 100), Qt::RightButton);
        EXPECT_EQ(ui.selected(), QStringList { "t6" });
        EXPECT_EQ(ui.list->backgroundTaps, 3);
        EXPECT_TRUE(ui.list->reveals.isEmpty());
    }

    TEST(TorrentListSelectionGestureDriver, aPressTheRowTakesForAControlIsLeftAlone)
    {
        ListWindow ui;
        ui.list->selection.selectedIDs = { "t1", "t2" };
        ui.list->selection.anchorID = "t1";
        const TorrentMultiSelectionState before = ui.list->selection;
        const QPoint control = ui.list->rowPoint(4);
        // A square of 20 px centred on the middle of row 4's card; the rest of that card stays
        // free for selecting.
        ui.list->controlArea = QRectF(control - QPoint(10, 10), QSizeF(20, 20));

        ui.click(control);
        ui.click(control, Qt::LeftButton, Qt::ControlModifier);
        // Plain, ctrl and double-click are tried because each would leave a different trace if it
        // got through: a replaced selection, an added row, or a reveal.
        ui.doubleClick(control);
        EXPECT_EQ(ui.list->selection, before);
        EXPECT_EQ(ui.list->backgroundTaps, 0);
        EXPECT_TRUE(ui.list->reveals.isEmpty());

        // The rest of the card still selects, and a right press there too.
        ui.click(control + QPoint(40, 0), Qt::LeftButton, Qt::ControlModifier);
        // The click went 40 px to the right of the centre, outside the square's 10 px on that
        // side, so ctrl adds t4 as usual.
        EXPECT_EQ(ui.selected(), (QStringList { "t1", "t2", "t4" }));
        // Only left presses are withheld for the control. The right press reaches the driver,
        // finds t4 already selected, keeps the selection and lets the menu open.
        ui.click(control, Qt::RightButton);
        EXPECT_EQ(ui.selected(), (QStringList { "t1", "t2", "t4" }));
        EXPECT_EQ(ui.list->contextMenus, 1);
    }

    TEST(TorrentListSelectionGestureDriver, scrollBarAndBlockedWindowTakeNoContextPress)
    {
        ListWindow ui;
        ui.list->selection.selectedIDs = { "t1" };
        ui.list->selection.anchorID = "t1";
        const TorrentMultiSelectionState before = ui.list->selection;

        QScrollBar* bar = ui.list->verticalScrollBar();
        // click() takes viewport points, but the bar lies beside the viewport, so its centre is
        // mapped through the window, which contains both. The resulting x lies beyond the
        // viewport's right edge.
        const QPoint onBar = ui.viewport()->mapFrom(&ui.window, bar->mapTo(&ui.window, bar->rect().center()));
        ui.click(onBar, Qt::RightButton);
        EXPECT_EQ(ui.list->selection, before);
        EXPECT_EQ(ui.list->backgroundTaps, 0);

        // A window-modal alert over the window blocks it.
        QDialog alert(&ui.window);
        // Window modality blocks input to the dialog's parent window, so neither of the clicks
        // below may reach the list.
        alert.setWindowModality(Qt::WindowModal);
        alert.open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&alert));
        ui.click(ui.list->rowPoint(4), Qt::RightButton);
        ui.click(ui.list->rowPoint(4));
        EXPECT_EQ(ui.list->selection, before);
        EXPECT_EQ(ui.list->backgroundTaps, 0);
        // Counted over the whole test, so this covers the press on the scroll bar too.
        EXPECT_EQ(ui.list->contextMenus, 0);
        alert.close();
    }

    // Presses at row 1, drags 40 px below the list and lets auto-scroll run.
    void startMarqueeBelow(ListWindow& ui)
    {
        // The press goes down in the middle of row 1 and a single move carries the pointer past
        // the bottom edge, which has to start the marquee and the auto-scroll at once.
        ui.press(ui.list->rowPoint(1));
        ui.move(QPoint(300, ui.viewport()->height() + 40));
        // A failed ASSERT here leaves only this helper, not the test that called it; the caller's
        // own checks still run.
        ASSERT_TRUE(ui.list->driver->gesture().isMarqueeActive());
        ASSERT_TRUE(ui.list->driver->isAutoScrolling());
    }

    TEST(TorrentListSelectionGestureDriver, marqueeAutoScrollsToTheEndKeepingSweptRows)
    {
        const QSet<int> checking { 5, 15, 25, 35 };
        // Forty rows in a list 400 px high, so most rows are swept only by scrolling and are out
        // of sight by the end.
        ListWindow ui(40, checking, 400);
        startMarqueeBelow(ui);
        // The hover is cleared once when the marquee starts, not again for each move.
        EXPECT_EQ(ui.list->hoverClears, 1);
        QScrollBar* bar = ui.list->verticalScrollBar();
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == bar->maximum(); }, 30000));
        ASSERT_TRUE(ui.list->driver->viewportMarqueeRect());
        // The pointer is 40 px below the viewport, but the marquee must end at the viewport's
        // edge.
        EXPECT_EQ(ui.list->driver->viewportMarqueeRect()->bottom(), ui.viewport()->height());

        ui.release(QPoint(300, ui.viewport()->height() + 40));
        EXPECT_FALSE(ui.list->driver->isAutoScrolling());
        EXPECT_FALSE(ui.list->driver->viewportMarqueeRect());
        QStringList expected;
        // The drag began in the middle of row 1 and went down, so row 0 is not touched. Rows 1 to
        // 39 without the four checking ones make 35, including those that scrolled out of view
        // long before the release.
        for (int i = 1; i < 40; ++i)
            if (!checking.contains(i))
                expected.append(id(i));
        expected.sort();
        EXPECT_EQ(ui.selected(), expected);
    }

    TEST(TorrentListSelectionGestureDriver, cancellationStopsAutoScrollAndKeepsTheResult)
    {
        // Each case ends the drag without a button release reaching the driver first, by a
        // different route: an event to the window, a signal from the application, hiding the list,
        // or a mouse move.
        const std::pair<const char*, std::function<void(ListWindow&)>> cases[] = {
            { "window blocked",
                [](ListWindow& ui) {
                    QEvent blocked(QEvent::WindowBlocked);
                    QApplication::sendEvent(&ui.window, &blocked);
                } },
            { "application inactive",
                [](ListWindow&) {
                    // The active state follows at once, so the drag has to end at the first signal
                    // and must not resume at the second.
                    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
                    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
                } },
            { "list hidden", [](ListWindow& ui) { ui.list->hide(); } },
            { "move without the button",
                [](ListWindow& ui) {
                    const QPointF at(300, 200);
                    // A move that reports no button held means the release went somewhere else, so
                    // the driver has to treat the drag as over.
                    QMouseEvent move(QEvent::MouseMove, at, ui.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                        Qt::NoModifier);
                    QApplication::sendEvent(ui.viewport(), &move);
                } },
        };
        for (const auto& [what, cancel] : cases) {
            SCOPED_TRACE(what);
            ListWindow ui(40, {}, 400);
            startMarqueeBelow(ui);
            QScrollBar* bar = ui.list->verticalScrollBar();
            // Enough scrolling to make the count below certain. The marquee starts at content y
            // 148 and reaches to about 500 once the bar is past 100; row 5 begins at 492, so rows
            // 1 to 5 are touched.
            EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() > 100; }, 10000));

            cancel(ui);
            EXPECT_FALSE(ui.list->driver->isAutoScrolling());
            EXPECT_FALSE(ui.list->driver->gesture().isPressActive());
            // Copied after the cancellation, because the rows swept so far are meant to stay
            // selected and the later release is compared with exactly this.
            const TorrentMultiSelectionState kept = ui.list->selection;
            EXPECT_GE(kept.selectedIDs.size(), 5);
            const int stoppedAt = bar->value();
            // Gives a timer that was left running the chance to move the bar, which would show as
            // a changed value.
            QTest::qWait(100);
            EXPECT_EQ(bar->value(), stoppedAt);
            // The button does come up in the end, at a point near the top of the list. As no press
            // is active any more, it must neither select by position nor clear anything.
            ui.release(QPoint(300, 10));
            EXPECT_EQ(ui.list->selection, kept);
        }
    }

    // The marquee's look as one rounded shape: fill, then a 1 px border inside its edge.
    void paintMarqueeShape(QPainter& painter, const QRectF& rect, bool dark)
    {
        const QColor base = colorValue(ColorResource::Primary400, dark);
        QColor fill = base;
        fill.setAlphaF(dark ? 0.14 : 0.08);
        QColor border = base;
        border.setAlphaF(dark ? 0.6 : 0.52);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(rect, 6, 6);
        painter.fillPath(shape, fill);
        QPainterPath edge;
        // A 1 px pen is centred on its path, so the path is moved in by half a pixel and the
        // radius reduced from 6 to 5.5. The border then lies inside the fill and follows the same
        // corner.
        edge.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 5.5, 5.5);
        painter.setPen(QPen(border, 1));
        painter.drawPath(edge);
    }

    // The reference draws the whole shape in one go, and the driver's own painting must match it
    // whatever way it divides the work. Both themes are tried because the fill and border
    // opacities differ.
    TEST(TorrentListSelectionGestureDriver, marqueeLooksLikeOneRoundedShapeAtAnySize)
    {
        const QRectF rects[] = {
            QRectF(10, 10, 300, 200), // the usual
            QRectF(-40, -1000, 400, 1500), // far beyond the canvas, as over thousands of rows
            QRectF(20, 30, 14, 14), // just large enough to be cut into pieces
            QRectF(20, 30, 13, 80), // too narrow for that
            QRectF(5, 100, 380, 3), // a flat sweep
        };
        for (const bool dark : { false, true }) {
            for (const QRectF& rect : rects) {
                QImage expected(400, 300, QImage::Format_ARGB32_Premultiplied);
                expected.fill(dark ? QColor(30, 30, 30) : QColor(250, 250, 250));
                // Copied after the fill, so both images start from the same opaque background and
                // only the painting can make them differ.
                QImage painted = expected;
                {
                    // The painter lives in its own block so that it has finished with the image
                    // before any pixel is read.
                    QPainter painter(&expected);
                    paintMarqueeShape(painter, rect, dark);
                }
                {
                    QPainter painter(&painted);
                    TorrentListSelectionGestureDriver::paintMarquee(painter, rect, dark);
                }
                // The largest difference in any one colour channel over the whole image; a single
                // wrong pixel, such as a seam or an overlap, is enough to raise it.
                int worst = 0;
                for (int y = 0; y < expected.height(); ++y)
                    for (int x = 0; x < expected.width(); ++x) {
                        const QRgb a = expected.pixel(x, y);
                        const QRgb b = painted.pixel(x, y);
                        worst = std::max({ worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                            std::abs(qBlue(a) - qBlue(b)) });
                    }
                // One level out of 255 is allowed for rounding in the blending. The message names
                // theme and rectangle, since no trace is set for these loops.
                EXPECT_LE(worst, 1) << (dark ? "dark " : "light ") << rect.x() << "," << rect.y() << " "
                                    << rect.width() << "x" << rect.height();
            }
        }
    }

} // namespace
} // namespace vx
