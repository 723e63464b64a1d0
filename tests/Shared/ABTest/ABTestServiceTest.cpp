/*
 * Runs the fetch service end to end against a local HTTP server, with a real network client, cache
 * and settings file. A fetch normalises the keys, looks them up in the cache, requests what is
 * stale or missing, parses the answer and stores it. The tests observe this through the requests
 * the server received, the returned result, the cache contents and the captured log lines.
 * Services are rebuilt freely within a test, so what they share is the settings file, the server
 * and a clock the test moves by hand.
 */
#include "Shared/ABTest/ABTestService.h"
#include "Shared/ABTest/HTTPABTestNetworkClient.h"

#include "TelemetryTestSupport.h"
#include "support/TestSandbox.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace vx;
using Server = test::LoopbackHttpServer;

namespace {

const QDateTime kStart = QDateTime::fromMSecsSinceEpoch(1'750'000'000'000, Qt::UTC);

// The code is a JSON value and not an integer, so a test can send it as text or as a wrong number.
QByteArray contextsBody(const QList<QJsonObject>& contexts, const QJsonValue& code = 200)
{
    QJsonArray array;
    for (const QJsonObject& c : contexts)
        array.append(c);
    return QJsonDocument(QJsonObject { { "code", code },
                             { "data", QJsonObject { { "request_id", "payload-9" }, { "contexts", array } } } })
        .toJson(QJsonDocument::Compact);
}

// One parameter is text and the other a number, so both must pass through the text rule on the way
// in.
QJsonObject context(const QString& key, int ttl = 600, const QString& group = "treatment")
{
    return { { "key", key }, { "status", 1 }, { "ttl_seconds", ttl }, { "matched_group", group },
        { "parameters", QJsonObject { { "title", "Hello" }, { "slot", 2 } } } };
}

class ABTestServiceTest : public ::testing::Test {
protected:
    void SetUp() override { test::useTelemetryTestEnvironment(); }

    std::shared_ptr<UserDefaults> openDefaults() const
    {
        return std::make_shared<UserDefaults>(sandbox.path("Preferences/suite.ini"));
    }

    // Every call builds a new service and a new cache over the current settings. Whatever a second
    // service knows must therefore have been stored by the first.
    ABTestService makeService()
    {
        ABTestService service;
        service.appIdentity = { "vx_mac_qiv", "Vendrel-macOS" };
        // The override sends requests to the local server and not to the host of the selected
        // environment.
        service.endpointURLOverride = server.url("/api/v1/context/fetch");
        service.defaults = defaults;
        service.appVersionProvider = [] { return QStringLiteral("2.5.1"); };
        // Deliberately untidy: the request must carry it trimmed and in upper case, as "DE".
        service.regionProvider = [] { return std::optional<QString>(" de\n"); };
        service.networkClient = std::make_shared<HTTPABTestNetworkClient>(&network);
        service.cache = std::make_shared<ABTestCache>(defaults, cacheKey);
        // The clock is read through the fixture at each call, so assigning to now moves time even
        // for a service that already exists.
        service.dateProvider = [this] { return now; };
        service.allowsNetworkRequests = true;
        return service;
    }

    // Blocks until the coroutine is done, running the event loop that the client and the local
    // server depend on.
    static ABTestFetchResult fetch(const ABTestService& service, const QStringList& keys, bool force = false)
    {
        return QCoro::waitFor(service.fetchAssignmentsWithResult(keys, force));
    }

    // The context keys of each request the server saw.
    QList<QStringList> requestedKeys() const
    {
        QList<QStringList> all;
        for (const auto& request : server.requests()) {
            QStringList keys;
            for (const QJsonValue& k : QJsonDocument::fromJson(request.body).object().value("context_keys").toArray())
                keys.append(k.toString());
            all.append(keys);
        }
        return all;
    }

    test::TestSandbox sandbox;
    // Opening the settings needs the sandbox path, so this member must stay declared after the
    // sandbox.
    std::shared_ptr<UserDefaults> defaults = openDefaults();
    const QString cacheKey = ABTestCache::storageKey("vx_mac_qiv", AppEnvironment::Production);
    // The client gets a plain pointer to this manager, which must outlive the services that use
    // it.
    QNetworkAccessManager network;
    Server server;
    QDateTime now = kStart;
    test::TelemetryLogCapture logs;
};

} // namespace

TEST_F(ABTestServiceTest, SendsTheDocumentedRequestAndStoresTheAnswer)
{
    defaults->setValue(ABTestService::kDeviceIDKey, "3F2504E0-4F89-41D3-9A0C-0305E82C3301");
    // The spaces around the header value must be gone when the identifier shows up in the log.
    server.setHandler([](const Server::Request&) {
        return Server::reply(200, contextsBody({ context("a") }), { { "X-Request-Id", "  http-77 " } });
    });
    const ABTestService service = makeService();
    // Two spellings of the same key and a blank one reduce to the single key "a".
    const auto result = fetch(service, { " a", "a ", "" });

    ASSERT_EQ(server.requests().size(), 1u);
    const Server::Request& request = server.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/api/v1/context/fetch");
    EXPECT_EQ(request.headers.value("accept"), "application/json");
    EXPECT_EQ(request.headers.value("content-type"), "application/json");
    EXPECT_EQ(request.headers.value("user-agent"), "Vendrel-macOS/2.5.1");
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QJsonObject expected {
        { "user", QJsonObject { { "device_id", "3f2504e0-4f89-41d3-9a0c-0305e82c3301" } } },
        { "geo", QJsonObject { { "region", "DE" } } },
        { "app", QJsonObject { { "product", "vx_mac_qiv" }, { "version", "2.5.1" } } },
        { "context_keys", QJsonArray { "a" } },
    };
    // Comparing the whole object also catches members that should not be sent.
    EXPECT_EQ(body, expected);
    // The upper-case identifier was repaired in place.
    EXPECT_EQ(defaults->value(ABTestService::kDeviceIDKey).toString(), "3f2504e0-4f89-41d3-9a0c-0305e82c3301");

    EXPECT_TRUE(result.succeeded);
    ASSERT_TRUE(result.assignments.contains("a"));
    EXPECT_EQ(result.assignments["a"].expiresAt, kStart.addSecs(600));
    EXPECT_EQ(service.cache->contents().keys(), (QStringList { "a" }));

    EXPECT_TRUE(logs.contains("[ABTest] Cache miss key=a"));
    EXPECT_TRUE(logs.contains("[ABTest] Fetch started keyCount=1 keys=a product=vx_mac_qiv version=2.5.1 "
                              "regionPresent=true environment=production endpointHost=127.0.0.1"));
    EXPECT_TRUE(logs.contains("[ABTest] Fetch response parsed httpRequestID=http-77 payloadRequestID=payload-9 "
                              "contextCount=1 assignmentCount=1"));
    // The clock does not move during the test, so the remaining time equals the full 600 seconds.
    EXPECT_TRUE(logs.contains("[ABTest] Assignment parsed key=a status=experiment ttlSeconds=600 "
                              "ttlRemainingSeconds=600 matchedGroup=treatment parameterKeys=slot,title"));
}

TEST_F(ABTestServiceTest, MissingOrBrokenDeviceIdentifierIsReplacedByANewRandomOne)
{
    server.setHandler([](const Server::Request&) { return Server::reply(200, contextsBody({})); });
    // Covers no stored value, a well-formed identifier of the wrong version, and plain junk.
    for (const QVariant& stored : { QVariant(), QVariant("3f2504e0-4f89-11d3-9a0c-0305e82c3301"), QVariant("junk") }) {
        if (stored.isValid())
            defaults->setValue(ABTestService::kDeviceIDKey, stored);
        else
            defaults->remove(ABTestService::kDeviceIDKey);
        const QString id = makeService().deviceID();
        // Normalising the new identifier changes nothing, so it was created in its final
        // lower-case form.
        EXPECT_EQ(ABTestService::normalizedDeviceID(id), id);
        EXPECT_NE(id, stored.toString());
        EXPECT_EQ(defaults->value(ABTestService::kDeviceIDKey).toString(), id);
        // A second service returns the same identifier, which it can only have read from the
        // settings.
        EXPECT_EQ(makeService().deviceID(), id); // then kept
    }
}

TEST_F(ABTestServiceTest, CodeGivenAsTextIsAcceptedAndWrongCodesFail)
{
    QJsonValue code = "200";
    // The handler captures the code by reference, so assigning a new one changes the next answer
    // without replacing the handler.
    server.setHandler([&](const Server::Request&) {
        return Server::reply(200, contextsBody({ context("a") }, code));
    });
    EXPECT_TRUE(fetch(makeService(), { "a" }, true).succeeded);

    code = 201;
    // The fetch has to be forced. The first one left a fresh "a" in the cache, and a normal fetch
    // would be served from there without ever seeing the 201.
    const auto failed = fetch(makeService(), { "a" }, true);
    // A failed result can still carry assignments, so the flag and the contents have to be read
    // separately.
    EXPECT_FALSE(failed.succeeded);
    EXPECT_TRUE(logs.contains("[ABTest] Fetch failed error=ABTest response code was not 200 code=201 keyCount=1"));
    // The failed forced refresh keeps what the cache held and still returns it.
    EXPECT_TRUE(failed.assignments.contains("a"));
    EXPECT_TRUE(makeService().cache->contents().contains("a"));
}

TEST_F(ABTestServiceTest, NonSuccessStatusLogsOneLinePreview)
{
    const QByteArray longBody = "{\"error\":\"" + QByteArray(800, 'x') + "\"}";
    QByteArray body = longBody;
    server.setHandler([&](const Server::Request&) {
        return Server::reply(503, body, { { "X-Request-Id", "rid-5" } });
    });
    EXPECT_FALSE(fetch(makeService(), { "a", "b" }).succeeded);
    // The body is plain ASCII, so its first 500 bytes are also the first 500 characters the
    // preview keeps.
    EXPECT_TRUE(logs.contains("[ABTest] Fetch failed statusCode=503 keyCount=2 httpRequestID=rid-5 responseBody="
        + QString::fromLatin1(longBody.left(500)) + "..."));

    body = "overloaded\r\nX-Forged: yes";
    logs.clear();
    EXPECT_FALSE(fetch(makeService(), { "a" }).succeeded);
    const QStringList lines = logs.linesContaining("statusCode=503");
    // Server text containing a line break must stay inside the one log entry.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.front().endsWith("responseBody=overloaded\\r X-Forged: yes")) << lines.front().toStdString();

    // Five spaces leave nothing to show, so the log gives the byte count instead.
    body = "     ";
    logs.clear();
    EXPECT_FALSE(fetch(makeService(), { "a" }).succeeded);
    EXPECT_TRUE(logs.contains("httpRequestID=rid-5 responseBody=non_utf8_bytes_5"));
    // None of the failed fetches stored anything, not even an empty entry for the keys asked.
    EXPECT_TRUE(makeService().cache->contents().isEmpty());
}

TEST_F(ABTestServiceTest, EmptyBodyFailsWithTwoHundredButNotWithTwoHundredFour)
{
    int status = 200;
    server.setHandler([&](const Server::Request&) { return Server::reply(status); });
    // The client is also used directly, to separate what it reports itself from what the service
    // makes of it.
    HTTPABTestNetworkClient client(&network);
    ABTestRequest request { server.url("/x"), {}, QJsonObject { { "k", "v" } } };

    auto sent = QCoro::waitFor(client.send(request, {}));
    ASSERT_TRUE(sent.error);
    // A 200 promises content, so an empty body is an error of the client even though the exchange
    // itself worked.
    EXPECT_EQ(sent.error->kind, ABTestNetworkError::Kind::EmptyBody);
    EXPECT_EQ(server.requests().back().body, R"({"k":"v"})");
    EXPECT_FALSE(fetch(makeService(), { "a" }).succeeded);
    EXPECT_TRUE(logs.contains("[ABTest] Fetch failed error=" + sent.error->localizedDescription() + " keyCount=1"));

    status = 204;
    sent = QCoro::waitFor(client.send(request, {}));
    // For a 204 an empty body is normal, so the client reports success and leaves the rest to its
    // caller.
    EXPECT_TRUE(sent.succeeded());
    EXPECT_EQ(sent.response.statusCode, 204);
    EXPECT_TRUE(sent.body.isEmpty());
    // A 204 reaches the parser, which cannot read an empty document.
    logs.clear();
    EXPECT_FALSE(fetch(makeService(), { "a" }).succeeded);
    EXPECT_TRUE(logs.contains("[ABTest] Fetch failed error="));
    // The failure comes from parsing and must not be logged as a bad HTTP status.
    EXPECT_FALSE(logs.contains("statusCode="));

    // Any status is the caller's to judge.
    server.setHandler([](const Server::Request&) { return Server::reply(500, "{\"code\":500}"); });
    // A 500 with a body is a completed exchange for the client. The service is the one that turns
    // such a status into a failure.
    sent = QCoro::waitFor(client.send(request, {}));
    EXPECT_TRUE(sent.succeeded());
    EXPECT_EQ(sent.response.statusCode, 500);
    EXPECT_EQ(sent.body, "{\"code\":500}");
}

TEST_F(ABTestServiceTest, CacheServesFreshKeysAcrossRecreationAndFetchesOnlyStaleOnes)
{
    // Answers exactly the keys in the request, giving "a" an hour and the others a minute, so that
    // they expire at different times.
    server.setHandler([&](const Server::Request& request) {
        QList<QJsonObject> answered;
        for (const QJsonValue& k : QJsonDocument::fromJson(request.body).object().value("context_keys").toArray())
            answered.append(context(k.toString(), k.toString() == "a" ? 3600 : 60));
        return Server::reply(200, contextsBody(answered));
    });
    ASSERT_TRUE(fetch(makeService(), { "a", "b" }).succeeded);

    // A new service over a new cache object and a reopened settings file: nothing is sent.
    defaults = openDefaults();
    // Half of the minute given to "b" is over, which leaves the 30 seconds expected in its log
    // line.
    now = kStart.addSecs(30);
    logs.clear();
    auto result = fetch(makeService(), { "b", "a" });
    EXPECT_TRUE(result.succeeded);
    EXPECT_EQ(result.assignments.keys(), (QStringList { "a", "b" }));
    // Still the single request made by the first fetch.
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(logs.linesContaining("Cache hit key=").size(), 2);
    EXPECT_TRUE(logs.contains("[ABTest] Cache hit key=b status=experiment ttlRemainingSeconds=30"));
    EXPECT_TRUE(logs.contains("[ABTest] Fetch served from cache keyCount=2"));

    // b expires, a is still fresh: only b goes out and a comes from the cache.
    now = kStart.addSecs(61);
    result = fetch(makeService(), { "a", "b" });
    EXPECT_TRUE(result.succeeded);
    EXPECT_EQ(requestedKeys().last(), (QStringList { "b" }));
    // The new expiry counts from the second fetch: 61 + 60 puts it 121 seconds after the start.
    // The entry for "a" keeps its original date, which shows it was not fetched again.
    EXPECT_EQ(result.assignments["b"].expiresAt, now.addSecs(60));
    EXPECT_EQ(result.assignments["a"].expiresAt, kStart.addSecs(3600));

    // Forced refresh fetches both although both are fresh.
    result = fetch(makeService(), { "a", "b" }, true);
    EXPECT_TRUE(result.succeeded);
    EXPECT_EQ(requestedKeys().last(), (QStringList { "a", "b" }));
    // Forcing renews the expiry of "a" as well, moving it from 3600 to 3661 seconds after the
    // start.
    EXPECT_EQ(result.assignments["a"].expiresAt, now.addSecs(3600));
}

TEST_F(ABTestServiceTest, UnansweredKeyIsDroppedFromResultAndCache)
{
    // Leaves "a" unanswered and adds a key nobody asked for. The fetch still succeeds.
    server.setHandler([](const Server::Request&) {
        return Server::reply(200, contextsBody({ context("b", 60), context("zzz") }));
    });
    ASSERT_TRUE(fetch(makeService(), { "a", "b" }).succeeded);
    // Past the 60 seconds given to "b", so the next fetch has to ask the server again.
    now = kStart.addSecs(120);
    server.setHandler([](const Server::Request&) { return Server::reply(200, contextsBody({})); });
    logs.clear();
    const auto result = fetch(makeService(), { "b" });
    // A valid answer that lacks a requested key is a success with a gap, not a failure. The stale
    // "b" is not returned in its place.
    EXPECT_TRUE(result.succeeded);
    EXPECT_TRUE(result.assignments.isEmpty());
    EXPECT_TRUE(logs.contains("[ABTest] Response missing requested key=b"));
    // "b" was asked and not answered, so its old entry is removed. The unrequested "zzz" never got
    // in.
    EXPECT_TRUE(makeService().cache->contents().isEmpty());
}

TEST_F(ABTestServiceTest, DisabledNetworkAndEmptyKeysSendNothing)
{
    ABTestService service = makeService();
    // Both keys are blank and vanish in normalisation, so the fetch stops before any request.
    EXPECT_FALSE(fetch(service, { " ", "" }).succeeded);
    EXPECT_TRUE(logs.contains("[ABTest] Fetch skipped because key list is empty"));

    service.allowsNetworkRequests = false;
    const auto result = fetch(service, { "a" });
    EXPECT_FALSE(result.succeeded);
    EXPECT_TRUE(logs.contains("[ABTest] Fetch skipped because external services are disabled"));
    // Checked once at the end, so it covers both the empty key list and the disabled network.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ABTestServiceTest, CancellingMidRequestFailsTheFetchAndKeepsTheCache)
{
    // The answer never completes, so only the cancellation can end this fetch.
    server.setHandler([](const Server::Request&) { return Server::stalled(); });
    const ABTestService service = makeService();
    CancellationSource source;
    auto task = service.fetchAssignmentsWithResult({ "a" }, false, source.token());
    // Waits until the server has seen the request. Cancelling sooner could stop the fetch before
    // anything was sent, which is a different case.
    ASSERT_TRUE(test::waitUntil([&] { return !server.requests().empty(); }));
    source.cancel();
    const auto result = QCoro::waitFor(std::move(task));
    EXPECT_FALSE(result.succeeded);
    // Cancellation is logged like any other failed fetch, and the check below shows it stores
    // nothing.
    EXPECT_TRUE(logs.contains("[ABTest] Fetch failed error=cancelled keyCount=1"));
    EXPECT_TRUE(service.cache->contents().isEmpty());
}

TEST_F(ABTestServiceTest, RequestFollowsTheSelectedEnvironmentsEndpoint)
{
    InfoBundle bundle(QVariantMap {
        { "VXUpdateFeedURL", "https://updates.vendrel.example/appcast.xml" },
        { "VXStagingFeedURL", "https://updates-staging.vendrel.example/appcast.xml" },
        { "VXABTestProductionHost", "abtest.vendrel.example" },
        { "VXABTestStagingHost", "abtest-staging.vendrel.example" },
    });
    ABTestService service = makeService();
    // With the override gone, the URL has to be built from the hosts in the bundle.
    service.endpointURLOverride.reset();
    service.bundle = bundle;
    EXPECT_EQ(service.makeRequest({ "a" }).url, QUrl("https://abtest.vendrel.example/api/v1/context/fetch"));
    // The same service follows the change, so the environment is read each time a request is made.
    // Capitals and surrounding spaces in the setting are accepted.
    defaults->setValue("appEnvironment", " Staging ");
    EXPECT_EQ(service.makeRequest({ "a" }).url, QUrl("https://abtest-staging.vendrel.example/api/v1/context/fetch"));

    // A blank region counts as unknown, so geo carries no region member, not a blank one.
    service.regionProvider = [] { return std::optional<QString>("  "); };
    EXPECT_EQ(service.makeRequest({ "a" }).parameters.value("geo").toObject(), QJsonObject {});
}
