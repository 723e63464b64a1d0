#pragma once

#include "Features/Torrents/Model/TorrentImportFileEntry.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace vx {

struct TorrentTaskViewState;

// The values a task keeps on screen while its live engine status is not to be
// trusted (a check running, a completed task paused across a restart). The
// refresh keeps one per task and hands the previous one to the reducer.
struct TorrentRestoreSnapshot {
    QString name;
    QDateTime addedDate;
    std::optional<QDateTime> completedDate;
    std::optional<QDateTime> seedingDate;
    float progress = 0; // 0...1; a NaN progress makes the snapshot equal to none
    qint64 totalDownloaded = 0;
    qint64 totalUploaded = 0;
    qint64 totalSize = 0;
    bool isPaused = false;
    bool isFinished = false;
    bool isSeeding = false;
    TorrentImportFileEntries files;

    friend bool operator==(const TorrentRestoreSnapshot&, const TorrentRestoreSnapshot&) = default;

    // Copies the twelve fields of the same names from a published view state.
    static TorrentRestoreSnapshot fromViewState(const TorrentTaskViewState& viewState);
};

} // namespace vx
