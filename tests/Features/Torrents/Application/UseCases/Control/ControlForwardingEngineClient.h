#pragma once

#include "Features/Torrents/Infrastructure/Ports/TorrentEngineClient.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace vx::test {

// The real engine client behind a thin layer that records the control calls,
// counts resume-data requests in flight and can make a removal fail or a
// resume-data request come back with a given answer.
class ControlForwardingEngineClient final : public TorrentEngineClient {
public:
    explicit ControlForwardingEngineClient(TorrentEngineClient& inner)
        : inner_(inner)
    {
    }

    // "pause:<id>", "resume:<id>", "remove:<id>", "paths:<id>" in call order.
    QStringList calls;
    bool failRemoval = false;
    int resumeDataRequests = 0;
    int resumeDataInFlight = 0;
    int maxResumeDataInFlight = 0;
    QStringList resumeDataOrder;
    // When set, resume-data requests get this answer without reaching the engine.
    std::optional<std::optional<QByteArray>> resumeDataAnswer;

    QCoro::Task<bool> startSession() override { return inner_.startSession(); }
    QCoro::Task<> stopSession() override { return inner_.stopSession(); }
    QString version() const override { return inner_.version(); }

    QCoro::Task<std::optional<TorrentEngineAddResult>> addTorrentFromFile(QString torrentFilePath, QString savePath,
        std::optional<QList<qint64>> filePriorities, std::optional<QStringList> fileRenames) override
    {
        return inner_.addTorrentFromFile(torrentFilePath, savePath, filePriorities, fileRenames);
    }
    QCoro::Task<std::optional<TorrentEngineAddResult>> addTorrentFromMagnet(QString magnetLink, QString savePath,
        std::optional<QList<qint64>> filePriorities, std::optional<QStringList> fileRenames) override
    {
        return inner_.addTorrentFromMagnet(magnetLink, savePath, filePriorities, fileRenames);
    }
    QCoro::Task<std::optional<TorrentEngineAddResult>> addTorrentWithResumeData(
        QByteArray resumeData, QString savePath, TorrentTaskID task) override
    {
        return inner_.addTorrentWithResumeData(resumeData, savePath, task);
    }
    QCoro::Task<bool> removeTorrent(TorrentTaskID task, bool deleteFiles) override
    {
        calls << QStringLiteral("remove:") + task.rawValue;
        if (failRemoval)
            co_return false;
        co_return co_await inner_.removeTorrent(task, deleteFiles);
    }

    QCoro::Task<> pauseTorrent(TorrentTaskID task) override
    {
        calls << QStringLiteral("pause:") + task.rawValue;
        return inner_.pauseTorrent(task);
    }
    QCoro::Task<> resumeTorrent(TorrentTaskID task) override
    {
        calls << QStringLiteral("resume:") + task.rawValue;
        return inner_.resumeTorrent(task);
    }
    QCoro::Task<> resumeTorrentUntilChecked(TorrentTaskID task) override
    {
        calls << QStringLiteral("resumeUntilChecked:") + task.rawValue;
        return inner_.resumeTorrentUntilChecked(task);
    }
    QCoro::Task<bool> forceRecheck(TorrentTaskID task) override { return inner_.forceRecheck(task); }
    QCoro::Task<bool> retryConnection(TorrentTaskID task) override { return inner_.retryConnection(task); }
    QCoro::Task<bool> clearStorageErrorAfterVolumeReconnect(TorrentTaskID task) override
    {
        calls << QStringLiteral("clearStorageError:") + task.rawValue;
        return inner_.clearStorageErrorAfterVolumeReconnect(task);
    }
    bool clearRecoverableStorageError(const TorrentTaskID& task) override
    {
        return inner_.clearRecoverableStorageError(task);
    }
    void setGlobalDownloadRateLimit(qint64 bytesPerSecond) override
    {
        calls << QStringLiteral("globalDownload:") + QString::number(bytesPerSecond);
        inner_.setGlobalDownloadRateLimit(bytesPerSecond);
    }
    void setGlobalUploadRateLimit(qint64 bytesPerSecond) override
    {
        calls << QStringLiteral("globalUpload:") + QString::number(bytesPerSecond);
        inner_.setGlobalUploadRateLimit(bytesPerSecond);
    }
    bool setTorrentDownloadRateLimit(const TorrentTaskID& task, qint64 bytesPerSecond) override
    {
        return inner_.setTorrentDownloadRateLimit(task, bytesPerSecond);
    }
    bool setTorrentUploadRateLimit(const TorrentTaskID& task, qint64 bytesPerSecond) override
    {
        return inner_.setTorrentUploadRateLimit(task, bytesPerSecond);
    }

    QCoro::Task<QList<TorrentEngineStatus>> statuses() override { return inner_.statuses(); }
    QCoro::Task<std::optional<TorrentEngineStatus>> status(TorrentTaskID task) override { return inner_.status(task); }
    QCoro::Task<QStringList> downloadFilePaths(TorrentTaskID task) override
    {
        calls << QStringLiteral("paths:") + task.rawValue;
        return inner_.downloadFilePaths(task);
    }

    QCoro::Task<bool> resetSavePathForRecheck(
        TorrentTaskID task, QString savePath, CancellationToken cancellation) override
    {
        return inner_.resetSavePathForRecheck(task, savePath, cancellation);
    }
    QCoro::Task<TorrentStorageMoveResult> moveTorrentStorage(
        TorrentTaskID task, QString savePath, CancellationToken cancellation) override
    {
        return inner_.moveTorrentStorage(task, savePath, cancellation);
    }
    QCoro::Task<bool> setFilePriorities(
        TorrentTaskID task, QList<qint64> filePriorities, CancellationToken cancellation) override
    {
        return inner_.setFilePriorities(task, filePriorities, cancellation);
    }
    QCoro::Task<std::optional<QByteArray>> resumeData(TorrentTaskID task, CancellationToken cancellation) override
    {
        ++resumeDataRequests;
        ++resumeDataInFlight;
        maxResumeDataInFlight = std::max(maxResumeDataInFlight, resumeDataInFlight);
        resumeDataOrder << task.rawValue;
        std::optional<QByteArray> answer;
        if (resumeDataAnswer)
            answer = *resumeDataAnswer;
        else
            answer = co_await inner_.resumeData(task, cancellation);
        --resumeDataInFlight;
        co_return answer;
    }

    QCoro::Task<std::optional<TorrentFilePreview>> previewTorrentFile(
        QString torrentFilePath, CancellationToken cancellation) override
    {
        return inner_.previewTorrentFile(torrentFilePath, cancellation);
    }
    QCoro::Task<std::optional<TorrentSwarmDetails>> previewTorrentSwarm(
        QString torrentFilePath, double timeoutSeconds) override
    {
        return inner_.previewTorrentSwarm(torrentFilePath, timeoutSeconds);
    }
    QCoro::Task<std::optional<TorrentPreviewDetails>> previewMagnetLink(
        QString magnetLink, double timeoutSeconds) override
    {
        return inner_.previewMagnetLink(magnetLink, timeoutSeconds);
    }

    QCoro::Task<std::optional<TorrentStreamFileDescriptor>> streamFileDescriptor(
        TorrentTaskID task, QString relativePath) override
    {
        return inner_.streamFileDescriptor(task, relativePath);
    }
    QCoro::Task<bool> prioritizeStreamingRange(
        TorrentTaskID task, qint64 fileIndex, qint64 offset, qint64 length) override
    {
        return inner_.prioritizeStreamingRange(task, fileIndex, offset, length);
    }
    QCoro::Task<qint64> contiguousStreamingBytesAvailable(
        TorrentTaskID task, qint64 fileIndex, qint64 offset, qint64 length) override
    {
        return inner_.contiguousStreamingBytesAvailable(task, fileIndex, offset, length);
    }
    QCoro::Task<QList<TorrentStreamByteRange>> downloadedStreamingRanges(TorrentTaskID task, qint64 fileIndex) override
    {
        return inner_.downloadedStreamingRanges(task, fileIndex);
    }
    QCoro::Task<> clearStreamingPriorities(TorrentTaskID task) override
    {
        return inner_.clearStreamingPriorities(std::move(task));
    }
    TorrentEngineSubscription subscribeToStreamingPiecesFinished(StreamingPiecesFinishedHandler handler) override
    {
        return inner_.subscribeToStreamingPiecesFinished(std::move(handler));
    }

private:
    TorrentEngineClient& inner_;
};

} // namespace vx::test
