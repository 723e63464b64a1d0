/*
 * Handles the tasks one after another: load the stored control, decide between resuming and
 * holding, save that decision, then wait for the engine before the next task. The decision mixes
 * both sources: the stored control supplies the pause reason and ratio override, the shown task
 * its totals and finished state.
 */
#include "Features/Torrents/Application/UseCases/StartAllTorrentsUseCase.h"

#include "Features/Torrents/Application/UseCases/TorrentControlStateLoading.h"

#include <algorithm>

namespace vx {

StartAllTorrentsUseCase::StartAllTorrentsUseCase(
    TorrentEngineClient& engine, TorrentTaskRepository& repository, TorrentSeedingPolicy seedingPolicy)
    : engine_(engine)
    , repository_(repository)
    , seedingPolicy_(seedingPolicy)
{
}

void StartAllTorrentsUseCase::persist(const TorrentTaskControlState& control, const QString& action)
{
    persistRunControl(repository_, control, action);
}

QCoro::Task<> StartAllTorrentsUseCase::run(QList<TorrentTaskViewState> tasks)
{
    // Sorts the coroutine's own copy, so the caller's list keeps its order.
    std::stable_sort(tasks.begin(), tasks.end(), [](const TorrentTaskViewState& a, const TorrentTaskViewState& b) {
        if (a.addedDate != b.addedDate)
            return a.addedDate < b.addedDate;
        return a.id < b.id;
    });

    for (const TorrentTaskViewState& task : tasks) {
        const TorrentTaskID id(task.id);
        // An unreadable control stays as stored, and so does the task.
        auto loaded = loadControlStateForChange(repository_, id, QStringLiteral("start all"));
        if (!loaded)
            continue;
        TorrentTaskControlState control = std::move(*loaded);
        // Either sign is enough to skip. The test comes before the reset below, so such a task
        // keeps its schedule.
        if (control.pauseReason == TorrentPauseReason::DownloadLocationUnavailable || task.downloadLocationUnavailable)
            continue;

        // Changes only the local copy; each branch below saves it.
        control.scheduledStartDate.reset();
        if (!task.isFinished) {
            control.pauseReason.reset();
            persist(control, QStringLiteral("start all"));
            co_await engine_.resumeTorrent(id);
        } else if (seedingPolicy_.reachesRatioLimit(shownTotals(task), control.stopSeedingRatioOverride)) {
            control.pauseReason = TorrentPauseReason::RatioLimit;
            persist(control, QStringLiteral("keep completed task at stop-seeding ratio"));
            // For a task already paused, only the stored reason changes.
            if (!task.isPaused)
                co_await engine_.pauseTorrent(id);
        } else {
            control.pauseReason.reset();
            persist(control, QStringLiteral("start completed task"));
            co_await engine_.resumeTorrent(id);
        }
    }
}

} // namespace vx
