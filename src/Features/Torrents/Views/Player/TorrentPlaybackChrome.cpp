/*
 * Turns pointer and full-screen events into one visibility state and one hide timer. Each event
 * sets the state through setState(), then restarts or stops the timer; on timeout
 * hideDelayElapsed() hides the chrome unless the pointer rests on the controls.
 */
#include "Features/Torrents/Views/Player/TorrentPlaybackChrome.h"

namespace vx {

TorrentPlaybackChrome::TorrentPlaybackChrome(QObject* parent)
    : QObject(parent)
{
    hideTimer_.setSingleShot(true);
    hideTimer_.setTimerType(Qt::CoarseTimer);
    hideTimer_.setInterval(defaultHideDelay);
    connect(&hideTimer_, &QTimer::timeout, this, &TorrentPlaybackChrome::hideDelayElapsed);
}

void TorrentPlaybackChrome::pointerMoved()
{
    setState({ true, state_.isPointerOverControls });
    scheduleHide();
}

void TorrentPlaybackChrome::pointerLeftSurface()
{
    setState({ false, false });
    cancelHide();
}

void TorrentPlaybackChrome::pointerEnteredControls()
{
    // Entering hidden controls does not pin them: movement brings them back.
    setState({ state_.isChromeVisible, state_.isChromeVisible });
    cancelHide();
}

void TorrentPlaybackChrome::pointerLeftControls()
{
    setState({ state_.isChromeVisible, false });
    scheduleHide();
}

void TorrentPlaybackChrome::fullScreenChanged()
{
    setState({ true, state_.isPointerOverControls });
    scheduleHide();
}

void TorrentPlaybackChrome::surfaceRemoved()
{
    cancelHide();
}

void TorrentPlaybackChrome::scheduleHide()
{
    // Starting a running timer restarts its full interval: with the default 3000 ms, moves at 0 s
    // and 2 s hide the chrome at about 5 s.
    hideTimer_.start();
}

void TorrentPlaybackChrome::cancelHide()
{
    hideTimer_.stop();
}

void TorrentPlaybackChrome::hideDelayElapsed()
{
    // pointerMoved() starts the timer even over the controls, so a timeout can find them pinned.
    if (state_.isPointerOverControls)
        return;
    setState({ false, false });
}

void TorrentPlaybackChrome::setState(TorrentPlaybackChromeVisibilityState state)
{
    if (state == state_)
        return;
    const bool visibilityChanges = state.isChromeVisible != state_.isChromeVisible;
    // Stored before the signals, so slots calling state() read the new value.
    state_ = state;
    Q_EMIT stateChanged();
    if (visibilityChanges)
        Q_EMIT visibilityChanged(state_.isChromeVisible);
}

} // namespace vx
