/*
 * Passes transfer limits to the engine and keeps the global pair in the preferences. Global
 * changes read the stored pair, replace one side, apply that side and write the pair back, while
 * limits of single torrents bypass the preferences.
 */
#include "Features/Torrents/Application/UseCases/RateLimitUseCase.h"

#include <algorithm>

namespace vx {

RateLimitUseCase::RateLimitUseCase(TorrentEngineClient& engine, TorrentPreferencesRepository& preferences)
    : engine_(engine)
    , preferences_(preferences)
{
}

TorrentRateLimits RateLimitUseCase::applyStoredLimits()
{
    // Both values go to the engine unclamped, unlike in the setters below.
    const TorrentRateLimits limits = preferences_.globalRateLimits();
    engine_.setGlobalDownloadRateLimit(limits.downloadBytesPerSecond);
    engine_.setGlobalUploadRateLimit(limits.uploadBytesPerSecond);
    return limits;
}

TorrentRateLimits RateLimitUseCase::setGlobalLimit(TorrentRateLimitKind kind, qint64 bytesPerSecond)
{
    // The other kind is rewritten as read, so a stored negative value becomes 0 here.
    TorrentRateLimits limits = preferences_.globalRateLimits();
    // Clamped once, so the engine and the preferences get the same number; -5 becomes 0.
    const qint64 value = std::max<qint64>(bytesPerSecond, 0);
    if (kind == TorrentRateLimitKind::Download) {
        limits.downloadBytesPerSecond = value;
        engine_.setGlobalDownloadRateLimit(value);
    } else {
        limits.uploadBytesPerSecond = value;
        engine_.setGlobalUploadRateLimit(value);
    }
    // Writing the whole pair keeps the other direction's limit.
    preferences_.setGlobalRateLimits(limits);
    return limits;
}

bool RateLimitUseCase::setTorrentLimit(const TorrentTaskID& id, TorrentRateLimitKind kind, qint64 bytesPerSecond)
{
    const qint64 value = std::max<qint64>(bytesPerSecond, 0);
    return kind == TorrentRateLimitKind::Download ? engine_.setTorrentDownloadRateLimit(id, value)
                                                  : engine_.setTorrentUploadRateLimit(id, value);
}

} // namespace vx
