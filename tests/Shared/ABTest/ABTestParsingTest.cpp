/*
 * Checks the pure functions that turn a server answer into assignments, together with the helpers
 * for keys, status codes, log previews and device identifiers. Single JSON values are tested
 * first, because the rules for integers and text decide how whole responses are read later on.
 * Response tests pass a body, the requested keys and a fixed time to the parser, then inspect
 * either the error or the parsed assignments. Nothing here touches the network or a cache, and
 * most cases are rows of input and expected output.
 */
#include "Shared/ABTest/ABTestResponseParsing.h"
#include "Shared/ABTest/ABTestService.h"

#include "TelemetryTestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <limits>

using namespace vx;

namespace {

const QDateTime kNow = QDateTime::fromMSecsSinceEpoch(1'750'000'000'000, Qt::UTC);

// Text that is not valid JSON would come back as an undefined value, so a typo in a row looks like
// a missing value.
QJsonValue jsonValue(const char* json)
{
    // Wraps the literal so that scalars parse too.
    const QByteArray text = QByteArray("{\"v\":") + json + "}";
    return QJsonDocument::fromJson(text).object().value(QLatin1String("v"));
}

// The time is passed in, so expiry dates can be compared exactly with kNow plus the ttl.
ABTestParseResult parse(const QByteArray& body, const QStringList& keys = { QStringLiteral("a") })
{
    return ABTestParsing::parseResponse(body, keys, kNow);
}

} // namespace

TEST(ABTestValueReading, IntegerRuleClampsAndRejectsWhatIsNotAnInteger)
{
    const qint64 max = std::numeric_limits<qint64>::max();
    const qint64 min = std::numeric_limits<qint64>::min();
    // Text and numbers follow different rules at the limits. Text is trimmed and must be a whole
    // integer that fits, otherwise there is no value. Numbers are cut toward zero, so -3.9 gives
    // -3, and are clamped when too large, so 1e300 gives the 64-bit maximum.
    const struct {
        const char* json;
        std::optional<qint64> expected;
    } cases[] = {
        { "200", 200 },
        { "\"200\"", 200 },
        { "\" +42 \\n\"", 42 },
        { "\"-7\"", -7 },
        { "\"4.5\"", std::nullopt },
        { "\"12abc\"", std::nullopt },
        { "\"\"", std::nullopt },
        { "\"+\"", std::nullopt },
        { "\"9223372036854775807\"", max },
        { "\"9223372036854775808\"", std::nullopt }, // does not fit: absent, never wrapped
        { "9223372036854775806", max - 1 }, // kept exactly, where a double would round to 2^63
        { "-9223372036854775808", min },
        { "true", 1 },
        { "false", 0 },
        { "3.9", 3 },
        { "-3.9", -3 },
        { "1e300", max }, // hostile numbers are clamped before any arithmetic
        { "-1e300", min },
        { "null", std::nullopt },
        { "[1]", std::nullopt },
        { "{}", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ABTestParsing::integerValue(jsonValue(c.json)), c.expected) << c.json;
    // This is what reading an absent object member yields, so a missing field and a null one are
    // treated alike.
    EXPECT_EQ(ABTestParsing::integerValue(QJsonValue(QJsonValue::Undefined)), std::nullopt);
}

TEST(ABTestValueReading, TextRule)
{
    // Text is trimmed, and blank text counts as no value. Booleans and numbers are written out as
    // text, while null and objects give nothing. The number 9007199254740993 is 2^53 + 1, the
    // first positive integer a double cannot hold.
    const struct {
        const char* json;
        std::optional<QString> expected;
    } cases[] = {
        { "\"  group-b \\n\"", QStringLiteral("group-b") },
        { "\"   \"", std::nullopt },
        { "true", QStringLiteral("true") },
        { "false", QStringLiteral("false") },
        { "12", QStringLiteral("12") },
        { "1.5", QStringLiteral("1.5") },
        { "-0.0", QStringLiteral("0") },
        { "1e3", QStringLiteral("1000") },
        // Integers keep every digit where a double would round them.
        { "9007199254740993", QStringLiteral("9007199254740993") },
        { "9223372036854775807", QStringLiteral("9223372036854775807") },
        { "-9223372036854775808", QStringLiteral("-9223372036854775808") },
        // Beyond 64 bits the parser keeps a double: its shortest digits.
        { "9223372036854775808", QStringLiteral("9223372036854776000") },
        { "1e300", QStringLiteral("1e+300") },
        { "null", std::nullopt },
        { "{\"x\":1}", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ABTestParsing::textValue(jsonValue(c.json)), c.expected) << c.json;
}

TEST(ABTestKeys, NormalisationTrimsDropsEmptiesAndKeepsFirstPositions)
{
    // Duplicates are found after trimming: " b" takes the first place as "b", so the later "b " is
    // dropped and the order is b, a, c.
    EXPECT_EQ(
        ABTestParsing::normalizedKeys({ " b", "a", "", "b ", "  ", "\ta\n", "c" }), (QStringList { "b", "a", "c" }));
    EXPECT_TRUE(ABTestParsing::normalizedKeys({ " ", "\n" }).isEmpty());
}

TEST(ABTestResponse, CodeMustBeTwoHundredAsNumberOrText)
{
    // An empty list of contexts is a valid answer, so in the first checks the code alone decides
    // the outcome.
    const QByteArray contexts = R"("data":{"contexts":[]})";
    EXPECT_FALSE(parse("{\"code\":200," + contexts + "}").error);
    EXPECT_FALSE(parse("{\"code\":\" 200 \"," + contexts + "}").error);

    // A missing code and one that is not an integer are both reported as "none". One element that
    // is not an object, as in [{},1], makes the whole list invalid instead of being skipped.
    const struct {
        QByteArray body;
        QString text;
    } failures[] = {
        { "{\"code\":201," + contexts + "}", "ABTest response code was not 200 code=201" },
        { "{" + contexts + "}", "ABTest response code was not 200 code=none" },
        { "{\"code\":\"ok\"," + contexts + "}", "ABTest response code was not 200 code=none" },
        { "[1,2]", "ABTest response root was not a JSON object." },
        { "{\"code\":200}", "ABTest response did not contain contexts." },
        { "{\"code\":200,\"data\":[]}", "ABTest response did not contain contexts." },
        { "{\"code\":200,\"data\":{\"contexts\":{}}}", "ABTest response did not contain contexts." },
        { "{\"code\":200,\"data\":{\"contexts\":[{},1]}}", "ABTest response did not contain contexts." },
    };
    for (const auto& f : failures) {
        const auto result = parse(f.body);
        ASSERT_TRUE(result.error) << f.body.constData();
        EXPECT_EQ(result.error->localizedDescription(), f.text) << f.body.constData();
    }

    const auto invalid = parse("{\"code\":");
    ASSERT_TRUE(invalid.error);
    // Broken JSON is identified by its kind. The message only has to exist, since its wording is
    // not fixed here.
    EXPECT_EQ(invalid.error->kind, ABTestParseError::Kind::InvalidJSON);
    EXPECT_FALSE(invalid.error->localizedDescription().isEmpty());
}

TEST(ABTestResponse, ContextsBecomeAssignments)
{
    const QByteArray body = R"({"code":200,"data":{"request_id":" r-1 ","contexts":[
        {"key":"a","status":1,"ttl_seconds":600,"matched":"rule-7","matched_group":"treatment",
         "parameters":{"title":"  Hello ","empty":"","flag":true,"count":3,"nested":{"z":1,"a":[1,null]},"nothing":null}},
        {"key":" b ","ttl_seconds":-5},
        {"key":"c","status":5,"ttl_seconds":"1e9"},
        {"key":"unrequested","status":1},
        {"status":1},
        {"key":"d","status":0,"ttl_seconds":99999999999999,"parameters":[1]},
        {"key":"d","status":1,"ttl_seconds":1e300}
    ]}})";
    // Only these four keys may appear in the result, whatever else the server sends.
    const auto result = parse(body, { "a", "b", "c", "d" });
    ASSERT_FALSE(result.error);
    const ABTestParsedResponse& parsed = result.response;
    EXPECT_EQ(parsed.payloadRequestID, QStringLiteral("r-1"));
    // The count covers every context received, before filtering. Of the seven, one was not
    // requested, one has no key and two share "d", which leaves four assignments.
    EXPECT_EQ(parsed.contextCount, 7);
    EXPECT_EQ(parsed.assignments.keys(), (QStringList { "a", "b", "c", "d" }));

    const ABTestAssignment& a = parsed.assignments["a"];
    EXPECT_EQ(a.status, ABTestAssignmentStatus::experiment());
    EXPECT_EQ(a.ttlSeconds, 600);
    EXPECT_EQ(a.expiresAt, kNow.addSecs(600));
    EXPECT_EQ(a.matched, "rule-7");
    EXPECT_EQ(a.matchedGroup, "treatment");
    // The flat parameters keep only values the text rule accepts, so the blank, nested and null
    // ones are missing here and the title is trimmed.
    const QMap<QString, QString> flat { { "title", "Hello" }, { "flag", "true" }, { "count", "3" } };
    EXPECT_EQ(a.parameters, flat);
    ASSERT_TRUE(a.rawParameters);
    // The raw form keeps everything the flat one drops, including the spaces around "Hello". Its
    // members are in sorted order because QJsonObject orders its keys.
    EXPECT_EQ(*a.rawParameters,
        QByteArray(
            R"({"count":3,"empty":"","flag":true,"nested":{"a":[1,null],"z":1},"nothing":null,"title":"  Hello "})"));

    const ABTestAssignment& b = parsed.assignments["b"];
    // A context without a status reads as no match, not as the default configuration, whose code
    // is 0.
    EXPECT_EQ(b.status, ABTestAssignmentStatus::noMatch());
    EXPECT_EQ(b.ttlSeconds, 0);
    // A negative ttl becomes 0, so the expiry equals the current time, and the cache treats such
    // an entry as already expired.
    EXPECT_EQ(b.expiresAt, kNow);
    EXPECT_TRUE(b.parameters.isEmpty());
    // Absent parameters still give an empty object as raw text.
    EXPECT_EQ(b.rawParameters, QByteArray("{}"));
    EXPECT_TRUE(b.matched.isEmpty());

    EXPECT_EQ(parsed.assignments["c"].status.logName(), "unknown_5");
    EXPECT_EQ(parsed.assignments["c"].ttlSeconds, 0); // "1e9" is not an integer text

    // The later "d" wins; its absurd time-to-live is capped before the expiry is computed.
    const ABTestAssignment& d = parsed.assignments["d"];
    // The two contexts for "d" differ in status, 0 and then 1, so this shows which one was kept.
    EXPECT_EQ(d.status, ABTestAssignmentStatus::experiment());
    // The integer rule first clamps 1e300 to the 64-bit maximum, and the cap then reduces it. That
    // many seconds would not fit in a 64-bit count of milliseconds.
    EXPECT_EQ(d.ttlSeconds, ABTestParsing::kMaximumTTLSeconds);
    EXPECT_EQ(d.expiresAt, kNow.addSecs(ABTestParsing::kMaximumTTLSeconds));
}

TEST(ABTestStatus, CodesAndLogNames)
{
    EXPECT_EQ(ABTestAssignmentStatus::fromCode(-1).logName(), "no_match");
    EXPECT_EQ(ABTestAssignmentStatus::fromCode(0).logName(), "default_config");
    EXPECT_EQ(ABTestAssignmentStatus::fromCode(1).logName(), "experiment");
    // An unnamed code keeps its number, so logs still show what the server sent.
    EXPECT_EQ(ABTestAssignmentStatus::fromCode(-9).logName(), "unknown_-9");
    EXPECT_EQ(ABTestAssignmentStatus::fromCode(-9).kind(), ABTestAssignmentStatus::Kind::Unknown);
    EXPECT_EQ(ABTestAssignmentStatus::fromCode(42).code(), 42);
}

TEST(ABTestBodyPreview, OneLineWithinFiveHundredCharacters)
{
    EXPECT_EQ(ABTestParsing::bodyPreview({}), "empty");
    // A blank body gets the same label as one that is not UTF-8, with its length in bytes: six
    // here, counting the line feed and the tab.
    EXPECT_EQ(ABTestParsing::bodyPreview("   \n\t "), "non_utf8_bytes_6");
    EXPECT_EQ(ABTestParsing::bodyPreview("\xff\xfe{}"), "non_utf8_bytes_4");
    // Outer white space is trimmed and the inner line feed becomes a space.
    EXPECT_EQ(ABTestParsing::bodyPreview(" {\"error\":\n\"busy\"} \n"), "{\"error\": \"busy\"}");
    // A carriage return from the server must not start a new log line.
    EXPECT_EQ(ABTestParsing::bodyPreview("line one\r\nline two"), "line one\\r line two");

    // The limit is inclusive: 500 characters pass unchanged, and the 501st is replaced by three
    // dots.
    EXPECT_EQ(ABTestParsing::bodyPreview(QByteArray(500, 'x')), QString(500, 'x'));
    EXPECT_EQ(ABTestParsing::bodyPreview(QByteArray(501, 'x')), QString(500, 'x') + "...");
    EXPECT_EQ(ABTestParsing::bodyPreview(QByteArray(800, 'y')), QString(500, 'y') + "...");
    // Characters, not bytes or UTF-16 units: 600 emoji keep 500 whole ones.
    QByteArray emoji;
    // Each emoji takes four bytes in UTF-8 and two UTF-16 units, so cutting by either measure
    // would keep too few characters.
    for (int i = 0; i < 600; ++i)
        emoji += "\xF0\x9F\x98\x80";
    const QString preview = ABTestParsing::bodyPreview(emoji);
    EXPECT_TRUE(preview.endsWith("..."));
    // Counted in code points: 500 emoji plus the three dots.
    EXPECT_EQ(preview.toUcs4().size(), 503);
}

TEST(ABTestDeviceID, NormalisationAcceptsOnlyVersionFourStandardVariant)
{
    // The version is the first digit of the third group and must be 4. The variant is the first
    // digit of the fourth group and must be 8, 9, a or b, so "ca0c" fails. Accepted identifiers
    // are trimmed and put in lower case.
    const struct {
        const char* stored;
        std::optional<QString> expected;
    } cases[] = {
        { "3f2504e0-4f89-41d3-9a0c-0305e82c3301", QStringLiteral("3f2504e0-4f89-41d3-9a0c-0305e82c3301") },
        { "3F2504E0-4F89-41D3-9A0C-0305E82C3301", QStringLiteral("3f2504e0-4f89-41d3-9a0c-0305e82c3301") },
        { "  3f2504e0-4f89-41d3-bA0c-0305e82c3301\n", QStringLiteral("3f2504e0-4f89-41d3-ba0c-0305e82c3301") },
        { "3f2504e0-4f89-11d3-9a0c-0305e82c3301", std::nullopt }, // version 1
        { "3f2504e0-4f89-41d3-ca0c-0305e82c3301", std::nullopt }, // not the standard variant
        { "00000000-0000-0000-0000-000000000000", std::nullopt },
        { "not-a-uuid", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ABTestService::normalizedDeviceID(QString::fromLatin1(c.stored)), c.expected) << c.stored;
}
