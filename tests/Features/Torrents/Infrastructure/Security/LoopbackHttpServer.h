#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <utility>

namespace vx::test {

// A tiny HTTP/1.1 server on 127.0.0.1 for the scan client's tests: it reads
// whole requests (Content-Length bodies), records them and answers with what
// the handler returns. One answer per connection (Connection: close).
class LoopbackHttpServer : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // names lower-cased
        QByteArray body;
        bool hasHeader(const QByteArray& name) const { return headers.contains(name.toLower()); }
        QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    };
    struct Reply {
        int status = 200;
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers;
        bool stall = false; // read the request, never answer
    };
    using Handler = std::function<Reply(const Request&)>;

    explicit LoopbackHttpServer(Handler handler = {});

    void setHandler(Handler handler) { handler_ = std::move(handler); }
    quint16 port() const { return server_.serverPort(); }
    QUrl url(const QString& path = {}) const; // http://127.0.0.1:<port>/<path>

    const QList<Request>& requests() const { return requests_; }
    QList<Request> requestsTo(const QByteArray& path) const;

    static Reply json(int status, const QByteArray& body)
    {
        return Reply { status, body, { { "Content-Type", "application/json" } }, false };
    }
    static Reply redirect(int status, const QByteArray& location)
    {
        return Reply { status, {}, { { "Location", location } }, false };
    }
    static Reply stalled() { return Reply { 200, {}, {}, true }; }

private:
    void onConnection();

    QTcpServer server_;
    Handler handler_;
    QList<Request> requests_;
};

} // namespace vx::test
