#include "Shared/Persistence/StoredSeconds.h"

#include <algorithm>
#include <cmath>

namespace vx::StoredSeconds {

std::optional<QDateTime> toDate(double seconds, qint64 epochUnixMSecs)
{
    if (std::isnan(seconds))
        return std::nullopt;
    // Clamped as doubles, before any conversion to an integer: both bounds are
    // below 2^53 and therefore exact.
    const double msecs = std::round(seconds * 1000.0);
    const double lowest = double(-limitUnixMSecs - epochUnixMSecs);
    const double highest = double(limitUnixMSecs - epochUnixMSecs);
    const qint64 sinceEpoch = static_cast<qint64>(std::clamp(msecs, lowest, highest));
    return QDateTime::fromMSecsSinceEpoch(sinceEpoch + epochUnixMSecs, Qt::UTC);
}

} // namespace vx::StoredSeconds
