#include "Features/Torrents/Model/TorrentPreviewValues.h"

namespace vx {

TorrentFilePreview TorrentFilePreview::fromTorrentPreview(const TorrentBridgePreview& preview)
{
    TorrentFilePreview result;
    result.infoHash = preview.infoHash;
    result.infoHashes = preview.infoHashes;
    result.name = preview.name;
    result.fileCount = preview.fileCount;
    result.totalSize = preview.totalSize;
    result.files.reserve(preview.files.size());
    for (const TorrentBridgeFile& file : preview.files) {
        result.files.append(TorrentImportFileEntry {
            .path = file.path,
            .name = TorrentImportFileEntry::nameForPath(file.path),
            .size = file.size,
            .downloadedBytes = 0,
            .isSelected = file.isSelected,
        });
    }
    return result;
}

} // namespace vx
