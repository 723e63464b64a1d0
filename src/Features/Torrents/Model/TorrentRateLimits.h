#pragma once

#include <QtGlobal>

namespace vx {

// A download and an upload limit in bytes per second; 0 means unlimited.
struct TorrentRateLimits {
    qint64 downloadBytesPerSecond = 0;
    qint64 uploadBytesPerSecond = 0;
    friend bool operator==(const TorrentRateLimits&, const TorrentRateLimits&) = default;
};

// Which limit of a pair an action sets.
enum class TorrentRateLimitKind { Download, Upload };

} // namespace vx
