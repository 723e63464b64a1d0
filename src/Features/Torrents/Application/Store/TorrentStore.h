#pragma once

#include "Features/Torrents/Application/Import/TorrentRemoteAddResult.h"
#include "Features/Torrents/Application/Store/TorrentAlertPresenting.h"
#include "Features/Torrents/Application/Store/TorrentStatusRefreshRequest.h"
#include "Features/Torrents/Application/UseCases/AddTorrentUseCase.h"
#include "Features/Torrents/Application/UseCases/SaveTorrentResumeDataUseCase.h"
#include "Features/Torrents/Application/UseCases/TorrentAction.h"
#include "Features/Torrents/Application/UseCases/TorrentRemoveResult.h"
#include "Features/Torrents/Application/UseCases/TorrentUseCaseContainer.h"
#include "Features/Torrents/Infrastructure/Statistics/TorrentStatisticsSummary.h"
#include "Features/Torrents/Model/TorrentDeleteFilesSummary.h"
#include "Features/Torrents/Model/TorrentEditDownloadDraft.h"
#include "Features/Torrents/Model/TorrentEngineStatus.h"
#include "Features/Torrents/Model/TorrentFileVerificationResult.h"
#include "Features/Torrents/Model/TorrentImportDraft.h"
#include "Features/Torrents/Model/TorrentPreviewValues.h"
#include "Features/Torrents/Model/TorrentRateLimits.h"
#include "Features/Torrents/Model/TorrentTaskInfo.h"
#include "Features/Torrents/Model/TorrentTaskPresentationOverlay.h"
#include "Features/Torrents/Model/TorrentTaskRecord.h"
#include "Features/Torrents/Model/TorrentTaskViewState.h"
#include "Shared/Concurrency/SharedTask.h"
#include "Shared/Config/AppBrand.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <chrono>
#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace vx {

class MemoryMonitor;
class TorrentSecurityScanCoordinator;
class TorrentStore;

// Proof that the caller holds the store's task mutation. Move-only; the
// mutation ends when the hold is ended or destroyed, whichever comes first,
// so every path of a mutation - early returns and exceptions included -
// releases the store exactly once.
class TaskMutationHold {
public:
    TaskMutationHold() = default;
    TaskMutationHold(TaskMutationHold&& other) noexcept;
    TaskMutationHold& operator=(TaskMutationHold&& other) noexcept;
    TaskMutationHold(const TaskMutationHold&) = delete;
    TaskMutationHold& operator=(const TaskMutationHold&) = delete;
    ~TaskMutationHold() { end(); }

    bool isHeld() const { return store_ != nullptr; }
    void end();

private:
    friend class TorrentStore;
    explicit TaskMutationHold(TorrentStore* store);
    QPointer<TorrentStore> store_;
};

// The one object through which the windows reach the torrent engine and the
// stored tasks: it owns the engine session's lifetime, runs the one-second
// status refresh, serialises every change to the task list through a
// first-come first-served mutation gate, and publishes the task list.
//
// Main thread only. Each published property has its own change signal,
// emitted only when the value changed. Background jobs (start-up, refresh,
// checkpoint) are SharedTasks tagged with a run id, so that a job's end step
// clears its handle only while the handle is still its own; every job holds
// the store through a QPointer and stops touching it once it is gone. A job
// still running when the store is destroyed is cancelled and left to end in
// the use cases it is inside of, which stay until the last such job has ended.
class TorrentStore final : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;
    // Runs `callback` once after `delay` on the main thread, unless `context` is gone by then.
    using DelayScheduler
        = std::function<void(QObject* context, std::chrono::milliseconds delay, std::function<void()> callback)>;
    using Breadcrumb = std::function<void(const QString& message, const QVariantMap& data)>;

    struct Dependencies {
        // Receives every published list; none: no automatic scans.
        TorrentSecurityScanCoordinator* securityScanCoordinator = nullptr;
        // Receives the task-list summary at each publication; none: not reported.
        MemoryMonitor* memoryMonitor = nullptr;
        // "torrent.runtime" breadcrumbs; none: not recorded.
        Breadcrumb runtimeBreadcrumb;
        std::shared_ptr<TorrentAlertPresenting> alerts;
        Clock clock; // the system clock when empty
        DelayScheduler delayScheduler; // QTimer::singleShot when empty
        // False leaves the one-second ticks to the caller (handleRefreshTimerTick()).
        bool runsRefreshTimer = true;
        double minimumVerificationPresentationDuration = 0;
    };

    // The process's store over the live container and the shared services;
    // built on first use and kept for the whole run.
    static TorrentStore& shared();
    // The playback port the shared store is built with: the composition root
    // hands its playback coordinator in before the first shared(), as the
    // container's services are fixed once built. Without one there is no
    // player to stop. Setting it after the store exists is a programming error.
    static void setSharedPlayback(std::shared_ptr<TorrentPlaybackStopping> playback);

    TorrentStore(
        std::unique_ptr<TorrentUseCaseContainer> useCases, Dependencies dependencies, QObject* parent = nullptr);
    ~TorrentStore() override;

    // --- published state ------------------------------------------------------------
    const TorrentTaskViewStates& tasks() const { return tasks_; }
    bool hasInsufficientDiskSpace() const { return hasInsufficientDiskSpace_; }
    const TorrentRateLimits& globalRateLimits() const { return globalRateLimits_; }
    const QHash<TorrentTaskID, TorrentRateLimits>& torrentRateLimits() const { return torrentRateLimits_; }
    const TorrentStatisticsSummary& statisticsSummary() const { return statisticsSummary_; }
    bool isSessionRunning() const { return isSessionRunning_; }
    const QString& libtorrentVersion() const { return libtorrentVersion_; }
    bool isPreparingForApplicationTermination() const { return isPreparingForApplicationTermination_; }

    TorrentUseCaseContainer& useCases() const { return *useCases_; }
    // The views layer hands its presenter in once it exists; until then the
    // store's alerts are dropped.
    void setAlertPresenter(std::shared_ptr<TorrentAlertPresenting> alerts) { dependencies_.alerts = std::move(alerts); }

    // --- actions -----------------------------------------------------------------------
    // The one entry for menus, toolbars, the task list and the main window.
    void dispatch(const TorrentAction& action);
    // Runs one action while holding the store.
    QCoro::Task<> perform(TorrentAction action, CancellationToken cancellation = {});
    // Runs a pause, resume, stop-seeding, stop-seeding-ratio, start-all or
    // stop-all action while holding the store.
    QCoro::Task<> performTaskMutation(TorrentAction action, CancellationToken cancellation = {});

    // Completes once the caller holds the store and the background jobs running
    // at its turn have ended. Every operation that changes tasks or the
    // engine's torrents holds one for its whole body.
    QCoro::Task<TaskMutationHold> beginTaskMutation();
    bool isMutatingTasks() const { return isMutatingTasks_; }

    // --- session -------------------------------------------------------------------------
    // Starts the engine session and, in a start-up job, restores the stored
    // tasks and starts the refresh loop. A failed engine start is tried again
    // after 2, 4, 8 and 16 s, then every 30 s, until it runs or termination begins.
    void initializeSession();
    bool isStartingUp() const { return running(sessionStartupTask_); }
    // Completes when the running start-up job (if any) has ended.
    QCoro::Task<> waitForStartup();
    // The delay before the next engine-start retry for the given failure count (1-based).
    static std::chrono::seconds sessionStartRetryDelay(int failures);

    // --- refresh loop ---------------------------------------------------------------------
    void startRefreshTimer();
    bool isRefreshTimerActive() const { return refreshTimerActive_; }
    void handleRefreshTimerTick();
    void requestStatusRefresh(TorrentStatusRefreshRequest request, bool force);
    qint64 updateCounter() const { return updateCounter_; }
    // Refreshes published by changing only the rows their pass looked at.
    qint64 changedRowPublications() const { return changedRowPublications_; }
    bool isRefreshRunning() const { return running(refreshTask_); }
    const std::optional<TorrentStatusRefreshRequest>& pendingRefreshRequest() const { return pendingRefreshRequest_; }
    // Completes when no refresh and no checkpoint runs any more, replays included.
    QCoro::Task<> waitForIdle();

    void publishTasks(TorrentTaskViewStates newTasks);
    void applyTorrentRateLimits(const QHash<TorrentTaskID, TorrentRateLimits>& limits);

    // --- checkpoints ---------------------------------------------------------------------
    void scheduleResumeDataCheckpoint(TorrentTaskViewStates tasks, SaveTorrentResumeDataUseCase::Mode mode);
    bool isCheckpointRunning() const { return running(saveResumeDataTask_); }

    // --- shared task operations --------------------------------------------------------
    std::optional<TorrentTaskViewState> findTask(const TorrentTaskID& id) const;
    void replaceTask(const TorrentTaskID& id, const TorrentTaskViewState& task);
    static bool hasCompletedDownload(const TorrentTaskRecord& record, const TorrentTaskViewState& task);
    qint64 seedingDurationSeconds(const TorrentTaskViewState& task) const;
    static TorrentEngineStatus pausedEngineStatus(const TorrentTaskViewState& task);
    static TorrentTaskRecord fallbackRecord(const TorrentTaskViewState& task);
    void republishStatisticsSummary();

    // The `.torrent` files the stored tasks name, listed or not: a task whose
    // restore failed this run keeps its record, and that file may be all it can
    // be restored from later. None when the stored tasks cannot be read.
    std::optional<QSet<QString>> storedTorrentFilePaths() const;

    // --- task controls -------------------------------------------------------------------
    // The guid of the task's stored row; none when it cannot be read, is missing or empty.
    std::optional<QString> persistedGUID(const TorrentTaskID& id) const;
    // The row a task shows right after it was paused, without asking the engine.
    TorrentTaskViewState pausedViewState(
        const TorrentTaskViewState& task, const std::optional<TorrentTaskControlState>& controlState) const;
    // Whether a finished, not seeding task starts again under its new
    // stop-seeding ratio (none: no automatic stop).
    bool shouldRestartAfterStopSeedingRatioChange(std::optional<double> effectiveRatio, const TorrentTaskID& id) const;
    qint64 torrentRateLimitRevision() const { return torrentRateLimitRevision_; }

    // --- downloaded-file reconciliation -------------------------------------------------------
    // Looks whether each task's downloaded files still exist, marks the missing
    // ones, pauses a finished torrent whose files are gone, and returns the list
    // re-derived. Stops at the next task boundary once `cancellation` fires.
    QCoro::Task<TorrentTaskViewStates> reconcileDownloadedFileAvailability(
        TorrentTaskViewStates tasks, QSet<TorrentTaskID> forceCheckIDs, CancellationToken cancellation = {});
    bool isDownloadedFileMissing(const TorrentTaskID& id) const { return missingDownloadedFileIDs_.contains(id); }

    // --- scheduled starts ---------------------------------------------------------------------
    bool isScheduledStartRunning() const { return running(scheduledStartTask_); }

    // --- removal, termination, reveal, retry ----------------------------------------------
    // A caller cancelled before its turn at the store gets `cancelled` and changes nothing.
    QCoro::Task<TorrentRemoveResult> removeTorrent(
        TorrentTaskID id, bool deleteFiles, CancellationToken cancellation = {});
    QCoro::Task<std::optional<TorrentDeleteFilesSummary>> deleteFilesSummary(TorrentTaskID id);
    // Saves what must survive the quit without stopping the engine; refuses
    // later adds. Safe to await more than once.
    QCoro::Task<> prepareForApplicationTermination();
    // How long the preparation waits for a running mutation before it saves
    // without it: a mutation stuck on a hung mount must not keep the
    // application from quitting.
    static constexpr std::chrono::seconds terminationMutationWait { 10 };
    // What the saves after that wait are given: the final checkpoint (each
    // resume-data fetch is bounded by the engine client), the statistics and
    // the task-log flushes.
    static constexpr std::chrono::seconds terminationSaveAllowance { 20 };
    // The whole preparation's bound, for whoever cuts the quit short.
    static constexpr std::chrono::seconds terminationDeadline = terminationMutationWait + terminationSaveAllowance;
    // True when a reveal job was started.
    bool revealInFinder(const TorrentTaskID& id);
    // True when the retry was started.
    bool retryConnection(const TorrentTaskID& id);
    bool canRetryConnection(const TorrentTaskID& id) const;
    qint64 totalDownloadRate() const;
    qint64 totalUploadRate() const;
    TorrentStatisticsSummary refreshStatisticsSummary();

    // --- adds and previews -----------------------------------------------------------------
    QCoro::Task<TorrentAddResult> addTorrent(QString torrentFilePath, QString savePath,
        TorrentTaskCreationSource creationSource, TorrentFinderLabels finderLabels,
        std::optional<TorrentImportFileEntries> fileEntries, TorrentImportStartMode startMode,
        std::optional<QDateTime> scheduledStartDate, CancellationToken cancellation = {});
    QCoro::Task<TorrentAddResult> addMagnet(QString magnetLink, QString savePath, TorrentFinderLabels finderLabels,
        std::optional<TorrentImportFileEntries> fileEntries, QString displayName, TorrentImportStartMode startMode,
        std::optional<QDateTime> scheduledStartDate, CancellationToken cancellation = {});
    // A `.torrent` file behind a web link: downloaded first, then added like a
    // file with the creation source remoteURL. Checks only that the session
    // runs before the download; the file add then holds the store as usual.
    QCoro::Task<TorrentRemoteAddResult> addTorrentFromRemoteURL(QUrl url, QString savePath,
        TorrentFinderLabels finderLabels, TorrentImportStartMode startMode, std::optional<QDateTime> scheduledStartDate,
        CancellationToken cancellation = {});
    QCoro::Task<std::optional<TorrentPreviewDetails>> previewMagnetLink(QString magnetLink, double timeoutSeconds);
    QCoro::Task<TorrentSwarmDetails> previewTorrentSwarm(QString torrentFilePath, double timeoutSeconds);
    std::optional<TorrentTaskViewState> existingTask(const TorrentImportDraft& draft) const;

    // --- share links, details, verification ------------------------------------------------
    // The task's own magnet link when it came from one, else one made from its
    // id (and name); none only for an empty id. What "Copy Magnet Link" copies.
    std::optional<QString> magnetLink(const TorrentTaskID& id) const;
    std::optional<QString> fallbackMagnetLink(const TorrentTaskID& id) const;
    // The web player's page for the task; none for an empty id or a missing host.
    std::optional<QUrl> shareURL(const TorrentTaskID& id) const;
    // The page for an already encoded magnet value; `family` none: the running one.
    static std::optional<QUrl> webPlayerShareURL(const QString& encodedMagnet,
        std::optional<BrandCatalog::ProductFamily> family, const InfoBundle& bundle = InfoBundle::main());
    // The link's "m" value: Base64 of the trimmed text, "+" percent-encoded.
    static QString encodedShareValue(const QString& magnetLink);
    // The magnet link without the trackers that carry a personal passkey, for
    // handing to a host outside the user's control.
    static QString shareableMagnetLink(const QString& magnetLink);
    static QString shareMessage();
    QCoro::Task<TorrentImportFileEntries> loadFileDetails(TorrentTaskID id, bool force);
    // Returns the function that ends the observation.
    std::function<void()> observeFileDetails(const TorrentTaskID& id, std::chrono::milliseconds interval);
    std::optional<TorrentTaskInfo> taskInfo(const TorrentTaskID& id) const;
    std::optional<TorrentEditDownloadDraft> editDownloadDraft(const TorrentTaskID& id) const;
    void trackEditDownloadOpened(const TorrentTaskID& id);
    QCoro::Task<> applyEditDownload(
        TorrentEditDownloadDraft draft, std::function<void(TorrentEditDownloadApplyResult)> completion);
    // `context` true: asked for from the edit-download window, which also admits
    // seeding and completed tasks; false: the task-info window and the task list.
    bool canVerifyDownloadedFiles(const TorrentTaskID& id, bool context) const;
    // The completion is called exactly once; true when a session was opened.
    QCoro::Task<bool> verifyDownloadedFiles(TorrentTaskID id, std::optional<QString> preferredSavePath,
        bool requiresResolvedDownloadTarget, bool context,
        std::function<void(TorrentFileVerificationResult)> completion);
    // Pause, stop seeding, stop all and removal call this for their task: a
    // verification still being prepared for it ends as failed.
    void cancelVerificationPreparation(const TorrentTaskID& id);
    bool hasOpenVerificationSession(const TorrentTaskID& id) const { return verificationSessions_.contains(id); }
    // For the preparation for termination.
    void cancelFileDetailsObservations();
    void failOpenVerificationSessionsForTermination();

Q_SIGNALS:
    void tasksChanged();
    void hasInsufficientDiskSpaceChanged();
    void globalRateLimitsChanged();
    void torrentRateLimitsChanged();
    void statisticsSummaryChanged();
    void isSessionRunningChanged();
    void libtorrentVersionChanged();
    void isPreparingForApplicationTerminationChanged();
    // Each tick of the one-second refresh, whether or not its pass changes the
    // list: what follows the clock (a task's elapsed time) is drawn again on it.
    void refreshTicked();

private:
    friend class TaskMutationHold;
    struct MutationTurn;

    static bool running(const SharedTask<void>& job) { return job.isValid() && !job.isFinished(); }
    QDateTime now() const;
    void schedule(std::chrono::milliseconds delay, std::function<void()> callback);

    void endTaskMutation();
    void runOperationAtOnce(const TorrentAction& action);
    void cancelVerificationPreparations(const TorrentAction& action);
    void setRateLimit(TorrentRateLimitKind kind, qint64 bytesPerSecond);

    // Session start-up.
    QCoro::Task<> runStartup(quint64 runID);
    // Lets the event loop run once; false (the start-up ended) when the store
    // is gone or its session stopped meanwhile.
    QCoro::Task<bool> nextStartupTurn(QPointer<TorrentStore> self, quint64 runID);
    void finishStartup(quint64 runID);
    void scheduleSessionStartRetry();

    // Refresh loop.
    void startRefreshTask(TorrentStatusRefreshRequest request);
    QCoro::Task<> runRefresh(TorrentStatusRefreshRequest request, SharedTask<void> scheduledStart, quint64 runID,
        CancellationToken cancellation);
    QCoro::Task<> refreshPass(TorrentStatusRefreshRequest request, CancellationToken cancellation);
    // Whether a refresh that repeats the previous pass leaves the published list
    // as it stands: nothing else the list is made of changed since.
    bool repeatsLastPublication() const;
    // Publishes a refresh result that changed only some rows of the result the
    // shown list was published from; false when it cannot, and nothing changed.
    bool publishChangedRows(const TorrentStatusRefreshResult& outcome, qint64 rateLimitRevision);
    // One row as the list shows it: the refresh's view state with the store's
    // overlays; `knownFiles` are the files the task showed or was given.
    TorrentTaskViewState presentedTask(TorrentTaskViewState task, const TorrentImportFileEntries* knownFiles) const;
    void finishRefresh(quint64 runID);
    QCoro::Task<TorrentTaskViewStates> advanceVerificationSessions(
        TorrentTaskViewStates tasks, QSet<TorrentTaskID> storageUnavailableIDs);
    void startDueScheduledTorrents();

    // Checkpoints.
    QCoro::Task<> runCheckpoint(TorrentTaskViewStates tasks, SaveTorrentResumeDataUseCase::Mode mode,
        SharedTask<void> refresh, SharedTask<void> scheduledStart, quint64 runID, CancellationToken cancellation);
    void finishResumeDataCheckpoint(quint64 runID);
    void rememberCheckpointMode(SaveTorrentResumeDataUseCase::Mode mode);

    // --- task controls, removal, termination, reveal and reconciliation (private) ---
    QCoro::Task<> pause(TorrentTaskID id);
    QCoro::Task<> resume(TorrentTaskID id);
    QCoro::Task<> startAll();
    QCoro::Task<> stopAll();
    QCoro::Task<> stopSeeding(TorrentTaskID id);
    void setStopSeedingRatio(std::optional<double> ratio, const TorrentTaskID& id);
    QCoro::Task<> resumeAfterStopSeedingRatioChange(TorrentTaskID id);
    void setTorrentRateLimit(TorrentRateLimitKind kind, qint64 bytesPerSecond, const TorrentTaskID& id);
    void requestMaintenanceRefresh();
    void addRuntimeBreadcrumb(const QString& message, const QVariantMap& data) const;
    std::optional<TorrentTaskRecord> storedRecord(const TorrentTaskID& id) const;
    // The stored records of many tasks by id, read at once; none for a task
    // without a row, and none at all when they cannot be read.
    QHash<QString, TorrentTaskRecord> storedRecords(const QStringList& infoHashes) const;
    QCoro::Task<TaskMutationHold> beginTaskMutationForTermination();
    QCoro::Task<> runReveal(TorrentTaskID id, TorrentTaskViewState captured, CancellationToken cancellation);
    bool isStillListed(const TorrentTaskID& id, const QDateTime& addedDate) const;
    QCoro::Task<> runRetryConnection(TorrentTaskID id, QString healthState);
    void presentMissingDownloadedFileAlert(const QString& fileName);
    void presentDownloadTargetUnavailableAlert(const QString& fileName);
    QCoro::Task<> runScheduledStart(SharedTask<void> refresh, quint64 runID, CancellationToken cancellation);
    // Where a finished task's folder went when the user moved it; none until
    // file verification brings the search for moved folders.

    quint64 scheduledStartRunID_ = 0;
    CancellationSource scheduledStartCancellation_;
    CancellationSource revealCancellation_;

    void setSessionRunning(bool running);
    void setLibtorrentVersion(const QString& version);
    void setGlobalRateLimits(const TorrentRateLimits& limits);
    void setHasInsufficientDiskSpace(bool value);

    // --- adds (private) ---
    // The refusal every add checks once it holds the store: a cancelled
    // caller, a stopped session or a quitting application.
    std::optional<TorrentAddFailure> refusedAdd(
        const CancellationToken& cancellation, const QString& ignoredText) const;
    // What a successful add leaves behind: the entries it came with, the
    // runtime breadcrumb and the refresh that will publish its row.
    void finishAdd(const TorrentAddResult& result, const std::optional<TorrentImportFileEntries>& fileEntries,
        const QString& sourceName);

    // Shared only with the background jobs still running when the store goes
    // (see the destructor).
    const std::shared_ptr<TorrentUseCaseContainer> useCases_;
    Dependencies dependencies_;

    // Published.
    TorrentTaskViewStates tasks_;
    bool hasInsufficientDiskSpace_ = false;
    TorrentRateLimits globalRateLimits_;
    QHash<TorrentTaskID, TorrentRateLimits> torrentRateLimits_;
    TorrentStatisticsSummary statisticsSummary_;
    bool isSessionRunning_ = false;
    QString libtorrentVersion_;
    bool isPreparingForApplicationTermination_ = false;

    // Not published.
    qint64 torrentRateLimitRevision_ = 0;
    bool isMutatingTasks_ = false;
    std::deque<std::coroutine_handle<>> taskMutationWaiters_;
    quint64 nextRunID_ = 0;
    SharedTask<void> sessionStartupTask_;
    quint64 sessionStartupRunID_ = 0;
    int sessionStartFailures_ = 0;
    quint64 sessionStartRetryGeneration_ = 0;
    QTimer* updateTimer_ = nullptr;
    bool refreshTimerActive_ = false;
    SharedTask<void> refreshTask_;
    quint64 refreshRunID_ = 0;
    CancellationSource refreshCancellation_;
    SharedTask<void> scheduledStartTask_;
    std::optional<TorrentStatusRefreshRequest> pendingRefreshRequest_;
    SharedTask<void> saveResumeDataTask_;
    quint64 saveResumeDataRunID_ = 0;
    CancellationSource saveResumeDataCancellation_;
    std::optional<SaveTorrentResumeDataUseCase::Mode> pendingResumeDataMode_;
    QHash<TorrentTaskID, TorrentImportFileEntries> pendingFileDetailsByID_;
    qint64 updateCounter_ = 0;
    qint64 changedRowPublications_ = 0;
    QSet<TorrentTaskID> missingDownloadedFileIDs_;
    QSet<TorrentTaskID> unavailableDownloadLocationIDs_;
    // What the last refresh published from (shared copies), kept while no file
    // verification runs.
    struct RepeatablePublication {
        TorrentTaskViewStates published;
        QSet<TorrentTaskID> missingDownloadedFileIDs;
        QSet<TorrentTaskID> unavailableDownloadLocationIDs;
        QHash<TorrentTaskID, TorrentImportFileEntries> pendingFileDetails;
        QHash<TorrentTaskID, TorrentRateLimits> torrentRateLimits;
    };
    std::optional<RepeatablePublication> repeatablePublication_;
    // The list a refresh published (shared, so any other change to the shown
    // list detaches from it), the result it came from and the rows in which it
    // differs from the list that refresh was given. A pass that gets it back
    // looks only at those rows and at what changed in the engine.
    struct RefreshPublication {
        quint64 result = 0;
        TorrentTaskViewStates published;
        QSet<TorrentTaskID> changedFromInput;
        QHash<TorrentTaskID, TorrentRateLimits> appliedRateLimits; // the result's, when applied
    };
    std::optional<RefreshPublication> refreshPublication_;
    // Set while the start-up list is shown before its downloaded files were
    // checked: the list published before it. Publications meanwhile log no
    // state transitions and schedule no scans; the checked list that follows
    // is judged against this one, as if it were the first.
    std::optional<TorrentTaskViewStates> listBeforeUncheckedStartupList_;
    bool publishesCheckedStartupList_ = false;
    double minimumVerificationPresentationDuration_ = 0;
    // --- share links, details, verification (private) ---
    struct FileVerificationSession {
        QDateTime startedAt;
        bool shouldPauseAfterCompletion = false;
        bool shouldCheckDownloadedTargetAfterCompletion = false;
        bool hasObservedChecking = false;
        // Why the task was held paused when the verification was asked for,
        // so that pausing it afterwards keeps a schedule or a low-disk hold.
        std::optional<TorrentPauseReason> pauseReasonBeforeVerification;
        // Reopened after a restart rather than asked for in this run.
        bool isRecovered = false;
    };
    struct DownloadLocationRelocation {
        QString savePath;
        std::optional<QByteArray> downloadTargetBookmarkData;
    };
    // What the downloaded-file check found for one task: a moved download
    // folder, else the targets that exist where the record says.
    struct ReconciliationProbe {
        std::optional<DownloadLocationRelocation> relocation;
        QList<QUrl> targets;
    };
    QCoro::Task<ReconciliationProbe> probeForReconciliation(TorrentTaskRecord record, TorrentTaskViewState task);
    struct FileDetailsLoad {
        quint64 runID = 0;
        SharedTask<TorrentImportFileEntries> task;
    };
    struct FileDetailsObservation {
        QUuid id;
        CancellationSource cancellation;
    };

    QCoro::Task<TorrentImportFileEntries> loadEngineFileDetails(TorrentTaskID id);
    QCoro::Task<> runFileDetailsObservation(
        TorrentTaskID id, QUuid observationID, std::chrono::milliseconds interval, CancellationToken cancellation);
    // The overlay the publication lays over a task, with `filesOverride` as given.
    TorrentTaskPresentationOverlay presentationOverlay(const TorrentTaskViewState& task,
        const std::optional<TorrentTaskRecord>& record, std::optional<TorrentImportFileEntries> filesOverride) const;
    TorrentTaskViewState rederived(
        const TorrentTaskViewState& task, std::optional<TorrentImportFileEntries> files) const;
    QCoro::Task<bool> runVerificationPreparation(
        TorrentTaskID id, std::optional<QString> relocatedSavePath, CancellationToken cancellation);
    QCoro::Task<std::optional<DownloadLocationRelocation>> findRelocatedDownloadTarget(TorrentTaskRecord record,
        TorrentTaskViewState task, std::optional<QString> preferredSavePath, bool requiresResolvedDownloadTarget);
    void persistDownloadLocationRelocation(const DownloadLocationRelocation& relocation, const TorrentTaskID& id);
    void persistVerificationSession(
        const TorrentTaskID& id, const QDateTime& startedAt, bool shouldPauseAfterCompletion);
    void completeVerification(const TorrentTaskID& id, TorrentFileVerificationResult result, qint64 durationSeconds);
    void clearPersistedVerificationSession(const TorrentTaskID& id);
    TorrentTaskViewState clearCompletedStateAfterVerification(
        const TorrentTaskViewState& task, const TorrentTaskID& id, const TorrentEngineStatus& status);
    QCoro::Task<TorrentTaskViewState> pauseAfterVerification(
        TorrentTaskViewState task, TorrentTaskID id, std::optional<TorrentPauseReason> pauseReason);
    bool shouldCheckDownloadedTargetAfterInterruptedVerification(
        const TorrentTaskViewState& task, const TorrentTaskID& id);
    QCoro::Task<> recoverInterruptedVerificationSessions(TorrentTaskViewStates tasks, QSet<TorrentTaskID> excludedIDs);
    // Checks the downloaded targets of the given finished tasks after their
    // verification and returns the list with missing targets marked. The
    // downloaded-file reconciliation is connected here.
    QCoro::Task<TorrentTaskViewStates> reconcileAfterVerification(
        TorrentTaskViewStates tasks, QSet<TorrentTaskID> forceCheckIDs);
    std::optional<TorrentTaskPresentationOverlay::Verification> verificationOverlay(const TorrentTaskID& id) const;

    QHash<TorrentTaskID, FileDetailsLoad> fileDetailsTasks_;
    QHash<TorrentTaskID, FileDetailsObservation> fileDetailsObservations_;
    QSet<TorrentTaskID> preparingVerificationIDs_;
    QHash<TorrentTaskID, SharedTask<bool>> verificationPreparationTasks_;
    QHash<TorrentTaskID, FileVerificationSession> verificationSessions_;
    QHash<TorrentTaskID, std::function<void(TorrentFileVerificationResult)>> verificationCompletionHandlers_;

    // Lists of the previous publication kept for their capacity: a pass over
    // thousands of tasks would otherwise hand its multi-megabyte buffer back to
    // the system and fault it in again at the next tick.
    TorrentTaskViewStates publicationBuffer_;
};

} // namespace vx
