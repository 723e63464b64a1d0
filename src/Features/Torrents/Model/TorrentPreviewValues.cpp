/*
 * Turns the engine's preview of a torrent into the value the import logic uses, copying the
 * identity fields and filtering the files in one pass.
 */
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
        // Pads are the engine's own filler: a user never sees, counts or selects one.
        if (file.isPadFile) {
            // The totals start from the engine's figures and shrink per pad: 3 files of 100 bytes
            // in all, one a 10-byte pad, end as 2 files and 90 bytes.
            --result.fileCount;
            result.totalSize -= file.size;
            continue;
        }
        result.files.append(TorrentImportFileEntry {
            .path = file.path,
            .name = TorrentImportFileEntry::nameForPath(file.path),
            .size = file.size,
            .downloadedBytes = 0,
            .isSelected = file.isSelected,
            .fileIndex = file.fileIndex,
            .isPadFile = false,
        });
    }
    return result;
}

} // namespace vx
