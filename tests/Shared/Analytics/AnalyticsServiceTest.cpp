/*
 * Drives AnalyticsService through its public calls and checks what reaches a recording client: the
 * common parameters, the key filter, the cached session identifier, the day counts and the values
 * of the reporting methods. The fixture gives each test its own settings file and a clock that
 * moves when the test sets now, so ages and dates are exact. A restart is played by destroying the
 * service, reopening the settings and making a new service, while the client keeps the events of
 * all runs. Parts that depend on the session fetch either run the event loop or hold the answer
 * and release it by hand.
 */
#include "AnalyticsServiceFixture.h"

#include "Shared/Analytics/AnalyticsBuckets.h"
#include "Shared/Config/AppRuntimeEnvironment.h"

#include <cmath>

using namespace vx;
using namespace vx::test;

namespace {
using AnalyticsServiceTest = AnalyticsServiceFixture;

QStringList keysOf(const AnalyticsParameters& parameters)
{
    return parameters.keys();
}
}

// The service's own app_version and build_number replace the caller's values, while task_id passes
// through. The session identifier is fetched asynchronously: the first event starts the fetch and
// leaves without it, and later events take it from the cache.
TEST_F(AnalyticsServiceTest, AddsTheCommonParametersAndTheSessionOnceFetched)
{
    auto service = makeService();
    service->logEvent(AnalyticsEvent::TorrentPause,
        { { "app_version", "caller" }, { "build_number", "caller" }, { "task_id", "g-1" } });
    ASSERT_EQ(client->events.size(), 1u);
    EXPECT_EQ(client->events[0].name, "torrent_pause");
    // The fetch started by the first event has not answered yet.
    EXPECT_EQ(lastParameters(),
        (AnalyticsParameters { { "app_version", "2.1.0" }, { "build_number", "77" }, { "first_launch_days", qint64(0) },
            { "task_id", "g-1" } }));
    EXPECT_EQ(client->fetchCount, 1);

    // Runs the event loop so that the pending answer can arrive and fill the cache.
    spinEventLoop(std::chrono::milliseconds(20));
    EXPECT_EQ(service->cachedSessionID(), 42);
    service->logEvent(AnalyticsEvent::TorrentResume);
    EXPECT_EQ(lastParameters().value("session_id"), QVariant(qint64(42)));
    // QVariant compares numbers across integer types, so a plain int 42 would pass the line above;
    // the type has to be checked by itself.
    EXPECT_EQ(lastParameters().value("session_id").typeId(), QMetaType::LongLong);
    EXPECT_EQ(client->fetchCount, 1);
}

// These two keys hold the bundle's value or are left out. The caller's value is not a substitute,
// so an event cannot carry a version the bundle does not state.
TEST_F(AnalyticsServiceTest, BundleWithoutVersionStringsSendsNeitherAndDropsTheCallersValues)
{
    info.remove("CFBundleShortVersionString");
    info["CFBundleVersion"] = 77; // a number is not a string
    auto service = makeService();
    service->logEvent(AnalyticsEvent::SettingsOpen, { { "app_version", "9" }, { "build_number", "9" } });
    EXPECT_FALSE(lastParameters().contains("app_version"));
    EXPECT_FALSE(lastParameters().contains("build_number"));
    EXPECT_TRUE(lastParameters().contains("first_launch_days"));
}

// Names such as name and path are refused as whole keys, so names and pathology pass, whereas
// magnet is refused anywhere in a key and catches magnetic too. Dropping underscores before the
// comparison is what catches save__path and tracker_u_r_l.
TEST_F(AnalyticsServiceTest, KeyFilterDropsKeysThatCouldCarryNamesPathsLinksOrHashes)
{
    const std::pair<const char*, bool> keys[] = {
        // exact keys, compared in lower case
        { "file_name", false },
        { "Save_Path", false },
        { "URL", false },
        { "name", false },
        { "title", false },
        { "announce", false },
        { "tracker", false },
        { "uri", false },
        { "link", false },
        { "magnet", false },
        { "path", false },
        { "filename", false },
        // compact forms, without "_"
        { "savepath", false },
        { "torrentName", false },
        { "infoHash", false },
        { "save__path", false },
        { "DisplayName", false },
        { "tracker_u_r_l", false },
        // fragments anywhere in the key
        { "magnet_source", false },
        { "torrent_display_name", false },
        { "old_file_path_hint", false },
        { "primary_tracker_url", false },
        { "x_info_hash_y", false },
        // reportable
        { "tracker_host", true },
        { "task_id", true },
        { "url_count", true },
        { "names", true },
        { "pathology", true },
        { "file_count", true },
        { "source", true },
        { "magnetic", false },
    };
    for (const auto& [key, reportable] : keys)
        EXPECT_EQ(AnalyticsService::isReportableParameterKey(key), reportable) << key;

    // Shows the filter at work on a real event: refused keys are left out one by one, and the
    // event still goes out with the others.
    auto service = makeService();
    service->logEvent(AnalyticsEvent::TorrentImportSubmit,
        { { "file_name", "a.mkv" }, { "Save_Path", "/x" }, { "savepath", "/y" }, { "tracker_host", "t.example" },
            { "magnet_source", "m" }, { "task_id", "g" } });
    // List comparison depends on order; the expected keys are alphabetical, as keys() returns
    // them.
    EXPECT_EQ(keysOf(lastParameters()),
        QStringList({ "app_version", "build_number", "first_launch_days", "task_id", "tracker_host" }));
}

// The identifier's age counts from the start of the fetch, not from the answer. The first fetch
// starts at 0 s and is answered at 5 s; at 15 s it is fresh, and at 60 s it is due again although
// the answer is just 55 s old.
TEST_F(AnalyticsServiceTest, SessionIdentifierIsRefetchedAfterSixtySecondsOrAfterAFailure)
{
    // Held fetches stay open until answerPending is called, which lets the test place events
    // between a request and its answer.
    client->holdFetches = true;
    auto service = makeService();
    service->logEvent(AnalyticsEvent::TorrentPause);
    now = now.addSecs(5);
    service->logEvent(AnalyticsEvent::TorrentPause); // a fetch is in flight
    EXPECT_EQ(client->fetchCount, 1);

    client->answerPending(7);
    now = now.addSecs(10);
    service->logEvent(AnalyticsEvent::TorrentPause); // cached and fresh
    EXPECT_EQ(client->fetchCount, 1);
    EXPECT_EQ(lastParameters().value("session_id"), QVariant(qint64(7)));

    now = now.addSecs(45); // 60 s after the fetch started
    service->logEvent(AnalyticsEvent::TorrentPause);
    EXPECT_EQ(client->fetchCount, 2);
    EXPECT_EQ(lastParameters().value("session_id"), QVariant(qint64(7))); // the event uses what is cached now

    client->answerPending(std::nullopt); // the fetch failed: the cache is cleared
    // The clock has not moved since the second fetch began, so the third one comes from the empty
    // cache and not from age.
    service->logEvent(AnalyticsEvent::TorrentPause);
    EXPECT_FALSE(lastParameters().contains("session_id"));
    EXPECT_EQ(client->fetchCount, 3); // an empty cache always fetches again

    // An explicit refresh skips the 60-second rule but not a fetch in flight.
    service->refreshSessionID();
    // The third fetch is still unanswered at this point, so the refresh must not start another
    // beside it.
    EXPECT_EQ(client->fetchCount, 3);
    client->answerPending(8);
    service->refreshSessionID();
    EXPECT_EQ(client->fetchCount, 4);
}

// The client outlives the service and still holds the completion of its fetch. Calling that
// completion after the service is destroyed must do nothing; a use of the freed object would show
// as a crash or a sanitizer report, since the count below cannot reveal it.
TEST_F(AnalyticsServiceTest, AnswerForADestroyedServiceIsDropped)
{
    client->holdFetches = true;
    {
        auto service = makeService();
        service->refreshSessionID();
    }
    client->answerPending(5); // must not touch the gone service
    EXPECT_EQ(client->fetchCount, 1);
}

// Counts calendar dates in the user's zone, not elapsed time divided by 24 hours. In the second
// row just 16 hours and a minute pass, from 8:00 to 0:01, but midnight lies between, so the result
// is 1. In the Berlin row 61 hours pass and the result is 3. A clock set back within the same date
// gives 0.
TEST_F(AnalyticsServiceTest, FirstLaunchDaysCountCalendarDaysInTheUsersZone)
{
    struct Case {
        const char* zone;
        QDate firstDay;
        QTime firstTime;
        QDate nowDay;
        QTime nowTime;
        qint64 expected;
    };
    const Case cases[] = {
        { "America/New_York", { 2025, 3, 4 }, { 8, 0 }, { 2025, 3, 4 }, { 23, 59 }, 0 },
        { "America/New_York", { 2025, 3, 4 }, { 8, 0 }, { 2025, 3, 5 }, { 0, 1 }, 1 },
        { "America/New_York", { 2025, 3, 8 }, { 23, 30 }, { 2025, 3, 9 }, { 23, 59 }, 1 }, // spring forward day
        { "Asia/Tokyo", { 2025, 3, 4 }, { 23, 59 }, { 2025, 3, 5 }, { 0, 1 }, 1 },
        { "Asia/Tokyo", { 2025, 3, 4 }, { 0, 1 }, { 2025, 3, 4 }, { 23, 59 }, 0 },
        { "Europe/Berlin", { 2025, 10, 25 }, { 12, 0 }, { 2025, 10, 28 }, { 0, 0 }, 3 }, // across fall back
        { "Pacific/Kiritimati", { 2025, 3, 4 }, { 23, 0 }, { 2025, 3, 4 }, { 22, 0 }, 0 }, // clock set back
        { "UTC", { 2025, 3, 4 }, { 12, 0 }, { 2025, 3, 14 }, { 12, 0 }, 10 },
    };
    for (const Case& c : cases) {
        const QTimeZone zone(c.zone);
        ASSERT_TRUE(zone.isValid()) << c.zone;
        calendarZone = zone;
        // Removes the date of the row before. The new one must be stored before makeService,
        // because the constructor records the current time as the first launch when no date is
        // there.
        defaults->clear();
        defaults->setValue("analytics.firstLaunchDate", QDateTime(c.firstDay, c.firstTime, zone).toUTC());
        now = QDateTime(c.nowDay, c.nowTime, zone).toUTC();
        auto service = makeService();
        service->logEvent(AnalyticsEvent::SettingsOpen);
        EXPECT_EQ(lastParameters().value("first_launch_days"), QVariant(c.expected))
            << c.zone << " " << c.nowDay.toString(Qt::ISODate).toStdString();
    }
}

TEST_F(AnalyticsServiceTest, FirstRunRecordsTheFirstLaunchDateOnceAndStartsAtZero)
{
    auto service = makeService();
    // The date is written during construction, before any event is logged.
    EXPECT_EQ(defaults->value("analytics.firstLaunchDate").toDateTime(), now);
    service->logEvent(AnalyticsEvent::SettingsOpen);
    EXPECT_EQ(lastParameters().value("first_launch_days"), QVariant(qint64(0)));
    const QDateTime first = now;
    service.reset();

    // A later clock and a reopened file stand for a second run. The stored date has to stay as it
    // was, or the day count would start again at 0 with each launch.
    now = now.addDays(2);
    reopenSettings();
    service = makeService();
    EXPECT_EQ(defaults->value("analytics.firstLaunchDate").toDateTime(), first);
    service->logEvent(AnalyticsEvent::SettingsOpen);
    EXPECT_EQ(lastParameters().value("first_launch_days"), QVariant(qint64(2)));
}

// None of the calls below may send an event, start a fetch or store anything. The first launch
// date is written even so, which keeps the day count right if the service is enabled in a later
// run.
TEST_F(AnalyticsServiceTest, DisabledServiceOnlyRecordsTheFirstLaunchDate)
{
    auto service = makeService(false);
    service->recordLaunchAndReportUncleanExit();
    service->refreshSessionID();
    service->logEvent(AnalyticsEvent::AppLaunch);
    service->logAppExit("normal");
    service->logAppActiveOpen(AppLaunchSource::Reopen);
    service->logSeedingDailyActivity({ "a" }, now);
    service->logDownloadPayloadActivity("a", now);
    service->logDownloadTaskCreated("a", TorrentTaskSource::Kind::Magnet, TorrentImportStartMode::StartNow, now);
    // Gives queued work a chance to run, so that a call which was merely postponed would show in
    // the checks below.
    spinEventLoop(std::chrono::milliseconds(10));
    EXPECT_TRUE(client->events.empty());
    EXPECT_EQ(client->fetchCount, 0);
    // Comparing the whole key list also catches a launch record or an activity entry that a
    // disabled service should not leave behind.
    EXPECT_EQ(defaults->allKeys(), QStringList({ "analytics.firstLaunchDate" }));
}

// Each launch reports on the run before it and then leaves a record of its own, which logAppExit
// settles. The first run finds no earlier record and stays silent, the second finds one left open
// and sends a crash, and the third finds it settled.
TEST_F(AnalyticsServiceTest, UncleanExitIsReportedOnceAtTheNextLaunch)
{
    auto service = makeService();
    service->recordLaunchAndReportUncleanExit();
    EXPECT_TRUE(client->events.empty());
    // Destroying the service does not count as an orderly exit; that takes a call to logAppExit.
    service.reset(); // no orderly exit

    reopenSettings();
    service = makeService();
    service->recordLaunchAndReportUncleanExit();
    ASSERT_EQ(client->names(), QStringList({ "app_exit" }));
    EXPECT_EQ(lastParameters().value("exit_type"), "crash");
    service->logAppExit("normal");
    EXPECT_EQ(lastParameters().value("exit_type"), "normal");
    service.reset();

    reopenSettings();
    service = makeService();
    service->recordLaunchAndReportUncleanExit();
    // The client has lived through all three runs, so these two entries are the crash and the
    // normal exit of the second run; the third added nothing.
    EXPECT_EQ(client->names(), QStringList({ "app_exit", "app_exit" }));
}

// Stopping a session uses up its start date, so each pass has to set it again. The duration is
// rounded to the nearest second: 1500 ms gives 2 and 61'499 ms gives 61.
TEST_F(AnalyticsServiceTest, SessionStopRoundsTheDurationAndForgetsTheStart)
{
    auto service = makeService();
    const std::pair<int, qint64> cases[] = { { 400, 0 }, { 1500, 2 }, { 61'499, 61 } };
    for (const auto& [ms, seconds] : cases) {
        service->setTorrentSessionStartDate(now);
        now = now.addMSecs(ms);
        service->logSessionStop(3);
        EXPECT_EQ(client->events.back().name, "app_session_stop");
        EXPECT_EQ(lastParameters().value("session_duration_sec"), QVariant(seconds)) << ms;
        EXPECT_EQ(lastParameters().value("torrent_count"), QVariant(qint64(3)));
        EXPECT_FALSE(service->torrentSessionStartDate().has_value());
    }
    // No start date is set any more, so the duration is left out instead of being sent as 0, which
    // would read as a very short session.
    service->logSessionStop(-2);
    EXPECT_FALSE(lastParameters().contains("session_duration_sec"));
    EXPECT_EQ(lastParameters().value("torrent_count"), QVariant(qint64(-2))); // passed unchanged
}

// The activity day follows the UTC+8 date, so 16:00 UTC on 5 March belongs to 6 March. The
// evidence value depends on how the app came forward: a keyboard return is inferred, a user
// interaction is direct, and a foreground return has unknown evidence.
TEST_F(AnalyticsServiceTest, ActiveOpenAndForegroundReturnCarryTheActivityDayAndEvidence)
{
    auto service = makeService();
    now = utc(2025, 3, 5, 16, 0, 0);
    service->logAppActiveOpen(AppLaunchSource::ForegroundKeyboard);
    EXPECT_EQ(lastParameters().value("activity_date"), "2025-03-06");
    EXPECT_EQ(lastParameters().value("intent_evidence"), "inferred_keyboard");
    EXPECT_EQ(lastParameters().value("source"), "foreground_keyboard");

    now = utc(2025, 3, 5, 15, 59, 59);
    service->logAppActiveOpen(AppLaunchSource::UserInteraction);
    EXPECT_EQ(lastParameters().value("activity_date"), "2025-03-05");
    EXPECT_EQ(lastParameters().value("intent_evidence"), "direct");

    // The day comes from the instant passed in, not from the clock: now is still 15:59:59, which
    // would give 5 March.
    service->logForegroundReturn(utc(2025, 3, 5, 16, 0, 0));
    EXPECT_EQ(client->events.back().name, "app_foreground_return");
    EXPECT_EQ(lastParameters().value("activity_date"), "2025-03-06");
    EXPECT_EQ(lastParameters().value("intent_evidence"), "unknown");
}

// Counts and durations below zero become 0, percentages are held within 0 to 100, and sizes and
// speeds leave as bucket labels. The rate limit is an exception, where -1 is sent unchanged. An
// empty file type is sent as unknown.
TEST_F(AnalyticsServiceTest, ReportingOperationsClampAndBucketTheirValues)
{
    auto service = makeService();
    struct Case {
        std::function<void()> report;
        const char* event;
        AnalyticsParameters expected; // parameters besides the common ones
    };
    // Each row gives the full set of its own parameters, so an extra one fails as well as a
    // missing one. In the first row first_launch_at_s equals the clock, because makeService has
    // just recorded the first launch at the same now.
    const Case cases[] = {
        { [&] { service->logAppLaunch(AppLaunchSource::LoginItem, -20); }, "app_launch",
            { { "acquisition_source", "unknown" }, { "launch_history", "continuous_installation" },
                { "first_launch_at_s", secondsSince1970(now) }, { "start_time_ms", qint64(0) },
                { "launch_source", "login_item" } } },
        { [&] { service->logDownloadPause("g", "storage", 100.5); }, "download_pause",
            { { "task_id", "g" }, { "pause_reason", "storage" }, { "progress_percent", 100.0 } } },
        { [&] { service->logDownloadPause("g", "network", -3); }, "download_pause",
            { { "task_id", "g" }, { "pause_reason", "network" }, { "progress_percent", 0.0 } } },
        { [&] { service->logRateLimitChanged("global", "upload", -1); }, "torrent_rate_limit_changed",
            { { "scope", "global" }, { "kind", "upload" }, { "bytes_per_second", qint64(-1) } } },
        { [&] { service->logBatchAddStarted("mixed", -4); }, "batch_add_started",
            { { "source_type", "mixed" }, { "item_count", qint64(0) } } },
        { [&] { service->logBatchActionStarted("pause", 3); }, "batch_action_started",
            { { "action_type", "pause" }, { "task_count", qint64(3) } } },
        { [&] { service->logBatchActionCompleted("start", -1, 2); }, "batch_action_completed",
            { { "action_type", "start" }, { "dispatched_count", qint64(0) }, { "skipped_count", qint64(2) } } },
        { [&] { service->logTaskSearchSubmitted(-1, 12, "task_names"); }, "task_search_submitted",
            { { "query_length", qint64(0) }, { "result_count", qint64(12) }, { "search_scope", "task_names" } } },
        { [&] { service->logListControlChanged("sort_order", "Ascending", "In Progress"); },
            "torrent_list_control_changed",
            { { "control", "sort_order" }, { "value", "Ascending" }, { "sidebar", "In Progress" } } },
        { [&] { service->logVerifyFilesCompleted("missing_file", -9); }, "task_verify_files_completed",
            { { "result", "missing_file" }, { "duration", qint64(0) } } },
        { [&] { service->logMoveLocationCompleted(30, 104857600); }, "task_move_location_completed",
            { { "duration", qint64(30) }, { "size_bucket", "100mb_1gb" } } },
        { [&] { service->logTaskScheduledStarted(-5, "started"); }, "task_scheduled_started",
            { { "delayed_seconds", qint64(0) }, { "start_result", "started" } } },
        { [&] { service->logSecurityScanStarted("automatic", "Unknown", -2); }, "security_scan_started",
            { { "source", "automatic" }, { "task_state", "Unknown" }, { "file_count", qint64(0) } } },
        { [&] { service->logSecurityScanCompleted("lowRisk", 4, 9); }, "security_scan_completed",
            { { "result", "lowRisk" }, { "duration", qint64(4) }, { "file_count", qint64(9) } } },
        { [&] { service->logPlayerOpened("Downloading", "streaming", ""); }, "player_opened",
            { { "task_state", "Downloading" }, { "playable_state", "streaming" }, { "file_type", "unknown" } } },
        { [&] { service->logPlayerOpened("Seeding", "downloaded", "mkv"); }, "player_opened",
            { { "task_state", "Seeding" }, { "playable_state", "downloaded" }, { "file_type", "mkv" } } },
        { [&] { service->logPlayerPlayClicked(150, 102400); }, "player_play_clicked",
            { { "buffer_percent", qint64(100) }, { "download_speed_bucket", "100kbps_1mbps" } } },
        { [&] { service->logPlayerPlayClicked(-1, 0); }, "player_play_clicked",
            { { "buffer_percent", qint64(0) }, { "download_speed_bucket", "idle" } } },
    };
    for (const Case& c : cases) {
        c.report();
        ASSERT_EQ(client->events.back().name, c.event);
        AnalyticsParameters parameters = lastParameters();
        // Taken out so that the rows can leave them unsaid; session_id in particular depends on
        // whether the fetch has been answered by then.
        for (const char* common : { "app_version", "build_number", "first_launch_days", "session_id" })
            parameters.remove(common);
        EXPECT_EQ(parameters, c.expected) << c.event;
    }
    // NaN lies neither below 0 nor above 100, so it needs a check of its own to end up as 0.0 in
    // the event.
    const double nan = std::nan("");
    service->logDownloadPause("g", "manual", nan);
    EXPECT_EQ(lastParameters().value("progress_percent"), QVariant(0.0));
}

// The shared service is a single object for the process. Although disabled here, it still records
// the first launch date, and does so in the settings of the shared runtime environment, not in a
// fixture's file.
TEST(SharedAnalyticsService, IsDisabledUnderTheTestRunner)
{
    // The runner sets the external-services switch; the shared service follows it.
    AnalyticsService& shared = AnalyticsService::shared();
    EXPECT_FALSE(shared.isEnabled());
    shared.logEvent(AnalyticsEvent::AppLaunch);
    EXPECT_TRUE(AppRuntimeEnvironment::shared().userDefaults->contains("analytics.firstLaunchDate"));
    EXPECT_EQ(&shared, &AnalyticsService::shared());
}
