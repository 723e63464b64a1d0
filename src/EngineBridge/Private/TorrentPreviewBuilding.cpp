/*
 * Copies a torrent's metadata into a plain preview: name, identifiers, sizes and file list, plus
 * swarm counts when a status is given. It only reads its arguments, and metadata that is null or
 * not valid gives no preview.
 */
#include "EngineBridge/Private/WrapperState.h"

#include <libtorrent/torrent_info.hpp>
#include <libtorrent/torrent_status.hpp>

#include <algorithm>

// Kept apart from the previews that run sessions, so code that only reads
// metadata (the fuzz targets) builds without a session.

namespace vx::bridge_detail {

std::optional<TorrentPreview> buildTorrentPreview(
    const std::shared_ptr<const lt::torrent_info>& metadata, const lt::torrent_status* status)
{
    if (!metadata || !metadata->is_valid())
        return std::nullopt;
    TorrentPreview preview;
    preview.name = metadata->name();
    preview.infoHash = nativeIdentifier(metadata->info_hashes());
    preview.infoHashes = fortyDigitInfoHashes(metadata->info_hashes());
    const lt::file_storage& files = metadata->files();
    preview.fileCount = files.num_files();
    preview.totalSize = files.total_size();
    if (status) {
        // list_peers includes the seeds, so they are taken off: 50 peers with 12 seeds give 38.
        // The result never goes below zero.
        preview.numPeers = std::max(status->list_peers - status->list_seeds, 0);
        preview.numSeeds = std::max(status->list_seeds, 0);
    }
    preview.files.reserve(static_cast<std::size_t>(files.num_files()));
    for (const lt::file_index_t index : files.file_range()) {
        TorrentPreviewFile file;
        file.path = files.file_path(index);
        file.size = files.file_size(index);
        // Pad files are listed and flagged rather than skipped, so a file's position in the list
        // equals its libtorrent index.
        file.fileIndex = static_cast<int>(index);
        file.isPadFile = files.pad_file_at(index);
        preview.files.push_back(std::move(file));
    }
    return preview;
}

} // namespace vx::bridge_detail
