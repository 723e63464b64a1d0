#pragma once

#include <QString>

namespace vx {

// The texts of the confirmation shown before a task is removed with its files;
// the wording is the removal confirmation's.
struct TorrentDeleteFilesSummary {
    QString displayName;
    QString itemCountText;
    QString totalSizeText;
    friend bool operator==(const TorrentDeleteFilesSummary&, const TorrentDeleteFilesSummary&) = default;
};

} // namespace vx
