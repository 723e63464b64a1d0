/*
 * Turns a playback file's byte counts and path into analytics values, with a fixed fallback where
 * the input gives nothing.
 */
#include "Features/Torrents/Playback/Player/TorrentPlaybackAnalytics.h"

namespace vx {

int analyticsBufferPercent(const std::optional<TorrentPlaybackFile>& currentFile)
{
    if (!currentFile || currentFile->size <= 0)
        return 0;
    if (currentFile->downloadedBytes <= 0)
        return 0;
    if (currentFile->downloadedBytes >= currentFile->size)
        return 100;
    // In whole numbers: the share in doubles times 100 gives 28 for 29 of 100 bytes.
    const __int128 percent = __int128(currentFile->downloadedBytes) * 100 / currentFile->size;
    // Empty and full files have returned above, so this is 0 to 99: 999 of 1000 bytes gives 99.
    return int(percent);
}

QString analyticsFileType(const QString& relativePath)
{
    const QString extension = playbackPathExtension(relativePath);
    return extension.isEmpty() ? QStringLiteral("unknown") : extension;
}

} // namespace vx
