/*
 * Keeps a window's title and title-bar buttons as configured and reacts to its activation and to
 * Escape, through an event filter on that window. Attaching installs the filter and applies title
 * and flags; from then on eventFilter() sends key presses, activations and title changes to their
 * handlers. The stored title is the reference: a differing title on the window is replaced by it
 * one event-loop turn later.
 */
#include "Features/Settings/Views/SettingsWindowDecorator.h"

#include "Shared/UI/Windows/WindowInspection.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>

namespace vx {

// The window becomes the QObject parent and so deletes the decorator along with itself, even after
// attach() has moved the decoration to another window.
SettingsWindowDecorator::SettingsWindowDecorator(
    QWidget* window, const QString& windowTitle, std::function<void()> onWindowDidBecomeKey)
    : QObject(window)
    , windowTitle_(windowTitle)
    , onWindowDidBecomeKey_(std::move(onWindowDidBecomeKey))
    , hasSheet_([](const QWidget* w) { return hasAttachedSheet(w); })
{
    attach(window);
}

SettingsWindowDecorator::~SettingsWindowDecorator()
{
    if (window_)
        window_->removeEventFilter(this);
}

void SettingsWindowDecorator::attach(QWidget* window)
{
    // Attaching the same window again only reapplies title and flags.
    if (window == window_) {
        decorate();
        return;
    }
    if (window_)
        window_->removeEventFilter(this);
    window_ = window;
    if (!window_)
        return;
    window_->installEventFilter(this);
    decorate();
}

void SettingsWindowDecorator::decorate()
{
    if (!window_)
        return;
    window_->setWindowTitle(windowTitle_);
    Qt::WindowFlags flags = window_->windowFlags();
    // Other flags are kept. CustomizeWindowHint is what makes Qt honour the individual button
    // hints.
    const Qt::WindowFlags wanted = (flags | Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                       | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint)
        & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowFullscreenButtonHint);
    // Skipping equal flags avoids hiding and reshowing the window for nothing.
    if (wanted != flags) {
        // Changing the flags of a shown window hides it.
        const bool shown = window_->isVisible();
        window_->setWindowFlags(wanted);
        if (shown)
            window_->show();
    }
}

void SettingsWindowDecorator::setWindowTitle(const QString& windowTitle)
{
    if (windowTitle == windowTitle_)
        return;
    // Stored before the window is renamed: the rename raises WindowTitleChange, and
    // titleDidChange() would take the new title for a foreign one if the old were still stored.
    windowTitle_ = windowTitle;
    if (window_)
        window_->setWindowTitle(windowTitle_);
}

void SettingsWindowDecorator::setOnWindowDidBecomeKey(std::function<void()> onWindowDidBecomeKey)
{
    onWindowDidBecomeKey_ = std::move(onWindowDidBecomeKey);
}

void SettingsWindowDecorator::setSheetPredicate(SheetPredicate predicate)
{
    hasSheet_ = std::move(predicate);
}

bool SettingsWindowDecorator::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        return handleKeyPress(static_cast<QKeyEvent*>(event));
    case QEvent::WindowActivate:
        if (onWindowDidBecomeKey_)
            onWindowDidBecomeKey_();
        break;
    case QEvent::WindowTitleChange:
        titleDidChange();
        break;
    default:
        break;
    }
    return false;
}

bool SettingsWindowDecorator::handleKeyPress(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape || !window_)
        return false;
    // An open popup, such as a menu, or an attached sheet gets Escape first.
    if (!window_->isActiveWindow() || QApplication::activePopupWidget() || (hasSheet_ && hasSheet_(window_)))
        return false;
    window_->close();
    return true;
}

void SettingsWindowDecorator::titleDidChange()
{
    // The pending flag folds several foreign renames within one turn into a single reset.
    if (!window_ || window_->windowTitle() == windowTitle_ || titleResetPending_)
        return;
    // Someone else named the window: ours comes back on the next turn.
    titleResetPending_ = true;
    QTimer::singleShot(0, this, [this] {
        titleResetPending_ = false;
        // Checked again because the window may be gone or correctly named by now.
        if (window_ && window_->windowTitle() != windowTitle_)
            window_->setWindowTitle(windowTitle_);
    });
}

} // namespace vx
