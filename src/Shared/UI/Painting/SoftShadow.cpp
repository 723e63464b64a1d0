/*
 * Rasterizes a rounded rectangle into an 8-bit mask, blurs that mask as floats, then tints it and
 * paints it through the caller's painter. The off-screen images are larger than the rectangle by a
 * margin on every side, so the blur has room to fade out. One helper does a single blur pass along
 * rows or columns; three pairs of such passes approximate a Gaussian.
 */
#include "Shared/UI/Painting/SoftShadow.h"

#include <QImage>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vx {

namespace {
    // One horizontal or vertical pass of a box blur over an 8-bit alpha image.
    void boxBlurPass(std::vector<float>& data, int width, int height, int radius, bool horizontal)
    {
        // A radius below 1 averages a sample with nothing but itself, so the data stays as it is.
        if (radius < 1)
            return;
        const int length = horizontal ? width : height;
        const int lines = horizontal ? height : width;
        std::vector<float> line(length);
        const float scale = 1.0f / float(2 * radius + 1);
        for (int l = 0; l < lines; ++l) {
            auto at = [&](int i) -> float& { return horizontal ? data[l * width + i] : data[i * width + l]; };
            // The results go back into the same buffer, so each line is copied first; later
            // windows still need the unblurred samples.
            for (int i = 0; i < length; ++i)
                line[i] = at(i);
            float sum = 0;
            for (int i = -radius; i <= radius; ++i)
                sum += line[std::clamp(i, 0, length - 1)];
            for (int i = 0; i < length; ++i) {
                at(i) = sum * scale;
                // Slides the window one step instead of summing it anew, so the cost doesn't grow
                // with the radius. With radius 1, moving from sample 4 to 5 adds sample 6 and
                // drops sample 3; beyond the ends the edge sample is repeated, as in the first
                // sum.
                sum += line[std::min(i + radius + 1, length - 1)] - line[std::max(i - radius, 0)];
            }
        }
    }
} // namespace

void drawSoftShadow(
    QPainter& painter, const QRectF& rect, qreal cornerRadius, const QColor& color, qreal blurRadius, QPointF offset)
{
    // A Gaussian of the given radius (as sigma ~ radius / 2) made of three box passes.
    const int margin = int(std::ceil(blurRadius * 1.5));
    const QRectF area = rect.adjusted(-margin, -margin, margin, margin).translated(offset);
    const int width = int(std::ceil(area.width()));
    const int height = int(std::ceil(area.height()));
    if (width <= 0 || height <= 0)
        return;

    QImage mask(width, height, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The mask has its own origin, so the shape sits at the margin; the rectangle's position
        // and the offset come back through area when the shadow is drawn.
        path.addRoundedRect(QRectF(margin, margin, rect.width(), rect.height()), cornerRadius, cornerRadius);
        p.fillPath(path, QColor(0, 0, 0, 255));
    }
    std::vector<float> data(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const uchar* row = mask.constScanLine(y);
        for (int x = 0; x < width; ++x)
            data[y * width + x] = row[x];
    }
    // A blur radius of 48 gives a box radius of 22; three passes reach 66 pixels, which fits in
    // the margin of 72.
    const int boxRadius = std::max(1, int(std::round(blurRadius / 2.0 * 0.9)));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurPass(data, width, height, boxRadius, true);
        boxBlurPass(data, width, height, boxRadius, false);
    }
    QImage shadow(width, height, QImage::Format_ARGB32_Premultiplied);
    const float alphaScale = float(color.alphaF());
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int a = std::clamp(int(data[y * width + x] * alphaScale), 0, 255);
            row[x] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), a));
        }
    }
    painter.drawImage(area.topLeft(), shadow);
}

} // namespace vx
