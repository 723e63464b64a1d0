/*
 * Queues usage events in memory and posts them as JSON batches, with one single-shot timer
 * deciding when the next upload starts. logEvent() appends and arms the timer, sendNextBatch()
 * posts the front of the queue, and finishBatch() either removes those events or arms a retry.
 * inFlightCount_ ties these steps together: it marks how many front events belong to the running
 * upload, so nothing may be removed from that range until the reply is in. configure() has to come
 * first, because without it events are logged and dropped.
 */
#include "Shared/Analytics/HttpUsageAnalyticsClient.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

namespace vx {

// A missing key gives an empty endpoint, which configure() accepts silently as logging only; the
// scheme and host are checked there, not here.
UsageAnalyticsConfiguration UsageAnalyticsConfiguration::fromInfo(
    const InfoBundle& bundle, bool externalServicesDisabled)
{
    UsageAnalyticsConfiguration configuration;
    configuration.endpoint = QUrl(bundle.string(QStringLiteral("VXAnalyticsEndpoint")).value_or(QString()).trimmed());
    configuration.sendingDisabled = externalServicesDisabled;
    return configuration;
}

HttpUsageAnalyticsClient::HttpUsageAnalyticsClient(QObject* parent)
    : QObject(parent)
{
    // The same timer serves the batch delay, the retry delay and immediate sends, so at most one
    // send is pending.
    sendTimer_.setSingleShot(true);
    connect(&sendTimer_, &QTimer::timeout, this, &HttpUsageAnalyticsClient::sendNextBatch);
}

HttpUsageAnalyticsClient::~HttpUsageAnalyticsClient() = default;

std::shared_ptr<HttpUsageAnalyticsClient> HttpUsageAnalyticsClient::shared()
{
    // Parented to the application object so that the network manager goes away
    // before Qt does; the shared pointer never deletes it.
    static const std::shared_ptr<HttpUsageAnalyticsClient> instance(
        new HttpUsageAnalyticsClient(QCoreApplication::instance()), [](HttpUsageAnalyticsClient*) {});
    return instance;
}

void HttpUsageAnalyticsClient::configure(const UsageAnalyticsConfiguration& configuration)
{
    if (configured_) {
        log(LogLevel::Warning, QStringLiteral("[AnalyticsClient] Ignored a second configuration"));
        return;
    }
    configuration_ = configuration;
    // Both limits are raised to workable values: a batch size of 0 becomes 1, and a queue limit of
    // 5 with batches of 20 becomes 20. The queue limit is thus at least one full batch, which the
    // erase in logEvent() relies on.
    configuration_.maxBatchSize = std::max(1, configuration_.maxBatchSize);
    configuration_.maxQueuedEvents = std::max<qsizetype>(configuration_.maxBatchSize, configuration_.maxQueuedEvents);
    const QUrl& endpoint = configuration_.endpoint;
    if (!endpoint.isEmpty()
        && (!endpoint.isValid() || endpoint.host().isEmpty()
            || (endpoint.scheme() != QLatin1String("https") && endpoint.scheme() != QLatin1String("http")))) {
        log(LogLevel::Error,
            QStringLiteral("[AnalyticsClient] The analytics endpoint is not an http(s) URL; events are only logged"));
        configuration_.endpoint = QUrl();
    }
    // Must be set before sends() is asked below, since that returns false while unconfigured and
    // no network manager would be created.
    configured_ = true;
    sessionID_ = QDateTime::currentSecsSinceEpoch();
    if (sends())
        network_ = new QNetworkAccessManager(this);
}

bool HttpUsageAnalyticsClient::sends() const
{
    return configured_ && !configuration_.sendingDisabled && !configuration_.endpoint.isEmpty();
}

void HttpUsageAnalyticsClient::logEvent(const QString& name, const AnalyticsParameters& parameters)
{
    if (!sends()) {
        log(LogLevel::Debug, QStringLiteral("[AnalyticsClient] Not sending event name=") + name);
        return;
    }
    queue_.push_back({ name, QDateTime::currentMSecsSinceEpoch(), parameters });
    // With a limit of 1000 and 20 events in flight, the 1001st event removes index 20, the oldest
    // one not being uploaded. That index exists because the limit is never below the batch size.
    if (static_cast<qsizetype>(queue_.size()) > configuration_.maxQueuedEvents) {
        // Never touch the batch on the wire: its events are removed by count when it succeeds.
        queue_.erase(queue_.begin() + inFlightCount_);
        log(LogLevel::Warning, QStringLiteral("[AnalyticsClient] Queue full; dropped the oldest waiting event"));
    }
    if (backingOff_)
        return; // the retry timer is already set; a failing collector is not pressed harder
    // Events on the wire do not count: with 25 queued and 20 in flight only 5 wait, so a batch of
    // 20 is not yet due.
    const auto waiting = static_cast<qsizetype>(queue_.size()) - inFlightCount_;
    if (waiting >= configuration_.maxBatchSize)
        scheduleSend(std::chrono::milliseconds(0));
    else if (!sendTimer_.isActive())
        scheduleSend(configuration_.batchDelay);
}

void HttpUsageAnalyticsClient::fetchSessionID(QObject* context, SessionIDCompletion completion)
{
    // The value is copied now and delivered through the event loop of the context's thread, so the
    // completion does not run inside this call. It gets no value if configure() has not run.
    const std::optional<qint64> session = sessionID_;
    QMetaObject::invokeMethod(
        context, [completion = std::move(completion), session] { completion(session); }, Qt::QueuedConnection);
}

void HttpUsageAnalyticsClient::flush()
{
    // Leaves the retry pause early: the immediate send replaces the retry timer, and logEvent()
    // may schedule again.
    backingOff_ = false;
    if (sends())
        scheduleSend(std::chrono::milliseconds(0));
}

bool HttpUsageAnalyticsClient::flushAndWait(std::chrono::milliseconds timeout)
{
    // When nothing is sent, nothing was queued either, so this returns true at once.
    if (!sends() || queue_.empty())
        return queue_.empty();
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    // With the loop as context, the connection ends together with the local objects it captures. A
    // success that leaves events behind keeps the loop running for the next batch.
    connect(this, &HttpUsageAnalyticsClient::uploadFinished, &loop, [this, &loop] {
        if (queue_.empty() || backingOff_)
            loop.quit();
    });
    // Set before flush() so that finishBatch() sends even a partial remainder without the batch
    // delay.
    draining_ = true;
    flush();
    deadline.start(timeout);
    loop.exec();
    draining_ = false;
    return queue_.empty();
}

// Keeps whichever send is nearer: with 8 s left, a delay of 60 s changes nothing, while a delay of
// 0 restarts the timer.
void HttpUsageAnalyticsClient::scheduleSend(std::chrono::milliseconds delay)
{
    // A nearer send replaces a later one; an upload in flight schedules its own follow-up.
    if (sendTimer_.isActive() && sendTimer_.remainingTimeAsDuration() <= delay)
        return;
    sendTimer_.start(delay);
}

void HttpUsageAnalyticsClient::sendNextBatch()
{
    // The timer can fire during an upload. Returning is enough then, because finishBatch()
    // schedules the next send itself if events remain.
    if (inFlightCount_ > 0 || queue_.empty() || !network_)
        return;
    backingOff_ = false;
    const qsizetype count = std::min<qsizetype>(static_cast<qsizetype>(queue_.size()), configuration_.maxBatchSize);
    QNetworkRequest request(configuration_.endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(static_cast<int>(configuration_.requestTimeout.count()));
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // From here the first events are pinned: new ones join at the back and overflow drops start
    // behind this count.
    inFlightCount_ = count;
    QNetworkReply* reply = network_->post(request, batchBody(count));
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finishBatch(reply); });
}

void HttpUsageAnalyticsClient::finishBatch(QNetworkReply* reply)
{
    // Deferred because this runs from the reply's own finished signal, and the reply is still read
    // below.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool delivered = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    const qsizetype count = inFlightCount_;
    // Cleared for a failure too, so those events become ordinary waiting ones and can be dropped
    // if the queue overflows before the retry.
    inFlightCount_ = 0;
    if (!delivered) {
        log(LogLevel::Error,
            QStringLiteral("[AnalyticsClient] Upload failed status=%1 error=%2; retrying")
                .arg(QString::number(status), QString::number(static_cast<int>(reply->error()))));
        backingOff_ = true;
        // Without the stop, scheduleSend() would keep a nearer batch timer and the retry would
        // come before its delay.
        sendTimer_.stop();
        scheduleSend(configuration_.retryDelay);
        Q_EMIT uploadFinished();
        return;
    }
    queue_.erase(queue_.begin(), queue_.begin() + count);
    log(LogLevel::Debug, QStringLiteral("[AnalyticsClient] Delivered events=") + QString::number(count));
    // With 45 queued and batches of 20, the first success leaves 25 and sends again at once; the
    // second leaves 5, which wait for the batch delay unless draining.
    if (static_cast<qsizetype>(queue_.size()) >= configuration_.maxBatchSize || (draining_ && !queue_.empty()))
        scheduleSend(std::chrono::milliseconds(0));
    else if (!queue_.empty())
        scheduleSend(configuration_.batchDelay);
    // Emitted last so that listeners such as flushAndWait() see the shortened queue and the next
    // send already arranged.
    Q_EMIT uploadFinished();
}

// Reads the first events without removing them, so a retry can build them again with their
// original timestamps. The count must not exceed the queue size.
QByteArray HttpUsageAnalyticsClient::batchBody(qsizetype count) const
{
    QJsonArray events;
    for (qsizetype i = 0; i < count; ++i) {
        const QueuedEvent& event = queue_[static_cast<std::size_t>(i)];
        events.append(QJsonObject {
            { QStringLiteral("name"), event.name },
            { QStringLiteral("timestamp_ms"), event.timestampMs },
            { QStringLiteral("params"), QJsonObject::fromVariantMap(event.parameters) },
        });
    }
    QJsonObject body { { QStringLiteral("events"), events } };
    if (sessionID_)
        body.insert(QStringLiteral("session_id"), *sessionID_);
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

void HttpUsageAnalyticsClient::log(LogLevel level, const QString& message) const
{
    // Relies on the numeric order of the levels.
    if (static_cast<int>(level) < static_cast<int>(minimumLogLevel_))
        return;
    switch (level) {
    case LogLevel::Debug:
        LogManager::debug(message, LogCategory::Analytics);
        break;
    case LogLevel::Info:
        LogManager::info(message, LogCategory::Analytics);
        break;
    case LogLevel::Warning:
        LogManager::warning(message, LogCategory::Analytics);
        break;
    case LogLevel::Error:
    case LogLevel::Fault:
        LogManager::error(message, LogCategory::Analytics);
        break;
    }
}

} // namespace vx
