/*
 * Watches a widget and its window through one event filter. Events only queue a report; deliver()
 * computes the rectangle later, so a burst of moves and resizes yields one call with the final
 * position.
 */
#include "Shared/UI/Windows/WindowFrameReporter.h"

#include <QEvent>
#include <QTimer>

namespace vx {

WindowFrameReporter::WindowFrameReporter(QWidget* view, OnChange onChange)
    : QObject(view)
    , view_(view)
    , onChange_(std::move(onChange))
{
    view->installEventFilter(this);
    attachToWindow();
}

WindowFrameReporter::~WindowFrameReporter()
{
    if (window_ && window_ != view_)
        window_->removeEventFilter(this);
}

void WindowFrameReporter::setOnChange(OnChange onChange)
{
    onChange_ = std::move(onChange);
    scheduleReport();
}

void WindowFrameReporter::attachToWindow()
{
    // When the view is its own window, the filter set in the constructor must stay: nothing would
    // install it again.
    if (window_ && window_ != view_)
        window_->removeEventFilter(this);
    // Clearing the token turns a report already queued for the old window into a no-op and lets a
    // new one be queued.
    pendingReport_.reset();
    lastReportedRect_.reset();
    window_ = view_ ? view_->window() : nullptr;
    if (window_ && window_ != view_)
        window_->installEventFilter(this);
    scheduleReport();
}

void WindowFrameReporter::scheduleReport()
{
    if (!view_ || !view_->window() || pendingReport_)
        return;
    const QUuid token = QUuid::createUuid();
    pendingReport_ = token;
    QTimer::singleShot(0, this, [guard = QPointer(this), token] {
        if (guard)
            guard->deliver(token);
    });
}

void WindowFrameReporter::deliver(QUuid token)
{
    // Only the timer holding the current token may report; one queued before a window change does
    // not match.
    if (!view_ || pendingReport_ != token)
        return;
    pendingReport_.reset();
    if (!view_->window())
        return;
    const QRect rect(view_->mapToGlobal(QPoint(0, 0)), view_->size());
    if (lastReportedRect_ == rect)
        return;
    lastReportedRect_ = rect;
    if (onChange_)
        onChange_(rect);
}

bool WindowFrameReporter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        // Reparenting within the same window keeps the filter and the last rectangle.
        if (watched == view_ && view_->window() != window_)
            attachToWindow();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::LayoutRequest:
        scheduleReport();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vx
