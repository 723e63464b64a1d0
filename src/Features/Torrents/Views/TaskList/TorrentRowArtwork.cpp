#include "Features/Torrents/Views/TaskList/TorrentRowArtwork.h"

#include "Shared/UI/Appearance/ImageResource.h"
#include "Shared/UI/Painting/SoftShadow.h"

#include <QPainter>
#include <QPixmapCache>

#include <cmath>

namespace vx::TorrentRowArtwork {

namespace {
    RenderCounts counts;

    QString colorKey(const std::optional<QColor>& color)
    {
        return color ? QString::number(color->rgba64(), 16) : QStringLiteral("own");
    }
} // namespace

QPixmap image(const QString& name, const QSizeF& size, std::optional<QColor> tint, qreal devicePixelRatio)
{
    const QSize logical(qRound(size.width()), qRound(size.height()));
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
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pixmap = image(name, target.size(), tint, ratio);
    if (!pixmap.isNull())
        painter.drawPixmap(target, pixmap, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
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
    const qreal side = 2 * cap + middle; // source image side, logical
    const QString key = QStringLiteral("vx-row-shadow:%1:%2:%3:%4")
                            .arg(colorKey(color))
                            .arg(cornerRadius)
                            .arg(blurRadius)
                            .arg(ratio);
    QPixmap source;
    if (!QPixmapCache::find(key, &source)) {
        const int pixels = int(std::ceil(side * ratio));
        QImage canvas(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        canvas.setDevicePixelRatio(ratio);
        canvas.fill(Qt::transparent);
        {
            QPainter p(&canvas);
            drawSoftShadow(p, QRectF(margin, margin, side - 2 * margin, side - 2 * margin), cornerRadius, color,
                blurRadius, QPointF(0, 0));
        }
        source = QPixmap::fromImage(canvas);
        ++counts.shadows;
        QPixmapCache::insert(key, source);
    }

    const QRectF outer = rect.adjusted(-margin, -margin, margin, margin).translated(offset);
    // A card smaller than two caps cannot be sliced; it never happens for rows,
    // but a plain blur keeps it correct.
    if (outer.width() < 2 * cap || outer.height() < 2 * cap) {
        drawSoftShadow(painter, rect, cornerRadius, color, blurRadius, offset);
        return;
    }
    const qreal xs[4] = { outer.left(), outer.left() + cap, outer.right() - cap, outer.right() };
    const qreal ys[4] = { outer.top(), outer.top() + cap, outer.bottom() - cap, outer.bottom() };
    const qreal sx[4] = { 0, cap * ratio, (cap + middle) * ratio, side * ratio };
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const QRectF target(QPointF(xs[column], ys[row]), QPointF(xs[column + 1], ys[row + 1]));
            const QRectF from(QPointF(sx[column], sx[row]), QPointF(sx[column + 1], sx[row + 1]));
            painter.drawPixmap(target, source, from);
        }
}

RenderCounts renderCounts() { return counts; }

} // namespace vx::TorrentRowArtwork
