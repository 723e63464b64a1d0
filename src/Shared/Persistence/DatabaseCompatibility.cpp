/*
 * Decides from a store's metadata whether the running application may open it, and writes the
 * stamp that later decisions rest on. validateStore() reads the file through a read-only
 * connection and hands the map to validate(), which pulls typed values out of loosely typed
 * entries and compares them with the versions passed in. checkTaskTableStructure() is a separate
 * check that validation does not call. stampCurrentVersion() goes the other way, over a connection
 * the caller already holds open. It replaces the previous stamp without comparing the two, so
 * validation has to come first.
 */
#include "Shared/Persistence/DatabaseCompatibility.h"

#include "Shared/Logging/LogManager.h"
#include "Shared/Persistence/StoreConnection.h"
#include "Shared/Persistence/StoreSchema.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <limits>

namespace vx {

namespace {

    const QString logTag = QStringLiteral("[Persistence][TorrentStore]");

    // Bool is not in the list, so a stored true or false gives no version at all.
    bool isIntegerType(const QVariant& value)
    {
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return true;
        default:
            return false;
        }
    }

    bool isFloatingType(const QVariant& value)
    {
        return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
    }

    // Saturates at the ends of the 64-bit range, because casting a double outside it is undefined
    // behavior. NaN fails every comparison below and therefore needs its own test.
    qint64 truncatedToInt64(double value)
    {
        if (std::isnan(value))
            return 0;
        // 2^63 is exact as a double, while the largest qint64 is not, so the upper test uses >=
        // against this limit. The lower end, -2^63, is a valid qint64 and goes through the cast.
        constexpr double limit = 9223372036854775808.0; // 2^63
        if (value >= limit)
            return std::numeric_limits<qint64>::max();
        if (value < -limit)
            return std::numeric_limits<qint64>::min();
        return static_cast<qint64>(value); // truncates toward zero
    }

    // Checks the characters first because toLongLong() also accepts surrounding whitespace: " 4"
    // is refused here, while "+4" gives 4.
    std::optional<qint64> parseDecimalInteger(const QString& text)
    {
        qsizetype i = 0;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        if (i == text.size())
            return std::nullopt;
        for (qsizetype j = i; j < text.size(); ++j) {
            if (text[j].unicode() < u'0' || text[j].unicode() > u'9')
                return std::nullopt;
        }
        // The digit check does not bound the length; "9223372036854775808" passes it and fails
        // only in this conversion.
        bool ok = false;
        const qint64 value = text.toLongLong(&ok, 10);
        if (!ok)
            return std::nullopt;
        return value;
    }

} // namespace

QString toString(LegacyStoreReconciliationOutcome outcome)
{
    switch (outcome) {
    case LegacyStoreReconciliationOutcome::NoLegacy:
        return QStringLiteral("noLegacy");
    case LegacyStoreReconciliationOutcome::AlreadyReconciled:
        return QStringLiteral("alreadyReconciled");
    case LegacyStoreReconciliationOutcome::KeptExistingTasks:
        return QStringLiteral("keptExistingTasks");
    case LegacyStoreReconciliationOutcome::LegacyStoreIncompatible:
        return QStringLiteral("legacyStoreIncompatible");
    case LegacyStoreReconciliationOutcome::Migrated:
        return QStringLiteral("migrated");
    }
    return {};
}

// Compares against toString(), so the two directions cannot drift apart. A new outcome has to be
// added to this list as well as to the switch, or its stored name will not be recognized.
std::optional<LegacyStoreReconciliationOutcome> legacyStoreReconciliationOutcomeFromString(const QString& raw)
{
    for (auto outcome : { LegacyStoreReconciliationOutcome::NoLegacy,
             LegacyStoreReconciliationOutcome::AlreadyReconciled, LegacyStoreReconciliationOutcome::KeptExistingTasks,
             LegacyStoreReconciliationOutcome::LegacyStoreIncompatible, LegacyStoreReconciliationOutcome::Migrated }) {
        if (toString(outcome) == raw)
            return outcome;
    }
    return std::nullopt;
}

DatabaseCompatibilityError DatabaseCompatibilityError::unsupportedDatabaseVersion(qint64 stored, qint64 supported)
{
    DatabaseCompatibilityError error;
    error.kind = Kind::UnsupportedDatabaseVersion;
    error.storedVersion = stored;
    error.supportedVersion = supported;
    return error;
}

DatabaseCompatibilityError DatabaseCompatibilityError::appDowngradeDetected(
    DatabaseAppVersion stored, DatabaseAppVersion current)
{
    DatabaseCompatibilityError error;
    error.kind = Kind::AppDowngradeDetected;
    error.storedAppVersion = std::move(stored);
    error.currentAppVersion = std::move(current);
    return error;
}

QString DatabaseCompatibilityError::errorDescription() const
{
    // Reads only the fields that belong to the kind; the factory functions leave the others at
    // their defaults.
    switch (kind) {
    case Kind::UnsupportedDatabaseVersion:
        return QStringLiteral("The database was created by a newer version of this app. Database version ")
            + QString::number(storedVersion) + QStringLiteral(" is newer than supported version ")
            + QString::number(supportedVersion) + QStringLiteral(".");
    case Kind::AppDowngradeDetected:
        return QStringLiteral("The database was last opened by app version ") + storedAppVersion.marketingVersion
            + QStringLiteral(" (") + storedAppVersion.build + QStringLiteral(")")
            + QStringLiteral(", which is newer than the current app version ") + currentAppVersion.marketingVersion
            + QStringLiteral(" (") + currentAppVersion.build + QStringLiteral(")") + QStringLiteral(".");
    }
    return {};
}

QString DatabaseCompatibilityError::recoverySuggestion() const
{
    return QStringLiteral("Install the latest version of the app to continue using this database.");
}

std::optional<qint64> DatabaseCompatibility::storedDatabaseVersion(const QVariantMap& metadata)
{
    const QVariant value = metadata.value(DatabaseMetadataKey::version);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (isIntegerType(value)) {
        // A value above the signed maximum would turn negative in a plain conversion and look like
        // an old store. Clamping keeps it large, so validate() still sees a newer version.
        if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong) {
            const quint64 unsignedValue = value.toULongLong();
            return unsignedValue > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                               : qint64(unsignedValue);
        }
        return value.toLongLong();
    }
    if (isFloatingType(value))
        return truncatedToInt64(value.toDouble());
    if (value.typeId() == QMetaType::QString)
        return parseDecimalInteger(value.toString());
    return std::nullopt;
}

std::optional<DatabaseAppVersion> DatabaseCompatibility::storedAppVersion(const QVariantMap& metadata)
{
    const QVariant marketing = metadata.value(DatabaseMetadataKey::lastWriterMarketingVersion);
    const QVariant build = metadata.value(DatabaseMetadataKey::lastWriterBuild);
    // The type is tested without conversion, so a number stored under either key counts as no last
    // writer. An absent key gives an invalid QVariant and fails the same test.
    if (marketing.typeId() != QMetaType::QString || build.typeId() != QMetaType::QString)
        return std::nullopt;
    if (marketing.toString().isEmpty() || build.toString().isEmpty())
        return std::nullopt;
    return DatabaseAppVersion { marketing.toString(), build.toString() };
}

std::optional<DatabaseCompatibilityError> DatabaseCompatibility::validate(
    const QVariantMap& metadata, qint64 supportedDatabaseVersion, const DatabaseAppVersion& currentAppVersion)
{
    // An absent or unreadable version counts as 0, which does not exceed a supported version of 4,
    // so the decision passes on to the last writer.
    const qint64 stored = storedDatabaseVersion(metadata).value_or(0);
    if (stored > supportedDatabaseVersion)
        return DatabaseCompatibilityError::unsupportedDatabaseVersion(stored, supportedDatabaseVersion);

    const auto storedApp = storedAppVersion(metadata);
    // A store that names no complete last writer has nothing to compare and is accepted.
    if (!storedApp)
        return std::nullopt;
    // The build matters only between equal marketing versions. With 1.10 (50) stored, 1.9 (60) is
    // refused, 1.11 (3) is accepted, and 1.10 (49) is refused by the build comparison below.
    const int marketingOrder = compareVersionStrings(currentAppVersion.marketingVersion, storedApp->marketingVersion);
    if (marketingOrder < 0)
        return DatabaseCompatibilityError::appDowngradeDetected(*storedApp, currentAppVersion);
    if (marketingOrder > 0)
        return std::nullopt;
    if (compareVersionStrings(currentAppVersion.build, storedApp->build) < 0)
        return DatabaseCompatibilityError::appDowngradeDetected(*storedApp, currentAppVersion);
    return std::nullopt;
}

StoreResult<QVariantMap> DatabaseCompatibility::readStoreMetadata(const QString& storePath)
{
    // Has no existence check of its own, unlike the two checks below; a failed open comes back as
    // the error.
    auto connection = StoreConnection::open(storePath, StoreConnection::Mode::ReadOnly);
    if (!connection)
        return connection.error();
    return StoreSchema::readMetadata((*connection)->database());
}

StoreResult<void> DatabaseCompatibility::checkTaskTableStructure(const QString& storePath)
{
    // Tested before opening, so that a store not yet created is a pass and not an open error.
    if (!QFileInfo::exists(storePath))
        return {};
    auto connection = StoreConnection::open(storePath, StoreConnection::Mode::ReadOnly);
    if (!connection)
        return connection.error();
    return StoreSchema::quickCheckTable((*connection)->database(), StoreSchema::taskEntityTable);
}

std::optional<StoreValidationFailure> DatabaseCompatibility::validateStore(
    const QString& storePath, qint64 supportedDatabaseVersion, const DatabaseAppVersion& currentAppVersion)
{
    if (!QFileInfo::exists(storePath))
        return std::nullopt;
    // Unreadable metadata is a failure too, and the variant tells the caller whether the store was
    // unreadable or too new.
    auto metadata = readStoreMetadata(storePath);
    if (!metadata)
        return StoreValidationFailure { metadata.error() };
    if (auto error = validate(*metadata, supportedDatabaseVersion, currentAppVersion))
        return StoreValidationFailure { *error };
    return std::nullopt;
}

QVariantMap DatabaseCompatibility::stampedMetadata(
    const QVariantMap& metadata, qint64 databaseVersion, const DatabaseAppVersion& appVersion)
{
    QVariantMap stamped = metadata;
    // Stored explicitly as qint64, one of the types storedDatabaseVersion() reads as an integer.
    // insert() replaces an existing entry, so stamping twice leaves one value per key.
    stamped.insert(DatabaseMetadataKey::version, QVariant::fromValue<qint64>(databaseVersion));
    stamped.insert(DatabaseMetadataKey::lastWriterMarketingVersion, appVersion.marketingVersion);
    stamped.insert(DatabaseMetadataKey::lastWriterBuild, appVersion.build);
    return stamped;
}

void DatabaseCompatibility::stampCurrentVersion(QSqlDatabase& db, const QString& storePath,
    qint64 currentDatabaseVersion, const DatabaseAppVersion& currentAppVersion)
{
    // Both paths are brought to the standard form first, so that different spellings of one
    // location still match. A mismatch must stop here, or the stamp would land in another store.
    if (!db.isOpen() || standardizedStorePath(db.databaseName()) != standardizedStorePath(storePath)) {
        LogManager::warning(
            logTag + QStringLiteral(" Database metadata stamp skipped because the persistent store was not found"),
            LogCategory::Persistence);
        return;
    }
    // Only the three stamp keys are written; every other key (such as the
    // legacy marker) keeps its row.
    const QVariantMap stamp = stampedMetadata({}, currentDatabaseVersion, currentAppVersion);
    // The function returns nothing, so the log line is the only trace of a failed write and the
    // caller carries on.
    if (auto written = StoreSchema::writeMetadataValues(db, stamp); !written) {
        LogManager::error(
            logTag + QStringLiteral(" Database metadata stamp failed error=") + written.error().localizedDescription(),
            LogCategory::Persistence);
    }
}

QString standardizedStorePath(const QString& path)
{
    // A relative path is resolved against the working directory: in "/x", "a/../s.db" becomes
    // "/x/s.db". The file need not exist.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace vx
