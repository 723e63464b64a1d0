/*
 * Builds the confirmation shown before downloaded files are verified, and its shared message text.
 * The box is returned unshown together with its Verify button.
 */
#include "Features/Torrents/Views/TaskWindows/VerifyDownloadedFilesAlert.h"

#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Windows/PlainTextMessageBox.h"

#include <QMessageBox>
#include <QPushButton>

namespace vx {

QString verifyDownloadedFilesAlertMessage()
{
    return localizedText(QStringLiteral(
        "Checking local files will pause the task temporarily. Already downloaded parts will be preserved."));
}

VerifyDownloadedFilesAlert makeVerifyDownloadedFilesAlert(QWidget* parent)
{
    const QString title = localizedText(QStringLiteral("Verify Downloaded Files"));
    // Made without text; the next call fills in title and message.
    auto* box = new QMessageBox(QMessageBox::Information, title, QString(), QMessageBox::NoButton, parent);
    setPlainMessageBoxText(*box, title, verifyDownloadedFilesAlertMessage());
    QPushButton* cancel = box->addButton(localizedText(QStringLiteral("Cancel")), QMessageBox::RejectRole);
    QPushButton* verify = box->addButton(localizedText(QStringLiteral("Verify")), QMessageBox::AcceptRole);
    // Otherwise Verify would become the default on taking focus, and Return would confirm instead
    // of cancel.
    verify->setAutoDefault(false);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    return { box, verify };
}

} // namespace vx
