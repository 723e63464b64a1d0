#include "Features/Sidebar/Views/SidebarHelpMenuDismissal.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace vx {

namespace {
    constexpr int kButtonSide = 28;
    constexpr int kButtonGap = 8; // between the menu's bottom edge and the button's top edge
}

SidebarHelpMenuDismissal::SidebarHelpMenuDismissal(QWidget* menu, QObject* parent)
    : QObject(parent)
    , menu_(menu)
{
    qApp->installEventFilter(this);
}

SidebarHelpMenuDismissal::~SidebarHelpMenuDismissal()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

QRect SidebarHelpMenuDismissal::helpButtonSquare(const QRect& menuFrame, Qt::LayoutDirection direction)
{
    const int left = direction == Qt::RightToLeft ? menuFrame.x() + menuFrame.width() - kButtonSide : menuFrame.x();
    const int top = menuFrame.y() + menuFrame.height() + kButtonGap;
    return { left, top, kButtonSide, kButtonSide };
}

bool SidebarHelpMenuDismissal::eventFilter(QObject* watched, QEvent* event)
{
    // Only widget deliveries: the press reaches the window object first and
    // then the widgets, and a key press comes as a shortcut check before it.
    if (!menu_ || !watched->isWidgetType())
        return false;
    auto* receiver = static_cast<QWidget*>(watched);
    QWidget* menuWindow = menu_->window();
    switch (event->type()) {
    case QEvent::WindowDeactivate:
        if (receiver == menuWindow && onDismiss_)
            onDismiss_();
        return false;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape || receiver->window() != menuWindow)
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            // Claimed for the key press below, so no Escape shortcut of the window fires.
            event->accept();
            return true;
        }
        const Callback cancel = onCancel_;
        if (cancel)
            cancel();
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return handleMousePress(receiver, event);
    default:
        return false;
    }
}

bool SidebarHelpMenuDismissal::handleMousePress(QWidget* receiver, QEvent* event)
{
    QWidget* menuWindow = menu_->window();
    if (receiver->window() != menuWindow)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint location = menuWindow->mapFromGlobal(mouse->globalPosition()).toPoint();
    const QRect menuFrame(menu_->mapTo(menuWindow, QPoint(0, 0)), menu_->size());
    if (menuFrame.contains(location))
        return false;
    // The help button's own click closes the menu; dismissing here too would reopen it.
    if (helpButtonSquare(menuFrame, layoutDirection_).contains(location))
        return false;
    const Callback dismiss = onDismiss_;
    if (dismiss)
        dismiss();
    return false;
}

} // namespace vx
