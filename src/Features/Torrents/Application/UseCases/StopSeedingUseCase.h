#pragma once

#include "Features/Torrents/Infrastructure/Ports/TorrentEngineClient.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentTaskRepository.h"
#include "Features/Torrents/Model/TorrentTaskViewState.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <functional>

namespace vx {

// Stops a seeding task on the user's command: stores a manual pause and the
// download as complete (dates, every byte downloaded, uploads never lower),
// pauses the torrent and hands back the list with the task re-derived as
// finished and paused, so the list is right before the next refresh.
//
// A task that is not finished when the command arrives (its state changed
// after the menu was opened) is only paused: storing it as complete would
// claim bytes it does not have.
//
// Main thread only; keeps no state between calls.
class StopSeedingUseCase final {
public:
    using Clock = std::function<QDateTime()>;

    StopSeedingUseCase(TorrentEngineClient& engine, TorrentTaskRepository& repository, Clock clock = {});

    QCoro::Task<QList<TorrentTaskViewState>> run(TorrentTaskID id, QList<TorrentTaskViewState> currentTasks);

    // The stored record (or, without a readable row, one made from the shown
    // task) marked as fully downloaded at `now`.
    TorrentTaskRecord completedProgressRecord(
        const TorrentTaskViewState& task, const TorrentTaskID& id, const QDateTime& now);
    // Stores the record's progress into the task's row; logs a failure.
    void persistCompletedProgress(const TorrentTaskRecord& record);

private:
    TorrentEngineClient& engine_;
    TorrentTaskRepository& repository_;
    Clock clock_;
};

} // namespace vx
