/*
 * Paints a horizontal seek bar and turns the pointer into a time in seconds. The setters store
 * what the host hands in and ask for a repaint; painting works out the stretches, the knob and the
 * played part from those values through static functions that use no widget state. A drag time
 * takes the place of the playback position wherever a position is shown, and the seek callback
 * runs when the button is released or an assistive technology sets a value. The time bubble is a
 * child of the window rather than of the bar, so the bar has to move, hide and delete it itself.
 */
#include "Features/Torrents/Views/Player/TorrentPlaybackProgressBar.h"

#include "Features/Torrents/Playback/Player/TorrentPlaybackRanges.h"
#include "Features/Torrents/Playback/TorrentPlaybackFile.h"
#include "Features/Torrents/Views/Player/TorrentPlayerViewParts.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Accessibility/AccessibleWidgetFactory.h"
#include "Shared/UI/Appearance/AppearanceManager.h"
#include "Shared/UI/Appearance/ColorResource.h"
#include "Shared/UI/Painting/SoftShadow.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace vx {

namespace {

    constexpr double bubblePaddingX = 6;
    constexpr double bubblePaddingY = 4;
    constexpr double bubbleCornerRadius = 8;
    constexpr double bubbleShadowRadius = 6;
    // Room around the bubble's widget for its shadow.
    constexpr int bubbleShadowMargin = 10;
    constexpr int defaultWidth = 320;

    QFont bubbleFont()
    {
        return TorrentPlayerViewParts::font(11, QFont::Normal);
    }

    QColor black(double opacity)
    {
        return QColor::fromRgbF(0, 0, 0, float(opacity));
    }

    QColor white(double opacity)
    {
        return QColor::fromRgbF(1, 1, 1, float(opacity));
    }

    // The time bubble: a black rounded rectangle with a thin light outline and
    // a shadow, the text centred. Never takes the pointer.
    class ProgressBubble : public QWidget {
    public:
        explicit ProgressBubble(QWidget* parent)
            : QWidget(parent)
        {
            setObjectName(QStringLiteral("TorrentPlaybackProgressBubble"));
            setAttribute(Qt::WA_TransparentForMouseEvents);
            setAttribute(Qt::WA_NoSystemBackground);
            setFocusPolicy(Qt::NoFocus);
        }

        // Set by updateBubble while placing the bubble. Changing it does not repaint by itself, so
        // update() has to follow.
        QString text;

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            // The widget is larger than the visible bubble by the shadow margin on each side. This
            // takes off again what updateBubble adds to the geometry, so the two must change
            // together.
            const QRectF body = QRectF(rect()).adjusted(
                bubbleShadowMargin, bubbleShadowMargin, -bubbleShadowMargin, -bubbleShadowMargin);
            drawSoftShadow(painter, body, bubbleCornerRadius, black(0.4), bubbleShadowRadius, QPointF());
            QPainterPath shape;
            shape.addRoundedRect(body, bubbleCornerRadius, bubbleCornerRadius);
            painter.fillPath(shape, Qt::black);
            painter.setPen(QPen(white(0.1), 1));
            // Half a pixel inwards keeps the one-pixel outline wholly inside the black shape and
            // on whole pixels.
            painter.drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), bubbleCornerRadius, bubbleCornerRadius);
            painter.setFont(bubbleFont());
            painter.setPen(Qt::white);
            painter.drawText(body, Qt::AlignCenter, text);
        }
    };

} // namespace

// Assistive technologies see the bar as a slider over seconds; a disabled bar
// is not shown to them.
class TorrentPlaybackProgressBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TorrentPlaybackProgressBarAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Slider)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast gives the address of the value-interface part of this object, which differs
        // from the address of its widget part. Returning a plain this through void* would hand out
        // the wrong pointer.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (!bar()->isEnabled())
            state.invisible = true;
        state.focusable = false;
        return state;
    }

    QString text(QAccessible::Text t) const override
    {
        // While a drag lasts, the text read out is the time being dragged to, not the time being
        // played.
        if (t == QAccessible::Value)
            return playbackPositionText(bar()->dragPosition().value_or(bar()->playbackPosition()));
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return 0; }

    QVariant currentValue() const override { return bar()->shownPosition(); }
    // A value that does not convert to a number is dropped. The rest goes through
    // seekFromAssistiveTechnology, which also turns away non-finite values and a disabled bar.
    void setCurrentValue(const QVariant& value) override
    {
        bool ok = false;
        const double seconds = value.toDouble(&ok);
        if (ok)
            bar()->seekFromAssistiveTechnology(seconds);
    }
    // At least 1, so the slider keeps a non-empty range while the duration is unknown. With 1.0 as
    // the first argument, a NaN duration gives 1 as well.
    QVariant maximumValue() const override { return std::max(1.0, bar()->playbackDuration()); }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 1.0; }

private:
    TorrentPlaybackProgressBar* bar() const { return static_cast<TorrentPlaybackProgressBar*>(widget()); }
};

TorrentPlaybackProgressBar::TorrentPlaybackProgressBar(QWidget* parent)
    : QAbstractSlider(parent)
{
    // Comes before syncSliderValue below, which already announces a value to assistive
    // technologies.
    installAccessibleInterfaceOnce<TorrentPlaybackProgressBar, TorrentPlaybackProgressBarAccessible>();
    setObjectName(QStringLiteral("TorrentPlaybackProgressBar"));
    setOrientation(Qt::Horizontal);
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The window's playback keys stay with the window; the bar is worked with
    // the pointer and through assistive technologies.
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, move events come only while a button is held, and the hover time would
    // never show.
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::PointingHandCursor);
    retranslate();
    syncSliderValue();
    // Colours are looked up on each paint, so a repaint is enough. Passing this as the context
    // ends the connection with the bar.
    connect(&AppearanceManager::instance(), &AppearanceManager::appearanceChanged, this, [this] { update(); });
}

TorrentPlaybackProgressBar::~TorrentPlaybackProgressBar()
{
    // The bubble's parent is the window, so it would otherwise stay behind after the bar is gone.
    delete bubble_.data();
}

// MARK: - Values

void TorrentPlaybackProgressBar::setPlaybackPosition(double seconds)
{
    // NaN never equals itself. Without the second test, a host that keeps sending NaN would cause
    // a repaint and an accessibility event each time.
    if (seconds == position_ || (std::isnan(seconds) && std::isnan(position_)))
        return;
    position_ = seconds;
    syncSliderValue();
    update();
}

// A new duration changes where a given time lies on the bar, so the bubble is placed again even
// when its time stays the same. The negated test below also catches NaN. dragging_ is left as it
// is: a button still held takes up the drag again at the next move once a duration is known.
void TorrentPlaybackProgressBar::setPlaybackDuration(double seconds)
{
    if (seconds == duration_ || (std::isnan(seconds) && std::isnan(duration_)))
        return;
    duration_ = seconds;
    // A time under the pointer means nothing without a duration.
    if (!(duration_ > 0)) {
        hoverPosition_.reset();
        dragPosition_.reset();
    }
    syncSliderValue();
    updateBubble();
    update();
}

void TorrentPlaybackProgressBar::setBufferedRanges(const Ranges& ranges)
{
    // Kept as given; drawLists puts the ranges in order when the bar is painted.
    buffered_ = ranges;
    update();
}

void TorrentPlaybackProgressBar::setContainerPlayableRanges(const Ranges& ranges)
{
    container_ = ranges;
    update();
}

void TorrentPlaybackProgressBar::setApproximatePlayableRanges(const Ranges& ranges)
{
    approximate_ = ranges;
    update();
}

void TorrentPlaybackProgressBar::setFileFullyDownloaded(bool fullyDownloaded)
{
    if (fullyDownloaded == fileFullyDownloaded_)
        return;
    fileFullyDownloaded_ = fullyDownloaded;
    update();
}

void TorrentPlaybackProgressBar::setSeekAction(std::function<void(double)> seek)
{
    seek_ = std::move(seek);
}

// The drag time wins, so position updates that arrive during a drag are stored but do not pull the
// knob away from the pointer.
double TorrentPlaybackProgressBar::shownPosition() const
{
    return dragPosition_.value_or(displayedPosition(position_, duration_));
}

QString TorrentPlaybackProgressBar::bubbleText() const
{
    const std::optional<double> time = dragPosition_ ? dragPosition_ : hoverPosition_;
    return time ? playbackHoverTimeText(*time) : QString();
}

// The rectangle is in the bar's own coordinates. It is empty when there is neither a drag nor a
// hover time, which updateBubble takes as the sign to hide the bubble.
QRectF TorrentPlaybackProgressBar::shownBubbleRect() const
{
    const std::optional<double> time = dragPosition_ ? dragPosition_ : hoverPosition_;
    if (!time)
        return {};
    const QString text = playbackHoverTimeText(*time);
    const QSizeF textSize = QFontMetricsF(bubbleFont()).size(Qt::TextSingleLine, text);
    return bubbleRect(fraction(*time, duration_), measuredWidth(width()), text, textSize);
}

// MARK: - Rules

double TorrentPlaybackProgressBar::displayedPosition(double position, double duration)
{
    // NaN, infinite and negative positions show as 0. The upper limit applies only with a known
    // duration: position 95 of 90 shows as 90, but with duration 0 it stays 95.
    if (!std::isfinite(position) || position < 0)
        return 0;
    if (duration > 0 && position > duration)
        return duration;
    return position;
}

// The result lies in 0...1 and is 0 for an unknown or infinite duration, so callers can multiply
// by it without a check. Time 30 of 120 gives 0.25.
double TorrentPlaybackProgressBar::fraction(double time, double duration)
{
    if (!(duration > 0) || !std::isfinite(duration))
        return 0;
    return displayedPosition(time, duration) / duration;
}

// Walks the cuts from left to right, with start marking where the uncut rest of the range begins.
// Both lists are normalized first because the early break needs the cuts in ascending order. With
// duration 100, {0, 100} minus {20, 30} and {50, 100} first gives {0, 20} and moves start to 30,
// then gives {30, 50} and moves start to 100, so nothing is left to add after the loop.
TorrentPlaybackProgressBar::Ranges TorrentPlaybackProgressBar::subtractRanges(
    const Ranges& a, const Ranges& b, double duration)
{
    const Ranges minuend = normalizedPlaybackRanges(a, duration);
    const Ranges subtrahend = normalizedPlaybackRanges(b, duration);
    Ranges result;
    for (const TorrentPlaybackBufferedRange& range : minuend) {
        double start = range.start;
        const double end = range.end;
        for (const TorrentPlaybackBufferedRange& cut : subtrahend) {
            if (cut.end <= start)
                continue;
            if (cut.start >= end)
                break;
            if (start < cut.start)
                result.append({ start, cut.start });
            // Never moves backwards, even when a cut begins before the current start.
            start = std::max(start, cut.end);
            if (start >= end)
                break;
        }
        if (start < end)
            result.append({ start, end });
    }
    return result;
}

// Splits the track so that the played part, the playable list and the approximate list do not
// overlap and no stretch is filled twice. With duration 100, position 40, buffered {30, 60},
// container {50, 80} and approximate {70, 95}, playable becomes {40, 80} and approximate {80, 95}.
// A fully downloaded file counts as available from end to end and has no approximate list.
TorrentPlaybackProgressBar::DrawLists TorrentPlaybackProgressBar::drawLists(double position, double duration,
    const Ranges& buffered, const Ranges& container, const Ranges& approximate, bool fileFullyDownloaded)
{
    if (!std::isfinite(duration) || duration <= 0)
        return {};
    const Ranges available
        = fileFullyDownloaded ? Ranges { { 0, duration } } : normalizedPlaybackRanges(buffered + container, duration);
    Ranges played;
    // The order of arguments matters: max(0.0, NaN) gives 0.0, so an unknown position yields no
    // played part.
    const double playedEnd = std::min(duration, std::max(0.0, position));
    if (playedEnd > 0)
        played.append({ 0, playedEnd });

    DrawLists lists;
    lists.playable = subtractRanges(available, played, duration);
    if (!fileFullyDownloaded)
        lists.approximate = subtractRanges(approximate, buffered + container + played, duration);
    return lists;
}

TorrentPlaybackProgressBar::Span TorrentPlaybackProgressBar::rangeSpan(
    const TorrentPlaybackBufferedRange& range, double duration, double width)
{
    // On a bar 200 wide with duration 120, the range 30 to 60 gives x 50 and width 50. An end past
    // the duration stops at the right edge, and a reversed range gets width 0.
    const double start = fraction(range.start, duration);
    return { width * start, width * std::max(0.0, fraction(range.end, duration) - start) };
}

// Never below 1, so a bar that has no width yet still gives usable geometry.
double TorrentPlaybackProgressBar::measuredWidth(double widgetWidth)
{
    return std::max(1.0, widgetWidth);
}

double TorrentPlaybackProgressBar::knobOffset(double positionFraction, double width)
{
    // Centres the knob on the fraction, then holds it inside the bar. If the knob were 10 wide on
    // a bar of 200, fraction 0 would give 0 instead of -5, and fraction 1 would give 190. The left
    // limit max(0.0, ...) covers a bar narrower than the knob.
    return std::min(std::max(0.0, width - knobDiameter), std::max(0.0, positionFraction * width - knobDiameter / 2));
}

double TorrentPlaybackProgressBar::bubbleMinimumWidth(const QString& text)
{
    // Two fixed widths keep the bubble from twitching as the digits change. A text of five
    // characters, such as 01:05, gets 42, and one of six or more gets 60.
    return text.size() < 6 ? 42 : 60;
}

double TorrentPlaybackProgressBar::bubbleOffset(double timeFraction, double width, double bubbleWidth)
{
    // The bubble follows the time until it meets an end of the bar. With width 200 and a bubble of
    // 42, fraction 0.5 gives 79, 0.05 gives 0 instead of -11, and 1 gives 158 instead of 179.
    return std::min(std::max(0.0, width - bubbleWidth), std::max(0.0, timeFraction * width - bubbleWidth / 2));
}

QRectF TorrentPlaybackProgressBar::bubbleRect(double timeFraction, double width, const QString& text, QSizeF textSize)
{
    const double minimumWidth = bubbleMinimumWidth(text);
    // A text 28 wide needs 40 with its padding and gets the minimum of 42; one 50 wide needs 62
    // and gets 62.
    const QSizeF size(std::max(minimumWidth, textSize.width() + 2 * bubblePaddingX),
        std::max(bubbleHeight, textSize.height() + 2 * bubblePaddingY));
    const double centreY = barHeight / 2.0 - bubbleRise;
    // Placed by its real width, which is the least width unless the font
    // draws the digits wider, so that it never leaves the bar.
    return { QPointF(bubbleOffset(timeFraction, width, size.width()), centreY - size.height() / 2), size };
}

// No time at all without a duration, which callers must tell apart from time 0. A pointer beyond
// either end counts as that end, so a drag can leave the bar. With x 50, width 200 and duration
// 120 the time is 30.
std::optional<double> TorrentPlaybackProgressBar::timeAtPointer(double x, double width, double duration)
{
    if (!(duration > 0))
        return std::nullopt;
    if (!(width > 0))
        return 0.0;
    return std::min(1.0, std::max(0.0, x / width)) * duration;
}

// MARK: - Widget

QSize TorrentPlaybackProgressBar::sizeHint() const
{
    return { defaultWidth, barHeight };
}

QSize TorrentPlaybackProgressBar::minimumSizeHint() const
{
    return { 1, barHeight };
}

void TorrentPlaybackProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = measuredWidth(width());
    // Taken once for the lists, the played part and the knob, so they agree within one paint and
    // follow the pointer during a drag.
    const double shown = shownPosition();
    const DrawLists lists = drawLists(shown, duration_, buffered_, container_, approximate_, fileFullyDownloaded_);

    const double trackTop = (barHeight - trackHeight) / 2;
    QPainterPath track;
    track.addRoundedRect(QRectF(0, trackTop, w, trackHeight), trackHeight / 2, trackHeight / 2);
    painter.save();
    // The clip rounds the ends of the fills, which are plain rectangles. It is lifted before the
    // knob is drawn, or the knob and its shadow would be cut to the track.
    painter.setClipPath(track);
    painter.fillPath(track, black(0.5));
    const QColor playableColor = assetColor(ColorResource::White70);
    for (const Ranges* list : { &lists.playable, &lists.approximate }) {
        for (const TorrentPlaybackBufferedRange& range : *list) {
            const Span span = rangeSpan(range, duration_, w);
            painter.fillRect(QRectF(span.x, trackTop, span.width, trackHeight), playableColor);
        }
    }
    const double playedFraction = fraction(shown, duration_);
    painter.fillRect(QRectF(0, trackTop, w * playedFraction, trackHeight), assetColor(ColorResource::Primary400));
    painter.restore();

    const QRectF knob(knobOffset(playedFraction, w), 0, knobDiameter, knobDiameter);
    drawSoftShadow(painter, knob, knobDiameter / 2, black(0.4), 6, QPointF());
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(knob);
}

std::optional<double> TorrentPlaybackProgressBar::timeAt(double x) const
{
    return timeAtPointer(x, measuredWidth(width()), duration_);
}

void TorrentPlaybackProgressBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // A press is a drag that has not moved yet.
    dragging_ = true;
    // The knob jumps to the pointer at once, but nothing is sought until the release. Without a
    // duration the press is still accepted and starts a drag that has no time.
    if (const std::optional<double> time = timeAt(event->position().x()))
        setDragPosition(time);
    event->accept();
}

void TorrentPlaybackProgressBar::mouseMoveEvent(QMouseEvent* event)
{
    const double x = event->position().x();
    if (dragging_) {
        if (const std::optional<double> time = timeAt(x))
            setDragPosition(time);
    } else {
        setHoverPosition(timeAt(x));
    }
    event->accept();
}

// The drag and hover times are settled before the seek callback runs, so a position the host sets
// from inside it shows at once instead of being hidden by the old drag time. A release outside the
// bar still seeks, to the time held at the nearest end, but leaves no hover bubble.
void TorrentPlaybackProgressBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !dragging_) {
        event->ignore();
        return;
    }
    dragging_ = false;
    const QPointF point = event->position();
    const std::optional<double> time = timeAt(point.x());
    setDragPosition(std::nullopt);
    setHoverPosition(rect().contains(point.toPoint()) ? time : std::nullopt);
    event->accept();
    if (time && seek_)
        seek_(*time);
}

void TorrentPlaybackProgressBar::leaveEvent(QEvent* event)
{
    // Clears the hover time alone; a drag in progress keeps its own.
    setHoverPosition(std::nullopt);
    QAbstractSlider::leaveEvent(event);
}

void TorrentPlaybackProgressBar::wheelEvent(QWheelEvent* event)
{
    // Scrolling does not seek; the surface behind may use it.
    event->ignore();
}

void TorrentPlaybackProgressBar::keyPressEvent(QKeyEvent* event)
{
    // The base slider would move its value on arrow and page keys. Ignoring the event passes it on
    // to the parent instead.
    event->ignore();
}

void TorrentPlaybackProgressBar::changeEvent(QEvent* event)
{
    // This event also arrives when a parent is enabled or disabled, so the bar follows its host
    // without a call of its own.
    if (event->type() == QEvent::EnabledChange)
        interactionChanged();
    else if (event->type() == QEvent::LanguageChange)
        retranslate();
    QAbstractSlider::changeEvent(event);
}

void TorrentPlaybackProgressBar::moveEvent(QMoveEvent* event)
{
    QAbstractSlider::moveEvent(event);
    // The bubble is placed in window coordinates, so it does not move along with the bar.
    updateBubble();
}

void TorrentPlaybackProgressBar::resizeEvent(QResizeEvent* event)
{
    QAbstractSlider::resizeEvent(event);
    updateBubble();
}

// As a child of the window, the bubble would stay visible after the bar is hidden. Ending the drag
// here also means that it does not seek.
void TorrentPlaybackProgressBar::hideEvent(QHideEvent* event)
{
    dragging_ = false;
    dragPosition_.reset();
    hoverPosition_.reset();
    updateBubble();
    QAbstractSlider::hideEvent(event);
}

void TorrentPlaybackProgressBar::interactionChanged()
{
    if (isEnabled()) {
        setCursor(Qt::PointingHandCursor);
    } else {
        // A disabled bar shows what it is given and nothing of the pointer;
        // a drag cut short does not seek.
        unsetCursor();
        dragging_ = false;
        dragPosition_.reset();
        hoverPosition_.reset();
        updateBubble();
        update();
    }
    QAccessible::State changed;
    // Names the state that changed: the accessible interface reports a disabled bar as invisible,
    // so enabling or disabling flips exactly that flag.
    changed.invisible = true;
    QAccessibleStateChangeEvent stateEvent(this, changed);
    QAccessible::updateAccessibility(&stateEvent);
}

// Passes the request on without moving the knob; the knob follows when the host sets the new
// position.
void TorrentPlaybackProgressBar::seekFromAssistiveTechnology(double seconds)
{
    if (isEnabled() && std::isfinite(seconds) && seek_)
        seek_(seconds);
}

// A hover time shows in the bubble alone, so the bar is not repainted here. setDragPosition does
// repaint and sync, because a drag changes the shown position.
void TorrentPlaybackProgressBar::setHoverPosition(std::optional<double> seconds)
{
    if (seconds == hoverPosition_)
        return;
    hoverPosition_ = seconds;
    updateBubble();
}

void TorrentPlaybackProgressBar::setDragPosition(std::optional<double> seconds)
{
    if (seconds == dragPosition_)
        return;
    dragPosition_ = seconds;
    syncSliderValue();
    updateBubble();
    update();
}

void TorrentPlaybackProgressBar::syncSliderValue()
{
    // The slider's own integer value follows what is shown (whole seconds);
    // it never seeks by itself.
    const auto whole = [](double seconds) {
        // Clamped before the conversion, since turning a double outside the range of int into an
        // int is undefined. 65.9 becomes 65.
        return int(std::clamp(std::floor(seconds), 0.0, double(std::numeric_limits<int>::max())));
    };
    // Keeps setRange and setValue from sending the slider's own change signals for what is merely
    // a copy of the shown state.
    const QSignalBlocker blocker(this);
    // The range goes first because setValue cuts its argument to the current range. The duration
    // is rounded up, so 90.2 gives a maximum of 91 and the last part-second stays within it; an
    // unknown duration gives 1.
    setRange(0, std::max(1, whole(std::ceil(std::isfinite(duration_) ? duration_ : 0))));
    setValue(whole(shownPosition()));
    QAccessibleValueChangeEvent event(this, shownPosition());
    QAccessible::updateAccessibility(&event);
}

// Brings the bubble in line with the current drag or hover time, creating it on first need. Call
// it after any change to those times, the duration or the bar's geometry.
void TorrentPlaybackProgressBar::updateBubble()
{
    const QRectF rect = shownBubbleRect();
    if (rect.isEmpty()) {
        if (bubble_)
            bubble_->hide();
        return;
    }
    // Hosted by the window so that the bubble can reach beyond the bar's own area without being
    // cut off. The bar may have moved to another window since the last call; setParent then hides
    // the bubble, and show() below brings it back.
    QWidget* host = window();
    if (!bubble_)
        bubble_ = new ProgressBubble(host);
    else if (bubble_->parentWidget() != host)
        bubble_->setParent(host);
    auto* bubble = static_cast<ProgressBubble*>(bubble_.data());
    bubble->text = bubbleText();
    // Rounds outwards to whole pixels, so no edge of the bubble is lost to a fractional position.
    const QRect placed = rect.translated(mapTo(host, QPoint(0, 0))).toAlignedRect();
    bubble->setGeometry(
        placed.adjusted(-bubbleShadowMargin, -bubbleShadowMargin, bubbleShadowMargin, bubbleShadowMargin));
    // Puts the bubble above widgets that joined the window after it.
    bubble->raise();
    bubble->show();
    bubble->update();
}

void TorrentPlaybackProgressBar::retranslate()
{
    // Runs at construction and again on each language change, as the name is stored already
    // translated.
    setAccessibleName(localizedText(QStringLiteral("Playback position")));
}

} // namespace vx
