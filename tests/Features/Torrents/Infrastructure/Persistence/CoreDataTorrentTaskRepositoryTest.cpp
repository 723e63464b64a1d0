/*
 * Tests the SQLite task repository against a real database file. The fixture supplies the path,
 * the persistence controller and the repository on top of it. Tests write through the repository
 * and read back through it, or go around it with SQL on the same connection to plant rows it would
 * not write itself and to see raw columns. Temporary triggers make chosen statements fail, to
 * check that a change is kept whole or not at all. Another test counts background reads while the
 * store is changed from several connections.
 */
#include "RepositoryTestSupport.h"

#include "Shared/Persistence/StoredSeconds.h"
#include "StorageTestSupport.h"
#include "support/OutOfRangeSeconds.h"

#include <QSqlQuery>
#include <QSqlRecord>

using namespace vx;
using namespace vx::test;

using RepositoryTest = RepositoryFixture;

namespace {

// Reads the stored guid directly, because loadRecord would create a missing one and hide the
// difference. NULL comes back as "<null>" so it can't be mistaken for an empty text. With
// duplicate rows the lowest rowid answers.
QString guidOf(PersistenceController& persistence, const QString& hash)
{
    QSqlQuery query(persistence.database());
    query.prepare(QStringLiteral("SELECT guid FROM TorrentTaskEntity WHERE infoHash = ? ORDER BY rowid"));
    query.addBindValue(hash);
    EXPECT_TRUE(query.exec() && query.next());
    return query.isNull(0) ? QStringLiteral("<null>") : query.value(0).toString();
}

// Plants a row without the repository's own rules, so the hash may be NULL, empty or a duplicate.
// The default guid is an invalid QVariant, which is bound as NULL. A failed ASSERT here leaves
// only this helper; the calling test runs on.
void insertRaw(
    PersistenceController& persistence, const QVariant& hash, const QVariant& added, const QVariant& guid = {})
{
    QSqlQuery query(persistence.database());
    ASSERT_TRUE(query.prepare(
        QStringLiteral("INSERT INTO TorrentTaskEntity (infoHash, addedDate, guid, name) VALUES (?, ?, ?, 'raw')")));
    query.addBindValue(hash);
    query.addBindValue(added);
    query.addBindValue(guid);
    ASSERT_TRUE(query.exec()) << qPrintable(query.lastError().text());
}

// Every row and column, in row order.
QList<QVariantList> tableRows(PersistenceController& persistence)
{
    // The rowid is part of each row, so two tables compare equal only if their rows were also
    // created in the same order, not just with the same content.
    QSqlQuery query(persistence.database());
    EXPECT_TRUE(query.exec(QStringLiteral("SELECT rowid, * FROM TorrentTaskEntity ORDER BY rowid")));
    QList<QVariantList> rows;
    while (query.next()) {
        QVariantList row;
        for (int column = 0; column < query.record().count(); ++column)
            row << query.value(column);
        rows << row;
    }
    return rows;
}

} // namespace

TEST_F(RepositoryTest, EveryFieldRoundTrips)
{
    // One stored pair of record and control state; the name is printed when a comparison fails.
    struct Case {
        const char* name;
        TorrentTaskRecord record;
        TorrentTaskControlState control;
    };
    std::vector<Case> cases;
    cases.push_back({ "every field", fullRecord(infoHash(1)), fullControl(infoHash(1)) });
    {
        TorrentTaskRecord sparse = fullRecord(infoHash(2));
        sparse.didReportDownloadCompletion.reset();
        // An empty string that is not null: Qt binds a null QString as SQL NULL, which would test
        // something else.
        sparse.name = QString::fromLatin1("");
        sparse.source = TorrentTaskSource::magnet(QStringLiteral("magnet:?xt=urn:btih:") + infoHash(2));
        sparse.completedDate.reset();
        sparse.seedingDate.reset();
        sparse.resumeData.reset();
        sparse.downloadTargetBookmarkData.reset();
        sparse.verificationStartedAt.reset();
        // Goes with the absent start time, as a session without a start reads back as false in
        // NarrowUpdates.
        sparse.verificationShouldPauseAfterCompletion = false;
        sparse.totalDownloaded = sparse.totalUploaded = sparse.totalSize = 0;
        cases.push_back({ "absent fields", sparse, TorrentTaskControlState { sparse.id } });
    }
    {
        TorrentTaskRecord remote = fullRecord(infoHash(3));
        remote.source = TorrentTaskSource::remoteURL(QStringLiteral("https://host.example/x.torrent"));
        remote.resumeData = QByteArray(""); // present but empty stays present
        cases.push_back({ "remote source", remote, fullControl(infoHash(3)) });
    }
    // Starts above the hashes 1 to 3 used so far. A repeated hash would make upsert replace an
    // earlier case, and the size check after loading would fail.
    int n = 10;
    // One task per pause reason, so a reason whose stored form does not map back to itself shows
    // up here.
    for (TorrentPauseReason reason : allTorrentPauseReasons()) {
        TorrentTaskControlState control = fullControl(infoHash(n));
        control.pauseReason = reason;
        control.finderLabels = { TorrentFinderLabel::Orange, TorrentFinderLabel::Purple, TorrentFinderLabel::Gray };
        cases.push_back({ "pause reason", fullRecord(infoHash(n)), control });
        ++n;
    }

    for (const Case& c : cases)
        ok(repository->upsert(c.record, c.control));

    // Through a fresh controller, so nothing can come from memory.
    repository.reset();
    // The repository built on the old controller is already gone at this point. The new controller
    // is opened before the assignment destroys the old one, so for a moment both have the file
    // open.
    persistence = std::make_unique<PersistenceController>(path);
    repository = std::make_unique<CoreDataTorrentTaskRepository>(*persistence);

    const auto all = value(repository->loadAll());
    ASSERT_EQ(all.size(), qsizetype(cases.size()));
    for (const Case& c : cases) {
        const auto record = value(repository->loadRecord(c.record.id.rawValue));
        ASSERT_TRUE(record.has_value()) << c.name;
        EXPECT_EQ(*record, c.record) << c.name;
        EXPECT_EQ(value(repository->loadControlState(c.record.id.rawValue)), c.control) << c.name;
        // Found by id, since loadAll sorts by added date and not in the order in which the cases
        // were written.
        const auto found = std::find_if(
            all.begin(), all.end(), [&](const TorrentTaskStoredTask& t) { return t.record.id == c.record.id; });
        ASSERT_NE(found, all.end());
        EXPECT_EQ(found->record, c.record) << c.name;
        EXPECT_EQ(found->control, c.control) << c.name;
    }

    // The load without blobs differs only in the absent resume data.
    auto expected = all;
    // This also covers the case whose resume data is present but empty: without blobs it reads as
    // absent too.
    for (TorrentTaskStoredTask& task : expected)
        task.record.resumeData.reset();
    EXPECT_EQ(value(repository->loadAllWithoutResumeData()), expected);
}

// Stored dates no task has (a damaged or foreign store) read as the edge of
// the range of stored dates; NaN cannot be stored (SQLite keeps NULL).
TEST_F(RepositoryTest, OutOfRangeStoredDatesAreClamped)
{
    const QString hash = infoHash(7);
    ok(repository->upsert(fullRecord(hash), fullControl(hash)));
    for (const auto& c : test::outOfRangeSeconds) {
        // A sign of 0 means that there is no edge to compare with, so the entry is left out.
        if (c.clampedSign == 0)
            continue;
        {
            // The block destroys the query before the repository reads the row through the same
            // connection.
            QSqlQuery query(persistence->database());
            ASSERT_TRUE(query.prepare(QStringLiteral(
                "UPDATE TorrentTaskEntity SET addedDate = ?, completedDate = ?, seedingDate = ? WHERE infoHash = ?")));
            // Placeholders are filled by position: the same seconds three times for the dates,
            // then the hash for the WHERE clause.
            for (int i = 0; i < 3; ++i)
                query.addBindValue(c.seconds);
            query.addBindValue(hash);
            ASSERT_TRUE(query.exec()) << qPrintable(query.lastError().text());
        }
        // The range is symmetric around the Unix epoch, so a sign of 1 or -1 times the limit gives
        // the upper or the lower edge.
        const QDateTime edge = QDateTime::fromMSecsSinceEpoch(c.clampedSign * StoredSeconds::limitUnixMSecs, Qt::UTC);
        const auto record = value(repository->loadRecord(hash));
        ASSERT_TRUE(record.has_value()) << c.text;
        EXPECT_EQ(record->addedDate, edge) << c.text;
        EXPECT_EQ(record->completedDate, edge) << c.text;
        EXPECT_EQ(record->seedingDate, edge) << c.text;
    }
}

// Reads of an unknown task give an empty optional, updates and deletes succeed without effect, and
// marking a completion answers false. The empty load at the end proves that none of the updates
// created a row, so only upsert may add a task.
TEST_F(RepositoryTest, MissingTasksAreNoError)
{
    const QString missing = infoHash(404);
    EXPECT_EQ(value(repository->loadRecord(missing)), std::nullopt);
    EXPECT_EQ(value(repository->loadControlState(missing)), std::nullopt);
    ok(repository->updateRecord(fullRecord(missing)));
    ok(repository->saveControlState(fullControl(missing)));
    ok(repository->saveControlStates({ fullControl(missing) }));
    ok(repository->saveControlStates({}));
    EXPECT_FALSE(value(repository->markDownloadCompletionReported(missing, QStringLiteral("G"))));
    ok(repository->updateDownloadLocation(missing, QStringLiteral("/x"), std::nullopt));
    ok(repository->updateVerificationSession(missing, at(1), true));
    ok(repository->updateProgress(fullRecord(missing)));
    ok(repository->updateResumeData(missing, QByteArray("x"), 1, 2, 3));
    ok(repository->deleteTask(missing));
    EXPECT_TRUE(value(repository->loadAll()).isEmpty());
}

TEST_F(RepositoryTest, DuplicateRowsOfOneTask)
{
    const QString hash = infoHash(7);
    // The later date is inserted first, so picking a duplicate by row order would return LATER and
    // fail the check below.
    insertRaw(*persistence, hash, 200.0, QStringLiteral("LATER"));
    insertRaw(*persistence, hash, 100.0, QStringLiteral("EARLIER"));
    insertRaw(*persistence, QString::fromLatin1(""), 50.0);
    insertRaw(*persistence, QVariant(), 40.0);
    insertRaw(*persistence, infoHash(8), QVariant()); // no added date sorts first

    const auto all = value(repository->loadAll());
    // Five rows give two tasks: the rows with an empty or a NULL hash are left out, and the two
    // rows of one hash count as a single task, shown by the row with the earliest date.
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].record.id.rawValue, infoHash(8));
    EXPECT_EQ(all[0].record.addedDate, StoredDate::distantPast());
    EXPECT_EQ(all[1].record.guid, QStringLiteral("EARLIER"));

    TorrentTaskControlState control { TorrentTaskID(hash) };
    control.pauseReason = TorrentPauseReason::StopAll;
    ok(repository->saveControlStates({ control }));
    QSqlQuery query(persistence->database());
    ASSERT_TRUE(
        query.exec(QStringLiteral("SELECT count(*) FROM TorrentTaskEntity WHERE pauseReasonRawValue = 'stopAll'"))
        && query.next());
    // The control state went into both duplicate rows, so it no longer matters which of them a
    // later load picks.
    EXPECT_EQ(query.value(0).toInt(), 2);
    // Ends the open SELECT before deleteTask writes on the same connection.
    query.finish();

    ok(repository->deleteTask(hash));
    EXPECT_EQ(value(repository->loadRecord(hash)), std::nullopt);
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT count(*) FROM TorrentTaskEntity")) && query.next());
    // deleteTask removed both duplicates, which leaves three of the five rows: the empty hash, the
    // NULL hash and infoHash(8).
    EXPECT_EQ(query.value(0).toInt(), 3);
}

TEST_F(RepositoryTest, GuidsAreCreatedOnceAndKept)
{
    const QString hash = infoHash(9);
    insertRaw(*persistence, hash, 10.0);

    const auto all = value(repository->loadAll());
    ASSERT_EQ(all.size(), 1);
    EXPECT_TRUE(all[0].record.guid.isEmpty());
    EXPECT_EQ(guidOf(*persistence, hash), QStringLiteral("<null>")); // the full load writes nothing

    // Loading a single record does write: it makes up the missing guid and stores it before
    // returning. The checks that follow show that the stored, the returned and the reloaded guid
    // are one and the same.
    const auto first = value(repository->loadRecord(hash));
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(first->guid.isEmpty());
    EXPECT_EQ(guidOf(*persistence, hash), first->guid);
    EXPECT_EQ(value(repository->loadRecord(hash))->guid, first->guid);

    // A record written with an empty guid gets a new one.
    TorrentTaskRecord record = fullRecord(infoHash(10));
    record.guid.clear();
    ok(repository->upsert(record, TorrentTaskControlState { record.id }));
    EXPECT_FALSE(value(repository->loadRecord(record.id.rawValue))->guid.isEmpty());
}

TEST_F(RepositoryTest, CompletionIsReportedOncePerIncarnation)
{
    TorrentTaskRecord record = fullRecord(infoHash(11));
    record.didReportDownloadCompletion.reset();
    ok(repository->upsert(record, TorrentTaskControlState { record.id }));

    // A guid that does not match answers false and leaves the flag unset, which is why the next
    // call can still answer true. The third call finds the flag set and answers false, so one
    // caller at most is told to report.
    EXPECT_FALSE(value(repository->markDownloadCompletionReported(record.id.rawValue, QStringLiteral("other"))));
    EXPECT_TRUE(value(repository->markDownloadCompletionReported(record.id.rawValue, record.guid)));
    EXPECT_FALSE(value(repository->markDownloadCompletionReported(record.id.rawValue, record.guid)));
    EXPECT_EQ(value(repository->loadRecord(record.id.rawValue))->didReportDownloadCompletion, true);

    // An upsert whose record has no flag clears a stored true.
    ok(repository->upsert(record, TorrentTaskControlState { record.id }));
    EXPECT_EQ(value(repository->loadRecord(record.id.rawValue))->didReportDownloadCompletion, std::nullopt);

    // The stored guid is NULL, and an empty guid must not count as a match for it.
    insertRaw(*persistence, infoHash(12), 1.0);
    EXPECT_FALSE(value(repository->markDownloadCompletionReported(infoHash(12), QString::fromLatin1(""))));
}

TEST_F(RepositoryTest, NarrowUpdates)
{
    const QString hash = infoHash(13);
    TorrentTaskRecord record = fullRecord(hash);
    // This is the placeholder name that updateProgress may replace. With another name here, the
    // "Real Name" check below would fail.
    record.name = QStringLiteral("Loading...");
    ok(repository->upsert(record, fullControl(hash)));

    // An absent bookmark means clear it, not leave it alone.
    ok(repository->updateDownloadLocation(hash, QStringLiteral("/mnt/disk"), std::nullopt));
    auto stored = *value(repository->loadRecord(hash));
    EXPECT_EQ(stored.savePath, QStringLiteral("/mnt/disk"));
    EXPECT_EQ(stored.downloadTargetBookmarkData, std::nullopt);

    // The pause flag is passed as true but reads back as false, because it only holds together
    // with a start time. The same call with a start keeps it.
    ok(repository->updateVerificationSession(hash, std::nullopt, true));
    stored = *value(repository->loadRecord(hash));
    EXPECT_EQ(stored.verificationStartedAt, std::nullopt);
    EXPECT_FALSE(stored.verificationShouldPauseAfterCompletion);
    ok(repository->updateVerificationSession(hash, at(5'000), true));
    stored = *value(repository->loadRecord(hash));
    EXPECT_EQ(stored.verificationStartedAt, at(5'000));
    EXPECT_TRUE(stored.verificationShouldPauseAfterCompletion);

    // Total size 0: dates and the placeholder name change, byte counts stay.
    TorrentTaskRecord progress = record;
    progress.name = QStringLiteral("Real Name");
    // An absent date is written as well: the completed date set by fullRecord is gone afterwards.
    progress.completedDate.reset();
    progress.seedingDate = at(9'000);
    progress.totalDownloaded = 1;
    progress.totalUploaded = 1;
    progress.totalSize = 0;
    ok(repository->updateProgress(progress));
    stored = *value(repository->loadRecord(hash));
    EXPECT_EQ(stored.name, QStringLiteral("Real Name"));
    EXPECT_EQ(stored.completedDate, std::nullopt);
    EXPECT_EQ(stored.seedingDate, at(9'000));
    EXPECT_EQ(stored.totalDownloaded, record.totalDownloaded);
    EXPECT_EQ(stored.totalUploaded, record.totalUploaded);

    // A smaller uploaded count never lowers the stored one; a known name stays.
    progress.name = QStringLiteral("Other Name");
    progress.totalSize = 10;
    progress.totalDownloaded = 4;
    progress.totalUploaded = 3;
    ok(repository->updateProgress(progress));
    stored = *value(repository->loadRecord(hash));
    EXPECT_EQ(stored.name, QStringLiteral("Real Name"));
    // The downloaded count follows the new value, here 4, while the uploaded count keeps its
    // larger stored value over the 3 passed in.
    EXPECT_EQ(stored.totalDownloaded, 4);
    EXPECT_EQ(stored.totalUploaded, record.totalUploaded);
    EXPECT_EQ(stored.totalSize, 10);

    ok(repository->updateResumeData(hash, QByteArray(), 6, 1, 11)); // empty data: only the counts
    stored = *value(repository->loadRecord(hash));
    EXPECT_EQ(stored.resumeData, record.resumeData);
    EXPECT_EQ(stored.totalDownloaded, 6);
    EXPECT_EQ(stored.totalUploaded, record.totalUploaded);
    // Five above the stored uploaded count, so this time the new value wins, and the data is not
    // empty, so it replaces the old.
    ok(repository->updateResumeData(hash, QByteArray("new resume"), 7, record.totalUploaded + 5, 12));
    stored = *value(repository->loadRecord(hash));
    EXPECT_EQ(stored.resumeData, QByteArray("new resume"));
    EXPECT_EQ(stored.totalUploaded, record.totalUploaded + 5);

    // The control state survives record updates, the record survives control updates.
    TorrentTaskRecord replaced = fullRecord(hash);
    ok(repository->updateRecord(replaced));
    EXPECT_EQ(*value(repository->loadRecord(hash)), replaced);
    EXPECT_EQ(value(repository->loadControlState(hash)), fullControl(hash));
    // A control state with nothing set but its id, so the save has to clear what fullControl
    // stored.
    TorrentTaskControlState control { TorrentTaskID(hash) };
    ok(repository->saveControlState(control));
    EXPECT_EQ(value(repository->loadControlState(hash)), control);
    EXPECT_EQ(*value(repository->loadRecord(hash)), replaced);
}

// A batch of download locations leaves the store exactly as the same
// changes made one by one do.
TEST_F(RepositoryTest, DownloadLocationsInOneBatchAreStoredAsOneByOne)
{
    // Fills both stores by the same steps in the same order, as the final comparison includes
    // rowids. The raw rows bring fixed guids, because one made up along the way would differ
    // between the stores.
    const auto fill = [](PersistenceController& persistence, CoreDataTorrentTaskRepository& repository) {
        for (int n = 40; n < 44; ++n)
            ok(repository.upsert(fullRecord(infoHash(n), 1'700'000'000'000 + n), fullControl(infoHash(n))));
        insertRaw(persistence, infoHash(44), 200.0, QStringLiteral("LATER"));
        insertRaw(persistence, infoHash(44), 100.0, QStringLiteral("EARLIER"));
    };
    const QList<TorrentTaskDownloadLocation> locations {
        { infoHash(40), QStringLiteral("/mnt/new"), QByteArray("bookmark 40") }, // path and bookmark change
        { infoHash(41), fullRecord(infoHash(41)).savePath, std::nullopt }, // the bookmark is cleared
        { infoHash(42), fullRecord(infoHash(42)).savePath,
            fullRecord(infoHash(42)).downloadTargetBookmarkData }, // nothing changes
        { infoHash(99), QStringLiteral("/nowhere"), QByteArray("x") }, // no such task
        { infoHash(44), QStringLiteral("/dup"), QByteArray("bookmark 44") }, // one of its two rows
    };

    // The second sandbox holds the reference store in a file of its own, so the single updates
    // can't touch the store that receives the batch.
    TestSandbox otherSandbox;
    PersistenceController onePersistence(otherSandbox.path(QStringLiteral("CoreData/VendrelStore.sqlite")));
    CoreDataTorrentTaskRepository oneByOne(onePersistence);
    fill(onePersistence, oneByOne);
    for (const TorrentTaskDownloadLocation& location : locations)
        ok(oneByOne.updateDownloadLocation(location.infoHash, location.savePath, location.bookmarkData));

    fill(*persistence, *repository);
    const QList<QVariantList> before = tableRows(*persistence);
    ok(repository->updateDownloadLocations(locations));
    const QList<QVariantList> after = tableRows(*persistence);
    // Without this check, two stores that both ignored the changes would pass as equal.
    EXPECT_NE(after, before);
    EXPECT_EQ(after, tableRows(onePersistence));
    ok(repository->updateDownloadLocations({}));
    EXPECT_EQ(tableRows(*persistence), after);
}

TEST_F(RepositoryTest, SaveControlStateNormalisesARowReadWithDefaults)
{
    // Starts from a row with no added date, guid or name. Loading such a row fills in defaults,
    // and saving only its control state writes those defaults into the columns too.
    const QString hash = infoHash(14);
    insertRaw(*persistence, hash, QVariant());
    {
        QSqlQuery query(persistence->database());
        // No WHERE clause is needed, as the table holds a single row. The totals are set although
        // insertRaw stored no resume data.
        ASSERT_TRUE(
            query.exec(QStringLiteral("UPDATE TorrentTaskEntity SET name = NULL, resumeDataTotalDownloaded = 1, "
                                      "resumeDataTotalSize = 2")));
    }
    ok(repository->saveControlState(TorrentTaskControlState { TorrentTaskID(hash) }));
    QSqlQuery query(persistence->database());
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT name, savePath, addedDate, guid, resumeDataTotalDownloaded, "
                                          "finderLabelsRawValue FROM TorrentTaskEntity"))
        && query.next());
    EXPECT_EQ(query.value(0).toString(), QStringLiteral("Loading..."));
    EXPECT_FALSE(query.isNull(1));
    EXPECT_EQ(query.value(2).toDouble(), StoredDate::distantPastValue);
    EXPECT_FALSE(query.value(3).toString().isEmpty());
    // The downloaded total of 1 planted above is NULL again after the save.
    EXPECT_TRUE(query.isNull(4));
    EXPECT_FALSE(query.isNull(5));
}

// A failure part-way through a change (here a trigger that raises on one row)
// leaves every row as it was, and the next call works again.
TEST_F(RepositoryTest, AFailureInsideAChangeRollsTheWholeChangeBack)
{
    // Hashes 20 to 24 land at indexes 0 to 4, so the failing hash 23 is controls[3], with rows
    // before and after it in the batch.
    QList<TorrentTaskControlState> controls;
    for (int n = 20; n < 25; ++n) {
        ok(repository->upsert(fullRecord(infoHash(n), 1'700'000'000'000 + n), fullControl(infoHash(n))));
        TorrentTaskControlState control { TorrentTaskID(infoHash(n)) };
        control.pauseReason = TorrentPauseReason::Manual;
        controls << control;
    }
    const auto before = value(repository->loadAll());
    const QString failing = infoHash(23);

    QSqlQuery trigger(persistence->database());
    // The trigger is temporary and so exists only on this connection, the one the repository uses
    // here. The hash is joined into the text because SQLite allows no bound parameters inside a
    // trigger. RAISE(ABORT) undoes just the failing statement and keeps the transaction open, so
    // taking back rows written by earlier statements needs a rollback of the whole transaction.
    ASSERT_TRUE(trigger.exec(QStringLiteral("CREATE TEMP TRIGGER injected_failure BEFORE UPDATE ON TorrentTaskEntity "
                                            "WHEN NEW.infoHash = '")
        + failing + QStringLiteral("' BEGIN SELECT RAISE(ABORT, 'injected failure'); END")));
    const auto batch = repository->saveControlStates(controls);
    ASSERT_FALSE(batch.ok());
    EXPECT_TRUE(batch.error().message.contains(QStringLiteral("injected failure")))
        << qPrintable(batch.error().message);
    EXPECT_FALSE(repository->saveControlState(controls[3]).ok());
    EXPECT_FALSE(repository
                     ->updateDownloadLocations({ { infoHash(20), QStringLiteral("/a"), QByteArray("a") },
                         { failing, QStringLiteral("/b"), QByteArray("b") } })
                     .ok());
    // Hash 23 exists, so this upsert is an update and meets the same trigger.
    EXPECT_FALSE(repository->upsert(fullRecord(failing, 1), TorrentTaskControlState { TorrentTaskID(failing) }).ok());
    EXPECT_EQ(value(repository->loadAll()), before);

    // The first trigger does not fire for inserts, so a new hash needs this second one to test the
    // insert side of upsert.
    ASSERT_TRUE(trigger.exec(QStringLiteral("CREATE TEMP TRIGGER injected_insert_failure BEFORE INSERT ON "
                                            "TorrentTaskEntity BEGIN SELECT RAISE(ABORT, 'injected failure'); END")));
    EXPECT_FALSE(repository->upsert(fullRecord(infoHash(99)), fullControl(infoHash(99))).ok());
    EXPECT_EQ(value(repository->loadAll()), before);

    ASSERT_TRUE(trigger.exec(QStringLiteral("DROP TRIGGER injected_failure")));
    // Succeeds only if the failed calls left no transaction open. The insert trigger is still
    // there, but these tasks all exist and are only updated.
    ok(repository->saveControlStates(controls));
    for (const auto& control : controls)
        EXPECT_EQ(value(repository->loadControlState(control.id.rawValue)), control);
}

TEST_F(RepositoryTest, AFailedGuidSaveReturnsNoRecord)
{
    const QString hash = infoHash(30);
    insertRaw(*persistence, hash, 1.0);
    QSqlQuery trigger(persistence->database());
    // With no WHEN clause it stops every update, including the one that stores the new guid.
    ASSERT_TRUE(trigger.exec(QStringLiteral("CREATE TEMP TRIGGER injected_failure BEFORE UPDATE ON TorrentTaskEntity "
                                            "BEGIN SELECT RAISE(ABORT, 'injected failure'); END")));
    // The caller gets an error rather than a record, since its guid would not be in the store and
    // the next load would make up another.
    EXPECT_FALSE(repository->loadRecord(hash).ok());
    EXPECT_EQ(guidOf(*persistence, hash), QStringLiteral("<null>"));
}

// The status refresh's read in the background hands out its last result while
// nothing changed the store since, and reads again after any connection
// committed a change; what it hands out always equals a read of the store.
TEST_F(RepositoryTest, TheBackgroundReadIsRepeatedOnlyOnceTheStoreChanged)
{
    // Added dates one millisecond apart fix the order of the list, which the indexes at the end of
    // the test rely on.
    for (int n = 0; n < 4; ++n)
        ok(repository->upsert(fullRecord(infoHash(n), 1'000'000 + n), fullControl(infoHash(n))));
    // Runs one background read to its end. The coroutine is a lambda whose captures live in the
    // lambda object; that object is a temporary lasting until the end of the full expression, so
    // it outlives the wait.
    const auto read = [&] {
        std::optional<StoreResult<QList<TorrentTaskStoredTask>>> loaded;
        QCoro::waitFor(
            [&]() -> QCoro::Task<> { loaded.emplace(co_await repository->loadAllWithoutResumeDataInBackground()); }());
        return value(std::move(*loaded));
    };
    EXPECT_EQ(read(), value(repository->loadAllWithoutResumeData()));
    // The first read has nothing to hand out again and must count. The comparison read on the main
    // connection does not raise this counter.
    EXPECT_EQ(repository->backgroundReadsWithoutResumeData(), 1u);

    TorrentTaskCheckpoint checkpoint;
    {
        // Built with the date that task 1 already has, 1'000'000 + 1, and its other values, so a
        // batch changes only the resume data and the downloaded count.
        const TorrentTaskRecord record = fullRecord(infoHash(1), 1'000'001);
        checkpoint.id = record.id;
        checkpoint.name = record.name;
        checkpoint.completedDate = record.completedDate;
        checkpoint.seedingDate = record.seedingDate;
        checkpoint.totalUploaded = record.totalUploaded;
        checkpoint.totalSize = record.totalSize;
        checkpoint.resumeData = QByteArray(4096, 'r');
        checkpoint.addedDate = record.addedDate;
    }
    // Changes the one shared checkpoint, so two calls with the same number send identical batches,
    // and the second has nothing new to store.
    const auto saveCheckpoint = [&](qint64 downloaded) {
        checkpoint.totalDownloaded = downloaded;
        ok(QCoro::waitFor(repository->saveCheckpoints({ checkpoint })));
    };
    RawConnection other(path); // as another process, or a thread of this one, would write

    // A step to run between two background reads, and whether the second of them must go to the
    // store.
    struct Case {
        const char* name;
        std::function<void()> between;
        bool readsAgain;
    };
    // The order matters, as each step works on what the earlier ones left. "The same checkpoint
    // batch again" changes nothing only because the row already holds 11.
    const Case cases[] = {
        { "nothing", [] {}, false },
        { "a read on the main connection", [&] { (void)value(repository->loadAll()); }, false },
        // The writer copies and empties the log after a batch, once its
        // caller has the result: the second batch waits for that.
        { "a checkpoint batch that changes a row",
            [&] {
                saveCheckpoint(11);
                saveCheckpoint(11);
            },
            true },
        { "the same checkpoint batch again", [&] { saveCheckpoint(11); }, false },
        { "another connection updates a row",
            [&] {
                other.exec(QStringLiteral("UPDATE TorrentTaskEntity SET name = 'Renamed' WHERE infoHash = ?"),
                    { infoHash(2) });
            },
            true },
        { "another connection deletes a row",
            [&] { other.exec(QStringLiteral("DELETE FROM TorrentTaskEntity WHERE infoHash = ?"), { infoHash(3) }); },
            true },
        { "a checkpoint batch after another connection's change",
            [&] {
                // The downloaded count goes from 11 to 5 and back to 11, so the row ends as it
                // began. A fresh read is still expected, because what counts is that changes were
                // committed, not whether the content differs.
                other.exec(QStringLiteral("UPDATE TorrentTaskEntity SET totalDownloaded = 5 WHERE infoHash = ?"),
                    { infoHash(1) });
                saveCheckpoint(11); // puts its value back
                saveCheckpoint(11);
            },
            true },
        { "the main connection saves a control state",
            [&] { ok(repository->saveControlState(TorrentTaskControlState { TorrentTaskID(infoHash(0)) })); }, true },
        { "the main connection adds a task",
            [&] { ok(repository->upsert(fullRecord(infoHash(4), 1'000'004), fullControl(infoHash(4)))); }, true },
        { "nothing, once more", [] {}, false },
    };
    for (const Case& c : cases) {
        // The counter is compared as a difference, so the steps don't depend on how many reads
        // came before them.
        const quint64 before = repository->backgroundReadsWithoutResumeData();
        c.between();
        // Checked for the repeated results too: a list handed out again must still equal what the
        // store holds.
        EXPECT_EQ(read(), value(repository->loadAllWithoutResumeData())) << c.name;
        EXPECT_EQ(repository->backgroundReadsWithoutResumeData() - before, c.readsAgain ? 1u : 0u) << c.name;
    }
    const auto last = value(repository->loadAllWithoutResumeData());
    // Of the tasks 0 to 3, number 3 was deleted and number 4 added, which leaves 0, 1, 2 and 4 in
    // order of their added dates.
    ASSERT_EQ(last.size(), 4);
    EXPECT_EQ(last[1].record.totalDownloaded, 11);
    EXPECT_EQ(last[2].record.name, QStringLiteral("Renamed"));
    EXPECT_EQ(last[0].control, TorrentTaskControlState { TorrentTaskID(infoHash(0)) });
}
