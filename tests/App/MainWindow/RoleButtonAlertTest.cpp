// The keyboard on a role-button alert: Enter and Escape reach the cancel-role
// button or nothing, never the destructive one, whichever button has focus.

#include "App/MainWindow/RoleButtonAlert.h"

#include "support/TestSandbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace vx::test {
namespace {

    using Role = RoleButton::Role;

    TEST(RoleButtonAlertTest, KeysNeverChooseADestructiveButton)
    {
        // The callback reports a button by its index in these lists. The cancel-role button is at
        // index 1 in the first two, while the destructive one is first in one list and last in the
        // other, so the result can't come from always taking the first or last button.
        const QList<RoleButton> highRisk = { { QStringLiteral("Delete Task and Files"), Role::Destructive },
            { QStringLiteral("Continue Anyway"), Role::Cancel }, { QStringLiteral("Pause Download"), Role::None } };
        const QList<RoleButton> unknown
            = { { QStringLiteral("Retry Scan"), Role::None }, { QStringLiteral("Continue Download"), Role::Cancel },
                  { QStringLiteral("Delete Task and Files"), Role::Destructive } };
        const QList<RoleButton> noSafeButton = { { QStringLiteral("Delete Task and Files"), Role::Destructive },
            { QStringLiteral("Retry Scan"), Role::None } };
        struct Case {
            const char* label;
            QList<RoleButton> buttons;
            Qt::Key key;
            int focusIndex; // the button focused before the key, -1: as opened
            // An empty value means the key must choose nothing and leave the box open.
            std::optional<int> chosen;
        };
        const QList<Case> cases = {
            { "Enter takes the cancel-role button", highRisk, Qt::Key_Return, -1, 1 },
            { "Enter with the destructive button focused", highRisk, Qt::Key_Return, 0, 1 },
            { "keypad Enter, cancel-role in the middle", unknown, Qt::Key_Enter, 2, 1 },
            { "Escape takes the cancel-role button", unknown, Qt::Key_Escape, -1, 1 },
            { "Enter without a safe button does nothing", noSafeButton, Qt::Key_Return, 0, std::nullopt },
            { "Escape without a safe button does nothing", noSafeButton, Qt::Key_Escape, -1, std::nullopt },
        };
        QWidget window;
        window.resize(400, 300);
        window.show();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            QList<int> chosen;
            // Held in a QPointer because the box may be destroyed once a button is chosen. The
            // callback writes to the local list by reference, so the box must not outlive this
            // pass of the loop.
            QPointer<QMessageBox> box = presentRoleButtonAlert(&window, QStringLiteral("Title"),
                QStringLiteral("<b>not markup</b>"), c.buttons, [&](int index) { chosen.append(index); });
            ASSERT_TRUE(waitUntil([&] { return box->isVisible(); }));
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            EXPECT_EQ(box->windowModality(), Qt::WindowModal);
            if (c.focusIndex >= 0) {
                for (QAbstractButton* button : box->buttons()) {
                    // Buttons are found by title, since QMessageBox::buttons() need not return
                    // them in the order they were given.
                    if (button->text() == c.buttons[c.focusIndex].title)
                        button->setFocus();
                }
            }
            // When no widget of the application has focus, the key goes to the box itself.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box.data(), c.key);
            spinEventLoop(std::chrono::milliseconds(10));
            if (c.chosen) {
                // Comparing the whole list also catches a callback that runs twice for one key.
                EXPECT_EQ(chosen, QList<int>({ *c.chosen }));
                EXPECT_TRUE(box.isNull() || !box->isVisible());
            } else {
                EXPECT_TRUE(chosen.isEmpty());
                ASSERT_FALSE(box.isNull());
                EXPECT_TRUE(box->isVisible());
                // A click still chooses.
                for (QAbstractButton* button : box->buttons()) {
                    if (button->text() == QStringLiteral("Retry Scan"))
                        QTest::mouseClick(button, Qt::LeftButton);
                }
                // Retry Scan is second in the list without a cancel-role button, hence index 1.
                EXPECT_EQ(chosen, QList<int>({ 1 }));
            }
            // A box left open by a failed check would still be modal over the shared window in the
            // next case.
            if (box)
                delete box.data();
        }
    }

} // namespace
} // namespace vx::test
