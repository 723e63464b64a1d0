#pragma once

#include "Shared/Persistence/StoreResult.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace vx {

// The layout of the task store file "VendrelStore.sqlite" (model "VendrelModel"):
// one table per entity whose columns carry the entity's attribute names, and
// the table "StoreMetadata" holding the store's metadata (database version,
// last writer, legacy-store marker) as key/value rows whose values keep their
// SQLite type (integer, real or text). The layout's own version is
// PRAGMA user_version; each version is reached by an explicit migration.
namespace StoreSchema {

    inline constexpr int currentSchemaVersion = 2;
    inline const QString metadataTable = QStringLiteral("StoreMetadata");
    inline const QString taskEntityTable = QStringLiteral("TorrentTaskEntity");

    // The entity tables of every schema version, the "root entities" whose rows
    // make a store non-empty. Fixed names: table names are never taken from a file.
    const QStringList& entityTables();

    // Brings the schema of a read-write connection to currentSchemaVersion, one
    // migration per version, each in its own write transaction. Fails for a
    // store whose schema is newer than this build knows.
    StoreResult<void> migrate(QSqlDatabase& db);

    // The store's metadata. A file with no tables at all (a new, empty
    // database) has empty metadata; a database with tables but no metadata
    // table is not a task store and fails, as does a damaged file.
    StoreResult<QVariantMap> readMetadata(QSqlDatabase& db);

    // Sets the given keys (other keys stay) in one transaction, creating the
    // metadata table when the store has none yet.
    StoreResult<void> writeMetadataValues(QSqlDatabase& db, const QVariantMap& values);

    // Whether the table exists.
    StoreResult<bool> hasTable(QSqlDatabase& db, const QString& table);

    // Checks the structure of one table and its indexes (PRAGMA quick_check
    // with the table's name: b-tree pages, cell order, index entries, but not
    // the rest of the file). A missing table passes. Reads only, so it can run
    // on a read-only connection before a store may be written.
    StoreResult<void> quickCheckTable(QSqlDatabase& db, const QString& table);

} // namespace StoreSchema

} // namespace vx
