#pragma once

#include "Shared/Persistence/DatabaseCompatibility.h"
#include "Shared/Persistence/StoreConnection.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace vx {

struct AppRuntimeEnvironment;

// The task database of the process: the SQLite store "VendrelStore.sqlite" of
// the model "VendrelModel" in the runtime environment's CoreData folder, opened
// once per process. Before it opens the store it checks that no newer database
// version or application build wrote it and that the task table's structure is
// sound; after every successful open it stamps the store with the running
// versions; a store it must not or cannot open ends the process behind the
// critical alert "This version cannot open your database" (exit status 1),
// leaving the file as it was.
//
// Confined to the main thread: database() is the main thread's connection.
// Other threads open their own connection with openConnection().
//
// Start-up (main thread, before the task store exists):
//   vx::PersistenceController::openSharedStoreAtStartup();
class PersistenceController {
public:
    static inline const QString containerName = QStringLiteral("VendrelModel");
    static inline const QString storeFileName = QStringLiteral("VendrelStore.sqlite");

    // The process-wide instance, created on first use over the default store
    // path. It lives until the process ends.
    static PersistenceController& shared();

    // Opens the store at `storePath` (default: the runtime environment's CoreData
    // folder / "VendrelStore.sqlite"), creating the folder (0700) and the file
    // (0600) when missing, or a private in-memory store that skips the gate and
    // the stamp. Returns only with an open store; every failure ends the process
    // through terminateWithDatabaseFailure().
    explicit PersistenceController(std::optional<QString> storePath = std::nullopt, bool inMemory = false);
    ~PersistenceController();
    PersistenceController(const PersistenceController&) = delete;
    PersistenceController& operator=(const PersistenceController&) = delete;

    // The main thread's connection. Queries on it must be finished before the
    // next change of another connection is expected to show.
    QSqlDatabase& database() { return main_->database(); }
    // A new connection to the same store, owned by the calling thread.
    StoreResult<std::unique_ptr<StoreConnection>> openConnection() const;

    // The file path, or the in-memory database's URI.
    const QString& storeLocation() const { return location_; }
    bool isInMemory() const { return inMemory_; }

    static QString defaultStorePath(const AppRuntimeEnvironment& environment);

    // The start-up sequence of the application: legacy-store reconciliation,
    // the start-up compatibility check (its message ends the process behind the
    // alert), then the shared controller. Returns with the store open.
    static PersistenceController& openSharedStoreAtStartup();

    // Reconciles a store left in the environment's legacy folder (none: nothing
    // happens). Logs the outcome or the failure; never stops the start.
    static void migrateLegacyStoreIfNeeded(const AppRuntimeEnvironment* environment = nullptr);

    // The message to show instead of opening the default store, or none when it may be opened.
    static std::optional<QString> startupCompatibilityFailureMessage();

    // The gate run before the store is opened; returns only when it may be.
    static void validateStoreCompatibility(const QString& storePath);

    // The user text of a compatibility error: description, a blank line, suggestion.
    static QString failureMessage(const DatabaseCompatibilityError& error);

    [[noreturn]] static void handleStoreLoadFailure(const StoreError& error);
    // Shows the critical alert with `message`, flushes the log and ends the
    // process with exit status 1.
    [[noreturn]] static void terminateWithDatabaseFailure(const QString& message);

    // The alert of the fatal path. The application installs a presenter that
    // shows it modally (widgets live above this layer) and returns when the user
    // answered; without one the text goes to stderr.
    struct FailureAlert {
        QString messageText; // "This version cannot open your database"
        QString informativeText; // the failure message
        QString buttonTitle; // "Quit"
    };
    using FailureAlertPresenter = std::function<void(const FailureAlert&)>;
    static void setFailureAlertPresenter(FailureAlertPresenter presenter);

    // How the fatal path ends the process: by default the log is flushed and
    // the process exits at once with the code. Tests install one that throws;
    // one that returns makes the process abort.
    using ProcessTerminator = std::function<void(int exitCode)>;
    static void setProcessTerminator(ProcessTerminator terminator);

private:
    QString location_;
    bool inMemory_ = false;
    std::unique_ptr<StoreConnection> main_;
};

} // namespace vx
