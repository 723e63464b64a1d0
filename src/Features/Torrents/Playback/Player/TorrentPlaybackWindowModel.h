#pragma once

#include "Features/Torrents/Model/TorrentStreamValues.h"
#include "Features/Torrents/Model/TorrentTaskID.h"
#include "Features/Torrents/Model/TorrentTaskViewState.h"
#include "Features/Torrents/Playback/Player/TorrentPlaybackSystemPlayer.h"
#include "Features/Torrents/Playback/Player/VLCPlaybackControlling.h"
#include "Features/Torrents/Playback/TorrentPlaybackBufferedRange.h"
#include "Features/Torrents/Playback/TorrentPlaybackFailure.h"
#include "Features/Torrents/Playback/TorrentPlaybackFile.h"
#include "Features/Torrents/Playback/TorrentPlaybackFileRateEstimator.h"
#include "Features/Torrents/Playback/TorrentPlaybackSession.h"
#include "Shared/Concurrency/Core/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace vx {

class AnalyticsService;
class TorrentPlaybackMatroskaIndexAnalyzer;
class TorrentPlaybackResourceLoader;
class TorrentStore;

// The one observable state of the player window. The presenter creates it once
// and reconfigures it for every request; the window's views read what it
// publishes and call its user operations (seek, volume); the player paths, the
// verified-range monitor and the metadata loader write its state.
//
// Whatever player is active, the views see one state: a phase, a paused flag,
// a position, a duration, a volume and three kinds of time ranges. Every
// setter notifies only when the value changed.
//
// Main thread only.
class TorrentPlaybackWindowModel final : public QObject {
    Q_OBJECT
public:
    // What the window shows.
    struct Phase {
        enum class Kind {
            Preparing, // no player yet: a session is prepared, or the window is idle
            Buffering, // a player exists and waits for data, its item or a seek
            Ready, // the player plays, or is paused with data at the position
            Failed, // the current file cannot be played on
        };
        Kind kind = Kind::Preparing;
        TorrentPlaybackFailureReason reason = TorrentPlaybackFailureReason::Unavailable; // Failed only

        static Phase preparing() { return {}; }
        static Phase buffering() { return { Kind::Buffering }; }
        static Phase ready() { return { Kind::Ready }; }
        static Phase failed(TorrentPlaybackFailureReason reason) { return { Kind::Failed, reason }; }
        bool isFailed() const { return kind == Kind::Failed; }
        // Failed phases are equal only with the same reason.
        friend bool operator==(const Phase& a, const Phase& b)
        {
            return a.kind == b.kind && (a.kind != Kind::Failed || a.reason == b.reason);
        }
    };

    // Loads the duration and thumbnail of the given files of the store's task
    // while `token` is the model's metadata token; ends the loader when done
    // (see finishMetadataLoader()). Empty: files get no metadata.
    using MetadataLoader = std::function<QCoro::Task<>(QPointer<TorrentPlaybackWindowModel> model,
        QPointer<TorrentStore> store, QUuid token, TorrentPlaybackFiles files, TorrentTaskID taskID)>;
    // The libVLC player's duration of served media within a time-out in seconds.
    using DurationProbe = std::function<QCoro::Task<std::optional<double>>(QUrl location, double timeoutSeconds)>;

    // A seek of the system player from its start until it is finished.
    struct PendingSystemSeek {
        QUuid id; // a completion carrying another one is stale
        double target = 0;
        bool shouldResumePlayback = false; // the play/pause toggle flips it meanwhile
        bool didFinishSeeking = false;
        friend bool operator==(const PendingSystemSeek&, const PendingSystemSeek&) = default;
    };

    explicit TorrentPlaybackWindowModel(QObject* parent = nullptr);
    ~TorrentPlaybackWindowModel() override;

    // --- published state --------------------------------------------------------------
    const Phase& phase() const { return phase_; }
    // The system player while a system-player source plays.
    TorrentPlaybackSystemPlayer* player() const { return player_.get(); }
    // Where the system player's frames go; the window's video surface shows
    // what it relays and sets its largest size.
    PlaybackFrameRelay& systemVideoOutput() { return systemVideoOutput_; }
    // The libVLC player while a libVLC source plays.
    VLCPlaybackControlling* vlcController() const { return vlcController_.get(); }
    const std::optional<TorrentPlaybackFile>& currentFile() const { return currentFile_; }
    const TorrentPlaybackFiles& files() const { return files_; }
    const std::optional<TorrentTaskViewState>& task() const { return task_; }
    bool isPlaybackPaused() const { return isPlaybackPaused_; }
    double playbackVolume() const { return playbackVolume_; }
    double playbackPosition() const { return playbackPosition_; }
    double playbackDuration() const { return playbackDuration_; }
    const QList<TorrentPlaybackBufferedRange>& bufferedRanges() const { return bufferedRanges_; }
    const QList<TorrentPlaybackBufferedRange>& containerPlayableRanges() const { return containerPlayableRanges_; }
    const QList<TorrentPlaybackBufferedRange>& approximatePlayableRanges() const { return approximatePlayableRanges_; }
    bool isCurrentFileFullyDownloaded() const { return isCurrentFileFullyDownloaded_; }
    bool isFullScreen() const { return isFullScreen_; }
    const QHash<QString, double>& fileDurations() const { return fileDurations_; }
    const QHash<QString, QImage>& fileThumbnails() const { return fileThumbnails_; }
    const QHash<QString, qint64>& fileDownloadRates() const { return fileDownloadRates_; }

    // --- configuration and life cycle -------------------------------------------------
    // Binds the model to a task for one request of the presenter: ends the
    // earlier file-details observation, clears the per-file metadata, derives
    // the file list from `task`, picks the current file, starts the metadata
    // loader, observes the task's file details every second and follows the
    // store's task list.
    void configure(const TorrentTaskID& taskID, const TorrentPlaybackFile& file, const TorrentPlaybackFiles& files,
        const TorrentTaskViewState& task, TorrentStore& store);
    // Returns the model to its idle state when the window closes.
    void reset();
    void setFailureHandler(std::function<void()> handler) { failureHandler_ = std::move(handler); }
    // Where "player_play_clicked" goes; none: the shared service.
    void setAnalytics(AnalyticsService* analytics) { analytics_ = analytics; }

    // The first failure counts: stops the monitor and the player, enters
    // Failed and calls the failure handler.
    void fail(TorrentPlaybackFailureReason reason);
    // A preparation starts for `file`.
    void beginPreparing(const TorrentPlaybackFile& file);
    // A prepared session starts playing.
    void start(const std::shared_ptr<TorrentPlaybackSession>& session);
    // The session `id` stopped.
    void handleSessionStop(const QUuid& id);
    bool isEffectivelyPaused() const;
    void togglePlayPause();

    // --- user operations --------------------------------------------------------------
    bool canSeek() const;
    void seek(double target);
    void setVolume(double volume);
    void setFullScreen(bool isFullScreen);

    // --- players and monitors ---------------------------------------------------------
    // Stops the monitor and whichever player exists; the phase stays.
    void tearDownPlayer();
    void updateDuration(double duration);
    // Every publication of the store's task list.
    void handleTasks(const TorrentTaskViewStates& tasks);
    void refreshFiles(const TorrentTaskViewState& task);
    void resetFileMetadata();
    void loadFileMetadataIfNeeded(const TorrentTaskID& taskID, TorrentStore& store);
    void updateFileDownloadRates(qint64 taskDownloadRate);

    // The verified-range monitor of the session `sessionID`: polls the verified
    // bytes of the file every half second, publishes whether it is complete
    // and its playable time ranges, and runs the container index analysis
    // with its prefetch when there is an analyzer. Ends by itself once the
    // file is complete or another session took over.
    void startAvailabilityMonitoring(const TorrentStreamFileDescriptor& descriptor, const QUuid& sessionID,
        std::shared_ptr<TorrentPlaybackMatroskaIndexAnalyzer> containerIndexAnalyzer = {},
        TorrentPlaybackRangePrefetch prefetchContainerIndexRanges = {});
    void stopAvailabilityMonitoring();
    bool isAvailabilityMonitorRunning() const { return monitorCancellation_.has_value(); }
    void applyContainerPlayableRanges(const QList<TorrentPlaybackBufferedRange>& ranges);
    void refreshApproximatePlayableRanges();
    // The pause between two passes of the monitor.
    void setAvailabilityPollInterval(std::chrono::milliseconds interval) { pollInterval_ = interval; }
    const std::optional<QUuid>& fileAvailabilitySessionID() const { return fileAvailabilitySessionID_; }
    const std::optional<TorrentStreamFileDescriptor>& streamDescriptor() const { return streamDescriptor_; }

    // --- system player ----------------------------------------------------------------------
    // Makes the system player of an item; the Qt one when empty.
    void setSystemPlayerFactory(TorrentPlaybackSystemPlayerFactory factory)
    {
        systemPlayerFactory_ = std::move(factory);
    }
    void startSystemPlayback(const QUrl& url, std::shared_ptr<TorrentPlaybackResourceLoader> resourceLoader);
    void seekSystemPlayer(double target, bool resumePlayback);
    void togglePendingSystemSeek();
    bool isSystemPlayerAtEnd() const;
    const std::optional<PendingSystemSeek>& pendingSystemSeek() const { return pendingSystemSeek_; }

    // --- libVLC player -----------------------------------------------------------------------
    // Starts what the player of a file of that kind needs while its playback
    // is prepared (the media worker); none: the player starts it itself.
    void setPlayerWarmUp(std::function<void(TorrentPlaybackEngineKind)> warmUp) { playerWarmUp_ = std::move(warmUp); }

    // Makes the libVLC player of a session; without one (or when it makes
    // none) a libVLC source fails as an unsupported format.
    void setVLCControllerFactory(VLCPlaybackControllerFactory factory) { vlcControllerFactory_ = std::move(factory); }
    void startVLCPlayback(const QUrl& mediaURL, std::shared_ptr<TorrentPlaybackRangeServer> streamServer,
        const std::shared_ptr<TorrentPlaybackSession>& session);

    // --- metadata loader ----------------------------------------------------------------
    // The model starts with the loader over the store's engine that reads
    // files with the system player and without a libVLC duration probe.
    void setMetadataLoader(MetadataLoader loader) { metadataLoader_ = std::move(loader); }
    // That loader again, libVLC files getting their durations from `probe`.
    void setDurationProbe(DurationProbe probe);
    const QUuid& metadataToken() const { return metadataToken_; }
    bool isMetadataLoaderRunning() const { return metadataLoaderRunning_; }
    const QSet<QString>& pendingMetadataFileIDs() const { return pendingMetadataFileIDs_; }
    // Cancelled when the metadata generation ends (a reset, the model going):
    // the loader's reading of a file stops early.
    CancellationToken metadataCancellation() const { return metadataCancellation_.token(); }
    // The loader of `token` is done; forgets it when it is still the current
    // one, and looks at the files again when a refresh came meanwhile.
    void finishMetadataLoader(const QUuid& token);
    // The loader of `token` did not read the file (it is not complete yet):
    // it is pending again, for a later refresh.
    void returnPendingMetadataFile(const QUuid& token, const QString& relativePath);
    // Results of the loader of `token`; dropped when the token is stale. A
    // duration of the file the libVLC player plays is its fallback too.
    void setFileDuration(const QUuid& token, const QString& relativePath, double duration);
    void setFileThumbnail(const QUuid& token, const QString& relativePath, const QImage& thumbnail);

    const std::optional<TorrentTaskID>& taskID() const { return taskID_; }

Q_SIGNALS:
    void phaseChanged();
    // isPlaybackPaused, playbackPosition or playbackDuration.
    void playbackChanged();
    void volumeChanged();
    void currentFileChanged();
    void filesChanged();
    void taskChanged();
    // bufferedRanges, containerPlayableRanges, approximatePlayableRanges or
    // isCurrentFileFullyDownloaded.
    void rangesChanged();
    void fullScreenChanged();
    // fileDurations, fileThumbnails or fileDownloadRates.
    void fileMetadataChanged();

private:
    void setPhase(const Phase& phase);
    void setCurrentFile(const TorrentPlaybackFile& file);
    // No container or approximate ranges, no verified bytes.
    void clearPlayableRanges();
    void setPaused(bool paused);
    void setPosition(double position);
    void setDuration(double duration);
    void setBufferedRanges(QList<TorrentPlaybackBufferedRange> ranges);
    void setContainerPlayableRanges(QList<TorrentPlaybackBufferedRange> ranges);
    void setApproximatePlayableRanges(QList<TorrentPlaybackBufferedRange> ranges);
    void setFullyDownloaded(bool complete);
    void setTask(const TorrentTaskViewState& task);
    void stopTaskObservation();
    // The store keeps one file-details observation per task, and another
    // window's stop ends it: asked for again every minute and at every start.
    void rearmFileDetailsObservation();
    void stopVLCController();
    // The duration of the file a libVLC player plays, found elsewhere.
    static void offerFallbackDuration(VLCPlaybackControlling& controller, double duration);
    struct MonitorInputs {
        QUuid sessionID;
        TorrentStreamFileDescriptor descriptor;
        TorrentTaskID taskID;
        std::shared_ptr<TorrentPlaybackMatroskaIndexAnalyzer> analyzer;
        TorrentPlaybackRangePrefetch prefetch;
    };
    static QCoro::Task<> runAvailabilityMonitor(QPointer<TorrentPlaybackWindowModel> self, QPointer<TorrentStore> store,
        MonitorInputs inputs, CancellationToken cancellation);
    bool isMonitoring(const MonitorInputs& inputs, const CancellationToken& cancellation) const;
    static QCoro::Task<> startSystemSource(QPointer<TorrentPlaybackWindowModel> self,
        std::shared_ptr<TorrentPlaybackResourceLoader> loader, QUuid generation);
    void handleSystemItemStatus();
    void updateSystemPlayerPhase();
    void handleSystemBufferEmpty();
    void handleSystemTimeControlStatus();
    void handleSystemPlayToEnd();
    void updateSystemPlaybackPosition(double seconds);
    void completeSystemSeek(const QUuid& id, bool finished);
    bool finishPendingSystemSeekIfReady();
    double clampedSeekTarget(double target) const;
    std::optional<TorrentPlaybackFailureReason> loaderFailure() const;
    bool isActive() const;

    struct DeleteLater {
        void operator()(QObject* object) const { object->deleteLater(); }
    };

    Phase phase_;
    std::optional<TorrentPlaybackFile> currentFile_;
    TorrentPlaybackFiles files_;
    std::optional<TorrentTaskViewState> task_;
    bool isPlaybackPaused_ = false;
    double playbackVolume_ = 1.0;
    double playbackPosition_ = 0;
    double playbackDuration_ = 0;
    QList<TorrentPlaybackBufferedRange> bufferedRanges_;
    QList<TorrentPlaybackBufferedRange> containerPlayableRanges_;
    QList<TorrentPlaybackBufferedRange> approximatePlayableRanges_;
    bool isCurrentFileFullyDownloaded_ = false;
    bool isFullScreen_ = false;
    QHash<QString, double> fileDurations_;
    QHash<QString, QImage> fileThumbnails_;
    QHash<QString, qint64> fileDownloadRates_;

    std::function<void()> failureHandler_;
    PlaybackFrameRelay systemVideoOutput_;
    AnalyticsService* analytics_ = nullptr;
    std::unique_ptr<TorrentPlaybackSystemPlayer, DeleteLater> player_;
    std::shared_ptr<TorrentPlaybackResourceLoader> resourceLoader_;
    QList<QMetaObject::Connection> playerObservations_;
    bool avPlayerDidReachEnd_ = false;
    std::optional<PendingSystemSeek> pendingSystemSeek_;
    TorrentPlaybackSystemPlayerFactory systemPlayerFactory_;
    QUuid playerGeneration_; // the player being started; replaced by every teardown
    std::shared_ptr<VLCPlaybackControlling> vlcController_;
    VLCPlaybackControllerFactory vlcControllerFactory_;
    std::function<void(TorrentPlaybackEngineKind)> playerWarmUp_;
    std::optional<CancellationSource> monitorCancellation_;
    std::chrono::milliseconds pollInterval_ { 500 };
    QMetaObject::Connection taskObservation_;
    std::function<void()> stopFileDetailsObservation_;
    QTimer fileDetailsRearm_;
    std::optional<TorrentTaskID> taskID_;
    TorrentPlaybackFiles baseFiles_;
    MetadataLoader metadataLoader_;
    bool metadataLoaderRunning_ = false; // at most one; it holds the model weakly
    bool metadataRefreshMissed_ = false; // files were refreshed while it ran
    CancellationSource metadataCancellation_;
    QUuid metadataToken_ = QUuid::createUuid();
    TorrentPlaybackFileRateEstimator fileRateEstimator_;
    QSet<QString> pendingMetadataFileIDs_;
    std::optional<QUuid> fileAvailabilitySessionID_;
    QPointer<TorrentStore> fileAvailabilityStore_;
    std::optional<TorrentStreamFileDescriptor> streamDescriptor_;
    QList<TorrentPlaybackBufferedRange> rawContainerPlayableRanges_;
    QList<TorrentStreamByteRange> verifiedByteRanges_;
};

QString toString(TorrentPlaybackFailureReason reason);

} // namespace vx
