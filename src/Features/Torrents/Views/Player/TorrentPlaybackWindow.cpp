#include "Features/Torrents/Views/Player/TorrentPlaybackWindow.h"

#include "Shared/UI/Windows/AppWindowHosting.h"
#include "Shared/UI/Windows/WindowInspection.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace vx {

namespace {

    constexpr Qt::KeyboardModifiers playbackKeyBlockers
        = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

    // An event filter that hands each event to a function.
    class EventFilterFunction : public QObject {
    public:
        explicit EventFilterFunction(std::function<bool(QObject*, QEvent*)> filter)
            : filter_(std::move(filter))
        {
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override { return filter_(watched, event); }

    private:
        std::function<bool(QObject*, QEvent*)> filter_;
    };

} // namespace

TorrentPlaybackWindow::TorrentPlaybackWindow(QWidget* parent)
    : EscapeClosableWindow(parent,
        Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
            | Qt::WindowCloseButtonHint)
    , layer_(new QWidget)
{
    setObjectName(QStringLiteral("TorrentPlaybackWindow"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    layer_->setObjectName(QStringLiteral("TorrentPlaybackWindowRootView"));
    auto* column = new QVBoxLayout(layer_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    AppWindowHosting::hostContent(this, layer_, QSize(contentWidth, contentHeight));
    setMinimumSize(minimumContentWidth, minimumContentHeight);

    transitionTimer_.setSingleShot(true);
    transitionTimer_.setInterval(defaultTransitionTimeout);
    connect(&transitionTimer_, &QTimer::timeout, this, &TorrentPlaybackWindow::transitionTimedOut);
}

TorrentPlaybackWindow::~TorrentPlaybackWindow()
{
    // Before anything of the window goes: the monitor sees every event.
    if (keyMonitor_ && qApp)
        qApp->removeEventFilter(keyMonitor_);
    delete keyMonitor_;
    if (platformWindow_)
        platformWindow_->removeEventFilter(this);
}

void TorrentPlaybackWindow::installPlaybackKeyMonitor()
{
    if (keyMonitor_)
        return;
    keyMonitor_ = new EventFilterFunction(
        [this](QObject* watched, QEvent* event) { return filterApplicationKey(watched, event); });
    qApp->installEventFilter(keyMonitor_);
}

void TorrentPlaybackWindow::setContentWidget(QWidget* view)
{
    auto* column = static_cast<QVBoxLayout*>(layer_->layout());
    if (view_ == view)
        return;
    if (view_) {
        // Later: the new view may be asked for from one of the old one's callbacks.
        column->removeWidget(view_);
        view_->hide();
        view_->deleteLater();
    }
    view_ = view;
    if (view)
        column->addWidget(view);
}

bool TorrentPlaybackWindow::isInFullScreen() const
{
    return isFullScreen();
}

void TorrentPlaybackWindow::toggleFullScreen()
{
    if (transition_ != FullScreenTransition::Idle)
        return;
    requestFullScreen(!isInFullScreen());
}

bool TorrentPlaybackWindow::exitFullScreenOnEscape()
{
    if (transition_ != FullScreenTransition::Idle)
        return true;
    if (!isInFullScreen())
        return false;
    requestFullScreen(false);
    return true;
}

void TorrentPlaybackWindow::cancelOperation()
{
    if (exitFullScreenOnEscape())
        return;
    EscapeClosableWindow::cancelOperation();
}

void TorrentPlaybackWindow::setTransitionTimeout(std::chrono::milliseconds timeout)
{
    transitionTimer_.setInterval(timeout);
}

void TorrentPlaybackWindow::requestFullScreen(bool enter)
{
    watchPlatformWindow();
    transitionTimer_.start();
    if (enter) {
        transition_ = FullScreenTransition::Entering;
        maximizedBeforeFullScreen_ = windowState().testFlag(Qt::WindowMaximized);
        emit willEnterFullScreen();
        showFullScreen();
    } else {
        transition_ = FullScreenTransition::Exiting;
        emit willExitFullScreen();
        if (maximizedBeforeFullScreen_)
            showMaximized();
        else
            showNormal();
    }
    // The platform window exists once shown.
    watchPlatformWindow();
}

void TorrentPlaybackWindow::finishTransition()
{
    transitionTimer_.stop();
    transition_ = FullScreenTransition::Idle;
}

void TorrentPlaybackWindow::platformStateShown(bool fullScreen)
{
    shownFullScreen_ = fullScreen;
    if (transition_ == FullScreenTransition::Entering && fullScreen) {
        finishTransition();
        emit didEnterFullScreen();
    } else if (transition_ == FullScreenTransition::Exiting && !fullScreen) {
        finishTransition();
        emit didExitFullScreen();
    }
}

void TorrentPlaybackWindow::transitionTimedOut()
{
    const bool entering = transition_ == FullScreenTransition::Entering;
    if (transition_ == FullScreenTransition::Idle)
        return;
    finishTransition();
    // Back to what the window system last showed, so the next toggle starts from there.
    Qt::WindowStates states = windowState() & ~(Qt::WindowFullScreen | Qt::WindowMaximized);
    if (shownFullScreen_)
        states |= Qt::WindowFullScreen;
    else if (maximizedBeforeFullScreen_)
        states |= Qt::WindowMaximized;
    setWindowState(states);
    if (entering)
        emit didFailToEnterFullScreen();
    else
        emit didFailToExitFullScreen();
}

void TorrentPlaybackWindow::watchPlatformWindow()
{
    QWindow* handle = windowHandle();
    if (!handle || handle == platformWindow_)
        return;
    if (platformWindow_)
        platformWindow_->removeEventFilter(this);
    platformWindow_ = handle;
    // Sees the window system's state report before the widget takes it over.
    handle->installEventFilter(this);
}

void TorrentPlaybackWindow::showEvent(QShowEvent* event)
{
    watchPlatformWindow();
    EscapeClosableWindow::showEvent(event);
}

void TorrentPlaybackWindow::changeEvent(QEvent* event)
{
    // A state the window system took by itself (a window manager key); the
    // window's own requests reach the widget synchronously, not spontaneously.
    if (event->type() == QEvent::WindowStateChange && event->spontaneous()
        && transition_ == FullScreenTransition::Idle) {
        const auto* change = static_cast<const QWindowStateChangeEvent*>(event);
        const bool was = change->oldState().testFlag(Qt::WindowFullScreen);
        const bool now = isFullScreen();
        if (was != now) {
            if (now) {
                maximizedBeforeFullScreen_ = change->oldState().testFlag(Qt::WindowMaximized);
                transition_ = FullScreenTransition::Entering;
                emit willEnterFullScreen();
                transition_ = FullScreenTransition::Idle;
                emit didEnterFullScreen();
            } else {
                transition_ = FullScreenTransition::Exiting;
                emit willExitFullScreen();
                transition_ = FullScreenTransition::Idle;
                emit didExitFullScreen();
            }
        }
    }
    EscapeClosableWindow::changeEvent(event);
}

void TorrentPlaybackWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && exitFullScreenOnEscape()) {
        event->accept();
        return;
    }
    EscapeClosableWindow::keyPressEvent(event);
}

void TorrentPlaybackWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    finishTransition();
    if (isFullScreen()) {
        // Shown again, the window comes back as a normal window, at its size
        // before full screen: an X11 window manager may take the request to
        // leave full screen only after the window is gone, and keep the screen's size.
        shownFullScreen_ = false;
        const QRect normal = normalGeometry();
        Qt::WindowStates states = windowState() & ~Qt::WindowFullScreen;
        if (maximizedBeforeFullScreen_)
            states |= Qt::WindowMaximized;
        setWindowState(states);
        if (!maximizedBeforeFullScreen_ && normal.isValid())
            setGeometry(normal);
    }
    emit willClose();
}

bool TorrentPlaybackWindow::belongsToWindow(const QObject* receiver) const
{
    // The window system hands a key press to the platform window first.
    if (receiver == this || (receiver && receiver == windowHandle()))
        return true;
    const auto* widget = qobject_cast<const QWidget*>(receiver);
    return widget && widget->window() == this;
}

bool TorrentPlaybackWindow::takesPlaybackKey(const QObject* receiver, const QKeyEvent* event) const
{
    return event->key() == Qt::Key_Space && !event->isAutoRepeat() && !(event->modifiers() & playbackKeyBlockers)
        && onTogglePlayback && belongsToWindow(receiver) && QApplication::activeWindow() == this
        && !hasAttachedSheet(this) && !isTextInputFirstResponder(this);
}

bool TorrentPlaybackWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == platformWindow_ && event->type() == QEvent::WindowStateChange && event->spontaneous())
        // The window system's report of the state it shows.
        platformStateShown(platformWindow_->windowStates().testFlag(Qt::WindowFullScreen));
    return EscapeClosableWindow::eventFilter(watched, event);
}

bool TorrentPlaybackWindow::filterApplicationKey(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Space stays a key press for the window rather than a shortcut of its widgets.
        if (takesPlaybackKey(watched, static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress && takesPlaybackKey(watched, static_cast<QKeyEvent*>(event))) {
        event->accept();
        // Through a copy: the handler may replace it.
        if (const std::function<void()> toggle = onTogglePlayback)
            toggle();
        return true;
    }
    return false;
}

} // namespace vx
