/*
 * Two painted indicators share one design: an endless animation feeds setPhase(), which stores the
 * position and schedules a repaint, and paintEvent() derives the whole picture from that position.
 * The animation runs only while the widget is shown and animated_ is set; the show and hide events
 * and setAnimated() keep it so. Stopping leaves the last phase in place, so the picture freezes
 * rather than vanishing.
 */
#include "Shared/UI/Indicators/ActivityIndicators.h"

#include "Shared/UI/Appearance/ColorResource.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <array>
#include <cmath>
#include <numbers>

namespace vx {

namespace {
    // The owner is both parent and connection context, so the animation is deleted with the widget
    // and the callback cannot run after it. The loop is returned stopped; showEvent() starts it.
    QVariantAnimation* makeLoop(QWidget* owner, int durationMs, std::function<void(qreal)> apply)
    {
        auto* animation = new QVariantAnimation(owner);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        animation->setDuration(durationMs);
        animation->setLoopCount(-1);
        QObject::connect(animation, &QVariantAnimation::valueChanged, owner,
            [apply = std::move(apply)](const QVariant& value) { apply(value.toReal()); });
        return animation;
    }
} // namespace

VXLoadingIndicator::VXLoadingIndicator(int size, QWidget* parent)
    : QWidget(parent)
    , size_(size)
    , animation_(makeLoop(this, 900, [this](qreal phase) { setPhase(phase); }))
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
}

QSize VXLoadingIndicator::sizeHint() const
{
    return QSize(size_, size_);
}

void VXLoadingIndicator::setPhase(qreal phase)
{
    // Wraps any input into the range from 0 up to but excluding 1: 1.0 becomes 0, 1.25 becomes
    // 0.25 and -0.25 becomes 0.75.
    phase_ = phase - std::floor(phase);
    update();
}

void VXLoadingIndicator::setAnimated(bool animated)
{
    animated_ = animated;
    // On a hidden widget the wish is only remembered in animated_, and showEvent() acts on it
    // later.
    if (!animated)
        animation_->stop();
    else if (isVisible())
        animation_->start();
}

void VXLoadingIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (animated_)
        animation_->start();
}

void VXLoadingIndicator::hideEvent(QHideEvent* event)
{
    // Stops the timer-driven repaints while hidden but leaves animated_ alone, so the next show
    // resumes.
    animation_->stop();
    QWidget::hideEvent(event);
}

void VXLoadingIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    // A side of 24 gives a stroke of about 2.7, a side of 16 the minimum of 2. The pen is centred
    // on its path, so the circle is inset by half a stroke to stay inside the widget.
    const qreal stroke = std::max(2.0, side / 9.0);
    const QRectF circle(QPointF((width() - side) / 2 + stroke / 2, (height() - side) / 2 + stroke / 2),
        QSizeF(side - stroke, side - stroke));

    // A faint full ring under a bright arc whose length breathes as it turns.
    QColor track = assetColor(ColorResource::White100);
    track.setAlphaF(0.25);
    painter.setPen(QPen(track, stroke, Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(circle);

    // The arc spans 70 degrees at phase 0, 145 at 0.25 and 220 at 0.5, then shrinks back.
    const qreal sweep = 70 + 150 * (0.5 - 0.5 * std::cos(phase_ * 2 * std::numbers::pi));
    const qreal start = -phase_ * 360.0 * 1.5;
    painter.setPen(QPen(assetColor(ColorResource::White100), stroke, Qt::SolidLine, Qt::RoundCap));
    // drawArc() counts in sixteenths of a degree, and negative angles run clockwise.
    painter.drawArc(circle, int(start * 16), int(-sweep * 16));
}

VXPlayingIndicator::VXPlayingIndicator(int size, QWidget* parent)
    : QWidget(parent)
    , size_(size)
    , animation_(makeLoop(this, 1100, [this](qreal phase) { setPhase(phase); }))
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
}

QSize VXPlayingIndicator::sizeHint() const
{
    return QSize(size_, size_);
}

void VXPlayingIndicator::setPhase(qreal phase)
{
    phase_ = phase - std::floor(phase);
    update();
}

void VXPlayingIndicator::setAnimated(bool animated)
{
    animated_ = animated;
    if (!animated)
        animation_->stop();
    else if (isVisible())
        animation_->start();
}

void VXPlayingIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (animated_)
        animation_->start();
}

void VXPlayingIndicator::hideEvent(QHideEvent* event)
{
    animation_->stop();
    QWidget::hideEvent(event);
}

std::array<qreal, 4> VXPlayingIndicator::barHeights(qreal phase)
{
    // Shifts each bar along the same wave so that they do not move together. At phase 0 the
    // heights are about 0.25, 0.84, 0.74 and 0.40.
    static constexpr std::array<qreal, 4> offsets { 0.0, 0.35, 0.7, 0.15 };
    std::array<qreal, 4> heights {};
    for (size_t i = 0; i < heights.size(); ++i) {
        const qreal wave = 0.5 - 0.5 * std::cos((phase + offsets[i]) * 2 * std::numbers::pi);
        // Maps the wave from 0...1 to 0.25...1, so a bar never disappears.
        heights[i] = 0.25 + 0.75 * wave;
    }
    return heights;
}

void VXPlayingIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    const QPointF origin((width() - side) / 2, (height() - side) / 2);
    const qreal gap = side / 10.0;
    // Four bars and three gaps fill the square exactly: a side of 16 gives gaps of 1.6 and bars of
    // 2.8.
    const qreal barWidth = (side - 3 * gap) / 4.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(assetColor(ColorResource::Primary400));
    const auto heights = barHeights(phase_);
    for (size_t i = 0; i < heights.size(); ++i) {
        const qreal h = side * heights[i];
        // The y axis points down, so subtracting the height keeps the bars standing on a common
        // bottom edge.
        const QRectF bar(origin.x() + i * (barWidth + gap), origin.y() + side - h, barWidth, h);
        painter.drawRoundedRect(bar, barWidth / 2.5, barWidth / 2.5);
    }
}

} // namespace vx
