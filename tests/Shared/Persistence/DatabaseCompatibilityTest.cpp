/*
 * Checks how a store's metadata decides whether the running app may open it, and how that metadata
 * is written back. The first tests work on values in memory: version strings are ordered, the
 * database version is read from loosely typed values, and validate combines both into a refusal or
 * nullopt. The StoreFileValidation tests then repeat the decision on real SQLite files in a
 * sandbox, where a file that cannot be read gives a StoreError instead of a compatibility error.
 * The last two stamp a store through an open connection and read it again after that connection is
 * closed.
 */
#include "Shared/Persistence/DatabaseCompatibility.h"
#include "Shared/Config/InfoBundle.h"
#include "Shared/Persistence/PersistenceController.h"
#include "Shared/Persistence/StoreConnection.h"

#include "StorageTestSupport.h"
#include "support/TestSandbox.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace vx;
using vx::test::TestSandbox;

namespace {

// Fixes the variant's type to a 64-bit integer, so that rows meant as integers are not mixed up
// with the text, real and byte array rows.
QVariant integer(qint64 value)
{
    return QVariant::fromValue<qint64>(value);
}

// Leaves out both last-writer keys, so validation has just the database version to judge.
QVariantMap versionMetadata(const QVariant& version)
{
    return { { DatabaseMetadataKey::version, version } };
}

// The default version 4 is the supported one and passes the version check, so the result then
// depends on the writer's marketing version and build alone.
QVariantMap writerMetadata(const QString& marketing, const QString& build, qint64 version = 4)
{
    return { { DatabaseMetadataKey::version, integer(version) },
        { DatabaseMetadataKey::lastWriterMarketingVersion, marketing },
        { DatabaseMetadataKey::lastWriterBuild, build } };
}

// The values are picked so that text order would mislead: "1.10" sorts before "1.9" and "100"
// before "99", yet both must count as newer than the running app.
const DatabaseAppVersion running { QStringLiteral("1.9"), QStringLiteral("99") };

} // namespace

TEST(VersionComparison, OrdersReleaseNumbers)
{
    struct Case {
        const char* lhs;
        const char* rhs;
        int expected; // sign
    };
    // Runs of digits compare by value, so 1.10 is above 1.9 and 01 equals 1, while letters ignore
    // case. If one string merely continues the other, the longer is newer: 1.4.0 is above 1.4. The
    // 24-digit pair exceeds 64 bits and differs in its last digit alone, so converting the runs to
    // qint64 or double could not order it.
    const Case cases[] = {
        { "1.10", "1.9", 1 },
        { "1.9", "1.10", -1 },
        { "100", "99", 1 },
        { "1.4.0", "1.4", 1 },
        { "1.4", "1.4.0", -1 },
        { "1.4.0B", "1.4.0b", 0 },
        { "1.4", "1.4", 0 },
        { "01", "1", 0 },
        { "2.0a", "2.0b", -1 },
        { "", "0", -1 },
        { "123456789012345678901234", "123456789012345678901235", -1 },
        { "1.0-beta2", "1.0-beta10", -1 },
    };
    for (const Case& c : cases) {
        const int order = compareVersionStrings(QString::fromLatin1(c.lhs), QString::fromLatin1(c.rhs));
        // Reduces the result to -1, 0 or 1, because just the sign of the comparison counts. A
        // result of 7, for example, becomes 1 - 0 = 1.
        EXPECT_EQ((order > 0) - (order < 0), c.expected) << c.lhs << " vs " << c.rhs;
    }
}

TEST(DatabaseAppVersion, ReadsTheBundleStringsOrZero)
{
    const InfoBundle bundle(QVariantMap { { QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.3.1") },
        { QStringLiteral("CFBundleVersion"), QStringLiteral("417") } });
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(
        DatabaseAppVersion::current(bundle), (DatabaseAppVersion { QStringLiteral("2.3.1"), QStringLiteral("417") }));

    // Covers both ways to reach "0": the marketing version is present but is a number, and the
    // build key is absent.
    const InfoBundle odd(QVariantMap { { QStringLiteral("CFBundleShortVersionString"), 3 } });
    EXPECT_EQ(DatabaseAppVersion::current(odd), (DatabaseAppVersion { QStringLiteral("0"), QStringLiteral("0") }));
}

TEST(DatabaseCompatibility, ReadsTheStoredDatabaseVersion)
{
    struct Case {
        const char* name;
        QVariant value;
        std::optional<qint64> expected;
    };
    // Text must be an optional sign followed by digits and nothing else, so " 4" and "4a" give
    // nullopt. Reals drop their fraction towards zero: -2.7 gives -2, where rounding down would
    // give -3. Bytes are refused even when they spell a digit that would pass as text.
    const Case cases[] = {
        { "integer", integer(4), 4 },
        { "decimal text", QStringLiteral("4"), 4 },
        { "text with a letter", QStringLiteral("4a"), std::nullopt },
        { "real is truncated", 4.9, 4 },
        { "negative real", -2.7, -2 },
        { "plus sign", QStringLiteral("+5"), 5 },
        { "minus sign", QStringLiteral("-3"), -3 },
        { "blank around digits", QStringLiteral(" 4"), std::nullopt },
        { "sign alone", QStringLiteral("+"), std::nullopt },
        { "empty text", QStringLiteral(""), std::nullopt },
        { "beyond 64 bits", QStringLiteral("99999999999999999999"), std::nullopt },
        { "bytes", QByteArray("4"), std::nullopt },
        { "absent", QVariant(), std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DatabaseCompatibility::storedDatabaseVersion(versionMetadata(c.value)), c.expected) << c.name;
}

TEST(DatabaseCompatibility, ValidatesVersionsAndLastWriter)
{
    using Error = DatabaseCompatibilityError;
    const DatabaseAppVersion stored110 { QStringLiteral("1.10"), QStringLiteral("5") };
    struct Case {
        const char* name;
        QVariantMap metadata;
        DatabaseAppVersion current;
        // An empty optional means the store may be opened.
        std::optional<Error> expected;
    };
    // The database version is judged before the writer: with version 7 the refusal names 7 and 4,
    // although the writer 1.0 is older than the app. The build matters just when the marketing
    // versions are equal, so 1.9 (500) passes for a running 1.10 (1), but 1.9 (100) is refused by
    // 1.9 (99). An empty marketing version switches the writer check off, which is why build 999
    // passes.
    const Case cases[] = {
        { "no keys", {}, running, std::nullopt },
        { "older version", versionMetadata(integer(3)), running, std::nullopt },
        { "equal version", versionMetadata(integer(4)), running, std::nullopt },
        { "newer version", versionMetadata(integer(5)), running, Error::unsupportedDatabaseVersion(5, 4) },
        { "text 4", versionMetadata(QStringLiteral("4")), running, std::nullopt },
        { "unparsable text counts as 0", versionMetadata(QStringLiteral("9x")), running, std::nullopt },
        { "real 4.9 counts as 4", versionMetadata(4.9), running, std::nullopt },
        { "text +5", versionMetadata(QStringLiteral("+5")), running, Error::unsupportedDatabaseVersion(5, 4) },
        { "newer marketing version", writerMetadata(QStringLiteral("1.10"), QStringLiteral("5")), running,
            Error::appDowngradeDetected(stored110, running) },
        { "older marketing version", writerMetadata(QStringLiteral("1.9"), QStringLiteral("500")),
            DatabaseAppVersion { QStringLiteral("1.10"), QStringLiteral("1") }, std::nullopt },
        { "same marketing, newer build", writerMetadata(QStringLiteral("1.9"), QStringLiteral("100")), running,
            Error::appDowngradeDetected({ QStringLiteral("1.9"), QStringLiteral("100") }, running) },
        { "same marketing, same build", writerMetadata(QStringLiteral("1.9"), QStringLiteral("99")), running,
            std::nullopt },
        { "same marketing, older build", writerMetadata(QStringLiteral("1.9"), QStringLiteral("98")), running,
            std::nullopt },
        { "stored 1.4.0, running 1.4", writerMetadata(QStringLiteral("1.4.0"), QStringLiteral("1")),
            DatabaseAppVersion { QStringLiteral("1.4"), QStringLiteral("1") },
            Error::appDowngradeDetected(
                { QStringLiteral("1.4.0"), QStringLiteral("1") }, { QStringLiteral("1.4"), QStringLiteral("1") }) },
        { "empty stored marketing version skips the check",
            writerMetadata(QString::fromLatin1(""), QStringLiteral("999")), running, std::nullopt },
        { "version refused before the writer", writerMetadata(QStringLiteral("1.0"), QStringLiteral("1"), 7), running,
            Error::unsupportedDatabaseVersion(7, 4) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DatabaseCompatibility::validate(c.metadata, currentDatabaseVersion, c.current), c.expected) << c.name;
}

TEST(DatabaseCompatibility, ErrorTextsAndFailureMessage)
{
    const auto unsupported = DatabaseCompatibilityError::unsupportedDatabaseVersion(5, 4);
    EXPECT_EQ(unsupported.errorDescription(),
        QStringLiteral("The database was created by a newer version of this app. Database version 5 is newer than "
                       "supported version 4."));
    // The message shown to the user is the description, an empty line and the recovery suggestion.
    // The exact texts are compared, so a change of wording has to be made here too.
    EXPECT_EQ(PersistenceController::failureMessage(unsupported),
        unsupported.errorDescription()
            + QStringLiteral("\n\nInstall the latest version of the app to continue using this database."));

    const auto downgrade = DatabaseCompatibilityError::appDowngradeDetected(
        { QStringLiteral("2.0"), QStringLiteral("300") }, { QStringLiteral("1.9"), QStringLiteral("99") });
    EXPECT_EQ(downgrade.errorDescription(),
        QStringLiteral("The database was last opened by app version 2.0 (300), which is newer than the current "
                       "app version 1.9 (99)."));
    EXPECT_EQ(downgrade.recoverySuggestion(),
        QStringLiteral("Install the latest version of the app to continue using this database."));
}

// GoogleTest builds a new fixture for every test, so each starts with its own sandbox. sandbox
// must stay declared before path, because members are initialised in that order and path is
// computed from it.
class StoreFileValidation : public ::testing::Test {
protected:
    TestSandbox sandbox;
    QString path = sandbox.path(QStringLiteral("CoreData/VendrelStore.sqlite"));
};

// Nothing has been written at path, and the absence of a store counts as no objection.
TEST_F(StoreFileValidation, MissingFilePasses)
{
    EXPECT_FALSE(DatabaseCompatibility::validateStore(path, currentDatabaseVersion, running).has_value());
}

TEST_F(StoreFileValidation, ReadsTheRealFileWithoutChangingIt)
{
    test::writeStore(path, writerMetadata(QStringLiteral("1.0"), QStringLiteral("1"), 5));
    const QByteArray before = test::fileDigest(path);
    const auto failure = DatabaseCompatibility::validateStore(path, currentDatabaseVersion, running);
    ASSERT_TRUE(failure.has_value());
    // std::get throws if the variant holds the other error type, so this line also fails when the
    // refusal comes from a read error.
    EXPECT_EQ(
        std::get<DatabaseCompatibilityError>(*failure), DatabaseCompatibilityError::unsupportedDatabaseVersion(5, 4));
    EXPECT_EQ(test::fileDigest(path), before);

    // The same path now carries the version as text "4" and no writer keys, which must pass from a
    // real file as it does from memory.
    test::writeStore(path, versionMetadata(QStringLiteral("4")));
    EXPECT_FALSE(DatabaseCompatibility::validateStore(path, currentDatabaseVersion, running).has_value());
}

// Both files exist but yield no usable metadata. They must be refused with a StoreError, neither
// passed as a new store nor reported as too new.
TEST_F(StoreFileValidation, UnreadableMetadataIsAStoreError)
{
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        { "not a database",
            [&] { sandbox.writeFile(QStringLiteral("CoreData/VendrelStore.sqlite"), QByteArray(8192, 'x')); } },
        { "foreign database",
            [&] {
                // The previous case left 8192 bytes of 'x' here. They have to go first, since
                // SQLite would refuse the CREATE TABLE on a file that is not a database.
                QFile::remove(path);
                test::RawConnection raw(path);
                raw.exec(QStringLiteral("CREATE TABLE other (a)"));
            } },
    };
    for (const Case& c : cases) {
        c.make();
        const auto failure = DatabaseCompatibility::validateStore(path, currentDatabaseVersion, running);
        ASSERT_TRUE(failure.has_value()) << c.name;
        EXPECT_TRUE(std::holds_alternative<StoreError>(*failure)) << c.name;
    }
}

TEST_F(StoreFileValidation, EmptyFileIsANewStore)
{
    // SQLite treats a file of zero bytes as a valid empty database, so this case differs from the
    // two unreadable ones and passes like a missing file.
    sandbox.writeFile(QStringLiteral("CoreData/VendrelStore.sqlite"), QByteArray());
    EXPECT_FALSE(DatabaseCompatibility::validateStore(path, currentDatabaseVersion, running).has_value());
}

TEST_F(StoreFileValidation, StampKeepsOtherKeysAndWritesIntegers)
{
    // Starts from an older version and an unrelated key, so the checks below can tell an update of
    // single keys from a rewrite of the whole table.
    test::writeStore(path,
        { { DatabaseMetadataKey::legacyStoreReconciled, QStringLiteral("migrated") },
            { DatabaseMetadataKey::version, integer(2) } });
    {
        // The block ends the connection's life before the file is opened again for the checks.
        auto connection = StoreConnection::open(path, StoreConnection::Mode::ReadWrite);
        ASSERT_TRUE(connection.ok());
        DatabaseCompatibility::stampCurrentVersion(
            (*connection)->database(), path, 4, { QStringLiteral("3.1"), QStringLiteral("77") });
    }
    test::RawConnection raw(path);
    // Asks SQLite for the storage class because reading the value back would not show the
    // difference: storedDatabaseVersion gives 4 for the text "4" as well as for the integer.
    EXPECT_EQ(raw.scalar(QStringLiteral("SELECT typeof(value) FROM StoreMetadata WHERE key = ?"),
                     { DatabaseMetadataKey::version })
                  .toString(),
        QStringLiteral("integer"));
    const auto metadata = DatabaseCompatibility::readStoreMetadata(path);
    ASSERT_TRUE(metadata.ok());
    EXPECT_EQ(DatabaseCompatibility::storedDatabaseVersion(*metadata), 4);
    EXPECT_EQ(DatabaseCompatibility::storedAppVersion(*metadata),
        (DatabaseAppVersion { QStringLiteral("3.1"), QStringLiteral("77") }));
    EXPECT_EQ(metadata->value(DatabaseMetadataKey::legacyStoreReconciled).toString(), QStringLiteral("migrated"));
}

// The stamp gets an open database and a path, and the two must belong together. Here the
// connection is on one store and the path names the other, so neither file may change.
TEST_F(StoreFileValidation, StampOnAnotherStoreIsSkipped)
{
    const QString other = sandbox.path(QStringLiteral("Other/VendrelStore.sqlite"));
    test::writeStore(path, versionMetadata(integer(1)));
    test::writeStore(other, versionMetadata(integer(1)));
    test::LogCapture log;
    {
        auto connection = StoreConnection::open(other, StoreConnection::Mode::ReadWrite);
        ASSERT_TRUE(connection.ok());
        DatabaseCompatibility::stampCurrentVersion((*connection)->database(), path, 4, running);
    }
    EXPECT_TRUE(log.contains(QStringLiteral(
        "[Persistence][TorrentStore] Database metadata stamp skipped because the persistent store was not found")));
    // Both stores must still have version 1 and no writer. Checking one of them would miss a stamp
    // that went to the other.
    for (const QString& store : { path, other }) {
        const auto metadata = DatabaseCompatibility::readStoreMetadata(store);
        ASSERT_TRUE(metadata.ok());
        EXPECT_EQ(DatabaseCompatibility::storedDatabaseVersion(*metadata), 1);
        EXPECT_FALSE(DatabaseCompatibility::storedAppVersion(*metadata).has_value());
    }
}
