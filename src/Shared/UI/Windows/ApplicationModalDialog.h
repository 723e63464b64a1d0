#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>

class QDialog;

namespace vx {

// Where the modal breadcrumbs go; empty: CrashReporting's recorder at level Info.
using ModalBreadcrumbSink
    = std::function<void(const QString& message, const QString& category, const QVariantMap& data)>;

// Runs `dialog` application-modal, for alerts and panels that have no window to
// attach to. The run sits between a "modal_presented" and a "modal_dismissed"
// breadcrumb of "ui.lifecycle", both with { "reason": modalReason }, so a crash
// report shows that the application was waiting on the user.
//
// `run` replaces the dialog's own event loop (tests answer the dialog in it);
// it must return once the dialog has been answered. The dialog survives the run
// even with Qt::WA_DeleteOnClose, so the caller can read the answer and deletes
// it; it may also be deleted during the run, which then counts as rejected.
// Returns the dialog's result. Main thread only.
int runApplicationModal(QDialog& dialog, const QString& modalReason, const ModalBreadcrumbSink& breadcrumb = {},
    const std::function<void(QDialog&)>& run = {});

} // namespace vx
