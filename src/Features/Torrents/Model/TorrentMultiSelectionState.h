#pragma once

#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>

#include <optional>

namespace vx {

// One row as the selection logic sees it, in display order.
struct TorrentSelectionItem {
    QString id; // the task's info-hash
    bool isBulkSelectable = true; // false for rows that cannot join bulk actions (checking tasks)
    friend bool operator==(const TorrentSelectionItem&, const TorrentSelectionItem&) = default;
};

using TorrentSelectionItems = QList<TorrentSelectionItem>;

// The task list's selection: a bulk selection with a range anchor, or one
// focused row that cannot take part in bulk actions (the bulk selection is
// then empty). Window state, changed on the main thread.
struct TorrentMultiSelectionState {
    enum class MarqueeMode { Replace, Add, Toggle };

    QSet<QString> selectedIDs;
    std::optional<QString> anchorID;
    std::optional<QString> focusedNonBulkID;

    friend bool operator==(const TorrentMultiSelectionState&, const TorrentMultiSelectionState&) = default;

    // Plain click.
    void select(const QString& id, bool isBulkSelectable);
    // Command/Control-click.
    void toggle(const QString& id, bool isBulkSelectable, const TorrentSelectionItems& items);
    // Shift-click: the range from the anchor (or the first selected row) to the
    // clicked row, added to the selection when `additive`, else replacing it.
    void extendSelection(const QString& id, const TorrentSelectionItems& items, bool additive);
    // Marquee drag over `hitIDs`, from the selection captured when the drag began.
    void applyMarquee(const QSet<QString>& baseSelection, const QSet<QString>& hitIDs, MarqueeMode mode,
        const TorrentSelectionItems& items);
    // After the list changed: drop rows that are no longer selectable or visible.
    void reconcile(
        const QSet<QString>& visibleIDs, const QSet<QString>& selectableIDs, const TorrentSelectionItems& items);

    // The first item, in display order, whose id is selected.
    std::optional<QString> firstSelectedID(const TorrentSelectionItems& items) const;

    // The ids among `candidateIDs` whose row frame meets the rectangle. A
    // rectangle with neither positive width nor positive height meets nothing;
    // one of zero width (or height) still meets the rows it crosses.
    static QSet<QString> idsIntersecting(
        const QHash<QString, QRectF>& rowFrames, const QSet<QString>& candidateIDs, const QRectF& rect);
    // The first id, in display order, whose frame contains the point
    // (left/top edges inside, right/bottom edges outside).
    static std::optional<QString> hitTestItem(
        const QHash<QString, QRectF>& rowFrames, const QList<QString>& orderedIDs, const QPointF& point);
};

// The rectangle spanned by the drag, clamped into the list's bounds when they
// are given (the zero rectangle for empty bounds).
QRectF selectionMarqueeRect(const std::optional<QRectF>& bounds, const QPointF& start, const QPointF& end);

// Whether two rectangles share at least a point, degenerate (zero-width or
// zero-height) rectangles included; QRectF::intersects says no for those.
bool rectanglesMeet(const QRectF& a, const QRectF& b);

} // namespace vx
