/*
 * Compares the bytes a task still needs with the free space; unknown free space never counts as a
 * lack.
 */
#include "Features/Torrents/Model/TorrentDiskSpacePolicy.h"

namespace vx {

bool TorrentDiskSpacePolicy::lacksDiskSpace(
    std::optional<qint64> availableSpaceBytes, qint64 totalSize, qint64 totalDownloaded) const
{
    if (!availableSpaceBytes)
        return false;
    qint64 remaining = 0;
    // With a positive size, overflow means a hugely negative downloaded count, so the remainder
    // saturates at the maximum.
    if (qSubOverflow(totalSize, totalDownloaded, &remaining))
        remaining = totalSize > 0 ? std::numeric_limits<qint64>::max() : 0;
    return remaining > 0 && *availableSpaceBytes < remaining;
}

} // namespace vx
