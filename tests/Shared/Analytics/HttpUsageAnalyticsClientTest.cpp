/*
 * Runs an HTTP analytics client against a loopback collector that decodes each POST into a Batch
 * and answers with a scripted status. Events are numbered as they are logged, so comparing the
 * indices of accepted batches with a range reveals loss, duplicates and reordering at once. The
 * tests cover batching, resending after a failure, the blocking flush, configurations that must
 * send nothing, and the session identifier.
 */
#include "AnalyticsTestSupport.h"

#include "Shared/Analytics/HttpUsageAnalyticsClient.h"
#include "Shared/Config/AppRuntimeEnvironment.h"
#include "support/TestSandbox.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace vx;
using namespace vx::test;
using namespace std::chrono_literals;

namespace {

// One request as the collector saw it, with the status it was answered with. The names and indices
// run in parallel: position n in both belongs to the same event.
struct Batch {
    int status = 0;
    qint64 sessionID = 0;
    QStringList names;
    QList<qint64> indices;
};

class HttpUsageAnalyticsClientTest : public ::testing::Test {
protected:
    LoopbackHttpServer collector;
    std::vector<int> statuses; // answers in order; 200 once they run out
    std::vector<Batch> batches;

    HttpUsageAnalyticsClientTest()
    {
        collector.setHandler([this](const LoopbackHttpServer::Request& request) {
            // The batch is appended only at the end of the handler, so the size here is the number
            // of earlier requests. With { 500, 200, 503 } the first request gets 500 and the
            // fourth gets 200.
            const int status = batches.size() < statuses.size() ? statuses[batches.size()] : 200;
            Batch batch;
            batch.status = status;
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            batch.sessionID = body.value("session_id").toInteger();
            for (const QJsonValue& event : body.value("events").toArray()) {
                batch.names.append(event["name"].toString());
                // Numbered events start at 0, so -1 marks an event that arrived without its index.
                batch.indices.append(event["params"]["i"].toInteger(-1));
                EXPECT_GT(event["timestamp_ms"].toInteger(), 0);
            }
            EXPECT_EQ(request.method, "POST");
            EXPECT_EQ(request.target, "/collect");
            EXPECT_EQ(request.headers.value("content-type"), "application/json");
            batches.push_back(batch);
            return LoopbackHttpServer::reply(status);
        });
    }

    UsageAnalyticsConfiguration configuration(int batchSize)
    {
        UsageAnalyticsConfiguration c;
        c.endpoint = collector.url("/collect");
        c.maxBatchSize = batchSize;
        c.batchDelay = 5ms;
        c.retryDelay = 5ms;
        return c;
    }

    static void logNumbered(HttpUsageAnalyticsClient& client, int from, int to)
    {
        // The number goes into both the name and the parameter, so a test can tell when a name
        // arrives with another event's parameters.
        for (int i = from; i < to; ++i)
            client.logEvent(QStringLiteral("e%1").arg(i), { { "i", qint64(i) }, { "flag", i % 2 == 0 } });
    }

    // The events of the batches the collector accepted, in arrival order.
    QList<qint64> delivered() const
    {
        QList<qint64> all;
        for (const Batch& batch : batches) {
            // Refused batches are left out because the client sends them again; counting both
            // attempts would make every retry look like a duplicate.
            if (batch.status == 200)
                all += batch.indices;
        }
        return all;
    }
};

// The upper end is excluded, as in logNumbered, so logging from 0 to 35 matches range(0, 35).
QList<qint64> range(int from, int to)
{
    QList<qint64> values;
    for (int i = from; i < to; ++i)
        values.append(i);
    return values;
}

} // namespace

TEST_F(HttpUsageAnalyticsClientTest, BatchesArriveCompleteAndInLoggingOrder)
{
    HttpUsageAnalyticsClient client;
    client.setMinimumLogLevel(LogLevel::Error);
    client.configure(configuration(25));
    ASSERT_TRUE(client.sessionID().has_value());

    logNumbered(client, 0, 40); // the first batch leaves while more are logged
    spinEventLoop(2ms);
    logNumbered(client, 40, 60);
    // Both conditions are needed: the collector records a batch before its answer reaches the
    // client, so the client may still count those events as pending.
    ASSERT_TRUE(waitUntil([&] { return delivered().size() == 60 && client.pendingEventCount() == 0; }));

    EXPECT_EQ(delivered(), range(0, 60));
    for (const Batch& batch : batches) {
        EXPECT_LE(batch.names.size(), 25);
        EXPECT_EQ(batch.sessionID, *client.sessionID());
        for (qsizetype i = 0; i < batch.names.size(); ++i)
            EXPECT_EQ(batch.names[i], QStringLiteral("e%1").arg(batch.indices[i]));
    }
    // Forty events were waiting at the start, enough to fill the first batch to its limit. How the
    // rest is split depends on timing, so no other size is fixed.
    EXPECT_EQ(batches.front().names.size(), 25);
}

TEST_F(HttpUsageAnalyticsClientTest, AFailedBatchIsSentAgainBeforeLaterEvents)
{
    // Events 0 to 9 are refused with 500 and accepted on the second request. The third request,
    // with the next events, gets 503, and the fourth repeats it and is accepted.
    statuses = { 500, 200, 503 };
    HttpUsageAnalyticsClient client;
    client.setMinimumLogLevel(LogLevel::Fault);
    client.configure(configuration(10));
    logNumbered(client, 0, 35);
    ASSERT_TRUE(waitUntil([&] { return client.pendingEventCount() == 0; }));

    EXPECT_EQ(delivered(), range(0, 35)); // nothing lost, nothing twice, order kept
    ASSERT_GE(batches.size(), 3u);
    EXPECT_EQ(batches[0].indices, range(0, 10));
    EXPECT_EQ(batches[1].indices, range(0, 10));
    EXPECT_EQ(batches[2].indices, batches[3].indices);
}

TEST_F(HttpUsageAnalyticsClientTest, FlushAndWaitDeliversEverythingBeforeReturning)
{
    HttpUsageAnalyticsClient client;
    client.setMinimumLogLevel(LogLevel::Fault);
    UsageAnalyticsConfiguration c = configuration(10);
    // With an hour's delay, the last five of the 25 events can't arrive through ordinary batching
    // in time, so their delivery has to come from the blocking call.
    c.batchDelay = std::chrono::hours(1);
    client.configure(c);
    logNumbered(client, 0, 25);
    EXPECT_TRUE(client.flushAndWait(10s));
    EXPECT_EQ(delivered(), range(0, 25));

    // A failing collector ends the wait early and keeps the events.
    statuses = std::vector<int>(batches.size(), 200);
    // The handler looks statuses up by request count, so the list is first padded for the batches
    // already received. After three batches it reads 200, 200, 200, 500, and the next request is
    // the one refused.
    statuses.push_back(500);
    logNumbered(client, 25, 27);
    EXPECT_FALSE(client.flushAndWait(10s));
    // Events 25 and 26 are still queued after the refusal.
    EXPECT_EQ(client.pendingEventCount(), 2);
}

TEST_F(HttpUsageAnalyticsClientTest, NothingIsSentWithTheSwitchSetOrWithoutAnEndpoint)
{
    // A limit of one makes every single event a full batch, so sending would not have to wait for
    // more events.
    UsageAnalyticsConfiguration switchedOff = configuration(1);
    switchedOff.sendingDisabled = true;
    UsageAnalyticsConfiguration noEndpoint = configuration(1);
    noEndpoint.endpoint = QUrl();
    UsageAnalyticsConfiguration notHttp = configuration(1);
    notHttp.endpoint = QUrl("file:///tmp/collect");

    for (const UsageAnalyticsConfiguration& c : { switchedOff, noEndpoint, notHttp }) {
        HttpUsageAnalyticsClient client;
        client.setMinimumLogLevel(LogLevel::Fault);
        client.configure(c);
        logNumbered(client, 0, 5);
        client.flush();
        // Events are dropped rather than queued, so a client that can't send doesn't pile them up.
        EXPECT_EQ(client.pendingEventCount(), 0);
        // Far longer than the 5 ms batch delay, so the switched-off client, whose endpoint is the
        // collector, would have connected by now if it sent anything.
        spinEventLoop(100ms);
    }
    EXPECT_EQ(collector.connectionCount(), 0);

    // The runner sets the switch, and the configuration follows it.
    const InfoBundle bundle(QVariantMap { { "VXAnalyticsEndpoint", collector.url("/collect").toString() } });
    const bool disabled = AppRuntimeEnvironment::externalServicesDisabled(QProcessEnvironment::systemEnvironment());
    // This depends on the environment the test process was started with; without the runner's
    // variables it fails.
    EXPECT_TRUE(disabled);
    const UsageAnalyticsConfiguration fromInfo = UsageAnalyticsConfiguration::fromInfo(bundle, disabled);
    // The switch leaves the endpoint in place: the address and the permission to send are separate
    // settings.
    EXPECT_EQ(fromInfo.endpoint, collector.url("/collect"));
    EXPECT_TRUE(fromInfo.sendingDisabled);
    // Even with sending allowed, the test process's own bundle supplies no endpoint.
    EXPECT_TRUE(UsageAnalyticsConfiguration::fromInfo(InfoBundle::main(), false).endpoint.isEmpty());
}

TEST_F(HttpUsageAnalyticsClientTest, SessionIdentifierExistsOnlyOnceConfiguredAndArrivesLater)
{
    HttpUsageAnalyticsClient client;
    QObject context;
    std::vector<std::optional<qint64>> answers;
    // An unconfigured client still answers, with an empty optional, instead of holding the request
    // until it is configured.
    client.fetchSessionID(&context, [&](std::optional<qint64> id) { answers.push_back(id); });
    EXPECT_TRUE(answers.empty()); // never inside the call
    spinEventLoop(5ms);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].has_value());

    // Read before configure on purpose: taken afterwards, it could fall in a later second than the
    // identifier and fail the comparison below.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    client.configure(configuration(5));
    client.fetchSessionID(&context, [&](std::optional<qint64> id) { answers.push_back(id); });
    spinEventLoop(5ms);
    ASSERT_EQ(answers.size(), 2u);
    ASSERT_TRUE(answers[1].has_value());
    EXPECT_GE(*answers[1], before);

    // The first configuration wins.
    UsageAnalyticsConfiguration other = configuration(5);
    // If the second configuration took effect, the event logged next would be dropped, so its
    // arrival proves that the first one is still in force.
    other.sendingDisabled = true;
    client.setMinimumLogLevel(LogLevel::Fault);
    client.configure(other);
    logNumbered(client, 0, 1);
    client.flush();
    ASSERT_TRUE(waitUntil([&] { return delivered().size() == 1; }));
}
