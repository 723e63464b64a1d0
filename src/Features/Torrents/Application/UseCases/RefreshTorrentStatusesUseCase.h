#pragma once

#include "Features/Torrents/Application/UseCases/TorrentStatusRefreshValues.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentAnalyticsTracking.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentEngineClient.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentFileManaging.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentPreferencesRepository.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentTaskRepository.h"
#include "Features/Torrents/Model/TorrentDiskSpacePolicy.h"
#include "Features/Torrents/Model/TorrentRestoreSnapshot.h"
#include "Features/Torrents/Model/TorrentSeedingPolicy.h"
#include "Shared/Concurrency/Core/Cancellation.h"
#include "Shared/Platform/Notifications/TorrentNotificationing.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <functional>
#include <list>
#include <optional>

namespace vx {

// One status refresh pass: turns the engine's statuses and the stored tasks
// into the task list the store publishes and, when it may reconcile, enforces
// the automatic rules (unavailable download locations, stuck checks, finished
// tasks held paused, the seeding policy, disk space) and writes the control
// decisions they took in one batch. After deriving the list it reports phase
// analytics, new completions (notice, analytics, Finder tags) and task counts;
// a maintenance pass also stores download-target bookmarks.
//
// Main thread only. Built once by the use-case container and kept for the
// whole run: the pass state (snapshots, completions, phase time stamps, the
// stored tasks of the last pass) lives across passes. The store never starts a
// pass while one runs, so nothing here is locked; the object must outlive
// every pass it started.
class RefreshTorrentStatusesUseCase final {
public:
    using Clock = std::function<QDateTime()>;
    using VolumeMountParents = std::function<QStringList()>;

    struct Dependencies {
        TorrentEngineClient& engine;
        TorrentTaskRepository& repository;
        TorrentPreferencesRepository& preferences;
        TorrentFileManaging& fileManager;
        TorrentNotificationing& notifications;
        TorrentAnalyticsTracking& analytics;
        TorrentSeedingPolicy seedingPolicy = {};
        TorrentDiskSpacePolicy diskSpacePolicy = {};
        Clock clock = {}; // "now"; the system clock when empty
        // Where removable volumes are mounted (see volumeRootPath); the same
        // provider the file manager's file system uses. Default: the user's.
        VolumeMountParents volumeMountParents = {};
    };

    explicit RefreshTorrentStatusesUseCase(Dependencies dependencies);
    ~RefreshTorrentStatusesUseCase();
    RefreshTorrentStatusesUseCase(const RefreshTorrentStatusesUseCase&) = delete;
    RefreshTorrentStatusesUseCase& operator=(const RefreshTorrentStatusesUseCase&) = delete;

    // One pass. `currentTasks` is the list the store publishes now. Never fails:
    // when the stored tasks cannot be read, or the pass is cancelled while the
    // engine answers, the result is `currentTasks` unchanged with everything
    // else empty.
    //
    // A live pass whose every input is the previous live pass's (the engine's
    // statuses, the stored tasks, `currentTasks` itself, the free space and the
    // preference and volume folders the rules read) repeats it: when that pass took no action,
    // sent no event and wrote no line, and no rule of it waits on the clock or
    // the disk, its result is handed back at once (`repeatsPreviousPass`), with
    // the seeding activity it reports on every pass reported again.
    //
    // A live pass that knows what changed since the previous pass (the engine
    // names the torrents whose status changed; `currentTasksChanges` the rows
    // the store changed since that pass, when it published its result) looks
    // only at those tasks and at the ones whose rules read the clock or the
    // disk or acted in the previous pass: every other task would come out of
    // its rules as it did then. Its result says which rows it derived again
    // (`changesSince`, `changedRows`). What it reports and logs is what the
    // whole pass would.
    QCoro::Task<TorrentStatusRefreshResult> run(TorrentTaskViewStates currentTasks, TorrentStatusRefreshScope scope,
        bool allowsStateReconciliation, CancellationToken cancellation = {},
        std::optional<TorrentTaskListChanges> currentTasksChanges = std::nullopt);

    // The store starts (a date) or ends (none) a file verification: the cached
    // record follows at once, so live passes see it before the next reload.
    void updateCachedVerificationSession(
        const TorrentTaskID& id, const std::optional<QDateTime>& startedAt, bool shouldPauseAfterCompletion);

    // The stored tasks as the last pass left them; none before the first pass.
    const std::optional<QList<TorrentTaskStoredTask>>& cachedPersistedTasks() const { return cachedPersistedTasks_; }
    // Free-space reads started by the disk-space pass that have not ended yet.
    qsizetype runningCacheWarmingReads();

private:
    using PersistedTasks = QList<TorrentTaskStoredTask>;
    using StatusesByID = QHash<TorrentTaskID, TorrentEngineStatus>;
    // Indexes into lists the pass holds unchanged while it uses them (the
    // published list, the stored tasks after reconciliation): a thousand tasks
    // are not copied into maps on every tick.
    using ViewStatesByID = QHash<TorrentTaskID, const TorrentTaskViewState*>;
    using StoredByID = QHash<TorrentTaskID, const TorrentTaskStoredTask*>;
    using PauseReasonsByID = QHash<TorrentTaskID, TorrentPauseReason>;
    // What one derived view state was made from, found once per pass.
    struct TaskJoin {
        const TorrentTaskStoredTask* stored = nullptr;
        const TorrentEngineStatus* status = nullptr; // none when the engine lacks the torrent
        const TorrentTaskViewState* previous = nullptr; // none when the store did not show it
    };
    using TaskJoins = QList<TaskJoin>; // parallel to the derived view states
    using TaskIDs = QSet<TorrentTaskID>;

    struct PayloadSample {
        QString guid;
        qint64 lifetimeBytes = 0;
        qint64 sessionBytes = 0;
    };
    struct PendingControlUpdate {
        TorrentTaskControlState control;
        QString action;
    };

    QDateTime now() const;
    // Counts what makes a pass more than a function of its inputs: an action,
    // an event, a log line, a change of the pass state kept across passes.
    void noteEffect() { ++passEffects_; }
    // An effect of one task's rules: the next pass looks at the task again.
    void noteEffect(const TorrentTaskID& id)
    {
        ++passEffects_;
        passEffectIDs_.insert(id);
    }
    // A repeat of the previous live pass, when one may be answered.
    std::optional<TorrentStatusRefreshResult> repeatedPass(const TorrentTaskViewStates& currentTasks,
        const std::optional<quint64>& engineRevision, bool allowsStateReconciliation);
    void queueControlUpdate(const TorrentTaskControlState& control, const QString& action);

    // --- the steps every pass takes over the tasks it looks at ------------------------------
    struct PassTasks {
        // In: the tasks looked at (stored order), their statuses and any other
        // looked at (the engine's order), the list the store shows.
        PersistedTasks persisted;
        QList<TorrentEngineStatus> rawStatuses;
        ViewStatesByID previousTasks;
        bool storeShowedTasks = false;
        QDateTime passTime;
        // Out: indexes into the above, the derived view states and their joins.
        StatusesByID statuses;
        StatusesByID workingStatuses;
        StoredByID stored;
        TaskIDs unavailableIDs;
        TorrentTaskViewStates tasks;
        TaskJoins joins;
    };
    // Steps 1 to 13; `persistTasks` files the reconciled stored tasks (step 8);
    // `seedingGuids`, when given, turns the seeding tasks among those looked
    // at into the guids of every seeding task.
    QCoro::Task<> runPassSteps(PassTasks& pass, bool allowsStateReconciliation, CancellationToken cancellation,
        std::function<void(const PersistedTasks&)> persistTasks,
        std::function<QStringList(const TaskIDs&)> seedingGuids = {});

    // --- the incremental live pass ---------------------------------------------------------
    // What the last pass left for a live pass that looks only at what changed.
    struct IncrementalBase {
        quint64 engineRevision = 0;
        bool allowsStateReconciliation = false;
        PersistedTasks persisted; // shares the stored tasks the pass left
        QHash<TorrentTaskID, qsizetype> storedIndexByID; // into `persisted`, listed tasks only
        QHash<TorrentTaskID, qsizetype> rowByID; // into result.tasks
        TorrentStatusRefreshResult result;
        TaskIDs dueIDs; // looked at by the next pass whatever changed
        TaskIDs unavailableIDs;
        TaskIDs storageErrorIDs;
        TaskIDs diskSpaceLowIDs;
        TaskIDs seedingIDs;
        QStringList seedingGuids;
        TorrentStatsSnapshot counts;
        QHash<QString, std::optional<qint64>> freeSpaceByPath;
        std::optional<QStringList> mountParents;
        std::optional<bool> seedAfterDownload;
    };
    bool globalInputsUnchanged(const IncrementalBase& base);
    void keepIncrementalBase(const TorrentEngineStatusSnapshot& snapshot, bool allowsStateReconciliation,
        const PassTasks& pass, const TorrentStatusRefreshResult& result);
    QCoro::Task<std::optional<TorrentStatusRefreshResult>> incrementalPass(const TorrentTaskViewStates& currentTasks,
        const TorrentEngineStatusSnapshot& snapshot, const TorrentTaskListChanges& changes,
        bool allowsStateReconciliation, QDateTime passTime, CancellationToken cancellation);
    static TorrentStatsSnapshot countsOf(const TorrentTaskViewStates& tasks);
    void reportStats(const TorrentStatsSnapshot& counts);

    // --- the pass and its location search -------------------------------------------------
    QCoro::Task<TaskIDs> findUnavailableDownloadLocations(
        const PersistedTasks& tasks, const StatusesByID& statuses, CancellationToken cancellation);

    // --- reconciliation passes 1 to 4 ------------------------------------------------------
    QCoro::Task<> pauseDownloadsWithUnavailableLocations(
        PersistedTasks& tasks, const StatusesByID& statuses, const TaskIDs& unavailableIDs);
    QCoro::Task<> resumePausedCheckingTorrentsIfNeeded(
        const QList<TorrentEngineStatus>& statuses, const PauseReasonsByID& pauseReasons, const TaskIDs& excluded);
    QCoro::Task<> reconcilePausedFinishedTasks(StatusesByID& statuses, const PersistedTasks& tasks);
    QCoro::Task<> reconcileSeedingPolicy(
        PersistedTasks& tasks, StatusesByID& statuses, const ViewStatesByID& previousTasks);
    static TorrentEngineStatus finishedAndPausedStatus(
        const TorrentEngineStatus& status, const TorrentTaskRecord& record);

    // --- disk space and the batched write ----------------------------------------------------
    QCoro::Task<QStringList> reconcileDiskSpacePolicy(
        PersistedTasks& tasks, const StatusesByID& statuses, const TaskIDs& excluded);
    void warmAvailableSpaceCache(const QString& savePath);
    void flushPendingControlUpdates();

    // --- reporting -------------------------------------------------------------------------
    void reportPayloadActivity(
        const QList<TorrentEngineStatus>& statuses, const StoredByID& stored, const QDateTime& now);
    // The seeding tasks among `tasks`, their guids in list order.
    TaskIDs seedingTasks(const TorrentTaskViewStates& tasks, const TaskJoins& joins, const TaskIDs& unavailableIDs,
        QStringList* guids) const;
    void reportSeedingDailyActivity(QStringList seedingGuids, const QDateTime& now);
    void reportPhaseTransitions(const TorrentTaskViewStates& tasks, const TaskJoins& joins, const QDateTime& now);
    QCoro::Task<> reportNewCompletions(
        const TorrentTaskViewStates& tasks, const TaskJoins& joins, bool storeShowedTasks, const StoredByID& stored);
    void reportDownloadCompletion(const TorrentTaskViewState& task, const TorrentTaskID& id, const QString& guid);

    // --- maintenance ---------------------------------------------------------------------------
    QCoro::Task<QList<QUrl>> locateDownloadTargets(
        TorrentTaskID id, TorrentFileTargetSnapshot target, QString displayName, qsizetype* engineFilePathCount);
    // Bookmarks made by one maintenance pass are stored this many to a transaction.
    static constexpr qsizetype bookmarksPerTransaction = 64;
    QCoro::Task<> persistDownloadTargetBookmarksIfNeeded(
        const TorrentTaskViewStates& tasks, const TaskJoins& joins, CancellationToken cancellation);
    QCoro::Task<> applyFinderLabelsIfNeeded(
        const TorrentTaskViewState& task, TorrentTaskID id, const TorrentTaskStoredTask* stored);

    TorrentEngineClient& engine_;
    TorrentTaskRepository& repository_;
    TorrentPreferencesRepository& preferences_;
    TorrentFileManaging& fileManager_;
    TorrentNotificationing& notifications_;
    TorrentAnalyticsTracking& analytics_;
    const TorrentSeedingPolicy seedingPolicy_;
    const TorrentDiskSpacePolicy diskSpacePolicy_;
    const Clock clock_;
    const VolumeMountParents volumeMountParents_;

    // The pass state, kept across passes.
    QHash<TorrentTaskID, TorrentRestoreSnapshot> snapshotsByID_;
    TaskIDs completedIDs_;
    QHash<TorrentTaskID, QString> pendingDownloadCompletions_; // id -> guid
    QHash<TorrentTaskID, PayloadSample> payloadSamples_;
    QHash<TorrentTaskID, TorrentPhaseAnalyticsState> phaseAnalyticsByID_;
    TaskIDs recentlyLoggedSeedingCompletionIDs_;
    std::optional<TorrentStatsSnapshot> lastReportedStatsSnapshot_;
    std::optional<PersistedTasks> cachedPersistedTasks_;
    // Queued in decision order; a later decision for a task replaces its entry in place.
    QList<PendingControlUpdate> pendingControlUpdates_;
    QHash<TorrentTaskID, qsizetype> pendingControlUpdateIndex_;
    // Kept until they end: a dropped QCoro task would be destroyed mid-flight.
    std::list<QCoro::Task<>> cacheWarmingReads_;

    // What the last live pass read and answered, kept when a repeat of it may
    // be answered from it (see run()).
    struct RepeatablePass {
        quint64 engineRevision = 0;
        bool allowsStateReconciliation = false;
        TorrentTaskViewStates input; // shares the list it was given
        PersistedTasks persisted; // shares the stored tasks it left
        QHash<QString, std::optional<qint64>> freeSpaceByPath;
        std::optional<QStringList> mountParents;
        std::optional<bool> seedAfterDownload;
        QStringList seedingGuids; // of the seeding activity it reported
        TorrentStatusRefreshResult result;
    };
    std::optional<RepeatablePass> repeatablePass_;
    quint64 passEffects_ = 0;
    // Read by the current pass's rules, for its RepeatablePass.
    bool passReadsClockOrDisk_ = false;
    QHash<QString, std::optional<qint64>> passFreeSpaceByPath_;
    std::optional<QStringList> passMountParents_;
    std::optional<bool> passSeedAfterDownload_;
    QStringList passSeedingGuids_;
    TaskIDs passSeedingIDs_;
    TaskIDs passEffectIDs_; // tasks whose rules acted or changed their state
    TaskIDs passDiskCheckedIDs_; // tasks whose location was tested on disk
    // Set while an incremental pass runs: state of tasks it does not look at
    // is not pruned.
    bool passIsIncremental_ = false;
    std::optional<IncrementalBase> incrementalBase_;
    quint64 lastResultRevision_ = 0;
};

} // namespace vx
