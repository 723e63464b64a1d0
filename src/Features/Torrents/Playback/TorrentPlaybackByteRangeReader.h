#pragma once

#include "Features/Torrents/Infrastructure/Ports/TorrentEngineClient.h"
#include "Features/Torrents/Model/TorrentStreamValues.h"
#include "Features/Torrents/Model/TorrentTaskID.h"
#include "Features/Torrents/Playback/TorrentPlaybackVerifiedRangeSource.h"
#include "Shared/Concurrency/Core/Cancellation.h"
#include "Shared/Concurrency/SharedTask.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace vx {

// The tuning of a byte-range reader. Playback uses the defaults.
struct TorrentPlaybackReadConfiguration {
    // Read-ahead of a request that does not give its own.
    qint64 readAheadLength = 8388608;
    // Largest chunk one read returns; also caps the length part of a priority range.
    qint64 maximumReadLength = 262144;
    // Pause between two availability checks while a read waits (a finished
    // piece reported by the engine ends the pause early).
    std::chrono::milliseconds pollingInterval { 100 };
    // How long a read waits for verified data when its caller gives no limit.
    std::chrono::milliseconds stallTimeout { 300000 };
    // Whether requests set the torrent's streaming piece priorities; a reader
    // of a file already complete leaves them to the playback that owns them.
    bool prioritizesRanges = true;
};

// The reader's fixed waits, apart so tests can shorten them.
struct TorrentPlaybackReaderTimings {
    // A waiting read asks the engine again for its range this often.
    std::chrono::milliseconds priorityRepushInterval { 3000 };
    // After the last request ends with a deferred cleanup, the pieces keep
    // their streaming priorities this long before they are cleared.
    std::chrono::milliseconds deferredCleanupDelay { 400 };
};

// The one way playback reads a file of a torrent: every byte it hands out was
// downloaded and checked against its piece hash. For each open request it
// asks the engine to fetch the pieces under the player's position and a
// read-ahead window after it, with deadlines, and it renews that wish while a
// read waits. When the last request ends, the pieces go back to their normal
// priority, at once or after a short grace period in which a player's next
// request (a seek, a reconnect) takes over.
//
// One reader per playback session, for one file of one task. Lives on the main
// thread: its coroutines run there and interleave only at co_await, so each
// step re-checks after a wait that its request is still open. Requests from
// several clients may be open at once. Priority changes reach the engine in
// the order they were issued. Files are read on the global thread pool, each
// read opening, reading and closing the file.
//
// Failures are thrown: TorrentPlaybackException (InvalidByteRange,
// PrioritizationFailed, TimedOutWaitingForData, FileMissing,
// LocalFileUnavailable), std::system_error for other file errors, and
// TorrentPlaybackCancelled when the caller's token is cancelled, the request
// was ended, or the reader is destroyed while the operation waits. Destroying
// the reader does not touch the engine: owners call endAllRequests() first.
class TorrentPlaybackByteRangeReader : public QObject, public TorrentPlaybackVerifiedRangeSource {
    Q_OBJECT
public:
    // The largest range readVerifiedRange() reads in one call.
    static constexpr qint64 maximumVerifiedRangeLength = 2097152;

    // `engine` must outlive the reader and every operation still running.
    TorrentPlaybackByteRangeReader(TorrentStreamFileDescriptor descriptor, TorrentEngineClient& engine,
        TorrentTaskID taskID, TorrentPlaybackReadConfiguration configuration = {},
        TorrentPlaybackReaderTimings timings = {}, QObject* parent = nullptr);
    ~TorrentPlaybackByteRangeReader() override;

    const TorrentStreamFileDescriptor& descriptor() const { return descriptor_; }
    const TorrentTaskID& taskID() const { return taskID_; }
    const TorrentPlaybackReadConfiguration& configuration() const { return configuration_; }

    // Opens a request for `length` bytes at `offset` and prioritises them with
    // the read-ahead after them (none: the configuration's; negative: 0).
    // Calls off a pending deferred cleanup. Throws InvalidByteRange for an
    // offset outside the file or a length <= 0, PrioritizationFailed when the
    // engine refuses the range; a caller cancelled by then gets no request.
    QCoro::Task<QUuid> beginRequest(qint64 offset, qint64 length, std::optional<qint64> readAheadLength = std::nullopt,
        CancellationToken cancellation = {});

    // 1 to maximumReadLength verified bytes starting exactly at `offset`, from
    // the file on disk; possibly fewer than asked. Moves the request's
    // priority range to `offset` and waits for verified data up to the stall
    // time-out (none: the configuration's; negative: 0), then throws
    // TimedOutWaitingForData with one warning; the request stays open. A file
    // still shorter on disk than the verified bytes is waited for like missing
    // data. An unknown or ended request, an offset outside the file or a
    // length <= 0 ends it as cancelled.
    QCoro::Task<QByteArray> read(QUuid requestID, qint64 offset, qint64 length,
        std::optional<std::chrono::milliseconds> stallTimeout = std::nullopt, CancellationToken cancellation = {});

    // Closes a request (nothing for an unknown one). Without other open
    // requests the torrent's streaming priorities are cleared, at once or,
    // with `deferPriorityCleanup`, after the grace period unless a new request
    // comes first. Finishes when the engine has applied the change.
    QCoro::Task<> endRequest(QUuid requestID, bool deferPriorityCleanup);

    // Closes every request and clears the torrent's streaming priorities.
    // Reads still waiting end as cancelled.
    QCoro::Task<> endAllRequests();

    // Pulls the given ranges in through the engine, chunk by chunk, dropping
    // the bytes. True when every range was read in full within `timeout`;
    // false for an invalid range, a spent budget, cancellation or any
    // failure. Never throws.
    QCoro::Task<bool> prefetch(
        QList<TorrentStreamByteRange> ranges, std::chrono::milliseconds timeout, CancellationToken cancellation = {});

    // Exactly end - start verified bytes (at most maximumVerifiedRangeLength),
    // or TimedOutWaitingForData once `deadline` passes.
    QCoro::Task<QByteArray> readVerifiedRange(TorrentStreamByteRange range,
        std::chrono::steady_clock::time_point deadline, CancellationToken cancellation) override;

    // Reads `length` bytes at `offset` of a file on a pool thread. Throws
    // FileMissing when nothing is at the path, LocalFileUnavailable when it
    // cannot be opened for reading, UnexpectedEndOfFile when fewer bytes are
    // there, and the system's error for a failed seek or read.
    static QCoro::Task<QByteArray> readLocalFile(QString path, qint64 offset, qint64 length);

    // What the reader holds, for tests.
    qsizetype activeRequestCount() const { return activeRequests_.size(); }
    bool hasPendingCleanup() const { return pendingCleanupToken_.has_value(); }

private:
    struct PriorityRange {
        qint64 offset = 0;
        qint64 length = 0;
    };
    struct ActiveRequest {
        PriorityRange priorityRange;
        qint64 readAheadLength = 0;
    };
    struct PendingPriorityOperation {
        QUuid id;
        SharedTask<bool> task;
    };
    // A wait of a read that a finished piece or endAllRequests() cuts short.
    struct Wake;

    std::optional<PriorityRange> priorityRange(qint64 offset, qint64 length, qint64 readAheadLength) const;
    QList<PriorityRange> mergedPriorityRanges() const;
    QCoro::Task<bool> pushPriorityRange(PriorityRange range);
    QCoro::Task<> replacePriorityRanges(QList<PriorityRange> ranges);
    QCoro::Task<> runDeferredPriorityCleanup(QUuid token);
    // The grace-period timer: holds the reader weakly.
    static QCoro::Task<> runDeferredCleanupLater(QPointer<TorrentPlaybackByteRangeReader> reader, QUuid token,
        CancellationToken cancellation, std::chrono::milliseconds delay);
    void cancelDeferredCleanup();
    void wakeWaitingReads();
    // beginRequest with its read-ahead settled; a caller cancelled while the
    // push ran leaves no request behind.
    QCoro::Task<QUuid> openRequest(
        qint64 offset, qint64 length, qint64 readAheadLength, CancellationToken cancellation);

    TorrentStreamFileDescriptor descriptor_;
    TorrentEngineClient& engine_;
    TorrentTaskID taskID_;
    TorrentPlaybackReadConfiguration configuration_;
    TorrentPlaybackReaderTimings timings_;

    QHash<QUuid, ActiveRequest> activeRequests_;
    std::optional<PendingPriorityOperation> pendingPriorityOperation_;
    std::optional<QUuid> pendingCleanupToken_;
    std::optional<CancellationSource> cleanupTask_;
    std::vector<std::weak_ptr<Wake>> wakes_;
    quint64 wakeGeneration_ = 0;
    TorrentEngineSubscription piecesFinished_;
};

} // namespace vx
