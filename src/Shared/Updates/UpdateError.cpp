/*
 * Turns Qt's network errors into the URL-loading codes of UpdateError, and an error with the
 * failures it wraps into one text for the log.
 */
#include "Shared/Updates/UpdateError.h"

namespace vx {

UpdateError UpdateError::fromNetworkError(QNetworkReply::NetworkError error, const QString& description)
{
    // Stands for each error without a case below, NoError included, so an unlisted one counts as a
    // bad answer and not as an offline state.
    int code = BadServerResponse;
    switch (error) {
    case QNetworkReply::OperationCanceledError:
        code = Cancelled;
        break;
    case QNetworkReply::TimeoutError:
        code = TimedOut;
        break;
    case QNetworkReply::HostNotFoundError:
        code = CannotFindHost;
        break;
    case QNetworkReply::ConnectionRefusedError:
        code = CannotConnectToHost;
        break;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        code = NetworkConnectionLost;
        break;
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        code = NotConnectedToInternet;
        break;
    case QNetworkReply::SslHandshakeFailedError:
        code = SecureConnectionFailed;
        break;
    case QNetworkReply::TooManyRedirectsError:
        code = HTTPTooManyRedirects;
        break;
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::ProtocolUnknownError:
        code = UnsupportedURL;
        break;
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::ContentGoneError:
        code = ResourceUnavailable;
        break;
    default:
        break;
    }
    return urlLoading(code, description);
}

QString UpdateError::logText() const
{
    // Indexed by the domain's number: the order must follow UpdateError::Domain, and a domain
    // added there needs its name here.
    static const char* const names[] = { "cancelled", "url", "updater", "file", "archive", "signature" };
    QString text = QString::fromLatin1(names[int(domain)]) + u' ' + QString::number(code);
    if (!description.isEmpty())
        text += QStringLiteral(": ") + description;
    // Recursion walks the chain from the outermost error inwards, giving for example "updater
    // 4001: Cannot swap in the update: file 13: /home/a/app: Permission denied".
    if (underlying)
        text += QStringLiteral(": ") + underlying->logText();
    return text;
}

} // namespace vx
