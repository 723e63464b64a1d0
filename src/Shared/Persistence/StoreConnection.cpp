/*
 * Opens and configures SQLite connections through Qt, runs statements with errors returned as
 * values, and orders this process's write transactions. A WriteTransaction takes a WriteTurn
 * before BEGIN IMMEDIATE and gives it up after COMMIT or ROLLBACK; connections with the same
 * database name share one WriteTurns object. Foreground writers go first, but a waiting background
 * writer is let in once the active foreground writers have left. Read-write connections use a
 * write-ahead log without automatic checkpoints, so checkpointLog() and truncateLog() have to be
 * called to keep the log small while the store is open.
 */
#include "Shared/Persistence/StoreConnection.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

    // Qt registers connections process-wide by name, and adding a name already in use replaces the
    // older connection. The counter is atomic because several threads may open connections at
    // once.
    QString nextConnectionName()
    {
        static std::atomic<quint64> counter { 0 };
        return QStringLiteral("vx-store-%1").arg(counter.fetch_add(1) + 1);
    }

    StoreResult<void> runPragma(QSqlDatabase& db, const QString& pragma)
    {
        QSqlQuery query(db);
        if (!query.exec(pragma))
            return store::errorFrom(QStringLiteral("configure connection"), query.lastError());
        return {};
    }

    // The turns of the write transactions of this process on one store.
    class WriteTurns {
    public:
        // Waits only for background writers. Several foreground writers may hold a turn together;
        // SQLite's write lock and the busy timeout then put them in sequence.
        void enterForeground()
        {
            std::unique_lock lock(mutex_);
            ++foregroundWaiting_;
            changed_.wait(lock, [this] { return !backgroundActive_ && !backgroundHasTurn_; });
            --foregroundWaiting_;
            ++foregroundActive_;
        }
        void leaveForeground()
        {
            {
                std::lock_guard lock(mutex_);
                // The last foreground writer out reserves the store for a waiting background
                // writer, and newcomers must then wait, so separate foreground writes in quick
                // succession cannot starve it. Foreground writers that overlap keep the count
                // above 0 and postpone this handover.
                if (--foregroundActive_ == 0 && backgroundWaiting_ > 0)
                    backgroundHasTurn_ = true;
            }
            // Both kinds of writer wait on one condition variable with different conditions, so
            // all are woken; a single wake-up could reach a thread that cannot proceed.
            changed_.notify_all();
        }
        void enterBackground()
        {
            std::unique_lock lock(mutex_);
            ++backgroundWaiting_;
            // A background writer that just left must not take the store again
            // ahead of a foreground writer it woke.
            changed_.wait(lock, [this] {
                // Example: background B1 is active while foreground F and background B2 wait. When
                // B1 leaves, F's waiting count holds B2 back and F enters. When F leaves, it sets
                // backgroundHasTurn_, and B2 enters even if another foreground writer is waiting
                // by then.
                return foregroundActive_ == 0 && !backgroundActive_ && (foregroundWaiting_ == 0 || backgroundHasTurn_);
            });
            --backgroundWaiting_;
            backgroundActive_ = true;
            // The reservation serves one background writer; the next one has to yield to waiting
            // foreground writers again.
            backgroundHasTurn_ = false;
        }
        void leaveBackground()
        {
            {
                std::lock_guard lock(mutex_);
                backgroundActive_ = false;
            }
            changed_.notify_all();
        }

    private:
        std::mutex mutex_;
        std::condition_variable changed_;
        int foregroundActive_ = 0;
        int foregroundWaiting_ = 0;
        int backgroundWaiting_ = 0;
        bool backgroundActive_ = false;
        // Set only while a background writer is waiting, so there is one to clear it. Set without
        // such a writer, it would block foreground writers until one came along.
        bool backgroundHasTurn_ = false;
    };

    // Entries stay until the process ends. The key is the exact text of the location, so
    // connections share turns only if they spell the path the same way.
    std::shared_ptr<WriteTurns> writeTurnsOf(const QString& location)
    {
        static std::mutex mutex;
        static std::map<QString, std::shared_ptr<WriteTurns>> turns;
        std::lock_guard lock(mutex);
        auto& entry = turns[location];
        if (!entry)
            entry = std::make_shared<WriteTurns>();
        return entry;
    }

} // namespace

StoreConnection::StoreConnection(QString name, QString location, Mode mode)
    : name_(std::move(name))
    , location_(std::move(location))
    , mode_(mode)
{
}

StoreConnection::~StoreConnection()
{
    if (db_.isValid())
        db_.close();
    // Qt wants no QSqlDatabase copy left when a connection is removed, so the member is emptied
    // first. Queries on this connection must be gone by now too.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
}

StoreResult<std::unique_ptr<StoreConnection>> StoreConnection::open(
    const QString& location, Mode mode, bool isSharedMemoryUri)
{
    std::unique_ptr<StoreConnection> connection(new StoreConnection(nextConnectionName(), location, mode));
    connection->db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection->name_);
    QSqlDatabase& db = connection->db_;
    if (!db.isValid())
        return StoreError { QStringLiteral("open"), QStringLiteral("the SQLite driver is not available"), {} };

    // Connect options take effect only when the database is opened, so they are gathered and set
    // before open().
    QStringList options { QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMilliseconds) };
    // In this mode SQLite also refuses to create a missing file.
    if (mode == Mode::ReadOnly)
        options << QStringLiteral("QSQLITE_OPEN_READONLY");
    if (isSharedMemoryUri)
        options << QStringLiteral("QSQLITE_OPEN_URI");
    db.setConnectOptions(options.join(u';'));
    db.setDatabaseName(location);
    if (!db.open())
        return store::errorFrom(QStringLiteral("open"), db.lastError());

    // Read-only connections skip these settings, since some of them write to the file. The page
    // size has to come before WAL, because it cannot be changed once the file is in that mode.
    // Foreign keys are set explicitly since SQLite normally leaves them off on a new connection.
    // The size limit is 64 * 1024 * 1024 bytes, or 64 MiB.
    if (mode == Mode::ReadWrite) {
        // Page size and journal mode are kept in the file (the page size only
        // takes effect on a new, empty one); the rest holds per connection.
        // 16 KiB pages: resume blobs of tens of KiB then span few overflow
        // pages, which makes checkpoint batches several times faster, while a
        // row update still writes little.
        // No connection copies the log into the database on commit: that copy
        // can take seconds after a large checkpoint batch and must never fall
        // to the main thread. The checkpoint writer's thread does it after each
        // batch (checkpointLog, then truncateLog), and closing the last
        // connection does.
        for (const char* pragma : { "PRAGMA page_size=16384", "PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL",
                 "PRAGMA foreign_keys=ON", "PRAGMA wal_autocheckpoint=0", "PRAGMA journal_size_limit=67108864" }) {
            // On an early return the unique_ptr destroys the connection, which closes it and
            // removes its name from Qt.
            if (auto result = runPragma(db, QString::fromLatin1(pragma)); !result)
                return result.error();
        }
    }
    return connection;
}

namespace store {

    // Prefers SQLite's own text, then the driver's, then Qt's combined text, so the message is
    // empty only if all three are.
    StoreError errorFrom(const QString& operation, const QSqlError& error)
    {
        QString message = error.databaseText();
        if (message.isEmpty())
            message = error.driverText();
        if (message.isEmpty())
            message = error.text();
        return StoreError { operation, message, error.nativeErrorCode() };
    }

    // For statements whose rows are not needed, as the query ends with the call. To read rows,
    // pass a query to the other overload and call next() on it.
    StoreResult<void> exec(QSqlDatabase& db, const QString& operation, const QString& sql, const QVariantList& values)
    {
        QSqlQuery query(db);
        return exec(query, operation, sql, values);
    }

    StoreResult<void> exec(QSqlQuery& query, const QString& operation, const QString& sql, const QVariantList& values)
    {
        if (!query.prepare(sql))
            return errorFrom(operation, query.lastError());
        return execPrepared(query, operation, values);
    }

    // Binds by position, the first value to the first placeholder. A query prepared once can be
    // run again with new values without being parsed again.
    StoreResult<void> execPrepared(QSqlQuery& query, const QString& operation, const QVariantList& values)
    {
        for (qsizetype i = 0; i < values.size(); ++i)
            query.bindValue(int(i), values[i]);
        if (!query.exec())
            return errorFrom(operation, query.lastError());
        return {};
    }

    StoreResult<void> truncateLog(QSqlDatabase& db)
    {
        const QString operation = QStringLiteral("truncate log");
        // Keeps this process's other turn holders out until the function returns. The caller must
        // not hold a turn on the same store, or it would wait for itself forever.
        WriteTurn turn(db, WriteTurn::Kind::Background);
        // Without waiting: the main thread's writes wait for this turn, so a
        // reader that keeps an old snapshot (the main thread's own, perhaps)
        // must make it give up at once rather than after the busy timeout.
        // The next batch tries again.
        if (auto set = exec(db, operation, QStringLiteral("PRAGMA busy_timeout=0")); !set)
            return set.error();
        QSqlQuery query(db);
        const bool done = query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        // The error is copied before the query is finished, and finishing releases the statement
        // before the timeout is set back.
        const QSqlError error = query.lastError();
        query.finish();
        (void)exec(
            db, operation, QStringLiteral("PRAGMA busy_timeout=%1").arg(StoreConnection::busyTimeoutMilliseconds));
        // A checkpoint held up by a reader is reported in the result row, not as a failed
        // statement. Success therefore means the attempt ran, not that the log is empty.
        if (!done)
            return errorFrom(operation, error);
        return {};
    }

    // A passive checkpoint copies what it can without waiting for readers or writers, so it takes
    // no turn. The result is the log's length, not the number of frames copied: a row of 0, 120,
    // 80 returns 120.
    StoreResult<qint64> checkpointLog(QSqlDatabase& db)
    {
        const QString operation = QStringLiteral("checkpoint log");
        QSqlQuery query(db);
        query.setForwardOnly(true);
        // One row: busy, frames in the log, frames copied.
        if (!query.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")))
            return errorFrom(operation, query.lastError());
        if (!query.next())
            return errorFrom(operation, query.lastError());
        return query.value(1).toLongLong();
    }

    // data_version moves when another connection commits, total_changes() when this one changes
    // rows, so together they cover both sources. Compare stamps only if they come from the same
    // connection.
    StoreResult<ChangeStamp> changeStamp(QSqlDatabase& db)
    {
        const QString operation = QStringLiteral("read change stamp");
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("SELECT data_version, total_changes() FROM pragma_data_version")))
            return errorFrom(operation, query.lastError());
        if (!query.next())
            return errorFrom(operation, query.lastError());
        return ChangeStamp { query.value(0).toLongLong(), query.value(1).toLongLong() };
    }

    // A count of 3 gives "?,?,?", five characters, so reserving twice the count is enough. A count
    // of 0 gives an empty string.
    QString placeholders(qsizetype count)
    {
        QString text;
        text.reserve(count * 2);
        for (qsizetype i = 0; i < count; ++i) {
            if (i > 0)
                text += u',';
            text += u'?';
        }
        return text;
    }

    StoreResult<void> createOwnerOnlyFile(const QString& path)
    {
        const QByteArray native = QFile::encodeName(path);
        // O_EXCL makes an existing file fail with EEXIST, which counts as success below and leaves
        // its content and permissions alone. A new file has its narrow permissions from the moment
        // it exists.
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd >= 0) {
            ::close(fd);
            return {};
        }
        if (errno == EEXIST)
            return {};
        return StoreError { QStringLiteral("create store file"), QString::fromLocal8Bit(std::strerror(errno)),
            QString::number(errno) };
    }

    StoreResult<void> createOwnerOnlyFolder(const QString& path)
    {
        // Cleaning drops a trailing slash; with "/a/b/" Qt would otherwise report "/a/b" as the
        // parent instead of "/a".
        const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        if (QFileInfo(clean).isDir())
            return {};
        const QString parent = QFileInfo(clean).absolutePath();
        if (!QDir().mkpath(parent))
            return StoreError { QStringLiteral("create store folder"), QStringLiteral("cannot create ") + parent, {} };
        // Only this last folder is limited to the owner; missing parents get mkpath's default
        // permissions. EEXIST is accepted because another thread or process may have created the
        // folder since the check above.
        if (::mkdir(QFile::encodeName(clean).constData(), S_IRWXU) != 0 && errno != EEXIST)
            return StoreError { QStringLiteral("create store folder"), QString::fromLocal8Bit(std::strerror(errno)),
                QString::number(errno) };
        return {};
    }

} // namespace store

// Blocks the calling thread, without a time limit, until the turn is granted.
WriteTurn::WriteTurn(const QSqlDatabase& db, Kind kind)
    : kind_(kind)
{
    auto turns = writeTurnsOf(db.databaseName());
    if (kind_ == Kind::Foreground)
        turns->enterForeground();
    else
        turns->enterBackground();
    turns_ = std::move(turns);
}

WriteTurn::~WriteTurn()
{
    // turns_ does not carry the WriteTurns type, which is local to this file, so the pointer is
    // cast back. kind_ must still be the kind that entered, or the wrong counter would change.
    auto* turns = static_cast<WriteTurns*>(turns_.get());
    if (kind_ == Kind::Foreground)
        turns->leaveForeground();
    else
        turns->leaveBackground();
}

// A transaction that goes out of scope without a commit is undone; after a successful commit this
// does nothing.
WriteTransaction::~WriteTransaction()
{
    rollback();
}

StoreResult<void> WriteTransaction::begin(const QString& operation)
{
    // The turn comes before the SQLite lock, so writers of this process queue here instead of
    // using up the busy timeout. IMMEDIATE takes the write lock at once, so a conflict shows here
    // and not halfway through the work.
    turn_.emplace(db_, kind_);
    QSqlQuery query(db_);
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        StoreError error = store::errorFrom(operation, query.lastError());
        // Without this release, a failed begin would hold up other writers for as long as the
        // object lives.
        turn_.reset();
        return error;
    }
    active_ = true;
    return {};
}

StoreResult<void> WriteTransaction::commit(const QString& operation)
{
    QSqlQuery query(db_);
    if (!query.exec(QStringLiteral("COMMIT"))) {
        StoreError error = store::errorFrom(operation, query.lastError());
        // A failed COMMIT can leave the transaction open, so it is rolled back, which also gives
        // up the turn.
        rollback();
        return error;
    }
    active_ = false;
    // Released after COMMIT, so the next writer does not meet this transaction's lock.
    turn_.reset();
    return {};
}

void WriteTransaction::rollback()
{
    if (active_) {
        // Cleared first, so a repeated call, such as the destructor's, sends no second ROLLBACK.
        active_ = false;
        QSqlQuery query(db_);
        query.exec(QStringLiteral("ROLLBACK"));
    }
    turn_.reset();
}

} // namespace vx
