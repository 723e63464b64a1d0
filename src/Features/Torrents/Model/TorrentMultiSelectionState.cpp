/*
 * Tracks a list selection in three parts: the selected bulk rows, a focused row that cannot join a
 * bulk selection, and an anchor from which ranges extend. Clicks, range extension and marquee
 * drags each update the parts together, and reconcile() trims them after the list has changed. An
 * operation that empties the selection also clears the anchor. The geometry functions hold no
 * state: they build the marquee rectangle and find the rows it meets, as ID sets in the form
 * applyMarquee() takes.
 */
#include "Features/Torrents/Model/TorrentMultiSelectionState.h"

#include <algorithm>
#include <cmath>

namespace vx {

std::optional<QString> TorrentMultiSelectionState::firstSelectedID(const TorrentSelectionItems& items) const
{
    // Walks the items, not the set, because QSet has no dependable order and the replacement
    // anchor should be the topmost selected row.
    for (const TorrentSelectionItem& item : items)
        if (selectedIDs.contains(item.id))
            return item.id;
    return std::nullopt;
}

void TorrentMultiSelectionState::select(const QString& id, bool isBulkSelectable)
{
    if (!isBulkSelectable) {
        selectedIDs.clear();
        focusedNonBulkID = id;
        anchorID.reset();
        return;
    }
    // A click on a selected row keeps a multi-selection (and its anchor), so
    // that a drag or a context menu acts on all of it.
    const bool unchanged = selectedIDs.contains(id);
    if (!unchanged)
        selectedIDs = { id };
    focusedNonBulkID.reset();
    // A row that was already selected becomes the anchor only if there was none.
    if (!(unchanged && anchorID))
        anchorID = id;
}

void TorrentMultiSelectionState::toggle(const QString& id, bool isBulkSelectable, const TorrentSelectionItems& items)
{
    if (!isBulkSelectable) {
        // Toggling a non-bulk row can only take its focus away; if it is not the focused one,
        // nothing changes.
        if (focusedNonBulkID == id) {
            selectedIDs.clear();
            focusedNonBulkID.reset();
            anchorID.reset();
        }
        return;
    }
    focusedNonBulkID.reset();
    if (!selectedIDs.contains(id)) {
        selectedIDs.insert(id);
        anchorID = id;
        return;
    }
    selectedIDs.remove(id);
    // The ID is removed before this point, so a lost anchor moves to the first row still selected
    // and cannot land on the removed one.
    if (selectedIDs.isEmpty())
        anchorID.reset();
    else if (anchorID == id)
        anchorID = firstSelectedID(items);
}

void TorrentMultiSelectionState::extendSelection(const QString& id, const TorrentSelectionItems& items, bool additive)
{
    const auto byID = [&](const QString& wanted) {
        return std::find_if(items.begin(), items.end(), [&](const TorrentSelectionItem& i) { return i.id == wanted; });
    };
    const auto clicked = byID(id);
    // This test precedes every change, so an unknown or non-bulk row leaves the state untouched.
    if (clicked == items.end() || !clicked->isBulkSelectable)
        return;
    focusedNonBulkID.reset();

    std::optional<QString> start;
    // An anchor no longer in the list cannot bound a range, so the first selected row stands in
    // for it.
    if (anchorID && byID(*anchorID) != items.end())
        start = anchorID;
    else
        start = firstSelectedID(items);
    if (!start) {
        selectedIDs = { id };
        anchorID = id;
        return;
    }

    const qsizetype from = std::distance(items.begin(), byID(*start));
    const qsizetype to = std::distance(items.begin(), clicked);
    QSet<QString> range;
    // The range runs in either direction: with rows A to E, anchor D (3) and a click on B (1), it
    // covers 1 to 3, so B, C and D, less those that are not bulk selectable.
    for (qsizetype i = std::min(from, to); i <= std::max(from, to); ++i)
        if (items.at(i).isBulkSelectable)
            range.insert(items.at(i).id);

    if (additive)
        selectedIDs.unite(range);
    else
        selectedIDs = range;
    // The anchor stays at the start and does not follow the click, so a later non-additive click
    // on E replaces B to D with D to E.
    anchorID = start;
}

void TorrentMultiSelectionState::applyMarquee(const QSet<QString>& baseSelection, const QSet<QString>& hitIDs,
    MarqueeMode mode, const TorrentSelectionItems& items)
{
    focusedNonBulkID.reset();
    switch (mode) {
    case MarqueeMode::Replace:
        selectedIDs = hitIDs;
        break;
    case MarqueeMode::Add:
        selectedIDs = baseSelection;
        selectedIDs.unite(hitIDs);
        break;
    case MarqueeMode::Toggle:
        // Working from the base selection, not the current one, lets a drag call this repeatedly
        // without rows flipping back and forth. Base A, B with hits B, C gives A, C.
        selectedIDs = baseSelection;
        for (const QString& id : hitIDs) {
            if (baseSelection.contains(id))
                selectedIDs.remove(id);
            else
                selectedIDs.insert(id);
        }
        break;
    }
    if (selectedIDs.isEmpty())
        anchorID.reset();
    else if (!(anchorID && selectedIDs.contains(*anchorID)))
        anchorID = firstSelectedID(items);
}

void TorrentMultiSelectionState::reconcile(
    const QSet<QString>& visibleIDs, const QSet<QString>& selectableIDs, const TorrentSelectionItems& items)
{
    selectedIDs.intersect(selectableIDs);
    // The focused row only has to be visible, as it is not part of the bulk selection.
    if (focusedNonBulkID && !visibleIDs.contains(*focusedNonBulkID))
        focusedNonBulkID.reset();
    if (selectedIDs.isEmpty())
        anchorID.reset();
    else if (anchorID && !(visibleIDs.contains(*anchorID) && selectedIDs.contains(*anchorID)))
        anchorID = firstSelectedID(items);
}

bool rectanglesMeet(const QRectF& a, const QRectF& b)
{
    // Closed intervals on both axes, so a rectangle of zero width (or height)
    // that lies across another still meets it.
    const QRectF na = a.normalized();
    const QRectF nb = b.normalized();
    // Edges that merely touch count: spans 0 to 10 and 10 to 20 meet at 10.
    return std::max(na.left(), nb.left()) <= std::min(na.right(), nb.right())
        && std::max(na.top(), nb.top()) <= std::min(na.bottom(), nb.bottom());
}

QSet<QString> TorrentMultiSelectionState::idsIntersecting(
    const QHash<QString, QRectF>& rowFrames, const QSet<QString>& candidateIDs, const QRectF& rect)
{
    QSet<QString> hit;
    // Only a rectangle without extent on both axes, such as a press without movement, hits
    // nothing; a purely horizontal or vertical drag still selects. The width and height must not
    // be negative, which selectionMarqueeRect() ensures.
    if (!(rect.width() > 0) && !(rect.height() > 0))
        return hit;
    for (auto it = rowFrames.constBegin(); it != rowFrames.constEnd(); ++it)
        if (candidateIDs.contains(it.key()) && rectanglesMeet(it.value(), rect))
            hit.insert(it.key());
    return hit;
}

std::optional<QString> TorrentMultiSelectionState::hitTestItem(
    const QHash<QString, QRectF>& rowFrames, const QList<QString>& orderedIDs, const QPointF& point)
{
    // Where frames overlap, the earlier ID in the given order wins; IDs without a frame are
    // skipped.
    for (const QString& id : orderedIDs) {
        const auto frame = rowFrames.constFind(id);
        if (frame == rowFrames.constEnd())
            continue;
        const QRectF r = frame->normalized();
        // Half-open, so the shared edge of two adjacent rows belongs to the lower one.
        if (point.x() >= r.left() && point.x() < r.right() && point.y() >= r.top() && point.y() < r.bottom())
            return id;
    }
    return std::nullopt;
}

QRectF selectionMarqueeRect(const std::optional<QRectF>& bounds, const QPointF& start, const QPointF& end)
{
    const QRectF spanned(std::min(start.x(), end.x()), std::min(start.y(), end.y()), std::abs(end.x() - start.x()),
        std::abs(end.y() - start.y()));
    if (!bounds)
        return spanned;
    // Unset bounds mean no limit, whereas bounds without area leave no room for a marquee.
    if (bounds->isNull() || bounds->width() <= 0 || bounds->height() <= 0)
        return QRectF();
    const auto clamp = [](qreal v, qreal lo, qreal hi) { return std::min(std::max(v, lo), hi); };
    // Each edge is clamped separately, so a drag wholly outside collapses onto the border: with
    // bounds 0 to 100, a drag from 120 to 150 has both edges at 100 and width 0.
    const qreal left = clamp(spanned.left(), bounds->left(), bounds->right());
    const qreal right = clamp(spanned.right(), bounds->left(), bounds->right());
    const qreal top = clamp(spanned.top(), bounds->top(), bounds->bottom());
    const qreal bottom = clamp(spanned.bottom(), bounds->top(), bounds->bottom());
    return QRectF(left, top, std::max<qreal>(right - left, 0), std::max<qreal>(bottom - top, 0));
}

} // namespace vx
