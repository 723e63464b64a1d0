#pragma once

#include <QString>

#include <optional>

namespace vx {

// Byte counts as "%.1f KB", "%.1f MB" or "%.1f GB" (base 1024, no unit below KB
// nor above GB, negative counts as 0). The unit is chosen before rounding, so
// 1048575 bytes are "1024.0 KB". Always with a decimal point, whatever the locale.
QString formatByteCount(qint64 bytes);

// Rates the same way followed by "/s"; none for 0 or less.
std::optional<QString> formatTransferRate(qint64 bytesPerSecond);

// "1d 2h 3m 4s", leading zero units left out ("1h 2m 5s", "1m 0s", "59s");
// negative values as 0.
QString formatRemainingTime(qint64 seconds);

// Uploaded over downloaded rounded up to hundredths, as "%.2f" ("0.34" for 1
// over 3). Computed in integers so that exact quotients are not pushed up by
// floating-point error (11 over 10 is "1.10"). None unless uploaded > 0 and
// downloaded >= 1.
std::optional<QString> formatShareRatio(qint64 uploaded, qint64 downloaded);

} // namespace vx
