/*
 * Checks the one-time move of tasks from a legacy store into the current one. Each test puts a
 * legacy file, a current file, both or neither into a sandbox, runs the reconciliation and looks
 * at the outcome, the task rows and the marker in the current store's metadata. The marker is what
 * ends the process: once it is there, a further run reports AlreadyReconciled. Outcomes that leave
 * no marker are tried again at the next start. The last test goes through PersistenceController,
 * which turns the outcome into a log line.
 */
#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/Config/InfoBundle.h"
#include "Shared/Persistence/DatabaseCompatibility.h"
#include "Shared/Persistence/PersistenceController.h"

#include "StorageTestSupport.h"
#include "support/TestSandbox.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace vx;
using vx::test::TestSandbox;

namespace {

// Newer than the default writer 1.0 (1) of stamp, so stores stamped with the defaults pass the
// writer check.
const DatabaseAppVersion running { QStringLiteral("1.9"), QStringLiteral("99") };

QVariantMap stamp(
    qint64 version, const QString& marketing = QStringLiteral("1.0"), const QString& build = QStringLiteral("1"))
{
    return { { DatabaseMetadataKey::version, QVariant::fromValue<qint64>(version) },
        { DatabaseMetadataKey::lastWriterMarketingVersion, marketing },
        { DatabaseMetadataKey::lastWriterBuild, build } };
}

// Names just two columns, so the others must accept their defaults in the schema that writeStore
// creates.
void insertTask(test::RawConnection& raw, const QString& infoHash)
{
    raw.exec(QStringLiteral("INSERT INTO TorrentTaskEntity (infoHash, name) VALUES (?, ?)"),
        { infoHash, QString(QStringLiteral("task ") + infoHash) });
}

// Uses a connection of its own for the count, which ends with the function and so does not hold
// the store open for later steps.
qint64 taskCount(const QString& path)
{
    test::RawConnection raw(path);
    return raw.scalar(QStringLiteral("SELECT count(*) FROM TorrentTaskEntity")).toLongLong();
}

// Tells an absent marker (nullopt) from one with an empty value. EXPECT_TRUE does not stop the
// function, so a failed read has to be caught again before metadata is dereferenced.
std::optional<QString> marker(const QString& path)
{
    const auto metadata = DatabaseCompatibility::readStoreMetadata(path);
    EXPECT_TRUE(metadata.ok());
    if (!metadata || !metadata->contains(DatabaseMetadataKey::legacyStoreReconciled))
        return std::nullopt;
    return metadata->value(DatabaseMetadataKey::legacyStoreReconciled).toString();
}

} // namespace

class LegacyReconciliation : public ::testing::Test {
protected:
    // A function that returns a value cannot use ASSERT, so an error is recorded as a failure and
    // NoLegacy is returned merely to have a value. The test has failed by then, even if it
    // expected NoLegacy.
    LegacyStoreReconciliationOutcome reconcile()
    {
        auto outcome = DatabaseCompatibility::reconcileLegacyStore(legacy, current, running);
        EXPECT_TRUE(outcome.ok()) << (outcome ? "" : qPrintable(outcome.error().localizedDescription()));
        return outcome ? *outcome : LegacyStoreReconciliationOutcome::NoLegacy;
    }

    TestSandbox sandbox;
    QString legacy = sandbox.path(QStringLiteral("Legacy/VendrelStore.sqlite"));
    QString current = sandbox.path(QStringLiteral("Data/CoreData/VendrelStore.sqlite"));
};

TEST_F(LegacyReconciliation, CopiesRowsStillInTheLogAndLeavesTheLegacyFileAlone)
{
    test::writeStore(legacy, stamp(4));
    test::RawConnection writer(legacy); // keeps the legacy store open, as a crashed older version would leave it
    // Without automatic checkpoints the rows inserted below stay in the -wal file. The truncating
    // checkpoint that follows empties the log first, so its later size comes from those rows and
    // not from creating the store.
    writer.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
    writer.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    insertTask(writer, QStringLiteral("aa"));
    insertTask(writer, QStringLiteral("bb"));
    // Proves the setup: with an empty log, copying the main file alone would be enough and the
    // test would show nothing. The writer must also stay open until the end, because SQLite
    // normally moves the log into the main file when the last connection closes.
    ASSERT_GT(QFileInfo(legacy + QStringLiteral("-wal")).size(), 0);
    const QByteArray legacyBytes = test::fileDigest(legacy);

    EXPECT_EQ(reconcile(), LegacyStoreReconciliationOutcome::Migrated);

    EXPECT_EQ(test::fileDigest(legacy), legacyBytes);
    EXPECT_EQ(taskCount(current), 2);
    EXPECT_EQ(marker(current), QStringLiteral("migrated"));
    EXPECT_EQ(test::permissionBits(QFileInfo(current).absolutePath()), 0700u);
    // The copy is built under this name beside the store, and a finished migration must not leave
    // it behind.
    EXPECT_FALSE(QFile::exists(current + QStringLiteral(".migrating")));
}

TEST_F(LegacyReconciliation, ReplacesAnEmptyCurrentStore)
{
    test::writeStore(legacy, stamp(4));
    {
        test::RawConnection raw(legacy);
        insertTask(raw, QStringLiteral("aa"));
    }
    // The current store is valid and compatible but has no tasks. An existing file alone therefore
    // does not stop the migration; rows in it do.
    test::writeStore(current, stamp(4));

    EXPECT_EQ(reconcile(), LegacyStoreReconciliationOutcome::Migrated);
    EXPECT_EQ(taskCount(current), 1);
    EXPECT_EQ(marker(current), QStringLiteral("migrated"));
    // The next start finds the marker.
    EXPECT_EQ(reconcile(), LegacyStoreReconciliationOutcome::AlreadyReconciled);
}

TEST_F(LegacyReconciliation, KeepsACurrentStoreWithTasksWithoutReadingTheLegacyOne)
{
    sandbox.writeFile(QStringLiteral("Legacy/VendrelStore.sqlite"), QByteArray(4096, 'x')); // would fail any read
    test::writeStore(current, stamp(4));
    {
        test::RawConnection raw(current);
        insertTask(raw, QStringLiteral("cc"));
    }

    // The tasks already there win, and the decision is recorded. That is why the second call below
    // ends at the marker without looking at the legacy file.
    EXPECT_EQ(reconcile(), LegacyStoreReconciliationOutcome::KeptExistingTasks);
    EXPECT_EQ(marker(current), QStringLiteral("keptExistingTasks"));
    EXPECT_EQ(taskCount(current), 1);
    EXPECT_EQ(reconcile(), LegacyStoreReconciliationOutcome::AlreadyReconciled);
}

TEST_F(LegacyReconciliation, AnIncompatibleLegacyStoreIsLeftForTheNextStart)
{
    // The first store is refused for its database version, 5 against 4. The second has the right
    // version, but its writer 1.9 (100) is newer than the running 1.9 (99).
    for (const QVariantMap& metadata : { stamp(5), stamp(4, QStringLiteral("1.9"), QStringLiteral("100")) }) {
        test::writeStore(legacy, metadata);
        // The second pass must give the same answer as the first. A marker or an empty current
        // store left by the first would change it and cut the legacy tasks off from a later,
        // compatible app.
        for (int start = 0; start < 2; ++start) {
            EXPECT_EQ(reconcile(), LegacyStoreReconciliationOutcome::LegacyStoreIncompatible);
            EXPECT_FALSE(QFile::exists(current));
        }
    }
}

// The presence of the key decides, not its text. The legacy store here would otherwise be fit for
// migration, since the current one has no tasks.
TEST_F(LegacyReconciliation, TheMarkerEndsTheReconciliationWhateverItsValue)
{
    test::writeStore(legacy, stamp(4));
    QVariantMap metadata = stamp(4);
    metadata.insert(DatabaseMetadataKey::legacyStoreReconciled, QStringLiteral("anything"));
    test::writeStore(current, metadata);
    const QByteArray before = test::fileDigest(current);
    EXPECT_EQ(reconcile(), LegacyStoreReconciliationOutcome::AlreadyReconciled);
    EXPECT_EQ(test::fileDigest(current), before);
}

TEST_F(LegacyReconciliation, NoLegacyStore)
{
    // Neither file exists at this point.
    EXPECT_EQ(reconcile(), LegacyStoreReconciliationOutcome::NoLegacy);
    test::writeStore(current, stamp(4));
    // The path is spelled differently but reduces to the current store: Data/./x/../CoreData is
    // Data/CoreData. A legacy path that names the current store counts as no legacy store, so the
    // file is never migrated onto itself.
    const auto sameFile = DatabaseCompatibility::reconcileLegacyStore(
        sandbox.path(QStringLiteral("Data/./x/../CoreData/VendrelStore.sqlite")), current, running);
    ASSERT_TRUE(sameFile.ok());
    EXPECT_EQ(*sameFile, LegacyStoreReconciliationOutcome::NoLegacy);
}

// The current file cannot be checked for tasks, so it must not be treated as empty and replaced.
// The function is called directly because the reconcile helper records any error as a test
// failure.
TEST_F(LegacyReconciliation, AnUnreadableCurrentStoreFails)
{
    test::writeStore(legacy, stamp(4));
    sandbox.writeFile(QStringLiteral("Data/CoreData/VendrelStore.sqlite"), QByteArray(4096, 'x'));
    const auto outcome = DatabaseCompatibility::reconcileLegacyStore(legacy, current, running);
    EXPECT_FALSE(outcome.ok());
}

TEST_F(LegacyReconciliation, StartUpLogsTheOutcomeOrNothingWithoutALegacyFolder)
{
    AppRuntimeEnvironment environment;
    // The legacy folder keeps its default here, and the migration must then return without logging
    // even a result.
    environment.coreDataDirectoryPath = sandbox.path(QStringLiteral("Data/CoreData"));
    {
        test::LogCapture log;
        PersistenceController::migrateLegacyStoreIfNeeded(&environment);
        EXPECT_EQ(log.count(QStringLiteral("Legacy store migration")), 0);
    }

    // Both folders are now the same, so the migration does run but finds no separate legacy store,
    // which gives the noLegacy result.
    environment.legacyCoreDataDirectoryPath = environment.coreDataDirectoryPath;
    {
        test::LogCapture log;
        PersistenceController::migrateLegacyStoreIfNeeded(&environment);
        EXPECT_TRUE(log.contains(
            QStringLiteral("[Persistence][TorrentStore] Legacy store migration finished result=noLegacy")));
    }

    environment.legacyCoreDataDirectoryPath = sandbox.path(QStringLiteral("Legacy"));
    test::writeStore(legacy, stamp(4));
    // A readable legacy store beside a broken current one makes the reconciliation fail. At
    // start-up this shows as a log line, as the call returns nothing to the caller here.
    sandbox.writeFile(QStringLiteral("Data/CoreData/VendrelStore.sqlite"), QByteArray(4096, 'x'));
    {
        test::LogCapture log;
        PersistenceController::migrateLegacyStoreIfNeeded(&environment);
        EXPECT_TRUE(log.contains(QStringLiteral("[Persistence][TorrentStore] Legacy store migration failed error=")));
    }
}
