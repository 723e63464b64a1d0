/*
 * Connects the pointer-selection gesture to a real scroll area. An event filter on the viewport
 * turns mouse events into gesture calls, and run() wraps those that may edit the selection: it
 * fetches the selection through a hook, lets the gesture edit a copy, hands back a changed copy
 * and then carries out the requests. Scroll bar changes come back in as contentMoved, which is how
 * an auto-scroll tick makes the marquee grow. The filter consumes no event, so the viewport still
 * receives them all.
 */
#include "Features/Torrents/Views/TaskList/TorrentListSelectionGestureDriver.h"

#include "Shared/UI/Appearance/ColorResource.h"

#include <QAbstractScrollArea>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleHints>

#include <chrono>

namespace vx {

namespace {

    // A steady clock does not jump when the system time is set, so the gap between two clicks can
    // be relied on.
    std::int64_t monotonicMs()
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }

} // namespace

// The double-click interval is read once, here; a later change of the system setting does not
// reach the gesture.
TorrentListSelectionGestureDriver::TorrentListSelectionGestureDriver(
    QAbstractScrollArea& area, std::function<QRectF(qsizetype)> rowFrame, Hooks hooks)
    : QObject(&area)
    , area_(area)
    , viewport_(area.viewport())
    , hooks_(std::move(hooks))
    , gesture_(TorrentListSelectionGesture::Environment {
          std::move(rowFrame),
          [this] { return metrics(); },
          &monotonicMs,
          QGuiApplication::styleHints()->mouseDoubleClickInterval(),
      })
{
    // The auto-scroll speed is a step per tick, so uneven ticks would show as uneven scrolling.
    autoScroll_.setTimerType(Qt::PreciseTimer);
    autoScroll_.setInterval(TorrentListSelectionGesture::autoScrollTickMs);
    connect(&autoScroll_, &QTimer::timeout, this, &TorrentListSelectionGestureDriver::autoScrollTick);

    // Button-less moves reach the viewport only with tracking on; one of them
    // during a press means its release went elsewhere.
    viewport_->setMouseTracking(true);
    viewport_->installEventFilter(this);
    // This fires for any scrolling, by wheel or key too. contentMoved does nothing unless a
    // marquee is active.
    const auto scrolled = [this] { run([this](auto& s) { return gesture_.contentMoved(s); }); };
    connect(area_.verticalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
    connect(area_.horizontalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // Once another application is active the release may never arrive here, so the press is
        // ended now.
        if (state != Qt::ApplicationActive)
            cancel();
    });
}

TorrentListSelectionGestureDriver::~TorrentListSelectionGestureDriver()
{
    // Deleted by the area's own destructor: nothing it watches may call in
    // once this is gone.
    autoScroll_.stop();
    if (viewport_)
        viewport_->removeEventFilter(this);
    if (watchedWindow_)
        watchedWindow_->removeEventFilter(this);
}

void TorrentListSelectionGestureDriver::setItems(const TorrentSelectionItems& items)
{
    gesture_.setItems(items);
    // Comes after the gesture has the new rows, so an active marquee is applied again to the
    // current ids and frames.
    rowsMoved();
}

void TorrentListSelectionGestureDriver::rowsMoved()
{
    run([this](auto& s) { return gesture_.contentMoved(s); });
}

void TorrentListSelectionGestureDriver::cancel()
{
    // Does not go through run(), because cancelling leaves the selection alone; only the timer and
    // the repaint need attention.
    carryOut(gesture_.cancel());
}

TorrentListScrollMetrics TorrentListSelectionGestureDriver::metrics() const
{
    const QScrollBar* vertical = area_.verticalScrollBar();
    const QScrollBar* horizontal = area_.horizontalScrollBar();
    const QSize viewport = area_.viewport()->size();
    TorrentListScrollMetrics m;
    m.offset = QPointF(horizontal->value(), vertical->value());
    m.viewportSize = QSizeF(viewport);
    // Derives the content size from scroll bars that count pixels from 0: a maximum of 400 with a
    // viewport 600 high means content 1000 high. When everything fits, the maximum is 0 and the
    // size equals the viewport.
    m.contentSize = QSizeF(horizontal->maximum() + viewport.width(), vertical->maximum() + viewport.height());
    m.maximumOffsetY = vertical->maximum();
    return m;
}

void TorrentListSelectionGestureDriver::run(
    const std::function<TorrentListGestureRequests(TorrentMultiSelectionState&)>& step)
{
    TorrentMultiSelectionState selection = hooks_.selection ? hooks_.selection() : TorrentMultiSelectionState {};
    const TorrentMultiSelectionState before = selection;
    const TorrentListGestureRequests requests = step(selection);
    // The tap comes first: it ends text editing before the selection moves.
    const QPointer<TorrentListSelectionGestureDriver> self(this);
    if (requests.backgroundTap && hooks_.backgroundTap)
        hooks_.backgroundTap();
    // A hook can run code that deletes this object, so the guarded pointer is checked before any
    // member is used again.
    if (!self)
        return;
    if (selection != before && hooks_.editSelection)
        hooks_.editSelection(selection);
    if (!self)
        return;
    carryOut(requests);
}

void TorrentListSelectionGestureDriver::carryOut(const TorrentListGestureRequests& requests)
{
    if (requests.stopAutoScroll)
        autoScroll_.stop();
    if (requests.marqueeBegan) {
        if (hooks_.marqueeBegan)
            hooks_.marqueeBegan();
        autoScroll_.start();
    }
    if (requests.marqueeChanged)
        area_.viewport()->update();
    // Stays last, so that no member is touched after the hook has run.
    if (requests.reveal && hooks_.reveal)
        hooks_.reveal(*requests.reveal);
}

void TorrentListSelectionGestureDriver::autoScrollTick()
{
    const int by = gesture_.autoScrollTick();
    // A step of 0 alone does not stop the timer: with the marquee still active the pointer may
    // come back to an edge, and nothing but marqueeBegan would start the ticks again.
    if (!gesture_.isMarqueeActive()) {
        autoScroll_.stop();
        return;
    }
    if (by != 0) {
        QScrollBar* vertical = area_.verticalScrollBar();
        // valueChanged then grows the marquee over the rows coming into view.
        vertical->setValue(vertical->value() + by);
    }
}

void TorrentListSelectionGestureDriver::watchWindow()
{
    // Looked up on each left press that is tracked, since the area may have been moved to another
    // window since the last one.
    QWidget* window = area_.window();
    if (window == watchedWindow_)
        return;
    if (watchedWindow_)
        watchedWindow_->removeEventFilter(this);
    watchedWindow_ = window;
    if (window)
        window->installEventFilter(this);
}

bool TorrentListSelectionGestureDriver::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == watchedWindow_ && watched != viewport_) {
        // A modal dialog has opened over the window, and the button's release may go to it.
        if (event->type() == QEvent::WindowBlocked)
            cancel();
        return false;
    }
    if (watched != viewport_)
        return false;

    switch (event->type()) {
    // Qt sends the second press of a double-click as MouseButtonDblClick in place of
    // MouseButtonPress. Both have to open a session, or the second release would find none and no
    // reveal could follow.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPointF point = mouse->position();
        if (mouse->button() == Qt::LeftButton) {
            // The row keeps this press for itself. No session is opened for it, so the
            // isPressActive() tests below pass over its moves and release.
            if (hooks_.rowTakesPress && hooks_.rowTakesPress(point))
                break;
            watchWindow();
            const TorrentListPointerPress press { point, mouse->modifiers(), Qt::LeftButton,
                event->type() == QEvent::MouseButtonDblClick ? 2 : 1 };
            run([&](auto& s) { return gesture_.press(press, s); });
        } else if (mouse->button() == Qt::RightButton) {
            // contextPress returns the row's id, while run() needs the requests as the result;
            // hence the out parameter.
            run([&](auto& s) {
                TorrentListGestureRequests requests;
                gesture_.contextPress(point, s, &requests);
                return requests;
            });
        }
        break;
    }
    case QEvent::MouseMove:
        // Tracking delivers hover moves too; testing first avoids fetching and comparing the
        // selection for each of them.
        if (gesture_.isPressActive()) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QPointF point = mouse->position();
            const Qt::MouseButtons buttons = mouse->buttons();
            run([&](auto& s) { return gesture_.move(point, buttons, s); });
        }
        break;
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && gesture_.isPressActive()) {
            const QPointF point = mouse->position();
            run([&](auto& s) { return gesture_.release(point, s); });
        }
        break;
    }
    case QEvent::Hide:
        cancel();
        break;
    default:
        break;
    }
    return false;
}

std::optional<QRectF> TorrentListSelectionGestureDriver::viewportMarqueeRect() const
{
    const std::optional<QRectF> rect = gesture_.marqueeRect();
    // A perfectly straight sweep has one side of 0 and is still returned; only a rectangle with
    // neither width nor height is dropped.
    if (!rect || !(rect->width() > 0 || rect->height() > 0))
        return std::nullopt;
    // Reverses the mapping used for presses: content y 140 at offset 40 is painted at 100.
    return rect->translated(-metrics().offset);
}

void TorrentListSelectionGestureDriver::paintMarquee(QPainter& painter, const QRectF& rect, bool dark)
{
    constexpr qreal radius = 6;
    const QColor base = colorValue(ColorResource::Primary400, dark);
    QColor fill = base;
    fill.setAlphaF(dark ? 0.14 : 0.08);
    QColor border = base;
    border.setAlphaF(dark ? 0.6 : 0.52);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const auto paintShape = [&] {
        QPainterPath shape;
        shape.addRoundedRect(rect, radius, radius);
        painter.fillPath(shape, fill);
        // Inside the edge: the stroke's centre sits half a pixel in.
        QPainterPath edge;
        edge.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
        painter.setPen(QPen(border, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(edge);
    };
    // Below 14 px (2 * 6 + 2) on either side there is little or nothing between the corners, so
    // the shape is painted whole.
    if (rect.width() < 2 * radius + 2 || rect.height() < 2 * radius + 2) {
        paintShape();
        painter.restore();
        return;
    }
    // A marquee may cover the whole list: rasterising it as one antialiased
    // shape cost more than the rows under it. Only the corners are shapes;
    // the sides and the inside are plain rectangles, the same pixels where
    // the edges lie on whole pixels (pointer positions always do).
    const QRectF inner = rect.adjusted(radius, radius, -radius, -radius);
    // The fill is translucent, so the pieces must not overlap or the shared pixels would come out
    // stronger. For a 100 by 50 marquee the middle band is 100 by 38, and the bands above and
    // below are 88 by 6, which leaves the four corner squares free.
    painter.fillRect(QRectF(rect.left(), inner.top(), rect.width(), inner.height()), fill);
    painter.fillRect(QRectF(inner.left(), rect.top(), inner.width(), radius), fill);
    painter.fillRect(QRectF(inner.left(), inner.bottom(), inner.width(), radius), fill);
    painter.fillRect(QRectF(inner.left(), rect.top(), inner.width(), 1), border);
    painter.fillRect(QRectF(inner.left(), rect.bottom() - 1, inner.width(), 1), border);
    painter.fillRect(QRectF(rect.left(), inner.top(), 1, inner.height()), border);
    painter.fillRect(QRectF(rect.right() - 1, inner.top(), 1, inner.height()), border);
    const QSizeF corner(radius, radius);
    for (const QPointF& at : { rect.topLeft(), QPointF(inner.right(), rect.top()), QPointF(rect.left(), inner.bottom()),
             inner.bottomRight() }) {
        // Paints the full rounded shape but lets only one 6 px square through, so the curve is the
        // same as in a small marquee.
        painter.setClipRect(QRectF(at, corner), Qt::IntersectClip);
        paintShape();
        // Drops this corner's clip, because intersecting it with the next corner's would leave
        // nothing to paint. The new save() keeps the last restore() matched, and the render hint
        // is set again because restore() undid it.
        painter.restore();
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
    }
    painter.restore();
}

} // namespace vx
