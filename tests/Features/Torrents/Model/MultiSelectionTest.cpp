#include "Features/Torrents/Model/TorrentMultiSelectionState.h"

#include <gtest/gtest.h>

using namespace vx;
using Mode = TorrentMultiSelectionState::MarqueeMode;

namespace {

// Rows a…f in display order; "c" is checking and cannot join bulk actions.
const TorrentSelectionItems rows {
    { "a", true },
    { "b", true },
    { "c", false },
    { "d", true },
    { "e", true },
    { "f", true },
};

bool bulk(const QString& id)
{
    return id != "c";
}

QSet<QString> set(std::initializer_list<const char*> ids)
{
    QSet<QString> out;
    for (const char* id : ids)
        out.insert(QString::fromLatin1(id));
    return out;
}

// Row frames 100 wide and 20 high, stacked from y = 0.
QHash<QString, QRectF> frames()
{
    QHash<QString, QRectF> out;
    for (qsizetype i = 0; i < rows.size(); ++i)
        out.insert(rows[i].id, QRectF(0, 20.0 * double(i), 100, 20));
    return out;
}

} // namespace

TEST(TorrentMultiSelectionTest, ClickAndCommandClickSequence)
{
    TorrentMultiSelectionState s;
    EXPECT_EQ(s, TorrentMultiSelectionState {});

    s.select("a", bulk("a"));
    EXPECT_EQ(s.selectedIDs, set({ "a" }));
    EXPECT_EQ(s.anchorID, "a");

    s.toggle("d", bulk("d"), rows);
    s.toggle("e", bulk("e"), rows);
    EXPECT_EQ(s.selectedIDs, set({ "a", "d", "e" }));
    EXPECT_EQ(s.anchorID, "e");

    // A click on a selected row keeps the three-row selection and its anchor.
    s.select("d", bulk("d"));
    EXPECT_EQ(s.selectedIDs, set({ "a", "d", "e" }));
    EXPECT_EQ(s.anchorID, "e");

    // Removing the anchor moves it to the first selected row in display order.
    s.toggle("e", bulk("e"), rows);
    EXPECT_EQ(s.selectedIDs, set({ "a", "d" }));
    EXPECT_EQ(s.anchorID, "a");
    // Removing another row leaves the anchor alone.
    s.toggle("d", bulk("d"), rows);
    EXPECT_EQ(s.anchorID, "a");
    s.toggle("a", bulk("a"), rows);
    EXPECT_TRUE(s.selectedIDs.isEmpty());
    EXPECT_FALSE(s.anchorID);

    // A click on an unselected row replaces the selection.
    s.select("b", true);
    s.toggle("d", true, rows);
    s.select("f", true);
    EXPECT_EQ(s.selectedIDs, set({ "f" }));
    EXPECT_EQ(s.anchorID, "f");
}

TEST(TorrentMultiSelectionTest, CheckingRowIsFocusedAlone)
{
    TorrentMultiSelectionState s;
    s.select("a", true);
    s.toggle("b", true, rows);
    s.select("c", bulk("c"));
    EXPECT_TRUE(s.selectedIDs.isEmpty());
    EXPECT_EQ(s.focusedNonBulkID, "c");
    EXPECT_FALSE(s.anchorID);

    // Command-click on another non-bulk row changes nothing.
    TorrentMultiSelectionState before = s;
    s.toggle("zz", false, rows);
    EXPECT_EQ(s, before);

    // Command-click on the focused row clears it.
    s.toggle("c", bulk("c"), rows);
    EXPECT_EQ(s, TorrentMultiSelectionState {});

    // Selecting a bulk row clears the focus.
    s.select("c", false);
    s.toggle("a", true, rows);
    EXPECT_FALSE(s.focusedNonBulkID);
    EXPECT_EQ(s.selectedIDs, set({ "a" }));
}

TEST(TorrentMultiSelectionTest, ShiftClickRanges)
{
    TorrentMultiSelectionState s;
    // No anchor and no selection: only the clicked row, which becomes the anchor.
    s.extendSelection("d", rows, false);
    EXPECT_EQ(s.selectedIDs, set({ "d" }));
    EXPECT_EQ(s.anchorID, "d");

    // The range skips the checking row and the anchor stays at its start.
    s.extendSelection("a", rows, false);
    EXPECT_EQ(s.selectedIDs, set({ "a", "b", "d" }));
    EXPECT_EQ(s.anchorID, "d");

    // Without the additive flag the range replaces the selection.
    s.extendSelection("f", rows, false);
    EXPECT_EQ(s.selectedIDs, set({ "d", "e", "f" }));

    // With it the range is added.
    s.toggle("a", true, rows); // anchor becomes a
    s.extendSelection("b", rows, true);
    EXPECT_EQ(s.selectedIDs, set({ "a", "b", "d", "e", "f" }));
    EXPECT_EQ(s.anchorID, "a");

    // Shift-click on a non-bulk or unknown row changes nothing.
    const TorrentMultiSelectionState before = s;
    s.extendSelection("c", rows, false);
    s.extendSelection("missing", rows, false);
    EXPECT_EQ(s, before);

    // An anchor that is no longer listed gives way to the first selected row.
    TorrentMultiSelectionState stale;
    stale.selectedIDs = set({ "e" });
    stale.anchorID = "gone";
    stale.focusedNonBulkID = "c";
    stale.extendSelection("b", rows, false);
    EXPECT_EQ(stale.selectedIDs, set({ "b", "d", "e" }));
    EXPECT_EQ(stale.anchorID, "e");
    EXPECT_FALSE(stale.focusedNonBulkID);
}

TEST(TorrentMultiSelectionTest, MarqueeModes)
{
    const QSet<QString> base = set({ "a", "b" });
    TorrentMultiSelectionState s;
    s.selectedIDs = base;
    s.anchorID = "b";
    s.focusedNonBulkID = "c";

    TorrentMultiSelectionState toggled = s;
    toggled.applyMarquee(base, set({ "b", "d" }), Mode::Toggle, rows);
    EXPECT_EQ(toggled.selectedIDs, set({ "a", "d" }));
    EXPECT_EQ(toggled.anchorID, "a"); // b left the selection
    EXPECT_FALSE(toggled.focusedNonBulkID);

    TorrentMultiSelectionState added = s;
    added.applyMarquee(base, set({ "e" }), Mode::Add, rows);
    EXPECT_EQ(added.selectedIDs, set({ "a", "b", "e" }));
    EXPECT_EQ(added.anchorID, "b");

    TorrentMultiSelectionState replaced = s;
    replaced.applyMarquee(base, set({ "e", "f" }), Mode::Replace, rows);
    EXPECT_EQ(replaced.selectedIDs, set({ "e", "f" }));
    EXPECT_EQ(replaced.anchorID, "e");

    TorrentMultiSelectionState emptied = s;
    emptied.applyMarquee(base, {}, Mode::Replace, rows);
    EXPECT_TRUE(emptied.selectedIDs.isEmpty());
    EXPECT_FALSE(emptied.anchorID);
}

TEST(TorrentMultiSelectionTest, ReconcileAfterRowsVanish)
{
    TorrentMultiSelectionState s;
    s.selectedIDs = set({ "b", "d", "e" });
    s.anchorID = "b";
    const TorrentSelectionItems remaining { { "a", true }, { "d", true }, { "e", true }, { "f", true } };
    s.reconcile(set({ "a", "d", "e", "f" }), set({ "a", "d", "e", "f" }), remaining);
    EXPECT_EQ(s.selectedIDs, set({ "d", "e" }));
    EXPECT_EQ(s.anchorID, "d");

    // A visible, selected anchor stays; an unset one stays unset.
    s.reconcile(set({ "a", "d", "e", "f" }), set({ "a", "d", "e", "f" }), remaining);
    EXPECT_EQ(s.anchorID, "d");
    s.anchorID.reset();
    s.reconcile(set({ "a", "d", "e", "f" }), set({ "a", "d", "e", "f" }), remaining);
    EXPECT_FALSE(s.anchorID);

    // A row that became non-selectable (now checking) leaves the selection.
    s.anchorID = "e";
    s.reconcile(set({ "a", "d", "e", "f" }), set({ "a", "d", "f" }), remaining);
    EXPECT_EQ(s.selectedIDs, set({ "d" }));
    EXPECT_EQ(s.anchorID, "d");

    TorrentMultiSelectionState focused;
    focused.focusedNonBulkID = "c";
    focused.reconcile(set({ "c" }), {}, rows);
    EXPECT_EQ(focused.focusedNonBulkID, "c");
    focused.reconcile(set({ "a" }), set({ "a" }), rows);
    EXPECT_FALSE(focused.focusedNonBulkID);
}

TEST(TorrentMultiSelectionTest, MarqueeRectangleClamping)
{
    struct Case {
        const char* what;
        std::optional<QRectF> bounds;
        QPointF start, end;
        QRectF expected;
    };
    const Case cases[] = {
        { "no bounds, dragged up-left", std::nullopt, { 50, 80 }, { 10, 20 }, QRectF(10, 20, 40, 60) },
        { "inside bounds", QRectF(0, 0, 100, 120), { 10, 10 }, { 30, 50 }, QRectF(10, 10, 20, 40) },
        { "clamped", QRectF(0, 0, 100, 120), { -20, -5 }, { 150, 60 }, QRectF(0, 0, 100, 60) },
        { "wholly outside", QRectF(0, 0, 100, 120), { 150, 10 }, { 200, 30 }, QRectF(100, 10, 0, 20) },
        { "empty bounds", QRectF(0, 0, 0, 120), { 10, 10 }, { 30, 50 }, QRectF() },
        { "negative bounds", QRectF(0, 0, 100, -1), { 10, 10 }, { 30, 50 }, QRectF() },
    };
    for (const Case& c : cases)
        EXPECT_EQ(selectionMarqueeRect(c.bounds, c.start, c.end), c.expected) << c.what;
}

TEST(TorrentMultiSelectionTest, MarqueeHitsIncludingZeroWidth)
{
    const QSet<QString> candidates = set({ "a", "b", "d", "e", "f" }); // the checking row is no candidate
    struct Case {
        const char* what;
        QRectF rect;
        QSet<QString> hit;
    };
    const Case cases[] = {
        { "across rows a to d", QRectF(10, 5, 30, 60), set({ "a", "b", "d" }) },
        { "zero width crossing rows", QRectF(50, 25, 0, 40), set({ "b", "d" }) },
        { "zero height inside a row", QRectF(10, 90, 50, 0), set({ "e" }) },
        { "zero width and height", QRectF(50, 25, 0, 0), {} },
        { "beside the rows", QRectF(150, 0, 10, 100), {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TorrentMultiSelectionState::idsIntersecting(frames(), candidates, c.rect), c.hit) << c.what;
    EXPECT_FALSE(QRectF(50, 25, 0, 40).intersects(QRectF(0, 20, 100, 20))); // why we test by hand
    EXPECT_TRUE(rectanglesMeet(QRectF(50, 25, 0, 40), QRectF(0, 20, 100, 20)));
}

TEST(TorrentMultiSelectionTest, HitTestTakesTheFirstRowContainingThePoint)
{
    QList<QString> order;
    for (const auto& row : rows)
        order.append(row.id);
    EXPECT_EQ(TorrentMultiSelectionState::hitTestItem(frames(), order, { 10, 5 }), "a");
    EXPECT_EQ(TorrentMultiSelectionState::hitTestItem(frames(), order, { 10, 20 }), "b"); // shared edge
    EXPECT_EQ(TorrentMultiSelectionState::hitTestItem(frames(), order, { 10, 45 }), "c");
    EXPECT_FALSE(TorrentMultiSelectionState::hitTestItem(frames(), order, { 100, 5 }));
    EXPECT_FALSE(TorrentMultiSelectionState::hitTestItem(frames(), order, { 10, 500 }));

    QHash<QString, QRectF> overlapping { { "x", QRectF(0, 0, 10, 10) }, { "y", QRectF(0, 0, 10, 10) } };
    EXPECT_EQ(TorrentMultiSelectionState::hitTestItem(overlapping, { "y", "x" }, { 5, 5 }), "y");
}
