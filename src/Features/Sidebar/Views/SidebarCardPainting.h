#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QSize>

namespace vx::SidebarCardPainting {

// The part of an image of `imageSize` that fills `frame` keeping its aspect
// ratio (aspect fill): centred, cropped on the long side, never letterboxed.
QRectF aspectFillSource(QSizeF imageSize, QSizeF frame);

// The "xmark.circle.fill" symbol in two colours: the mark in `primary`, the
// disc around it in `secondary`.
QPixmap paletteSymbol(const QString& name, QSize size, const QColor& primary, const QColor& secondary, qreal ratio);

} // namespace vx::SidebarCardPainting
