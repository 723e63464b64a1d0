#pragma once

// Helpers shared by the telemetry suites (experiments, crash reporting,
// diagnostics): a loopback HTTP server and a capture of log lines.

#include <QByteArray>
#include <QDebug>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QVariant>

#include <functional>
#include <mutex>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}
inline void PrintTo(const QByteArray& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}
inline void PrintTo(const QVariant& value, std::ostream* os)
{
    QString text;
    QDebug(&text) << value;
    *os << text.toStdString();
}

namespace vx::test {

// Points the process's runtime environment at a private data root before
// anything reads it, so that services logging through LogManager write into a
// temporary folder, and lets debug lines through to the system-log half.
void useTelemetryTestEnvironment();

// An HTTP/1.1 server on 127.0.0.1 for one test. Records every request and
// answers it with what `respond` returns; a response marked `hold` is never
// answered (the connection stays open until the client gives up).
class TelemetryHttpServer final : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray target;
        QMap<QByteArray, QByteArray> headers; // lower-case names
        QByteArray body;
    };
    struct Response {
        int status = 200;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        bool hold = false;

        static Response held()
        {
            Response response;
            response.hold = true;
            return response;
        }
    };
    using Responder = std::function<Response(const Request&)>;

    explicit TelemetryHttpServer(Responder respond = {});
    ~TelemetryHttpServer() override;

    quint16 port() const { return server_.serverPort(); }
    QString url(const QString& pathAndQuery) const;
    void setResponder(Responder respond) { respond_ = std::move(respond); }

    std::vector<Request> requests;

private:
    void onNewConnection();

    QTcpServer server_;
    Responder respond_;
};

// Collects the lines LogManager hands to the system log while it exists.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const;
    // Lines containing `fragment`, in order.
    QStringList matching(const QString& fragment) const;
    bool contains(const QString& fragment) const { return !matching(fragment).isEmpty(); }
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
    static LogCapture* current_;
    static std::mutex mutex_;
    QtMessageHandler previous_ = nullptr;
    QStringList lines_;
};

} // namespace vx::test
