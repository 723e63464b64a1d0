/*
 * Reduces the requested ratio to a positive value or none, then loads the task's control state,
 * changes one field and writes the state back. The engine is not called.
 */
#include "Features/Torrents/Application/UseCases/SetStopSeedingRatioUseCase.h"

#include "Features/Torrents/Application/UseCases/TorrentControlStateLoading.h"
#include "Shared/Logging/LogManager.h"

namespace vx {

SetStopSeedingRatioUseCase::SetStopSeedingRatioUseCase(TorrentTaskRepository& repository)
    : repository_(repository)
{
}

std::optional<double> SetStopSeedingRatioUseCase::run(const TorrentTaskID& id, std::optional<double> ratio)
{
    // NaN fails the comparison and clears like 0 does.
    const std::optional<double> override = ratio && *ratio > 0 ? ratio : std::nullopt;
    // An unreadable control is not overwritten with a fresh one.
    auto control = loadControlStateForChange(repository_, id, QStringLiteral("stop-seeding ratio change"));
    // The caller still gets the reduced value, although nothing was stored.
    if (!control)
        return override;
    // The pause reason and schedule go back as they were loaded.
    control->stopSeedingRatioOverride = override;
    if (const auto saved = repository_.saveControlState(*control); !saved) {
        LogManager::error(QStringLiteral("[Persistence][TorrentStore] Failed to persist stop-seeding ratio infoHash=")
                + id.rawValue + QStringLiteral(" error=") + saved.error().localizedDescription(),
            LogCategory::Persistence);
    }
    return override;
}

} // namespace vx
