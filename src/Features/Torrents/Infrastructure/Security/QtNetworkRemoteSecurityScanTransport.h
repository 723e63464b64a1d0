#pragma once

#include "Features/Torrents/Infrastructure/Security/RemoteSecurityScanTransport.h"

#include <QNetworkReply>

#include <memory>

class QNetworkAccessManager;

namespace vx {

// The URL-loading error code reported for a Qt network error, so that failure
// categories ("url_error_<code>") read the same as the other desktop client's:
//
// | Qt error                                              | code  | meaning                 |
// |-------------------------------------------------------|-------|-------------------------|
// | OperationCanceledError                                | -999  | cancelled               |
// | TimeoutError, ProxyTimeoutError                       | -1001 | timed out               |
// | ProtocolUnknownError                                  | -1002 | unsupported URL         |
// | HostNotFoundError, ProxyNotFoundError                 | -1003 | cannot find host        |
// | ConnectionRefusedError, ProxyConnectionRefusedError   | -1004 | cannot connect to host  |
// | RemoteHostClosedError, ProxyConnectionClosedError,    | -1005 | connection lost         |
// |   TemporaryNetworkFailureError                        |       |                         |
// | TooManyRedirectsError, InsecureRedirectError          | -1007 | too many redirects      |
// | NetworkSessionFailedError                             | -1009 | not connected           |
// | content, protocol and server errors (201-499)         | -1011 | bad server response     |
// | ProxyAuthenticationRequiredError                      | -1013 | authentication required |
// | BackgroundRequestNotAllowedError                      | -1020 | data not allowed        |
// | SslHandshakeFailedError                               | -1200 | secure connection failed|
// | anything else (UnknownNetworkError, ...)              | -1    | unknown                 |
//
// A body above the size cap fails with -1103 (data length exceeds maximum).
int urlLoadingErrorCode(QNetworkReply::NetworkError error);

// Sends scan requests with QNetworkAccessManager. Main thread only.
//
// Safe forms: TLS certificates are always verified (nothing here relaxes
// them); redirects are followed only within the request's own origin (scheme,
// host and port), so the service token header never reaches another host: a
// redirect elsewhere is not followed and comes back as the 3xx response; bodies
// above `maxBodySize` are cut off and fail. The transfer time-out of a request
// is its `timeout` without progress.
class QtNetworkRemoteSecurityScanTransport final : public RemoteSecurityScanTransport {
public:
    static constexpr qint64 defaultMaxBodySize = 256 * 1024;

    explicit QtNetworkRemoteSecurityScanTransport(qint64 maxBodySize = defaultMaxBodySize);
    ~QtNetworkRemoteSecurityScanTransport() override;

    QCoro::Task<RemoteSecurityScanTransportResult> data(
        RemoteSecurityScanRequest request, CancellationToken cancellation) override;

private:
    std::unique_ptr<QNetworkAccessManager> network_;
    qint64 maxBodySize_;
};

} // namespace vx
