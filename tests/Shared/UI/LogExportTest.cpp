/*
 * Drives the log export from both of its entry points: writeLogs with a path already chosen, and
 * exportLogs, which first puts up a save panel. With a visible window, the dialogs are looked up
 * as children of that window and answered directly. With no window the dialogs are modal to the
 * application, so a timer has to answer them. The outcome is read back from the file on disk, the
 * captured log, the alert's texts and the recorded breadcrumbs.
 */
#include "Shared/Platform/PlatformTestSupport.h"

#include "Shared/CrashReporting/Breadcrumbs.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/UI/LogExport/LogExportService.h"

#include "support/TestSandbox.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace vx;

namespace {

// Installs itself as the global breadcrumb recorder for as long as it lives. The destructor sets
// the recorder to null instead of restoring an earlier one, so two instances must not overlap in
// one test.
class Breadcrumbs : public BreadcrumbRecording {
public:
    Breadcrumbs() { CrashReporting::setBreadcrumbRecorder(this); }
    ~Breadcrumbs() override { CrashReporting::setBreadcrumbRecorder(nullptr); }
    void addBreadcrumb(
        const QString& message, const QString& category, const QVariantMap& data, CrashReportLevel level) override
    {
        EXPECT_EQ(category, "ui.lifecycle");
        EXPECT_EQ(level, CrashReportLevel::Info);
        // Message and reason become one string, such as "modal_presented log_export_panel_modal",
        // so a test can compare a whole sequence, order included, with a plain string list.
        entries.append(message + u' ' + data.value("reason").toString());
    }
    QStringList entries;
};

// A file that cannot be opened reads as a null string, so the content checks fail with a message
// instead of stopping the test here.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Searches all descendants again on each poll, since the dialog may be created only after the wait
// begins. If several are visible the last one found wins. The result is null when the wait ends
// without a match, so callers assert on it before use.
template <typename T> T* waitForChild(QWidget* parent)
{
    T* found = nullptr;
    test::waitUntil([&] {
        for (T* candidate : parent->findChildren<T*>()) {
            if (candidate->isVisible())
                found = candidate;
        }
        return found != nullptr;
    });
    return found;
}

} // namespace

TEST(LogExport, DefaultNameCarriesTheProductAndTheTime)
{
    // Month, day, hour, minute and second are all single digits here, which shows that each is
    // padded to two: 7:05:04 on 9 March becomes 03-09_07-05-04.
    EXPECT_EQ(LogExportService::defaultFileName(QDateTime(QDate(2024, 3, 9), QTime(7, 5, 4))),
        "VendrelQivLogs-2024-03-09_07-05-04.log");
}

TEST(LogExport, WritesAllLogsAndShowsTheResultOnTheWindow)
{
    test::TestSandbox sandbox;
    Breadcrumbs breadcrumbs;
    LogManager::info(QStringLiteral("[Test] a line written before the export"), LogCategory::App);
    QMainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // The tags and the ampersand in the name would change how the path looks if the alert rendered
    // it as rich text.
    const QString path = sandbox.path("Exported <b>logs<b> & more.log");
    LogExportService::shared().writeLogs(path, &window);

    const QString text = readText(path);
    EXPECT_TRUE(text.startsWith("=== log_")) << text.left(200).toStdString();
    EXPECT_TRUE(text.contains("[Test] a line written before the export"));
    // The start line is logged before the text is collected, so the exported file contains the
    // record of its own export.
    EXPECT_TRUE(text.contains("[App] Exporting logs path=" + path));
    EXPECT_FALSE(text.contains("[App] Logs exported path=")); // logged after the text was taken

    auto* alert = waitForChild<QMessageBox>(&window);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
    EXPECT_EQ(alert->text(), "Logs Exported");
    EXPECT_EQ(alert->informativeText(), "Logs were saved to:\n" + path);
    // This is the object name Qt gives the label inside QMessageBox. The text format has to be
    // read from that label, because informativeText() returns only the string.
    auto* informative = alert->findChild<QLabel*>("qt_msgbox_informativelabel");
    ASSERT_NE(informative, nullptr);
    EXPECT_EQ(informative->textFormat(), Qt::PlainText); // the path is never read as markup
    // Asserted, not just expected, because first() below needs a list that is not empty.
    ASSERT_EQ(alert->buttons().size(), 1);
    EXPECT_EQ(alert->buttons().first()->text(), "OK");
    alert->buttons().first()->click();
    EXPECT_TRUE(breadcrumbs.entries.isEmpty()); // sheets leave no breadcrumbs
}

TEST(LogExport, FailedWriteShowsTheFailureAndKeepsNoFile)
{
    test::TestSandbox sandbox;
    test::LogCapture log;
    QMainWindow window;
    window.show();
    // The parent folder does not exist and the export does not create it, so the write fails.
    const QString path = sandbox.path("missing-folder/logs.log");
    LogExportService::shared().writeLogs(path, &window);
    EXPECT_FALSE(QFile::exists(path));
    auto* alert = waitForChild<QMessageBox>(&window);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), "Unable to Export Logs");
    EXPECT_EQ(alert->icon(), QMessageBox::Critical);
    EXPECT_FALSE(alert->informativeText().isEmpty());
    EXPECT_TRUE(log.contains("[App] Failed to export logs error=" + alert->informativeText()));
    alert->buttons().first()->click();
}

TEST(LogExport, WithoutAWindowPanelAndAlertRunModallyBetweenBreadcrumbs)
{
    test::TestSandbox sandbox;
    Breadcrumbs breadcrumbs;
    test::LogCapture log;
    const QString path = sandbox.path("modal.log");
    bool answered = false;
    // Answers whichever modal dialog is up, the way a user would.
    QTimer responder;
    responder.setInterval(10);
    // Each tick handles at most one dialog: first the panel, on a later tick the alert. With no
    // modal widget up both casts give null and the tick does nothing. Only the alert branch stops
    // the timer, as it is the last dialog expected.
    QObject::connect(&responder, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* panel = qobject_cast<QFileDialog*>(modal); panel && panel->isVisible()) {
            EXPECT_EQ(panel->acceptMode(), QFileDialog::AcceptSave);
            EXPECT_EQ(panel->labelText(QFileDialog::Accept), "Export");
            EXPECT_TRUE(QFileInfo(panel->selectedFiles().value(0)).fileName().startsWith("VendrelQivLogs-"));
            EXPECT_TRUE(panel->selectedFiles().value(0).endsWith(".log"));
            panel->selectFile(path);
            // accept() is protected in QFileDialog, so it is invoked by name through the
            // meta-object system.
            QMetaObject::invokeMethod(panel, "accept");
        } else if (auto* alert = qobject_cast<QMessageBox*>(modal); alert && alert->isVisible()) {
            EXPECT_EQ(alert->text(), "Logs Exported");
            alert->buttons().first()->click();
            answered = true;
            responder.stop();
        }
    });
    // Must run before exportLogs, because a dialog with its own modal event loop holds that call
    // until something answers it.
    responder.start();
    LogExportService::shared().exportLogs();
    ASSERT_TRUE(test::waitUntil([&] { return answered; }));
    EXPECT_TRUE(QFile::exists(path));
    // The order matters as much as the entries: the panel is recorded as dismissed before the
    // alert is recorded as presented.
    EXPECT_EQ(breadcrumbs.entries,
        (QStringList { "modal_presented log_export_panel_modal", "modal_dismissed log_export_panel_modal",
            "modal_presented log_export_alert_modal", "modal_dismissed log_export_alert_modal" }));
    EXPECT_TRUE(log.contains("[App] Presenting log export save panel"));
    EXPECT_TRUE(log.contains("[App] Logs exported path=" + path));
}

TEST(LogExport, CancelledPanelOnlyLogs)
{
    test::LogCapture log;
    QMainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // exportLogs takes no window argument, yet the panel is expected beneath this one, so the
    // window is made active first.
    window.activateWindow();
    LogExportService::shared().exportLogs();
    auto* panel = waitForChild<QFileDialog>(&window);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    panel->reject();
    EXPECT_TRUE(log.contains("[App] Log export cancelled"));
    // Gives an alert that might be shown late the time to appear before its absence is checked.
    test::spinEventLoop(std::chrono::milliseconds(50));
    EXPECT_EQ(window.findChild<QMessageBox*>(), nullptr);
}
