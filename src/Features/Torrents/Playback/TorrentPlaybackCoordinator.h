#pragma once

#include "Features/Torrents/Model/TorrentPlaybackStopReason.h"
#include "Features/Torrents/Model/TorrentTaskID.h"
#include "Features/Torrents/Playback/TorrentPlaybackByteRangeReader.h"
#include "Features/Torrents/Playback/TorrentPlaybackSession.h"
#include "Features/Torrents/Playback/TorrentPlaybackSessionProvider.h"
#include "Features/Torrents/Playback/TorrentPlaybackSource.h"
#include "Shared/Concurrency/Core/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUuid>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace vx {

class TorrentEngineClient;

// The error of a preparation that a newer preparation or a stop overtook.
class TorrentPlaybackPreparationStopped : public std::exception {
public:
    explicit TorrentPlaybackPreparationStopped(TorrentPlaybackStopReason reason)
        : reason_(reason)
    {
    }
    TorrentPlaybackStopReason reason() const { return reason_; }
    const char* what() const noexcept override { return "playback preparation stopped"; }
    friend bool operator==(const TorrentPlaybackPreparationStopped& a, const TorrentPlaybackPreparationStopped& b)
    {
        return a.reason_ == b.reason_;
    }

private:
    TorrentPlaybackStopReason reason_;
};

// Reads the duration of a transport stream through a verified source.
using TorrentPlaybackDurationProbe = std::function<QCoro::Task<std::optional<double>>(
    TorrentPlaybackVerifiedRangeSource&, qint64 fileSize, std::chrono::duration<double> timeout, CancellationToken)>;

struct TorrentPlaybackCoordinatorOptions {
    // Every session's reader.
    TorrentPlaybackReadConfiguration readConfiguration = {};
    TorrentPlaybackReaderTimings readerTimings = {};
    // Between two probe runs while a transport stream is prepared.
    std::chrono::milliseconds durationRetryDelay { 5000 };
    // Between the two attempts of a session's fallback duration probe.
    std::chrono::milliseconds fallbackDurationRetryDelay { 15000 };
    // One probe run.
    std::chrono::milliseconds durationProbeTimeout { 30000 };
    // One prefetch of Matroska index ranges.
    std::chrono::milliseconds prefetchTimeout { 8000 };
    // The transport-stream duration probe when empty.
    TorrentPlaybackDurationProbe durationProbe;
};

// Turns a request to play one file of a task into a prepared session and
// stops sessions and preparations for a reason. The whole application plays
// at most one file: preparing a file stops whatever plays now, of any task.
//
// One for the whole run, built by the application over the engine client.
// Main thread only; its coroutines interleave only at co_await, and a
// preparation re-checks after every wait that it is still the current one
// (its token is pending, no stop was recorded for it, its caller did not
// cancel), so an outdated preparation never installs a session.
class TorrentPlaybackCoordinator final : public QObject, public TorrentPlaybackSessionProvider {
    Q_OBJECT
public:
    using DurationProbe = TorrentPlaybackDurationProbe;
    using Options = TorrentPlaybackCoordinatorOptions;

    // `engine` must outlive the coordinator and its sessions.
    TorrentPlaybackCoordinator(TorrentEngineClient& engine, std::shared_ptr<TorrentPlaybackSourceFactory> sources,
        Options options = {}, QObject* parent = nullptr);
    ~TorrentPlaybackCoordinator() override;

    // Prepares `relativePath` (the path inside the torrent) of the task and
    // makes the new session the active one. Throws TorrentPlaybackException
    // (UnsupportedFileType at once, StreamFileUnavailable), a
    // TorrentPlaybackPreparationStopped when a newer preparation or a stop
    // overtook it, TorrentPlaybackCancelled when `cancellation` was cancelled,
    // and the errors of the transport-stream duration probe other than a
    // time-out. A transport stream whose duration cannot be read in three runs,
    // or whose probe times out, is prepared without an initial duration.
    QCoro::Task<std::shared_ptr<TorrentPlaybackSession>> prepare(
        TorrentTaskID taskID, QString relativePath, CancellationToken cancellation = {}) override;

    // Stops the pending preparation and the active session of the task (none:
    // of any task); true when it stopped either.
    QCoro::Task<bool> stop(std::optional<TorrentTaskID> taskID, TorrentPlaybackStopReason reason) override;

    const std::shared_ptr<TorrentPlaybackSession>& activeSession() const { return activeSession_; }
    bool hasPendingPreparation() const { return pendingPreparation_.has_value(); }
    // Stop records of preparations that have not ended yet.
    qsizetype stoppedPreparationCount() const { return stoppedPreparationReasons_.size(); }

private:
    struct PendingPreparation {
        QUuid token;
        TorrentTaskID taskID;
    };

    void ensurePreparationIsCurrent(const QUuid& token, const CancellationToken& cancellation) const;
    void recordStop(const QUuid& token, TorrentPlaybackStopReason reason);
    void finishPreparation(const QUuid& token);
    QCoro::Task<bool> stopActiveSession(std::optional<TorrentTaskID> taskID, TorrentPlaybackStopReason reason);
    // The duration of a transport stream, retried; `cancellation` is the
    // caller's token, `waits` the preparation's own.
    QCoro::Task<std::optional<double>> waitForValidDuration(
        TorrentPlaybackDurationLoader loader, QUuid token, CancellationToken cancellation, CancellationToken waits);

    TorrentEngineClient& engine_;
    std::shared_ptr<TorrentPlaybackSourceFactory> sources_;
    Options options_;
    std::shared_ptr<TorrentPlaybackSession> activeSession_;
    std::optional<PendingPreparation> pendingPreparation_;
    QHash<QUuid, TorrentPlaybackStopReason> stoppedPreparationReasons_;
    // Each running preparation's own cancellation: a stop or a newer
    // preparation ends its waits at once.
    QHash<QUuid, CancellationSource> preparationCancellations_;
};

} // namespace vx
