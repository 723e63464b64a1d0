// Runs with the process's zone set to Europe/Berlin (before any date is
// touched), so the merge's default zone is a real one with DST changes:
// 2025-03-30 02:00 -> 03:00 (a gap) and 2025-10-26 03:00 -> 02:00 (an overlap).

#include "Features/Torrents/Model/ScheduledStartDate.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>

namespace vx {
namespace {

    // A namespace-scope initialiser runs before main, so the zone is already in place when a test
    // body builds its first date. tzset makes the C library read the new TZ value; the bool is
    // there to give the lambda something to initialise.
    const bool berlinZone = [] {
        qputenv("TZ", "Europe/Berlin");
        tzset();
        return true;
    }();

    // Names the zone outright instead of using Qt::LocalTime, so the inputs and expected values
    // mean the same instants whatever the process zone is.
    QDateTime local(int y, int mo, int d, int h, int mi, int s = 0)
    {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone("Europe/Berlin"));
    }

    // Guards the other tests: those that pass no zone depend on the system zone being Berlin, and
    // this one tells a failed set-up apart from a wrong merge.
    TEST(MergeScheduledStartDate, RunsInTheBerlinZone)
    {
        ASSERT_TRUE(berlinZone);
        ASSERT_EQ(QTimeZone::systemTimeZoneId(), QByteArray("Europe/Berlin"));
    }

    // One merge: day supplies the calendar date, time supplies the hour and minute, and expected
    // is the instant they make together in Berlin.
    struct MergeCase {
        const char* name;
        QDateTime day;
        QDateTime time;
        QDateTime expected;
        // 3600 for winter time (UTC+1) and 7200 for summer time (UTC+2), as in force on the merged
        // day.
        int expectedOffsetSeconds;
    };

    TEST(MergeScheduledStartDate, JoinsTheDayWithTheHourAndMinuteInTheUsersZone)
    {
        // The UTC rows show that both inputs are converted before their parts are taken. 23:30 UTC
        // on 11 March is 00:30 on 12 March in Berlin, so the merged day is the 12th; 06:10 UTC in
        // July is 08:10 there.
        const MergeCase cases[] = {
            { "new day keeps the stored time, seconds dropped", local(2025, 3, 12, 0, 0),
                local(2025, 3, 10, 14, 37, 52), local(2025, 3, 12, 14, 37), 3600 },
            { "new time keeps the stored day", local(2025, 3, 12, 14, 37), local(2000, 1, 1, 9, 5, 33),
                local(2025, 3, 12, 9, 5), 3600 },
            { "milliseconds before midnight", local(2025, 6, 1, 8, 0),
                QDateTime(QDate(2025, 1, 1), QTime(23, 59, 59, 999), QTimeZone("Europe/Berlin")),
                local(2025, 6, 1, 23, 59), 7200 },
            { "winter time onto a summer day keeps the wall clock", local(2025, 3, 31, 8, 0),
                local(2025, 3, 29, 14, 37), local(2025, 3, 31, 14, 37), 7200 },
            { "summer time onto a winter day keeps the wall clock", local(2025, 10, 27, 8, 0),
                local(2025, 10, 25, 22, 15), local(2025, 10, 27, 22, 15), 3600 },
            { "day given in UTC is read as the Berlin day", QDateTime(QDate(2025, 3, 11), QTime(23, 30), Qt::UTC),
                local(2025, 3, 1, 7, 45), local(2025, 3, 12, 7, 45), 3600 },
            { "time given in UTC is read as the Berlin time", local(2025, 7, 4, 12, 0),
                QDateTime(QDate(2025, 7, 1), QTime(6, 10), Qt::UTC), local(2025, 7, 4, 8, 10), 7200 },
            { "last minute before the gap", local(2025, 3, 30, 12, 0), local(2025, 3, 1, 1, 59),
                local(2025, 3, 30, 1, 59), 3600 },
            { "first minute after the gap", local(2025, 3, 30, 12, 0), local(2025, 3, 1, 3, 0),
                local(2025, 3, 30, 3, 0), 7200 },
        };
        for (const MergeCase& c : cases) {
            SCOPED_TRACE(c.name);
            // A mistyped row, such as a date that does not exist, stops here instead of looking
            // like a fault of the merge.
            ASSERT_TRUE(c.day.isValid() && c.time.isValid() && c.expected.isValid());
            const QDateTime merged = mergeScheduledStartDate(c.day, c.time);
            ASSERT_TRUE(merged.isValid());
            // Comparing epoch milliseconds checks the instant alone, so the way the result stores
            // its zone is left to the offset check below.
            EXPECT_EQ(merged.toMSecsSinceEpoch(), c.expected.toMSecsSinceEpoch())
                << merged.toString(Qt::ISODateWithMs).toStdString();
            // The offset must come from the merged day and not from the day the time was taken
            // from: 14:37 of 29 March has 3600, but on 31 March it has to carry 7200.
            EXPECT_EQ(merged.offsetFromUtc(), c.expectedOffsetSeconds);
            EXPECT_EQ(merged.time().second(), 0);
            EXPECT_EQ(merged.time().msec(), 0);
        }
    }

    // Feeds the first result into the second merge, as two edits in a row do. The day edit takes
    // 14:37 from the stored date, then the time edit replaces it with 09:05 and keeps the 12th;
    // the seconds 52 and 41 are lost on the way.
    TEST(MergeScheduledStartDate, ChainOfPickerEditsFromTheStoredDate)
    {
        const QDateTime stored = local(2025, 3, 10, 14, 37, 52);
        const QDateTime afterDate = mergeScheduledStartDate(local(2025, 3, 12, 0, 0), stored);
        EXPECT_EQ(afterDate, local(2025, 3, 12, 14, 37));
        const QDateTime afterTime = mergeScheduledStartDate(afterDate, local(2025, 3, 12, 9, 5, 41));
        EXPECT_EQ(afterTime, local(2025, 3, 12, 9, 5));
    }

    TEST(MergeScheduledStartDate, AWallTimeInsideTheSpringGapBecomesTheFirstMinuteAfterIt)
    {
        // 02:00 to 02:59 do not exist on 2025-03-30 in Berlin; the user's pick
        // must not be dropped (which is what returning the day would do).
        const QDateTime day = local(2025, 3, 30, 18, 0);
        // The three times end at one instant. They are not moved on by the length of the gap,
        // which would turn 02:30 into 03:30.
        for (const QTime wall : { QTime(2, 0), QTime(2, 30), QTime(2, 59) }) {
            SCOPED_TRACE(wall.toString().toStdString());
            // The time is built on the day before the change, where these wall times exist, so the
            // input itself is valid and the gap is met only when it is joined with the 30th.
            const QDateTime time(QDate(2025, 3, 29), wall, QTimeZone("Europe/Berlin"));
            const QDateTime merged = mergeScheduledStartDate(day, time);
            ASSERT_TRUE(merged.isValid());
            // 01:00 UTC is the moment the clocks jump, and it reads as 03:00 in summer time.
            EXPECT_EQ(merged.toUTC(), QDateTime(QDate(2025, 3, 30), QTime(1, 0), Qt::UTC));
            EXPECT_EQ(merged.toTimeZone(QTimeZone("Europe/Berlin")).time(), QTime(3, 0));
        }
        // Picking the gap day while the stored time lies inside the gap hour.
        const QDateTime merged = mergeScheduledStartDate(
            local(2025, 3, 30, 9, 0), QDateTime(QDate(2025, 3, 23), QTime(2, 15, 40), QTimeZone("Europe/Berlin")));
        EXPECT_EQ(merged.toUTC(), QDateTime(QDate(2025, 3, 30), QTime(1, 0), Qt::UTC));
    }

    TEST(MergeScheduledStartDate, AWallTimeInTheAutumnOverlapKeepsItsWallClock)
    {
        // 02:30 happens twice on 2025-10-26 (CEST, then CET); either is that
        // wall time on that day.
        const QDateTime merged = mergeScheduledStartDate(local(2025, 10, 26, 12, 0), local(2025, 10, 20, 2, 30, 12));
        ASSERT_TRUE(merged.isValid());
        const QDateTime wall = merged.toTimeZone(QTimeZone("Europe/Berlin"));
        EXPECT_EQ(wall.date(), QDate(2025, 10, 26));
        EXPECT_EQ(wall.time(), QTime(2, 30));
        const QDateTime utc = merged.toUTC();
        // 02:30 is 00:30 UTC while summer time still holds (UTC+2) and 01:30 UTC after the change
        // (UTC+1).
        EXPECT_TRUE(utc == QDateTime(QDate(2025, 10, 26), QTime(0, 30), Qt::UTC)
            || utc == QDateTime(QDate(2025, 10, 26), QTime(1, 30), Qt::UTC))
            << utc.toString(Qt::ISODate).toStdString();
    }

    TEST(MergeScheduledStartDate, InvalidInputReturnsTheDayUnchanged)
    {
        const QDateTime day = local(2025, 5, 5, 10, 11, 12);
        // With no valid time nothing is merged, so the day keeps even its 12 seconds, which a
        // successful merge would have dropped.
        EXPECT_EQ(mergeScheduledStartDate(day, QDateTime()), day);
        EXPECT_FALSE(mergeScheduledStartDate(QDateTime(), day).isValid());
    }

    TEST(MergeScheduledStartDate, AnExplicitZoneIsHonoured)
    {
        const QTimeZone tokyo("Asia/Tokyo");
        // 2025-03-11 23:30 UTC is 2025-03-12 08:30 in Tokyo.
        const QDateTime day(QDate(2025, 3, 11), QTime(23, 30), Qt::UTC);
        // This time is already given in Tokyo, so its 15:20 carries over as it stands; the day is
        // the input whose date changes on conversion.
        const QDateTime time(QDate(2025, 1, 1), QTime(15, 20), tokyo);
        EXPECT_EQ(mergeScheduledStartDate(day, time, tokyo), QDateTime(QDate(2025, 3, 12), QTime(15, 20), tokyo));
    }

} // namespace
} // namespace vx
