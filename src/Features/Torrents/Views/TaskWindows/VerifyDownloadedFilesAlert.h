#pragma once

#include <QString>

namespace vx {

// The message of every "Verify Downloaded Files" confirmation (the edit-download
// window, the task-info window and the task list), in the in-app language.
QString verifyDownloadedFilesAlertMessage();

} // namespace vx
