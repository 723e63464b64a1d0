#pragma once

#include "Features/Torrents/Model/TorrentImportFileEntry.h"
#include "Features/Torrents/Model/TorrentPauseReason.h"
#include "Features/Torrents/Model/TorrentState.h"
#include "Features/Torrents/Model/TorrentTaskSource.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace vx {

// The issue a task row shows beside its state.
enum class TorrentTaskStatusIndicator { InsufficientDiskSpace, DownloadLocationUnavailable, FileCheckFailed };

// One task as every view shows it. Produced only by TorrentStateReducer, never
// stored; equality over every field tells the store which rows changed.
struct TorrentTaskViewState {
    QString id; // the task's info-hash, as TorrentTaskID::rawValue
    QString name;
    TorrentTaskSource source;
    QString savePath;
    QDateTime addedDate;
    std::optional<QDateTime> completedDate;
    std::optional<QDateTime> seedingDate;
    std::optional<QByteArray> downloadTargetBookmarkData;
    std::optional<QDateTime> verificationStartedAt;
    bool verificationShouldPauseAfterCompletion = false;
    float progress = 0;
    qint64 downloadRate = 0;
    qint64 uploadRate = 0;
    qint64 totalSize = 0;
    qint64 totalDownloaded = 0;
    qint64 totalUploaded = 0;
    qint64 numPeers = 0;
    qint64 numSeeds = 0;
    bool isPaused = false;
    bool isFinished = false;
    bool isSeeding = false;
    std::optional<TorrentPauseReason> pauseReason;
    std::optional<QDateTime> scheduledStartDate;
    std::optional<double> stopSeedingRatioOverride;
    bool downloadedFileMissing = false;
    bool downloadLocationUnavailable = false;
    bool fileCheckFailed = false;
    TorrentState state = TorrentState::Downloading;
    TorrentImportFileEntries files;

    friend bool operator==(const TorrentTaskViewState&, const TorrentTaskViewState&) = default;

    bool isScheduled() const { return scheduledStartDate.has_value(); }
    // Not scheduled, and downloading or seeding.
    bool isRunning() const;
    // Only while downloading to a reachable folder at 1 KiB/s or more with
    // bytes left: the time left at the current rate, at least one second.
    std::optional<QString> remainingTimeText() const;
    // Uploaded over downloaded rounded up to hundredths ("%.2f"); only when
    // something was uploaded and at least one byte downloaded.
    std::optional<QString> shareRatioText() const;
    // First match: unreachable folder, failed file check, scheduled task paused for disk space.
    std::optional<TorrentTaskStatusIndicator> statusIndicator() const;

    // Sum over the tasks of the larger of size and downloaded bytes (positive
    // values only, saturating): the size a removal with files deletes.
    static qint64 totalBytes(const QList<TorrentTaskViewState>& tasks);
};

using TorrentTaskViewStates = QList<TorrentTaskViewState>;

} // namespace vx
