#include "Features/Sidebar/Application/SidebarActivityViewModel.h"

#include "Shared/Analytics/AnalyticsKeys.h"
#include "Shared/Persistence/PersistenceController.h"

#include <QDir>
#include <QFileInfo>

namespace vx {

void SidebarActivityViewModel::recordFirstUseDateIfNeeded(
    UserDefaults& defaults, const AppRuntimeEnvironment& environment, const QDateTime& now)
{
    if (defaults.contains(QString::fromLatin1(AnalyticsKeys::kFirstLaunchDate))
        || defaults.contains(QString::fromLatin1(firstUseDateKey)))
        return;
    const QString storeFile = PersistenceController::storeFileName;
    if (QFileInfo::exists(QDir(environment.coreDataDirectoryPath).filePath(storeFile)))
        return;
    if (environment.legacyCoreDataDirectoryPath
        && QFileInfo::exists(QDir(*environment.legacyCoreDataDirectoryPath).filePath(storeFile)))
        return;
    defaults.setValue(QString::fromLatin1(firstUseDateKey), now);
}

} // namespace vx
