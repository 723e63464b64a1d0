/*
 * Goes through the list once, saving the new pause reason and then waiting for the engine to pause
 * before turning to the next task. Store trouble costs only the stored reason; the engine pause is
 * requested regardless.
 */
#include "Features/Torrents/Application/UseCases/StopAllTorrentsUseCase.h"

#include "Features/Torrents/Application/UseCases/TorrentControlStateLoading.h"
#include "Shared/Logging/LogManager.h"

namespace vx {

StopAllTorrentsUseCase::StopAllTorrentsUseCase(TorrentEngineClient& engine, TorrentTaskRepository& repository)
    : engine_(engine)
    , repository_(repository)
{
}

QCoro::Task<> StopAllTorrentsUseCase::run(QList<TorrentTaskViewState> tasks)
{
    for (const TorrentTaskViewState& task : tasks) {
        // A scheduled date excludes a task even when its state is downloading or seeding.
        if (task.scheduledStartDate || (task.state != TorrentState::Downloading && task.state != TorrentState::Seeding))
            continue;
        const TorrentTaskID id(task.id);
        if (auto control = loadControlStateForChange(repository_, id, QStringLiteral("stop all"))) {
            // StartAllTorrentsUseCase skips tasks by this reason, so overwriting it would lose
            // that mark.
            if (control->pauseReason != TorrentPauseReason::DownloadLocationUnavailable)
                control->pauseReason = TorrentPauseReason::StopAll;
            if (const auto saved = repository_.saveControlState(*control); !saved) {
                LogManager::error(
                    QStringLiteral("[Persistence][TorrentStore] Failed to persist stop-all control infoHash=")
                        + id.rawValue + QStringLiteral(" error=") + saved.error().localizedDescription(),
                    LogCategory::Persistence);
            }
        }
        co_await engine_.pauseTorrent(id);
    }
}

} // namespace vx
