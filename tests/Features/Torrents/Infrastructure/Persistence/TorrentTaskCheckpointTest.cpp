/*
 * Checks how checkpoints are merged into stored task rows. Most tests upsert a record, derive a
 * checkpoint from it, change a few values, save it and read the row back. Saving goes either
 * through the repository's asynchronous call, which yields only success or an error, or straight
 * to the writer, whose outcome also tells how many fetches, updates and skipped incarnations there
 * were. A row is written only if both the info hash and the added date match, and the writer can
 * remember rows between calls to avoid reading them again. The last tests cover a busy main
 * thread, a killed process and a store in memory.
 */
#include "Features/Torrents/Infrastructure/Persistence/TorrentTaskCheckpointWriter.h"

#include "RepositoryTestSupport.h"
#include "StorageTestSupport.h"

#include <QCoroTask>
#include <QProcess>
#include <QSqlQuery>
#include <QTimer>

#include <algorithm>
#include <random>

using namespace vx;
using namespace vx::test;

namespace {

// Copies the record's own values, so saving the result unaltered updates no row; a test then
// changes just what it is about. The added date must come along, because it tells one life of a
// task from another with the same hash. capturedWhileSeeding keeps its default.
TorrentTaskCheckpoint checkpointOf(const TorrentTaskRecord& record)
{
    TorrentTaskCheckpoint checkpoint;
    checkpoint.id = record.id;
    checkpoint.name = record.name;
    checkpoint.completedDate = record.completedDate;
    checkpoint.seedingDate = record.seedingDate;
    checkpoint.totalDownloaded = record.totalDownloaded;
    checkpoint.totalUploaded = record.totalUploaded;
    checkpoint.totalSize = record.totalSize;
    checkpoint.resumeData = record.resumeData;
    checkpoint.addedDate = record.addedDate;
    return checkpoint;
}

} // namespace

class CheckpointTest : public RepositoryFixture {
protected:
    StoreResult<void> save(QList<TorrentTaskCheckpoint> checkpoints, CancellationToken token = {})
    {
        // Runs an event loop until the save has finished, so timers on the calling thread still
        // fire meanwhile.
        return QCoro::waitFor(repository->saveCheckpoints(std::move(checkpoints), token));
    }
    // The outer value() unwraps the store result and the second one the record in it, so the task
    // must exist.
    TorrentTaskRecord stored(const QString& hash) { return value(repository->loadRecord(hash)).value(); }
    TorrentTaskResumeDataTotals totals(const QList<TorrentTaskResumeDataKey>& keys)
    {
        return value(repository->storedResumeDataTotals(keys));
    }
};

TEST_F(CheckpointTest, AppliesTheCheckpointRulesValueByValue)
{
    // One rule per case: storedAs shapes the record before it is stored, checkpoint alters the
    // checkpoint derived from that record, and expect compares the record as stored first with the
    // row read back.
    struct Case {
        const char* name;
        std::function<void(TorrentTaskRecord&)> storedAs;
        std::function<void(TorrentTaskCheckpoint&)> checkpoint;
        std::function<void(const TorrentTaskRecord& before, const TorrentTaskRecord& after)> expect;
    };
    const Case cases[] = {
        { "placeholder name is replaced", [](TorrentTaskRecord& r) { r.name = QStringLiteral("Loading..."); },
            [](TorrentTaskCheckpoint& c) { c.name = QStringLiteral("Real"); },
            [](auto&, const TorrentTaskRecord& after) { EXPECT_EQ(after.name, QStringLiteral("Real")); } },
        { "empty name is replaced", [](TorrentTaskRecord& r) { r.name = QString::fromLatin1(""); },
            [](TorrentTaskCheckpoint& c) { c.name = QStringLiteral("Real"); },
            [](auto&, const TorrentTaskRecord& after) { EXPECT_EQ(after.name, QStringLiteral("Real")); } },
        { "a known name stays", [](TorrentTaskRecord& r) { r.name = QStringLiteral("Mine"); },
            [](TorrentTaskCheckpoint& c) { c.name = QStringLiteral("Engine's"); },
            [](auto&, const TorrentTaskRecord& after) { EXPECT_EQ(after.name, QStringLiteral("Mine")); } },
        { "an empty checkpoint name replaces nothing",
            [](TorrentTaskRecord& r) { r.name = QStringLiteral("Loading..."); },
            [](TorrentTaskCheckpoint& c) { c.name.clear(); },
            [](auto&, const TorrentTaskRecord& after) { EXPECT_EQ(after.name, QStringLiteral("Loading...")); } },
        { "no completion date clears it", [](TorrentTaskRecord&) {},
            [](TorrentTaskCheckpoint& c) {
                // Both dates are taken as they come: a missing one clears the stored date, and 42
                // ms after the epoch replaces a much later seeding date.
                c.completedDate.reset();
                c.seedingDate = at(42);
            },
            [](auto&, const TorrentTaskRecord& after) {
                EXPECT_EQ(after.completedDate, std::nullopt);
                EXPECT_EQ(after.seedingDate, at(42));
            } },
        { "size 0 leaves the counts", [](TorrentTaskRecord&) {},
            [](TorrentTaskCheckpoint& c) {
                // A total size of 0 blocks the three counts together. Even the doubled upload,
                // 14'000'000'002 against 7'000'000'001 stored, is not taken, although it is
                // higher.
                c.totalSize = 0;
                c.totalDownloaded = 1;
                c.totalUploaded = c.totalUploaded * 2;
            },
            [](const TorrentTaskRecord& before, const TorrentTaskRecord& after) {
                EXPECT_EQ(after.totalDownloaded, before.totalDownloaded);
                EXPECT_EQ(after.totalUploaded, before.totalUploaded);
                EXPECT_EQ(after.totalSize, before.totalSize);
            } },
        { "uploaded never decreases", [](TorrentTaskRecord&) {},
            [](TorrentTaskCheckpoint& c) {
                // Only the upload count is kept from falling: it stays at 7'000'000'001, while
                // downloaded drops from 5'000'000'000 to 2 and the size to 3.
                c.totalUploaded = 1;
                c.totalDownloaded = 2;
                c.totalSize = 3;
            },
            [](const TorrentTaskRecord& before, const TorrentTaskRecord& after) {
                EXPECT_EQ(after.totalUploaded, before.totalUploaded);
                EXPECT_EQ(after.totalDownloaded, 2);
                EXPECT_EQ(after.totalSize, 3);
            } },
        { "a guid is given", [](TorrentTaskRecord&) {}, [](TorrentTaskCheckpoint&) {},
            [](auto&, const TorrentTaskRecord& after) { EXPECT_FALSE(after.guid.isEmpty()); } },
    };
    // Each case gets a hash of its own, from 100 upwards, so no case sees a row left by another.
    int n = 100;
    for (const Case& c : cases) {
        TorrentTaskRecord record = fullRecord(infoHash(n++));
        c.storedAs(record);
        ok(repository->upsert(record, TorrentTaskControlState { record.id }));
        // Derived after storedAs has run, so the checkpoint starts out equal to the stored row and
        // differs only by the case's own change.
        TorrentTaskCheckpoint checkpoint = checkpointOf(record);
        c.checkpoint(checkpoint);
        ok(save({ checkpoint }));
        c.expect(record, stored(record.id.rawValue));
    }
}

TEST_F(CheckpointTest, ResumeDataAndItsTotals)
{
    const TorrentTaskRecord record = fullRecord(infoHash(1));
    ok(repository->upsert(record, TorrentTaskControlState { record.id }));
    const TorrentTaskResumeDataKey key { record.id, record.addedDate };

    // Data captured while seeding is stored together with the downloaded and total size it belongs
    // to. These totals are kept apart from the task's own counts and are looked up by hash and
    // added date.
    TorrentTaskCheckpoint seeding = checkpointOf(record);
    seeding.resumeData = QByteArray("seeding resume");
    seeding.capturedWhileSeeding = true;
    ok(save({ seeding }));
    EXPECT_EQ(stored(record.id.rawValue).resumeData, QByteArray("seeding resume"));
    EXPECT_EQ(
        totals({ key }).value(key), (TorrentTaskResumeDataMetadata { seeding.totalDownloaded, seeding.totalSize }));

    // Empty resume data changes nothing, not even with other totals.
    TorrentTaskCheckpoint empty = seeding;
    empty.resumeData = QByteArray();
    // One less than before, 4'999'999'999, so the check below would notice if the totals were
    // updated without their data.
    empty.totalDownloaded -= 1;
    ok(save({ empty }));
    EXPECT_EQ(stored(record.id.rawValue).resumeData, QByteArray("seeding resume"));
    EXPECT_EQ(totals({ key }).value(key).totalDownloaded, seeding.totalDownloaded);

    // New data captured while downloading drops the totals.
    TorrentTaskCheckpoint downloading = seeding;
    downloading.resumeData = QByteArray("downloading resume");
    downloading.capturedWhileSeeding = false;
    ok(save({ downloading }));
    EXPECT_EQ(stored(record.id.rawValue).resumeData, QByteArray("downloading resume"));
    // Dropped totals leave the key out of the result; they do not come back as zeros.
    EXPECT_TRUE(totals({ key }).isEmpty());
}

// Totals are returned only if the key names the row's current added date and both halves of the
// pair are stored.
TEST_F(CheckpointTest, StoredTotalsMatchOnlyTheirIncarnationAndPair)
{
    const TorrentTaskRecord a = fullRecord(infoHash(1), 1'000'000);
    const TorrentTaskRecord b = fullRecord(infoHash(2), 2'000'000);
    ok(repository->upsert(a, TorrentTaskControlState { a.id }));
    ok(repository->upsert(b, TorrentTaskControlState { b.id }));
    for (const auto& r : { a, b }) {
        TorrentTaskCheckpoint c = checkpointOf(r);
        c.resumeData = QByteArray("other resume");
        c.capturedWhileSeeding = true;
        ok(save({ c }));
    }
    QSqlQuery query(persistence->database());
    // Leaves b with a downloaded total but no total size, which must count as having no totals.
    ASSERT_TRUE(query.exec(QStringLiteral("UPDATE TorrentTaskEntity SET resumeDataTotalSize = NULL WHERE infoHash = '")
        + b.id.rawValue + u'\''));
    // Resets the statement, so it keeps nothing open on the connection while the repository is
    // used next.
    query.finish();

    const TorrentTaskResumeDataKey current { a.id, a.addedDate };
    // Same hash, but added at 999'999 instead of 1'000'000: a single millisecond makes it another
    // incarnation.
    const TorrentTaskResumeDataKey earlier { a.id, a.addedDate.addMSecs(-1) };
    const TorrentTaskResumeDataKey halfPair { b.id, b.addedDate };
    const auto result = totals({ earlier, current, halfPair });
    EXPECT_EQ(result.size(), 1);
    EXPECT_TRUE(result.contains(current));
    EXPECT_TRUE(totals({}).isEmpty());
}

// A checkpoint from another life of a task is skipped without an error, and its neighbours in the
// batch are still written.
TEST_F(CheckpointTest, OnlyTheMatchingIncarnationIsWrittenAndTheRestOfTheBatchStillIs)
{
    const TorrentTaskRecord kept = fullRecord(infoHash(1), 1'000'000);
    const TorrentTaskRecord readded = fullRecord(infoHash(2), 2'000'000);
    ok(repository->upsert(kept, TorrentTaskControlState { kept.id }));
    ok(repository->upsert(readded, TorrentTaskControlState { readded.id }));

    TorrentTaskCheckpoint first = checkpointOf(kept);
    first.totalDownloaded = 11;
    TorrentTaskCheckpoint stale = checkpointOf(readded);
    stale.addedDate = readded.addedDate.addMSecs(1); // captured from the task's earlier life
    stale.totalDownloaded = 22;
    // Calls the writer directly, because the skipped count and the list of updated hashes are part
    // of its outcome, while the repository's save returns only success or an error.
    const auto outcome = TorrentTaskCheckpointWriter::writeCheckpoints(persistence->database(), { first, stale });
    EXPECT_FALSE(outcome.error.has_value());
    EXPECT_EQ(outcome.skippedIncarnations, 1);
    EXPECT_EQ(outcome.updatedInfoHashes, QStringList { kept.id.rawValue });
    EXPECT_EQ(stored(kept.id.rawValue).totalDownloaded, 11);
    EXPECT_EQ(stored(readded.id.rawValue).totalDownloaded, readded.totalDownloaded);

    // A row without an added date matches only a checkpoint of the distant past.
    QSqlQuery query(persistence->database());
    // There is no WHERE, so both rows lose their date. The checkpoint dated 1'000'000 then matches
    // nothing, and only the one dated distantPast() updates its row.
    ASSERT_TRUE(query.exec(QStringLiteral("UPDATE TorrentTaskEntity SET addedDate = NULL")));
    query.finish();
    first.totalDownloaded = 33;
    EXPECT_TRUE(
        TorrentTaskCheckpointWriter::writeCheckpoints(persistence->database(), { first }).updatedInfoHashes.isEmpty());
    first.addedDate = StoredDate::distantPast();
    EXPECT_EQ(
        TorrentTaskCheckpointWriter::writeCheckpoints(persistence->database(), { first }).updatedInfoHashes.size(), 1);
}

TEST_F(CheckpointTest, BatchesAreSlicedAndUnchangedRowsAreNotWritten)
{
    QList<TorrentTaskCheckpoint> checkpoints;
    // One task more than a multiple of the slice size, so the last slice holds a single row.
    for (int n = 0; n < 401; ++n) {
        TorrentTaskRecord record = fullRecord(infoHash(1000 + n), 1'000'000 + n);
        record.guid = QStringLiteral("G-%1").arg(n);
        ok(repository->upsert(record, TorrentTaskControlState { record.id }));
        checkpoints << checkpointOf(record);
    }
    QSqlDatabase& db = persistence->database();
    constexpr int slice = TorrentTaskCheckpointWriter::rowsPerTransaction;
    // The expected fetch counts below hold only if 400 divides evenly. With slices of 10, 401
    // checkpoints take 41 fetches and 400 take 40.
    static_assert(400 % slice == 0);
    const auto unchanged = TorrentTaskCheckpointWriter::writeCheckpoints(db, checkpoints);
    // Each slice is read with one fetch, even when none of its rows needs an update.
    EXPECT_EQ(unchanged.fetchCount, 400 / slice + 1);
    EXPECT_TRUE(unchanged.updatedInfoHashes.isEmpty());
    EXPECT_EQ(TorrentTaskCheckpointWriter::writeCheckpoints(db, checkpoints.mid(0, 400)).fetchCount, 400 / slice);

    // Two checkpoints of one task: the later one wins.
    TorrentTaskCheckpoint earlier = checkpoints[5];
    earlier.totalDownloaded = 1;
    TorrentTaskCheckpoint later = checkpoints[5];
    later.totalDownloaded = 2;
    const auto twice = TorrentTaskCheckpointWriter::writeCheckpoints(db, { earlier, later });
    // The hash is reported once although two checkpoints named it.
    EXPECT_EQ(twice.updatedInfoHashes.size(), 1);
    EXPECT_EQ(stored(later.id.rawValue).totalDownloaded, 2);
}

TEST_F(CheckpointTest, EmptyOrCancelledCallsTouchNothing)
{
    const TorrentTaskRecord record = fullRecord(infoHash(1));
    ok(repository->upsert(record, TorrentTaskControlState { record.id }));
    TorrentTaskCheckpoint checkpoint = checkpointOf(record);
    checkpoint.totalDownloaded = 1;
    // An empty batch is a success, not an error.
    ok(save({}));
    CancellationSource source;
    source.cancel();
    // The token is cancelled before the call. The save still reports success, but the row keeps
    // 5'000'000'000 instead of taking the 1.
    ok(save({ checkpoint }, source.token()));
    EXPECT_EQ(stored(record.id.rawValue).totalDownloaded, record.totalDownloaded);
}

// A batch is written in short transactions: a failure rolls back the slice it
// happened in and stops the batch, while the slices before it stay written,
// each row with one whole checkpoint.
TEST_F(CheckpointTest, AFailureRollsItsSliceBackAndStopsTheBatch)
{
    constexpr int slice = TorrentTaskCheckpointWriter::rowsPerTransaction;
    constexpr int count = slice * 3;
    // With slices of 10 this is row 15. Rows 10 to 14 come before it in its slice and must be
    // rolled back, and rows 20 to 29 must not be tried.
    const int failing = slice + slice / 2; // in the second slice
    QList<TorrentTaskCheckpoint> checkpoints;
    for (int n = 0; n < count; ++n) {
        const TorrentTaskRecord record = fullRecord(infoHash(n), 1'000'000 + n);
        ok(repository->upsert(record, TorrentTaskControlState { record.id }));
        TorrentTaskCheckpoint checkpoint = checkpointOf(record);
        checkpoint.totalDownloaded = 7;
        checkpoints << checkpoint;
    }
    // Whole tasks are kept for comparison, so a change to any compared value in an unwritten row
    // would show, not just one to the downloaded count.
    const auto before = value(repository->loadAll());
    {
        // A real trigger: the writer's own connection must see it.
        QSqlQuery query(persistence->database());
        // RAISE(ABORT) undoes only the statement that fired the trigger. The updates made earlier
        // in the same transaction go away only if the writer rolls it back. The trigger is created
        // after the upserts, so it meets only the checkpoint updates.
        ASSERT_TRUE(query.exec(QStringLiteral("CREATE TRIGGER injected_failure BEFORE UPDATE ON TorrentTaskEntity WHEN "
                                              "NEW.infoHash = '")
            + infoHash(failing) + QStringLiteral("' BEGIN SELECT RAISE(ABORT, 'injected failure'); END")));
    }
    const auto failed = save(checkpoints);
    EXPECT_FALSE(failed.ok());
    const auto after = value(repository->loadAll());
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < int(after.size()); ++i) {
        // Undoes infoHash(), which gives the row's position in the batch and so its slice.
        const int n = after[i].record.id.rawValue.toInt(nullptr, 16);
        // Matched by id, so the comparison does not depend on both loads returning the same order.
        const auto original = std::find_if(before.begin(), before.end(),
            [&](const TorrentTaskStoredTask& task) { return task.record.id == after[i].record.id; });
        ASSERT_NE(original, before.end());
        if (n < slice)
            EXPECT_EQ(after[i].record.totalDownloaded, 7) << n << ": the first slice was committed";
        else
            EXPECT_EQ(after[i], *original) << n << ": the failing slice and the ones after it were not written";
    }
    {
        QSqlQuery query(persistence->database());
        ASSERT_TRUE(query.exec(QStringLiteral("DROP TRIGGER injected_failure")));
    }
    // The same batch goes through once the trigger is gone: the first slice already holds its
    // values, and the rest is written now.
    ok(save(checkpoints));
    EXPECT_EQ(stored(infoHash(failing)).totalDownloaded, 7);
    EXPECT_EQ(stored(infoHash(count - 1)).totalDownloaded, 7);
}

// The writer on a connection of its own, as on its thread, remembering the
// rows it knows to equal their checkpoint; the main thread's connection
// (persistence->database()) is the other one that writes rows.
class KnownRowsTest : public CheckpointTest {
protected:
    // A second connection to the same store, so that commits made through persistence->database()
    // count as another connection's for the writer.
    void SetUp() override { writer = value(persistence->openConnection()); }
    TorrentTaskCheckpointWriteOutcome write(const QList<TorrentTaskCheckpoint>& batch)
    {
        // Passing known carries what the writer learned from one call to the next; without it, as
        // in the tests above, rows are fetched on every call.
        return TorrentTaskCheckpointWriter::writeCheckpoints(writer->database(), batch, &known);
    }
    // `count` stored tasks, with checkpoints that differ from their rows.
    QList<TorrentTaskCheckpoint> storeTasks(int count)
    {
        QList<TorrentTaskCheckpoint> batch;
        for (int n = 0; n < count; ++n) {
            const TorrentTaskRecord record = fullRecord(infoHash(n), 1'000'000 + n);
            ok(repository->upsert(record, TorrentTaskControlState { record.id }));
            TorrentTaskCheckpoint checkpoint = checkpointOf(record);
            // Differs from the 5'000'000'000 in the record, so the first write updates every row;
            // task 17, for example, gets 117.
            checkpoint.totalDownloaded = 100 + n;
            checkpoint.resumeData = QByteArray(4096, char('a' + n % 26));
            batch << checkpoint;
        }
        return batch;
    }
    // The half-open range [from, to) in batch order, the order in which the writer reports its
    // updates.
    static QStringList hashes(int from, int to)
    {
        QStringList list;
        for (int n = from; n < to; ++n)
            list << infoHash(n);
        return list;
    }

    // Members of the derived class are destroyed before those of the base, so this connection
    // closes before the store and its folder go.
    std::unique_ptr<StoreConnection> writer;
    TorrentTaskCheckpointWriter::KnownRows known;
};

TEST_F(KnownRowsTest, KnownRowsAreNeitherReadNorWrittenUntilAnotherConnectionCommits)
{
    constexpr int count = 25; // three slices
    const QList<TorrentTaskCheckpoint> batch = storeTasks(count);
    // One more task, removed and added again since its checkpoint was captured.
    const TorrentTaskRecord readded = fullRecord(infoHash(count), 2'000'000);
    ok(repository->upsert(readded, TorrentTaskControlState { readded.id }));
    TorrentTaskCheckpoint earlierLife = checkpointOf(readded);
    earlierLife.addedDate = readded.addedDate.addMSecs(-1);
    earlierLife.totalDownloaded = 1;

    // The stale checkpoint comes 26th. With slices of 10 it shares the third slice with rows 20 to
    // 24, so it costs no fetch of its own here.
    const auto first = write(batch + QList { earlierLife });
    EXPECT_FALSE(first.error.has_value());
    EXPECT_EQ(first.updatedInfoHashes, hashes(0, count));
    EXPECT_EQ(first.skippedIncarnations, 1);
    EXPECT_EQ(first.fetchCount, 3);
    EXPECT_EQ(known.size(), count);

    // The writer's own commits leave what it knows in place; a row of another
    // incarnation is never known, so it is read and skipped every time.
    const auto again = write(batch + QList { earlierLife });
    EXPECT_TRUE(again.updatedInfoHashes.isEmpty());
    EXPECT_EQ(again.skippedIncarnations, 1);
    // The 25 known rows drop out, and the single fetch is for the re-added task alone.
    EXPECT_EQ(again.fetchCount, 1);
    const auto atRest = write(batch);
    EXPECT_FALSE(atRest.error.has_value());
    EXPECT_TRUE(atRest.updatedInfoHashes.isEmpty());
    EXPECT_EQ(atRest.fetchCount, 0);
    EXPECT_EQ(stored(readded.id.rawValue).totalDownloaded, readded.totalDownloaded);

    // The main thread writes one row: the same batch reads every row again and
    // puts that row's checkpoint back.
    {
        // SQLite's data version, as one connection sees it, changes when another connection
        // commits, but not through its own commits. This update therefore makes the writer
        // distrust everything it knows, not just row 17.
        QSqlQuery query(persistence->database());
        ASSERT_TRUE(
            query.prepare(QStringLiteral("UPDATE TorrentTaskEntity SET totalDownloaded = 1 WHERE infoHash = ?")));
        query.addBindValue(infoHash(17));
        ASSERT_TRUE(query.exec());
    }
    const auto afterMainThread = write(batch);
    // All 25 rows are read again in three fetches, but 24 still equal their checkpoint, so only
    // one is written.
    EXPECT_EQ(afterMainThread.updatedInfoHashes, QStringList { infoHash(17) });
    EXPECT_EQ(afterMainThread.fetchCount, 3);
    EXPECT_EQ(stored(infoHash(17)).totalDownloaded, 117);
    EXPECT_EQ(write(batch).fetchCount, 0);

    // A checkpoint that differs in any one value is read again (and written
    // where the rules take the value), however its resume data compares.
    struct Case {
        // The writes flag tells whether the row must be updated; a fetch is expected in either
        // case, since the checkpoint no longer equals the one remembered.
        const char* name;
        std::function<void(TorrentTaskCheckpoint&)> change;
        bool writes;
    };
    const Case cases[] = {
        { "downloaded", [](TorrentTaskCheckpoint& c) { c.totalDownloaded += 1; }, true },
        { "uploaded, lower than stored", [](TorrentTaskCheckpoint& c) { c.totalUploaded -= 1; }, false },
        { "size", [](TorrentTaskCheckpoint& c) { c.totalSize += 1; }, true },
        { "completion date", [](TorrentTaskCheckpoint& c) { c.completedDate = c.completedDate->addSecs(1); }, true },
        { "seeding date", [](TorrentTaskCheckpoint& c) { c.seedingDate.reset(); }, true },
        { "name, where the stored one stays", [](TorrentTaskCheckpoint& c) { c.name += u'!'; }, false },
        { "resume data of the same size", [](TorrentTaskCheckpoint& c) { (*c.resumeData)[2048] = '#'; }, true },
        { "resume data of another size", [](TorrentTaskCheckpoint& c) { c.resumeData->append('#'); }, true },
        { "captured while seeding", [](TorrentTaskCheckpoint& c) { c.capturedWhileSeeding = true; }, true },
        { "no resume data", [](TorrentTaskCheckpoint& c) { c.resumeData.reset(); }, false },
    };
    // The changes pile up on task 4 from case to case, so each one is compared with the checkpoint
    // of the case before, and the order of the table matters.
    QList<TorrentTaskCheckpoint> current = batch;
    for (const Case& c : cases) {
        TorrentTaskCheckpoint& changed = current[4];
        c.change(changed);
        const auto outcome = write(current);
        EXPECT_EQ(outcome.fetchCount, 1) << c.name;
        EXPECT_EQ(outcome.updatedInfoHashes, c.writes ? QStringList { infoHash(4) } : QStringList {}) << c.name;
        // A checkpoint becomes known even if the rules refused its value. An upload count of
        // 7'000'000'000 leaves 7'000'000'001 in the row, yet the same checkpoint is not read a
        // second time.
        EXPECT_EQ(write(current).fetchCount, 0) << c.name;
    }
    const TorrentTaskRecord last = stored(infoHash(4));
    EXPECT_EQ(last.totalDownloaded, current[4].totalDownloaded);
    EXPECT_EQ(last.totalSize, current[4].totalSize);
    // Rebuilt from the original data: the 'e' at 2048 becomes '#' and one more '#' is appended,
    // 4097 bytes in all. The last case removed the checkpoint's data, which must not have erased
    // the stored data.
    QByteArray resumeData = batch[4].resumeData.value();
    resumeData[2048] = '#';
    EXPECT_EQ(last.resumeData, resumeData + '#');
}

// Rows of a slice that failed were not committed: none of them becomes known,
// so the next batch still writes them.
TEST_F(KnownRowsTest, AFailedSliceLeavesNoRowKnown)
{
    constexpr int slice = TorrentTaskCheckpointWriter::rowsPerTransaction;
    constexpr int count = slice * 2;
    const int failing = slice + slice / 2; // rows before it in its slice are written first
    const QList<TorrentTaskCheckpoint> batch = storeTasks(count);
    EXPECT_EQ(write(batch).updatedInfoHashes.size(), count);

    // Made on the writer's own connection, the trigger leaves its data version
    // (and so what it knows) as it was.
    auto onWriter = [&](const QString& sql) {
        // ASSERT_TRUE returns from the lambda only, so the test goes on after a failed statement.
        QSqlQuery query(writer->database());
        ASSERT_TRUE(query.exec(sql)) << qPrintable(query.lastError().text());
    };
    onWriter(QStringLiteral("CREATE TRIGGER injected_failure BEFORE UPDATE ON TorrentTaskEntity WHEN NEW.infoHash = '")
        + infoHash(failing) + QStringLiteral("' BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
    // Confirms that creating the trigger forgot nothing. Otherwise the failing batch below would
    // start with no row known and prove less.
    EXPECT_EQ(write(batch).fetchCount, 0);

    // Every checkpoint now differs from its remembered one; row 17 goes from 117 to 1117.
    QList<TorrentTaskCheckpoint> changed = batch;
    for (TorrentTaskCheckpoint& checkpoint : changed)
        checkpoint.totalDownloaded += 1'000;
    const auto failed = write(changed);
    EXPECT_TRUE(failed.error.has_value());
    EXPECT_EQ(failed.updatedInfoHashes, hashes(0, slice));
    // With slices of 10, rows 10 to 14 were updated before row 15 failed, so they show the old
    // value only if the slice was rolled back.
    for (int n = slice; n < count; ++n)
        EXPECT_EQ(stored(infoHash(n)).totalDownloaded, batch[n].totalDownloaded) << n;

    onWriter(QStringLiteral("DROP TRIGGER injected_failure"));
    const auto retried = write(changed);
    EXPECT_FALSE(retried.error.has_value());
    // The first slice is known with its new values and is left out. Had rows of the failed slice
    // been remembered too early, they would be missing from this list and stay outdated.
    EXPECT_EQ(retried.updatedInfoHashes, hashes(slice, count));
    for (int n = 0; n < count; ++n)
        EXPECT_EQ(stored(infoHash(n)).totalDownloaded, changed[n].totalDownloaded) << n;
    EXPECT_EQ(write(changed).fetchCount, 0);
}

// The main thread keeps saving control states (and re-adds one task) while a
// batch of 1,000 checkpoints is written on the writer thread: both land, and
// only the re-added task's checkpoint is skipped.
TEST_F(CheckpointTest, ABatchOfAThousandWhileTheMainThreadSavesControlStates)
{
    constexpr int count = 1000;
    QList<TorrentTaskCheckpoint> checkpoints;
    for (int n = 0; n < count; ++n) {
        TorrentTaskRecord record = fullRecord(infoHash(n), 1'000'000 + n);
        // The rows start without resume data, so data found at the end must have come from the
        // checkpoint.
        record.resumeData.reset();
        ok(repository->upsert(record, TorrentTaskControlState { record.id }));
        TorrentTaskCheckpoint checkpoint = checkpointOf(record);
        checkpoint.resumeData = QByteArray(2048, char('a' + n % 26));
        checkpoint.totalDownloaded = n;
        checkpoints << checkpoint;
    }
    const QString readded = infoHash(500);

    // Each round covers every seventh task, starting at round % 7: round 0 takes 0, 7, 14 and so
    // on up to 994. Seven consecutive rounds reach all of them.
    auto saveRound = [&](int round) {
        QList<TorrentTaskControlState> controls;
        for (int n = round % 7; n < count; n += 7) {
            TorrentTaskControlState control { TorrentTaskID(infoHash(n)) };
            control.pauseReason = TorrentPauseReason::Manual;
            controls << control;
        }
        ok(repository->saveControlStates(controls));
    };

    // The batch is on the writer thread once the call returns; the main thread
    // goes on writing at once and then from the event loop while it waits.
    auto task = repository->saveCheckpoints(checkpoints);
    saveRound(0);
    // Either order ends the same way. If the writer got to this row first, the deletion removes
    // its work; if not, the added date is now 9'000'000 instead of 1'000'500 and the checkpoint is
    // skipped.
    ok(repository->deleteTask(readded));
    ok(repository->upsert(fullRecord(readded, 9'000'000), TorrentTaskControlState { TorrentTaskID(readded) }));
    int rounds = 1;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { saveRound(rounds++); });
    // An interval of 0 fires on each pass of the event loop that waitFor() runs, so control states
    // keep being saved while the batch is written.
    timer.start(0);
    const auto result = QCoro::waitFor(task);
    timer.stop();
    for (int round = rounds; round < rounds + 7; ++round)
        saveRound(round); // every task has had its control state by now
    ok(result);

    const auto all = value(repository->loadAll());
    ASSERT_EQ(all.size(), count);
    for (const TorrentTaskStoredTask& task : all) {
        EXPECT_EQ(task.control.pauseReason, TorrentPauseReason::Manual) << qPrintable(task.record.id.rawValue);
        const int n = task.record.id.rawValue.toInt(nullptr, 16);
        if (task.record.id.rawValue == readded) {
            // The re-added task keeps the data it was added with, not the 2048 bytes of the old
            // checkpoint.
            EXPECT_EQ(task.record.resumeData, fullRecord(readded).resumeData);
            continue;
        }
        EXPECT_EQ(task.record.totalDownloaded, n);
        EXPECT_EQ(task.record.resumeData, QByteArray(2048, char('a' + n % 26)));
    }
}

// A process killed with SIGKILL in the middle of its checkpoint loop leaves a
// sound database that still holds every task.
TEST(CheckpointCrash, AKilledWriterLosesNoTask)
{
    TestSandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("CoreData/VendrelStore.sqlite"));
    constexpr int taskCount = 200;
    {
        // The block closes this store before the child process opens the same file.
        PersistenceController persistence(path);
        CoreDataTorrentTaskRepository repository(persistence);
        for (int n = 0; n < taskCount; ++n)
            ASSERT_TRUE(repository
                            .upsert(fullRecord(infoHash(n), 1'000'000 + n),
                                TorrentTaskControlState { TorrentTaskID(infoHash(n)) })
                            .ok());
    }

    // A fixed seed gives the same delays in each run, though the point at which the child is hit
    // still depends on its speed.
    std::mt19937 random(20240611);
    for (int round = 0; round < 3; ++round) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VENDREL_TEST_DATA_ROOT"), sandbox.path(QStringLiteral("child")));
        child.setProcessEnvironment(environment);
        // Errors go straight to the test's own error output, which leaves standard output for the
        // "ready" line read below.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(VX_CHECKPOINT_CHILD), { path });
        ASSERT_TRUE(child.waitForStarted());
        // Also ends when the child stops, so an early exit fails at the next check instead of
        // after 30 seconds.
        ASSERT_TRUE(waitUntil(
            [&] { return child.canReadLine() || child.state() != QProcess::Running; }, std::chrono::seconds(30)));
        ASSERT_EQ(child.readLine().trimmed(), QByteArray("ready"));
        spinEventLoop(std::chrono::milliseconds(std::uniform_int_distribution<int>(20, 250)(random)));
        // A child that had already ended would make the kill prove nothing about an interrupted
        // write.
        ASSERT_EQ(child.state(), QProcess::Running);
        child.kill(); // SIGKILL
        ASSERT_TRUE(child.waitForFinished());
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

        {
            // Checked on a plain connection in its own scope, which is closed before the
            // repository opens the store again.
            RawConnection raw(path);
            EXPECT_EQ(raw.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        }
        PersistenceController persistence(path);
        CoreDataTorrentTaskRepository repository(persistence);
        const auto all = repository.loadAll();
        ASSERT_TRUE(all.ok());
        ASSERT_EQ(all->size(), taskCount);
        for (const TorrentTaskStoredTask& task : *all) {
            ASSERT_TRUE(task.record.resumeData.has_value());
            // Each row holds one whole checkpoint: its size matches its resume data.
            EXPECT_TRUE(task.record.resumeData->size() == fullRecord(task.record.id.rawValue).resumeData->size()
                || task.record.resumeData->size() == task.record.totalSize)
                << qPrintable(task.record.id.rawValue);
        }
    }
}

TEST(InMemoryStore, ServesTheRepositoryAndItsCheckpoints)
{
    // Without a path the data lives in memory only. The asynchronous save must still reach the
    // database the repository reads, or the count would stay at 5'000'000'000 instead of 3.
    PersistenceController persistence(std::nullopt, /*inMemory=*/true);
    CoreDataTorrentTaskRepository repository(persistence);
    const TorrentTaskRecord record = fullRecord(infoHash(1));
    ASSERT_TRUE(repository.upsert(record, TorrentTaskControlState { record.id }).ok());
    TorrentTaskCheckpoint checkpoint = checkpointOf(record);
    checkpoint.totalDownloaded = 3;
    ASSERT_TRUE(QCoro::waitFor(repository.saveCheckpoints({ checkpoint })).ok());
    EXPECT_EQ(repository.loadRecord(record.id.rawValue)->value().totalDownloaded, 3);
}
