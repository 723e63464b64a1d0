#include "Shared/Updates/UpdateFileDownload.h"

#include "Shared/Concurrency/CancellableReply.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QSslError>
#include <QTemporaryFile>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

    // Redirects followed before the download gives up.
    constexpr int kMaximumRedirects = 10;
    // The most read from the reply at once; what arrives goes to the file at once.
    constexpr qint64 kReadChunk = 256 * 1024;

    struct LaterDelete {
        void operator()(QObject* object) const { object->deleteLater(); }
    };

    UpdateError fileError(const QFileDevice& file, const QString& what)
    {
        return UpdateError { UpdateError::Domain::File, int(file.error()),
            what + QStringLiteral(": ") + file.errorString(), {}, {} };
    }

    UpdateError folderError(const QString& directory)
    {
        return UpdateError { UpdateError::Domain::File, int(QFileDevice::WriteError),
            QStringLiteral("cannot create the folder ") + directory, {}, {} };
    }

    UpdateError refusedURL(const QUrl& url)
    {
        return UpdateError::urlLoading(UpdateError::UnsupportedURL,
            QStringLiteral("refused address ") + url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
    }

    UpdateError tooLong(qint64 length, qint64 limit)
    {
        return UpdateError::urlLoading(UpdateError::DataLengthExceedsMaximum,
            QStringLiteral("%1 bytes exceed the limit of %2").arg(length).arg(limit));
    }

    // Whether a finished reply failed in the exchange itself rather than
    // answering with an HTTP status (a 404 or 500 is an answer; its body is
    // downloaded like any other).
    bool isTransportFailure(const QNetworkReply& reply)
    {
        const QNetworkReply::NetworkError error = reply.error();
        if (error == QNetworkReply::NoError)
            return false;
        if (!reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            return true;
        return int(error) < int(QNetworkReply::ContentAccessDenied) || error == QNetworkReply::ProtocolUnknownError
            || error == QNetworkReply::ProtocolFailure;
    }

    // The name of an unfinished download: hidden, with its own extension, so
    // nothing takes it for an archive.
    const QString kPartPattern = QStringLiteral(".download-XXXXXX.part");
    const QString kPartFilter = QStringLiteral(".download-*.part");

    // An open descriptor of the file that holds its lock; closed with the last copy.
    std::shared_ptr<const void> holdLock(int descriptor)
    {
        const int held = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
        if (held < 0)
            return nullptr;
        return std::shared_ptr<const void>(new int(held), [](const void* pointer) {
            const int* fd = static_cast<const int*>(pointer);
            ::close(*fd);
            delete fd;
        });
    }

    // Marks the download file as in use. Qt keeps it unnamed while it is
    // written where the file system allows (O_TMPFILE), and names it only when
    // it is handed over: the lock is on the open file, so it covers both.
    bool lockAsInUse(QTemporaryFile& file)
    {
        const int fd = file.handle();
        return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    }

    bool isRedirectStatus(int status)
    {
        return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    }

    // What the handlers of one hop share with the waiting coroutine.
    struct DownloadState {
        QTemporaryFile* file = nullptr;
        qint64 limit = 0;
        qint64 received = 0;
        quint64 expected = 0; // the final answer's Content-Length; 0 while unknown
        bool redirecting = false; // this hop answered with a redirect: its body is dropped
        // The first reason this side stopped the transfer; the reply's own error comes after it.
        std::optional<UpdateError> failure;
    };

} // namespace

int removeStaleUpdateDownloads(const QString& directory)
{
    int removed = 0;
    const QDir folder(directory);
    const QStringList names = folder.entryList({ kPartFilter }, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat opened { };
        struct stat named { };
        // Free to lock: nobody uses it. Still the file of that name: remove it under the lock.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)
            && ::lstat(path.constData(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino
            && ::unlink(path.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

bool isAllowedUpdateURL(const QUrl& url, bool allowsLoopbackHTTP)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    if (!url.userName().isEmpty() || !url.password().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return true;
    return allowsLoopbackHTTP && scheme == u"http" && url.host() == u"127.0.0.1" && url.port() > 0;
}

QCoro::Task<UpdateResult<UpdateDownloadedFile>> downloadUpdateFile(QNetworkRequest request, QString directory,
    UpdateDownloadPolicy policy, UpdateDownloadProgressHandler progress, CancellationToken token)
{
    if (token.isCancelled())
        co_return UpdateError::cancellation();
    if (!isAllowedUpdateURL(request.url(), policy.allowsLoopbackHTTP))
        co_return refusedURL(request.url());

    const qint64 limit = std::min(policy.maximumBytes, policy.announcedLength.value_or(policy.maximumBytes));
    if (limit < 0)
        co_return tooLong(0, limit);

    if (!QDir().mkpath(directory))
        co_return folderError(directory);
    // Whatever the last process left unfinished goes now, and again when this
    // one ends: a process that ends through _exit leaves its downloads behind.
    removeStaleUpdateDownloads(directory);
    struct StaleRemoval {
        QString directory;
        ~StaleRemoval() { removeStaleUpdateDownloads(directory); }
    } removalAtEnd { directory };
    QTemporaryFile file(QDir(directory).filePath(kPartPattern));
    if (!file.open())
        co_return fileError(file, QStringLiteral("cannot create the download file"));
    if (!lockAsInUse(file))
        co_return fileError(file, QStringLiteral("cannot lock the download file"));

    // Every hop is ours to check: Qt follows none, each is a request of its own.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The bytes as sent: no transparent decompression, so lengths and limits
    // count what is written and no small body inflates past them.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    if (!policy.extraCACertificates.isEmpty()) {
        // Setting authorities replaces the system's, which Qt otherwise loads on
        // demand: name both.
        QSslConfiguration tls = request.sslConfiguration();
        tls.setCaCertificates(QSslConfiguration::systemCaCertificates() + policy.extraCACertificates);
        request.setSslConfiguration(tls);
    }

    const std::unique_ptr<QNetworkAccessManager, LaterDelete> manager(new QNetworkAccessManager);
    manager->setAutoDeleteReplies(false);
    const auto state = std::make_shared<DownloadState>();
    state->file = &file;
    state->limit = limit;

    for (int redirects = 0;; ++redirects) {
        const std::unique_ptr<QNetworkReply, LaterDelete> reply(manager->get(request));
        QNetworkReply* const r = reply.get();
        state->redirecting = false;

        QTimer idle;
        idle.setSingleShot(true);
        idle.setInterval(policy.idleTimeout);
        // The context of every connection below: it goes before the reply, so
        // no handler runs once this hop is left.
        QObject context;

        // Queued: the reply is in the middle of emitting when a handler decides.
        const auto stop = [state, r](UpdateError error) {
            if (state->failure)
                return;
            state->failure = std::move(error);
            QMetaObject::invokeMethod(
                r, [r] { r->abort(); }, Qt::QueuedConnection);
        };
        const auto drain = [state, r, stop] {
            while (!state->failure && r->bytesAvailable() > 0) {
                const QByteArray chunk = r->read(kReadChunk);
                if (chunk.isEmpty())
                    break;
                if (state->redirecting)
                    continue;
                if (state->received + chunk.size() > state->limit) {
                    stop(tooLong(state->received + chunk.size(), state->limit));
                    return;
                }
                if (state->file->write(chunk) != chunk.size()) {
                    stop(fileError(*state->file, QStringLiteral("cannot write the download file")));
                    return;
                }
                state->received += chunk.size();
            }
        };

        QObject::connect(&idle, &QTimer::timeout, &context, [stop, timeout = policy.idleTimeout] {
            stop(UpdateError::urlLoading(
                UpdateError::TimedOut, QStringLiteral("no data for %1 ms").arg(qint64(timeout.count()))));
        });
        // Certificate errors are never ignored: the handshake fails, and the
        // download says why.
        QObject::connect(r, &QNetworkReply::sslErrors, &context, [stop](const QList<QSslError>& errors) {
            QStringList texts;
            for (const QSslError& error : errors)
                texts.append(error.errorString());
            stop(UpdateError::urlLoading(UpdateError::ServerCertificateUntrusted, texts.join(QStringLiteral("; "))));
        });
        QObject::connect(r, &QNetworkReply::metaDataChanged, &context, [state, r, stop, &idle] {
            idle.start();
            const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            state->redirecting = isRedirectStatus(status) && r->hasRawHeader("Location");
            if (state->redirecting)
                return;
            bool known = false;
            const qint64 length = r->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
            if (known && length > state->limit)
                stop(tooLong(length, state->limit));
            state->expected = known && length > 0 ? quint64(length) : 0;
        });
        QObject::connect(r, &QNetworkReply::readyRead, &context, [drain, &idle] {
            idle.start();
            drain();
        });
        // The expected total is the announced one: Qt names the received count
        // as the total once a body of unknown length has ended.
        QObject::connect(
            r, &QNetworkReply::downloadProgress, &context, [state, progress, &idle](qint64 received, qint64) {
                idle.start();
                if (progress && !state->failure && !state->redirecting)
                    progress(quint64(std::max<qint64>(received, 0)), state->expected);
            });
        idle.start();

        co_await waitForReply(r, token);
        idle.stop();
        if (!state->failure && !isTransportFailure(*r))
            drain();

        if (state->failure)
            co_return *state->failure;
        if (token.isCancelled())
            co_return UpdateError::cancellation();
        if (isTransportFailure(*r))
            co_return UpdateError::fromNetworkError(r->error(), r->errorString());
        const QVariant status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid() || status.toInt() < 200)
            co_return UpdateError::urlLoading(UpdateError::BadServerResponse, QStringLiteral("no final HTTP response"));

        if (state->redirecting) {
            const QUrl target = r->url().resolved(QUrl::fromEncoded(r->rawHeader("Location")));
            if (redirects >= kMaximumRedirects)
                co_return UpdateError::urlLoading(
                    UpdateError::HTTPTooManyRedirects, QStringLiteral("more than %1 redirects").arg(kMaximumRedirects));
            if (!isAllowedUpdateURL(target, policy.allowsLoopbackHTTP))
                co_return refusedURL(target);
            request.setUrl(target);
            continue;
        }

        if (!file.flush())
            co_return fileError(file, QStringLiteral("cannot write the download file"));
        UpdateDownloadedFile downloaded;
        downloaded.finalURL = r->url();
        downloaded.httpStatus = status.toInt();
        bool known = false;
        const qint64 length = r->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known)
            downloaded.contentLength = length;
        // The lock goes with the result: its holder is using the file.
        downloaded.inUse = holdLock(file.handle());
        file.setAutoRemove(false);
        downloaded.path = file.fileName();
        file.close();
        co_return downloaded;
    }
}

} // namespace vx
