/*
 * Drives PersistenceController over SQLite files in a temporary folder and over stores held in
 * memory, covering creation, reopening, refusal and the check made at startup. A test usually
 * prepares a store with test::writeStore and the map from stamp(), lets the controller's
 * constructor do its work, then reads the result back from the file, the controller's connection
 * and the captured log. The current database version is 4 throughout, so 3 plays an older store
 * and 5 a newer one. For refused stores the alert and the process exit are replaced by
 * FatalPathSeams, which turns the exit into an exception the test can catch.
 */
#include "Shared/Persistence/PersistenceController.h"
#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/Config/InfoBundle.h"
#include "Shared/Persistence/StoreSchema.h"

#include "StorageTestSupport.h"
#include "support/TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace vx;
using vx::test::TestSandbox;

namespace {

// The app version comes from the main bundle instead of a literal, so the expectations follow
// whatever version the tests are built with.
DatabaseAppVersion running()
{
    return DatabaseAppVersion::current(InfoBundle::main());
}

// Builds the three metadata entries that the compatibility check compares: the database version
// and the marketing version and build of the last writer. Passing a version other than 4, or a
// newer writer, yields a store that this build treats as older or refuses.
QVariantMap stamp(qint64 version, const DatabaseAppVersion& writer)
{
    // The version is wrapped as a 64-bit integer so that it is bound to SQLite as a number and not
    // as text.
    return { { DatabaseMetadataKey::version, QVariant::fromValue<qint64>(version) },
        { DatabaseMetadataKey::lastWriterMarketingVersion, writer.marketingVersion },
        { DatabaseMetadataKey::lastWriterBuild, writer.build } };
}

} // namespace

// Google Test builds a new fixture for each test, so no store carries over from one test to the
// next. The sandbox has to be declared before the path, whose initializer uses it.
class PersistenceControllerTest : public ::testing::Test {
protected:
    TestSandbox sandbox;
    QString path = sandbox.path(QStringLiteral("Support/CoreData/VendrelStore.sqlite"));
};

TEST_F(PersistenceControllerTest, FirstLaunchCreatesAPrivateStampedStore)
{
    // Capturing starts before the controller exists because the stamp is logged while the store is
    // being opened.
    test::LogCapture log;
    {
        // The inner scope ends the controller, and with it the connection, before the file is
        // examined from outside.
        PersistenceController controller(path);
        EXPECT_EQ(controller.storeLocation(), path);
        EXPECT_FALSE(controller.isInMemory());
        QSqlQuery query(controller.database());
        ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA journal_mode")) && query.next());
        EXPECT_EQ(query.value(0).toString(), QStringLiteral("wal"));
        ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA foreign_keys")) && query.next());
        EXPECT_EQ(query.value(0).toInt(), 1);
    }
    // Only the owner may enter the folder or read the file: 0700 for the folder, 0600 for the
    // database.
    EXPECT_EQ(test::permissionBits(QFileInfo(path).absolutePath()), 0700u);
    EXPECT_EQ(test::permissionBits(path), 0600u);

    const auto metadata = DatabaseCompatibility::readStoreMetadata(path);
    ASSERT_TRUE(metadata.ok());
    EXPECT_EQ(DatabaseCompatibility::storedDatabaseVersion(*metadata), 4);
    EXPECT_EQ(DatabaseCompatibility::storedAppVersion(*metadata), running());
    EXPECT_EQ(log.count(QStringLiteral("[Persistence][TorrentStore] Database metadata stamped version=4")), 1);
}

TEST_F(PersistenceControllerTest, ReopeningRewritesTheStampAndKeepsOtherKeys)
{
    // Last opened by an older build: allowed, and the stamp moves forward.
    test::writeStore(path, stamp(3, { QStringLiteral("0.1"), QStringLiteral("1") }));
    {
        // The raw connection lives in its own scope so that it is closed before the controller
        // opens the same file.
        test::RawConnection raw(path);
        // This key is not one that stamp() writes. It shows that stamping updates its own entries
        // and does not replace the whole table.
        raw.exec(QStringLiteral("INSERT INTO StoreMetadata (key, value) VALUES (?, ?)"),
            { DatabaseMetadataKey::legacyStoreReconciled, QStringLiteral("keptExistingTasks") });
        raw.exec(QStringLiteral("INSERT INTO TorrentTaskEntity (infoHash) VALUES ('aa')"));
    }
    // The first pass moves the stamp from version 3 to 4, and the second opens a store that is
    // already current. Both must end in the same state, with the extra key and the single task row
    // intact.
    for (int open = 0; open < 2; ++open) {
        PersistenceController controller(path);
        // The metadata is read by path while the controller is still open, so the stamp has to be
        // committed by the time the constructor returns.
        const auto metadata = DatabaseCompatibility::readStoreMetadata(path);
        ASSERT_TRUE(metadata.ok());
        EXPECT_EQ(DatabaseCompatibility::storedDatabaseVersion(*metadata), 4);
        EXPECT_EQ(DatabaseCompatibility::storedAppVersion(*metadata), running());
        EXPECT_EQ(metadata->value(DatabaseMetadataKey::legacyStoreReconciled).toString(),
            QStringLiteral("keptExistingTasks"));
        QSqlQuery query(controller.database());
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT count(*) FROM TorrentTaskEntity")) && query.next());
        EXPECT_EQ(query.value(0).toInt(), 1);
    }
}

TEST_F(PersistenceControllerTest, InMemoryStoreTouchesNoFileAndIsSharedByItsConnections)
{
    // Remembers the top level of the sandbox, which must be unchanged after the in-memory store
    // has been used.
    const QStringList before = QDir(sandbox.root()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    PersistenceController controller(std::nullopt, /*inMemory=*/true);
    EXPECT_TRUE(controller.isInMemory());
    QSqlQuery insert(controller.database());
    ASSERT_TRUE(insert.exec(QStringLiteral("INSERT INTO TorrentTaskEntity (infoHash) VALUES ('aa')")));
    // Ends the insert statement so that it holds nothing open when the second connection reads the
    // table.
    insert.finish();

    // Finding the row through a second connection proves that both reach one store, since a plain
    // in-memory SQLite database is private to its connection.
    auto other = controller.openConnection();
    ASSERT_TRUE(other.ok());
    QSqlQuery count((*other)->database());
    ASSERT_TRUE(count.exec(QStringLiteral("SELECT count(*) FROM TorrentTaskEntity")) && count.next());
    EXPECT_EQ(count.value(0).toInt(), 1);
    count.finish();

    EXPECT_EQ(QDir(sandbox.root()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), before);
    const auto metadata = StoreSchema::readMetadata(controller.database());
    ASSERT_TRUE(metadata.ok());
    EXPECT_TRUE(metadata->isEmpty()); // no stamp in memory

    // Created while the first controller is still alive. Its count of 0 shows that sharing stops
    // at the controller and does not span the process.
    PersistenceController second(std::nullopt, /*inMemory=*/true);
    QSqlQuery separate(second.database());
    ASSERT_TRUE(separate.exec(QStringLiteral("SELECT count(*) FROM TorrentTaskEntity")) && separate.next());
    EXPECT_EQ(separate.value(0).toInt(), 0);
}

// Each store this build must not or cannot open: the alert with its message,
// exit status 1, breadcrumbs around the alert, and the file left as it was.
TEST_F(PersistenceControllerTest, RefusedStoresEndTheProcessBehindTheAlert)
{
    const DatabaseAppVersion current = running();
    // Appending a zero makes the build number larger under the same marketing version, for example
    // 7 becomes 70, so only the build can cause the refusal.
    const DatabaseAppVersion newerBuild { current.marketingVersion, current.build + QStringLiteral("0") };
    struct Case {
        const char* name;
        // Puts the store to be refused at the fixture's path. It runs before the digest is taken,
        // so its own writes do not count as changes.
        std::function<void()> make;
        QString message;
        // Only a part of the expected log line, because some lines go on with error text that the
        // test does not pin down.
        QString logLine;
    };
    const Case cases[] = {
        { "newer database version", [&] { test::writeStore(path, stamp(5, current)); },
            QStringLiteral("The database was created by a newer version of this app. Database version 5 is newer than "
                           "supported version 4.\n\nInstall the latest version of the app to continue using this "
                           "database."),
            QStringLiteral("[Persistence][TorrentStore] Database compatibility check failed error=The database was "
                           "created by a newer version") },
        { "newer build of the same version", [&] { test::writeStore(path, stamp(4, newerBuild)); },
            PersistenceController::failureMessage(
                DatabaseCompatibilityError::appDowngradeDetected(newerBuild, current)),
            QStringLiteral("Database compatibility check failed error=The database was last opened by app version") },
        { "unreadable metadata",
            [&] {
                // This case writes the file itself without writeStore, so it also has to create
                // the folder.
                QDir().mkpath(QFileInfo(path).absolutePath());
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                // A SQLite database begins with a fixed header string, so 8192 letters cannot be
                // read as one.
                file.write(QByteArray(8192, 'z'));
            },
            QStringLiteral("The database metadata could not be read. Install the latest version of the app or contact "
                           "support before opening this database again."),
            QStringLiteral("[Persistence][TorrentStore] Failed to read database metadata error=") },
        { "damaged task table behind intact metadata",
            [&] {
                test::writeStore(path, stamp(4, current));
                qint64 rootPage = 0;
                qint64 pageSize = 0;
                {
                    test::RawConnection raw(path);
                    // The hash is the row number in hexadecimal, padded with zeros to 40 digits:
                    // row 255 gives 38 zeros and then ff. With names of 500 characters, 400 rows
                    // spread the table over many pages.
                    for (int n = 0; n < 400; ++n)
                        raw.exec(QStringLiteral("INSERT INTO TorrentTaskEntity (infoHash, name) VALUES (?, ?)"),
                            { QStringLiteral("%1").arg(n, 40, 16, QLatin1Char('0')), QString(500, u'n') });
                    // The catalog table records the page on which each table's tree starts.
                    // Damaging that page breaks this table and leaves the metadata table readable.
                    rootPage = raw.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"),
                                      { QStringLiteral("TorrentTaskEntity") })
                                   .toLongLong();
                    pageSize = raw.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
                } // the last connection copies the log into the file
                // Page 1 holds the file header and the catalog, and overwriting it would turn this
                // into the unreadable metadata case. The assertion also stops a lookup that found
                // no row, which converts to 0.
                ASSERT_GT(rootPage, 1);
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                // SQLite numbers pages from 1, so root page 5 with pages of 4096 bytes starts at
                // offset 16384.
                ASSERT_TRUE(file.seek((rootPage - 1) * pageSize));
                file.write(QByteArray(pageSize, 'z'));
                file.close();
                // The metadata still reads, as it did before the check existed.
                ASSERT_TRUE(DatabaseCompatibility::readStoreMetadata(path).ok());
            },
            QStringLiteral("The database could not be opened. Install the latest version of the app or contact support "
                           "before opening this database again."),
            QStringLiteral("[Persistence][TorrentStore] Failed to load Core Data stack error=check table failed") },
        { "passes the check but cannot be opened",
            [&] {
                test::writeStore(path, stamp(4, current));
                test::RawConnection raw(path);
                // The stamp still matches this build, so the refusal has to come from opening the
                // store and not from the compatibility check. SQLite keeps this header number for
                // the application and gives it no meaning of its own.
                raw.exec(QStringLiteral("PRAGMA user_version = 99"));
            },
            QStringLiteral("The database could not be opened. Install the latest version of the app or contact support "
                           "before opening this database again."),
            QStringLiteral("[Persistence][TorrentStore] Failed to load Core Data stack error=") },
    };
    for (const Case& c : cases) {
        // Clears the previous case's file. On the first pass there is nothing to remove and the
        // call simply returns false.
        QFile::remove(path);
        c.make();
        const QByteArray before = test::fileDigest(path);
        // New seams for each case start with an empty alert list, and they must be in place before
        // the controller is constructed.
        test::FatalPathSeams seams;
        test::BreadcrumbCapture breadcrumbs;
        test::LogCapture log;
        // Stays empty when the constructor returns normally, so a store that was wrongly accepted
        // fails the comparison with 1.
        std::optional<int> exitCode;
        try {
            // The replaced terminator throws out of the constructor, so the controller never comes
            // into being and its destructor does not run.
            PersistenceController controller(path);
        } catch (const test::FatalPathSeams::Terminated& terminated) {
            exitCode = terminated.exitCode;
        }
        EXPECT_EQ(exitCode, 1) << c.name;
        // An assertion and not an expectation, because the next lines index the first alert.
        ASSERT_EQ(seams.alerts.size(), 1) << c.name;
        EXPECT_EQ(seams.alerts[0].messageText, QStringLiteral("This version cannot open your database"));
        EXPECT_EQ(seams.alerts[0].informativeText, c.message) << c.name;
        EXPECT_EQ(seams.alerts[0].buttonTitle, QStringLiteral("Quit"));
        EXPECT_TRUE(log.contains(c.logLine)) << c.name;
        EXPECT_FALSE(log.contains(QStringLiteral("Database metadata stamped"))) << c.name;
        EXPECT_EQ(test::fileDigest(path), before) << c.name;
        ASSERT_EQ(breadcrumbs.crumbs.size(), 2) << c.name;
        EXPECT_EQ(breadcrumbs.crumbs[0].message, QStringLiteral("modal_presented"));
        EXPECT_EQ(breadcrumbs.crumbs[1].message, QStringLiteral("modal_dismissed"));
        for (const auto& crumb : breadcrumbs.crumbs) {
            EXPECT_EQ(crumb.category, QStringLiteral("ui.lifecycle"));
            EXPECT_EQ(crumb.data.value(QStringLiteral("reason")).toString(),
                QStringLiteral("database_store_failure_alert_modal"));
            EXPECT_EQ(crumb.level, CrashReportLevel::Info);
        }
    }
}

TEST_F(PersistenceControllerTest, StartupCheckOfTheDefaultStore)
{
    const QString defaultPath = PersistenceController::defaultStorePath(AppRuntimeEnvironment::shared());
    // Has to hold before anything is deleted, since the test removes and rewrites the store at the
    // default path.
    ASSERT_TRUE(AppRuntimeEnvironment::shared().isTesting);
    QFile::remove(defaultPath);
    // A missing store is an ordinary first launch, so the check reports no failure.
    EXPECT_FALSE(PersistenceController::startupCompatibilityFailureMessage().has_value());

    test::writeStore(defaultPath, stamp(5, running()));
    test::LogCapture log;
    // The arguments are the stored version and then the supported one: 5 was found, 4 is the
    // highest accepted.
    EXPECT_EQ(PersistenceController::startupCompatibilityFailureMessage(),
        PersistenceController::failureMessage(DatabaseCompatibilityError::unsupportedDatabaseVersion(5, 4)));
    EXPECT_TRUE(log.contains(QStringLiteral("Database compatibility check failed")));
    // The default path does not come from the fixture's sandbox, so the store and SQLite's two
    // side files are removed by hand.
    QFile::remove(defaultPath);
    QFile::remove(defaultPath + QStringLiteral("-wal"));
    QFile::remove(defaultPath + QStringLiteral("-shm"));
}
