/*
 * Records what use cases ask of their services. The analytics recorder turns a track call into a
 * named event with a parameter map, appended to one list that tests search by name. The engine,
 * repository and file manager wrappers raise a counter first, then pass the arguments to the
 * wrapped object and return its answer, so a count stands for a request made and says nothing of
 * its success. Four engine operations can be held between the count and the wrapped call until a
 * test releases them, and one can answer from a scripted list.
 */
#include "UseCaseRecorders.h"

#include "Shared/Concurrency/CancellableSleep.h"

#include <numeric>

namespace vx::test {

// Adds up the counts of all operation names: two "statuses" and one "pauseTorrent" give 3. The
// result is 0 before the first note() and after clear(). The engine wrapper's version() and
// setFileNamesDecidedHandler() forward without counting, so a total of 0 doesn't rule those two
// out.
int CallCounter::total() const
{
    int sum = 0;
    for (int calls : calls_)
        sum += calls;
    return sum;
}

// Goes through named(), so both use the same match. An unknown or misspelt name gives 0 rather
// than an error, so a check for zero events also passes when the name is wrong. The cast narrows
// Qt's qsizetype to int.
int RecordingAnalytics::count(const QString& name) const
{
    return int(named(name).size());
}

// Returns copies of the matching events in the order they were reported, or an empty list if there
// are none. After pause, resume, pause it gives two events for "torrent_pause", those at positions
// 0 and 2 of events. The copies stay usable after clear().
QList<RecordedEvent> RecordingAnalytics::named(const QString& name) const
{
    QList<RecordedEvent> found;
    for (const RecordedEvent& event : events) {
        // QString equality is exact and case-sensitive. The search text must be the string handed
        // to add(), not the name of the track method.
        if (event.name == name)
            found.append(event);
    }
    return found;
}

// Keeps only the task id. The source kind, start mode and date are dropped, so a test can't check
// them through the event.
void RecordingAnalytics::trackTaskCreated(
    const QString& taskID, TorrentTaskSource::Kind, TorrentImportStartMode, const QDateTime&)
{
    add(QStringLiteral("download_task_created"), QVariantMap { { "task_id", taskID } });
}

// Drops the source kind and stores no parameters. It is a separate event from
// "download_task_created", so code that reports both leaves two entries in the list.
void RecordingAnalytics::trackTorrentAdded(TorrentTaskSource::Kind)
{
    add(QStringLiteral("torrent_add"));
}

// Both numbers go in as given, without clamping or rounding: a delay of 90 seconds reads back as
// 90 under "delay".
void RecordingAnalytics::trackScheduledTaskCreated(qint64 delaySeconds, qint64 sizeBytes)
{
    add(QStringLiteral("task_scheduled_created"), QVariantMap { { "delay", delaySeconds }, { "size", sizeBytes } });
}

void RecordingAnalytics::trackEditDownloadApplied(const QStringList& changedFields)
{
    // The field names become one comma-separated string: {"name", "path"} is stored as
    // "name,path", and an empty list as an empty string. The order of the list shows in the
    // result, so a test that compares the whole string depends on it.
    add(QStringLiteral("task_edit_download_applied"), QVariantMap { { "changed_fields", changedFields.join(u',') } });
}

// The task state is dropped; the size in bytes is the only detail left to check.
void RecordingAnalytics::trackMoveLocationStarted(TorrentState, qint64 sizeBytes)
{
    add(QStringLiteral("task_move_location_started"), QVariantMap { { "size", sizeBytes } });
}

// The seconds are stored under plain "duration", while some other events use keys ending in
// "_sec". The key must match exactly, because QVariantMap::value() gives an invalid QVariant for a
// missing key and toLongLong() turns that into 0.
void RecordingAnalytics::trackMoveLocationCompleted(qint64 durationSeconds, qint64 sizeBytes)
{
    add(QStringLiteral("task_move_location_completed"),
        QVariantMap { { "duration", durationSeconds }, { "size", sizeBytes } });
}

// Failure has its own event name, so a test can tell a failed move from a completed one without
// reading the parameters.
void RecordingAnalytics::trackMoveLocationFailed(const QString& errorType)
{
    add(QStringLiteral("task_move_location_failed"), QVariantMap { { "error_type", errorType } });
}

// Stores "torrent_pause" without a task id. To check which task was paused, look for the
// "download_pause" event of trackDownloadPaused(), which carries the id, reason and progress.
void RecordingAnalytics::trackTorrentPaused()
{
    add(QStringLiteral("torrent_pause"));
}

void RecordingAnalytics::trackTorrentResumed()
{
    add(QStringLiteral("torrent_resume"));
}

void RecordingAnalytics::trackTorrentRemoved(bool deleteFiles)
{
    add(QStringLiteral("torrent_remove"), QVariantMap { { "delete_files", deleteFiles } });
}

// The ratio arrives as text and stays text, so "2" and "2.0" count as different values when
// compared as strings.
void RecordingAnalytics::trackStopSeedingRatioChanged(const QString& value)
{
    add(QStringLiteral("torrent_stop_seeding_ratio_changed"), QVariantMap { { "value", value } });
}

// Only the health state is kept. The task state is dropped, so a test can't tell from the event
// what state the task was in.
void RecordingAnalytics::trackRetryConnectionClicked(TorrentState, const QString& healthState)
{
    add(QStringLiteral("task_retry_connection_clicked"), QVariantMap { { "health_state", healthState } });
}

// The wait is stored under "delayed_seconds" here but under "delay" in "task_scheduled_created"; a
// test that follows a task through both events needs both keys.
void RecordingAnalytics::trackScheduledTaskStarted(qint64 delayedSeconds, const QString& startResult)
{
    add(QStringLiteral("task_scheduled_started"),
        QVariantMap { { "delayed_seconds", delayedSeconds }, { "start_result", startResult } });
}

// Both dates are dropped, so the event shows only that the call took place. Its string differs
// widely from the method name, and lookups must use the string.
void RecordingAnalytics::trackStoredTasksInspected(const std::optional<QDateTime>&, const std::optional<QDateTime>&)
{
    add(QStringLiteral("qiv_task_history"));
}

// One call makes one event however many ids it carries: three ids give one event whose "task_ids"
// holds a list of three. Unlike "changed_fields", the ids stay a QStringList and are read with
// toStringList(). The date is dropped and repeats aren't merged, so two calls on the same day give
// two events.
void RecordingAnalytics::trackSeedingDailyActivity(const QStringList& taskIDs, const QDateTime&)
{
    add(QStringLiteral("seeding_daily_activity"), QVariantMap { { "task_ids", taskIDs } });
}

// Adds an event on each call, even for a task already reported, and drops the date. A limit on how
// often a task is reported must therefore come from the caller, and a test can see it in the
// count.
void RecordingAnalytics::trackDownloadPayloadActivity(const QString& taskID, const QDateTime&)
{
    add(QStringLiteral("download_payload_activity"), QVariantMap { { "task_id", taskID } });
}

void RecordingAnalytics::trackDownloadStarted(
    const QString& taskID, qint64 metadataLoadTimeSeconds, qint64 initialPeerCount, qint64 initialSeedCount)
{
    add(QStringLiteral("download_start"),
        QVariantMap { { "task_id", taskID }, { "metadata_load_time_sec", metadataLoadTimeSeconds },
            { "initial_peer_count", initialPeerCount }, { "initial_seed_count", initialSeedCount } });
}

// The progress stays a double exactly as passed. A test with a fractional value should allow for
// floating-point error if the caller computed it.
void RecordingAnalytics::trackDownloadPaused(const QString& taskID, const QString& pauseReason, double progressPercent)
{
    add(QStringLiteral("download_pause"),
        QVariantMap {
            { "task_id", taskID }, { "pause_reason", pauseReason }, { "progress_percent", progressPercent } });
}

void RecordingAnalytics::trackDownloadResumed(const QString& taskID, qint64 pausedDurationSeconds)
{
    add(QStringLiteral("download_resume"),
        QVariantMap { { "task_id", taskID }, { "paused_duration_sec", pausedDurationSeconds } });
}

void RecordingAnalytics::trackSeedingStarted(const QString& taskID, const QString& trigger)
{
    add(QStringLiteral("seeding_start"), QVariantMap { { "task_id", taskID }, { "seeding_trigger", trigger } });
}

void RecordingAnalytics::trackSeedingCompleted(
    const QString& taskID, qint64 seedingDurationSeconds, double finalShareRatio, const QString& stopReason)
{
    add(QStringLiteral("seeding_complete"),
        QVariantMap { { "task_id", taskID }, { "seeding_duration_sec", seedingDurationSeconds },
            { "final_share_ratio", finalShareRatio }, { "stop_reason", stopReason } });
}

// "torrent_completed" carries only the size and no task id. The similar "download_complete" event
// comes from trackDownloadCompleted() and is counted apart from it.
void RecordingAnalytics::trackTorrentCompleted(qint64 totalSizeBytes)
{
    add(QStringLiteral("torrent_completed"), QVariantMap { { "total_size_bytes", totalSizeBytes } });
}

// The average speed is stored as passed, in KiB per second going by the parameter, with no
// conversion for the "kbps" key: 512 reads back as 512.
void RecordingAnalytics::trackDownloadCompleted(const QString& taskID, qint64 totalDownloadTimeSeconds,
    qint64 averageSpeedKiBps, qint64 downloadedBytes, qint64 uploadedBytes)
{
    add(QStringLiteral("download_complete"),
        QVariantMap { { "task_id", taskID }, { "total_download_time_sec", totalDownloadTimeSeconds },
            { "avg_download_speed_kbps", averageSpeedKiBps }, { "downloaded_bytes", downloadedBytes },
            { "uploaded_bytes", uploadedBytes } });
}

// The six counts are stored as passed. Nothing here checks that the separate states add up to
// "total_count", so a test that relies on that sum has to add them itself.
void RecordingAnalytics::trackTorrentStats(qint64 totalCount, qint64 downloadingCount, qint64 seedingCount,
    qint64 completedCount, qint64 pausedCount, qint64 unknownCount)
{
    add(QStringLiteral("torrent_stats"),
        QVariantMap { { "total_count", totalCount }, { "downloading_count", downloadingCount },
            { "seeding_count", seedingCount }, { "completed_count", completedCount }, { "paused_count", pausedCount },
            { "unknown_count", unknownCount } });
}

// Drops the task state and keeps the source and file count. Together with
// "security_scan_completed", which repeats the file count, a test can pair the start and end of a
// scan.
void RecordingAnalytics::trackSecurityScanStarted(const QString& source, TorrentState, qint64 fileCount)
{
    add(QStringLiteral("security_scan_started"), QVariantMap { { "source", source }, { "file_count", fileCount } });
}

void RecordingAnalytics::trackSecurityScanCompleted(const QString& result, qint64 durationSeconds, qint64 fileCount)
{
    add(QStringLiteral("security_scan_completed"),
        QVariantMap { { "result", result }, { "duration", durationSeconds }, { "file_count", fileCount } });
}

void RecordingAnalytics::trackSessionStarted()
{
    add(QStringLiteral("session_started"));
}

void RecordingAnalytics::trackSessionStopped(qint64 torrentCount)
{
    add(QStringLiteral("session_stopped"), QVariantMap { { "torrent_count", torrentCount } });
}

void RecordingAnalytics::trackStartAll(qint64 torrentCount)
{
    add(QStringLiteral("start_all"), QVariantMap { { "torrent_count", torrentCount } });
}

void RecordingAnalytics::trackStopAll(qint64 torrentCount)
{
    add(QStringLiteral("stop_all"), QVariantMap { { "torrent_count", torrentCount } });
}

// One event name covers all rate limits, so count("rate_limit_changed") mixes them. Filter on
// "scope" and "kind" to find one limit; "value" is in bytes per second.
void RecordingAnalytics::trackRateLimitChanged(const QString& scope, const QString& kind, qint64 bytesPerSecond)
{
    add(QStringLiteral("rate_limit_changed"),
        QVariantMap { { "scope", scope }, { "kind", kind }, { "value", bytesPerSecond } });
}

void RecordingAnalytics::trackRevealInFinder(bool success)
{
    add(QStringLiteral("reveal_in_finder"), QVariantMap { { "success", success } });
}

// With the task state dropped, nothing is left to store, so the parameter map is empty.
void RecordingAnalytics::trackVerifyFilesStarted(TorrentState)
{
    add(QStringLiteral("verify_files_started"));
}

void RecordingAnalytics::trackVerifyFilesCompleted(const QString& result, qint64 durationSeconds)
{
    add(QStringLiteral("verify_files_completed"),
        QVariantMap { { "result", result }, { "duration", durationSeconds } });
}

void RecordingAnalytics::trackEditDownloadOpened(TorrentState)
{
    add(QStringLiteral("edit_download_opened"));
}

// Raises the count before forwarding and returns the engine's own task instead of awaiting it. The
// wrapper thus adds no suspension point, and the count is already up when the caller receives the
// task.
QCoro::Task<bool> CountingEngineClient::startSession()
{
    const_cast<CountingEngineClient*>(this)->note(QStringLiteral("startSession"));
    return inner_.startSession();
}

QCoro::Task<> CountingEngineClient::stopSession()
{
    const_cast<CountingEngineClient*>(this)->note(QStringLiteral("stopSession"));
    return inner_.stopSession();
}

// Counted apart from the magnet and resume-data variants, so a test can tell by which route a
// torrent was added. A std::nullopt answer from the engine is still counted.
QCoro::Task<std::optional<TorrentEngineAddResult>> CountingEngineClient::addTorrentFromFile(QString torrentFilePath,
    QString savePath, std::optional<QList<qint64>> filePriorities, std::optional<QStringList> fileRenames)
{
    const_cast<CountingEngineClient*>(this)->note(QStringLiteral("addTorrentFromFile"));
    return inner_.addTorrentFromFile(torrentFilePath, savePath, filePriorities, fileRenames);
}

QCoro::Task<std::optional<TorrentEngineAddResult>> CountingEngineClient::addTorrentFromMagnet(QString magnetLink,
    QString savePath, std::optional<QList<qint64>> filePriorities, std::optional<QStringList> fileRenames)
{
    const_cast<CountingEngineClient*>(this)->note(QStringLiteral("addTorrentFromMagnet"));
    return inner_.addTorrentFromMagnet(magnetLink, savePath, filePriorities, fileRenames);
}

// Has its own name, so a magnet added this way doesn't raise "addTorrentFromMagnet". A test that
// counts all magnet additions must add the two.
QCoro::Task<std::optional<TorrentEngineAddResult>> CountingEngineClient::addMagnetKeepingSaveFolderItems(
    QString magnetLink, QString savePath)
{
    note(QStringLiteral("addMagnetKeepingSaveFolderItems"));
    return inner_.addMagnetKeepingSaveFolderItems(magnetLink, savePath);
}

QCoro::Task<std::optional<TorrentEngineAddResult>> CountingEngineClient::addTorrentWithResumeData(
    QByteArray resumeData, QString savePath, TorrentTaskID task)
{
    const_cast<CountingEngineClient*>(this)->note(QStringLiteral("addTorrentWithResumeData"));
    return inner_.addTorrentWithResumeData(resumeData, savePath, task);
}

// Counts once per batch: five additions raise "addTorrentsWithResumeData" by 1 and leave
// "addTorrentWithResumeData" unchanged. Calls the engine makes on itself while adding don't come
// back through this wrapper. The list is moved because nothing here needs it afterwards.
QCoro::Task<QList<TorrentResumeAddAnswer>> CountingEngineClient::addTorrentsWithResumeData(
    QList<TorrentResumeAddition> additions)
{
    note(QStringLiteral("addTorrentsWithResumeData"));
    return inner_.addTorrentsWithResumeData(std::move(additions));
}

// Counts the batch, not its requests, and doesn't touch "pauseTorrent" or "resumeTorrent". A test
// that expects a bulk pause should look for one "controlTorrents".
QCoro::Task<> CountingEngineClient::controlTorrents(QList<TorrentControlRequest> requests)
{
    note(QStringLiteral("controlTorrents"));
    return inner_.controlTorrents(std::move(requests));
}

QCoro::Task<bool> CountingEngineClient::removeTorrent(TorrentTaskID task, bool deleteFiles)
{
    const_cast<CountingEngineClient*>(this)->note(QStringLiteral("removeTorrent"));
    return inner_.removeTorrent(task, deleteFiles);
}

QCoro::Task<> CountingEngineClient::pauseTorrent(TorrentTaskID task)
{
    const_cast<CountingEngineClient*>(this)->note(QStringLiteral("pauseTorrent"));
    return inner_.pauseTorrent(task);
}

QCoro::Task<> CountingEngineClient::resumeTorrent(TorrentTaskID task)
{
    const_cast<CountingEngineClient*>(this)->note(QStringLiteral("resumeTorrent"));
    return inner_.resumeTorrent(task);
}

// Counted apart from "resumeTorrent", so a resume meant only for checking can't be mistaken for an
// ordinary one.
QCoro::Task<> CountingEngineClient::resumeTorrentUntilChecked(TorrentTaskID task)
{
    const_cast<CountingEngineClient*>(this)->note(QStringLiteral("resumeTorrentUntilChecked"));
    return inner_.resumeTorrentUntilChecked(task);
}

QCoro::Task<bool> CountingEngineClient::forceRecheck(TorrentTaskID task)
{
    const_cast<CountingEngineClient*>(this)->note(QStringLiteral("forceRecheck"));
    return inner_.forceRecheck(task);
}

QCoro::Task<bool> CountingEngineClient::retryConnection(TorrentTaskID task)
{
    const_cast<CountingEngineClient*>(this)->note(QStringLiteral("retryConnection"));
    return inner_.retryConnection(task);
}

QCoro::Task<bool> CountingEngineClient::clearStorageErrorAfterVolumeReconnect(TorrentTaskID task)
{
    const_cast<CountingEngineClient*>(this)->note(QStringLiteral("clearStorageErrorAfterVolumeReconnect"));
    return inner_.clearStorageErrorAfterVolumeReconnect(task);
}

// A plain synchronous call: when it returns, both the count and the engine's answer are final, and
// no task has to be awaited.
bool CountingEngineClient::clearRecoverableStorageError(const TorrentTaskID& task)
{
    const_cast<CountingEngineClient*>(this)->note(QStringLiteral("clearRecoverableStorageError"));
    return inner_.clearRecoverableStorageError(task);
}

// Returning the result of a void call is legal C++ and has the same effect as calling it as the
// last statement.
void CountingEngineClient::setGlobalDownloadRateLimit(qint64 bytesPerSecond)
{
    const_cast<CountingEngineClient*>(this)->note(QStringLiteral("setGlobalDownloadRateLimit"));
    return inner_.setGlobalDownloadRateLimit(bytesPerSecond);
}

void CountingEngineClient::setGlobalUploadRateLimit(qint64 bytesPerSecond)
{
    const_cast<CountingEngineClient*>(this)->note(QStringLiteral("setGlobalUploadRateLimit"));
    return inner_.setGlobalUploadRateLimit(bytesPerSecond);
}

bool CountingEngineClient::setTorrentDownloadRateLimit(const TorrentTaskID& task, qint64 bytesPerSecond)
{
    const_cast<CountingEngineClient*>(this)->note(QStringLiteral("setTorrentDownloadRateLimit"));
    return inner_.setTorrentDownloadRateLimit(task, bytesPerSecond);
}

bool CountingEngineClient::setTorrentUploadRateLimit(const TorrentTaskID& task, qint64 bytesPerSecond)
{
    const_cast<CountingEngineClient*>(this)->note(QStringLiteral("setTorrentUploadRateLimit"));
    return inner_.setTorrentUploadRateLimit(task, bytesPerSecond);
}

QCoro::Task<QList<TorrentEngineStatus>> CountingEngineClient::statuses()
{
    const_cast<CountingEngineClient*>(this)->note(QStringLiteral("statuses"));
    return inner_.statuses();
}

// Shares a key with statuses(): one call to each leaves count("statuses") at 2 and
// count("statusSnapshot") at 0. The single-task status() has a key of its own.
QCoro::Task<TorrentEngineStatusSnapshot> CountingEngineClient::statusSnapshot()
{
    note(QStringLiteral("statuses"));
    return inner_.statusSnapshot();
}

// Counts, then waits at the hold, then asks the engine. While one held call waits, count("status")
// and waiting("status") are both 1 though the engine hasn't been asked. The coroutine uses inner_
// after it resumes, so this client and the engine must outlive it.
QCoro::Task<std::optional<TorrentEngineStatus>> CountingEngineClient::status(TorrentTaskID task)
{
    note(QStringLiteral("status"));
    auto held = passHold(QStringLiteral("status"));
    co_await held;
    auto asking = inner_.status(task);
    co_return co_await asking;
}

QCoro::Task<QStringList> CountingEngineClient::downloadFilePaths(TorrentTaskID task)
{
    const_cast<CountingEngineClient*>(this)->note(QStringLiteral("downloadFilePaths"));
    return inner_.downloadFilePaths(task);
}

// Makes a call wait by sleeping on the token of the operation's hold, which release() cancels. The
// hold is looked up once on entry, so a hold set later doesn't stop a call that has already
// passed. Only the four methods that await this helper can be held; hold() with another name has
// no effect.
QCoro::Task<> CountingEngineClient::passHold(QString operation)
{
    const auto hold = holds_.constFind(operation);
    // Without a hold the call goes straight on and never shows up in waiting().
    if (hold == holds_.cend())
        co_return;
    // The token is taken before suspending because release() removes the entry from holds_ while
    // this call sleeps, and the iterator can't be used after that.
    const CancellationToken released = hold->token();
    ++waiting_[operation];
    // Cancelling the token is the normal way out. The hour is the upper limit: a call that isn't
    // released by then goes on to the engine by itself.
    co_await sleepFor(std::chrono::hours(1), released);
    // Looks the entry up again instead of keeping a reference across the wait, since inserts for
    // other operations may rehash the QHash. The name is a by-value parameter, so the coroutine
    // frame still owns it here. With two calls held, the number goes from 2 to 1 to 0 as they
    // resume.
    --waiting_[operation];
}

// The caller's cancellation token goes to the engine only, not to the hold. Cancelling a held call
// therefore doesn't free it; once released, it reaches the engine with a token that is already
// cancelled.
QCoro::Task<bool> CountingEngineClient::resetSavePathForRecheck(
    TorrentTaskID task, QString savePath, CancellationToken cancellation)
{
    note(QStringLiteral("resetSavePathForRecheck"));
    auto held = passHold(QStringLiteral("resetSavePathForRecheck"));
    co_await held;
    auto resetting = inner_.resetSavePathForRecheck(task, savePath, cancellation);
    co_return co_await resetting;
}

// Has no hold, unlike resetSavePathForRecheck(): the move goes to the engine directly, with the
// caller's token.
QCoro::Task<TorrentStorageMoveResult> CountingEngineClient::moveTorrentStorage(
    TorrentTaskID task, QString savePath, CancellationToken cancellation)
{
    const_cast<CountingEngineClient*>(this)->note(QStringLiteral("moveTorrentStorage"));
    return inner_.moveTorrentStorage(task, savePath, cancellation);
}

QCoro::Task<bool> CountingEngineClient::setFilePriorities(
    TorrentTaskID task, QList<qint64> filePriorities, CancellationToken cancellation)
{
    const_cast<CountingEngineClient*>(this)->note(QStringLiteral("setFilePriorities"));
    return inner_.setFilePriorities(task, filePriorities, cancellation);
}

// Count, hold, engine, in that order. Task and token are by-value parameters, so they live in the
// coroutine frame for the whole wait and the caller's own copies may go away. The result is the
// resume data as the engine gives it after the release, not as it was at the time of the call.
QCoro::Task<std::optional<QByteArray>> CountingEngineClient::resumeData(
    TorrentTaskID task, CancellationToken cancellation)
{
    note(QStringLiteral("resumeData"));
    auto held = passHold(QStringLiteral("resumeData"));
    co_await held;
    auto fetching = inner_.resumeData(task, cancellation);
    co_return co_await fetching;
}

QCoro::Task<std::optional<TorrentFilePreview>> CountingEngineClient::previewTorrentFile(
    QString torrentFilePath, CancellationToken cancellation)
{
    const_cast<CountingEngineClient*>(this)->note(QStringLiteral("previewTorrentFile"));
    return inner_.previewTorrentFile(torrentFilePath, cancellation);
}

QCoro::Task<std::optional<TorrentSwarmDetails>> CountingEngineClient::previewTorrentSwarm(
    QString torrentFilePath, double timeoutSeconds)
{
    const_cast<CountingEngineClient*>(this)->note(QStringLiteral("previewTorrentSwarm"));
    return inner_.previewTorrentSwarm(torrentFilePath, timeoutSeconds);
}

QCoro::Task<std::optional<TorrentPreviewDetails>> CountingEngineClient::previewMagnetLink(
    QString magnetLink, double timeoutSeconds)
{
    const_cast<CountingEngineClient*>(this)->note(QStringLiteral("previewMagnetLink"));
    return inner_.previewMagnetLink(magnetLink, timeoutSeconds);
}

// Can be held like status(). The path and task id are kept in the frame and reach the engine
// unchanged after the release.
QCoro::Task<std::optional<TorrentStreamFileDescriptor>> CountingEngineClient::streamFileDescriptor(
    TorrentTaskID task, QString relativePath)
{
    const_cast<CountingEngineClient*>(this)->note(QStringLiteral("streamFileDescriptor"));
    auto held = passHold(QStringLiteral("streamFileDescriptor"));
    co_await held;
    auto asking = inner_.streamFileDescriptor(task, relativePath);
    co_return co_await asking;
}

QCoro::Task<bool> CountingEngineClient::prioritizeStreamingRange(
    TorrentTaskID task, qint64 fileIndex, qint64 offset, qint64 length)
{
    const_cast<CountingEngineClient*>(this)->note(QStringLiteral("prioritizeStreamingRange"));
    return inner_.prioritizeStreamingRange(task, fileIndex, offset, length);
}

// Each query counts, so a reader that polls for bytes three times shows 3 here, whatever number of
// bytes came back.
QCoro::Task<qint64> CountingEngineClient::contiguousStreamingBytesAvailable(
    TorrentTaskID task, qint64 fileIndex, qint64 offset, qint64 length)
{
    const_cast<CountingEngineClient*>(this)->note(QStringLiteral("contiguousStreamingBytesAvailable"));
    return inner_.contiguousStreamingBytesAvailable(task, fileIndex, offset, length);
}

// Counts the call whether the answer is scripted or comes from the engine. It has to be a
// coroutine, as the scripted list must be wrapped in a task.
QCoro::Task<QList<TorrentStreamByteRange>> CountingEngineClient::downloadedStreamingRanges(
    TorrentTaskID task, qint64 fileIndex)
{
    const_cast<CountingEngineClient*>(this)->note(QStringLiteral("downloadedStreamingRanges"));
    // Tests whether the optional is set, not whether the list has entries. A scripted empty list
    // is still an answer and keeps the engine out; only std::nullopt lets the call through.
    if (scriptedStreamingRanges) {
        QList<TorrentStreamByteRange> answer = *scriptedStreamingRanges; // a copy: co_return moves from it
        co_return answer;
    }
    co_return co_await inner_.downloadedStreamingRanges(task, fileIndex);
}

QCoro::Task<> CountingEngineClient::clearStreamingPriorities(TorrentTaskID task)
{
    note(QStringLiteral("clearStreamingPriorities"));
    return inner_.clearStreamingPriorities(std::move(task));
}

// Only the act of subscribing is counted. The handler goes to the engine, which then calls it
// without passing through this wrapper, and the returned subscription is the engine's own.
TorrentEngineSubscription CountingEngineClient::subscribeToStreamingPiecesFinished(
    StreamingPiecesFinishedHandler handler)
{
    note(QStringLiteral("subscribeToStreamingPiecesFinished"));
    return inner_.subscribeToStreamingPiecesFinished(std::move(handler));
}

StoreResult<QList<TorrentTaskStoredTask>> CountingTaskRepository::loadAll()
{
    const_cast<CountingTaskRepository*>(this)->note(QStringLiteral("loadAll"));
    return inner_.loadAll();
}

StoreResult<QList<TorrentTaskStoredTask>> CountingTaskRepository::loadAllWithoutResumeData()
{
    const_cast<CountingTaskRepository*>(this)->note(QStringLiteral("loadAllWithoutResumeData"));
    return inner_.loadAllWithoutResumeData();
}

// Uses the key of the synchronous loadAll(), so one call to each gives count("loadAll") of 2. A
// test can limit full loads without caring which variant ran, but can't tell the two apart.
QCoro::Task<StoreResult<QList<TorrentTaskStoredTask>>> CountingTaskRepository::loadAllInBackground()
{
    note(QStringLiteral("loadAll"));
    return inner_.loadAllInBackground();
}

// Shares its key with the synchronous variant, as loadAllInBackground() does, yet stays apart from
// "loadAll". A test can therefore still see whether a load asked for the resume data.
QCoro::Task<StoreResult<QList<TorrentTaskStoredTask>>> CountingTaskRepository::loadAllWithoutResumeDataInBackground()
{
    note(QStringLiteral("loadAllWithoutResumeData"));
    return inner_.loadAllWithoutResumeDataInBackground();
}

StoreResult<std::optional<TorrentTaskRecord>> CountingTaskRepository::loadRecord(const QString& infoHash)
{
    const_cast<CountingTaskRepository*>(this)->note(QStringLiteral("loadRecord"));
    return inner_.loadRecord(infoHash);
}

// One call for many hashes counts as 1 and adds nothing to "loadRecord". This lets a test tell a
// batched read from a loop of single reads.
StoreResult<QHash<QString, TorrentTaskRecord>> CountingTaskRepository::loadRecords(const QStringList& infoHashes)
{
    note(QStringLiteral("loadRecords"));
    return inner_.loadRecords(infoHashes);
}

StoreResult<std::optional<TorrentTaskControlState>> CountingTaskRepository::loadControlState(const QString& infoHash)
{
    const_cast<CountingTaskRepository*>(this)->note(QStringLiteral("loadControlState"));
    return inner_.loadControlState(infoHash);
}

StoreResult<void> CountingTaskRepository::upsert(
    const TorrentTaskRecord& record, const TorrentTaskControlState& control)
{
    const_cast<CountingTaskRepository*>(this)->note(QStringLiteral("upsert"));
    return inner_.upsert(record, control);
}

StoreResult<void> CountingTaskRepository::updateRecord(const TorrentTaskRecord& record)
{
    const_cast<CountingTaskRepository*>(this)->note(QStringLiteral("updateRecord"));
    return inner_.updateRecord(record);
}

// Raises only its own count. The control isn't added to savedControlBatches, which holds batch
// saves alone.
StoreResult<void> CountingTaskRepository::saveControlState(const TorrentTaskControlState& control)
{
    const_cast<CountingTaskRepository*>(this)->note(QStringLiteral("saveControlState"));
    return inner_.saveControlState(control);
}

StoreResult<void> CountingTaskRepository::saveControlStates(const QList<TorrentTaskControlState>& controls)
{
    const_cast<CountingTaskRepository*>(this)->note(QStringLiteral("saveControlStates"));
    // Recorded before the store is called, so the batch is in the list even if the save then
    // fails. An empty batch adds an empty entry, which keeps the list in step with the calls.
    savedControlBatches.append(controls);
    return inner_.saveControlStates(controls);
}

StoreResult<bool> CountingTaskRepository::markDownloadCompletionReported(const QString& infoHash, const QString& guid)
{
    const_cast<CountingTaskRepository*>(this)->note(QStringLiteral("markDownloadCompletionReported"));
    return inner_.markDownloadCompletionReported(infoHash, guid);
}

StoreResult<void> CountingTaskRepository::updateDownloadLocation(
    const QString& infoHash, const QString& savePath, const std::optional<QByteArray>& bookmarkData)
{
    const_cast<CountingTaskRepository*>(this)->note(QStringLiteral("updateDownloadLocation"));
    return inner_.updateDownloadLocation(infoHash, savePath, bookmarkData);
}

// Counts a batch as the single updates it stands for: three locations raise
// "updateDownloadLocation" by 3, as three separate calls would. An empty list adds nothing to the
// count but is still passed on to the store.
StoreResult<void> CountingTaskRepository::updateDownloadLocations(const QList<TorrentTaskDownloadLocation>& locations)
{
    for (qsizetype i = 0; i < locations.size(); ++i)
        note(QStringLiteral("updateDownloadLocation"));
    return inner_.updateDownloadLocations(locations);
}

StoreResult<void> CountingTaskRepository::updateVerificationSession(
    const QString& infoHash, const std::optional<QDateTime>& startedAt, bool shouldPauseAfterCompletion)
{
    const_cast<CountingTaskRepository*>(this)->note(QStringLiteral("updateVerificationSession"));
    return inner_.updateVerificationSession(infoHash, startedAt, shouldPauseAfterCompletion);
}

StoreResult<void> CountingTaskRepository::updateProgress(const TorrentTaskRecord& record)
{
    const_cast<CountingTaskRepository*>(this)->note(QStringLiteral("updateProgress"));
    return inner_.updateProgress(record);
}

// Counted under its own name, apart from "updateProgress" and "saveCheckpoints". To show that no
// resume data was written by any of these routes, a test has to look at more than one count.
StoreResult<void> CountingTaskRepository::updateResumeData(const QString& infoHash, const QByteArray& resumeData,
    qint64 totalDownloaded, qint64 totalUploaded, qint64 totalSize)
{
    const_cast<CountingTaskRepository*>(this)->note(QStringLiteral("updateResumeData"));
    return inner_.updateResumeData(infoHash, resumeData, totalDownloaded, totalUploaded, totalSize);
}

StoreResult<TorrentTaskResumeDataTotals> CountingTaskRepository::storedResumeDataTotals(
    const QList<TorrentTaskResumeDataKey>& keys)
{
    const_cast<CountingTaskRepository*>(this)->note(QStringLiteral("storedResumeDataTotals"));
    return inner_.storedResumeDataTotals(keys);
}

// Counts one save per call, however many checkpoints the list holds, so a test can check that
// progress of several tasks was written together.
QCoro::Task<StoreResult<void>> CountingTaskRepository::saveCheckpoints(
    QList<TorrentTaskCheckpoint> checkpoints, CancellationToken cancellation)
{
    const_cast<CountingTaskRepository*>(this)->note(QStringLiteral("saveCheckpoints"));
    return inner_.saveCheckpoints(checkpoints, cancellation);
}

StoreResult<void> CountingTaskRepository::deleteTask(const QString& infoHash)
{
    const_cast<CountingTaskRepository*>(this)->note(QStringLiteral("deleteTask"));
    return inner_.deleteTask(infoHash);
}

QCoro::Task<QString> CountingFileManager::standardizedDirectoryPath(QString path)
{
    const_cast<CountingFileManager*>(this)->note(QStringLiteral("standardizedDirectoryPath"));
    return inner_.standardizedDirectoryPath(path);
}

QCoro::Task<bool> CountingFileManager::isDownloadLocationAvailable(QString savePath)
{
    const_cast<CountingFileManager*>(this)->note(QStringLiteral("isDownloadLocationAvailable"));
    return inner_.isDownloadLocationAvailable(savePath);
}

// The wrapped manager does the actual file lookups, so the URLs depend on what it finds, while the
// count only shows that the use case asked.
QCoro::Task<QList<QUrl>> CountingFileManager::existingDownloadTargetURLs(
    TorrentFileTargetSnapshot task, QStringList engineFilePaths, QString taskName)
{
    const_cast<CountingFileManager*>(this)->note(QStringLiteral("existingDownloadTargetURLs"));
    return inner_.existingDownloadTargetURLs(task, engineFilePaths, taskName);
}

QCoro::Task<bool> CountingFileManager::isDownloadTargetMissing(TorrentFileTargetSnapshot task)
{
    const_cast<CountingFileManager*>(this)->note(QStringLiteral("isDownloadTargetMissing"));
    return inner_.isDownloadTargetMissing(task);
}

QCoro::Task<bool> CountingFileManager::hasMissingDownloadedFiles(
    TorrentFileTargetSnapshot task, QStringList engineFilePaths, TorrentImportFileEntries files)
{
    const_cast<CountingFileManager*>(this)->note(QStringLiteral("hasMissingDownloadedFiles"));
    return inner_.hasMissingDownloadedFiles(task, engineFilePaths, files);
}

QCoro::Task<bool> CountingFileManager::isInTrash(QUrl url)
{
    const_cast<CountingFileManager*>(this)->note(QStringLiteral("isInTrash"));
    return inner_.isInTrash(url);
}

// The count includes attempts that end in std::nullopt, so compare it with the stored result when
// a test needs to know whether a bookmark was made.
QCoro::Task<std::optional<QByteArray>> CountingFileManager::createBookmark(QUrl target, TorrentTaskID infoHash)
{
    const_cast<CountingFileManager*>(this)->note(QStringLiteral("createBookmark"));
    return inner_.createBookmark(target, infoHash);
}

QCoro::Task<std::optional<QUrl>> CountingFileManager::resolveBookmark(QByteArray bookmark, TorrentTaskID infoHash)
{
    const_cast<CountingFileManager*>(this)->note(QStringLiteral("resolveBookmark"));
    return inner_.resolveBookmark(bookmark, infoHash);
}

QCoro::Task<QString> CountingFileManager::deleteFilesItemCountText(QList<QUrl> targets)
{
    const_cast<CountingFileManager*>(this)->note(QStringLiteral("deleteFilesItemCountText"));
    return inner_.deleteFilesItemCountText(targets);
}

QCoro::Task<bool> CountingFileManager::applyFinderLabels(
    TorrentFinderLabels labels, QList<QUrl> targets, TorrentTaskID infoHash)
{
    const_cast<CountingFileManager*>(this)->note(QStringLiteral("applyFinderLabels"));
    return inner_.applyFinderLabels(labels, targets, infoHash);
}

// Passes shouldReveal on without calling it. The count rises even when the callback later says no,
// so check the returned bool as well to learn how the request ended.
QCoro::Task<bool> CountingFileManager::revealDownloadTarget(QUrl url, std::function<bool()> shouldReveal)
{
    const_cast<CountingFileManager*>(this)->note(QStringLiteral("revealDownloadTarget"));
    return inner_.revealDownloadTarget(url, shouldReveal);
}

// Both arguments are moved on because the wrapper has no further use for them; entries may be
// std::nullopt and is passed on in that form.
QCoro::Task<std::optional<QStringList>> CountingFileManager::resolveFileRenames(
    std::optional<TorrentImportFileEntries> entries, QString savePath)
{
    note(QStringLiteral("resolveFileRenames"));
    return inner_.resolveFileRenames(std::move(entries), std::move(savePath));
}

// Counted apart from cachedAvailableSpace(), so a test can tell a real request from a read of the
// cached value. forceRefresh isn't recorded, so forced and ordinary requests look alike in the
// count.
QCoro::Task<std::optional<qint64>> CountingFileManager::availableSpace(QString path, bool forceRefresh)
{
    const_cast<CountingFileManager*>(this)->note(QStringLiteral("availableSpace"));
    return inner_.availableSpace(path, forceRefresh);
}

std::optional<qint64> CountingFileManager::cachedAvailableSpace(const QString& path) const
{
    // The method is const but note() changes the counter, so constness is cast away. That is
    // defined behaviour only while the wrapper object itself isn't declared const.
    const_cast<CountingFileManager*>(this)->note(QStringLiteral("cachedAvailableSpace"));
    return inner_.cachedAvailableSpace(path);
}

// One call counts once for the whole list of URLs. What was really moved can be read only from the
// returned result.
TorrentFileTrashResult CountingFileManager::moveToTrash(const QList<QUrl>& urls, const TorrentTaskID& taskID)
{
    const_cast<CountingFileManager*>(this)->note(QStringLiteral("moveToTrash"));
    return inner_.moveToTrash(urls, taskID);
}

// Counted apart from "moveToTrash", so a test of an undone removal can expect 1 of each.
std::optional<QList<TorrentTrashedItem>> CountingFileManager::restoreFromTrash(
    const QList<TorrentTrashedItem>& items, const TorrentTaskID& taskID)
{
    const_cast<CountingFileManager*>(this)->note(QStringLiteral("restoreFromTrash"));
    return inner_.restoreFromTrash(items, taskID);
}

} // namespace vx::test
