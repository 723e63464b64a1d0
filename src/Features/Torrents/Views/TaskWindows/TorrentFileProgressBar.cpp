/*
 * Draws a download fraction as a thin capsule and reports it to assistive tools as a percentage.
 * The raw value is stored as given; drawing, change detection and the spoken value each pass it
 * through clampedProgress(), so they agree on what is shown. List rows can call the static paint()
 * without making a widget.
 */
#include "Features/Torrents/Views/TaskWindows/TorrentFileProgressBar.h"

#include "Shared/UI/Accessibility/AccessibleWidgetFactory.h"
#include "Shared/UI/Appearance/ColorResource.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

    // Gives the widget the progress-bar role and a value text; other texts come from the base
    // class.
    class ProgressBarAccessible : public QAccessibleWidget {
    public:
        explicit ProgressBarAccessible(QWidget* widget)
            : QAccessibleWidget(widget, QAccessible::ProgressBar)
        {
        }
        QString text(QAccessible::Text t) const override
        {
            // The value is computed on request from the widget's current progress, so there is no
            // copy to keep in step.
            if (t == QAccessible::Value)
                return TorrentFileProgressBar::accessibilityValue(
                    static_cast<const TorrentFileProgressBar*>(widget())->progress());
            return QAccessibleWidget::text(t);
        }
        int childCount() const override { return 0; }
    };

} // namespace

TorrentFileProgressBar::TorrentFileProgressBar(double progress, QWidget* parent)
    : QWidget(parent)
    , progress_(progress)
{
    installAccessibleInterfaceOnce<TorrentFileProgressBar, ProgressBarAccessible>();
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TorrentFileProgressBar::setProgress(double progress)
{
    // NaN never equals itself: compare what is drawn.
    if (clampedProgress(progress) == clampedProgress(progress_)) {
        // The raw value is still stored so that progress() returns what was set: going from 1.2 to
        // 1.5 draws a full bar both times and needs no repaint.
        progress_ = progress;
        return;
    }
    progress_ = progress;
    update();
    // Sent after progress_ is stored, since a listener may ask for the value at once.
    QAccessibleValueChangeEvent event(this, accessibilityValue(progress_));
    QAccessible::updateAccessibility(&event);
}

double TorrentFileProgressBar::clampedProgress(double progress)
{
    // Tested before clamping, because NaN would pass through std::clamp and infinity would become
    // a full bar.
    if (!std::isfinite(progress))
        return 0;
    return std::clamp(progress, 0.0, 1.0);
}

double TorrentFileProgressBar::fileProgress(const TorrentImportFileEntry& file)
{
    // Also keeps an empty or negative size out of the division.
    if (file.size < 1)
        return 0;
    return clampedProgress(double(file.downloadedBytes) / double(file.size));
}

QString TorrentFileProgressBar::accessibilityValue(double progress)
{
    const QLocale locale = QLocale::system();
    // Rounds to the nearest whole number, so 0.996 already reads as 100.
    return locale.toString(qRound(clampedProgress(progress) * 100)) + locale.percent();
}

void TorrentFileProgressBar::paint(QPainter& painter, const QRectF& rect, double progress)
{
    // In a rect 20 high starting at 0 the track runs from 8 to 12.
    const QRectF track(rect.left(), rect.center().y() - barHeight / 2.0, rect.width(), barHeight);
    const qreal radius = barHeight / 2.0;
    // The painter may belong to a list row, so its pen, brush, hint and clip are put back at the
    // end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(assetColor(ColorResource::Gray20));
    painter.drawRoundedRect(track, radius, radius);
    const double p = clampedProgress(progress);
    if (p > 0) {
        // The fill keeps the capsule's shape: clipped to the track.
        QPainterPath clip;
        clip.addRoundedRect(track, radius, radius);
        painter.setClipPath(clip);
        painter.setBrush(assetColor(ColorResource::PaletteSystemBlue));
        QRectF fill = track;
        fill.setWidth(track.width() * p);
        painter.drawRoundedRect(fill, radius, radius);
    }
    painter.restore();
}

QSize TorrentFileProgressBar::sizeHint() const
{
    return { 86, barHeight };
}

void TorrentFileProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), progress_);
}

} // namespace vx
