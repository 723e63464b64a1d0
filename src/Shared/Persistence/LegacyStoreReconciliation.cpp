// Bringing over a task store that an older version left in the legacy folder.
#include "Shared/Persistence/DatabaseCompatibility.h"

#include "Shared/Persistence/StoreConnection.h"
#include "Shared/Persistence/StoreSchema.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vx {

namespace {

    void removeSidecarFiles(const QString& storePath)
    {
        for (const char* suffix : { "-wal", "-shm", "-journal" })
            QFile::remove(storePath + QLatin1String(suffix));
    }

    // Copies the store at `source` over `destination` through SQLite itself
    // (VACUUM INTO), so rows that are still in the source's write-ahead log come
    // along and the source file is only read. The copy is made beside the
    // destination and renamed into place, so a failure leaves the destination as
    // it was.
    StoreResult<void> replaceStore(const QString& destination, const QString& source)
    {
        const QString operation = QStringLiteral("replace store");
        const QString staging = destination + QStringLiteral(".migrating");
        QFile::remove(staging);
        removeSidecarFiles(staging);
        if (auto created = store::createOwnerOnlyFile(staging); !created)
            return created;

        {
            auto connection = StoreConnection::open(source, StoreConnection::Mode::ReadOnly);
            if (!connection) {
                QFile::remove(staging);
                return connection.error();
            }
            if (auto copied
                = store::exec((*connection)->database(), operation, QStringLiteral("VACUUM INTO ?"), { staging });
                !copied) {
                QFile::remove(staging);
                return copied;
            }
        }

        // A write-ahead log left by the replaced store would be replayed into the
        // copy, so it goes first.
        removeSidecarFiles(destination);
        if (std::rename(QFile::encodeName(staging).constData(), QFile::encodeName(destination).constData()) != 0) {
            const int error = errno;
            QFile::remove(staging);
            return StoreError { operation, QString::fromLocal8Bit(std::strerror(error)), QString::number(error) };
        }
        return {};
    }

} // namespace

StoreResult<bool> DatabaseCompatibility::storeContainsRows(const QString& storePath)
{
    const QString operation = QStringLiteral("count rows");
    if (!QFileInfo::exists(storePath))
        return StoreError { operation, QStringLiteral("no store at ") + storePath, {} };
    auto connection = StoreConnection::open(storePath, StoreConnection::Mode::ReadOnly);
    if (!connection)
        return connection.error();
    QSqlDatabase& db = (*connection)->database();
    for (const QString& table : StoreSchema::entityTables()) {
        auto exists = StoreSchema::hasTable(db, table);
        if (!exists)
            return exists.error();
        if (!*exists)
            continue;
        QSqlQuery query(db);
        // The table name is one of this build's constants, never read from the file.
        if (auto done = store::exec(query, operation, QStringLiteral("SELECT EXISTS (SELECT 1 FROM ") + table + u')');
            !done)
            return done.error();
        if (!query.next())
            return store::errorFrom(operation, query.lastError());
        if (query.value(0).toInt() != 0)
            return true;
    }
    return false;
}

StoreResult<void> DatabaseCompatibility::markLegacyStoreReconciled(
    const QString& storePath, LegacyStoreReconciliationOutcome outcome)
{
    if (!QFileInfo::exists(storePath))
        return StoreError { QStringLiteral("write metadata"), QStringLiteral("no store at ") + storePath, {} };
    auto connection = StoreConnection::open(storePath, StoreConnection::Mode::ReadWrite);
    if (!connection)
        return connection.error();
    QSqlDatabase& db = (*connection)->database();
    // Reading first refuses a file that is not a task store before anything is written to it.
    if (auto metadata = StoreSchema::readMetadata(db); !metadata)
        return metadata.error();
    return StoreSchema::writeMetadataValues(db, { { DatabaseMetadataKey::legacyStoreReconciled, toString(outcome) } });
}

StoreResult<LegacyStoreReconciliationOutcome> DatabaseCompatibility::reconcileLegacyStore(
    const QString& legacyStorePath, const QString& currentStorePath, const DatabaseAppVersion& currentAppVersion)
{
    const QString legacy = standardizedStorePath(legacyStorePath);
    const QString current = standardizedStorePath(currentStorePath);
    if (legacy == current)
        return LegacyStoreReconciliationOutcome::NoLegacy;
    if (!QFileInfo::exists(legacy))
        return LegacyStoreReconciliationOutcome::NoLegacy;

    if (QFileInfo::exists(current)) {
        auto metadata = readStoreMetadata(current);
        if (!metadata)
            return metadata.error();
        if (metadata->contains(DatabaseMetadataKey::legacyStoreReconciled))
            return LegacyStoreReconciliationOutcome::AlreadyReconciled;
        auto hasRows = storeContainsRows(current);
        if (!hasRows)
            return hasRows.error();
        if (*hasRows) {
            if (auto marked = markLegacyStoreReconciled(current, LegacyStoreReconciliationOutcome::KeptExistingTasks);
                !marked)
                return marked.error();
            return LegacyStoreReconciliationOutcome::KeptExistingTasks;
        }
    }

    if (auto failure = validateStore(legacy, currentDatabaseVersion, currentAppVersion)) {
        if (std::holds_alternative<DatabaseCompatibilityError>(*failure))
            return LegacyStoreReconciliationOutcome::LegacyStoreIncompatible;
        return std::get<StoreError>(*failure);
    }

    if (auto created = store::createOwnerOnlyFolder(QFileInfo(current).absolutePath()); !created)
        return created.error();
    if (auto replaced = replaceStore(current, legacy); !replaced)
        return replaced.error();
    if (auto marked = markLegacyStoreReconciled(current, LegacyStoreReconciliationOutcome::Migrated); !marked)
        return marked.error();
    return LegacyStoreReconciliationOutcome::Migrated;
}

} // namespace vx
