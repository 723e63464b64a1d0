/*
 * Keeps torrent tasks as rows of the TorrentTaskEntity table, looked up by info hash. Plain reads
 * use the controller's own connection, while background loads run on a pool thread with a
 * connection of their own and fall back to a plain load when that fails. Single-row changes go
 * through changeStoredRow, which reads the row, lets a callback alter a copy and saves it, all
 * inside one write transaction; batch changes do the same for many rows with one commit. Changing
 * an unknown info hash succeeds without effect, and only upsert inserts a row. Checkpoints are
 * handed to a separate writer that works on the same persistence controller.
 */
#include "Features/Torrents/Infrastructure/Persistence/CoreDataTorrentTaskRepository.h"

#include "Features/Torrents/Infrastructure/Persistence/TorrentTaskCheckpointWriter.h"
#include "Shared/Persistence/StoreConnection.h"

#include <QCoroFuture>
#include <QSet>
#include <QSqlQuery>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace vx {

namespace {

    using Attribute = TorrentTaskEntity::Attribute;
    using Mapping = TorrentTaskEntityMapping;

    const QString fetchOperation = QStringLiteral("fetch");

    // The blobs are most of a row's bytes; the status refresh never reads them.
    const TorrentTaskEntity::Attributes& withoutResumeData()
    {
        // Built once, on first use. Removing one attribute keeps the order of the others, so the
        // info hash stays first, as loadAll asserts.
        static const TorrentTaskEntity::Attributes attributes = [] {
            TorrentTaskEntity::Attributes all = TorrentTaskEntity::allAttributes();
            all.removeAll(TorrentTaskEntity::Attribute::ResumeData);
            return all;
        }();
        return attributes;
    }

    // Gives one bound value per placeholder, in the same order, for the IN (...) queries.
    QVariantList boundList(const QStringList& values)
    {
        QVariantList list;
        list.reserve(values.size());
        for (const QString& value : values)
            list << value;
        return list;
    }

} // namespace

CoreDataTorrentTaskRepository::CoreDataTorrentTaskRepository(PersistenceController& persistence)
    : persistence_(persistence)
    , checkpointWriter_(std::make_unique<TorrentTaskCheckpointWriter>(persistence))
{
}

// Defined here because destroying the checkpoint writer needs its complete type, which this file
// includes.
CoreDataTorrentTaskRepository::~CoreDataTorrentTaskRepository() = default;

// Runs body between begin and commit. An error returned by body must be passed on, since that is
// what makes the transaction roll back; a plain {} commits, even when body changed nothing.
StoreResult<void> CoreDataTorrentTaskRepository::inWriteTransaction(const QString& operation, const Body& body)
{
    QSqlDatabase& db = persistence_.database();
    WriteTransaction transaction(db);
    if (auto begun = transaction.begin(operation); !begun)
        return begun;
    if (auto done = body(db); !done)
        return done; // the transaction rolls back
    return transaction.commit(operation);
}

// Has three outcomes: an error, an empty optional when no row has this hash, or the row. The
// connection is a parameter so that callers inside a write transaction read through that same
// transaction.
StoreResult<std::optional<TorrentTaskEntity>> CoreDataTorrentTaskRepository::fetchEntity(
    QSqlDatabase& db, const QString& infoHash)
{
    const auto& attributes = TorrentTaskEntity::allAttributes();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (auto done = store::exec(query, fetchOperation,
            QStringLiteral("SELECT ") + TorrentTaskEntity::selectList(attributes)
                + QStringLiteral(" FROM TorrentTaskEntity WHERE infoHash = ? LIMIT 1"),
            { infoHash });
        !done)
        return done.error();
    if (!query.next()) {
        // next() returns false both at the end of the rows and on a failed step. Without this test
        // a read error would pass for a task that does not exist.
        if (query.lastError().isValid())
            return store::errorFrom(fetchOperation, query.lastError());
        return std::optional<TorrentTaskEntity>();
    }
    return std::optional<TorrentTaskEntity>(TorrentTaskEntity::readFrom(query, attributes));
}

// The row is read inside the write transaction, so the change applies to what is stored now and
// not to a copy the caller loaded earlier. Fields the callback leaves alone keep their stored
// values.
StoreResult<void> CoreDataTorrentTaskRepository::changeStoredRow(const QString& infoHash, const RowChange& change)
{
    return inWriteTransaction(QStringLiteral("save"), [&](QSqlDatabase& db) -> StoreResult<void> {
        auto row = fetchEntity(db, infoHash);
        if (!row)
            return row.error();
        // A missing row is not an error and is not created: a late save for a task that was
        // deleted must not bring it back.
        if (!*row)
            return {};
        const TorrentTaskEntity before = **row;
        TorrentTaskEntity after = before;
        // A callback that returns false leaves the row untouched, and the call still succeeds.
        if (!change(after))
            return {};
        return after.update(db, before);
    });
}

StoreResult<QList<TorrentTaskStoredTask>> CoreDataTorrentTaskRepository::loadAll()
{
    return loadAll(TorrentTaskEntity::allAttributes());
}

StoreResult<QList<TorrentTaskStoredTask>> CoreDataTorrentTaskRepository::loadAllWithoutResumeData()
{
    return loadAll(withoutResumeData());
}

QCoro::Task<StoreResult<QList<TorrentTaskStoredTask>>> CoreDataTorrentTaskRepository::loadAllInBackground()
{
    return loadAllInBackground(TorrentTaskEntity::allAttributes());
}

QCoro::Task<StoreResult<QList<TorrentTaskStoredTask>>>
CoreDataTorrentTaskRepository::loadAllWithoutResumeDataInBackground()
{
    // Read before the rows are: whatever is committed after it, by any
    // connection, makes the next stamp differ.
    auto stamp = store::changeStamp(persistence_.database());
    if (stamp && lastBackgroundRead_ && lastBackgroundRead_->stamp == *stamp) {
        // A copy (it shares the rows): QCoro's promise moves from what co_return names.
        StoreResult<QList<TorrentTaskStoredTask>> again(lastBackgroundRead_->tasks);
        co_return again;
    }
    // Dropped before the read starts, so a failed read leaves no old rows behind. A second call
    // that arrives while this one is suspended finds nothing to reuse and starts its own read.
    lastBackgroundRead_.reset();
    ++backgroundReadsWithoutResumeData_;
    auto loading = loadAllInBackground(withoutResumeData());
    StoreResult<QList<TorrentTaskStoredTask>> loaded = co_await loading;
    // Rows are kept only together with the stamp taken before the read. If another commit lands
    // during the read, the stored stamp is already out of date, so the next call reads again: the
    // cost is one extra read, not stale rows. Without a stamp nothing is kept, as there would be
    // no way to tell when it expires.
    if (loaded && stamp)
        lastBackgroundRead_ = StampedRead { *stamp, *loaded };
    co_return loaded;
}

QCoro::Task<StoreResult<QList<TorrentTaskStoredTask>>> CoreDataTorrentTaskRepository::loadAllInBackground(
    TorrentTaskEntity::Attributes attributes)
{
    // Thousands of rows take tens of milliseconds to read and decode: done
    // on a connection of a pool thread's own.
    const PersistenceController* persistence = &persistence_;
    // The lambda captures the controller and its own copy of the attributes, not this, so the pool
    // thread touches no member of the repository. The controller must outlive the read, and the
    // repository must still exist when the coroutine resumes, because the fallback below uses it.
    QFuture<std::optional<QList<TorrentTaskStoredTask>>> reading
        = QtConcurrent::run([persistence, attributes]() -> std::optional<QList<TorrentTaskStoredTask>> {
              auto opened = persistence->openConnection();
              if (!opened)
                  return std::nullopt;
              // Opened, used and closed within the lambda, because a Qt SQL connection may only be
              // used on the thread that created it.
              const std::unique_ptr<StoreConnection> connection = std::move(opened).value();
              auto loaded = loadAll(connection->database(), attributes);
              if (!loaded)
                  return std::nullopt;
              return std::move(loaded).value();
          });
    std::optional<QList<TorrentTaskStoredTask>> loaded = co_await reading;
    if (loaded)
        co_return std::move(*loaded);
    // Whatever failed there fails or succeeds here the way a plain load does.
    co_return loadAll(attributes);
}

StoreResult<QList<TorrentTaskStoredTask>> CoreDataTorrentTaskRepository::loadAll(
    const TorrentTaskEntity::Attributes& attributes)
{
    return loadAll(persistence_.database(), attributes);
}

// Reads the whole table through the given connection, oldest task first. When several rows share
// an info hash, the first in this order is kept: the earliest addedDate, then the lowest rowid.
// Rows with a null or empty hash are left out.
StoreResult<QList<TorrentTaskStoredTask>> CoreDataTorrentTaskRepository::loadAll(
    QSqlDatabase& db, const TorrentTaskEntity::Attributes& attributes)
{
    // Column 1 must stay the info hash: duplicates are skipped by it below.
    Q_ASSERT(attributes.value(0) == TorrentTaskEntity::Attribute::InfoHash);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (auto done = store::exec(query, fetchOperation,
            QStringLiteral("SELECT ") + TorrentTaskEntity::selectList(attributes)
                + QStringLiteral(" FROM TorrentTaskEntity ORDER BY addedDate ASC, rowid ASC"));
        !done)
        return done.error();

    QList<TorrentTaskStoredTask> tasks;
    QSet<QString> seen;
    while (query.next()) {
        // The hash is looked at before the whole row is decoded, so duplicates cost little.
        if (query.isNull(1))
            continue;
        const QString infoHash = query.value(1).toString();
        if (infoHash.isEmpty() || seen.contains(infoHash))
            continue;
        seen.insert(infoHash);
        TorrentTaskEntity entity = TorrentTaskEntity::readFrom(query, attributes);
        // A bulk load writes nothing, so a row without a guid is passed on as it is. Giving it one
        // belongs to loadRecord, which also saves it.
        tasks.append({ Mapping::makeRecord(entity, /*ensureGUID=*/false), Mapping::makeControlState(entity) });
    }
    // A read that breaks off halfway ends the loop like a normal end does. The partial list is
    // dropped, so callers do not take the unread tasks for deleted ones.
    if (query.lastError().isValid())
        return store::errorFrom(fetchOperation, query.lastError());
    return tasks;
}

// Usually a plain read. Only a row whose guid is absent or empty costs a write transaction.
StoreResult<std::optional<TorrentTaskRecord>> CoreDataTorrentTaskRepository::loadRecord(const QString& infoHash)
{
    auto fetched = fetchEntity(persistence_.database(), infoHash);
    if (!fetched)
        return fetched.error();
    if (!*fetched)
        return std::optional<TorrentTaskRecord>();
    if (fetched->value().guid && !fetched->value().guid->isEmpty())
        return std::optional<TorrentTaskRecord>(Mapping::makeRecord(fetched->value(), /*ensureGUID=*/true));

    // The row needs a guid: create it under the write lock, after reading the
    // row again, so a guid given meanwhile by the checkpoint writer is kept.
    std::optional<TorrentTaskRecord> record;
    // Returning true saves the row together with the new guid. If the row was deleted since the
    // first read, the callback does not run and the result is an absent record. If saving fails,
    // the error is returned instead of a record whose guid was never stored.
    auto saved = changeStoredRow(infoHash, [&](TorrentTaskEntity& row) {
        record = Mapping::makeRecord(row, /*ensureGUID=*/true);
        return true;
    });
    if (!saved)
        return saved.error();
    return record;
}

// Hashes without a stored row are simply missing from the result, so callers must look entries up
// and not assume one per hash.
StoreResult<QHash<QString, TorrentTaskRecord>> CoreDataTorrentTaskRepository::loadRecords(const QStringList& infoHashes)
{
    // One query per slice instead of one per task; a row without a guid is
    // left to loadRecord, which gives it one.
    const auto& attributes = TorrentTaskEntity::allAttributes();
    QHash<QString, TorrentTaskRecord> records;
    QStringList withoutGUID;
    // Slicing bounds the number of placeholders in one statement, which the database limits. mid()
    // cuts the last slice short when fewer hashes remain.
    for (qsizetype start = 0; start < infoHashes.size(); start += sliceSize) {
        const QStringList slice = infoHashes.mid(start, sliceSize);
        QSqlQuery query(persistence_.database());
        query.setForwardOnly(true);
        if (auto done = store::exec(query, fetchOperation,
                QStringLiteral("SELECT ") + TorrentTaskEntity::selectList(attributes)
                    + QStringLiteral(" FROM TorrentTaskEntity WHERE infoHash IN (") + store::placeholders(slice.size())
                    + QStringLiteral(") ORDER BY rowid ASC"),
                boundList(slice));
            !done)
            return done.error();
        while (query.next()) {
            TorrentTaskEntity entity = TorrentTaskEntity::readFrom(query, attributes);
            const QString infoHash = entity.infoHash.value_or(QString());
            // The lowest rowid wins among rows with the same hash. The second test matters when
            // that first row has no guid: a later duplicate must not take its place.
            if (records.contains(infoHash) || withoutGUID.contains(infoHash))
                continue;
            if (!entity.guid || entity.guid->isEmpty())
                withoutGUID << infoHash;
            else
                records.insert(infoHash, Mapping::makeRecord(entity, /*ensureGUID=*/true));
        }
        if (query.lastError().isValid())
            return store::errorFrom(fetchOperation, query.lastError());
    }
    // Runs after the slice queries are done, because loadRecord may open a write transaction for
    // each of these hashes. A row deleted in the meantime is left out.
    for (const QString& infoHash : std::as_const(withoutGUID)) {
        auto loaded = loadRecord(infoHash);
        if (!loaded)
            return loaded.error();
        if (*loaded)
            records.insert(infoHash, **loaded);
    }
    return records;
}

StoreResult<std::optional<TorrentTaskControlState>> CoreDataTorrentTaskRepository::loadControlState(
    const QString& infoHash)
{
    auto fetched = fetchEntity(persistence_.database(), infoHash);
    if (!fetched)
        return fetched.error();
    if (!*fetched)
        return std::optional<TorrentTaskControlState>();
    return std::optional<TorrentTaskControlState>(Mapping::makeControlState(fetched->value()));
}

// Inserts the task or overwrites its stored row. The lookup and the write share one transaction,
// so no other writer can add the same task between them.
StoreResult<void> CoreDataTorrentTaskRepository::upsert(
    const TorrentTaskRecord& record, const TorrentTaskControlState& control)
{
    return inWriteTransaction(QStringLiteral("save"), [&](QSqlDatabase& db) -> StoreResult<void> {
        auto row = fetchEntity(db, record.id.rawValue);
        if (!row)
            return row.error();
        // For a new task this is a blank entity. For a stored one it is the current row, so fields
        // that the mapping does not write keep their values.
        const TorrentTaskEntity before = row->value_or(TorrentTaskEntity {});
        TorrentTaskEntity after = before;
        // An absent flag is stored as false, also over a stored true, so the caller has to pass
        // the flag on if it is to survive.
        after.didReportDownloadCompletion = record.didReportDownloadCompletion.value_or(false);
        Mapping::write(record, control, after);
        if (!*row)
            return after.insert(db);
        return after.update(db, before);
    });
}

StoreResult<void> CoreDataTorrentTaskRepository::updateRecord(const TorrentTaskRecord& record)
{
    return changeStoredRow(record.id.rawValue, [&](TorrentTaskEntity& row) {
        // The control state is taken from the row just read and written back with the record. A
        // control change saved since the caller loaded its record is therefore kept.
        Mapping::write(record, Mapping::makeControlState(row), row);
        return true;
    });
}

StoreResult<void> CoreDataTorrentTaskRepository::saveControlState(const TorrentTaskControlState& control)
{
    return changeStoredRow(control.id.rawValue, [&](TorrentTaskEntity& row) {
        // The counterpart of updateRecord: here the record comes from the stored row and only the
        // control state is new. A row without a guid gets one along the way.
        const TorrentTaskRecord record = Mapping::makeRecord(row, /*ensureGUID=*/true);
        Mapping::write(record, control, row);
        return true;
    });
}

// Saves many control states with one commit, so either all of them are stored or none. Hashes
// without a row are skipped.
StoreResult<void> CoreDataTorrentTaskRepository::saveControlStates(const QList<TorrentTaskControlState>& controls)
{
    if (controls.isEmpty())
        return {};
    QHash<QString, TorrentTaskControlState> byInfoHash;
    QStringList infoHashes;
    for (const TorrentTaskControlState& control : controls) {
        // Each hash is queried once, and the last state given for it wins: for A1, B, A2 the list
        // is A, B and the map holds A2 for A. The test must come before the insert, which would
        // make it true each time.
        if (!byInfoHash.contains(control.id.rawValue))
            infoHashes << control.id.rawValue;
        byInfoHash.insert(control.id.rawValue, control);
    }

    // Only the control columns are read, plus the hash that leads back to the new state, so the
    // large resume data blobs stay on disk.
    TorrentTaskEntity::Attributes attributes { Attribute::InfoHash };
    attributes += TorrentTaskEntity::controlAttributes();
    return inWriteTransaction(QStringLiteral("save"), [&](QSqlDatabase& db) -> StoreResult<void> {
        // The rows of every slice are collected before the first update, so no query is still
        // stepping through the table while it is being changed.
        std::vector<TorrentTaskEntity> rows;
        for (qsizetype start = 0; start < infoHashes.size(); start += sliceSize) {
            const QStringList slice = infoHashes.mid(start, sliceSize);
            QSqlQuery query(db);
            query.setForwardOnly(true);
            if (auto done = store::exec(query, fetchOperation,
                    QStringLiteral("SELECT ") + TorrentTaskEntity::selectList(attributes)
                        + QStringLiteral(" FROM TorrentTaskEntity WHERE infoHash IN (")
                        + store::placeholders(slice.size()) + u')',
                    boundList(slice));
                !done)
                return done;
            while (query.next())
                rows.push_back(TorrentTaskEntity::readFrom(query, attributes));
            if (query.lastError().isValid())
                return store::errorFrom(fetchOperation, query.lastError());
        }
        // Lets the updates reuse prepared statements instead of preparing one per row.
        StatementCache statements(db);
        for (const TorrentTaskEntity& before : rows) {
            const auto control = byInfoHash.constFind(before.infoHash.value_or(QString()));
            if (control == byInfoHash.constEnd())
                continue;
            TorrentTaskEntity after = before;
            Mapping::writeControl(*control, after);
            // An error here leaves the body at once and undoes the updates already made for
            // earlier rows.
            if (auto done = after.update(db, before, &statements); !done)
                return done;
        }
        return {};
    });
}

// Claims the completion report for one caller. The flag is tested and set in the same write
// transaction, so of two callers only the first gets true.
StoreResult<bool> CoreDataTorrentTaskRepository::markDownloadCompletionReported(
    const QString& infoHash, const QString& guid)
{
    bool marked = false;
    auto saved = changeStoredRow(infoHash, [&](TorrentTaskEntity& row) {
        // The guid must match too, because a torrent that was removed and added again has the same
        // info hash but is another task. A row without a guid does not match.
        if (!row.guid || *row.guid != guid || row.didReportDownloadCompletion)
            return false;
        row.didReportDownloadCompletion = true;
        marked = true;
        return true;
    });
    // True is returned only after the commit went through. On a failed save the caller gets the
    // error and the flag stays unset in the store.
    if (!saved)
        return saved.error();
    return marked;
}

StoreResult<void> CoreDataTorrentTaskRepository::updateDownloadLocation(
    const QString& infoHash, const QString& savePath, const std::optional<QByteArray>& bookmarkData)
{
    return changeStoredRow(infoHash, [&](TorrentTaskEntity& row) {
        row.savePath = savePath;
        // An absent bookmark clears the stored one. Keeping it would leave a bookmark that still
        // leads to the old location.
        row.downloadTargetBookmarkData = bookmarkData;
        return true;
    });
}

StoreResult<void> CoreDataTorrentTaskRepository::updateDownloadLocations(
    const QList<TorrentTaskDownloadLocation>& locations)
{
    if (locations.isEmpty())
        return {};
    // Each row as updateDownloadLocation changes it, through statements
    // prepared once, with one commit for all.
    static const TorrentTaskEntity::Attributes attributes {
        Attribute::InfoHash,
        Attribute::SavePath,
        Attribute::DownloadTargetBookmarkData,
    };
    static const QString fetch = QStringLiteral("SELECT ") + TorrentTaskEntity::selectList(attributes)
        + QStringLiteral(" FROM TorrentTaskEntity WHERE infoHash = ? LIMIT 1");
    return inWriteTransaction(QStringLiteral("save"), [&](QSqlDatabase& db) -> StoreResult<void> {
        StatementCache statements(db);
        // Locations are applied one after another, so when a hash occurs twice the second pass
        // reads what the first one wrote and the last location wins.
        for (const TorrentTaskDownloadLocation& location : locations) {
            auto query = statements.prepared(fetch, fetchOperation);
            if (!query)
                return query.error();
            if (auto done = store::execPrepared(**query, fetchOperation, { location.infoHash }); !done)
                return done;
            if (!(*query)->next()) {
                // The error is copied before finish() resets the query. Without finish() the
                // statement would stay active when it is used again for the next location.
                const QSqlError error = (*query)->lastError();
                (*query)->finish();
                if (error.isValid())
                    return store::errorFrom(fetchOperation, error);
                // No row for this hash: the remaining locations are still processed.
                continue;
            }
            // Decoded before finish(), which discards the current row. The query is then released
            // before the update, so no read of the table is open while its row is written.
            const TorrentTaskEntity before = TorrentTaskEntity::readFrom(**query, attributes);
            (*query)->finish();
            TorrentTaskEntity after = before;
            after.savePath = location.savePath;
            after.downloadTargetBookmarkData = location.bookmarkData;
            if (auto done = after.update(db, before, &statements); !done)
                return done;
        }
        return {};
    });
}

StoreResult<void> CoreDataTorrentTaskRepository::updateVerificationSession(
    const QString& infoHash, const std::optional<QDateTime>& startedAt, bool shouldPauseAfterCompletion)
{
    return changeStoredRow(infoHash, [&](TorrentTaskEntity& row) {
        row.verificationStartedAt
            = startedAt ? std::optional<double>(StoredDate::fromDateTime(*startedAt)) : std::nullopt;
        // The flag has a meaning only while a verification is under way. Without a start date it
        // is stored as false even if the caller passes true, so ending a session clears both
        // fields.
        row.verificationShouldPauseAfterCompletion = startedAt.has_value() && shouldPauseAfterCompletion;
        return true;
    });
}

// Merges the progress of a running task into its row and leaves columns not named here alone, such
// as the save path and the control state.
StoreResult<void> CoreDataTorrentTaskRepository::updateProgress(const TorrentTaskRecord& record)
{
    return changeStoredRow(record.id.rawValue, [&](TorrentTaskEntity& row) {
        Mapping::ensureGUID(row);
        // The stored name is replaced only while it is empty or still the loading placeholder, and
        // only by a name that is not empty. A real name is never overwritten here, and a null one
        // stays null.
        if (!record.name.isEmpty() && row.name && (*row.name == Mapping::loadingName || row.name->isEmpty()))
            row.name = record.name;
        // Absent dates are stored as well: a task that is no longer complete or seeding loses its
        // old date.
        row.completedDate = record.completedDate
            ? std::optional<double>(StoredDate::fromDateTime(*record.completedDate))
            : std::nullopt;
        row.seedingDate
            = record.seedingDate ? std::optional<double>(StoredDate::fromDateTime(*record.seedingDate)) : std::nullopt;
        // A record without a known size leaves all three totals as they are, so a task that is
        // still loading does not reset its stored progress to zero.
        if (record.totalSize > 0) {
            row.totalDownloaded = record.totalDownloaded;
            // The stored upload total never falls: with 500 stored and 300 reported, 500 stays.
            // The downloaded total has no such floor and may go down.
            row.totalUploaded = std::max(row.totalUploaded, record.totalUploaded);
            row.totalSize = record.totalSize;
        }
        return true;
    });
}

// Saves the blob together with the totals that belong to it, so the two cannot drift apart. Unlike
// updateProgress it also takes a size of zero, but the upload total again only grows.
StoreResult<void> CoreDataTorrentTaskRepository::updateResumeData(const QString& infoHash, const QByteArray& resumeData,
    qint64 totalDownloaded, qint64 totalUploaded, qint64 totalSize)
{
    return changeStoredRow(infoHash, [&](TorrentTaskEntity& row) {
        Mapping::ensureGUID(row);
        Mapping::setResumeData(resumeData, std::nullopt, row);
        row.totalDownloaded = totalDownloaded;
        row.totalUploaded = std::max(row.totalUploaded, totalUploaded);
        row.totalSize = totalSize;
        return true;
    });
}

// Looks up the totals saved with each task's resume data without loading the blobs. Keys without a
// matching row, or whose row lacks one of the totals, are missing from the result.
StoreResult<TorrentTaskResumeDataTotals> CoreDataTorrentTaskRepository::storedResumeDataTotals(
    const QList<TorrentTaskResumeDataKey>& keys)
{
    TorrentTaskResumeDataTotals totals;
    if (keys.isEmpty())
        return totals;
    QHash<QString, QList<TorrentTaskResumeDataKey>> keysByInfoHash;
    QStringList infoHashes;
    for (const TorrentTaskResumeDataKey& key : keys) {
        // operator[] creates an empty list for a new hash, so an empty list marks its first
        // appearance. Keys that share a hash but differ in date end up in one list, and the hash
        // is queried once.
        auto& list = keysByInfoHash[key.id.rawValue];
        if (list.isEmpty())
            infoHashes << key.id.rawValue;
        list << key;
    }

    QSqlDatabase& db = persistence_.database();
    for (qsizetype start = 0; start < infoHashes.size(); start += sliceSize) {
        const QStringList slice = infoHashes.mid(start, sliceSize);
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (auto done = store::exec(query, fetchOperation,
                QStringLiteral("SELECT infoHash, addedDate, resumeDataTotalDownloaded, "
                               "resumeDataTotalSize FROM TorrentTaskEntity WHERE infoHash IN (")
                    + store::placeholders(slice.size())
                    + QStringLiteral(") AND resumeDataTotalDownloaded IS NOT NULL AND "
                                     "resumeDataTotalSize IS NOT NULL"),
                boundList(slice));
            !done)
            return done.error();
        while (query.next()) {
            if (query.isNull(0) || query.isNull(1))
                continue;
            const double addedDate = query.value(1).toDouble();
            const auto candidates = keysByInfoHash.constFind(query.value(0).toString());
            if (candidates == keysByInfoHash.constEnd())
                continue;
            for (const TorrentTaskResumeDataKey& key : *candidates) {
                // Hash and date must both match, so a torrent that was removed and added again
                // does not get the totals of its earlier life. The doubles are compared exactly:
                // the key's date goes through the StoredDate conversion first, and even a tiny
                // difference means no match.
                if (StoredDate::fromDateTime(key.addedDate) == addedDate) {
                    totals.insert(key, { query.value(2).toLongLong(), query.value(3).toLongLong() });
                    break;
                }
            }
        }
        if (query.lastError().isValid())
            return store::errorFrom(fetchOperation, query.lastError());
    }
    return totals;
}

// Cancellation is looked at only before the write starts, and a cancelled or empty call reports
// success without writing. Once handed over, the write is awaited to its end. The list is taken by
// value because a coroutine may outlive its caller's arguments.
QCoro::Task<StoreResult<void>> CoreDataTorrentTaskRepository::saveCheckpoints(
    QList<TorrentTaskCheckpoint> checkpoints, CancellationToken cancellation)
{
    if (checkpoints.isEmpty() || cancellation.isCancelled())
        co_return StoreResult<void> {};
    const TorrentTaskCheckpointWriteOutcome outcome = co_await checkpointWriter_->write(std::move(checkpoints));
    if (outcome.error)
        co_return *outcome.error;
    co_return StoreResult<void> {};
}

// Removes every row with this hash, including duplicates that loadAll would hide. Deleting an
// unknown hash succeeds.
StoreResult<void> CoreDataTorrentTaskRepository::deleteTask(const QString& infoHash)
{
    return inWriteTransaction(QStringLiteral("save"), [&](QSqlDatabase& db) -> StoreResult<void> {
        return store::exec(db, QStringLiteral("save"),
            QStringLiteral("DELETE FROM TorrentTaskEntity WHERE infoHash = ?"), { infoHash });
    });
}

} // namespace vx
