/*
 * Accepts connections on the loopback interface, gathers the bytes of a request until head and
 * body are complete, records it and sends the handler's reply. It is driven by socket signals, so
 * the thread that owns the server must run its event loop for a request to be answered.
 */
#include "LoopbackHttpServer.h"

#include <QTcpSocket>

#include <memory>

namespace vx::test {

namespace {

    // A status without its own entry, such as the 404 sent when there is no handler, gets the
    // neutral word "Status".
    QByteArray reasonPhrase(int status)
    {
        switch (status) {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 307:
            return "Temporary Redirect";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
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
    : handler_(std::move(handler))
{
    // Port 0 lets the system choose a free port, so several servers can run side by side. port()
    // and url() report the chosen one.
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, &LoopbackHttpServer::onConnection);
}

// The slash is part of the pattern, so callers pass "v2/scans" and not "/v2/scans".
QUrl LoopbackHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(port()).arg(path));
}

// Compares the request target exactly as received, so here the path needs its leading slash.
QList<LoopbackHttpServer::Request> LoopbackHttpServer::requestsTo(const QByteArray& path) const
{
    QList<Request> out;
    for (const Request& r : requests_)
        if (r.path == path)
            out.append(r);
    return out;
}

void LoopbackHttpServer::onConnection()
{
    // One signal may stand for several waiting connections, so the loop takes them until none is
    // left.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        // A request can arrive in several pieces. The buffer is shared with the lambda and keeps
        // the bytes from one readyRead to the next.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            Request request;
            const QList<QByteArray> lines = buffer->left(headEnd).split('\n');
            // Splitting at '\n' leaves a '\r' on the line, which trimmed() removes. "POST /old
            // HTTP/1.1" then gives the method "POST" and the path "/old"; value() yields an empty
            // array for a part that is not there.
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.path = first.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon > 0)
                    request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
            }
            const qsizetype length = request.headers.value("content-length").toLongLong();
            // The 4 is the length of the blank-line separator. With a head of 100 bytes and a body
            // of 7, parsing is repeated on later signals until 111 bytes have arrived. Without a
            // Content-Length header the length is 0.
            if (buffer->size() < headEnd + 4 + length)
                return;
            request.body = buffer->mid(headEnd + 4, length);
            buffer->clear();
            // Recorded before the handler runs, so a request that gets no answer can still be seen
            // in requests().
            requests_.append(request);

            const Reply reply = handler_ ? handler_(request) : json(404, {});
            if (reply.stall)
                return;
            QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
            for (const auto& [name, value] : reply.headers)
                out += name + ": " + value + "\r\n";
            out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
            out += reply.body;
            socket->write(out);
            // Qt sends the data still waiting to be written before it closes the connection. The
            // disconnected signal then deletes the socket.
            socket->disconnectFromHost();
        });
    }
}

} // namespace vx::test
