#pragma once

#include "Features/Torrents/Infrastructure/Ports/TorrentEngineClient.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentTaskRepository.h"
#include "Features/Torrents/Model/TorrentSeedingPolicy.h"
#include "Features/Torrents/Model/TorrentTaskViewState.h"

#include <QCoro/QCoroTask>

namespace vx {

// Starts every task at once, oldest added first (equal dates by id): clears
// scheduled starts and pause reasons and resumes the torrents, except that a
// finished task at its stop-seeding ratio is held (pause reason `ratioLimit`)
// and a task whose download location is unavailable is left alone. Makes no
// location, disk-space or storage-error checks of its own.
//
// Main thread only; keeps no state between calls.
class StartAllTorrentsUseCase final {
public:
    StartAllTorrentsUseCase(
        TorrentEngineClient& engine, TorrentTaskRepository& repository, TorrentSeedingPolicy seedingPolicy = {});

    QCoro::Task<> run(QList<TorrentTaskViewState> tasks);

    // Saves one control state; a task without a row is skipped in silence, a
    // failed save is logged with the action name.
    void persist(const TorrentTaskControlState& control, const QString& action);

private:
    TorrentEngineClient& engine_;
    TorrentTaskRepository& repository_;
    TorrentSeedingPolicy seedingPolicy_;
};

} // namespace vx
