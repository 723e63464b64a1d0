#pragma once

#include "Features/Torrents/Infrastructure/Files/FileError.h"
#include "Features/Torrents/Infrastructure/Files/FreedesktopTrash.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentFileManaging.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace vx {

// The blocking half of LocalTorrentFileManager: every file-system call on a
// task's download targets. It runs only on the manager's serial I/O queue, one
// call at a time, and therefore has no lock. It does not log itself: it keeps
// its lines in `logs`, which the manager takes after each call and writes on
// the main thread. Nothing here throws.
class TorrentFileSystem {
public:
    struct LogLine {
        int level = 0; // 0 info, 1 warning, 2 error
        QString message;
        friend bool operator==(const LogLine&, const LogLine&) = default;
    };

    // Where removable volumes are mounted (see volumeRootPath) and where the
    // user's trash folders are; both are looked up at each call by default.
    struct Environment {
        std::function<QStringList()> volumeMountParents;
        std::function<trash::TrashLocations()> trashLocations;
        static Environment system();
    };

    explicit TorrentFileSystem(
        QString logPrefix = QStringLiteral("[TorrentStore]"), Environment environment = Environment::system());
    ~TorrentFileSystem();
    TorrentFileSystem(const TorrentFileSystem&) = delete;
    TorrentFileSystem& operator=(const TorrentFileSystem&) = delete;

    QString standardizedDirectoryPath(const QString& path) const;
    bool isDownloadLocationAvailable(const QString& path) const;
    QList<QUrl> existingDownloadTargetURLs(
        const TorrentFileTargetSnapshot& task, const QStringList& engineFilePaths, const QString& taskName);
    bool isDownloadTargetMissing(const TorrentFileTargetSnapshot& task);
    bool hasMissingDownloadedFiles(const TorrentFileTargetSnapshot& task, const QStringList& engineFilePaths,
        const TorrentImportFileEntries& files) const;
    bool isInTrash(const QUrl& url) const;
    std::optional<QByteArray> createBookmark(const QUrl& target, const QString& infoHash);
    std::optional<QUrl> resolveBookmark(const QByteArray& bookmark, const QString& infoHash);
    qint64 regularFileCount(const QList<QUrl>& urls) const;
    bool isDirectory(const QUrl& url) const;
    // Merges `tagNames` into each target's tags (see LocalTorrentFileManager::applyFinderLabels).
    bool applyFinderTags(const QStringList& tagNames, const QList<QUrl>& targets, const QString& infoHash);

    // "path=… standardizedPath=… parentPath=… exists=… standardizedExists=…
    // parentExists=… readable=… writable=… isDirectory=… reachable=…
    // reachabilityError=… fileType=… fileSize=…" for log lines.
    QString targetDiagnostics(const QUrl& url) const;
    static QString errorDiagnostics(const FileError& error) { return error.diagnostics(); }

    // The lines gathered since the last call, oldest first; empties the list.
    QList<LogLine> takeLogs();
    const QList<LogLine>& logs() const { return logs_; }

    // Bookmarked targets whose access this object has begun, by path. Linux
    // needs no access grant for a path, so beginning one only records it; the
    // record keeps a target from being "begun" twice.
    const QHash<QString, QUrl>& activeBookmarkSecurityScopedURLs() const { return activeScopes_; }

private:
    QList<QUrl> topLevelTargetURLs(
        const QStringList& engineFilePaths, const QString& savePath, const QString& canonicalSaveFolder) const;
    std::optional<QUrl> bookmarkedTargetURL(const TorrentFileTargetSnapshot& task, const QString& canonicalSaveFolder);
    bool beginSecurityScope(const QUrl& url);
    void log(int level, const QString& text);

    const QString logPrefix_;
    const Environment environment_;
    QHash<QString, QUrl> activeScopes_;
    QList<LogLine> logs_;
};

// A local file URL of the path, ending in "/" when `isDirectory`.
QUrl localFileURL(const QString& path, bool isDirectory);
// The URL with its path standardized; a folder URL stays a folder URL.
QUrl standardizedFileURL(const QUrl& url);
// The standardized path of a file URL, without a trailing slash.
QString standardizedLocalPath(const QUrl& url);

} // namespace vx
