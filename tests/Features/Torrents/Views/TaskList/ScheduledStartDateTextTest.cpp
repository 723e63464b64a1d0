/*
 * Checks the text of a scheduled start: a day, a bullet and a time, worded for a locale and a time
 * zone. A table of cases runs through one parameterized test, and separate tests cover the user's
 * hour cycle, locale names with a region and an invalid start. The current time and the zone are
 * passed in with every call, so the expected texts don't depend on the clock or zone of the
 * machine running them.
 */
#include "Features/Torrents/Views/TaskList/ScheduledStartDateText.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace vx;

namespace {

const QTimeZone berlin("Europe/Berlin");
const QTimeZone utc("UTC");
const QTimeZone losAngeles("America/Los_Angeles");

// The numbers are wall-clock time in the given zone, so the same numbers in another zone name
// another instant.
QDateTime at(int y, int m, int d, int h, int min, const QTimeZone& zone)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), zone);
}

// ICU puts a narrow no-break space before the English day period.
QString en(const char* day, const char* time)
{
    // Goes through UTF-8 because the expected days include German and Japanese text. The helper
    // joins the parts for every language, not only English.
    return QString::fromUtf8(day) + u" \u2022 " + QString::fromUtf8(time);
}

// One row of the table. The zone decides on which calendar day both start and now fall, and it may
// differ from the zone the two were built in, as in the Los Angeles row.
struct Case {
    const char* name;
    QDateTime start;
    QDateTime now;
    QTimeZone zone;
    const char* locale;
    QString expected;
};

class ScheduledStartDateTextTest : public ::testing::TestWithParam<Case> { };

TEST_P(ScheduledStartDateTextTest, formats)
{
    const Case& c = GetParam();
    EXPECT_EQ(formatScheduledStartDate(c.start, c.now, AppLocale::fromIdentifier(c.locale), c.zone), c.expected)
        << c.name;
}

// The shared current times. They are built from berlin during static initialization, so they must
// stay below it in this file.
const QDateTime morning = at(2026, 3, 10, 9, 0, berlin);
const QDateTime newYearsEve = at(2026, 12, 31, 22, 0, berlin);

// The last two rows turn on the zone alone. On 9 March 2026 Los Angeles is seven hours behind UTC,
// so the start at 23:30 UTC is 16:30 there and the current time, 00:30 UTC, is 17:30 on the same
// day: "Today". In UTC the two fall on 9 and 10 March, so the start is dated.
INSTANTIATE_TEST_SUITE_P(Table, ScheduledStartDateTextTest,
    ::testing::Values(
        // Today and tomorrow: titlecased relative words.
        Case { "today en", at(2026, 3, 10, 15, 30, berlin), morning, berlin, "en", en("Today", "3:30\u202fPM") },
        Case { "today de", at(2026, 3, 10, 15, 30, berlin), morning, berlin, "de", en("Heute", "15:30") },
        Case { "today ja", at(2026, 3, 10, 15, 30, berlin), morning, berlin, "ja", en("今日", "15:30") },
        Case { "tomorrow en", at(2026, 3, 11, 8, 5, berlin), morning, berlin, "en", en("Tomorrow", "8:05\u202fAM") },
        Case { "tomorrow de", at(2026, 3, 11, 8, 5, berlin), morning, berlin, "de", en("Morgen", "08:05") },
        Case { "tomorrow ja", at(2026, 3, 11, 8, 5, berlin), morning, berlin, "ja", en("明日", "8:05") },
        // Tomorrow begins at midnight, not 24 hours later.
        Case { "just after midnight", at(2026, 3, 11, 0, 1, berlin), at(2026, 3, 10, 23, 59, berlin), berlin, "en",
            en("Tomorrow", "12:01\u202fAM") },
        // Two days ahead, same year: month and day without a year.
        Case { "+2 days en", at(2026, 3, 12, 15, 30, berlin), morning, berlin, "en", en("Mar 12", "3:30\u202fPM") },
        Case { "+2 days de", at(2026, 3, 12, 15, 30, berlin), morning, berlin, "de", en("12. März", "15:30") },
        Case { "+2 days ja", at(2026, 3, 12, 15, 30, berlin), morning, berlin, "ja", en("3月12日", "15:30") },
        // A start that passed is dated, never "yesterday"; another year adds it.
        Case { "yesterday en", at(2026, 3, 9, 15, 30, berlin), morning, berlin, "en", en("Mar 9", "3:30\u202fPM") },
        Case { "yesterday de", at(2026, 3, 9, 15, 30, berlin), morning, berlin, "de", en("9. März", "15:30") },
        Case { "past year ja", at(2025, 12, 5, 7, 0, berlin), morning, berlin, "ja", en("2025年12月5日", "7:00") },
        // 31 Dec → 1 Jan is the next day but another year: dated with the year.
        Case { "new year en", at(2027, 1, 1, 10, 0, berlin), newYearsEve, berlin, "en",
            en("Jan 1, 2027", "10:00\u202fAM") },
        Case { "new year de", at(2027, 1, 1, 10, 0, berlin), newYearsEve, berlin, "de", en("1. Jan. 2027", "10:00") },
        Case { "new year ja", at(2027, 1, 1, 10, 0, berlin), newYearsEve, berlin, "ja", en("2027年1月1日", "10:00") },
        // One instant (23:30 UTC on 9 March), `now` one hour later: already the
        // next day in UTC, still the same afternoon in Los Angeles.
        Case { "zone utc", at(2026, 3, 9, 23, 30, utc), at(2026, 3, 10, 0, 30, utc), utc, "en",
            en("Mar 9", "11:30\u202fPM") },
        Case { "zone los angeles", at(2026, 3, 9, 23, 30, utc), at(2026, 3, 10, 0, 30, utc), losAngeles, "en",
            en("Today", "4:30\u202fPM") }),
    [](const ::testing::TestParamInfo<Case>& info) {
        // GoogleTest accepts only ASCII letters, digits and underscores in these names and needs
        // them unique. "+2 days en" becomes "_2_days_en", so two rows must differ in more than
        // their punctuation.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// The hour cycle changes the time and nothing else: English keeps "Today" but shows 15:30, German
// keeps "Heute" but shows 3:30 with a day period.
TEST(ScheduledStartDateText, userClockOverridesTheLanguages)
{
    const QDateTime start = at(2026, 3, 10, 15, 30, berlin);
    EXPECT_EQ(formatScheduledStartDate(
                  start, morning, AppLocale::fromIdentifier("en", AppHourCycle::ZeroToTwentyThree), berlin),
        en("Today", "15:30"));
    EXPECT_EQ(
        formatScheduledStartDate(start, morning, AppLocale::fromIdentifier("de", AppHourCycle::OneToTwelve), berlin),
        en("Heute", "3:30\u202fPM"));
}

TEST(ScheduledStartDateText, systemStyleLocaleNamesWork)
{
    // An underscore and region must give the same text as plain "de" does for this start in the
    // table.
    EXPECT_EQ(
        formatScheduledStartDate(at(2026, 3, 12, 15, 30, berlin), morning, AppLocale::fromIdentifier("de_DE"), berlin),
        en("12. März", "15:30"));
}

TEST(ScheduledStartDateText, invalidStartHasNoText)
{
    // A default-constructed QDateTime is invalid. The result must be empty altogether, without a
    // lone bullet.
    EXPECT_EQ(formatScheduledStartDate(QDateTime(), morning, AppLocale::fromIdentifier("en"), berlin), QString());
}

} // namespace
