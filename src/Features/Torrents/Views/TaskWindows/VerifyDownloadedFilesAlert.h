#pragma once

#include <QString>

class QMessageBox;
class QPushButton;
class QWidget;

namespace vx {

// The message of every "Verify Downloaded Files" confirmation (the edit-download
// window, the task-info window and the task list), in the in-app language.
QString verifyDownloadedFilesAlertMessage();

// The confirmation of the task-info window and the task list: Cancel is its
// default and Escape button. The caller presents it and reads the answer from
// `verify` being the clicked button.
struct VerifyDownloadedFilesAlert {
    QMessageBox* box = nullptr;
    QPushButton* verify = nullptr;
};
VerifyDownloadedFilesAlert makeVerifyDownloadedFilesAlert(QWidget* parent);

} // namespace vx
