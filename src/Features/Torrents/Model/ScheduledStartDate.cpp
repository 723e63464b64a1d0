#include "Features/Torrents/Model/ScheduledStartDate.h"

namespace vx {

namespace {

    // Longer than any daylight-saving or zone-change gap on record.
    constexpr int gapSearchMinutes = 26 * 60;

} // namespace

QDateTime mergeScheduledStartDate(const QDateTime& day, const QDateTime& time, const QTimeZone& zone)
{
    if (!day.isValid() || !time.isValid() || !zone.isValid())
        return day;
    const QDate date = day.toTimeZone(zone).date();
    const QTime clock = time.toTimeZone(zone).time();
    const QTime wallTime(clock.hour(), clock.minute());

    const QDateTime merged(date, wallTime, zone);
    if (merged.isValid() && merged.date() == date && merged.time() == wallTime)
        return merged;

    // Qt gives an invalid date (or, in other versions, a shifted one) for a
    // wall time the zone skips. Walk the wall
    // clock forward a minute at a time (as naive UTC, which has no gaps) until
    // the zone has that minute again: the first minute after the gap.
    const QDateTime wall(date, wallTime, Qt::UTC);
    for (int minutes = 1; minutes <= gapSearchMinutes; ++minutes) {
        const QDateTime next = wall.addSecs(qint64(minutes) * 60);
        const QDateTime candidate(next.date(), next.time(), zone);
        if (candidate.isValid())
            return candidate;
    }
    return day;
}

} // namespace vx
