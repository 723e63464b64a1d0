/*
 * Builds the fatal database message box with a single button and blocks until it is answered.
 */
#include "App/DatabaseFailureAlert.h"

#include "Shared/Config/AppBrand.h"
#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/UI/Windows/PlainTextMessageBox.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace vx {

void showDatabaseFailureAlert(const PersistenceController::FailureAlert& alert)
{
    QMessageBox box(QMessageBox::Critical, AppBrand::displayName(), QString(), QMessageBox::NoButton);
    // The message quotes version strings read from the database file.
    setPlainMessageBoxText(box, alert.messageText, alert.informativeText);
    QPushButton* quit = box.addButton(alert.buttonTitle, QMessageBox::AcceptRole);
    box.setDefaultButton(quit);
    if (AppRuntimeEnvironment::shared().isTesting
        && qEnvironmentVariable("VENDREL_TEST_ANSWER_ALERTS") == QLatin1String("1")) {
        // Queued before exec(), which blocks: the zero timer fires inside the nested event loop
        // that exec() runs. The box is the timer's context, so the references the lambda captures
        // are not used after it is gone.
        QTimer::singleShot(0, &box, [&box, quit] {
            std::fprintf(stderr, "[TestSeam] alert answered: %s\n%s\n", qPrintable(box.text()),
                qPrintable(box.informativeText()));
            quit->click();
        });
    }
    // The box is on the stack and is destroyed on return.
    box.exec();
}

} // namespace vx
