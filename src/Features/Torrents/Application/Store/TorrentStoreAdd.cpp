#include "Features/Torrents/Application/Store/TorrentStore.h"

// Adds and previews. Placeholders until these operations land.

namespace vx {

QCoro::Task<TorrentAddResult> TorrentStore::addTorrent(QString, QString, TorrentTaskCreationSource,
    TorrentFinderLabels, std::optional<TorrentImportFileEntries>, TorrentImportStartMode, std::optional<QDateTime>,
    CancellationToken)
{
    co_return TorrentAddFailure::sessionUnavailable();
}

QCoro::Task<TorrentAddResult> TorrentStore::addMagnet(QString, QString, TorrentFinderLabels,
    std::optional<TorrentImportFileEntries>, QString, TorrentImportStartMode, std::optional<QDateTime>,
    CancellationToken)
{
    co_return TorrentAddFailure::sessionUnavailable();
}

QCoro::Task<std::optional<TorrentPreviewDetails>> TorrentStore::previewMagnetLink(QString, double)
{
    co_return std::nullopt;
}

QCoro::Task<TorrentSwarmDetails> TorrentStore::previewTorrentSwarm(QString, double)
{
    co_return TorrentSwarmDetails {};
}

std::optional<TorrentTaskViewState> TorrentStore::existingTask(const TorrentImportDraft&) const
{
    return std::nullopt;
}

} // namespace vx
