/*
 * Copies the part of a published view state that a restore snapshot keeps, leaving out live
 * figures such as rates and peers, so a later reduction can show these values again.
 */
#include "Features/Torrents/Model/TorrentRestoreSnapshot.h"

#include "Features/Torrents/Model/TorrentTaskViewState.h"

namespace vx {

TorrentRestoreSnapshot TorrentRestoreSnapshot::fromViewState(const TorrentTaskViewState& v)
{
    return TorrentRestoreSnapshot {
        .name = v.name,
        .addedDate = v.addedDate,
        .completedDate = v.completedDate,
        .seedingDate = v.seedingDate,
        .progress = v.progress,
        .totalDownloaded = v.totalDownloaded,
        .totalUploaded = v.totalUploaded,
        .totalSize = v.totalSize,
        .isPaused = v.isPaused,
        .isFinished = v.isFinished,
        .isSeeding = v.isSeeding,
        .files = v.files,
    };
}

} // namespace vx
