#pragma once

#include "Features/Torrents/Model/TorrentRateLimits.h"

namespace vx {

// The task preferences kept in the settings store: whether finished tasks keep
// seeding, and the global transfer limits. Main thread only.
class TorrentPreferencesRepository {
public:
    virtual ~TorrentPreferencesRepository() = default;

    // "seedAfterDownload"; true when nothing is stored. Written by the Settings window only.
    virtual bool seedAfterDownload() const = 0;

    // "globalDownloadRateLimit" and "globalUploadRateLimit" in bytes per second;
    // a stored value below 1 (or none) reads as 0, no limit.
    virtual TorrentRateLimits globalRateLimits() const = 0;
    // Writes both keys, also when only one value changed.
    virtual void setGlobalRateLimits(const TorrentRateLimits& limits) = 0;
};

} // namespace vx
