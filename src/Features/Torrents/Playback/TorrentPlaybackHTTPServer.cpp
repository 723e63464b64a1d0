/*
 * Serves one file over HTTP on a loopback port, one response per connection. Incoming bytes are
 * collected into a request head, the head is checked, and a coroutine then alternates between
 * reading a chunk and waiting for the socket to take it. Tables keyed by connection id hold the
 * connections, active ranges and response tasks; a generation number marks work that a reset has
 * made obsolete. Coroutines hold the server weakly and test it again after a wait before using it.
 * start() has to run before anything can connect, and stop() empties the tables before it waits.
 */
#include "Features/Torrents/Playback/TorrentPlaybackHTTPServer.h"

#include "Features/Torrents/Playback/TorrentPlaybackByteRangeReader.h"
#include "Features/Torrents/Playback/TorrentPlaybackNestingGate.h"
#include "Shared/Concurrency/Resumption.h"
#include "Shared/Networking/ConstantTimeEquals.h"
#include "Shared/Networking/HTTPRequestHead.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <coroutine>
#include <vector>

namespace vx {

namespace {

    // Bounds a single read, not the head: receiveHead() loops while bytes are left and applies the
    // head limit to the total.
    constexpr qint64 headReceiveLength = 16384;

    // Any error of a send other than a cancellation: the player went away.
    class ClientDisconnected : public std::exception {
    public:
        const char* what() const noexcept override { return "client disconnected"; }
    };

    // The file name contributes only its extension, in lower case and reduced to letters and
    // digits: "Show/Part 1.MKV" gives a path ending in ".mkv", a name without a dot or with
    // nothing after it one ending in ".bin".
    QString makeMediaPath(const QString& relativePath)
    {
        const QString name = QFileInfo(relativePath).fileName();
        const qsizetype dot = name.lastIndexOf(u'.');
        QString extension;
        if (dot >= 0) {
            for (QChar character : name.mid(dot + 1).toLower()) {
                if (character.isLetterOrNumber())
                    extension += character;
            }
        }
        if (extension.isEmpty())
            extension = QStringLiteral("bin");
        // 128 bits from the system's generator: a page that reached the port
        // cannot guess the path.
        QString token;
        // Each word is padded to eight hex digits, so the token has 32 characters even when a word
        // starts with zeros.
        for (int word = 0; word < 4; ++word)
            token += QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
        return QStringLiteral("/media-") + token + u'.' + extension;
    }

    QByteArray emptyResponse(const char* status)
    {
        return QByteArray("HTTP/1.1 ") + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }

    QByteArray unsatisfiableResponse(qint64 fileSize)
    {
        return "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */" + QByteArray::number(fileSize)
            + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }

    QByteArray responseHead(const TorrentPlaybackHTTPRangeResolution& resolution, qint64 fileSize)
    {
        QByteArray text = resolution.isPartial ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
        text += "Accept-Ranges: bytes\r\nContent-Length: " + QByteArray::number(resolution.range.length())
            + "\r\nContent-Type: application/octet-stream\r\nCache-Control: no-store\r\nConnection: close\r\n";
        // Content-Range names the last byte inclusively, hence the minus one: [200, 1000) of 1000
        // bytes becomes "bytes 200-999/1000" with a Content-Length of 800.
        if (resolution.isPartial) {
            text += "Content-Range: bytes " + QByteArray::number(resolution.range.start) + '-'
                + QByteArray::number(resolution.range.endExclusive - 1) + '/' + QByteArray::number(fileSize) + "\r\n";
        }
        return text + "\r\n";
    }

    // Waits until the socket's write buffer is empty, that is until the
    // network stack took every byte written so far. Gives Done, Disconnected
    // (an error, a close, the socket gone) or Cancelled.
    class SocketDrain {
    public:
        enum class Outcome { Done, Disconnected, Cancelled };

        SocketDrain(QPointer<QTcpSocket> socket, CancellationToken cancellation)
            : socket_(std::move(socket))
            , cancellation_(std::move(cancellation))
            , outcome_(std::make_shared<Outcome>(Outcome::Done))
        {
        }

        // Settles the wait without suspending where it can. Cancellation is tested first and so
        // wins over a closed socket; an empty buffer leaves the outcome at its initial Done.
        bool await_ready()
        {
            if (cancellation_.isCancelled())
                *outcome_ = Outcome::Cancelled;
            else if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState)
                *outcome_ = Outcome::Disconnected;
            else if (socket_->bytesToWrite() > 0)
                return false;
            return true;
        }
        // The wait can end by progress, an error, a close, the socket's destruction or a
        // cancellation. Each goes through settle, so the outcome is written as part of completing
        // the resumption.
        void await_suspend(std::coroutine_handle<> handle)
        {
            auto resumption = detail::Resumption::create(handle);
            auto settle
                = [resumption, outcome = outcome_](Outcome value) { resumption->complete([&] { *outcome = value; }); };
            QObject* context = resumption->context();
            QTcpSocket* socket = socket_.data();
            // The signal also reports partial progress, so only an empty buffer counts: with 64
            // KiB queued and 16 KiB taken, the wait goes on.
            QObject::connect(socket, &QTcpSocket::bytesWritten, context, [settle, socket] {
                if (socket->bytesToWrite() == 0)
                    settle(Outcome::Done);
            });
            QObject::connect(socket, &QTcpSocket::errorOccurred, context, [settle] { settle(Outcome::Disconnected); });
            QObject::connect(socket, &QTcpSocket::disconnected, context, [settle] { settle(Outcome::Disconnected); });
            QObject::connect(socket, &QObject::destroyed, context, [settle] { settle(Outcome::Disconnected); });
            registration_ = cancellation_.onCancel([settle] { settle(Outcome::Cancelled); });
        }
        Outcome await_resume() { return *outcome_; }

    private:
        QPointer<QTcpSocket> socket_;
        CancellationToken cancellation_;
        // Shared with the handlers, so a signal that arrives after the awaiter is gone still has
        // valid memory to refer to.
        std::shared_ptr<Outcome> outcome_;
        CancellationRegistration registration_;
    };

    // Hands `bytes` to the socket; the caller then awaits a SocketDrain.
    void write(const QPointer<QTcpSocket>& socket, const QByteArray& bytes, const CancellationToken& cancellation)
    {
        if (cancellation.isCancelled())
            throw TorrentPlaybackCancelled();
        // A short write counts as a lost client, because the response could not go on with a gap
        // in it.
        if (!socket || socket->state() != QAbstractSocket::ConnectedState || socket->write(bytes) != bytes.size())
            throw ClientDisconnected();
    }

    // Maps the outcome to the same exceptions write() throws, so both halves of a send end in the
    // same catch blocks of streamResponse().
    void requireDrained(SocketDrain::Outcome outcome)
    {
        if (outcome == SocketDrain::Outcome::Cancelled)
            throw TorrentPlaybackCancelled();
        if (outcome == SocketDrain::Outcome::Disconnected)
            throw ClientDisconnected();
    }

    // Clears our handlers and closes the socket at once.
    void cancelSocket(QTcpSocket* socket, QObject* handlers)
    {
        if (!socket)
            return;
        // Disconnected first, because abort() can emit disconnected() at once and would lead back
        // into dropConnection().
        QObject::disconnect(socket, nullptr, handlers, nullptr);
        socket->abort();
        // Deferred, as this can run inside a handler of one of the socket's own signals.
        socket->deleteLater();
    }

} // namespace

// Held by shared pointer: a method that took a local copy can go on using it after the entry has
// left the table.
struct TorrentPlaybackHTTPServer::Connection {
    // Weak, because the socket is a child of the QTcpServer and is destroyed with it.
    QPointer<QTcpSocket> socket;
    // The generation at accept time; after a reset the connection can no longer register a range.
    RangeGeneration generation;
    QByteArray buffer;
    // A child of the socket and deleted with it, so use it only while the socket lives.
    QTimer* headTimer = nullptr;
    bool headReceived = false;
};

// What the response coroutine of one GET knows.
struct TorrentPlaybackHTTPServer::Response {
    QUuid connectionID;
    QPointer<QTcpSocket> socket;
    // The response's own share, so the reader request can still be ended after the server is gone.
    std::shared_ptr<TorrentPlaybackByteRangeReader> reader;
    QByteArray head;
    TorrentPlaybackHTTPByteRange range;
    // Generation and sequence together identify one registration; later steps compare both before
    // they touch an entry.
    RangeGeneration generation;
    quint64 sequence = 0;
};

// The order is one of precedence, not of time: an active range hides finished ones, and a
// completed range hides a cancelled one even if the cancellation came later.
TorrentPlaybackHTTPServer::RangeActivitySnapshot::Activity
TorrentPlaybackHTTPServer::RangeActivitySnapshot::activity() const
{
    if (!isCurrent)
        return Activity::Stale;
    if (!activeSequences.empty())
        return Activity::Active;
    if (latestCompletedAt)
        return Activity::Completed;
    if (latestCancelledAt)
        return Activity::Cancelled;
    return Activity::Idle;
}

// mediaPath_ is made from the member descriptor_, as the parameter has been moved from by then.
// The class must therefore declare descriptor_ before mediaPath_.
TorrentPlaybackHTTPServer::TorrentPlaybackHTTPServer(std::shared_ptr<TorrentPlaybackByteRangeReader> reader,
    TorrentStreamFileDescriptor descriptor, TorrentPlaybackHTTPServerLimits limits, QObject* parent)
    : QObject(parent)
    , reader_(std::move(reader))
    , descriptor_(std::move(descriptor))
    , limits_(limits)
    , mediaPath_(makeMediaPath(descriptor_.relativePath))
{
}

TorrentPlaybackHTTPServer::~TorrentPlaybackHTTPServer()
{
    // The coroutines hold the server weakly; cancelled, they end on their own.
    for (ResponseTask& response : responseTasks_)
        response.cancellation.cancel();
    for (const auto& connection : std::as_const(connections_))
        cancelSocket(connection->socket, this);
}

// Nothing in here suspends, so the listener and the URL are set together before the caller
// continues.
QCoro::Task<QUrl> TorrentPlaybackHTTPServer::start()
{
    // A copy: QCoro's return_value moves from any lvalue it is given.
    if (mediaURL_)
        co_return QUrl(*mediaURL_);
    if (descriptor_.size < 1)
        throw TorrentPlaybackHTTPServerUnavailable();
    if (listener_)
        throw TorrentPlaybackHTTPServerUnavailable();

    auto* listener = new QTcpServer(this);
    // Accepted connections are handed over at once; the limit is ours.
    listener->setMaxPendingConnections(1 << 16);
    // Port 0 lets the system pick a free port; the URL and isAllowedHost() then use the port it
    // gave.
    if (!listener->listen(QHostAddress::LocalHost, 0) || listener->serverPort() == 0) {
        delete listener;
        throw TorrentPlaybackHTTPServerUnavailable();
    }
    listener_ = listener;
    connect(listener, &QTcpServer::newConnection, this, &TorrentPlaybackHTTPServer::acceptConnections);
    connect(listener, &QTcpServer::acceptError, this, [this] {
        // Recorded before the stop, which clears the failure handler. Without a generation the
        // failure counts no matter how many resets came before.
        recordFailure(TorrentPlaybackFailureReason::Unavailable, std::nullopt);
        stopLater();
    });

    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(listener->serverPort());
    url.setPath(mediaPath_);
    mediaURL_ = url;
    co_return url;
}

QCoro::Task<> TorrentPlaybackHTTPServer::stop()
{
    QPointer<QTcpServer> listener = std::exchange(listener_, nullptr);
    mediaURL_.reset();
    // The tables are emptied before anything is cancelled, so a response that ends meanwhile finds
    // no entry of its own and records nothing.
    const auto connections = std::exchange(connections_, {});
    const auto responses = std::exchange(responseTasks_, {});
    activeRangeRequests_.clear();
    latestCompletedRangeRequestAt_.reset();
    latestCancelledRangeRequestAt_.reset();
    failureHandler_ = nullptr;

    if (listener) {
        disconnect(listener, nullptr, this, nullptr);
        listener->close();
        listener->deleteLater();
    }
    for (ResponseTask response : responses)
        response.cancellation.cancel();
    for (const auto& connection : connections)
        cancelSocket(connection->socket, this);

    // The server may be destroyed during the waits below, so they use only locals; nothing from
    // here on may touch a member.
    const std::shared_ptr<TorrentPlaybackByteRangeReader> reader = reader_;
    co_await reader->endAllRequests();
    // Waiting for these tasks means stop() returns only after each of them has run its own
    // cleanup, including the end of its reader request.
    for (const ResponseTask& response : responses)
        co_await response.task;
}

// The server is passed as a parameter because parameters are copied into the coroutine's frame; a
// capture would die with the temporary lambda at the first suspension.
void TorrentPlaybackHTTPServer::stopLater()
{
    // Runs to its end on its own; the server may be gone by then.
    [](QPointer<TorrentPlaybackHTTPServer> server) -> QCoro::Task<> {
        if (server)
            co_await server->stop();
    }(this);
}

// Makes all earlier work obsolete while the listener and the URL stay in use. The number is raised
// first, so ends and failures that old responses still report are ignored.
TorrentPlaybackHTTPServer::RangeGeneration TorrentPlaybackHTTPServer::beginNewRangeGeneration()
{
    ++currentRangeGeneration_.rawValue;
    const auto connections = std::exchange(connections_, {});
    const auto responses = std::exchange(responseTasks_, {});
    // Sequences start again at 1, so a sequence alone does not identify a request across
    // generations.
    rangeRequestSequence_ = 0;
    activeRangeRequests_.clear();
    latestCompletedRangeRequestAt_.reset();
    latestCancelledRangeRequestAt_.reset();

    for (ResponseTask response : responses)
        response.cancellation.cancel();
    for (const auto& connection : connections)
        cancelSocket(connection->socket, this);
    return currentRangeGeneration_;
}

TorrentPlaybackHTTPServer::RangeActivitySnapshot TorrentPlaybackHTTPServer::rangeActivitySnapshot(
    RangeGeneration generation) const
{
    RangeActivitySnapshot snapshot;
    snapshot.generation = generation;
    // For any other generation only the number is filled in, and isCurrent is not set.
    if (generation != currentRangeGeneration_)
        return snapshot;
    // Each registration raises the sequence by one, so the last sequence is also the count for
    // this generation.
    snapshot.requestCount = rangeRequestSequence_;
    for (const ActiveRangeRequest& request : activeRangeRequests_)
        snapshot.activeSequences.insert(request.sequence);
    snapshot.latestCompletedAt = latestCompletedRangeRequestAt_;
    snapshot.latestCancelledAt = latestCancelledRangeRequestAt_;
    snapshot.isCurrent = true;
    return snapshot;
}

// A handler is called for one failure at most. If a failure was recorded earlier, even before a
// stop(), the handler gets it right here and is not kept.
void TorrentPlaybackHTTPServer::setFailureHandler(FailureHandler handler)
{
    if (failureReason_) {
        failureHandler_ = nullptr;
        if (handler)
            handler(*failureReason_);
        return;
    }
    failureHandler_ = std::move(handler);
}

void TorrentPlaybackHTTPServer::acceptConnections()
{
    // listener_ is tested on each turn, as it becomes null once stop() runs.
    while (listener_ && listener_->hasPendingConnections()) {
        QTcpSocket* socket = listener_->nextPendingConnection();
        if (!socket)
            return;
        // Beyond the limit the socket is closed without a response and gets no table entry, which
        // keeps connections_ within maximumConnections.
        if (connections_.size() >= limits_.maximumConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        const QUuid id = QUuid::createUuid();
        auto connection = std::make_shared<Connection>();
        connection->socket = socket;
        connection->generation = currentRangeGeneration_;
        connection->headTimer = new QTimer(socket);
        connection->headTimer->setSingleShot(true);
        // Entered before the handlers are connected and the head is read, since both find the
        // connection through its id.
        connections_.insert(id, connection);

        // The handlers capture the id, not the connection: one that fires after the entry was
        // removed finds nothing and does nothing.
        connect(connection->headTimer, &QTimer::timeout, this, [this, id] { dropConnection(id); });
        connect(socket, &QTcpSocket::readyRead, this, [this, id] { receiveHead(id); });
        // The client's end of stream or an error while we wait for the head,
        // stream a body or watch for the close.
        connect(socket, &QTcpSocket::readChannelFinished, this, [this, id] { dropConnection(id); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, id] { dropConnection(id); });
        connect(socket, &QTcpSocket::disconnected, this, [this, id] { dropConnection(id); });
        connection->headTimer->start(limits_.headTimeout);
        // Bytes that arrived before readyRead was connected may raise no further signal, so they
        // are picked up here.
        if (socket->bytesAvailable() > 0)
            receiveHead(id);
    }
}

void TorrentPlaybackHTTPServer::receiveHead(QUuid id)
{
    const auto found = connections_.constFind(id);
    if (found == connections_.cend() || !(*found)->socket)
        return;
    // A local share, because answering the request can remove the table entry while this method
    // still runs.
    const std::shared_ptr<Connection> connection = *found;
    QTcpSocket* socket = connection->socket;
    if (connection->headReceived) {
        // Watching for the close: a second request is never answered.
        socket->skip(socket->bytesAvailable());
        return;
    }
    while (socket->bytesAvailable() > 0) {
        connection->buffer += socket->read(headReceiveLength);
        // The limit applies to the whole buffer and is tested before the terminator is looked for,
        // so an oversized head gets 431 even when it arrived complete.
        if (connection->buffer.size() > limits_.maximumHeadLength) {
            connection->headReceived = true;
            connection->headTimer->stop();
            socket->skip(socket->bytesAvailable());
            sendEmptyResponseAndClose(id, emptyResponse("431 Request Header Fields Too Large"));
            return;
        }
        // The whole buffer is searched, because the four bytes can be split between two reads.
        const qsizetype terminator = connection->buffer.indexOf("\r\n\r\n");
        if (terminator >= 0) {
            connection->headReceived = true;
            // From here on the head timer must not fire, or it would drop the connection in the
            // middle of the response.
            connection->headTimer->stop();
            const QByteArray head = connection->buffer.left(terminator + 4);
            connection->buffer.clear();
            socket->skip(socket->bytesAvailable());
            handleRequest(id, head);
            return;
        }
    }
}

// The port is required and letter case is ignored: on port 40000 "LocalHost:40000" matches,
// "localhost" alone does not. After a stop nothing matches.
bool TorrentPlaybackHTTPServer::isAllowedHost(const QString& host) const
{
    if (!listener_)
        return false;
    const QString port = QString::number(listener_->serverPort());
    const QString name = host.toLower();
    return name == QStringLiteral("127.0.0.1:") + port || name == QStringLiteral("localhost:") + port;
}

// The checks go from form to host to path to range. The file size, which a 416 reveals, is thus
// told only to a client that knew the path.
void TorrentPlaybackHTTPServer::handleRequest(QUuid id, const QByteArray& headBytes)
{
    const std::optional<HTTPRequestHead> head = parseHTTPRequestHead(headBytes);
    if (!head) {
        sendEmptyResponseAndClose(id, emptyResponse("400 Bad Request"));
        return;
    }
    // Only a client that meant this server: no other name that resolves here,
    // and an absolute-form target must name it too.
    const auto host = head->headers.constFind(QStringLiteral("host"));
    if (host == head->headers.cend() || !isAllowedHost(*host)
        || (!head->absoluteAuthority.isEmpty() && !isAllowedHost(head->absoluteAuthority))) {
        sendEmptyResponseAndClose(id, emptyResponse("421 Misdirected Request"));
        return;
    }
    if (!constantTimeEquals(head->path.toUtf8(), mediaPath_.toUtf8())) {
        sendEmptyResponseAndClose(id, emptyResponse("404 Not Found"));
        return;
    }
    const auto rangeField = head->headers.constFind(QStringLiteral("range"));
    const TorrentPlaybackHTTPRangeResult resolved = resolveHTTPByteRange(
        rangeField == head->headers.cend() ? std::nullopt : std::optional<QString>(*rangeField), descriptor_.size);
    const auto* resolution = std::get_if<TorrentPlaybackHTTPRangeResolution>(&resolved);
    // Both range errors end here: a malformed field gets the same 416 as a start past the end.
    if (!resolution) {
        sendEmptyResponseAndClose(id, unsatisfiableResponse(descriptor_.size));
        return;
    }
    const QByteArray responseText = responseHead(*resolution, descriptor_.size);
    // HEAD gets the head a GET would get, including the length of the body left out, and registers
    // no range.
    if (head->method == HTTPRequestMethod::Head) {
        sendEmptyResponseAndClose(id, responseText);
        return;
    }

    const std::shared_ptr<Connection> connection = connections_.value(id);
    if (!connection)
        return;
    const RangeGeneration generation = connection->generation;
    const std::optional<quint64> sequence = registerRangeRequest(id, generation, resolution->range.length());
    if (!sequence) {
        dropConnection(id);
        return;
    }
    Response response { id, connection->socket, reader_, responseText, resolution->range, generation, *sequence };
    CancellationSource cancellation;
    // The coroutine runs up to its first suspension inside this call. It may already have
    // finished, or its connection or generation may be gone, so the task is stored only if all
    // three still hold.
    SharedTask<void> task(streamResponse(this, std::move(response), cancellation.token()), cancellation);
    if (!task.isFinished() && connections_.contains(id) && generation == currentRangeGeneration_) {
        responseTasks_.insert(id, ResponseTask { std::move(task), cancellation });
        return;
    }
    // A task that was not stored must leave no active range behind. If finishResponse() has
    // already removed the entry, there is nothing left to record.
    const auto active = activeRangeRequests_.constFind(id);
    if (active != activeRangeRequests_.cend() && active->generation == generation && active->sequence == *sequence) {
        activeRangeRequests_.erase(active);
        recordEnd(generation, RangeEnd::Cancelled, std::chrono::steady_clock::now());
    }
    cancellation.cancel();
}

// Writes a whole response without a body and closes the connection once the
// network stack has taken it (or the send failed).
void TorrentPlaybackHTTPServer::sendEmptyResponseAndClose(QUuid id, const QByteArray& text)
{
    const std::shared_ptr<Connection> connection = connections_.value(id);
    if (!connection || !connection->socket)
        return;
    QTcpSocket* socket = connection->socket;
    // With the buffer already empty no bytesWritten need follow, so the close cannot be left to
    // the handler below.
    if (socket->write(text) != text.size() || socket->bytesToWrite() == 0) {
        closeConnection(id);
        return;
    }
    // closeConnection() disconnects this handler from the socket, so it closes only once.
    connect(socket, &QTcpSocket::bytesWritten, this, [this, id, socket = QPointer(socket)] {
        if (socket && socket->bytesToWrite() == 0)
            closeConnection(id);
    });
}

std::optional<quint64> TorrentPlaybackHTTPServer::registerRangeRequest(
    QUuid id, RangeGeneration generation, qint64 length)
{
    const auto connection = connections_.constFind(id);
    // The connection must still be listed and both generations must match, so a sequence is spent
    // only on a request that counts.
    if (connection == connections_.cend() || (*connection)->generation != generation
        || generation != currentRangeGeneration_)
        return std::nullopt;
    const quint64 sequence = ++rangeRequestSequence_;
    activeRangeRequests_.insert(id, ActiveRangeRequest { generation, sequence, length });
    return sequence;
}

// Sends the head, then repeats read, write, drain and count until the range is done. The response
// is taken by value and the server weakly, so the coroutine can outlive the server and still clean
// up the reader.
QCoro::Task<> TorrentPlaybackHTTPServer::streamResponse(
    QPointer<TorrentPlaybackHTTPServer> server, Response response, CancellationToken cancellation)
{
    if (!server)
        co_return;
    // Set once the reader has accepted a request; the cleanup after the try block ends a request
    // only if there is one.
    std::optional<QUuid> readerRequest;
    bool endedEarly = false;
    try {
        // The head leaves before the file check below, so a refused file shows to the client as a
        // connection closed without a body, not as an error status.
        write(response.socket, response.head, cancellation);
        requireDrained(co_await SocketDrain(response.socket, cancellation));
        if (cancellation.isCancelled())
            throw TorrentPlaybackCancelled();
        // No byte of the body reaches the player before the file is known to
        // be one its demuxer can read without overflowing its stack; the
        // answer holds for the server's life.
        if (!server)
            throw TorrentPlaybackCancelled();
        // Empty until a check has ended, then reused by later responses. Responses that start
        // before the first answer each run the check themselves.
        if (!server->demuxerMayRead_) {
            const std::shared_ptr<TorrentPlaybackByteRangeReader> reader = response.reader;
            // One deadline covers the whole check, however many reads it takes.
            const auto deadline = std::chrono::steady_clock::now() + reader->configuration().stallTimeout;
            const bool mayRead = co_await demuxerMayRead(*reader, reader->descriptor().size, deadline, cancellation);
            if (!server || cancellation.isCancelled())
                throw TorrentPlaybackCancelled();
            server->demuxerMayRead_ = mayRead;
        }
        if (!*server->demuxerMayRead_)
            throw TorrentPlaybackException(TorrentPlaybackError::UnsupportedFileType);
        readerRequest = co_await response.reader->beginRequest(
            response.range.start, response.range.length(), std::nullopt, cancellation);
        qint64 position = response.range.start;
        while (position < response.range.endExclusive) {
            if (cancellation.isCancelled())
                throw TorrentPlaybackCancelled();
            // Asks for all that is left and moves on by what came. For [200, 1000) a first chunk
            // of 300 bytes moves the position to 500, and the next read asks for 500 bytes.
            const QByteArray chunk = co_await response.reader->read(
                *readerRequest, position, response.range.endExclusive - position, std::nullopt, cancellation);
            // An empty chunk would leave the position unchanged and the loop without an end.
            if (chunk.isEmpty())
                throw TorrentPlaybackException(TorrentPlaybackError::UnexpectedEndOfFile);
            // One chunk in flight: the next read waits until the stack took this one.
            write(response.socket, chunk, cancellation);
            requireDrained(co_await SocketDrain(response.socket, cancellation));
            // Counted only after the drain, so that dropConnection() can tell a body handed over
            // in full from one cut short.
            if (server)
                server->noteBytesProcessed(response.connectionID, response.generation, response.sequence, chunk.size());
            position += chunk.size();
        }
    } catch (const ClientDisconnected&) {
        // A client that leaves and a cancellation are ordinary ends: they count as cancelled
        // ranges but record no failure.
        endedEarly = true;
    } catch (const TorrentPlaybackCancelled&) {
        endedEarly = true;
    } catch (...) {
        endedEarly = true;
        // A reader time-out, a refused priority, a file error or an empty read.
        // The reader's own reason goes on: a file deleted from disk reads as
        // missing, which the window tells apart from a file it cannot play.
        if (server && !cancellation.isCancelled())
            server->recordFailure(playbackFailureReason(std::current_exception()), response.generation);
    }
    // Placed after the try block because co_await is not allowed in a catch handler; this way it
    // runs for every outcome.
    if (readerRequest)
        co_await response.reader->endRequest(*readerRequest, true);
    if (server)
        server->finishResponse(response.connectionID, response.generation, response.sequence, endedEarly);
}

void TorrentPlaybackHTTPServer::noteBytesProcessed(
    QUuid id, RangeGeneration generation, quint64 sequence, qint64 length)
{
    const auto active = activeRangeRequests_.find(id);
    // Late progress of another request must not count here, hence the comparison of both numbers.
    // With 800 bytes remaining, a chunk of 300 leaves 500; the result stops at zero.
    if (active != activeRangeRequests_.end() && active->generation == generation && active->sequence == sequence)
        active->remainingBodyBytes = std::max<qint64>(0, active->remainingBodyBytes - length);
}

void TorrentPlaybackHTTPServer::finishResponse(QUuid id, RangeGeneration generation, quint64 sequence, bool endedEarly)
{
    const auto active = activeRangeRequests_.constFind(id);
    // If dropConnection() was first, the entry is gone and the end is not recorded a second time.
    if (active != activeRangeRequests_.cend() && active->generation == generation && active->sequence == sequence) {
        activeRangeRequests_.erase(active);
        recordEnd(generation, endedEarly ? RangeEnd::Cancelled : RangeEnd::Completed, std::chrono::steady_clock::now());
    }
    // Only this response's own connection: a new generation may have dropped it already.
    const auto connection = connections_.constFind(id);
    if (connection != connections_.cend() && (*connection)->generation == generation)
        closeConnection(id);
}

// Only removes the entries; it neither cancels the task nor records an end, so callers must have
// dealt with both.
void TorrentPlaybackHTTPServer::forgetConnection(QUuid id)
{
    connections_.remove(id);
    activeRangeRequests_.remove(id);
    responseTasks_.remove(id);
}

// Ends a connection whose client left or whose head took too long. The entry is taken out first,
// so a second signal for the same id finds nothing to do.
void TorrentPlaybackHTTPServer::dropConnection(QUuid id)
{
    const std::shared_ptr<Connection> connection = connections_.take(id);
    if (const auto active = activeRangeRequests_.constFind(id); active != activeRangeRequests_.cend()) {
        // A client may close right after the last byte, before finishResponse() has run. With
        // nothing remaining the range counts as completed; with one byte left it is cancelled.
        const RangeEnd end = active->remainingBodyBytes > 0 ? RangeEnd::Cancelled : RangeEnd::Completed;
        const RangeGeneration generation = active->generation;
        activeRangeRequests_.erase(active);
        recordEnd(generation, end, std::chrono::steady_clock::now());
    }
    if (const auto response = responseTasks_.find(id); response != responseTasks_.end()) {
        // Copied out because the erase destroys the entry. It goes before the cancel, so a
        // response that ends during that call does not find it.
        CancellationSource cancellation = response->cancellation;
        responseTasks_.erase(response);
        cancellation.cancel();
    }
    if (connection)
        cancelSocket(connection->socket, this);
}

void TorrentPlaybackHTTPServer::closeConnection(QUuid id)
{
    // Copied before forgetConnection() drops the table's share, since the socket is still needed
    // below.
    const std::shared_ptr<Connection> connection = connections_.value(id);
    forgetConnection(id);
    if (!connection || !connection->socket)
        return;
    QTcpSocket* socket = connection->socket;
    // Our handlers go first, so the close started here does not come back as a dropped connection.
    disconnect(socket, nullptr, this, nullptr);
    // Everything written has left the buffer: a plain close sends no reset.
    socket->disconnectFromHost();
    socket->deleteLater();
}

void TorrentPlaybackHTTPServer::recordEnd(
    RangeGeneration generation, RangeEnd end, std::chrono::steady_clock::time_point at)
{
    if (generation != currentRangeGeneration_)
        return;
    // Completed and cancelled ends have separate times, and each moves only forward: an end older
    // than the stored one changes nothing.
    auto& latest = end == RangeEnd::Cancelled ? latestCancelledRangeRequestAt_ : latestCompletedRangeRequestAt_;
    if (!latest || at >= *latest)
        latest = at;
}

// Keeps only the first failure. One that belongs to an older generation is ignored; one without a
// generation concerns the server as a whole.
void TorrentPlaybackHTTPServer::recordFailure(
    TorrentPlaybackFailureReason reason, std::optional<RangeGeneration> generation)
{
    if ((generation && *generation != currentRangeGeneration_) || failureReason_)
        return;
    failureReason_ = reason;
    // Moved out before the call: the handler runs at most once, and it may call stop() or set
    // another handler without destroying the function being executed.
    FailureHandler handler = std::exchange(failureHandler_, nullptr);
    if (handler)
        handler(reason);
}

} // namespace vx
