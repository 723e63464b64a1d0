/*
 * Checks the assignment cache and its JSON form in the settings file, driving both with a fixed
 * clock. Tests store assignments through the cache, then read the outcome back by lookup, from the
 * cache's contents, or by decoding the raw settings bytes, which shows what was really written.
 * The fixture's sandbox holds the settings file that successive cache objects share within a test.
 * The final test needs no cache and feeds extreme expiry numbers straight to the decoder.
 */
#include "Shared/ABTest/ABTestCache.h"

#include "TelemetryTestSupport.h"
#include "Shared/Persistence/StoredSeconds.h"
#include "support/OutOfRangeSeconds.h"
#include "support/TestSandbox.h"

#include <QCoro/QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace vx;

namespace {

// A whole second, so any millisecond a test adds shows up as a fraction in the stored value.
const QDateTime kNow = QDateTime::fromMSecsSinceEpoch(1'750'000'000'000, Qt::UTC);

// The expiry and the time-to-live are set independently here, so a test can pair a zero ttl with
// any date.
ABTestAssignment assignment(const QString& key, const QDateTime& expiresAt, qint64 ttl = 60)
{
    ABTestAssignment a;
    a.key = key;
    a.status = ABTestAssignmentStatus::experiment();
    a.parameters = { { "title", "Hi" } };
    a.rawParameters = QByteArray(R"({"title":"Hi"})");
    a.ttlSeconds = ttl;
    a.matched = "m";
    a.matchedGroup = "g";
    a.expiresAt = expiresAt;
    return a;
}

class ABTestCacheTest : public ::testing::Test {
protected:
    void SetUp() override { test::useTelemetryTestEnvironment(); }

    // Each call makes a new settings object over the same path, which lets a test reopen what an
    // earlier object wrote.
    std::shared_ptr<UserDefaults> openDefaults() const
    {
        return std::make_shared<UserDefaults>(sandbox.path("Preferences/suite.ini"));
    }

    static ABTestCacheLookup lookup(ABTestCache& cache, const QStringList& keys, const QDateTime& now)
    {
        return QCoro::waitFor(cache.lookup(keys, now));
    }
    static void store(ABTestCache& cache, const QList<ABTestAssignment>& assignments, const QStringList& keys)
    {
        QCoro::waitFor(cache.store(assignments, keys));
    }

    test::TestSandbox sandbox;
    const QString key = ABTestCache::storageKey("vx_mac_qiv", AppEnvironment::Production);
};

} // namespace

TEST_F(ABTestCacheTest, StorageKeyNamesProductAndEnvironment)
{
    EXPECT_EQ(key, "abtest.assignmentCache.v2.vx_mac_qiv.production");
    EXPECT_EQ(
        ABTestCache::storageKey("kz_mac_qiv", AppEnvironment::Staging), "abtest.assignmentCache.v2.kz_mac_qiv.staging");
}

TEST_F(ABTestCacheTest, LookupSplitsFreshExpiredAndMissingAtTheExactExpiry)
{
    // Without a settings object the cache works from memory alone, which is enough to test the
    // lookup.
    ABTestCache cache(nullptr, key);
    // The empty key list means nothing is replaced, yet all four assignments are still added.
    store(cache,
        { assignment("a", kNow.addMSecs(1)), assignment("b", kNow), assignment("zero", kNow, 0),
            assignment("d", kNow.addSecs(-5)) },
        {});
    // An entry is fresh only while its expiry lies after now: "a" has 1 ms left, while "b" expires
    // exactly now and is already stale. Stale keys come back in the order asked, hence "zero"
    // before "d".
    const auto result = lookup(cache, { "c", "b", "a", "zero", "d" }, kNow);
    EXPECT_EQ(result.fresh.keys(), (QStringList { "a" }));
    EXPECT_EQ(result.expiredKeys, (QStringList { "b", "zero", "d" }));
    EXPECT_EQ(result.missingKeys, (QStringList { "c" }));
    // Expired entries stay until a store replaces them.
    EXPECT_EQ(cache.contents().size(), 4);
}

TEST_F(ABTestCacheTest, StoreReplacesOnlyTheAskedKeysAndWritesExactlyTheResult)
{
    auto defaults = openDefaults();
    ABTestCache cache(defaults, key);
    store(cache, { assignment("a", kNow), assignment("b", kNow), assignment("d", kNow) }, {});

    ABTestAssignment newA = assignment("a", kNow.addSecs(300), 300);
    newA.matchedGroup = "control";
    // Both "a" and "b" were asked but only "a" was answered, so "b" goes. "d" was not asked and
    // must survive unchanged.
    store(cache, { newA }, { "a", "b" });

    const auto stored = ABTestStoredForm::decode(defaults->value(key).toByteArray());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->keys(), (QStringList { "a", "d" }));
    EXPECT_EQ(stored->value("a"), newA);
    EXPECT_EQ(stored->value("d"), assignment("d", kNow));
}

TEST_F(ABTestCacheTest, SurvivesRecreationOverTheSameSettingsFile)
{
    ABTestAssignment withoutRaw = assignment("b", kNow.addSecs(90));
    // An absent raw text must stay absent after reloading, not turn into an empty one.
    withoutRaw.rawParameters.reset();
    withoutRaw.status = ABTestAssignmentStatus::fromCode(7);
    withoutRaw.expiresAt = kNow.addMSecs(90'250); // fractions of a second survive
    {
        // The inner scope destroys the first cache before the second is built, so the contents
        // cannot come from its memory.
        ABTestCache cache(openDefaults(), key);
        store(cache, { assignment("a", kNow.addSecs(60)), withoutRaw }, {});
    }
    ABTestCache reopened(openDefaults(), key);
    const auto contents = reopened.contents();
    EXPECT_EQ(contents.value("a"), assignment("a", kNow.addSecs(60)));
    EXPECT_EQ(contents.value("b"), withoutRaw);

    const QJsonObject entry
        = QJsonDocument::fromJson(openDefaults()->value(key).toByteArray()).object().value("b").toObject();
    EXPECT_FALSE(entry.contains("rawParameters"));
    EXPECT_EQ(entry.value("status").toInt(), 7);
    // Dates are stored as seconds since the start of 2001 UTC, which is 978'307'200 in Unix time.
    // Here 1'750'000'090.25 becomes 771'692'890.25.
    EXPECT_DOUBLE_EQ(entry.value("expiresAt").toDouble(),
        double(kNow.addMSecs(90'250).toMSecsSinceEpoch()) / 1000.0 - 978'307'200.0);
}

TEST_F(ABTestCacheTest, UnreadableStoredEntryLoadsEmptyAndIsOverwrittenByTheNextStore)
{
    auto defaults = openDefaults();
    QJsonObject broken = QJsonDocument::fromJson(ABTestStoredForm::encode({ { "a", assignment("a", kNow) } }))
                             .object()
                             .value("a")
                             .toObject();
    // Starting from a valid entry and removing one member makes that gap the only reason for
    // rejection.
    broken.remove("matchedGroup");
    const QByteArray brokenBytes = QJsonDocument(QJsonObject { { "a", broken } }).toJson(QJsonDocument::Compact);

    // Besides the missing member and the non-JSON text, the rows hold a status given as text, a
    // parameter that is not a string, and a negative ttl.
    const QList<QByteArray> unreadable {
        brokenBytes,
        "not json",
        R"({"a":{"key":"a","status":"1","parameters":{},"ttlSeconds":1,"matched":"","matchedGroup":"","expiresAt":1}})",
        R"({"a":{"key":"a","status":1,"parameters":{"x":1},"ttlSeconds":1,"matched":"","matchedGroup":"","expiresAt":1}})",
        R"({"a":{"key":"a","status":1,"parameters":{},"ttlSeconds":-1,"matched":"","matchedGroup":"","expiresAt":1}})",
    };
    for (const QByteArray& bytes : unreadable) {
        defaults->setValue(key, bytes);
        defaults->sync();
        ABTestCache cache(defaults, key);
        EXPECT_TRUE(cache.contents().isEmpty()) << bytes.constData();
        EXPECT_EQ(defaults->value(key).toByteArray(), bytes); // left alone until a store
    }

    ABTestCache cache(defaults, key);
    store(cache, { assignment("new", kNow) }, { "new" });
    const auto stored = ABTestStoredForm::decode(defaults->value(key).toByteArray());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->keys(), (QStringList { "new" }));
}

// Expiry dates no real answer gives read as the edge of the range of stored
// dates: far future stays fresh, far past is expired, nothing wraps around.
TEST(ABTestStoredForm, OutOfRangeExpiryDatesAreClamped)
{
    for (const auto& c : test::outOfRangeSeconds) {
        if (!c.inJson)
            continue;
        const QByteArray bytes = R"({"a":{"key":"a","status":1,"parameters":{},"ttlSeconds":0,"matched":"",)"
                                 R"("matchedGroup":"","expiresAt":)"
            + QByteArray(c.text) + "}}";
        const auto decoded = ABTestStoredForm::decode(bytes);
        ASSERT_TRUE(decoded.has_value()) << c.text;
        // The sign picks the end of the range, so the result is exactly plus or minus the limit.
        EXPECT_EQ(decoded->value("a").expiresAt,
            QDateTime::fromMSecsSinceEpoch(c.clampedSign * StoredSeconds::limitUnixMSecs, Qt::UTC))
            << c.text;
    }
    // JSON cannot spell NaN, so the conversion is called directly. It lands on the lower limit and
    // therefore counts as expired.
    EXPECT_EQ(ABTestStoredForm::dateFromReferenceSeconds(std::numeric_limits<double>::quiet_NaN()),
        QDateTime::fromMSecsSinceEpoch(-StoredSeconds::limitUnixMSecs, Qt::UTC));
}
