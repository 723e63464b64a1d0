/*
 * Pins down what runApplicationModal() does around a dialog: it makes the dialog application
 * modal, records modal_presented before the run and modal_dismissed after it, and returns the
 * dialog's result. The first test lets the dialog really run and ends it from a timer, with the
 * breadcrumbs going to a sink of its own. The second passes its own run function and no sink, and
 * reads the breadcrumbs from the crash reporter's recorder.
 */
#include "Shared/UI/Windows/ApplicationModalDialog.h"

#include "support/RecordingBreadcrumbs.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace vx;

namespace {

struct Crumb {
    QString message;
    QString category;
    QVariantMap data;
};

QStringList messages(const std::vector<Crumb>& crumbs)
{
    QStringList out;
    for (const Crumb& crumb : crumbs)
        out << crumb.message;
    return out;
}

} // namespace

TEST(ApplicationModalDialog, RunsTheDialogModallyBetweenTheLifecycleBreadcrumbs)
{
    // How the user (or the application) ends the dialog once it is up.
    const struct {
        const char* name;
        // Takes the guarded pointer by reference, so that a case which deletes the dialog leaves
        // the test's own pointer null.
        std::function<void(QPointer<QDialog>&)> end;
        int result;
        bool survives;
    } cases[] = {
        { "accepted", [](QPointer<QDialog>& dialog) { dialog->accept(); }, QDialog::Accepted, true },
        { "rejected", [](QPointer<QDialog>& dialog) { dialog->reject(); }, QDialog::Rejected, true },
        { "deleted while up", [](QPointer<QDialog>& dialog) { delete dialog.data(); }, QDialog::Rejected, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Crumb> crumbs;
        QStringList seenWhileUp;
        // QPointer becomes null when the dialog is destroyed. The case that deletes it during the
        // run relies on this, both for the survival check and for the final delete.
        QPointer<QDialog> dialog = new QDialog;
        // A delete-on-close dialog still has to be there to be read afterwards.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        bool wasUp = false;
        // runApplicationModal() blocks until the dialog ends, so whatever ends it must be queued
        // beforehand. The zero timer fires once the dialog's event loop runs, and the captured
        // locals are still alive because this function is waiting in the call.
        QTimer::singleShot(0, [&] {
            wasUp = QApplication::activeModalWidget() == dialog.data();
            EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
            seenWhileUp = messages(crumbs);
            c.end(dialog);
        });

        const int result = runApplicationModal(*dialog, QStringLiteral("test_alert_modal"),
            [&crumbs](const QString& message, const QString& category, const QVariantMap& data) {
                crumbs.push_back({ message, category, data });
            });

        EXPECT_TRUE(wasUp) << "the dialog was not the application's modal widget";
        EXPECT_EQ(result, c.result);
        // The copy was taken just before the dialog was ended, so it shows that modal_dismissed is
        // not recorded early.
        EXPECT_EQ(seenWhileUp, QStringList { QStringLiteral("modal_presented") });
        EXPECT_EQ(
            messages(crumbs), (QStringList { QStringLiteral("modal_presented"), QStringLiteral("modal_dismissed") }));
        for (const Crumb& crumb : crumbs) {
            EXPECT_EQ(crumb.category, QStringLiteral("ui.lifecycle"));
            EXPECT_EQ(crumb.data, (QVariantMap { { QStringLiteral("reason"), QStringLiteral("test_alert_modal") } }));
        }
        // Accepting or rejecting must leave the dialog in place despite WA_DeleteOnClose; only the
        // case that deletes it finds the pointer null.
        EXPECT_EQ(!dialog.isNull(), c.survives);
        // Frees the dialog in the cases where it survived; deleting a null pointer does nothing.
        delete dialog.data();
    }
}

TEST(ApplicationModalDialog, WithoutASinkRecordsToTheCrashReporterAroundTheGivenRun)
{
    test::RecordingBreadcrumbs recorder;
    QDialog dialog;
    QStringList seenWhileRunning;
    // The empty sink sends the breadcrumbs to the crash reporter, and the last argument takes the
    // place of the usual run. It needs no event loop: done() sets the result, which the call then
    // returns.
    const int result = runApplicationModal(dialog, QStringLiteral("panel_modal"), {}, [&](QDialog& running) {
        EXPECT_EQ(&running, &dialog);
        EXPECT_EQ(running.windowModality(), Qt::ApplicationModal);
        for (const auto& crumb : recorder.breadcrumbs())
            seenWhileRunning << crumb.message;
        running.done(QDialog::Accepted);
    });

    EXPECT_EQ(result, QDialog::Accepted) << "the run's answer is the dialog's result";
    EXPECT_EQ(seenWhileRunning, QStringList { QStringLiteral("modal_presented") });
    const auto all = recorder.breadcrumbs();
    // Has to be an assertion that stops the test, since all[1] is read next.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].message, QStringLiteral("modal_dismissed"));
    for (const auto& crumb : all) {
        EXPECT_EQ(crumb.category, QStringLiteral("ui.lifecycle"));
        EXPECT_EQ(crumb.data.value(QStringLiteral("reason")), QStringLiteral("panel_modal"));
        EXPECT_EQ(crumb.level, CrashReportLevel::Info);
    }
}
