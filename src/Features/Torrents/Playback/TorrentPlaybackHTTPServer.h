#pragma once

#include "Features/Torrents/Model/TorrentStreamValues.h"
#include "Features/Torrents/Playback/TorrentPlaybackFailure.h"
#include "Features/Torrents/Playback/TorrentPlaybackHTTPByteRange.h"
#include "Features/Torrents/Playback/TorrentPlaybackSource.h"
#include "Shared/Concurrency/Core/Cancellation.h"
#include "Shared/Concurrency/SharedTask.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace vx {

class TorrentPlaybackByteRangeReader;

// start() cannot serve: an empty file or no usable port.
class TorrentPlaybackHTTPServerUnavailable : public std::exception {
public:
    const char* what() const noexcept override { return "unavailable"; }
};

// Bounds on what a client may hold of the server; the defaults are the
// application's, tests shorten the wait.
struct TorrentPlaybackHTTPServerLimits {
    // A longer request head gets 431.
    qsizetype maximumHeadLength = 8192;
    // A head not complete by then: the connection closes without a response.
    std::chrono::milliseconds headTimeout { 10000 };
    // A connection beyond this many open ones is closed at once.
    qsizetype maximumConnections = 16;
};

// The libVLC path of one playback session: an HTTP/1.1 server on 127.0.0.1
// (a port the system picks) that serves one file under one unguessable path.
// Each connection answers one GET or HEAD and closes ("Connection: close");
// a GET body streams chunk by chunk from the session's reader, so only
// verified bytes leave, and the next chunk is read only once the previous one
// left the socket's buffer. Requests must name the server itself in Host
// (127.0.0.1:<port> or localhost:<port>), so a web page that reaches the port
// through a rebound name gets 421.
//
// The player window starts a new range generation for each seek and reads the
// activity of that generation while it waits for the seek to land; a body of
// an older generation that ends late does not count. The server keeps the
// first failure of its current generation (a reader time-out, a file error)
// and tells the installed handler once.
//
// Lives on the main thread with its reader; every method is called there. No
// locks: the socket callbacks and the response coroutines run there too.
class TorrentPlaybackHTTPServer final : public QObject, public TorrentPlaybackRangeServer {
    Q_OBJECT
public:
    struct RangeGeneration {
        quint64 rawValue = 0;
        friend bool operator==(const RangeGeneration&, const RangeGeneration&) = default;
    };

    struct RangeActivitySnapshot {
        enum class Activity {
            Idle,
            Active,
            Completed,
            Cancelled,
            Stale,
        };

        RangeGeneration generation;
        // GET bodies registered in the generation (HEAD is not counted).
        quint64 requestCount = 0;
        // Sequences (from 1) of the bodies still streaming.
        std::set<quint64> activeSequences;
        std::optional<std::chrono::steady_clock::time_point> latestCompletedAt;
        std::optional<std::chrono::steady_clock::time_point> latestCancelledAt;
        bool isCurrent = false;

        // Stale, else active, else completed, else cancelled, else idle: a
        // completed end outranks a cancelled one whatever their times.
        Activity activity() const;
        friend bool operator==(const RangeActivitySnapshot&, const RangeActivitySnapshot&) = default;
    };

    using FailureHandler = std::function<void(TorrentPlaybackFailureReason)>;

    // Fixes the media path; starts nothing. The reader is shared with the session.
    TorrentPlaybackHTTPServer(std::shared_ptr<TorrentPlaybackByteRangeReader> reader,
        TorrentStreamFileDescriptor descriptor, TorrentPlaybackHTTPServerLimits limits = {}, QObject* parent = nullptr);
    ~TorrentPlaybackHTTPServer() override;

    // "/media-<32 lower-case hex digits>.<extension>", the extension lower-cased
    // and reduced to letters and digits ("bin" when nothing is left).
    const QString& mediaPath() const { return mediaPath_; }

    // Listens and gives the media URL, http://127.0.0.1:<port><mediaPath>; a
    // later call gives the same URL. Throws TorrentPlaybackHTTPServerUnavailable
    // for an empty file or a listener that cannot open. After stop() a start
    // opens a new port under the same path.
    QCoro::Task<QUrl> start() override;
    // Closes the listener and every connection, ends the reader's requests and
    // returns when every response has ended. Any number of times, also before start().
    QCoro::Task<> stop() override;

    // Drops every open connection and response and gives the new generation;
    // nothing is recorded for what was dropped.
    RangeGeneration beginNewRangeGeneration();
    RangeActivitySnapshot rangeActivitySnapshot(RangeGeneration generation) const;

    // The first failure kept; survives stop() and new generations.
    std::optional<TorrentPlaybackFailureReason> failureReason() const { return failureReason_; }
    // Installs (or, with none, removes) the handler; when a failure is already
    // kept it is called with it at once. A handler is called at most once.
    void setFailureHandler(FailureHandler handler);

private:
    struct Connection;
    struct ActiveRangeRequest {
        RangeGeneration generation;
        quint64 sequence = 0;
        qint64 remainingBodyBytes = 0;
    };
    struct ResponseTask {
        SharedTask<void> task;
        CancellationSource cancellation;
    };
    struct Response;
    enum class RangeEnd { Completed, Cancelled };

    void acceptConnections();
    void receiveHead(QUuid id);
    void handleRequest(QUuid id, const QByteArray& head);
    void sendEmptyResponseAndClose(QUuid id, const QByteArray& text);
    bool isAllowedHost(const QString& host) const;
    std::optional<quint64> registerRangeRequest(QUuid id, RangeGeneration generation, qint64 length);
    void dropConnection(QUuid id);
    void closeConnection(QUuid id);
    void forgetConnection(QUuid id);
    void recordEnd(RangeGeneration generation, RangeEnd end, std::chrono::steady_clock::time_point at);
    void recordFailure(TorrentPlaybackFailureReason reason, std::optional<RangeGeneration> generation);
    void noteBytesProcessed(QUuid id, RangeGeneration generation, quint64 sequence, qint64 length);
    void finishResponse(QUuid id, RangeGeneration generation, quint64 sequence, bool endedEarly);
    void stopLater();
    static QCoro::Task<> streamResponse(
        QPointer<TorrentPlaybackHTTPServer> server, Response response, CancellationToken cancellation);

    std::shared_ptr<TorrentPlaybackByteRangeReader> reader_;
    TorrentStreamFileDescriptor descriptor_;
    TorrentPlaybackHTTPServerLimits limits_;
    QString mediaPath_;
    QPointer<QTcpServer> listener_;
    QHash<QUuid, std::shared_ptr<Connection>> connections_;
    QHash<QUuid, ResponseTask> responseTasks_;
    QHash<QUuid, ActiveRangeRequest> activeRangeRequests_;
    std::optional<QUrl> mediaURL_;
    std::optional<TorrentPlaybackFailureReason> failureReason_;
    // Whether the file may reach a demuxer, once known.
    std::optional<bool> demuxerMayRead_;
    RangeGeneration currentRangeGeneration_;
    quint64 rangeRequestSequence_ = 0;
    std::optional<std::chrono::steady_clock::time_point> latestCompletedRangeRequestAt_;
    std::optional<std::chrono::steady_clock::time_point> latestCancelledRangeRequestAt_;
    FailureHandler failureHandler_;
};

} // namespace vx
