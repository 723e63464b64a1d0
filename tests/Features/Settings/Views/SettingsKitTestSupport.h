#pragma once

#include <QApplication>
#include <QImage>
#include <QWidget>

namespace vx::test {

// The widget as it paints itself, on a transparent ground.
inline QImage renderedImage(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace vx::test
