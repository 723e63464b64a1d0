/*
 * Gives the desktop a launcher entry for the application when none is installed. writeIfMissing
 * looks through the user's and the system's data folders, writes the text into the user's own
 * folder and then adds the icons that the entry's Icon line refers to by name. The bundle
 * identifier ties these together, as it names the entry file, the icon and a URL scheme.
 */
#include "App/UserDesktopEntry.h"

#include "Shared/Logging/LogManager.h"
#include "Shared/Platform/Desktop/DesktopEntry.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace vx::UserDesktopEntry {

std::optional<QString> installedEntryPath(const QString& bundleIdentifier, const XdgPaths& paths)
{
    const QString name = bundleIdentifier + QStringLiteral(".desktop");
    // The user's folder comes first, so an entry there wins over one of the same name from the
    // system.
    for (const QString& base : QStringList { paths.dataHome } + paths.dataDirs) {
        const QString candidate = QDir(base).filePath(QStringLiteral("applications/") + name);
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return std::nullopt;
}

QString text(const QString& bundleIdentifier, const QString& displayName, const QString& executablePath)
{
    // The field code stays outside the quoting, which would escape its '%'.
    const QString exec = DesktopEntry::execValue({ executablePath }) + QStringLiteral(" %U");
    // No field code here: the action starts with --new-task alone and receives no files or links.
    const QString newTask = DesktopEntry::execValue({ executablePath, QStringLiteral("--new-task") });
    QString entry;
    entry += QStringLiteral("[Desktop Entry]\nType=Application\n");
    entry += QStringLiteral("Name=") + DesktopEntry::escapeStringValue(displayName) + u'\n';
    entry += QStringLiteral("Comment=Download and seed torrents\n");
    entry += QStringLiteral("Exec=") + exec + u'\n';
    entry += QStringLiteral("Icon=") + bundleIdentifier + u'\n';
    entry += QStringLiteral("Terminal=false\nCategories=Network;FileTransfer;P2P;Qt;\n");
    // The scheme is written in lower case: Org.Example.App gives x-scheme-handler/org.example.app,
    // while the Icon line keeps the identifier's own spelling to match the image file.
    entry += QStringLiteral("MimeType=application/x-bittorrent;x-scheme-handler/magnet;x-scheme-handler/")
        + bundleIdentifier.toLower() + QStringLiteral(";\n");
    entry += QStringLiteral("Actions=new-task;\n\n[Desktop Action new-task]\nName=New Task\n");
    entry += QStringLiteral("Exec=") + newTask + u'\n';
    return entry;
}

std::optional<QString> writeIfMissing(
    const QString& bundleIdentifier, const QString& displayName, const QString& executablePath, const XdgPaths& paths)
{
    if (installedEntryPath(bundleIdentifier, paths))
        return std::nullopt;
    const QString folder = QDir(paths.dataHome).filePath(QStringLiteral("applications"));
    const QString path = QDir(folder).filePath(bundleIdentifier + QStringLiteral(".desktop"));
    // QSaveFile puts the new content in place at commit(), so a failure leaves no half-written
    // entry. The folder has to exist before open(), hence the order of the conditions.
    QSaveFile file(path);
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly)
        || file.write(text(bundleIdentifier, displayName, executablePath).toUtf8()) < 0 || !file.commit()) {
        LogManager::error(QStringLiteral("[App] Desktop entry could not be written path=") + path
                + QStringLiteral(" error=") + file.errorString(),
            LogCategory::App);
        return std::nullopt;
    }
    LogManager::info(QStringLiteral("[App] Desktop entry written path=") + path, LogCategory::App);
    // Icon trouble is logged there and does not change the result: the caller still gets the
    // entry's path.
    writeIconsIfMissing(bundleIdentifier, paths);
    return path;
}

void writeIconsIfMissing(const QString& bundleIdentifier, const XdgPaths& paths)
{
    const QDir images(QString::fromLatin1(kBuiltInIconFolder));
    for (const QString& name : images.entryList({ QStringLiteral("*.png") }, QDir::Files)) {
        // The image's base name is taken as its edge length: 128.png goes to
        // icons/hicolor/128x128/apps.
        const QString size = QFileInfo(name).completeBaseName();
        const QString folder
            = QDir(paths.dataHome)
                  .filePath(QStringLiteral("icons/hicolor/") + size + u'x' + size + QStringLiteral("/apps"));
        const QString target = QDir(folder).filePath(bundleIdentifier + QStringLiteral(".png"));
        if (QFileInfo::exists(target))
            continue;
        QFile source(images.filePath(name));
        QSaveFile file(target);
        if (!QDir().mkpath(folder) || !source.open(QIODevice::ReadOnly) || !file.open(QIODevice::WriteOnly)
            || file.write(source.readAll()) < 0 || !file.commit()) {
            LogManager::error(QStringLiteral("[App] Application icon could not be written path=") + target
                    + QStringLiteral(" error=") + file.errorString(),
                LogCategory::App);
            // The first failure ends the loop; icons written before it stay.
            return;
        }
    }
}

} // namespace vx::UserDesktopEntry
