/*
 * Drives the application from launch to exit: it settles the launch source, starts the services in
 * order, routes links, files and reopen requests, and runs one shutdown sequence. The source
 * recorded by applicationWillFinishLaunching() is reported by applicationDidFinishLaunching(),
 * unless an open that arrives before then replaces it. Forwarded launches and the process's own
 * arguments meet in routeLaunch(), which passes them to the command center or the import
 * coordinator. requestTermination() awaits a shared task around runTerminationSequence() and then
 * calls exitProcess.
 */
#include "App/AppDelegate.h"

#include "App/AppCommandCenter.h"
#include "App/ApplicationWindows.h"
#include "App/DatabaseFailureAlert.h"
#include "App/VendrelApp.h"
#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Features/Torrents/Model/MagnetLinks/MagnetLinks.h"
#include "Shared/Analytics/AnalyticsEvent.h"
#include "Shared/Analytics/AnalyticsService.h"
#include "Shared/Analytics/CFUActivityReporter.h"
#include "Shared/Concurrency/Resumption.h"
#include "Shared/Config/AppEnvironment.h"
#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/Config/InfoBundle.h"
#include "Shared/CrashReporting/Breadcrumbs.h"
#include "Shared/CrashReporting/CrashReportingManager.h"
#include "Shared/Diagnostics/MemoryMonitor.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Platform/Clipboard/ClipboardMonitor.h"
#include "Shared/Platform/Desktop/DefaultTorrentClientManager.h"
#include "Shared/Platform/Desktop/LaunchAtLoginManager.h"
#include "Shared/Platform/Files/DownloadPathManager.h"
#include "Shared/UI/Appearance/AppearanceManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <unistd.h>

namespace vx {

namespace {

    const QString kTag = QStringLiteral("[App]");
    constexpr qint64 kForegroundLaunchWindowSeconds = 5;

    // Completes with true when `job` ended before `deadline`, false otherwise;
    // the job itself goes on either way.
    class DeadlineAwaiter {
    public:
        DeadlineAwaiter(SharedTask<void> job, std::chrono::milliseconds deadline)
            : job_(std::move(job))
            , deadline_(deadline)
        {
        }
        // A finished job needs no timer: state_ stays null, and await_resume() reads that as ended
        // in time.
        bool await_ready() const { return job_.isFinished(); }
        // The timer and notifyWhenDone() race to complete the same Resumption. Only the job's side
        // sets finished, so a coroutine resumed by the timer gets false.
        void await_suspend(std::coroutine_handle<> handle)
        {
            state_ = std::make_shared<State>();
            state_->resumption = detail::Resumption::create(handle);
            auto* timer = new QTimer(state_->resumption->context());
            timer->setSingleShot(true);
            // The timer's lambda and notifyWhenDone() each hold the state themselves, because the
            // job may end long after the deadline, when the awaiter is gone.
            auto state = state_;
            QObject::connect(timer, &QTimer::timeout, timer, [state] { state->resumption->complete(); });
            timer->start(deadline_);
            notifyWhenDone(job_, state_);
        }
        bool await_resume() const { return !state_ || state_->finished; }

    private:
        struct State {
            std::shared_ptr<detail::Resumption> resumption;
            bool finished = false;
        };
        static QCoro::Task<> notifyWhenDone(SharedTask<void> job, std::shared_ptr<State> state)
        {
            // A job that throws has ended too. Swallowing the exception lets complete() run;
            // otherwise the waiter would sit until the deadline and be told the job had not
            // finished.
            try {
                co_await job;
            } catch (...) {
            }
            state->resumption->complete([&] { state->finished = true; });
        }

        SharedTask<void> job_;
        std::chrono::milliseconds deadline_;
        std::shared_ptr<State> state_;
    };

    // Links can carry tracker passkeys: a magnet link is logged as its summary,
    // any other URL as its scheme and host; local paths as they are.
    QString loggableTargets(const QStringList& targets)
    {
        QStringList shown;
        for (const QString& target : targets) {
            const QUrl url(target);
            if (target.startsWith(QStringLiteral("magnet:"), Qt::CaseInsensitive))
                shown.append(magnetLinkLogSummary(target));
            else if (url.isValid() && !url.scheme().isEmpty() && !url.isLocalFile() && !target.startsWith(u'/'))
                shown.append(url.scheme() + QStringLiteral("://") + url.host());
            else
                shown.append(target);
        }
        // The JSON form quotes and escapes each target, so a path with spaces or line breaks still
        // shows where it begins and ends.
        return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(shown)).toJson(QJsonDocument::Compact));
    }

    // Never reset, because the alert ends the process; it keeps a second failure report from
    // stacking another modal.
    bool isPresentingDatabaseFailureAlert = false;

} // namespace

// Sorts the targets into URLs and cleaned file paths. Relative names are resolved against the
// directory the launch came from, which for a forwarded launch may differ from this process's own:
// "b.torrent" with "/tmp/x" becomes "/tmp/x/b.torrent".
LaunchTargets LaunchTargets::fromOpenTargets(const QStringList& targets, const QString& workingDirectoryPath)
{
    LaunchTargets result;
    const QDir base(workingDirectoryPath);
    for (const QString& target : targets) {
        const QUrl url(target);
        // A scheme names a URL unless a file of that very name is there: a
        // relative path may hold a colon ("a:b.torrent").
        const QString resolved = QDir::cleanPath(base.absoluteFilePath(target));
        // A scheme of one letter is not accepted, so "a:b.torrent" is a path whether or not the
        // file exists. A longer scheme makes a URL unless a file of that name is found. File URLs
        // skip that lookup and end up among the paths.
        if (url.isValid() && url.scheme().size() > 1 && !target.startsWith(u'/')
            && (url.isLocalFile() || !QFileInfo::exists(resolved))) {
            if (url.isLocalFile())
                result.filePaths.append(QDir::cleanPath(url.toLocalFile()));
            else
                result.urls.append(url);
            continue;
        }
        result.filePaths.append(resolved);
    }
    return result;
}

AppDelegate::AppDelegate(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , deps_(std::move(dependencies))
{
    // _exit() runs neither static destructors nor exit handlers, so whatever must reach the disk
    // has to be flushed before this is called.
    if (!deps_.exitProcess)
        deps_.exitProcess = [](int status) { ::_exit(status); };
}

AppDelegate::~AppDelegate() = default;

AppCommandCenter& AppDelegate::commandCenter() const
{
    return deps_.commandCenter ? *deps_.commandCenter : AppCommandCenter::shared();
}

void AppDelegate::reportCommand(const QString& command)
{
    if (deps_.reportCommand) {
        deps_.reportCommand(command);
        return;
    }
    AnalyticsService::shared().logEvent(AnalyticsEvent::AppCommand, { { QStringLiteral("command"), command } });
}

void AppDelegate::applicationWillFinishLaunching(const LaunchRequest& request)
{
    startupAppleEventSource_ = classifyLaunch(request);
}

void AppDelegate::applicationDidFinishLaunching()
{
    // Checked before any service starts. With a database failure the launch goes no further, and
    // the alert queued here ends the process.
    if (const std::optional<QString>& failure = startupDatabaseFailureMessage()) {
        presentDatabaseStartupFailureAlert(*failure);
        return;
    }
    // The launch's own targets are opened one turn after launching finished,
    // like the open events the desktop would send; they already decided the
    // launch source when launching began.
    if (initialLaunch_) {
        // The exchange empties initialLaunch_, so its targets are routed once. The false passed to
        // routeLaunch() keeps a plain start without targets from counting as a reopen.
        const ForwardedLaunch launch = *std::exchange(initialLaunch_, std::nullopt);
        QPointer<AppDelegate> self(this);
        QTimer::singleShot(0, this, [self, launch] {
            if (self)
                self->routeLaunch(launch, false);
        });
    }
    if (deps_.isTesting) {
        AppearanceManager::applyStoredPreference();
        LogManager::info(
            kTag + QStringLiteral(" Skipped external startup services in test environment"), LogCategory::App);
        didFinishLaunch_ = true;
        return;
    }
    CrashReportingManager::shared().configure();
    MemoryMonitor::shared().start();
    AppearanceManager::applyStoredPreference();
    // The default-client association names our desktop entry: it has to exist first.
    if (deps_.ensureDesktopEntry)
        deps_.ensureDesktopEntry();
    DefaultTorrentClientManager::shared().syncStoredPreference();
    LaunchAtLoginManager::shared().syncStoredPreference();
    if (ClipboardMonitor::hasShared()) {
        // A preference that was never stored counts as off.
        const bool enabled
            = AppRuntimeEnvironment::shared()
                  .userDefaults->value(QString::fromLatin1(ClipboardMonitor::monitoringEnabledKey), false)
                  .toBool();
        ClipboardMonitor::shared().setMonitoringEnabled(enabled, true);
    }
    if (deps_.configureStatusItem)
        deps_.configureStatusItem();

    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The time from process start to this point, in milliseconds. When the process start cannot be
    // read, the reference date stands in for it.
    const qint64 startTime = launchStartTimeMilliseconds(now, processStartDate(), appLaunchReferenceDate());
    UserDefaults& defaults = *AppRuntimeEnvironment::shared().userDefaults;
    const AppLaunchSource source = resolveLaunchSource(
        startupAppleEventSource_, AppLaunchSource::Unknown, consumeUpdaterRelaunchMarker(defaults));
    AnalyticsService::shared().logAppLaunch(source, startTime);
    if (source == AppLaunchSource::OpenApplication) {
        // Started while another application keeps the front: the activation
        // that brings it forward within a few seconds is the launch's open.
        if (QGuiApplication::applicationState() != Qt::ApplicationActive && deps_.armForegroundLaunchDeadline)
            deps_.armForegroundLaunchDeadline(now.addSecs(kForegroundLaunchWindowSeconds));
        else if (deps_.reportActiveOpen)
            deps_.reportActiveOpen(AppLaunchSource::OpenApplication);
    }
    // Installed after the block above, so the launch's own open is reported or armed before later
    // activations are tracked.
    if (deps_.installActiveOpenTracking)
        deps_.installActiveOpenTracking();

    // From here on markExternalOpen() leaves the startup source alone, as the launch has already
    // been reported with it.
    didFinishLaunch_ = true;

    if (!deps_.disablesExternalServices && currentAppEnvironment(defaults) == AppEnvironment::Production) {
        cfuActivityReporter_ = CFUActivityReporter::create(InfoBundle::main(), defaults);
        if (cfuActivityReporter_)
            cfuActivityReporter_->start();
    }
    scheduleIsolatedTorrentImportIfRequested();
    startUserAgreementPresentation();
}

// Calling this again is harmless: a valid task, running or finished, blocks a second start.
// Termination is what clears the task, and by then didPrepareForTermination_ refuses a new one.
void AppDelegate::startUserAgreementPresentation()
{
    if (deps_.isTesting || didPrepareForTermination_ || userAgreementPresentationTask_.isValid()
        || !deps_.presentUserAgreement)
        return;
    // The same source provides the presentation's token and goes into the shared task, so
    // cancelling the task at termination reaches the presentation.
    CancellationSource source;
    userAgreementPresentationTask_ = SharedTask<void>(deps_.presentUserAgreement(source.token()), source);
}

void AppDelegate::markExternalOpen(AppLaunchSource source)
{
    // Before the launch is finished, an open also becomes the launch source, so the launch is
    // logged under what caused it. The active open is reported in both cases.
    if (!didFinishLaunch_)
        startupAppleEventSource_ = source;
    if (deps_.reportActiveOpen)
        deps_.reportActiveOpen(source);
}

void AppDelegate::receiveForwardedLaunch(const ForwardedLaunch& launch)
{
    // Parsed here for the log line; routeLaunch() parses the raw arguments again, because it also
    // searches them for the new-task argument.
    const LaunchRequest request
        = LaunchRequest::fromArguments(launch.arguments, /*forwardedBySecondLaunch=*/true, false);
    LogManager::info(kTag + QStringLiteral(" Forwarded launch source=") + toString(classifyLaunch(request))
            + QStringLiteral(" targets=") + loggableTargets(request.openTargets),
        LogCategory::App);
    routeLaunch(launch, true);
}

// One launch may ask for a new task and name targets as well: the command is then queued first and
// the targets are opened after it. With neither, a forwarded launch is a reopen and the process's
// own launch does nothing.
void AppDelegate::routeLaunch(const ForwardedLaunch& launch, bool forwarded)
{
    const LaunchRequest request = LaunchRequest::fromArguments(launch.arguments, forwarded, false);
    if (requestsNewTask(launch.arguments)) {
        LogManager::info(kTag + QStringLiteral(" New task requested from desktop action"), LogCategory::App);
        commandCenter().perform(AppCommandCenter::Command::AddTorrent);
        if (request.openTargets.isEmpty())
            return; // the command brings the main window already
    }
    if (request.openTargets.isEmpty()) {
        if (forwarded) // a second launch with nothing to open is the reopen
            reopen();
        return;
    }
    const LaunchTargets targets = LaunchTargets::fromOpenTargets(request.openTargets, launch.workingDirectoryPath);
    if (!targets.urls.isEmpty())
        openURLs(targets.urls);
    if (!targets.filePaths.isEmpty())
        openFiles(targets.filePaths);
}

bool AppDelegate::requestsNewTask(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        // What follows the end-of-options argument is a target even if it is spelled like the
        // new-task argument, so the search stops here.
        if (argument == QLatin1String(kEndOfOptionsArgument))
            return false;
        if (argument == QLatin1String(kNewTaskArgument))
            return true;
    }
    return false;
}

void AppDelegate::openURLs(const QList<QUrl>& urls)
{
    QList<QUrl> collected;
    for (const QUrl& url : urls) {
        // QUrl lowercases the scheme while the bundle identifier may hold capitals, hence the
        // comparison without case. An empty identifier turns the check off, and each link is then
        // collected for import.
        if (!url.scheme().isEmpty() && !deps_.bundleIdentifier.isEmpty()
            && url.scheme().compare(deps_.bundleIdentifier, Qt::CaseInsensitive) == 0) {
            const QDateTime now = QDateTime::currentDateTimeUtc();
            const bool linked = deps_.linkAcquisition ? deps_.linkAcquisition(url)
                                                      : AnalyticsService::shared().linkAcquisitionIfNeeded(url, now);
            // Such a link counts as an external open only if it was actually linked.
            if (linked)
                markExternalOpen(AppLaunchSource::ExternalOpen);
            continue; // never imported
        }
        collected.append(url);
    }
    // When the list held nothing but the application's own links, no import follows and no
    // external_open_url command is reported.
    if (collected.isEmpty())
        return;
    markExternalOpen(AppLaunchSource::ExternalOpen);
    reportCommand(QStringLiteral("external_open_url"));
    if (deps_.importCoordinator)
        deps_.importCoordinator->handle(collected);
    else
        LogManager::warning(kTag
                + QStringLiteral(" Opened links dropped because no import coordinator is installed count=")
                + QString::number(collected.size()),
            LogCategory::App);
}

void AppDelegate::openFiles(const QStringList& paths)
{
    QList<QUrl> urls;
    // An empty list marks no external open, though the command is still reported and the
    // coordinator is still called. routeLaunch() does not call this with an empty list.
    if (!paths.isEmpty()) {
        markExternalOpen(AppLaunchSource::ExternalOpen);
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path));
    }
    reportCommand(QStringLiteral("external_open_file"));
    if (deps_.importCoordinator)
        deps_.importCoordinator->handle(urls);
    else if (!urls.isEmpty())
        LogManager::warning(kTag
                + QStringLiteral(" Opened files dropped because no import coordinator is installed count=")
                + QString::number(urls.size()),
            LogCategory::App);
}

void AppDelegate::reopen()
{
    // Only the application's own windows count: the tray icon's widget is
    // always shown, and a click on it is how a closed main window comes back.
    shouldHandleReopen(hasShownApplicationWindow());
}

bool AppDelegate::shouldHandleReopen(bool hasVisibleWindows)
{
    // Marked before the window is brought forward, so the open is reported as a reopen ahead of
    // the activation that follows.
    markExternalOpen(AppLaunchSource::Reopen);
    commandCenter().showMainWindowForReopen(hasVisibleWindows);
    return false;
}

void AppDelegate::scheduleIsolatedTorrentImportIfRequested()
{
    const std::optional<QString> path
        = AppRuntimeEnvironment::launchImportTorrentPath(deps_.arguments, deps_.environment);
    if (!path)
        return;
    if (!QFileInfo(*path).isFile()) {
        LogManager::error(kTag + QStringLiteral(" Isolated torrent import skipped because the file does not exist"),
            LogCategory::App);
        return;
    }
    if (!deps_.store)
        return;
    LogManager::info(kTag + QStringLiteral(" Scheduling isolated torrent import"), LogCategory::App);
    // The session is initialised before the import is started, since runIsolatedImport() goes
    // straight to the store and not through the import coordinator.
    deps_.store->initializeSession();
    runIsolatedImport(*path);
}

// The path is taken by value: the coroutine suspends in addTorrent(), and a reference to the
// caller's string could dangle by then.
QCoro::Task<> AppDelegate::runIsolatedImport(QString path)
{
    QPointer<TorrentStore> store(deps_.store);
    const QString savePath = DownloadPathManager::shared().prepareStoredDownloadPath();
    const TorrentAddResult result = co_await store->addTorrent(path, savePath, TorrentTaskCreationSource::TorrentFile,
        TorrentFinderLabels {}, std::nullopt, TorrentImportStartMode::StartNow, std::nullopt);
    // The result is read as either a task id or a failure. A further alternative in the variant
    // would make the std::get in the else branch throw.
    if (const auto* id = std::get_if<TorrentTaskID>(&result)) {
        LogManager::info(
            QStringLiteral("[AddTorrent][Store] Isolated torrent import added task infoHash=") + id->toString(),
            LogCategory::Torrent);
    } else {
        LogManager::error(QStringLiteral("[AddTorrent][Store] Isolated torrent import failed reason=")
                + std::get<TorrentAddFailure>(result).description(),
            LogCategory::Torrent);
    }
}

void AppDelegate::requestTermination()
{
    // A quit while the sequence runs joins it instead of cutting it short: the
    // checkpoint it is writing is what the next start restores.
    if (terminationRequested_)
        return;
    terminationRequested_ = true;
    terminateAndExit();
}

QCoro::Task<> AppDelegate::terminateAndExit()
{
    // The delegate may be destroyed while the sequence is awaited; the exit call is then skipped,
    // because its dependencies went with the object.
    QPointer<AppDelegate> self(this);
    co_await prepareForTermination();
    if (self)
        self->deps_.exitProcess(0);
}

QCoro::Task<> AppDelegate::prepareForTermination()
{
    // The first caller starts the sequence and later ones await the same task, even after it has
    // finished, so the steps run once however many ask.
    if (!terminationSequence_.isValid())
        terminationSequence_ = SharedTask<void>(runTerminationSequence());
    // A copy: the awaiting frame must not point into this object.
    SharedTask<void> sequence = terminationSequence_;
    co_await sequence;
}

QCoro::Task<> AppDelegate::runTerminationSequence()
{
    if (didPrepareForTermination_)
        co_return;
    // Set before the first suspension, so startUserAgreementPresentation() refuses from now on,
    // also while the store is still saving.
    didPrepareForTermination_ = true;
    // A sheet the user has not answered comes back at the next start.
    if (userAgreementPresentationTask_.isValid()) {
        userAgreementPresentationTask_.cancel();
        userAgreementPresentationTask_ = {};
    }
    if (deps_.closeUserAgreement)
        deps_.closeUserAgreement();
    QPointer<AppDelegate> self(this);
    cfuActivityReporter_.reset();
    // While the store saves below, a click or an activation must not report an
    // open after the exit was reported.
    if (deps_.removeActiveOpenTracking)
        deps_.removeActiveOpenTracking();
    LogManager::info(kTag + QStringLiteral(" Application will terminate"), LogCategory::App);
    // A test run gets this far, with the agreement closed and open tracking removed, but reports
    // no exit and leaves the store and shared services alone, apart from flushing the log.
    if (deps_.isTesting) {
        LogManager::shared().flush();
        co_return;
    }
    AnalyticsService::shared().logAppExit(QStringLiteral("normal"));
    if (ClipboardMonitor::hasShared())
        ClipboardMonitor::shared().disableMonitoring();

    // A supplied prepareStoreForTermination takes precedence over the store's own method; with
    // neither there is nothing to wait for.
    if (deps_.prepareStoreForTermination || deps_.store) {
        const std::chrono::milliseconds deadline = deps_.storeTerminationDeadline.value_or(
            std::chrono::duration_cast<std::chrono::milliseconds>(TorrentStore::terminationDeadline));
        SharedTask<void> preparation(deps_.prepareStoreForTermination
                ? deps_.prepareStoreForTermination()
                : deps_.store->prepareForApplicationTermination());
        // The quit must end even when the store hangs: the desktop would kill
        // us anyway, and the log then says why.
        const bool finished = co_await DeadlineAwaiter(preparation, deadline);
        if (!finished) {
            // Dividing by 1000.0 keeps fractions: a deadline of 2500 milliseconds is logged as 2.5
            // seconds.
            LogManager::warning(kTag + QStringLiteral(" Task store termination did not finish within deadline seconds=")
                    + QString::number(deadline.count() / 1000.0),
                LogCategory::App);
        }
    }
    // Past the wait the object may be gone, in which case the remaining steps are left out.
    if (!self)
        co_return;
    MemoryMonitor::shared().stop();
    DownloadPathManager::shared().stopAccessingActiveDirectory();
    DownloadPathManager::shared().releaseTemporaryDirectories();
    if (CrashReportingManager::shared().isConfigured())
        CrashReportingManager::shared().flush(std::chrono::seconds(2));
    // Comes last so that messages from the steps above are written too; the default exitProcess
    // would not flush them.
    LogManager::shared().flush();
}

void AppDelegate::presentDatabaseStartupFailureAlert(const QString& message)
{
    // Runs from the event loop after launching has returned, hence the copy of the message. The
    // context is the application object, so the alert does not depend on this delegate staying
    // alive.
    QTimer::singleShot(0, QCoreApplication::instance(), [message] {
        if (isPresentingDatabaseFailureAlert)
            return;
        isPresentingDatabaseFailureAlert = true;
        // Done before the alert is created, so the alert itself is not among the hidden windows.
        for (QWidget* top : QApplication::topLevelWidgets())
            top->hide();
        const QVariantMap data { { QStringLiteral("reason"), QStringLiteral("database_startup_failure_alert_modal") } };
        auto& breadcrumbs = CrashReporting::breadcrumbs();
        breadcrumbs.addBreadcrumb(
            QStringLiteral("modal_presented"), QStringLiteral("ui.lifecycle"), data, CrashReportLevel::Info);
        showDatabaseFailureAlert(
            { QStringLiteral("This version cannot open your database"), message, QStringLiteral("Quit") });
        breadcrumbs.addBreadcrumb(
            QStringLiteral("modal_dismissed"), QStringLiteral("ui.lifecycle"), data, CrashReportLevel::Info);
        // Flushed by hand because _exit() runs no destructors; the status 1 sets this end apart
        // from the normal quit, which passes 0.
        LogManager::shared().flush();
        ::_exit(1);
    });
}

// Gives elapsed milliseconds, not a point in time: a start at 12:00:00.000 and a now of
// 12:00:01.250 give 1250. A start later than now, as after a clock change, would be negative and
// becomes 0.
qint64 AppDelegate::launchStartTimeMilliseconds(
    const QDateTime& now, std::optional<QDateTime> processStart, const QDateTime& referenceDate)
{
    const QDateTime start = processStart.value_or(referenceDate);
    const double milliseconds = std::round(double(start.msecsTo(now)));
    return milliseconds < 1 ? 0 : qint64(milliseconds);
}

// Turns the kernel's tick count into a UTC date. If a file cannot be opened or a value is missing
// or malformed it returns no date, and launchStartTimeMilliseconds() uses the reference date
// instead.
std::optional<QDateTime> AppDelegate::processStartDate()
{
    // The start is counted in clock ticks since boot; the boot time in seconds since 1970.
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile systemStat(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly) || !systemStat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    // The command name sits in parentheses and may itself hold spaces or a closing parenthesis, so
    // the last one in the line marks its end.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    // Fields after the command name start with the third one (state); the start time is the 22nd.
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 20)
        return std::nullopt;
    bool ok = false;
    const qulonglong ticks = fields.at(19).toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    qlonglong bootSeconds = 0;
    for (const QByteArray& entry : systemStat.readAll().split('\n')) {
        // The six characters of "btime " are cut off and the rest is read as a number. A missing
        // or unreadable entry leaves 0, which is rejected below.
        if (entry.startsWith("btime "))
            bootSeconds = entry.mid(6).trimmed().toLongLong();
    }
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (bootSeconds <= 0 || ticksPerSecond <= 0)
        return std::nullopt;
    // With a boot time of 1700000000, 12345 ticks and 100 ticks per second, this is 1700000123.45
    // seconds, or 1700000123450 milliseconds. Dividing as double keeps the fraction that integer
    // division would drop.
    const double seconds = double(bootSeconds) + double(ticks) / double(ticksPerSecond);
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), Qt::UTC);
}

} // namespace vx
