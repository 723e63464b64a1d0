/*
 * Decides which folder downloads go to and keeps the stored path and its bookmark consistent.
 * Preparing the setting checks it step by step (path, bookmark, match, folder present), and the
 * first failed step resets it to the default folder. Storing a choice writes path and bookmark
 * together, and a stale bookmark found while preparing is renewed the same way. One active folder
 * and a set of temporary folders are remembered in memory only; the temporary ones never touch the
 * settings.
 */
#include "Shared/Platform/Files/DownloadPathManager.h"

#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Platform/Files/FolderBookmark.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vx {

namespace {
    const QString kPathKey = QString::fromLatin1(DownloadPathManager::downloadPathKey);
    const QString kBookmarkKey = QString::fromLatin1(DownloadPathManager::downloadPathBookmarkKey);
} // namespace

// Both folders are standardized here because later checks compare paths as plain strings.
DownloadPathManager::DownloadPathManager(
    std::shared_ptr<UserDefaults> defaults, QString defaultPath, std::optional<QString> systemDownloadsPath)
    : defaults_(std::move(defaults))
    , defaultPath_(standardized(defaultPath))
    , systemDownloadsPath_(systemDownloadsPath ? std::optional(standardized(*systemDownloadsPath)) : std::nullopt)
{
}

DownloadPathManager& DownloadPathManager::shared()
{
    // Built on the first call, which is when the runtime environment's settings store is fetched.
    static DownloadPathManager manager = [] {
        QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        if (downloads.isEmpty())
            downloads = QDir::homePath() + QStringLiteral("/Downloads");
        return DownloadPathManager(AppRuntimeEnvironment::shared().userDefaults, downloads, downloads);
    }();
    return manager;
}

// Makes "/home/u/x/../Downloads/" into "/home/u/Downloads". Symbolic links are not resolved, so
// two names of one folder count as different paths.
QString DownloadPathManager::standardized(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool DownloadPathManager::startAccessing(const QString& path)
{
    return QFileInfo(path).isDir();
}

// With default /data/dl and system folder /home/u/Downloads, a stored "/home/u/Downloads" becomes
// /data/dl while "/mnt/x" stays as it is. The path is only trimmed, not standardized, before it is
// compared.
QString DownloadPathManager::normalizedDownloadPath(const QString& storedPath) const
{
    const QString trimmed = storedPath.trimmed();
    if (trimmed.isEmpty())
        return defaultPath_;
    if (!systemDownloadsPath_ || *systemDownloadsPath_ == defaultPath_)
        return trimmed;
    return trimmed == *systemDownloadsPath_ ? defaultPath_ : trimmed;
}

QString DownloadPathManager::prepareStoredDownloadPath()
{
    const QString stored = defaults_->value(kPathKey).toString();
    const QString normalized = normalizedDownloadPath(stored);
    if (normalized != stored || !defaults_->contains(kPathKey))
        defaults_->setValue(kPathKey, normalized);

    // The default folder works without a bookmark, so one left over from an earlier custom folder
    // is removed.
    if (normalized == defaultPath_) {
        defaults_->remove(kBookmarkKey);
        stopAccessingActiveDirectory();
        return defaultPath_;
    }

    const QByteArray bookmark = defaults_->value(kBookmarkKey).toByteArray();
    if (!defaults_->contains(kBookmarkKey) || bookmark.isEmpty()) {
        LogManager::warning(QStringLiteral("[App] Missing bookmark for custom download path; reverting to ~/Downloads"),
            LogCategory::App);
        resetToDefaultDownloadPath();
        return defaultPath_;
    }

    const auto resolution = FolderBookmark::resolve(bookmark);
    if (const auto* failure = std::get_if<FolderBookmark::Failure>(&resolution)) {
        LogManager::warning(QStringLiteral("[App] Failed to resolve download path bookmark error=")
                + failure->description + QStringLiteral("; reverting to ~/Downloads"),
            LogCategory::App);
        resetToDefaultDownloadPath();
        return defaultPath_;
    }
    const auto& resolved = std::get<FolderBookmark::Resolved>(resolution);
    // Path and bookmark sit under separate keys, so one can change without the other. The bookmark
    // must name the same folder as the path, or neither is used.
    const QString resolvedPath = standardized(resolved.path);
    if (resolvedPath != normalized) {
        LogManager::warning(
            QStringLiteral("[App] Download path bookmark mismatch; reverting to ~/Downloads"), LogCategory::App);
        resetToDefaultDownloadPath();
        return defaultPath_;
    }

    // Still needed after the bookmark resolved, since resolving also succeeds for a plain file.
    if (!startAccessingActiveDirectory(resolvedPath)) {
        LogManager::warning(
            QStringLiteral("[App] Failed to access custom download path; reverting to ~/Downloads"), LogCategory::App);
        resetToDefaultDownloadPath();
        return defaultPath_;
    }

    // Stale means the path is still there but is another folder on disk, for example one deleted
    // and created again. Storing it once more records its present identity.
    if (resolved.isStale)
        return storeSelectedDirectory(resolvedPath);
    return resolvedPath;
}

// Changes both keys and the active folder together, so that no bookmark of the old folder outlives
// its path.
void DownloadPathManager::resetToDefaultDownloadPath()
{
    defaults_->setValue(kPathKey, defaultPath_);
    defaults_->remove(kBookmarkKey);
    stopAccessingActiveDirectory();
}

QString DownloadPathManager::storeSelectedDirectory(const QString& directoryPath)
{
    const QString path = standardized(directoryPath);
    if (path == defaultPath_) {
        resetToDefaultDownloadPath();
        return defaultPath_;
    }

    // The bookmark is made before any key is written. If that fails the previous setting is still
    // whole, and preparing it gives the path that remains in use.
    const auto bookmark = FolderBookmark::create(path);
    if (const auto* failure = std::get_if<FolderBookmark::Failure>(&bookmark)) {
        LogManager::error(
            QStringLiteral("[App] Failed to persist selected download path bookmark error=") + failure->description,
            LogCategory::App);
        return prepareStoredDownloadPath();
    }

    defaults_->setValue(kPathKey, path);
    defaults_->setValue(kBookmarkKey, std::get<QByteArray>(bookmark));

    // A failure here is only logged: the choice stays stored and its path is returned. The next
    // prepareStoredDownloadPath() tests the folder again and reverts if it is still no directory.
    if (!startAccessingActiveDirectory(path)) {
        LogManager::warning(QStringLiteral("[App] Unable to start security scope for selected download path=") + path,
            LogCategory::App);
    }
    return path;
}

bool DownloadPathManager::startAccessingActiveDirectory(const QString& directoryPath)
{
    const QString path = standardized(directoryPath);
    // A folder that is already active is accepted without looking at the disk again.
    if (activeDirectory_ && *activeDirectory_ == path)
        return true;
    // The old folder is let go before the new one is tested, so after a failure no folder is
    // active.
    stopAccessingActiveDirectory();
    if (!startAccessing(path))
        return false;
    activeDirectory_ = path;
    return true;
}

void DownloadPathManager::stopAccessingActiveDirectory()
{
    activeDirectory_.reset();
}

// The default folder is returned at once and never joins the temporary set. For other folders the
// caller gets the path back either way; only the log tells that one could not be opened.
QString DownloadPathManager::authorizeTemporaryDownloadDirectory(const QString& directoryPath)
{
    const QString path = standardized(directoryPath);
    if (path == defaultPath_)
        return path;
    if (!startAccessingTemporaryDirectory(path)) {
        LogManager::warning(
            QStringLiteral("[App] Unable to start temporary security scope for selected download path=") + path,
            LogCategory::App);
    }
    return path;
}

bool DownloadPathManager::startAccessingTemporaryDirectory(const QString& path)
{
    if (temporaryDirectories_.contains(path))
        return true;
    // A folder that fails is not remembered, so a later request tests it again.
    if (!startAccessing(path))
        return false;
    temporaryDirectories_.emplace(path, path);
    return true;
}

void DownloadPathManager::releaseTemporaryDirectories()
{
    temporaryDirectories_.clear();
}

// The paths come out sorted and without duplicates, as they are the keys of a std::map.
QStringList DownloadPathManager::temporaryDirectories() const
{
    QStringList paths;
    for (const auto& [path, _] : temporaryDirectories_)
        paths.append(path);
    return paths;
}

} // namespace vx
