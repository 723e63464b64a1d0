/*
 * Serves archives and appcasts from one cache directory over plain HTTP on the loopback address,
 * from a thread of its own. create() starts that thread and binds the listener there; the port
 * reads 0 until the creating thread's event loop has run, and from then on url() turns cache files
 * into addresses that carry the relay's token. A connection within the limit has its one request
 * head checked step by step, then the file streamed as the socket drains. The relay and its
 * waiters share only the atomic port, while listener and connections stay on the relay's thread,
 * which ends after the last transfer.
 */
#include "Shared/Updates/UpdateArchiveRelay.h"

#include "Shared/Concurrency/CancellableSleep.h"
#include "Shared/Concurrency/Core/ThreadName.h"
#include "Shared/Networking/ConstantTimeEquals.h"
#include "Shared/Networking/HTTPRequestHead.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <array>
#include <atomic>

namespace vx {

namespace {

    using namespace std::chrono_literals;

    constexpr qint64 chunkLength = 131072;
    // 80 pauses of 25 ms make about two seconds before waitForPort() gives up.
    constexpr int readinessPauses = 80;
    constexpr auto readinessPause = 25ms;
    constexpr qsizetype digestLength = 64;
    constexpr const char* threadLabel = "com.vendrel.update-archive";

    // 128 bits from the system's generator, in a UUID's layout: a page that
    // reached the port cannot guess a URL.
    QString makeToken()
    {
        std::array<quint32, 4> words {};
        QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
        const QByteArray hex
            = QByteArray(reinterpret_cast<const char*>(words.data()), qsizetype(sizeof(words))).toHex().toUpper();
        // The 16 bytes give 32 digits, cut into groups of 8, 4, 4, 4 and 12; with the hyphens the
        // token has 36 characters. No digit is overwritten with a UUID version mark, so all 128
        // bits stay random.
        return QString::fromLatin1(
            hex.left(8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' + hex.mid(16, 4) + '-' + hex.mid(20));
    }

    // 64 lower-case hexadecimal digits and ".zip" or ".xml": nothing else,
    // no further path segment, is ever opened.
    bool isServedName(const QString& name)
    {
        if (name.size() != digestLength + 4
            || !(name.endsWith(QLatin1String(".zip")) || name.endsWith(QLatin1String(".xml"))))
            return false;
        // Explicit ranges instead of QChar::isDigit(), which also accepts digits of other scripts.
        // Upper-case A to F is refused too, so a digest has a single served spelling.
        for (qsizetype index = 0; index < digestLength; ++index) {
            const char16_t character = name[index].unicode();
            if (!((character >= u'0' && character <= u'9') || (character >= u'a' && character <= u'f')))
                return false;
        }
        return true;
    }

    // The length is announced up front, so a client can tell a transfer that broke off from a
    // complete one.
    QByteArray responseHead(qint64 size, bool isAppcast)
    {
        return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(size) + "\r\nContent-Type: "
            + (isAppcast ? "application/xml" : "application/zip") + "\r\nConnection: close\r\n\r\n";
    }

    // Polls the port until it is non-zero. The coroutine holds its own reference to the atomic, so
    // it may outlive the relay; if the relay went away before the port was stored, the wait ends
    // with CannotConnectToHost.
    QCoro::Task<UpdateResult<void>> waitForPort(
        std::shared_ptr<const std::atomic<quint16>> port, CancellationToken cancellation)
    {
        for (int pauses = 0;;) {
            if (cancellation.isCancelled())
                co_return UpdateResult<void>(UpdateError::cancellation());
            if (port->load() != 0)
                co_return UpdateResult<void>();
            if (!co_await sleepFor(readinessPause, cancellation))
                co_return UpdateResult<void>(UpdateError::cancellation());
            if (++pauses == readinessPauses)
                co_return UpdateResult<void>(UpdateError::urlLoading(UpdateError::CannotConnectToHost));
        }
    }

    // What every connection of one relay reads; fixed once the listener has its port.
    struct RelayContext {
        QString token;
        QString cacheDirectory;
        UpdateArchiveRelayLimits limits;
        quint16 port = 0;

        // The port is part of the match: with port 50123, "localhost:50123" passes, while
        // "localhost" alone or with another port does not.
        bool isRelayHost(const QString& host) const
        {
            const QString port = QString::number(this->port);
            return host == QStringLiteral("127.0.0.1:") + port || host == QStringLiteral("localhost:") + port;
        }
    };

    // One accepted connection on the relay's thread: reads one head, then
    // streams one file or closes. Deletes itself when it ends and calls `ended`.
    class RelayConnection final : public QObject {
    public:
        // Takes over the socket as a child, so it no longer belongs to the listener and is deleted
        // with this object. The context is kept by reference: it belongs to the server, which is
        // also this object's parent.
        RelayConnection(QTcpSocket* socket, const RelayContext& context, std::function<void()> ended, QObject* parent)
            : QObject(parent)
            , socket_(socket)
            , context_(context)
            , ended_(std::move(ended))
        {
            socket_->setParent(this);
            // A client cannot make us buffer more than one head.
            socket_->setReadBufferSize(context_.limits.maximumHeadLength + 1);
            headTimer_.setSingleShot(true);
            cutOff_.setSingleShot(true);
        }

        void start()
        {
            connect(&headTimer_, &QTimer::timeout, this, [this] { cancel(); });
            connect(&cutOff_, &QTimer::timeout, this, [this] { cancel(); });
            connect(socket_, &QTcpSocket::readyRead, this, [this] { receive(); });
            // This signal drives the whole transfer. The response head's write triggers the first
            // chunk and each chunk the next; waiting for an empty write buffer keeps at most one
            // chunk in memory, however slow the client.
            connect(socket_, &QTcpSocket::bytesWritten, this, [this] {
                if (socket_->bytesToWrite() == 0)
                    sendNextChunk();
            });
            connect(socket_, &QTcpSocket::errorOccurred, this, [this] { cancel(); });
            connect(socket_, &QTcpSocket::disconnected, this, [this] { cancel(); });
            // The first timer covers only the request head and stops once that is complete. The
            // second runs on through the streaming and bounds the connection's whole life, which
            // also bounds how long a stopped server can keep its thread.
            headTimer_.start(context_.limits.headTimeout);
            cutOff_.start(context_.limits.connectionCutOff);
            // Bytes that arrived before the signals were connected would not announce themselves
            // again.
            if (socket_->bytesAvailable() > 0)
                receive();
        }

    private:
        void receive()
        {
            if (headReceived_) {
                // One request per connection: whatever follows is dropped unread.
                socket_->skip(socket_->bytesAvailable());
                return;
            }
            const qsizetype limit = context_.limits.maximumHeadLength;
            while (socket_->bytesAvailable() > 0) {
                // Reads at most one byte past the limit, which is enough to tell a head that is
                // too long from one that just fits. With a limit of 100, a terminator ending at
                // byte 100 is accepted; 101 buffered bytes without an accepted terminator close
                // the connection.
                buffer_ += socket_->read(limit + 1 - buffer_.size());
                const qsizetype terminator = buffer_.indexOf("\r\n\r\n");
                if (terminator >= 0 && terminator + 4 <= limit) {
                    headReceived_ = true;
                    headTimer_.stop();
                    const QByteArray head = buffer_.left(terminator + 4);
                    buffer_ = QByteArray();
                    socket_->skip(socket_->bytesAvailable());
                    serve(head);
                    return;
                }
                if (buffer_.size() > limit) {
                    cancel();
                    return;
                }
            }
        }

        void serve(const QByteArray& headBytes)
        {
            const std::optional<HTTPRequestHead> head = parseHTTPRequestHead(headBytes);
            if (!head || head->method != HTTPRequestMethod::Get) {
                cancel();
                return;
            }
            // Only a client that meant this relay: no other name that resolves
            // here, and an absolute-form target must name it too.
            const auto host = head->headers.constFind(QStringLiteral("host"));
            if (host == head->headers.cend() || !context_.isRelayHost(*host)
                || (!head->absoluteAuthority.isEmpty() && !context_.isRelayHost(head->absoluteAuthority))) {
                cancel();
                return;
            }
            // The path must be a slash, the token, a slash and the file name, which makes the
            // prefix 38 bytes long. A shorter path yields a shorter left part and simply fails the
            // comparison.
            const QByteArray prefix = '/' + context_.token.toLatin1() + '/';
            const QByteArray path = head->path.toUtf8();
            if (!constantTimeEquals(path.left(prefix.size()), prefix)) {
                cancel();
                return;
            }
            const QString name = QString::fromUtf8(path.mid(prefix.size()));
            if (!isServedName(name)) {
                cancel();
                return;
            }
            // Joining the strings is enough only because isServedName() has already ruled out
            // separators and dots in the digest part; keep that test before this line.
            file_.setFileName(context_.cacheDirectory + u'/' + name);
            if (!file_.open(QIODevice::ReadOnly)) {
                cancel();
                return;
            }
            const qint64 size = file_.size();
            if (size <= 0 || !file_.seek(0)) {
                cancel();
                return;
            }
            // Set before the head is written, because sendNextChunk() takes 0 remaining bytes as
            // the end of the transfer.
            remaining_ = size;
            const QByteArray text = responseHead(size, name.endsWith(QLatin1String(".xml")));
            if (socket_->write(text) != text.size())
                cancel();
        }

        // After the previous write has left the socket's buffer: the next
        // chunk, or the close after the last one.
        void sendNextChunk()
        {
            if (done_ || !file_.isOpen())
                return;
            if (remaining_ == 0) {
                finish();
                return;
            }
            if (chunk_.size() != chunkLength)
                chunk_.resize(chunkLength);
            // A file of 300000 bytes goes out as 131072, 131072 and 37856. The size taken in
            // serve() stays binding: bytes appended later are not sent, and a file that became
            // shorter ends in cancel() instead of a normal close.
            const qint64 length = file_.read(chunk_.data(), std::min(chunkLength, remaining_));
            if (length <= 0 || socket_->write(chunk_.constData(), length) != length) {
                cancel();
                return;
            }
            remaining_ -= length;
        }

        // Everything has left the socket's buffer: a plain close.
        void finish()
        {
            if (!end())
                return;
            socket_->disconnectFromHost();
        }

        // Closes at once; no response is ever written here.
        void cancel()
        {
            if (!end())
                return;
            socket_->abort();
        }

        // The single way out for finish() and cancel(); only the first call returns true. The
        // socket's signals are cut off before it is closed, so closing cannot re-enter. Deletion
        // is deferred because this often runs inside a signal of the socket, which the caller
        // still uses afterwards.
        bool end()
        {
            if (done_)
                return false;
            done_ = true;
            headTimer_.stop();
            cutOff_.stop();
            disconnect(socket_, nullptr, this, nullptr);
            file_.close();
            deleteLater();
            if (ended_)
                ended_();
            return true;
        }

        QTcpSocket* socket_;
        const RelayContext& context_;
        std::function<void()> ended_;
        QTimer headTimer_;
        QTimer cutOff_;
        QByteArray buffer_;
        QByteArray chunk_;
        QFile file_;
        qint64 remaining_ = 0;
        bool headReceived_ = false;
        bool done_ = false;
    };

} // namespace

// The relay's listener and its connections; lives on the relay's thread. Once
// stopped and without connections it ends that thread.
class UpdateArchiveRelayServer final : public QObject {
public:
    UpdateArchiveRelayServer(QString token, QString cacheDirectory, UpdateArchiveRelayLimits limits)
    {
        context_.token = std::move(token);
        context_.cacheDirectory = std::move(cacheDirectory);
        context_.limits = limits;
    }

    // Binds 127.0.0.1 at a port the system picks; the listener's error text on failure.
    std::optional<QString> listen()
    {
        // Created here and not in the constructor, which runs on the creating thread: a child must
        // live on the same thread as its parent.
        listener_ = new QTcpServer(this);
        connect(listener_, &QTcpServer::newConnection, this, [this] { accept(); });
        if (!listener_->listen(QHostAddress(QHostAddress::LocalHost), 0))
            return listener_->errorString();
        // No connection can see port 0, since accept() is called from this thread's event loop,
        // after listen() has returned.
        context_.port = listener_->serverPort();
        return std::nullopt;
    }

    quint16 port() const { return context_.port; }

    // Leaves open connections alone. With two still streaming, the thread quits when the second
    // one ends; with none, it quits at once.
    void stop()
    {
        stopped_ = true;
        if (listener_)
            listener_->close();
        quitIfIdle();
    }

private:
    void accept()
    {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (!stopped_ && listener_->hasPendingConnections()) {
            QTcpSocket* socket = listener_->nextPendingConnection();
            if (!socket)
                return;
            if (openConnections_ >= context_.limits.maximumConnections) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            // Counted before start(), which may already read a bad head, end the connection and
            // call the handler below.
            ++openConnections_;
            auto* connection = new RelayConnection(
                socket, context_,
                [this] {
                    --openConnections_;
                    quitIfIdle();
                },
                this);
            connection->start();
        }
    }

    void quitIfIdle()
    {
        if (stopped_ && openConnections_ == 0)
            thread()->quit();
    }

    RelayContext context_;
    QTcpServer* listener_ = nullptr;
    qsizetype openConnections_ = 0;
    bool stopped_ = false;
};

// Held through a shared pointer so that waiting coroutines and the queued store in create() can
// keep the port without the relay.
struct UpdateArchiveRelay::State {
    std::shared_ptr<std::atomic<quint16>> port = std::make_shared<std::atomic<quint16>>(0);
};

UpdateArchiveRelay::UpdateArchiveRelay(QString token, QString cacheDirectory)
    : token_(std::move(token))
    , cacheDirectory_(std::move(cacheDirectory))
    , state_(std::make_shared<State>())
{
}

UpdateResult<std::unique_ptr<UpdateArchiveRelay>> UpdateArchiveRelay::create(
    const QString& cacheDirectory, UpdateArchiveRelayLimits limits)
{
    std::unique_ptr<UpdateArchiveRelay> relay(
        new UpdateArchiveRelay(makeToken(), QDir::cleanPath(QDir(cacheDirectory).absolutePath())));

    auto* thread = new QThread;
    thread->setObjectName(QString::fromLatin1(threadLabel));
    auto* server = new UpdateArchiveRelayServer(relay->token_, relay->cacheDirectory_, limits);
    server->moveToThread(thread);
    connect(thread, &QThread::started, server, [] { nameCurrentThread(threadLabel); });
    // The thread ends once the relay is gone and its last connection closed.
    connect(thread, &QThread::finished, server, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();

    std::optional<QString> failure;
    quint16 port = 0;
    // Blocks until the new thread's event loop has run listen(), which is what makes capturing
    // locals by reference valid here.
    QMetaObject::invokeMethod(
        server,
        [&] {
            failure = server->listen();
            port = server->port();
        },
        Qt::BlockingQueuedConnection);
    if (failure) {
        QMetaObject::invokeMethod(
            server, [server] { server->stop(); }, Qt::BlockingQueuedConnection);
        // The thread object belongs to the calling thread, so its deferred deletion cannot happen
        // during this wait.
        thread->wait();
        return UpdateError::urlLoading(UpdateError::CannotConnectToHost, *failure);
    }
    // Set only once the listener works; the destructor uses server_ to decide whether there is
    // something to stop.
    relay->thread_ = thread;
    relay->server_ = server;
    // The port becomes visible once this thread's loop has run, as when a
    // listener reports that it is ready.
    QMetaObject::invokeMethod(
        relay.get(), [portValue = relay->state_->port, port] { portValue->store(port); }, Qt::QueuedConnection);
    return relay;
}

UpdateArchiveRelay::~UpdateArchiveRelay()
{
    // No new connection from here on; the accepted ones finish on their own.
    if (server_) {
        // The pointer is still valid because the server's thread does not quit before stop() has
        // run. The call blocks, so destroying the relay on its own thread would deadlock.
        UpdateArchiveRelayServer* server = server_;
        QMetaObject::invokeMethod(
            server, [server] { server->stop(); }, Qt::BlockingQueuedConnection);
    }
}

QCoro::Task<UpdateResult<void>> UpdateArchiveRelay::waitUntilReady(CancellationToken cancellation) const
{
    // Passes on the shared port and is no coroutine itself, so the returned task does not refer to
    // this object.
    return waitForPort(state_->port, std::move(cancellation));
}

quint16 UpdateArchiveRelay::port() const
{
    return state_->port->load();
}

std::optional<QUrl> UpdateArchiveRelay::url(const QString& filePath) const
{
    const quint16 port = state_->port->load();
    if (port == 0)
        return std::nullopt;
    const QFileInfo file(filePath);
    // Both sides are cleaned absolute paths, compared as text. Only direct children match: with
    // the cache at /c, the file /c/sub/a.zip gets no address.
    if (QDir::cleanPath(file.absolutePath()) != cacheDirectory_)
        return std::nullopt;
    const QString extension = file.suffix();
    if (extension != QLatin1String("zip") && extension != QLatin1String("xml"))
        return std::nullopt;
    if (!file.exists())
        return std::nullopt;
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port);
    url.setPath(u'/' + token_ + u'/' + file.fileName());
    return url;
}

} // namespace vx
