/*
 * Reads and saves a task's control state for the run-control use cases, turning repository errors
 * into a log line plus an empty optional or false, so callers branch on the return value and don't
 * log again.
 */
#include "Features/Torrents/Application/UseCases/TorrentControlStateLoading.h"

#include "Shared/Logging/LogManager.h"

namespace vx {

TorrentTaskControlState freshControlState(const TorrentTaskID& id)
{
    TorrentTaskControlState control;
    control.id = id;
    control.finderLabels = normalizedFinderLabels({});
    return control;
}

std::optional<TorrentTaskControlState> loadControlStateForChange(
    TorrentTaskRepository& repository, const TorrentTaskID& id, const QString& action)
{
    const auto stored = repository.loadControlState(id.rawValue);
    // The result has two layers: this one fails on a read error, while a successful read may still
    // hold an empty optional for a task without a row.
    if (!stored) {
        LogManager::error(QStringLiteral("[Persistence][TorrentStore] Failed to read torrent control before ") + action
                + QStringLiteral(" infoHash=") + id.rawValue + QStringLiteral(" error=")
                + stored.error().localizedDescription(),
            LogCategory::Persistence);
        return std::nullopt;
    }
    // Only the no-row case reaches the fresh state, since read errors have already returned.
    return stored->value_or(freshControlState(id));
}

bool persistRunControl(TorrentTaskRepository& repository, const TorrentTaskControlState& control, const QString& action)
{
    const auto saved = repository.saveControlState(control);
    if (saved)
        return true;
    LogManager::error(QStringLiteral("[Persistence][TorrentStore] Failed to persist ") + action
            + QStringLiteral(" control infoHash=") + control.id.rawValue + QStringLiteral(" error=")
            + saved.error().localizedDescription(),
        LogCategory::Persistence);
    return false;
}

} // namespace vx
