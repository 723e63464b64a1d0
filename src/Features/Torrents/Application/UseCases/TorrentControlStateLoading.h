#pragma once

#include "Features/Torrents/Infrastructure/Ports/TorrentTaskRepository.h"
#include "Features/Torrents/Model/TorrentControlState.h"
#include "Features/Torrents/Model/TorrentSeedingPolicy.h"
#include "Features/Torrents/Model/TorrentTaskViewState.h"

#include <QString>

#include <algorithm>
#include <optional>

namespace vx {

// The control state of a task that has none stored: no pause reason, no
// scheduled start, no stop-seeding ratio, no Finder labels.
TorrentTaskControlState freshControlState(const TorrentTaskID& id);

// The stored control state a run-control use case changes: the stored one, the
// fresh one when the task has no row, or none when the row could not be read.
// A failed read is logged here ("[Persistence][TorrentStore] Failed to read
// torrent control before <action> infoHash=… error=…"): saving a fresh state
// over an unreadable one would wipe the stored schedule, ratio and labels, so
// callers never save after it.
std::optional<TorrentTaskControlState> loadControlStateForChange(
    TorrentTaskRepository& repository, const TorrentTaskID& id, const QString& action);

// Saves a control state for resume and start all; a task without a row is
// skipped in silence, a failure logged as "[Persistence][TorrentStore] Failed
// to persist <action> control infoHash=… error=…". False when it failed.
bool persistRunControl(
    TorrentTaskRepository& repository, const TorrentTaskControlState& control, const QString& action);

// The shown task's own totals, which resume and start all judge the ratio by
// (uploads below 0 count as 0).
inline TorrentSeedingTotals shownTotals(const TorrentTaskViewState& task)
{
    return { task.totalDownloaded, std::max<qint64>(task.totalUploaded, 0) };
}

} // namespace vx
