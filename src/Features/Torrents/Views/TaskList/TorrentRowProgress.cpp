/*
 * Works out the geometry and colours of a task row's progress displays in free functions that hold
 * no state. paintProgressBar lays down the track capsule and then the fill, whose width comes from
 * progressFillRect, which relies on progressFillFraction to turn a raw value into a share. The pie
 * splits this into separate calls: seedingRatioProgress computes the share and pieProgressPath
 * turns it into a wedge.
 */
#include "Features/Torrents/Views/TaskList/TorrentRowProgress.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vx {

double progressFillFraction(double progress)
{
    // std::clamp would hand NaN back unchanged and turn +infinity into a full bar, so both leave
    // here.
    if (!std::isfinite(progress))
        return 0.0;
    return std::clamp(progress, 0.0, 1.0);
}

QRectF progressFillRect(const QRectF& track, double progress)
{
    return QRectF(track.left(), track.top(), track.width() * progressFillFraction(progress), track.height());
}

std::optional<ColorResource> progressBarFillResource(const TorrentTaskViewState& task)
{
    if (task.state != TorrentState::Downloading && task.state != TorrentState::Paused)
        return std::nullopt;
    // Tested before the state colour: a scheduled task waits in Paused and would otherwise get
    // Gray70.
    if (task.isScheduled())
        return ColorResource::Gray10;
    return task.state == TorrentState::Downloading ? ColorResource::PaletteSystemBlue : ColorResource::Gray70;
}

QColor progressBarTrackColor(bool selected, bool dark)
{
    if (!selected)
        return colorValue(ColorResource::Gray10, dark);
    if (dark)
        return colorValue(ColorResource::White10, dark);
    QColor color = colorValue(ColorResource::Primary400, dark);
    // Scales the alpha the colour already has, so an opaque colour ends at 0.08.
    color.setAlphaF(color.alphaF() * 0.08f);
    return color;
}

namespace {
    void paintCapsule(QPainter& painter, const QRectF& rect, const QColor& color)
    {
        // Taken from the shorter side: a fill 2 wide and 4 high gets radius 1, not 2.
        const qreal radius = std::min(rect.width(), rect.height()) / 2;
        painter.setBrush(color);
        painter.drawRoundedRect(rect, radius, radius);
    }
} // namespace

void paintProgressBar(
    QPainter& painter, const QRectF& track, double progress, const QColor& trackColor, const QColor& fillColor)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    paintCapsule(painter, track, trackColor);
    const QRectF fill = progressFillRect(track, progress);
    if (fill.width() > 0)
        paintCapsule(painter, fill, fillColor);
    painter.restore();
}

QPainterPath pieProgressPath(const QRectF& rect, double progress)
{
    QPainterPath path;
    // `!(p > 0)` also catches NaN.
    if (!(progress > 0))
        return path;
    const double p = std::min(progress, 1.0);
    const qreal radius = 0.5 * std::min(rect.width(), rect.height());
    const QPointF centre = rect.center();
    const QRectF disc(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // Qt counts angles counter-clockwise from three o'clock on screen: start at
    // twelve (90°) and sweep negatively to run clockwise.
    path.moveTo(centre);
    // A progress of 0.25 sweeps -90°, from twelve to three o'clock.
    path.arcTo(disc, 90.0, -p * 360.0);
    path.closeSubpath();
    return path;
}

double seedingRatioProgress(qint64 totalUploaded, qint64 totalDownloaded, std::optional<double> storedOverride)
{
    constexpr double smallestTarget = 0.1;
    // Written so that NaN falls to the smallest target.
    const double target = storedOverride && *storedOverride > smallestTarget ? *storedOverride : smallestTarget;
    if (totalDownloaded <= 0)
        return 0.0;
    // With 50 uploaded, 1000 downloaded and target 0.1, the ratio 0.05 fills half the pie.
    const double ratio = double(totalUploaded) / double(totalDownloaded);
    const double fill = ratio / target;
    if (!(fill > 0))
        return 0.0;
    return std::min(fill, 1.0);
}

} // namespace vx
