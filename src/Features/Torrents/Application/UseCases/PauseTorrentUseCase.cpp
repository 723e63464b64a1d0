#include "Features/Torrents/Application/UseCases/PauseTorrentUseCase.h"

#include "Features/Torrents/Application/UseCases/TorrentControlStateLoading.h"
#include "Shared/Logging/LogManager.h"

namespace vx {

PauseTorrentUseCase::PauseTorrentUseCase(
    TorrentEngineClient& engine, TorrentTaskRepository& repository, TorrentAnalyticsTracking& analytics)
    : engine_(engine)
    , repository_(repository)
    , analytics_(analytics)
{
}

QCoro::Task<> PauseTorrentUseCase::run(TorrentTaskID id)
{
    // An unreadable control is left as stored: the torrent is still paused, and
    // the next refresh keeps it paused only if something else says so.
    if (auto control = loadControlStateForChange(repository_, id, QStringLiteral("manual pause"))) {
        control->pauseReason = TorrentPauseReason::Manual;
        control->scheduledStartDate.reset();
        if (const auto saved = repository_.saveControlState(*control); !saved) {
            LogManager::error(QStringLiteral("[Persistence][TorrentStore] Failed to persist manual pause infoHash=")
                    + id.rawValue + QStringLiteral(" error=") + saved.error().localizedDescription(),
                LogCategory::Persistence);
        }
    }
    co_await engine_.pauseTorrent(id);
    analytics_.trackTorrentPaused();
}

} // namespace vx
