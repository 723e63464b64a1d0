#pragma once

#include "Features/Torrents/Infrastructure/Ports/TorrentEngineClient.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentPreferencesRepository.h"
#include "Features/Torrents/Model/TorrentRateLimits.h"

namespace vx {

// The global transfer limits (stored in the preferences, applied to the
// session) and the limits of single torrents (engine only). Negative limits
// mean none (0). Synchronous: each call returns once the engine applied it.
// Main thread only; keeps no state of its own.
class RateLimitUseCase final {
public:
    RateLimitUseCase(TorrentEngineClient& engine, TorrentPreferencesRepository& preferences);

    // Applies the stored pair as read (values below 1 as 0) without rewriting it.
    TorrentRateLimits applyStoredLimits();
    // Applies the one limit to the engine and stores both keys; returns the stored pair.
    TorrentRateLimits setGlobalLimit(TorrentRateLimitKind kind, qint64 bytesPerSecond);
    // Whether the engine knew the torrent and applied the limit; nothing is stored.
    bool setTorrentLimit(const TorrentTaskID& id, TorrentRateLimitKind kind, qint64 bytesPerSecond);

private:
    TorrentEngineClient& engine_;
    TorrentPreferencesRepository& preferences_;
};

} // namespace vx
