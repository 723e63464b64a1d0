#pragma once

#include "Features/Torrents/Playback/Player/TorrentPlaybackWindowModel.h"
#include "Features/Torrents/Views/Player/TorrentPlaybackChrome.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace vx {

class DesktopMotionPreference;
class TorrentPlaybackControls;
class VLCVideoView;
class TorrentAVPlayerView;

// The video area of the player window: black, the playing player's picture,
// the chrome (a title band with the file's name at the top, a control band
// with the controls at the bottom) and one status card chosen by the model's
// phase. The chrome shows while the pointer moves over the video and fades
// out when it rests (see TorrentPlaybackChrome); under the desktop's Reduce
// Motion it switches without fading.
class TorrentPlaybackVideoSurface final : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> togglePlayback;
        std::function<void()> retry;
        std::function<void()> toggleFullScreen;
    };

    // The status card shown over the video.
    enum class Overlay {
        None,
        Preparing, // a spinner with "Preparing video…"
        Buffering, // a spinner; the pointer passes through
        UnsupportedFormat, // "Unsupported format."; the controls stay usable
        Unavailable, // "Couldn’t play this video." with "Try Again", over everything
    };
    static Overlay overlayFor(const TorrentPlaybackWindowModel::Phase& phase);

    static constexpr int titleBandHeight = 84;
    static constexpr int controlBandHeight = 124;
    static constexpr int chromeInset = 20;

    TorrentPlaybackVideoSurface(TorrentPlaybackWindowModel& model, Actions actions,
        DesktopMotionPreference* motion = nullptr, QWidget* parent = nullptr);
    ~TorrentPlaybackVideoSurface() override;

    TorrentPlaybackChrome& chrome() { return chrome_; }
    Overlay overlay() const { return overlay_; }
    // Whether the control band is part of the chrome now.
    bool showsControlBand() const;
    // The buffering card's text for assistive technologies.
    QString bufferingText() const;
    // 0 (hidden) ... 1 (shown); follows the chrome's fade.
    qreal chromeOpacity() const { return chromeOpacity_; }
    TorrentPlaybackControls* controls() const { return controls_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void refresh();
    void refreshControls();
    void retranslate();
    void layoutChildren();
    void setChromeOpacity(qreal opacity);
    void chromeVisibilityChanged(bool visible);
    void trackPointer(QWidget* widget);

    TorrentPlaybackWindowModel& model_;
    Actions actions_;
    // Before the child widgets: making them already sends child events.
    bool wasShown_ = false;
    QPointer<DesktopMotionPreference> motion_;
    TorrentPlaybackChrome chrome_;
    qreal chromeOpacity_ = 1;
    QVariantAnimation* fade_;
    Overlay overlay_ = Overlay::None;

    TorrentAVPlayerView* avView_;
    VLCVideoView* vlcView_;
    QWidget* titleBand_;
    QWidget* controlBand_;
    QWidget* controlsArea_;
    TorrentPlaybackControls* controls_;
    QWidget* loadingCard_;
    QWidget* unsupportedCard_;
    QWidget* unavailableView_;
};

} // namespace vx
