#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QUrl>

#include <functional>
#include <optional>

class QFileDialog;

namespace vx {

// What a file dialog ended with: the chosen URLs when it was accepted, none
// when it was rejected or destroyed before it finished (its window closed).
using FileDialogAnswer = std::optional<QList<QUrl>>;

// Opens `dialog` (window-modal on its parent, application-modal when it has
// none) and reports its answer exactly once. The choice is read from the
// dialog as it finishes, so a delete-on-close dialog may go right after; Qt's
// own dialog and a platform's native one both report that way (only the
// native ones announce urlsSelected).
// Main thread only.
void openFileDialog(QFileDialog* dialog, std::function<void(const FileDialogAnswer&)> answered);

// The same, awaited: resumes on a later turn of the event loop, never inside
// the dialog's own signals, and always resumes, also when the dialog is
// destroyed without finishing.
QCoro::Task<FileDialogAnswer> fileDialogAnswer(QFileDialog* dialog);

} // namespace vx
