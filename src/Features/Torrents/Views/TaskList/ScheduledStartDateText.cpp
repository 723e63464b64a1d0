/*
 * Builds the "<day> • <time>" text of a scheduled start, with ICU for the day and AppLocale for
 * the clock time. One calendar, made for the locale and zone, serves the whole call: dayOffset and
 * sameYear move its time about, so each sets the time it needs before reading, and the pattern
 * formatter takes the instant separately. An ICU error in a helper comes back as an empty optional
 * or an empty string. The caller then falls back from the relative word to the dated form, and
 * from the short date to the one with a year.
 */
#include "Features/Torrents/Views/TaskList/ScheduledStartDateText.h"

#include "Shared/Platform/Localization/IcuLocale.h"

#include <unicode/calendar.h>
#include <unicode/dtptngen.h>
#include <unicode/reldatefmt.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>
#include <optional>

namespace vx {

namespace {

    // ICU knows the IANA names QTimeZone uses; a zone it does not know (an
    // offset-only zone, say) is replaced by its fixed offset at `at`, which is
    // what matters for a single day comparison.
    std::unique_ptr<icu::TimeZone> icuTimeZone(const QTimeZone& zone, const QDateTime& at)
    {
        const QTimeZone effective = zone.isValid() ? zone : QTimeZone::systemTimeZone();
        std::unique_ptr<icu::TimeZone> result(
            icu::TimeZone::createTimeZone(toIcuString(QString::fromUtf8(effective.id()))));
        icu::UnicodeString id;
        // createTimeZone does not return null for an id it cannot resolve but a zone named
        // UCAL_UNKNOWN_ZONE_ID that behaves like GMT. The id has to be compared, or such a zone
        // would quietly shift the day.
        if (result && result->getID(id) != icu::UnicodeString(UCAL_UNKNOWN_ZONE_ID))
            return result;
        // Qt gives the offset in seconds and ICU wants milliseconds: UTC+05:30 is 19800 s, so
        // 19800000.
        const int offsetMs = effective.offsetFromUtc(at) * 1000;
        return std::make_unique<icu::SimpleTimeZone>(offsetMs, toIcuString(QString::fromUtf8(effective.id())));
    }

    UDate toUDate(const QDateTime& date)
    {
        return UDate(date.toMSecsSinceEpoch());
    }

    std::optional<UDate> startOfDay(icu::Calendar& calendar, UDate date)
    {
        // ICU calls do nothing once `status` holds a failure, so the single check after the last
        // call covers them all.
        UErrorCode status = U_ZERO_ERROR;
        calendar.setTime(date, status);
        // Lenient calendar: a midnight skipped by a transition becomes the first
        // valid instant after it, which still lies on the same day.
        calendar.set(UCAL_HOUR_OF_DAY, 0);
        calendar.set(UCAL_MINUTE, 0);
        calendar.set(UCAL_SECOND, 0);
        calendar.set(UCAL_MILLISECOND, 0);
        const UDate result = calendar.getTime(status);
        if (U_FAILURE(status))
            return std::nullopt;
        return result;
    }

    // Whole calendar days from `from` to `to`, negative when `to` lies on an earlier day. Both are
    // cut to the start of their day first, because fieldDifference counts completed days: 23:00 to
    // 01:00 is two hours and would count 0, while the two midnights give 1.
    std::optional<int> dayOffset(icu::Calendar& calendar, UDate from, UDate to)
    {
        const auto fromDay = startOfDay(calendar, from);
        const auto toDay = startOfDay(calendar, to);
        if (!fromDay || !toDay)
            return std::nullopt;
        UErrorCode status = U_ZERO_ERROR;
        calendar.setTime(*fromDay, status);
        // Steps by calendar days, not by 24 hours, and moves the calendar's own time forward as it
        // counts.
        const int32_t days = calendar.fieldDifference(*toDay, UCAL_DATE, status);
        if (U_FAILURE(status))
            return std::nullopt;
        return days;
    }

    // The era is compared as well, since some calendars restart the year number with each era:
    // year 1 of two Japanese eras is not the same year.
    std::optional<bool> sameYear(icu::Calendar& calendar, UDate a, UDate b)
    {
        UErrorCode status = U_ZERO_ERROR;
        calendar.setTime(a, status);
        const int32_t eraA = calendar.get(UCAL_ERA, status);
        const int32_t yearA = calendar.get(UCAL_YEAR, status);
        calendar.setTime(b, status);
        const int32_t eraB = calendar.get(UCAL_ERA, status);
        const int32_t yearB = calendar.get(UCAL_YEAR, status);
        if (U_FAILURE(status))
            return std::nullopt;
        return eraA == eraB && yearA == yearB;
    }

    // Expects 0 or 1: every offset other than 0 reads as the next day.
    QString relativeDayText(int offset, const icu::Locale& locale)
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::RelativeDateTimeFormatter formatter(
            locale, nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, status);
        icu::UnicodeString text;
        formatter.format(offset == 0 ? UDAT_DIRECTION_THIS : UDAT_DIRECTION_NEXT, UDAT_ABSOLUTE_DAY, text, status);
        if (U_FAILURE(status))
            return {};
        // Word by word, for the locale (the default word-break iterator).
        text.toTitle(nullptr, locale);
        return fromIcuString(text);
    }

    QString formatWithPattern(
        const icu::UnicodeString& pattern, const icu::Locale& locale, const icu::Calendar& calendar, UDate date)
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::SimpleDateFormat formatter(pattern, locale, status);
        if (U_FAILURE(status))
            return {};
        // The formatter copies the calendar and takes its time zone along. Without this it would
        // print the day in ICU's default zone.
        formatter.setCalendar(calendar);
        icu::UnicodeString text;
        formatter.format(date, text);
        return fromIcuString(text);
    }

    QString datedDayText(bool withinYear, const icu::Locale& locale, const icu::Calendar& calendar, UDate date)
    {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(locale, status));
        if (U_FAILURE(status))
            return {};
        // "MMMd" and "yMMMd" are skeletons that name the wanted fields; the generator supplies
        // order and punctuation. US English turns them into "MMM d" and "MMM d, y".
        const icu::UnicodeString pattern
            = generator->getBestPattern(icu::UnicodeString(withinYear ? u"MMMd" : u"yMMMd"), status);
        if (U_FAILURE(status))
            return {};
        return formatWithPattern(pattern, locale, calendar, date);
    }

} // namespace

QString formatScheduledStartDate(
    const QDateTime& date, const QDateTime& now, const AppLocale& locale, const QTimeZone& timeZone)
{
    if (!date.isValid())
        return {};
    const icu::Locale icuLoc = icuLocale(locale);
    UErrorCode status = U_ZERO_ERROR;
    // createInstance takes ownership of the zone, hence release().
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(icuTimeZone(timeZone, date).release(), icuLoc, status));
    if (U_FAILURE(status) || !calendar)
        return {};

    const UDate start = toUDate(date);
    // Without a valid `now` the start is compared with itself, which gives offset 0 and the same
    // year, so the text says today.
    const UDate current = toUDate(now.isValid() ? now : date);
    const std::optional<int> offset = dayOffset(*calendar, current, start);
    const std::optional<bool> withinYear = sameYear(*calendar, start, current);

    QString day;
    // The year test matters at New Year: from 31 December to 1 January the offset is 1, yet the
    // start is dated with its year.
    if (withinYear.value_or(false) && offset && (*offset == 0 || *offset == 1))
        day = relativeDayText(*offset, icuLoc);
    if (day.isEmpty())
        day = datedDayText(withinYear.value_or(false), icuLoc, *calendar, start);
    // The clock time as everywhere else (the start field of the add sheet too).
    const QTimeZone zone = timeZone.isValid() ? timeZone : QTimeZone::systemTimeZone();
    // The zone falls back as in icuTimeZone, so the day and the clock time describe the same zone.
    const QString time = locale.formattedTime(date.toTimeZone(zone).time());
    return day + QStringLiteral(" \u2022 ") + time;
}

} // namespace vx
