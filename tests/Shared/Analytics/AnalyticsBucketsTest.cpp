/*
 * Pins the plain functions that analytics events are built from: activity days, value buckets,
 * clamping and rounding, event names and launch sources. The tables put inputs right beside each
 * limit, so a moved boundary fails on the exact value. The launch tests follow a path: arguments
 * become a LaunchRequest, classifyLaunch turns that into a source, and resolveLaunchSource settles
 * two sources and an updater flag into one. The updater marker test works on a real settings file
 * in a sandbox, because the marker has to survive from one launch to the next.
 */
#include "Shared/Analytics/AnalyticsBuckets.h"
#include "Shared/Analytics/AnalyticsEvent.h"
#include "Shared/Analytics/AppLaunchSource.h"
#include "support/TestSandbox.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vx;

namespace {
// Builds the instant in UTC, so the expected values do not depend on the zone of the machine that
// runs the tests.
QDateTime utc(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s), Qt::UTC);
}
}

// The activity day is the calendar date at a fixed UTC+8, which is why it changes at 16:00 UTC:
// 15:59:59 on 5 March is 23:59:59 there, and one second later it is 6 March.
TEST(ActivityDay, RollsOverAt1600UtcWhateverTheInstantsZone)
{
    EXPECT_EQ(activityDateString(utc(2025, 3, 5, 15, 59, 59)), "2025-03-05");
    EXPECT_EQ(activityDateString(utc(2025, 3, 5, 16, 0, 0)), "2025-03-06");
    // Midnight in UTC+8 on New Year's Eve carries the month and the year over as well as the day.
    EXPECT_EQ(activityDateString(utc(2024, 12, 31, 16, 0, 0)), "2025-01-01");
    // The same instant expressed in other zones gives the same day.
    const QDateTime boundary = utc(2025, 3, 5, 16, 0, 0);
    // The zones lie on both sides of UTC and one has a half-hour offset, so a result taken from
    // the date in the value's own zone would show up here.
    for (const char* zone : { "America/Los_Angeles", "Asia/Kolkata", "Pacific/Auckland" }) {
        const QTimeZone tz(zone);
        // Stops if the system's time zone data lacks the name, since the conversions below would
        // then prove nothing.
        ASSERT_TRUE(tz.isValid()) << zone;
        EXPECT_EQ(activityDateString(boundary.toTimeZone(tz)), "2025-03-06") << zone;
        EXPECT_EQ(activityDateString(boundary.addSecs(-1).toTimeZone(tz)), "2025-03-05") << zone;
    }
    // 28800 seconds is eight hours; the same offset in July and in January shows that no daylight
    // saving applies.
    EXPECT_EQ(activityTimeZone().offsetFromUtc(utc(2025, 7, 1)), 28800);
    EXPECT_EQ(activityTimeZone().offsetFromUtc(utc(2025, 1, 1)), 28800);
}

// A limit belongs to the bucket above it: 3599 s is under_1h, while 3600 s is already 1h_6h. The
// same holds for the sizes and speeds below.
TEST(AnalyticsBuckets, DelaySizeAndSpeedBoundaries)
{
    const std::pair<qint64, const char*> delays[] = {
        { -10, "immediate" },
        { 0, "immediate" },
        { 1, "under_1h" },
        { 3599, "under_1h" },
        { 3600, "1h_6h" },
        { 21599, "1h_6h" },
        { 21600, "6h_24h" },
        { 86399, "6h_24h" },
        { 86400, "1d_3d" },
        { 259199, "1d_3d" },
        { 259200, "over_3d" },
    };
    for (const auto& [seconds, bucket] : delays)
        EXPECT_EQ(delayBucket(seconds), bucket) << seconds;

    // The labels say mb and gb, but the limits are binary: 100mb_1gb starts at 100 * 1048576 =
    // 104857600 bytes.
    constexpr qint64 MiB = 1048576, GiB = 1073741824;
    // Zero and negative sizes get a label of their own, unknown, instead of counting as small. The
    // largest qint64 shows that the top bucket has no upper limit.
    const std::pair<qint64, const char*> sizes[] = {
        { -5, "unknown" },
        { 0, "unknown" },
        { 1, "under_100mb" },
        { 100 * MiB - 1, "under_100mb" },
        { 100 * MiB, "100mb_1gb" },
        { GiB - 1, "100mb_1gb" },
        { GiB, "1gb_10gb" },
        { 10 * GiB - 1, "1gb_10gb" },
        { 10 * GiB, "10gb_100gb" },
        { 100 * GiB - 1, "10gb_100gb" },
        { 100 * GiB, "over_100gb" },
        { std::numeric_limits<qint64>::max(), "over_100gb" },
    };
    for (const auto& [bytes, bucket] : sizes)
        EXPECT_EQ(sizeBucket(bytes), bucket) << bytes;

    // These limits are binary too: 102400 is 100 * 1024, 5242880 is 5 * 1048576 and 20971520 is 20
    // * 1048576. A rate of 1 already leaves idle.
    const std::pair<qint64, const char*> speeds[] = {
        { -1, "idle" },
        { 0, "idle" },
        { 1, "under_100kbps" },
        { 102399, "under_100kbps" },
        { 102400, "100kbps_1mbps" },
        { 1048575, "100kbps_1mbps" },
        { 1048576, "1mbps_5mbps" },
        { 5242879, "1mbps_5mbps" },
        { 5242880, "5mbps_20mbps" },
        { 20971519, "5mbps_20mbps" },
        { 20971520, "over_20mbps" },
    };
    for (const auto& [rate, bucket] : speeds)
        EXPECT_EQ(speedBucket(rate), bucket) << rate;
}

TEST(AnalyticsBuckets, ClampingAndConversionRules)
{
    EXPECT_EQ(clampedCount(-3), 0);
    EXPECT_EQ(clampedCount(7), 7);
    EXPECT_EQ(clampedPercent(150), 100);
    EXPECT_EQ(clampedPercent(-1), 0);
    // Progress keeps its fraction, so 42.25 passes unchanged; a value outside 0 to 100 moves to
    // the nearer end.
    EXPECT_EQ(clampedProgressPercent(100.5), 100.0);
    EXPECT_EQ(clampedProgressPercent(-3), 0.0);
    EXPECT_EQ(clampedProgressPercent(42.25), 42.25);
    // NaN compares false with every number, so an ordinary range check can let it through; it has
    // to come out as 0.0.
    EXPECT_EQ(clampedProgressPercent(std::nan("")), 0.0);

    const QDateTime start = utc(2025, 1, 1, 12);
    // Rounds to the nearest second with halves going up: 499 ms gives 0, 500 ms gives 1, and 2500
    // ms gives 3, which rules out rounding halves to even. An end before the start gives 0, not a
    // negative duration.
    const std::pair<qint64, qint64> durations[] = {
        { 400, 0 },
        { 499, 0 },
        { 500, 1 },
        { 999, 1 },
        { 1499, 1 },
        { 1500, 2 },
        { 2500, 3 },
        { -5000, 0 },
        { 86'400'000, 86'400 },
    };
    for (const auto& [ms, seconds] : durations)
        EXPECT_EQ(roundedDurationSeconds(start, start.addMSecs(ms)), seconds) << ms;

    // Unlike the durations above, the fraction is cut off and not rounded, so 999 ms past the
    // second adds nothing.
    EXPECT_EQ(secondsSince1970(QDateTime::fromMSecsSinceEpoch(1'700'000'000'999, Qt::UTC)), 1'700'000'000);
    // Truncation toward zero before 1970 as well.
    EXPECT_EQ(secondsSince1970(QDateTime::fromMSecsSinceEpoch(-1'500, Qt::UTC)), -1);
}

TEST(AnalyticsEventVocabulary, NamesAreUniqueSnakeCaseAndRoundTrip)
{
    const auto all = allAnalyticsEvents();
    // Adding or removing an event changes this count, and the next two checks fix which events
    // come first and last, so such an edit has to be made here as well.
    ASSERT_EQ(all.size(), 73u);
    EXPECT_EQ(toString(all.front()), "app_launch");
    EXPECT_EQ(toString(all.back()), "player_status_shown");
    // Allows lower-case letters in groups joined by single underscores; digits, capitals and a
    // leading, trailing or doubled underscore fail.
    const QRegularExpression snakeCase(QStringLiteral("^[a-z]+(_[a-z]+)*$"));
    QSet<QString> seen;
    for (AnalyticsEvent event : all) {
        const QString name = toString(event);
        EXPECT_TRUE(snakeCase.match(name).hasMatch()) << name.toStdString();
        EXPECT_FALSE(seen.contains(name)) << name.toStdString();
        seen.insert(name);
        EXPECT_EQ(analyticsEventFromString(name), event);
    }
    // Spelled out because the loop would also accept a wrong name, as long as both directions
    // agreed on it.
    EXPECT_EQ(toString(AnalyticsEvent::QivAcquisitionLinked), "qiv_acquisition_linked");
    EXPECT_EQ(toString(AnalyticsEvent::TorrentStopSeedingRatioChanged), "torrent_stop_seeding_ratio_changed");
    // The lookup is case sensitive, and a name it does not know gives an empty optional.
    EXPECT_FALSE(analyticsEventFromString("App_Launch").has_value());
}

TEST(AppLaunchSource, RawValuesRoundTrip)
{
    const std::pair<AppLaunchSource, const char*> cases[] = {
        { AppLaunchSource::OpenApplication, "open_application" },
        { AppLaunchSource::ExternalOpen, "external_open" },
        { AppLaunchSource::Reopen, "reopen" },
        { AppLaunchSource::ForegroundKeyboard, "foreground_keyboard" },
        { AppLaunchSource::UserInteraction, "user_interaction" },
        { AppLaunchSource::LoginItem, "login_item" },
        { AppLaunchSource::BackgroundRelaunch, "background_relaunch" },
        { AppLaunchSource::Unknown, "unknown" },
    };
    for (const auto& [source, raw] : cases) {
        EXPECT_EQ(toString(source), raw);
        EXPECT_EQ(appLaunchSourceFromString(raw), source);
    }
    // A raw value that does not match gives an empty optional, which is not the same as
    // AppLaunchSource::Unknown with its own raw value.
    EXPECT_FALSE(appLaunchSourceFromString("Reopen").has_value());
}

// The rows fix which sign wins: a target to open beats --autostart, and --autostart beats a
// restored session. With none of these, a forwarded request is a Reopen and any other an
// OpenApplication. An option alone, such as --some-option, is no target.
TEST(AppLaunchSource, ClassifiesLinuxLaunches)
{
    struct Case {
        QStringList arguments;
        bool forwarded;
        bool sessionRestored;
        AppLaunchSource expected;
    };
    const Case cases[] = {
        { {}, false, false, AppLaunchSource::OpenApplication },
        { { "/home/u/a.torrent" }, false, false, AppLaunchSource::ExternalOpen },
        { { "magnet:?xt=urn:btih:abc" }, true, false, AppLaunchSource::ExternalOpen },
        { {}, true, false, AppLaunchSource::Reopen },
        { { "--some-option" }, true, false, AppLaunchSource::Reopen },
        { { "--autostart" }, false, false, AppLaunchSource::LoginItem },
        { { "--autostart" }, false, true, AppLaunchSource::LoginItem },
        { {}, false, true, AppLaunchSource::BackgroundRelaunch },
        { { "--autostart", "/tmp/x.torrent" }, false, false, AppLaunchSource::ExternalOpen },
    };
    for (const Case& c : cases) {
        const LaunchRequest request = LaunchRequest::fromArguments(c.arguments, c.forwarded, c.sessionRestored);
        EXPECT_EQ(classifyLaunch(request), c.expected) << c.arguments.join(' ').toStdString();
    }
    // The option -v is left out of the targets, while the bare word b is kept although nothing
    // about it suggests a torrent.
    const LaunchRequest split = LaunchRequest::fromArguments({ "--autostart", "-v", "a.torrent", "b" }, false, false);
    EXPECT_TRUE(split.autostart);
    EXPECT_EQ(split.openTargets, QStringList({ "a.torrent", "b" }));
}

// Options consume their values and "--" ends them: the isolated-import file is
// never also an opened file, and a file named like an option can still be opened.
TEST(AppLaunchSource, OptionsConsumeTheirValuesAndDoubleDashEndsThem)
{
    const QString import = QStringLiteral("--vendrel-import-torrent");
    struct Case {
        QStringList arguments;
        QStringList targets;
        bool autostart;
    };
    // In the second row the option takes /data/a.torrent, which leaves /data/b.torrent as the
    // target. After a leading "--" the word --autostart is a target itself, so the flag stays
    // false. Empty arguments are dropped on both sides of "--".
    const Case cases[] = {
        { { import, "/data/a.torrent" }, {}, false },
        { { import, "/data/a.torrent", "/data/b.torrent" }, { "/data/b.torrent" }, false },
        { { "magnet:?xt=urn:btih:abc", import, "/data/a.torrent", "--autostart" }, { "magnet:?xt=urn:btih:abc" },
            true },
        { { import }, {}, false },
        // A relative value is not imported, yet it still is the option's value.
        { { import, "relative.torrent" }, {}, false },
        { { "--", "-odd name.torrent", "--autostart", import, "/x.torrent" },
            { "-odd name.torrent", "--autostart", import, "/x.torrent" }, false },
        { { "--autostart", "--", "" }, {}, true },
        // The option takes "--" as its value; what follows is an ordinary argument.
        { { import, "--", "/data/a.torrent" }, { "/data/a.torrent" }, false },
        { { "-v", "--new-task", "a.torrent", "", "b" }, { "a.torrent", "b" }, false },
    };
    for (const Case& c : cases) {
        const LaunchRequest request = LaunchRequest::fromArguments(c.arguments, false, false);
        EXPECT_EQ(request.openTargets, c.targets) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(request.autostart, c.autostart) << c.arguments.join(' ').toStdString();
    }
}

// Unknown gives way to the fallback. Reopen gives way to LoginItem and BackgroundRelaunch but
// stands against OpenApplication. The updater flag turns OpenApplication into BackgroundRelaunch,
// yet leaves ExternalOpen as it is.
TEST(AppLaunchSource, ResolvesTheTwoReadingsAndTheUpdaterMarker)
{
    using S = AppLaunchSource;
    struct Case {
        S first, fallback;
        bool updater;
        S expected;
    };
    const Case cases[] = {
        { S::Unknown, S::OpenApplication, false, S::OpenApplication },
        { S::Reopen, S::LoginItem, false, S::LoginItem },
        { S::ExternalOpen, S::OpenApplication, true, S::ExternalOpen },
        { S::OpenApplication, S::OpenApplication, true, S::BackgroundRelaunch },
        { S::Reopen, S::BackgroundRelaunch, false, S::BackgroundRelaunch },
        { S::Reopen, S::OpenApplication, false, S::Reopen },
        { S::Unknown, S::Unknown, false, S::Unknown },
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolveLaunchSource(c.first, c.fallback, c.updater), c.expected)
            << toString(c.first).toStdString() << "/" << toString(c.fallback).toStdString();
}

// Checks two outcomes separately: whether the marker counts as a relaunch, and whether its key is
// removed. A date is removed even when it does not count, so an old one cannot influence later
// launches. A string stays in place and does not count, although its text names the same instant
// as now.
TEST(AppLaunchSource, UpdaterMarkerIsConsumedOnlyWhenItIsADate)
{
    test::TestSandbox sandbox;
    const QString path = sandbox.path("settings.ini");
    const QDateTime now = utc(2025, 3, 5, 12);
    const QString key = QString::fromLatin1(kUpdaterRelaunchMarkerKey);
    struct Case {
        QVariant stored;
        bool expected;
        bool removed;
    };
    // The accepted window runs from 600 seconds ago up to now, with both ends included; 601
    // seconds ago and 5 seconds ahead fall outside.
    const Case cases[] = {
        { QVariant(), false, false },
        { now.addSecs(-600), true, true },
        { now, true, true },
        { now.addSecs(-601), false, true },
        { now.addSecs(5), false, true },
        { QStringLiteral("2025-03-05T12:00:00Z"), false, false },
    };
    for (const Case& c : cases) {
        {
            // The inner scope ends this object before the same path is opened again below, and
            // clear() keeps a row from seeing what the one before it stored.
            UserDefaults defaults(path);
            defaults.clear();
            if (c.stored.isValid())
                defaults.setValue(key, c.stored);
        }
        // Read back from the file, as the next launch would.
        UserDefaults defaults(path);
        EXPECT_EQ(consumeUpdaterRelaunchMarker(defaults, now), c.expected) << c.stored.toString().toStdString();
        // The first row stores nothing, so its key is absent although nothing was removed; the
        // second half of the condition covers that.
        EXPECT_EQ(!defaults.contains(key), c.removed || !c.stored.isValid()) << c.stored.toString().toStdString();
    }
}
