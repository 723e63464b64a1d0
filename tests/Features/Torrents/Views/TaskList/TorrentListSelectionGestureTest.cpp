/*
 * Drives a selection gesture with presses, moves, releases, scroll offsets and clock values made
 * up by the tests, then checks the resulting selection and the requests the gesture returns.
 * Harness stands in for the list: its callbacks give the gesture card frames, scroll metrics and
 * time, so no widget or real clock is involved. The selection belongs to the test and is passed
 * into press, move, release, contentMoved and contextPress, which edit it in place. Two tables
 * cover pointer scripts and right presses, while separate tests cover marquee geometry, item
 * refreshes, cancelling and auto-scroll. Auto-scroll tests must apply each returned tick to the
 * offset themselves and, where swept rows matter, call contentMoved afterwards.
 */
#include "Features/Torrents/Views/TaskList/TorrentListSelectionGesture.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <ostream>
#include <variant>
#include <vector>

using namespace vx;

namespace {

// Cards 80 high, 16 apart, padded 16 at the sides and 12 at the top, 92 below
// the last one: the list's own layout, computed instead of measured.
constexpr qreal cardHeight = 80;
// Card height plus the gap of 16. Row 0 covers y 12 to 92 and row 1 covers 108 to 188, so fixed
// points such as y = 100 in the tests depend on this value.
constexpr qreal cardPitch = 96;
constexpr qreal viewportWidth = 600;

// Gives frames in content coordinates, which scrolling does not change. Callers that need viewport
// coordinates subtract the offset, as rowPoint does.
QRectF cardFrame(qsizetype index)
{
    return QRectF(16, 12 + cardPitch * index, viewportWidth - 32, cardHeight);
}

// A list of `count` rows "t0"… on a viewport of the given height, with a clock
// and a scroll offset the test moves by hand.
class Harness {
public:
    // Row 5 is checking unless a test says otherwise, so it cannot take part in bulk selection.
    // The callbacks below capture this, so a Harness must stay where it was built: in a copy they
    // would still read the first object's clock and offset.
    explicit Harness(int count = 8, qreal viewportHeight = 800, QSet<int> checkingRows = { 5 })
        : viewportHeight_(viewportHeight)
        , gesture_(TorrentListSelectionGesture::Environment {
              [](qsizetype index) { return cardFrame(index); },
              [this] { return metrics(); },
              [this] { return nowMs; },
              400,
          })
    {
        for (int i = 0; i < count; ++i)
            items_.append(TorrentSelectionItem { id(i), !checkingRows.contains(i) });
        // The gesture has no rows until this call, so it must follow the loop that fills items_.
        gesture_.setItems(items_);
    }

    // Rows and IDs share one number, which lets a test turn a row index into the ID it expects.
    static QString id(int row) { return QStringLiteral("t%1").arg(row); }

    TorrentListScrollMetrics metrics() const
    {
        TorrentListScrollMetrics m;
        m.offset = QPointF(0, offsetY);
        m.viewportSize = QSizeF(viewportWidth, viewportHeight_);
        // The pitch counts a gap after every card, so the last 16 is taken off before the 92 at
        // the bottom is added. Eight rows give 12 + 768 - 16 + 92 = 856.
        m.contentSize = QSizeF(viewportWidth, 12 + cardPitch * items_.size() - 16 + 92);
        // Zero when the content fits the viewport. With 856 of content in a viewport of 800 the
        // list can scroll by 56.
        m.maximumOffsetY = std::max(0, int(m.contentSize.height() - viewportHeight_));
        return m;
    }

    // The middle of a row's card, in viewport coordinates.
    QPointF rowPoint(int row) const { return cardFrame(row).center() - QPointF(0, offsetY); }

    TorrentListSelectionGesture& gesture() { return gesture_; }
    // Mutable, so a test can edit a row. Pass the list to setItems again after an edit, as
    // RemoveRow does.
    TorrentSelectionItems& items() { return items_; }

    // Milliseconds, read through the callback whenever the gesture asks for the time, so a change
    // here counts from its next query.
    std::int64_t nowMs = 100000;
    // Changing this moves rowPoint and the metrics at once, but nothing tells the gesture. A test
    // that scrolls during a marquee calls contentMoved to have the swept rows worked out again.
    int offsetY = 0;

private:
    qreal viewportHeight_;
    TorrentSelectionItems items_;
    // Declared last so that the clock, offset and items its callbacks read are constructed before
    // it and destroyed after it.
    TorrentListSelectionGesture gesture_;
};

// QSet has no fixed iteration order, so the IDs are sorted before they are compared with a list.
// The order is by text, which matches row order for t0 to t7 but would put t10 before t2.
QStringList sortedIDs(const QSet<QString>& ids)
{
    QStringList list(ids.begin(), ids.end());
    list.sort();
    return list;
}

// Builds both starting and expected states. The anchor need not be among the IDs, which some cases
// use on purpose, and leaving it out means the state has no anchor at all.
TorrentMultiSelectionState selectionOf(
    QStringList ids, std::optional<QString> anchor = std::nullopt, std::optional<QString> focused = std::nullopt)
{
    TorrentMultiSelectionState s;
    s.selectedIDs = QSet<QString>(ids.begin(), ids.end());
    s.anchorID = std::move(anchor);
    s.focusedNonBulkID = std::move(focused);
    return s;
}

// --- gesture scripts -------------------------------------------------------

// Where a pointer step happens: a row's middle (plus an offset) or a fixed
// viewport point (the background).
struct At {
    // A value of 0 or more wins over point. With -1 the step uses point, and in both cases nudge
    // is added.
    int row = -1;
    QPointF point;
    QPointF nudge;
};
At row(int r, QPointF nudge = {})
{
    return At { r, {}, nudge };
}
At gap()
{
    // Card 0 ends at y 92 and card 1 starts at 108, so y 100 hits neither.
    return At { -1, QPointF(300, 100), {} };
} // between the first two cards
At below()
{
    // With eight rows the last card ends at 12 + 96 × 7 + 80 = 764, so 790 is below it and still
    // inside the viewport of 800.
    return At { -1, QPointF(300, 790), {} };
} // under the last card
At point(qreal x, qreal y)
{
    return At { -1, QPointF(x, y), {} };
}

// Leaves the button down until a Release or Cancel step. A script may end there to check what the
// press alone has done.
struct Press {
    At at;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    int clickCount = 1;
};
struct Move {
    At at;
};
struct Release {
    At at;
};
// Press and release in place, `clickCount` as Qt reports the press.
struct Click {
    At at;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    int clickCount = 1;
};
struct Wait {
    // Added to the 10 ms that runScript adds for every step, this one included.
    int ms;
};
struct Cancel { };
// Stands for code outside the gesture clearing the selection between two clicks.
struct EmptiedElsewhere { };
struct RemoveRow {
    int row;
};
using Step = std::variant<Press, Move, Release, Click, Wait, Cancel, EmptiedElsewhere, RemoveRow>;

// One table row: a starting selection, the steps to play and the state expected at the end. The
// omitted trailing fields are still checked: no anchor, no focused item and no reveals are then
// expected. The name becomes part of the test's name, so it must be unique and use only letters,
// digits and underscores.
struct Script {
    const char* name;
    TorrentMultiSelectionState before;
    std::vector<Step> steps;
    // Written in sorted order, because it is compared with the output of sortedIDs.
    QStringList selected;
    std::optional<QString> anchor = std::nullopt;
    std::optional<QString> focused = std::nullopt;
    // Compared in order and with repeats, so two double-clicks on one row need its ID twice.
    QStringList reveals = {};
};

// Failures name the case rather than dumping its bytes.
void PrintTo(const Script& script, std::ostream* os)
{
    *os << script.name;
}

constexpr auto ctrl = Qt::KeyboardModifiers(Qt::ControlModifier);
constexpr auto shift = Qt::KeyboardModifiers(Qt::ShiftModifier);
constexpr auto shiftCtrl = Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier);

struct ScriptRun {
    TorrentMultiSelectionState selection;
    QStringList reveals;
    int backgroundTaps = 0;
};

// Plays a script on a fresh Harness, so no press, click memory or scroll offset passes from one
// case to the next. The selection starts as a copy of the script's and is handed to every press,
// move and release, as a real owner would do.
ScriptRun runScript(const Script& script)
{
    Harness h;
    ScriptRun run { script.before, {}, 0 };
    // Resolves a position when its step runs, from the card's frame and the current offset.
    const auto where = [&](const At& at) { return (at.row >= 0 ? h.rowPoint(at.row) : at.point) + at.nudge; };
    // Collects what each call asks for. A reveal is only recorded here, so a case can tell how
    // often and for which row it was requested.
    const auto note = [&](const TorrentListGestureRequests& r) {
        if (r.reveal)
            run.reveals.append(*r.reveal);
        run.backgroundTaps += r.backgroundTap ? 1 : 0;
    };
    QPointF last;
    for (const Step& step : script.steps) {
        // Time moves before each step, and a Click takes 60 ms more between press and release. For
        // two Clicks in a row the second press comes 70 ms after the first press and 10 ms after
        // the release.
        h.nowMs += 10;
        if (const auto* p = std::get_if<Press>(&step)) {
            last = where(p->at);
            note(h.gesture().press({ last, p->modifiers, Qt::LeftButton, p->clickCount }, run.selection));
        } else if (const auto* m = std::get_if<Move>(&step)) {
            last = where(m->at);
            note(h.gesture().move(last, Qt::LeftButton, run.selection));
        } else if (const auto* r = std::get_if<Release>(&step)) {
            last = where(r->at);
            note(h.gesture().release(last, run.selection));
        } else if (const auto* c = std::get_if<Click>(&step)) {
            last = where(c->at);
            note(h.gesture().press({ last, c->modifiers, Qt::LeftButton, c->clickCount }, run.selection));
            // Keeps press and release apart in time, as in a real click.
            h.nowMs += 60;
            note(h.gesture().release(last, run.selection));
        } else if (const auto* w = std::get_if<Wait>(&step)) {
            h.nowMs += w->ms;
        } else if (std::holds_alternative<Cancel>(step)) {
            note(h.gesture().cancel());
        } else if (std::holds_alternative<EmptiedElsewhere>(step)) {
            run.selection = {};
            // The gesture does not own the selection, so clearing it is not enough: this call is
            // what lets it forget a remembered first click. Without it the next click could still
            // pair up and reveal the row.
            h.gesture().selectionDidChange(run.selection);
        } else if (const auto* rr = std::get_if<RemoveRow>(&step)) {
            // The row stays where it was on screen; only its task is gone.
            h.items()[rr->row].id = QStringLiteral("gone");
            // Hands over a list of the same length, so the other rows keep their index and frame.
            // The release then lands on a card whose ID is no longer the pressed one.
            h.gesture().setItems(h.items());
        }
    }
    return run;
}

// The same IDs as Harness::id gives for its eight default rows. They are defined above the tables
// that use them, since objects in one file are initialised in order of definition.
const QString t0 = "t0", t1 = "t1", t2 = "t2", t3 = "t3", t4 = "t4", t5 = "t5", t6 = "t6", t7 = "t7";

// The cases fix the selection rules, so a change in the gesture that breaks one changes what users
// see. Shift ranges run from the anchor even if it is not selected: with t0 and t7 selected and t1
// as anchor, Shift-clicking row 3 leaves t1, t2 and t3. A Ctrl marquee toggles against the
// selection at the press: from t1 and t3, sweeping rows 2 to 4 adds t2 and t4, drops t3 and gives
// t1, t2, t4.
const std::vector<Script>& scripts()
{
    // Limits are tested from both sides. A move of 3 across and 4 down is 5 px in a straight line
    // and starts a marquee, while 4 px straight down remains a click. A second click 6 px away
    // pairs by itself, but at 7 px it needs a click count of 2. After Wait 400 the second press
    // comes 480 ms after the first press and 420 ms after the release, past the 400 ms given to
    // the gesture by either measure, so even a click count of 2 does not pair.
    static const std::vector<Script> all = {
        // Plain clicks
        { "clickSelectsTheRowAlone", selectionOf({ t0, t2 }, t0), { Click { row(1) } }, { t1 }, t1 },
        { "slowSecondClickChangesNothing", {}, { Click { row(1) }, Wait { 500 }, Click { row(1) } }, { t1 }, t1 },
        { "pressOnMultiSelectionMemberKeepsItWhileDown", selectionOf({ t1, t2, t3 }, t1), { Press { row(2) } },
            { t1, t2, t3 }, t1 },
        { "releaseOnMultiSelectionMemberCollapsesToIt", selectionOf({ t1, t2, t3 }, t1),
            { Press { row(2) }, Release { row(2) } }, { t2 }, t2 },
        { "checkingRowBecomesTheFocusedItem", selectionOf({ t1, t2 }, t1), { Click { row(5) } }, {}, std::nullopt, t5 },
        { "plainClickOnFocusedCheckingRowKeepsIt", selectionOf({}, std::nullopt, t5), { Click { row(5) } }, {},
            std::nullopt, t5 },
        { "rowThatLeftTheListBeforeReleaseIsBackground", selectionOf({ t1, t2, t3 }, t1),
            { Press { row(2) }, RemoveRow { 2 }, Release { row(2) } }, { t1, t2, t3 }, t1 },

        // Ctrl (the toggle key)
        { "ctrlClickAddsAndAnchors", selectionOf({ t1 }, t1), { Click { row(3), ctrl } }, { t1, t3 }, t3 },
        { "ctrlClickOnAnchorRemovesItAndMovesTheAnchor", selectionOf({ t1, t3, t4 }, t3), { Click { row(3), ctrl } },
            { t1, t4 }, t1 },
        { "ctrlClickOnLastSelectedEmptiesTheSelection", selectionOf({ t3 }, t3), { Click { row(3), ctrl } }, {},
            std::nullopt },
        { "ctrlClickOnFocusedCheckingRowClearsAll", selectionOf({}, std::nullopt, t5), { Click { row(5), ctrl } }, {},
            std::nullopt },
        { "ctrlClickOnOtherCheckingRowChangesNothing", selectionOf({ t1 }, t1), { Click { row(5), ctrl } }, { t1 },
            t1 },
        { "ctrlDoubleClickTogglesTwiceAndNeverReveals", selectionOf({ t1 }, t1),
            { Click { row(2), ctrl }, Click { row(2), ctrl, 2 } }, { t1 }, t1 },

        // Shift ranges, applied at the release
        { "shiftClickSelectsTheRangeOnly", selectionOf({ t0, t7 }, t1), { Click { row(3), shift } }, { t1, t2, t3 },
            t1 },
        { "shiftClickUpwardsSkipsCheckingRows", selectionOf({ t7 }, t7), { Click { row(4), shift } }, { t4, t6, t7 },
            t7 },
        { "shiftCtrlClickAddsTheRange", selectionOf({ t0, t7 }, t6), { Click { row(3), shiftCtrl } },
            { t0, t3, t4, t6, t7 }, t6 },
        { "shiftPressLeavesSelectionUntilRelease", selectionOf({ t0 }, t0), { Press { row(3), shift } }, { t0 }, t0 },
        { "shiftClickOnCheckingRowChangesNothing", selectionOf({ t1 }, t1), { Click { row(5), shift } }, { t1 }, t1 },
        { "shiftClickWithNothingSelectedSelectsTheRow", {}, { Click { row(4), shift } }, { t4 }, t4 },
        { "shiftClickWithoutAnchorStartsAtFirstSelected", selectionOf({ t2, t6 }), { Click { row(0), shift } },
            { t0, t1, t2 }, t2 },

        // Background
        { "plainBackgroundPressClearsAtOnce", selectionOf({ t1, t2 }, t1), { Press { gap() } }, {}, std::nullopt },
        { "backgroundBelowTheLastRowClearsFocusToo", selectionOf({}, std::nullopt, t5), { Click { below() } }, {},
            std::nullopt },
        { "ctrlBackgroundPressKeepsTheSelection", selectionOf({ t1, t2 }, t1), { Click { gap(), ctrl } }, { t1, t2 },
            t1 },
        { "shiftBackgroundPressKeepsTheSelection", selectionOf({ t1, t2 }, t1), { Click { gap(), shift } }, { t1, t2 },
            t1 },

        // Marquee
        { "fourPixelsStayAClick", selectionOf({ t1, t2, t3 }, t1),
            { Press { row(2) }, Move { row(2, { 0, 4 }) }, Release { row(2, { 0, 4 }) } }, { t2 }, t2 },
        { "fivePixelsStartAMarqueeThatReplaces", selectionOf({ t0, t6 }, t0),
            { Press { row(2) }, Move { row(2, { 3, 4 }) }, Release { row(2, { 3, 4 }) } }, { t2 }, t2 },
        { "marqueeFromTheGapSweepsDownwards", selectionOf({ t0 }, t0),
            { Press { gap() }, Move { row(3) }, Release { row(3) } }, { t1, t2, t3 }, t1 },
        { "straightVerticalMarqueeStillHits", {}, { Press { row(1) }, Move { row(3) }, Release { row(3) } },
            { t1, t2, t3 }, t1 },
        { "marqueeNeverTakesCheckingRows", {}, { Press { row(4) }, Move { row(6) }, Release { row(6) } }, { t4, t6 },
            t4 },
        { "marqueeThatShrinksBackDropsRows", {},
            { Press { row(1) }, Move { row(4) }, Move { row(2) }, Release { row(2) } }, { t1, t2 }, t1 },
        { "ctrlMarqueeTogglesAgainstThePressSelection", selectionOf({ t1, t3 }, t3),
            { Press { row(2), ctrl }, Move { row(4) }, Release { row(4) } }, { t1, t2, t4 }, t2 },
        { "shiftMarqueeAdds", selectionOf({ t0 }, t0), { Press { gap(), shift }, Move { row(2) }, Release { row(2) } },
            { t0, t1, t2 }, t0 },
        { "shiftCtrlMarqueeAdds", selectionOf({ t0, t1 }, t0),
            { Press { gap(), shiftCtrl }, Move { row(2) }, Release { row(2) } }, { t0, t1, t2 }, t0 },
        { "ctrlMarqueeOverNothingClearsTheFocus", selectionOf({}, std::nullopt, t5),
            { Press { point(300, 795), ctrl }, Move { point(200, 795) }, Release { point(200, 795) } }, {},
            std::nullopt },
        { "cancelledMarqueeKeepsItsLastResult", {},
            { Press { row(1) }, Move { row(3) }, Cancel {}, Release { row(6) } }, { t1, t2, t3 }, t1 },

        // Double-clicks
        { "doubleClickOnTheOnlySelectedRowReveals", {}, { Click { row(2) }, Click { row(2), {}, 2 } }, { t2 }, t2,
            std::nullopt, { t2 } },
        { "repeatWithinSixPixelsRevealsWithoutClickCount", {}, { Click { row(2) }, Click { row(2, { 6, 0 }) } }, { t2 },
            t2, std::nullopt, { t2 } },
        { "repeatFartherThanSixPixelsNeedsTheClickCount", {}, { Click { row(2) }, Click { row(2, { 7, 0 }) } }, { t2 },
            t2 },
        { "farRepeatWithTheClickCountReveals", {}, { Click { row(2) }, Click { row(2, { 40, 0 }), {}, 2 } }, { t2 }, t2,
            std::nullopt, { t2 } },
        { "tooSlowIsNoDoubleClick", {}, { Click { row(2) }, Wait { 400 }, Click { row(2), {}, 2 } }, { t2 }, t2 },
        { "clicksOnTwoRowsNeverPair", {}, { Click { row(2) }, Click { row(3), {}, 2 } }, { t3 }, t3 },
        { "doubleClickOnMultiSelectionMemberCollapsesThenReveals", selectionOf({ t1, t2, t3 }, t1),
            { Click { row(2) }, Click { row(2), {}, 2 } }, { t2 }, t2, std::nullopt, { t2 } },
        { "thirdClickStartsOver", {}, { Click { row(2) }, Click { row(2), {}, 2 }, Click { row(2) } }, { t2 }, t2,
            std::nullopt, { t2 } },
        { "fourthClickPairsWithTheThird", {},
            { Click { row(2) }, Click { row(2), {}, 2 }, Click { row(2) }, Click { row(2), {}, 2 } }, { t2 }, t2,
            std::nullopt, { t2, t2 } },
        // The reveal rule then refuses a checking task; the gesture only asks.
        { "doubleClickOnCheckingRowAsksForTheRule", {}, { Click { row(5) }, Click { row(5), {}, 2 } }, {}, std::nullopt,
            t5, { t5 } },
        { "emptiedSelectionForgetsTheFirstClick", {},
            { Click { row(2) }, EmptiedElsewhere {}, Click { row(2), {}, 2 } }, { t2 }, t2 },
        { "shiftClickBetweenForgetsTheFirstClick", {},
            { Click { row(2) }, Click { row(2), shift }, Click { row(2), {}, 2 } }, { t2 }, t2 },
        { "marqueeBetweenForgetsTheFirstClick", {},
            { Click { row(2) }, Press { row(2) }, Move { row(2, { 0, 10 }) }, Release { row(2, { 0, 10 }) },
                Click { row(2), {}, 2 } },
            { t2 }, t2 },
        { "backgroundClickBetweenForgetsTheFirstClick", {},
            { Click { row(2) }, Click { gap(), ctrl }, Click { row(2), {}, 2 } }, { t2 }, t2 },
    };
    return all;
}

class GestureScript : public testing::TestWithParam<Script> { };

// Checks all four parts of the outcome with EXPECT, so one failing case shows every difference at
// once.
TEST_P(GestureScript, endsWithTheExpectedSelection)
{
    const Script& script = GetParam();
    const ScriptRun run = runScript(script);
    EXPECT_EQ(sortedIDs(run.selection.selectedIDs), script.selected);
    EXPECT_EQ(run.selection.anchorID, script.anchor);
    EXPECT_EQ(run.selection.focusedNonBulkID, script.focused);
    EXPECT_EQ(run.reveals, script.reveals);
}

// The generator turns each script's name into the test name, so a failing case can be found and
// run by name rather than by index.
INSTANTIATE_TEST_SUITE_P(TorrentListSelectionGesture, GestureScript, testing::ValuesIn(scripts()),
    [](const testing::TestParamInfo<Script>& info) { return std::string(info.param.name); });

TEST(TorrentListSelectionGesture, everyPrimaryPressTapsTheBackgroundAndOthersAreLeftAlone)
{
    Harness h;
    TorrentMultiSelectionState selection = selectionOf({ "t1" }, "t1");
    // The tap is requested although the press lands on a card: it reports a primary press anywhere
    // in the list, not just one on empty space.
    EXPECT_TRUE(h.gesture().press({ h.rowPoint(3), Qt::NoModifier, Qt::LeftButton }, selection).backgroundTap);
    // Ends the press, so that isPressActive further down tells about the middle button alone.
    h.gesture().release(h.rowPoint(3), selection);
    // Leaves the button out, and the press still counts as a primary one.
    EXPECT_TRUE(h.gesture().press({ QPointF(300, 100), Qt::ControlModifier }, selection).backgroundTap);
    h.gesture().release(QPointF(300, 100), selection);

    // Taken after the two presses above, so the middle press is compared with the state they left
    // and not with the initial t1.
    const TorrentMultiSelectionState before = selection;
    const TorrentListGestureRequests middle
        = h.gesture().press({ h.rowPoint(1), Qt::NoModifier, Qt::MiddleButton }, selection);
    EXPECT_FALSE(middle.backgroundTap);
    EXPECT_FALSE(h.gesture().isPressActive());
    EXPECT_EQ(selection, before);
}

TEST(TorrentListSelectionGesture, marqueeRequestsHoverOffAndStopsOnRelease)
{
    Harness h;
    TorrentMultiSelectionState selection;
    h.gesture().press({ h.rowPoint(1), Qt::NoModifier }, selection);
    // Just short of the 5 px a marquee needs, so the press is still a possible click and there is
    // no rectangle yet.
    EXPECT_FALSE(h.gesture().move(h.rowPoint(1) + QPointF(0, 4.9), Qt::LeftButton, selection).marqueeBegan);
    EXPECT_FALSE(h.gesture().marqueeRect());

    const TorrentListGestureRequests began
        = h.gesture().move(h.rowPoint(1) + QPointF(-30, 5), Qt::LeftButton, selection);
    EXPECT_TRUE(began.marqueeBegan);
    EXPECT_TRUE(began.marqueeChanged);
    EXPECT_TRUE(h.gesture().isMarqueeActive());
    const QPointF start = cardFrame(1).center();
    // The press was at (300, 148) and the drag went 30 left and 5 down. The rectangle is therefore
    // normalised: it starts at x 270 and has a positive width.
    EXPECT_EQ(h.gesture().marqueeRect(), QRectF(start.x() - 30, start.y(), 30, 5));
    // The start is reported once, on the move that crosses the threshold. Later moves only
    // continue the marquee.
    EXPECT_FALSE(h.gesture().move(h.rowPoint(2), Qt::LeftButton, selection).marqueeBegan);

    const TorrentListGestureRequests released = h.gesture().release(h.rowPoint(2), selection);
    EXPECT_TRUE(released.stopAutoScroll);
    EXPECT_FALSE(h.gesture().isPressActive());
    EXPECT_FALSE(h.gesture().marqueeRect());
}

TEST(TorrentListSelectionGesture, marqueeIsClippedToTheListAndItsEmptySpace)
{
    Harness h(3, 800, {}); // content 376 high, shorter than the viewport
    TorrentMultiSelectionState selection;
    h.gesture().press({ QPointF(300, 700), Qt::NoModifier }, selection);
    // Drags 50 past the left edge and 100 past the bottom, so the rectangle has to be cut on both
    // sides.
    h.gesture().move(QPointF(-50, 900), Qt::LeftButton, selection);
    // Bounds are the viewport here (600 × 800): the empty space below counts.
    EXPECT_EQ(h.gesture().marqueeRect(), QRectF(0, 700, 300, 100));
    // The last of the three cards ends at y 284, far above the marquee.
    EXPECT_TRUE(selection.selectedIDs.isEmpty());
}

// A move that arrives without the left button means the release went unseen. The gesture then ends
// as with cancel: the rows swept so far stay selected and the new position is ignored.
TEST(TorrentListSelectionGesture, moveWithoutTheLeftButtonCancelsThePress)
{
    Harness h;
    TorrentMultiSelectionState selection;
    h.gesture().press({ h.rowPoint(1), Qt::NoModifier }, selection);
    h.gesture().move(h.rowPoint(3), Qt::LeftButton, selection);
    const TorrentMultiSelectionState swept = selection;

    const TorrentListGestureRequests lost = h.gesture().move(h.rowPoint(6), Qt::NoButton, selection);
    EXPECT_TRUE(lost.stopAutoScroll);
    EXPECT_TRUE(lost.marqueeChanged);
    EXPECT_FALSE(h.gesture().isPressActive());
    EXPECT_EQ(selection, swept);
    // A release that turns up late finds no active press and must not change the selection or act
    // as a click on row 6.
    h.gesture().release(h.rowPoint(6), selection);
    EXPECT_EQ(selection, swept);
}

TEST(TorrentListSelectionGesture, rowsHandedOverAgainTakeNewBulkFlags)
{
    Harness h;
    TorrentSelectionItems items = h.items();
    items[3].isBulkSelectable = false; // t3 started checking
    // The IDs are the same as before and only a flag differs, so comparing IDs alone would miss
    // this change.
    h.gesture().setItems(items);
    h.gesture().setItems(items); // the next refresh, unchanged

    TorrentMultiSelectionState selection;
    h.gesture().press({ h.rowPoint(1), Qt::NoModifier }, selection);
    h.gesture().move(h.rowPoint(4), Qt::LeftButton, selection);
    h.gesture().release(h.rowPoint(4), selection);
    // The sweep crosses rows 1 to 4 but leaves out t3, which shows that the new flag survived the
    // unchanged second hand-over.
    EXPECT_EQ(sortedIDs(selection.selectedIDs), (QStringList { "t1", "t2", "t4" }));

    h.gesture().press({ h.rowPoint(3), Qt::NoModifier }, selection);
    h.gesture().release(h.rowPoint(3), selection);
    // As a checking row, t3 becomes the focused item and the bulk selection is emptied, anchor
    // included.
    EXPECT_EQ(selection, selectionOf({}, std::nullopt, "t3"));
}

// --- right press -------------------------------------------------------------

struct ContextCase {
    const char* name;
    TorrentMultiSelectionState before;
    At at;
    // The ID contextPress should return for the row under the pointer, or nothing when the point
    // is on no card.
    std::optional<QString> hit;
    TorrentMultiSelectionState after;
};

void PrintTo(const ContextCase& c, std::ostream* os)
{
    *os << c.name;
}

class ContextPress : public testing::TestWithParam<ContextCase> { };

// A right press acts at once, with no release to wait for, so the selection must already be right
// when the call returns.
TEST_P(ContextPress, selectsBeforeTheMenuOpens)
{
    const ContextCase& c = GetParam();
    Harness h;
    TorrentMultiSelectionState selection = c.before;
    TorrentListGestureRequests requests;
    const QPointF point = (c.at.row >= 0 ? h.rowPoint(c.at.row) : c.at.point) + c.at.nudge;
    EXPECT_EQ(h.gesture().contextPress(point, selection, &requests), c.hit);
    // Expected for every case, whether or not a card was hit.
    EXPECT_TRUE(requests.backgroundTap);
    EXPECT_EQ(selection, c.after);
}

// A right press inside the selection keeps it, and one on another row replaces it. The last two
// cases fix the card's edges: its top left corner (16, 12) belongs to it, but y 92, which is 12 +
// 80, already counts as the gap.
INSTANTIATE_TEST_SUITE_P(TorrentListSelectionGesture, ContextPress,
    testing::Values(ContextCase { "insideMultiSelectionKeepsIt", selectionOf({ t1, t2, t3 }, t1), row(2), t2,
                        selectionOf({ t1, t2, t3 }, t1) },
        ContextCase {
            "insideWithoutAnchorAnchorsThere", selectionOf({ t1, t2 }), row(2), t2, selectionOf({ t1, t2 }, t2) },
        ContextCase { "outsideSelectsAlone", selectionOf({ t1, t2 }, t1), row(4), t4, selectionOf({ t4 }, t4) },
        ContextCase {
            "checkingRowBecomesFocused", selectionOf({ t1, t2 }, t1), row(5), t5, selectionOf({}, std::nullopt, t5) },
        ContextCase { "bulkRowTakesOverFromFocusedCheckingRow", selectionOf({}, std::nullopt, t5), row(0), t0,
            selectionOf({ t0 }, t0) },
        ContextCase { "gapOnlyTaps", selectionOf({ t1, t2 }, t1), gap(), std::nullopt, selectionOf({ t1, t2 }, t1) },
        ContextCase {
            "belowTheLastRowOnlyTaps", selectionOf({ t1 }, t1), below(), std::nullopt, selectionOf({ t1 }, t1) },
        ContextCase { "cardEdgeBelongsToTheCard", {}, point(16, 12), t0, selectionOf({ t0 }, t0) },
        ContextCase { "pastTheCardBottomIsTheGap", {}, point(300, 92), std::nullopt, {} }),
    [](const testing::TestParamInfo<ContextCase>& info) { return std::string(info.param.name); });

TEST(TorrentListSelectionGesture, contextPressFollowsTheScrollOffset)
{
    Harness h(300);
    h.offsetY = 96 * 200;
    TorrentMultiSelectionState selection;
    // Card 200 starts at 12 + 96 × 200 = 19212, so its middle is at 19252. Minus the offset of
    // 19200 that is y 52 in the viewport.
    EXPECT_EQ(h.gesture().contextPress(QPointF(300, 52), selection, nullptr), QString("t200"));
    EXPECT_EQ(selection, selectionOf({ "t200" }, "t200"));
}

// --- auto-scroll -------------------------------------------------------------

TEST(TorrentListSelectionGesture, autoScrollStepRampsInsideTheEdgeZones)
{
    const qreal h = 400;
    struct Case {
        qreal y;
        // Pixels per tick, negative towards the top. No value means the pointer is outside both
        // edge zones.
        std::optional<qreal> step;
    };
    // The zones begin 36 px inside each edge. The speed is the depth past that line, capped at 72,
    // divided by 72 and multiplied by 18, with a minimum of 2. At y 0 the depth is 36, which gives
    // 9 upwards; at y 36 the depth is 0 and nothing scrolls.
    const Case cases[] = {
        { 10, -6.5 }, // (26 ÷ 72) × 18
        { 30, -2 }, // 1.5 raised to the minimum
        { 35.9, -2 }, { 36, std::nullopt }, { 0, -9 }, { -36, -18 }, { -500, -18 }, { 200, std::nullopt },
        { h - 36, std::nullopt }, { h - 30, 2 }, { h + 0, 9 }, { h + 36, 18 }, { h + 40, 18 }, // min(76, 72) ÷ 72 × 18
    };
    for (const Case& c : cases) {
        const std::optional<qreal> step = TorrentListSelectionGesture::autoScrollStep(c.y, h);
        // Must be an ASSERT: it leaves the test on a mismatch, before the step is dereferenced
        // below.
        ASSERT_EQ(step.has_value(), c.step.has_value()) << "y = " << c.y;
        if (c.step) {
            EXPECT_DOUBLE_EQ(*step, *c.step) << "y = " << c.y;
        }
    }
    // Without a positive height there is no edge to measure from, so even a pointer near the top
    // or beyond the bottom gives no step.
    EXPECT_FALSE(TorrentListSelectionGesture::autoScrollStep(10, 0));
    EXPECT_FALSE(TorrentListSelectionGesture::autoScrollStep(500, -1));
}

TEST(TorrentListSelectionGesture, autoScrollCarriesWhatTheScrollBarDrops)
{
    Harness h(300, 400);
    // Far from both ends of the list, so the clamping there cannot affect the sum.
    h.offsetY = 10000;
    TorrentMultiSelectionState selection;
    const QPointF start(300, 200);
    h.gesture().press({ start, Qt::NoModifier }, selection);
    h.gesture().move(QPointF(300, 10), Qt::LeftButton, selection); // 6.5 px up a tick

    int scrolled = 0;
    QList<int> ticks;
    for (int i = 0; i < 10; ++i) {
        const int by = h.gesture().autoScrollTick();
        ticks.append(by);
        scrolled += by;
        // The test plays the scroll bar here: it takes whole pixels only, then reports the
        // movement. The gesture must carry the half pixel over to the next tick.
        h.offsetY += by;
        h.gesture().contentMoved(selection);
    }
    // Ten ticks of 6.5. Dropping the fraction each time would give only -60.
    EXPECT_EQ(scrolled, -65);
    for (int by : ticks)
        EXPECT_TRUE(by == -6 || by == -7) << by;
}

TEST(TorrentListSelectionGesture, marqueeAutoScrollsToTheEndKeepingSweptRows)
{
    // 300 rows, every tenth one checking, a 400 px viewport.
    QSet<int> checking;
    for (int i = 5; i < 300; i += 10)
        checking.insert(i);
    Harness h(300, 400, checking);
    TorrentMultiSelectionState selection;

    h.gesture().press({ h.rowPoint(1), Qt::NoModifier }, selection);
    ASSERT_TRUE(h.gesture().move(QPointF(300, 440), Qt::LeftButton, selection).marqueeBegan); // 40 below

    const int end = h.metrics().maximumOffsetY;
    int ticks = 0;
    // A tick of 0 means the end is reached and ends the loop.
    while (int by = h.gesture().autoScrollTick()) {
        ASSERT_LE(std::abs(by), 18);
        h.offsetY += by;
        // Called after every offset change. The pointer is still, but new rows come under the
        // marquee, while those that left the viewport at the top must stay selected.
        h.gesture().contentMoved(selection);
        // Bounds the loop, so a gesture that never reports 0 fails the test instead of hanging it.
        ASSERT_LT(++ticks, 10000);
    }
    EXPECT_EQ(h.offsetY, end);
    // Division rounded up. The end is 28888 - 400 = 28488, so 1582 full steps of 18 reach 28476
    // and one last step covers the remaining 12, 1583 ticks in all.
    EXPECT_EQ(ticks, (end + 17) / 18);
    EXPECT_EQ(h.gesture().autoScrollTick(), 0); // stays at the end

    h.gesture().release(QPointF(300, 440), selection);
    // 30 of the 300 rows are checking, which leaves 269.
    EXPECT_EQ(selection.selectedIDs.size(), 299 - checking.size()); // all but the first row and checking rows
    for (int i = 1; i < 300; ++i)
        EXPECT_EQ(selection.selectedIDs.contains(Harness::id(i)), !checking.contains(i)) << i;
    EXPECT_FALSE(selection.selectedIDs.contains("t0"));
    EXPECT_EQ(selection.anchorID, QString("t1"));
}

TEST(TorrentListSelectionGesture, autoScrollStopsAtTheTopAndInTheMiddle)
{
    Harness h(300, 400);
    h.offsetY = 20;
    TorrentMultiSelectionState selection;
    h.gesture().press({ QPointF(300, 300), Qt::NoModifier }, selection);
    h.gesture().move(QPointF(300, -100), Qt::LeftButton, selection);
    EXPECT_EQ(h.gesture().autoScrollTick(), -18);
    h.offsetY -= 18;
    // The speed is still 18, but only 2 px are left above. The tick reads the new offset from the
    // metrics callback.
    EXPECT_EQ(h.gesture().autoScrollTick(), -2); // clamped at 0
    h.offsetY = 0;
    EXPECT_EQ(h.gesture().autoScrollTick(), 0);

    // Back in the middle, outside both zones, while the button is still down.
    h.gesture().move(QPointF(300, 200), Qt::LeftButton, selection);
    EXPECT_EQ(h.gesture().autoScrollTick(), 0);
}

TEST(TorrentListSelectionGesture, deactivationMidDragStopsAutoScrollAndKeepsTheResult)
{
    Harness h(300, 400);
    TorrentMultiSelectionState selection;
    h.gesture().press({ h.rowPoint(0), Qt::NoModifier }, selection);
    h.gesture().move(QPointF(300, 440), Qt::LeftButton, selection);
    for (int i = 0; i < 5; ++i) {
        h.offsetY += h.gesture().autoScrollTick();
        h.gesture().contentMoved(selection);
    }
    const TorrentMultiSelectionState kept = selection;
    // Five ticks of 18 scroll 90 px, so the viewport's bottom is at content y 490. Row 4 starts at
    // 396 and is swept, which makes five selectable rows from t0 to t4.
    ASSERT_GE(kept.selectedIDs.size(), 5);

    EXPECT_TRUE(h.gesture().cancel().stopAutoScroll);
    EXPECT_EQ(h.gesture().autoScrollTick(), 0);
    h.offsetY += 500;
    // The list may go on scrolling after a cancel, for example by the wheel, and that must not
    // extend the finished sweep.
    EXPECT_FALSE(h.gesture().contentMoved(selection).marqueeChanged);
    EXPECT_EQ(selection, kept);
}

// Covers a list that has no layout yet: frames are empty and metrics hold their defaults, although
// rows already exist.
TEST(TorrentListSelectionGesture, unmeasuredGeometryHitsNothingAndNeverScrolls)
{
    TorrentListSelectionGesture gesture({ [](qsizetype) { return QRectF(); },
        [] { return TorrentListScrollMetrics {}; }, [] { return std::int64_t(0); }, 400 });
    gesture.setItems({ { "a", true }, { "b", true } });
    TorrentMultiSelectionState selection = selectionOf({ "a" }, "a");
    // Shift keeps the selection on a background press. A plain press would clear it at once, and
    // the last check would no longer show that the drag left it alone.
    gesture.press({ QPointF(10, 10), Qt::ShiftModifier }, selection);
    gesture.move(QPointF(100, 100), Qt::LeftButton, selection);
    // The marquee does exist, since an absent one would not equal a QRectF. It is just cut down to
    // an empty rectangle.
    EXPECT_EQ(gesture.marqueeRect(), QRectF());
    EXPECT_EQ(gesture.autoScrollTick(), 0);
    gesture.release(QPointF(100, 100), selection);
    EXPECT_EQ(selection, selectionOf({ "a" }, "a"));
}

} // namespace
