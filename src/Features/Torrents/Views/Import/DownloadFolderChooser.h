#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace vx {

// Asks the user for a download folder: a folder dialog, window-modal on
// `host` when there is one, starting in `startFolder` (or the nearest folder
// above it that exists). None when cancelled or
// when the dialog went with `host` before it was answered.
QCoro::Task<std::optional<QString>> chooseDownloadFolder(QWidget* host, QString startFolder);
// The same dialog with its accept button titled `buttonTitle` (the edit-download
// window's "Choose").
QCoro::Task<std::optional<QString>> chooseDownloadFolderWithButton(
    QWidget* host, QString startFolder, QString buttonTitle);

} // namespace vx
