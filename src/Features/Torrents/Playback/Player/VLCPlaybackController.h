#pragma once

#include "Features/Torrents/Playback/Player/VLCMediaPlayer.h"
#include "Features/Torrents/Playback/Player/VLCPlaybackControlling.h"
#include "Features/Torrents/Playback/TorrentPlaybackHTTPServer.h"

#include <QPointer>
#include <QTimer>
#include <QUuid>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace vx {

// What the user asked the libVLC player for.
enum class VLCPlaybackIntent { Playing, Paused };

// Whether a failure reached the owner already; reset at each attach.
struct VLCFailureReportGate {
    bool didReport = false;
    friend bool operator==(const VLCFailureReportGate&, const VLCFailureReportGate&) = default;
};

enum class VLCPendingSeekRecoveryDecision { Wait, Retry, Fail };
enum class VLCStallRecoveryOutcome { Waiting, Resumed, Exhausted };

// A seek target still waiting to land and its attempts.
struct VLCPendingSeekRecoveryState {
    using TimePoint = std::chrono::steady_clock::time_point;
    using Activity = TorrentPlaybackHTTPServer::RangeActivitySnapshot::Activity;

    // When this target was first asked for; a retry keeps it.
    TimePoint generationStartedAt;
    TimePoint attemptStartedAt;
    TorrentPlaybackHTTPServer::RangeGeneration rangeGeneration;
    int retryCount = 0;

    // Gives up 310 s after the target was asked for; otherwise waits as long
    // as the server's activity of the attempt's generation suggests (busy
    // 150 s, a finished request 8 s after it, nothing 3 s, stale not at all),
    // then retries once and fails after that.
    VLCPendingSeekRecoveryDecision decision(
        TimePoint now, Activity activity, std::optional<TimePoint> lastActivityAt) const;

    friend bool operator==(const VLCPendingSeekRecoveryState&, const VLCPendingSeekRecoveryState&) = default;
};

// A player that stopped without a seek pending, and the resumes tried.
struct VLCPlaybackStallRecoveryState {
    using TimePoint = std::chrono::steady_clock::time_point;
    double position = 0;
    TimePoint stalledAt;
    TimePoint lastAttemptAt;
    int resumeCount = 0;
    friend bool operator==(const VLCPlaybackStallRecoveryState&, const VLCPlaybackStallRecoveryState&) = default;
};

// The session's range server as the controller uses it: range generations
// for seeks, their activity, the stored failure and its handler, the stop.
// forServer() wraps the loopback HTTP server; any other server has no
// failure, generation 0 and no activity. Main thread only.
class VLCStreamServerAccess {
public:
    using RangeGeneration = TorrentPlaybackHTTPServer::RangeGeneration;
    using RangeActivitySnapshot = TorrentPlaybackHTTPServer::RangeActivitySnapshot;
    using FailureHandler = TorrentPlaybackHTTPServer::FailureHandler;

    virtual ~VLCStreamServerAccess() = default;
    virtual std::optional<TorrentPlaybackFailureReason> failureReason() const = 0;
    virtual RangeGeneration beginNewRangeGeneration() = 0;
    virtual RangeActivitySnapshot rangeActivitySnapshot(RangeGeneration generation) const = 0;
    // None removes the handler.
    virtual void setFailureHandler(FailureHandler handler) = 0;
    virtual QCoro::Task<> stop() = 0;

    static std::shared_ptr<VLCStreamServerAccess> forServer(std::shared_ptr<TorrentPlaybackRangeServer> server);
};

struct VLCPlaybackControllerOptions {
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // Every date the controller takes; none: the steady clock.
    Clock clock;
    std::chrono::milliseconds progressWatchdogInterval { 1000 };
    std::chrono::milliseconds recoveryLoopPeriod { 1000 };
    // A native stop still running after this is reported.
    std::chrono::milliseconds teardownThreshold { 10000 };
    // None: the configuration's stream server.
    std::shared_ptr<VLCStreamServerAccess> streamServer;
};

// Plays one file of a session in a libVLC media player fed by the loopback
// range server. It turns the player's events into a steady published state:
// the waiting indicator only after 1.5 s without progress, positions only
// when plausible (a seek stays pending until the player reports a time within
// 2 s of it), the end only near the real end of a complete file, one failure
// report. Stuck seeks are retried on a new range generation and stalls (a
// player that stopped, or that plays on while its time stands still, as
// libVLC does while its read waits on the server) are resumed with a growing
// back-off by a recovery loop that runs once a second while the user wants
// playback; both give up after 310 s.
//
// The owner calls stop() before dropping it: the native player is stopped on
// a shutdown queue and released on the main thread, and the range server is
// stopped. Main thread only.
//
// It adds no signals or slots to the interface's, so it has no meta-object of
// its own: only code that makes controllers links it.
class VLCPlaybackController final : public VLCPlaybackControlling {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Activity = TorrentPlaybackHTTPServer::RangeActivitySnapshot::Activity;

    // The largest time libVLC takes, in seconds.
    static constexpr double maximumSeekSeconds = 2147483.647;

    VLCPlaybackController(Configuration configuration, std::shared_ptr<VLCMediaPlayerLibrary> library,
        VLCPlaybackControllerOptions options = {}, QObject* parent = nullptr);
    ~VLCPlaybackController() override;

    double position() const override { return position_; }
    double duration() const override { return duration_; }
    bool canSeek() const override { return canSeek_; }
    bool isPaused() const override { return isPaused_; }
    bool isBuffering() const override { return isBuffering_; }
    bool isStopped() const override { return isStopped_; }
    bool isSourceComplete() const override { return isSourceComplete_; }
    void setSourceComplete(bool complete) override;
    void setFallbackDuration(double seconds) override;
    void refreshDuration() override;

    void togglePlayback() override;
    void seek(double seconds) override;
    void setVolume(double volume) override;
    void stop() override;

    bool hasMediaPlayer() const override { return player_ != nullptr; }
    void attachPlayer(PlaybackVideoOutput* output) override;

    // --- Parts of the rules, reachable for tests --------------------------------------------

    double volume() const { return volume_; }
    double fallbackDuration() const { return fallbackDuration_; }
    double lastStablePosition() const { return lastStablePosition_; }
    VLCPlaybackIntent intent() const { return intent_; }
    bool didReachConfirmedEnd() const { return didReachConfirmedEnd_; }
    VLCFailureReportGate failureReportGate() const { return failureReportGate_; }
    std::optional<double> pendingSeekSeconds() const { return pendingSeekSeconds_; }
    std::optional<VLCPendingSeekRecoveryState> pendingSeekRecoveryState() const { return pendingSeekRecoveryState_; }
    std::optional<VLCPlaybackStallRecoveryState> stallRecoveryState() const { return stallRecoveryState_; }
    std::optional<std::uint64_t> pendingSeekLogID() const { return pendingSeekLogID_; }
    bool isPlaybackRecoveryRunning() const { return playbackRecoveryToken_.has_value(); }
    bool isProgressWatchdogRunning() const { return progressWatchdog_ != nullptr; }

    // Seconds to the player's milliseconds: 0 for a non-finite or non-positive
    // value, else rounded half away from zero and capped at 2147483647.
    static qint64 playerTime(double seconds);
    // 0...1 to libVLC's 0...100; a non-finite value is full volume.
    static int libraryVolume(double volume);
    // 0.1 % of the duration, within 0.5...2 s.
    static double endTolerance(double duration);
    // Whether playback ended at the real end, and the position to show.
    static std::pair<bool, double> resolveEndPosition(double position, double duration);

    // True when the position was accepted (none: the player's time).
    bool refreshProgress(std::optional<double> reportedPosition = std::nullopt);
    void beginPendingSeek(double target);
    void applySeek(TimePoint at, double target);
    void clearPendingSeek();
    // A complete source near its end after playback advanced: the end.
    bool confirmEndIfNearDuration();
    // A player stopped or ended, without a seek pending, on a source whose
    // every byte is verified: the end when it ever played, else a failure.
    // True when it settled the player.
    bool settleStopOnCompleteSource();
    void startPlaybackRecoveryIfNeeded();
    void cancelPlaybackRecovery();
    void retryPendingSeek(double target, TimePoint now);
    void failPendingSeek(TimePoint now);
    VLCStallRecoveryOutcome advanceStallRecovery(TimePoint now);
    void reportFailure(TorrentPlaybackFailureReason reason);
    void startDurationProbeIfNeeded();

    // One tick of the progress watchdog, at the clock's time: the waiting
    // indicator, and the give-up of a player that has not advanced for 310 s
    // since the user last asked it to play (attached, played or sought),
    // whatever states it reports meanwhile, unless the recovery loop runs or
    // tracks a stall or a seek (it gives those up by its own clocks).
    void handleProgressWatchdogTick();
    bool hasMadeNoProgressForTheStallLimit(TimePoint at) const;
    // One pass of the running recovery loop, at the clock's time, as its
    // timer makes it; nothing without a loop. True while the loop goes on.
    bool runPlaybackRecoveryPass();

    // The length of served media (`location`, a loopback URL), found by
    // parsing only within `timeoutSeconds`; none for a time-out that is not
    // finite or not above 0 (the library is not touched then), a failed parse
    // or no length.
    static QCoro::Task<std::optional<double>> probeDuration(
        std::shared_ptr<VLCMediaPlayerLibrary> library, QUrl location, double timeoutSeconds);

private:
    TimePoint now() const;
    double playerSeconds() const;
    VLCPlayerState playerState() const;
    bool stallRule(TimePoint at) const;
    // Playing or buffering without a pending seek while the user wants
    // playback, and neither an advance nor a new attempt (a playing state, a
    // stall resume) for the waiting indicator's delay, after it advanced once
    // or was resumed: stalled although the player did not stop.
    bool isPlayingWithoutProgress(TimePoint at) const;
    std::optional<TorrentPlaybackFailureReason> serverFailureReason() const;

    void setPosition(double value);
    void setDuration(double value);
    void setCanSeek(bool value);
    void setPaused(bool value);
    void setBuffering(bool value);
    void publishFlags(bool condition);
    void assignSeekLogID();

    void handleStateChanged();
    void handleTimeChanged();
    void handleStreamFailure(TorrentPlaybackFailureReason reason);
    void handlePlayerLost();
    void startProgressWatchdog();
    void endPlaybackRecoveryLoop(QUuid token);
    bool playbackRecoveryPass();

    QString logPrefix() const;
    void logSeekLanding(bool accepted, bool deferred, double target, double reported, TimePoint::duration elapsed);

    static QCoro::Task<> loadFallbackDurationTask(QPointer<VLCPlaybackController> self, std::uint64_t token,
        std::function<QCoro::Task<std::optional<double>>()> load);
    static QCoro::Task<> stopStreamServer(std::shared_ptr<VLCStreamServerAccess> server);

    using SeekReport = std::pair<std::uint64_t, qint64>;

    std::shared_ptr<VLCMediaPlayerLibrary> library_;
    VLCPlaybackControllerOptions options_;
    std::shared_ptr<VLCStreamServerAccess> streamServer_;

    double position_ = 0;
    double duration_ = 0;
    bool canSeek_ = false;
    bool isPaused_ = false;
    bool isBuffering_ = true;

    QUrl mediaURL_;
    std::function<QCoro::Task<std::optional<double>>()> loadFallbackDuration_;
    // The running fallback probe; it counts only while its token is current.
    std::optional<std::uint64_t> durationTaskToken_;
    std::uint64_t nextDurationTaskToken_ = 1;
    double fallbackDuration_ = 0;
    bool didStartDurationProbe_ = false;
    double volume_ = 1;
    std::unique_ptr<VLCMediaPlayer> player_;
    bool isStopped_ = false;
    VLCFailureReportGate failureReportGate_;
    VLCPlaybackIntent intent_ = VLCPlaybackIntent::Playing;
    double lastStablePosition_ = 0;
    TimePoint playbackAttemptStartedAt_;
    // When the user last asked for playback: an attach, a play, a seek.
    TimePoint playbackAskedAt_;
    std::optional<TimePoint> lastPlaybackAdvanceAt_;
    bool didReachConfirmedEnd_ = false;
    // Whether playback ever advanced, across resumes and restarts.
    bool didEverAdvance_ = false;
    bool isSourceComplete_ = false;

    QPointer<QTimer> playbackRecoveryTask_;
    std::optional<QUuid> playbackRecoveryToken_;
    std::optional<VLCPlaybackStallRecoveryState> stallRecoveryState_;
    std::optional<double> pendingSeekSeconds_;
    std::optional<TimePoint> pendingSeekStartedAt_;
    std::optional<VLCPendingSeekRecoveryState> pendingSeekRecoveryState_;
    std::optional<std::uint64_t> pendingSeekLogID_;
    std::uint64_t nextSeekLogID_ = 1;
    std::optional<SeekReport> lastRejectedSeekReport_;
    std::optional<SeekReport> lastDeferredSeekReport_;
    QPointer<QTimer> progressWatchdog_;
};

// Reports a native stop that outlasts its threshold, once: created when the
// stop is requested, finished when it completed. Destroying it ends the watch
// without a report. Main thread only.
class VLCTeardownWatchdog {
public:
    VLCTeardownWatchdog(std::chrono::milliseconds threshold, std::function<void()> onOverrun);
    ~VLCTeardownWatchdog();
    VLCTeardownWatchdog(const VLCTeardownWatchdog&) = delete;
    VLCTeardownWatchdog& operator=(const VLCTeardownWatchdog&) = delete;

    bool didReport() const { return didReport_; }
    // Ends the watch and logs "native teardown completed", also after an overrun.
    void finish();

    // The error line and the crash-report breadcrumb of an overrun.
    static void reportOverrun(std::chrono::milliseconds threshold);

private:
    std::unique_ptr<QTimer> reportTask_;
    bool didReport_ = false;
    std::function<void()> onOverrun_;
};

// Stops native players off the main thread: events detached at once, the
// blocking native stop on one process-wide serial queue (players stop one
// after another, in the order asked), then on the main thread the player lets
// go of its output and media, `completion` runs and the player is deleted.
class VLCPlaybackTeardown {
public:
    static void stopPlayer(std::unique_ptr<VLCMediaPlayer> player, std::function<void()> completion);
};

// The application's maker of libVLC controllers.
VLCPlaybackControllerFactory makeVLCPlaybackControllerFactory(
    std::shared_ptr<VLCMediaPlayerLibrary> library, std::function<std::chrono::steady_clock::time_point()> clock = {});

} // namespace vx
