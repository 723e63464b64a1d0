/*
 * Brings the process's task store up at start-up and ends the process when it cannot be validated,
 * opened or migrated. Control runs from legacy-store reconciliation through a compatibility check
 * to the shared instance, whose constructor checks again, opens, migrates and stamps the store.
 * Those failures end in terminateWithDatabaseFailure(), while a failed reconciliation is only
 * logged. The alert presenter and the process terminator are process-wide state behind one mutex,
 * and they take effect only if installed before the fatal path runs.
 */
#include "Shared/Persistence/PersistenceController.h"

#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/Config/InfoBundle.h"
#include "Shared/CrashReporting/Breadcrumbs.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Persistence/StoreSchema.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace vx {

namespace {

    const QString logTag = QStringLiteral("[Persistence][TorrentStore]");
    const QString metadataUnreadableMessage
        = QStringLiteral("The database metadata could not be read. Install the latest version of the app or contact "
                         "support before opening this database again.");
    const QString storeUnopenableMessage
        = QStringLiteral("The database could not be opened. Install the latest version of the app or contact support "
                         "before opening this database again.");

    // Guards both callbacks below. All three are function-local statics, so they are constructed
    // on first use and do not depend on the initialization order of other source files.
    std::mutex& seamMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    PersistenceController::FailureAlertPresenter& alertPresenter()
    {
        static PersistenceController::FailureAlertPresenter presenter;
        return presenter;
    }

    PersistenceController::ProcessTerminator& processTerminator()
    {
        static PersistenceController::ProcessTerminator terminator;
        return terminator;
    }

    DatabaseAppVersion runningAppVersion()
    {
        return DatabaseAppVersion::current(InfoBundle::main());
    }

    // Each call gives a new name, so two in-memory controllers never share data: the first gets
    // vx-memory-1, the second vx-memory-2. cache=shared lets further connections with the same URI
    // reach the same database, which openConnection() relies on.
    QString nextMemoryUri()
    {
        static std::atomic<quint64> counter { 0 };
        return QStringLiteral("file:vx-memory-%1?mode=memory&cache=shared").arg(counter.fetch_add(1) + 1);
    }

    void logCompatibilityFailure(const StoreValidationFailure& failure)
    {
        if (const auto* error = std::get_if<DatabaseCompatibilityError>(&failure)) {
            LogManager::error(
                logTag + QStringLiteral(" Database compatibility check failed error=") + error->errorDescription(),
                LogCategory::Persistence);
        } else {
            // Whatever is not a compatibility error is taken to be a StoreError; std::get would
            // throw on a third alternative.
            LogManager::error(logTag + QStringLiteral(" Failed to read database metadata error=")
                    + std::get<StoreError>(failure).localizedDescription(),
                LogCategory::Persistence);
        }
    }

    // A compatibility error brings its own user text. A read error gets the fixed message, and its
    // technical detail goes only to the log through logCompatibilityFailure().
    QString userMessage(const StoreValidationFailure& failure)
    {
        if (const auto* error = std::get_if<DatabaseCompatibilityError>(&failure))
            return PersistenceController::failureMessage(*error);
        return metadataUnreadableMessage;
    }

} // namespace

PersistenceController& PersistenceController::shared()
{
    // Never destroyed: the store stays open until the process ends, and no
    // connection is torn down after Qt's own globals are gone.
    static PersistenceController* const instance = new PersistenceController();
    return *instance;
}

// The constructor, the migration and the start-up check all take the path from here, so they act
// on the same file. cleanPath folds doubled separators: a folder "/data/" still gives
// "/data/VendrelStore.sqlite".
QString PersistenceController::defaultStorePath(const AppRuntimeEnvironment& environment)
{
    return QDir::cleanPath(environment.coreDataDirectoryPath + u'/' + storeFileName);
}

PersistenceController::PersistenceController(std::optional<QString> storePath, bool inMemory)
    : inMemory_(inMemory)
{
    if (inMemory_) {
        location_ = nextMemoryUri();
        auto connection
            = StoreConnection::open(location_, StoreConnection::Mode::ReadWrite, /*isSharedMemoryUri=*/true);
        if (!connection)
            handleStoreLoadFailure(connection.error());
        // handleStoreLoadFailure() does not return, so the result is dereferenced only when it
        // holds a connection. main_ also keeps the in-memory database alive, because SQLite
        // discards it when its last connection closes.
        main_ = std::move(*connection);
        if (auto migrated = StoreSchema::migrate(main_->database()); !migrated)
            handleStoreLoadFailure(migrated.error());
        return;
    }

    location_ = storePath ? standardizedStorePath(*storePath) : defaultStorePath(AppRuntimeEnvironment::shared());
    // Failures to create the folder or the file surface when the store is opened.
    (void)store::createOwnerOnlyFolder(QFileInfo(location_).absolutePath());
    // Runs before the store file is created or opened for writing, so a refused store is not
    // altered by this constructor.
    validateStoreCompatibility(location_);
    // Damaged task pages are found before anything is written, and end the
    // start like any store that cannot be loaded: the file stays as it is.
    if (auto checked = DatabaseCompatibility::checkTaskTableStructure(location_); !checked)
        handleStoreLoadFailure(checked.error());
    (void)store::createOwnerOnlyFile(location_);

    // createOwnerOnlyFile() comes before this open because SQLite would create a missing file
    // itself, with permissions that depend on the process umask.
    auto connection = StoreConnection::open(location_, StoreConnection::Mode::ReadWrite);
    if (!connection)
        handleStoreLoadFailure(connection.error());
    main_ = std::move(*connection);
    if (auto migrated = StoreSchema::migrate(main_->database()); !migrated)
        handleStoreLoadFailure(migrated.error());

    // Stamping follows the migration: if migrating fails, the process ends above and this stamp is
    // not written.
    DatabaseCompatibility::stampCurrentVersion(
        main_->database(), location_, currentDatabaseVersion, runningAppVersion());
    LogManager::info(
        logTag + QStringLiteral(" Database metadata stamped version=") + QString::number(currentDatabaseVersion),
        LogCategory::Persistence);
}

PersistenceController::~PersistenceController() = default;

// Passes inMemory_ on as the URI flag; without it SQLite would take the "file:...?mode=memory"
// text for an ordinary file name. Call it on the thread that will use the connection, since Qt
// ties a connection to the thread that created it.
StoreResult<std::unique_ptr<StoreConnection>> PersistenceController::openConnection() const
{
    return StoreConnection::open(location_, StoreConnection::Mode::ReadWrite, inMemory_);
}

// The order matters: reconciliation may replace the default store, so the check has to judge the
// file that results. Call this before anything else uses shared(), or the file could be replaced
// under an open connection.
PersistenceController& PersistenceController::openSharedStoreAtStartup()
{
    migrateLegacyStoreIfNeeded();
    if (const auto message = startupCompatibilityFailureMessage())
        terminateWithDatabaseFailure(*message);
    return shared();
}

void PersistenceController::migrateLegacyStoreIfNeeded(const AppRuntimeEnvironment* environment)
{
    const AppRuntimeEnvironment& env = environment ? *environment : AppRuntimeEnvironment::shared();
    // Without a legacy folder there is nothing to reconcile, and nothing is logged.
    if (!env.legacyCoreDataDirectoryPath)
        return;
    const QString legacyStore = QDir::cleanPath(*env.legacyCoreDataDirectoryPath + u'/' + storeFileName);
    const QString currentStore = defaultStorePath(env);
    const auto outcome = DatabaseCompatibility::reconcileLegacyStore(legacyStore, currentStore, runningAppVersion());
    if (outcome) {
        LogManager::info(logTag + QStringLiteral(" Legacy store migration finished result=") + toString(*outcome),
            LogCategory::Persistence);
    } else {
        LogManager::error(
            logTag + QStringLiteral(" Legacy store migration failed error=") + outcome.error().localizedDescription(),
            LogCategory::Persistence);
    }
}

// Makes the same check as validateStoreCompatibility() but returns the text, leaving it to the
// caller to end the process.
std::optional<QString> PersistenceController::startupCompatibilityFailureMessage()
{
    const QString path = defaultStorePath(AppRuntimeEnvironment::shared());
    const auto failure = DatabaseCompatibility::validateStore(path, currentDatabaseVersion, runningAppVersion());
    if (!failure)
        return std::nullopt;
    logCompatibilityFailure(*failure);
    return userMessage(*failure);
}

// Also covers controllers constructed directly on a path of their own, which never pass the
// start-up check. On the normal start the default store is therefore checked twice.
void PersistenceController::validateStoreCompatibility(const QString& storePath)
{
    const auto failure = DatabaseCompatibility::validateStore(storePath, currentDatabaseVersion, runningAppVersion());
    if (!failure)
        return;
    logCompatibilityFailure(*failure);
    terminateWithDatabaseFailure(userMessage(*failure));
}

// Empty parts are dropped before joining, so a lone suggestion "B" gives "B" without leading blank
// lines, while "A" and "B" give "A", a blank line and "B".
QString PersistenceController::failureMessage(const DatabaseCompatibilityError& error)
{
    QStringList parts;
    if (const QString description = error.errorDescription(); !description.isEmpty())
        parts << description;
    if (const QString suggestion = error.recoverySuggestion(); !suggestion.isEmpty())
        parts << suggestion;
    return parts.join(QStringLiteral("\n\n"));
}

// The log receives the technical error; the user sees only the fixed text.
void PersistenceController::handleStoreLoadFailure(const StoreError& error)
{
    LogManager::error(logTag + QStringLiteral(" Failed to load Core Data stack error=") + error.localizedDescription(),
        LogCategory::Persistence);
    terminateWithDatabaseFailure(storeUnopenableMessage);
}

void PersistenceController::terminateWithDatabaseFailure(const QString& message)
{
    FailureAlertPresenter presenter;
    ProcessTerminator terminator;
    {
        // The callbacks are copied under the lock and called after it is released. A presenter may
        // stay open for long, and one that called a setter while the lock was held would deadlock.
        std::lock_guard lock(seamMutex());
        presenter = alertPresenter();
        terminator = processTerminator();
    }

    const FailureAlert alert { QStringLiteral("This version cannot open your database"), message,
        QStringLiteral("Quit") };
    const QVariantMap breadcrumbData { { QStringLiteral("reason"),
        QStringLiteral("database_store_failure_alert_modal") } };
    auto& breadcrumbs = CrashReporting::breadcrumbs();
    breadcrumbs.addBreadcrumb(
        QStringLiteral("modal_presented"), QStringLiteral("ui.lifecycle"), breadcrumbData, CrashReportLevel::Info);
    if (presenter) {
        presenter(alert);
    } else {
        std::fprintf(stderr, "%s\n\n%s\n", qPrintable(alert.messageText), qPrintable(alert.informativeText));
    }
    // Recorded only once the presenter has returned, so the two breadcrumbs enclose the time the
    // alert was up.
    breadcrumbs.addBreadcrumb(
        QStringLiteral("modal_dismissed"), QStringLiteral("ui.lifecycle"), breadcrumbData, CrashReportLevel::Info);

    // Flushed before either way out, because neither abort() nor _Exit() runs the destructors that
    // might otherwise write pending log entries.
    LogManager::shared().flush();
    if (terminator) {
        // A terminator that throws leaves through the exception, which also unwinds a controller
        // still under construction.
        terminator(1);
        std::abort(); // a terminator must not return
    }
    // _Exit() need not flush C streams, so the alert text and other buffered output are written
    // out here.
    std::fflush(nullptr);
    // Exit at once: the event loop and the application object are still alive,
    // and tearing down globals under them is not worth the risk on this path.
    std::_Exit(1);
}

// An empty function brings back the stderr text.
void PersistenceController::setFailureAlertPresenter(FailureAlertPresenter presenter)
{
    std::lock_guard lock(seamMutex());
    alertPresenter() = std::move(presenter);
}

// An empty function brings back the immediate exit.
void PersistenceController::setProcessTerminator(ProcessTerminator terminator)
{
    std::lock_guard lock(seamMutex());
    processTerminator() = std::move(terminator);
}

} // namespace vx
