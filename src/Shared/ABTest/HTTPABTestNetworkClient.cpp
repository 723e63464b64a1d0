/*
 * Sends a request as one JSON POST, waits for the reply and sorts the outcome into an answer or an
 * error. The tests run from cancellation through transport failure and missing status to an empty
 * body, and the order matters because one Qt error code can have several causes.
 */
#include "Shared/ABTest/HTTPABTestNetworkClient.h"

#include "Shared/Concurrency/CancellableReply.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace vx {

ABTestNetworkError ABTestNetworkError::missingHTTPResponse()
{
    return { Kind::MissingHTTPResponse, QStringLiteral("ABTest response did not include an HTTP response.") };
}

HTTPABTestNetworkClient::HTTPABTestNetworkClient(QNetworkAccessManager* session, std::chrono::milliseconds timeout)
    : session_(session)
    , timeout_(timeout)
{
}

QNetworkAccessManager* HTTPABTestNetworkClient::sharedSession()
{
    // The manager is a child of the application object and is destroyed with it. The QPointer then
    // becomes null, so a later call creates a new manager instead of returning a dangling pointer.
    static QPointer<QNetworkAccessManager> session;
    if (!session)
        session = new QNetworkAccessManager(QCoreApplication::instance());
    return session;
}

QCoro::Task<ABTestNetworkResult> HTTPABTestNetworkClient::send(ABTestRequest request, CancellationToken token)
{
    ABTestNetworkResult result;
    const QPointer<QNetworkAccessManager> session = session_;
    if (!session) {
        result.error = ABTestNetworkError { ABTestNetworkError::Kind::Transport,
            QStringLiteral("The HTTP client is no longer available.") };
        co_return result;
    }

    QNetworkRequest httpRequest(request.url);
    for (auto it = request.headers.begin(); it != request.headers.end(); ++it)
        httpRequest.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    httpRequest.setTransferTimeout(static_cast<int>(timeout_.count()));
    const QByteArray body = QJsonDocument(request.parameters).toJson(QJsonDocument::Compact);

    // Released on every path out of the coroutine. deleteLater is used because the coroutine may
    // be resumed from one of the reply's own signals, where deleting it directly is not allowed.
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        session->post(httpRequest, body), [](QNetworkReply* r) { r->deleteLater(); });
    co_await waitForReply(reply.get(), token);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // HostNotFoundError is 3 and fails the exchange, while ContentNotFoundError, Qt's code for a
    // 404, is 203 and goes on as an answer.
    const QNetworkReply::NetworkError error = reply->error();
    // Codes below 200 are failures of the exchange itself; the others describe an
    // HTTP answer, which is the caller's to judge.
    const bool transportFailed = error != QNetworkReply::NoError && static_cast<int>(error) < 200;
    // Tested first, since an aborted reply also reports OperationCanceledError and would be taken
    // for a timeout below.
    if (token.isCancelled()) {
        result.error = ABTestNetworkError { ABTestNetworkError::Kind::Cancelled, QStringLiteral("cancelled") };
        co_return result;
    }
    if (transportFailed) {
        // Qt's transfer timeout aborts the reply, which shows as OperationCanceledError, so both
        // codes count as a timeout.
        if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
            result.error
                = ABTestNetworkError { ABTestNetworkError::Kind::TimedOut, QStringLiteral("The request timed out.") };
        else
            result.error = ABTestNetworkError { ABTestNetworkError::Kind::Transport, reply->errorString() };
        co_return result;
    }
    if (!status.isValid()) {
        result.error = ABTestNetworkError::missingHTTPResponse();
        co_return result;
    }

    result.response.statusCode = status.toInt();
    for (const auto& pair : reply->rawHeaderPairs())
        result.response.headers.append(pair);
    result.body = reply->readAll();
    // HTTP defines 204 and 205 as answers without content. For other codes an empty body is an
    // error, though the status and headers stay in the result.
    if (result.body.isEmpty() && result.response.statusCode != 204 && result.response.statusCode != 205) {
        result.error = ABTestNetworkError { ABTestNetworkError::Kind::EmptyBody,
            QStringLiteral("The server returned an empty response body (status %1).").arg(result.response.statusCode) };
        result.body.clear();
    }
    co_return result;
}

} // namespace vx
