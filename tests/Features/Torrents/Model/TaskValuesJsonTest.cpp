/*
 * Pins the JSON form of the torrent task value types and the strictness of their decoders. One
 * helper builds a record with every optional filled and another clears those optionals, so the
 * record tests work from the same values. Encoded text is compared with literals or searched for
 * fragments, then decoded again and compared by equality. Rejected input is judged by the
 * JsonDecodingError the decoder fills in: its kind, its coding path or its description. The tests
 * share no mutable state, so their order does not matter.
 */
#include "Features/Torrents/Model/TorrentControlState.h"
#include "Features/Torrents/Model/TorrentSecurityScanValues.h"
#include "Features/Torrents/Model/TorrentTaskRecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>

using namespace vx;

namespace {

// The trailing Z in the text makes the result UTC, and the format keeps milliseconds. A mistyped
// literal gives an invalid QDateTime instead of stopping the test, so check the text when a date
// comparison fails oddly.
QDateTime utc(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
}

TorrentTaskRecord fullRecord()
{
    // Designated initializers must follow the declaration order of the struct. The resume data
    // holds a zero byte and a 0xFF byte, so its length is passed explicitly: 14 text bytes, those
    // two and the literal's terminating zero make 17. Without the length the array would end at
    // the first zero. The large totals are 2^53 + 1, which a double rounds to 9007199254740992, so
    // a detour through floating point breaks the round trip.
    return TorrentTaskRecord {
        .id = TorrentTaskID(QStringLiteral("0123456789abcdef0123456789abcdef01234567")),
        .guid = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"),
        .didReportDownloadCompletion = true,
        .name = QStringLiteral("Ubuntu ISO"),
        .source = TorrentTaskSource::magnet(QStringLiteral("magnet:?xt=urn:btih:0123&dn=x")),
        .savePath = QStringLiteral("/home/u/Downloads"),
        .addedDate = utc("2024-05-01T12:30:00.250Z"),
        .completedDate = utc("2024-05-02T08:00:00Z"),
        .seedingDate = utc("2024-05-02T08:00:01Z"),
        .resumeData = QByteArray("d8:announce0:e\0\xff", 17),
        .downloadTargetBookmarkData = QByteArray("{\"path\":\"/x\"}"),
        .verificationStartedAt = utc("2024-05-03T00:00:00.001Z"),
        .verificationShouldPauseAfterCompletion = true,
        .totalDownloaded = 9007199254740993LL, // past double precision
        .totalUploaded = 42,
        .totalSize = 9007199254740993LL,
    };
}

TorrentTaskRecord minimalRecord()
{
    // Starting from the full record keeps the required fields identical in both. Six of the
    // sixteen fields are cleared, which leaves the ten keys that the test of absent optionals
    // counts.
    TorrentTaskRecord r = fullRecord();
    r.didReportDownloadCompletion.reset();
    r.completedDate.reset();
    r.seedingDate.reset();
    r.resumeData.reset();
    r.downloadTargetBookmarkData.reset();
    r.verificationStartedAt.reset();
    return r;
}

QStringList keysInTextOrder(const QByteArray& json)
{
    // Top-level keys in the order they appear in the text.
    QStringList keys;
    // QJsonObject hands its keys back sorted, so the parsed object cannot show the written order.
    // It supplies the names, and the positions are looked up in the original text.
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    QList<QPair<qsizetype, QString>> positions;
    // The search includes the quotes and the colon, so "id" does not match inside "guid". It finds
    // the first occurrence at any depth and expects no space before the colon, so it suits compact
    // text in which no nested object repeats an earlier top-level name.
    for (const QString& key : object.keys())
        positions.append({ json.indexOf(QByteArray("\"" + key.toUtf8() + "\":")), key });
    // Pairs compare by position first, which turns the alphabetical list into text order.
    std::sort(positions.begin(), positions.end());
    for (const auto& p : positions)
        keys.append(p.second);
    return keys;
}

} // namespace

TEST(TorrentTaskIDTest, ComparesAndHashesExactlyAsStored)
{
    const TorrentTaskID lower(QStringLiteral("abcdef"));
    const TorrentTaskID upper(QStringLiteral("ABCDEF"));
    EXPECT_NE(lower, upper);
    EXPECT_EQ(lower, TorrentTaskID(QStringLiteral("abcdef")));
    // A lookup needs both the hash and the equality to agree, so this would catch case folding
    // that had been put into both of them.
    QHash<TorrentTaskID, int> map { { lower, 1 } };
    EXPECT_FALSE(map.contains(upper));
    EXPECT_EQ(lower.toString(), QStringLiteral("abcdef"));
}

TEST(TorrentTaskIDTest, IsAnObjectWithRawValue)
{
    const TorrentTaskID id(QStringLiteral("abc"));
    EXPECT_EQ(id.toJson(), QByteArray(R"({"rawValue":"abc"})"));
    EXPECT_EQ(TorrentTaskID::fromJson(id.toJson()), id);

    // The same error object serves both failures below, so the second check also shows that a
    // failing call replaces what an earlier one left there.
    JsonDecodingError error;
    // A bare string is valid JSON but not an object, hence a type mismatch. The empty object has
    // the right type and lacks the key, hence KeyNotFound with the key's name in the path.
    EXPECT_FALSE(TorrentTaskID::fromJson(R"("abc")", &error));
    EXPECT_EQ(error.kind, JsonDecodingError::Kind::TypeMismatch);
    EXPECT_FALSE(TorrentTaskID::fromJson(R"({})", &error));
    EXPECT_EQ(error.kind, JsonDecodingError::Kind::KeyNotFound);
    EXPECT_EQ(error.codingPath, QStringList { "rawValue" });
}

TEST(TorrentTaskSourceTest, EachCaseRoundTripsUnderItsKey)
{
    struct Case {
        TorrentTaskSource source;
        QByteArray json;
    };
    const Case cases[] = {
        { TorrentTaskSource::torrentFile("/t/a.torrent"), R"({"torrentFile":{"path":"/t/a.torrent"}})" },
        { TorrentTaskSource::magnet("magnet:?xt=urn:btih:ab"), R"({"magnet":{"link":"magnet:?xt=urn:btih:ab"}})" },
        { TorrentTaskSource::remoteURL("https://x.example/a"), R"({"remoteURL":{"urlString":"https://x.example/a"}})" },
    };
    // The comparison with literal text also fixes the spacing, and that slashes are written
    // without a backslash. The value functions are checked apart from the text functions, because
    // records embed a source as a value.
    for (const Case& c : cases) {
        EXPECT_EQ(c.source.toJson(), c.json);
        EXPECT_EQ(TorrentTaskSource::fromJson(c.json), c.source) << c.json.constData();
        EXPECT_EQ(TorrentTaskSource::fromJsonValue(c.source.toJsonValue()), c.source);
    }
}

TEST(TorrentTaskSourceTest, EqualityNeedsSameCaseAndString)
{
    EXPECT_EQ(TorrentTaskSource::magnet("x"), TorrentTaskSource::magnet("x"));
    // Both hold the same string, so a comparison of the text alone would wrongly call them equal.
    EXPECT_NE(TorrentTaskSource::magnet("x"), TorrentTaskSource::remoteURL("x"));
    EXPECT_NE(TorrentTaskSource::magnet("x"), TorrentTaskSource::magnet("y"));
}

TEST(TorrentTaskSourceTest, RejectsNoneOrSeveralCaseKeys)
{
    // Recognized case keys are what counts: two in the first text, none in the others, although
    // the last one does have a key. All three must give the same error.
    const QByteArray bad[] = {
        R"({"magnet":{"link":"m"},"torrentFile":{"path":"p"}})",
        R"({})",
        R"({"other":{"link":"m"}})",
    };
    for (const QByteArray& json : bad) {
        JsonDecodingError error;
        EXPECT_FALSE(TorrentTaskSource::fromJson(json, &error)) << json.constData();
        EXPECT_EQ(error.kind, JsonDecodingError::Kind::TypeMismatch);
        EXPECT_EQ(error.debugDescription, QStringLiteral("Invalid number of keys found, expected one."));
    }
}

TEST(TorrentTaskSourceTest, IgnoresUnrelatedKeysAndNeedsTheInnerKey)
{
    // The unknown key does not count towards the one expected case key, so this still has exactly
    // one.
    EXPECT_EQ(TorrentTaskSource::fromJson(R"({"magnet":{"link":"m"},"extra":1})"), TorrentTaskSource::magnet("m"));

    JsonDecodingError error;
    // The inner key depends on the case: "path" belongs to torrentFile, so under "magnet" the
    // missing name is "link". The coding path lists the outer key first.
    EXPECT_FALSE(TorrentTaskSource::fromJson(R"({"magnet":{"path":"m"}})", &error));
    EXPECT_EQ(error.kind, JsonDecodingError::Kind::KeyNotFound);
    EXPECT_EQ(error.codingPath, (QStringList { "magnet", "link" }));
    EXPECT_FALSE(TorrentTaskSource::fromJson(R"({"magnet":{"link":7}})", &error));
    EXPECT_EQ(error.kind, JsonDecodingError::Kind::TypeMismatch);
}

TEST(TorrentTaskRecordTest, FullRecordRoundTripsWithKeysInFieldOrder)
{
    const TorrentTaskRecord record = fullRecord();
    const QByteArray json = record.toJson();
    // Equality after decoding cannot reveal a changed key order, so the order is checked on the
    // text itself.
    EXPECT_EQ(keysInTextOrder(json),
        (QStringList { "id", "guid", "didReportDownloadCompletion", "name", "source", "savePath", "addedDate",
            "completedDate", "seedingDate", "resumeData", "downloadTargetBookmarkData", "verificationStartedAt",
            "verificationShouldPauseAfterCompletion", "totalDownloaded", "totalUploaded", "totalSize" }));
    EXPECT_TRUE(json.contains(R"("addedDate":"2024-05-01T12:30:00.250Z")")) << json.constData();
    // The digits are checked in the text as well as after decoding, so an encoder that rounds to
    // ...992 is caught at the place where it happens.
    EXPECT_TRUE(json.contains(R"("totalSize":9007199254740993)")) << json.constData();

    JsonDecodingError error;
    const auto decoded = TorrentTaskRecord::fromJson(json, &error);
    // Stops here on failure, because the next line dereferences the result.
    ASSERT_TRUE(decoded) << qPrintable(error.message());
    EXPECT_EQ(*decoded, record);
    EXPECT_EQ(TorrentTaskRecord::fromJsonValue(record.toJsonValue()), record);
}

TEST(TorrentTaskRecordTest, AbsentOptionalsAreLeftOutAndReadBackAbsent)
{
    const TorrentTaskRecord record = minimalRecord();
    const QJsonObject object = QJsonDocument::fromJson(record.toJson()).object();
    // An unset optional must leave no key at all, not a key holding null.
    for (const char* key : { "didReportDownloadCompletion", "completedDate", "seedingDate", "resumeData",
             "downloadTargetBookmarkData", "verificationStartedAt" })
        EXPECT_FALSE(object.contains(QLatin1String(key))) << key;
    // Sixteen fields less the six cleared ones. A new required field in the record changes this
    // number.
    EXPECT_EQ(object.size(), 10);
    EXPECT_EQ(TorrentTaskRecord::fromJson(record.toJson()), record);
}

TEST(TorrentTaskRecordTest, RequiredKeysAndTypesAreEnforced)
{
    const QJsonObject good = QJsonDocument::fromJson(minimalRecord().toJson()).object();
    struct Case {
        const char* what;
        std::function<void(QJsonObject&)> change;
        JsonDecodingError::Kind kind;
        QStringList path;
    };
    // Each change breaks one rule and names the kind and path it must give. A removed key is
    // KeyNotFound while a null is ValueNotFound. Text in place of a number is a TypeMismatch,
    // while 1.5, an unreadable date and bad base64 have the right JSON type and are DataCorrupted.
    // With two sources the path ends at "source", since no single case could be entered.
    const Case cases[] = {
        { "no guid", [](QJsonObject& o) { o.remove("guid"); }, JsonDecodingError::Kind::KeyNotFound, { "guid" } },
        { "no pause-after flag", [](QJsonObject& o) { o.remove("verificationShouldPauseAfterCompletion"); },
            JsonDecodingError::Kind::KeyNotFound, { "verificationShouldPauseAfterCompletion" } },
        { "id without rawValue", [](QJsonObject& o) { o["id"] = QJsonObject {}; }, JsonDecodingError::Kind::KeyNotFound,
            { "id", "rawValue" } },
        { "size as text", [](QJsonObject& o) { o["totalSize"] = "12"; }, JsonDecodingError::Kind::TypeMismatch,
            { "totalSize" } },
        { "fractional size", [](QJsonObject& o) { o["totalSize"] = 1.5; }, JsonDecodingError::Kind::DataCorrupted,
            { "totalSize" } },
        { "bad date", [](QJsonObject& o) { o["addedDate"] = "yesterday"; }, JsonDecodingError::Kind::DataCorrupted,
            { "addedDate" } },
        { "bad base64", [](QJsonObject& o) { o["resumeData"] = "!!"; }, JsonDecodingError::Kind::DataCorrupted,
            { "resumeData" } },
        { "two sources",
            [](QJsonObject& o) {
                o["source"] = QJsonObject { { "magnet", QJsonObject { { "link", "m" } } },
                    { "remoteURL", QJsonObject { { "urlString", "u" } } } };
            },
            JsonDecodingError::Kind::TypeMismatch, { "source" } },
        { "name null", [](QJsonObject& o) { o["name"] = QJsonValue::Null; }, JsonDecodingError::Kind::ValueNotFound,
            { "name" } },
    };
    for (const Case& c : cases) {
        // A fresh copy per case keeps one change from leaking into the next.
        QJsonObject object = good;
        c.change(object);
        JsonDecodingError error;
        EXPECT_FALSE(TorrentTaskRecord::fromJsonValue(object, &error)) << c.what;
        EXPECT_EQ(error.kind, c.kind) << c.what << ": " << qPrintable(error.message());
        EXPECT_EQ(error.codingPath, c.path) << c.what;
    }

    QJsonObject withoutReport = good;
    withoutReport.remove("didReportDownloadCompletion");
    const auto decoded = TorrentTaskRecord::fromJsonValue(withoutReport);
    ASSERT_TRUE(decoded);
    // Absence reads back as no value, which stays distinct from a stored false.
    EXPECT_FALSE(decoded->didReportDownloadCompletion.has_value());

    JsonDecodingError error;
    EXPECT_FALSE(TorrentTaskRecord::fromJson("{not json", &error));
    EXPECT_EQ(error.debugDescription, QStringLiteral("The given data was not valid JSON."));
}

TEST(TorrentTaskRecordTest, ResumeDataContentTakesPartInEquality)
{
    TorrentTaskRecord a = fullRecord();
    TorrentTaskRecord b = fullRecord();
    b.resumeData = QByteArray("other");
    EXPECT_NE(a, b);
    b.resumeData = a.resumeData;
    EXPECT_EQ(a, b);
    // 08:00 UTC becomes 09:00 at an offset of one hour. QDateTime compares instants, so the
    // records remain equal although the clock readings differ.
    b.completedDate = a.completedDate->toTimeZone(QTimeZone(3600)); // the same instant
    EXPECT_EQ(a, b);
}

TEST(TorrentPauseReasonTest, OnlyExactRawValuesBuildAReason)
{
    for (const TorrentPauseReason reason : allTorrentPauseReasons())
        EXPECT_EQ(torrentPauseReasonFromString(toString(reason)), reason);
    EXPECT_EQ(torrentPauseReasonFromString("manual"), TorrentPauseReason::Manual);
    EXPECT_EQ(toString(TorrentPauseReason::DownloadLocationUnavailable), "downloadLocationUnavailable");
    // No trimming and no case folding: a near miss must give no value instead of the closest
    // reason.
    for (const char* bad : { "Manual", " manual", "manual ", "", "disk_space_low" })
        EXPECT_FALSE(torrentPauseReasonFromString(QString::fromLatin1(bad))) << bad;

    JsonDecodingError error;
    // The JSON type is right and the text is unknown, so the kind is DataCorrupted and not
    // TypeMismatch.
    EXPECT_FALSE(decodeTorrentPauseReason(QJsonValue("Manual"), &error));
    EXPECT_EQ(error.kind, JsonDecodingError::Kind::DataCorrupted);
}

TEST(TorrentStateTest, RawValuesAndVerification)
{
    EXPECT_EQ(torrentStateFromString("Completed"), TorrentState::Completed);
    EXPECT_FALSE(torrentStateFromString("Complete"));
    EXPECT_FALSE(torrentStateFromString("completed"));
    for (const TorrentState state : allTorrentStates()) {
        EXPECT_EQ(torrentStateFromString(toString(state)), state);
        EXPECT_EQ(decodeTorrentState(toJsonValue(state)), state);
    }

    // The two flags are the expected answers for false and true as the second argument of
    // allowsFileVerification. It makes a difference for Seeding and Completed, while Checking and
    // Unknown are refused either way.
    struct Case {
        TorrentState state;
        bool without;
        bool with;
    };
    const Case cases[] = {
        { TorrentState::Downloading, true, true },
        { TorrentState::Paused, true, true },
        { TorrentState::Seeding, false, true },
        { TorrentState::Completed, false, true },
        { TorrentState::Checking, false, false },
        { TorrentState::Unknown, false, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(allowsFileVerification(c.state, false), c.without) << qPrintable(toString(c.state));
        EXPECT_EQ(allowsFileVerification(c.state, true), c.with) << qPrintable(toString(c.state));
    }
}

TEST(TorrentControlStateTest, EmptyStateHasOnlyIdAndLabels)
{
    const TorrentTaskControlState state { .id = TorrentTaskID("ab") };
    // Unset optionals vanish from the text, but an empty label list is still written as [].
    // Decoding depends on that, since a missing finderLabels key is an error.
    EXPECT_EQ(state.toJson(), QByteArray(R"({"id":{"rawValue":"ab"},"finderLabels":[]})"));
    EXPECT_EQ(TorrentTaskControlState::fromJson(state.toJson()), state);
}

TEST(TorrentControlStateTest, FullStateRoundTripsInOrder)
{
    const TorrentTaskControlState state {
        .id = TorrentTaskID("ab"),
        .pauseReason = TorrentPauseReason::RatioLimit,
        .scheduledStartDate = utc("2024-06-01T15:00:00Z"),
        .stopSeedingRatioOverride = 1.5,
        .finderLabels = { TorrentFinderLabel::Red, TorrentFinderLabel::Gray },
    };
    // Labels are stored as numbers, Red as 6 and Gray as 1, in the order given. The date gains
    // .000 although the input had no milliseconds, and the two raw literals join into one text.
    EXPECT_EQ(state.toJson(),
        QByteArray(R"({"id":{"rawValue":"ab"},"pauseReason":"ratioLimit","scheduledStartDate":)"
                   R"("2024-06-01T15:00:00.000Z","stopSeedingRatioOverride":1.5,"finderLabels":[6,1]})"));
    EXPECT_EQ(TorrentTaskControlState::fromJson(state.toJson()), state);
    EXPECT_EQ(TorrentTaskControlState::fromJsonValue(state.toJsonValue()), state);
}

TEST(TorrentControlStateTest, BadInputFailsAsAWhole)
{
    struct Case {
        QByteArray json;
        JsonDecodingError::Kind kind;
        QStringList path;
    };
    // In [6,9] the first label is valid and the second is not, so the path ends in index 1 and the
    // whole state is rejected, not shortened to the good label. The ratio "2" is not converted to
    // a number.
    const Case cases[] = {
        { R"({"finderLabels":[]})", JsonDecodingError::Kind::KeyNotFound, { "id" } },
        { R"({"id":{"rawValue":"a"}})", JsonDecodingError::Kind::KeyNotFound, { "finderLabels" } },
        { R"({"id":{"rawValue":"a"},"finderLabels":[6,9]})", JsonDecodingError::Kind::DataCorrupted,
            { "finderLabels", "1" } },
        { R"({"id":{"rawValue":"a"},"finderLabels":"red"})", JsonDecodingError::Kind::TypeMismatch,
            { "finderLabels" } },
        { R"({"id":{"rawValue":"a"},"pauseReason":"Manual","finderLabels":[]})", JsonDecodingError::Kind::DataCorrupted,
            { "pauseReason" } },
        { R"({"id":{"rawValue":"a"},"stopSeedingRatioOverride":"2","finderLabels":[]})",
            JsonDecodingError::Kind::TypeMismatch, { "stopSeedingRatioOverride" } },
    };
    for (const Case& c : cases) {
        JsonDecodingError error;
        EXPECT_FALSE(TorrentTaskControlState::fromJson(c.json, &error)) << c.json.constData();
        EXPECT_EQ(error.kind, c.kind) << c.json.constData();
        EXPECT_EQ(error.codingPath, c.path) << c.json.constData();
    }
}

TEST(TorrentControlStateTest, EqualityIsOrderSensitiveAndNaNEqualsNothing)
{
    TorrentTaskControlState a { .id = TorrentTaskID("x"),
        .finderLabels = { TorrentFinderLabel::Red, TorrentFinderLabel::Orange } };
    TorrentTaskControlState b = a;
    b.finderLabels = { TorrentFinderLabel::Orange, TorrentFinderLabel::Red };
    EXPECT_NE(a, b);
    a.stopSeedingRatioOverride = std::nan("");
    // Comparing the object with itself shows that equality takes no shortcut for identical
    // addresses: a NaN ratio differs even from itself.
    EXPECT_NE(a, a);
}

TEST(TorrentSecurityValuesTest, RawTextsAndJson)
{
    EXPECT_EQ(torrentSecurityRiskLevelFromString("scanFailed"), TorrentSecurityRiskLevel::ScanFailed);
    // The two enumerations share texts but not this one: a failed scan is a risk level and not a
    // scan result.
    EXPECT_FALSE(torrentSecurityScanResultFromString("scanFailed"));
    for (const char* bad : { "Safe", "low_risk", "lowrisk", " safe", "" }) {
        EXPECT_FALSE(torrentSecurityRiskLevelFromString(QString::fromLatin1(bad))) << bad;
        EXPECT_FALSE(torrentSecurityScanResultFromString(QString::fromLatin1(bad))) << bad;
    }
    for (const TorrentSecurityRiskLevel level : allTorrentSecurityRiskLevels())
        EXPECT_EQ(decodeTorrentSecurityRiskLevel(toJsonValue(level)), level);
    for (const TorrentSecurityScanResult result : allTorrentSecurityScanResults())
        EXPECT_EQ(decodeTorrentSecurityScanResult(toJsonValue(result)), result);

    JsonDecodingError error;
    // The last argument is the path of the value within its parent. The decoder must report it,
    // since a lone value cannot know where it stood.
    EXPECT_FALSE(decodeTorrentSecurityScanResult(QJsonValue("scanFailed"), &error, { "level" }));
    EXPECT_EQ(error.kind, JsonDecodingError::Kind::DataCorrupted);
    EXPECT_EQ(error.codingPath, QStringList { "level" });
}

TEST(TorrentSecurityValuesTest, ScanErrorEquality)
{
    EXPECT_EQ(TorrentSecurityScanError::httpStatus(404), TorrentSecurityScanError::httpStatus(404));
    EXPECT_NE(TorrentSecurityScanError::httpStatus(404), TorrentSecurityScanError::httpStatus(500));
    // The kind takes part in equality along with the status code, and a kind without a code
    // reports none.
    EXPECT_NE(TorrentSecurityScanError::httpStatus(404), TorrentSecurityScanError::unavailable());
    EXPECT_EQ(TorrentSecurityScanError::unavailable(), TorrentSecurityScanError::unavailable());
    EXPECT_NE(TorrentSecurityScanError::invalidResponse(), TorrentSecurityScanError::invalidInfoHash());
    EXPECT_EQ(TorrentSecurityScanError::httpStatus(404).statusCode(), 404);
    EXPECT_FALSE(TorrentSecurityScanError::unavailable().statusCode());
}
