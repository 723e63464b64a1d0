/*
 * Turns captured events into JSON files on disk and uploads them one by one, so that a report
 * outlives the process that made it. A capture takes on the scope, fills its gaps from the
 * options, passes the event filter and goes to a serial store queue, which writes the file, trims
 * the folder and asks the application's thread to start an upload. A delivered file is deleted and
 * the next one follows; a failed one stays and the chain stops. The scope is shared between
 * threads under mutex_, while the network members are used without a lock on the client's own
 * thread.
 */
#include "Shared/CrashReporting/CrashReportClient.h"

#include "Shared/CrashReporting/FatalSignalHandler.h"
#include "Shared/CrashReporting/HangDiagnostics.h"
#include "Shared/CrashReporting/MainThreadWatchdog.h"
#include "Shared/Logging/LogManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QSysInfo>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

    const QString kEventsFolder = QStringLiteral("events");
    const QString kScopeFile = QStringLiteral("scope.json");
    const QString kFatalPrefix = QStringLiteral("fatal-");
    const QString kFatalSuffix = QStringLiteral(".crash");

    // QSaveFile writes to a temporary file and renames it on commit(), so a reader finds the old
    // content or the complete new one. The result of write() needs no check, because commit()
    // fails after a write error.
    bool writeAtomically(const QString& path, const QByteArray& bytes)
    {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(bytes);
        return file.commit();
    }

    // "key=value\n" with line breaks inside the value flattened.
    QByteArray headerLine(const char* key, const QString& value)
    {
        QString flat = value;
        flat.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        return QByteArray(key) + '=' + flat.toUtf8() + '\n';
    }

    // 2.0 gives 2000 ms, zero or a negative number is raised to 1 ms, and NaN or infinity becomes
    // 5000 ms.
    std::chrono::milliseconds hangTimeout(double seconds)
    {
        // A day is no time-out in practice; it keeps the conversion finite.
        const double clamped = std::clamp(std::isfinite(seconds) ? seconds : 5.0, 0.001, 86'400.0);
        return std::chrono::milliseconds(static_cast<qint64>(std::llround(clamped * 1000.0)));
    }

} // namespace

CrashReportClient::CrashReportClient(QObject* parent)
    : QObject(parent)
{
}

CrashReportClient::~CrashReportClient()
{
    // The watchdog's callback holds a raw this and ends in the store queue, so the watchdog goes
    // before anything it uses.
    watchdog_.reset();
    // An upload cut short here stays on disk for the next start; its completion
    // must not run on a half-destroyed client.
    if (inFlight_)
        inFlight_->disconnect(this);
    // The manager may already be gone with the application object; the QPointer is null then and
    // the delete does nothing.
    delete network_.data();
    // The isStarted() test keeps a client that was never started from removing a handler that
    // another one installed.
    if (FatalSignalHandler::isInstalled() && isStarted())
        FatalSignalHandler::uninstall();
    // A queued scope write reads scope_ through a raw this, so the queue has to finish while the
    // members still exist.
    storeQueue_.reset(); // runs the writes already queued
}

bool CrashReportClient::start(CrashReportClientOptions options)
{
    if (isStarted())
        return false;
    options_ = std::move(options);
    {
        std::lock_guard lock(mutex_);
        // Zero or a negative limit becomes 1, so the newest breadcrumb is still kept.
        scope_.maxBreadcrumbs = std::max<qsizetype>(1, options_.maxBreadcrumbs);
    }
    // Creates the store folder along with "events", its child; scope.json and the fatal reports
    // need the parent, and QSaveFile creates no folders.
    QDir().mkpath(QDir(options_.storeDirectory).filePath(kEventsFolder));
    storeQueue_ = std::make_unique<SerialQueue>("com.vendrel.crash-reporting.store");

    const QUrl url(options_.dsn, QUrl::StrictMode);
    // For any other endpoint network_ stays null, which makes sendNext() return at once and
    // flush() report false while files are stored.
    if (url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))) {
        uploadURL_ = url;
        // Owned by the application object, so that it goes before Qt does even
        // when this client lives until the process ends.
        QObject* owner = QCoreApplication::instance() ? static_cast<QObject*>(QCoreApplication::instance()) : this;
        network_ = new QNetworkAccessManager(owner);
    } else {
        LogManager::warning(
            QStringLiteral("[CrashReporting] The endpoint is not an http(s) URL; reports are only stored"),
            LogCategory::App);
    }

    // The previous run's scope goes with its fatal report, then this run starts afresh.
    CrashScope previousScope;
    // A missing file leaves the default scope, and text that doesn't parse is read as an empty
    // JSON object, so neither stops the start.
    QFile scopeFile(QDir(options_.storeDirectory).filePath(kScopeFile));
    if (scopeFile.open(QIODevice::ReadOnly))
        previousScope = CrashScope::fromJson(QJsonDocument::fromJson(scopeFile.readAll()).object());
    scopeFile.close();

    // The release store pairs with the acquire load in isStarted(): a thread that sees true also
    // sees the options, the queue and the network manager set above.
    started_.store(true, std::memory_order_release);
    importFatalReports(previousScope);
    // Replaces the old scope.json. It is queued behind the writes of the imported events, which
    // carry the copy read above.
    scheduleScopeWrite();

    if (options_.installFatalSignalHandler) {
        // Path and header are completed in advance, because a signal handler may neither allocate
        // memory nor build Qt strings.
        QByteArray header = "vx-fatal-signal-report 1\n";
        header += headerLine("release", options_.releaseName);
        header += headerLine("environment", options_.environment);
        header += headerLine("dist", options_.dist);
        header += headerLine("pid", QString::number(QCoreApplication::applicationPid()));
        FatalSignalHandler::install(fatalReportPath(), header);
    }
    // Either option starts the same watchdog; onHang() picks the labels that tell the two kinds of
    // report apart.
    if (options_.enableDiagnosticReports || options_.enableAppHangTracking) {
        watchdog_ = std::make_unique<MainThreadWatchdog>(hangTimeout(options_.appHangTimeoutInterval),
            [this](MainThreadHang hang) { onHang(hang.blockedFor, std::move(hang.stackTrace)); });
        // Once the main loop ends, teardown may legitimately block it for a while.
        if (QCoreApplication::instance())
            connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                &CrashReportClient::stopHangTracking);
    }
    // Picks up files left by earlier runs even if nothing new is captured. Being queued, it runs
    // once the event loop turns.
    QMetaObject::invokeMethod(this, &CrashReportClient::sendNext, Qt::QueuedConnection);
    return true;
}

// Reports go through storeEvent() like live captures, so the same defaults and event filter apply.
// A file that can't be opened is skipped and stays for a later start.
void CrashReportClient::importFatalReports(const CrashScope& previousScope)
{
    const QDir store(options_.storeDirectory);
    const QStringList reports
        = store.entryList({ kFatalPrefix + QLatin1Char('*') + kFatalSuffix }, QDir::Files, QDir::Name);
    for (const QString& name : reports) {
        QFile file(store.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Our own file, but read at start-up: never more than a report can hold.
        const auto event = FatalSignalHandler::eventFromReport(file.read(FatalSignalHandler::maximumReportBytes));
        file.close();
        if (event) {
            log(QStringLiteral("[CrashReporting] Found the report of a fatal signal from an earlier run"));
            storeEvent(*event, previousScope);
        }
        // Queued after the event's own write, so a process that ends in between still has the
        // report. Content that yields no event is removed too, or it would be read again at each
        // start.
        storeQueue_->async([path = file.fileName()] { QFile::remove(path); });
    }
}

void CrashReportClient::addBreadcrumb(CrashBreadcrumb breadcrumb)
{
    if (!isStarted())
        return;
    // The filter runs on the caller's thread and before the lock is taken, so it may be slow or
    // read scope() without a deadlock. An empty result drops the breadcrumb.
    if (options_.beforeBreadcrumb) {
        auto kept = options_.beforeBreadcrumb(std::move(breadcrumb));
        if (!kept)
            return;
        breadcrumb = std::move(*kept);
    }
    {
        std::lock_guard lock(mutex_);
        scope_.addBreadcrumb(std::move(breadcrumb));
    }
    scheduleScopeWrite();
}

void CrashReportClient::configureScope(const std::function<void(CrashScope&)>& change)
{
    if (!isStarted())
        return;
    {
        std::lock_guard lock(mutex_);
        // Runs with mutex_ held, and std::mutex isn't recursive: the callback must not call
        // scope(), addBreadcrumb() or configureScope() on this client.
        change(scope_);
    }
    scheduleScopeWrite();
}

void CrashReportClient::captureEvent(CrashEvent event)
{
    if (!isStarted())
        return;
    // scope() hands over a copy, so changes made from now on don't reach this event.
    storeEvent(std::move(event), scope());
}

void CrashReportClient::captureEvent(CrashEvent event, const CrashScope& scope)
{
    if (!isStarted())
        return;
    storeEvent(std::move(event), scope);
}

// Everything up to the JSON bytes happens on the capturing thread; just the file work is queued.
// The scope is applied first, and the options then fill only what is still empty.
void CrashReportClient::storeEvent(CrashEvent event, const CrashScope& scope)
{
    scope.applyTo(event);
    if (event.eventId.isEmpty())
        event.eventId = CrashEvent::make(event.level).eventId;
    if (!event.timestamp.isValid())
        event.timestamp = QDateTime::currentDateTimeUtc();
    if (event.environment.isEmpty())
        event.environment = options_.environment;
    if (event.release.isEmpty())
        event.release = options_.releaseName;
    if (event.dist.isEmpty())
        event.dist = options_.dist;
    if (options_.sendDefaultPii && !event.serverName)
        event.serverName = QSysInfo::machineHostName();
    // The filter comes last so that it sees the completed event. Its result is what gets stored,
    // and an empty result means no file is written.
    if (options_.beforeSend) {
        auto kept = options_.beforeSend(std::move(event));
        if (!kept) {
            log(QStringLiteral("[CrashReporting] An event was dropped by the event filter"));
            return;
        }
        event = std::move(*kept);
    }

    const QByteArray bytes = QJsonDocument(event.toJson()).toJson(QJsonDocument::Compact);
    // Names sort in capture order: time, then a sequence for captures within one millisecond.
    const QString name = QStringLiteral("%1-%2-%3.json")
                             .arg(QDateTime::currentMSecsSinceEpoch(), 16, 10, QLatin1Char('0'))
                             .arg(captureSequence_.fetch_add(1), 10, 10, QLatin1Char('0'))
                             .arg(event.eventId);
    const QString folder = QDir(options_.storeDirectory).filePath(kEventsFolder);
    const qsizetype limit = std::max<qsizetype>(1, options_.maxStoredEvents);
    const QPointer<CrashReportClient> self(this);
    log(QStringLiteral("[CrashReporting] Storing event id=") + event.eventId);
    storeQueue_->async([self, folder, name, bytes, limit] {
        writeAtomically(QDir(folder).filePath(name), bytes);
        QStringList stored = QDir(folder).entryList({ QStringLiteral("*.json") }, QDir::Files, QDir::Name);
        // With a limit of 30 and 31 files, the first name, which is the oldest event, is deleted.
        while (stored.size() > limit)
            QFile::remove(QDir(folder).filePath(stored.takeFirst()));
        // A QPointer may only be tested on its object's thread: let that thread do it.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self] {
                if (self)
                    self->sendNext();
            },
            Qt::QueuedConnection);
    });
}

void CrashReportClient::scheduleScopeWrite()
{
    // The flag lets one write wait at a time: a hundred breadcrumbs added before it runs cost a
    // single file write.
    if (!storeQueue_ || scopeWriteQueued_.exchange(true))
        return;
    const QString path = QDir(options_.storeDirectory).filePath(kScopeFile);
    storeQueue_->async([this, path] {
        // The write takes the scope as it is when it runs, so changes made
        // while it waited ride along.
        scopeWriteQueued_.store(false);
        // The scope is read after the flag is cleared, so a change arriving from here on queues
        // another write. In the reverse order, a change made between reading and clearing would
        // never reach the disk.
        writeAtomically(path, QJsonDocument(scope().toJson()).toJson(QJsonDocument::Compact));
    });
}

CrashScope CrashReportClient::scope() const
{
    std::lock_guard lock(mutex_);
    return scope_;
}

QString CrashReportClient::storeDirectory() const
{
    return options_.storeDirectory;
}

// The folder itself is the upload queue. No list is kept in memory, so files from earlier runs and
// new ones are treated alike.
QStringList CrashReportClient::storedEventFiles() const
{
    const QDir folder(QDir(options_.storeDirectory).filePath(kEventsFolder));
    QStringList paths;
    // Sorting by name gives capture order because both numbers are zero-padded: sequence 9 becomes
    // 0000000009 and sorts before 0000000010, while unpadded "10" would come before "9".
    for (const QString& name : folder.entryList({ QStringLiteral("*.json") }, QDir::Files, QDir::Name))
        paths.append(folder.filePath(name));
    return paths;
}

QString CrashReportClient::fatalReportPath() const
{
    return QDir(options_.storeDirectory)
        .filePath(kFatalPrefix + QString::number(QCoreApplication::applicationPid()) + kFatalSuffix);
}

void CrashReportClient::waitUntilStored()
{
    if (storeQueue_)
        storeQueue_->drain();
}

void CrashReportClient::stopHangTracking()
{
    // Resetting an empty pointer does nothing, so this may run at aboutToQuit and again in the
    // destructor.
    watchdog_.reset();
}

void CrashReportClient::sendNext()
{
    // One upload at a time. Start, stored events, finished uploads and flush() may all call this
    // freely, as a surplus call ends here.
    if (!network_ || inFlight_)
        return;
    const QStringList files = storedEventFiles();
    if (files.isEmpty())
        return;
    const QString file = files.first();
    QFile source(file);
    // An unreadable file would stay first in the folder and block those behind it, so it is
    // deleted and the next one tried.
    if (!source.open(QIODevice::ReadOnly)) {
        QFile::remove(file);
        QMetaObject::invokeMethod(this, &CrashReportClient::sendNext, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(uploadURL_);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // Without a limit, a stalled connection would keep inFlight_ set and hold up the remaining
    // files.
    request.setTransferTimeout(static_cast<int>(options_.requestTimeout.count()));
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    lastUploadFailed_ = false;
    // The whole file is read into memory first, so the store queue may trim it away while the
    // upload runs.
    inFlight_ = network_->post(request, source.readAll());
    QNetworkReply* reply = inFlight_;
    connect(reply, &QNetworkReply::finished, this, [this, reply, file] { finishUpload(reply, file); });
}

void CrashReportClient::finishUpload(QNetworkReply* reply, const QString& file)
{
    reply->deleteLater();
    // Cleared before uploadFinished goes out, because flush() answers that signal with sendNext(),
    // which would return early otherwise.
    inFlight_ = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Without an HTTP answer the attribute is invalid and toInt() gives 0, which counts as a
    // failure just like 300 or 500.
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
        QFile::remove(file);
        log(QStringLiteral("[CrashReporting] Delivered ") + QFileInfo(file).fileName());
        // Queued, so uploadFinished goes out first. If flush() has started the next upload by
        // then, this call finds inFlight_ set and returns.
        QMetaObject::invokeMethod(this, &CrashReportClient::sendNext, Qt::QueuedConnection);
    } else {
        // Kept for the next capture or the next start; a failing collector is not pressed harder.
        lastUploadFailed_ = true;
        log(QStringLiteral("[CrashReporting] Upload failed status=") + QString::number(status)
            + QStringLiteral(" error=") + QString::number(static_cast<int>(reply->error())));
    }
    Q_EMIT uploadFinished();
}

bool CrashReportClient::flush(std::chrono::milliseconds timeout)
{
    if (!isStarted())
        return true;
    // Captures still waiting in the queue have no file yet and would be missed by the check below.
    waitUntilStored();
    if (storedEventFiles().isEmpty())
        return true;
    if (!network_)
        return false;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    const auto done = [this, &loop] {
        if (lastUploadFailed_ || (!inFlight_ && storedEventFiles().isEmpty()))
            loop.quit();
    };
    // With two files, the end of the first upload posts the second, so done() sees inFlight_ and
    // waits; the end of the second finds the folder empty and quits. With the loop as context, the
    // connection ends together with it.
    connect(this, &CrashReportClient::uploadFinished, &loop, [this, done] {
        if (!lastUploadFailed_)
            sendNext();
        done();
    });
    lastUploadFailed_ = false;
    sendNext();
    deadline.start(timeout);
    if (inFlight_)
        loop.exec();
    // After a time-out the running upload goes on, but its file is still there and the result is
    // false.
    return storedEventFiles().isEmpty();
}

void CrashReportClient::onHang(std::chrono::milliseconds blockedFor, CrashStackTrace stackTrace)
{
    // Runs on the watchdog thread while the main thread is still blocked.
    const bool asAppHang = options_.enableAppHangTracking;
    const QString duration = QString::number(blockedFor.count());
    CrashEvent event = CrashEvent::make(CrashReportLevel::Error);
    event.message = QStringLiteral("The main thread was blocked for at least ") + duration + QStringLiteral(" ms");
    CrashException exception;
    exception.type = asAppHang ? QStringLiteral("App Hanging") : QStringLiteral("MainThreadHang");
    exception.value = *event.message;
    exception.mechanismType
        = asAppHang ? CrashDiagnosticNames::appHangMechanism : CrashDiagnosticNames::hangDiagnosticMechanism;
    exception.stackTrace = stackTrace;
    event.exceptions.append(exception);
    event.threads.append(CrashThread { QStringLiteral("main"), false, stackTrace });
    event.extra.insert(QStringLiteral("blocked_ms"), static_cast<qint64>(blockedFor.count()));
    log(QStringLiteral("[CrashReporting] Main thread hang noticed blockedMs=") + duration);
    // The store queue writes the file even if the main thread never recovers; the upload has to
    // wait until that thread runs its event loop again.
    captureEvent(std::move(event));
}

void CrashReportClient::log(const QString& message) const
{
    if (options_.debug)
        LogManager::debug(message, LogCategory::App);
}

} // namespace vx
