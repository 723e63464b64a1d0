#pragma once

#include <QList>
#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

namespace vx {

// One button of a window alert, with the role that decides how the keyboard
// reaches it.
struct RoleButton {
    enum class Role { Destructive, Cancel, None };
    QString title;
    Role role = Role::None;
};

// Shows a window-modal plain-text alert (task names are outside text) with the
// buttons in the given order. Enter runs the first cancel-role button, or
// nothing when there is none; it never runs a destructive button. Escape runs
// the cancel-role button too. `onChosen` receives the index of the chosen
// button, once; closing without a button reports nothing. Returns the alert,
// which deletes itself when closed.
QMessageBox* presentRoleButtonAlert(QWidget* window, const QString& title, const QString& message,
    const QList<RoleButton>& buttons, std::function<void(int index)> onChosen);

} // namespace vx
