#pragma once

#include "Shared/Concurrency/Core/Cancellation.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>
#include <utility>
#include <variant>

namespace vx {

// One request to the scanning service: always a POST with a JSON body.
struct RemoteSecurityScanRequest {
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Longest time the transfer may go without progress before it fails.
    std::chrono::milliseconds timeout { 15'000 };
};

// What came back. `statusCode` is none when the answer was not an HTTP response.
struct RemoteSecurityScanResponse {
    std::optional<int> statusCode;
    QByteArray body;
};

// A request that produced no response: the URL-loading error code (see
// urlLoadingErrorCode() in QtNetworkRemoteSecurityScanTransport.h) and a
// description for the log. Never holds request or response content.
struct RemoteSecurityScanTransportFailure {
    int urlErrorCode = -1;
    QString description;
};

using RemoteSecurityScanTransportResult = std::variant<RemoteSecurityScanResponse, RemoteSecurityScanTransportFailure>;

// Sends one request and hands back the response or the loading failure.
// Cancelling `cancellation` stops a request in flight; it then fails with the
// cancellation code (-999). Main thread only.
class RemoteSecurityScanTransport {
public:
    virtual ~RemoteSecurityScanTransport() = default;
    virtual QCoro::Task<RemoteSecurityScanTransportResult> data(
        RemoteSecurityScanRequest request, CancellationToken cancellation)
        = 0;
};

} // namespace vx
