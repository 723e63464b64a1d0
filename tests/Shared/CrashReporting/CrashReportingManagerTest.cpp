/*
 * Drives the crash-reporting manager against a loopback HTTP collector and a sandbox folder, then
 * checks log lines, stored files and the JSON that arrives. Managers built in the same test share
 * that folder and collector, which is how a later run of the program is imitated. Presentation
 * state comes in through a hand-driven probe that counts its reads. Sending and storing go on in
 * the background, so the tests wait for a condition before they look at requests or files.
 */
#include "Shared/CrashReporting/CrashReportingManager.h"

#include "CrashReportingTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace vx;
using namespace vx::test;
using Server = LoopbackHttpServer;

namespace {

// The managers built from this fixture hold a pointer into it. They are locals of the test body,
// so they are gone before the members below are destroyed.
class CrashReportingManagerTest : public ::testing::Test {
protected:
    void SetUp() override { useTelemetryTestEnvironment(); }

    // `variables` goes in after the defaults, so a pair with an existing name replaces the
    // default. Passing the DSN variable here therefore overrides the collector address.
    CrashReportingEnvironment environment(QList<std::pair<QString, QString>> variables = {})
    {
        CrashReportingEnvironment env = crashTestEnvironment(sandbox.path("CrashReports"), collector.url("/store").toString());
        for (const auto& [name, value] : variables)
            env.processEnvironment.insert(name, value);
        // The state is shared, not copied: a test can set a probe on `presentation` before
        // configure() and read the resulting snapshot from it afterwards.
        env.presentation = &presentation;
        return env;
    }

    TestSandbox sandbox;
    Server collector;
    AppPresentationState presentation;
    TelemetryLogCapture logs;
};

// Stands in for the window system. A test edits `current` and calls `notify` itself, so it decides
// exactly when a change is announced and can count the reads that follow.
class FakeProbe final : public AppPresentationProbe {
public:
    AppPresentationSnapshot read() const override
    {
        ++reads;
        return current;
    }
    void observe(std::function<void()> changed) override
    {
        ++observeCalls;
        notify = std::move(changed);
    }

    AppPresentationSnapshot current;
    // Mutable because read() is const but still has to count.
    mutable int reads = 0;
    int observeCalls = 0;
    std::function<void()> notify;
};

} // namespace

// Both reasons for not starting must leave no trace beyond a log line: no client, no breadcrumbs,
// no store folder and no observation of the presentation.
TEST_F(CrashReportingManagerTest, DisabledServicesOrNoEndpointLeaveTheClientStopped)
{
    CrashReportingEnvironment disabled = environment();
    disabled.disablesExternalServices = true;
    CrashReportingManager off(disabled);
    off.configure();
    EXPECT_FALSE(off.isConfigured());
    EXPECT_FALSE(off.client().isStarted());
    EXPECT_TRUE(logs.contains("[App] CrashReporting startup skipped because external services are disabled"));

    // An unexpanded "$(...)" placeholder counts as no DSN, and this bundle holds nothing but an
    // identifier, so no endpoint can be found.
    CrashReportingEnvironment noEndpoint = environment({ { CrashReportingVariables::dsn, "$(CRASH_DSN)" } });
    noEndpoint.bundle = InfoBundle(QVariantMap { { "CFBundleIdentifier", "com.vendrel.client-macOS" } });
    CrashReportingManager none(noEndpoint);
    none.configure();
    none.configure(); // read afresh each time
    EXPECT_FALSE(none.isConfigured());
    // Two calls give two lines: a skipped start is not remembered, so a later configure()
    // evaluates its settings again.
    EXPECT_EQ(logs.linesContaining("[App] CrashReporting startup skipped because no DSN is configured").size(), 2);

    // Nothing is recorded in such a run.
    none.addBreadcrumb("Alert shown", "ui.alert", {}, CrashReportLevel::Info);
    none.reportImportPersistedRecordConflict(TorrentTaskSource::Kind::Magnet);
    EXPECT_TRUE(none.client().scope().breadcrumbs.isEmpty());
    EXPECT_FALSE(QDir(sandbox.path("CrashReports")).exists());
    EXPECT_FALSE(presentation.isObserving());
}

TEST_F(CrashReportingManagerTest, ConfigureStartsOnceAndObservesPresentation)
{
    auto probe = std::make_shared<FakeProbe>();
    probe->current = { true, false, true };
    // The probe has to be in place before configure(), because observation begins there and a
    // state without a probe observes nothing.
    presentation.setProbe(probe);
    CrashReportingManager manager(environment({ { CrashReportingVariables::environment, "qa" } }));
    manager.configure();
    EXPECT_TRUE(manager.isConfigured());
    EXPECT_TRUE(
        logs.contains("[App] CrashReporting configured environment=qa release=com.pallix.client-macOS@3.1.0+412"));
    // No change has been announced yet, so this snapshot was taken by configure() itself.
    EXPECT_EQ(presentation.snapshot(), probe->current);

    manager.configure();
    EXPECT_TRUE(logs.contains("[App] CrashReporting configuration skipped because the SDK is already started"));
    // The second configure() stops before it reaches the presentation; otherwise the probe would
    // be observed twice and a change would refresh twice.
    EXPECT_EQ(probe->observeCalls, 1);

    // Each observed change refreshes once, after the event has been handled.
    const int reads = probe->reads;
    probe->current = { false, false, false };
    probe->notify();
    probe->notify();
    // The count is unchanged right after both calls, which shows that notify() only schedules the
    // read. The two notifications are not merged either: the wait below expects exactly two more
    // reads.
    EXPECT_EQ(probe->reads, reads);
    ASSERT_TRUE(waitUntil([&] { return probe->reads == reads + 2; }));
    EXPECT_EQ(presentation.snapshot(), probe->current);
}

TEST_F(CrashReportingManagerTest, PresentationTagsAndVisibleWindowRule)
{
    EXPECT_EQ((AppPresentationSnapshot { true, false, true }).crashReportTags(),
        (QMap<QString, QString> {
            { "app.active", "true" }, { "app.hidden", "false" }, { "app.window_visible", "true" } }));
    // The flags stand for visible, minimised, titled and able to become main, in that order. A
    // window counts when it is visible, not minimised, and either titled or able to become main,
    // so { true, false, true, false } counts and { true, false, false, false } does not.
    const struct {
        std::vector<AppPresentationWindow> windows;
        bool visible;
    } cases[] = {
        { {}, false },
        { { { true, true, true, true } }, false }, // minimised
        { { { false, false, true, true } }, false }, // hidden
        { { { true, false, false, false } }, false }, // borderless overlay
        { { { true, false, true, false } }, true }, // titled panel that cannot become main
        { { { true, false, false, true } }, true },
        { { { true, false, false, false }, { true, false, true, true } }, true },
    };
    // One qualifying window is enough: the last row pairs an overlay with an ordinary window and
    // yields true.
    for (const auto& c : cases)
        EXPECT_EQ(hasVisibleWindow(c.windows), c.visible);

    AppPresentationState state;
    state.startObserving(); // no probe: nothing observed, no snapshot
    EXPECT_FALSE(state.snapshot());
}

TEST_F(CrashReportingManagerTest, BreadcrumbsCarryTheirFieldsAndTravelWithEvents)
{
    CrashReportingManager manager(environment());
    manager.configure();
    ASSERT_TRUE(manager.isConfigured());

    manager.addBreadcrumb("modal_presented", "ui.alert", {}, CrashReportLevel::Info);
    manager.addBreadcrumb("player_teardown_timeout", "playback", { { "elapsed_ms", 5000 }, { "engine", "vlc" } },
        CrashReportLevel::Warning);
    manager.addTorrentRuntimeBreadcrumb("torrent_added", { { "source", "magnet" }, { "active_torrents", 3 } });
    // Network breadcrumbs only for the maker's services.
    CrashBreadcrumb tracker;
    tracker.type = "http";
    tracker.data = { { "url", "http://tracker.example.org/announce" } };
    manager.client().addBreadcrumb(tracker);

    const QList<CrashBreadcrumb> crumbs = manager.client().scope().breadcrumbs;
    ASSERT_EQ(crumbs.size(), 3);
    EXPECT_EQ(crumbs[0].message, "modal_presented");
    EXPECT_EQ(crumbs[0].category, "ui.alert");
    EXPECT_EQ(crumbs[0].level, CrashReportLevel::Info);
    EXPECT_EQ(crumbs[0].type, QString("default"));
    EXPECT_TRUE(crumbs[0].data.isEmpty());
    // An empty data map is left out of the JSON instead of being written as an empty object.
    EXPECT_FALSE(toJson(crumbs[0]).contains("data"));
    EXPECT_EQ(crumbs[1].level, CrashReportLevel::Warning);
    EXPECT_EQ(crumbs[1].data.value("elapsed_ms"), 5000);
    EXPECT_EQ(crumbs[2].category, "torrent.runtime");
    EXPECT_EQ(crumbs[2].data.value("active_torrents"), 3);

    // An event captured now carries them; the collector receives it.
    manager.client().captureEvent(CrashEvent::make(CrashReportLevel::Warning));
    ASSERT_TRUE(waitUntil([&] { return !collector.requests().empty(); }));
    const QJsonObject sent = QJsonDocument::fromJson(collector.requests().front().body).object();
    EXPECT_EQ(collector.requests().front().headers.value("content-type"), "application/json");
    EXPECT_EQ(sent.value("release").toString(), "com.pallix.client-macOS@3.1.0+412");
    EXPECT_EQ(sent.value("breadcrumbs").toObject().value("values").toArray().size(), 3);
    // The stored file goes away after the collector has answered, which can be later than the
    // moment the request shows up, hence a second wait.
    ASSERT_TRUE(waitUntil([&] { return manager.client().storedEventFiles().isEmpty(); }));

    // The scope file mirrors the breadcrumbs for the next start's crash report.
    manager.client().waitUntilStored();
    QFile scopeFile(QDir(sandbox.path("CrashReports")).filePath("scope.json"));
    ASSERT_TRUE(scopeFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(CrashScope::fromJson(QJsonDocument::fromJson(scopeFile.readAll()).object()).breadcrumbs, crumbs);
}

// The report must stay free of whatever the running session has gathered, so a breadcrumb and a
// tag are planted first and must not turn up in the events.
TEST_F(CrashReportingManagerTest, ImportConflictIsSentWithAnEmptyScope)
{
    CrashReportingManager manager(environment());
    manager.reportImportPersistedRecordConflict(TorrentTaskSource::Kind::TorrentFile); // before configure: nothing
    manager.configure();
    manager.addBreadcrumb("torrent_import_started", "torrent.import", {}, CrashReportLevel::Info);
    manager.client().configureScope([](CrashScope& scope) { scope.setTag("torrent.session_running", "true"); });

    const struct {
        TorrentTaskSource::Kind kind;
        const char* tag;
    } sources[] = { { TorrentTaskSource::Kind::TorrentFile, "torrent_file" },
        { TorrentTaskSource::Kind::Magnet, "magnet" }, { TorrentTaskSource::Kind::RemoteURL, "remote_url" } };
    for (const auto& source : sources)
        manager.reportImportPersistedRecordConflict(source.kind);
    // Four reports were made, but the one before configure() is lost and not queued, so three
    // requests arrive.
    ASSERT_TRUE(waitUntil([&] { return collector.requests().size() == 3; }));

    for (std::size_t i = 0; i < 3; ++i) {
        const QJsonObject event = QJsonDocument::fromJson(collector.requests()[i].body).object();
        EXPECT_EQ(event.value("level").toString(), "error");
        EXPECT_EQ(event.value("message").toString(), "Torrent import blocked by an existing database record");
        EXPECT_EQ(event.value("fingerprint").toArray(), QJsonArray { "torrent_import_persisted_record_conflict" });
        const QJsonObject expectedTags { { "torrent.import.failure", "torrent_import_persisted_record_conflict" },
            { "torrent.import.source", sources[i].tag } };
        // The whole tag object is compared, so a leaked "torrent.session_running" would fail here.
        // Indexing with `i` also relies on the events arriving in the order they were reported.
        EXPECT_EQ(event.value("tags").toObject(), expectedTags);
        EXPECT_FALSE(event.contains("breadcrumbs"));
    }
}

TEST_F(CrashReportingManagerTest, FlushGivesUpAtItsTimeOutAndKeepsTheEvent)
{
    // This collector accepts the request but does not answer, so flush() can end only through its
    // time-out.
    collector.setHandler([](const Server::Request&) { return Server::stalled(); });
    {
        CrashReportingManager manager(environment());
        manager.configure();
        manager.client().captureEvent(CrashEvent::make(CrashReportLevel::Error));

        QElapsedTimer elapsed;
        elapsed.start();
        EXPECT_FALSE(manager.flush(std::chrono::milliseconds(300)));
        EXPECT_LT(elapsed.elapsed(), 5000); // bounded by the time-out, not by the collector
        // Without an answer the event stays on disk, ready for the next run.
        EXPECT_EQ(manager.client().storedEventFiles().size(), 1);
    }

    // A collector that answers gets everything within the time-out, oldest first.
    collector.setHandler([](const Server::Request&) { return Server::reply(202, "{}"); });
    // The first manager was destroyed at the end of the block above, so this one finds its unsent
    // event in the same folder.
    CrashReportingManager nextRun(environment());
    nextRun.configure();
    CrashEvent later = CrashEvent::make(CrashReportLevel::Info);
    later.message = "later";
    nextRun.client().captureEvent(later);
    EXPECT_TRUE(nextRun.flush(std::chrono::milliseconds(10'000)));
    EXPECT_TRUE(nextRun.client().storedEventFiles().isEmpty());
    // The leftover event goes out before the new one, so the last request must be the one named
    // "later".
    const QJsonObject last = QJsonDocument::fromJson(collector.requests().back().body).object();
    EXPECT_EQ(last.value("message").toString(), "later");
}

TEST_F(CrashReportingManagerTest, EventsWaitOnDiskWhileTheCollectorFails)
{
    collector.setHandler([](const Server::Request&) { return Server::reply(503, "busy"); });
    CrashReportingManager manager(environment());
    manager.configure();
    manager.client().captureEvent(CrashEvent::make(CrashReportLevel::Error));
    ASSERT_TRUE(waitUntil([&] { return collector.requests().size() == 1; }));
    // Leaves time for an immediate retry to show itself; the count below must still be 1.
    spinEventLoop(std::chrono::milliseconds(50));
    EXPECT_EQ(manager.client().storedEventFiles().size(), 1);
    EXPECT_EQ(collector.requests().size(), 1u); // no hammering

    collector.setHandler([](const Server::Request&) { return Server::reply(200, "{}"); });
    CrashReportingManager nextRun(environment());
    nextRun.configure();
    // No event is captured in this run: configure() alone is enough to send what an earlier run
    // left behind.
    ASSERT_TRUE(waitUntil([&] { return nextRun.client().storedEventFiles().isEmpty(); }));
    // One request was refused with 503 and one accepted, so the stored event was sent once per
    // run.
    EXPECT_EQ(collector.requests().size(), 2u);
}
