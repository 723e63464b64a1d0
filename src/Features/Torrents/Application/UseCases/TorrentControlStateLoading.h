#pragma once

#include "Features/Torrents/Infrastructure/Ports/TorrentTaskRepository.h"
#include "Features/Torrents/Model/TorrentControlState.h"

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
bool persistRunControl(TorrentTaskRepository& repository, const TorrentTaskControlState& control, const QString& action);

// TEMPORARY stand-in until the seeding rule lands in the model.
inline bool pendingSeedingRatioRule(std::optional<double> ratio, qint64 downloaded, qint64 uploaded)
{
    return ratio && *ratio > 0 && downloaded > 0 && double(std::max<qint64>(uploaded, 0)) / double(downloaded) >= *ratio;
}

} // namespace vx
