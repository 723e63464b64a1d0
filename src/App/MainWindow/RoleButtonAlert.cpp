/*
 * Builds a warning alert from a list of button descriptions and reports the index of the chosen
 * one. The keyboard's access follows the roles: the first cancel button becomes default, escape
 * and focused button, and the others have to be chosen deliberately.
 */
#include "App/MainWindow/RoleButtonAlert.h"
#include "Shared/UI/Windows/PlainTextMessageBox.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace vx {

QMessageBox* presentRoleButtonAlert(QWidget* window, const QString& title, const QString& message,
    const QList<RoleButton>& buttons, std::function<void(int index)> onChosen)
{
    auto* box = new QMessageBox(window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Without a window there is nothing to be modal to, so the alert then blocks the whole
    // application.
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    box->setIcon(QMessageBox::Warning);
    setPlainMessageBoxText(*box, title, message);

    QList<QAbstractButton*> created;
    QPushButton* cancel = nullptr;
    for (const RoleButton& spec : buttons) {
        QMessageBox::ButtonRole role = QMessageBox::ActionRole;
        if (spec.role == RoleButton::Role::Destructive)
            role = QMessageBox::DestructiveRole;
        else if (spec.role == RoleButton::Role::Cancel)
            role = QMessageBox::RejectRole;
        QPushButton* button = box->addButton(spec.title, role);
        // Only the cancel-role button may take Enter, even when another one has focus.
        button->setAutoDefault(false);
        if (spec.role == RoleButton::Role::Cancel && !cancel)
            cancel = button;
        created.append(button);
    }
    if (cancel) {
        box->setDefaultButton(cancel);
        box->setEscapeButton(cancel);
        cancel->setFocus();
    } else {
        // Without a safe button, Enter and Escape do nothing: the user must choose.
        box->setEscapeButton(static_cast<QAbstractButton*>(nullptr));
    }

    // Shared because the handler's captures are const; the flag behind the pointer can still
    // change.
    auto chosen = std::make_shared<bool>(false);
    QObject::connect(box, &QMessageBox::buttonClicked, box,
        [created, chosen, onChosen = std::move(onChosen)](QAbstractButton* button) {
            // The index follows the order of `buttons`, even where the platform arranges the
            // buttons differently by role.
            const int index = int(created.indexOf(button));
            if (index < 0 || *chosen)
                return;
            *chosen = true;
            if (onChosen)
                onChosen(index);
        });
    box->open();
    return box;
}

} // namespace vx
