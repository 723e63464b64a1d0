#include "App/DeferredToolbarWidth.h"

#include <QMetaObject>

#include <cmath>

namespace vx {

DeferredToolbarWidth::DeferredToolbarWidth(QObject* parent)
    : QObject(parent)
{
}

void DeferredToolbarWidth::update(double width)
{
    if (!std::isfinite(width) || width <= 0)
        return;
    pendingWidth_ = std::floor(width);
    if (isScheduled_)
        return;
    isScheduled_ = true;
    // The object is the call's context: a pass queued for a destroyed object is dropped.
    QMetaObject::invokeMethod(this, &DeferredToolbarWidth::apply, Qt::QueuedConnection);
}

void DeferredToolbarWidth::apply()
{
    isScheduled_ = false;
    if (!pendingWidth_)
        return;
    const double width = *pendingWidth_;
    pendingWidth_.reset();
    if (width == value_)
        return;
    value_ = width;
    Q_EMIT valueChanged(value_);
}

} // namespace vx
