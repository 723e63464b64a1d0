#include "TelemetryTestSupport.h"

#include "Shared/Logging/LogManager.h"

#include <QDir>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace vx::test {

void useTelemetryTestEnvironment()
{
    static const bool done = [] {
        if (qEnvironmentVariableIsEmpty("VENDREL_TEST_DATA_ROOT")) {
            static QTemporaryDir root(QDir::tempPath() + QStringLiteral("/vx-telemetry2-XXXXXX"));
            qputenv("VENDREL_TEST_DATA_ROOT", root.path().toUtf8());
        }
        LogConfig config;
        config.minimumLogLevel = LogLevel::Debug;
        config.disableDebugInRelease = false;
        config.fileLoggingEnabled = false;
        LogManager::shared().configure(config);
        return true;
    }();
    (void)done;
}

TelemetryHttpServer::TelemetryHttpServer(Responder respond)
    : respond_(std::move(respond))
{
    connect(&server_, &QTcpServer::newConnection, this, &TelemetryHttpServer::onNewConnection);
    server_.listen(QHostAddress::LocalHost, 0);
}

TelemetryHttpServer::~TelemetryHttpServer() = default;

QString TelemetryHttpServer::url(const QString& pathAndQuery) const
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(port()) + pathAndQuery;
}

void TelemetryHttpServer::onNewConnection()
{
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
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
            if (response.hold)
                return;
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

LogCapture* LogCapture::current_ = nullptr;
std::mutex LogCapture::mutex_;

LogCapture::LogCapture()
{
    useTelemetryTestEnvironment();
    std::lock_guard lock(mutex_);
    current_ = this;
    previous_ = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    std::lock_guard lock(mutex_);
    qInstallMessageHandler(previous_);
    current_ = nullptr;
}

void LogCapture::handler(QtMsgType, const QMessageLogContext&, const QString& message)
{
    std::lock_guard lock(mutex_);
    if (current_)
        current_->lines_.append(message);
}

QStringList LogCapture::lines() const
{
    std::lock_guard lock(mutex_);
    return lines_;
}

QStringList LogCapture::matching(const QString& fragment) const
{
    std::lock_guard lock(mutex_);
    QStringList found;
    for (const QString& line : lines_) {
        if (line.contains(fragment))
            found.append(line);
    }
    return found;
}

void LogCapture::clear()
{
    std::lock_guard lock(mutex_);
    lines_.clear();
}

} // namespace vx::test
