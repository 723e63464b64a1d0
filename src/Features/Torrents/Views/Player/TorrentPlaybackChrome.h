#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

namespace vx {

// Whether the player's title and control bands show, and whether the pointer
// rests on the controls, which keeps them from hiding.
struct TorrentPlaybackChromeVisibilityState {
    bool isChromeVisible = true;
    bool isPointerOverControls = false;
    friend bool operator==(const TorrentPlaybackChromeVisibilityState&, const TorrentPlaybackChromeVisibilityState&)
        = default;
};

// The chrome over the video: shown while the pointer moves over it, hidden
// three seconds after the pointer comes to rest, at once when the pointer
// leaves the video, and kept while the pointer is over the controls. Each
// event of the surface goes to one method; visibilityChanged() tells the
// surface to fade. Main thread only.
class TorrentPlaybackChrome final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultHideDelay { 3000 };

    explicit TorrentPlaybackChrome(QObject* parent = nullptr);

    const TorrentPlaybackChromeVisibilityState& state() const { return state_; }
    bool isHidePending() const { return hideTimer_.isActive(); }
    void setHideDelay(std::chrono::milliseconds delay) { hideTimer_.setInterval(delay); }

    void pointerMoved();
    void pointerLeftSurface();
    void pointerEnteredControls();
    void pointerLeftControls();
    // A change of full screen, and the surface's first showing.
    void fullScreenChanged();
    void surfaceRemoved();

    void scheduleHide();
    void cancelHide();

Q_SIGNALS:
    void visibilityChanged(bool visible);
    void stateChanged();

private:
    void setState(TorrentPlaybackChromeVisibilityState state);
    void hideDelayElapsed();

    TorrentPlaybackChromeVisibilityState state_;
    QTimer hideTimer_;
};

} // namespace vx
