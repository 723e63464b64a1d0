#pragma once

#include "Shared/ABTest/ABTestNetworkClient.h"

#include <QPointer>

#include <chrono>

class QNetworkAccessManager;

namespace vx {

// ABTestNetworkClient over Qt's HTTP stack. Sends a POST with the request's
// headers and its parameters as compact JSON, accepts any HTTP status, and
// applies the raw-data rule: an empty body fails unless the status is 204 or
// 205. No retries. Qt sets no time-out of its own, so every request gets one.
//
// Runs on the thread of `session` (the main thread for the shared session).
class HTTPABTestNetworkClient final : public ABTestNetworkClient {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout { 30'000 };

    explicit HTTPABTestNetworkClient(
        QNetworkAccessManager* session = sharedSession(), std::chrono::milliseconds timeout = kDefaultTimeout);

    // The process's default HTTP client object: created on first use on the
    // calling (main) thread and owned by the application object.
    static QNetworkAccessManager* sharedSession();

    QCoro::Task<ABTestNetworkResult> send(ABTestRequest request, CancellationToken token) override;

private:
    QPointer<QNetworkAccessManager> session_;
    std::chrono::milliseconds timeout_;
};

} // namespace vx
