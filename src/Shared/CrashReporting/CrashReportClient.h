#pragma once

#include "Shared/Concurrency/Core/SerialQueue.h"
#include "Shared/CrashReporting/CrashEvent.h"

#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace vx {

class MainThreadWatchdog;

// What the memory monitor and the crash-reporting manager need of the client.
class CrashReportSink {
public:
    virtual ~CrashReportSink() = default;
    // Changes the scope that later events (and the next start's crash report) carry.
    virtual void configureScope(const std::function<void(CrashScope&)>& change) = 0;
    // Captures with the current scope.
    virtual void captureEvent(CrashEvent event) = 0;
};

struct CrashReportClientOptions {
    QString dsn; // http(s) URL that receives one POSTed JSON event per request
    QString environment;
    QString releaseName;
    QString dist;
    bool debug = false; // the client logs what it stores and sends
    bool sendDefaultPii = false; // attach the machine's host name as "server_name"
    bool enableDiagnosticReports = false; // the hang watchdog, reporting as the platform's hang diagnostics
    bool attachDiagnosticPayloads = false; // no raw payloads exist here; kept for the configuration's sake
    bool enableNetworkTracking = false;
    bool enableNetworkBreadcrumbs = false;
    bool enableCaptureFailedRequests = false;
    QList<QRegularExpression> tracePropagationTargets;
    QList<QRegularExpression> failedRequestTargets;
    std::function<std::optional<CrashBreadcrumb>(CrashBreadcrumb)> beforeBreadcrumb;
    std::function<std::optional<CrashSpan>(CrashSpan)> beforeSendSpan;
    bool enableAppHangTracking = false; // the hang watchdog, reporting as in-process app hangs
    double appHangTimeoutInterval = 2.0; // seconds
    std::function<std::optional<CrashEvent>(CrashEvent)> beforeSend;
    std::optional<double> tracesSampleRate;
    std::optional<float> profileSessionSampleRate;
    bool profileLifecycleFollowsTraces = false;

    // Where events, the scope and fatal-signal reports are kept (the caches folder).
    QString storeDirectory;
    bool installFatalSignalHandler = true;
    std::chrono::milliseconds requestTimeout { 15'000 };
    qsizetype maxBreadcrumbs = CrashScope::kDefaultMaxBreadcrumbs;
    qsizetype maxStoredEvents = 30; // oldest dropped beyond this while the collector is unreachable
};

// Our crash-reporting client. Before start() it records nothing. From start()
// on it keeps a scope (tags, contexts, extras, the last breadcrumbs) that is
// mirrored to "scope.json" in the store folder, stores each captured event as
// a JSON file under "events/" and POSTs the files one at a time to the
// endpoint, deleting each after a 2xx answer; what could not be delivered is
// sent at the next start. A fatal signal leaves a report
// ("fatal-<pid>.crash", see FatalSignalHandler.h) that the next start turns
// into an event carrying the crashed run's scope.
//
// start(), flush() and the uploads run on the thread that called start() (the
// main thread); breadcrumbs, scope changes and captures may come from any thread.
class CrashReportClient final : public QObject, public CrashReportSink {
    Q_OBJECT
public:
    explicit CrashReportClient(QObject* parent = nullptr);
    ~CrashReportClient() override;

    // The first call wins. False when the client was already started.
    bool start(CrashReportClientOptions options);
    bool isStarted() const { return started_.load(std::memory_order_acquire); }

    void addBreadcrumb(CrashBreadcrumb breadcrumb);
    void configureScope(const std::function<void(CrashScope&)>& change) override;
    void captureEvent(CrashEvent event) override;
    // Captures with `scope` in place of the current one.
    void captureEvent(CrashEvent event, const CrashScope& scope);

    // Sends what is stored, running a local event loop until everything is
    // delivered, an upload fails or `timeout` has passed. True when nothing is
    // left to send.
    bool flush(std::chrono::milliseconds timeout);
    // Waits until every capture and scope change made so far is on disk.
    void waitUntilStored();
    // Stops watching for hangs (the main loop is ending).
    void stopHangTracking();

    CrashScope scope() const;
    QString storeDirectory() const;
    QStringList storedEventFiles() const; // oldest first
    QString fatalReportPath() const;

Q_SIGNALS:
    // An upload ended, delivered or not.
    void uploadFinished();

private:
    void importFatalReports(const CrashScope& previousScope);
    void storeEvent(CrashEvent event, const CrashScope& scope);
    void scheduleScopeWrite();
    void sendNext();
    void finishUpload(QNetworkReply* reply, const QString& file);
    void onHang(std::chrono::milliseconds blockedFor, CrashStackTrace stackTrace);
    void log(const QString& message) const;

    std::atomic<bool> started_ { false };
    CrashReportClientOptions options_; // fixed once started
    QUrl uploadURL_; // invalid: events are only stored
    mutable std::mutex mutex_;
    CrashScope scope_;
    std::atomic<bool> scopeWriteQueued_ { false };
    std::atomic<quint64> captureSequence_ { 0 };
    QPointer<QNetworkAccessManager> network_;
    QPointer<QNetworkReply> inFlight_;
    bool lastUploadFailed_ = false;
    std::unique_ptr<MainThreadWatchdog> watchdog_;
    std::unique_ptr<SerialQueue> storeQueue_;
};

} // namespace vx
