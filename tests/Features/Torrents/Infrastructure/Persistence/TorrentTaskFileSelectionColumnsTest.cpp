/*
 * Checks how a task's file priorities and file renames are stored and brought back. The repository
 * tests write through the fixture's repository and load again; others call the column decoders or
 * the record's JSON directly. The thread through them is the difference between an absent list and
 * an empty one: on update an absent list leaves the stored one as it is, while an empty list
 * replaces it. One test takes the database back to schema version 1 and reopens it to see the two
 * columns added.
 */
#include "RepositoryTestSupport.h"
#include "StorageTestSupport.h"

#include "Features/Torrents/Infrastructure/Persistence/TorrentTaskEntity.h"

#include <gtest/gtest.h>

using namespace vx;
using namespace vx::test;

namespace {

using FileSelectionColumnsTest = RepositoryFixture;

// Builds on fullRecord, which leaves both lists absent. The renames contain quotes, a slash,
// parentheses and an empty entry in the middle, so a round trip has to escape text properly and
// keep the positions of the entries.
TorrentTaskRecord recordWithSelection(const QString& hash)
{
    TorrentTaskRecord record = fullRecord(hash);
    record.filePriorities = QList<qint64> { 4, 0, 4 };
    record.fileRenames
        = QStringList { QStringLiteral("Show (2)/a.mkv"), QString(), QStringLiteral("Show (2)/\"q\".srt") };
    return record;
}

} // namespace

TEST_F(FileSelectionColumnsTest, SelectionAndRenamesRoundTripAndSurviveWritersThatDoNotKnowThem)
{
    const QString hash = infoHash(1);
    const TorrentTaskRecord stored = recordWithSelection(hash);
    ok(repository->upsert(stored, fullControl(hash)));

    const auto all = value(repository->loadAll());
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].record.filePriorities, stored.filePriorities);
    EXPECT_EQ(all[0].record.fileRenames, stored.fileRenames);

    // A record built without the lists (as older writers do) keeps them.
    TorrentTaskRecord unaware = fullRecord(hash);
    // The new name shows that the update really took place, so the lists checked below survived a
    // write and not a skipped one.
    unaware.name = QStringLiteral("Renamed");
    ok(repository->updateRecord(unaware));
    ok(repository->saveControlState(fullControl(hash)));
    auto record = value(repository->loadRecord(hash));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->name, QStringLiteral("Renamed"));
    EXPECT_EQ(record->filePriorities, stored.filePriorities);
    EXPECT_EQ(record->fileRenames, stored.fileRenames);

    // A new selection replaces the old one; empty lists stay empty, not absent.
    TorrentTaskRecord edited = *record;
    // The priorities are now present but empty. The renames still hold what was loaded, so this
    // update writes them back unchanged.
    edited.filePriorities = QList<qint64> {};
    ok(repository->updateRecord(edited));
    record = value(repository->loadRecord(hash));
    ASSERT_TRUE(record);
    // An absent optional does not equal an empty list, so this check fails if the empty list was
    // stored or read as absent.
    EXPECT_EQ(record->filePriorities, QList<qint64> {});
    EXPECT_EQ(record->fileRenames, stored.fileRenames);

    // A task stored without them reads them as absent.
    ok(repository->upsert(fullRecord(infoHash(2)), fullControl(infoHash(2))));
    record = value(repository->loadRecord(infoHash(2)));
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->filePriorities);
    EXPECT_FALSE(record->fileRenames);
}

TEST_F(FileSelectionColumnsTest, UnreadableColumnTextReadsAsAbsent)
{
    // A decoder gives up on the whole text and returns no partial list. "[1,"x"]" is valid JSON,
    // yet it fails as priorities because of the "x" and as renames because of the 1.
    for (const QString& text :
        { QStringLiteral("not json"), QStringLiteral("{\"a\":1}"), QStringLiteral("[1,\"x\"]") }) {
        EXPECT_FALSE(TorrentTaskEntityMapping::decodeFilePriorities(text)) << qPrintable(text);
        EXPECT_FALSE(TorrentTaskEntityMapping::decodeFileRenames(text)) << qPrintable(text);
    }
    EXPECT_EQ(TorrentTaskEntityMapping::decodeFilePriorities(QStringLiteral("[0,4,7]")), (QList<qint64> { 0, 4, 7 }));
    EXPECT_EQ(TorrentTaskEntityMapping::decodeFileRenames(QStringLiteral("[\"\",\"a/b (2)\"]")),
        (QStringList { QString(), QStringLiteral("a/b (2)") }));
}

TEST_F(FileSelectionColumnsTest, AStoreOfTheFirstSchemaGainsTheColumnsAndKeepsItsRows)
{
    const QString hash = infoHash(3);
    ok(repository->upsert(fullRecord(hash), fullControl(hash)));
    // The repository works on the persistence controller, so it goes first. Both are released
    // before another connection alters the table underneath them.
    repository.reset();
    persistence.reset();
    {
        // Back to the first schema, as a store written by an older build is.
        RawConnection raw(path);
        raw.exec(QStringLiteral("ALTER TABLE TorrentTaskEntity DROP COLUMN filePrioritiesRawValue"));
        raw.exec(QStringLiteral("ALTER TABLE TorrentTaskEntity DROP COLUMN fileRenamesRawValue"));
        // The version number has to go back together with the columns. With the version left at 2,
        // the next open would see a current schema and have no reason to add them.
        raw.exec(QStringLiteral("PRAGMA user_version = 1"));
    }
    // Opening the store again runs the upgrade. The row written before must still load, with its
    // new columns reading as absent.
    persistence = std::make_unique<PersistenceController>(path);
    repository = std::make_unique<CoreDataTorrentTaskRepository>(*persistence);

    auto record = value(repository->loadRecord(hash));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->name, fullRecord(hash).name);
    EXPECT_FALSE(record->filePriorities);

    TorrentTaskRecord withSelection = recordWithSelection(hash);
    // Takes over the guid of the loaded row, so the update brings in the lists without giving the
    // task another identity.
    withSelection.guid = record->guid;
    ok(repository->updateRecord(withSelection));
    record = value(repository->loadRecord(hash));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->fileRenames, withSelection.fileRenames);
    {
        RawConnection raw(path);
        // The upgrade also has to record the new version, here 1 to 2, or it would run again on
        // the next open and try to add columns that exist.
        EXPECT_EQ(raw.scalar(QStringLiteral("PRAGMA user_version")).toInt(), 2);
    }
}

TEST(TorrentTaskRecordFileSelectionJson, ListsRoundTripAndStayOutWhenAbsent)
{
    const TorrentTaskRecord withLists = recordWithSelection(infoHash(4));
    EXPECT_EQ(TorrentTaskRecord::fromJson(withLists.toJson()), withLists);
    EXPECT_EQ(TorrentTaskRecord::fromJsonValue(withLists.toJsonValue()), withLists);

    // Absent lists are left out of the JSON altogether, so the text of a record without them does
    // not mention the keys.
    const TorrentTaskRecord without = fullRecord(infoHash(4));
    EXPECT_FALSE(without.toJson().contains("filePriorities"));
    EXPECT_FALSE(without.toJson().contains("fileRenames"));
    EXPECT_EQ(TorrentTaskRecord::fromJson(without.toJson()), without);

    QByteArray wrong = withLists.toJson();
    // The search text must match the compact output byte for byte. If the JSON layout changed,
    // nothing would be replaced, the record would parse and the check below would fail. A priority
    // given as text rejects the whole record, whereas an unreadable column merely reads as absent.
    wrong.replace("\"filePriorities\":[4,0,4]", "\"filePriorities\":[\"4\"]");
    EXPECT_FALSE(TorrentTaskRecord::fromJson(wrong));
}
