/*
 * Passes each engine call on to another client unchanged, as a base for test clients that record
 * or alter a few calls. The forwarding methods are not coroutines themselves: they hand back the
 * inner client's task, so awaiting, results and errors are the inner client's. They hold no state
 * besides the reference to that client. Related calls are forwarded separately, so overriding one
 * leaves its batch or sibling forms untouched.
 */
#pragma once

#include "Features/Torrents/Infrastructure/Ports/TorrentEngineClient.h"

namespace vx::test {

// An engine client that hands every call to another one (normally the real
// client over a loopback session). Suites derive from it and override only the
// calls they record or change.
class ForwardingEngineClient : public TorrentEngineClient {
public:
    // Keeps a reference and takes no ownership: `inner` must outlive this object and the calls
    // made through it.
    explicit ForwardingEngineClient(TorrentEngineClient& inner)
        : inner_(inner)
    {
    }

    // A QCoro task starts running when it is called, so the inner session is already starting when
    // this returns, before the caller awaits.
    QCoro::Task<bool> startSession() override { return inner_.startSession(); }
    QCoro::Task<> stopSession() override { return inner_.stopSession(); }
    QString version() const override { return inner_.version(); }

    // Arguments arrive by value and are moved on, so the inner call owns them and nothing refers
    // to this function's frame once it has returned. An absent list and an empty one stay distinct
    // on the way through.
    QCoro::Task<std::optional<TorrentEngineAddResult>> addTorrentFromFile(QString torrentFilePath, QString savePath,
        std::optional<QList<qint64>> filePriorities, std::optional<QStringList> fileRenames) override
    {
        return inner_.addTorrentFromFile(
            std::move(torrentFilePath), std::move(savePath), std::move(filePriorities), std::move(fileRenames));
    }
    QCoro::Task<std::optional<TorrentEngineAddResult>> addTorrentFromMagnet(QString magnetLink, QString savePath,
        std::optional<QList<qint64>> filePriorities, std::optional<QStringList> fileRenames) override
    {
        return inner_.addTorrentFromMagnet(
            std::move(magnetLink), std::move(savePath), std::move(filePriorities), std::move(fileRenames));
    }
    // Does not pass through addTorrentFromMagnet(): a suite that records every added magnet has to
    // override both.
    QCoro::Task<std::optional<TorrentEngineAddResult>> addMagnetKeepingSaveFolderItems(
        QString magnetLink, QString savePath) override
    {
        return inner_.addMagnetKeepingSaveFolderItems(std::move(magnetLink), std::move(savePath));
    }
    // The handler is installed in the inner client itself, so its calls do not come back through
    // this class. To watch or change them, override this method and wrap the handler before
    // passing it on.
    void setFileNamesDecidedHandler(FileNamesDecidedHandler handler) override
    {
        inner_.setFileNamesDecidedHandler(std::move(handler));
    }
    QCoro::Task<std::optional<TorrentEngineAddResult>> addTorrentWithResumeData(
        QByteArray resumeData, QString savePath, TorrentTaskID task) override
    {
        return inner_.addTorrentWithResumeData(std::move(resumeData), std::move(savePath), std::move(task));
    }
    // The whole batch goes on as one call. An override of addTorrentWithResumeData() sees none of
    // these additions.
    QCoro::Task<QList<TorrentResumeAddAnswer>> addTorrentsWithResumeData(
        QList<TorrentResumeAddition> additions) override
    {
        return inner_.addTorrentsWithResumeData(std::move(additions));
    }
    QCoro::Task<bool> removeTorrent(TorrentTaskID task, bool deleteFiles) override
    {
        return inner_.removeTorrent(std::move(task), deleteFiles);
    }

    // A derived class that holds a pause or resume back can do its own work first and then call
    // this version to let the real one happen.
    QCoro::Task<> pauseTorrent(TorrentTaskID task) override { return inner_.pauseTorrent(std::move(task)); }
    QCoro::Task<> resumeTorrent(TorrentTaskID task) override { return inner_.resumeTorrent(std::move(task)); }
    QCoro::Task<> resumeTorrentUntilChecked(TorrentTaskID task) override
    {
        return inner_.resumeTorrentUntilChecked(std::move(task));
    }
    // Requests in this list do not reach overrides of the single-torrent control methods above; a
    // suite that counts them has to look here too.
    QCoro::Task<> controlTorrents(QList<TorrentControlRequest> requests) override
    {
        return inner_.controlTorrents(std::move(requests));
    }
    QCoro::Task<bool> forceRecheck(TorrentTaskID task) override { return inner_.forceRecheck(std::move(task)); }
    QCoro::Task<bool> retryConnection(TorrentTaskID task) override { return inner_.retryConnection(std::move(task)); }
    QCoro::Task<bool> clearStorageErrorAfterVolumeReconnect(TorrentTaskID task) override
    {
        return inner_.clearStorageErrorAfterVolumeReconnect(std::move(task));
    }
    // Answers directly instead of through a task, so the result is final on return. The ID is
    // passed by reference, without a copy.
    bool clearRecoverableStorageError(const TorrentTaskID& task) override
    {
        return inner_.clearRecoverableStorageError(task);
    }
    // The limits are passed on as given, with no check or conversion, so what a zero or negative
    // value means is up to the inner client.
    void setGlobalDownloadRateLimit(qint64 bytesPerSecond) override
    {
        inner_.setGlobalDownloadRateLimit(bytesPerSecond);
    }
    void setGlobalUploadRateLimit(qint64 bytesPerSecond) override { inner_.setGlobalUploadRateLimit(bytesPerSecond); }
    bool setTorrentDownloadRateLimit(const TorrentTaskID& task, qint64 bytesPerSecond) override
    {
        return inner_.setTorrentDownloadRateLimit(task, bytesPerSecond);
    }
    bool setTorrentUploadRateLimit(const TorrentTaskID& task, qint64 bytesPerSecond) override
    {
        return inner_.setTorrentUploadRateLimit(task, bytesPerSecond);
    }

    // Status can be read in three ways, each with its own path to the inner client. A suite that
    // fakes a state has to override each one that the code under test uses, or the answers will
    // disagree.
    QCoro::Task<QList<TorrentEngineStatus>> statuses() override { return inner_.statuses(); }
    QCoro::Task<TorrentEngineStatusSnapshot> statusSnapshot() override { return inner_.statusSnapshot(); }
    QCoro::Task<std::optional<TorrentEngineStatus>> status(TorrentTaskID task) override
    {
        return inner_.status(std::move(task));
    }
    QCoro::Task<QStringList> downloadFilePaths(TorrentTaskID task) override
    {
        return inner_.downloadFilePaths(std::move(task));
    }

    // The token is only handed on. Whether and when a cancelled call stops is decided by the inner
    // client, here and in the other methods that take one.
    QCoro::Task<bool> resetSavePathForRecheck(
        TorrentTaskID task, QString savePath, CancellationToken cancellation) override
    {
        return inner_.resetSavePathForRecheck(std::move(task), std::move(savePath), std::move(cancellation));
    }
    QCoro::Task<TorrentStorageMoveResult> moveTorrentStorage(
        TorrentTaskID task, QString savePath, CancellationToken cancellation) override
    {
        return inner_.moveTorrentStorage(std::move(task), std::move(savePath), std::move(cancellation));
    }
    QCoro::Task<bool> setFilePriorities(
        TorrentTaskID task, QList<qint64> filePriorities, CancellationToken cancellation) override
    {
        return inner_.setFilePriorities(std::move(task), std::move(filePriorities), std::move(cancellation));
    }
    QCoro::Task<std::optional<QByteArray>> resumeData(TorrentTaskID task, CancellationToken cancellation) override
    {
        return inner_.resumeData(std::move(task), std::move(cancellation));
    }
    // Reading resume data for several tasks is one inner call, not a series of resumeData() calls,
    // so a failure injected there does not show up here.
    QCoro::Task<QList<std::optional<QByteArray>>> resumeDataForTasks(
        QList<TorrentTaskID> tasks, CancellationToken cancellation) override
    {
        return inner_.resumeDataForTasks(std::move(tasks), std::move(cancellation));
    }

    QCoro::Task<std::optional<TorrentFilePreview>> previewTorrentFile(
        QString torrentFilePath, CancellationToken cancellation) override
    {
        return inner_.previewTorrentFile(std::move(torrentFilePath), std::move(cancellation));
    }
    // No timer runs here: the timeout reaches the inner client in seconds, as given.
    QCoro::Task<std::optional<TorrentSwarmDetails>> previewTorrentSwarm(
        QString torrentFilePath, double timeoutSeconds) override
    {
        return inner_.previewTorrentSwarm(std::move(torrentFilePath), timeoutSeconds);
    }
    QCoro::Task<std::optional<TorrentPreviewDetails>> previewMagnetLink(
        QString magnetLink, double timeoutSeconds) override
    {
        return inner_.previewMagnetLink(std::move(magnetLink), timeoutSeconds);
    }

    QCoro::Task<std::optional<TorrentStreamFileDescriptor>> streamFileDescriptor(
        TorrentTaskID task, QString relativePath) override
    {
        return inner_.streamFileDescriptor(std::move(task), std::move(relativePath));
    }
    // `fileIndex`, `offset` and `length` go on in the same order and without range checks. All
    // three are qint64, so the compiler would not notice two of them swapped.
    QCoro::Task<bool> prioritizeStreamingRange(
        TorrentTaskID task, qint64 fileIndex, qint64 offset, qint64 length) override
    {
        return inner_.prioritizeStreamingRange(std::move(task), fileIndex, offset, length);
    }
    QCoro::Task<qint64> contiguousStreamingBytesAvailable(
        TorrentTaskID task, qint64 fileIndex, qint64 offset, qint64 length) override
    {
        return inner_.contiguousStreamingBytesAvailable(std::move(task), fileIndex, offset, length);
    }
    QCoro::Task<QList<TorrentStreamByteRange>> downloadedStreamingRanges(TorrentTaskID task, qint64 fileIndex) override
    {
        return inner_.downloadedStreamingRanges(std::move(task), fileIndex);
    }
    QCoro::Task<> clearStreamingPriorities(TorrentTaskID task) override
    {
        return inner_.clearStreamingPriorities(std::move(task));
    }
    // The subscription returned is the inner client's own. This class keeps no copy, so the caller
    // alone decides how long to hold it.
    TorrentEngineSubscription subscribeToStreamingPiecesFinished(StreamingPiecesFinishedHandler handler) override
    {
        return inner_.subscribeToStreamingPiecesFinished(std::move(handler));
    }

protected:
    // Protected so that an override can reach the real client directly, for instance to make a
    // different call from the one it received.
    TorrentEngineClient& inner_;
};

} // namespace vx::test
