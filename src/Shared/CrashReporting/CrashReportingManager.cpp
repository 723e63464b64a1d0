/*
 * Decides whether crash reporting runs in this process and connects the client to the app's
 * settings and filters. configure() is the gate: external services must be allowed and an endpoint
 * configured before the client starts, and until then breadcrumbs and conflict reports come to
 * nothing. Once it runs, breadcrumbs pass the network filter, and events pass filterEvent(), which
 * hands them to HangDiagnostics with the current presentation state. The event filter keeps a raw
 * pointer to that state, so the state has to outlive the client.
 */
#include "Shared/CrashReporting/CrashReportingManager.h"

#include "Shared/Config/AppBrand.h"
#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/CrashReporting/CrashReportingNetworkFilters.h"
#include "Shared/CrashReporting/HangDiagnostics.h"
#include "Shared/Logging/LogManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace vx {

namespace {

    QString sourceTagValue(TorrentTaskSource::Kind source)
    {
        switch (source) {
        case TorrentTaskSource::Kind::TorrentFile:
            return QStringLiteral("torrent_file");
        case TorrentTaskSource::Kind::Magnet:
            return QStringLiteral("magnet");
        // Leaves the switch instead of returning, so that a value outside the enum also ends in
        // "remote_url". With no default case, compilers can warn when a new kind is not handled.
        case TorrentTaskSource::Kind::RemoteURL:
            break;
        }
        return QStringLiteral("remote_url");
    }

    CrashBreadcrumb makeBreadcrumb(
        const QString& message, const QString& category, const QVariantMap& data, CrashReportLevel level)
    {
        CrashBreadcrumb breadcrumb;
        // Taken when the breadcrumb is made, so waiting for the scope lock or the file write
        // doesn't shift it.
        breadcrumb.timestamp = QDateTime::currentDateTimeUtc();
        breadcrumb.level = level;
        breadcrumb.category = category;
        breadcrumb.message = message;
        breadcrumb.type = QStringLiteral("default");
        for (auto it = data.begin(); it != data.end(); ++it)
            breadcrumb.data.insert(it.key(), it.value());
        return breadcrumb;
    }

} // namespace

// The store folder is a sibling of the log folder: "/caches/app/Logs" gives
// "/caches/app/CrashReports". This needs a log path without a trailing slash, for which dir()
// would return the log folder itself.
CrashReportingEnvironment CrashReportingEnvironment::current()
{
    const AppRuntimeEnvironment& runtime = AppRuntimeEnvironment::shared();
    CrashReportingEnvironment environment;
    environment.processEnvironment = QProcessEnvironment::systemEnvironment();
    environment.bundle = InfoBundle::main();
    environment.disablesExternalServices = runtime.disablesExternalServices;
    // The log folder sits in the application's caches folder; the reports go beside it.
    environment.storeDirectory
        = QDir::cleanPath(QFileInfo(runtime.logDirectoryPath).dir().filePath(QStringLiteral("CrashReports")));
    // The executable's path is only known through an application object; without one,
    // executableName keeps its initial value.
    if (QCoreApplication::instance()) {
        const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        if (!name.isEmpty())
            environment.executableName = name;
    }
    return environment;
}

// The first call reads the environment, once, and C++ makes other threads wait until the manager
// is built. Make that call after the application object exists, or the executable name is missing
// from then on.
CrashReportingManager& CrashReportingManager::shared()
{
    // Never destroyed: breadcrumbs may arrive from other threads until the very
    // end, and the fatal-signal handler must stay in place while the process exits.
    static CrashReportingManager* manager = new CrashReportingManager(CrashReportingEnvironment::current());
    return *manager;
}

CrashReportingManager::CrashReportingManager(CrashReportingEnvironment environment)
    : environment_(std::move(environment))
{
    // From here on the pointer is set, which configure() and the event filter rely on when they
    // dereference it without a check.
    if (!environment_.presentation)
        environment_.presentation = &AppPresentationState::shared();
    const BrandCatalog::Identity& identity = BrandCatalog::identity(AppBrand::productFamily(environment_.bundle));
    appHangFingerprint_ = identity.crashReportFingerprintPrefix + QStringLiteral("-app-hang");
}

// The address is compared first, so that a recorder which has since taken this one's place stays
// installed.
CrashReportingManager::~CrashReportingManager()
{
    // Breadcrumbs must not reach a manager that is gone.
    if (&CrashReporting::breadcrumbs() == this)
        CrashReporting::setBreadcrumbRecorder(nullptr);
}

// A skipped start leaves isConfigured_ false, so a later call goes through the checks again; after
// a successful one, further calls only log.
void CrashReportingManager::configure()
{
    const QString prefix = QStringLiteral("[App] ") + kClientName;
    if (isConfigured_) {
        LogManager::debug(
            prefix + QStringLiteral(" configuration skipped because the SDK is already started"), LogCategory::App);
        return;
    }
    // Checked before the configuration is read, so a configured endpoint can't override the ban on
    // external services.
    if (environment_.disablesExternalServices) {
        LogManager::info(
            prefix + QStringLiteral(" startup skipped because external services are disabled"), LogCategory::App);
        return;
    }
    const auto configuration = CrashReportingConfiguration::load(environment_.processEnvironment, environment_.bundle);
    if (!configuration) {
        LogManager::info(prefix + QStringLiteral(" startup skipped because no DSN is configured"), LogCategory::App);
        return;
    }
    client_.start(clientOptions(*configuration));
    environment_.presentation->startObserving();
    // Opens the way for reportImportPersistedRecordConflict(), which returns early until this is
    // set.
    isConfigured_ = true;
    LogManager::info(prefix + QStringLiteral(" configured environment=") + configuration->environment
            + QStringLiteral(" release=") + configuration->releaseName,
        LogCategory::App);
}

CrashReportClientOptions CrashReportingManager::clientOptions(const CrashReportingConfiguration& configuration) const
{
    CrashReportClientOptions options;
    options.dsn = configuration.dsn;
    options.environment = configuration.environment;
    options.releaseName = configuration.releaseName;
    options.dist = configuration.dist;
    options.debug = configuration.debugLoggingEnabled;
    // Makes the client add the machine's host name to events that name no server.
    options.sendDefaultPii = true;
    options.enableDiagnosticReports = configuration.metricKitEnabled;
    options.attachDiagnosticPayloads = configuration.metricKitRawPayloadEnabled;
    options.enableNetworkTracking = true;
    options.enableNetworkBreadcrumbs = true;
    options.enableCaptureFailedRequests = true;
    options.tracePropagationTargets = { CrashReportingNetworkFilters::ownServicePattern() };
    options.failedRequestTargets = { CrashReportingNetworkFilters::ownServicePattern() };
    options.beforeBreadcrumb = &CrashReportingNetworkFilters::filterBreadcrumb;
    options.beforeSendSpan = &CrashReportingNetworkFilters::filterSpan;
    // Only the diagnostic-reports setting can therefore start the hang watchdog, and hangs are
    // reported as "MainThreadHang".
    options.enableAppHangTracking = false;
    options.appHangTimeoutInterval = configuration.appHangTimeoutInterval;
    // Runs on whichever thread captures, including the watchdog's. The two names are copied into
    // the lambda, so it doesn't reach back into the manager for them.
    options.beforeSend = [fingerprint = appHangFingerprint_, executable = environment_.executableName,
                             presentation = environment_.presentation](CrashEvent event) {
        return filterEvent(std::move(event), fingerprint, executable, *presentation);
    };
    // A rate of 0 leaves the option unset, and profiling depends on tracing: traces 0 with
    // profiles 0.5 sets neither, while 0.05 with 0.5 sets both.
    if (configuration.tracesSampleRate > 0) {
        options.tracesSampleRate = configuration.tracesSampleRate;
        if (configuration.profileSessionSampleRate > 0) {
            options.profileSessionSampleRate = static_cast<float>(configuration.profileSessionSampleRate);
            options.profileLifecycleFollowsTraces = true;
        }
    }
    options.storeDirectory = environment_.storeDirectory;
    return options;
}

std::optional<CrashEvent> CrashReportingManager::filterEvent(CrashEvent event, const QString& appHangFingerprint,
    const std::optional<QString>& executableName, const AppPresentationState& presentation)
{
    // The snapshot is taken at the moment of filtering, so it shows the state at the capture and
    // not at the upload. An empty result makes the client drop the event.
    return HangDiagnostics::filterEvent(std::move(event), appHangFingerprint, executableName, presentation.snapshot());
}

void CrashReportingManager::addBreadcrumb(
    const QString& message, const QString& category, const QVariantMap& data, CrashReportLevel level)
{
    // No isConfigured_ test is needed, since the client ignores breadcrumbs until it is started.
    client_.addBreadcrumb(makeBreadcrumb(message, category, data, level));
}

void CrashReportingManager::addTorrentRuntimeBreadcrumb(const QString& message, const QVariantMap& data)
{
    client_.addBreadcrumb(makeBreadcrumb(message, QStringLiteral("torrent.runtime"), data, CrashReportLevel::Info));
}

void CrashReportingManager::reportImportPersistedRecordConflict(TorrentTaskSource::Kind source)
{
    if (!isConfigured_)
        return;
    const QString failure = QStringLiteral("torrent_import_persisted_record_conflict");
    CrashEvent event = CrashEvent::make(CrashReportLevel::Error);
    event.message = QStringLiteral("Torrent import blocked by an existing database record");
    // The fingerprint is the same for each source; what tells the cases apart is the source tag
    // below.
    event.fingerprint = QStringList { failure };
    event.tags = QMap<QString, QString> {
        { QStringLiteral("torrent.import.failure"), failure },
        { QStringLiteral("torrent.import.source"), sourceTagValue(source) },
    };
    // The empty scope replaces the current one, so no breadcrumbs or tags gathered elsewhere go
    // out with this event.
    client_.captureEvent(std::move(event), CrashScope {});
}

bool CrashReportingManager::flush(std::chrono::milliseconds timeout)
{
    // Gives true at once if the client was never started. Otherwise it may run a local event loop,
    // so other events can be handled before it returns.
    return client_.flush(timeout);
}

} // namespace vx
