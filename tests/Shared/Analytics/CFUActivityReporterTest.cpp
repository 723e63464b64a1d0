/*
 * Exercises a reporter that pings a URL in a loop, using a loopback server and an injected sleep
 * in place of real waits. The sleep records each requested duration and returns at once, so a
 * schedule spanning days can be compared as a plain list. Tests adjust info, answerStatus,
 * allowedSleeps or the stored defaults, then build a reporter and inspect its request, the
 * recorded waits or the requests the server saw. The last tests check the conditions for running
 * at all and, in real time, the timer behind the production sleep.
 */
#include "AnalyticsTestSupport.h"

#include "Shared/Analytics/BootClockTimer.h"
#include "Shared/Analytics/CFUActivityReporter.h"
#include "support/TestSandbox.h"

#include <QSysInfo>
#include <QUrlQuery>
#include <QUuid>

#include <gtest/gtest.h>

using namespace vx;
using namespace vx::test;
using namespace std::chrono_literals;

namespace {

class CFUActivityReporterTest : public ::testing::Test {
protected:
    // Must stay ahead of defaults, whose initialiser asks it for a path; members are built in
    // declaration order.
    TestSandbox sandbox;
    UserDefaults defaults { sandbox.path("Preferences/analytics.ini") };
    LoopbackHttpServer server;
    int answerStatus = 204;
    QVariantMap info;
    std::vector<std::chrono::milliseconds> sleeps;
    int allowedSleeps = 2; // later waits fail, which ends the loop

    CFUActivityReporterTest()
    {
        server.setHandler([this](const LoopbackHttpServer::Request&) {
            LoopbackHttpServer::Reply response = LoopbackHttpServer::reply(answerStatus, "ignored body");
            // The target lies on this same server, so a followed redirect would show up as an
            // extra recorded request for /elsewhere.
            if (answerStatus == 302)
                response.headers.append({ "Location", server.url("/elsewhere").toEncoded() });
            return response;
        });
        info = {
            { "CFBundleIdentifier", "com.vendrel.client-macOS" },
            { "CFBundleShortVersionString", "3.2.1" },
            { "CFBundleVersion", "321" },
            { "VXBrandID", "vendrel" },
            { "VXActivityPingURL", server.url("/checkupdate.php").toString() },
        };
    }

    std::unique_ptr<CFUActivityReporter> makeReporter()
    {
        // The bundle is built from info at this moment, so a test has to change info before
        // calling this. The sleep writes into the fixture, which therefore has to outlive the
        // reporter.
        return CFUActivityReporter::create(
            InfoBundle(info), defaults,
            [this](std::chrono::milliseconds duration) -> QCoro::Task<bool> {
                sleeps.push_back(duration);
                // The current wait is already counted here. With allowedSleeps at 2, the first and
                // second waits return true and the third returns false.
                co_return static_cast<int>(sleeps.size()) <= allowedSleeps;
            },
            CFUActivityReporter::networkSend());
    }

    // Starts the loop and waits until its waits have run out.
    void runUntilTheLoopEnds(CFUActivityReporter& reporter)
    {
        reporter.start();
        // One wait comes before the first ping and one after each ping, so three recorded waits
        // mean that two pings have finished. A timeout leaves only this helper; the calling test
        // carries on with its own checks.
        ASSERT_TRUE(waitUntil([&] { return static_cast<int>(sleeps.size()) > allowedSleeps; }));
    }

    QString installationID() const { return defaults.value("analytics.cfu.installationID").toString(); }
};

// The callable is taken by value so that it lives in the coroutine frame across the suspension; a
// reference to a temporary would dangle. The flag behind the pointer must outlive the wait.
QCoro::Task<> sleepAndMark(CFUActivityReporter::Sleep sleep, bool* slept)
{
    *slept = co_await sleep(15ms);
}

} // namespace

TEST_F(CFUActivityReporterTest, SendsTheExactQueryAndPingsADayAfterSuccess)
{
    auto reporter = makeReporter();
    ASSERT_TRUE(reporter);
    runUntilTheLoopEnds(*reporter);

    // Ten seconds pass before the first ping, then 86,400 seconds, one day, after each 204 answer.
    // The third wait returns false, which is why only two requests exist.
    EXPECT_EQ(sleeps, (std::vector<std::chrono::milliseconds> { 10s, 86'400s, 86'400s }));
    ASSERT_EQ(server.requests().size(), 2u);
    const QString id = installationID();
    // The round trip checks validity and spelling together: text that doesn't parse, has braces or
    // contains capitals would not come back unchanged.
    EXPECT_EQ(id, QUuid::fromString(id).toString(QUuid::WithoutBraces).toLower());
    // The recorded target is still encoded, so the expected text must be too: "Linux 22.04"
    // becomes "Linux%2022.04".
    const QByteArray osv = QUrl::toPercentEncoding("Linux " + QSysInfo::productVersion());
    for (const auto& request : server.requests()) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.target, "/checkupdate.php?h=" + id.toUtf8() + "&cl=vx_mac_qiv&v=321&prodv=3.2.1&osv=" + osv);
        EXPECT_TRUE(request.body.isEmpty());
        EXPECT_FALSE(request.headers.contains("cookie"));
    }
    EXPECT_EQ(CFUActivityReporter::osVersionText(), "Linux " + QSysInfo::productVersion());
}

TEST_F(CFUActivityReporterTest, RedirectsAreNotFollowedAndEveryFailureRetriesAfterAMinute)
{
    // The statuses lie on both sides of the 2xx range, with 199 just below it.
    for (const int status : { 302, 500, 404, 199 }) {
        answerStatus = status;
        // The injected sleep compares the size of this list with allowedSleeps. Three entries left
        // from the previous status would end the new loop at its first wait.
        sleeps.clear();
        server.clearRequests();
        auto reporter = makeReporter();
        runUntilTheLoopEnds(*reporter);
        EXPECT_EQ(sleeps, (std::vector<std::chrono::milliseconds> { 10s, 60s, 60s })) << status;
        ASSERT_EQ(server.requests().size(), 2u) << status;
        for (const auto& request : server.requests())
            EXPECT_TRUE(request.target.startsWith("/checkupdate.php?")) << request.target.toStdString();
    }

    // Nobody listening at all.
    server.close();
    sleeps.clear();
    auto reporter = makeReporter();
    runUntilTheLoopEnds(*reporter);
    // A refused connection has no HTTP status at all, yet it leads to the same one-minute wait.
    EXPECT_EQ(sleeps, (std::vector<std::chrono::milliseconds> { 10s, 60s, 60s }));
}

TEST_F(CFUActivityReporterTest, ASecondStartDoesNotStartASecondLoop)
{
    // A single loop now makes exactly two waits and one ping: wait (true), ping, wait (false).
    allowedSleeps = 1;
    auto reporter = makeReporter();
    reporter->start();
    reporter->start();
    EXPECT_TRUE(reporter->isStarted());
    ASSERT_TRUE(waitUntil([&] { return sleeps.size() == 2; }));
    // A second loop could use up the second wait itself, so reaching two proves nothing yet. The
    // first loop's wait after its ping would then be the third, and this pause gives it time to
    // appear.
    spinEventLoop(50ms);
    EXPECT_EQ(sleeps.size(), 2u);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(CFUActivityReporterTest, ClientCodeFollowsTheBrand)
{
    // Only the brand differs from the fixture's default, for which the query carries vx_mac_qiv.
    info["VXBrandID"] = "pallix";
    auto reporter = makeReporter();
    ASSERT_TRUE(reporter);
    EXPECT_EQ(QUrlQuery(reporter->request().url()).queryItemValue("cl"), "kz_mac_qiv");
}

TEST_F(CFUActivityReporterTest, BrokenVersionsOrURLGiveNoReporterAndNoIdentifier)
{
    // Each row spoils one entry: an unexpanded placeholder, an empty text, a number instead of a
    // string, a wrong scheme or a URL without a host. An invalid QVariant stands for a missing
    // key.
    const std::pair<const char*, QVariant> broken[] = {
        { "CFBundleVersion", "$(CURRENT_PROJECT_VERSION)" },
        { "CFBundleShortVersionString", "" },
        { "CFBundleShortVersionString", 3 },
        { "CFBundleVersion", QVariant() },
        { "VXActivityPingURL", "" },
        { "VXActivityPingURL", "ftp://ping.example/checkupdate.php" },
        { "VXActivityPingURL", "https:///checkupdate.php" },
    };
    const QVariantMap good = info;
    for (const auto& [key, value] : broken) {
        // Starting again from the intact copy keeps one row's damage out of the next, so a refusal
        // can be blamed on a single entry.
        info = good;
        if (value.isValid())
            info[key] = value;
        else
            info.remove(key);
        EXPECT_EQ(makeReporter(), nullptr) << key << "=" << value.toString().toStdString();
        // The defaults are shared by all rows, so an identifier written during any refused
        // creation would be caught here.
        EXPECT_FALSE(defaults.contains("analytics.cfu.installationID")) << key;
    }
}

TEST_F(CFUActivityReporterTest, StoredIdentifierIsKeptInLowerCaseOrReplacedWhenUnreadable)
{
    const QString upper = "5F0C2A4E-9B1D-4C3E-8A7F-0123456789AB";
    defaults.setValue("analytics.cfu.installationID", upper);
    auto reporter = makeReporter();
    // Lower case applies to the query only; the stored spelling is left alone.
    EXPECT_EQ(QUrlQuery(reporter->request().url()).queryItemValue("h"), upper.toLower());
    EXPECT_EQ(installationID(), upper); // accepted as stored

    defaults.setValue("analytics.cfu.installationID", "not-a-uuid");
    reporter = makeReporter();
    const QString replaced = installationID();
    EXPECT_NE(replaced, "not-a-uuid");
    EXPECT_EQ(replaced, replaced.toLower());
    // QUuid::fromString returns a null UUID for text it can't parse, so this shows that the
    // replacement is well formed.
    EXPECT_FALSE(QUuid::fromString(replaced).isNull());
    EXPECT_EQ(QUrlQuery(reporter->request().url()).queryItemValue("h"), replaced);

    // And it survives the next start.
    reporter = makeReporter();
    EXPECT_EQ(installationID(), replaced);
}

TEST_F(CFUActivityReporterTest, RequestIgnoresCachesAndRefusesRedirects)
{
    auto reporter = makeReporter();
    const QNetworkRequest& request = reporter->request();
    // In milliseconds, so a transfer that stalls for ten seconds is aborted rather than holding up
    // the loop.
    EXPECT_EQ(request.transferTimeout(), 10'000);
    EXPECT_EQ(request.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
        int(QNetworkRequest::ManualRedirectPolicy));
    EXPECT_EQ(
        request.attribute(QNetworkRequest::CacheLoadControlAttribute).toInt(), int(QNetworkRequest::AlwaysNetwork));
}

TEST_F(CFUActivityReporterTest, RunsOnlyOutsideTestsWithServicesOnInProduction)
{
    AppRuntimeEnvironment runtime;
    runtime.userDefaults = std::make_shared<UserDefaults>(sandbox.path("Preferences/runtime.ini"));
    const QProcessEnvironment noVariables;
    EXPECT_TRUE(CFUActivityReporter::shouldRun(runtime, noVariables));

    // With nothing stored the ping was allowed. The padding and the capital letter check that an
    // untidy value still counts as a non-production environment.
    runtime.userDefaults->setValue("appEnvironment", " Staging ");
    EXPECT_FALSE(CFUActivityReporter::shouldRun(runtime, noVariables));
    QProcessEnvironment production;
    // The process variable outranks the stored setting, which still says staging at this point.
    production.insert("VENDREL_APP_ENVIRONMENT", "production");
    EXPECT_TRUE(CFUActivityReporter::shouldRun(runtime, production));

    runtime.isTesting = true;
    EXPECT_FALSE(CFUActivityReporter::shouldRun(runtime, production));
    // Reset so that the next refusal can come only from disablesExternalServices.
    runtime.isTesting = false;
    runtime.disablesExternalServices = true;
    EXPECT_FALSE(CFUActivityReporter::shouldRun(runtime, production));
    // This test process itself never pings.
    EXPECT_FALSE(CFUActivityReporter::shouldRun(AppRuntimeEnvironment::shared()));
}

TEST(BootClockTimer, FiresOnceAfterTheDurationAndNotWhenStopped)
{
    BootClockTimer timer;
    int fired = 0;
    QObject::connect(&timer, &BootClockTimer::timeout, [&] { ++fired; });
    timer.start(20ms);
    EXPECT_TRUE(timer.isActive());
    ASSERT_TRUE(waitUntil([&] { return fired == 1; }, 5s));
    EXPECT_FALSE(timer.isActive());

    timer.start(20ms);
    timer.stop();
    timer.start(0ms);
    timer.start(30ms); // re-arming replaces the zero-length shot
    // Long enough for a zero-length shot to fire but shorter than the 30 ms one, so a count of two
    // here would mean the earlier shot survived re-arming.
    spinEventLoop(10ms);
    EXPECT_EQ(fired, 1);
    ASSERT_TRUE(waitUntil([&] { return fired == 2; }, 5s));
    // Leaves time for a repeat or a leftover shot to raise the count past two.
    spinEventLoop(50ms);
    EXPECT_EQ(fired, 2);

    // The production sleep ends on this clock as well.
    bool slept = false;
    sleepAndMark(CFUActivityReporter::bootClockSleep(), &slept);
    ASSERT_TRUE(waitUntil([&] { return slept; }, 5s));
}
