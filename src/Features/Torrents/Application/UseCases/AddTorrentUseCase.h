#pragma once

#include "Features/Torrents/Application/UseCases/TorrentAddFailure.h"
#include "Features/Torrents/Model/TorrentFinderLabel.h"
#include "Features/Torrents/Model/TorrentImportFileEntry.h"
#include "Features/Torrents/Model/TorrentImportStartMode.h"
#include "Features/Torrents/Model/TorrentTaskSource.h"
#include "Features/Torrents/Model/TorrentTaskViewState.h"
#include "Shared/Concurrency/Core/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace vx {

class TorrentAnalyticsTracking;
class TorrentEngineClient;
class TorrentFileManaging;
class TorrentPreferencesRepository;
class TorrentTaskLogStore;
class TorrentTaskRepository;

// How a new task came to be, for analytics and crash reports only.
using TorrentTaskCreationSource = TorrentTaskSource::Kind;

// Turns a confirmed `.torrent` file or magnet link into a task: the engine
// add (paused, with the file selection and the renames that keep existing
// files safe), the stored record and control state, the task log and the
// analytics of a new task, then the start mode. When the task cannot be
// stored, or a task with the same info-hash already is, the torrent is removed
// from the engine again.
//
// Main thread only; holds no state between calls. The caller serialises adds
// with every other change to tasks.
class AddTorrentUseCase {
public:
    using DateProvider = std::function<QDateTime()>;
    // Reports a stored record found for a torrent the engine just accepted.
    using ConflictReporter = std::function<void(TorrentTaskCreationSource)>;

    // `reportConflict` defaults to the shared crash-reporting manager.
    AddTorrentUseCase(TorrentEngineClient& engine, TorrentTaskRepository& repository,
        TorrentPreferencesRepository& preferences, TorrentFileManaging& fileManager,
        TorrentAnalyticsTracking& analytics, TorrentTaskLogStore& taskLogStore, DateProvider dateProvider,
        ConflictReporter reportConflict = {});

    QCoro::Task<TorrentAddResult> addTorrent(QString torrentFilePath, QString savePath,
        TorrentTaskCreationSource creationSource, TorrentFinderLabels finderLabels,
        std::optional<TorrentImportFileEntries> fileEntries, TorrentImportStartMode startMode,
        std::optional<QDateTime> scheduledStartDate, QList<TorrentTaskViewState> currentTasks,
        CancellationToken cancellation = {});

    QCoro::Task<TorrentAddResult> addMagnet(QString magnetLink, QString savePath, TorrentFinderLabels finderLabels,
        std::optional<TorrentImportFileEntries> fileEntries, QString displayName, TorrentImportStartMode startMode,
        std::optional<QDateTime> scheduledStartDate, QList<TorrentTaskViewState> currentTasks,
        CancellationToken cancellation = {});

    // The second half of both adds, for a torrent the engine has accepted.
    // `filePriorities` and `fileRenames` are what the engine add was given; they
    // are stored so that a restore without resume data can give them again.
    QCoro::Task<TorrentAddResult> persistNewTask(TorrentTaskID id, qint64 addedTrackerCount, TorrentTaskSource source,
        QString displayName, QString savePath, TorrentFinderLabels finderLabels, TorrentImportStartMode startMode,
        std::optional<QDateTime> scheduledStartDate, qint64 selectedSizeBytes, QList<TorrentTaskViewState> currentTasks,
        TorrentTaskCreationSource creationSource, std::optional<QList<qint64>> filePriorities = std::nullopt,
        std::optional<QStringList> fileRenames = std::nullopt);

    // Stores the renames the engine decided for a magnet link confirmed before
    // its file list was known (or restored without the names), so a restore
    // from the link gives them again instead of deciding over the task's own
    // files. One name per file of the task's list, "" for a file that keeps
    // its path. A task no longer stored is left alone; a failed write is logged.
    void recordDecidedFileNames(const TorrentTaskID& id, const QStringList& renames);

    // invalidScheduledStartDate for a scheduled start without a date strictly
    // later than now; other start modes pass whatever date they carry.
    std::optional<TorrentAddFailure> validateScheduledStart(
        TorrentImportStartMode startMode, const std::optional<QDateTime>& scheduledStartDate) const;

    // The sum of the selected entries' positive sizes; 0 without entries.
    static qint64 selectedSize(const std::optional<TorrentImportFileEntries>& entries);

private:
    TorrentEngineClient& engine_;
    TorrentTaskRepository& repository_;
    TorrentPreferencesRepository& preferences_; // held for the container's wiring; an add reads no preference
    TorrentFileManaging& fileManager_;
    TorrentAnalyticsTracking& analytics_;
    TorrentTaskLogStore& taskLogStore_;
    DateProvider dateProvider_;
    ConflictReporter reportConflict_;
};

} // namespace vx
