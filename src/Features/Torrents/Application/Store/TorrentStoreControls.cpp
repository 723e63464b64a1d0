#include "Features/Torrents/Application/Store/TorrentStore.h"

// Removal, termination, reveal and retry. Placeholders until these operations land.

namespace vx {

QCoro::Task<TorrentRemoveResult> TorrentStore::removeTorrent(TorrentTaskID, bool)
{
    co_return TorrentRemoveResult::failed(TorrentRemoveFailure::cancelled());
}

QCoro::Task<std::optional<TorrentDeleteFilesSummary>> TorrentStore::deleteFilesSummary(TorrentTaskID)
{
    co_return std::nullopt;
}

QCoro::Task<> TorrentStore::prepareForApplicationTermination() { co_return; }

bool TorrentStore::revealInFinder(const TorrentTaskID&) { return false; }

bool TorrentStore::retryConnection(const TorrentTaskID&) { return false; }

bool TorrentStore::canRetryConnection(const TorrentTaskID&) const { return false; }

qint64 TorrentStore::totalDownloadRate() const { return 0; }

qint64 TorrentStore::totalUploadRate() const { return 0; }

TorrentStatisticsSummary TorrentStore::refreshStatisticsSummary() { return statisticsSummary_; }

} // namespace vx
