#pragma once

#include "Features/Torrents/Model/TorrentControlState.h"
#include "Features/Torrents/Model/TorrentEngineStatus.h"
#include "Features/Torrents/Model/TorrentRestoreSnapshot.h"
#include "Features/Torrents/Model/TorrentSeedingPolicy.h"
#include "Features/Torrents/Model/TorrentTaskPresentationOverlay.h"
#include "Features/Torrents/Model/TorrentTaskRecord.h"
#include "Features/Torrents/Model/TorrentTaskViewState.h"

#include <QDateTime>

#include <optional>

namespace vx {

// The one place where a task's displayed state is decided. Pure: reads its
// inputs, keeps nothing, never fails; any thread may call it.
class TorrentStateReducer {
public:
    TorrentStateReducer() = delete;

    // Working copy of a view state (same fields); the store changes single
    // fields of one it got from draftFromViewState.
    struct Draft : TorrentTaskViewState { };
    // The finished draft, field for field a view state.
    struct Output : TorrentTaskViewState { };

    // Derives the view state of one task. `now` is read once by the caller so
    // that every task of one refresh gets the same date.
    static TorrentTaskViewState reduce(const TorrentTaskRecord& record, const TorrentTaskControlState& control,
        const std::optional<TorrentEngineStatus>& status, const std::optional<TorrentRestoreSnapshot>& previousSnapshot,
        const TorrentTaskPresentationOverlay& overlay, const QDateTime& now);

    // A draft of a published view state, for re-deriving it under a new overlay
    // without asking the engine. With a record, source, save path, added date,
    // bookmark and verification fields come from the record.
    static Draft draftFromViewState(TorrentTaskViewState viewState, const std::optional<TorrentTaskRecord>& record);

    // Lays the overlay over the draft, normalises the flags to the state and
    // returns the view state.
    static TorrentTaskViewState applyOverlay(
        Draft draft, const std::optional<TorrentTaskRecord>& record, const TorrentTaskPresentationOverlay& overlay);

    static Output makeOutput(const Draft& draft);
    static TorrentTaskViewState makeViewState(const Output& output);

    // The snapshot of a completed task held paused: totals never fall below the
    // record's nor the previous snapshot's.
    static TorrentRestoreSnapshot makeRestoreSnapshot(const TorrentTaskRecord& record,
        const TorrentTaskControlState& control, const std::optional<TorrentRestoreSnapshot>& previous);

    // A completed task that the user or a policy paused keeps its completed
    // values whatever the engine reports, unless a check runs.
    static bool shouldRestoreSnapshot(const TorrentTaskRecord& record, const TorrentTaskControlState& control,
        const std::optional<TorrentEngineStatus>& status);

    // Finished, no pause reason, and an engine status that does not report paused.
    static bool isSeeding(
        const std::optional<TorrentEngineStatus>& status, const TorrentTaskControlState& control, bool isFinished);

    // The first non-empty of status, snapshot and record names, else
    // "Loading...". The engine's name comes first: it is the torrent's own
    // name, which a snapshot or a record may not know (a task added from a
    // `.torrent` file stores the file's name, and a stopped completed task is
    // shown from its snapshot), and it does not change during a check.
    static QString displayName(const TorrentTaskRecord& record, const std::optional<TorrentEngineStatus>& status,
        const std::optional<TorrentRestoreSnapshot>& snapshot);

    // Sets paused, finished, seeding and pause reason to agree with the state.
    static void normalizeFlags(Draft& draft);

private:
    static TorrentTaskViewState applyOverlay(
        Draft&& draft, const TorrentTaskRecord* record, const TorrentTaskPresentationOverlay& overlay);
};

} // namespace vx
