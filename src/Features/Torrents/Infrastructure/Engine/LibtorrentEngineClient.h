#pragma once

#include "Features/Torrents/Infrastructure/Ports/TorrentEngineClient.h"

#include <QSet>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace vx {

class LibtorrentWrapper;
struct TorrentStatus;
struct TorrentPreview;
struct TorrentBridgeStatus;
struct TorrentBridgePreview;

// The engine client over the bridge. Main thread only. Bridge calls that wait
// for the session queue run on the global thread pool and are awaited, so the
// main thread never blocks behind engine work; requests the engine answers
// later are awaited through their completion, with a fixed time-out and
// cancellation that reaches the bridge exactly once.
class LibtorrentEngineClient final : public TorrentEngineClient {
public:
    struct Timeouts {
        double storageMove = 120.0;
        double savePathReset = 120.0;
        double filePriorities = 30.0;
        double resumeData = 5.0;
    };

    // Reads a `.torrent` file into its preview; none when it cannot. Runs on a
    // pool thread, so it must be callable from any thread.
    using FilePreviewReader = std::function<std::optional<TorrentFilePreview>(const QString& torrentFilePath)>;

    // The application's instance, over the bridge's shared wrapper.
    static LibtorrentEngineClient& shared();

    // The reader defaults to the wrapper's own file preview.
    explicit LibtorrentEngineClient(LibtorrentWrapper& wrapper);
    LibtorrentEngineClient(LibtorrentWrapper& wrapper, Timeouts timeouts);
    LibtorrentEngineClient(LibtorrentWrapper& wrapper, Timeouts timeouts, FilePreviewReader filePreviewReader);
    ~LibtorrentEngineClient() override;

    QCoro::Task<bool> startSession() override;
    QCoro::Task<> stopSession() override;
    QString version() const override;

    QCoro::Task<std::optional<TorrentEngineAddResult>> addTorrentFromFile(QString torrentFilePath, QString savePath,
        std::optional<QList<qint64>> filePriorities, std::optional<QStringList> fileRenames) override;
    QCoro::Task<std::optional<TorrentEngineAddResult>> addTorrentFromMagnet(QString magnetLink, QString savePath,
        std::optional<QList<qint64>> filePriorities, std::optional<QStringList> fileRenames) override;
    QCoro::Task<std::optional<TorrentEngineAddResult>> addMagnetKeepingSaveFolderItems(
        QString magnetLink, QString savePath) override;
    void setFileNamesDecidedHandler(FileNamesDecidedHandler handler) override;
    QCoro::Task<std::optional<TorrentEngineAddResult>> addTorrentWithResumeData(
        QByteArray resumeData, QString savePath, TorrentTaskID task) override;
    QCoro::Task<QList<TorrentResumeAddAnswer>> addTorrentsWithResumeData(
        QList<TorrentResumeAddition> additions) override;
    QCoro::Task<bool> removeTorrent(TorrentTaskID task, bool deleteFiles) override;

    QCoro::Task<> pauseTorrent(TorrentTaskID task) override;
    QCoro::Task<> resumeTorrent(TorrentTaskID task) override;
    QCoro::Task<> resumeTorrentUntilChecked(TorrentTaskID task) override;
    QCoro::Task<> controlTorrents(QList<TorrentControlRequest> requests) override;
    QCoro::Task<bool> forceRecheck(TorrentTaskID task) override;
    QCoro::Task<bool> retryConnection(TorrentTaskID task) override;
    QCoro::Task<bool> clearStorageErrorAfterVolumeReconnect(TorrentTaskID task) override;
    bool clearRecoverableStorageError(const TorrentTaskID& task) override;
    void setGlobalDownloadRateLimit(qint64 bytesPerSecond) override;
    void setGlobalUploadRateLimit(qint64 bytesPerSecond) override;
    bool setTorrentDownloadRateLimit(const TorrentTaskID& task, qint64 bytesPerSecond) override;
    bool setTorrentUploadRateLimit(const TorrentTaskID& task, qint64 bytesPerSecond) override;

    QCoro::Task<QList<TorrentEngineStatus>> statuses() override;
    // Asks the bridge only for the torrents that changed since the previous
    // snapshot, without a pool thread: the answer comes through its completion.
    QCoro::Task<TorrentEngineStatusSnapshot> statusSnapshot() override;
    QCoro::Task<std::optional<TorrentEngineStatus>> status(TorrentTaskID task) override;
    QCoro::Task<QStringList> downloadFilePaths(TorrentTaskID task) override;

    QCoro::Task<bool> resetSavePathForRecheck(
        TorrentTaskID task, QString savePath, CancellationToken cancellation) override;
    QCoro::Task<TorrentStorageMoveResult> moveTorrentStorage(
        TorrentTaskID task, QString savePath, CancellationToken cancellation) override;
    QCoro::Task<bool> setFilePriorities(
        TorrentTaskID task, QList<qint64> filePriorities, CancellationToken cancellation) override;
    QCoro::Task<std::optional<QByteArray>> resumeData(TorrentTaskID task, CancellationToken cancellation) override;
    QCoro::Task<QList<std::optional<QByteArray>>> resumeDataForTasks(
        QList<TorrentTaskID> tasks, CancellationToken cancellation = {}) override;

    QCoro::Task<std::optional<TorrentFilePreview>> previewTorrentFile(
        QString torrentFilePath, CancellationToken cancellation) override;
    QCoro::Task<std::optional<TorrentSwarmDetails>> previewTorrentSwarm(
        QString torrentFilePath, double timeoutSeconds) override;
    QCoro::Task<std::optional<TorrentPreviewDetails>> previewMagnetLink(
        QString magnetLink, double timeoutSeconds) override;

    QCoro::Task<std::optional<TorrentStreamFileDescriptor>> streamFileDescriptor(
        TorrentTaskID task, QString relativePath) override;
    QCoro::Task<bool> prioritizeStreamingRange(
        TorrentTaskID task, qint64 fileIndex, qint64 offset, qint64 length) override;
    QCoro::Task<qint64> contiguousStreamingBytesAvailable(
        TorrentTaskID task, qint64 fileIndex, qint64 offset, qint64 length) override;
    QCoro::Task<QList<TorrentStreamByteRange>> downloadedStreamingRanges(TorrentTaskID task, qint64 fileIndex) override;
    QCoro::Task<> clearStreamingPriorities(TorrentTaskID task) override;
    // The bridge reports finished pieces of streamed torrents; this client
    // holds the bridge's one handler for them from the first subscription on,
    // so with several clients over one wrapper the latest to subscribe hears.
    TorrentEngineSubscription subscribeToStreamingPiecesFinished(StreamingPiecesFinishedHandler handler) override;

    // The bridge's plain status and preview copied into the model's mirrors
    // of them, each file with its engine index and pad flag. The mirrors keep
    // every file the bridge lists; the model's values built from them leave
    // pad files out.
    static TorrentBridgeStatus toBridgeStatus(const TorrentStatus& status);
    static TorrentBridgePreview toBridgePreview(const TorrentPreview& preview);

    // Callers build file priorities and renames from a task's or a preview's
    // own file list: one value per entry of `files`, in that list's order,
    // pad files left out. The bridge takes one value per engine file. These
    // put each value at its entry's `fileIndex` in a list of `engineFileCount`
    // values; the files no entry names (pads) keep `enginePriorities`' value
    // (the default priority where it has none) or get no rename. A list that
    // does not pair up with `files` one to one, or entries whose indexes do not
    // fit the engine's files, come back unchanged for the bridge to judge.
    static QList<qint64> filePrioritiesByFileIndex(
        const QList<qint64>& priorities, const TorrentImportFileEntries& files, const QList<qint64>& enginePriorities);
    static QStringList fileRenamesByFileIndex(
        const QStringList& renames, const TorrentImportFileEntries& files, qint64 engineFileCount);

    // The word the add dialogs show for a swarm: "Good", "Fair", "Poor",
    // "Dead" or "Unknown". A fixed key, not display text: the dialogs compare
    // it and look up its translated title themselves.
    static QString swarmHealthText(qint64 seeds, qint64 peers);

    // What a swarm preview and a magnet preview report, from the bridge's answer.
    static std::optional<TorrentSwarmDetails> swarmDetails(const std::optional<TorrentBridgePreview>& preview);
    static std::optional<TorrentPreviewDetails> previewDetails(const std::optional<TorrentBridgePreview>& preview);

    // A storage move's outcome from the bridge's result code (1 relocated but
    // not recovered, 2 completed, anything else not moved). Without a reported
    // path (absent or empty) the files are where they were asked to go.
    static TorrentStorageMoveResult storageMoveResult(
        qint64 code, const std::optional<QString>& reportedSavePath, const QString& requestedSavePath);

private:
    // What a magnet preview learnt of the torrent's files, for an add of the
    // same torrent: the link alone tells nothing about pad files.
    struct MagnetFileLayout {
        QStringList infoHashes;
        TorrentImportFileEntries files;
        qint64 engineFileCount = 0;
    };
    using MagnetFileLayouts = QList<MagnetFileLayout>; // the latest last
    static void rememberMagnetFileLayout(MagnetFileLayouts& layouts, const TorrentBridgePreview& preview);
    static std::optional<MagnetFileLayout> magnetFileLayout(
        const MagnetFileLayouts& layouts, const QString& magnetLink);

    // The statuses of the last snapshot, kept up to date with the bridge's
    // changes. Shared with the snapshots still waiting for their answer, so
    // one that resumes after the client is gone touches nothing of it.
    struct StatusCache {
        QList<TorrentEngineStatus> statuses;
        QHash<TorrentTaskID, qsizetype> indexByID;
        quint64 revision = 0;
    };

    // Subscribers to finished streaming pieces (main thread), and the task
    // identifiers the bridge reported (any thread) until the one delivery
    // posted for them runs on the next event-loop turn.
    struct StreamingPieceSubscribers {
        std::map<quint64, StreamingPiecesFinishedHandler> handlers;
        quint64 nextKey = 0;
        bool bridgeHandlerInstalled = false;
        std::mutex lock;
        QSet<QString> reported;
        bool deliveryPosted = false;
    };

    LibtorrentWrapper& wrapper_;
    std::shared_ptr<StreamingPieceSubscribers> streamingPieceSubscribers_
        = std::make_shared<StreamingPieceSubscribers>();
    FilePreviewReader filePreviewReader_;
    Timeouts timeouts_;
    // Main thread only.
    std::shared_ptr<MagnetFileLayouts> magnetFileLayouts_ = std::make_shared<MagnetFileLayouts>();
    std::shared_ptr<StatusCache> statusCache_ = std::make_shared<StatusCache>();
};

} // namespace vx
