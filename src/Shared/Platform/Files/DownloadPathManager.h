#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>

namespace vx {

class UserDefaults;

// Owns the default download folder of new tasks: its path under "downloadPath"
// and a folder bookmark (see FolderBookmark) under "downloadPathBookmark". The
// user's Downloads folder is the default and never has a bookmark; any other
// folder stays in force only while its bookmark resolves to the same path and
// the folder can be entered. Whenever that fails the setting reverts to the
// Downloads folder with a warning in the log.
//
// There are no sandbox scopes here: "opening a scope" means the folder is there
// and is a directory, and the manager remembers which folders it has opened so
// repeated requests stay cheap. Main thread only.
class DownloadPathManager {
public:
    static constexpr const char* downloadPathKey = "downloadPath";
    static constexpr const char* downloadPathBookmarkKey = "downloadPathBookmark";

    // `defaultPath`: the Downloads folder that needs no bookmark.
    // `systemDownloadsPath`: the Downloads folder the desktop reports (XDG user dirs);
    // a stored path equal to it is rewritten to `defaultPath` when the two differ.
    DownloadPathManager(
        std::shared_ptr<UserDefaults> defaults, QString defaultPath, std::optional<QString> systemDownloadsPath);

    // The process-wide manager over the runtime environment's settings store, with
    // QStandardPaths::DownloadLocation as both Downloads folders.
    static DownloadPathManager& shared();

    // Repairs the stored setting, opens the folder and returns the path to use now.
    QString prepareStoredDownloadPath();
    // Stores the folder the user chose as default folder; returns the path now in use.
    QString storeSelectedDirectory(const QString& directoryPath);
    // Opens a folder chosen for one task; returns its cleaned path (even when it cannot be opened).
    QString authorizeTemporaryDownloadDirectory(const QString& directoryPath);
    // The path to use for a stored path string (blank gives the default folder).
    QString normalizedDownloadPath(const QString& storedPath) const;
    void stopAccessingActiveDirectory();
    void releaseTemporaryDirectories();

    QString defaultDownloadPath() const { return defaultPath_; }
    std::optional<QString> activeDirectory() const { return activeDirectory_; }
    QStringList temporaryDirectories() const;

private:
    void resetToDefaultDownloadPath();
    bool startAccessingActiveDirectory(const QString& path);
    bool startAccessingTemporaryDirectory(const QString& path);
    static bool startAccessing(const QString& path);
    static QString standardized(const QString& path);

    std::shared_ptr<UserDefaults> defaults_;
    QString defaultPath_;
    std::optional<QString> systemDownloadsPath_;
    std::optional<QString> activeDirectory_;
    std::map<QString, QString> temporaryDirectories_;
};

} // namespace vx
