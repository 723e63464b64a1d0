#pragma once

#include "Features/Torrents/Model/TorrentControlState.h"
#include "Features/Torrents/Model/TorrentEditDownloadDraft.h"
#include "Features/Torrents/Model/TorrentTaskRecord.h"
#include "Features/Torrents/Model/TorrentTaskViewState.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace vx {

class TorrentAnalyticsTracking;
class TorrentEngineClient;
class TorrentFileManaging;
class TorrentTaskLogStore;
class TorrentTaskRepository;

// Applies the edit-download window's changes to a task: a new download folder
// (the engine moves the files), a new file selection, a new start mode. A
// running task is paused while its files move or its selection changes and
// runs again afterwards — unless a pause was recorded for it meanwhile. A
// later failure never undoes an earlier step; only that pause is undone.
//
// Main thread only; keeps nothing between calls. Every look at the disk runs
// on the file manager's I/O queue.
class EditDownloadUseCase {
public:
    using CurrentTasksProvider = std::function<QList<TorrentTaskViewState>()>;
    using DateProvider = std::function<QDateTime()>;

    EditDownloadUseCase(TorrentEngineClient& engine, TorrentTaskRepository& repository,
        TorrentFileManaging& fileManager, TorrentTaskLogStore& taskLogStore, TorrentAnalyticsTracking& analytics,
        DateProvider dateProvider = {});

    QCoro::Task<TorrentEditDownloadApplyResult> run(
        TorrentEditDownloadDraft draft, CurrentTasksProvider currentTasksProvider);

    // Stores the new save path with a bookmark of the first target found there.
    QCoro::Task<bool> persistDownloadLocation(TorrentTaskID id, TorrentEditDownloadDraft draft, QString savePath);
    // Saves fresh resume data and byte totals; failures are logged, never fatal.
    QCoro::Task<> persistResumeData(TorrentTaskID id, TorrentEditDownloadDraft draft);
    QCoro::Task<bool> applyStartMode(TorrentEditDownloadDraft draft, CurrentTasksProvider currentTasksProvider);
    QCoro::Task<> restoreRunningStateAfterFailedEdit(TorrentTaskID id, bool shouldRestore);
    QCoro::Task<bool> isDownloadedTargetMissing(TorrentEditDownloadDraft draft, bool locationChanged);

private:
    // The stored record, or one made from the draft when none can be read.
    TorrentTaskRecord recordOrSubstitute(const TorrentEditDownloadDraft& draft) const;
    void reportMoveFailed(const QString& reason);
    void appendLog(const QString& message, const TorrentTaskID& id);
    // Keeps the new selection beside the record, so that a restore without
    // resume data downloads the same files.
    void storeFileSelection(const TorrentTaskID& id, const QList<qint64>& priorities);

    TorrentEngineClient& engine_;
    TorrentTaskRepository& repository_;
    TorrentFileManaging& fileManager_;
    TorrentTaskLogStore& taskLogStore_;
    TorrentAnalyticsTracking& analytics_;
    DateProvider dateProvider_;
};

} // namespace vx
