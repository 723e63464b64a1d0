/*
 * Checks the choices for the ratio at which seeding stops: either manually or a number. The tests
 * cover the titles, equality and hashing, what may be sent as an override, and which choice
 * matches a stored override. Equality and matching differ on purpose: equality is exact, while
 * matching allows a small tolerance.
 */
#include "Features/Torrents/Views/TaskList/StopSeedingRatioMenuOption.h"

#include <QSet>
#include <gtest/gtest.h>

#include <limits>

using namespace vx;
using Option = StopSeedingRatioMenuOption;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(StopSeedingRatioMenuOption, listAndTitles)
{
    QStringList titles;
    for (const Option& option : Option::allOptions())
        titles << option.title(AppLocale::fromIdentifier("en"));
    EXPECT_EQ(titles, QStringList({ "Manually", "0.25", "0.5", "1.0", "1.5", "2.0", "3.0" }));
    EXPECT_EQ(Option::allOptions().first(), Option::manually());

    // A ratio within a thousandth of 0.25 keeps two decimals: 0.2505 and 0.2495 are both 0.0005
    // away. Others are rounded to one decimal, so 0.26 becomes 0.3.
    EXPECT_EQ(Option::ratio(0.2505).title(), "0.25");
    EXPECT_EQ(Option::ratio(0.2495).title(), "0.25");
    EXPECT_EQ(Option::ratio(0.26).title(), "0.3");
    EXPECT_EQ(Option::ratio(0.251).title(), "0.3"); // 0.001 away is no longer 0.25
}

TEST(StopSeedingRatioMenuOption, zerosAreOneEntryAndNaNEqualsNothing)
{
    EXPECT_EQ(Option::ratio(0.0), Option::ratio(-0.0));
    // Equal keys must hash equally or QSet could hold both. The two zeros compare equal but differ
    // in their sign bit, so a hash over the raw bits would break this.
    EXPECT_EQ(qHash(Option::ratio(0.0), 7), qHash(Option::ratio(-0.0), 7));
    QSet<Option> set { Option::ratio(0.0), Option::ratio(-0.0) };
    EXPECT_EQ(set.size(), 1);
    set.insert(Option::ratio(1.0));
    set.insert(Option::ratio(1.0));
    set.insert(Option::manually());
    set.insert(Option::manually());
    // Zero, 1.0 and manually: the repeated inserts add nothing.
    EXPECT_EQ(set.size(), 3);
    EXPECT_TRUE(set.contains(Option::ratio(-0.0)));

    EXPECT_NE(Option::ratio(1.0), Option::manually());
    // These two are unequal as options, although 1.0 does match an override of 1.0005 in the table
    // below.
    EXPECT_NE(Option::ratio(1.0), Option::ratio(1.0005));
    EXPECT_NE(Option::ratio(nan), Option::ratio(nan));
    EXPECT_FALSE(set.contains(Option::ratio(nan)));
}

TEST(StopSeedingRatioMenuOption, nonFiniteRatioIsNeverSentOrSelected)
{
    EXPECT_TRUE(Option::manually().isSendable());
    // An empty override is a valid choice here, so it can't serve as the sign of an unsendable
    // option; isSendable() has to be asked.
    EXPECT_EQ(Option::manually().overrideToStore(), std::nullopt);
    EXPECT_TRUE(Option::ratio(1.5).isSendable());
    EXPECT_EQ(Option::ratio(1.5).overrideToStore(), 1.5);
    for (const double value : { nan, inf, -inf }) {
        EXPECT_FALSE(Option::ratio(value).isSendable()) << value;
        // Even an identical infinity must not match: inf - inf is NaN, not zero.
        EXPECT_FALSE(Option::ratio(value).matchesOverride(value)) << value;
        EXPECT_FALSE(Option::ratio(value).matchesOverride(1.0)) << value;
    }
}

struct MatchCase {
    Option option;
    std::optional<double> override;
    bool matches;
};

// The near values lie 0.0005 and 0.0015 from 1.0, clear of the limit itself, where floating-point
// rounding would decide the outcome.
TEST(StopSeedingRatioMenuOption, matchesAnOverrideWithinAThousandth)
{
    const MatchCase cases[] = {
        { Option::manually(), std::nullopt, true },
        { Option::manually(), 1.0, false },
        { Option::manually(), nan, false }, // a NaN override is still an override
        { Option::ratio(1.0), std::nullopt, false },
        { Option::ratio(1.0), 1.0, true },
        { Option::ratio(1.0), 1.0005, true },
        { Option::ratio(1.0), 0.9995, true },
        { Option::ratio(1.0), 1.0015, false },
        { Option::ratio(1.0), 1.5, false },
        { Option::ratio(1.0), nan, false }, // |NaN - 1| < 0.001 is false, but so is >= 0.001
        { Option::ratio(1.0), inf, false },
    };
    for (const MatchCase& c : cases) {
        // In the failure message, -1 stands for no override.
        EXPECT_EQ(c.option.matchesOverride(c.override), c.matches)
            << c.option.title().toStdString() << " vs " << (c.override ? *c.override : -1.0);
    }
}

} // namespace
