#include "Shared/Persistence/StoreSchema.h"

#include "Shared/Persistence/StoreConnection.h"

#include <QSqlQuery>

#include <vector>

namespace vx::StoreSchema {

namespace {

    const QString createMetadataTable = QStringLiteral(
        "CREATE TABLE IF NOT EXISTS StoreMetadata (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID");

    // Version 1: the task entity. Dates are REAL seconds since 2001-01-01 00:00:00
    // UTC; booleans are 0/1; counts are 64-bit integers. The two blobs come last:
    // SQLite stores a row's columns in order and a 64 KiB resume blob runs over
    // many overflow pages, so every column after it would cost a walk along that
    // chain to read.
    const std::vector<QString> schemaVersion1 = {
        createMetadataTable,
        QStringLiteral("CREATE TABLE IF NOT EXISTS TorrentTaskEntity ("
                       "infoHash TEXT, "
                       "guid TEXT, "
                       "name TEXT, "
                       "sourceKind TEXT, "
                       "torrentFilePath TEXT, "
                       "magnetLink TEXT, "
                       "remoteURLString TEXT, "
                       "savePath TEXT, "
                       "addedDate REAL, "
                       "completedDate REAL, "
                       "seedingDate REAL, "
                       "resumeDataTotalDownloaded INTEGER, "
                       "resumeDataTotalSize INTEGER, "
                       "verificationStartedAt REAL, "
                       "verificationShouldPauseAfterCompletion INTEGER NOT NULL DEFAULT 0, "
                       "totalDownloaded INTEGER NOT NULL DEFAULT 0, "
                       "totalUploaded INTEGER NOT NULL DEFAULT 0, "
                       "totalSize INTEGER NOT NULL DEFAULT 0, "
                       "didReportDownloadCompletion INTEGER NOT NULL DEFAULT 0, "
                       "pauseReasonRawValue TEXT, "
                       "scheduledStartDate REAL, "
                       "hasStopSeedingRatioOverride INTEGER NOT NULL DEFAULT 0, "
                       "stopSeedingRatioOverride REAL NOT NULL DEFAULT 0, "
                       "finderLabelsRawValue TEXT, "
                       "downloadTargetBookmarkData BLOB, "
                       "resumeData BLOB)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS TorrentTaskEntity_infoHash ON TorrentTaskEntity (infoHash)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS TorrentTaskEntity_addedDate ON TorrentTaskEntity (addedDate)"),
    };

    // Version 2: the file selection and the renames a task was added with, so a
    // task restored without resume data still downloads the chosen files under
    // the names that kept existing files safe. JSON text; NULL for tasks stored
    // before (all files, no renames). Added columns land after the blobs; they
    // are read only where the whole row is read anyway.
    const std::vector<QString> schemaVersion2 = {
        QStringLiteral("ALTER TABLE TorrentTaskEntity ADD COLUMN filePrioritiesRawValue TEXT"),
        QStringLiteral("ALTER TABLE TorrentTaskEntity ADD COLUMN fileRenamesRawValue TEXT"),
    };

    // migrations[i] brings a store from schema version i to i + 1.
    const std::vector<std::vector<QString>>& migrations()
    {
        static const std::vector<std::vector<QString>> steps = { schemaVersion1, schemaVersion2 };
        static_assert(currentSchemaVersion == 2, "add the migration of the new schema version");
        return steps;
    }

    StoreResult<int> schemaVersion(QSqlDatabase& db)
    {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
            return store::errorFrom(QStringLiteral("read schema version"), query.lastError());
        return query.value(0).toInt();
    }

} // namespace

const QStringList& entityTables()
{
    static const QStringList tables { taskEntityTable };
    return tables;
}

StoreResult<void> migrate(QSqlDatabase& db)
{
    const QString operation = QStringLiteral("migrate schema");
    auto version = schemaVersion(db);
    if (!version)
        return version.error();
    if (*version > currentSchemaVersion) {
        return StoreError { operation,
            QStringLiteral("the store's schema version %1 is newer than the supported version %2")
                .arg(*version)
                .arg(currentSchemaVersion),
            {} };
    }
    for (int from = *version; from < currentSchemaVersion; ++from) {
        WriteTransaction transaction(db);
        if (auto begun = transaction.begin(operation); !begun)
            return begun;
        // Another process may have migrated while this one waited for the lock.
        auto current = schemaVersion(db);
        if (!current)
            return current.error();
        if (*current > from)
            continue;
        for (const QString& statement : migrations()[size_t(from)]) {
            if (auto done = store::exec(db, operation, statement); !done)
                return done;
        }
        // PRAGMA takes no bound values; the number is this build's own constant.
        if (auto done = store::exec(db, operation, QStringLiteral("PRAGMA user_version = %1").arg(from + 1)); !done)
            return done;
        if (auto committed = transaction.commit(operation); !committed)
            return committed;
    }
    return {};
}

StoreResult<bool> hasTable(QSqlDatabase& db, const QString& table)
{
    QSqlQuery query(db);
    if (auto done = store::exec(query, QStringLiteral("read schema"),
            QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), { table });
        !done)
        return done.error();
    return query.next();
}

StoreResult<void> quickCheckTable(QSqlDatabase& db, const QString& table)
{
    const QString operation = QStringLiteral("check table");
    const auto exists = hasTable(db, table);
    if (!exists)
        return exists.error();
    if (!*exists)
        return {};
    // PRAGMA arguments cannot be bound; the name is one of our own constants
    // and is quoted as an identifier all the same.
    QString quoted = table;
    quoted.replace(u'"', QStringLiteral("\"\""));
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("PRAGMA quick_check(\"") + quoted + QStringLiteral("\")")))
        return store::errorFrom(operation, query.lastError());
    QStringList problems;
    while (query.next()) {
        const QString line = query.value(0).toString();
        if (line != QLatin1String("ok") && problems.size() < 5)
            problems << line;
    }
    if (query.lastError().isValid())
        return store::errorFrom(operation, query.lastError());
    if (!problems.isEmpty())
        return StoreError { operation, table + QStringLiteral(" is damaged: ") + problems.join(QStringLiteral("; ")),
            QStringLiteral("11") };
    return {};
}

StoreResult<QVariantMap> readMetadata(QSqlDatabase& db)
{
    const QString operation = QStringLiteral("read metadata");
    QSqlQuery tables(db);
    if (!tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
        return store::errorFrom(operation, tables.lastError());
    bool hasAnyTable = false;
    bool hasMetadata = false;
    while (tables.next()) {
        hasAnyTable = true;
        if (tables.value(0).toString() == metadataTable)
            hasMetadata = true;
    }
    tables.finish();
    if (!hasMetadata) {
        if (!hasAnyTable)
            return QVariantMap {};
        return StoreError { operation, QStringLiteral("the file is not a task store (it has no metadata)"), {} };
    }

    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT key, value FROM StoreMetadata")))
        return store::errorFrom(operation, query.lastError());
    QVariantMap metadata;
    while (query.next())
        metadata.insert(query.value(0).toString(), query.value(1));
    if (query.lastError().isValid())
        return store::errorFrom(operation, query.lastError());
    return metadata;
}

StoreResult<void> writeMetadataValues(QSqlDatabase& db, const QVariantMap& values)
{
    const QString operation = QStringLiteral("write metadata");
    WriteTransaction transaction(db);
    if (auto begun = transaction.begin(operation); !begun)
        return begun;
    if (auto created = store::exec(db, operation, createMetadataTable); !created)
        return created;
    QSqlQuery query(db);
    if (!query.prepare(QStringLiteral("INSERT OR REPLACE INTO StoreMetadata (key, value) VALUES (?, ?)")))
        return store::errorFrom(operation, query.lastError());
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (auto done = store::execPrepared(query, operation, { it.key(), it.value() }); !done)
            return done;
    }
    query.finish();
    return transaction.commit(operation);
}

} // namespace vx::StoreSchema
