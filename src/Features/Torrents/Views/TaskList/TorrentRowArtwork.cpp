/*
 * Paints the costly parts of a task row from small pixmaps kept in QPixmapCache, so that a repaint
 * is mostly blits. Each look is identified by a text key. On a miss the pixmap is rendered,
 * counted and inserted, and on a hit it is used as it is. Shadows and cards go further: one small
 * square source is cut into nine slices and stretched, so the card's size never enters the key.
 * The pixmap cache and the counters are shared by all callers without locking, so this code
 * belongs on the GUI thread.
 */
#include "Features/Torrents/Views/TaskList/TorrentRowArtwork.h"

#include "Shared/UI/Appearance/ImageResource.h"
#include "Shared/UI/Painting/SoftShadow.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

#include <cmath>

namespace vx::TorrentRowArtwork {

namespace {
    // Raised only on a cache miss. An entry that QPixmapCache has evicted is rendered and counted
    // again, so the numbers can exceed the count of distinct looks.
    RenderCounts counts;

    // The key part for a colour, alpha included, so two opacities of one colour get separate
    // pixmaps. "own" stands for no tint and cannot clash with a colour, because its letters are
    // not hex digits.
    QString colorKey(const std::optional<QColor>& color)
    {
        return color ? QString::number(color->rgba64(), 16) : QStringLiteral("own");
    }
} // namespace

QPixmap image(const QString& name, const QSizeF& size, std::optional<QColor> tint, qreal devicePixelRatio)
{
    // Rounded to whole logical pixels before the key is built, so 15.6 × 16.4 and 16 × 16 share
    // one entry.
    const QSize logical(qRound(size.width()), qRound(size.height()));
    // The key must name everything that changes the rendered pixels. A new render parameter left
    // out of it would return the pixmap of another look.
    const QString key = QStringLiteral("vx-row-image:%1:%2x%3:%4:%5")
                            .arg(name)
                            .arg(logical.width())
                            .arg(logical.height())
                            .arg(colorKey(tint))
                            .arg(devicePixelRatio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = ImageResource::render(name, logical, tint, devicePixelRatio);
    ++counts.images;
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

void drawImage(QPainter& painter, const QString& name, const QRectF& target, std::optional<QColor> tint)
{
    // A painter without a device falls back to ratio 1.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pixmap = image(name, target.size(), tint, ratio);
    if (pixmap.isNull())
        return;
    // Drawn at its own size on a whole device pixel: a plain blit, no resampling.
    const QPointF device = painter.deviceTransform().map(target.topLeft());
    // The rounding happens in device pixels and is mapped back, because drawPixmap takes logical
    // coordinates. At a scale of 2, x = 10.3 becomes 20.6, rounds to 21 and returns as 10.5.
    const QPointF snapped
        = painter.deviceTransform().inverted().map(QPointF(std::round(device.x()), std::round(device.y())));
    painter.drawPixmap(snapped, pixmap);
}

void drawShadow(
    QPainter& painter, const QRectF& rect, qreal cornerRadius, const QColor& color, qreal blurRadius, QPointF offset)
{
    if (color.alpha() == 0 || rect.isEmpty())
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The blur reaches 1.5 radii beyond the shape (drawSoftShadow's margin).
    const qreal margin = std::ceil(blurRadius * 1.5);
    // Corner slice: margin, the rounded corner and a little straight edge; the
    // stretched middle is a band of flat shadow two pixels wide.
    const qreal cap = margin + std::ceil(cornerRadius) + 2;
    const qreal middle = 2;
    // With corner radius 10 and blur 8, the margin is 12, the cap 12 + 10 + 2 = 24 and the side
    // 50, which is 100 pixels at ratio 2.
    const qreal side = 2 * cap + middle; // source image side, logical
    // Neither the offset nor the size of `rect` is in the key: the source is blurred at offset
    // zero and both are applied when the slices are placed.
    const QString key
        = QStringLiteral("vx-row-shadow:%1:%2:%3:%4").arg(colorKey(color)).arg(cornerRadius).arg(blurRadius).arg(ratio);
    QPixmap source;
    if (!QPixmapCache::find(key, &source)) {
        // Rounded up so that a fractional ratio keeps its last partial pixel: 50 × 1.25 = 62.5
        // gives 63.
        const int pixels = int(std::ceil(side * ratio));
        QImage canvas(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        canvas.setDevicePixelRatio(ratio);
        // A new QImage has undefined content, so it must be cleared before painting.
        canvas.fill(Qt::transparent);
        {
            // The inner scope ends this painter before the canvas is converted to a pixmap.
            QPainter p(&canvas);
            drawSoftShadow(p, QRectF(margin, margin, side - 2 * margin, side - 2 * margin), cornerRadius, color,
                blurRadius, QPointF(0, 0));
        }
        source = QPixmap::fromImage(canvas);
        ++counts.shadows;
        QPixmapCache::insert(key, source);
    }

    // The full reach of the shadow, already shifted. The slices are laid out in this rect and then
    // trimmed against the unshifted `rect`.
    const QRectF outer = rect.adjusted(-margin, -margin, margin, margin).translated(offset);
    // A card smaller than two caps cannot be sliced; it never happens for rows,
    // but a plain blur keeps it correct.
    if (outer.width() < 2 * cap || outer.height() < 2 * cap) {
        drawSoftShadow(painter, rect, cornerRadius, color, blurRadius, offset);
        return;
    }
    // Four edges bound three columns: a 200 wide `outer` starting at 0 with cap 24 gives 0, 24,
    // 176, 200.
    const qreal xs[4] = { outer.left(), outer.left() + cap, outer.right() - cap, outer.right() };
    const qreal ys[4] = { outer.top(), outer.top() + cap, outer.bottom() - cap, outer.bottom() };
    // Source edges in the pixmap's own pixels, hence the ratio: 0, 48, 52, 100 for side 50 at
    // ratio 2. The source is square, so one array serves both axes.
    const qreal sx[4] = { 0, cap * ratio, (cap + middle) * ratio, side * ratio };
    // The slices are flat along their stretch, so nearest sampling looks the
    // same as smooth and costs far less.
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            // The middle lies under the shape itself (the offset is smaller
            // than the corner cap), which the caller paints (nearly) opaque.
            if (row == 1 && column == 1 && std::abs(offset.x()) < cornerRadius && std::abs(offset.y()) < cornerRadius)
                continue;
            QRectF target(QPointF(xs[column], ys[row]), QPointF(xs[column + 1], ys[row + 1]));
            QRectF from(QPointF(sx[column], sx[row]), QPointF(sx[column + 1], sx[row + 1]));
            // Edges: only the band outside the shape shows. Across an edge
            // the slice maps one to one, so the source shrinks by the same.
            if (row == 0 && column == 1) {
                // With margin 12, cap 24 and offset y = 2, the slice reaches 14 into the shape.
                // Cutting that leaves the 10 above the card, and the source loses 28 pixels at
                // ratio 2.
                const qreal cut = std::max<qreal>(0, target.bottom() - rect.top());
                target.setBottom(target.bottom() - cut);
                from.setBottom(from.bottom() - cut * ratio);
            } else if (row == 2 && column == 1) {
                const qreal cut = std::max<qreal>(0, rect.bottom() - target.top());
                target.setTop(target.top() + cut);
                from.setTop(from.top() + cut * ratio);
            } else if (row == 1 && column == 0) {
                const qreal cut = std::max<qreal>(0, target.right() - rect.left());
                target.setRight(target.right() - cut);
                from.setRight(from.right() - cut * ratio);
            } else if (row == 1 && column == 2) {
                const qreal cut = std::max<qreal>(0, rect.right() - target.left());
                target.setLeft(target.left() + cut);
                from.setLeft(from.left() + cut * ratio);
            }
            // Trimming can use up a slice, for instance the top one when the shadow is shifted
            // down by more than its margin.
            if (target.width() <= 0 || target.height() <= 0)
                continue;
            painter.drawPixmap(target, source, from);
        }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

void drawRoundedCard(QPainter& painter, const QRectF& rect, qreal cornerRadius, const QColor& fill,
    const QColor& border, qreal borderWidth)
{
    if (rect.isEmpty())
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const qreal cap = std::ceil(cornerRadius) + 1;
    const qreal middle = 2;
    const qreal side = 2 * cap + middle;
    // Corners would overlap below this size, so the shape is filled directly. With radius 10 the
    // cap is 11 and the limit 24.
    if (rect.width() < side || rect.height() < side) {
        QPainterPath path;
        path.addRoundedRect(rect, cornerRadius, cornerRadius);
        painter.fillPath(path, fill);
        return;
    }
    const QString key = QStringLiteral("vx-row-card:%1:%2:%3:%4:%5")
                            .arg(colorKey(fill), colorKey(border))
                            .arg(cornerRadius)
                            .arg(borderWidth)
                            .arg(ratio);
    QPixmap source;
    if (!QPixmapCache::find(key, &source)) {
        const int pixels = int(std::ceil(side * ratio));
        QImage canvas(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        canvas.setDevicePixelRatio(ratio);
        canvas.fill(Qt::transparent);
        {
            QPainter p(&canvas);
            p.setRenderHint(QPainter::Antialiasing);
            const QRectF shape(0, 0, side, side);
            QPainterPath path;
            path.addRoundedRect(shape, cornerRadius, cornerRadius);
            p.fillPath(path, fill);
            if (border.alpha() > 0 && borderWidth > 0) {
                // A pen is centred on its path, so the path moves in by half the width. A 1 wide
                // border on radius 10 runs at inset 0.5 with radius 9.5 and covers 0 to 1.
                const qreal half = borderWidth / 2;
                QPainterPath line;
                line.addRoundedRect(shape.adjusted(half, half, -half, -half), cornerRadius - half, cornerRadius - half);
                p.setPen(QPen(border, borderWidth));
                p.drawPath(line);
            }
        }
        source = QPixmap::fromImage(canvas);
        ++counts.cards;
        QPixmapCache::insert(key, source);
    }
    // Slice edges on whole device pixels, so neighbouring slices meet exactly.
    const QTransform& device = painter.deviceTransform();
    const QTransform back = device.inverted();
    auto snap = [&](QPointF point) {
        const QPointF d = device.map(point);
        return back.map(QPointF(std::round(d.x()), std::round(d.y())));
    };
    const QPointF topLeft = snap(rect.topLeft());
    const QPointF bottomRight = snap(rect.bottomRight());
    const QPointF inner1 = snap(rect.topLeft() + QPointF(cap, cap));
    const QPointF inner2 = snap(rect.bottomRight() - QPointF(cap, cap));
    const qreal xs[4] = { topLeft.x(), inner1.x(), inner2.x(), bottomRight.x() };
    const qreal ys[4] = { topLeft.y(), inner1.y(), inner2.y(), bottomRight.y() };
    const qreal sx[4] = { 0, cap * ratio, (cap + middle) * ratio, side * ratio };
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Snapping can make neighbouring edges coincide, and such empty slices are dropped.
    auto blit = [&](const QRectF& target, const QRectF& from) {
        if (target.width() > 0 && target.height() > 0)
            painter.drawPixmap(target, source, from);
    };
    // Corners whole.
    for (const int row : { 0, 2 })
        for (const int column : { 0, 2 })
            blit(QRectF(QPointF(xs[column], ys[row]), QPointF(xs[column + 1], ys[row + 1])),
                QRectF(QPointF(sx[column], sx[row]), QPointF(sx[column + 1], sx[row + 1])));
    // Edges: only the band that carries the border; inwards of it an edge
    // is the plain fill, drawn with the middle below.
    const qreal band = std::ceil(borderWidth) + 1;
    // A border of 1 gives a band of 2, leaving one unit of plain fill inside the line.
    const QPointF bandInner1 = snap(rect.topLeft() + QPointF(band, band));
    const QPointF bandInner2 = snap(rect.bottomRight() - QPointF(band, band));
    const qreal bandPixels = band * ratio;
    blit(QRectF(QPointF(xs[1], ys[0]), QPointF(xs[2], bandInner1.y())),
        QRectF(QPointF(sx[1], 0), QPointF(sx[2], bandPixels)));
    blit(QRectF(QPointF(xs[1], bandInner2.y()), QPointF(xs[2], ys[3])),
        QRectF(QPointF(sx[1], sx[3] - bandPixels), QPointF(sx[2], sx[3])));
    blit(QRectF(QPointF(xs[0], ys[1]), QPointF(bandInner1.x(), ys[2])),
        QRectF(QPointF(0, sx[1]), QPointF(bandPixels, sx[2])));
    blit(QRectF(QPointF(bandInner2.x(), ys[1]), QPointF(xs[3], ys[2])),
        QRectF(QPointF(sx[3] - bandPixels, sx[1]), QPointF(sx[3], sx[2])));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    // The inside as a cross of plain fills, clear of the corner images.
    painter.fillRect(QRectF(QPointF(xs[1], bandInner1.y()), QPointF(xs[2], bandInner2.y())), fill);
    // The side arms fill from the band to the corner cap. They share snapped edges with the centre
    // fill and the edge strips, so no pixel is painted twice.
    painter.fillRect(QRectF(QPointF(bandInner1.x(), ys[1]), QPointF(xs[1], ys[2])), fill);
    painter.fillRect(QRectF(QPointF(xs[2], ys[1]), QPointF(bandInner2.x(), ys[2])), fill);
}

RenderCounts renderCounts()
{
    return counts;
}

} // namespace vx::TorrentRowArtwork
