/*
 * Turns pointer events into edits of a selection that the caller passes in, and returns requests
 * for the side effects left to the caller. press opens session_, move turns it into a marquee once
 * the pointer has travelled far enough, and release or cancel closes it. Points are kept in
 * content coordinates, which are viewport points plus the scroll offset, so the marquee's start
 * stays with the rows while the list scrolls. Hit tests rely on setItems and the rowFrame callback
 * describing the same rows in the same order.
 */
#include "Features/Torrents/Views/TaskList/TorrentListSelectionGesture.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace vx {

TorrentListSelectionGesture::TorrentListSelectionGesture(Environment environment)
    : environment_(std::move(environment))
{
}

void TorrentListSelectionGesture::setItems(const TorrentSelectionItems& items)
{
    // Every refresh tick hands the rows over again, mostly unchanged; the
    // lookups are rebuilt only when ids, order or bulk flags differ.
    if (items == items_)
        return;
    items_ = items;
    indexByID_.clear();
    bulkSelectableIDs_.clear();
    indexByID_.reserve(items_.size());
    for (qsizetype i = 0; i < items_.size(); ++i) {
        indexByID_.insert(items_.at(i).id, i);
        if (items_.at(i).isBulkSelectable)
            bulkSelectableIDs_.insert(items_.at(i).id);
    }
}

TorrentListScrollMetrics TorrentListSelectionGesture::metrics() const
{
    return environment_.scrollMetrics ? environment_.scrollMetrics() : TorrentListScrollMetrics {};
}

// The pointer leads into items_, so it is good only until the next setItems.
const TorrentSelectionItem* TorrentListSelectionGesture::itemWithID(const QString& id) const
{
    const auto it = indexByID_.constFind(id);
    return it == indexByID_.constEnd() ? nullptr : &items_.at(*it);
}

// Fills either selectedIDs with its anchor or focusedNonBulkID, not both, so a row that may not
// join a bulk selection stays out of selectedIDs.
TorrentMultiSelectionState TorrentListSelectionGesture::selectSingle(const TorrentSelectionItem& item)
{
    TorrentMultiSelectionState single;
    if (item.isBulkSelectable) {
        single.selectedIDs = { item.id };
        single.anchorID = item.id;
    } else {
        single.focusedNonBulkID = item.id;
    }
    return single;
}

namespace {

    // The first row, in display order, whose frame reaches down to `y` (or past
    // it when `inclusive` is false). Frames run top to bottom, so their bottoms
    // do too.
    qsizetype firstRowReaching(qsizetype count, const std::function<QRectF(qsizetype)>& frame, qreal y, bool inclusive)
    {
        // Binary search over [lo, hi). With bottoms 10, 20, 30 and y = 20 the answer is row 1 when
        // inclusive (20 >= 20) and row 2 when not (20 > 20 fails). If no row reaches y the result
        // is count, and the callers' loops then visit nothing.
        qsizetype lo = 0;
        qsizetype hi = count;
        while (lo < hi) {
            const qsizetype mid = lo + (hi - lo) / 2;
            const qreal bottom = frame(mid).normalized().bottom();
            if (inclusive ? bottom >= y : bottom > y)
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    }

} // namespace

std::optional<qsizetype> TorrentListSelectionGesture::rowAt(const QPointF& contentPoint) const
{
    if (!environment_.rowFrame || items_.isEmpty())
        return std::nullopt;
    // Only the rows around the point can contain it; the model's hit test then
    // decides among them by the same rule it applies to any set of frames.
    QHash<QString, QRectF> frames;
    QList<QString> ordered;
    // Exclusive search: a row that ends exactly at the point is skipped. The loop stops at the
    // first frame that starts below the point, so a long list costs a few frame lookups instead of
    // one per row.
    for (qsizetype i = firstRowReaching(items_.size(), environment_.rowFrame, contentPoint.y(), false);
         i < items_.size(); ++i) {
        const QRectF frame = environment_.rowFrame(i);
        if (frame.normalized().top() > contentPoint.y())
            break;
        frames.insert(items_.at(i).id, frame);
        ordered.append(items_.at(i).id);
    }
    const std::optional<QString> hit = TorrentMultiSelectionState::hitTestItem(frames, ordered, contentPoint);
    if (!hit)
        return std::nullopt;
    return indexByID_.value(*hit);
}

QSet<QString> TorrentListSelectionGesture::bulkSelectableIDsMeeting(const QRectF& rect) const
{
    if (!environment_.rowFrame || items_.isEmpty())
        return {};
    const QRectF area = rect.normalized();
    QHash<QString, QRectF> frames;
    // Inclusive search, so a row that only touches the top edge is still collected. The break
    // below uses a strict comparison for the same reason at the bottom edge.
    for (qsizetype i = firstRowReaching(items_.size(), environment_.rowFrame, area.top(), true); i < items_.size();
         ++i) {
        const QRectF frame = environment_.rowFrame(i);
        if (frame.normalized().top() > area.bottom())
            break;
        frames.insert(items_.at(i).id, frame);
    }
    return TorrentMultiSelectionState::idsIntersecting(frames, bulkSelectableIDs_, rect);
}

TorrentMultiSelectionState::MarqueeMode TorrentListSelectionGesture::marqueeMode() const
{
    // Shift is tested first, so Shift and Ctrl together add rather than toggle. session_ is read
    // without a check because this is reached only while a marquee is active.
    if (session_->hasShift)
        return TorrentMultiSelectionState::MarqueeMode::Add;
    if (session_->hasCommand)
        return TorrentMultiSelectionState::MarqueeMode::Toggle;
    return TorrentMultiSelectionState::MarqueeMode::Replace;
}

std::optional<QRectF> TorrentListSelectionGesture::marqueeRect() const
{
    if (!isMarqueeActive())
        return std::nullopt;
    const TorrentListScrollMetrics m = metrics();
    // Bounds at least as large as the viewport, so a short list's empty space
    // below the last row can still be swept.
    const QRectF bounds(0, 0, std::max(m.contentSize.width(), m.viewportSize.width()),
        std::max(m.contentSize.height(), m.viewportSize.height()));
    return selectionMarqueeRect(bounds, session_->startContentPoint, session_->currentContentPoint);
}

void TorrentListSelectionGesture::applyMarqueeSelection(TorrentMultiSelectionState& selection) const
{
    const std::optional<QRectF> rect = marqueeRect();
    const QSet<QString> hits = rect ? bulkSelectableIDsMeeting(*rect) : QSet<QString> {};
    // The ids from press time are passed, not the current ones. Otherwise rows hit by the previous
    // move would count as selected beforehand, and Toggle would work against its own last result.
    selection.applyMarquee(session_->baseSelectedIDs, hits, marqueeMode(), items_);
}

void TorrentListSelectionGesture::finish(TorrentMultiSelectionState& selection)
{
    selectionDidChange(selection);
}

void TorrentListSelectionGesture::selectionDidChange(const TorrentMultiSelectionState& selection)
{
    if (selection.selectedIDs.isEmpty() && !selection.focusedNonBulkID)
        lastClick_.reset();
}

TorrentListGestureRequests TorrentListSelectionGesture::press(
    const TorrentListPointerPress& event, TorrentMultiSelectionState& selection)
{
    TorrentListGestureRequests requests;
    if (event.button != Qt::LeftButton)
        return requests;
    if (session_) {
        // A press without the previous release: that release went elsewhere.
        requests = cancel();
    }
    // Set after cancel() may have replaced the whole struct; set any earlier, it would be lost.
    requests.backgroundTap = true;

    Session session;
    session.startViewportPoint = event.viewportPoint;
    session.lastViewportPoint = event.viewportPoint;
    session.startContentPoint = event.viewportPoint + metrics().offset;
    session.currentContentPoint = session.startContentPoint;
    // Ctrl stands in for the toggle key; Alt and Meta do not matter.
    session.hasCommand = event.modifiers.testFlag(Qt::ControlModifier);
    session.hasShift = event.modifiers.testFlag(Qt::ShiftModifier);
    session.clickCount = std::max(1, event.clickCount);
    // Taken before the press edits the selection. If Ctrl is pressed on an unselected row and the
    // press becomes a marquee, the base still lacks that row, so the sweep toggles it once and not
    // a second time on top of the press.
    session.baseSelectedIDs = selection.selectedIDs;

    const std::optional<qsizetype> row = rowAt(session.startContentPoint);
    if (row) {
        const TorrentSelectionItem& item = items_.at(*row);
        session.pressedRowID = item.id;
        if (session.hasShift) {
            // The range is applied on release, unless the press becomes a marquee.
        } else if (session.hasCommand) {
            selection.toggle(item.id, item.isBulkSelectable, items_);
        } else {
            // A row that is the only selected one fits neither branch below, as the selection
            // already is what a click would make of it.
            const bool isMember = selection.selectedIDs.contains(item.id) || selection.focusedNonBulkID == item.id;
            // Keeping a multi-selection while the button is down lets a drag
            // start from it; the release collapses it if no marquee came.
            if (isMember && selection.selectedIDs.size() >= 2)
                session.deferredCollapseToSingle = true;
            else if (!isMember)
                selection = selectSingle(item);
        }
    } else if (!session.hasCommand && !session.hasShift) {
        // Only a plain press on empty space clears. With Ctrl or Shift held the selection stays,
        // since a marquee may be about to build on it.
        selection = TorrentMultiSelectionState {};
    }

    session_ = session;
    finish(selection);
    return requests;
}

TorrentListGestureRequests TorrentListSelectionGesture::move(
    const QPointF& viewportPoint, Qt::MouseButtons buttons, TorrentMultiSelectionState& selection)
{
    if (!session_)
        return {};
    if (!buttons.testFlag(Qt::LeftButton))
        return cancel();

    TorrentListGestureRequests requests;
    session_->lastViewportPoint = viewportPoint;
    session_->currentContentPoint = viewportPoint + metrics().offset;
    // The distance is measured in the viewport, so scrolling under a held button does not start a
    // marquee by itself. A move by (3, 4) has length 5 and does start one. The flag then stays set
    // until the session ends, even if the pointer returns to where it began.
    if (!session_->isMarqueeActive
        && QLineF(session_->startViewportPoint, viewportPoint).length() >= marqueeThreshold) {
        session_->isMarqueeActive = true;
        autoScrollCarry_ = 0;
        requests.marqueeBegan = true;
    }
    if (session_->isMarqueeActive) {
        applyMarqueeSelection(selection);
        requests.marqueeChanged = true;
        finish(selection);
    }
    return requests;
}

TorrentListGestureRequests TorrentListSelectionGesture::contentMoved(TorrentMultiSelectionState& selection)
{
    if (!isMarqueeActive())
        return {};
    // The pointer has not moved, so its last viewport point is paired with the new offset: at y
    // 100, scrolling from 40 to 60 takes the marquee's end from 140 to 160 in the content.
    session_->currentContentPoint = session_->lastViewportPoint + metrics().offset;
    applyMarqueeSelection(selection);
    finish(selection);
    TorrentListGestureRequests requests;
    requests.marqueeChanged = true;
    return requests;
}

TorrentListGestureRequests TorrentListSelectionGesture::release(
    const QPointF& viewportPoint, TorrentMultiSelectionState& selection)
{
    TorrentListGestureRequests requests;
    requests.stopAutoScroll = true;
    autoScrollCarry_ = 0;
    if (!session_)
        return requests;
    Session session = *session_;

    if (session.isMarqueeActive) {
        // This writes to session_ and not to the local copy because applyMarqueeSelection reads
        // the member. The reset has to wait until after that call.
        session_->currentContentPoint = viewportPoint + metrics().offset;
        applyMarqueeSelection(selection);
        session_.reset();
        lastClick_.reset();
        requests.marqueeChanged = true;
        finish(selection);
        return requests;
    }
    session_.reset();

    // A row that left the list since the press counts as background.
    const TorrentSelectionItem* item = session.pressedRowID ? itemWithID(*session.pressedRowID) : nullptr;
    if (!item) {
        lastClick_.reset();
    } else if (session.hasShift) {
        // The modifiers are those of the press, so letting go of a key before the button makes no
        // difference.
        selection.extendSelection(item->id, items_, session.hasCommand);
        lastClick_.reset();
    } else if (session.hasCommand) {
        // The toggle was already done on press. Only the click memory is dropped here, so a
        // Ctrl-click cannot be half of a double-click.
        lastClick_.reset();
    } else {
        if (session.deferredCollapseToSingle)
            selection = selectSingle(*item);
        // Without a clock each release is stamped 0, and the interval test below then passes for
        // any two clicks.
        const std::int64_t now = environment_.clockMs ? environment_.clockMs() : 0;
        // With an interval of 400 ms, releases at 1000 and 1350 on the same row pair up if the
        // presses were at most 6 px apart. Presses 7 px apart pair only when the second one
        // arrived with a click count above 1. A selection of several tasks rules out a reveal.
        const bool repeats = lastClick_ && lastClick_->rowID == item->id
            && now - lastClick_->timestampMs <= environment_.doubleClickIntervalMs
            && (session.clickCount > 1
                || QLineF(session.startViewportPoint, lastClick_->viewportPoint).length() <= repeatClickDistance)
            && selection.selectedIDs.size() <= 1;
        if (repeats) {
            // Forgotten, so a third click starts a new pair.
            lastClick_.reset();
            requests.reveal = item->id;
        } else {
            // The position is that of the press and the time that of the release, the same pairing
            // the test above uses for the next click.
            lastClick_ = LastClick { item->id, session.startViewportPoint, now };
        }
    }
    finish(selection);
    return requests;
}

TorrentListGestureRequests TorrentListSelectionGesture::cancel()
{
    TorrentListGestureRequests requests;
    requests.stopAutoScroll = true;
    // Read before the reset, because isMarqueeActive() is false once the session is gone, and the
    // vanished marquee would then stay painted.
    requests.marqueeChanged = isMarqueeActive();
    session_.reset();
    autoScrollCarry_ = 0;
    return requests;
}

std::optional<qreal> TorrentListSelectionGesture::autoScrollStep(qreal y, qreal height)
{
    // Written as a negation so that a height that is not a number is turned away as well.
    if (!(height > 0))
        return std::nullopt;
    // The step grows linearly with the depth into the zone: 36 px gives 36 / 72 * 18 = 9, and 72
    // px or more gives the full 18. A depth of 4 would give 1 and is raised to the minimum of 2.
    // Depths above 36 occur only when the pointer is outside the viewport, so pulling further out
    // scrolls faster.
    const auto magnitude = [](qreal depthIntoZone) {
        const qreal depth
            = depthIntoZone <= 0 ? 0 : std::min(depthIntoZone, autoScrollRamp) / autoScrollRamp * autoScrollMaximumStep;
        return std::max(depth, autoScrollMinimumStep);
    };
    // In a viewport less than 72 px high the two zones overlap and the top one wins: at height 60,
    // y 30 lies in both and scrolls up.
    if (y < autoScrollEdgeZone)
        return -magnitude(autoScrollEdgeZone - y);
    if (y > height - autoScrollEdgeZone)
        return magnitude(y - (height - autoScrollEdgeZone));
    return std::nullopt;
}

int TorrentListSelectionGesture::autoScrollTick()
{
    if (!isMarqueeActive())
        return 0;
    const TorrentListScrollMetrics m = metrics();
    const std::optional<qreal> step = autoScrollStep(session_->lastViewportPoint.y(), m.viewportSize.height());
    if (!step) {
        autoScrollCarry_ = 0;
        return 0;
    }
    const qreal current = m.offset.y();
    // std::clamp requires a lower bound no greater than the upper one, which a negative maximum
    // would break.
    const qreal limit = std::max(0, m.maximumOffsetY);
    const qreal target = std::clamp(current + autoScrollCarry_ + *step, qreal(0), limit);
    const qreal delta = target - current;
    // The step is at least 2 px and the carry below 1, so a delta this small comes from the clamp:
    // the list is at its end. Dropping the carry keeps a leftover fraction from being applied
    // later.
    if (std::abs(delta) <= autoScrollDeadBand) {
        autoScrollCarry_ = 0;
        return 0;
    }
    // The scroll bar takes whole pixels; what it drops is owed to the next
    // tick, so 6.5 px a tick averages 6.5 px rather than 6.
    const qreal whole = std::trunc(delta);
    // With a step of 6.5 the first tick returns 6 and keeps 0.5; the second has 7.0 to give,
    // returns 7 and keeps nothing. trunc rounds towards zero, so scrolling up works the same way
    // with a negative carry.
    autoScrollCarry_ = delta - whole;
    return static_cast<int>(whole);
}

std::optional<QString> TorrentListSelectionGesture::contextPress(
    const QPointF& viewportPoint, TorrentMultiSelectionState& selection, TorrentListGestureRequests* requests)
{
    if (requests)
        requests->backgroundTap = true;
    const std::optional<qsizetype> row = rowAt(viewportPoint + metrics().offset);
    // Unlike a plain left press, a right press on empty space keeps the selection. session_ is not
    // touched in this method, so a left press being tracked goes on.
    if (!row)
        return std::nullopt;
    const TorrentSelectionItem& item = items_.at(*row);
    selection.select(item.id, item.isBulkSelectable);
    finish(selection);
    return item.id;
}

} // namespace vx
