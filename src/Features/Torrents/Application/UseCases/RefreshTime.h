#pragma once

#include <QDateTime>

#include <cmath>

namespace vx::refresh_time {

// The whole seconds from one date to another, rounded half away from zero,
// 0 when negative: how the refresh's events send durations.
inline qint64 wholeSecondsBetween(const QDateTime& from, const QDateTime& to)
{
    const double seconds = static_cast<double>(from.msecsTo(to)) / 1000.0;
    const double rounded = std::round(seconds);
    return rounded > 0 ? static_cast<qint64>(rounded) : 0;
}

} // namespace vx::refresh_time
