#pragma once

#include "Shared/Analytics/UsageAnalyticsClient.h"
#include "Shared/Config/InfoBundle.h"
#include "Shared/Logging/LogManager.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace vx {

struct UsageAnalyticsConfiguration {
    // Batches are POSTed here; an empty or unusable URL means events are only logged.
    QUrl endpoint;
    // The external-services switch: nothing is ever sent, events are only logged.
    bool sendingDisabled = false;
    // A batch goes out once this many events wait, or `batchDelay` after the first one.
    int maxBatchSize = 20;
    std::chrono::milliseconds batchDelay { 10'000 };
    // After a failed batch the same events are tried again this much later.
    std::chrono::milliseconds retryDelay { 60'000 };
    // Time-out of one upload without progress.
    std::chrono::milliseconds requestTimeout { 15'000 };
    // Bound on memory while the collector is unreachable: past it the oldest
    // waiting events are dropped (the order of the rest is kept).
    qsizetype maxQueuedEvents = 1000;

    // "VXAnalyticsEndpoint" of the Info resource; the switch from the runtime environment.
    static UsageAnalyticsConfiguration fromInfo(const InfoBundle& bundle, bool externalServicesDisabled);
};

// Our own usage-analytics client. Configured once per process; from then on it
// has a session (identified by the configuration time in seconds since 1970),
// queues events in the order they were logged and sends them in batches as
// JSON to the endpoint:
//
//   POST <endpoint>   Content-Type: application/json
//   {"session_id": 1735689600,
//    "events": [{"name": "app_launch", "timestamp_ms": 1735689600123, "params": {...}}, ...]}
//
// One upload is in flight at a time and events leave the queue only after a
// 2xx answer, so batches arrive in logging order; a failed batch is retried
// first. logEvent() only queues and never waits for the network.
// Lives on the main thread.
class HttpUsageAnalyticsClient final : public QObject, public UsageAnalyticsClient {
    Q_OBJECT
public:
    explicit HttpUsageAnalyticsClient(QObject* parent = nullptr);
    ~HttpUsageAnalyticsClient() override;

    // The process-wide client, owned by the application object.
    static std::shared_ptr<HttpUsageAnalyticsClient> shared();

    // The first call wins; later calls are ignored. Before it, events are
    // dropped with a debug line and there is no session.
    void configure(const UsageAnalyticsConfiguration& configuration);
    bool isConfigured() const { return configured_; }
    // Lines of the client itself below this level are dropped (default Debug).
    void setMinimumLogLevel(LogLevel level) { minimumLogLevel_ = level; }

    void logEvent(const QString& name, const AnalyticsParameters& parameters) override;
    void fetchSessionID(QObject* context, SessionIDCompletion completion) override;

    // Starts sending what is queued now instead of waiting for the batch delay.
    void flush();
    // For termination only: sends what is queued and runs a local event loop
    // until everything is delivered, an upload fails or `timeout` has passed.
    // True when nothing is left to send.
    bool flushAndWait(std::chrono::milliseconds timeout);
    qsizetype pendingEventCount() const { return static_cast<qsizetype>(queue_.size()); }
    std::optional<qint64> sessionID() const { return sessionID_; }

Q_SIGNALS:
    // An upload ended, delivered or not.
    void uploadFinished();

private:
    struct QueuedEvent {
        QString name;
        qint64 timestampMs = 0;
        AnalyticsParameters parameters;
    };

    bool sends() const;
    void scheduleSend(std::chrono::milliseconds delay);
    void sendNextBatch();
    void finishBatch(QNetworkReply* reply);
    QByteArray batchBody(qsizetype count) const;
    void log(LogLevel level, const QString& message) const;

    UsageAnalyticsConfiguration configuration_;
    bool configured_ = false;
    LogLevel minimumLogLevel_ = LogLevel::Debug;
    std::optional<qint64> sessionID_;
    std::deque<QueuedEvent> queue_;
    qsizetype inFlightCount_ = 0; // the first events of queue_ that are being uploaded
    bool backingOff_ = false; // a batch failed and the retry delay is running
    bool draining_ = false; // flushAndWait() runs: no batch delay between uploads
    QTimer sendTimer_;
    QNetworkAccessManager* network_ = nullptr;
};

} // namespace vx
