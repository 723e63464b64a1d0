/*
 * Keeps the latest image and paints it over black, scaled to fit; setting a frame only schedules
 * the repaint.
 */
#include "Features/Torrents/Views/Player/VideoFrameView.h"

#include <QPainter>

namespace vx {

VideoFrameView::VideoFrameView(QWidget* parent)
    : QWidget(parent)
{
    // Promises Qt that every pixel is painted, which the black fill in paintEvent() keeps.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VideoFrameView::setFrame(const QImage& frame)
{
    if (frame.isNull() && frame_.isNull())
        return;
    frame_ = frame;
    update();
}

QRect VideoFrameView::fittedRect(QSize frameSize, QSize size)
{
    if (frameSize.isEmpty() || size.isEmpty())
        return {};
    // A 1920x1080 frame in an 800x600 widget becomes 800x450, placed at (0, 75).
    const QSize fitted = frameSize.scaled(size, Qt::KeepAspectRatio);
    return { QPoint((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2), fitted };
}

void VideoFrameView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (frame_.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(fittedRect(frame_.size(), size()), frame_);
}

} // namespace vx
