/*
 * Decides whether a finished task should stop seeding and with which pause reason. Totals are
 * merged from engine status and record, turned into a share ratio, and compared with the task's
 * own limit before the seed-after-download setting is looked at.
 */
#include "Features/Torrents/Model/TorrentSeedingPolicy.h"

#include <algorithm>
#include <cmath>

namespace vx {

std::optional<double> TorrentSeedingTotals::shareRatio() const
{
    // Also keeps the division below from dividing by zero or by a negative count.
    if (downloaded < 1)
        return std::nullopt;
    return static_cast<double>(uploaded) / static_cast<double>(downloaded);
}

TorrentSeedingTotals TorrentSeedingTotals::of(const TorrentEngineStatus& status, const TorrentTaskRecord& record)
{
    return { std::max(status.totalDownloaded, record.totalDownloaded),
        std::max<qint64>({ status.totalUploaded, record.totalUploaded, 0 }) };
}

bool TorrentSeedingPolicy::reachesRatioLimit(
    const TorrentSeedingTotals& totals, std::optional<double> stopSeedingRatio) const
{
    // NaN compares false everywhere and so never stops a task.
    if (!stopSeedingRatio || !(*stopSeedingRatio > 0))
        return false;
    const auto ratio = totals.shareRatio();
    // The limit itself counts as reached: 300 uploaded over 200 downloaded is 1.5, which meets a
    // limit of 1.5.
    return ratio && *ratio >= *stopSeedingRatio;
}

std::optional<TorrentPauseReason> TorrentSeedingPolicy::decide(const TorrentEngineStatus& status,
    const TorrentTaskRecord& record, const TorrentTaskControlState& control, bool seedAfterDownload,
    bool wasShownFinished) const
{
    if (reachesRatioLimit(TorrentSeedingTotals::of(status, record), control.stopSeedingRatioOverride))
        return TorrentPauseReason::RatioLimit;
    if (!seedAfterDownload && !wasShownFinished)
        return TorrentPauseReason::SeedAfterDownloadDisabled;
    return std::nullopt;
}

} // namespace vx
