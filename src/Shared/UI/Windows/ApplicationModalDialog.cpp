/*
 * Wraps one modal run of a dialog, by exec() or by the caller's callable, in a pair of breadcrumbs
 * that share category and data.
 */
#include "Shared/UI/Windows/ApplicationModalDialog.h"

#include "Shared/CrashReporting/Breadcrumbs.h"

#include <QDialog>
#include <QPointer>

namespace vx {

int runApplicationModal(QDialog& dialog, const QString& modalReason, const ModalBreadcrumbSink& breadcrumb,
    const std::function<void(QDialog&)>& run)
{
    const QString category = QStringLiteral("ui.lifecycle");
    const QVariantMap data { { QStringLiteral("reason"), modalReason } };
    auto record = [&](const QString& message) {
        if (breadcrumb)
            breadcrumb(message, category, data);
        else
            CrashReporting::breadcrumbs().addBreadcrumb(message, category, data, CrashReportLevel::Info);
    };

    // exec() would delete a delete-on-close dialog before its answer is read.
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.setWindowModality(Qt::ApplicationModal);
    // The callable may delete the dialog, so its result is read only while this pointer still
    // holds; otherwise Rejected stands.
    QPointer<QDialog> guard(&dialog);
    record(QStringLiteral("modal_presented"));
    int result = QDialog::Rejected;
    if (run) {
        run(dialog);
        if (guard)
            result = dialog.result();
    } else {
        result = dialog.exec();
    }
    // Recorded from values held in this function, so it works even when the dialog is gone.
    record(QStringLiteral("modal_dismissed"));
    return result;
}

} // namespace vx
