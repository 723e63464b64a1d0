#pragma once

#include "Features/Torrents/Playback/TorrentPlaybackBufferedRange.h"

#include <QAbstractSlider>
#include <QList>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <optional>

namespace vx {

// The player's progress bar: a 14 px high strip holding a 6 px track with the
// parts that play without waiting ("White-70"), the played part
// ("Primary-400") and a white knob on the played edge; over it, while the
// pointer hovers or drags, a bubble with the time under the pointer.
//
// A click or drag ends in one call of the seek action with the time under the
// pointer; while it goes on the bar shows the dragged time and ignores the
// position it is given. A disabled bar (no playback interaction or no seeking)
// is drawn as usual but ignores the pointer: no hover, no drag, no cursor, and
// assistive technologies do not see it. Enabled, assistive technologies see a
// slider "Playback position" over 0...max(1, duration) whose value text is the
// elapsed time, and setting it seeks.
//
// Everything drawn comes from the static functions below, which hold the
// rules; the widget only feeds them its values and its width. Main thread only.
class TorrentPlaybackProgressBar : public QAbstractSlider {
    Q_OBJECT
public:
    using Ranges = QList<TorrentPlaybackBufferedRange>;

    static constexpr int barHeight = 14;
    static constexpr double trackHeight = 6;
    static constexpr double knobDiameter = 14;
    static constexpr double bubbleRise = 24; // the bubble's centre above the bar's
    static constexpr double bubbleHeight = 24;

    explicit TorrentPlaybackProgressBar(QWidget* parent = nullptr);
    ~TorrentPlaybackProgressBar() override;

    void setPlaybackPosition(double seconds);
    void setPlaybackDuration(double seconds);
    void setBufferedRanges(const Ranges& ranges);
    void setContainerPlayableRanges(const Ranges& ranges);
    void setApproximatePlayableRanges(const Ranges& ranges);
    void setFileFullyDownloaded(bool fullyDownloaded);
    // Called with the time in seconds when a click or drag ends, and when an
    // assistive technology sets the value.
    void setSeekAction(std::function<void(double)> seek);

    double playbackPosition() const { return position_; }
    double playbackDuration() const { return duration_; }
    std::optional<double> dragPosition() const { return dragPosition_; }
    std::optional<double> hoverPosition() const { return hoverPosition_; }
    // The time the bar shows: the dragged one, else the displayed position.
    double shownPosition() const;
    // The bubble's text while one is shown, else empty.
    QString bubbleText() const;
    // The bubble as it is placed in the bar's coordinates; empty while hidden.
    QRectF shownBubbleRect() const;

    // The pure rules of the bar.

    // The position shown: 0 for a negative or not finite one; with a duration
    // above 0, one beyond it counts as the duration.
    static double displayedPosition(double position, double duration);
    // A time's share of the duration, 0...1; 0 without a duration above 0.
    static double fraction(double time, double duration);

    // The two lists the track draws, both normalised against the duration.
    struct DrawLists {
        Ranges playable; // available and not played
        Ranges approximate; // estimated from verified bytes, not in any other list
        friend bool operator==(const DrawLists&, const DrawLists&) = default;
    };
    // `position` is the shown one (displayedPosition() or a dragged time).
    // Empty lists without a finite duration above 0.
    static DrawLists drawLists(double position, double duration, const Ranges& buffered, const Ranges& container,
        const Ranges& approximate, bool fileFullyDownloaded);
    // A minus B on both lists normalised against the duration.
    static Ranges subtractRanges(const Ranges& a, const Ranges& b, double duration);

    // Where a range lands on a bar `width` wide: x and width.
    struct Span {
        double x = 0;
        double width = 0;
        friend bool operator==(const Span&, const Span&) = default;
    };
    static Span rangeSpan(const TorrentPlaybackBufferedRange& range, double duration, double width);

    // The width a bar widget of `widgetWidth` measures itself with: at least 1.
    static double measuredWidth(double widgetWidth);
    // The knob's left edge: centred on the played edge, never outside the bar.
    static double knobOffset(double positionFraction, double width);
    // The least width of a bubble with `text`: 42 below 6 characters, else 60.
    static double bubbleMinimumWidth(const QString& text);
    // The left edge of a bubble `bubbleWidth` wide: centred on the time, kept
    // inside the bar.
    static double bubbleOffset(double timeFraction, double width, double bubbleWidth);
    // The bubble in the bar's coordinates for a text of `textSize` (its ideal
    // size): padding 6 by 4, at least bubbleMinimumWidth() x 24, its centre 24
    // above the bar's centre, placed by bubbleOffset().
    static QRectF bubbleRect(double timeFraction, double width, const QString& text, QSizeF textSize);
    // The time under a pointer at `x` on a bar `width` wide; none without a
    // duration above 0.
    static std::optional<double> timeAtPointer(double x, double width, double duration);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    friend class TorrentPlaybackProgressBarAccessible;

    void seekFromAssistiveTechnology(double seconds);
    std::optional<double> timeAt(double x) const;
    void setHoverPosition(std::optional<double> seconds);
    void setDragPosition(std::optional<double> seconds);
    void interactionChanged();
    void syncSliderValue();
    void updateBubble();
    void retranslate();

    double position_ = 0;
    double duration_ = 0;
    Ranges buffered_;
    Ranges container_;
    Ranges approximate_;
    bool fileFullyDownloaded_ = false;
    std::function<void(double)> seek_;
    std::optional<double> dragPosition_;
    std::optional<double> hoverPosition_;
    bool dragging_ = false;
    // The bubble rises above the bar, so it is a widget of its own on the
    // bar's window, transparent to the pointer.
    QPointer<QWidget> bubble_;
};

} // namespace vx
