/*
 * Drives playback of one file of a torrent and publishes its state through signals. configure()
 * binds task, files and store; start() takes a session and brings up a libVLC controller or the
 * system player, while a coroutine polls the engine for verified byte ranges. Reports of both
 * players end in setters that emit when a value differs. Work that finishes late is checked
 * against an identity that may have been replaced meanwhile: playerGeneration_ for the player's
 * source, metadataToken_ for file metadata, the session id for the monitor. The first failure
 * pauses or stops the players, and later ones are ignored.
 */
#include "Features/Torrents/Playback/Player/TorrentPlaybackWindowModel.h"

#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Features/Torrents/Application/UseCases/TorrentUseCaseContainer.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentEngineClient.h"
#include "Features/Torrents/Playback/Player/TorrentPlaybackAnalytics.h"
#include "Features/Torrents/Playback/Player/TorrentPlaybackMetadataLoader.h"
#include "Features/Torrents/Playback/Player/TorrentPlaybackRanges.h"
#include "Features/Torrents/Playback/TorrentPlaybackMatroskaIndexAnalyzer.h"
#include "Features/Torrents/Playback/TorrentPlaybackSession.h"
#include "Features/Torrents/Playback/TorrentPlaybackSource.h"
#include "Shared/Analytics/AnalyticsService.h"
#include "Shared/Concurrency/CancellableSleep.h"
#include "Shared/Logging/LogManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vx {

QString toString(TorrentPlaybackFailureReason reason)
{
    switch (reason) {
    case TorrentPlaybackFailureReason::UnsupportedFormat:
        return QStringLiteral("unsupportedFormat");
    case TorrentPlaybackFailureReason::Unavailable:
        return QStringLiteral("unavailable");
    case TorrentPlaybackFailureReason::FileMissing:
        return QStringLiteral("fileMissing");
    }
    return QStringLiteral("unavailable");
}

TorrentPlaybackWindowModel::TorrentPlaybackWindowModel(QObject* parent)
    : QObject(parent)
    , metadataLoader_(makeTorrentPlaybackMetadataLoader(makePlaybackMetadataReader({})))
{
    // Each tick stops the observation of file details and starts it anew. The timer runs from the
    // first arming until stopTaskObservation().
    fileDetailsRearm_.setInterval(std::chrono::minutes(1));
    connect(&fileDetailsRearm_, &QTimer::timeout, this, &TorrentPlaybackWindowModel::rearmFileDetailsObservation);
}

TorrentPlaybackWindowModel::~TorrentPlaybackWindowModel()
{
    // The monitor's loop ends at its next turn instead of sleeping on.
    if (monitorCancellation_)
        monitorCancellation_->cancel();
    // A file being read lets its player go.
    metadataCancellation_.cancel();
    stopTaskObservation();
}

// --- configuration and life cycle -----------------------------------------------------------

void TorrentPlaybackWindowModel::configure(const TorrentTaskID& taskID, const TorrentPlaybackFile& file,
    const TorrentPlaybackFiles& files, const TorrentTaskViewState& task, TorrentStore& store)
{
    // The old observation belongs to the old task and store, so it ends before either is replaced.
    if (auto stop = std::exchange(stopFileDetailsObservation_, {}))
        stop();
    // Gives out a new metadata token, so a loader still busy with the previous files can no longer
    // write into this model.
    resetFileMetadata();
    taskID_ = taskID;
    baseFiles_ = files;
    setTask(task);
    fileAvailabilityStore_ = &store;
    // pendingMetadataFileIDs_ is still empty here, so the metadata load inside refreshFiles()
    // finds nothing to do; the real one starts below, once the ids are filled in.
    refreshFiles(task);

    // Must follow refreshFiles(), because the file is looked up in files_ to get its live sizes.
    setCurrentFile(file);

    pendingMetadataFileIDs_.clear();
    for (const TorrentPlaybackFile& entry : std::as_const(files_))
        pendingMetadataFileIDs_.insert(entry.relativePath);
    loadFileMetadataIfNeeded(taskID, store);

    rearmFileDetailsObservation();
    // Without this a second configure() would leave two connections, and each change of the tasks
    // would be handled twice.
    QObject::disconnect(taskObservation_);
    QPointer<TorrentStore> source(&store);
    taskObservation_ = connect(&store, &TorrentStore::tasksChanged, this, [this, source] {
        if (source)
            handleTasks(source->tasks());
    });
}

// Returns the model to its state without a task. With taskID_ empty, handleTasks() and
// rearmFileDetailsObservation() do nothing until the next configure().
void TorrentPlaybackWindowModel::reset()
{
    tearDownPlayer();
    setVolume(1.0);
    resetFileMetadata();
    stopTaskObservation();
    taskID_.reset();
    baseFiles_.clear();
    setPhase(Phase::preparing());
}

void TorrentPlaybackWindowModel::rearmFileDetailsObservation()
{
    if (!taskID_ || !fileAvailabilityStore_)
        return;
    // The exchange empties the member before the stop function runs, so a nested call cannot stop
    // the same observation twice.
    if (auto stop = std::exchange(stopFileDetailsObservation_, {}))
        stop();
    stopFileDetailsObservation_ = fileAvailabilityStore_->observeFileDetails(*taskID_, std::chrono::seconds(1));
    // Starting a running QTimer restarts its interval, so the next renewal is a full minute after
    // the latest arming.
    fileDetailsRearm_.start();
}

void TorrentPlaybackWindowModel::stopTaskObservation()
{
    fileDetailsRearm_.stop();
    if (auto stop = std::exchange(stopFileDetailsObservation_, {}))
        stop();
    QObject::disconnect(taskObservation_);
    taskObservation_ = {};
}

// Ends playback for good reason once: a model that has already failed returns at once, so the
// first reason is the one that stays. The order below matters, because pausing a player and
// stopping the controller can call back into the model.
void TorrentPlaybackWindowModel::fail(TorrentPlaybackFailureReason reason)
{
    if (phase_.isFailed())
        return;
    LogManager::warning(
        QStringLiteral("[Playback] Player entered failure state reason=") + toString(reason), LogCategory::Ui);
    // Failed before the players are touched: QMediaPlayer reports its pause
    // synchronously, and a report that found the model still active would
    // fail it a second time from inside this call. Observers hear of it once
    // the players are stopped.
    phase_ = Phase::failed(reason);
    stopAvailabilityMonitoring();
    // The system player stays, paused, with its observations; a seek still
    // pending is dropped, so its completion cannot revive the model.
    pendingSystemSeek_.reset();
    if (player_)
        player_->pause();
    // Unlike the system player, the libVLC controller is let go of here.
    stopVLCController();
    Q_EMIT phaseChanged();
    // Comes last, since the handler may tear the model down or even delete it; no member may be
    // used after it.
    if (failureHandler_)
        failureHandler_();
}

// Shows a newly chosen file as preparing while no player exists yet; start() brings the player
// once there is a session. The optional warm-up runs after the teardown and is left out for a file
// that no engine takes.
void TorrentPlaybackWindowModel::beginPreparing(const TorrentPlaybackFile& file)
{
    tearDownPlayer();
    if (playerWarmUp_) {
        if (const std::optional<TorrentPlaybackEngineKind> kind = playbackEngineKind(file.relativePath))
            playerWarmUp_(*kind);
    }
    setCurrentFile(file);
    setPaused(false);
    setPhase(Phase::preparing());
}

void TorrentPlaybackWindowModel::start(const std::shared_ptr<TorrentPlaybackSession>& session)
{
    // Done before the session is looked at, so a null session still leaves the model without a
    // player.
    tearDownPlayer();
    if (!session)
        return;
    rearmFileDetailsObservation();
    // Descriptor and session id must be in place before the monitor starts: its coroutine runs at
    // once up to its first wait and ends if isMonitoring() does not find them.
    streamDescriptor_ = session->descriptor();
    fileAvailabilitySessionID_ = session->id();
    startAvailabilityMonitoring(session->descriptor(), session->id(), session->containerIndexAnalyzer(),
        session->prefetchContainerIndexRanges());
    const TorrentPlaybackSource& source = session->source();
    // A libVLC source has its URL ready and starts within this call. A system source must first
    // have its URL made by the resource loader, so it starts later and carries the current
    // generation along.
    if (source.engineKind() == TorrentPlaybackEngineKind::Vlc)
        startVLCPlayback(source.mediaURL, source.streamServer, session);
    else if (source.resourceLoader)
        startSystemSource(this, source.resourceLoader, playerGeneration_);
}

// Holds the model weakly and the loader strongly over the wait, so the window may close meanwhile.
// The generation tells whether the player this URL was meant for is still wanted.
QCoro::Task<> TorrentPlaybackWindowModel::startSystemSource(
    QPointer<TorrentPlaybackWindowModel> self, std::shared_ptr<TorrentPlaybackResourceLoader> loader, QUuid generation)
{
    QUrl url;
    try {
        url = co_await loader->makeSource();
    } catch (const TorrentPlaybackCancelled&) {
        // A cancellation is no failure and is not shown.
        co_return;
    } catch (...) {
        // The loader's own recorded reason goes before the one derived from the exception. An
        // error that arrives after a teardown is dropped, or it would fail the next file.
        if (self && self->playerGeneration_ == generation)
            self->fail(loader->recordedFailureReason().value_or(playbackFailureReason(std::current_exception())));
        co_return;
    }
    // A teardown (another file, a stop, the window closing) came first.
    if (self && self->playerGeneration_ == generation && self->isActive())
        self->startSystemPlayback(url, std::move(loader));
}

void TorrentPlaybackWindowModel::handleSessionStop(const QUuid& id)
{
    // A session that stops late, after another has started, has a different id and must not end
    // the new one's monitor. The player itself is left alone.
    if (fileAvailabilitySessionID_ == id)
        stopAvailabilityMonitoring();
}

bool TorrentPlaybackWindowModel::isEffectivelyPaused() const
{
    // During a seek the system player is paused on purpose, so the wish stored with the seek is
    // the answer, not the player's state.
    if (pendingSystemSeek_)
        return !pendingSystemSeek_->shouldResumePlayback;
    if (player_)
        return player_->timeControlStatus() == TorrentPlaybackSystemPlayer::TimeControlStatus::Paused;
    if (vlcController_)
        return vlcController_->isPaused();
    return isPlaybackPaused_;
}

void TorrentPlaybackWindowModel::togglePlayPause()
{
    // While preparing there is no player to toggle, and after a failure there is nothing to
    // resume.
    if (phase_.kind != Phase::Kind::Buffering && phase_.kind != Phase::Kind::Ready)
        return;
    // Just the press that starts playback is logged, and it is logged before the player changes
    // isPlaybackPaused_.
    if (isPlaybackPaused_) {
        const qint64 bufferPercent = analyticsBufferPercent(currentFile_);
        (analytics_ ? *analytics_ : AnalyticsService::shared())
            .logPlayerPlayClicked(bufferPercent, task_ ? task_->downloadRate : 0);
    }
    // A pending seek has its own toggle. Otherwise a player that plays or waits is paused, one at
    // its end starts over from 0, and a paused one goes on.
    if (player_) {
        if (pendingSystemSeek_)
            togglePendingSystemSeek();
        else if (player_->timeControlStatus() != TorrentPlaybackSystemPlayer::TimeControlStatus::Paused)
            player_->pause();
        else if (isSystemPlayerAtEnd())
            seekSystemPlayer(0, true);
        else
            player_->play();
    } else if (vlcController_) {
        vlcController_->togglePlayback();
    }
}

// --- user operations --------------------------------------------------------------------------

bool TorrentPlaybackWindowModel::canSeek() const
{
    // Seeking needs a player that can seek and a known duration.
    if (!(playbackDuration_ > 0))
        return false;
    // libVLC decides for itself whether its media can seek; the system player counts as able to as
    // soon as it exists.
    return vlcController_ ? vlcController_->canSeek() : player_ != nullptr;
}

void TorrentPlaybackWindowModel::seek(double target)
{
    if (!std::isfinite(target) || target < 0 || !canSeek())
        return;
    // A target past the end lands on the end: 130 in a file of 120 s becomes 120.
    target = std::min(target, playbackDuration_);
    if (player_) {
        // A second seek takes over the wish of the first. When a playing file is dragged to 50 and
        // then to 60, the player is already paused by the first seek, and asking it would leave
        // playback stopped.
        const bool resume = pendingSystemSeek_
            ? pendingSystemSeek_->shouldResumePlayback
            : player_->timeControlStatus() != TorrentPlaybackSystemPlayer::TimeControlStatus::Paused;
        seekSystemPlayer(target, resume);
        return;
    }
    // The position is shown before libVLC reports it, so the slider does not fall back in between.
    setPosition(target);
    if (vlcController_)
        vlcController_->seek(target);
}

void TorrentPlaybackWindowModel::setVolume(double volume)
{
    // A value that is not finite becomes full volume and the rest is cut to 0 to 1, so 1.7 becomes
    // 1.
    const double value = std::isfinite(volume) ? std::clamp(volume, 0.0, 1.0) : 1.0;
    if (value == playbackVolume_)
        return;
    // Kept in the model as well, since a player made later starts with it.
    playbackVolume_ = value;
    if (player_)
        player_->setVolume(float(value));
    if (vlcController_)
        vlcController_->setVolume(value);
    Q_EMIT volumeChanged();
}

void TorrentPlaybackWindowModel::setFullScreen(bool isFullScreen)
{
    if (isFullScreen_ == isFullScreen)
        return;
    isFullScreen_ = isFullScreen;
    Q_EMIT fullScreenChanged();
}

// --- players and monitors -------------------------------------------------------------------

void TorrentPlaybackWindowModel::tearDownPlayer()
{
    stopAvailabilityMonitoring();
    // From here on a source still being made for the old player fails the generation check in
    // startSystemSource().
    playerGeneration_ = QUuid::createUuid();
    // The observations are cut before the player is paused and dropped, because its pause is
    // reported from inside the call and would otherwise change the state being cleared here.
    for (const QMetaObject::Connection& observation : std::as_const(playerObservations_))
        QObject::disconnect(observation);
    playerObservations_.clear();
    setBufferedRanges({});
    // Goes before cancelPendingSeeks(), so the completion that cancelling triggers finds no seek
    // to act on.
    pendingSystemSeek_.reset();
    if (player_) {
        player_->cancelPendingSeeks();
        player_->pause();
        player_->replaceCurrentItemWithNone();
        player_.reset();
    }
    // Kept until the player that reads through it is gone.
    resourceLoader_.reset();
    stopVLCController();
    avPlayerDidReachEnd_ = false;
    setPaused(false);
    setPosition(0);
    setDuration(0);
}

void TorrentPlaybackWindowModel::updateDuration(double duration)
{
    // Written as a negation so that NaN is caught too. An unusable value leaves the last known
    // duration in place.
    if (!(duration > 0) || !std::isfinite(duration))
        return;
    setDuration(duration);
    setPosition(std::min(duration, playbackPosition_));
    setBufferedRanges(normalizedPlaybackRanges(bufferedRanges_, duration));
    // Cut anew from the raw ranges, not from those shown. With a raw range of 0 to 120, a first
    // duration of 100 shows 0 to 100, and a corrected one of 130 brings back 0 to 120.
    setContainerPlayableRanges(normalizedPlaybackRanges(rawContainerPlayableRanges_, duration));
    refreshApproximatePlayableRanges();
    // Also remembered for the file list. A file without an entry reads as 0, which differs from
    // any duration that gets this far.
    if (currentFile_ && fileDurations_.value(currentFile_->relativePath) != duration) {
        fileDurations_.insert(currentFile_->relativePath, duration);
        Q_EMIT fileMetadataChanged();
    }
}

void TorrentPlaybackWindowModel::handleTasks(const TorrentTaskViewStates& tasks)
{
    if (!taskID_)
        return;
    const auto found = std::find_if(
        tasks.cbegin(), tasks.cend(), [&](const TorrentTaskViewState& task) { return task.id == taskID_->rawValue; });
    // A task missing from the list leaves the last state on show and does not stop playback.
    if (found == tasks.cend())
        return;
    // Worked out before setTask() overwrites the task it compares with. Rebuilding looks at the
    // disk for files, so it is left out when neither the file entries nor the save path changed.
    const bool rebuildsFiles = !task_ || found->files != task_->files || found->savePath != task_->savePath;
    setTask(*found);
    if (rebuildsFiles)
        refreshFiles(*found);
}

// Builds the list from baseFiles_, the files as configure() got them, and lays the task's current
// sizes over it. Working from the base keeps the question whether a file was complete at the start
// answerable on each refresh.
void TorrentPlaybackWindowModel::refreshFiles(const TorrentTaskViewState& task)
{
    // The pointers lead into task.files and are valid during this call. When a path occurs twice,
    // its first entry counts.
    QHash<QString, const TorrentImportFileEntry*> entriesByPath;
    for (const TorrentImportFileEntry& entry : task.files) {
        if (!entriesByPath.contains(entry.path))
            entriesByPath.insert(entry.path, &entry);
    }
    TorrentPlaybackFiles files;
    files.reserve(baseFiles_.size());
    for (const TorrentPlaybackFile& base : std::as_const(baseFiles_)) {
        const TorrentImportFileEntry* entry = entriesByPath.value(base.relativePath);
        // A file the task does not list keeps its configured values, so the list keeps its length
        // and order.
        if (!entry) {
            files.append(base);
            continue;
        }
        TorrentPlaybackFile file = base;
        file.size = entry->size;
        file.downloadedBytes = entry->downloadedBytes;
        // A file still downloading can always be streamed; one that was
        // complete when the window opened only while it is on disk.
        file.isLocallyAvailable
            = !base.isComplete() || QFileInfo::exists(QDir::cleanPath(QDir(task.savePath).filePath(base.relativePath)));
        files.append(file);
    }
    if (files != files_) {
        files_ = std::move(files);
        Q_EMIT filesChanged();
    }
    // Runs once files_ holds the new byte counts, which the estimator compares with its earlier
    // sample.
    updateFileDownloadRates(task.downloadRate);
    // A file that has just become complete may now be readable, so each refresh tries the pending
    // ones again.
    if (taskID_ && fileAvailabilityStore_)
        loadFileMetadataIfNeeded(*taskID_, *fileAvailabilityStore_);
}

void TorrentPlaybackWindowModel::resetFileMetadata()
{
    // Results that still arrive with the old token are ignored by the setters and by
    // finishMetadataLoader().
    metadataToken_ = QUuid::createUuid();
    // A fresh source takes the place of the cancelled one, so the next loader does not start out
    // cancelled.
    std::exchange(metadataCancellation_, CancellationSource()).cancel();
    // Cleared without waiting for the old loader, whose finish is refused because of its token.
    metadataLoaderRunning_ = false;
    metadataRefreshMissed_ = false;
    pendingMetadataFileIDs_.clear();
    const bool hadMetadata = !fileDurations_.isEmpty() || !fileThumbnails_.isEmpty() || !fileDownloadRates_.isEmpty();
    fileDurations_.clear();
    fileThumbnails_.clear();
    fileDownloadRates_.clear();
    fileRateEstimator_ = {};
    if (hadMetadata)
        Q_EMIT fileMetadataChanged();
}

// Hands the pending files that can be read now to the loader, one run at a time. A call during a
// run is just noted, and finishMetadataLoader() makes up for it.
void TorrentPlaybackWindowModel::loadFileMetadataIfNeeded(const TorrentTaskID& taskID, TorrentStore& store)
{
    if (metadataLoaderRunning_) {
        metadataRefreshMissed_ = true;
        return;
    }
    TorrentPlaybackFiles eligible;
    for (const TorrentPlaybackFile& file : std::as_const(files_)) {
        if (!pendingMetadataFileIDs_.contains(file.relativePath))
            continue;
        // A libVLC file is read for its duration and picture only once it is
        // complete; the system player reads what it needs from a partial one.
        if (vlcPlaybackExtensions().contains(playbackPathExtension(file.relativePath)) && !file.isComplete())
            continue;
        eligible.append(file);
    }
    if (eligible.isEmpty())
        return;
    // Taken out before the run, so a later refresh does not hand the same file out again. The
    // loader puts one back with returnPendingMetadataFile() when it cannot be read yet.
    for (const TorrentPlaybackFile& file : std::as_const(eligible))
        pendingMetadataFileIDs_.remove(file.relativePath);
    if (!metadataLoader_)
        return;
    // Both flags are set before the call, because a loader that ends without waiting calls
    // finishMetadataLoader() from inside it.
    metadataLoaderRunning_ = true;
    metadataRefreshMissed_ = false;
    metadataLoader_(
        QPointer<TorrentPlaybackWindowModel>(this), QPointer<TorrentStore>(&store), metadataToken_, eligible, taskID);
}

void TorrentPlaybackWindowModel::setDurationProbe(DurationProbe probe)
{
    metadataLoader_ = makeTorrentPlaybackMetadataLoader(makePlaybackMetadataReader(std::move(probe)));
}

void TorrentPlaybackWindowModel::finishMetadataLoader(const QUuid& token)
{
    // A loader of an earlier configuration must not clear the flag of the one running now.
    if (token != metadataToken_ || !metadataLoaderRunning_)
        return;
    // Cleared before the retry, which would otherwise only note another missed refresh.
    metadataLoaderRunning_ = false;
    // A file that completed while the loader ran has had its last refresh.
    if (std::exchange(metadataRefreshMissed_, false) && taskID_ && fileAvailabilityStore_)
        loadFileMetadataIfNeeded(*taskID_, *fileAvailabilityStore_);
}

void TorrentPlaybackWindowModel::returnPendingMetadataFile(const QUuid& token, const QString& relativePath)
{
    // With an old token the path belongs to a list that was replaced and must not enter the new
    // pending set.
    if (token == metadataToken_)
        pendingMetadataFileIDs_.insert(relativePath);
}

void TorrentPlaybackWindowModel::setFileDuration(const QUuid& token, const QString& relativePath, double duration)
{
    if (token != metadataToken_)
        return;
    // The default of -1 makes a missing entry differ from a reported 0.
    if (fileDurations_.value(relativePath, -1) != duration) {
        fileDurations_.insert(relativePath, duration);
        Q_EMIT fileMetadataChanged();
    }
    // Passed on even when the stored value is unchanged, since the controller may have been made
    // after it was stored.
    if (currentFile_ && currentFile_->relativePath == relativePath && vlcController_)
        offerFallbackDuration(*vlcController_, duration);
}

void TorrentPlaybackWindowModel::offerFallbackDuration(VLCPlaybackControlling& controller, double duration)
{
    // The libVLC player shows it until the media tells its own length; it
    // takes only a real duration, and nothing once stopped.
    if (controller.isStopped() || !std::isfinite(duration) || duration <= 0)
        return;
    // Set first, then refreshed, so that the refresh can already use the new value.
    controller.setFallbackDuration(duration);
    controller.refreshDuration();
}

void TorrentPlaybackWindowModel::setFileThumbnail(const QUuid& token, const QString& relativePath, const QImage& image)
{
    // A still read for a replaced file list is dropped.
    if (token != metadataToken_)
        return;
    fileThumbnails_.insert(relativePath, image);
    Q_EMIT fileMetadataChanged();
}

void TorrentPlaybackWindowModel::updateFileDownloadRates(qint64 taskDownloadRate)
{
    fileRateEstimator_.update(files_, taskDownloadRate);
    // Only files of the list: a sample skipped as too early keeps the rates
    // of a list the estimator saw before.
    QHash<QString, qint64> rates;
    // Files the estimator has no rate for stay out of the map instead of showing as 0.
    for (const TorrentPlaybackFile& file : std::as_const(files_)) {
        const auto rate = fileRateEstimator_.rates().constFind(file.relativePath);
        if (rate != fileRateEstimator_.rates().cend())
            rates.insert(file.relativePath, *rate);
    }
    if (rates != fileDownloadRates_) {
        fileDownloadRates_ = std::move(rates);
        Q_EMIT fileMetadataChanged();
    }
}

void TorrentPlaybackWindowModel::startAvailabilityMonitoring(const TorrentStreamFileDescriptor& descriptor,
    const QUuid& sessionID, std::shared_ptr<TorrentPlaybackMatroskaIndexAnalyzer> containerIndexAnalyzer,
    TorrentPlaybackRangePrefetch prefetchContainerIndexRanges)
{
    // At most one monitor is current; the exchange empties the member and the old loop sees its
    // token cancelled.
    if (auto running = std::exchange(monitorCancellation_, std::nullopt))
        running->cancel();
    setFullyDownloaded(false);
    clearPlayableRanges();
    // Without a task and a store there is nobody to ask, and the ranges just stay empty.
    if (!taskID_ || !fileAvailabilityStore_)
        return;
    monitorCancellation_.emplace();
    // The returned task is not kept: a QCoro task runs on without its handle. The loop ends by
    // itself through its token, the weak pointers or a changed session.
    runAvailabilityMonitor(this, fileAvailabilityStore_,
        MonitorInputs { sessionID, descriptor, *taskID_, std::move(containerIndexAnalyzer),
            std::move(prefetchContainerIndexRanges) },
        monitorCancellation_->token());
}

void TorrentPlaybackWindowModel::stopAvailabilityMonitoring()
{
    // Clearing the session id and the descriptor makes isMonitoring() false for the loop, in
    // addition to the cancelled token.
    fileAvailabilitySessionID_.reset();
    if (auto running = std::exchange(monitorCancellation_, std::nullopt))
        running->cancel();
    streamDescriptor_.reset();
    setFullyDownloaded(false);
    clearPlayableRanges();
}

void TorrentPlaybackWindowModel::clearPlayableRanges()
{
    // Drops the raw container ranges as well, or the next duration update would bring them back.
    applyContainerPlayableRanges({});
    if (!verifiedByteRanges_.isEmpty()) {
        verifiedByteRanges_.clear();
        refreshApproximatePlayableRanges();
    }
}

bool TorrentPlaybackWindowModel::isMonitoring(const MonitorInputs& inputs, const CancellationToken& cancellation) const
{
    // The token alone is not enough: the session and descriptor must still be those the loop was
    // started for, so an answer for one file cannot be shown for another.
    return !cancellation.isCancelled() && fileAvailabilitySessionID_ == inputs.sessionID
        && streamDescriptor_ == inputs.descriptor;
}

// Polls the engine until the file is whole or the monitor is no longer current. Each turn fetches
// the verified ranges, publishes them, may have the container's index analysed and may prefetch
// index bytes, then sleeps. The model and the store are held weakly and checked after waits, as
// either can go away during one.
QCoro::Task<> TorrentPlaybackWindowModel::runAvailabilityMonitor(QPointer<TorrentPlaybackWindowModel> self,
    QPointer<TorrentStore> store, MonitorInputs inputs, CancellationToken cancellation)
{
    using Status = TorrentPlaybackMatroskaIndexStatus;
    // The ranges whose analysis is settled; while the engine reports the same list, no new
    // analysis is made.
    std::optional<QList<TorrentStreamByteRange>> lastAnalyzedRanges;
    QList<TorrentStreamByteRange> lastRequestedIndexRanges;
    // Tries for the index bytes last asked for: 0 is none, 1 allows one more, 2 ends them until
    // other bytes are needed.
    int indexPrefetchAttempts = 0;
    // Analyses in a row that came back as unavailable.
    int pendingReanalysisCount = 0;
    const auto guard = [&] { return self && store && self->isMonitoring(inputs, cancellation); };

    while (guard()) {
        const QList<TorrentStreamByteRange> ranges
            = co_await store->useCases().engine().downloadedStreamingRanges(inputs.taskID, inputs.descriptor.fileIndex);
        if (!guard())
            co_return;
        // Judged on the merged form: adjacent verified runs that cover the
        // file are one whole file, or the monitor would poll it forever.
        const QList<TorrentStreamByteRange> merged = normalizedByteRanges(ranges);
        // For a size of 100, the runs 0 to 60 and 60 to 100 merge into 0 to 100 and count as
        // whole; 0 to 60 and 61 to 100 stay two and do not. A size of 0 is not taken as complete.
        const bool complete = inputs.descriptor.size > 0 && merged.size() == 1 && merged.first().start <= 0
            && merged.first().end >= inputs.descriptor.size;
        self->setFullyDownloaded(complete);
        // For the controller completeness goes one way: a source it already holds as complete is
        // not turned back by a later answer.
        if (self->vlcController_)
            self->vlcController_->setSourceComplete(self->vlcController_->isSourceComplete() || complete);
        if (complete) {
            // The separate flag says the file is whole, so partial ranges have no more use.
            self->clearPlayableRanges();
            // The signals above may have started another session, whose cancellation source must
            // stay; it is dropped just when it still belongs to this loop.
            if (self->monitorCancellation_ && !self->monitorCancellation_->isCancelled()
                && self->fileAvailabilitySessionID_ == inputs.sessionID)
                self->monitorCancellation_.reset();
            co_return;
        }
        if (self->verifiedByteRanges_ != ranges) {
            self->verifiedByteRanges_ = ranges;
            self->refreshApproximatePlayableRanges();
        }

        // An analysis is due for the first answer, for changed ranges, or for unchanged ones while
        // a retry is outstanding.
        const bool analyses
            = inputs.analyzer && !(lastAnalyzedRanges && *lastAnalyzedRanges == ranges && pendingReanalysisCount <= 0);
        if (inputs.analyzer && !analyses)
            pendingReanalysisCount = 0;
        if (analyses) {
            const TorrentPlaybackMatroskaIndexAnalysis analysis
                = co_await inputs.analyzer->analyze(ranges, cancellation);
            // The analysis can take a while, so a result for a session that ended meanwhile is
            // thrown away.
            if (!guard())
                co_return;
            self->applyContainerPlayableRanges(analysis.playableRanges);
            switch (analysis.status) {
            case Status::analyzed:
            case Status::unsupported:
                lastAnalyzedRanges = ranges;
                pendingReanalysisCount = 0;
                break;
            case Status::unavailable:
                // The count goes 0, 1, 2, and the third unavailable answer in a row settles these
                // ranges. After that the loop waits for the engine to report other ranges before
                // it tries again.
                if (pendingReanalysisCount + 1 > 2) {
                    lastAnalyzedRanges = ranges;
                    pendingReanalysisCount = 0;
                } else {
                    ++pendingReanalysisCount;
                }
                break;
            case Status::needsIndexBytes: {
                const QList<TorrentStreamByteRange>& needed = analysis.neededRanges;
                pendingReanalysisCount = 0;
                // The same bytes were already fetched, or failed twice, and the analyzer still
                // asks for them. Asking again would repeat on each poll, so the ranges are marked
                // as settled.
                if (needed == lastRequestedIndexRanges && indexPrefetchAttempts > 1) {
                    lastAnalyzedRanges = ranges;
                    indexPrefetchAttempts = 2;
                    break;
                }
                if (needed != lastRequestedIndexRanges) {
                    // Different bytes are a new request with its own tries.
                    lastRequestedIndexRanges = needed;
                    indexPrefetchAttempts = 0;
                }
                // Without a prefetch function the loop can just wait for the download to bring the
                // bytes.
                if (!inputs.prefetch) {
                    lastAnalyzedRanges = ranges;
                    break;
                }
                const bool fetched = co_await inputs.prefetch(needed);
                // A first failure forgets the settled ranges, so the next poll analyses and
                // fetches once more. A success, or a second failure, sets the count to 2 and ends
                // the tries for these bytes.
                if (!fetched && indexPrefetchAttempts <= 0) {
                    lastAnalyzedRanges.reset();
                    indexPrefetchAttempts = 1;
                } else {
                    lastAnalyzedRanges = ranges;
                    indexPrefetchAttempts = 2;
                }
                break;
            }
            }
        }
        // The model may have gone during the prefetch. Until here just locals were changed after
        // it, and the next line reads the poll interval from the model.
        if (!self)
            co_return;
        // False means the sleep was cut short by the cancellation, so the loop ends without
        // another request.
        if (!co_await sleepFor(self->pollInterval_, cancellation))
            co_return;
    }
}

void TorrentPlaybackWindowModel::applyContainerPlayableRanges(const QList<TorrentPlaybackBufferedRange>& ranges)
{
    // Kept without an upper bound, so that updateDuration() can cut them to whatever duration
    // becomes known.
    rawContainerPlayableRanges_ = normalizedPlaybackRanges(ranges, std::nullopt);
    // While the duration is unknown nothing is shown, as the ranges could not be placed on the
    // progress bar.
    setContainerPlayableRanges(std::isfinite(playbackDuration_) && playbackDuration_ > 0
            ? normalizedPlaybackRanges(rawContainerPlayableRanges_, playbackDuration_)
            : QList<TorrentPlaybackBufferedRange> {});
}

void TorrentPlaybackWindowModel::refreshApproximatePlayableRanges()
{
    // Needs the descriptor for the file size. With a duration of 0 the estimate comes out empty,
    // and updateDuration() calls this again once a real one arrives.
    setApproximatePlayableRanges(streamDescriptor_
            ? estimatedPlayableRanges(verifiedByteRanges_, streamDescriptor_->size, playbackDuration_)
            : QList<TorrentPlaybackBufferedRange> {});
}

// --- libVLC player ---------------------------------------------------------------------------

void TorrentPlaybackWindowModel::startVLCPlayback(const QUrl& mediaURL,
    std::shared_ptr<TorrentPlaybackRangeServer> streamServer, const std::shared_ptr<TorrentPlaybackSession>& session)
{
    // A build without the libVLC player says so rather than wait for ever.
    if (!vlcControllerFactory_) {
        fail(TorrentPlaybackFailureReason::UnsupportedFormat);
        return;
    }
    // The controller keeps the loading function below, and a strong reference in it would hold the
    // session for as long as the controller lives.
    std::weak_ptr<TorrentPlaybackSession> weakSession = session;
    VLCPlaybackControlling::Configuration configuration {
        .mediaURL = mediaURL,
        .streamServer = std::move(streamServer),
        .volume = playbackVolume_,
        .isSourceComplete = isCurrentFileFullyDownloaded_,
        .fallbackDuration = session && session->initialDuration() ? *session->initialDuration() : 0,
        .loadFallbackDuration = [weakSession]() -> QCoro::Task<std::optional<double>> {
            if (const auto held = weakSession.lock())
                co_return co_await held->loadFallbackDuration();
            co_return std::nullopt;
        },
    };
    std::shared_ptr<VLCPlaybackControlling> controller = vlcControllerFactory_(std::move(configuration));
    if (!controller) {
        // A factory that returns nothing is treated like a missing one.
        fail(TorrentPlaybackFailureReason::UnsupportedFormat);
        return;
    }
    // A duration found earlier for this file shows at once.
    if (currentFile_)
        offerFallbackDuration(*controller, fileDurations_.value(currentFile_->relativePath, 0));
    QPointer<TorrentPlaybackWindowModel> self(this);
    // The handlers hold the model weakly because stopVLCController() lets the controller live on
    // for a turn, possibly longer than the model. A late ready must not revive a failed model, so
    // isActive() is asked.
    controller->readyHandler = [self] {
        if (self && self->isActive())
            self->setPhase(Phase::ready());
    };
    controller->failureHandler = [self](TorrentPlaybackFailureReason reason) {
        if (self)
            self->fail(reason);
    };
    // The slots below keep a plain pointer: their connections end with the controller, while a
    // shared pointer held by its own connections would keep it alive.
    VLCPlaybackControlling* raw = controller.get();
    const auto showPaused = [this, raw] { setPaused(raw->isPaused()); };
    const auto showPosition = [this, raw] {
        const double position = raw->position();
        setPosition(std::isfinite(position) && position >= 0 ? position : 0);
    };
    const auto showDuration = [this, raw] { updateDuration(raw->duration()); };
    // Buffering reports move the phase between buffering and ready alone, so they cannot bring
    // back a failed model or end the preparing phase early.
    const auto showBuffering = [this, raw] {
        if (phase_.kind == Phase::Kind::Buffering || phase_.kind == Phase::Kind::Ready)
            setPhase(raw->isBuffering() ? Phase::buffering() : Phase::ready());
    };
    playerObservations_ = {
        connect(raw, &VLCPlaybackControlling::pausedChanged, this, showPaused),
        connect(raw, &VLCPlaybackControlling::positionChanged, this, showPosition),
        connect(raw, &VLCPlaybackControlling::durationChanged, this, showDuration),
        connect(raw, &VLCPlaybackControlling::bufferingChanged, this, showBuffering),
    };
    // The signals tell of changes from now on, so the current values are read once by hand.
    showPaused();
    showPosition();
    showDuration();
    showBuffering();
    vlcController_ = std::move(controller);
    // Stays buffering until readyHandler or a buffering report says otherwise.
    setPhase(Phase::buffering());
}

void TorrentPlaybackWindowModel::stopVLCController()
{
    // Emptied before stop(), so whatever the stop calls back into finds no controller and a nested
    // call returns at once.
    std::shared_ptr<VLCPlaybackControlling> controller = std::exchange(vlcController_, nullptr);
    if (!controller)
        return;
    controller->stop();
    // A failure reaches the model from deep inside the controller (its
    // recovery pass, with the pass's timer in its timeout): the controller
    // must outlive that call, so it is let go on a later turn of the loop.
    // The application, not the model, holds it meanwhile: a model deleted by
    // its own failure handler would take it down inside the call again.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [held = std::move(controller)]() mutable { held.reset(); }, Qt::QueuedConnection);
}

// --- system player --------------------------------------------------------------------------

bool TorrentPlaybackWindowModel::isActive() const
{
    // Preparing counts as active too; this separates a failed model from all other phases.
    return phase_.kind != Phase::Kind::Failed;
}

void TorrentPlaybackWindowModel::startSystemPlayback(
    const QUrl& url, std::shared_ptr<TorrentPlaybackResourceLoader> resourceLoader)
{
    using Player = TorrentPlaybackSystemPlayer;
    player_.reset(
        (systemPlayerFactory_ ? systemPlayerFactory_ : &makeQtSystemPlayer)(url, &systemVideoOutput_).release());
    if (!player_) {
        // No player could be made (its worker did not start): nothing will play.
        fail(TorrentPlaybackFailureReason::Unavailable);
        return;
    }
    // Kept so that loaderFailure() can give the reason the loader recorded when the item fails.
    resourceLoader_ = std::move(resourceLoader);
    player_->setVolume(float(playbackVolume_));
    avPlayerDidReachEnd_ = false;
    setPhase(Phase::buffering());

    // Remembered to recognise below whether this very player is still the current one.
    Player* player = player_.get();
    playerObservations_ = {
        connect(player, &Player::itemStatusChanged, this, &TorrentPlaybackWindowModel::handleSystemItemStatus),
        connect(
            player, &Player::playbackBufferEmptyChanged, this, &TorrentPlaybackWindowModel::handleSystemBufferEmpty),
        connect(player, &Player::durationChanged, this,
            [this] {
                if (player_)
                    updateDuration(player_->duration());
            }),
        connect(player, &Player::loadedTimeRangesChanged, this,
            [this] {
                if (player_)
                    setBufferedRanges(normalizedPlaybackRanges(player_->loadedTimeRanges(), playbackDuration_));
            }),
        connect(player, &Player::timeControlStatusChanged, this,
            &TorrentPlaybackWindowModel::handleSystemTimeControlStatus),
        connect(player, &Player::didPlayToEnd, this, &TorrentPlaybackWindowModel::handleSystemPlayToEnd),
        connect(player, &Player::timeReported, this, &TorrentPlaybackWindowModel::updateSystemPlaybackPosition),
    };
    // The observations start with the current values.
    handleSystemItemStatus();
    // The status just handled may have failed the model, whose handler can tear this player down
    // or start another; the pointer must then not be used.
    if (player_ == nullptr || player != player_.get())
        return;
    handleSystemBufferEmpty();
    // Comes before the buffered ranges, which are cut to the duration it sets.
    updateDuration(player->duration());
    setBufferedRanges(normalizedPlaybackRanges(player->loadedTimeRanges(), playbackDuration_));
    handleSystemTimeControlStatus();
    // Comes last because play() reports its new state from inside the call, and the observers and
    // first values must be in place by then.
    player->play();
}

std::optional<TorrentPlaybackFailureReason> TorrentPlaybackWindowModel::loaderFailure() const
{
    return resourceLoader_ ? resourceLoader_->recordedFailureReason() : std::nullopt;
}

void TorrentPlaybackWindowModel::handleSystemItemStatus()
{
    if (!player_)
        return;
    if (player_->itemStatus() == TorrentPlaybackSystemPlayer::ItemStatus::Failed) {
        // The most exact source wins: first the loader's recorded reason, then the player's own,
        // else an unsupported format. A lost worker with no loader error gives Unavailable; a
        // plain media error gives UnsupportedFormat.
        fail(loaderFailure().value_or(
            player_->failureReason().value_or(TorrentPlaybackFailureReason::UnsupportedFormat)));
        return;
    }
    updateSystemPlayerPhase();
}

void TorrentPlaybackWindowModel::updateSystemPlayerPhase()
{
    if (!player_ || !isActive())
        return;
    if (player_->itemStatus() == TorrentPlaybackSystemPlayer::ItemStatus::Failed) {
        fail(loaderFailure().value_or(
            player_->failureReason().value_or(TorrentPlaybackFailureReason::UnsupportedFormat)));
        return;
    }
    // The player may look ready in the middle of a seek, since it is paused; the phase stays
    // buffering until the seek is finished.
    if (pendingSystemSeek_) {
        setPhase(Phase::buffering());
        return;
    }
    // A paused player with loaded media is ready too; it is waiting for data that makes it
    // buffering.
    const bool ready = player_->itemStatus() == TorrentPlaybackSystemPlayer::ItemStatus::ReadyToPlay
        && player_->timeControlStatus() != TorrentPlaybackSystemPlayer::TimeControlStatus::WaitingToPlay;
    setPhase(ready ? Phase::ready() : Phase::buffering());
}

void TorrentPlaybackWindowModel::handleSystemBufferEmpty()
{
    // Just enters the buffering phase; updateSystemPlayerPhase() leaves it again when the player's
    // state changes.
    if (player_ && player_->isPlaybackBufferEmpty() && isActive())
        setPhase(Phase::buffering());
}

void TorrentPlaybackWindowModel::handleSystemTimeControlStatus()
{
    if (!player_)
        return;
    const auto status = player_->timeControlStatus();
    if (!pendingSystemSeek_) {
        setPaused(status == TorrentPlaybackSystemPlayer::TimeControlStatus::Paused);
        // Playing again, or waiting to, means the end has been left.
        if (status != TorrentPlaybackSystemPlayer::TimeControlStatus::Paused)
            avPlayerDidReachEnd_ = false;
        updateSystemPlayerPhase();
        return;
    }
    // With a seek that should resume, the report of playing is what completes it, so it is checked
    // before the seek's own state is shown.
    if (finishPendingSystemSeekIfReady()) {
        updateSystemPlayerPhase();
        return;
    }
    // The player's pause is part of the seek, so the button shows what will hold afterwards.
    setPaused(!pendingSystemSeek_->shouldResumePlayback);
    setPhase(Phase::buffering());
}

void TorrentPlaybackWindowModel::handleSystemPlayToEnd()
{
    // An end reported during a seek belongs to the old position and would move the slider away
    // from the target.
    if (!player_ || !isActive() || pendingSystemSeek_)
        return;
    avPlayerDidReachEnd_ = true;
    setPaused(true);
    // Time is reported every quarter second, so the last report may read 99.8 of 100; this puts
    // the slider at the very end.
    if (playbackDuration_ > 0)
        setPosition(playbackDuration_);
    setPhase(Phase::ready());
}

void TorrentPlaybackWindowModel::updateSystemPlaybackPosition(double seconds)
{
    if (!player_)
        return;
    // Until the seek is finished the player may still report the old time; the target is shown
    // instead, so the slider does not jump back.
    if (pendingSystemSeek_) {
        setPosition(clampedSeekTarget(pendingSystemSeek_->target));
        return;
    }
    double position = std::isfinite(seconds) && seconds >= 0 ? seconds : 0;
    if (playbackDuration_ > 0)
        position = std::min(position, playbackDuration_);
    setPosition(position);
}

double TorrentPlaybackWindowModel::clampedSeekTarget(double target) const
{
    // Negative, infinite and NaN targets become 0; with an unknown duration there is no upper
    // limit.
    double position = std::isfinite(target) && target > 0 ? target : 0;
    if (std::isfinite(playbackDuration_) && playbackDuration_ > 0)
        position = std::min(position, playbackDuration_);
    return position;
}

// Starts a seek in three stages: pause and ask for the new time, learn of its completion in
// completeSystemSeek(), and end in finishPendingSystemSeekIfReady() once the player is as wanted.
void TorrentPlaybackWindowModel::seekSystemPlayer(double target, bool resumePlayback)
{
    if (!player_ || !isActive())
        return;
    const QUuid id = QUuid::createUuid();
    // Stored before pause(), which reports from inside the call: handleSystemTimeControlStatus()
    // must find the seek there, or it would show the player as paused and ready. A newer seek
    // replaces this entry, and its id makes the older completion void.
    pendingSystemSeek_ = PendingSystemSeek { id, target, resumePlayback, false };
    avPlayerDidReachEnd_ = false;
    setPosition(clampedSeekTarget(target));
    setPaused(!resumePlayback);
    setPhase(Phase::buffering());
    player_->pause();
    // Ends an earlier seek with false, which completeSystemSeek() ignores.
    player_->cancelPendingSeeks();
    QPointer<TorrentPlaybackWindowModel> self(this);
    QPointer<TorrentPlaybackSystemPlayer> player(player_.get());
    player_->seek(target, [self, player, id](bool finished) {
        // Run on a later turn of the main thread, like every report.
        QMetaObject::invokeMethod(
            self.data(),
            [self, player, id, finished] {
                if (self && player && self->player_.get() == player.data())
                    self->completeSystemSeek(id, finished);
            },
            Qt::QueuedConnection);
    });
}

void TorrentPlaybackWindowModel::completeSystemSeek(const QUuid& id, bool finished)
{
    // Cancelled seeks, completions of replaced ones and those that arrive after a failure change
    // nothing.
    if (!finished || !player_ || !pendingSystemSeek_ || pendingSystemSeek_->id != id || !isActive())
        return;
    pendingSystemSeek_->didFinishSeeking = true;
    setPosition(clampedSeekTarget(pendingSystemSeek_->target));
    if (pendingSystemSeek_->shouldResumePlayback) {
        setPaused(false);
        setPhase(Phase::buffering());
        // The player may report playing from inside this call, which already finishes the seek;
        // the call below then finds none and returns false.
        player_->play();
    }
    finishPendingSystemSeekIfReady();
}

bool TorrentPlaybackWindowModel::finishPendingSystemSeekIfReady()
{
    // The seek stays pending until its completion has come, whatever the player reports before
    // that.
    if (!player_ || !pendingSystemSeek_ || !pendingSystemSeek_->didFinishSeeking || !isActive())
        return false;
    // A seek that should resume ends when the player really plays; while it waits for data the
    // phase stays buffering.
    if (pendingSystemSeek_->shouldResumePlayback
        && player_->timeControlStatus() != TorrentPlaybackSystemPlayer::TimeControlStatus::Playing)
        return false;
    // Taken out before the setters emit, so receivers see a model without a pending seek.
    const PendingSystemSeek seek = *std::exchange(pendingSystemSeek_, std::nullopt);
    setPosition(clampedSeekTarget(seek.target));
    setPaused(!seek.shouldResumePlayback);
    setPhase(Phase::ready());
    return true;
}

// Changes what happens after the seek rather than the seek itself. The player is started here just
// when the target was reached already; otherwise completeSystemSeek() acts on the new wish.
void TorrentPlaybackWindowModel::togglePendingSystemSeek()
{
    if (!player_ || !pendingSystemSeek_ || !isActive())
        return;
    const bool wasResuming = pendingSystemSeek_->shouldResumePlayback;
    pendingSystemSeek_->shouldResumePlayback = !wasResuming;
    setPaused(wasResuming);
    if (wasResuming) {
        player_->pause();
        // If the target was reached and the player was only waiting to resume, the seek ends here
        // as paused.
        finishPendingSystemSeekIfReady();
        return;
    }
    setPhase(Phase::buffering());
    if (pendingSystemSeek_->didFinishSeeking) {
        player_->play();
        finishPendingSystemSeekIfReady();
    }
}

bool TorrentPlaybackWindowModel::isSystemPlayerAtEnd() const
{
    if (!player_ || !player_->hasItem())
        return false;
    const double duration = player_->duration();
    const double now = player_->currentTime();
    // Without a known length and time the end cannot be told, and play simply goes on.
    if (!std::isfinite(duration) || duration <= 0 || !std::isfinite(now))
        return false;
    // The last half second counts as the end, so with a duration of 100 a press at 99.5 starts
    // over. The flag covers a player whose reported time stops short of that.
    return avPlayerDidReachEnd_ || now >= duration - 0.5;
}

// --- setters ----------------------------------------------------------------------------------

void TorrentPlaybackWindowModel::setCurrentFile(const TorrentPlaybackFile& file)
{
    // The list's entry, with its live sizes, when the list has the file.
    const auto match = std::find_if(files_.cbegin(), files_.cend(),
        [&](const TorrentPlaybackFile& entry) { return entry.relativePath == file.relativePath; });
    currentFile_ = match != files_.cend() ? *match : file;
    // Emitted even for the same file, unlike in the setters below, which stay silent when nothing
    // changes.
    Q_EMIT currentFileChanged();
}

void TorrentPlaybackWindowModel::setPhase(const Phase& phase)
{
    if (phase_ == phase)
        return;
    phase_ = phase;
    Q_EMIT phaseChanged();
}

void TorrentPlaybackWindowModel::setPaused(bool paused)
{
    if (isPlaybackPaused_ == paused)
        return;
    isPlaybackPaused_ = paused;
    Q_EMIT playbackChanged();
}

void TorrentPlaybackWindowModel::setPosition(double position)
{
    if (playbackPosition_ == position)
        return;
    playbackPosition_ = position;
    Q_EMIT playbackChanged();
}

void TorrentPlaybackWindowModel::setDuration(double duration)
{
    if (playbackDuration_ == duration)
        return;
    playbackDuration_ = duration;
    Q_EMIT playbackChanged();
}

void TorrentPlaybackWindowModel::setBufferedRanges(QList<TorrentPlaybackBufferedRange> ranges)
{
    if (bufferedRanges_ == ranges)
        return;
    bufferedRanges_ = std::move(ranges);
    Q_EMIT rangesChanged();
}

void TorrentPlaybackWindowModel::setContainerPlayableRanges(QList<TorrentPlaybackBufferedRange> ranges)
{
    if (containerPlayableRanges_ == ranges)
        return;
    containerPlayableRanges_ = std::move(ranges);
    Q_EMIT rangesChanged();
}

void TorrentPlaybackWindowModel::setApproximatePlayableRanges(QList<TorrentPlaybackBufferedRange> ranges)
{
    if (approximatePlayableRanges_ == ranges)
        return;
    approximatePlayableRanges_ = std::move(ranges);
    Q_EMIT rangesChanged();
}

void TorrentPlaybackWindowModel::setFullyDownloaded(bool complete)
{
    if (isCurrentFileFullyDownloaded_ == complete)
        return;
    isCurrentFileFullyDownloaded_ = complete;
    // Shares the signal of the ranges, since receivers show both as how much of the file can be
    // played.
    Q_EMIT rangesChanged();
}

void TorrentPlaybackWindowModel::setTask(const TorrentTaskViewState& task)
{
    if (task_ == task)
        return;
    task_ = task;
    Q_EMIT taskChanged();
}

} // namespace vx
