#pragma once

#include <QColor>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;

namespace vx {

// The images and shadows of task rows, rendered once per kind and reused.
// Parsing an SVG and blurring a shadow are by far the dearest steps of painting
// a row, and a list repaints every visible row on each hover or refresh.
namespace TorrentRowArtwork {
    // The named image at `size` and `devicePixelRatio`, tinted when `tint` is
    // set, from QPixmapCache after the first render of that combination.
    QPixmap image(const QString& name, const QSizeF& size, std::optional<QColor> tint, qreal devicePixelRatio);
    void drawImage(QPainter& painter, const QString& name, const QRectF& target, std::optional<QColor> tint);

    // A soft shadow under a rounded rect. The blurred image of one small rounded
    // rect per (colour, radius, blur, pixel ratio) is cut into nine slices and
    // stretched over `rect`, so any card size reuses one blur. The caller
    // paints the shape itself (nearly) opaque over it: what lies under the
    // shape is not drawn.
    void drawShadow(QPainter& painter, const QRectF& rect, qreal cornerRadius, const QColor& color, qreal blurRadius,
        QPointF offset);

    // A rounded rect filled with an opaque colour and outlined by a
    // `borderWidth` line inside its edge. Corners and edges come from one
    // cached image per look; the inside is a plain fill. Rasterising the
    // antialiased shape for every card costs more than the rest of the row.
    void drawRoundedCard(QPainter& painter, const QRectF& rect, qreal cornerRadius, const QColor& fill,
        const QColor& border, qreal borderWidth);

    // How many SVG renders and blurs ran since the start (benchmarks check that
    // they stop after the first of each kind).
    struct RenderCounts {
        int images = 0;
        int shadows = 0;
        int cards = 0;
    };
    RenderCounts renderCounts();
} // namespace TorrentRowArtwork

} // namespace vx
