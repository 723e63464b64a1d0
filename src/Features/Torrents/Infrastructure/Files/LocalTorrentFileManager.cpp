/*
 * Does torrent file work for callers that must not block on it. Most methods follow one path: they
 * copy their arguments into an operation and hand it to read(), which runs it on the serial I/O
 * queue and resumes with its value once the gathered log lines are written. Free space queries go
 * to the cache instead, and the Trash pair works directly on the calling thread. That pair fits
 * together: moveToTrash() reports the items it moved, and restoreFromTrash() takes such a list to
 * roll the move back.
 */
#include "Features/Torrents/Infrastructure/Files/LocalTorrentFileManager.h"

#include "Features/Torrents/Infrastructure/Files/DownloadTargetPaths.h"
#include "Features/Torrents/Infrastructure/Files/FileManagerRevealer.h"
#include "Features/Torrents/Infrastructure/Files/FileRenameResolution.h"
#include "Shared/Platform/Localization/LocalizedText.h"

namespace vx {

using namespace downloadtargets;

namespace {
    // Starts the messages built here and is also handed to TorrentFileSystem for its own lines.
    const QString kPrefix = QStringLiteral("[TorrentStore]");
    constexpr const char* kMoveToTrashLabel = "moveToTrash(_:taskID:)";
    constexpr const char* kRestoreLabel = "restoreFromTrash(_:taskID:)";
    constexpr const char* kReadLabel = "read(_:)";
} // namespace

LocalTorrentFileManager::LocalTorrentFileManager()
    : LocalTorrentFileManager(Dependencies {})
{
}

// Each dependency left empty gets its default in the initializer list, so the members can be
// called later without checks. The opener and revealer are the exception: they may still be empty
// here and are filled in the body.
LocalTorrentFileManager::LocalTorrentFileManager(Dependencies dependencies)
    : availableSpaceCache_(
        dependencies.availableSpaceCache ? dependencies.availableSpaceCache : &TorrentAvailableSpaceCache::shared())
    , directoryOpener_(std::move(dependencies.directoryOpener))
    , fileRevealer_(std::move(dependencies.fileRevealer))
    , trashMover_(dependencies.trashMover ? std::move(dependencies.trashMover) : TrashMover(&trash::moveToTrash))
    , localizer_(dependencies.localizer ? std::move(dependencies.localizer)
                                        : Localizer([](const QString& text) { return localizedText(text); }))
    , logSink_(dependencies.logSink ? std::move(dependencies.logSink) : logManagerSink(__FILE__))
    , fileSystem_(std::make_shared<TorrentFileSystem>(kPrefix, std::move(dependencies.fileSystemEnvironment)))
{
    // Both defaults share one FileManagerRevealer, held by the shared_ptr in their captures, so it
    // lives as long as either function. When both are injected, none is created.
    if (!directoryOpener_ || !fileRevealer_) {
        auto revealer = std::make_shared<FileManagerRevealer>();
        if (!directoryOpener_)
            directoryOpener_ = [revealer](QString folder) { return revealer->showFolder(std::move(folder)); };
        if (!fileRevealer_)
            fileRevealer_ = [revealer](const QString& item) { revealer->showItem(item); };
    }
}

LocalTorrentFileManager::~LocalTorrentFileManager() = default;

void LocalTorrentFileManager::writeFileSystemLogs(const QList<TorrentFileSystem::LogLine>& lines) const
{
    for (const auto& line : lines) {
        // Level 0 is Info and 1 is Warning; every other number is logged as Error.
        const LogLevel level = line.level == 0 ? LogLevel::Info : line.level == 1 ? LogLevel::Warning : LogLevel::Error;
        logSink_(level, LogCategory::Torrent, line.message, kReadLabel);
    }
}

// Every co_await below awaits an expression without temporaries that need
// destroying (the operation is a named local, moved in): GCC 12 destroys such
// temporaries of a co_await expression twice.

QCoro::Task<QString> LocalTorrentFileManager::standardizedDirectoryPath(QString path)
{
    // The operation runs later on another thread, so it owns copies of its arguments rather than
    // references. The same holds for the operations below.
    auto operation = [path](TorrentFileSystem& fs) { return fs.standardizedDirectoryPath(path); };
    co_return co_await read(std::move(operation));
}

QCoro::Task<bool> LocalTorrentFileManager::isDownloadLocationAvailable(QString savePath)
{
    auto operation = [savePath](TorrentFileSystem& fs) { return fs.isDownloadLocationAvailable(savePath); };
    co_return co_await read(std::move(operation));
}

QCoro::Task<QList<QUrl>> LocalTorrentFileManager::existingDownloadTargetURLs(
    TorrentFileTargetSnapshot task, QStringList engineFilePaths, QString taskName)
{
    auto operation = [task, engineFilePaths, taskName](TorrentFileSystem& fs) {
        return fs.existingDownloadTargetURLs(task, engineFilePaths, taskName);
    };
    co_return co_await read(std::move(operation));
}

QCoro::Task<bool> LocalTorrentFileManager::isDownloadTargetMissing(TorrentFileTargetSnapshot task)
{
    auto operation = [task](TorrentFileSystem& fs) { return fs.isDownloadTargetMissing(task); };
    co_return co_await read(std::move(operation));
}

QCoro::Task<bool> LocalTorrentFileManager::hasMissingDownloadedFiles(
    TorrentFileTargetSnapshot task, QStringList engineFilePaths, TorrentImportFileEntries files)
{
    auto operation = [task, engineFilePaths, files](
                         TorrentFileSystem& fs) { return fs.hasMissingDownloadedFiles(task, engineFilePaths, files); };
    co_return co_await read(std::move(operation));
}

QCoro::Task<bool> LocalTorrentFileManager::isInTrash(QUrl url)
{
    auto operation = [url](TorrentFileSystem& fs) { return fs.isInTrash(url); };
    co_return co_await read(std::move(operation));
}

QCoro::Task<std::optional<QStringList>> LocalTorrentFileManager::resolveFileRenames(
    std::optional<TorrentImportFileEntries> entries, QString savePath)
{
    // The file system argument goes unused, but the existence checks touch the disk, so they still
    // belong on the I/O queue. The qualified name is needed: unqualified, it would find this
    // member function instead of the free one.
    auto operation
        = [entries, savePath](TorrentFileSystem&) { return downloadtargets::resolveFileRenames(entries, savePath); };
    co_return co_await read(std::move(operation));
}

QCoro::Task<std::optional<QByteArray>> LocalTorrentFileManager::createBookmark(QUrl target, TorrentTaskID infoHash)
{
    auto operation = [target, infoHash](TorrentFileSystem& fs) { return fs.createBookmark(target, infoHash.rawValue); };
    co_return co_await read(std::move(operation));
}

QCoro::Task<std::optional<QUrl>> LocalTorrentFileManager::resolveBookmark(QByteArray bookmark, TorrentTaskID infoHash)
{
    auto operation
        = [bookmark, infoHash](TorrentFileSystem& fs) { return fs.resolveBookmark(bookmark, infoHash.rawValue); };
    co_return co_await read(std::move(operation));
}

QCoro::Task<QString> LocalTorrentFileManager::deleteFilesItemCountText(QList<QUrl> targets)
{
    // An empty list reads as one file and returns before any work is queued.
    if (targets.isEmpty())
        co_return QStringLiteral("1 ") + localizer_(QStringLiteral("File"));
    auto operation = [targets](TorrentFileSystem& fs) { return fs.regularFileCount(targets); };
    const qint64 files = co_await read(std::move(operation));
    if (files == 1)
        co_return QStringLiteral("1 ") + localizer_(QStringLiteral("File"));
    // Regular files decide the wording first. Two targets holding 5 files between them give "5
    // Files"; only when no file is counted do the targets themselves get described.
    if (files > 1)
        co_return QString::number(files) + QLatin1Char(' ') + localizer_(QStringLiteral("Files"));
    // Reached without a counted file, for example with empty folders: one target gives "Folder",
    // three give "3 Items".
    if (targets.size() == 1)
        co_return localizer_(QStringLiteral("Folder"));
    co_return QString::number(targets.size()) + QLatin1Char(' ') + localizer_(QStringLiteral("Items"));
}

QString LocalTorrentFileManager::tagName(TorrentFinderLabel label)
{
    // The desktop has no user-renamed label names, so the fixed English names
    // are the tags (and what file managers that colour tags recognise).
    return englishName(label);
}

QCoro::Task<bool> LocalTorrentFileManager::applyFinderLabels(
    TorrentFinderLabels labels, QList<QUrl> targets, TorrentTaskID infoHash)
{
    // The labels become plain tag names before the queue is involved, so the operation carries
    // only strings, URLs and the hash.
    QStringList tagNames;
    for (const TorrentFinderLabel label : normalizedFinderLabels(labels))
        tagNames.append(tagName(label));
    auto operation = [tagNames, targets, infoHash](
                         TorrentFileSystem& fs) { return fs.applyFinderTags(tagNames, targets, infoHash.rawValue); };
    co_return co_await read(std::move(operation));
}

QCoro::Task<bool> LocalTorrentFileManager::revealDownloadTarget(QUrl url, std::function<bool()> shouldReveal)
{
    auto operation = [url](TorrentFileSystem& fs) { return fs.isDirectory(url); };
    const bool isDirectory = co_await read(std::move(operation));
    // Asked after the read, not before, since the caller's situation may have changed while the
    // queue was busy. An empty function counts as consent; a refusal returns false with nothing
    // opened.
    if (shouldReveal && !shouldReveal())
        co_return false;
    const QString path = standardizedLocalPath(url);
    if (isDirectory) {
        // A folder is opened itself, and the opener's answer becomes the result.
        QCoro::Task<bool> opening = directoryOpener_(path);
        co_return co_await opening;
    }
    // The revealer returns nothing, so true here means only that the request was made.
    fileRevealer_(path);
    co_return true;
}

QCoro::Task<std::optional<qint64>> LocalTorrentFileManager::availableSpace(QString path, bool forceRefresh)
{
    // Bypasses read(): the cache reads on its own thread pool, so this query does not wait behind
    // queued file operations.
    QCoro::Task<std::optional<qint64>> reading = availableSpaceCache_->availableSpace(std::move(path), forceRefresh);
    co_return co_await reading;
}

std::optional<qint64> LocalTorrentFileManager::cachedAvailableSpace(const QString& path) const
{
    return availableSpaceCache_->cachedAvailableSpace(path);
}

// Handles the targets in order and stops at the first one that fails, returning the items moved so
// far so that the caller can restore them. With targets A, B and C, where B is missing and C
// fails, the result is failed with A in the moved list and C as the failing item.
TorrentFileTrashResult LocalTorrentFileManager::moveToTrash(const QList<QUrl>& urls, const TorrentTaskID& taskID)
{
    if (urls.isEmpty()) {
        logSink_(LogLevel::Warning, LogCategory::Torrent,
            kPrefix + QStringLiteral(" No downloaded files were found to move to Trash infoHash=") + taskID.rawValue,
            kMoveToTrashLabel);
        // Having nothing to move counts as completed, not as a failure.
        return TorrentFileTrashResult::completed({});
    }
    QList<TorrentTrashedItem> moved;
    for (const QUrl& url : urls) {
        const QUrl original = standardizedFileURL(url);
        const QString path = standardizedLocalPath(original);
        // A missing target is skipped with a warning, so a list whose targets are all missing also
        // ends as completed, with no moved items.
        if (!itemExists(path)) {
            logSink_(LogLevel::Warning, LogCategory::Torrent,
                kPrefix + QStringLiteral(" Skipped missing download target during Trash move path=") + path,
                kMoveToTrashLabel);
            continue;
        }
        const trash::MoveOutcome outcome = trashMover_(path);
        if (outcome.moved && !outcome.trashedPath.isEmpty()) {
            // The directory check looks at the place in the trash, because the item has already
            // left its original path.
            const QString trashed = standardizedPath(outcome.trashedPath);
            moved.append({ original, localFileURL(trashed, isDirectoryPath(trashed)) });
            logSink_(LogLevel::Info, LogCategory::Torrent,
                kPrefix + QStringLiteral(" Moved download target to Trash path=") + path, kMoveToTrashLabel);
            continue;
        }
        // The item is gone from its path but its new place is unknown, so it cannot be put on the
        // list for rollback. The true flag tells this case apart from the plain failure below,
        // which passes false.
        if (outcome.moved) {
            logSink_(LogLevel::Error, LogCategory::Torrent,
                kPrefix + QStringLiteral(" Trash move did not return a rollback URL path=") + path, kMoveToTrashLabel);
            return TorrentFileTrashResult::failed({ moved, original, true });
        }
        logSink_(LogLevel::Error, LogCategory::Torrent,
            kPrefix + QStringLiteral(" Failed to move download target to Trash path=") + path
                + QStringLiteral(" error=") + outcome.errorDescription,
            kMoveToTrashLabel);
        return TorrentFileTrashResult::failed({ moved, original, false });
    }
    return TorrentFileTrashResult::completed(moved);
}

// Goes on after a failure, so one bad item does not keep the others in the trash. Returns nothing
// when all came back, else the items that did not, in the order they were tried: if A and C of A,
// B, C fail, the list is C, A.
std::optional<QList<TorrentTrashedItem>> LocalTorrentFileManager::restoreFromTrash(
    const QList<TorrentTrashedItem>& items, const TorrentTaskID& taskID)
{
    QList<TorrentTrashedItem> notRestored;
    // Walks backwards to undo the moves in the reverse of the order they were made.
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        const QString original = standardizedLocalPath(it->originalURL);
        const QString trashed = standardizedLocalPath(it->trashedURL);
        // Restoring needs a free original path and an item still in the trash. If either condition
        // fails, the item is logged and reported as not restored, even when something already
        // stands at the original path.
        if (!itemExists(original) && itemExists(trashed)) {
            // A value here is an error; an empty optional means success.
            if (const auto error = trash::restore(trashed, original)) {
                logSink_(LogLevel::Error, LogCategory::Torrent,
                    kPrefix + QStringLiteral(" Failed to restore download target from Trash infoHash=")
                        + taskID.rawValue + QStringLiteral(" path=") + original + QStringLiteral(" error=")
                        + error->description,
                    kRestoreLabel);
                notRestored.append(*it);
            } else {
                logSink_(LogLevel::Info, LogCategory::Torrent,
                    kPrefix + QStringLiteral(" Restored download target from Trash infoHash=") + taskID.rawValue
                        + QStringLiteral(" path=") + original,
                    kRestoreLabel);
            }
            continue;
        }
        logSink_(LogLevel::Error, LogCategory::Torrent,
            kPrefix + QStringLiteral(" Unable to restore trashed download target infoHash=") + taskID.rawValue
                + QStringLiteral(" originalPath=") + original + QStringLiteral(" trashPath=") + trashed,
            kRestoreLabel);
        notRestored.append(*it);
    }
    if (notRestored.isEmpty())
        return std::nullopt;
    return notRestored;
}

} // namespace vx
