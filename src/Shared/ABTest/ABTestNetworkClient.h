#pragma once

#include "Shared/Concurrency/Core/Cancellation.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

namespace vx {

// One request of the experiment service: sent as a JSON POST.
struct ABTestRequest {
    QUrl url;
    QMap<QString, QString> headers;
    QJsonObject parameters; // the body

    friend bool operator==(const ABTestRequest&, const ABTestRequest&) = default;
};

// What the service reads of an HTTP answer.
struct ABTestHTTPResponse {
    int statusCode = 0;
    QList<std::pair<QByteArray, QByteArray>> headers;

    // The first header of that name, compared without regard to case; none when absent.
    std::optional<QByteArray> header(const QByteArray& name) const
    {
        for (const auto& [headerName, value] : headers) {
            if (headerName.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return std::nullopt;
    }
};

struct ABTestNetworkError {
    enum class Kind {
        MissingHTTPResponse, // the exchange ended without an HTTP response
        Transport, // no connection, refused, reset, TLS ...
        TimedOut,
        Cancelled,
        EmptyBody, // an empty body with a status other than 204 or 205
    };
    Kind kind = Kind::Transport;
    QString description;

    QString localizedDescription() const { return description; }
    static ABTestNetworkError missingHTTPResponse();
};

// Either the body and the HTTP response, or an error.
struct ABTestNetworkResult {
    std::optional<ABTestNetworkError> error;
    QByteArray body;
    ABTestHTTPResponse response;

    bool succeeded() const { return !error.has_value(); }
};

// The transport of the experiment service: one HTTP exchange, no judging of
// the status or the body. Cancelling `token` while the exchange runs makes it
// fail with a Cancelled error.
class ABTestNetworkClient {
public:
    virtual ~ABTestNetworkClient() = default;
    virtual QCoro::Task<ABTestNetworkResult> send(ABTestRequest request, CancellationToken token) = 0;
};

} // namespace vx
