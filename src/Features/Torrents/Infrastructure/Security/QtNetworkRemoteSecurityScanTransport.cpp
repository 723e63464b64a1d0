/*
 * Posts one request through Qt's network classes and turns whatever the reply ends in into one of
 * two values: an HTTP response with its status, or a failure with a numeric loading code. While
 * the coroutine waits, two signal handlers watch the reply and stop it on a redirect to another
 * origin or on an oversized body. They leave their reason in a shared ReplyWatch, which is read
 * before Qt's own error, because an abort shows up there only as a cancelled operation.
 */
#include "Features/Torrents/Infrastructure/Security/QtNetworkRemoteSecurityScanTransport.h"

#include "Shared/Concurrency/CancellableReply.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

namespace vx {

namespace {

    constexpr int kCancelledCode = -999;
    constexpr int kTimedOutCode = -1001;
    constexpr int kBodyTooLargeCode = -1103;

    // A missing port counts as the scheme's default, so an https URL without a port matches the
    // same URL with port 443.
    bool sameOrigin(const QUrl& a, const QUrl& b)
    {
        return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
            && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
            && a.port(a.scheme() == QLatin1String("https") ? 443 : 80)
            == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
    }

    // What we did to a reply besides what Qt reports for it; shared with the
    // reply's signal handlers, which may outlive the awaiting coroutine's frame.
    struct ReplyWatch {
        bool bodyTooLarge = false;
        std::optional<int> refusedRedirectStatus;
    };

    // Queued, so that the abort runs from the event loop and not inside the reply signal whose
    // handler asks for it. If the reply is destroyed first, Qt drops the call.
    void abortLater(QNetworkReply* reply)
    {
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    }

    // Lets a unique_ptr own a reply. Deletion waits for the event loop, since the coroutine may
    // end while a signal of the reply is still being delivered.
    struct DeleteLater {
        void operator()(QNetworkReply* reply) const
        {
            if (reply)
                reply->deleteLater();
        }
    };

} // namespace

int urlLoadingErrorCode(QNetworkReply::NetworkError error)
{
    using E = QNetworkReply::NetworkError;
    switch (error) {
    // data() settles this error before it calls here, because a transfer time-out can arrive under
    // the same name.
    case E::OperationCanceledError:
        return kCancelledCode;
    case E::TimeoutError:
    case E::ProxyTimeoutError:
        return kTimedOutCode;
    case E::ProtocolUnknownError:
        return -1002;
    case E::HostNotFoundError:
    case E::ProxyNotFoundError:
        return -1003;
    case E::ConnectionRefusedError:
    case E::ProxyConnectionRefusedError:
        return -1004;
    case E::RemoteHostClosedError:
    case E::ProxyConnectionClosedError:
    case E::TemporaryNetworkFailureError:
        return -1005;
    case E::TooManyRedirectsError:
    case E::InsecureRedirectError:
        return -1007;
    case E::NetworkSessionFailedError:
        return -1009;
    case E::ProxyAuthenticationRequiredError:
        return -1013;
    case E::BackgroundRequestNotAllowedError:
        return -1020;
    case E::SslHandshakeFailedError:
        return -1200;
    default:
        break;
    }
    // ContentNotFoundError, for example, is 203 and gives -1011. ProtocolUnknownError, 301, lies
    // in the range too, but the switch has already answered it.
    const int raw = static_cast<int>(error);
    if (raw >= 201 && raw <= 499)
        return -1011;
    return -1;
}

QtNetworkRemoteSecurityScanTransport::QtNetworkRemoteSecurityScanTransport(qint64 maxBodySize)
    : network_(std::make_unique<QNetworkAccessManager>())
    , maxBodySize_(maxBodySize)
{
}

QtNetworkRemoteSecurityScanTransport::~QtNetworkRemoteSecurityScanTransport() = default;

QCoro::Task<RemoteSecurityScanTransportResult> QtNetworkRemoteSecurityScanTransport::data(
    RemoteSecurityScanRequest request, CancellationToken cancellation)
{
    if (cancellation.isCancelled())
        co_return RemoteSecurityScanTransportFailure { kCancelledCode, QStringLiteral("cancelled") };

    QNetworkRequest networkRequest(request.url);
    // Under this policy Qt holds a redirect back until redirectAllowed is emitted, which leaves
    // the decision to the handler below.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    networkRequest.setTransferTimeout(static_cast<int>(request.timeout.count()));
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);

    std::unique_ptr<QNetworkReply, DeleteLater> reply(network_->post(networkRequest, request.body));
    QNetworkReply* raw = reply.get();
    auto watch = std::make_shared<ReplyWatch>();
    const QUrl origin = request.url;
    const qint64 maxBodySize = maxBodySize_;

    // Every hop is compared with the URL first requested, not with the hop before it, and a
    // relative target is resolved against that URL.
    QObject::connect(raw, &QNetworkReply::redirected, raw, [raw, watch, origin](const QUrl& target) {
        if (sameOrigin(origin, origin.resolved(target))) {
            Q_EMIT raw->redirectAllowed();
            return;
        }
        watch->refusedRedirectStatus = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        abortLater(raw);
    });
    QObject::connect(
        raw, &QNetworkReply::downloadProgress, raw, [raw, watch, maxBodySize](qint64 received, qint64 total) {
            // Qt passes a total of -1 while the length is unknown, so the received count is tested
            // as well. A body of exactly maxBodySize bytes passes, and the flag keeps a second
            // abort from being queued.
            if (!watch->bodyTooLarge && (received > maxBodySize || total > maxBodySize)) {
                watch->bodyTooLarge = true;
                abortLater(raw);
            }
        });

    co_await waitForReply(raw, cancellation);

    if (watch->refusedRedirectStatus)
        co_return RemoteSecurityScanResponse { *watch->refusedRedirectStatus, {} };
    // The buffered size is tested again, so the cap does not depend on the progress handler alone.
    if (watch->bodyTooLarge || raw->bytesAvailable() > maxBodySize)
        co_return RemoteSecurityScanTransportFailure { kBodyTooLargeCode, QStringLiteral("response body too large") };

    const QNetworkReply::NetworkError error = raw->error();
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int rawError = static_cast<int>(error);
    // Qt also flags 4xx and 5xx answers as errors (201-499); those are still
    // complete HTTP responses whose status the caller judges.
    const bool httpAnswer
        = status.isValid() && (error == QNetworkReply::NoError || (rawError >= 201 && rawError <= 499));
    // A connection lost halfway through a 200 answer has a valid status but an error outside
    // 201-499, so its partial body is not returned as a response.
    if (httpAnswer)
        co_return RemoteSecurityScanResponse { status.toInt(), raw->readAll() };

    if (error == QNetworkReply::OperationCanceledError) {
        // Besides our own aborts above, only the caller's cancellation and the
        // transfer time-out abort a reply.
        if (cancellation.isCancelled())
            co_return RemoteSecurityScanTransportFailure { kCancelledCode, QStringLiteral("cancelled") };
        co_return RemoteSecurityScanTransportFailure { kTimedOutCode, QStringLiteral("the request timed out") };
    }
    co_return RemoteSecurityScanTransportFailure { urlLoadingErrorCode(error), raw->errorString() };
}

} // namespace vx
