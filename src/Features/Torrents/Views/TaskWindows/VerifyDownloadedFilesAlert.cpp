#include "Features/Torrents/Views/TaskWindows/VerifyDownloadedFilesAlert.h"

#include "Shared/Platform/Localization/LocalizedText.h"

namespace vx {

QString verifyDownloadedFilesAlertMessage()
{
    return localizedText(QStringLiteral(
        "Checking local files will pause the task temporarily. Already downloaded parts will be preserved."));
}

} // namespace vx
