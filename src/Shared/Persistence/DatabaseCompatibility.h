#pragma once

#include "Shared/Persistence/DatabaseAppVersion.h"
#include "Shared/Persistence/StoreResult.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <variant>

namespace vx {

// The database version written by the stamp and the highest one this build opens.
inline constexpr qint64 currentDatabaseVersion = 4;

// Keys of the task store's metadata (the "StoreMetadata" table).
namespace DatabaseMetadataKey {
    inline const QString version = QStringLiteral("com.vendrel.macos.database.version");
    inline const QString lastWriterMarketingVersion
        = QStringLiteral("com.vendrel.macos.database.lastWriter.marketingVersion");
    inline const QString lastWriterBuild = QStringLiteral("com.vendrel.macos.database.lastWriter.build");
    inline const QString legacyStoreReconciled = QStringLiteral("com.vendrel.macos.database.legacyStoreReconciled");
} // namespace DatabaseMetadataKey

// Why a store must not be opened by the running application.
struct DatabaseCompatibilityError {
    enum class Kind { UnsupportedDatabaseVersion, AppDowngradeDetected };
    Kind kind = Kind::UnsupportedDatabaseVersion;
    // UnsupportedDatabaseVersion
    qint64 storedVersion = 0;
    qint64 supportedVersion = 0;
    // AppDowngradeDetected
    DatabaseAppVersion storedAppVersion;
    DatabaseAppVersion currentAppVersion;

    static DatabaseCompatibilityError unsupportedDatabaseVersion(qint64 stored, qint64 supported);
    static DatabaseCompatibilityError appDowngradeDetected(DatabaseAppVersion stored, DatabaseAppVersion current);

    QString errorDescription() const; // also the localized description
    QString recoverySuggestion() const; // "Install the latest version of the app to continue using this database."

    friend bool operator==(const DatabaseCompatibilityError&, const DatabaseCompatibilityError&) = default;
};

// A store that must not be opened, or whose metadata could not be read.
using StoreValidationFailure = std::variant<DatabaseCompatibilityError, StoreError>;

// What one start did about a store left in the legacy folder. The raw value is the case name.
enum class LegacyStoreReconciliationOutcome {
    NoLegacy, // "noLegacy": no legacy store, or it is the current store
    AlreadyReconciled, // "alreadyReconciled": the current store carries the marker
    KeptExistingTasks, // "keptExistingTasks": the current store has rows; marker written
    LegacyStoreIncompatible, // "legacyStoreIncompatible": the legacy store fails the compatibility check
    Migrated, // "migrated": the legacy store was copied into place; marker written
};
QString toString(LegacyStoreReconciliationOutcome outcome);
std::optional<LegacyStoreReconciliationOutcome> legacyStoreReconciliationOutcomeFromString(const QString& raw);

// The version rules of task stores. Nothing is cached: every check reads the
// file again. Checks never write.
struct DatabaseCompatibility {
    // The stored database version: an integer as is, another number truncated,
    // a string of an optional sign and decimal digits within 64 bits; else none.
    static std::optional<qint64> storedDatabaseVersion(const QVariantMap& metadata);
    // The last writer, when both of its strings are present and non-empty.
    static std::optional<DatabaseAppVersion> storedAppVersion(const QVariantMap& metadata);

    // Refuses a newer database version, then an older running marketing version,
    // then (equal marketing versions) an older running build.
    static std::optional<DatabaseCompatibilityError> validate(
        const QVariantMap& metadata, qint64 supportedDatabaseVersion, const DatabaseAppVersion& currentAppVersion);

    // Reads the metadata of the store file without opening it for writing and
    // validates it. A missing file passes (a new store will be made).
    static std::optional<StoreValidationFailure> validateStore(
        const QString& storePath, qint64 supportedDatabaseVersion, const DatabaseAppVersion& currentAppVersion);

    // The metadata of a store file, read without opening it for writing.
    static StoreResult<QVariantMap> readStoreMetadata(const QString& storePath);

    // Checks the structure of the task table of a store file without opening
    // it for writing (StoreSchema::quickCheckTable). The metadata can be intact
    // while task pages are damaged; such a store must not be opened and
    // stamped. A missing file, or a store without the table, passes.
    static StoreResult<void> checkTaskTableStructure(const QString& storePath);

    // A copy of `metadata` with the version and the two last-writer keys set.
    static QVariantMap stampedMetadata(
        const QVariantMap& metadata, qint64 databaseVersion, const DatabaseAppVersion& appVersion);

    // Writes the stamp through `db`, the open connection of the store at
    // `storePath`. A connection to another file is left alone with a warning; a
    // failed write is logged. Never fails otherwise.
    static void stampCurrentVersion(QSqlDatabase& db, const QString& storePath, qint64 currentDatabaseVersion,
        const DatabaseAppVersion& currentAppVersion);

    // Legacy-store reconciliation (see LegacyStoreReconciliation.cpp).
    static StoreResult<LegacyStoreReconciliationOutcome> reconcileLegacyStore(
        const QString& legacyStorePath, const QString& currentStorePath, const DatabaseAppVersion& currentAppVersion);
    // Whether any entity table of the store holds a row; reads the file read-only.
    static StoreResult<bool> storeContainsRows(const QString& storePath);
    // Sets the legacy marker key to the outcome's raw value; other metadata stays.
    static StoreResult<void> markLegacyStoreReconciled(
        const QString& storePath, LegacyStoreReconciliationOutcome outcome);
};

// The same path in the one form used to compare store locations: absolute,
// with "." and ".." resolved (symbolic links are not followed).
QString standardizedStorePath(const QString& path);

} // namespace vx
