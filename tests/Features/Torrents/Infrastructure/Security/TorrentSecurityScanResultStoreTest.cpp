/*
 * Exercises the store that remembers the risk level and scan time of each torrent and mirrors them
 * as one JSON value in the user settings. The fixture supplies a settings file in a sandbox and a
 * clock that the tests move by hand. Tests either go through the store and look at the stored
 * value, or write a value first and open a store on it. Together they fix the rules for
 * normalizing hashes, the limit of 500 entries, decoding, pruning and change signals.
 */
#include "Features/Torrents/Infrastructure/Security/TorrentSecurityScanResultStore.h"

#include "SecurityTestSupport.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/Persistence/StoredSeconds.h"
#include "support/OutOfRangeSeconds.h"
#include "support/TestSandbox.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace vx {
namespace {

    // Registered during static initialization, so the data root is already redirected when the
    // first test opens a store.
    [[maybe_unused]] ::testing::Environment* const environment
        = ::testing::AddGlobalTestEnvironment(new test::SecurityTestEnvironment);

    using L = TorrentSecurityRiskLevel;

    // Only the fixed start of the log line; the error text that follows it differs from case to
    // case.
    const QString kDecodeFailure
        = QStringLiteral("[Persistence][TorrentStore] Failed to decode security scan results error=");

    // Pads the number in hex to 40 digits, so 500 becomes 37 zeros followed by 1f4. The digits are
    // lower case, which is already the store's normalized form.
    QString hashNumber(int n)
    {
        return QStringLiteral("%1").arg(n, 40, 16, QLatin1Char('0'));
    }

    // 2001-01-01 00:00:00 UTC plus `seconds`: the zero of the stored form.
    QDateTime referenceDate(double seconds)
    {
        // Fractions are kept down to the millisecond: 700'000'000.25 becomes 700'000'000'250 ms
        // after the reference date.
        return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).addMSecs(qint64(seconds * 1000));
    }

    class TorrentSecurityScanResultStoreTest : public ::testing::Test {
    protected:
        // Each call opens the same file through a new object, which lets a test reload what
        // another one has written.
        std::shared_ptr<UserDefaults> openDefaults() const
        {
            return std::make_shared<UserDefaults>(sandbox.path(QStringLiteral("Preferences/scan.ini")));
        }

        // Without an argument the store works on the fixture's settings. The clock reads the
        // fixture's now on every call, so changing now also affects a store that is already open,
        // and the store must not outlive the fixture.
        std::unique_ptr<TorrentSecurityScanResultStore> makeStore(std::shared_ptr<UserDefaults> defaults = nullptr)
        {
            return std::make_unique<TorrentSecurityScanResultStore>(
                defaults ? defaults : this->defaults, [this] { return now; });
        }

        // Reads the settings directly instead of asking the store, and checks that the value is
        // kept as bytes, the only type the store decodes.
        QJsonObject storedObject() const
        {
            const QVariant value = defaults->value(TorrentSecurityScanResultStore::storageKey);
            EXPECT_EQ(value.typeId(), QMetaType::QByteArray);
            return QJsonDocument::fromJson(value.toByteArray()).object();
        }

        // Writes past the store. A store that is already open keeps the entries it holds in
        // memory, so this serves to prepare a value for the next store or to detect a write.
        void writeStored(const QVariant& value)
        {
            defaults->setValue(TorrentSecurityScanResultStore::storageKey, value);
        }

        // Members are initialized in the order of declaration, and openDefaults() needs the
        // sandbox path, so the sandbox must stay above the settings.
        test::TestSandbox sandbox;
        std::shared_ptr<UserDefaults> defaults = openDefaults();
        // A quarter is exact both in binary and in milliseconds, so the stored number can be
        // compared for equality.
        QDateTime now = referenceDate(700'000'000.25);
    };

    TEST_F(TorrentSecurityScanResultStoreTest, recordsSurviveReopeningTheSettingsFile)
    {
        {
            // The inner block ends the first store's life before the settings are opened again, so
            // the second store can know only what was written.
            auto store = makeStore();
            store->record(L::HighRisk, hashNumber(1));
            now = now.addSecs(5);
            store->record(L::ScanFailed, hashNumber(2));
            defaults->sync();
        }
        defaults.reset();
        auto reopened = openDefaults();

        const QVariant raw = reopened->value(TorrentSecurityScanResultStore::storageKey);
        ASSERT_EQ(raw.typeId(), QMetaType::QByteArray);
        EXPECT_FALSE(raw.toByteArray().contains('\n')) << "compact text";
        const QJsonObject stored = QJsonDocument::fromJson(raw.toByteArray()).object();
        EXPECT_EQ(stored.value(hashNumber(1)).toObject(),
            (QJsonObject { { QStringLiteral("level"), QStringLiteral("highRisk") },
                { QStringLiteral("scannedAt"), 700'000'000.25 } }));
        EXPECT_EQ(stored.value(hashNumber(2)).toObject().value(QStringLiteral("level")).toString(), "scanFailed");

        auto store = makeStore(reopened);
        EXPECT_EQ(store->count(), 2);
        EXPECT_EQ(store->levelForInfoHash(hashNumber(1)), L::HighRisk);
        EXPECT_EQ(store->levelForInfoHash(hashNumber(2)), L::ScanFailed);
        // The second record came five seconds later, which shows that each entry keeps its own
        // time across the reload.
        EXPECT_EQ(store->scannedAtForInfoHash(hashNumber(2)), referenceDate(700'000'005.25));
        EXPECT_EQ(store->levelsByInfoHash(),
            (QHash<QString, L> { { hashNumber(1), L::HighRisk }, { hashNumber(2), L::ScanFailed } }));
    }

    TEST_F(TorrentSecurityScanResultStoreTest, hashesAreNormalizedAndBlankOnesIgnored)
    {
        auto store = makeStore();
        int notifications = 0;
        // A lambda connected without a context object runs directly inside the emitting call, so
        // the counter is up to date as soon as record() returns.
        QObject::connect(
            store.get(), &TorrentSecurityScanResultStore::levelsByInfoHashChanged, [&] { ++notifications; });

        store->record(L::Safe, QStringLiteral("  ABCDEF0123456789ABCDEF0123456789ABCDEF01\n"));
        EXPECT_EQ(store->levelsByInfoHash().keys(),
            QList<QString> { QStringLiteral("abcdef0123456789abcdef0123456789abcdef01") });
        EXPECT_EQ(store->levelForInfoHash(QStringLiteral("abcdef0123456789abcdef0123456789abcdef01")), L::Safe);
        EXPECT_EQ(store->levelForInfoHash(QStringLiteral("\tABCDEF0123456789abcdef0123456789abcdef01 ")), L::Safe);

        store->record(L::HighRisk, QStringLiteral(" \n "));
        store->record(L::HighRisk, QString());
        EXPECT_EQ(store->count(), 1);
        EXPECT_EQ(store->levelForInfoHash(QStringLiteral("   ")), std::nullopt);
        // Only the first record changed anything; the two with blank hashes must not send a
        // signal.
        EXPECT_EQ(notifications, 1);
    }

    TEST_F(TorrentSecurityScanResultStoreTest, recordingAgainReplacesLevelAndTime)
    {
        auto store = makeStore();
        store->record(L::Unknown, hashNumber(7));
        now = now.addSecs(60);
        store->record(L::LowRisk, hashNumber(7));
        EXPECT_EQ(store->count(), 1);
        EXPECT_EQ(store->levelForInfoHash(hashNumber(7)), L::LowRisk);
        EXPECT_EQ(store->scannedAtForInfoHash(hashNumber(7)), now);
        EXPECT_EQ(storedObject().size(), 1);
    }

    TEST_F(TorrentSecurityScanResultStoreTest, the501stResultEvictsTheOldest)
    {
        auto store = makeStore();
        // The oldest entry is recorded in the middle, so eviction follows the time
        // of recording rather than the order of insertion.
        for (int i = 0; i < 499; ++i) {
            // Entry 250 gets time 1000 - 500 = 500, while the others run from 1000 to 1498. It is
            // the oldest although it sits in the middle by number and by insertion.
            now = referenceDate(1000 + (i == 250 ? -500 : i));
            store->record(i % 7 == 0 ? L::ScanFailed : L::Safe, hashNumber(i));
        }
        EXPECT_EQ(store->count(), 499);
        now = referenceDate(5000);
        store->record(L::MediumRisk, hashNumber(499));
        EXPECT_EQ(store->count(), 500) << "exactly 500 entries are kept";

        now = referenceDate(6000);
        // This is the 501st entry, so one has to go. Evicting by insertion order would remove
        // entry 0, which is therefore checked to be still there.
        store->record(L::HighRisk, hashNumber(500));
        EXPECT_EQ(store->count(), 500);
        EXPECT_EQ(store->levelForInfoHash(hashNumber(250)), std::nullopt);
        EXPECT_EQ(store->levelForInfoHash(hashNumber(0)), L::ScanFailed);
        EXPECT_EQ(store->levelForInfoHash(hashNumber(500)), L::HighRisk);
        EXPECT_EQ(storedObject().size(), 500);
        EXPECT_FALSE(storedObject().contains(hashNumber(250)));
    }

    // The limit is applied when recording and not when loading, so a larger stored value is first
    // taken over as it is.
    TEST_F(TorrentSecurityScanResultStoreTest, oversizedStoredValueLoadsWholeAndShrinksAtTheNextRecord)
    {
        QJsonObject stored;
        for (int i = 0; i < 502; ++i)
            stored.insert(hashNumber(i),
                QJsonObject {
                    { QStringLiteral("level"), QStringLiteral("safe") }, { QStringLiteral("scannedAt"), i } });
        writeStored(QJsonDocument(stored).toJson(QJsonDocument::Compact));

        auto store = makeStore();
        EXPECT_EQ(store->count(), 502);
        store->prune({});
        EXPECT_EQ(store->count(), 0);

        // The prune above also emptied the stored value, so the 502 entries have to be written
        // again for the second store.
        writeStored(QJsonDocument(stored).toJson(QJsonDocument::Compact));
        auto again = makeStore();
        // 502 entries and this one make 503, so three are evicted: those with times 0, 1 and 2.
        // Entry 3 is the oldest that stays.
        again->record(L::Unknown, hashNumber(9999));
        EXPECT_EQ(again->count(), 500);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(again->levelForInfoHash(hashNumber(i)), std::nullopt) << i;
        EXPECT_EQ(again->levelForInfoHash(hashNumber(3)), L::Safe);
    }

    // Decoding is all or nothing: in the first case a valid entry is lost because its neighbour
    // has an unknown level. Level names are case-sensitive, so "Safe" is refused as well.
    TEST_F(TorrentSecurityScanResultStoreTest, undecodableValueGivesEmptyStoreAndAnErrorLine)
    {
        const QString hash = hashNumber(1);
        const QByteArray good = "{\"level\":\"safe\",\"scannedAt\":1.5}";
        const QByteArray cases[] = {
            "{\"" + hash.toLatin1() + "\":" + good + ",\"" + hashNumber(2).toLatin1()
                + "\":{\"level\":\"critical\",\"scannedAt\":2}}",
            "{\"" + hash.toLatin1() + "\":{\"level\":\"safe\"}}",
            "{\"" + hash.toLatin1() + "\":{\"scannedAt\":3}}",
            "{\"" + hash.toLatin1() + "\":{\"level\":\"safe\",\"scannedAt\":\"2024-01-01T00:00:00Z\"}}",
            "{\"" + hash.toLatin1() + "\":{\"level\":\"Safe\",\"scannedAt\":3}}",
            "{\"" + hash.toLatin1() + "\":{\"level\":null,\"scannedAt\":3}}",
            "{\"" + hash.toLatin1() + "\":[]}",
            "[" + good + "]",
            "not json",
        };
        for (const QByteArray& value : cases) {
            writeStored(value);
            test::LogCapture log;
            auto store = makeStore();
            EXPECT_EQ(store->count(), 0) << value.constData();
            EXPECT_TRUE(store->levelsByInfoHash().isEmpty());
            EXPECT_EQ(log.linesContaining(kDecodeFailure).size(), 1) << value.constData() << "\n"
                                                                     << log.joined().toStdString();
            // Loading must not overwrite what it could not read; the old bytes remain until a
            // record replaces them.
            EXPECT_EQ(defaults->value(TorrentSecurityScanResultStore::storageKey).toByteArray(), value)
                << "the stored value stays until the next change";
        }

        // The settings still hold the last undecodable value. The new store starts empty, so its
        // first write contains just the new entry.
        auto store = makeStore();
        store->record(L::Safe, hashNumber(3));
        EXPECT_EQ(storedObject().keys(), QStringList { hashNumber(3) });
    }

    // A scan date no real scan has keeps its verdict, dated at the edge of the
    // range of stored dates, and the next write stores a finite number again.
    TEST_F(TorrentSecurityScanResultStoreTest, outOfRangeScanDatesAreClamped)
    {
        const QString hash = hashNumber(1);
        // Entries of the shared table that are not marked as usable in JSON cannot be tested
        // through this value and are skipped.
        for (const auto& c : test::outOfRangeSeconds) {
            if (!c.inJson)
                continue;
            writeStored(QByteArray("{\"" + hash.toLatin1() + "\":{\"level\":\"highRisk\",\"scannedAt\":" + c.text
                + "}}"));
            test::LogCapture log;
            auto store = makeStore();
            EXPECT_EQ(store->levelForInfoHash(hash), L::HighRisk) << c.text;
            // The sign chooses the edge, so a date too far ahead lands on the upper limit and one
            // too far back on the lower.
            EXPECT_EQ(store->scannedAtForInfoHash(hash),
                QDateTime::fromMSecsSinceEpoch(c.clampedSign * StoredSeconds::limitUnixMSecs, Qt::UTC))
                << c.text;
            EXPECT_TRUE(log.linesContaining(kDecodeFailure).isEmpty()) << c.text;
            // Recording another hash writes the whole map again, including the clamped entry.
            store->record(L::Safe, hashNumber(2));
            EXPECT_TRUE(storedObject().value(hash).toObject().value(QStringLiteral("scannedAt")).isDouble()) << c.text;
        }
    }

    // Only bytes are decoded. A string is treated as absent even if its text is JSON, and unlike
    // undecodable bytes it leaves no error in the log.
    TEST_F(TorrentSecurityScanResultStoreTest, valueThatIsNotDataCountsAsAbsent)
    {
        for (const QVariant& value : { QVariant(QStringLiteral("{\"x\":1}")), QVariant(42) }) {
            writeStored(value);
            test::LogCapture log;
            auto store = makeStore();
            EXPECT_EQ(store->count(), 0);
            EXPECT_TRUE(log.linesContaining(QStringLiteral("security scan results")).isEmpty())
                << log.joined().toStdString();
        }
    }

    TEST_F(TorrentSecurityScanResultStoreTest, pruneKeepsTheGivenHashesAndWritesOnlyWhenSomethingGoes)
    {
        auto store = makeStore();
        store->record(L::Safe, hashNumber(1));
        store->record(L::HighRisk, hashNumber(2));
        int notifications = 0;
        QObject::connect(
            store.get(), &TorrentSecurityScanResultStore::levelsByInfoHashChanged, [&] { ++notifications; });

        // A marker that the store would not write itself: if it is still there after pruning,
        // nothing was saved.
        writeStored(QByteArray("sentinel"));
        store->prune({ hashNumber(1), hashNumber(2), hashNumber(3) });
        EXPECT_EQ(notifications, 0);
        EXPECT_EQ(defaults->value(TorrentSecurityScanResultStore::storageKey).toByteArray(), "sentinel")
            << "nothing removed, nothing written";

        // The hashes to keep are normalized too, so the leading blank does not matter, and the
        // empty one matches no entry.
        store->prune({ QStringLiteral(" ") + hashNumber(2).toUpper(), QString() });
        EXPECT_EQ(notifications, 1);
        EXPECT_EQ(store->levelsByInfoHash(), (QHash<QString, L> { { hashNumber(2), L::HighRisk } }));
        EXPECT_EQ(storedObject().keys(), QStringList { hashNumber(2) });

        store->prune({});
        EXPECT_EQ(store->count(), 0);
        // Pruning with an empty list removes everything, yet the key stays in the settings with an
        // empty object.
        EXPECT_EQ(defaults->value(TorrentSecurityScanResultStore::storageKey).toByteArray(), "{}");
    }

    TEST_F(TorrentSecurityScanResultStoreTest, observersSeeTheNewLevelsWhenNotified)
    {
        auto store = makeStore();
        std::optional<L> seen;
        // The slot reads the store from inside the signal, so the level must be in place before
        // the signal is sent. Without a signal, seen would stay empty and the check would fail.
        QObject::connect(store.get(), &TorrentSecurityScanResultStore::levelsByInfoHashChanged,
            [&] { seen = store->levelsByInfoHash().value(hashNumber(4)); });
        store->record(L::MediumRisk, hashNumber(4));
        EXPECT_EQ(seen, L::MediumRisk);
    }

} // namespace
} // namespace vx
