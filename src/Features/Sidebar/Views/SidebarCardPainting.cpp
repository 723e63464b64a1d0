/*
 * Geometry and symbol drawing for the cards, kept free of widget state: results depend on the
 * arguments and, for symbols, the SVG resource. Sizes are logical, and the ratio sets the
 * resolution of the pixmap.
 */
#include "Features/Sidebar/Views/SidebarCardPainting.h"

#include "Shared/UI/Appearance/ImageResource.h"

#include <QPainter>
#include <QSvgRenderer>

namespace vx::SidebarCardPainting {

QRectF aspectFillSource(QSizeF imageSize, QSizeF frame)
{
    // An empty size would lead to a division by zero below.
    if (imageSize.isEmpty() || frame.isEmpty())
        return QRectF(QPointF(0, 0), imageSize);
    // The larger scale covers both sides. A 1000 x 500 image in a 248 x 168 frame gives max(0.248,
    // 0.336) = 0.336, so about 738 x 500 is shown, starting at x = 131.
    const qreal scale = std::max(frame.width() / imageSize.width(), frame.height() / imageSize.height());
    const QSizeF shown(frame.width() / scale, frame.height() / scale);
    return QRectF(QPointF((imageSize.width() - shown.width()) / 2, (imageSize.height() - shown.height()) / 2), shown);
}

QPixmap paletteSymbol(const QString& name, QSize size, const QColor& primary, const QColor& secondary, qreal ratio)
{
    QSvgRenderer renderer(ImageResource::resourcePath(name));
    QPixmap result(size * ratio);
    result.setDevicePixelRatio(ratio);
    result.fill(Qt::transparent);
    if (!renderer.isValid())
        return result;
    // Element bounds come in view box units; sx and sy turn them into logical pixels.
    const QRectF box = renderer.viewBoxF();
    const qreal sx = size.width() / box.width();
    const qreal sy = size.height() / box.height();
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    // Each layer is drawn alone as a template in its colour.
    for (const auto& [id, color] :
        { std::pair { QStringLiteral("secondary"), secondary }, std::pair { QStringLiteral("primary"), primary } }) {
        if (!renderer.elementExists(id))
            continue;
        QPixmap layer(size * ratio);
        layer.setDevicePixelRatio(ratio);
        layer.fill(Qt::transparent);
        {
            QPainter layerPainter(&layer);
            layerPainter.setRenderHint(QPainter::Antialiasing);
            const QRectF bounds = renderer.boundsOnElement(id);
            renderer.render(&layerPainter, id,
                QRectF((bounds.x() - box.x()) * sx, (bounds.y() - box.y()) * sy, bounds.width() * sx,
                    bounds.height() * sy));
            // SourceIn keeps the alpha of the drawn shape and replaces its colour.
            layerPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            layerPainter.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), color);
        }
        painter.drawPixmap(0, 0, layer);
    }
    return result;
}

} // namespace vx::SidebarCardPainting
