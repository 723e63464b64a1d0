#pragma once

#include "Features/Torrents/Model/TorrentFileTrashResult.h"
#include "Features/Torrents/Model/TorrentFinderLabel.h"
#include "Features/Torrents/Model/TorrentImportFileEntry.h"
#include "Features/Torrents/Model/TorrentTaskID.h"
#include "Features/Torrents/Model/TorrentTaskRecord.h"
#include "Features/Torrents/Model/TorrentTaskViewState.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace vx {

// The three facts of a task that its file operations work on, copied from the
// task the caller holds so that the copy can travel to the I/O queue.
struct TorrentFileTargetSnapshot {
    TorrentTaskID id;
    QString savePath;
    std::optional<QByteArray> downloadTargetBookmarkData;

    static TorrentFileTargetSnapshot from(const TorrentTaskRecord& record)
    {
        return { record.id, record.savePath, record.downloadTargetBookmarkData };
    }
    static TorrentFileTargetSnapshot from(const TorrentTaskViewState& task)
    {
        return { TorrentTaskID(task.id), task.savePath, task.downloadTargetBookmarkData };
    }
    friend bool operator==(const TorrentFileTargetSnapshot&, const TorrentFileTargetSnapshot&) = default;
};

// Everything the task use cases, the task store, the import flow and the
// edit-download window do with a task's files on disk. One implementation,
// LocalTorrentFileManager; tests use fakes.
//
// Main thread only: every operation is called on the main thread and its
// coroutine resumes there. URLs are local file URLs; a folder's URL ends in "/".
// No operation throws; failures are absent values, false, empty lists, a failed
// Trash result or a list of items not restored, and log lines.
//
// A download target is a top-level item that a task wrote into its save
// folder: the torrent's folder, or its file(s) when it has no folder. A target
// always lies strictly inside the task's save folder (symbolic links resolved);
// nothing else is ever reported as a target, so removing a task with its files
// can never reach the save folder itself or anything outside it.
class TorrentFileManaging {
public:
    virtual ~TorrentFileManaging() = default;

    // Trimmed, absolute, dots resolved, no trailing slash, links kept; "" for a blank path.
    virtual QCoro::Task<QString> standardizedDirectoryPath(QString path) = 0;
    // The save folder is a directory now, and, when it lies on a removable
    // volume ("/media/<user>/<volume>", "/run/media/<user>/<volume>", "/mnt/<volume>"),
    // that volume is mounted.
    virtual QCoro::Task<bool> isDownloadLocationAvailable(QString savePath) = 0;
    // The task's targets that exist: from the engine's absolute file paths, else
    // the item named like the task in its save folder, else the bookmarked
    // target (unless it is in the Trash). Empty when nothing is on disk or the
    // task has no save folder. `taskName` must be one path component to be used.
    virtual QCoro::Task<QList<QUrl>> existingDownloadTargetURLs(
        TorrentFileTargetSnapshot task, QStringList engineFilePaths, QString taskName)
        = 0;
    // The stored bookmark shows the target gone, in the Trash, or outside the
    // save folder; false without a bookmark.
    virtual QCoro::Task<bool> isDownloadTargetMissing(TorrentFileTargetSnapshot task) = 0;
    // A selected file that holds downloaded bytes is no longer on disk.
    virtual QCoro::Task<bool> hasMissingDownloadedFiles(
        TorrentFileTargetSnapshot task, QStringList engineFilePaths, TorrentImportFileEntries files)
        = 0;
    virtual QCoro::Task<bool> isInTrash(QUrl url) = 0;
    // The renames that keep a new task from writing over what its save folder
    // holds: one text per entry ("" keeps the path), or none when nothing needs
    // renaming. Looks at the disk on the I/O queue, so a hung mount stalls only
    // the add that asked.
    virtual QCoro::Task<std::optional<QStringList>> resolveFileRenames(
        std::optional<TorrentImportFileEntries> entries, QString savePath)
        = 0;
    // Absent when the target is missing.
    virtual QCoro::Task<std::optional<QByteArray>> createBookmark(QUrl target, TorrentTaskID infoHash) = 0;
    // Absent when the bookmark cannot be resolved or its item is gone.
    virtual QCoro::Task<std::optional<QUrl>> resolveBookmark(QByteArray bookmark, TorrentTaskID infoHash) = 0;
    // "1 File", "3 Files", "Folder", "2 Items" (localized) for the delete confirmation.
    virtual QCoro::Task<QString> deleteFilesItemCountText(QList<QUrl> targets) = 0;
    // Adds the labels' tags to every target (tags already there are kept);
    // true when at least one target was written.
    virtual QCoro::Task<bool> applyFinderLabels(TorrentFinderLabels labels, QList<QUrl> targets, TorrentTaskID infoHash)
        = 0;
    // Opens a folder target, or shows a file target selected in its folder.
    // `shouldReveal` is asked again once the target has been looked at; when it
    // says no, nothing is shown and the answer is false.
    virtual QCoro::Task<bool> revealDownloadTarget(QUrl url, std::function<bool()> shouldReveal) = 0;
    // Free bytes in the folder's volume (cached for 30 s, one read per path at a time).
    virtual QCoro::Task<std::optional<qint64>> availableSpace(QString path, bool forceRefresh) = 0;
    virtual std::optional<qint64> cachedAvailableSpace(const QString& path) const = 0;

    // Moves the targets to the Trash in order, stopping at the first failure.
    // Synchronous: blocks the calling thread for the moves.
    virtual TorrentFileTrashResult moveToTrash(const QList<QUrl>& urls, const TorrentTaskID& taskID) = 0;
    // Moves trashed items back, last first, never replacing anything at the
    // original place. Absent when every item came back; otherwise the items that
    // did not, in the order tried. Synchronous.
    virtual std::optional<QList<TorrentTrashedItem>> restoreFromTrash(
        const QList<TorrentTrashedItem>& items, const TorrentTaskID& taskID)
        = 0;
};

} // namespace vx
