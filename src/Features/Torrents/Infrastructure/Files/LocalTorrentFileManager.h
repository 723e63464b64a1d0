#pragma once

#include "Features/Torrents/Infrastructure/Files/FreedesktopTrash.h"
#include "Features/Torrents/Infrastructure/Files/StorageLogSink.h"
#include "Features/Torrents/Infrastructure/Files/TorrentAvailableSpaceCache.h"
#include "Features/Torrents/Infrastructure/Files/TorrentFileSystem.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentFileManaging.h"
#include "Shared/Concurrency/Core/SerialQueue.h"
#include "Shared/Concurrency/QueueAwait.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace vx {

// The one implementation of TorrentFileManaging.
//
// Main thread only. Blocking file work runs on the serial I/O queue
// "com.vendrel.download-targets.io" through read(): one TorrentFileSystem call
// at a time, its value and log lines brought back to the main thread, the lines
// written there in order under the label "read(_:)". The two Trash operations
// are the exception: they block the calling thread and log directly. Free space
// comes from the shared TorrentAvailableSpaceCache.
//
// Created once by the composition root and kept for the whole run: operations
// still waiting on the queue when it is destroyed would resume into nothing.
class LocalTorrentFileManager final : public TorrentFileManaging {
public:
    // Opens a folder in the file manager; true when that was accepted.
    using DirectoryOpener = std::function<QCoro::Task<bool>(QString folderPath)>;
    // Shows an item selected in its folder.
    using FileRevealer = std::function<void(const QString& itemPath)>;
    // Moves one item to the trash.
    using TrashMover = std::function<trash::MoveOutcome(const QString& path)>;
    // Localized words of the delete confirmation ("File", "Files", "Folder", "Items").
    using Localizer = std::function<QString(const QString& englishText)>;

    struct Dependencies {
        TorrentAvailableSpaceCache* availableSpaceCache = nullptr; // default: the shared cache
        DirectoryOpener directoryOpener; // default: FileManager1.ShowFolders on the session bus
        FileRevealer fileRevealer; // default: FileManager1.ShowItems on the session bus
        TrashMover trashMover; // default: trash::moveToTrash
        Localizer localizer; // default: localizedText()
        StorageLogSink logSink; // default: LogManager::shared()
        TorrentFileSystem::Environment fileSystemEnvironment = TorrentFileSystem::Environment::system();
    };

    LocalTorrentFileManager();
    explicit LocalTorrentFileManager(Dependencies dependencies);
    ~LocalTorrentFileManager() override;

    QCoro::Task<QString> standardizedDirectoryPath(QString path) override;
    QCoro::Task<bool> isDownloadLocationAvailable(QString savePath) override;
    QCoro::Task<QList<QUrl>> existingDownloadTargetURLs(
        TorrentFileTargetSnapshot task, QStringList engineFilePaths, QString taskName) override;
    QCoro::Task<bool> isDownloadTargetMissing(TorrentFileTargetSnapshot task) override;
    QCoro::Task<bool> hasMissingDownloadedFiles(
        TorrentFileTargetSnapshot task, QStringList engineFilePaths, TorrentImportFileEntries files) override;
    QCoro::Task<bool> isInTrash(QUrl url) override;
    QCoro::Task<std::optional<QStringList>> resolveFileRenames(
        std::optional<TorrentImportFileEntries> entries, QString savePath) override;
    QCoro::Task<std::optional<QByteArray>> createBookmark(QUrl target, TorrentTaskID infoHash) override;
    QCoro::Task<std::optional<QUrl>> resolveBookmark(QByteArray bookmark, TorrentTaskID infoHash) override;
    QCoro::Task<QString> deleteFilesItemCountText(QList<QUrl> targets) override;
    QCoro::Task<bool> applyFinderLabels(
        TorrentFinderLabels labels, QList<QUrl> targets, TorrentTaskID infoHash) override;
    QCoro::Task<bool> revealDownloadTarget(QUrl url, std::function<bool()> shouldReveal) override;
    QCoro::Task<std::optional<qint64>> availableSpace(QString path, bool forceRefresh) override;
    std::optional<qint64> cachedAvailableSpace(const QString& path) const override;
    TorrentFileTrashResult moveToTrash(const QList<QUrl>& urls, const TorrentTaskID& taskID) override;
    std::optional<QList<TorrentTrashedItem>> restoreFromTrash(
        const QList<TorrentTrashedItem>& items, const TorrentTaskID& taskID) override;

    // The tag written for a label: its English name ("Red", "Orange", …).
    static QString tagName(TorrentFinderLabel label);

    // Runs `operation` on the I/O queue with the file system; co_await gives
    // its value back on the calling (main) thread after the lines it logged
    // have been written there, in order.
    template <class Value> class ReadAwaiter;
    // Pass a named operation (std::move(op)), not a temporary: see the .cpp.
    template <class Operation>
    auto read(Operation&& operation) -> ReadAwaiter<std::invoke_result_t<std::decay_t<Operation>&, TorrentFileSystem&>>;

private:
    void writeFileSystemLogs(const QList<TorrentFileSystem::LogLine>& lines) const;

    TorrentAvailableSpaceCache* availableSpaceCache_;
    DirectoryOpener directoryOpener_;
    FileRevealer fileRevealer_;
    TrashMover trashMover_;
    Localizer localizer_;
    StorageLogSink logSink_;
    std::shared_ptr<TorrentFileSystem> fileSystem_;
    // Declared last: destroyed first, so work still queued runs while the
    // file system it uses is alive.
    SerialQueue fileIOQueue_ { "com.vendrel.download-targets.io" };
};

template <class Value> class LocalTorrentFileManager::ReadAwaiter {
public:
    struct Answer {
        Value value;
        QList<TorrentFileSystem::LogLine> lines;
    };
    using Work = std::function<Answer()>;

    ReadAwaiter(const LocalTorrentFileManager& manager, SerialQueue& queue, Work work)
        : manager_(manager)
        , inner_(queue, std::move(work), CancellationToken {})
    {
    }

    bool await_ready() const noexcept { return inner_.await_ready(); }
    void await_suspend(std::coroutine_handle<> handle) { inner_.await_suspend(handle); }
    Value await_resume()
    {
        // Without a cancellation token the work always runs, so the answer is there.
        std::optional<Answer> answer = inner_.await_resume();
        manager_.writeFileSystemLogs(answer->lines);
        return std::move(answer->value);
    }

private:
    const LocalTorrentFileManager& manager_;
    QueueAwaiter<Work> inner_;
};

template <class Operation>
auto LocalTorrentFileManager::read(Operation&& operation)
    -> ReadAwaiter<std::invoke_result_t<std::decay_t<Operation>&, TorrentFileSystem&>>
{
    using Value = std::invoke_result_t<std::decay_t<Operation>&, TorrentFileSystem&>;
    using Answer = typename ReadAwaiter<Value>::Answer;
    return ReadAwaiter<Value>(
        *this, fileIOQueue_, [fileSystem = fileSystem_, operation = std::forward<Operation>(operation)]() mutable {
            Value value = operation(*fileSystem);
            return Answer { std::move(value), fileSystem->takeLogs() };
        });
}

} // namespace vx
