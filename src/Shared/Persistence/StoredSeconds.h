#pragma once

#include <QDateTime>
#include <QtGlobal>

#include <optional>

namespace vx {

// Dates in our own files and stores are numbers of seconds since an epoch.
// A damaged or hostile file can hold any double there (1e300, ±inf, or a value
// whose milliseconds no longer fit 64 bits), and converting such a number to
// milliseconds is undefined behaviour. Every decoder of a stored date goes
// through toDate, which keeps the result within a range no real date leaves.
namespace StoredSeconds {

    // 2001-01-01 00:00:00 UTC in Unix milliseconds: the epoch of most stored forms.
    inline constexpr qint64 referenceDateUnixMSecs = 978'307'200'000LL;

    // ±100,000,000 days around 1970 in Unix milliseconds (about ±273,790 years):
    // stored dates are clamped into this range.
    inline constexpr qint64 limitUnixMSecs = 8'640'000'000'000'000LL;

    // The date `seconds` after the epoch `epochUnixMSecs`, rounded to the
    // millisecond (halves away from zero) and clamped to ±limitUnixMSecs, so
    // ±inf and huge values give the first or last date of that range. None for
    // NaN, which names no date at all.
    std::optional<QDateTime> toDate(double seconds, qint64 epochUnixMSecs);

} // namespace StoredSeconds

} // namespace vx
