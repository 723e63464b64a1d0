/*
 * Decides which widgets count as the application's own windows and keeps one shared action on
 * them. Windows that exist at construction are handled in a first pass; later ones are caught by
 * an event filter on the application when they are shown. Both paths end in attach(), which uses
 * the same window test as the on-screen check.
 */
#include "App/ApplicationWindows.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QWidget>

#include <algorithm>

namespace vx {

bool isApplicationWindow(const QWidget* widget)
{
    if (!widget || !widget->isWindow() || qobject_cast<const QMenu*>(widget))
        return false;
    const Qt::WindowType type = widget->windowType();
    // Pop-ups, tool tips and splash screens have window types of their own, so they fail here.
    if (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool)
        return false;
    return !widget->windowFlags().testFlag(Qt::BypassWindowManagerHint);
}

bool hasShownApplicationWindow()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [](const QWidget* window) {
        return isApplicationWindow(window) && window->isVisible() && !window->isMinimized();
    });
}

ApplicationWideAction::ApplicationWideAction(QAction* action, QObject* parent)
    : QObject(parent)
    , action_(action)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        attach(window);
    qApp->installEventFilter(this);
}

bool ApplicationWideAction::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType())
        attach(static_cast<QWidget*>(watched));
    // The filter only watches; the widget still gets its Show event.
    return false;
}

void ApplicationWideAction::attach(QWidget* window)
{
    if (!action_ || !isApplicationWindow(window) || window->windowModality() == Qt::ApplicationModal)
        return;
    // A window that is hidden and shown again already holds the action.
    if (!window->actions().contains(action_.data()))
        window->addAction(action_.data());
}

} // namespace vx
