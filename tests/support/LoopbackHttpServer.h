#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <memory>
#include <utility>

namespace vx::test {

// A tiny HTTP/1.1 server on 127.0.0.1 for one test, plain or, given a
// certificate and its key (TestCertificate.h), https. It reads whole requests
// (Content-Length bodies), records them and answers each with what the
// handler returns, one answer per connection (Connection: close). A reply
// marked `stall` is never answered: the connection stays open until the
// client gives up.
class LoopbackHttpServer final : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray target; // path and query as sent
        QByteArray path; // the target without its query
        QHash<QByteArray, QByteArray> headers; // names lower-cased
        QByteArray body;

        bool hasHeader(const QByteArray& name) const { return headers.contains(name.toLower()); }
        QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    };
    struct Reply {
        int status = 200;
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers;
        bool stall = false;
        // Sent without Content-Length: the body ends where the connection closes.
        bool lengthUnknown = false;
    };
    using Handler = std::function<Reply(const Request&)>;

    struct TlsIdentity {
        QSslCertificate certificate;
        QSslKey key;
    };

    // Without a handler every request is answered 200 with an empty body.
    explicit LoopbackHttpServer(Handler handler = {});
    // https with `identity`.
    explicit LoopbackHttpServer(const TlsIdentity& identity, Handler handler = {});

    void setHandler(Handler handler) { handler_ = std::move(handler); }
    quint16 port() const { return server_->serverPort(); }
    bool isHttps() const { return https_; }
    // http(s)://127.0.0.1:<port>/<path>; a leading "/" of `path` is not doubled.
    QUrl url(const QString& path = {}) const { return urlOnHost(QStringLiteral("127.0.0.1"), path); }
    // The same on another name of the loopback host ("localhost").
    QUrl urlOnHost(const QString& host, const QString& path = {}) const;
    // Stops listening; later connections are refused.
    void close() { server_->close(); }

    const QList<Request>& requests() const { return requests_; }
    QList<Request> requestsTo(const QByteArray& path) const;
    void clearRequests() { requests_.clear(); }
    // Connections accepted (for https: handshakes begun, completed or not).
    int connectionCount() const { return connectionCount_; }

    static Reply reply(int status, const QByteArray& body = {}, QList<std::pair<QByteArray, QByteArray>> headers = {})
    {
        return Reply { status, body, std::move(headers), false };
    }
    static Reply json(int status, const QByteArray& body)
    {
        return Reply { status, body, { { "Content-Type", "application/json" } }, false };
    }
    static Reply redirect(int status, const QByteArray& location)
    {
        return Reply { status, {}, { { "Location", location } }, false };
    }
    static Reply stalled() { return Reply { 200, {}, {}, true }; }
    // `bytes` as a file is served: the part a "Range: bytes=a-b" (or "a-")
    // asks for with 206, else the whole with 200; both say ranges are taken.
    static Reply fileRange(const QByteArray& bytes, const Request& request);
    static Reply withoutLength(int status, const QByteArray& body)
    {
        Reply answer = reply(status, body);
        answer.lengthUnknown = true;
        return answer;
    }

private:
    void onConnection();

    std::unique_ptr<QTcpServer> server_;
    bool https_ = false;
    Handler handler_;
    QList<Request> requests_;
    int connectionCount_ = 0;
};

} // namespace vx::test
