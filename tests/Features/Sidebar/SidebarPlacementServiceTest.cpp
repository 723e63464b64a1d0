/*
 * Checks how the ad and activity services turn an experiment answer into a sidebar card, from the
 * HTTP request to the log lines. The fixture builds an experiment service over a loopback server,
 * a settings file and a clock the test sets; a fetch helper then runs one fetch to its end and
 * returns the result. The ad service accepts a fresh cached assignment, while the activity service
 * asks the server on each fetch. Both report a time to live that tells the caller when to fetch
 * again: 60 after a failed request, 0 when the assignment is absent from the answer.
 */
#include "Features/Sidebar/Application/SidebarActivityService.h"
#include "Features/Sidebar/Application/SidebarAdService.h"
#include "Shared/ABTest/HTTPABTestNetworkClient.h"

#include "Shared/ABTest/TelemetryTestSupport.h"
#include "SidebarPlacementTestSupport.h"
#include "support/TestSandbox.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace vx;
using Server = test::LoopbackHttpServer;

namespace vx {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// SidebarAdFetchResult; otherwise a failed comparison would print raw bytes. Both times to live
// are printed because the card and the result each carry one and they are compared separately.
void PrintTo(const SidebarAdFetchResult& result, std::ostream* os)
{
    *os << "configuration=";
    if (result.configuration)
        *os << result.configuration->imageURL.toString().toStdString() << " -> "
            << result.configuration->linkURL.toString().toStdString() << " ttl " << result.configuration->ttlSeconds;
    else
        *os << "none";
    *os << " ttlSeconds=" << result.ttlSeconds << " requestSucceeded=" << result.requestSucceeded;
}

} // namespace vx

namespace {

// The fixture's clock starts here, and the tests set it as an offset from this instant, so expiry
// does not depend on the real time.
const QDateTime kStart = QDateTime::fromMSecsSinceEpoch(1'750'000'000'000, Qt::UTC);

// A service answer with one context per (key, parameters) pair; the parameters
// are spliced in as JSON text.
QByteArray answer(const QList<std::pair<QString, QByteArray>>& contexts, qint64 status = 1, qint64 ttl = 600)
{
    QByteArray list;
    for (const auto& [key, parameters] : contexts) {
        if (!list.isEmpty())
            list += ',';
        list += R"({"key":")" + key.toUtf8() + R"(","status":)" + QByteArray::number(status) + R"(,"ttl_seconds":)"
            + QByteArray::number(ttl) + R"(,"matched_group":"g","parameters":)" + parameters + "}";
    }
    return R"({"code":200,"data":{"request_id":"p","contexts":[)" + list + "]}}";
}

const QByteArray kCompleteAd
    = R"({"image_url":"https://cdn.example.com/card.png","link_url":"https://example.com/go"})";
// The top-level title and summary are the fallback texts; the only localization is "de", so a test
// can reach both paths by its choice of locale.
const QByteArray kCompleteActivity = R"({"activity_id":"spring","title":"Spring","summary":"News",)"
                                     R"("localizations":{"de":{"title":"Frühling","summary":"Neues"}},)"
                                     R"("primary_action":{"type":"in_app_detail","url":"https://example.com/spring"}})";

class SidebarPlacementServiceTest : public ::testing::Test {
protected:
    void SetUp() override { test::useTelemetryTestEnvironment(); }

    // Builds a new service on each call; what carries over between two fetches lies in the
    // fixture's settings, clock, network manager and server. The service keeps pointers into the
    // fixture, so it must not outlive the test.
    ABTestService makeABTestService()
    {
        ABTestService service;
        service.appIdentity = { "vx_mac_qiv", "Vendrel-macOS" };
        service.endpointURLOverride = server.url("/api/v1/context/fetch");
        service.defaults = defaults;
        service.appVersionProvider = [] { return QStringLiteral("2.5.1"); };
        service.regionProvider = [] { return std::optional<QString>("DE"); };
        service.networkClient = std::make_shared<HTTPABTestNetworkClient>(&network);
        // A new cache object each time, over the same settings and key: an assignment stored by
        // one fetch is found by the next one only through the settings.
        service.cache = std::make_shared<ABTestCache>(defaults, QStringLiteral("abtest-cache"));
        // Reads the clock when asked, so a test may move `now` after the service was built.
        service.dateProvider = [this] { return now; };
        service.allowsNetworkRequests = true;
        return service;
    }

    // waitFor spins an event loop until the coroutine ends. The temporary service lives until the
    // end of the full expression, and so through the whole fetch.
    SidebarAdFetchResult fetchAd() { return QCoro::waitFor(SidebarAdService { makeABTestService() }.fetchPlacement()); }
    SidebarActivityFetchResult fetchActivity()
    {
        return QCoro::waitFor(SidebarActivityService { makeABTestService() }.fetchPlacement());
    }

    void answerWith(const QByteArray& body)
    {
        // The body is captured by value because the handler runs later, when the caller's
        // temporary is gone.
        server.setHandler([body](const Server::Request&) { return Server::json(200, body); });
    }
    void failRequests()
    {
        server.setHandler([](const Server::Request&) { return Server::reply(503, "down"); });
    }

    // The log lines of the sidebar, without the experiment service's own.
    QStringList sidebarLines() const { return logs.linesContaining(QStringLiteral("[Sidebar]")); }

    // The sandbox comes before the settings so that it is destroyed after them.
    test::TestSandbox sandbox;
    std::shared_ptr<UserDefaults> defaults
        = std::make_shared<UserDefaults>(sandbox.path(QStringLiteral("Preferences/suite.ini")));
    QNetworkAccessManager network;
    Server server;
    QDateTime now = kStart;
    test::TelemetryLogCapture logs;
};

} // namespace

TEST_F(SidebarPlacementServiceTest, AdCardAsksWithItsKeyAndUsesAFreshCachedAssignment)
{
    answerWith(answer({ { SidebarAdService::contextKey, kCompleteAd } }, 1, 600));
    const SidebarAdFetchResult expected {
        SidebarAdConfiguration { QUrl("https://cdn.example.com/card.png"), QUrl("https://example.com/go"), 600 },
        600,
        true,
    };
    EXPECT_EQ(fetchAd(), expected);
    ASSERT_EQ(server.requests().size(), 1);
    // The closing bracket right after the key shows that no other key was asked for.
    EXPECT_TRUE(server.requests().front().body.contains("\"context_keys\":[\"mac_sidebar_ad_config\"]"));

    // Still fresh 100 s later: answered from the cache with the time to live it
    // was fetched with, not the time left.
    now = kStart.addSecs(100);
    EXPECT_EQ(fetchAd(), expected);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(sidebarLines().isEmpty()) << sidebarLines().join('\n').toStdString();
}

TEST_F(SidebarPlacementServiceTest, AdCardAfterAFailedRequestRetriesInAMinuteWithoutALogLine)
{
    // The cache holds a complete card, but it has expired and the request fails.
    answerWith(answer({ { SidebarAdService::contextKey, kCompleteAd } }, 1, 60));
    ASSERT_TRUE(fetchAd().configuration);
    // One second past the 60 s time to live, so the cache no longer answers and the request has to
    // be made.
    now = kStart.addSecs(61);
    failRequests();
    // The 60 is the delay after a failure, not the expired assignment's time to live, which
    // happens to be equal. The activity test below gets the same 60 with 3600 in the cache.
    EXPECT_EQ(fetchAd(), (SidebarAdFetchResult { std::nullopt, 60, false }));
    EXPECT_EQ(server.requests().size(), 2);

    // A server that cannot be reached at all alike.
    server.close();
    EXPECT_EQ(fetchAd(), (SidebarAdFetchResult { std::nullopt, 60, false }));
    EXPECT_TRUE(sidebarLines().isEmpty()) << sidebarLines().join('\n').toStdString();
}

TEST_F(SidebarPlacementServiceTest, AdCardMissingFromTheAnswerWarnsOnce)
{
    answerWith(answer({ { QStringLiteral("other"), kCompleteAd } }));
    // The request itself succeeded, which keeps this apart from a failure: the time to live is 0
    // instead of 60.
    EXPECT_EQ(fetchAd(), (SidebarAdFetchResult { std::nullopt, 0, true }));
    const QStringList lines = sidebarLines();
    // Exactly one line: without an assignment there is no status to report, so the "hidden" line
    // stays away.
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.front().endsWith("[Sidebar] Sidebar ad assignment missing")) << lines.front().toStdString();
}

TEST_F(SidebarPlacementServiceTest, IncompleteAdCardLogsWhyAndItsHiddenStatus)
{
    // Only "url": it serves as the picture, and the link is missing. The
    // parameter names are listed in code-point order: upper case before lower
    // case, a full-width letter before a character beyond the first plane.
    answerWith(answer(
        { { SidebarAdService::contextKey,
            R"({"url":"https://cdn.example.com/card.png","slot":2,"Zone":"left","\uff5a":1,"\ud83d\ude00":2,"nested":{"a":1}})" } },
        1, 900));
    // The 900 is kept although no card can be shown, so the caller still learns when to ask again.
    EXPECT_EQ(fetchAd(), (SidebarAdFetchResult { std::nullopt, 900, true }));
    const QStringList lines = sidebarLines();
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].endsWith("[Sidebar] Sidebar ad assignment ignored because link URL is missing or invalid"))
        << lines[0].toStdString();
    // Comparing UTF-16 units would swap the last two names: U+1F600 begins with the surrogate
    // D83D, which is below FF5A, while its code point is above it. "nested" is absent because a
    // parameter with an object as its value is not taken over.
    EXPECT_TRUE(lines[1].endsWith(QString::fromUtf8("[Sidebar] Sidebar ad hidden status=experiment ttlSeconds=900 "
                                                    "parameterKeys=Zone,slot,url,\xef\xbd\x9a,\xf0\x9f\x98\x80")))
        << lines[1].toStdString();
    EXPECT_TRUE(logs.linesContaining("ignored because link URL").front().contains("SidebarAdService.cpp"))
        << "the caller's source file";
}

TEST_F(SidebarPlacementServiceTest, UnmatchedAdCardIsHiddenWithoutAWarning)
{
    // The parameters are complete, so the status -1 alone hides the card, and no "ignored" warning
    // is due.
    answerWith(answer({ { SidebarAdService::contextKey, kCompleteAd } }, -1, 300));
    EXPECT_EQ(fetchAd(), (SidebarAdFetchResult { std::nullopt, 300, true }));
    const QStringList unmatched = sidebarLines();
    ASSERT_EQ(unmatched.size(), 1) << unmatched.join('\n').toStdString();
    EXPECT_TRUE(unmatched.front().endsWith(
        "[Sidebar] Sidebar ad hidden status=no_match ttlSeconds=300 parameterKeys=image_url,link_url"))
        << unmatched.front().toStdString();

    // Without parameters nothing follows the last "=".
    logs.clear();
    answerWith(answer({ { SidebarAdService::contextKey, "{}" } }, 5, 0));
    // The first answer was cached for 300 s; at 301 s it has expired and the new answer is
    // fetched.
    now = kStart.addSecs(301);
    EXPECT_EQ(fetchAd(), (SidebarAdFetchResult { std::nullopt, 0, true }));
    const QStringList lines = sidebarLines();
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    // Unlike no_match, the unknown status 5 does not stop the parameters from being read. Picture
    // and link are both missing, but the picture is checked first and only it is named.
    EXPECT_TRUE(lines[0].contains("because image URL is missing or invalid"));
    EXPECT_TRUE(lines[1].endsWith("[Sidebar] Sidebar ad hidden status=unknown_5 ttlSeconds=0 parameterKeys="))
        << lines[1].toStdString();
}

// Feeds assignments straight to configuration(), without server or cache, to pin down which
// parameter names and values count. A switch hides the card if its value, trimmed and compared
// without case, reads as off: " off\n" and "HIDE" do, "maybe" does not. Addresses are tried name
// by name until one is usable: with an ftp image_url and an https url, the second becomes the
// picture.
TEST_F(SidebarPlacementServiceTest, AdCardSwitchesAndAddresses)
{
    const QUrl picture("https://cdn.example.com/card.png");
    const QUrl link("https://example.com/go");
    const SidebarAdConfiguration shown { picture, link, 600 };
    enum class Warning { None, Image, Link };
    const struct {
        const char* name;
        QMap<QString, QString> parameters;
        std::optional<SidebarAdConfiguration> expected;
        // Cases that name no warning expect none, including those hidden by a switch.
        Warning warning = Warning::None;
    } cases[] = {
        { "complete", { { "image_url", picture.toString() }, { "link_url", link.toString() } }, shown },
        { "show false hides although enabled is true",
            { { "enabled", "true" }, { "show", "false" }, { "image_url", picture.toString() },
                { "link_url", link.toString() } },
            std::nullopt },
        { "visible that reads as neither keeps it",
            { { "visible", "maybe" }, { "image_url", picture.toString() }, { "link_url", link.toString() } }, shown },
        { "HIDE in capitals hides",
            { { "show_ad", "HIDE" }, { "image_url", picture.toString() }, { "link_url", link.toString() } },
            std::nullopt },
        { "off with blanks and a line end hides",
            { { "is_show", " off\n" }, { "image_url", picture.toString() }, { "link_url", link.toString() } },
            std::nullopt },
        { "a switch that shows does not stop a later one",
            { { "display", "Visible" }, { "visible", "hidden" }, { "image_url", picture.toString() },
                { "link_url", link.toString() } },
            std::nullopt },
        { "url serves when image_url has another scheme",
            { { "image_url", "ftp://cdn.example.com/card.png" }, { "url", picture.toString() },
                { "link_url", link.toString() } },
            shown },
        { "an unparsable picture address is passed over",
            { { "imageUrl", "https://exa mple.com/x.png" }, { "image", picture.toString() },
                { "clickUrl", link.toString() } },
            shown },
        { "schemes compare without regard to case",
            { { "image_url", "HTTPS://cdn.example.com/card.png" }, { "target_url", "Http://example.com/go" } },
            SidebarAdConfiguration { picture, QUrl("http://example.com/go"), 600 } },
        { "only url: the link is missing", { { "url", picture.toString() } }, std::nullopt, Warning::Link },
        { "no picture", { { "link_url", link.toString() }, { "image_url", "javascript:alert(1)" } }, std::nullopt,
            Warning::Image },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the lines of the previous case, so the counts below belong to this one.
        logs.clear();
        ABTestAssignment assignment;
        assignment.status = ABTestAssignmentStatus::experiment();
        assignment.ttlSeconds = 600;
        assignment.parameters = c.parameters;
        EXPECT_EQ(SidebarAdService { makeABTestService() }.configuration(assignment), c.expected);
        const QStringList lines = sidebarLines();
        // An incomplete card gives one line here but two through a fetch: the "hidden" summary is
        // not logged by configuration() itself.
        EXPECT_EQ(lines.size(), c.warning == Warning::None ? 0 : 1) << lines.join('\n').toStdString();
        if (c.warning == Warning::Image) {
            EXPECT_EQ(logs.count("because image URL is missing or invalid"), 1);
        }
        if (c.warning == Warning::Link) {
            EXPECT_EQ(logs.count("because link URL is missing or invalid"), 1);
        }
    }
}

TEST_F(SidebarPlacementServiceTest, ActivityCardAlwaysAsksAnewAndReadsTheAnswer)
{
    answerWith(answer({ { SidebarActivityService::contextKey, kCompleteActivity } }, 1, 3600));
    const SidebarActivityFetchResult first = fetchActivity();
    ASSERT_TRUE(first.assignment);
    EXPECT_EQ(first.ttlSeconds, 3600);
    EXPECT_EQ(first.assignment->key, SidebarActivityService::contextKey);
    EXPECT_TRUE(server.requests().front().body.contains("\"context_keys\":[\"qiv.sidebar.activity_card\"]"));

    // The cached assignment is fresh, yet the next fetch asks again.
    now = kStart.addSecs(10);
    // The new time to live, 1800 instead of 3600, shows that the second result comes from this
    // answer and not from the cache.
    answerWith(answer({ { SidebarActivityService::contextKey, kCompleteActivity } }, 1, 1800));
    const SidebarActivityFetchResult second = fetchActivity();
    EXPECT_EQ(server.requests().size(), 2);
    ASSERT_TRUE(second.assignment);
    EXPECT_EQ(second.ttlSeconds, 1800);

    const SidebarActivityService service { makeABTestService() };
    // There is no entry for de_AT, so the "de" texts are used; fr_FR below matches nothing and
    // gets the top-level title.
    const auto german = service.configuration(*second.assignment, AppLocale::fromIdentifier("de_AT"));
    ASSERT_TRUE(german);
    EXPECT_EQ(german->activityID, "spring");
    EXPECT_EQ(german->title, QString::fromUtf8("Frühling"));
    EXPECT_EQ(german->summary, "Neues");
    // The action type "in_app_detail" in the answer maps to this value.
    EXPECT_EQ(german->primaryAction, SidebarActivityAction::OpenClientDetails);
    EXPECT_EQ(german->primaryURL, QUrl("https://example.com/spring"));
    EXPECT_EQ(service.configuration(*second.assignment, AppLocale::fromIdentifier("fr_FR"))->title, "Spring");
    EXPECT_TRUE(sidebarLines().isEmpty()) << sidebarLines().join('\n').toStdString();
}

TEST_F(SidebarPlacementServiceTest, ActivityCardAfterAFailedRequestHidesEvenAFreshCachedOne)
{
    answerWith(answer({ { SidebarActivityService::contextKey, kCompleteActivity } }, 1, 3600));
    ASSERT_TRUE(fetchActivity().assignment);
    // The clock has not moved, so the cached assignment is still good for 3600 s; the failure
    // alone hides the card.
    failRequests();
    EXPECT_EQ(fetchActivity(), (SidebarActivityFetchResult { std::nullopt, 60 }));
    EXPECT_EQ(server.requests().size(), 2);
    const QStringList lines = sidebarLines();
    // A failed activity request leaves one line, whereas a failed ad request leaves none in the
    // sidebar's log.
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.front().endsWith("[Sidebar] Sidebar activity refresh failed; hiding activity for this launch"))
        << lines.front().toStdString();
}

TEST_F(SidebarPlacementServiceTest, ActivityCardMissingFromTheAnswerLogsAtDebugLevel)
{
    answerWith(answer({}));
    // This result has no success flag, so only the time to live tells the two empty results apart:
    // 0 for an absent assignment, 60 for a failed request.
    EXPECT_EQ(fetchActivity(), (SidebarActivityFetchResult { std::nullopt, 0 }));
    const QStringList lines = sidebarLines();
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.front().endsWith("[Sidebar] Sidebar activity assignment missing")) << lines.front().toStdString();
}

// Has no fixture, so it sets up the telemetry environment itself, before the first use of the
// shared service.
TEST(SidebarPlacementServices, DefaultsUseTheProcessWideExperimentService)
{
    test::useTelemetryTestEnvironment();
    // Compares pointers: both defaults must hold the very same cache object as the shared service,
    // not an equal one.
    EXPECT_EQ(SidebarAdService::makeDefault().abTestService.cache, ABTestService::shared().cache);
    EXPECT_EQ(SidebarActivityService::makeDefault().abTestService.cache, ABTestService::shared().cache);
}
