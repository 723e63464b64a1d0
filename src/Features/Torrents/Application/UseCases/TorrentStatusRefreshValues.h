#pragma once

#include "Features/Torrents/Model/TorrentRateLimits.h"
#include "Features/Torrents/Model/TorrentTaskID.h"
#include "Features/Torrents/Model/TorrentTaskViewState.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>

#include <optional>

namespace vx {

// What a status refresh reloads: a live pass reuses the tasks the previous
// pass left; a maintenance pass reads them from the store again and, at its
// end, stores download-target bookmarks.
enum class TorrentStatusRefreshScope { Live, Maintenance };

// What one status refresh hands back to the task store.
struct TorrentStatusRefreshResult {
    TorrentTaskViewStates tasks; // in the order of the stored tasks
    QHash<TorrentTaskID, TorrentRateLimits> torrentRateLimits; // every torrent the engine holds
    bool hasInsufficientDiskSpace = false; // some stored task is paused for disk space
    // Torrents with a storage error, and the tasks below.
    QSet<TorrentTaskID> storageUnavailableIDs;
    // Tasks whose download location was found unavailable in this pass.
    QSet<TorrentTaskID> unavailableDownloadLocationIDs;
    // The previous live pass's result again: nothing it was made from changed.
    bool repeatsPreviousPass = false;
    // Numbers the results of the passes that derive a list.
    quint64 revision = 0;
    // The list is result `changesSince`'s (the same tasks in the same order)
    // except perhaps at `changedRows` (ascending); none when any row may differ.
    std::optional<quint64> changesSince;
    QList<qsizetype> changedRows;

    friend bool operator==(const TorrentStatusRefreshResult&, const TorrentStatusRefreshResult&) = default;
};

// What the store knows of the list it hands a pass: it published it from
// result `publishedFrom`, and it differs from the list that result's pass was
// given only in the rows of these tasks.
struct TorrentTaskListChanges {
    quint64 publishedFrom = 0;
    QSet<TorrentTaskID> changedIDs;
};

// When each phase of a task's life began, for the phase analytics.
struct TorrentPhaseAnalyticsState {
    std::optional<QDateTime> downloadStartedAt;
    std::optional<QDateTime> pausedAt;
    std::optional<QDateTime> seedingStartedAt;
    friend bool operator==(const TorrentPhaseAnalyticsState&, const TorrentPhaseAnalyticsState&) = default;
};

// The task counts per state last reported ("torrent_stats").
struct TorrentStatsSnapshot {
    qint64 total = 0;
    qint64 downloading = 0; // downloading or checking
    qint64 seeding = 0;
    qint64 completed = 0;
    qint64 paused = 0;
    qint64 unknown = 0;
    friend bool operator==(const TorrentStatsSnapshot&, const TorrentStatsSnapshot&) = default;
};

} // namespace vx
