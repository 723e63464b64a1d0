/*
 * Builds a warning box for an import alert, picks the window it belongs to and reports the user's
 * answer as a single bool. hostWindow() decides how the box is shown: with a host it opens
 * window-modal and answers later through its finished signal, without one it runs
 * application-modal. The buttons are set up before either path, and both share the same respond
 * function and breadcrumb flags.
 */
#include "Features/Torrents/Views/Import/ImportAlertMessageBoxPresenter.h"

#include "Features/Torrents/Import/AddTorrentConfirmationPresenting.h"
#include "Shared/CrashReporting/Breadcrumbs.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Windows/ApplicationModalDialog.h"
#include "Shared/UI/Windows/PlainTextMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace vx {

namespace {
    void record(const QString& name, const QString& category, const QVariantMap& data)
    {
        CrashReporting::breadcrumbs().addBreadcrumb(name, category, data, CrashReportLevel::Info);
    }
} // namespace

ImportAlertMessageBoxPresenter::ImportAlertMessageBoxPresenter(Dependencies dependencies)
    : dependencies_(std::move(dependencies))
{
}

// Looked up afresh for every alert, since panels and windows come and go. A missing panel source
// or main-window function just passes the choice on, and null means there is nothing to attach to.
QWidget* ImportAlertMessageBoxPresenter::hostWindow() const
{
    if (dependencies_.confirmationPanels) {
        if (QWidget* panel = dependencies_.confirmationPanels->activePanel())
            return panel;
    }
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return dependencies_.mainWindow ? dependencies_.mainWindow() : nullptr;
}

void ImportAlertMessageBoxPresenter::presentAlert(const ImportAlert& alert, std::function<void(bool)> onResponse)
{
    QWidget* host = hostWindow();
    auto* box = new QMessageBox(host);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setObjectName(QStringLiteral("importAlert"));
    // The message names a task or quotes service text: never markup, never a live link.
    setPlainMessageBoxText(*box, alert.title, alert.message);
    QPushButton* first
        = box->addButton(alert.buttonTitle.value_or(localizedText(QStringLiteral("OK"))), QMessageBox::AcceptRole);
    // Return answers with the first button, also when there is a cancel button.
    box->setDefaultButton(first);
    QPushButton* cancel = nullptr;
    if (alert.cancelButtonTitle) {
        cancel = box->addButton(*alert.cancelButtonTitle, QMessageBox::RejectRole);
        cancel->setShortcut(QKeySequence(Qt::Key_Escape));
        // Escape and the window's close button then count as a click on cancel, which respond()
        // relies on to report false.
        box->setEscapeButton(cancel);
    } else {
        // Gives Escape and the close button a meaning when there is only one button.
        box->setEscapeButton(first);
    }

    const QVariantMap flags { { QStringLiteral("has_confirm_action"), alert.hasConfirmAction },
        { QStringLiteral("has_cancel_action"), alert.hasCancelAction } };
    // Without a cancel button every ending answers with the first button.
    auto respond = [box, cancel, onResponse = std::move(onResponse)]() {
        // With a cancel button, clicking it gives false and clicking the first button gives true.
        // With no cancel button the result is true without looking at the click.
        const bool confirmed = !cancel || box->clickedButton() != cancel;
        if (onResponse)
            onResponse(confirmed);
    };

    if (host) {
        QVariantMap data = flags;
        data.insert(QStringLiteral("mode"), QStringLiteral("sheet"));
        record(QStringLiteral("external_alert_presented"), QStringLiteral("ui.alert"), data);
        box->setWindowModality(Qt::WindowModal);
        // Connected before open(), with the box as context, so the connection and its copy of the
        // callback go when the box does.
        QObject::connect(box, &QMessageBox::finished, box, [respond](int) { respond(); });
        box->open();
        return;
    }
    QVariantMap data = flags;
    data.insert(QStringLiteral("mode"), QStringLiteral("modal"));
    record(QStringLiteral("external_alert_presented"), QStringLiteral("ui.alert"), data);
    runApplicationModal(*box, QStringLiteral("external_alert_modal"));
    respond();
    box->deleteLater();
}

} // namespace vx
