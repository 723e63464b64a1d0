/*
 * Settles a launch in claimOrForward: under a file lock it tries the socket, then either sends its
 * arguments through forward or starts a server. On the running side, acceptConnections checks the
 * user of each connection, and serve gathers one frame, decodes it, answers and calls the handler.
 * Both sides use the same framing helpers and key names, so a change to the format affects both.
 * The constructor only derives paths; the folder has to be chosen and prepared before it.
 */
#include "App/SingleInstance.h"

#include "Shared/Logging/LogManager.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vx {

namespace {

    // Equals the size of the quint32 that frame() writes and announcedLength() reads.
    constexpr qsizetype kLengthBytes = 4;
    const QString kVersionKey = QStringLiteral("version");
    const QString kArgumentsKey = QStringLiteral("arguments");
    const QString kWorkingDirectoryKey = QStringLiteral("workingDirectory");
    const QString kAcceptedKey = QStringLiteral("accepted");

    QString systemError(int error)
    {
        return QString::fromLocal8Bit(std::strerror(error));
    }

    std::optional<QByteArray> frame(const QJsonObject& object)
    {
        const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
        // The limit covers the JSON alone: 65536 bytes pass and make a frame of 65540, while 65537
        // give none. Checking first also keeps the cast to quint32 below from truncating.
        if (json.size() > SingleInstance::kMaxMessageBytes)
            return std::nullopt;
        QByteArray bytes(kLengthBytes, Qt::Uninitialized);
        // Fills all four uninitialised bytes: 300 bytes of JSON are announced as 00 00 01 2C.
        qToBigEndian(quint32(json.size()), bytes.data());
        return bytes + json;
    }

    // The payload length announced at the head of `buffer`, once it is there.
    std::optional<quint32> announcedLength(const QByteArray& buffer)
    {
        if (buffer.size() < kLengthBytes)
            return std::nullopt;
        // The number is what the sender claims, so both callers compare it with kMaxMessageBytes
        // before relying on it.
        return qFromBigEndian<quint32>(buffer.constData());
    }

    bool isAcknowledgement(const QByteArray& json)
    {
        const QJsonDocument document = QJsonDocument::fromJson(json);
        // Types count as well as values: an "accepted" of 1 or "true" is not an acknowledgement.
        // Unreadable JSON gives a document that is no object and fails here too.
        return document.isObject() && document.object().value(kVersionKey) == SingleInstance::kMessageVersion
            && document.object().value(kAcceptedKey) == true;
    }

} // namespace

SingleInstance::SingleInstance(const QString& folderPath, const QString& dataRootPath, QObject* parent)
    : QObject(parent)
    , folderPath_(QDir::cleanPath(folderPath))
    , acceptedUserId_(::getuid())
{
    const QString socketName = socketFileName(dataRootPath);
    socketPath_ = folderPath_ + QLatin1Char('/') + socketName;
    // Cuts the five characters of ".sock", so the lock shares the socket's base name. A suffix of
    // another length in socketFileName needs another count here.
    lockPath_ = folderPath_ + QLatin1Char('/') + socketName.chopped(5) + QStringLiteral(".lock");
}

// Defined here because deleting the server through unique_ptr needs the complete QLocalServer
// type, which the header only declares.
SingleInstance::~SingleInstance() = default;

void SingleInstance::stopListening()
{
    // Closing the server removes its socket file.
    if (server_)
        server_->close();
    server_.reset();
}

QString SingleInstance::folderPath(const QString& bundleIdentifier, const QProcessEnvironment& environment)
{
    const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        return QDir::cleanPath(runtime + QLatin1Char('/') + bundleIdentifier);
    // The temporary folder may be shared between users, so the user id keeps their folders apart.
    // A relative runtime path also ends up here.
    return QDir::cleanPath(
        QDir::tempPath() + QLatin1Char('/') + bundleIdentifier + QLatin1Char('-') + QString::number(::getuid()));
}

const qsizetype SingleInstance::kMaxSocketPathBytes = qsizetype(sizeof(sockaddr_un::sun_path)) - 1;

std::optional<QString> SingleInstance::socketFolderPath(const QString& preferred, const QString& dataRootPath)
{
    // Only computes a path; nothing is created or checked on disk until prepareFolder gets the
    // result.
    const QString socketName = socketFileName(dataRootPath);
    const auto fits = [&socketName](const QString& folder) {
        // Counts encoded bytes, not characters, as a non-ASCII letter can take several. The file
        // name has 30 bytes and the slash one, so with a limit of 107 a folder of up to 76 bytes
        // fits.
        return QFile::encodeName(folder + QLatin1Char('/') + socketName).size() <= kMaxSocketPathBytes;
    };
    if (fits(preferred))
        return QDir::cleanPath(preferred);
    // Named by the preferred folder, so that every runtime folder (a user's
    // sessions, a test's sandbox) keeps a socket of its own.
    const QByteArray digest
        = QCryptographicHash::hash(QFile::encodeName(QDir::cleanPath(preferred)), QCryptographicHash::Sha256);
    // For uid 1000 this is 24 characters, so a socket under /tmp has a path of 60 bytes.
    const QString shortName = QStringLiteral("vx-") + QString::number(::getuid()) + QLatin1Char('-')
        + QString::fromLatin1(digest.toHex().left(16));
    for (const QString& base : { QDir::tempPath(), QStringLiteral("/tmp") }) {
        const QString folder = QDir::cleanPath(base + QLatin1Char('/') + shortName);
        if (fits(folder))
            return folder;
    }
    return std::nullopt;
}

std::optional<QString> SingleInstance::prepareFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // An existing entry is no failure here, as the checks below decide whether it is fit. Only the
    // last folder is created; its parent must exist.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("cannot create the instance folder %1: %2").arg(path, systemError(errno));
    // Opened without following a link, so the checks and the mode change below
    // apply to the very folder that the socket will be made in.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Depending on the flags and the system, a symbolic link is reported by either code, hence
        // the shared message.
        if (errno == ELOOP || errno == ENOTDIR)
            return QStringLiteral("the instance folder %1 is a symbolic link or not a folder").arg(path);
        return QStringLiteral("cannot open the instance folder %1: %2").arg(path, systemError(errno));
    }
    // Collected instead of returned at once, so that the descriptor is closed on every path.
    // Ownership is checked before the mode is changed: a folder of ours with 0755 is set to 0700,
    // another user's is left alone.
    std::optional<QString> fault;
    struct stat info { };
    if (::fstat(fd, &info) != 0)
        fault = QStringLiteral("cannot read the instance folder %1: %2").arg(path, systemError(errno));
    else if (info.st_uid != ::getuid())
        fault = QStringLiteral("the instance folder %1 belongs to another user (uid %2)").arg(path).arg(info.st_uid);
    else if ((info.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0)
        fault = QStringLiteral("cannot make the instance folder %1 private: %2").arg(path, systemError(errno));
    ::close(fd);
    return fault;
}

QString SingleInstance::socketFileName(const QString& dataRootPath)
{
    // The exact text is hashed, so "/data" and "/data/" name different instances. Callers must
    // spell one data root the same way each time.
    const QByteArray digest = QCryptographicHash::hash(dataRootPath.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("instance-") + QString::fromLatin1(digest.toHex().left(16)) + QStringLiteral(".sock");
}

std::optional<QByteArray> SingleInstance::encodeFrame(const ForwardedLaunch& launch)
{
    return frame(QJsonObject {
        { kVersionKey, kMessageVersion },
        { kArgumentsKey, QJsonArray::fromStringList(launch.arguments) },
        { kWorkingDirectoryKey, launch.workingDirectoryPath },
    });
}

std::variant<ForwardedLaunch, QString> SingleInstance::decodePayload(const QByteArray& json)
{
    const QString malformed = QStringLiteral("malformed");
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return malformed;
    const QJsonObject object = document.object();
    const QJsonValue version = object.value(kVersionKey);
    if (!version.isDouble())
        return malformed;
    // Tested before the other fields, so a later format with different fields is reported by its
    // version: 2 gives "unsupportedVersion", whereas the string "1" is already "malformed" above.
    if (version.toDouble() != kMessageVersion)
        return QStringLiteral("unsupportedVersion");
    const QJsonValue arguments = object.value(kArgumentsKey);
    const QJsonValue workingDirectory = object.value(kWorkingDirectoryKey);
    if (!arguments.isArray() || !workingDirectory.isString())
        return malformed;
    ForwardedLaunch launch;
    launch.workingDirectoryPath = workingDirectory.toString();
    // One argument that is not a string refuses the whole launch. An empty array is valid and
    // gives a launch without arguments.
    for (const QJsonValue& argument : arguments.toArray()) {
        if (!argument.isString())
            return malformed;
        launch.arguments.append(argument.toString());
    }
    return launch;
}

std::optional<uid_t> SingleInstance::peerUserId(qintptr socketDescriptor)
{
    // The kernel supplies these credentials, recorded when the connection was made; the peer does
    // not send them in its message.
    struct ucred credentials { };
    socklen_t length = sizeof credentials;
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0
        || length != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

SingleInstance::Role SingleInstance::claimOrForward(const ForwardedLaunch& launch)
{
    // Held from the probe until listen() has succeeded, and released by the destructor on return.
    // Otherwise two launches could both find nobody, and the second would remove the socket the
    // first had just made.
    QLockFile lock(lockPath_);
    if (!lock.tryLock(int(kLockTimeout.count()))) {
        errorString_ = QStringLiteral("another launch holds the instance lock %1").arg(lockPath_);
        return Role::Failed;
    }

    QLocalSocket probe;
    probe.connectToServer(socketPath_);
    if (probe.waitForConnected(1000)) {
        // The running instance answered; the rest of the exchange needs no lock.
        lock.unlock();
        return forward(probe, launch);
    }

    // Nobody listens: whatever socket file is left belongs to an instance that is gone.
    QLocalServer::removeServer(socketPath_);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath_)) {
        errorString_ = QStringLiteral("cannot listen on %1: %2").arg(socketPath_, server_->errorString());
        server_.reset();
        return Role::Failed;
    }
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return Role::Running;
}

SingleInstance::Role SingleInstance::forward(QLocalSocket& socket, const ForwardedLaunch& launch)
{
    const std::optional<QByteArray> bytes = encodeFrame(launch);
    if (!bytes) {
        errorString_ = QStringLiteral("the launch arguments exceed %1 bytes and cannot be forwarded to the "
                                      "running instance")
                           .arg(kMaxMessageBytes);
        return Role::Failed;
    }
    // One deadline for sending and waiting: if sending takes 2 seconds, 3 are left for the answer.
    const QDeadlineTimer deadline(kAcknowledgementTimeout);
    socket.write(*bytes);
    QByteArray answer;
    // write() only fills a buffer, and no event loop runs yet, so the bytes have to be pushed out
    // by waiting.
    while (socket.bytesToWrite() > 0 && !deadline.hasExpired()) {
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            break;
    }
    while (!deadline.hasExpired()) {
        // Reads before waiting, because the answer may have come in during the sending.
        answer += socket.readAll();
        const std::optional<quint32> length = announcedLength(answer);
        if (length && *length <= kMaxMessageBytes && answer.size() >= kLengthBytes + qsizetype(*length)) {
            if (isAcknowledgement(answer.mid(kLengthBytes, *length)))
                return Role::Forwarded;
            break;
        }
        // Looked at only after parsing, since the running instance closes right after answering.
        // Bytes still unread earn another round.
        if (socket.state() != QLocalSocket::ConnectedState && socket.bytesAvailable() == 0)
            break;
        socket.waitForReadyRead(int(deadline.remainingTime()));
    }
    errorString_ = QStringLiteral("the running instance did not take the launch arguments (%1)").arg(socketPath_);
    return Role::Failed;
}

void SingleInstance::acceptConnections()
{
    // One signal may stand for several waiting connections, so all are taken.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // The server is the socket's parent at first; without this change, stopListening would
        // destroy exchanges still under way.
        socket->setParent(this);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const std::optional<uid_t> peer = peerUserId(socket->socketDescriptor());
        // A peer whose user cannot be read is treated like a foreign one.
        if (!peer || *peer != acceptedUserId_) {
            refuse(socket,
                QStringLiteral("foreignUser uid=") + (peer ? QString::number(*peer) : QStringLiteral("unknown")));
            continue;
        }
        serve(socket);
    }
}

void SingleInstance::serve(QLocalSocket* socket)
{
    // Shared by the callbacks below, which outlive this call. The done flag settles each
    // connection once, whether by answer, refusal, timeout or close.
    auto buffer = std::make_shared<QByteArray>();
    auto done = std::make_shared<bool>(false);

    // A sender that stops half-way must not hold its connection open for ever.
    auto* timeout = new QTimer(socket);
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, this, [this, socket, done] {
        *done = true;
        refuse(socket, QStringLiteral("incomplete"));
    });
    timeout->start(kAcknowledgementTimeout);

    // Runs again for each arriving piece: a frame of 304 bytes split into 2 and 302 returns at the
    // missing length first and is decoded on the second call.
    auto read = [this, socket, buffer, done, timeout] {
        if (*done)
            return;
        *buffer += socket->readAll();
        const std::optional<quint32> length = announcedLength(*buffer);
        if (!length)
            return;
        if (*length > kMaxMessageBytes) {
            *done = true;
            // The done flag is set first because abort() can emit disconnected at once, and that
            // handler would otherwise refuse a second time.
            refuse(socket, QStringLiteral("oversized bytes=") + QString::number(*length));
            return;
        }
        const qsizetype frameSize = kLengthBytes + qsizetype(*length);
        if (buffer->size() < frameSize)
            return;
        *done = true;
        timeout->stop();
        // A connection carries exactly one frame, so even one byte beyond it refuses the launch.
        if (buffer->size() > frameSize) {
            refuse(socket, QStringLiteral("malformed"));
            return;
        }
        auto decoded = decodePayload(buffer->mid(kLengthBytes));
        if (const QString* reason = std::get_if<QString>(&decoded)) {
            refuse(socket, *reason);
            return;
        }
        const ForwardedLaunch launch = std::get<ForwardedLaunch>(std::move(decoded));
        socket->write(*frame(QJsonObject { { kVersionKey, kMessageVersion }, { kAcceptedKey, true } }));
        // Closes only once the pending answer is written. The handler runs afterwards, so nothing
        // it does can change the answer.
        socket->disconnectFromServer();
        if (handler_)
            handler_(launch);
    };
    connect(socket, &QLocalSocket::readyRead, this, read);
    connect(socket, &QLocalSocket::disconnected, this, [this, socket, done, timeout, read] {
        read(); // what arrived together with the close
        if (*done)
            return;
        *done = true;
        timeout->stop();
        refuse(socket, QStringLiteral("incomplete"));
    });
    // Data already buffered may bring no further readyRead, so it is read here directly.
    read(); // bytes that came with the connection
}

void SingleInstance::refuse(QLocalSocket* socket, const QString& reason)
{
    LogManager::warning(QStringLiteral("[App] Forwarded launch refused reason=") + reason, LogCategory::App);
    // Drops the connection without an answer, which the sending launch reports as Failed.
    socket->abort();
    // Deferred because this can run inside one of the socket's own signals. A repeated request
    // through the disconnected connection does no harm.
    socket->deleteLater();
}

} // namespace vx
