/*
 * Both classes handle Escape in two steps: event() accepts the ShortcutOverride that Qt sends
 * first, which makes Qt deliver the key as an ordinary press, and keyPressEvent() then calls
 * cancelOperation(). Other keys go on to QWidget.
 */
#include "Shared/UI/Windows/EscapeClosableWindow.h"

#include <QKeyEvent>

namespace vx {

namespace {
    bool isEscape(const QEvent* event)
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        // Only the key counts: Shift+Escape or Alt+Escape close as well.
        return static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape;
    }
} // namespace

EscapeClosableWindow::EscapeClosableWindow(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
}

void EscapeClosableWindow::cancelOperation()
{
    close();
}

bool EscapeClosableWindow::event(QEvent* event)
{
    // Escape is taken before any shortcut of the window's widgets sees it.
    if (event->type() == QEvent::ShortcutOverride && isEscape(event)) {
        // Accepting only claims the key; closing here as well would act before the key press
        // arrives.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void EscapeClosableWindow::keyPressEvent(QKeyEvent* event)
{
    if (isEscape(event)) {
        event->accept();
        // Virtual, so a subclass can change what Escape does without touching the key handling.
        cancelOperation();
        return;
    }
    QWidget::keyPressEvent(event);
}

EscapeClosablePanel::EscapeClosablePanel(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
}

void EscapeClosablePanel::cancelOperation()
{
    // A set handler replaces close() altogether: the panel stays open unless the handler closes
    // it.
    if (escapeCloseHandler_)
        escapeCloseHandler_();
    else
        close();
}

bool EscapeClosablePanel::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && isEscape(event)) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void EscapeClosablePanel::keyPressEvent(QKeyEvent* event)
{
    if (isEscape(event)) {
        event->accept();
        cancelOperation();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace vx
