/*
 * Paints a popup's card from back to front: two soft black shadows, the fill, then the outline,
 * leaving the painter's state as it found it.
 */
#include "Features/Torrents/Views/AddTorrent/PopupCard.h"

#include "Shared/UI/Appearance/ColorResource.h"
#include "Shared/UI/Painting/SoftShadow.h"

#include <QPainterPath>

namespace vx {

void PopupCard::paint(QPainter& painter, const QRectF& cardRect, const QColor& windowColor)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The alphas are truncated: 255 * 0.07 gives 17 here and 255 * 0.04 gives 10 below.
    drawSoftShadow(painter, cardRect, cornerRadius, QColor(0, 0, 0, int(255 * 0.07)), 8, QPointF(0, 3));
    drawSoftShadow(painter, cardRect, cornerRadius, QColor(0, 0, 0, int(255 * 0.04)), 1, QPointF(0, 1));
    QPainterPath shape;
    shape.addRoundedRect(cardRect, cornerRadius, cornerRadius);
    painter.fillPath(shape, windowColor);
    // The outline straddles the card's edge like a stroked shape.
    painter.setPen(QPen(assetColor(ColorResource::Gray20), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
}

} // namespace vx
