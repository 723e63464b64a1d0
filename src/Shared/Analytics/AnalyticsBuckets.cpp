/*
 * Turns raw amounts, dates and percentages into the coarse or bounded values that analytics events
 * carry. The bucket functions test ascending upper limits and return at the first match, so the
 * order of the tests matters and a value equal to a limit falls into the next bucket.
 */
#include "Shared/Analytics/AnalyticsBuckets.h"

#include <algorithm>
#include <cmath>

namespace vx {

namespace {
    constexpr qint64 kKiB = 1024;
    constexpr qint64 kMiB = 1024 * kKiB;
    constexpr qint64 kGiB = 1024 * kMiB;
}

const QTimeZone& activityTimeZone()
{
    // Built once and kept for the whole run, because callers receive a reference to it. With this
    // offset 16:30 UTC on 1 March is already 00:30 on 2 March.
    static const QTimeZone zone(8 * 3600);
    return zone;
}

QString activityDateString(const QDateTime& instant)
{
    return instant.toTimeZone(activityTimeZone()).date().toString(QStringLiteral("yyyy-MM-dd"));
}

QString delayBucket(qint64 seconds)
{
    if (seconds <= 0)
        return QStringLiteral("immediate");
    if (seconds < 3600)
        return QStringLiteral("under_1h");
    if (seconds < 21600)
        return QStringLiteral("1h_6h");
    if (seconds < 86400)
        return QStringLiteral("6h_24h");
    if (seconds < 259200)
        return QStringLiteral("1d_3d");
    return QStringLiteral("over_3d");
}

QString sizeBucket(qint64 bytes)
{
    if (bytes <= 0)
        return QStringLiteral("unknown");
    if (bytes < 100 * kMiB)
        return QStringLiteral("under_100mb");
    if (bytes < kGiB)
        return QStringLiteral("100mb_1gb");
    if (bytes < 10 * kGiB)
        return QStringLiteral("1gb_10gb");
    if (bytes < 100 * kGiB)
        return QStringLiteral("10gb_100gb");
    return QStringLiteral("over_100gb");
}

QString speedBucket(qint64 bytesPerSecond)
{
    if (bytesPerSecond <= 0)
        return QStringLiteral("idle");
    if (bytesPerSecond < 100 * kKiB)
        return QStringLiteral("under_100kbps");
    if (bytesPerSecond < kMiB)
        return QStringLiteral("100kbps_1mbps");
    if (bytesPerSecond < 5 * kMiB)
        return QStringLiteral("1mbps_5mbps");
    if (bytesPerSecond < 20 * kMiB)
        return QStringLiteral("5mbps_20mbps");
    return QStringLiteral("over_20mbps");
}

qint64 clampedCount(qint64 value)
{
    return value < 0 ? 0 : value;
}

qint64 roundedDurationSeconds(const QDateTime& from, const QDateTime& to)
{
    // 1499 ms gives 1 and 1500 ms gives 2, while 499 ms gives 0. A `to` before `from` makes the
    // difference negative and also ends as 0.
    const double seconds = static_cast<double>(from.msecsTo(to)) / 1000.0;
    const qint64 rounded = std::llround(seconds); // halves away from zero
    return rounded < 1 ? 0 : rounded;
}

qint64 clampedPercent(qint64 percent)
{
    return std::clamp<qint64>(percent, 0, 100);
}

double clampedProgressPercent(double percent)
{
    // Must come before the clamp: comparisons with NaN are false, so std::clamp would hand NaN
    // back unchanged.
    if (std::isnan(percent))
        return 0.0;
    return std::clamp(percent, 0.0, 100.0);
}

qint64 secondsSince1970(const QDateTime& instant)
{
    // Integer division truncates toward zero, also before 1970.
    return instant.toMSecsSinceEpoch() / 1000;
}

} // namespace vx
