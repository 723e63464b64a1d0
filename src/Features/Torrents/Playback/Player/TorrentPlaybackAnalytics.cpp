#include "Features/Torrents/Playback/Player/TorrentPlaybackAnalytics.h"

#include <algorithm>
#include <cmath>

namespace vx {

int analyticsBufferPercent(const std::optional<TorrentPlaybackFile>& currentFile)
{
    if (!currentFile || currentFile->size <= 0)
        return 0;
    const double share = double(currentFile->downloadedBytes) / double(currentFile->size);
    if (!(share > 0))
        return 0;
    return int(std::trunc(std::min(1.0, share) * 100));
}

QString analyticsFileType(const QString& relativePath)
{
    const QString extension = playbackPathExtension(relativePath);
    return extension.isEmpty() ? QStringLiteral("unknown") : extension;
}

} // namespace vx
