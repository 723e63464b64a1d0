#pragma once

#include "Features/Torrents/Infrastructure/Ports/TorrentAnalyticsTracking.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentEngineClient.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentFileManaging.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentTaskRepository.h"
#include "Features/Torrents/Model/TorrentDiskSpacePolicy.h"
#include "Features/Torrents/Model/TorrentTaskViewState.h"
#include "Shared/Concurrency/Core/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

namespace vx {

// Ends the wait of scheduled tasks whose start date has come (a date equal to
// `now` is due). Each due task is confirmed against its stored control state
// and its download location, then started in date order (equal dates by added
// date) when what is left fits on its volume, or kept paused for low disk
// space with its date kept. Every decision is stored before the engine is
// touched, so a failed save leaves engine and store in agreement.
//
// Main thread only; keeps no state between runs.
class StartScheduledTorrentsUseCase final {
public:
    StartScheduledTorrentsUseCase(TorrentEngineClient& engine, TorrentTaskRepository& repository,
        TorrentFileManaging& fileManager, TorrentAnalyticsTracking& analytics,
        TorrentDiskSpacePolicy diskSpacePolicy = {});

    // The tasks started or kept paused for low disk space, in the order handled.
    // A failed row load starts nothing; cancellation ends the run quietly.
    QCoro::Task<QList<TorrentTaskID>> run(
        QDateTime now, QList<TorrentTaskViewState> currentTasks, CancellationToken cancellation = {});

    // Whole seconds from `scheduled` to `now`, halves away from zero, never below 0.
    static qint64 delayedSeconds(const QDateTime& scheduled, const QDateTime& now);

private:
    TorrentEngineClient& engine_;
    TorrentTaskRepository& repository_;
    TorrentFileManaging& fileManager_;
    TorrentAnalyticsTracking& analytics_;
    TorrentDiskSpacePolicy diskSpacePolicy_;
};

} // namespace vx
