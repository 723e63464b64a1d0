#pragma once

#include <QString>

namespace vx {

// The display texts of the statistics window: lifetime bytes as "%.1f KB/MB/GB"
// and the share ratio with two decimals.
struct TorrentStatisticsSummary {
    QString totalDownloadedText;
    QString totalUploadedText;
    QString ratioText;
    friend bool operator==(const TorrentStatisticsSummary&, const TorrentStatisticsSummary&) = default;
};

} // namespace vx
