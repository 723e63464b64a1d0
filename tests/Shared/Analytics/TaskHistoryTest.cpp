/*
 * Checks how the times of task creations are kept, written as JSON and reported, and how seeding,
 * payload activity and an acquisition link are reported without repeats. The first tests work on
 * plain values, with no service. The fixture tests build a service over shared settings, call it
 * with explicit times, then read the recorded client events or the stored keys. What the settings
 * and the sandbox hold when the service is made decides its coverage, so they are prepared before
 * makeService(). A restart is played by dropping the service, reopening the settings and making a
 * new service.
 */
#include "AnalyticsServiceFixture.h"

#include "Shared/Analytics/AnalyticsBuckets.h"
#include "Shared/Persistence/StoredSeconds.h"
#include "support/OutOfRangeSeconds.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace vx;
using namespace vx::test;

namespace {
using TaskHistoryTest = AnalyticsServiceFixture;

// Upper case on purpose: the service reports and stores the ID in lower case, which the link tests
// compare with toLower(). The text is 36 characters long, so left(35) cuts off just the last
// digit.
const QString kUuid = QStringLiteral("5F0C2A4E-9B1D-4C3E-8A7F-0123456789AB");

QDateTime at(const QString& iso)
{
    return QDateTime::fromString(iso, Qt::ISODate);
}
}

TEST(QivTaskHistory, JsonFormUsesReferenceDateSecondsAndLeavesMissingDatesOut)
{
    QivTaskHistory history;
    history.coverage = QivTaskHistory::Coverage::UnknownEarlierHistory;
    // One minute, 40 seconds and 500 ms after the start of 2001 in UTC. Seconds in the JSON count
    // from that moment, so this must come out as 100.5, with the fraction kept.
    history.coverageStartedAt = utc(2001, 1, 1, 0, 1, 40, 500);
    history.lastObservedCreation = utc(2024, 6, 1);
    history.didInspectStoredTasks = true;

    const QJsonObject object = QJsonDocument::fromJson(history.toJson()).object();
    // QJsonObject returns its keys sorted, hence the alphabetical order. An unset optional date
    // such as firstObservedCreation has no key at all, not a null value.
    EXPECT_EQ(object.keys(),
        QStringList({ "coverage", "coverageStartedAt", "didInspectStoredTasks", "lastObservedCreation" }));
    EXPECT_EQ(object.value("coverage").toString(), "unknown_earlier_history");
    EXPECT_DOUBLE_EQ(object.value("coverageStartedAt").toDouble(), 100.5);
    // 978307200 is the Unix time of 2001-01-01 UTC, so subtracting it turns a Unix time into the
    // stored form, here 738892800.
    EXPECT_DOUBLE_EQ(object.value("lastObservedCreation").toDouble(), 1717200000.0 - 978307200.0);
    EXPECT_EQ(QivTaskHistory::fromJson(history.toJson()), history);

    // One bad field makes the whole text unreadable. The entries include an array in place of the
    // object, a missing flag, an unknown coverage name, a date given as a string and a flag given
    // as a number. The last entry shows that an optional date may be absent, but not of the wrong
    // type.
    const char* unreadable[] = {
        "",
        "[]",
        "{\"coverage\":\"continuous_installation\",\"coverageStartedAt\":1}",
        "{\"coverage\":\"other\",\"coverageStartedAt\":1,\"didInspectStoredTasks\":false}",
        "{\"coverage\":\"continuous_installation\",\"coverageStartedAt\":\"1\",\"didInspectStoredTasks\":false}",
        "{\"coverage\":\"continuous_installation\",\"coverageStartedAt\":1,\"didInspectStoredTasks\":0}",
        "{\"coverage\":\"continuous_installation\",\"coverageStartedAt\":1,\"didInspectStoredTasks\":true,"
        "\"firstObservedCreation\":\"x\"}",
    };
    for (const char* json : unreadable)
        EXPECT_FALSE(QivTaskHistory::fromJson(json).has_value()) << json;
}

// Dates no real history holds read as the edge of the range of stored dates,
// in the required date and in the optional ones.
TEST(QivTaskHistory, OutOfRangeDatesAreClamped)
{
    // Rows not marked for JSON are left out, because the text of each remaining row is pasted into
    // the document as a bare number.
    for (const auto& c : test::outOfRangeSeconds) {
        if (!c.inJson)
            continue;
        const QByteArray number(c.text);
        const auto history = QivTaskHistory::fromJson("{\"coverage\":\"continuous_installation\",\"coverageStartedAt\":"
            + number + ",\"didInspectStoredTasks\":true,\"latestSurvivingTask\":" + number + "}");
        // Must be an ASSERT: the checks below dereference the optional.
        ASSERT_TRUE(history.has_value()) << c.text;
        // The sign picks the edge: 1 gives plus the limit and -1 gives minus the limit. The limit
        // counts from the Unix epoch, although the JSON numbers count from 2001.
        const QDateTime edge = QDateTime::fromMSecsSinceEpoch(c.clampedSign * StoredSeconds::limitUnixMSecs, Qt::UTC);
        EXPECT_EQ(history->coverageStartedAt, edge) << c.text;
        EXPECT_EQ(history->latestSurvivingTask, edge) << c.text;
    }
}

TEST(QivTaskHistory, CreationsAndInspectionsMoveTheBoundsAndCoverage)
{
    QivTaskHistory history;
    // A creation recorded while didInspectStoredTasks is still unset costs the history its
    // continuous coverage, since older tasks may exist that nobody has looked for.
    history.recordTaskCreation(utc(2024, 5, 1));
    EXPECT_EQ(history.coverage, QivTaskHistory::Coverage::UnknownEarlierHistory); // created before inspection
    // Creations may arrive in any order. April pulls the first date back from May and July pushes
    // the last one forward, so neither date simply follows the latest call.
    history.recordTaskCreation(utc(2024, 4, 1));
    history.recordTaskCreation(utc(2024, 7, 1));
    EXPECT_EQ(history.firstObservedCreation, utc(2024, 4, 1));
    EXPECT_EQ(history.lastObservedCreation, utc(2024, 7, 1));

    QivTaskHistory inspected;
    // The result tells whether the call changed anything: true here, false for the same bounds on
    // the repeated call below. The January task is older than anything observed, so coverage drops
    // to unknown.
    EXPECT_TRUE(inspected.inspectStoredTasks(utc(2024, 1, 1), utc(2024, 6, 1)));
    EXPECT_EQ(inspected.earliestSurvivingTask, utc(2024, 1, 1));
    EXPECT_EQ(inspected.latestSurvivingTask, utc(2024, 6, 1));
    EXPECT_EQ(inspected.coverage, QivTaskHistory::Coverage::UnknownEarlierHistory);
    // No creation was recorded in this history, so the last known one comes from the latest
    // surviving task.
    EXPECT_EQ(inspected.lastKnownCreation(), utc(2024, 6, 1));
    EXPECT_FALSE(inspected.inspectStoredTasks(utc(2024, 1, 1), utc(2024, 6, 1)));

    // Stored tasks no older than what was observed leave a continuous history continuous.
    QivTaskHistory watched;
    EXPECT_TRUE(watched.inspectStoredTasks(std::nullopt, std::nullopt)); // only the flag changes
    watched.recordTaskCreation(utc(2024, 2, 1));
    EXPECT_EQ(watched.coverage, QivTaskHistory::Coverage::ContinuousInstallation);
    // The flag is already set and both bounds match the recorded creation of 1 February, so there
    // is nothing to change.
    EXPECT_FALSE(watched.inspectStoredTasks(utc(2024, 2, 1), utc(2024, 2, 1)));
    // March moves only the later bound. The earliest task is still no older than the first
    // observed creation, so coverage stays continuous.
    EXPECT_TRUE(watched.inspectStoredTasks(utc(2024, 2, 1), utc(2024, 3, 1)));
    EXPECT_EQ(watched.latestSurvivingTask, utc(2024, 3, 1));
    EXPECT_EQ(watched.coverage, QivTaskHistory::Coverage::ContinuousInstallation);
}

TEST(QivDailySeedingReceipt, WrongTypesReadAsMissingOrEmpty)
{
    // A number is not converted to a day string, and the bad day does not cost the receipt its
    // task IDs.
    const QivDailySeedingReceipt wrongDay = QivDailySeedingReceipt::fromVariant(
        QVariantMap { { "day", 20250305 }, { "task_ids", QStringList { "a", "b" } } });
    EXPECT_FALSE(wrongDay.day.has_value());
    EXPECT_EQ(wrongDay.taskIDs, (QSet<QString> { "a", "b" }));

    // A single entry that is not a string empties the whole set: "a" is dropped along with 3,
    // while the day is kept.
    const QivDailySeedingReceipt wrongIDs = QivDailySeedingReceipt::fromVariant(
        QVariantMap { { "day", "2025-03-05" }, { "task_ids", QVariantList { "a", 3 } } });
    EXPECT_EQ(wrongIDs.day, "2025-03-05");
    EXPECT_TRUE(wrongIDs.taskIDs.isEmpty());

    EXPECT_EQ(QivDailySeedingReceipt::fromVariant(QStringLiteral("x")), QivDailySeedingReceipt {});
}

TEST_F(TaskHistoryTest, FreshInstallationIsContinuousAndTheHistoryIsStoredAtOnce)
{
    auto service = makeService();
    EXPECT_EQ(service->taskHistory().coverage, QivTaskHistory::Coverage::ContinuousInstallation);
    EXPECT_EQ(service->taskHistory().coverageStartedAt, now);
    // Read before any event is logged, so the value can only have been written while the service
    // was being made.
    const auto stored = QivTaskHistory::fromJson(defaults->value("analytics.qiv.taskHistory").toByteArray());
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, service->taskHistory());

    service->logDownloadTaskCreated("g-1", TorrentTaskSource::Kind::RemoteURL, TorrentImportStartMode::AddPaused, now);
    // Created before the stored tasks were ever inspected: coverage is no longer complete.
    EXPECT_EQ(lastParameters().value("history_coverage"), "unknown_earlier_history");
}

TEST_F(TaskHistoryTest, ExistingTaskStoreMeansUnknownEarlierHistoryAndNoConfirmedFirstCreation)
{
    // Has to exist before the service is made, because the coverage is already settled when
    // makeService() returns.
    sandbox.writeFile("CoreData/VendrelStore.sqlite", "SQLite format 3");
    auto service = makeService();
    EXPECT_EQ(service->taskHistory().coverage, QivTaskHistory::Coverage::UnknownEarlierHistory);
    // Inspecting first rules out the missing inspection as the reason for what follows. An empty
    // result does not turn unknown coverage back into continuous, so the first creation is
    // reported as observed but not as confirmed.
    service->taskHistory().inspectStoredTasks(std::nullopt, std::nullopt);
    service->logDownloadTaskCreated("g-1", TorrentTaskSource::Kind::Magnet, TorrentImportStartMode::StartNow, now);
    EXPECT_FALSE(lastParameters().contains("confirmed_first_create_at_s"));
    EXPECT_EQ(lastParameters().value("first_observed_create_at_s"), QVariant(secondsSince1970(now)));
}

TEST_F(TaskHistoryTest, TaskCreationsAreReportedWithTheHistoryAndThePreviousCreation)
{
    auto service = makeService();
    // Without this the first creation would lower the coverage and the confirmed date expected
    // below would be missing.
    service->taskHistory().inspectStoredTasks(std::nullopt, std::nullopt);
    const QDateTime first = at("2025-03-05T10:00:00.750Z");
    service->logDownloadTaskCreated(
        "g-1", TorrentTaskSource::Kind::TorrentFile, TorrentImportStartMode::ScheduleDownload, first);
    EXPECT_EQ(client->events.back().name, "download_task_created");
    // The parameters common to events are removed so that the rest can be compared as a whole map.
    // That also proves that the first creation carries no previous_creation_at_s.
    AnalyticsParameters parameters = lastParameters();
    for (const char* common : { "app_version", "build_number", "first_launch_days", "session_id" })
        parameters.remove(common);
    // 10:00:00 UTC on that day. The 750 ms are dropped, not rounded up to the next second.
    const qint64 firstSeconds = 1741168800;
    EXPECT_EQ(parameters,
        (AnalyticsParameters { { "history_coverage", "continuous_installation" },
            { "coverage_started_at_s", secondsSince1970(now) }, { "first_observed_create_at_s", firstSeconds },
            { "confirmed_first_create_at_s", firstSeconds }, { "last_known_create_at_s", firstSeconds },
            { "created_at_s", firstSeconds }, { "task_id", "g-1" }, { "source", "torrent_file" },
            { "start_mode", "scheduleDownload" } }));

    // The previous creation is the one known before this call, while the last known one already
    // includes it: 60 seconds lie between the two.
    service->logDownloadTaskCreated(
        "g-2", TorrentTaskSource::Kind::RemoteURL, TorrentImportStartMode::StartNow, first.addSecs(60));
    EXPECT_EQ(lastParameters().value("previous_creation_at_s"), QVariant(firstSeconds));
    EXPECT_EQ(lastParameters().value("last_known_create_at_s"), QVariant(firstSeconds + 60));
    EXPECT_EQ(lastParameters().value("source"), "remote_url");
    // The service has to go before the settings it works on are reopened.
    service.reset();

    // The history survives a restart.
    reopenSettings();
    // No inspection is made after the restart, so the flag checked below must have come from the
    // settings.
    service = makeService();
    EXPECT_EQ(service->taskHistory().lastObservedCreation, first.addSecs(60));
    EXPECT_TRUE(service->taskHistory().didInspectStoredTasks);
}

TEST_F(TaskHistoryTest, UnreadableStoredHistoryIsReplacedAndStored)
{
    // Text that cannot be parsed counts as no history. With no sign of an earlier launch either,
    // the new history starts out continuous and replaces the bad value.
    defaults->setValue("analytics.qiv.taskHistory", QByteArray("{not json"));
    auto service = makeService();
    EXPECT_EQ(service->taskHistory().coverage, QivTaskHistory::Coverage::ContinuousInstallation);
    EXPECT_TRUE(QivTaskHistory::fromJson(defaults->value("analytics.qiv.taskHistory").toByteArray()).has_value());
    service.reset();

    defaults->setValue("analytics.qiv.taskHistory", QByteArray("[]"));
    service = makeService(); // the first launch is known now: tasks may predate the history
    EXPECT_EQ(service->taskHistory().coverage, QivTaskHistory::Coverage::UnknownEarlierHistory);
}

TEST_F(TaskHistoryTest, SeedingIsReportedOncePerTaskAndActivityDayAcrossRestarts)
{
    const QDateTime dayD = utc(2025, 3, 5, 8); // activity day 2025-03-05
    struct Step {
        QDateTime when;
        QStringList seeding;
        QStringList reported;
    };
    // Each row builds on the receipt left by the rows before it. On day D, A and B are reported
    // once and later only C is new. Day D+1 starts an empty set, so A and then B are reported
    // again. A time on an earlier day than the receipt's reports nothing, not even D, which was
    // never seen.
    const Step steps[] = {
        { dayD, { "A", "B" }, { "A", "B" } }, { dayD.addSecs(3600), { "A" }, {} },
        { dayD.addSecs(7200), { "B", "C", "A" }, { "C" } }, { dayD.addDays(1), { "A" }, { "A" } },
        { dayD.addDays(1).addSecs(60), { "A", "B" }, { "B" } },
        { dayD.addDays(-1), { "A", "D" }, {} }, // clock set back
    };
    for (const Step& step : steps) {
        // A new process each time, over the same settings file.
        reopenSettings();
        auto service = makeService();
        // Leaves only the events of this step to be counted, whatever was recorded earlier.
        client->events.clear();
        service->logSeedingDailyActivity(step.seeding, step.when);
        QStringList reported;
        for (const auto& event : client->eventsNamed("seeding_daily_activity")) {
            reported.append(event.parameters.value("task_id").toString());
            EXPECT_EQ(event.parameters.value("activity_date"), activityDateString(step.when));
        }
        EXPECT_EQ(reported, step.reported) << step.when.toString(Qt::ISODate).toStdString();
    }
    reopenSettings();
    auto service = makeService();
    EXPECT_EQ(service->seedingReceipt().day, "2025-03-06"); // left on D+1 by the set-back clock
    // C is gone because the set was started afresh on D+1, and the refused D was not added.
    EXPECT_EQ(service->seedingReceipt().taskIDs, (QSet<QString> { "A", "B" }));
}

TEST_F(TaskHistoryTest, PayloadActivityIsReportedOncePerActivityDayAndFirstOnlyOnce)
{
    // firstObserved is compared only for steps that report an event; in the others it is a filler.
    struct Step {
        QDateTime when;
        QString task;
        bool reported;
        qint64 firstObserved;
    };
    // The limit is one event per day for the whole installation, not per task, which is why B
    // stays silent. The activity day turns between 15:59 and 16:01 UTC, not at midnight UTC, so
    // one UTC date can yield two events.
    const Step steps[] = {
        { utc(2025, 3, 5, 10), "A", true, 1 }, // the very first payload
        { utc(2025, 3, 5, 11), "B", false, 0 }, // same activity day, other task
        { utc(2025, 3, 5, 15, 59), "A", false, 0 },
        { utc(2025, 3, 5, 16, 1), "A", true, 0 }, // next activity day
        { utc(2025, 3, 9, 2), "C", true, 0 },
    };
    for (const Step& step : steps) {
        reopenSettings();
        auto service = makeService();
        client->events.clear();
        service->logDownloadPayloadActivity(step.task, step.when);
        const auto events = client->eventsNamed("download_payload_activity");
        // An ASSERT, because events.front() below needs an element.
        ASSERT_EQ(events.size(), step.reported ? 1u : 0u) << step.when.toString(Qt::ISODate).toStdString();
        if (!step.reported)
            continue;
        const AnalyticsParameters& p = events.front().parameters;
        EXPECT_EQ(p.value("first_observed_payload"), QVariant(step.firstObserved));
        EXPECT_EQ(p.value("task_id"), step.task);
        EXPECT_EQ(p.value("activity_date"), activityDateString(step.when));
        EXPECT_EQ(p.value("acquisition_source"), "unknown");
        EXPECT_EQ(p.value("launch_history"), "continuous_installation");
    }
    // Later payloads leave the stored time of the first one as it was.
    EXPECT_EQ(defaults->value("analytics.qiv.firstObservedPayloadAt").toDateTime(), utc(2025, 3, 5, 10));
}

TEST_F(TaskHistoryTest, PayloadAfterAnEarlierActivityDayIsNotTheFirst)
{
    // Only the day of an earlier activity is stored, without a time for the first payload. That
    // day alone is enough for the next payload to be reported with 0.
    defaults->setValue("analytics.downloadActivityDay", "2025-01-01");
    auto service = makeService();
    service->logDownloadPayloadActivity("A", now);
    EXPECT_EQ(lastParameters().value("first_observed_payload"), QVariant(qint64(0)));
}

TEST_F(TaskHistoryTest, AcquisitionLinkIsAcceptedOnlyInItsExactFormAndWindow)
{
    const QString scheme = "com.vendrel.client-macOS";
    const QString good = scheme + "://acquisition/v1?download_id=" + kUuid;
    struct Case {
        QString url;
        bool accepted;
    };
    // Only letter case may vary, in the scheme and in the ID. The ID in braces is again 36
    // characters long and QUuid itself accepts braces, so neither the length nor the parser would
    // turn it down. An extra query item, a trailing slash, a port, a user name or a fragment each
    // spoil the link.
    const Case forms[] = {
        { good, true },
        { "COM.VENDREL.CLIENT-MACOS://acquisition/v1?download_id=" + kUuid.toLower(), true },
        { scheme + "://acquisition/v1?download_id=" + kUuid.left(35), false },
        { scheme + "://acquisition/v1?download_id={" + kUuid.left(34) + "}", false },
        { good + "&x=1", false },
        { scheme + "://acquisition/v1?other=" + kUuid, false },
        { scheme + "://acquisition/v2?download_id=" + kUuid, false },
        { scheme + "://acquisition/v1/?download_id=" + kUuid, false },
        { scheme + "://install/v1?download_id=" + kUuid, false },
        { scheme + "://acquisition:80/v1?download_id=" + kUuid, false },
        { scheme + "://u@acquisition/v1?download_id=" + kUuid, false },
        { good + "#f", false },
        { "magnet://acquisition/v1?download_id=" + kUuid, false },
        { scheme + "://acquisition/v1", false },
    };
    for (const Case& c : forms)
        EXPECT_EQ(AnalyticsService::acquisitionDownloadID(QUrl(c.url), scheme).has_value(), c.accepted)
            << c.url.toStdString();
    EXPECT_EQ(AnalyticsService::acquisitionDownloadID(QUrl(good), scheme), QUuid::fromString(kUuid));
}

TEST_F(TaskHistoryTest, AcquisitionIsLinkedOnceWithinFifteenMinutesBeforeAnyPayload)
{
    const QUrl link("com.vendrel.client-macOS://acquisition/v1?download_id=" + kUuid);
    const QDateTime firstLaunch = now;
    {
        auto service = makeService();
        // The window runs from the first launch to 900 seconds after it, both within 15 * 60: 901
        // and -1 fall outside, 900 is still accepted. Refused attempts send no event and do not
        // use up the single link.
        EXPECT_FALSE(service->linkAcquisitionIfNeeded(link, firstLaunch.addSecs(901)));
        EXPECT_FALSE(service->linkAcquisitionIfNeeded(link, firstLaunch.addSecs(-1)));
        EXPECT_TRUE(client->events.empty());

        EXPECT_TRUE(service->linkAcquisitionIfNeeded(link, firstLaunch.addSecs(900)));
        EXPECT_EQ(client->events.back().name, "qiv_acquisition_linked");
        EXPECT_EQ(lastParameters().value("download_id"), kUuid.toLower());
        EXPECT_EQ(lastParameters().value("first_launch_at_s"), QVariant(secondsSince1970(firstLaunch)));
        EXPECT_EQ(defaults->value("analytics.qiv.downloadID"), kUuid.toLower());
        // Ten seconds is well inside the window, so this refusal comes from the link already made.
        EXPECT_FALSE(service->linkAcquisitionIfNeeded(link, firstLaunch.addSecs(10))); // once per installation

        // From then on it rides along with the history and acquisition parameters.
        EXPECT_EQ(service->taskHistoryParameters().value("download_id"), kUuid.toLower());
        service->logAppLaunch(AppLaunchSource::OpenApplication, 5);
        EXPECT_EQ(lastParameters().value("download_id"), kUuid.toLower());
    }

    // A payload seen first, or an installation whose history is incomplete, never links.
    defaults->clear();
    // With the settings cleared, the next service takes this moment as its first launch, which
    // puts the offsets of 10 and 20 seconds inside the window.
    now = firstLaunch;
    {
        auto service = makeService();
        service->logDownloadPayloadActivity("A", firstLaunch.addSecs(10));
        EXPECT_FALSE(service->linkAcquisitionIfNeeded(link, firstLaunch.addSecs(20)));
    }
    defaults->clear();
    // Written before the service is made, so that its history starts as unknown. The link is then
    // refused though its time fits, and no ID is stored.
    sandbox.writeFile("CoreData/VendrelStore.sqlite", "SQLite format 3");
    {
        auto service = makeService();
        EXPECT_FALSE(service->linkAcquisitionIfNeeded(link, firstLaunch.addSecs(20)));
        EXPECT_FALSE(defaults->contains("analytics.qiv.downloadID"));
    }
}
