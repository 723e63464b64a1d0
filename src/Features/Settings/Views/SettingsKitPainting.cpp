#include "Features/Settings/Views/SettingsKitPainting.h"

#include "Shared/UI/Appearance/AppearanceManager.h"
#include "Shared/UI/Painting/SoftShadow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace vx {

QFont settingsFont(int pixelSize, QFont::Weight weight)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QColor settingsTextColor()
{
    return windowInkColor();
}

QColor settingsCardColor()
{
    // The dark window is painted in the same colour as the cards' light
    // surface, so in dark cards take the raised card colour to stand out.
    if (AppearanceManager::isDark())
        return assetColor(ColorResource::Card);
    return assetColor(ColorResource::Background);
}

QColor settingsColor(ColorResource color, qreal opacity)
{
    QColor value = assetColor(color);
    value.setAlphaF(float(value.alphaF() * opacity));
    return value;
}

SoftShadowUnderlay::SoftShadowUnderlay(QWidget* widget, Shadow shadow)
    : QObject(widget)
    , widget_(widget)
    , shadow_(shadow)
{
    widget_->installEventFilter(this);
    watchParent(widget_->parentWidget());
}

QRect SoftShadowUnderlay::coveredRect() const
{
    return coveredRect(widget_->geometry());
}

QRect SoftShadowUnderlay::coveredRect(const QRect& widgetGeometry) const
{
    // drawSoftShadow's blur reaches 1.5 radii beyond the shape.
    const int margin = int(std::ceil(shadow_.blurRadius * 1.5)) + 1;
    return widgetGeometry.translated(shadow_.offset.toPoint()).adjusted(-margin, -margin, margin, margin);
}

void SoftShadowUnderlay::watchParent(QWidget* parent)
{
    if (parent_ == parent)
        return;
    if (parent_)
        parent_->removeEventFilter(this);
    parent_ = parent;
    if (parent_)
        parent_->installEventFilter(this);
}

void SoftShadowUnderlay::updateParent(const QRect& widgetGeometry)
{
    if (parent_ && widgetGeometry.isValid())
        parent_->update(coveredRect(widgetGeometry));
}

bool SoftShadowUnderlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget_) {
        switch (event->type()) {
        case QEvent::ParentChange:
            watchParent(widget_->parentWidget());
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            // The shadow reaches past the widget: what the parent repaints by
            // itself for a moved widget does not cover it.
            updateParent(lastGeometry_);
            updateParent(widget_->geometry());
            lastGeometry_ = widget_->geometry();
            break;
        default:
            break;
        }
        return false;
    }
    if (watched == parent_ && event->type() == QEvent::Paint && !painting_) {
        // The parent paints itself first (its own background may be part of
        // that), then the shadow goes on top of it; its children follow. The
        // event goes round again so that the underlays of siblings, which
        // filter the same parent, each get their turn; the parent paints once.
        painting_ = true;
        QCoreApplication::sendEvent(parent_, event);
        painting_ = false;
        paintOnParent(parent_);
        return true;
    }
    return false;
}

void SoftShadowUnderlay::paintOnParent(QWidget* parent)
{
    if (!widget_->isVisible() || widget_->size().isEmpty())
        return;
    const QRect covered = coveredRect();
    const QColor color = settingsColor(shadow_.color, shadow_.opacity);
    const qreal ratio = parent->devicePixelRatioF();
    if (cacheSize_ != widget_->size() || cacheColor_ != color.rgba() || cacheRatio_ != ratio) {
        cache_ = QImage(covered.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        cache_.setDevicePixelRatio(ratio);
        cache_.fill(Qt::transparent);
        QPainter painter(&cache_);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF origin = QPointF(widget_->geometry().topLeft() - covered.topLeft());
        drawSoftShadow(painter, QRectF(origin, QSizeF(widget_->size())), shadow_.cornerRadius, color,
            shadow_.blurRadius, shadow_.offset);
        cacheSize_ = widget_->size();
        cacheColor_ = color.rgba();
        cacheRatio_ = ratio;
    }
    QPainter painter(parent);
    painter.drawImage(covered.topLeft(), cache_);
}

} // namespace vx
