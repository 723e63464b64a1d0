/*
 * Checks how StoredSeconds turns a count of seconds from a given epoch into a UTC date, first for
 * ordinary values and the exact limits, then for values beyond them. Results are compared as Unix
 * milliseconds, whichever epoch the input used.
 */
#include "Shared/Persistence/StoredSeconds.h"

#include "support/OutOfRangeSeconds.h"

#include <gtest/gtest.h>

using namespace vx;

namespace {

QDateTime unixMSecs(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

TEST(StoredSeconds, OrdinaryDatesRoundToTheMillisecond)
{
    constexpr qint64 reference = StoredSeconds::referenceDateUnixMSecs;
    EXPECT_EQ(StoredSeconds::toDate(0, reference), QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
    // A quarter of a second is 250 milliseconds, so the fraction survives the conversion.
    EXPECT_EQ(StoredSeconds::toDate(700'000'000.25, reference), unixMSecs(reference + 700'000'000'250));
    EXPECT_EQ(StoredSeconds::toDate(-1.0005, reference), unixMSecs(reference - 1001)); // halves away from zero
    EXPECT_EQ(StoredSeconds::toDate(1'750'000'000, 0), unixMSecs(1'750'000'000'000));
    // The first and last dates of the range are themselves dates.
    EXPECT_EQ(StoredSeconds::toDate(8.64e12, 0), unixMSecs(StoredSeconds::limitUnixMSecs));
    // 978,307,200 seconds separate 1970 from 2001. Subtracting them makes a count from the
    // reference date land exactly on the lower Unix limit.
    EXPECT_EQ(StoredSeconds::toDate(-8.64e12 - 978'307'200, reference), unixMSecs(-StoredSeconds::limitUnixMSecs));
}

TEST(StoredSeconds, OutOfRangeSecondsAreClampedAndNaNIsNoDate)
{
    // Both epochs must give the same ends, because the limit applies to the resulting date and not
    // to the seconds passed in.
    for (const qint64 epoch : { qint64(0), StoredSeconds::referenceDateUnixMSecs }) {
        for (const auto& c : test::outOfRangeSeconds) {
            const auto date = StoredSeconds::toDate(c.seconds, epoch);
            // A sign of 0 marks input that has no date, while 1 and -1 select the upper or lower
            // limit.
            if (c.clampedSign == 0) {
                EXPECT_EQ(date, std::nullopt) << c.text;
                continue;
            }
            ASSERT_TRUE(date.has_value()) << c.text;
            EXPECT_TRUE(date->isValid()) << c.text;
            EXPECT_EQ(date->toMSecsSinceEpoch(), c.clampedSign * StoredSeconds::limitUnixMSecs)
                << c.text << " from epoch " << epoch;
        }
        // Just past the range on either side.
        EXPECT_EQ(StoredSeconds::toDate(8.64e12 + 1, 0), unixMSecs(StoredSeconds::limitUnixMSecs));
        EXPECT_EQ(StoredSeconds::toDate(-8.64e12 - 1, 0), unixMSecs(-StoredSeconds::limitUnixMSecs));
    }
}

} // namespace
