#include "Features/Torrents/Infrastructure/Persistence/TorrentTaskCheckpointWriter.h"

#include "Features/Torrents/Infrastructure/Persistence/TorrentTaskEntity.h"
#include "Shared/Concurrency/Core/ThreadName.h"
#include "Shared/Persistence/PersistenceController.h"
#include "Shared/Persistence/StoreConnection.h"

#include <QHash>
#include <QPromise>
#include <QRandomGenerator>
#include <QSqlQuery>

#include <vector>

namespace vx {

namespace {

    using Attribute = TorrentTaskEntity::Attribute;

    // What the comparison needs of a row; the resume blob itself is read only when
    // its length says it might equal the new one.
    const TorrentTaskEntity::Attributes& checkpointAttributes()
    {
        static const TorrentTaskEntity::Attributes attributes {
            Attribute::InfoHash,
            Attribute::Guid,
            Attribute::Name,
            Attribute::AddedDate,
            Attribute::CompletedDate,
            Attribute::SeedingDate,
            Attribute::TotalDownloaded,
            Attribute::TotalUploaded,
            Attribute::TotalSize,
            Attribute::ResumeDataTotalDownloaded,
            Attribute::ResumeDataTotalSize,
        };
        return attributes;
    }

    struct FetchedRow {
        TorrentTaskEntity entity;
        std::optional<qint64> resumeDataLength;
    };

    std::optional<double> storedOptionalDate(const std::optional<QDateTime>& date)
    {
        return date ? std::optional<double>(StoredDate::fromDateTime(*date)) : std::nullopt;
    }

    // Applies one checkpoint to a row of the same incarnation, value by value.
    void apply(const TorrentTaskCheckpoint& checkpoint, TorrentTaskEntity& entity)
    {
        TorrentTaskEntityMapping::ensureGUID(entity);

        if (!checkpoint.name.isEmpty() && entity.name && *entity.name != checkpoint.name
            && (*entity.name == TorrentTaskEntityMapping::loadingName || entity.name->isEmpty())) {
            entity.name = checkpoint.name;
        }

        if (const auto completed = storedOptionalDate(checkpoint.completedDate); entity.completedDate != completed)
            entity.completedDate = completed;
        if (const auto seeding = storedOptionalDate(checkpoint.seedingDate); entity.seedingDate != seeding)
            entity.seedingDate = seeding;

        if (checkpoint.totalSize > 0) {
            if (entity.totalDownloaded != checkpoint.totalDownloaded)
                entity.totalDownloaded = checkpoint.totalDownloaded;
            if (entity.totalUploaded < checkpoint.totalUploaded)
                entity.totalUploaded = checkpoint.totalUploaded;
            if (entity.totalSize != checkpoint.totalSize)
                entity.totalSize = checkpoint.totalSize;
        }

        std::optional<TorrentTaskResumeDataMetadata> totals;
        if (checkpoint.capturedWhileSeeding)
            totals = TorrentTaskResumeDataMetadata { checkpoint.totalDownloaded, checkpoint.totalSize };
        TorrentTaskEntityMapping::setResumeData(checkpoint.resumeData, totals, entity);
    }

    // Nonzero, so Qt hashes with its fast (AES) path where the processor has
    // one; drawn per process, so no stored bytes are made to collide.
    size_t resumeDataHashSeed()
    {
        static const size_t seed = size_t(QRandomGenerator::system()->generate64()) | 1;
        return seed;
    }

} // namespace

// --- the rows known to equal a checkpoint ---------------------------------------------------

TorrentTaskCheckpointWriter::KnownRows::Digest TorrentTaskCheckpointWriter::KnownRows::digestOf(
    const TorrentTaskCheckpoint& checkpoint)
{
    Digest digest { checkpoint, std::nullopt, 0 };
    digest.values.resumeData.reset();
    if (const auto& data = checkpoint.resumeData) {
        digest.resumeDataSize = data->size();
        digest.resumeDataHash = qHashBits(data->constData(), size_t(data->size()), resumeDataHashSeed());
    }
    return digest;
}

void TorrentTaskCheckpointWriter::KnownRows::revalidate(QSqlDatabase& db)
{
    const auto stamp = store::changeStamp(db);
    const std::optional<qint64> version = stamp ? std::optional<qint64>(stamp->dataVersion) : std::nullopt;
    if (!version || version != dataVersion_)
        digests_.clear();
    dataVersion_ = version;
}

bool TorrentTaskCheckpointWriter::KnownRows::knows(const QString& infoHash, const Digest& digest) const
{
    if (!dataVersion_)
        return false;
    const auto known = digests_.constFind(infoHash);
    return known != digests_.cend() && *known == digest;
}

void TorrentTaskCheckpointWriter::KnownRows::clear()
{
    digests_.clear();
    dataVersion_.reset();
}

// --- the writer -----------------------------------------------------------------------------

TorrentTaskCheckpointWriter::TorrentTaskCheckpointWriter(const PersistenceController& persistence)
    : location_(persistence.storeLocation())
    , inMemory_(persistence.isInMemory())
{
    thread_.setObjectName(QStringLiteral("com.vendrel.task-checkpoints"));
    // Qt names the thread after the first 15 characters of its object name;
    // the end tells it apart, as for the serial queues.
    QObject::connect(
        &thread_, &QThread::started, &thread_, [] { nameCurrentThread("com.vendrel.task-checkpoints"); },
        Qt::DirectConnection);
    worker_ = new QObject;
    worker_->moveToThread(&thread_);
    thread_.start();
}

TorrentTaskCheckpointWriter::~TorrentTaskCheckpointWriter()
{
    // Queued after every pending batch, so those finish first.
    QMetaObject::invokeMethod(
        worker_, [this] { connection_.reset(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    delete worker_;
}

QFuture<TorrentTaskCheckpointWriteOutcome> TorrentTaskCheckpointWriter::write(QList<TorrentTaskCheckpoint> checkpoints)
{
    auto promise = std::make_shared<QPromise<TorrentTaskCheckpointWriteOutcome>>();
    QFuture<TorrentTaskCheckpointWriteOutcome> future = promise->future();
    promise->start();
    QMetaObject::invokeMethod(
        worker_,
        [this, promise, checkpoints = std::move(checkpoints)] {
            TorrentTaskCheckpointWriteOutcome outcome;
            if (!connection_) {
                auto opened = StoreConnection::open(location_, StoreConnection::Mode::ReadWrite, inMemory_);
                if (opened)
                    connection_ = std::move(*opened);
                else
                    outcome.error = opened.error();
                knownRows_.clear();
            }
            if (connection_)
                outcome = writeCheckpoints(connection_->database(), checkpoints, &knownRows_);
            promise->addResult(std::move(outcome));
            promise->finish();
            // The caller goes on while the log (this batch and the main thread's
            // writes since the last one) is copied into the database and the
            // log file emptied here. An empty log is left alone: emptying it
            // again would tell every other connection that the store changed.
            if (connection_) {
                const auto frames = store::checkpointLog(connection_->database());
                if (frames && *frames != 0)
                    (void)store::truncateLog(connection_->database());
            }
        },
        Qt::QueuedConnection);
    return future;
}

TorrentTaskCheckpointWriteOutcome TorrentTaskCheckpointWriter::writeCheckpoints(
    QSqlDatabase& db, const QList<TorrentTaskCheckpoint>& checkpoints, KnownRows* known)
{
    TorrentTaskCheckpointWriteOutcome outcome;

    // The later of two checkpoints of one task wins.
    QHash<QString, qsizetype> latestIndex;
    QStringList infoHashes;
    for (qsizetype i = 0; i < checkpoints.size(); ++i) {
        const QString& infoHash = checkpoints[i].id.rawValue;
        if (!latestIndex.contains(infoHash))
            infoHashes << infoHash;
        latestIndex.insert(infoHash, i);
    }

    // One short transaction per slice: the main thread's own writes wait for
    // the write lock at most one slice long, never for the whole batch. A
    // slice is made of the next rows not known to equal their checkpoint; what
    // is known is checked against the data version before each slice, so a
    // commit of another connection during the batch makes the rest of it read
    // every row again.
    qsizetype next = 0;
    while (next < infoHashes.size()) {
        if (known)
            known->revalidate(db);
        QStringList slice;
        while (next < infoHashes.size() && slice.size() < rowsPerTransaction) {
            const QString& infoHash = infoHashes[next++];
            if (!known || !known->knows(infoHash, KnownRows::digestOf(checkpoints[latestIndex.value(infoHash)])))
                slice << infoHash;
        }
        if (slice.isEmpty())
            break;
        if (auto written = writeSlice(db, checkpoints, latestIndex, slice, outcome, known); !written) {
            outcome.error = written.error();
            if (known)
                known->clear();
            return outcome;
        }
    }
    return outcome;
}

StoreResult<void> TorrentTaskCheckpointWriter::writeSlice(QSqlDatabase& db,
    const QList<TorrentTaskCheckpoint>& checkpoints, const QHash<QString, qsizetype>& latestIndex,
    const QStringList& slice, TorrentTaskCheckpointWriteOutcome& outcome, KnownRows* known)
{
    const QString operation = QStringLiteral("save checkpoints");
    // Yields to the main thread's writes between slices.
    WriteTransaction transaction(db, WriteTurn::Kind::Background);
    if (auto begun = transaction.begin(operation); !begun)
        return begun.error();

    // The rows are read under the write lock, so each comparison and each
    // incarnation check sees the row as it is now, whatever the main thread
    // wrote between two slices.
    const auto& attributes = checkpointAttributes();
    const int lengthColumn = int(attributes.size()) + 1;
    std::vector<FetchedRow> rows;
    {
        QVariantList values;
        values.reserve(slice.size());
        for (const QString& infoHash : slice)
            values << infoHash;
        QSqlQuery query(db);
        query.setForwardOnly(true);
        const QString sql = QStringLiteral("SELECT ") + TorrentTaskEntity::selectList(attributes)
            + QStringLiteral(", length(resumeData) FROM TorrentTaskEntity WHERE infoHash IN (")
            + store::placeholders(slice.size()) + u')';
        if (auto done = store::exec(query, operation, sql, values); !done)
            return done.error();
        ++outcome.fetchCount;
        while (query.next()) {
            FetchedRow row { TorrentTaskEntity::readFrom(query, attributes), std::nullopt };
            if (!query.isNull(lengthColumn))
                row.resumeDataLength = query.value(lengthColumn).toLongLong();
            rows.push_back(std::move(row));
        }
        if (query.lastError().isValid())
            return store::errorFrom(operation, query.lastError());
    }

    StatementCache statements(db);
    // Compares in SQLite, so a stored blob of the same length is not copied out.
    QSqlQuery sameResumeData(db);
    sameResumeData.setForwardOnly(true);
    if (!sameResumeData.prepare(QStringLiteral("SELECT resumeData = ? FROM TorrentTaskEntity WHERE rowid = ?")))
        return store::errorFrom(operation, sameResumeData.lastError());

    // Counted into the outcome, and known, only once the slice is committed.
    QStringList updated;
    QStringList equalAfterCommit;
    QStringList skippedInfoHashes;
    int skipped = 0;
    for (FetchedRow& row : rows) {
        if (!row.entity.infoHash)
            continue;
        const auto latest = latestIndex.constFind(*row.entity.infoHash);
        if (latest == latestIndex.constEnd())
            continue;
        const TorrentTaskCheckpoint& checkpoint = checkpoints[*latest];

        // A task that was removed and added again is another incarnation: this
        // checkpoint belongs to its earlier life.
        const double storedAddedDate = row.entity.addedDate.value_or(StoredDate::distantPastValue);
        if (storedAddedDate != StoredDate::fromDateTime(checkpoint.addedDate)) {
            ++skipped;
            skippedInfoHashes << *row.entity.infoHash;
            continue;
        }

        TorrentTaskEntity before = row.entity;
        if (checkpoint.resumeData && !checkpoint.resumeData->isEmpty()
            && row.resumeDataLength == checkpoint.resumeData->size()) {
            if (auto done = store::execPrepared(
                    sameResumeData, operation, { *checkpoint.resumeData, QVariant::fromValue(row.entity.rowId) });
                !done)
                return done.error();
            if (sameResumeData.next() && sameResumeData.value(0).toLongLong() == 1)
                before.resumeData = checkpoint.resumeData;
            sameResumeData.finish();
        }
        // Otherwise the stored blob is not read: `before` leaves it absent, so new
        // data always counts as a change, and no data leaves it alone.

        TorrentTaskEntity after = before;
        apply(checkpoint, after);
        // Applying it again, to the row as it is after this, changes nothing.
        equalAfterCommit << *row.entity.infoHash;
        if (after.changedAttributes(before).isEmpty())
            continue;
        if (auto done = after.update(db, before, &statements); !done)
            return done.error();
        updated << *row.entity.infoHash;
    }
    sameResumeData.finish();

    if (auto committed = transaction.commit(operation); !committed)
        return committed.error();
    outcome.updatedInfoHashes << updated;
    outcome.skippedIncarnations += skipped;
    if (known) {
        // A row skipped as another incarnation, or not found, is read again next time.
        for (const QString& infoHash : slice)
            known->digests_.remove(infoHash);
        for (const QString& infoHash : std::as_const(equalAfterCommit)) {
            if (!skippedInfoHashes.contains(infoHash)) // another row of the same task
                known->digests_.insert(infoHash, KnownRows::digestOf(checkpoints[latestIndex.value(infoHash)]));
        }
    }
    return {};
}

} // namespace vx
