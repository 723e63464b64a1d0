/*
 * Runs an export as a chain: exportLogs() shows the save panel, handleSavePanelResult() takes the
 * chosen path, writeLogs() writes the file and showAlert() reports the outcome. With a window to
 * attach to, the panel and the alert open without blocking and the chain continues from signals;
 * without one they run modally in place. The window may be closed between steps, so it travels as
 * a QPointer and showAlert() looks for another when it is gone.
 */
#include "Shared/UI/LogExport/LogExportService.h"

#include "Shared/Config/AppBrand.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Windows/ApplicationModalDialog.h"
#include "Shared/UI/Windows/PlainTextMessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSaveFile>
#include <QTimer>

namespace vx {

namespace {
    // Returns the first visible QMainWindow, or null when it is hidden or does not exist.
    QWidget* mainWindow()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMainWindow*>(widget) && widget->isVisible())
                return widget;
        }
        return nullptr;
    }

    QWidget* frontWindow()
    {
        // No window is active while another application has the focus, hence the fallback to the
        // main window.
        if (QWidget* active = QApplication::activeWindow())
            return active;
        return mainWindow();
    }
} // namespace

LogExportService::LogExportService(LogManager& logManager, QObject* parent)
    : QObject(parent)
    , logManager_(logManager)
{
}

LogExportService& LogExportService::shared()
{
    // Allocated once and never deleted, so it is not torn down during static destruction at exit.
    static LogExportService* service = new LogExportService(LogManager::shared());
    return *service;
}

QString LogExportService::defaultFileName(const QDateTime& now)
{
    // The C locale keeps the digits the same in every language, and the time uses hyphens because
    // colons are not allowed in file names everywhere: 9:03:07 becomes "09-03-07".
    return AppBrand::alphanumericDisplayName() + QStringLiteral("Logs-")
        + QLocale::c().toString(now, QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + QStringLiteral(".log");
}

void LogExportService::exportLogs()
{
    LogManager::info(QStringLiteral("[App] Presenting log export save panel"), LogCategory::App);

    QWidget* window = frontWindow();
    auto* panel = new QFileDialog(window);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setNameFilter(QStringLiteral("*.log"));
    panel->setDefaultSuffix(QStringLiteral("log"));
    panel->setDirectory(QDir::homePath());
    panel->selectFile(defaultFileName());
    panel->setLabelText(QFileDialog::Accept, localizedText(QStringLiteral("Export")));

    if (window) {
        panel->setWindowModality(Qt::WindowModal);
        // The panel can outlast the window's usefulness, so the lambda holds a guarded pointer
        // that turns null if the window is destroyed first.
        connect(panel, &QFileDialog::finished, this,
            [this, panel, guard = QPointer(window)](int result) { handleSavePanelResult(result, panel, guard); });
        panel->open();
        return;
    }
    const int result = runApplicationModal(*panel, QStringLiteral("log_export_panel_modal"));
    handleSavePanelResult(result, panel, nullptr);
    panel->deleteLater();
}

void LogExportService::handleSavePanelResult(int result, QFileDialog* panel, QPointer<QWidget> window)
{
    const QStringList files = panel ? panel->selectedFiles() : QStringList();
    // Accepting is not enough: an empty selection or an empty path counts as a cancel.
    if (result == QDialog::Accepted && !files.isEmpty() && !files.first().isEmpty()) {
        // After the dialog has gone away.
        QTimer::singleShot(0, this, [this, path = files.first(), window] { writeLogs(path, window.data()); });
        return;
    }
    LogManager::info(QStringLiteral("[App] Log export cancelled"), LogCategory::App);
}

void LogExportService::writeLogs(const QString& path, QWidget* presentingWindow)
{
    LogManager::info(QStringLiteral("[App] Exporting logs path=") + path, LogCategory::App);
    // Flushing comes before reading, so that entries still waiting, such as the one just logged,
    // can be part of the exported text.
    logManager_.flush();
    const QString text = logManager_.exportText();

    // QSaveFile writes to a temporary file and replaces the destination in commit(), so a failed
    // export leaves an existing file as it was. An error during write() also makes commit() fail,
    // which is why the write result is not tested separately.
    QSaveFile file(path);
    QString failure;
    if (!file.open(QIODevice::WriteOnly)) {
        failure = file.errorString();
    } else {
        file.write(text.toUtf8());
        if (!file.commit())
            failure = file.errorString();
    }

    // An empty failure text is the sign of success for both branches above.
    if (failure.isEmpty()) {
        LogManager::info(QStringLiteral("[App] Logs exported path=") + path, LogCategory::App);
        showAlert(localizedText(QStringLiteral("Logs Exported")),
            localizedText(QStringLiteral("Logs were saved to:")) + u'\n' + path, QMessageBox::Information,
            presentingWindow);
        return;
    }
    LogManager::error(QStringLiteral("[App] Failed to export logs error=") + failure, LogCategory::App);
    showAlert(localizedText(QStringLiteral("Unable to Export Logs")), failure, QMessageBox::Critical, presentingWindow);
}

void LogExportService::showAlert(const QString& title, const QString& message, QMessageBox::Icon style, QWidget* window)
{
    // Covers a presenting window that was null from the start as well as one closed during the
    // export.
    if (!window)
        window = mainWindow();
    auto* alert = new QMessageBox(window);
    alert->setIcon(style);
    alert->setWindowTitle(title);
    // The message holds a path the user chose: never read it as markup.
    setPlainMessageBoxText(*alert, title, message);
    alert->addButton(localizedText(QStringLiteral("OK")), QMessageBox::AcceptRole);

    // open() returns at once, so the box has to delete itself on closing; the modal path below
    // returns after the box is finished and releases it explicitly.
    if (window) {
        alert->setAttribute(Qt::WA_DeleteOnClose);
        alert->setWindowModality(Qt::WindowModal);
        alert->open();
        return;
    }
    runApplicationModal(*alert, QStringLiteral("log_export_alert_modal"));
    alert->deleteLater();
}

} // namespace vx
