#pragma once

#include "Features/Torrents/Model/TorrentControlState.h"
#include "Features/Torrents/Model/TorrentEngineStatus.h"
#include "Features/Torrents/Model/TorrentPauseReason.h"
#include "Features/Torrents/Model/TorrentTaskRecord.h"

#include <QtGlobal>

#include <optional>

namespace vx {

// The byte totals a seeding decision is judged by: the larger of what the
// engine reports and what the record holds, so a fresh engine session that
// restarts its counters cannot make a task look further from its ratio.
struct TorrentSeedingTotals {
    qint64 downloaded = 0; // D
    qint64 uploaded = 0; // U, never negative

    // U / D; none while nothing has been downloaded (D < 1).
    std::optional<double> shareRatio() const;

    static TorrentSeedingTotals of(const TorrentEngineStatus& status, const TorrentTaskRecord& record);
    friend bool operator==(const TorrentSeedingTotals&, const TorrentSeedingTotals&) = default;
};

// When a finished, running task stops seeding. Field-less and pure; the
// refresh, resume, start-all and stop-seeding use cases each hold one.
struct TorrentSeedingPolicy {
    // The task's own stop ratio is reached: a ratio above 0, something
    // downloaded, and U / D at least the ratio. Without a ratio of its own a
    // task has no ratio limit (there is no system-wide one).
    bool reachesRatioLimit(const TorrentSeedingTotals& totals, std::optional<double> stopSeedingRatio) const;

    // None: keep seeding. Otherwise the pause reason to stop it with:
    // `RatioLimit` first; then, when seeding after download is off,
    // `SeedAfterDownloadDisabled` unless the task was already shown finished
    // before this decision (one the user set seeding again by hand keeps
    // seeding). `wasShownFinished` is false when the task was not shown at all.
    std::optional<TorrentPauseReason> decide(const TorrentEngineStatus& status, const TorrentTaskRecord& record,
        const TorrentTaskControlState& control, bool seedAfterDownload, bool wasShownFinished) const;

    friend bool operator==(const TorrentSeedingPolicy&, const TorrentSeedingPolicy&) = default;
};

} // namespace vx
