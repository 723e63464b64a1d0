#pragma once

#include <QPainter>
#include <QRectF>

namespace vx {

// The look shared by the confirmation panel's popups: a rounded card in the
// window colour with two soft shadows and a thin outline, centred in a
// transparent margin that leaves room for the shadows.
namespace PopupCard {
    inline constexpr qreal cornerRadius = 12;
    inline constexpr int padding = 8;
    inline constexpr int rowSpacing = 2;
    inline constexpr qreal rowCornerRadius = 6;

    void paint(QPainter& painter, const QRectF& cardRect, const QColor& windowColor);
} // namespace PopupCard

} // namespace vx
