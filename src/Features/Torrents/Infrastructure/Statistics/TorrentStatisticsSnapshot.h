#pragma once

#include <QHash>
#include <QString>

namespace vx {

// Lifetime totals and, per info-hash, the highest counters already counted into
// them. Every value is 0 or more.
struct TorrentStatisticsSnapshot {
    qint64 downloaded = 0;
    qint64 uploaded = 0;
    QHash<QString, qint64> downloadedByInfoHash;
    QHash<QString, qint64> uploadedByInfoHash;
    friend bool operator==(const TorrentStatisticsSnapshot&, const TorrentStatisticsSnapshot&) = default;
};

} // namespace vx
