#pragma once

#include "Shared/Persistence/StoreResult.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>

class QSqlQuery;

namespace vx {

// One QtSql connection to a task store file, owned by the thread that opened it
// (QtSql connections must not cross threads). The connection is closed and
// unregistered when the object goes away; every QSqlQuery made on it must be
// gone by then.
class StoreConnection {
public:
    enum class Mode {
        ReadOnly, // never writes the file: used to inspect stores before they may be opened
        ReadWrite, // WAL journal (no automatic log checkpoints), synchronous NORMAL, foreign keys on
    };

    // How long a statement waits for another connection's write lock before it
    // gives up with "database is locked". A checkpoint of many large resume
    // blobs holds the lock for a second or two, so this is generous.
    static constexpr int busyTimeoutMilliseconds = 15000;

    // Opens `location`: a file path, or, with `isSharedMemoryUri`, an SQLite URI
    // naming a shared in-memory database. A ReadWrite open of a missing file
    // creates it; callers create store files themselves first when the mode of
    // the file matters (see createOwnerOnlyFile).
    static StoreResult<std::unique_ptr<StoreConnection>> open(
        const QString& location, Mode mode, bool isSharedMemoryUri = false);
    ~StoreConnection();
    StoreConnection(const StoreConnection&) = delete;
    StoreConnection& operator=(const StoreConnection&) = delete;

    QSqlDatabase& database() { return db_; }
    const QString& location() const { return location_; }
    Mode mode() const { return mode_; }

private:
    StoreConnection(QString name, QString location, Mode mode);
    QString name_;
    QString location_;
    Mode mode_;
    QSqlDatabase db_;
};

namespace store {

    StoreError errorFrom(const QString& operation, const QSqlError& error);

    // Prepares `sql`, binds `values` to its `?` placeholders in order and runs it.
    // Values are always bound, never spliced into the text.
    StoreResult<void> exec(
        QSqlDatabase& db, const QString& operation, const QString& sql, const QVariantList& values = {});
    // The same for a query whose rows the caller reads.
    StoreResult<void> exec(
        QSqlQuery& query, const QString& operation, const QString& sql, const QVariantList& values = {});
    // Runs a statement that was already prepared on `query`, with new values.
    StoreResult<void> execPrepared(QSqlQuery& query, const QString& operation, const QVariantList& values);

    // Copies what the write-ahead log holds into the database file as far as
    // readers allow, without waiting for anyone. Slow after large writes: run it
    // off the main thread. Returns the number of frames the log holds (0: it
    // is empty, nothing to copy or truncate).
    StoreResult<qint64> checkpointLog(QSqlDatabase& db);

    // Empties the write-ahead log file once checkpointLog has copied it. The
    // next writer would otherwise cut the file down inside its own commit,
    // which takes hundreds of milliseconds after a large batch; this does it
    // here, in a background turn, so that cost never falls on the main thread's
    // writes. Gives up at once (log left as it is) while a reader keeps an
    // older snapshot or another writer holds the lock. Every other connection
    // counts it as a change of the store (PRAGMA data_version), even when the
    // log was empty already: call it only when checkpointLog found frames.
    StoreResult<void> truncateLog(QSqlDatabase& db);

    // What tells a connection whether the store may have changed since it last
    // looked: two equal stamps of one connection mean that no connection
    // committed anything in between. `dataVersion` (PRAGMA data_version)
    // changes when another connection commits, or empties the log;
    // `ownChanges` (total_changes()) counts the rows this connection inserted,
    // updated or deleted. Both only ever grow. Read outside any transaction of
    // the connection: an open one keeps the data version it began with.
    struct ChangeStamp {
        qint64 dataVersion = 0;
        qint64 ownChanges = 0;
        friend bool operator==(const ChangeStamp&, const ChangeStamp&) = default;
    };
    StoreResult<ChangeStamp> changeStamp(QSqlDatabase& db);

    // "?,?,?" with `count` placeholders, for IN lists.
    QString placeholders(qsizetype count);

    // Creates the file with mode 0600 when it does not exist (SQLite would
    // create it world-readable). An empty file is a valid empty database.
    StoreResult<void> createOwnerOnlyFile(const QString& path);
    // Creates the folder (and missing parents); the folder itself gets mode 0700
    // when it is created here.
    StoreResult<void> createOwnerOnlyFolder(const QString& path);

} // namespace store

// Within this process, writers of one store take turns. SQLite's busy
// handler polls with growing sleeps, so a foreground writer (the main thread)
// waiting behind a background writer that commits and begins again at once
// could wait for seconds. A foreground turn instead waits, without polling,
// only for the background turn held now; a background turn waits until no
// foreground turn is held, and is served next once it has waited for one.
// Foreground turns never wait for each other, so they may nest. Held for the
// life of the object.
class WriteTurn {
public:
    enum class Kind {
        Foreground, // a short write someone is waiting for (the main thread's)
        Background, // one of many short steps of a long job that may yield
    };
    WriteTurn(const QSqlDatabase& db, Kind kind);
    ~WriteTurn();
    WriteTurn(const WriteTurn&) = delete;
    WriteTurn& operator=(const WriteTurn&) = delete;

private:
    Kind kind_;
    std::shared_ptr<void> turns_; // the store's turn state
};

// A write transaction started with BEGIN IMMEDIATE, so that the write lock is
// taken before anything is read and a concurrent writer makes it wait (busy
// timeout) instead of failing half-way. Rolled back unless committed. Holds a
// WriteTurn of its kind from begin() until it is committed or rolled back.
class WriteTransaction {
public:
    explicit WriteTransaction(QSqlDatabase& db, WriteTurn::Kind kind = WriteTurn::Kind::Foreground)
        : db_(db)
        , kind_(kind)
    {
    }
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    StoreResult<void> begin(const QString& operation);
    StoreResult<void> commit(const QString& operation);
    void rollback();

private:
    QSqlDatabase& db_;
    WriteTurn::Kind kind_;
    bool active_ = false;
    std::optional<WriteTurn> turn_;
};

} // namespace vx
