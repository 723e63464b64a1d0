#pragma once

#include "Features/Torrents/Application/UseCases/TorrentRemoveResult.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentAnalyticsTracking.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentEngineClient.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentFileManaging.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentTaskRepository.h"
#include "Features/Torrents/Model/TorrentTaskViewState.h"
#include "Shared/Concurrency/Core/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <functional>

namespace vx {

class TorrentStatisticsStore;
class TorrentTaskLogStore;

// Removes one task: its downloaded files to the Trash when asked (never
// deleted), its stored row, then its torrent. The engine removal, the one step
// that cannot be undone, comes last; a failure undoes the earlier steps in
// reverse order and grades each undo. On success the task's statistics are
// folded in and its per-task entries and log dropped.
//
// Cancellation is looked at once, after the reads and before the first
// change; from there the removal runs to its end.
//
// Main thread only; keeps no state between calls.
class RemoveTorrentUseCase final {
public:
    using Clock = std::function<QDateTime()>;

    RemoveTorrentUseCase(TorrentEngineClient& engine, TorrentTaskRepository& repository,
        TorrentFileManaging& fileManager, TorrentAnalyticsTracking& analytics, TorrentStatisticsStore& statisticsStore,
        TorrentTaskLogStore& taskLogStore, Clock clock = {});

    QCoro::Task<TorrentRemoveResult> run(TorrentTaskID id, bool deleteFiles, QList<TorrentTaskViewState> currentTasks,
        CancellationToken cancellation = {});

private:
    QCoro::Task<> restoreRunningState(bool wasRunning, TorrentTaskID id);
    TorrentCompensationResult putBackTrashedItems(const QList<TorrentTrashedItem>& items, const TorrentTaskID& id);

    TorrentEngineClient& engine_;
    TorrentTaskRepository& repository_;
    TorrentFileManaging& fileManager_;
    TorrentAnalyticsTracking& analytics_;
    TorrentStatisticsStore& statisticsStore_;
    TorrentTaskLogStore& taskLogStore_;
    Clock clock_;
};

} // namespace vx
