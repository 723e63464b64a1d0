#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QSlider;
class QSpacerItem;

namespace vx {

// The player's volume popover: a pop-up 184 px wide holding a row of the
// "speaker.fill" symbol, a slider over 0...1 and the "speaker.wave.2.fill"
// symbol (both symbols drawn in the secondary text colour and hidden from
// assistive technologies). It closes when the pointer presses anywhere else;
// a press on its anchor closes it without reaching the anchor, so the anchor's
// button opens and closes it in turns. Main thread only.
class TorrentPlaybackVolumePopover : public QWidget {
    Q_OBJECT
public:
    static constexpr int popoverWidth = 184;
    static constexpr int sliderSteps = 1000;

    explicit TorrentPlaybackVolumePopover(QWidget* parent = nullptr);

    // The volume shown, 0...1 (clamped; not finite reads 0). Never calls the
    // change action.
    void setVolume(double volume);
    double volume() const;
    // Called with the slider's new value each time the user moves it.
    void setVolumeChangedAction(std::function<void(double)> action);
    // The slider's accessibility label.
    void setAccessibilityText(const QString& text);

    // Shows it under `anchor` (above when the screen has no room below),
    // centred on it.
    void present(QWidget* anchor);
    // Where the popover of `size` goes for an anchor at `anchorRect` (global
    // coordinates) on a screen area `available`: centred under the anchor
    // `gap` px below, above it when there is no room below, kept inside.
    static QRect placement(const QRect& anchorRect, QSize size, const QRect& available, int gap);

    QSlider* slider() const { return slider_; }

Q_SIGNALS:
    // The popover was closed, by the user or by the program.
    void dismissed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QSlider* slider_;
    QSpacerItem* lowSymbol_;
    QSpacerItem* highSymbol_;
    QPointer<QWidget> anchor_;
    std::function<void(double)> volumeChanged_;
};

} // namespace vx
