#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace vx {

// Draws the blurred shadow of a rounded rectangle (colour with its opacity,
// blur radius, offset), the way a drop shadow around a card looks. Pixels are
// blurred in software; keep radii moderate on large areas.
void drawSoftShadow(
    QPainter& painter, const QRectF& rect, qreal cornerRadius, const QColor& color, qreal blurRadius, QPointF offset);

} // namespace vx
