#include "AnalyticsTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace vx::test {

namespace {
    // Services under test log through the shared logging service; point the
    // process's runtime environment at a private data root before anything reads
    // it, so no test writes into the user's folders.
    const bool kTestDataRootSet = [] {
        if (qEnvironmentVariableIsEmpty("VENDREL_TEST_DATA_ROOT")) {
            static QTemporaryDir root(QDir::tempPath() + QStringLiteral("/vx-telemetry-XXXXXX"));
            qputenv("VENDREL_TEST_DATA_ROOT", root.path().toUtf8());
        }
        return true;
    }();
}

void RecordingAnalyticsClient::logEvent(const QString& name, const AnalyticsParameters& parameters)
{
    events.push_back({ name, parameters });
}

void RecordingAnalyticsClient::fetchSessionID(QObject* context, SessionIDCompletion completion)
{
    ++fetchCount;
    if (holdFetches) {
        pending_.emplace_back(context, std::move(completion));
        return;
    }
    QMetaObject::invokeMethod(
        context, [completion = std::move(completion), id = sessionAnswer] { completion(id); }, Qt::QueuedConnection);
}

void RecordingAnalyticsClient::answerPending(std::optional<qint64> id)
{
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& [context, completion] : pending) {
        if (context)
            completion(id);
    }
}

std::vector<RecordingAnalyticsClient::Event> RecordingAnalyticsClient::eventsNamed(const QString& name) const
{
    std::vector<Event> found;
    for (const Event& event : events) {
        if (event.name == name)
            found.push_back(event);
    }
    return found;
}

QStringList RecordingAnalyticsClient::names() const
{
    QStringList all;
    for (const Event& event : events)
        all.append(event.name);
    return all;
}

LoopbackHttpServer::LoopbackHttpServer(Responder respond)
    : respond_(std::move(respond))
{
    connect(&server_, &QTcpServer::newConnection, this, &LoopbackHttpServer::onNewConnection);
    server_.listen(QHostAddress::LocalHost, 0);
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

QString LoopbackHttpServer::url(const QString& pathAndQuery) const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port()) + pathAndQuery;
}

void LoopbackHttpServer::onNewConnection()
{
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        ++connectionCount;
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            Request request;
            const QList<QByteArray> lines = buffer->left(headEnd).split('\n');
            const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
            request.method = requestLine.value(0);
            request.target = requestLine.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            const qsizetype length = request.headers.value("content-length", "0").toLongLong();
            if (buffer->size() < headEnd + 4 + length)
                return;
            request.body = buffer->mid(headEnd + 4, length);
            buffer->clear();
            requests.push_back(request);

            const Response response = respond_ ? respond_(request) : Response {};
            QByteArray answer = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
            for (const auto& [name, value] : response.headers)
                answer += name + ": " + value + "\r\n";
            answer += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n";
            answer += response.body;
            socket->write(answer);
            socket->disconnectFromHost();
        });
    }
}

} // namespace vx::test
