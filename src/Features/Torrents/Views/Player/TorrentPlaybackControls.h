#pragma once

#include "Features/Torrents/Playback/TorrentPlaybackBufferedRange.h"

#include <QList>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;

namespace vx {

class TorrentPlaybackProgressBar;
class TorrentPlaybackVolumePopover;

// What leaves the control cluster: each user action calls one of these.
struct TorrentPlaybackControlsActions {
    std::function<void()> togglePlayback; // once per click on play/pause
    std::function<void(double)> setVolume; // each move of the popover's slider
    std::function<void(double)> seek; // seconds, at the end of a click or drag on the bar
    std::function<void()> toggleFullScreen; // once per click on the full-screen button
};

// The player's control cluster: the progress bar over one row of the
// play/pause and volume buttons, the time label ("00:01:05 / 01:30:00") and the
// full-screen button. The buttons are 28 px dark circles with a white glyph.
//
// It shows only what the host hands in and holds no playback logic. It is
// transparent: it sits over the video, and the host draws the band behind it.
// Play/pause, volume and the bar work only while playback interaction is
// allowed (the bar also needs seeking allowed); full screen always works.
// Main thread only.
class TorrentPlaybackControls : public QWidget {
    Q_OBJECT
public:
    using Ranges = QList<TorrentPlaybackBufferedRange>;

    static constexpr int chipSide = 28;

    explicit TorrentPlaybackControls(QWidget* parent = nullptr);
    ~TorrentPlaybackControls() override;

    void setActions(TorrentPlaybackControlsActions actions);

    void setPosition(double seconds);
    void setDuration(double seconds); // 0 or less while unknown
    void setBufferedRanges(const Ranges& ranges);
    void setContainerPlayableRanges(const Ranges& ranges);
    void setApproximatePlayableRanges(const Ranges& ranges);
    void setFileFullyDownloaded(bool fullyDownloaded);
    void setPaused(bool paused);
    void setVolume(double volume); // 0...1
    void setAllowsPlaybackInteraction(bool allows);
    void setAllowsSeeking(bool allows);

    double position() const { return position_; }
    double duration() const { return duration_; }
    bool isPaused() const { return paused_; }
    double volume() const { return volume_; }
    bool allowsPlaybackInteraction() const { return allowsPlaybackInteraction_; }
    bool allowsSeeking() const { return allowsSeeking_; }
    bool isVolumePopoverPresented() const;
    // Whether the play/pause button shows the play glyph (while paused).
    bool showsPlayGlyph() const { return paused_; }
    // The image the volume button shows now (volumeSymbolName of the volume).
    QString volumeSymbol() const { return volumeSymbolName(volume_); }

    // The image for a volume: "symbol_speaker_slash_fill" at 0 or less,
    // "symbol_speaker_fill" below 0.34, "symbol_speaker_wave_1_fill" below
    // 0.67, else "player_control_volume".
    static QString volumeSymbolName(double volume);
    // The time label's text: the position's elapsed time, " / ", the duration.
    static QString timeText(double position, double duration);

    TorrentPlaybackProgressBar* progressBar() const { return progressBar_; }
    QAbstractButton* playPauseButton() const { return playPauseButton_; }
    QAbstractButton* volumeButton() const { return volumeButton_; }
    QAbstractButton* fullScreenButton() const { return fullScreenButton_; }
    QLabel* timeLabel() const { return timeLabel_; }
    // The popover, once the volume button has opened it.
    TorrentPlaybackVolumePopover* volumePopover() const { return volumePopover_; }

Q_SIGNALS:
    // The pointer entered or left the cluster (for the chrome that hosts it).
    void hoverEntered();
    void hoverLeft();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void toggleVolumePopover();
    void updateInteraction();
    void updateTimeText();
    void retranslate();

    TorrentPlaybackControlsActions actions_;
    double position_ = 0;
    double duration_ = 0;
    bool paused_ = false;
    double volume_ = 1;
    bool allowsPlaybackInteraction_ = true;
    bool allowsSeeking_ = true;

    TorrentPlaybackProgressBar* progressBar_;
    QAbstractButton* playPauseButton_;
    QAbstractButton* volumeButton_;
    QLabel* timeLabel_;
    QAbstractButton* fullScreenButton_;
    TorrentPlaybackVolumePopover* volumePopover_ = nullptr;
};

} // namespace vx
