#pragma once

#include "Features/Torrents/Model/TorrentTaskViewState.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

namespace vx {

// A small summary of the task list that crash reporting attaches to memory
// events and to the client's scope: how many tasks are in which state, peers,
// summed rates and byte totals, and the longest running seeding. Built by the
// task store at each publication of the task list; an immutable value.
struct TorrentRuntimeContext {
    QDateTime sampledAt;
    bool isSessionRunning = false;
    QString libtorrentVersion;
    qint64 totalCount = 0;
    qint64 activeCount = 0; // downloading, checking or seeding
    qint64 downloadingCount = 0;
    qint64 seedingCount = 0; // state seeding, or the isSeeding flag
    qint64 pausedCount = 0;
    qint64 completedCount = 0;
    qint64 unknownCount = 0;
    qint64 totalPeers = 0;
    qint64 totalDownloadRate = 0; // bytes per second
    qint64 totalUploadRate = 0;
    qint64 totalDownloadedBytes = 0;
    qint64 totalUploadedBytes = 0;
    qint64 totalSizeBytes = 0;
    qint64 longestSeedingDurationSeconds = 0;

    friend bool operator==(const TorrentRuntimeContext&, const TorrentRuntimeContext&) = default;

    // Negative values of a task add nothing; sums saturate instead of overflowing.
    static TorrentRuntimeContext make(const QDateTime& sampledAt, bool isSessionRunning,
        const QString& libtorrentVersion, const TorrentTaskViewStates& tasks);

    // No session: made once, at the moment it is first needed, and reused.
    static const TorrentRuntimeContext& empty();

    // The 17 entries of the crash-reporting context "torrent_runtime".
    QVariantMap dictionary() const;
};

} // namespace vx
