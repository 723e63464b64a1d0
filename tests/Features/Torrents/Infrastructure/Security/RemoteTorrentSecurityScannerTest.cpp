/*
 * Drives a scanner built on the real Qt network transport against an HTTP server on loopback, then
 * compares both the result and the requests the server recorded. A scan goes in two steps: the
 * credential is exchanged for a token at /api/v2/token, then the info hash is posted to
 * /api/v2/scans with that token in a header. Tests shape the service by installing reply handlers,
 * and the request counts show whether a token was reused, renewed or not asked for. The two static
 * helpers, the verdict mapping and the base URL check, are tested through tables without any
 * server.
 */
#include "Features/Torrents/Infrastructure/Security/RemoteTorrentSecurityScanner.h"
#include "Features/Torrents/Infrastructure/Security/QtNetworkRemoteSecurityScanTransport.h"

#include "support/LoopbackHttpServer.h"
#include "SecurityTestSupport.h"
#include "support/TestSandbox.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

namespace vx {
namespace {

    using test::LoopbackHttpServer;
    using Result = SecurityScanExpected<TorrentSecurityScanResult>;
    using R = TorrentSecurityScanResult;

    // This is already in the normalized form, 40 lower-case hex digits, so it can be compared
    // directly with what the scanner sends and with its in-progress entries.
    const QString kHash = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
    const RemoteSecurityScanAuthorization kCredential { QStringLiteral("user-1"), QStringLiteral("proof-1") };

    // A body that is not a JSON object comes back as an empty object, so a malformed request shows
    // up as a failed comparison rather than a crash.
    QJsonObject jsonBody(const QByteArray& body)
    {
        return QJsonDocument::fromJson(body).object();
    }

    // Builds an answer with exactly one item. The risk member is left out when the argument is
    // empty, so the scanner sees it as absent and not as an empty string.
    QByteArray scanAnswer(const QString& hash, const QString& verdict, const QString& risk = {})
    {
        QJsonObject item { { QStringLiteral("infoHash"), hash }, { QStringLiteral("verdict"), verdict } };
        if (!risk.isEmpty())
            item.insert(QStringLiteral("risk"), risk);
        return QJsonDocument(QJsonObject { { QStringLiteral("result"), QJsonArray { item } } }).toJson();
    }

    // A scanning service on loopback: hands out "token-1", "token-2", ... and
    // answers scans with what `scanReply` returns (by default "undetected").
    class FakeService {
    public:
        // The handler captures this and looks at the reply members on each request. A test can
        // therefore install or clear them after the service and even the scanner exist, but the
        // object must stay where it was built.
        FakeService()
        {
            server.setHandler([this](const LoopbackHttpServer::Request& request) -> LoopbackHttpServer::Reply {
                if (request.path == "/api/v2/token") {
                    if (tokenReply)
                        return tokenReply(request);
                    // The counter moves only for tokens handed out here, so the number in a token
                    // tells which fetch produced it. An answer from tokenReply leaves it alone.
                    return LoopbackHttpServer::json(200, "{\"token\":\"token-" + QByteArray::number(++issued) + "\"}");
                }
                if (request.path == "/api/v2/scans") {
                    if (scanReply)
                        return scanReply(request);
                    // Echoes the first requested hash, so the answer matches whatever hash the
                    // test scanned, in the form in which the scanner sent it.
                    const auto hashes = jsonBody(request.body).value(QStringLiteral("torrentInfoHashes")).toArray();
                    return LoopbackHttpServer::json(
                        200, scanAnswer(hashes.at(0).toString(), QStringLiteral("undetected")));
                }
                // Paths are compared exactly, so a URL joined wrongly, such as /api//v2/token,
                // ends here and makes the scan fail.
                return LoopbackHttpServer::json(404, {});
            });
        }

        // Ends in "api" without the version part; the scanner itself has to add v2/token and
        // v2/scans to reach the handler's paths.
        QUrl baseURL() const { return server.url(QStringLiteral("api")); }
        QList<LoopbackHttpServer::Request> tokenRequests() const { return server.requestsTo("/api/v2/token"); }
        QList<LoopbackHttpServer::Request> scanRequests() const { return server.requestsTo("/api/v2/scans"); }

        LoopbackHttpServer server;
        int issued = 0;
        // An empty handler means the default answer, so assigning {} returns the service to its
        // normal behaviour.
        LoopbackHttpServer::Handler tokenReply;
        LoopbackHttpServer::Handler scanReply;
    };

    // GoogleTest builds a new fixture for each test, so recorded requests and the token counter
    // start from nothing. The transport is shared by all scanners of one test, while a token
    // belongs to the scanner that fetched it.
    class RemoteTorrentSecurityScannerTest : public ::testing::Test {
    protected:
        RemoteTorrentSecurityScanner makeScanner(std::chrono::milliseconds timeout = 5s)
        {
            return RemoteTorrentSecurityScanner(service.baseURL(), transport, timeout);
        }

        // Turns the asynchronous scan into a plain call: it starts a coroutine and spins the wait
        // helper until the result is there. Passing std::nullopt as the credential stands for a
        // user without one.
        static Result run(RemoteTorrentSecurityScanner& scanner, const QString& hash,
            std::optional<RemoteSecurityScanAuthorization> credential = kCredential, CancellationToken token = {})
        {
            std::optional<Result> result;
            // A coroutine lambda reaches its captures through the lambda object, so the lambda
            // needs a name that lives across the wait; calling a temporary would leave the resumed
            // body with dangling captures.
            auto body = [&]() -> QCoro::Task<> { result = co_await scanner.scan(hash, credential, token); };
            // A QCoro task starts running at the call, and dropping the returned task does not
            // stop it, so the result arrives through the captured variable.
            body();
            // The fatal ASSERT macros need a function returning void, so a timeout is recorded
            // here without stopping, and the caller gets a default Result.
            EXPECT_TRUE(test::waitUntil([&] { return result.has_value(); }));
            return result.value_or(Result {});
        }

        // The ASSERT leaves only this helper, not the calling test. It is there so that failure()
        // is not read from a result that holds a value.
        static void expectFailure(const Result& result, const SecurityScanFailure& expected)
        {
            ASSERT_FALSE(result.hasValue());
            EXPECT_EQ(result.failure(), expected) << test::describe(result.failure());
        }

        FakeService service;
        std::shared_ptr<QtNetworkRemoteSecurityScanTransport> transport
            = std::make_shared<QtNetworkRemoteSecurityScanTransport>();
    };

    TEST_F(RemoteTorrentSecurityScannerTest, twoScansShareOneTokenAndSendTheProtocolExactly)
    {
        auto scanner = makeScanner();
        // Blanks, the newline and the capitals are there to be normalized away: the request body
        // further down must hold kHash exactly.
        const Result first = run(scanner, QStringLiteral("  0123456789ABCDEF0123456789abcdef01234567\n"));
        const Result second = run(scanner, QStringLiteral("89abcdef0123456789abcdef0123456789abcdef"));

        ASSERT_TRUE(first.hasValue()) << test::describe(first.failure());
        ASSERT_TRUE(second.hasValue()) << test::describe(second.failure());
        EXPECT_EQ(first.value(), R::Safe);
        // Size checks that guard an index are ASSERTs, since going on would read past the end of
        // the list.
        ASSERT_EQ(service.tokenRequests().size(), 1);
        ASSERT_EQ(service.scanRequests().size(), 2);

        const auto tokenRequest = service.tokenRequests()[0];
        EXPECT_EQ(tokenRequest.method, "POST");
        EXPECT_EQ(tokenRequest.header("content-type"), "application/json");
        // The token request is the one that obtains a token, so it must go out without the header,
        // and the credential travels in its body only.
        EXPECT_FALSE(tokenRequest.hasHeader("x-sl-token"));
        EXPECT_EQ(jsonBody(tokenRequest.body),
            (QJsonObject { { QStringLiteral("userId"), QStringLiteral("user-1") },
                { QStringLiteral("proof"), QStringLiteral("proof-1") } }));

        const auto scanRequest = service.scanRequests()[0];
        EXPECT_EQ(scanRequest.method, "POST");
        EXPECT_EQ(scanRequest.header("content-type"), "application/json");
        EXPECT_EQ(scanRequest.header("x-sl-token"), "token-1");
        // Whole objects are compared, so an additional member in the request would fail the test
        // just as a missing one would.
        EXPECT_EQ(jsonBody(scanRequest.body),
            (QJsonObject { { QStringLiteral("torrentInfoHashes"), QJsonArray { kHash } } }));
        EXPECT_EQ(service.scanRequests()[1].header("x-sl-token"), "token-1");
        // A finished scan must give up its entry, otherwise the same hash could not be scanned
        // again.
        EXPECT_TRUE(scanner.inProgressInfoHashes().isEmpty());

        // Handing out the cached token leaves it cached: a third scan sends it too.
        ASSERT_TRUE(run(scanner, QStringLiteral("89abcdef0123456789abcdef0123456789abcdef")).hasValue());
        EXPECT_EQ(service.tokenRequests().size(), 1);
        ASSERT_EQ(service.scanRequests().size(), 3);
        EXPECT_EQ(service.scanRequests()[2].header("x-sl-token"), "token-1");
    }

    // Three scans with two credentials give two token requests: token-1 for the default
    // credential, then token-2, which the third scan reuses.
    TEST_F(RemoteTorrentSecurityScannerTest, anotherCredentialFetchesAndCachesItsOwnToken)
    {
        auto scanner = makeScanner();
        run(scanner, kHash);
        // Only the proof differs. A cache keyed by user alone would wrongly send token-1 for this
        // credential.
        const RemoteSecurityScanAuthorization other { kCredential.userID, QStringLiteral("proof-2") };
        EXPECT_TRUE(run(scanner, kHash, other).hasValue());
        EXPECT_TRUE(run(scanner, kHash, other).hasValue());

        ASSERT_EQ(service.tokenRequests().size(), 2);
        EXPECT_EQ(jsonBody(service.tokenRequests()[1].body).value(QStringLiteral("proof")).toString(), "proof-2");
        ASSERT_EQ(service.scanRequests().size(), 3);
        EXPECT_EQ(service.scanRequests()[2].header("x-sl-token"), "token-2");
    }

    // Each status gives the sequence token-1, refused, token-2, refused, and then stops. The limit
    // of one renewal keeps a service that refuses everything from causing an endless loop.
    TEST_F(RemoteTorrentSecurityScannerTest, rejectedTokenIsRenewedOnceThenTheStatusIsReported)
    {
        for (const int status : { 401, 403 }) {
            // A service of its own for each status lets the counts and the token numbers start
            // again, so both rounds can expect the same values.
            FakeService local;
            RemoteTorrentSecurityScanner scanner(local.baseURL(), transport, 5s);
            local.scanReply = [status](const auto&) { return LoopbackHttpServer::json(status, "{}"); };

            expectFailure(run(scanner, kHash), SecurityScanFailure::scan(TorrentSecurityScanError::httpStatus(status)));
            EXPECT_EQ(local.tokenRequests().size(), 2) << status;
            ASSERT_EQ(local.scanRequests().size(), 2) << status;
            EXPECT_EQ(local.scanRequests()[0].header("x-sl-token"), "token-1");
            EXPECT_EQ(local.scanRequests()[1].header("x-sl-token"), "token-2");
            EXPECT_TRUE(scanner.inProgressInfoHashes().isEmpty());
        }
    }

    TEST_F(RemoteTorrentSecurityScannerTest, retryWithRenewedTokenCanSucceedAndKeepsTheNewToken)
    {
        auto scanner = makeScanner();
        // Only token-1 is refused, so the first run needs two scan requests and succeeds with
        // token-2.
        service.scanReply = [](const LoopbackHttpServer::Request& request) {
            if (request.header("x-sl-token") == "token-1")
                return LoopbackHttpServer::json(401, {});
            // The verdict "x" is not a known word; the risk "high" alone leads to HighRisk.
            return LoopbackHttpServer::json(200, scanAnswer(kHash, QStringLiteral("x"), QStringLiteral("high")));
        };
        const Result result = run(scanner, kHash);
        ASSERT_TRUE(result.hasValue()) << test::describe(result.failure());
        EXPECT_EQ(result.value(), R::HighRisk);

        // The second run must start with token-2. Had the refused token stayed in the cache, this
        // run would have met another 401 and fetched a third token.
        run(scanner, kHash);
        EXPECT_EQ(service.tokenRequests().size(), 2);
        EXPECT_EQ(service.scanRequests().last().header("x-sl-token"), "token-2");
    }

    // Renewal is reserved for a scan answered with 401 or 403. A 500 on the scan, or a 401 on the
    // token request itself, is reported at once.
    TEST_F(RemoteTorrentSecurityScannerTest, otherFailingStatusesAreNotRetried)
    {
        auto scanner = makeScanner();
        service.scanReply = [](const auto&) { return LoopbackHttpServer::json(500, "{\"token\":\"leak?\"}"); };
        expectFailure(run(scanner, kHash), SecurityScanFailure::scan(TorrentSecurityScanError::httpStatus(500)));
        EXPECT_EQ(service.tokenRequests().size(), 1);
        EXPECT_EQ(service.scanRequests().size(), 1);

        // The scan handler is cleared so that only the token step can fail in the second half.
        service.scanReply = {};
        service.tokenReply = [](const auto&) { return LoopbackHttpServer::json(401, {}); };
        // The first scanner already holds token-1 and would skip the token request, so a scanner
        // with an empty cache is needed to reach the 401.
        auto fresh = makeScanner();
        expectFailure(run(fresh, kHash), SecurityScanFailure::scan(TorrentSecurityScanError::httpStatus(401)));
        EXPECT_EQ(service.tokenRequests().size(), 2) << "one token request for each scanner, none retried";
        // Still the one request from the first scanner: without a token the scan step is not
        // reached.
        EXPECT_EQ(service.scanRequests().size(), 1);
    }

    // Covers the checks made before any traffic: the hash, the credential and the service URL. The
    // request list is looked at once at the end, so a stray request from any case on this service
    // would be seen.
    TEST_F(RemoteTorrentSecurityScannerTest, requestsThatCannotBeMadeSendNothing)
    {
        auto scanner = makeScanner();
        // Each entry breaks a different rule: too long, too short, a digit outside hex, empty, and
        // a blank in the middle. The last one is 16 + 1 + 16 + 7 = 40 characters, so a check of
        // the length alone would let it through, and trimming does not remove an inner blank.
        const QString invalidHashes[] = {
            QString(64, u'a'), // version 2
            kHash.left(39),
            kHash.left(39) + u'g',
            QString(),
            QStringLiteral("0123456789abcdef 0123456789abcdef0123456"),
        };
        for (const QString& hash : invalidHashes)
            expectFailure(run(scanner, hash), SecurityScanFailure::scan(TorrentSecurityScanError::invalidInfoHash()));
        expectFailure(
            run(scanner, kHash, std::nullopt), SecurityScanFailure::scan(TorrentSecurityScanError::unavailable()));

        // No base URL at all is a valid construction; the scan then reports unavailable, just as
        // it does for a missing credential.
        RemoteTorrentSecurityScanner withoutService(std::nullopt, transport);
        expectFailure(run(withoutService, kHash), SecurityScanFailure::scan(TorrentSecurityScanError::unavailable()));
        // Plain HTTP is refused for a host that is not loopback. The scanner then behaves as if no
        // service were configured instead of sending the credential unencrypted.
        RemoteTorrentSecurityScanner plainHTTP(QUrl(QStringLiteral("http://scan.example/api")), transport);
        EXPECT_FALSE(plainHTTP.hasService());
        expectFailure(run(plainHTTP, kHash), SecurityScanFailure::scan(TorrentSecurityScanError::unavailable()));

        EXPECT_TRUE(service.server.requests().isEmpty());
    }

    // A token is trimmed first and must then be a non-empty string without control characters.
    // Anything else ends the scan with invalidResponse before the scan request is sent.
    TEST_F(RemoteTorrentSecurityScannerTest, tokenAnswersAreDecodedStrictly)
    {
        struct Case {
            QByteArray body;
            std::optional<QByteArray> sentToken; // none: the scan fails with invalidResponse
        };
        // The doubled backslashes put JSON escapes in the body, so the control characters appear
        // only once the JSON is decoded. That is why the newline at the end of the padded token is
        // trimmed away and accepted, while one between other characters is refused.
        const Case cases[] = {
            { "{\"token\":\"  padded \\n\"}", QByteArray("padded") },
            { "{\"token\":\"t\",\"expires\":5}", QByteArray("t") },
            { "{\"token\":\"   \"}", std::nullopt },
            { "{\"token\":42}", std::nullopt },
            { "{\"token\":null}", std::nullopt },
            { "{}", std::nullopt },
            { "[\"token\"]", std::nullopt },
            { "", std::nullopt },
            { "not json", std::nullopt },
            // Control characters would be sent raw in the token header.
            { "{\"token\":\"abc\\r\\nX-Injected: 1\"}", std::nullopt },
            { "{\"token\":\"abc\\nX-Injected: 1\"}", std::nullopt },
            { "{\"token\":\"abc\\u0000def\"}", std::nullopt },
            { "{\"token\":\"abc\\tdef\"}", std::nullopt },
            { "{\"token\":\"abc\\u007fdef\"}", std::nullopt },
            { "{\"token\":\"abc\\u001bdef\"}", std::nullopt },
        };
        for (const Case& c : cases) {
            FakeService local;
            // Capturing the case by reference is fine because the table outlives the service built
            // in each round.
            local.tokenReply = [&c](const auto&) { return LoopbackHttpServer::json(200, c.body); };
            RemoteTorrentSecurityScanner scanner(local.baseURL(), transport, 5s);
            const Result result = run(scanner, kHash);
            if (c.sentToken) {
                EXPECT_TRUE(result.hasValue()) << c.body.constData();
                ASSERT_EQ(local.scanRequests().size(), 1) << c.body.constData();
                EXPECT_EQ(local.scanRequests()[0].header("x-sl-token"), *c.sentToken);
            } else {
                // The refusal has to come from decoding: the HTTP status was 200 in every case.
                expectFailure(result, SecurityScanFailure::scan(TorrentSecurityScanError::invalidResponse()));
                EXPECT_TRUE(local.scanRequests().isEmpty()) << c.body.constData();
            }
        }
    }

    // Only items whose normalized hash equals the scanned one count, and the strongest of them
    // decides. An answer without a matching item is an invalidResponse and not Safe, so a missing
    // verdict cannot pass as a good one.
    TEST_F(RemoteTorrentSecurityScannerTest, scanAnswersAreDecodedStrictly)
    {
        const QString upper = kHash.toUpper();
        const QString other = QStringLiteral("ffffffffffffffffffffffffffffffffffffffff");
        struct Case {
            const char* name;
            QByteArray body;
            std::optional<R> expected; // none: invalidResponse
        };
        // In the case with three items the "high" belongs to another hash and is ignored, which
        // leaves low and medium, hence MediumRisk. A malformed item spoils the whole answer even
        // when an earlier item matched, and null is read as absent while a number is an error.
        const Case cases[] = {
            { "matching item", scanAnswer(kHash, QStringLiteral("malicious"), QStringLiteral("medium")),
                R::MediumRisk },
            { "upper-case item", scanAnswer(upper, QStringLiteral("undetected")), R::Safe },
            { "only another hash", scanAnswer(other, QStringLiteral("undetected")), std::nullopt },
            { "the strongest warning of the matching items wins",
                QByteArray("{\"result\":[{\"infoHash\":\"" + other.toLatin1()
                    + "\",\"verdict\":\"high\"},{\"infoHash\":\" " + kHash.toLatin1()
                    + "\",\"verdict\":\"low\"},{\"infoHash\":\"" + kHash.toLatin1() + "\",\"verdict\":\"medium\"}]}"),
                R::MediumRisk },
            { "a clean item listed first does not hide a risk",
                QByteArray("{\"result\":[{\"infoHash\":\"" + kHash.toLatin1()
                    + "\",\"verdict\":\"undetected\"},{\"infoHash\":\"" + upper.toLatin1()
                    + "\",\"risk\":\"high\"}]}"),
                R::HighRisk },
            { "a risk listed first stays",
                QByteArray("{\"result\":[{\"infoHash\":\"" + kHash.toLatin1()
                    + "\",\"risk\":\"high\"},{\"infoHash\":\"" + kHash.toLatin1()
                    + "\",\"verdict\":\"undetected\"}]}"),
                R::HighRisk },
            { "unknown outranks safe",
                QByteArray("{\"result\":[{\"infoHash\":\"" + kHash.toLatin1()
                    + "\",\"verdict\":\"undetected\"},{\"infoHash\":\"" + kHash.toLatin1()
                    + "\",\"verdict\":\"unknown\"}]}"),
                R::Unknown },
            { "null verdict counts as absent",
                QByteArray(
                    "{\"result\":[{\"infoHash\":\"" + kHash.toLatin1() + "\",\"verdict\":null,\"risk\":\"high\"}]}"),
                R::HighRisk },
            { "no verdict and no risk", QByteArray("{\"result\":[{\"infoHash\":\"" + kHash.toLatin1() + "\"}]}"),
                R::Unknown },
            { "unknown members ignored",
                QByteArray("{\"extra\":1,\"result\":[{\"infoHash\":\"" + kHash.toLatin1()
                    + "\",\"verdict\":\"suspicious\",\"x\":[]}]}"),
                R::LowRisk },
            { "verdict of the wrong type",
                QByteArray("{\"result\":[{\"infoHash\":\"" + kHash.toLatin1() + "\",\"verdict\":3}]}"), std::nullopt },
            { "malformed later item",
                QByteArray("{\"result\":[{\"infoHash\":\"" + kHash.toLatin1()
                    + "\",\"verdict\":\"high\"},{\"verdict\":\"x\"}]}"),
                std::nullopt },
            { "result not an array", "{\"result\":{}}", std::nullopt },
            { "no result", "{}", std::nullopt },
            { "empty result", "{\"result\":[]}", std::nullopt },
            { "empty body", "", std::nullopt },
        };
        for (const Case& c : cases) {
            FakeService local;
            local.scanReply = [&c](const auto&) { return LoopbackHttpServer::json(200, c.body); };
            RemoteTorrentSecurityScanner scanner(local.baseURL(), transport, 5s);
            const Result result = run(scanner, kHash);
            if (c.expected) {
                ASSERT_TRUE(result.hasValue()) << c.name << ": " << test::describe(result.failure());
                EXPECT_EQ(result.value(), *c.expected) << c.name;
            } else {
                // The failure is checked in place rather than with expectFailure, so that the case
                // name appears in the message.
                ASSERT_FALSE(result.hasValue()) << c.name;
                EXPECT_EQ(result.failure(), SecurityScanFailure::scan(TorrentSecurityScanError::invalidResponse()))
                    << c.name << ": " << test::describe(result.failure());
            }
        }
    }

    // The table fixes an order of precedence. A verdict of unknown or undetected settles the
    // result whatever the risk says; otherwise a non-blank risk decides, and only without one is
    // the verdict itself read as a level. So "high" with risk "low" gives LowRisk, and "malicious"
    // alone gives Unknown.
    TEST(RemoteTorrentSecurityScannerMapping, verdictAndRiskTable)
    {
        const std::optional<QString> none;
        // Wraps the text as present, so s("") is an empty string that was sent and differs from
        // none, a member that was not there. Both lead to the same result here.
        const auto s = [](const char* text) { return std::optional<QString>(QString::fromUtf8(text)); };
        struct Case {
            std::optional<QString> verdict;
            std::optional<QString> risk;
            R expected;
        };
        const Case cases[] = {
            { s("unknown"), s("high"), R::Unknown },
            { s(" UNKNOWN "), none, R::Unknown },
            { s("undetected"), s("high"), R::Safe },
            { s("Undetected\n"), none, R::Safe },
            { s("malicious"), s("high"), R::HighRisk },
            { s("malicious"), s("  High "), R::HighRisk },
            { none, s("medium"), R::MediumRisk },
            { s("detected"), s("low"), R::LowRisk },
            { s("detected"), s("suspicious"), R::LowRisk },
            { s("detected"), s("severe"), R::Unknown },
            { s("high"), none, R::HighRisk },
            { s("medium"), s("   "), R::MediumRisk },
            { s("low"), none, R::LowRisk },
            { s("suspicious"), none, R::LowRisk },
            { s("malicious"), none, R::Unknown },
            { s("high"), s("low"), R::LowRisk },
            { none, none, R::Unknown },
            { s(""), s(""), R::Unknown },
        };
        // The scanner class maps through a static function, so no service, transport or event loop
        // is needed.
        for (const Case& c : cases)
            EXPECT_EQ(RemoteTorrentSecurityScanner::scanResult(c.verdict, c.risk), c.expected)
                << c.verdict.value_or(QStringLiteral("<none>")).toStdString() << " / "
                << c.risk.value_or(QStringLiteral("<none>")).toStdString();
    }

    TEST(RemoteTorrentSecurityScannerMapping, acceptedBaseURLs)
    {
        const std::pair<const char*, bool> cases[] = {
            { "https://scan.example/api", true },
            { "https://scan.example", true },
            { "http://127.0.0.1:8080/api", true },
            { "http://[::1]:8080/", true },
            { "http://scan.example/api", false },
            { "http://10.0.0.1/api", false },
            { "ftp://scan.example/", false },
            { "https:///nohost", false },
            { "", false },
        };
        for (const auto& [text, accepted] : cases)
            EXPECT_EQ(
                RemoteTorrentSecurityScanner::acceptedBaseURL(QUrl(QString::fromUtf8(text))).has_value(), accepted)
                << text;
    }

    // Entries are kept by normalized hash, so a second scan of the same torrent is refused while
    // the first is running, however its hash is written.
    TEST_F(RemoteTorrentSecurityScannerTest, oneScanPerHashAtATime)
    {
        auto scanner = makeScanner();
        // The token step answers normally and only the scan stalls, so the first scan stays open
        // for as long as the test needs it.
        service.scanReply = [](const auto&) { return LoopbackHttpServer::stalled(); };
        CancellationSource cancel;
        std::optional<Result> first;
        // The coroutine is started by hand because run() would wait for a scan that does not
        // finish until it is cancelled.
        auto body = [&]() -> QCoro::Task<> { first = co_await scanner.scan(kHash, kCredential, cancel.token()); };
        body();
        // Waiting for the scan request to arrive makes sure the first scan is past its token step
        // before the second one starts.
        ASSERT_TRUE(test::waitUntil([&] { return service.scanRequests().size() == 1; }));
        EXPECT_TRUE(scanner.inProgressInfoHashes().contains(kHash));

        expectFailure(run(scanner, kHash.toUpper()),
            SecurityScanFailure::scan(TorrentSecurityScanError::scanAlreadyInProgress()));
        // The refused call must not tidy up an entry it did not create, or a third call could
        // start alongside the running scan.
        EXPECT_TRUE(scanner.inProgressInfoHashes().contains(kHash)) << "the running scan keeps its entry";

        cancel.cancel();
        ASSERT_TRUE(test::waitUntil([&] { return first.has_value(); }));
        ASSERT_FALSE(first->hasValue());
        // Cancelling while a request is open may surface either as the Cancelled kind or as a URL
        // error with code -999, and the test accepts both.
        EXPECT_TRUE(
            first->failure().kind() == SecurityScanFailure::Kind::Cancelled || first->failure().urlErrorCode() == -999)
            << test::describe(first->failure());
        EXPECT_TRUE(scanner.inProgressInfoHashes().isEmpty());
    }

    // A token cancelled beforehand must be noticed before the first request. Here the failure has
    // to be exactly cancelled(), because no network operation exists that could report an error of
    // its own.
    TEST_F(RemoteTorrentSecurityScannerTest, cancelledBeforeStartSendsNothing)
    {
        auto scanner = makeScanner();
        CancellationSource cancel;
        cancel.cancel();
        expectFailure(run(scanner, kHash, kCredential, cancel.token()), SecurityScanFailure::cancelled());
        EXPECT_TRUE(service.server.requests().isEmpty());
        EXPECT_TRUE(scanner.inProgressInfoHashes().isEmpty());
    }

    TEST_F(RemoteTorrentSecurityScannerTest, redirectToAnotherOriginDoesNotCarryTheToken)
    {
        // A second server has another port and therefore another origin. It would give a perfectly
        // valid answer, so a followed redirect would show up as a successful scan.
        LoopbackHttpServer elsewhere(
            [](const auto&) { return LoopbackHttpServer::json(200, scanAnswer(kHash, "undetected")); });
        const QByteArray target = elsewhere.url(QStringLiteral("api/v2/scans")).toEncoded();
        // Status 307 asks the client to repeat the same method and body at the new address, which
        // makes it the redirect that would pass on the whole request.
        service.scanReply = [&](const auto&) { return LoopbackHttpServer::redirect(307, target); };
        auto scanner = makeScanner();

        expectFailure(run(scanner, kHash), SecurityScanFailure::scan(TorrentSecurityScanError::httpStatus(307)));
        // A request sent late would arrive only after the result, so the event loop runs a little
        // longer before the other server's list is checked.
        test::spinEventLoop(100ms);
        EXPECT_TRUE(elsewhere.requests().isEmpty());
    }

    // The very first step stalls here, so this also shows that the timeout covers the token
    // request and that the in-progress entry is removed after it.
    TEST_F(RemoteTorrentSecurityScannerTest, stalledServiceTimesOut)
    {
        service.tokenReply = [](const auto&) { return LoopbackHttpServer::stalled(); };
        auto scanner = makeScanner(150ms);
        const Result result = run(scanner, kHash);
        ASSERT_FALSE(result.hasValue());
        // A timeout is reported as a URL loading failure with code -1001, which keeps it apart
        // from a cancelled scan and from an HTTP status.
        EXPECT_EQ(result.failure().kind(), SecurityScanFailure::Kind::UrlLoading);
        EXPECT_EQ(result.failure().urlErrorCode(), -1001) << test::describe(result.failure());
        EXPECT_TRUE(scanner.inProgressInfoHashes().isEmpty());
    }

    // The base already ends in a slash, so adding another would give /api//v2/token, which the
    // fake service answers with 404.
    TEST_F(RemoteTorrentSecurityScannerTest, baseURLWithTrailingSlashJoinsOnce)
    {
        RemoteTorrentSecurityScanner scanner(service.server.url(QStringLiteral("api/")), transport, 5s);
        EXPECT_TRUE(run(scanner, kHash).hasValue());
        EXPECT_EQ(service.tokenRequests().size(), 1);
        EXPECT_EQ(service.scanRequests().size(), 1);
    }

} // namespace
} // namespace vx
