/*
 * Finds a task's downloaded items on disk, tells whether they are missing, in the trash or on an
 * unmounted volume, and bookmarks and tags them. The lookup tries the engine's file paths, then
 * the task name, then the stored bookmark, and stops at the first that gives an existing item
 * strictly inside the save folder. Paths are standardized before they are compared as text, while
 * containment is tested against the canonical save folder, so links are seen through. Bookmark and
 * tag calls append their findings to logs_, which takeLogs drains, and resolving a bookmark also
 * records its path in activeScopes_. Both members are plain shared state, so calls on one object
 * must not overlap.
 */
#include "Features/Torrents/Infrastructure/Files/TorrentFileSystem.h"

#include "Features/Torrents/Infrastructure/Files/DownloadTargetPaths.h"
#include "Features/Torrents/Infrastructure/Files/XdgTags.h"
#include "Features/Torrents/Model/VolumeRootPath.h"
#include "Shared/Platform/Files/FolderBookmark.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <sys/stat.h>

namespace vx {

using namespace downloadtargets;

namespace {

    QString boolText(bool value)
    {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    }

    // Uses lstat, so a link is reported as "symbolicLink" whatever it points to. An empty path, a
    // failed call and a type not listed here all give "unknown".
    QString fileTypeText(const QString& path)
    {
        struct stat st { };
        if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
            return QStringLiteral("unknown");
        switch (st.st_mode & S_IFMT) {
        case S_IFREG:
            return QStringLiteral("regular");
        case S_IFDIR:
            return QStringLiteral("directory");
        case S_IFLNK:
            return QStringLiteral("symbolicLink");
        case S_IFCHR:
            return QStringLiteral("characterSpecial");
        case S_IFBLK:
            return QStringLiteral("blockSpecial");
        case S_IFSOCK:
            return QStringLiteral("socket");
        case S_IFIFO:
            return QStringLiteral("fifo");
        default:
            return QStringLiteral("unknown");
        }
    }

    // Gives 0 both for an empty file and for a path that cannot be examined, so 0 alone does not
    // prove that the file exists. For a symbolic link this is the size of the link itself, not of
    // its target.
    quint64 fileSize(const QString& path)
    {
        struct stat st { };
        if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
            return 0;
        return static_cast<quint64>(st.st_size);
    }

    // Not yet standardized paths that may still climb with "." or "..".
    bool hasDotPieces(const QString& path)
    {
        return path.contains(QLatin1String("/./")) || path.contains(QLatin1String("/../"))
            || path.endsWith(QLatin1String("/.")) || path.endsWith(QLatin1String("/.."));
    }

} // namespace

// The trailing slash is what marks a folder URL, and standardizedFileURL reads it back from there.
// With isDirectory set, "/d/Show" becomes "/d/Show/", while a path that already ends in a slash
// gets no second one.
QUrl localFileURL(const QString& path, bool isDirectory)
{
    if (isDirectory && !path.endsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(path + QLatin1Char('/'));
    return QUrl::fromLocalFile(path);
}

QString standardizedLocalPath(const QUrl& url)
{
    return standardizedPath(url.toLocalFile());
}

QUrl standardizedFileURL(const QUrl& url)
{
    const QString local = url.toLocalFile();
    // Standardizing drops the trailing slash, so the folder mark is taken from the original text
    // and put back by localFileURL.
    return localFileURL(standardizedPath(local), local.endsWith(QLatin1Char('/')));
}

TorrentFileSystem::Environment TorrentFileSystem::Environment::system()
{
    return { &defaultVolumeMountParents, &trash::TrashLocations::current };
}

TorrentFileSystem::TorrentFileSystem(QString logPrefix, Environment environment)
    : logPrefix_(std::move(logPrefix))
    , environment_(std::move(environment))
{
}

TorrentFileSystem::~TorrentFileSystem() = default;

// The prefix is joined without a separator, which is why the texts passed in begin with a space.
void TorrentFileSystem::log(int level, const QString& text)
{
    logs_.append({ level, logPrefix_ + text });
}

QList<TorrentFileSystem::LogLine> TorrentFileSystem::takeLogs()
{
    // The swap hands the lines over without copying them and leaves logs_ empty. Reserving the old
    // capacity lets a batch of similar size be gathered next time without growing the list step by
    // step.
    QList<LogLine> taken;
    taken.swap(logs_);
    logs_.reserve(taken.capacity());
    return taken;
}

QString TorrentFileSystem::standardizedDirectoryPath(const QString& path) const
{
    // Outer whitespace goes first, so a text of blanks gives an empty path just as an empty text
    // does.
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return {};
    return standardizedPath(trimmed);
}

bool TorrentFileSystem::isDownloadLocationAvailable(const QString& path) const
{
    if (path.isEmpty())
        return false;
    // Only a path that belongs to a volume below one of the mount parents gets the mount check.
    // Any other path goes straight to the folder test at the end, which both kinds must pass.
    if (const auto root = volumeRootPath(path, environment_.volumeMountParents())) {
        // The folder of an unmounted volume can still exist on the root disk:
        // only a real mount point counts.
        const QString resolvedRoot = canonicalPath(*root);
        if (resolvedRoot.isEmpty() || !isMountPoint(resolvedRoot))
            return false;
    }
    return isDirectoryPath(path);
}

// Reduces each engine file path to the item directly below the save folder that holds it, in order
// of first appearance. With the save folder "/d", the paths "/d/Show/e1.mkv" and
// "/d/Show/sub/e2.mkv" both become "/d/Show", which is returned once.
QList<QUrl> TorrentFileSystem::topLevelTargetURLs(
    const QStringList& engineFilePaths, const QString& savePath, const QString& canonicalSaveFolder) const
{
    const QString base = standardizedPath(savePath);
    // The root already ends in a slash. Adding another would give "//", a prefix that ordinary
    // absolute paths do not start with.
    const QString prefix = base == QLatin1String("/") ? base : base + QLatin1Char('/');
    QSet<QString> seen;
    QList<QUrl> result;
    for (const QString& enginePath : engineFilePaths) {
        QString candidate;
        bool hasCandidate = false;
        // Cheap route for the usual case, which cuts the text without standardizing it. Paths with
        // dot pieces must not take it: "/d/../x/f" starts with "/d/" but would yield ".." as its
        // first piece.
        if (enginePath.startsWith(prefix) && !hasDotPieces(enginePath)) {
            const QStringList pieces = enginePath.mid(prefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
            if (!pieces.isEmpty()) {
                candidate = prefix + pieces.first();
                hasCandidate = true;
            }
        }
        if (!hasCandidate) {
            const QString standardized = standardizedPath(enginePath);
            // The save folder itself is not a target. Letting it through would offer the whole
            // download folder, with other tasks' items in it, as this task's data.
            if (standardized.isEmpty() || standardized == base)
                continue;
            if (standardized.startsWith(prefix)) {
                const QStringList pieces = standardized.mid(prefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
                candidate = pieces.isEmpty() ? standardized : prefix + pieces.first();
            } else {
                // A path whose text lies outside the save folder is kept whole. It may still name
                // a place inside through a link, which the canonical comparison below decides.
                candidate = standardized;
            }
        }
        // Candidates are remembered before the disk is asked, and rejected ones stay remembered. A
        // torrent with a thousand files in one folder therefore costs one round of file-system
        // checks, not a thousand.
        if (seen.contains(candidate))
            continue;
        seen.insert(candidate);
        // Only items that really lie inside the save folder are targets: an
        // engine path outside it, or a link that leads out of it, is not.
        if (itemExists(candidate) && liesStrictlyInside(candidate, canonicalSaveFolder))
            result.append(localFileURL(candidate, isDirectoryPath(candidate)));
    }
    return result;
}

QList<QUrl> TorrentFileSystem::existingDownloadTargetURLs(
    const TorrentFileTargetSnapshot& task, const QStringList& engineFilePaths, const QString& taskName)
{
    if (task.savePath.isEmpty())
        return {};
    const QString base = standardizedPath(task.savePath);
    // Without a canonical save folder the containment checks have nothing to compare against, so
    // not even the bookmark is tried.
    const QString canonicalSaveFolder = canonicalPath(base);
    if (canonicalSaveFolder.isEmpty())
        return {};

    QList<QUrl> targets = topLevelTargetURLs(engineFilePaths, task.savePath, canonicalSaveFolder);
    if (!targets.isEmpty())
        return targets;

    // The name is appended to the save folder as it stands, so it has to be a single component. A
    // name with separators could point deeper into the folder or out of it.
    if (isSingleNameComponent(taskName)) {
        const QString named = (base == QLatin1String("/") ? base : base + QLatin1Char('/')) + taskName;
        if (itemExists(named) && liesStrictlyInside(named, canonicalSaveFolder))
            return { localFileURL(named, isDirectoryPath(named)) };
    }

    // The bookmark comes last because resolving it has side effects: it can add log lines and
    // records a scope. This is also why the method is not const.
    if (const auto bookmarked = bookmarkedTargetURL(task, canonicalSaveFolder))
        return { *bookmarked };
    return {};
}

std::optional<QUrl> TorrentFileSystem::bookmarkedTargetURL(
    const TorrentFileTargetSnapshot& task, const QString& canonicalSaveFolder)
{
    if (!task.downloadTargetBookmarkData)
        return std::nullopt;
    const auto resolved = resolveBookmark(*task.downloadTargetBookmarkData, task.id.rawValue);
    if (!resolved)
        return std::nullopt;
    const QString path = standardizedLocalPath(*resolved);
    // A bookmark can resolve to an item that exists but no longer lies in the save folder. Such an
    // item, or one in the trash, is not offered as this task's target.
    if (!itemExists(path) || isInTrash(*resolved) || !liesStrictlyInside(path, canonicalSaveFolder))
        return std::nullopt;
    return resolved;
}

// Judges by the bookmark alone. A task without one is not called missing, since there is nothing
// to check, whereas a bookmark that fails to resolve for whatever reason counts as missing.
bool TorrentFileSystem::isDownloadTargetMissing(const TorrentFileTargetSnapshot& task)
{
    if (!task.downloadTargetBookmarkData)
        return false;
    const auto resolved = resolveBookmark(*task.downloadTargetBookmarkData, task.id.rawValue);
    if (!resolved)
        return true;
    const QString path = standardizedLocalPath(*resolved);
    const QString parent = parentPath(path);
    // The parent is tested as well as the target itself, so an item whose containing folder is in
    // the trash is also reported missing.
    if (isInTrash(*resolved) || isInTrash(QUrl::fromLocalFile(parent)))
        return true;
    // The target has to sit directly in the save folder, not just somewhere below it. With the
    // save path "/d", "/d/Show" is present, while "/d/old/Show" counts as missing although it
    // exists.
    return parent != standardizedPath(task.savePath);
}

// Stops at the first file that should be on disk and is not. The two lists are matched by
// position: engineFilePaths[i] must belong to files[i].
bool TorrentFileSystem::hasMissingDownloadedFiles(const TorrentFileTargetSnapshot& task,
    const QStringList& engineFilePaths, const TorrentImportFileEntries& files) const
{
    const QString base = standardizedPath(task.savePath);
    for (qsizetype index = 0; index < files.size(); ++index) {
        const TorrentImportFileEntry& file = files[index];
        // Files that were not selected, or of which no byte has arrived, need not exist on disk,
        // so their absence proves nothing.
        if (!file.isSelected || file.downloadedBytes <= 0)
            continue;
        // The engine's path is preferred. When its list is shorter, the rest falls back to the
        // entry's own relative path: with three files and two engine paths, files[2] is looked for
        // under the save folder.
        const QString location = index < engineFilePaths.size()
            ? engineFilePaths[index]
            : (base == QLatin1String("/") ? base : base + QLatin1Char('/')) + file.path;
        if (!itemExists(standardizedPath(location)))
            return true;
    }
    return false;
}

bool TorrentFileSystem::isInTrash(const QUrl& url) const
{
    return trash::isInTrash(standardizedLocalPath(url), environment_.trashLocations());
}

std::optional<QByteArray> TorrentFileSystem::createBookmark(const QUrl& target, const QString& infoHash)
{
    const QString path = standardizedLocalPath(target);
    // Tested up front so that a vanished target is logged as a warning, while a failure to create
    // the bookmark for an existing one is logged as an error.
    if (!itemExists(path)) {
        log(1,
            QStringLiteral(" Download target bookmark skipped because target is missing infoHash=") + infoHash
                + QStringLiteral(" path=") + path);
        return std::nullopt;
    }
    const auto created = FolderBookmark::create(path);
    if (const auto* failure = std::get_if<FolderBookmark::Failure>(&created)) {
        log(2,
            QStringLiteral(" Failed to create download target bookmark infoHash=") + infoHash + QStringLiteral(" path=")
                + path + QStringLiteral(" error=") + failure->description);
        return std::nullopt;
    }
    return std::get<QByteArray>(created);
}

// Returns a URL only for an item that exists now. A bookmark that cannot be read and one that
// leads to a missing path both give an absent result, told apart only by their log lines.
std::optional<QUrl> TorrentFileSystem::resolveBookmark(const QByteArray& bookmark, const QString& infoHash)
{
    const auto resolved = FolderBookmark::resolve(bookmark);
    if (const auto* failure = std::get_if<FolderBookmark::Failure>(&resolved)) {
        log(1,
            QStringLiteral(" Failed to resolve download target bookmark infoHash=") + infoHash
                + QStringLiteral(" error=") + failure->description);
        return std::nullopt;
    }
    const auto& found = std::get<FolderBookmark::Resolved>(resolved);
    const QString path = standardizedPath(found.path);
    // The folder mark comes from the disk as it is now, not from the bookmark.
    const QUrl url = localFileURL(path, isDirectoryPath(path));
    // The scope is begun before the existence test below, so a bookmark that leads to a missing
    // path also leaves an entry in activeScopes_.
    if (!beginSecurityScope(url))
        log(1,
            QStringLiteral(" Unable to start security scope for download target bookmark infoHash=") + infoHash
                + QStringLiteral(" path=") + path);
    if (itemExists(path)) {
        // A stale bookmark that still leads to an existing item is used like any other. It is only
        // noted in the log and not renewed here.
        if (found.isStale)
            log(0,
                QStringLiteral(" Resolved stale download target bookmark infoHash=") + infoHash
                    + QStringLiteral(" path=") + path);
        return url;
    }
    log(1,
        QStringLiteral(" Resolved download target bookmark points to a missing path infoHash=") + infoHash
            + QStringLiteral(" path=") + path);
    return std::nullopt;
}

bool TorrentFileSystem::beginSecurityScope(const QUrl& url)
{
    // The key has no trailing slash, so "/d/Show" and "/d/Show/" share one entry. The first URL
    // recorded for a path stays.
    const QString key = standardizedLocalPath(url);
    if (!activeScopes_.contains(key))
        activeScopes_.insert(key, standardizedFileURL(url));
    return true;
}

// Each URL is counted on its own: a file passed together with the folder that holds it counts
// twice. Missing items add nothing.
qint64 TorrentFileSystem::regularFileCount(const QList<QUrl>& urls) const
{
    qint64 count = 0;
    for (const QUrl& url : urls) {
        const QString path = url.toLocalFile();
        if (!itemExists(path))
            continue;
        // Whatever exists and is not a folder counts as one without a look at its type; the
        // stricter filter below applies only to items found inside folders.
        if (!isDirectoryPath(path)) {
            ++count;
            continue;
        }
        // Hidden items are skipped, hidden folders are not entered, links are
        // neither counted nor followed.
        QDirIterator it(path, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            if (it.fileInfo().isFile() && !it.fileInfo().isSymLink())
                ++count;
        }
    }
    return count;
}

bool TorrentFileSystem::isDirectory(const QUrl& url) const
{
    return isDirectoryPath(url.toLocalFile());
}

QString TorrentFileSystem::targetDiagnostics(const QUrl& url) const
{
    const QString path = url.toLocalFile();
    const QString standardized = standardizedPath(path);
    const QString parent = parentPath(standardized);
    const QFileInfo info(path);
    struct stat st { };
    // stat follows links, unlike the lstat behind fileType and fileSize. A dangling link therefore
    // shows reachable=false together with fileType=symbolicLink.
    const bool reachable = !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0;
    // errno is saved at once, before later calls can overwrite it. For an empty path stat never
    // ran and errno would be left over from something else, so ENOENT stands in.
    const int statError = reachable ? 0 : (path.isEmpty() ? ENOENT : errno);
    const QString reachabilityError
        = reachable ? QStringLiteral("none") : FileError::fromErrno(statError, path).diagnostics();
    return QStringLiteral("path=") + path + QStringLiteral(" standardizedPath=") + standardized
        + QStringLiteral(" parentPath=") + parent + QStringLiteral(" exists=") + boolText(itemExists(path))
        + QStringLiteral(" standardizedExists=") + boolText(itemExists(standardized)) + QStringLiteral(" parentExists=")
        + boolText(itemExists(parent)) + QStringLiteral(" readable=") + boolText(info.isReadable())
        + QStringLiteral(" writable=") + boolText(info.isWritable()) + QStringLiteral(" isDirectory=")
        + boolText(isDirectoryPath(path)) + QStringLiteral(" reachable=") + boolText(reachable)
        + QStringLiteral(" reachabilityError=") + reachabilityError + QStringLiteral(" fileType=") + fileTypeText(path)
        + QStringLiteral(" fileSize=") + QString::number(fileSize(path));
}

// Returns true when at least one target was written. Targets that already carry the tags do not
// count, and a target that fails is logged and skipped without stopping the others.
bool TorrentFileSystem::applyFinderTags(
    const QStringList& tagNames, const QList<QUrl>& targets, const QString& infoHash)
{
    if (tagNames.isEmpty())
        return false;
    if (targets.isEmpty()) {
        log(1, QStringLiteral(" File tags skipped because no download targets were found infoHash=") + infoHash);
        return false;
    }
    bool wroteAny = false;
    for (const QUrl& target : targets) {
        const QString path = target.toLocalFile();
        log(0,
            QStringLiteral(" Preparing file tags infoHash=") + infoHash + QLatin1Char(' ') + targetDiagnostics(target));
        if (!itemExists(path)) {
            log(1,
                QStringLiteral(" File tags skipped for missing download target infoHash=") + infoHash + QLatin1Char(' ')
                    + targetDiagnostics(target));
            continue;
        }
        FileError error;
        const auto current = xdgtags::read(path, &error);
        if (!current) {
            log(2,
                QStringLiteral(" Failed to apply file tags infoHash=") + infoHash + QLatin1Char(' ')
                    + targetDiagnostics(target) + QStringLiteral(" error=") + errorDiagnostics(error));
            continue;
        }
        // Existing tags keep their place and new ones follow, without duplicates: {a, b} merged
        // with {b, c} gives {a, b, c}. The merge is needed because write replaces the whole list.
        QStringList merged;
        for (const QString& name : *current + tagNames) {
            if (!name.isEmpty() && !merged.contains(name))
                merged.append(name);
        }
        // An unchanged list is not written, which spares the file a needless metadata change.
        if (merged == *current)
            continue;
        if (!xdgtags::write(path, merged, &error)) {
            log(2,
                QStringLiteral(" Failed to apply file tags infoHash=") + infoHash + QLatin1Char(' ')
                    + targetDiagnostics(target) + QStringLiteral(" error=") + errorDiagnostics(error));
            continue;
        }
        log(0,
            QStringLiteral(" Applied file tags infoHash=") + infoHash + QStringLiteral(" path=") + path
                + QStringLiteral(" tagCount=") + QString::number(tagNames.size()));
        // Set before the read-back, so a target counts as written even when the verification below
        // fails. That step only adds log lines.
        wroteAny = true;

        const auto written = xdgtags::read(path, &error);
        if (!written) {
            log(1,
                QStringLiteral(" Unable to verify file tags infoHash=") + infoHash + QLatin1Char(' ')
                    + targetDiagnostics(target) + QStringLiteral(" error=") + errorDiagnostics(error));
            continue;
        }
        bool containsExpected = true;
        for (const QString& name : tagNames)
            containsExpected = containsExpected && written->contains(name);
        log(0,
            QStringLiteral(" Verified file tags infoHash=") + infoHash + QStringLiteral(" path=") + path
                + QStringLiteral(" expectedTagCount=") + QString::number(tagNames.size())
                + QStringLiteral(" actualTagCount=") + QString::number(written->size())
                + QStringLiteral(" containsExpected=") + boolText(containsExpected));
    }
    return wroteAny;
}

} // namespace vx
