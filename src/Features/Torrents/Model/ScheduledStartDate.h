#pragma once

#include <QDateTime>
#include <QTimeZone>

namespace vx {

// The calendar day of `day` joined with the hour and minute of `time`, both read
// in `zone`, with the seconds dropped: the rule behind the separate date and time
// fields of a scheduled start (picking a new day keeps the chosen time, picking
// a new time keeps the chosen day).
//
// A wall time that the zone skips (inside a daylight-saving gap) becomes the
// first valid minute after the gap, so the user's edit is never dropped. A
// repeated wall time (the hour turned back) keeps that wall time. When no date
// can be built at all (an invalid argument), `day` comes back unchanged.
QDateTime mergeScheduledStartDate(
    const QDateTime& day, const QDateTime& time, const QTimeZone& zone = QTimeZone::systemTimeZone());

} // namespace vx
