#pragma once

#include "Features/Torrents/Infrastructure/Ports/TorrentAnalyticsTracking.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentEngineClient.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentFileManaging.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentTaskRepository.h"
#include "Features/Torrents/Model/TorrentDiskSpacePolicy.h"
#include "Features/Torrents/Model/TorrentSeedingPolicy.h"
#include "Features/Torrents/Model/TorrentTaskViewState.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <functional>

namespace vx {

// Resumes one task on the user's request, after checking that it can run:
// its download folder must be reachable (for a task on a removable volume, or
// one held for an unavailable location, whose storage error is then cleared)
// and, for a task held for low disk space, what is left must fit. A finished
// task at its stop-seeding ratio loses its ratio so that it keeps seeding.
// A blocked resume changes nothing and only logs a warning.
//
// Main thread only; keeps no state between calls.
class ResumeTorrentUseCase final {
public:
    // Where removable volumes are mounted (the model's default list in the app).
    using VolumeMountParents = std::function<QStringList()>;

    ResumeTorrentUseCase(TorrentEngineClient& engine, TorrentTaskRepository& repository,
        TorrentFileManaging& fileManager, TorrentAnalyticsTracking& analytics, TorrentSeedingPolicy seedingPolicy = {},
        TorrentDiskSpacePolicy diskSpacePolicy = {}, VolumeMountParents volumeMountParents = {});

    QCoro::Task<> run(TorrentTaskID id, QList<TorrentTaskViewState> currentTasks);

    // Saves one control state; a task without a row is skipped in silence, a
    // failed save is logged with the action name.
    void persist(const TorrentTaskControlState& control, const QString& action);

private:
    TorrentEngineClient& engine_;
    TorrentTaskRepository& repository_;
    TorrentFileManaging& fileManager_;
    TorrentAnalyticsTracking& analytics_;
    TorrentSeedingPolicy seedingPolicy_;
    TorrentDiskSpacePolicy diskSpacePolicy_;
    VolumeMountParents volumeMountParents_;
};

} // namespace vx
