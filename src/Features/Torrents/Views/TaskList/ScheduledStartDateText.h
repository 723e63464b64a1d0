#pragma once

#include "Shared/Platform/Localization/AppLanguagePreference.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace vx {

// The text of a scheduled task's start chip: "<day> • <time>".
//
// The day is the locale's titlecased word for today or tomorrow when the start
// falls on the day of `now` or the next one (counted in `timeZone`) within the
// same year; otherwise the locale's abbreviated month and day ("MMMd"), with the
// year ("yMMMd") when the start lies in another year. A start that already
// passed is always dated, never "yesterday". The time is
// AppLocale::formattedTime in `timeZone`, the form of every clock time shown.
//
// Days, years and the calendar system follow ICU's default calendar of the
// locale in `timeZone`; the system's calendar setting on this platform is the
// locale's. Pure: formatters are built per call, nothing is cached, so a zone
// or locale change shows at the next call. An invalid `date` gives "".
QString formatScheduledStartDate(
    const QDateTime& date, const QDateTime& now, const AppLocale& locale, const QTimeZone& timeZone);

} // namespace vx
