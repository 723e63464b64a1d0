// The task list over a real store (published tasks; engine tasks where an
// action must reach libtorrent), driven with QTest mouse events offscreen.

#include "Features/Torrents/Views/TaskList/TorrentListView.h"

#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Features/Torrents/Views/TaskList/TorrentListModel.h"
#include "Features/Torrents/Views/TaskList/TorrentListSelectionGestureDriver.h"
#include "Features/Torrents/Views/TaskList/TorrentRowController.h"
#include "Features/Torrents/Views/TaskList/TorrentRowDelegate.h"
#include "Shared/Diagnostics/MemoryMonitor.h"

#include "TaskListOnScreen.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QImage>
#include <QWindow>
#include <QScreen>
#include <QPaintEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>

#include <gtest/gtest.h>

namespace vx::test {
namespace {

    // Size, progress and date are the same for each task built here, so two tasks differ just in
    // id, name, state and download rate. Progress is 0.5 even for seeding or completed states,
    // because the tests look at the state and not at a consistent download.
    TorrentTaskViewState viewState(const QString& id, TorrentState state, qint64 rate = 0)
    {
        TorrentTaskViewState t;
        t.id = id;
        t.name = QStringLiteral("Task ") + id;
        t.state = state;
        t.totalSize = 1 << 20;
        t.downloadRate = rate;
        t.progress = 0.5f;
        t.addedDate = QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc());
        return t;
    }

    // The callbacks write into members of this fixture, so a list must be destroyed before the
    // fixture is. The tests keep to this by holding the list in a local, declared after the store,
    // which also means the list goes before the store it reads.
    class TorrentListViewTest : public PublishedTaskListTest {
    protected:
        // A shown list of the store's published tasks.
        std::unique_ptr<TorrentListView> makeList(TorrentStore& store, const TorrentTaskViewStates& tasks)
        {
            TorrentListView::Callbacks callbacks;
            callbacks.onBackgroundTap = [this] { ++backgroundTaps; };
            callbacks.onStartSelectedTorrents = [this] { ++startSelected; };
            // The base call must be qualified: this two-argument overload hides the base's name.
            // The address of edits is handed over so that the selection changes the list reports
            // can be read back in order.
            return PublishedTaskListTest::makeList(store, tasks, std::move(callbacks), &edits);
        }

        // toPoint rounds to the nearest pixel, so a card's or a button's centre becomes a whole
        // pixel that the mouse events can use.
        static QPoint centre(const QRectF& rect) { return rect.center().toPoint(); }

        // Takes a point in viewport coordinates and sends the click to the window, not to the
        // viewport. The event then takes Qt's normal path from window to widget, which matters for
        // context menus, double-clicks and modifiers; clicks sent straight to the viewport skip
        // that path.
        static void click(TorrentListView& list, QPoint p, Qt::MouseButton button = Qt::LeftButton,
            Qt::KeyboardModifiers modifiers = {})
        {
            QTest::mouseClick(list.windowHandle(), button, modifiers, inWindow(list, p));
        }
        // An open popup takes the mouse input in Qt, so a menu left open would swallow the next
        // click of a test. With no popup open this just runs the pending events.
        static void closeMenu()
        {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            QCoreApplication::processEvents();
        }
        // Pads the number to three digits, so 7 gives "t007" and 141 gives "t141". Tests that use
        // it append their tasks in index order, so a row's number and its id can be turned into
        // each other.
        static QString rowID(int i) { return QStringLiteral("t%1").arg(i, 3, 10, QLatin1Char('0')); }
        // True once the scroll has ended with the card's centre in the middle of the viewport.
        static bool centred(TorrentListView& list, const QString& id)
        {
            // Pending events run first, so that the answer reflects the current scroll position.
            // cardRect is relative to the viewport: with a viewport 600 high the card's centre may
            // lie from 298 to 302, which leaves room for rounding.
            QCoreApplication::processEvents();
            return !list.isScrollingToRequest()
                && std::abs(list.cardRect(id).center().y() - list.viewport()->height() / 2.0) <= 2;
        }

        // Counts presses the list reports through onBackgroundTap. Presses on a card count as well
        // as presses on empty space, while a press on a row's button does not.
        int backgroundTaps = 0;
        int startSelected = 0;
        // One entry for each selection change the list reports. A setSelection call from a test
        // adds none, so a test can preset a selection and still expect this to be empty
        // afterwards.
        QList<TorrentMultiSelectionState> edits;
    };

    TEST_F(TorrentListViewTest, HoverShowsTheButtonsOnlyOutsideAMultiSelection)
    {
        auto store = makeStore();
        auto list = makeList(*store,
            { viewState("a1", TorrentState::Downloading, 2048), viewState("b2", TorrentState::Seeding),
                viewState("c3", TorrentState::Paused) });
        const QRectF card = list->cardRect("b2");
        // The layout and each click point below derive from this rectangle, so the test stops here
        // if the row has none.
        ASSERT_FALSE(card.isEmpty());
        // This layout is computed before the pointer arrives, and its button rectangles are reused
        // for the hovered and multi-selected checks. The same points are thus probed in each
        // state, and just the answer of elementAt changes.
        const TorrentRowLayout layout
            = list->rowDelegate().layout(card, list->tasks()[1], list->paintState(list->tasks()[1]));

        // Not hovered: the buttons' place belongs to the card.
        EXPECT_EQ(list->elementAt(centre(layout.primaryButton())), TorrentRowElement::Card);
        QTest::mouseMove(list->viewport(), centre(card));
        // The hover has to be in place before the buttons are probed, because elementAt answers
        // Card at these same points for a row without hover.
        ASSERT_EQ(list->hoveredTaskID(), std::optional<QString>("b2"));
        EXPECT_EQ(list->elementAt(centre(layout.shareButton())), TorrentRowElement::ShareButton);
        EXPECT_EQ(list->elementAt(centre(layout.primaryButton())), TorrentRowElement::PrimaryButton);
        EXPECT_EQ(list->elementAt(centre(layout.removeButton())), TorrentRowElement::RemoveButton);

        // Two selected: no buttons even on the hovered row; a click there selects.
        TorrentMultiSelectionState two;
        two.selectedIDs = { "a1", "b2" };
        list->setSelection(two);
        EXPECT_EQ(list->elementAt(centre(layout.primaryButton())), TorrentRowElement::Card);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre(layout.primaryButton()));
        // The click lands where the primary button was, on a row that belongs to the selection.
        // Had the button taken it, the start callback would have been the expected effect; an edit
        // and a zero count show that the card got the click.
        ASSERT_FALSE(edits.isEmpty());
        EXPECT_EQ(startSelected, 0);

        // Leaving the list ends the hover.
        QTest::mouseMove(list->viewport(), QPoint(2, list->viewport()->height() - 2));
        EXPECT_FALSE(list->hoveredTaskID());
    }

    TEST_F(TorrentListViewTest, ClicksSelectRowsAndReachTheBackground)
    {
        auto store = makeStore();
        auto list = makeList(*store,
            { viewState("a1", TorrentState::Downloading), viewState("b2", TorrentState::Checking),
                viewState("c3", TorrentState::Completed) });
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre(list->cardRect("c3")));
        ASSERT_EQ(edits.size(), 1);
        // The edit carries the whole new selection and not a difference, so the last entry can be
        // compared with the full expected state.
        EXPECT_EQ(edits.last().selectedIDs, QSet<QString> { "c3" });
        EXPECT_TRUE(list->paintState(list->tasks()[2]).selected);

        // A checking task becomes the focused row outside the bulk selection.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre(list->cardRect("b2")));
        ASSERT_EQ(edits.size(), 2);
        // Clicking the checking row replaces the earlier selection of c3: the id set empties and
        // b2 is held in focusedNonBulkID instead. Bulk actions work from the id set, so a checking
        // task must not turn up there.
        EXPECT_TRUE(edits.last().selectedIDs.isEmpty());
        EXPECT_EQ(edits.last().focusedNonBulkID, std::optional<QString>("b2"));

        // The gap between two cards and the space below the rows are background.
        const QRectF first = list->cardRect("a1");
        const QRectF second = list->cardRect("b2");
        // The midpoint between the first card's bottom and the second card's top. With a bottom at
        // 100 and a top at 110 this gives y = 105, which belongs to neither card.
        const QPoint gap((int)first.center().x(), (int)((first.bottom() + second.top()) / 2));
        // Every press taps the background first (it ends text editing); a
        // plain press on the background also clears the selection.
        EXPECT_EQ(backgroundTaps, 2);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, gap);
        EXPECT_EQ(backgroundTaps, 3);
        ASSERT_EQ(edits.size(), 3);
        // A default-constructed state has no selected ids, no anchor and no focused row, so the
        // equality also proves that the focus on b2 was dropped.
        EXPECT_EQ(edits.last(), TorrentMultiSelectionState {});
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(40, list->viewport()->height() - 4));
        // The second click on the background still counts as a tap, but the selection is already
        // empty, so no further edit is reported and the count stays at 3.
        EXPECT_EQ(backgroundTaps, 4);
        EXPECT_EQ(edits.size(), 3);
    }

    TEST_F(TorrentListViewTest, ASecondaryClickSelectsTheRowThenOpensItsMenuExceptWhileChecking)
    {
        auto store = makeStore();
        auto list
            = makeList(*store, { viewState("a1", TorrentState::Paused), viewState("b2", TorrentState::Checking) });
        // Events are run after the click so that a menu the click leads to has been shown before
        // the test looks for a popup.
        auto contextClick = [&](const QString& id) {
            click(*list, centre(list->cardRect(id)), Qt::RightButton);
            QCoreApplication::processEvents();
        };
        contextClick("a1");
        EXPECT_EQ(backgroundTaps, 1);
        ASSERT_EQ(edits.size(), 1);
        EXPECT_EQ(edits.last().selectedIDs, QSet<QString> { "a1" });
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Stops the test before the menu is dereferenced; the cast also gives null when the active
        // popup is something other than a QMenu.
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->actions().first()->text(), "Start Task");
        // The menu must be gone before the next right click: it would otherwise take that click,
        // and the later check that no popup is open would see this menu.
        menu->close();
        QCoreApplication::processEvents();

        contextClick("b2");
        EXPECT_EQ(edits.last().focusedNonBulkID, std::optional<QString>("b2"));
        EXPECT_FALSE(QApplication::activePopupWidget());
    }

    TEST_F(TorrentListViewTest, ARowInsideTheSelectionStartsTheWholeSelection)
    {
        auto store = makeStore();
        auto list = makeList(*store, { viewState("a1", TorrentState::Paused), viewState("b2", TorrentState::Paused) });
        TorrentMultiSelectionState two;
        two.selectedIDs = { "a1", "b2" };
        list->setSelection(two);
        // The action is called directly because the rows show no buttons while two tasks are
        // selected. a1 belongs to the selection, so the request goes to the start-selected
        // callback, once for the whole selection and not once per task.
        list->performPrimaryAction("a1");
        EXPECT_EQ(startSelected, 1);
    }

    TEST_F(TorrentListViewTest, ChangedTasksRepaintOnlyTheirRowsAndGrowWhenABarAppears)
    {
        auto store = makeStore();
        auto list = makeList(*store,
            { viewState("a1", TorrentState::Seeding), viewState("b2", TorrentState::Seeding),
                viewState("c3", TorrentState::Seeding) });
        // Watches the model's signals and structure for as long as the test runs and logs an
        // inconsistency as a warning.
        QAbstractItemModelTester tester(&list->listModel(), QAbstractItemModelTester::FailureReportingMode::Warning);
        QSignalSpy changed(&list->listModel(), &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&list->listModel(), &QAbstractItemModel::modelReset);
        // The height of a seeding card without a progress bar. It serves as the baseline twice:
        // the card must exceed it while downloading and return to exactly this value afterwards.
        const qreal before = list->cardRect("b2").height();

        TorrentTaskViewStates next = list->tasks();
        next[1].state = TorrentState::Downloading; // gains the progress bar
        list->setTasks(next);
        ASSERT_EQ(changed.size(), 1);
        // The two arguments are the top-left and bottom-right index of the changed range. Both
        // being row 1 means that the range covers b2 alone, and the missing reset means that the
        // model kept its rows.
        EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 1);
        EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 1);
        EXPECT_EQ(reset.size(), 0);
        // Row geometry may be laid out later from the event loop, so the loop gets a turn before
        // cardRect is read. The same wait follows each change of tasks below.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        EXPECT_GT(list->cardRect("b2").height(), before);
        // The rows below move with it: the gap stays the list's row spacing.
        EXPECT_EQ(list->cardRect("c3").top(), list->cardRect("b2").bottom() + TorrentRowDelegate::rowSpacing);

        // A change that keeps every height moves no row.
        const QRectF lastCard = list->cardRect("c3");
        // Changes c3 in a value that does not affect its height. The rectangle is compared as a
        // whole, so a shift in position would show up as well as a change in size.
        next[2].uploadRate = 4096;
        list->setTasks(next);
        QTest::qWait(0);
        EXPECT_EQ(list->cardRect("c3"), lastCard);
        // And one that takes the bar away moves them back up.
        next[1].state = TorrentState::Seeding;
        list->setTasks(next);
        QTest::qWait(0);
        EXPECT_EQ(list->cardRect("b2").height(), before);
        EXPECT_EQ(list->cardRect("c3").top(), list->cardRect("b2").bottom() + TorrentRowDelegate::rowSpacing);

        // A new order resets the model.
        std::swap(next[0], next[2]);
        list->setTasks(next);
        EXPECT_EQ(reset.size(), 1);
        EXPECT_EQ(list->listModel().rowOf("c3"), 0);
    }

    TEST_F(TorrentListViewTest, RowsReadTheStoresCurrentRecordAfterEachPublication)
    {
        auto store = makeStore();
        TorrentTaskViewState a = viewState("a1", TorrentState::Seeding);
        // An override on a1 alone lets the checks tell a value read from the store's record from
        // an absent one. Without it each stored override would be empty and a row without a record
        // would look the same.
        a.stopSeedingRatioOverride = 1.5;
        TorrentTaskViewState c = viewState("c3", TorrentState::Seeding);
        auto list = makeList(*store, { a, viewState("b2", TorrentState::Seeding) });
        // c3 is shown before the store has it, and stays shown throughout.
        list->setTasks({ list->tasks()[0], list->tasks()[1], c });
        TorrentTaskViewState cWithOverride = c;
        cWithOverride.stopSeedingRatioOverride = 3.0;

        // The rounds build on the same shown rows. c3 starts without a record, gains one in the
        // second round and an override of 3.0 in the third, where a1 loses its record. The last
        // round leaves each shown row without a record.
        const struct {
            const char* what;
            TorrentTaskViewStates published;
        } publications[] = {
            { "first list", { a, viewState("b2", TorrentState::Seeding) } },
            { "c3 added", { a, viewState("b2", TorrentState::Seeding), c } },
            { "a1 removed, c3 overridden", { viewState("b2", TorrentState::Seeding), cWithOverride } },
            { "nothing left", {} },
        };
        for (const auto& publication : publications) {
            store->publishTasks(publication.published);
            for (const TorrentTaskViewState& shown : list->tasks()) {
                const auto record = store->findTask(TorrentTaskID(shown.id));
                // The shown task is the same object in each round, so a change in these facts can
                // come just from what the store now holds. A row without a record must report no
                // override, even where the shown task carries one, as a1 does with 1.5.
                const TorrentRowFacts facts = list->paintState(shown).facts;
                EXPECT_EQ(facts.storedTaskExists, record.has_value()) << publication.what << " " << shown.id.toStdString();
                EXPECT_EQ(facts.storedStopSeedingRatioOverride, record ? record->stopSeedingRatioOverride : std::nullopt)
                    << publication.what << " " << shown.id.toStdString();
            }
        }
    }

    // Records the regions a widget paints.
    class PaintRecorder : public QObject {
    public:
        QRegion painted;
        int paints = 0;

    protected:
        // Returning false passes each event on, so the watched widget still paints as usual. The
        // regions add up until a test clears them, which lets a wait succeed even when the
        // expected part arrives over several paint events.
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint) {
                painted += static_cast<QPaintEvent*>(event)->region();
                ++paints;
            }
            return false;
        }
    };

    TEST_F(TorrentListViewTest, ARowChangedInPlaceRepaintsWhereverPartOfItShows)
    {
        auto store = makeStore();
        TorrentTaskViewStates many;
        for (int i = 0; i < 200; ++i)
            many.append(viewState(rowID(i), TorrentState::Seeding));
        auto list = makeList(*store, many);
        // Row 100's card cut by the top edge; its neighbours around.
        QScrollBar* bar = list->verticalScrollBar();
        // cardRect is relative to the viewport, so adding its top to the bar's value brings the
        // card to the top edge, and 20 more hides its first 20 pixels. From value 0 with the card
        // at 7200, the bar goes to 7220 and the card's top to -20.
        bar->setValue(bar->value() + int(list->cardRect(rowID(100)).top()) + 20);
        QTest::qWait(0);
        QCoreApplication::processEvents();
        int lastShown = 100;
        // Advances while the next card still starts above the bottom edge, so the loop ends on the
        // last row of which some part of the card shows.
        while (list->cardRect(rowID(lastShown + 1)).top() < list->viewport()->height())
            ++lastShown;
        // At least row 102 must show, since it is the row used for the middle case. The upper
        // bound makes sure that the loop ended at a real row below the edge and did not run off
        // the end of the 200 tasks.
        ASSERT_GT(lastShown, 101);
        ASSERT_LT(lastShown, 199);

        const struct {
            const char* what;
            int row;
            bool repaints;
        } cases[] = {
            { "cut by the top edge", 100, true },
            { "in the middle", 102, true },
            { "cut by the bottom edge", lastShown, true },
            { "the row above the top one", 99, false },
            { "far below", 190, false },
        };
        PaintRecorder recorder;
        list->viewport()->installEventFilter(&recorder);
        for (const auto& c : cases) {
            // The recorder is cleared before each change so that paints from an earlier case
            // cannot satisfy or spoil this one.
            recorder.painted = {};
            recorder.paints = 0;
            TorrentTaskViewStates next = list->tasks();
            // An upload rate changes what the row shows but not its height, so the rows below stay
            // put and a paint can be put down to this row alone.
            next[c.row].uploadRate += 1000;
            list->setTasks(next);
            // Clipped to the viewport, because paint regions do not reach outside it. For a row
            // out of sight the result is empty and intersects nothing, which is why those cases
            // count paints instead.
            const QRect card = list->cardRect(rowID(c.row)).toAlignedRect() & list->viewport()->rect();
            if (c.repaints) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return recorder.painted.intersects(card); })) << c.what;
            } else {
                // An absent event cannot be waited for, so the test gives a paint 50 ms to turn
                // up. The count covers the whole viewport: a repaint of some other row would fail
                // the case too.
                QTest::qWait(50);
                EXPECT_EQ(recorder.paints, 0) << c.what;
            }
        }
    }

    TEST_F(TorrentListViewTest, TheSweepRepaintsTheCheckingRowsInSightOnly)
    {
        const struct {
            const char* what;
            int scrolledToRow;
            bool repaints;
        } cases[] = {
            { "checking row in sight", 140, true },
            { "checking row far below", 10, false },
        };
        for (const auto& c : cases) {
            // Each case builds its own store and list, so the scroll position and the sweep start
            // afresh.
            auto store = makeStore();
            TorrentTaskViewStates many;
            for (int i = 0; i < 200; ++i)
                many.append(viewState(rowID(i), i == 141 ? TorrentState::Checking : TorrentState::Seeding));
            auto list = makeList(*store, many);
            // The list still shows its first rows here, far above row 141, and the sweep runs all
            // the same. Running therefore depends on a checking row being in the list; the cases
            // below are about which pixels it repaints.
            ASSERT_TRUE(list->isSweepRunning()) << c.what;
            QScrollBar* bar = list->verticalScrollBar();
            // Puts the chosen row's card at the top edge. With row 140 there, the checking row 141
            // is the next one down; with row 10 there, it is more than a hundred rows below.
            bar->setValue(bar->value() + int(list->cardRect(rowID(c.scrolledToRow)).top()));
            QTest::qWait(0);
            QCoreApplication::processEvents();
            PaintRecorder recorder;
            list->viewport()->installEventFilter(&recorder);
            const QRect card = list->cardRect(rowID(141)).toAlignedRect() & list->viewport()->rect();
            if (c.repaints) {
                // No task changes and nothing scrolls after the recorder is installed, so the
                // paint awaited here has to come from the sweep.
                EXPECT_TRUE(QTest::qWaitFor([&] { return recorder.painted.intersects(card); })) << c.what;
            } else {
                QTest::qWait(100);
                EXPECT_EQ(recorder.paints, 0) << c.what;
            }
            list->viewport()->removeEventFilter(&recorder);
        }
    }

    TEST_F(TorrentListViewTest, ScrolledPixelsMatchAFreshPaintOverTheWindowColour)
    {
        auto store = makeStore();
        TorrentTaskViewStates many;
        for (int i = 0; i < 60; ++i)
            many.append(viewState(rowID(i), i % 3 ? TorrentState::Seeding : TorrentState::Downloading, 1000 * i));
        auto list = makeList(*store, many);
        // Two grabs of the same position are compared, so nothing may animate between them.
        list->setReduceMotion(true);
        // What the window shows: the backing store's pixels, not a fresh render.
        const auto shown = [&] {
            QCoreApplication::processEvents();
            // The grab is taken in window coordinates, so the viewport's corner is mapped to the
            // window first and just the viewport's area is cut out.
            const QPoint origin = list->viewport()->mapTo(list->window(), QPoint(0, 0));
            return list->windowHandle()->screen()->grabWindow(list->window()->winId(), origin.x(), origin.y(),
                list->viewport()->width(), list->viewport()->height()).toImage();
        };
        QScrollBar* bar = list->verticalScrollBar();
        // The steps move both ways and differ in size. Starting from 0 the bar goes to 72, 144,
        // 168, 120, 320, 248 and 320, so rows are uncovered at the top edge as well as at the
        // bottom.
        for (const int step : { 72, 72, 24, -48, 200, -72, 72 }) {
            bar->setValue(bar->value() + step);
            const QImage scrolled = shown();
            // repaint draws the whole viewport at once, so the second grab shows freshly painted
            // pixels. Equality means that what the scroll moved and what it painted anew fit
            // together.
            list->viewport()->repaint();
            EXPECT_EQ(scrolled, shown()) << "after a step of " << step;
        }
        // Below the last card, past its shadow, the list is the window's colour.
        bar->setValue(bar->maximum());
        const QImage end = shown();
        const QRectF last = list->cardRect(rowID(59));
        const QPoint below(int(last.center().x()), int(last.bottom()) + 70);
        // The sampled pixel lies 70 below the last card, so the image must reach that far; reading
        // a pixel outside it would give no valid colour.
        ASSERT_LT(below.y(), end.height());
        EXPECT_EQ(end.pixelColor(below).rgb(), list->window()->palette().color(QPalette::Window).rgb());
    }

    TEST_F(TorrentListViewTest, ToolTipsNameTheButtonUnderThePointer)
    {
        auto store = makeStore();
        auto list = makeList(*store, { viewState("a1", TorrentState::Downloading) });
        const TorrentTaskViewState& task = list->tasks()[0];
        TorrentRowPaintState state = list->paintState(task);
        // The hover flag and risk level are set on a copy of the paint state, so the delegate is
        // tested without moving the pointer. The same state must go to layout and to toolTipAt, or
        // the rectangles could differ from those the delegate looks up.
        state.hovered = true;
        state.facts.riskLevel = TorrentSecurityRiskLevel::Safe;
        const QRectF card = list->cardRect("a1");
        const TorrentRowLayout layout = list->rowDelegate().layout(card, task, state);
        const TorrentRowDelegate& delegate = list->rowDelegate();
        EXPECT_EQ(delegate.toolTipAt(card, task, state, layout.shareButton().center()), "Share");
        EXPECT_EQ(delegate.toolTipAt(card, task, state, layout.primaryButton().center()), "Pause");
        EXPECT_EQ(delegate.toolTipAt(card, task, state, layout.removeButton().center()), "Remove");
        EXPECT_EQ(delegate.toolTipAt(card, task, state, layout.riskTag().center()), "No threats found.");
        // The state tile is part of the row but has no text of its own, which shows that an empty
        // string is the answer for a place without a tooltip.
        EXPECT_EQ(delegate.toolTipAt(card, task, state, layout.stateTile().center()), "");
    }

    TEST_F(TorrentListViewTest, TheSweepRunsOnlyWhileACheckingRowShowsAndMotionIsAllowed)
    {
        auto store = makeStore();
        auto list = makeList(*store, { viewState("a1", TorrentState::Checking) });
        EXPECT_TRUE(list->isSweepRunning());
        EXPECT_TRUE(list->paintState(list->tasks()[0]).sweepPhase.has_value());
        list->setReduceMotion(true);
        EXPECT_FALSE(list->isSweepRunning());
        EXPECT_FALSE(list->paintState(list->tasks()[0]).sweepPhase.has_value());
        // Motion is allowed again before the checking task turns into a seeding one. The sweep's
        // stop at the end is then due to the missing checking row and not to the reduced motion.
        list->setReduceMotion(false);
        list->setTasks({ viewState("a1", TorrentState::Seeding) });
        EXPECT_FALSE(list->isSweepRunning());
    }

    TEST_F(TorrentListViewTest, OnlyRowsNearTheVisibleRangeExist)
    {
        auto store = makeStore();
        TorrentTaskViewStates many;
        for (int i = 0; i < 60; ++i)
            many.append(viewState(QStringLiteral("t%1").arg(i, 2, 10, QLatin1Char('0')), TorrentState::Seeding));
        auto list = makeList(*store, many);
        QTest::qWait(0);
        QCoreApplication::processEvents();
        // A copy of the ids at the top position, so the checks below keep referring to it while
        // the list is not yet scrolled.
        const QSet<QString> top = list->liveTaskIDs();
        EXPECT_TRUE(top.contains("t00"));
        EXPECT_FALSE(top.contains("t59"));
        // One screen below the visible rows still counts, far below does not.
        const int perScreen = list->viewport()->height() / int(list->cardRect("t00").height());
        EXPECT_TRUE(top.contains(QStringLiteral("t%1").arg(perScreen + 1, 2, 10, QLatin1Char('0'))));
        EXPECT_LT(top.size(), 60);

        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        EXPECT_TRUE(list->liveTaskIDs().contains("t59"));
        // Scrolling to the end must release the first rows as well as create the last ones;
        // otherwise the number of live rows would grow with the distance scrolled.
        EXPECT_FALSE(list->liveTaskIDs().contains("t00"));
    }

    TEST_F(TorrentListViewTest, AScrollRequestCentresItsRowAndANewTokenScrollsAgain)
    {
        auto store = makeStore();
        TorrentTaskViewStates many;
        for (int i = 0; i < 60; ++i)
            many.append(viewState(QStringLiteral("t%1").arg(i, 2, 10, QLatin1Char('0')), TorrentState::Paused));
        auto list = makeList(*store, many);
        // A weaker test than centred: the card's centre has to lie somewhere in the viewport. It
        // is used to show that the row is out of sight before each request.
        auto shown = [&](const QString& id) {
            QCoreApplication::processEvents();
            return list->viewport()->rect().contains(list->cardRect(id).center().toPoint());
        };
        ASSERT_FALSE(shown("t45"));
        list->setScrollRequest(TorrentListScrollRequest { TorrentTaskID("t45") });
        EXPECT_TRUE(QTest::qWaitFor([&] { return centred(*list, "t45"); }, 5000));

        // The user scrolls away; asking for the same task again scrolls back.
        list->verticalScrollBar()->setValue(0);
        ASSERT_FALSE(shown("t45"));
        // The same task id in a newly built request. It has to count as a new request although its
        // target is unchanged, or the list would stay at the top.
        list->setScrollRequest(TorrentListScrollRequest { TorrentTaskID("t45") });
        EXPECT_TRUE(QTest::qWaitFor([&] { return centred(*list, "t45"); }, 5000));
    }

    TEST_F(TorrentListViewTest, ClicksWithModifiersEditTheSelectionThroughTheWindow)
    {
        auto store = makeStore();
        TorrentTaskViewStates tasks;
        for (int i = 0; i < 6; ++i)
            tasks.append(viewState(rowID(i), i == 4 ? TorrentState::Checking : TorrentState::Paused));
        auto list = makeList(*store, tasks);
        list->resize(720, 900); // every row in view
        QTest::qWait(0);
        QCoreApplication::processEvents();
        struct Step {
            const char* what;
            int row; // -1: the space below the rows
            Qt::KeyboardModifiers modifiers;
            QSet<QString> selected;
            std::optional<QString> anchor;
            std::optional<QString> focused;
        };
        // Each step starts from the selection the previous one left, so the order matters.
        // Removing t001 leaves the anchor at t003; shift-click on row 5 then spans 3 to 5 without
        // the checking row 4, and shift+ctrl-click on row 0 adds 0 to 3 while t005 stays.
        const Step steps[] = {
            { "click", 1, {}, { "t001" }, "t001", std::nullopt },
            { "ctrl-click adds", 3, Qt::ControlModifier, { "t001", "t003" }, "t003", std::nullopt },
            { "ctrl-click removes", 1, Qt::ControlModifier, { "t003" }, "t003", std::nullopt },
            { "shift-click skips the checking row", 5, Qt::ShiftModifier, { "t003", "t005" }, "t003", std::nullopt },
            { "shift+ctrl-click adds a range", 0, Qt::ShiftModifier | Qt::ControlModifier,
                { "t000", "t001", "t002", "t003", "t005" }, "t003", std::nullopt },
            { "click on a member collapses to it", 2, {}, { "t002" }, "t002", std::nullopt },
            { "click on a checking row focuses it", 4, {}, {}, std::nullopt, "t004" },
            { "ctrl-click on the background keeps it", -1, Qt::ControlModifier, {}, std::nullopt, "t004" },
            { "click on the background clears", -1, {}, {}, std::nullopt, std::nullopt },
        };
        int taps = 0;
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            // A row of -1 maps to a point 4 pixels above the viewport's bottom edge, which the
            // enlarged list leaves free of cards.
            const QPoint at
                = step.row >= 0 ? cardPoint(*list, rowID(step.row)) : QPoint(40, list->viewport()->height() - 4);
            click(*list, at, Qt::LeftButton, step.modifiers);
            EXPECT_EQ(list->selection().selectedIDs, step.selected);
            EXPECT_EQ(list->selection().anchorID, step.anchor);
            EXPECT_EQ(list->selection().focusedNonBulkID, step.focused);
            // Each step is one press and must add exactly one tap, whichever modifiers are held
            // and whether it hits a card or the background.
            EXPECT_EQ(backgroundTaps, ++taps);
            // Let the next click be a click of its own, not the second of a double-click.
            QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 20);
        }
        // The painted rows follow the selection the window handed back.
        list->setSelection(TorrentMultiSelectionState { { "t000", "t001" }, "t000", std::nullopt });
        EXPECT_TRUE(list->paintState(list->tasks()[1]).selected);
        EXPECT_TRUE(list->paintState(list->tasks()[1]).multiSelectMode);
        EXPECT_FALSE(list->paintState(list->tasks()[2]).selected);
    }

    TEST_F(TorrentListViewTest, APressOnARowButtonActsOnItOnly)
    {
        auto store = makeStore();
        auto list = makeList(*store, { viewState("a1", TorrentState::Paused), viewState("b2", TorrentState::Paused) });
        // The selection sits on the other row, so a button press that wrongly selected its own row
        // would replace b2 and be noticed.
        list->setSelection(TorrentMultiSelectionState { { "b2" }, "b2", std::nullopt });
        const QRectF card = list->cardRect("a1");
        // The buttons can be hit just on the hovered row, so the pointer has to reach the card
        // before the layout and the click.
        QTest::mouseMove(list->windowHandle(), inWindow(*list, centre(card)));
        const TorrentTaskViewState task = list->tasks()[0];
        const auto layout = list->rowDelegate().layout(card, task, list->paintState(task));
        ASSERT_EQ(list->elementAt(centre(layout.primaryButton())), TorrentRowElement::PrimaryButton);
        QSignalSpy activated(list.get(), &TorrentListView::rowElementActivated);
        click(*list, centre(layout.primaryButton()));
        // One activation with no edit and no tap shows that the press stopped at the button, and
        // did not also count as a press on the card beneath it.
        EXPECT_EQ(activated.size(), 1);
        EXPECT_TRUE(edits.isEmpty());
        EXPECT_EQ(backgroundTaps, 0);
        EXPECT_EQ(list->selection().selectedIDs, QSet<QString> { "b2" });
    }

    // A second press within the double-click interval reaches the list as
    // Qt's double-click event, not as a press: on a row's control it acts
    // like the first (through the window, so Qt's double-click synthesis runs).
    TEST_F(TorrentListViewTest, EveryPressOnARowButtonActsEvenWithinTheDoubleClickInterval)
    {
        auto store = makeStore();
        auto list = makeList(*store, { viewState("a1", TorrentState::Paused), viewState("b2", TorrentState::Paused) });
        int shares = 0;
        TorrentRowEnvironment environment;
        // Stands in for the share presentation and counts its calls. Returning true matters to the
        // caller's signature; the test itself relies on the count.
        environment.presentShare = [&shares](const TorrentTaskID&) {
            ++shares;
            return true;
        };
        list->setRowEnvironment(environment);
        list->setSelection(TorrentMultiSelectionState { { "b2" }, "b2", std::nullopt });
        const QRectF card = list->cardRect("a1");
        QTest::mouseMove(list->windowHandle(), inWindow(*list, centre(card)));
        const TorrentTaskViewState task = list->tasks()[0];
        const auto layout = list->rowDelegate().layout(card, task, list->paintState(task));
        QSignalSpy activated(list.get(), &TorrentListView::rowElementActivated);
        for (const auto& [control, element] : { std::pair { layout.shareButton(), TorrentRowElement::ShareButton },
                 std::pair { layout.primaryButton(), TorrentRowElement::PrimaryButton } }) {
            SCOPED_TRACE(int(element));
            ASSERT_EQ(list->elementAt(centre(control)), element);
            // Both controls share one spy, so it is emptied before each of them and the count of 2
            // belongs to the current control.
            activated.clear();
            QTest::mouseDClick(list->windowHandle(), Qt::LeftButton, {}, inWindow(*list, centre(control)));
            ASSERT_EQ(activated.size(), 2);
            for (const QList<QVariant>& press : activated) {
                EXPECT_EQ(press.at(0).toString(), "a1");
                EXPECT_EQ(press.at(1).value<TorrentRowElement>(), element);
            }
        }
        // Two presses on the share button give two calls; the two presses on the primary button
        // must not add to them.
        EXPECT_EQ(shares, 2);
        // Neither press reached the selection: no edit, no tap, no reveal.
        EXPECT_TRUE(edits.isEmpty());
        EXPECT_EQ(backgroundTaps, 0);
        EXPECT_EQ(list->selection().selectedIDs, QSet<QString> { "b2" });
    }

    TEST_F(TorrentListViewTest, ARightPressKeepsAMultiSelectionItHitsAndSelectsAloneOutsideIt)
    {
        auto store = makeStore();
        auto list = makeList(*store,
            { viewState("a1", TorrentState::Paused), viewState("b2", TorrentState::Paused),
                viewState("c3", TorrentState::Paused), viewState("d4", TorrentState::Checking) });
        const TorrentMultiSelectionState two { { "a1", "b2" }, "a1", std::nullopt };
        list->setSelection(two);
        struct Step {
            const char* what;
            QString id; // empty: the gap between the first two cards
            TorrentMultiSelectionState after;
            bool menu;
        };
        // The steps run in order on one list. Right-clicking b2 keeps both selected tasks, c3 then
        // replaces them, and d4 becomes the focused row without a menu. The gap comes last and
        // leaves d4 focused: unlike a plain left press, a right press on the background clears
        // nothing.
        const Step steps[] = {
            { "inside the selection", "b2", two, true },
            { "outside it", "c3", { { "c3" }, "c3", std::nullopt }, true },
            { "a checking row", "d4", { {}, std::nullopt, "d4" }, false },
            { "the gap", QString(), { {}, std::nullopt, "d4" }, false },
        };
        int taps = 0;
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            const QRectF first = list->cardRect("a1");
            const QRectF second = list->cardRect("b2");
            const QPoint at = step.id.isEmpty()
                ? QPoint(int(first.center().x()), int((first.bottom() + second.top()) / 2))
                : cardPoint(*list, step.id);
            click(*list, at, Qt::RightButton);
            QCoreApplication::processEvents();
            EXPECT_EQ(list->selection(), step.after);
            EXPECT_EQ(backgroundTaps, ++taps);
            EXPECT_EQ(QApplication::activePopupWidget() != nullptr, step.menu);
            // Closed within each step, so that neither the next click nor the next popup check
            // meets the menu of this one.
            closeMenu();
        }
        // The scroll bar offers no menu of its own and leaves the selection alone.
        EXPECT_EQ(list->verticalScrollBar()->contextMenuPolicy(), Qt::NoContextMenu);
    }

    TEST_F(TorrentListViewTest, SelectingATaskAloneMakesItTheWholeSelectionOrTheFocusedRow)
    {
        auto store = makeStore();
        auto list
            = makeList(*store, { viewState("a1", TorrentState::Paused), viewState("b2", TorrentState::Checking) });
        struct Case {
            QString id;
            TorrentMultiSelectionState after;
        };
        // The order gives each case something to show: b2 sets the focused row, a1 replaces it
        // with a one-task selection, and the unknown id must leave a1 selected, with a1 still the
        // last reported edit.
        const Case cases[] = {
            { "b2", { {}, std::nullopt, "b2" } }, { "a1", { { "a1" }, "a1", std::nullopt } },
            { "gone", { { "a1" }, "a1", std::nullopt } }, // not shown: nothing changes
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id.toStdString());
            list->selectTaskAlone(c.id);
            EXPECT_EQ(list->selection(), c.after);
            ASSERT_FALSE(edits.isEmpty());
            EXPECT_EQ(edits.last(), c.after);
        }
    }

    TEST_F(TorrentListViewTest, AMarqueeOver300RowsAutoScrollsToTheEndSkippingCheckingRows)
    {
        auto store = makeStore();
        TorrentTaskViewStates tasks;
        // Rows 7, 17 and so on up to 297 are checking, 30 in all, so the marquee meets them
        // throughout its way down.
        for (int i = 0; i < 300; ++i)
            tasks.append(viewState(rowID(i), i % 10 == 7 ? TorrentState::Checking : TorrentState::Seeding));
        auto list = makeList(*store, tasks);
        QWindow* window = list->windowHandle();
        const QPoint start = cardPoint(*list, rowID(1));
        QTest::mouseMove(window, inWindow(*list, start));
        ASSERT_EQ(list->hoveredTaskID(), std::optional<QString>(rowID(1)));

        QTest::mousePress(window, Qt::LeftButton, {}, inWindow(*list, start));
        // A move of 4 pixels from the press is still a click in the making, and the fifth pixel
        // turns it into a marquee. The two moves pin down both sides of that threshold.
        QTest::mouseMove(window, inWindow(*list, start + QPoint(0, 4)));
        EXPECT_FALSE(list->selectionDriver().gesture().isMarqueeActive());
        QTest::mouseMove(window, inWindow(*list, start + QPoint(0, 5)));
        ASSERT_TRUE(list->selectionDriver().gesture().isMarqueeActive());
        EXPECT_FALSE(list->hoveredTaskID()); // no hover under a marquee

        // 40 px below the list: the marquee scrolls the list to its end.
        const QPoint below(300, list->viewport()->height() + 40);
        QTest::mouseMove(window, inWindow(*list, below));
        ASSERT_TRUE(list->selectionDriver().isAutoScrolling());
        QScrollBar* bar = list->verticalScrollBar();
        // The pointer stays where it is from here on, so the scrolling is driven by the
        // auto-scroll alone. The long limit leaves time for 300 rows.
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == bar->maximum(); }, 60000));
        // The marquee must still exist at the end of the scroll, because the release below is what
        // should end it.
        ASSERT_TRUE(list->selectionDriver().viewportMarqueeRect());
        EXPECT_FALSE(list->hoveredTaskID());

        QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(*list, below));
        EXPECT_FALSE(list->selectionDriver().isAutoScrolling());
        EXPECT_FALSE(list->selectionDriver().viewportMarqueeRect());
        QSet<QString> expected;
        // Counting starts at 1 because the press was on row 1, so row 0 lies above the marquee. Of
        // the rows 1 to 299, the 30 checking ones drop out and 269 remain, most of them far
        // outside the viewport when the drag ends.
        for (int i = 1; i < 300; ++i)
            if (i % 10 != 7)
                expected.insert(rowID(i));
        EXPECT_EQ(list->selection().selectedIDs, expected);
        ASSERT_FALSE(edits.isEmpty());
        EXPECT_EQ(edits.last().selectedIDs, expected);
    }

    // The list's base destructors hide its viewport and move the focus: the
    // selection driver watching the viewport and the window must be gone by
    // then, or it calls into a half-destroyed list.
    TEST_F(TorrentListViewTest, AListDestroyedMidMarqueeLeavesNothingWatchingIt)
    {
        auto store = makeStore();
        TorrentTaskViewStates tasks;
        for (int i = 0; i < 40; ++i)
            tasks.append(viewState(rowID(i), TorrentState::Seeding));
        auto list = makeList(*store, tasks);
        // With the focus in the list, its destruction has a focus to move, which is one of the two
        // events the driver must no longer be there to see.
        list->setFocus();
        QWindow* window = list->windowHandle();
        const QPoint start = cardPoint(*list, rowID(1));
        QTest::mousePress(window, Qt::LeftButton, {}, inWindow(*list, start));
        QTest::mouseMove(window, inWindow(*list, start + QPoint(0, 5)));
        QTest::mouseMove(window, inWindow(*list, QPoint(300, list->viewport()->height() + 40)));
        // The list has to be destroyed while the button is held and the timer runs; without this
        // check the test could pass on a gesture that never began.
        ASSERT_TRUE(list->selectionDriver().isAutoScrolling());
        const qsizetype editsBefore = edits.size();

        list.reset();
        // The auto-scroll timer went with the driver.
        QTest::qWait(3 * TorrentListSelectionGesture::autoScrollTickMs);
        EXPECT_EQ(edits.size(), editsBefore);

        // The button goes up elsewhere, so that later tests start with none held.
        QWidget elsewhere;
        elsewhere.show();
        QTest::mouseRelease(elsewhere.windowHandle(), Qt::LeftButton);
    }

    TEST_F(TorrentListViewTest, AScrollRequestWaitsForItsTaskAndIsHonouredOnce)
    {
        auto store = makeStore();
        TorrentTaskViewStates many;
        for (int i = 0; i < 60; ++i)
            many.append(viewState(rowID(i), TorrentState::Paused));
        TorrentTaskViewStates withoutIt = many;
        // Index and id agree in this list, so this removes "t045", the task the request asks for.
        // The rows after it move up by one until the full list is set.
        withoutIt.removeAt(45);
        auto list = makeList(*store, withoutIt);
        QScrollBar* bar = list->verticalScrollBar();

        // Filtered out: nothing moves until the task is shown.
        list->setScrollRequest(TorrentListScrollRequest { TorrentTaskID(rowID(45)) });
        QTest::qWait(400);
        EXPECT_EQ(bar->value(), 0);
        // The request was made before its task was shown and is not repeated here, so the list
        // must have kept it and acted on it once the row arrived.
        list->setTasks(many);
        EXPECT_TRUE(QTest::qWaitFor([&] { return centred(*list, rowID(45)); }, 5000));

        // Honoured once: later adds and removals leave the user's scrolling alone.
        bar->setValue(0);
        TorrentTaskViewStates more = many;
        // Adding row 60 and taking it away again makes two changes of the shown tasks. A request
        // still held after its scroll would act on one of them and move the bar away from 0.
        more.append(viewState(rowID(60), TorrentState::Paused));
        list->setTasks(more);
        list->setTasks(many);
        QTest::qWait(400);
        EXPECT_EQ(bar->value(), 0);
    }

    // A downloading task in the engine (no peer has it): the row's middle
    // button pauses the libtorrent torrent, after which it offers "Start".
    TEST_F(TorrentListViewTest, ThePrimaryButtonPausesTheTaskInTheEngine)
    {
        const MadeTorrent made
            = makeTorrent({ .name = "seeded", .files = { { "a.bin", 120'000 } }, .layout = TorrentLayout::v1 });
        const QString save = savePath("seeded");
        const TorrentTaskID id(QString::fromStdString(made.nativeId));
        // The task is written to the repository before the store is made, so it reaches the list
        // by way of the session's start and the engine, not by being published directly as in the
        // other tests.
        TorrentTaskRecord record = recordFor(id, "seeded", save);
        record.source = TorrentTaskSource::torrentFile(QString::fromStdString(made.torrentFile.string()));
        TorrentTaskControlState control;
        control.id = id;
        ASSERT_TRUE(repository.upsert(record, control).ok());

        auto store = makeStore();
        store->initializeSession();
        ASSERT_TRUE(waitUntil(
            [&] {
                // A refresh is asked for just when none is running and startup is over, so the
                // polling does not pile up ticks. findTask gives nothing until the task has
                // arrived, hence the test on task before its state.
                if (!store->isRefreshRunning() && !store->isStartingUp())
                    store->handleRefreshTimerTick();
                const auto task = store->findTask(id);
                return task && task->state == TorrentState::Downloading;
            },
            std::chrono::seconds(30)));

        auto list = makeList(*store, store->tasks());
        // Feeds each later refresh into the list, which the check of the button's title at the end
        // depends on. The list is the connection's context, so Qt drops the connection when the
        // list goes and the lambda cannot run after that.
        QObject::connect(store.get(), &TorrentStore::tasksChanged, list.get(), [&] { list->setTasks(store->tasks()); });
        const QRectF card = list->cardRect(id.rawValue);
        QTest::mouseMove(list->viewport(), centre(card));
        // A copy, because setTasks may replace the list's tasks whenever a refresh comes in.
        const TorrentTaskViewState task = list->tasks()[0];
        const auto layout = list->rowDelegate().layout(card, task, list->paintState(task));
        ASSERT_EQ(list->elementAt(centre(layout.primaryButton())), TorrentRowElement::PrimaryButton);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre(layout.primaryButton()));
        ASSERT_TRUE(waitUntil(
            [&] {
                // The pause becomes visible in the store through a refresh, so the wait has to
                // keep asking for one until the state changes.
                if (!store->isRefreshRunning())
                    store->handleRefreshTimerTick();
                const auto now = store->findTask(id);
                return now && now->state == TorrentState::Paused;
            },
            std::chrono::seconds(30)));
        EXPECT_EQ(TorrentRowPresentation::primaryAction(list->tasks()[0]).title, "Start");
        // The store and the list have already reported the pause; asking the engine directly shows
        // that the torrent itself was paused and not just the displayed state.
        const std::optional<TorrentEngineStatus> status = runToEnd(engine.status(id));
        ASSERT_TRUE(status);
        EXPECT_TRUE(status->isPaused);
    }

} // namespace
} // namespace vx::test
