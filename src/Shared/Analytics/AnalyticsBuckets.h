#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <QtGlobal>

namespace vx {

// Coarse classes for analytics parameters and the one day rule shared by every
// once-a-day event. All functions are pure and safe on any thread.
//
// Sizes and speeds use binary multiples (1 MiB = 1048576 bytes) although the
// bucket names say "mb" and "kbps"; the names are what the reports key on.

// UTC+8 without daylight saving: activity days roll over at 16:00 UTC whatever
// the user's own zone is.
const QTimeZone& activityTimeZone();

// "yyyy-MM-dd" of the instant in activityTimeZone().
QString activityDateString(const QDateTime& instant);

// "immediate", "under_1h", "1h_6h", "6h_24h", "1d_3d", "over_3d".
QString delayBucket(qint64 seconds);
// "unknown", "under_100mb", "100mb_1gb", "1gb_10gb", "10gb_100gb", "over_100gb".
QString sizeBucket(qint64 bytes);
// "idle", "under_100kbps", "100kbps_1mbps", "1mbps_5mbps", "5mbps_20mbps", "over_20mbps".
QString speedBucket(qint64 bytesPerSecond);

// Counts and caller-given whole seconds: negative values become 0, no upper bound.
qint64 clampedCount(qint64 value);
// The interval between two dates rounded to whole seconds (halves away from
// zero); anything below 1 becomes 0.
qint64 roundedDurationSeconds(const QDateTime& from, const QDateTime& to);
// An integer percentage clamped to 0 ... 100.
qint64 clampedPercent(qint64 percent);
// A percentage clamped to 0 ... 100; not-a-number becomes 0.
double clampedProgressPercent(double percent);
// Seconds since 1970-01-01 00:00:00 UTC, truncated toward zero ("_at_s" parameters).
qint64 secondsSince1970(const QDateTime& instant);

} // namespace vx
