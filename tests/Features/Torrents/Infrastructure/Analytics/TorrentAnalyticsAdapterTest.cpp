/*
 * Feeds torrent facts to the adapter and compares what reaches the fixture's client, by event name
 * and parameters. The path runs from adapter to service to client->events, a log that keeps
 * growing through a test, so the checks look at the newest entry, a count or the full list of
 * names. The fixture also holds the clock `now` and the settings; tests move the clock or reopen
 * the settings to stand for time passing or a restart. Order matters in the history and session
 * tests, because what one call leaves behind decides what a later call reports.
 */
#include "Features/Torrents/Infrastructure/Analytics/TorrentAnalyticsAdapter.h"
#include "Shared/Analytics/AnalyticsBuckets.h"
#include "Shared/Analytics/AnalyticsServiceFixture.h"

#include <functional>

using namespace vx;
using namespace vx::test;

namespace {

// Adds one helper to the shared fixture so that tests can compare parameters as a whole map, where
// an extra key fails the check just as a missing one does.
class TorrentAnalyticsAdapterTest : public AnalyticsServiceFixture {
protected:
    // The event's own parameters, without the ones every event carries.
    AnalyticsParameters ownParameters() const
    {
        AnalyticsParameters parameters = lastParameters();
        // A further parameter put on every event has to join this list, or the exact comparisons
        // fail, such as the empty map expected for app_session_start. The values of these four go
        // unchecked wherever the helper is used.
        for (const char* common : { "app_version", "build_number", "first_launch_days", "session_id" })
            parameters.remove(common);
        return parameters;
    }
};

} // namespace

TEST_F(TorrentAnalyticsAdapterTest, EachFactBecomesItsEventWithItsParameters)
{
    auto service = makeService();
    // The adapter is built on the service, so it is declared second and destroyed first.
    TorrentAnalyticsAdapter adapter(*service);
    struct Case {
        // Kept as a callable so that the call runs inside the loop, after the event count is
        // taken, and not while the table is being built.
        std::function<void()> track;
        const char* event;
        AnalyticsParameters expected;
    };
    // Several rows pin edge values. Negative durations and peer, file and byte counts arrive as 0,
    // a progress of 250.0 is capped at 100.0, and a share ratio of -0.5 becomes 0.0. The count of
    // torrent_start_all is not clamped: -2 stays -2. Buckets work the same way for both size keys:
    // 0 bytes gives "unknown", 5 bytes "under_100mb" and 2147483648 bytes "1gb_10gb". A delay of
    // 7200 seconds is two hours, hence "1h_6h". A remote URL shares its event with a torrent file.
    const Case cases[] = {
        { [&] { adapter.trackTorrentAdded(TorrentTaskSource::Kind::Magnet); }, "torrent_add_magnet", {} },
        { [&] { adapter.trackTorrentAdded(TorrentTaskSource::Kind::TorrentFile); }, "torrent_add_file", {} },
        { [&] { adapter.trackTorrentAdded(TorrentTaskSource::Kind::RemoteURL); }, "torrent_add_file", {} },
        { [&] { adapter.trackScheduledTaskCreated(0, 0); }, "task_scheduled_created",
            { { "time_delta_bucket", "immediate" }, { "task_size_bucket", "unknown" } } },
        { [&] { adapter.trackScheduledTaskCreated(7200, 2147483648); }, "task_scheduled_created",
            { { "time_delta_bucket", "1h_6h" }, { "task_size_bucket", "1gb_10gb" } } },
        { [&] {
             // The field names are joined in the order given, with a comma and no space, into one
             // string parameter.
             adapter.trackEditDownloadApplied({ "files", "start_mode" });
         },
            "task_edit_download_applied", { { "changed_fields", "files,start_mode" } } },
        { [&] { adapter.trackMoveLocationStarted(TorrentState::Seeding, 5); }, "task_move_location_started",
            { { "task_state", "Seeding" }, { "size_bucket", "under_100mb" } } },
        { [&] { adapter.trackMoveLocationCompleted(-4, 0); }, "task_move_location_completed",
            { { "duration", qint64(0) }, { "size_bucket", "unknown" } } },
        { [&] { adapter.trackMoveLocationFailed("engine_move_failed"); }, "task_move_location_failed",
            { { "error_type", "engine_move_failed" } } },
        { [&] { adapter.trackTorrentPaused(); }, "torrent_pause", {} },
        { [&] { adapter.trackTorrentResumed(); }, "torrent_resume", {} },
        { [&] { adapter.trackTorrentRemoved(true); }, "torrent_remove", { { "delete_files", true } } },
        { [&] { adapter.trackStopSeedingRatioChanged("1.50"); }, "torrent_stop_seeding_ratio_changed",
            { { "value", "1.50" } } },
        { [&] { adapter.trackRetryConnectionClicked(TorrentState::Downloading, "no_peers"); },
            "task_retry_connection_clicked", { { "task_state", "Downloading" }, { "health_state", "no_peers" } } },
        { [&] { adapter.trackScheduledTaskStarted(-1, "failed"); }, "task_scheduled_started",
            { { "delayed_seconds", qint64(0) }, { "start_result", "failed" } } },
        { [&] { adapter.trackDownloadStarted("g", 12, -1, 3); }, "download_start",
            { { "task_id", "g" }, { "metadata_load_time_sec", qint64(12) }, { "initial_peer_count", qint64(0) },
                { "initial_seed_count", qint64(3) } } },
        { [&] { adapter.trackDownloadPaused("g", "manual", 250.0); }, "download_pause",
            { { "task_id", "g" }, { "pause_reason", "manual" }, { "progress_percent", 100.0 } } },
        { [&] { adapter.trackDownloadResumed("g", 40); }, "download_resume",
            { { "task_id", "g" }, { "paused_duration_sec", qint64(40) } } },
        { [&] { adapter.trackSeedingStarted("g", "auto"); }, "seeding_start",
            { { "task_id", "g" }, { "seeding_trigger", "auto" } } },
        { [&] { adapter.trackSeedingCompleted("g", -3, -0.5, "ratio_limit"); }, "seeding_complete",
            { { "task_id", "g" }, { "seeding_duration_sec", qint64(0) }, { "final_share_ratio", 0.0 },
                { "stop_reason", "ratio_limit" } } },
        { [&] { adapter.trackTorrentCompleted(1234); }, "torrent_completed", { { "total_size_bytes", qint64(1234) } } },
        { [&] { adapter.trackDownloadCompleted("g", 100, 50, -1, 2048); }, "download_complete",
            { { "task_id", "g" }, { "total_download_time_sec", qint64(100) }, { "avg_download_speed_kbps", qint64(50) },
                { "downloaded_bytes", qint64(0) }, { "uploaded_bytes", qint64(2048) } } },
        { [&] { adapter.trackTorrentStats(6, 1, 2, 1, 1, 1); }, "torrent_stats",
            { { "total_count", qint64(6) }, { "downloading_count", qint64(1) }, { "seeding_count", qint64(2) },
                { "completed_count", qint64(1) }, { "paused_count", qint64(1) }, { "unknown_count", qint64(1) } } },
        { [&] { adapter.trackSecurityScanStarted("automatic", TorrentState::Unknown, -1); }, "security_scan_started",
            { { "source", "automatic" }, { "task_state", "Unknown" }, { "file_count", qint64(0) } } },
        { [&] { adapter.trackSecurityScanCompleted("highRisk", 3, 2); }, "security_scan_completed",
            { { "result", "highRisk" }, { "duration", qint64(3) }, { "file_count", qint64(2) } } },
        { [&] { adapter.trackStartAll(-2); }, "torrent_start_all", { { "torrent_count", qint64(-2) } } },
        { [&] { adapter.trackStopAll(4); }, "torrent_stop_all", { { "torrent_count", qint64(4) } } },
        { [&] { adapter.trackRateLimitChanged("torrent", "download", 0); }, "torrent_rate_limit_changed",
            { { "scope", "torrent" }, { "kind", "download" }, { "bytes_per_second", qint64(0) } } },
        { [&] { adapter.trackRevealInFinder(false); }, "torrent_reveal_in_finder", { { "success", false } } },
        { [&] { adapter.trackVerifyFilesStarted(TorrentState::Completed); }, "task_verify_files_started",
            { { "task_state", "Completed" } } },
        { [&] { adapter.trackVerifyFilesCompleted("completed", 9); }, "task_verify_files_completed",
            { { "result", "completed" }, { "duration", qint64(9) } } },
        { [&] { adapter.trackEditDownloadOpened(TorrentState::Paused); }, "task_edit_download_opened",
            { { "task_state", "Paused" } } },
    };
    for (const Case& c : cases) {
        // Earlier rows leave their events in the log, so each row is measured against the count
        // just before its own call.
        const std::size_t before = client->events.size();
        c.track();
        // This must stop the test on failure: with no new event, back() would return the previous
        // row's event, or have nothing to return on the first row.
        ASSERT_EQ(client->events.size(), before + 1) << c.event;
        EXPECT_EQ(client->events.back().name, c.event);
        EXPECT_EQ(ownParameters(), c.expected) << c.event;
    }
}

TEST_F(TorrentAnalyticsAdapterTest, TaskCreationReportsTheHistoryBeforeTheAddEvent)
{
    auto service = makeService();
    TorrentAnalyticsAdapter adapter(*service);
    // Two empty dates stand for a start-up that found no stored tasks. The inspection still sends
    // the history event, which is why that name comes first in the list below.
    adapter.trackStoredTasksInspected(std::nullopt, std::nullopt);
    adapter.trackTaskCreated("g-1", TorrentTaskSource::Kind::Magnet, TorrentImportStartMode::AddPaused, now);
    adapter.trackTorrentAdded(TorrentTaskSource::Kind::Magnet);
    EXPECT_EQ(client->names(), QStringList({ "qiv_task_history", "download_task_created", "torrent_add_magnet" }));
    // The reference into the log is taken after the last track call, so no later event can move
    // the entry it points to. Index 1 is the creation event, between the history and the add
    // event.
    const AnalyticsParameters& created = client->events[1].parameters;
    EXPECT_EQ(created.value("start_mode"), "addPaused");
    EXPECT_EQ(created.value("source"), "magnet");
    // No earlier task is known here, so the first confirmed creation is the time passed to
    // trackTaskCreated.
    EXPECT_EQ(created.value("confirmed_first_create_at_s"), QVariant(secondsSince1970(now)));
}

TEST_F(TorrentAnalyticsAdapterTest, StoredTaskInspectionIsReportedOnlyWhenTheHistoryChanged)
{
    // First start-up of a fresh installation, no tasks: the inspected flag changes.
    {
        auto service = makeService();
        // The block ends this service before the settings are reopened, so the next one starts
        // from what was stored. The client outlives both, which is why the later counts are
        // cumulative.
        TorrentAnalyticsAdapter(*service).trackStoredTasksInspected(std::nullopt, std::nullopt);
        ASSERT_EQ(client->names(), QStringList({ "qiv_task_history" }));
        EXPECT_EQ(lastParameters().value("history_coverage"), "continuous_installation");
    }
    // Next start-up, same settings file: nothing changed, nothing reported.
    reopenSettings();
    {
        auto service = makeService();
        TorrentAnalyticsAdapter(*service).trackStoredTasksInspected(std::nullopt, std::nullopt);
        // The count is still 1 from the first start-up, so this second inspection added nothing.
        EXPECT_EQ(client->events.size(), 1u);
    }
    // Tasks found that the service never saw being created.
    reopenSettings();
    {
        auto service = makeService();
        // The two dates are the earliest and the latest creation among the stored tasks, in that
        // order.
        TorrentAnalyticsAdapter(*service).trackStoredTasksInspected(utc(2024, 1, 1), utc(2024, 6, 1));
        ASSERT_EQ(client->events.size(), 2u);
        // Finding older tasks changes the coverage from "continuous_installation" to
        // "unknown_earlier_history", while the coverage start stays at `now`. The two literals are
        // midnight UTC on 1 January and 1 June 2024, in seconds.
        EXPECT_EQ(ownParameters(),
            (AnalyticsParameters { { "history_coverage", "unknown_earlier_history" },
                { "coverage_started_at_s", secondsSince1970(now) }, { "earliest_surviving_at_s", qint64(1704067200) },
                { "last_known_create_at_s", qint64(1717200000) } }));
    }
    reopenSettings();
    // This service inspects nothing itself, so the date checked next can only come from the
    // settings written by the one before.
    auto service = makeService();
    EXPECT_EQ(service->taskHistory().earliestSurvivingTask, utc(2024, 1, 1));
}

TEST_F(TorrentAnalyticsAdapterTest, SessionStartAndStopMeasureTheSession)
{
    auto service = makeService();
    TorrentAnalyticsAdapter adapter(*service);
    adapter.trackSessionStarted();
    EXPECT_EQ(client->events.back().name, "app_session_start");
    EXPECT_EQ(ownParameters(), AnalyticsParameters {});
    EXPECT_EQ(service->torrentSessionStartDate(), now);
    // The half second shows that the duration is not cut down to whole seconds: 1500 ms is
    // reported as 2.
    now = now.addMSecs(1500);
    adapter.trackSessionStopped(5);
    EXPECT_EQ(client->events.back().name, "app_session_stop");
    EXPECT_EQ(ownParameters(),
        (AnalyticsParameters { { "torrent_count", qint64(5) }, { "session_duration_sec", qint64(2) } }));
    // The first stop used up the start date. A second stop without a new start still sends its
    // event, but leaves the duration out instead of measuring from the old start.
    adapter.trackSessionStopped(5);
    EXPECT_EQ(ownParameters(), (AnalyticsParameters { { "torrent_count", qint64(5) } }));
}

TEST_F(TorrentAnalyticsAdapterTest, DisabledServiceMakesEveryFactANoOp)
{
    // With the service disabled, the calls below must neither send events nor change the stored
    // history.
    auto service = makeService(false);
    TorrentAnalyticsAdapter adapter(*service);
    adapter.trackSessionStarted();
    EXPECT_EQ(service->torrentSessionStartDate(), now); // the start date is still kept
    adapter.trackTaskCreated("g", TorrentTaskSource::Kind::Magnet, TorrentImportStartMode::StartNow, now);
    adapter.trackTorrentAdded(TorrentTaskSource::Kind::Magnet);
    adapter.trackStoredTasksInspected(utc(2024, 1, 1), utc(2024, 6, 1));
    adapter.trackSeedingDailyActivity({ "g" }, now);
    adapter.trackDownloadPayloadActivity("g", now);
    adapter.trackTorrentStats(1, 1, 0, 0, 0, 0);
    adapter.trackSessionStopped(1);
    EXPECT_TRUE(client->events.empty());
    // Checked in memory as well as in the settings: an inspection skipped while disabled must not
    // count as done.
    EXPECT_FALSE(service->taskHistory().didInspectStoredTasks);
    // The exact key list proves that none of the calls stored anything, including the two activity
    // calls, which take a task id and a time.
    EXPECT_EQ(defaults->allKeys(), QStringList({ "analytics.firstLaunchDate" }));
}
