/*
 * Draws a square icon button and turns key presses into clicks. Setters store state and request a
 * repaint only when something changed, and paintEvent reads that state afresh, rendering the icon
 * again for the current colour and pixel ratio. The two key handlers work as a pair: a press
 * clicks at once, so the release of Space must be kept from the base class.
 */
#include "Features/Sidebar/Views/SidebarIconButton.h"

#include "Shared/UI/Appearance/ColorResource.h"
#include "Shared/UI/Appearance/ImageResource.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace vx {

namespace {
    constexpr int kIconSide = 20;
    constexpr qreal kCornerRadius = 8;
}

SidebarIconButton::SidebarIconButton(const QString& imageName, QWidget* parent)
    : QAbstractButton(parent)
    , imageName_(imageName)
{
    setFixedSize(side, side);
    setCursor(Qt::ArrowCursor);
}

void SidebarIconButton::setHelp(const QString& help)
{
    setToolTip(help);
    setAccessibleName(help);
}

void SidebarIconButton::setHighlighted(bool highlighted)
{
    if (highlighted_ == highlighted)
        return;
    highlighted_ = highlighted;
    update();
}

QSize SidebarIconButton::sizeHint() const
{
    return { side, side };
}

void SidebarIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square(0, 0, side, side);
    if (highlighted_) {
        QPainterPath path;
        path.addRoundedRect(square, kCornerRadius, kCornerRadius);
        painter.fillPath(path, assetColor(ColorResource::Gray10));
    }
    const QPixmap icon = ImageResource::render(
        imageName_, QSize(kIconSide, kIconSide), windowInkColor(), devicePixelRatioF());
    // Centres the icon: (28 - 20) / 2.0 leaves 4 px on each side.
    const QPointF topLeft((side - kIconSide) / 2.0, (side - kIconSide) / 2.0);
    painter.drawPixmap(QRectF(topLeft, QSizeF(kIconSide, kIconSide)), icon, QRectF(icon.rect()));
}

void SidebarIconButton::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Acts on the key press itself, like the other keyboard paths of the row.
        if (hasFocus()) {
            // Accepted before click(), because the click handlers run inside that call.
            event->accept();
            click();
            return;
        }
        // Without focus the key is left unhandled and passes on to the parent widget.
        event->ignore();
        return;
    default:
        QAbstractButton::keyPressEvent(event);
    }
}

void SidebarIconButton::keyReleaseEvent(QKeyEvent* event)
{
    // The press clicked already; the button's own Space-release click would be a second one.
    if (event->key() == Qt::Key_Space) {
        event->accept();
        return;
    }
    QAbstractButton::keyReleaseEvent(event);
}

bool SidebarIconButton::hitButton(const QPoint& pos) const
{
    // The whole square takes clicks, including the corners outside the rounded highlight.
    return rect().contains(pos);
}

} // namespace vx
