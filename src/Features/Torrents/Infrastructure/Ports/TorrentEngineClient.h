#pragma once

#include "Features/Torrents/Model/TorrentEngineAddResult.h"
#include "Features/Torrents/Model/TorrentEngineStatus.h"
#include "Features/Torrents/Model/TorrentPreviewValues.h"
#include "Features/Torrents/Model/TorrentStorageMoveResult.h"
#include "Features/Torrents/Model/TorrentStreamValues.h"
#include "Features/Torrents/Model/TorrentTaskID.h"
#include "Shared/Concurrency/Core/Cancellation.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <utility>

namespace vx {

// One stored task to add from its resume data in a batch. The task's stored
// file lists (as addTorrentFromMagnet takes them) count only when the resume
// data was taken before the link's file list came.
struct TorrentResumeAddition {
    QByteArray resumeData;
    QString savePath;
    TorrentTaskID task;
    std::optional<QList<qint64>> filePriorities = std::nullopt;
    std::optional<QStringList> fileRenames = std::nullopt;
};

// The answer to one entry of a batch add from resume data.
struct TorrentResumeAddAnswer {
    // Not tried in the batch: the caller adds it with addTorrentWithResumeData
    // if it still wants it.
    bool deferred = false;
    // When tried: what addTorrentWithResumeData would have answered.
    std::optional<TorrentEngineAddResult> added;
};

// Every torrent's status at one moment, and whether any changed.
struct TorrentEngineStatusSnapshot {
    QList<TorrentEngineStatus> statuses; // as statuses() lists them
    // Grows whenever a status of the list changes, torrents come or go; none
    // when the client cannot tell, so every snapshot may hold changes.
    std::optional<quint64> revision;
    // The snapshot of revision `changesSince` differs from this one only in
    // the statuses of `changedIDs`: no torrent came or went. None when the
    // client cannot tell, or the list changed otherwise.
    std::optional<quint64> changesSince;
    QSet<TorrentTaskID> changedIDs;
    // Each torrent's place in `statuses`; empty when the client keeps none.
    QHash<TorrentTaskID, qsizetype> indexByID;
};

// Keeps a handler subscribed while it lives; move-only. Dropping or
// reassigning it on the main thread unsubscribes; the handler is not called
// after that.
class TorrentEngineSubscription {
public:
    TorrentEngineSubscription() = default;
    explicit TorrentEngineSubscription(std::function<void()> unsubscribe)
        : unsubscribe_(std::move(unsubscribe))
    {
    }
    TorrentEngineSubscription(TorrentEngineSubscription&& other) noexcept
        : unsubscribe_(std::exchange(other.unsubscribe_, nullptr))
    {
    }
    TorrentEngineSubscription& operator=(TorrentEngineSubscription&& other) noexcept
    {
        if (this != &other) {
            reset();
            unsubscribe_ = std::exchange(other.unsubscribe_, nullptr);
        }
        return *this;
    }
    TorrentEngineSubscription(const TorrentEngineSubscription&) = delete;
    TorrentEngineSubscription& operator=(const TorrentEngineSubscription&) = delete;
    ~TorrentEngineSubscription() { reset(); }

    void reset()
    {
        if (auto unsubscribe = std::exchange(unsubscribe_, nullptr))
            unsubscribe();
    }

private:
    std::function<void()> unsubscribe_;
};

enum class TorrentControlAction { Pause, Resume, ResumeUntilChecked };

struct TorrentControlRequest {
    TorrentTaskID task;
    TorrentControlAction action = TorrentControlAction::Pause;
};

// How everything above the engine bridge reaches the torrent engine. Confined
// to the main thread: call every operation there and await it there. No
// operation throws; failure shows in the result (false, none, an empty list,
// notMoved).
//
// Operations that complete through the engine's reports (storage moves,
// save-path resets, file priorities, resume data) take a cancellation token:
// cancelling answers the caller at once with a failure and withdraws the
// request in the engine.
class TorrentEngineClient {
public:
    virtual ~TorrentEngineClient() = default;

    // --- session ---------------------------------------------------------
    virtual QCoro::Task<bool> startSession() = 0;
    virtual QCoro::Task<> stopSession() = 0;
    virtual QString version() const = 0;

    // --- adding and removing ------------------------------------------------
    // File priorities and renames hold one value per file of the torrent's
    // file list as this client reports it (a preview's or a status's `files`,
    // which never list pad files), in that list's order; the client puts each
    // at the file's engine index. For a magnet link that list is the one its
    // preview reported, or the task's stored one: the engine puts the values
    // at their files once the link's file list arrives, before anything is
    // written. Absent lists pass as absent (not as empty ones).
    virtual QCoro::Task<std::optional<TorrentEngineAddResult>> addTorrentFromFile(QString torrentFilePath,
        QString savePath, std::optional<QList<qint64>> filePriorities = std::nullopt,
        std::optional<QStringList> fileRenames = std::nullopt)
        = 0;
    virtual QCoro::Task<std::optional<TorrentEngineAddResult>> addTorrentFromMagnet(QString magnetLink,
        QString savePath, std::optional<QList<qint64>> filePriorities = std::nullopt,
        std::optional<QStringList> fileRenames = std::nullopt)
        = 0;
    // A magnet link confirmed before its file list was known: once the list
    // arrives the engine renames every file whose path is taken in the save
    // folder, so nothing there is written over, and reports the names it
    // decided to the handler below. Engines that cannot wait for the list add
    // the link as it is.
    virtual QCoro::Task<std::optional<TorrentEngineAddResult>> addMagnetKeepingSaveFolderItems(
        QString magnetLink, QString savePath)
    {
        return addTorrentFromMagnet(std::move(magnetLink), std::move(savePath), std::nullopt, std::nullopt);
    }
    // Told, on the main thread, the renames the engine decided for a torrent
    // it held until its file list arrived: one text per file of the task's
    // file list (no pad files), "" for a file that keeps its path. One handler
    // at a time; an empty one stops the reports.
    using FileNamesDecidedHandler = std::function<void(TorrentTaskID task, QStringList renames)>;
    virtual void setFileNamesDecidedHandler(FileNamesDecidedHandler /*handler*/) { }
    virtual QCoro::Task<std::optional<TorrentEngineAddResult>> addTorrentWithResumeData(
        QByteArray resumeData, QString savePath, TorrentTaskID task)
        = 0;
    // Many tasks from their resume data at once, one answer per entry: the
    // entries are added in order, each as addTorrentWithResumeData adds it,
    // until one whose data names another torrent than its task. That one and
    // every entry after it are deferred (not added), so the caller can deal
    // with it alone, in its place, and offer the rest again.
    virtual QCoro::Task<QList<TorrentResumeAddAnswer>> addTorrentsWithResumeData(QList<TorrentResumeAddition> additions)
    {
        QList<TorrentResumeAddAnswer> answers;
        answers.reserve(additions.size());
        bool stopped = false;
        for (const TorrentResumeAddition& addition : additions) {
            TorrentResumeAddAnswer answer;
            answer.deferred = stopped;
            if (!stopped) {
                auto adding = addTorrentWithResumeData(addition.resumeData, addition.savePath, addition.task);
                answer.added = co_await adding;
                // Another torrent was added: the caller undoes it before anything else goes in.
                stopped = answer.added && !(answer.added->id == addition.task);
            }
            answers.append(answer);
        }
        co_return answers;
    }
    virtual QCoro::Task<bool> removeTorrent(TorrentTaskID task, bool deleteFiles) = 0;

    // --- control ---------------------------------------------------------------
    virtual QCoro::Task<> pauseTorrent(TorrentTaskID task) = 0;
    virtual QCoro::Task<> resumeTorrent(TorrentTaskID task) = 0;
    // Lets a torrent paused while checking finish the check and pauses it
    // again once it is ready, for a torrent that is meant to stay paused. A
    // torrent no longer checking is left alone.
    virtual QCoro::Task<> resumeTorrentUntilChecked(TorrentTaskID task) = 0;
    // Many of the three calls above at once, each with its single call's effect.
    virtual QCoro::Task<> controlTorrents(QList<TorrentControlRequest> requests)
    {
        for (const TorrentControlRequest& request : requests) {
            switch (request.action) {
            case TorrentControlAction::Pause: {
                auto pausing = pauseTorrent(request.task);
                co_await pausing;
                break;
            }
            case TorrentControlAction::Resume: {
                auto resuming = resumeTorrent(request.task);
                co_await resuming;
                break;
            }
            case TorrentControlAction::ResumeUntilChecked: {
                auto resuming = resumeTorrentUntilChecked(request.task);
                co_await resuming;
                break;
            }
            }
        }
    }
    virtual QCoro::Task<bool> forceRecheck(TorrentTaskID task) = 0;
    virtual QCoro::Task<bool> retryConnection(TorrentTaskID task) = 0;
    virtual QCoro::Task<bool> clearStorageErrorAfterVolumeReconnect(TorrentTaskID task) = 0;
    virtual bool clearRecoverableStorageError(const TorrentTaskID& task) = 0;
    // Callers clamp limits below 1 to 0 (unlimited).
    virtual void setGlobalDownloadRateLimit(qint64 bytesPerSecond) = 0;
    virtual void setGlobalUploadRateLimit(qint64 bytesPerSecond) = 0;
    virtual bool setTorrentDownloadRateLimit(const TorrentTaskID& task, qint64 bytesPerSecond) = 0;
    virtual bool setTorrentUploadRateLimit(const TorrentTaskID& task, qint64 bytesPerSecond) = 0;

    // --- status ------------------------------------------------------------------
    virtual QCoro::Task<QList<TorrentEngineStatus>> statuses() = 0; // without file details
    // The same list with its revision, for a caller that polls: a client that
    // knows which torrents changed asks the engine for those only.
    virtual QCoro::Task<TorrentEngineStatusSnapshot> statusSnapshot()
    {
        auto call = statuses();
        TorrentEngineStatusSnapshot snapshot;
        snapshot.statuses = co_await call;
        co_return snapshot;
    }
    virtual QCoro::Task<std::optional<TorrentEngineStatus>> status(TorrentTaskID task) = 0;
    virtual QCoro::Task<QStringList> downloadFilePaths(TorrentTaskID task) = 0;

    // --- requests answered by the engine later (time-outs: 120 s, 120 s, 30 s, 5 s)
    virtual QCoro::Task<bool> resetSavePathForRecheck(
        TorrentTaskID task, QString savePath, CancellationToken cancellation = {})
        = 0;
    virtual QCoro::Task<TorrentStorageMoveResult> moveTorrentStorage(
        TorrentTaskID task, QString savePath, CancellationToken cancellation = {})
        = 0;
    // One priority per entry of the task's status `files`, in that order
    // (0 do not download, 4 normal); the engine's pad files keep theirs.
    virtual QCoro::Task<bool> setFilePriorities(
        TorrentTaskID task, QList<qint64> filePriorities, CancellationToken cancellation = {})
        = 0;
    virtual QCoro::Task<std::optional<QByteArray>> resumeData(TorrentTaskID task, CancellationToken cancellation = {})
        = 0;
    // resumeData of several tasks, every request started before any is
    // awaited; the answers in the order of `tasks`. An engine may answer them
    // together, at less cost per task.
    virtual QCoro::Task<QList<std::optional<QByteArray>>> resumeDataForTasks(
        QList<TorrentTaskID> tasks, CancellationToken cancellation = {})
    {
        std::vector<QCoro::Task<std::optional<QByteArray>>> requests;
        requests.reserve(size_t(tasks.size()));
        for (const TorrentTaskID& task : tasks)
            requests.push_back(resumeData(task, cancellation));
        QList<std::optional<QByteArray>> answers;
        answers.reserve(tasks.size());
        for (auto& request : requests)
            answers.append(co_await request);
        co_return answers;
    }

    // --- previews (need no session) --------------------------------------------------
    // Reads a `.torrent` file off the main thread. A token cancelled before the
    // call gives none without reading; one cancelled during the read discards it.
    virtual QCoro::Task<std::optional<TorrentFilePreview>> previewTorrentFile(
        QString torrentFilePath, CancellationToken cancellation = {})
        = 0;
    // Ask the torrent's swarm in a temporary session of their own for up to
    // `timeoutSeconds`. Not cancellable: the answer comes by the time-out at
    // the latest. None when the file cannot be read or, for a magnet link, when
    // no metadata arrived in time.
    virtual QCoro::Task<std::optional<TorrentSwarmDetails>> previewTorrentSwarm(
        QString torrentFilePath, double timeoutSeconds)
        = 0;
    virtual QCoro::Task<std::optional<TorrentPreviewDetails>> previewMagnetLink(
        QString magnetLink, double timeoutSeconds)
        = 0;

    // --- streaming -------------------------------------------------------------------
    virtual QCoro::Task<std::optional<TorrentStreamFileDescriptor>> streamFileDescriptor(
        TorrentTaskID task, QString relativePath)
        = 0;
    virtual QCoro::Task<bool> prioritizeStreamingRange(
        TorrentTaskID task, qint64 fileIndex, qint64 offset, qint64 length)
        = 0;
    virtual QCoro::Task<qint64> contiguousStreamingBytesAvailable(
        TorrentTaskID task, qint64 fileIndex, qint64 offset, qint64 length)
        = 0;
    virtual QCoro::Task<QList<TorrentStreamByteRange>> downloadedStreamingRanges(TorrentTaskID task, qint64 fileIndex)
        = 0;
    // Removes every piece deadline of the torrent and gives each piece the
    // highest priority of the files it holds, as the file priorities alone
    // would: pieces of deselected files go back to 0. Nothing for an unknown
    // torrent.
    virtual QCoro::Task<> clearStreamingPriorities(TorrentTaskID task) = 0;

    // Told on the main thread which torrents with streaming deadlines had
    // pieces pass their hash check: at most once per event-loop turn, with
    // every torrent reported since the last call. A waiting streaming read
    // asks again at once instead of at its next poll. Engines that cannot
    // tell never call it.
    using StreamingPiecesFinishedHandler = std::function<void(const QList<TorrentTaskID>& tasks)>;
    virtual TorrentEngineSubscription subscribeToStreamingPiecesFinished(StreamingPiecesFinishedHandler /*handler*/)
    {
        return {};
    }
};

} // namespace vx
