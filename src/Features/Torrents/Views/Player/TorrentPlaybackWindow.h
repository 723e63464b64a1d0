#pragma once

#include "Shared/UI/Windows/EscapeClosableWindow.h"

#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>

class QWindow;

namespace vx {

// Where the player window is on its way into or out of full screen.
enum class FullScreenTransition { Idle, Entering, Exiting };

// The player window: a resizable top-level window (900 x 676, at least
// 600 x 537) hosting the player's root view. Closing only hides it; the
// presenter keeps it for the whole run.
//
// Full screen is asked of the window system, which answers later (an X11
// window manager does it on its own time). The window reports each change:
// willEnter/willExit when one is asked for, didEnter/didExit when the window
// system shows the new state, didFailTo... when it has not after the
// transition timeout (the window then goes back to the state last shown). A
// change the window system makes by itself (a window manager key) reports
// will and did together. While a change is under way, a second toggle and
// Escape do nothing.
class TorrentPlaybackWindow : public EscapeClosableWindow {
    Q_OBJECT
public:
    static constexpr int contentWidth = 900;
    static constexpr int contentHeight = 676;
    static constexpr int minimumContentWidth = 600;
    static constexpr int minimumContentHeight = 537;
    static constexpr std::chrono::milliseconds defaultTransitionTimeout { 1000 };

    explicit TorrentPlaybackWindow(QWidget* parent = nullptr);
    ~TorrentPlaybackWindow() override;

    // Space in the window (see installPlaybackKeyMonitor) calls it.
    std::function<void()> onTogglePlayback;

    // Watches every key press of the application (once; later calls do
    // nothing) and takes a plain Space meant for this window: when the window
    // is the active one, no sheet hangs off it, no text is being edited in it
    // and onTogglePlayback is set, the press goes to onTogglePlayback instead
    // of the focused widget (a focused button is not clicked). Any other key
    // press goes on unchanged. Removed with the window.
    void installPlaybackKeyMonitor();
    bool isPlaybackKeyMonitorInstalled() const { return keyMonitor_ != nullptr; }

    // Puts the player's root view into the window, filling it and following
    // its size; a previous view goes on a later turn.
    void setContentWidget(QWidget* view);
    QWidget* contentWidget() const { return view_; }

    FullScreenTransition fullScreenTransition() const { return transition_; }
    bool isInFullScreen() const;

    // Enters full screen, or leaves it for the state the window had before;
    // does nothing while a transition is under way.
    void toggleFullScreen();
    // Escape's share of full screen: true when Escape is taken (a transition
    // is under way, or the window leaves full screen), false when the window
    // is not in full screen.
    bool exitFullScreenOnEscape();
    // Leaves full screen when in it, else closes the window.
    void cancelOperation() override;

    // How long the window system may take to show a requested full-screen
    // state before it counts as failed.
    void setTransitionTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds transitionTimeout() const { return transitionTimer_.intervalAsDuration(); }

signals:
    void willEnterFullScreen();
    void didEnterFullScreen();
    void didFailToEnterFullScreen();
    void willExitFullScreen();
    void didExitFullScreen();
    void didFailToExitFullScreen();
    // Emitted when a close is accepted, before the window hides.
    void willClose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool belongsToWindow(const QObject* receiver) const;
    bool filterApplicationKey(QObject* watched, QEvent* event);
    bool takesPlaybackKey(const QObject* receiver, const QKeyEvent* event) const;
    void watchPlatformWindow();
    void platformStateShown(bool fullScreen);
    void requestFullScreen(bool enter);
    void finishTransition();
    void transitionTimedOut();

    QWidget* layer_;
    // The application-wide key filter, once installed.
    QObject* keyMonitor_ = nullptr;
    QPointer<QWidget> view_;
    QPointer<QWindow> platformWindow_;
    QTimer transitionTimer_;
    FullScreenTransition transition_ = FullScreenTransition::Idle;
    // Whether the window system last showed the window in full screen.
    bool shownFullScreen_ = false;
    // Maximized before entering full screen: leaving it goes back there.
    bool maximizedBeforeFullScreen_ = false;
};

} // namespace vx
