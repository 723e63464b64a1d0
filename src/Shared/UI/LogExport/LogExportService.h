#pragma once

#include <QDateTime>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>

class QFileDialog;
class QWidget;

namespace vx {

class LogManager;

// Saves all log files as one text file: asks for a destination with a save
// dialog, flushes the logging service, joins the files oldest first and tells
// the outcome in a message box. Dialogs are window-modal on the window in front;
// with no window they run application-modal, each between a "modal_presented"
// and a "modal_dismissed" breadcrumb. Main thread only.
class LogExportService : public QObject {
    Q_OBJECT
public:
    explicit LogExportService(LogManager& logManager, QObject* parent = nullptr);

    static LogExportService& shared(); // over LogManager::shared()

    void exportLogs();
    void handleSavePanelResult(int result, QFileDialog* panel, QPointer<QWidget> window);
    void writeLogs(const QString& path, QWidget* presentingWindow);
    void showAlert(const QString& title, const QString& message, QMessageBox::Icon style, QWidget* window);

    // The product's name in letters and digits, "Logs-", the time stamp and ".log".
    static QString defaultFileName(const QDateTime& now = QDateTime::currentDateTime());

private:
    LogManager& logManager_;
};

} // namespace vx
