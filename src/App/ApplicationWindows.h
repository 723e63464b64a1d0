#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QWidget;

namespace vx {

// The windows a person sees as the application's own: top-level widgets that
// are plain windows or dialogs handed to the window manager. Menus, tool
// tips and other pop-ups are not, nor is the tray icon's widget (the system
// tray's host embeds it and it bypasses the window manager), which stays
// shown for the whole run.
bool isApplicationWindow(const QWidget* widget);
// Whether one of those is on screen (shown and not minimised).
bool hasShownApplicationWindow();

// Keeps `action` on every application window, those open now and every one
// shown later, so that a shortcut of the application's (context
// Qt::ApplicationShortcut) answers in each of them: Qt matches an action's
// shortcut only through a widget that holds the action, is visible and is
// not blocked by a modal window. An action that lives only in the main
// window's menu bar dies with that window and is blocked while a sheet is
// over it; here the sheet holds it as well. An application-modal alert
// (which blocks every other window) does not get it: it asks its own
// question first, as the database alert with its own Quit does. The action
// is not owned.
class ApplicationWideAction final : public QObject {
public:
    explicit ApplicationWideAction(QAction* action, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attach(QWidget* window);

    QPointer<QAction> action_;
};

} // namespace vx
