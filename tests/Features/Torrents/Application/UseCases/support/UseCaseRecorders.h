/*
 * Sits between a use case and its services so that a test can watch the traffic. A test wraps a
 * live object, gives the wrapper to the code under test, lets it run, and then reads counts or
 * recorded lists, with clear() to start a new step. The wrappers take their counter from a shared
 * second base class and keep only a reference to the wrapped object, which must therefore outlive
 * them. Nothing here takes a lock, so calls and reads belong on one thread.
 */
#pragma once

// Fakes for the two services the task use cases only report to (analytics
// and notifications), and counting pass-throughs for the real engine client,
// task repository and file manager, so a test can tell how often a use case
// reached them.

#include "Features/Torrents/Infrastructure/Ports/TorrentAnalyticsTracking.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentEngineClient.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentFileManaging.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentTaskRepository.h"
#include "Shared/Platform/Notifications/TorrentNotificationing.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace vx::test {

// One reported analytics event under the name the service sends it with.
struct RecordedEvent {
    // The string given to add(), such as "torrent_pause"; count() and named() compare against it.
    QString name;
    // Keyed by parameter name and sorted by key, so the order in which a track method lists its
    // values doesn't matter when maps are compared. Empty for events without details.
    QVariantMap parameters;
};

// Appends to one list and sends nothing anywhere. Since all events share that list, a test can
// check the order between different kinds of event as well as their number. Some track methods
// drop arguments, so the list isn't a full copy of what callers passed.
class RecordingAnalytics final : public TorrentAnalyticsTracking {
public:
    // In order of reporting, oldest first. It is public, so tests can read positions directly, for
    // example to check that a pause came before a resume.
    QList<RecordedEvent> events;

    int count(const QString& name) const;
    QList<RecordedEvent> named(const QString& name) const;
    // Forgets the events recorded during set-up, so that later counts cover only the step under
    // test.
    void clear() { events.clear(); }

    void trackTaskCreated(
        const QString& taskID, TorrentTaskSource::Kind, TorrentImportStartMode, const QDateTime&) override;
    void trackTorrentAdded(TorrentTaskSource::Kind) override;
    void trackScheduledTaskCreated(qint64 delaySeconds, qint64 sizeBytes) override;
    void trackEditDownloadApplied(const QStringList& changedFields) override;
    void trackMoveLocationStarted(TorrentState taskState, qint64 sizeBytes) override;
    void trackMoveLocationCompleted(qint64 durationSeconds, qint64 sizeBytes) override;
    void trackMoveLocationFailed(const QString& errorType) override;
    void trackTorrentPaused() override;
    void trackTorrentResumed() override;
    void trackTorrentRemoved(bool deleteFiles) override;
    void trackStopSeedingRatioChanged(const QString& value) override;
    void trackRetryConnectionClicked(TorrentState taskState, const QString& healthState) override;
    void trackScheduledTaskStarted(qint64 delayedSeconds, const QString& startResult) override;
    // Neither date reaches the recorded event, even though both are named here.
    void trackStoredTasksInspected(
        const std::optional<QDateTime>& earliest, const std::optional<QDateTime>& latest) override;
    void trackSeedingDailyActivity(const QStringList& taskIDs, const QDateTime& now) override;
    void trackDownloadPayloadActivity(const QString& taskID, const QDateTime& now) override;
    void trackDownloadStarted(const QString& taskID, qint64 metadataLoadTimeSeconds, qint64 initialPeerCount,
        qint64 initialSeedCount) override;
    void trackDownloadPaused(const QString& taskID, const QString& pauseReason, double progressPercent) override;
    void trackDownloadResumed(const QString& taskID, qint64 pausedDurationSeconds) override;
    void trackSeedingStarted(const QString& taskID, const QString& trigger) override;
    void trackSeedingCompleted(const QString& taskID, qint64 seedingDurationSeconds, double finalShareRatio,
        const QString& stopReason) override;
    void trackTorrentCompleted(qint64 totalSizeBytes) override;
    void trackDownloadCompleted(const QString& taskID, qint64 totalDownloadTimeSeconds, qint64 averageSpeedKiBps,
        qint64 downloadedBytes, qint64 uploadedBytes) override;
    void trackTorrentStats(qint64 totalCount, qint64 downloadingCount, qint64 seedingCount, qint64 completedCount,
        qint64 pausedCount, qint64 unknownCount) override;
    void trackSecurityScanStarted(const QString& source, TorrentState taskState, qint64 fileCount) override;
    void trackSecurityScanCompleted(const QString& result, qint64 durationSeconds, qint64 fileCount) override;
    void trackSessionStarted() override;
    void trackSessionStopped(qint64 torrentCount) override;
    void trackStartAll(qint64 torrentCount) override;
    void trackStopAll(qint64 torrentCount) override;
    void trackRateLimitChanged(const QString& scope, const QString& kind, qint64 bytesPerSecond) override;
    void trackRevealInFinder(bool success) override;
    void trackVerifyFilesStarted(TorrentState taskState) override;
    void trackVerifyFilesCompleted(const QString& result, qint64 durationSeconds) override;
    void trackEditDownloadOpened(TorrentState taskState) override;

private:
    // The single place where events are appended. Without a second argument the event gets an
    // empty map; otherwise the by-value map is moved into the list, which avoids a second copy.
    void add(const QString& name, QVariantMap parameters = {}) { events.append({ name, std::move(parameters) }); }
};

// Stores one inner list per call instead of merging the names. After calls with {"a", "b"} and
// then {"c"}, the outer list has size 2, so its size is the number of notifications and each entry
// shows which tasks were grouped in one.
class RecordingNotifications final : public TorrentNotificationing {
public:
    // Kept apart from the disk-space list, so the order between the two kinds of notification
    // can't be read back. There is no clear() in this class; a test that needs a fresh start
    // clears the lists itself.
    QList<QStringList> downloadsCompleted;
    QList<QStringList> insufficientDiskSpace;

    void notifyDownloadsCompleted(const QStringList& taskNames) override { downloadsCompleted.append(taskNames); }
    void notifyInsufficientDiskSpace(const QStringList& taskNames) override { insufficientDiskSpace.append(taskNames); }
};

// Calls per operation name ("statuses", "pauseTorrent", ...).
class CallCounter {
public:
    // value() gives 0 for a name that was never noted and doesn't insert it. A misspelt operation
    // therefore reads as "not called".
    int count(const QString& operation) const { return calls_.value(operation); }
    int total() const;
    // Resets the counts only. Holds and waiting calls of the engine wrapper and the saved batches
    // of the repository wrapper stay as they are.
    void clear() { calls_.clear(); }

protected:
    // operator[] creates a missing entry with 0 before the increment, so the first note gives 1.
    // It is protected so that only the wrappers can raise a count.
    void note(const QString& operation) { ++calls_[operation]; }

private:
    QHash<QString, int> calls_;
};

// Forwards to a real engine and adds two things for tests: holds, which stop a call after it was
// counted but before it reaches the engine, and a scripted answer for the streaming ranges. Held
// calls resume inside this object, so release them and let them finish before destroying it.
class CountingEngineClient final : public TorrentEngineClient, public CallCounter {
public:
    // Stores a reference and takes no ownership. The engine must outlive this client and the calls
    // still running through it.
    explicit CountingEngineClient(TorrentEngineClient& inner)
        : inner_(inner)
    {
    }

    // Holds every later "resetSavePathForRecheck", "resumeData", "status" or
    // "streamFileDescriptor"
    // call before it reaches the engine until the operation is released, as a
    // hung mount or a slow disk would hold it; the held calls then go on to
    // the engine.
    void hold(const QString& operation) { holds_.insert(operation, CancellationSource()); }
    // Lets go all calls waiting at the current hold and stops holding later ones. To hold again,
    // call hold() again. Don't call hold() twice in between: the second call replaces the stored
    // source, and the calls waiting on the first one aren't reached by this cancel.
    void release(const QString& operation)
    {
        // The entry is taken out before the cancel, so a call made as a result of it no longer
        // finds the hold. If nothing was held, take() yields a new source that no call waits on.
        CancellationSource hold = holds_.take(operation);
        hold.cancel();
    }
    // How many calls of the operation wait at its hold now.
    int waiting(const QString& operation) const { return waiting_.value(operation); }
    // Set: what downloadedStreamingRanges answers instead of the engine.
    std::optional<QList<TorrentStreamByteRange>> scriptedStreamingRanges;

    QCoro::Task<bool> startSession() override;
    QCoro::Task<> stopSession() override;
    // Forwarded without a count, so reading the version doesn't disturb a test that checks
    // total().
    QString version() const override { return inner_.version(); }
    QCoro::Task<std::optional<TorrentEngineAddResult>> addTorrentFromFile(QString torrentFilePath, QString savePath,
        std::optional<QList<qint64>> filePriorities, std::optional<QStringList> fileRenames) override;
    QCoro::Task<std::optional<TorrentEngineAddResult>> addTorrentFromMagnet(QString magnetLink, QString savePath,
        std::optional<QList<qint64>> filePriorities, std::optional<QStringList> fileRenames) override;
    QCoro::Task<std::optional<TorrentEngineAddResult>> addMagnetKeepingSaveFolderItems(
        QString magnetLink, QString savePath) override;
    // Not counted either. The handler is moved to the engine, which then calls it without going
    // through this client.
    void setFileNamesDecidedHandler(FileNamesDecidedHandler handler) override
    {
        inner_.setFileNamesDecidedHandler(std::move(handler));
    }
    QCoro::Task<std::optional<TorrentEngineAddResult>> addTorrentWithResumeData(
        QByteArray resumeData, QString savePath, TorrentTaskID task) override;
    QCoro::Task<QList<TorrentResumeAddAnswer>> addTorrentsWithResumeData(
        QList<TorrentResumeAddition> additions) override;
    QCoro::Task<bool> removeTorrent(TorrentTaskID task, bool deleteFiles) override;
    QCoro::Task<> pauseTorrent(TorrentTaskID task) override;
    QCoro::Task<> resumeTorrent(TorrentTaskID task) override;
    QCoro::Task<> resumeTorrentUntilChecked(TorrentTaskID task) override;
    QCoro::Task<> controlTorrents(QList<TorrentControlRequest> requests) override;
    QCoro::Task<bool> forceRecheck(TorrentTaskID task) override;
    QCoro::Task<bool> retryConnection(TorrentTaskID task) override;
    QCoro::Task<bool> clearStorageErrorAfterVolumeReconnect(TorrentTaskID task) override;
    bool clearRecoverableStorageError(const TorrentTaskID& task) override;
    void setGlobalDownloadRateLimit(qint64 bytesPerSecond) override;
    void setGlobalUploadRateLimit(qint64 bytesPerSecond) override;
    bool setTorrentDownloadRateLimit(const TorrentTaskID& task, qint64 bytesPerSecond) override;
    bool setTorrentUploadRateLimit(const TorrentTaskID& task, qint64 bytesPerSecond) override;
    QCoro::Task<QList<TorrentEngineStatus>> statuses() override;
    // Counted as "statuses": one poll of every torrent's status.
    QCoro::Task<TorrentEngineStatusSnapshot> statusSnapshot() override;
    QCoro::Task<std::optional<TorrentEngineStatus>> status(TorrentTaskID task) override;
    QCoro::Task<QStringList> downloadFilePaths(TorrentTaskID task) override;
    QCoro::Task<bool> resetSavePathForRecheck(
        TorrentTaskID task, QString savePath, CancellationToken cancellation) override;
    QCoro::Task<TorrentStorageMoveResult> moveTorrentStorage(
        TorrentTaskID task, QString savePath, CancellationToken cancellation) override;
    QCoro::Task<bool> setFilePriorities(
        TorrentTaskID task, QList<qint64> filePriorities, CancellationToken cancellation) override;
    QCoro::Task<std::optional<QByteArray>> resumeData(TorrentTaskID task, CancellationToken cancellation) override;
    QCoro::Task<std::optional<TorrentFilePreview>> previewTorrentFile(
        QString torrentFilePath, CancellationToken cancellation) override;
    QCoro::Task<std::optional<TorrentSwarmDetails>> previewTorrentSwarm(
        QString torrentFilePath, double timeoutSeconds) override;
    QCoro::Task<std::optional<TorrentPreviewDetails>> previewMagnetLink(
        QString magnetLink, double timeoutSeconds) override;
    QCoro::Task<std::optional<TorrentStreamFileDescriptor>> streamFileDescriptor(
        TorrentTaskID task, QString relativePath) override;
    QCoro::Task<bool> prioritizeStreamingRange(
        TorrentTaskID task, qint64 fileIndex, qint64 offset, qint64 length) override;
    QCoro::Task<qint64> contiguousStreamingBytesAvailable(
        TorrentTaskID task, qint64 fileIndex, qint64 offset, qint64 length) override;
    QCoro::Task<QList<TorrentStreamByteRange>> downloadedStreamingRanges(TorrentTaskID task, qint64 fileIndex) override;
    QCoro::Task<> clearStreamingPriorities(TorrentTaskID task) override;
    TorrentEngineSubscription subscribeToStreamingPiecesFinished(StreamingPiecesFinishedHandler handler) override;

private:
    // Takes the name by value because the coroutine still needs it after the wait, when the
    // caller's temporary could be gone.
    QCoro::Task<> passHold(QString operation);

    TorrentEngineClient& inner_;
    // One source per held operation, shared by all calls that wait there, so a single cancel frees
    // them together. An entry exists from hold() until release().
    QHash<QString, CancellationSource> holds_;
    // Kept apart from the call counts: it rises and falls with the held calls, while a count only
    // rises until clear(). A name stays in the hash with 0 after its calls have resumed.
    QHash<QString, int> waiting_;
};

// Passes reads and writes on to a real repository, so a test can check the stored data as well as
// the number of calls. Some methods share a key: background loads count like their synchronous
// twins, and a batch of location updates counts as that many single ones.
class CountingTaskRepository final : public TorrentTaskRepository, public CallCounter {
public:
    explicit CountingTaskRepository(TorrentTaskRepository& inner)
        : inner_(inner)
    {
    }

    StoreResult<QList<TorrentTaskStoredTask>> loadAll() override;
    StoreResult<QList<TorrentTaskStoredTask>> loadAllWithoutResumeData() override;
    // Look for it under "loadAll"; there is no key with the name of this method.
    QCoro::Task<StoreResult<QList<TorrentTaskStoredTask>>> loadAllInBackground() override;
    QCoro::Task<StoreResult<QList<TorrentTaskStoredTask>>> loadAllWithoutResumeDataInBackground() override;
    StoreResult<std::optional<TorrentTaskRecord>> loadRecord(const QString& infoHash) override;
    StoreResult<QHash<QString, TorrentTaskRecord>> loadRecords(const QStringList& infoHashes) override;
    StoreResult<std::optional<TorrentTaskControlState>> loadControlState(const QString& infoHash) override;
    StoreResult<void> upsert(const TorrentTaskRecord& record, const TorrentTaskControlState& control) override;
    StoreResult<void> updateRecord(const TorrentTaskRecord& record) override;
    StoreResult<void> saveControlState(const TorrentTaskControlState& control) override;
    StoreResult<void> saveControlStates(const QList<TorrentTaskControlState>& controls) override;
    StoreResult<bool> markDownloadCompletionReported(const QString& infoHash, const QString& guid) override;
    StoreResult<void> updateDownloadLocation(
        const QString& infoHash, const QString& savePath, const std::optional<QByteArray>& bookmarkData) override;
    // Look for it under "updateDownloadLocation", with one count per location in the list.
    StoreResult<void> updateDownloadLocations(const QList<TorrentTaskDownloadLocation>& locations) override;
    StoreResult<void> updateVerificationSession(
        const QString& infoHash, const std::optional<QDateTime>& startedAt, bool shouldPauseAfterCompletion) override;
    StoreResult<void> updateProgress(const TorrentTaskRecord& record) override;
    StoreResult<void> updateResumeData(const QString& infoHash, const QByteArray& resumeData, qint64 totalDownloaded,
        qint64 totalUploaded, qint64 totalSize) override;
    StoreResult<TorrentTaskResumeDataTotals> storedResumeDataTotals(
        const QList<TorrentTaskResumeDataKey>& keys) override;
    QCoro::Task<StoreResult<void>> saveCheckpoints(
        QList<TorrentTaskCheckpoint> checkpoints, CancellationToken cancellation) override;
    StoreResult<void> deleteTask(const QString& infoHash) override;

    // The controls handed to each saveControlStates call, in order.
    QList<QList<TorrentTaskControlState>> savedControlBatches;

private:
    TorrentTaskRepository& inner_;
};

// Passes each call on to a real file manager, so moves to the trash, bookmarks and labels take
// real effect if the wrapped object performs them. Tests should point it at files they may change.
// Counts rise before the work starts and include requests that fail.
class CountingFileManager final : public TorrentFileManaging, public CallCounter {
public:
    explicit CountingFileManager(TorrentFileManaging& inner)
        : inner_(inner)
    {
    }

    QCoro::Task<QString> standardizedDirectoryPath(QString path) override;
    QCoro::Task<bool> isDownloadLocationAvailable(QString savePath) override;
    QCoro::Task<QList<QUrl>> existingDownloadTargetURLs(
        TorrentFileTargetSnapshot task, QStringList engineFilePaths, QString taskName) override;
    QCoro::Task<bool> isDownloadTargetMissing(TorrentFileTargetSnapshot task) override;
    QCoro::Task<bool> hasMissingDownloadedFiles(
        TorrentFileTargetSnapshot task, QStringList engineFilePaths, TorrentImportFileEntries files) override;
    QCoro::Task<bool> isInTrash(QUrl url) override;
    QCoro::Task<std::optional<QStringList>> resolveFileRenames(
        std::optional<TorrentImportFileEntries> entries, QString savePath) override;
    QCoro::Task<std::optional<QByteArray>> createBookmark(QUrl target, TorrentTaskID infoHash) override;
    QCoro::Task<std::optional<QUrl>> resolveBookmark(QByteArray bookmark, TorrentTaskID infoHash) override;
    QCoro::Task<QString> deleteFilesItemCountText(QList<QUrl> targets) override;
    QCoro::Task<bool> applyFinderLabels(
        TorrentFinderLabels labels, QList<QUrl> targets, TorrentTaskID infoHash) override;
    QCoro::Task<bool> revealDownloadTarget(QUrl url, std::function<bool()> shouldReveal) override;
    QCoro::Task<std::optional<qint64>> availableSpace(QString path, bool forceRefresh) override;
    // The only const method here, yet it is counted like the others, so even a read through a
    // const reference changes count().
    std::optional<qint64> cachedAvailableSpace(const QString& path) const override;
    TorrentFileTrashResult moveToTrash(const QList<QUrl>& urls, const TorrentTaskID& taskID) override;
    std::optional<QList<TorrentTrashedItem>> restoreFromTrash(
        const QList<TorrentTrashedItem>& items, const TorrentTaskID& taskID) override;

private:
    // Not owned; the file manager must outlive this wrapper and the tasks it has handed out.
    TorrentFileManaging& inner_;
};

} // namespace vx::test
