/*
 * Serves HTTP or HTTPS on the loopback interface for tests, with answers chosen by a handler
 * function. Bytes from each connection gather in a buffer until one whole request is there; it is
 * then recorded, given to the handler and answered, and the connection is closed. It all runs on
 * Qt signals, so the thread that owns the server needs a running event loop. A separate helper
 * builds replies to range requests.
 */
#include "LoopbackHttpServer.h"

#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpSocket>

#include <memory>

namespace vx::test {

namespace {

    // Codes not listed, such as the 206 and 416 that fileRange() gives, get a placeholder; clients
    // go by the number.
    QByteArray reasonPhrase(int status)
    {
        switch (status) {
        case 200:
            return "OK";
        case 202:
            return "Accepted";
        case 204:
            return "No Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 307:
            return "Temporary Redirect";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
        }
    }

} // namespace

LoopbackHttpServer::LoopbackHttpServer(Handler handler)
    : server_(std::make_unique<QTcpServer>())
    , handler_(std::move(handler))
{
    connect(server_.get(), &QTcpServer::newConnection, this, &LoopbackHttpServer::onConnection);
    // Port 0 lets the system choose a free port, so servers running side by side do not collide.
    server_->listen(QHostAddress::LocalHost, 0);
}

LoopbackHttpServer::LoopbackHttpServer(const TlsIdentity& identity, Handler handler)
    : https_(true)
    , handler_(std::move(handler))
{
    // Held under its own type first, because `server_` is a plain QTcpServer pointer without
    // setSslConfiguration().
    auto server = std::make_unique<QSslServer>();
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(identity.certificate);
    configuration.setPrivateKey(identity.key);
    // The server does not ask clients for a certificate.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    server->setSslConfiguration(configuration);
    // A connection counts from its first byte, handshake or not.
    connect(server.get(), &QSslServer::startedEncryptionHandshake, this, [this] { ++connectionCount_; });
    server_ = std::move(server);
    // An encrypted connection is queued once its handshake is done, after the
    // server announced it as new.
    connect(server_.get(), &QTcpServer::pendingConnectionAvailable, this, &LoopbackHttpServer::onConnection);
    server_->listen(QHostAddress::LocalHost, 0);
}

QUrl LoopbackHttpServer::urlOnHost(const QString& host, const QString& path) const
{
    // "feed" and "/feed" give the same URL. `host` can be any name that leads to this machine's
    // loopback address.
    const QString tail = path.startsWith(u'/') ? path.mid(1) : path;
    return QUrl((https_ ? QStringLiteral("https://") : QStringLiteral("http://")) + host + u':'
        + QString::number(port()) + u'/' + tail);
}

QList<LoopbackHttpServer::Request> LoopbackHttpServer::requestsTo(const QByteArray& path) const
{
    QList<Request> out;
    for (const Request& request : requests_) {
        // The path is compared without its query: a request for /feed?x=1 is found under "/feed".
        if (request.path == path)
            out.append(request);
    }
    return out;
}

void LoopbackHttpServer::onConnection()
{
    // Takes every connection that is waiting, since more than one may be queued by now.
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        // Encrypted connections were counted when their handshake began; counting them here would
        // count them twice.
        if (!https_)
            ++connectionCount_;
        socket->setParent(this);
        // Shared because the lambda is copied, once for the signal and perhaps once for the queued
        // call, and both copies must fill the same buffer.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        const auto readRequest = [this, socket, buffer] {
            buffer->append(socket->readAll());
            // A request may arrive in several parts. Until the blank line after the headers is
            // there, the bytes stay in the buffer for the next call.
            const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            Request request;
            const QList<QByteArray> lines = buffer->left(headEnd).split('\n');
            // "GET /a?b=1 HTTP/1.1" gives the method GET, the target /a?b=1 and the path /a.
            // value() returns an empty text for a missing part, so a short line does no harm.
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.target = first.value(1);
            const qsizetype query = request.target.indexOf('?');
            request.path = query < 0 ? request.target : request.target.left(query);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon > 0)
                    request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
            }
            const qsizetype length = request.headers.value("content-length", "0").toLongLong();
            // The 4 is the blank line's "\r\n\r\n". With `headEnd` at 50 and a length of 10, the
            // request is complete at 64 bytes.
            if (buffer->size() < headEnd + 4 + length)
                return;
            request.body = buffer->mid(headEnd + 4, length);
            buffer->clear();
            // Recorded before the handler runs, so stalled requests are listed too.
            requests_.append(request);

            const Reply reply = handler_ ? handler_(request) : Reply {};
            // The socket stays open without an answer, leaving the client to run into its own
            // timeout.
            if (reply.stall)
                return;
            QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
            for (const auto& [name, value] : reply.headers)
                out += name + ": " + value + "\r\n";
            // Without a length, the client can tell the end of the body only by the connection
            // closing.
            if (!reply.lengthUnknown)
                out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
            out += "Connection: close\r\n\r\n";
            out += reply.body;
            socket->write(out);
            // Closes only after the pending bytes have been written.
            socket->disconnectFromHost();
        };
        connect(socket, &QTcpSocket::readyRead, socket, readRequest);
        // An https connection is handed over after its handshake: the request
        // may have arrived already.
        if (socket->bytesAvailable() > 0)
            QMetaObject::invokeMethod(socket, readRequest, Qt::QueuedConnection);
    }
}

LoopbackHttpServer::Reply LoopbackHttpServer::fileRange(const QByteArray& bytes, const Request& request)
{
    const QByteArray asked = request.header("range");
    const qsizetype size = bytes.size();
    // Without a byte range, or with nothing to cut from, the whole content is sent.
    if (!asked.startsWith("bytes=") || size == 0)
        return reply(200, bytes, { { "Accept-Ranges", "bytes" } });
    const QList<QByteArray> bounds = asked.mid(6).split('-');
    bool startRead = false;
    const qsizetype start = bounds.value(0).toLongLong(&startRead);
    bool endRead = false;
    // An open end means up to the last byte: "bytes=5-" of 10 bytes ends at 9.
    qsizetype end = bounds.value(1).isEmpty() ? size - 1 : bounds.value(1).toLongLong(&endRead);
    if (!startRead || (!bounds.value(1).isEmpty() && !endRead) || start >= size || end < start)
        return reply(416, {}, { { "Content-Range", "bytes */" + QByteArray::number(size) } });
    // An end past the content is cut back. "bytes=2-50" of 10 bytes returns 8 bytes, marked "bytes
    // 2-9/10"; both bounds are inclusive, hence the + 1.
    end = std::min(end, size - 1);
    return reply(206, bytes.mid(start, end - start + 1),
        { { "Accept-Ranges", "bytes" },
            { "Content-Range",
                "bytes " + QByteArray::number(start) + '-' + QByteArray::number(end) + '/'
                    + QByteArray::number(size) } });
}

} // namespace vx::test
