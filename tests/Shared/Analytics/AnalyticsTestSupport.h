#pragma once

#include "Shared/Analytics/UsageAnalyticsClient.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QTcpServer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QDebug>
#include <QVariant>

#include <ostream>

// Readable failure messages for Qt values.
inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}
inline void PrintTo(const QVariant& value, std::ostream* os)
{
    QString text;
    QDebug(&text) << value;
    *os << text.toStdString();
}
inline void PrintTo(const QVariantMap& value, std::ostream* os)
{
    QString text;
    QDebug(&text) << value;
    *os << text.toStdString();
}

namespace vx::test {

// Keeps every event the service hands over and answers session-identifier
// fetches either on the next loop turn (`sessionAnswer`) or when the test says so.
class RecordingAnalyticsClient final : public UsageAnalyticsClient {
public:
    struct Event {
        QString name;
        AnalyticsParameters parameters;
    };

    std::vector<Event> events;
    int fetchCount = 0;
    std::optional<qint64> sessionAnswer = 42;
    bool holdFetches = false; // keep completions in `pending` until answerPending()

    void logEvent(const QString& name, const AnalyticsParameters& parameters) override;
    void fetchSessionID(QObject* context, SessionIDCompletion completion) override;

    // Answers every held fetch with `id` (dropped for contexts that are gone).
    void answerPending(std::optional<qint64> id);
    std::vector<Event> eventsNamed(const QString& name) const;
    QStringList names() const;

private:
    std::vector<std::pair<QPointer<QObject>, SessionIDCompletion>> pending_;
};

// A tiny HTTP/1.1 server on 127.0.0.1 for one test: records each request and
// answers it with what `respond` returns, closing the connection after.
class LoopbackHttpServer final : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray target; // path and query as sent
        QMap<QByteArray, QByteArray> headers; // lower-case names
        QByteArray body;
    };
    struct Response {
        int status = 200;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
    };
    using Responder = std::function<Response(const Request&)>;

    explicit LoopbackHttpServer(Responder respond = {});
    ~LoopbackHttpServer() override;

    quint16 port() const { return server_.serverPort(); }
    QString url(const QString& pathAndQuery) const; // http://127.0.0.1:<port><pathAndQuery>
    void setResponder(Responder respond) { respond_ = std::move(respond); }
    void close() { server_.close(); }

    std::vector<Request> requests;
    int connectionCount = 0;

private:
    void onNewConnection();

    QTcpServer server_;
    Responder respond_;
};

} // namespace vx::test
