#pragma once

#include <QtGlobal>

#include <limits>
#include <optional>

namespace vx {

// The rule by which the refresh, resume and scheduled-start use cases decide
// that a task cannot go on for lack of disk space. Field-less; each of those
// use cases holds one.
struct TorrentDiskSpacePolicy {
    // True only when the free space of the save folder's volume is known, bytes
    // remain to download (size minus downloaded above 0) and the free space is
    // smaller than what remains.
    bool lacksDiskSpace(std::optional<qint64> availableSpaceBytes, qint64 totalSize, qint64 totalDownloaded) const;

    friend bool operator==(const TorrentDiskSpacePolicy&, const TorrentDiskSpacePolicy&) = default;
};

} // namespace vx
