/*
 * Drives one media player through a playback session: it attaches the player, turns its events
 * into published position, duration and flags, and brings stalled reads and seeks back to life.
 * Player events and two timers, the progress watchdog and the recovery loop, meet in
 * refreshProgress(), which accepts or refuses each reported time. What the user wants (intent_) is
 * kept apart from what the player reports, so a pause made here during recovery is not taken for
 * the user's. A player is attached once, and stop() ends the controller for good, handing the
 * player to a teardown that blocks off the main thread.
 */
#include "Features/Torrents/Playback/Player/VLCPlaybackController.h"

#include "Features/Torrents/Playback/Player/TorrentPlaybackWindowModel.h"
#include "Shared/Concurrency/Core/SerialQueue.h"
#include "Shared/CrashReporting/Breadcrumbs.h"
#include "Shared/Logging/LogManager.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vx {

using namespace std::chrono_literals;

namespace {

    const QString kLibraryName = QStringLiteral("VLC");

    // Positions are compared in seconds made from whole milliseconds: 10.01 - 10.0
    // is a little below 0.01 in binary, yet a 10 ms step.
    constexpr double kComparisonSlack = 1e-9;
    // In seconds. Two accepted positions must differ by at least this much, forward, before
    // handleTimeChanged() counts the player as advancing.
    constexpr double kAdvanceThreshold = 0.01;
    // In seconds, on either side of the target. The "seek landing rejected" log line spells this
    // value out as 2000 milliseconds, so the two have to change together.
    constexpr double kLandingTolerance = 2.0;
    // In seconds. A report this close to the last accepted position is read as a player that has
    // not left its old place yet, and such a player is not paused.
    constexpr double kNearPreviousTolerance = 2.0;
    constexpr double kSameTargetTolerance = 0.001;
    // In seconds. A stalled player has to get more than this beyond the recorded position before a
    // new stall, with fresh clocks, is opened for it.
    constexpr double kStallMovement = 1.0;
    // The shortest time without progress that is shown as waiting. The watchdog and
    // isPlayingWithoutProgress() use it too, so it also decides when a player that claims to be
    // playing is handed to the recovery loop.
    constexpr auto kWaitingIndicatorDelay = 1500ms;
    // One limit for three separate clocks: a pending seek counted from its first attempt, a stall
    // counted from when it was first recorded, and playback that shows nothing new since the user
    // last asked.
    constexpr auto kGiveUp = 310s;
    constexpr double kShortMediaEnd = 3.0;
    constexpr auto kActiveRequestWait = 150s;
    constexpr auto kCompletedRequestWait = 8s;
    constexpr auto kIdleWait = 3s;
    // The largest signed 32-bit value, in milliseconds a little under 25 days. Times sent to the
    // player and probe timeouts are capped here.
    constexpr qint64 kMaximumPlayerTime = 2147483647;

    bool isFinite(double value)
    {
        return std::isfinite(value);
    }

    // The bound is inclusive, with the slack added on top. If either value is NaN the comparison
    // is false, so an unknown time is near nothing.
    bool within(double a, double b, double tolerance)
    {
        return std::abs(a - b) <= tolerance + kComparisonSlack;
    }

    // NaN, infinite and negative positions all become 0, so the end calculations below can
    // subtract the result without further checks.
    double sanitisedPosition(double position)
    {
        return isFinite(position) && position > 0 ? position : 0;
    }

    // The player's signed 32-bit milliseconds as seconds; before 0 is 0.
    double secondsFromPlayerTime(qint64 milliseconds)
    {
        return milliseconds > 0 ? double(milliseconds) / 1000.0 : 0;
    }

    // max(seconds, 0) × 1000 truncated.
    qint64 truncatedMilliseconds(double seconds)
    {
        if (std::isnan(seconds) || seconds <= 0)
            return 0;
        const double value = seconds * 1000;
        // The largest qint64 rounds up to 2^63 as a double, which no longer fits. Comparing with
        // >= catches that value before the cast, whose result would be undefined.
        if (value >= double(std::numeric_limits<qint64>::max()))
            return std::numeric_limits<qint64>::max();
        return qint64(value);
    }

    // (reported − target) × 1000 truncated; may be negative.
    qint64 deltaMilliseconds(double reported, double target)
    {
        const double value = (reported - target) * 1000;
        if (!isFinite(value))
            return 0;
        return qint64(
            std::clamp(value, double(std::numeric_limits<qint64>::min()), double(std::numeric_limits<qint64>::max())));
    }

    // Gives the key under which refreshProgress() remembers a seek report, so two reports that
    // round to the same millisecond are logged once. The clamp at 9.0e18 stays below 2^63, which
    // keeps llround() in range.
    qint64 roundedMilliseconds(double seconds)
    {
        const double value = seconds * 1000;
        if (!isFinite(value))
            return 0;
        return qint64(std::llround(std::clamp(value, -9.0e18, 9.0e18)));
    }

    qint64 elapsedMilliseconds(std::chrono::steady_clock::duration elapsed)
    {
        return std::max<qint64>(0, std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    }

    QString failureReasonText(std::optional<TorrentPlaybackFailureReason> reason)
    {
        return reason ? toString(*reason) : QStringLiteral("nil");
    }

    // The wait before the next resume doubles with each one made: 2 s at count 0, then 4, 8 and 16
    // s, and from count 4 on (2 << 4 is 32) the cap of 30 s. Counts above 15 return early so that
    // the shift stays small.
    std::chrono::seconds stallBackOff(int resumeCount)
    {
        if (resumeCount <= 0)
            return 2s;
        if (resumeCount > 15)
            return 30s;
        return std::chrono::seconds(std::min<qint64>(30, qint64(2) << resumeCount));
    }

    // The loopback HTTP server under its own generations and failure.
    class HTTPServerAccess final : public VLCStreamServerAccess {
    public:
        // owner_ and server_ are the same object seen through two types. The shared pointer keeps
        // it alive for as long as the raw pointer is used.
        HTTPServerAccess(std::shared_ptr<TorrentPlaybackRangeServer> owner, TorrentPlaybackHTTPServer* server)
            : owner_(std::move(owner))
            , server_(server)
        {
        }
        std::optional<TorrentPlaybackFailureReason> failureReason() const override { return server_->failureReason(); }
        RangeGeneration beginNewRangeGeneration() override { return server_->beginNewRangeGeneration(); }
        RangeActivitySnapshot rangeActivitySnapshot(RangeGeneration generation) const override
        {
            return server_->rangeActivitySnapshot(generation);
        }
        void setFailureHandler(FailureHandler handler) override { server_->setFailureHandler(std::move(handler)); }
        QCoro::Task<> stop() override { return owner_->stop(); }

    private:
        std::shared_ptr<TorrentPlaybackRangeServer> owner_;
        TorrentPlaybackHTTPServer* server_;
    };

    // Any other server (or none): no failure, generation 0, nothing going on.
    class PlainServerAccess final : public VLCStreamServerAccess {
    public:
        explicit PlainServerAccess(std::shared_ptr<TorrentPlaybackRangeServer> server)
            : server_(std::move(server))
        {
        }
        std::optional<TorrentPlaybackFailureReason> failureReason() const override { return std::nullopt; }
        RangeGeneration beginNewRangeGeneration() override { return {}; }
        RangeActivitySnapshot rangeActivitySnapshot(RangeGeneration generation) const override
        {
            RangeActivitySnapshot snapshot;
            snapshot.generation = generation;
            snapshot.isCurrent = true;
            return snapshot;
        }
        void setFailureHandler(FailureHandler) override { }
        QCoro::Task<> stop() override
        {
            // Without a server the stop completes with nothing to do, so the controller can stop
            // its access the same way in both cases.
            if (server_)
                co_await server_->stop();
        }

    private:
        std::shared_ptr<TorrentPlaybackRangeServer> server_;
    };

    // One queue for the teardowns of all controllers, made on first use. The blocking native stops
    // run here instead of on the main thread.
    SerialQueue& shutdownQueue()
    {
        static SerialQueue queue("com.vendrel.client.playback.vlc-shutdown");
        return queue;
    }

    // A player between its native stop and its release; lives on the main thread.
    class TeardownTicket final : public QObject {
    public:
        TeardownTicket(std::unique_ptr<VLCMediaPlayer> player, std::function<void()> completion)
            : player_(std::move(player))
            , completion_(std::move(completion))
        {
        }
        // Runs on the main thread after the native stop. The player lets go of its drawable and
        // media first, then the completion is told, then the player is destroyed. std::exchange
        // empties the completion before it is called, and deleteLater() is used because this call
        // is itself delivered to the ticket.
        void finish()
        {
            player_->releaseAfterStop();
            if (const std::function<void()> completion = std::exchange(completion_, nullptr))
                completion();
            player_.reset();
            deleteLater();
        }

    private:
        std::unique_ptr<VLCMediaPlayer> player_;
        std::function<void()> completion_;
    };

} // namespace

// --- Pending seek decisions --------------------------------------------------------------------

VLCPendingSeekRecoveryDecision VLCPendingSeekRecoveryState::decision(
    TimePoint now, Activity activity, std::optional<TimePoint> lastActivityAt) const
{
    // Checked before anything else and measured from the first attempt, so neither a retry nor
    // steady server activity can carry a seek past 310 s.
    if (now - generationStartedAt >= kGiveUp)
        return VLCPendingSeekRecoveryDecision::Fail;
    switch (activity) {
    case Activity::Active:
        // While a request is being served, the seek gets up to 150 s from the current attempt,
        // since slow data is still on its way.
        if (now - attemptStartedAt < kActiveRequestWait)
            return VLCPendingSeekRecoveryDecision::Wait;
        break;
    case Activity::Completed: {
        // The wait runs from the later of the attempt and the last completed request. With an
        // attempt at 0 s and a completion at 5 s, the decision stays at Wait until 13 s, which
        // leaves the player time to use what it received.
        const TimePoint reference = lastActivityAt ? std::max(attemptStartedAt, *lastActivityAt) : attemptStartedAt;
        if (now - reference < kCompletedRequestWait)
            return VLCPendingSeekRecoveryDecision::Wait;
        break;
    }
    case Activity::Idle:
    case Activity::Cancelled:
        // With nothing requested, or the request given up, there is little to wait for: 3 s after
        // the attempt the seek is retried or failed.
        if (now - attemptStartedAt < kIdleWait)
            return VLCPendingSeekRecoveryDecision::Wait;
        break;
    // Activity of another generation says nothing about this attempt, so there is no waiting at
    // all.
    case Activity::Stale:
        break;
    }
    // One automatic retry per target: a count of 0 allows it, and any higher count fails.
    // beginPendingSeek() raises the count when the same target is asked again, and
    // togglePlayback() sets it back to 0 on resume.
    return retryCount <= 0 ? VLCPendingSeekRecoveryDecision::Retry : VLCPendingSeekRecoveryDecision::Fail;
}

std::shared_ptr<VLCStreamServerAccess> VLCStreamServerAccess::forServer(
    std::shared_ptr<TorrentPlaybackRangeServer> server)
{
    // dynamic_cast gives null for another kind of server and for no server, and both end up in the
    // plain access. The caller therefore gets an object in every case.
    if (auto* http = dynamic_cast<TorrentPlaybackHTTPServer*>(server.get()))
        return std::make_shared<HTTPServerAccess>(std::move(server), http);
    return std::make_shared<PlainServerAccess>(std::move(server));
}

// --- Controller ----------------------------------------------------------------------------------

VLCPlaybackController::VLCPlaybackController(Configuration configuration,
    std::shared_ptr<VLCMediaPlayerLibrary> library, VLCPlaybackControllerOptions options, QObject* parent)
    : VLCPlaybackControlling(parent)
    , library_(std::move(library))
    , options_(std::move(options))
    , mediaURL_(configuration.mediaURL)
    , loadFallbackDuration_(std::move(configuration.loadFallbackDuration))
    , fallbackDuration_(configuration.fallbackDuration)
    , volume_(isFinite(configuration.volume) ? std::clamp(configuration.volume, 0.0, 1.0) : 1.0)
    , isSourceComplete_(configuration.isSourceComplete)
{
    // After this streamServer_ is set whatever the configuration held, which is why later code
    // calls it without a null check.
    streamServer_ = options_.streamServer ? options_.streamServer
                                          : VLCStreamServerAccess::forServer(std::move(configuration.streamServer));
    playbackAttemptStartedAt_ = now();
}

VLCPlaybackController::~VLCPlaybackController() = default;

// The time rules of the controller all read this clock, so a clock given in the options drives
// them. The QTimer intervals and the teardown watchdog still run on real time.
VLCPlaybackController::TimePoint VLCPlaybackController::now() const
{
    return options_.clock ? options_.clock() : std::chrono::steady_clock::now();
}

QString VLCPlaybackController::logPrefix() const
{
    return QStringLiteral("[Playback] ") + kLibraryName;
}

double VLCPlaybackController::playerSeconds() const
{
    return player_ ? secondsFromPlayerTime(player_->time()) : 0;
}

VLCPlayerState VLCPlaybackController::playerState() const
{
    return player_ ? player_->state() : VLCPlayerState::NothingSpecial;
}

std::optional<TorrentPlaybackFailureReason> VLCPlaybackController::serverFailureReason() const
{
    return streamServer_ ? streamServer_->failureReason() : std::nullopt;
}

// True when the player claims to play or buffer, yet has shown no advance for 1.5 s. The time
// counts from the later of the last attempt and the last advance: with an attempt at 10 s and an
// advance at 12 s, it turns true at 13.5 s. A pending seek is left out because it has rules of its
// own.
bool VLCPlaybackController::isPlayingWithoutProgress(TimePoint at) const
{
    if (pendingSeekSeconds_ || intent_ != VLCPlaybackIntent::Playing)
        return false;
    const VLCPlayerState state = playerState();
    if (state != VLCPlayerState::Playing && state != VLCPlayerState::Buffering)
        return false;
    // Before its first advance the player is still starting, unless it was
    // resumed from a stall.
    if (!lastPlaybackAdvanceAt_ && !stallRecoveryState_)
        return false;
    TimePoint reference = playbackAttemptStartedAt_;
    if (lastPlaybackAdvanceAt_)
        reference = std::max(reference, *lastPlaybackAdvanceAt_);
    return at - reference >= kWaitingIndicatorDelay;
}

// Tells publishFlags() whether an event should show waiting: yes when nothing has advanced since
// the last attempt, or when the last advance is 1.5 s old or more. An advance that lies in the
// future of the clock also counts as waiting.
bool VLCPlaybackController::stallRule(TimePoint at) const
{
    if (!lastPlaybackAdvanceAt_)
        return true;
    const auto since = at - *lastPlaybackAdvanceAt_;
    return since < TimePoint::duration::zero() || since >= kWaitingIndicatorDelay;
}

// --- Published values ---

void VLCPlaybackController::setPosition(double value)
{
    // NaN differs from itself, so without the second test a NaN position would be signalled again
    // on every report.
    if (position_ == value || (std::isnan(position_) && std::isnan(value)))
        return;
    position_ = value;
    Q_EMIT positionChanged();
}

void VLCPlaybackController::setDuration(double value)
{
    if (duration_ == value || (std::isnan(duration_) && std::isnan(value)))
        return;
    duration_ = value;
    Q_EMIT durationChanged();
}

// Emits no signal, unlike its neighbours. A listener learns of a change only by reading the value,
// for instance when durationChanged arrives.
void VLCPlaybackController::setCanSeek(bool value)
{
    canSeek_ = value;
}

void VLCPlaybackController::setPaused(bool value)
{
    if (isPaused_ == value)
        return;
    isPaused_ = value;
    Q_EMIT pausedChanged();
}

void VLCPlaybackController::setBuffering(bool value)
{
    if (isBuffering_ == value)
        return;
    isBuffering_ = value;
    Q_EMIT bufferingChanged();
}

// Paused follows the user's intent and not the player's state. The condition can only show
// buffering while the user wants playback and no failure was reported, so callers may pass true
// without checking either.
void VLCPlaybackController::publishFlags(bool condition)
{
    setPaused(intent_ == VLCPlaybackIntent::Paused);
    setBuffering(intent_ == VLCPlaybackIntent::Playing && !failureReportGate_.didReport && condition);
}

// --- Conversions ---

qint64 VLCPlaybackController::playerTime(double seconds)
{
    // Rounds to the nearest millisecond, so 1.2345 s is sent as 1235 (or 1234 where the binary
    // value falls just below the half). NaN, infinite and negative input goes to the start of the
    // media.
    if (!isFinite(seconds) || seconds <= 0)
        return 0;
    const double milliseconds = std::round(seconds * 1000);
    return milliseconds >= double(kMaximumPlayerTime) ? kMaximumPlayerTime : qint64(milliseconds);
}

// Maps 0 to 1 onto the player's 0 to 100, so 0.5 gives 50. Values above 1 are held at 100, and a
// value that is not finite counts as full volume.
int VLCPlaybackController::libraryVolume(double volume)
{
    if (!isFinite(volume))
        return 100;
    if (volume <= 0)
        return 0;
    return int(std::round(std::min(1.0, volume) * 100));
}

// One thousandth of the length, held between 0.5 s and 2 s: a 60 s media gets 0.5 s, one of 1000 s
// gets 1 s, and one of 5400 s gets 2 s instead of 5.4 s.
double VLCPlaybackController::endTolerance(double duration)
{
    return std::clamp(0.001 * duration, 0.5, 2.0);
}

// Returns whether the position counts as the end, and the position to show. With a length of 1000
// s the tolerance is 1 s: 999.2 gives true and 1000, while 998 gives false and 998. With an
// unknown length nothing counts as the end.
std::pair<bool, double> VLCPlaybackController::resolveEndPosition(double position, double duration)
{
    if (!isFinite(duration) || duration <= 0)
        return { false, sanitisedPosition(position) };
    const double p = std::min(duration, sanitisedPosition(position));
    if (duration - p <= endTolerance(duration) + kComparisonSlack)
        return { true, duration };
    return { false, p };
}

// --- Owner's writes ---

void VLCPlaybackController::setSourceComplete(bool complete)
{
    // Once every byte is verified it stays so.
    isSourceComplete_ = isSourceComplete_ || complete;
}

void VLCPlaybackController::setFallbackDuration(double seconds)
{
    if (isStopped_ || !isFinite(seconds) || seconds <= 0)
        return;
    // Only stored here. It reaches the published duration at the next refreshDuration(), and only
    // while the player itself knows no length.
    fallbackDuration_ = seconds;
}

void VLCPlaybackController::refreshDuration()
{
    const double length = player_ ? double(player_->mediaLength()) / 1000.0 : 0;
    if (std::max(length, 0.0) > 0) {
        // Set before the duration, so that a listener of durationChanged already reads the
        // matching seekability.
        setCanSeek(player_ && player_->isSeekable());
        setDuration(length);
        // The media knows its length: the probe is no longer needed.
        durationTaskToken_.reset();
        return;
    }
    // A fallback length is shown but does not allow seeking: seek() refuses until the player
    // reports a length of its own.
    setCanSeek(false);
    setDuration(fallbackDuration_);
}

void VLCPlaybackController::setVolume(double volume)
{
    // The value is kept even without a player, and is applied when one is attached and again each
    // time the player starts playing.
    volume_ = isFinite(volume) ? std::clamp(volume, 0.0, 1.0) : 1.0;
    if (player_)
        player_->setAudioVolume(libraryVolume(volume_));
}

// --- Attaching ---

void VLCPlaybackController::attachPlayer(PlaybackVideoOutput* output)
{
    if (player_ || isStopped_)
        return;
    // Held in a local until its signals are connected and its volume is set, so that player_
    // refers to nothing but a fully wired player. One that cannot be made is reported as a
    // failure, and the call may be repeated since player_ stays empty.
    std::unique_ptr<VLCMediaPlayer> player = library_ ? library_->makePlayer(mediaURL_) : nullptr;
    if (!player) {
        // libVLC could not make a player: nothing will ever play here.
        reportFailure(playbackFailureReason(TorrentPlaybackError::VlcInitializationFailed));
        return;
    }
    player->setDrawable(output);
    connect(player.get(), &VLCMediaPlayer::stateChanged, this, &VLCPlaybackController::handleStateChanged);
    connect(player.get(), &VLCMediaPlayer::timeChanged, this, &VLCPlaybackController::handleTimeChanged);
    connect(player.get(), &VLCMediaPlayer::lost, this, &VLCPlaybackController::handlePlayerLost);
    if (player->hasAudioOutput())
        player->setAudioVolume(libraryVolume(volume_));
    player_ = std::move(player);
    // A new player may report a failure again. This is where the gate that reportFailure() closes
    // is opened.
    failureReportGate_.didReport = false;

    QPointer<VLCPlaybackController> self(this);
    // The handler is kept by the server access, which can outlive this controller, so it holds a
    // guarded pointer and does nothing once the controller is gone.
    streamServer_->setFailureHandler([self](TorrentPlaybackFailureReason reason) {
        if (self)
            self->handleStreamFailure(reason);
    });
    // The server may have failed before the handler was installed. handleStreamFailure() reports
    // on a later turn of the event loop, so the rest of this method finishes first.
    if (const auto stored = streamServer_->failureReason())
        handleStreamFailure(*stored);

    // The intent and the clocks are set before play(), because the event handlers read them as
    // soon as the player starts reporting.
    intent_ = VLCPlaybackIntent::Playing;
    playbackAttemptStartedAt_ = now();
    playbackAskedAt_ = playbackAttemptStartedAt_;
    lastPlaybackAdvanceAt_.reset();
    didReachConfirmedEnd_ = false;
    publishFlags(true);

    player_->play();
    startProgressWatchdog();
    startDurationProbeIfNeeded();
}

// --- Play and pause ---

void VLCPlaybackController::togglePlayback()
{
    if (!player_ || isStopped_)
        return;
    if (intent_ == VLCPlaybackIntent::Playing) {
        intent_ = VLCPlaybackIntent::Paused;
        // The loop goes before the pause; otherwise its next pass could find a paused player and
        // start it again. A pending seek is kept, and it is taken up when playback resumes.
        cancelPlaybackRecovery();
        player_->pause();
        publishFlags(false);
        return;
    }

    intent_ = VLCPlaybackIntent::Playing;
    playbackAttemptStartedAt_ = now();
    playbackAskedAt_ = playbackAttemptStartedAt_;
    lastPlaybackAdvanceAt_.reset();
    stallRecoveryState_.reset();
    if (didReachConfirmedEnd_) {
        // Played to the end: start again from the beginning.
        didReachConfirmedEnd_ = false;
        beginPendingSeek(0);
    } else if (pendingSeekSeconds_) {
        if (!pendingSeekRecoveryState_) {
            beginPendingSeek(*pendingSeekSeconds_);
        } else {
            // The seek was waiting while playback was paused, and that time must not count against
            // it. Both clocks start over and the automatic retry is available again; then the
            // target is sent to the player once more.
            const TimePoint at = now();
            pendingSeekRecoveryState_->generationStartedAt = at;
            pendingSeekRecoveryState_->attemptStartedAt = at;
            pendingSeekRecoveryState_->retryCount = 0;
            applySeek(at, *pendingSeekSeconds_);
        }
    }
    player_->play();
    setPaused(false);
    // Shows buffering until the player really plays, unless a failure was already reported.
    setBuffering(!failureReportGate_.didReport && (pendingSeekSeconds_ || player_->state() != VLCPlayerState::Playing));
    const VLCPlayerState state = player_->state();
    if (pendingSeekSeconds_ || state == VLCPlayerState::Stopped || state == VLCPlayerState::Ended
        || state == VLCPlayerState::Paused)
        startPlaybackRecoveryIfNeeded();
}

// --- Player events ---

void VLCPlaybackController::handleTimeChanged()
{
    if (isStopped_)
        return;
    // Read before refreshProgress(), which overwrites the last stable position and clears the
    // pending seek once it lands. Read afterwards, the advance would come out as 0 and a landing
    // could pass for ordinary playback.
    const double previous = lastStablePosition_;
    const bool seekWasPending = pendingSeekSeconds_.has_value();
    const double reported = playerSeconds();
    if (refreshProgress(reported)) {
        // Only a step of 10 ms or more without a seek counts as an advance. Going from 10.00 to
        // 10.01 does; the report that completes a seek from 10 to 500 does not, since that jump
        // shows no playing.
        if (!seekWasPending && isFinite(previous) && isFinite(position_)
            && position_ - previous >= kAdvanceThreshold - kComparisonSlack) {
            startDurationProbeIfNeeded();
            lastPlaybackAdvanceAt_ = now();
            didEverAdvance_ = true;
            const bool wasBuffering = isBuffering_;
            setPaused(intent_ == VLCPlaybackIntent::Paused);
            setBuffering(false);
            // Called only when an advance ends a buffering phase, not for every time report.
            if (wasBuffering && readyHandler)
                readyHandler();
        } else {
            publishFlags(stallRule(now()));
        }
        return;
    }
    // A seek is pending and has not landed.
    if (pendingSeekSeconds_ && isFinite(reported) && isFinite(previous)
        && within(reported, previous, kNearPreviousTolerance)) {
        publishFlags(true);
        return;
    }
    // The player reports a time that is neither its old place nor the target. It is paused so that
    // it does not play from there, and the recovery loop starts it again.
    if (player_)
        player_->pause();
    publishFlags(true);
    if (intent_ == VLCPlaybackIntent::Playing)
        startPlaybackRecoveryIfNeeded();
}

void VLCPlaybackController::handleStateChanged()
{
    if (isStopped_ || !player_)
        return;
    const VLCPlayerState state = player_->state();
    switch (state) {
    case VLCPlayerState::Stopped:
        // Both checks can settle the stop for good. They run before recovery is started, since a
        // resume after the real end would only stop again.
        if (confirmEndIfNearDuration() || settleStopOnCompleteSource())
            return;
        publishFlags(stallRule(now()));
        if (intent_ == VLCPlaybackIntent::Playing)
            startPlaybackRecoveryIfNeeded();
        return;
    case VLCPlayerState::Opening:
        publishFlags(stallRule(now()));
        return;
    case VLCPlayerState::Buffering:
        if (confirmEndIfNearDuration())
            return;
        publishFlags(stallRule(now()));
        return;
    case VLCPlayerState::Ended: {
        refreshDuration();
        // An end reported while a seek has not landed belongs to the place before the seek. It is
        // not taken as the end of the media; recovery carries the seek on instead.
        if (pendingSeekSeconds_ && !refreshProgress(playerSeconds())) {
            didReachConfirmedEnd_ = false;
            publishFlags(true);
            if (intent_ == VLCPlaybackIntent::Playing)
                startPlaybackRecoveryIfNeeded();
            return;
        }
        // Judged from the last accepted position and not from what the player reports on ending.
        // The duration was refreshed above, so a length learned late is used.
        const auto [reached, endPosition] = resolveEndPosition(lastStablePosition_, duration_);
        setPosition(endPosition);
        didReachConfirmedEnd_ = reached;
        if (reached) {
            intent_ = VLCPlaybackIntent::Paused;
            cancelPlaybackRecovery();
            publishFlags(false);
        } else if (!settleStopOnCompleteSource()) {
            // Ended early: the stream ran dry before the real end.
            publishFlags(stallRule(now()));
            if (intent_ == VLCPlaybackIntent::Playing)
                startPlaybackRecoveryIfNeeded();
        }
        return;
    }
    case VLCPlayerState::Error: {
        const std::optional<TorrentPlaybackFailureReason> stored = serverFailureReason();
        LogManager::warning(logPrefix() + QStringLiteral(" reported startup/playback error resourceFailure=")
                + failureReasonText(stored) + QStringLiteral(" hasPlaybackProgress=")
                + (lastPlaybackAdvanceAt_ ? QStringLiteral("true") : QStringLiteral("false"))
                + QStringLiteral(" playerState=") + toString(state),
            LogCategory::Torrent);
        // A failure stored by the server explains the error best and wins. Otherwise progress
        // since the last attempt points to a format problem, and no progress to an unavailable
        // media. A seek or a stall resume clears that progress.
        reportFailure(stored ? *stored
                             : (lastPlaybackAdvanceAt_ ? TorrentPlaybackFailureReason::UnsupportedFormat
                                                       : TorrentPlaybackFailureReason::Unavailable));
        return;
    }
    case VLCPlayerState::Playing: {
        playbackAttemptStartedAt_ = now();
        // Repeated here because attachPlayer() sets the volume only if the player already has an
        // audio output.
        player_->setAudioVolume(libraryVolume(volume_));
        const double reported = playerSeconds();
        const bool nearPrevious = pendingSeekSeconds_ && isFinite(reported) && isFinite(lastStablePosition_)
            && within(reported, lastStablePosition_, kNearPreviousTolerance);
        const bool accepted = refreshProgress(reported);
        // The player can start after the user has paused, for instance when an earlier play()
        // takes effect late. The intent wins, and it is paused again.
        if (intent_ == VLCPlaybackIntent::Paused) {
            player_->pause();
            publishFlags(false);
        } else if (accepted) {
            cancelPlaybackRecovery();
            didReachConfirmedEnd_ = false;
            setPaused(false);
            setBuffering(false);
            if (readyHandler)
                readyHandler();
        } else {
            setPaused(false);
            setBuffering(!failureReportGate_.didReport);
            // Near the old position the seek has simply not taken effect, and the player is left
            // running. Anywhere else it is paused, so that it does not play from a wrong place.
            if (!nearPrevious)
                player_->pause();
            startPlaybackRecoveryIfNeeded();
        }
        return;
    }
    case VLCPlayerState::Paused:
        refreshProgress();
        publishFlags(stallRule(now()));
        // A pause the user did not ask for, which includes the pauses made here for a seek, is
        // undone by the loop. One the user asked for ends it.
        if (intent_ == VLCPlaybackIntent::Playing)
            startPlaybackRecoveryIfNeeded();
        else
            cancelPlaybackRecovery();
        return;
    case VLCPlayerState::NothingSpecial:
        return;
    }
}

// --- Progress watchdog ---

void VLCPlaybackController::startProgressWatchdog()
{
    // A watchdog that is still running is stopped first, so that a second start does not leave two
    // timers ticking.
    if (progressWatchdog_) {
        progressWatchdog_->stop();
        progressWatchdog_->deleteLater();
    }
    auto* timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(options_.progressWatchdogInterval);
    connect(timer, &QTimer::timeout, this, &VLCPlaybackController::handleProgressWatchdogTick);
    progressWatchdog_ = timer;
    timer->start();
}

void VLCPlaybackController::handleProgressWatchdogTick()
{
    if (isStopped_ || intent_ == VLCPlaybackIntent::Paused)
        return;
    const TimePoint at = now();
    if (!failureReportGate_.didReport && hasMadeNoProgressForTheStallLimit(at)) {
        // Whatever the player reports (a demuxer busy on one frame reports
        // buffering and playing in turn), it has shown nothing new since the
        // user last asked: it is given up, and its worker ends with it.
        LogManager::warning(logPrefix()
                + QStringLiteral(
                    " no progress within the stall limit seconds=%1 playerState=%2 positionMilliseconds=%3")
                      .arg(std::chrono::duration_cast<std::chrono::seconds>(kGiveUp).count())
                      .arg(toString(player_ ? player_->state() : VLCPlayerState::NothingSpecial))
                      .arg(truncatedMilliseconds(lastStablePosition_)),
            LogCategory::Torrent);
        reportFailure(serverFailureReason().value_or(TorrentPlaybackFailureReason::Unavailable));
        return;
    }
    // Time is counted from the latest of the attempt, the pending seek and the last advance, so
    // each of them gives the player another 1.5 s before waiting is shown.
    TimePoint reference = playbackAttemptStartedAt_;
    if (pendingSeekStartedAt_)
        reference = std::max(reference, *pendingSeekStartedAt_);
    if (lastPlaybackAdvanceAt_)
        reference = std::max(reference, *lastPlaybackAdvanceAt_);
    // The end check runs only once the delay has passed. If it confirms the end it has already
    // published the paused state, and nothing more is done on this tick.
    if (at - reference >= kWaitingIndicatorDelay && !confirmEndIfNearDuration()) {
        setPaused(false);
        setBuffering(!failureReportGate_.didReport);
        // libVLC stays playing while its read waits on the server: such a
        // player is as stalled as a stopped one, and the loop resumes it.
        if (isPlayingWithoutProgress(at))
            startPlaybackRecoveryIfNeeded();
    }
}

bool VLCPlaybackController::hasMadeNoProgressForTheStallLimit(TimePoint at) const
{
    // A stall or a seek the recovery loop tracks is given up by its own clocks.
    if (intent_ != VLCPlaybackIntent::Playing || didReachConfirmedEnd_ || playbackRecoveryToken_ || stallRecoveryState_
        || pendingSeekSeconds_)
        return false;
    // Uses the time the user last asked, not the attempt time. Every Playing event renews the
    // attempt time, so a player that flips between buffering and playing would push the limit away
    // forever.
    TimePoint reference = playbackAskedAt_;
    if (lastPlaybackAdvanceAt_)
        reference = std::max(reference, *lastPlaybackAdvanceAt_);
    return at - reference >= kGiveUp;
}

// --- End ---

bool VLCPlaybackController::confirmEndIfNearDuration()
{
    // Only a player that played gets near its end: a damaged file whose
    // header (or the probe) gives a length of a fraction of a second is
    // "near its end" at 0 before anything played. Its player settles when
    // it stops (settleStopOnCompleteSource), else the stall limit ends it.
    if (!isSourceComplete_ || pendingSeekSeconds_ || intent_ != VLCPlaybackIntent::Playing || !isFinite(duration_)
        || duration_ <= 0 || !didEverAdvance_)
        return false;
    // With a length of 1000 s and a last position of 999.2 s, 0.8 s remain, which is within the 1
    // s tolerance, so the end is confirmed. At 990 s it is not.
    const double remaining = duration_ - std::min(duration_, sanitisedPosition(lastStablePosition_));
    if (remaining > endTolerance(duration_) + kComparisonSlack)
        return false;
    LogManager::info(logPrefix()
            + QStringLiteral(" reached the end of a complete source positionMilliseconds=%1 durationMilliseconds=%2")
                  .arg(truncatedMilliseconds(lastStablePosition_))
                  .arg(truncatedMilliseconds(duration_)),
        LogCategory::Torrent);
    setPosition(duration_);
    lastStablePosition_ = duration_;
    didReachConfirmedEnd_ = true;
    // The intent changes before the pause below. When the player's Paused event arrives,
    // handleStateChanged() then finds a pause that was wanted and does not start recovery.
    intent_ = VLCPlaybackIntent::Paused;
    stallRecoveryState_.reset();
    cancelPlaybackRecovery();
    if (player_)
        player_->pause();
    publishFlags(false);
    return true;
}

bool VLCPlaybackController::settleStopOnCompleteSource()
{
    if (!isSourceComplete_ || pendingSeekSeconds_ || intent_ != VLCPlaybackIntent::Playing || !player_)
        return false;
    // The state is read from the player because the recovery pass also calls this, whatever state
    // the player is in.
    const VLCPlayerState state = player_->state();
    if (state != VLCPlayerState::Stopped && state != VLCPlayerState::Ended)
        return false;
    // Every byte is verified, so the player has read all it ever will: a
    // resume would only end the same way. A media that advanced, or in which
    // libVLC found a stream to decode, played to its end (a file of a second
    // ends before any time report moves); one with neither cannot be decoded.
    refreshDuration();
    stallRecoveryState_.reset();
    cancelPlaybackRecovery();
    // It played to its end when it stopped near the media's known end (or
    // the end is not known). Well before it (a damaged tail, a demuxer that
    // gave up), it did not, however far it got: more than the end tolerance
    // and kShortMediaEnd before it, since a file of a few seconds may end
    // before any time report moved.
    const bool endedEarly = isFinite(duration_) && duration_ > 0
        && duration_ - sanitisedPosition(lastStablePosition_) > std::max(endTolerance(duration_), kShortMediaEnd);
    // The margin is at least 3 s. A 600 s media that stops at 590 s has 10 s left and ended early;
    // a 2 s media that stops at 0 has only 2 s left and counts as played, provided it advanced or
    // has a decodable stream.
    const bool played = (didEverAdvance_ || player_->hasDecodableStreams()) && !endedEarly;
    LogManager::info(logPrefix()
            + QStringLiteral(" stopped on a complete source played=%1 positionMilliseconds=%2 playerState=%3")
                  .arg(played          ? QStringLiteral("true")
                          : endedEarly ? QStringLiteral("early")
                                       : QStringLiteral("false"))
                  .arg(truncatedMilliseconds(lastStablePosition_))
                  .arg(toString(state)),
        LogCategory::Torrent);
    if (played) {
        // With no known length, the last accepted position becomes the end that is shown.
        const double end = isFinite(duration_) && duration_ > 0 ? duration_ : sanitisedPosition(lastStablePosition_);
        setPosition(end);
        lastStablePosition_ = end;
        didReachConfirmedEnd_ = true;
        intent_ = VLCPlaybackIntent::Paused;
        publishFlags(false);
        return true;
    }
    const std::optional<TorrentPlaybackFailureReason> stored = serverFailureReason();
    reportFailure(stored ? *stored : TorrentPlaybackFailureReason::Unavailable);
    // A reported failure settles the stop as well. Returning true keeps the callers from starting
    // recovery on a media that has nothing more to give.
    return true;
}

// --- Fallback duration ---

void VLCPlaybackController::startDurationProbeIfNeeded()
{
    // The probe starts once at most in the life of the controller. It is skipped while a length is
    // known, whether from the player or from the configured fallback.
    if (didStartDurationProbe_ || duration_ > 0 || !loadFallbackDuration_)
        return;
    didStartDurationProbe_ = true;
    const std::uint64_t token = nextDurationTaskToken_++;
    durationTaskToken_ = token;
    loadFallbackDurationTask(this, token, loadFallbackDuration_);
}

// The parameters are taken by value and live in the coroutine's frame, so the load function
// outlasts the wait even if the controller does not.
QCoro::Task<> VLCPlaybackController::loadFallbackDurationTask(
    QPointer<VLCPlaybackController> self, std::uint64_t token, std::function<QCoro::Task<std::optional<double>>()> load)
{
    std::optional<double> seconds;
    try {
        seconds = co_await load();
    } catch (...) {
        // A probe that throws counts as one that found nothing.
        seconds.reset();
    }
    // While the probe ran the controller may have been destroyed, stopped, or given a length by
    // the player. The last two clear the token, so the late result is dropped.
    if (!self || self->durationTaskToken_ != token)
        co_return;
    self->durationTaskToken_.reset();
    if (self->isStopped_ || !seconds || !isFinite(*seconds) || *seconds <= 0)
        co_return;
    self->fallbackDuration_ = *seconds;
    self->refreshDuration();
    LogManager::info(QStringLiteral("[Playback] Verified TS duration probe completed"), LogCategory::Torrent);
}

// --- Failures ---

void VLCPlaybackController::reportFailure(TorrentPlaybackFailureReason reason)
{
    if (isStopped_ || failureReportGate_.didReport)
        return;
    // Closed before the handler is called: several paths can notice the same trouble, and only the
    // first of them reaches the owner.
    failureReportGate_.didReport = true;
    cancelPlaybackRecovery();
    setBuffering(false);
    // The last step on purpose. The owner may stop this controller and let go of it inside the
    // handler, so no member is used afterwards.
    if (failureHandler)
        failureHandler(reason);
}

void VLCPlaybackController::handlePlayerLost()
{
    if (isStopped_)
        return;
    // The player's process ended (a demuxer or decoder crashed, ran out of
    // memory or stopped answering): nothing more will play here.
    const std::optional<TorrentPlaybackFailureReason> stored = serverFailureReason();
    LogManager::warning(logPrefix() + QStringLiteral(" media worker lost resourceFailure=") + failureReasonText(stored),
        LogCategory::Torrent);
    reportFailure(stored.value_or(TorrentPlaybackFailureReason::Unavailable));
}

void VLCPlaybackController::handleStreamFailure(TorrentPlaybackFailureReason reason)
{
    QPointer<VLCPlaybackController> self(this);
    // Reports on a later turn of the event loop, so the owner's handler does not run inside the
    // server's call or in the middle of attachPlayer().
    QTimer::singleShot(0, this, [self, reason] {
        if (self)
            self->reportFailure(reason);
    });
}

// --- Seeking ---

void VLCPlaybackController::assignSeekLogID()
{
    pendingSeekLogID_ = nextSeekLogID_++;
    // The reports remembered for the previous seek are dropped with its id, so the first refused
    // report of the new one is logged.
    lastRejectedSeekReport_.reset();
    lastDeferredSeekReport_.reset();
}

void VLCPlaybackController::seek(double seconds)
{
    if (!player_ || isStopped_ || !canSeek_ || !isFinite(seconds) || seconds < 0)
        return;
    // With a known length a request past the end is held at it: 120 s on a 100 s media becomes 100
    // s. Otherwise only the fixed maximum applies.
    const double bound = isFinite(duration_) && duration_ > 0 ? duration_ : maximumSeekSeconds;
    const double target = std::min({ seconds, bound, maximumSeekSeconds });
    assignSeekLogID();
    LogManager::info(logPrefix()
            + QStringLiteral(" seek requested id=%1 targetMilliseconds=%2 previousMilliseconds=%3 playerState=%4")
                  .arg(*pendingSeekLogID_)
                  .arg(truncatedMilliseconds(target))
                  .arg(truncatedMilliseconds(lastStablePosition_))
                  .arg(toString(player_->state())),
        LogCategory::Torrent);
    // The old loop and stall record belong to the place being left. They go before the new target
    // is set, so that neither pulls the player back to it.
    cancelPlaybackRecovery();
    didReachConfirmedEnd_ = false;
    stallRecoveryState_.reset();
    // Asking for a place is asking for playback anew, so the no-progress limit starts over.
    playbackAskedAt_ = now();
    player_->pause();
    beginPendingSeek(target);
    // While paused, the target is only set and shown. togglePlayback() takes the pending seek up
    // again when playback resumes.
    if (intent_ == VLCPlaybackIntent::Playing) {
        player_->play();
        startPlaybackRecoveryIfNeeded();
    }
}

void VLCPlaybackController::beginPendingSeek(double target)
{
    const TimePoint at = now();
    // seek() has already assigned an id. The restart from the end comes here without one, and gets
    // its own so its log lines can be told apart.
    if (!pendingSeekLogID_)
        assignSeekLogID();
    // The recovery loop asks the server about this generation, so requests made for the place
    // before the seek are not mistaken for progress of this one.
    const TorrentPlaybackHTTPServer::RangeGeneration generation = streamServer_->beginNewRangeGeneration();
    if (pendingSeekRecoveryState_ && pendingSeekSeconds_ && isFinite(*pendingSeekSeconds_) && isFinite(target)
        && within(*pendingSeekSeconds_, target, kSameTargetTolerance)) {
        // The same target asked again: a retry on the same clock.
        pendingSeekRecoveryState_->retryCount += 1;
        // generationStartedAt is left as it was: asking for the same target over and over must not
        // push the 310 s limit away. The raised count also uses up the automatic retry.
        pendingSeekRecoveryState_->attemptStartedAt = at;
        pendingSeekRecoveryState_->rangeGeneration = generation;
    } else {
        pendingSeekRecoveryState_ = VLCPendingSeekRecoveryState { at, at, generation, 0 };
    }
    applySeek(at, target);
}

void VLCPlaybackController::applySeek(TimePoint at, double target)
{
    // The target is shown at once, while lastStablePosition_ keeps the place the player is
    // leaving. refreshProgress() needs that old place to tell a late report from a landing.
    setPosition(target);
    pendingSeekSeconds_ = target;
    pendingSeekStartedAt_ = at;
    playbackAttemptStartedAt_ = at;
    lastPlaybackAdvanceAt_.reset();
    publishFlags(true);
    if (player_)
        player_->setTime(playerTime(target));
}

// These values describe one seek and are dropped together. A recovery state left behind would keep
// the loop judging a seek that is over.
void VLCPlaybackController::clearPendingSeek()
{
    pendingSeekSeconds_.reset();
    pendingSeekStartedAt_.reset();
    pendingSeekRecoveryState_.reset();
    pendingSeekLogID_.reset();
    lastRejectedSeekReport_.reset();
    lastDeferredSeekReport_.reset();
}

// Takes a position from the caller or, without one, from the player, and returns true when it was
// accepted as the current one. False means there is no player or a pending seek has not landed;
// then the last stable position stays and the target remains shown.
bool VLCPlaybackController::refreshProgress(std::optional<double> reportedPosition)
{
    if (!player_)
        return false;
    refreshDuration();
    double reported = reportedPosition ? *reportedPosition : playerSeconds();

    if (pendingSeekSeconds_) {
        const double target = *pendingSeekSeconds_;
        // A report nearer where the player was than the target is no report
        // from the new place, even within the tolerance of the target: on a
        // file of a second played again from its end, the time the player
        // had at the end is within 2 s of 0.
        const bool fromBefore = isFinite(lastStablePosition_)
            && within(reported, lastStablePosition_, kNearPreviousTolerance)
            && std::abs(reported - lastStablePosition_) < std::abs(reported - target);
        // With the player last at 40 s and a target of 100 s, a report of 101.5 s lands and one of
        // 103 s does not. With the player at 1 s and a target of 0, a report of 1 s is within 2 s
        // of the target but comes from before the seek, so it is refused.
        const bool landed
            = isFinite(target) && isFinite(reported) && within(reported, target, kLandingTolerance) && !fromBefore;
        const TimePoint::duration elapsed
            = pendingSeekStartedAt_ ? now() - *pendingSeekStartedAt_ : TimePoint::duration::zero();
        const std::uint64_t id = pendingSeekLogID_.value_or(0);
        const QString state = toString(player_->state());
        if (landed) {
            LogManager::info(logPrefix()
                    + QStringLiteral(" seek landing accepted id=%1 targetMilliseconds=%2 reportedMilliseconds=%3 "
                                     "deltaMilliseconds=%4 elapsedMilliseconds=%5 playerState=%6")
                          .arg(id)
                          .arg(truncatedMilliseconds(target))
                          .arg(truncatedMilliseconds(reported))
                          .arg(deltaMilliseconds(reported, target))
                          .arg(elapsedMilliseconds(elapsed))
                          .arg(state),
                LogCategory::Torrent);
            clearPendingSeek();
        } else {
            const qint64 reportedMs = roundedMilliseconds(reported);
            // The watchdog, the loop and the events can bring the same unmoved time many times.
            // Remembering the id and the rounded time keeps the log to one line for each distinct
            // report.
            const SeekReport report { id, reportedMs };
            if (isFinite(reported) && isFinite(lastStablePosition_)
                && within(reported, lastStablePosition_, kNearPreviousTolerance)) {
                // The player has not moved yet.
                if (lastDeferredSeekReport_ != report)
                    LogManager::info(logPrefix()
                            + QStringLiteral(
                                " seek landing deferred id=%1 targetMilliseconds=%2 reportedMilliseconds=%3 "
                                "previousMilliseconds=%4 elapsedMilliseconds=%5 playerState=%6")
                                  .arg(id)
                                  .arg(truncatedMilliseconds(target))
                                  .arg(reportedMs)
                                  .arg(truncatedMilliseconds(lastStablePosition_))
                                  .arg(elapsedMilliseconds(elapsed))
                                  .arg(state),
                        LogCategory::Torrent);
                lastDeferredSeekReport_ = report;
            } else {
                if (lastRejectedSeekReport_ != report)
                    LogManager::info(logPrefix()
                            + QStringLiteral(
                                " seek landing rejected id=%1 targetMilliseconds=%2 reportedMilliseconds=%3 "
                                "deltaMilliseconds=%4 elapsedMilliseconds=%5 toleranceMilliseconds=2000 "
                                "playerState=%6")
                                  .arg(id)
                                  .arg(truncatedMilliseconds(target))
                                  .arg(reportedMs)
                                  .arg(deltaMilliseconds(reported, target))
                                  .arg(elapsedMilliseconds(elapsed))
                                  .arg(state),
                        LogCategory::Torrent);
                lastRejectedSeekReport_ = report;
            }
            // The user keeps seeing the target.
            setPosition(target);
            return false;
        }
    }

    // Reports may run slightly past the known length; the shown position does not. The length was
    // refreshed at the top of this method.
    if (duration_ > 0)
        reported = std::min(duration_, reported);
    setPosition(reported);
    // From here on this is the reference for advances, for stalls and for telling old reports from
    // new ones.
    lastStablePosition_ = position_;
    return true;
}

// --- Recovery loop ---

void VLCPlaybackController::startPlaybackRecoveryIfNeeded()
{
    // One loop at a time: a second call while one runs changes nothing, so the handlers can ask
    // for recovery on every event. The first pass runs one period later, not at once.
    if (intent_ == VLCPlaybackIntent::Paused || playbackRecoveryToken_)
        return;
    const QUuid token = QUuid::createUuid();
    playbackRecoveryToken_ = token;
    auto* timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(options_.recoveryLoopPeriod);
    connect(timer, &QTimer::timeout, this, [this, token] {
        // The token ties the timer to its loop. A timeout of a loop that was replaced in the
        // meantime finds another token and does nothing.
        if (playbackRecoveryToken_ == token)
            runPlaybackRecoveryPass();
    });
    playbackRecoveryTask_ = timer;
    timer->start();
}

void VLCPlaybackController::cancelPlaybackRecovery()
{
    if (QTimer* timer = playbackRecoveryTask_.data()) {
        timer->stop();
        timer->deleteLater();
    }
    // deleteLater() leaves the timer object alive until the event loop runs, so the pointer is
    // cleared by hand instead of waiting for it to turn null.
    playbackRecoveryTask_.clear();
    playbackRecoveryToken_.reset();
}

void VLCPlaybackController::endPlaybackRecoveryLoop(QUuid token)
{
    // A newer loop is never ended by an older one.
    if (playbackRecoveryToken_ == token)
        cancelPlaybackRecovery();
}

bool VLCPlaybackController::runPlaybackRecoveryPass()
{
    if (!playbackRecoveryToken_)
        return false;
    const QUuid token = *playbackRecoveryToken_;
    // A failure reported by the pass reaches the owner, which stops this
    // controller and may let go of it.
    const QPointer<VLCPlaybackController> self(this);
    const bool goesOn = playbackRecoveryPass();
    if (!self)
        return false;
    // The pass may have cancelled its loop, or an event during it may have started another. In
    // that case this run ends, and the check inside endPlaybackRecoveryLoop() leaves the newer
    // loop alone.
    if (!goesOn || playbackRecoveryToken_ != token) {
        endPlaybackRecoveryLoop(token);
        return false;
    }
    return true;
}

bool VLCPlaybackController::playbackRecoveryPass()
{
    if (isStopped_ || intent_ == VLCPlaybackIntent::Paused || !player_)
        return false;
    const TimePoint at = now();
    // Checked first, because no resume or retry helps once the server has failed.
    if (const auto stored = serverFailureReason()) {
        reportFailure(*stored);
        return false;
    }
    if (confirmEndIfNearDuration() || settleStopOnCompleteSource())
        return false;

    std::optional<VLCPendingSeekRecoveryDecision> decision;
    if (pendingSeekRecoveryState_) {
        // The activity is asked for the generation of the current attempt, so a retry is judged by
        // its own requests.
        const auto snapshot = streamServer_->rangeActivitySnapshot(pendingSeekRecoveryState_->rangeGeneration);
        const Activity activity = snapshot.activity();
        std::optional<TimePoint> lastActivityAt;
        if (activity == Activity::Completed)
            lastActivityAt = snapshot.latestCompletedAt;
        else if (activity == Activity::Cancelled)
            lastActivityAt = snapshot.latestCancelledAt;
        decision = pendingSeekRecoveryState_->decision(at, activity, lastActivityAt);
        if (decision == VLCPendingSeekRecoveryDecision::Fail) {
            failPendingSeek(at);
            return false;
        }
    }
    // False as well when no seek is being tracked, since there is no decision then.
    const bool retry = decision == VLCPendingSeekRecoveryDecision::Retry;

    switch (player_->state()) {
    case VLCPlayerState::Stopped:
    case VLCPlayerState::Ended:
    case VLCPlayerState::Paused:
        // A stopped player with a seek pending is simply started again until the decision allows a
        // retry. Without a seek it is a stall, with the growing waits of advanceStallRecovery().
        if (pendingSeekSeconds_) {
            if (retry)
                retryPendingSeek(*pendingSeekSeconds_, at);
            else
                player_->play();
        } else if (advanceStallRecovery(at) == VLCStallRecoveryOutcome::Exhausted) {
            return false;
        }
        return true;
    case VLCPlayerState::Opening:
    case VLCPlayerState::Buffering:
        // A player that is opening or buffering is left to work, unless its seek is due for a
        // retry or its time has stood still.
        if (pendingSeekSeconds_ && retry)
            retryPendingSeek(*pendingSeekSeconds_, at);
        else if (isPlayingWithoutProgress(at) && advanceStallRecovery(at) == VLCStallRecoveryOutcome::Exhausted)
            return false;
        return true;
    case VLCPlayerState::Error:
        // The state event reports the failure.
        return false;
    case VLCPlayerState::Playing: {
        if (!pendingSeekSeconds_) {
            // Nothing to recover unless its time stands still.
            if (!isPlayingWithoutProgress(at))
                return false;
            return advanceStallRecovery(at) != VLCStallRecoveryOutcome::Exhausted;
        }
        const double target = *pendingSeekSeconds_;
        const double reported = playerSeconds();
        // The loop can notice a landing before a time event does. It then clears buffering, tells
        // the ready handler if that was showing, and ends itself.
        if (refreshProgress(reported)) {
            const bool wasBuffering = isBuffering_;
            setPaused(false);
            setBuffering(false);
            if (wasBuffering && readyHandler)
                readyHandler();
            return false;
        }
        // Same rule as in the event handlers: a player still at its old place keeps running, and
        // one that plays somewhere else is paused until the seek succeeds.
        if (!(isFinite(reported) && isFinite(lastStablePosition_)
                && within(reported, lastStablePosition_, kNearPreviousTolerance)))
            player_->pause();
        if (retry)
            retryPendingSeek(target, at);
        return true;
    }
    case VLCPlayerState::NothingSpecial:
        return true;
    }
    return true;
}

void VLCPlaybackController::retryPendingSeek(double target, TimePoint at)
{
    if (!pendingSeekRecoveryState_) {
        failPendingSeek(at);
        return;
    }
    VLCPendingSeekRecoveryState state = *pendingSeekRecoveryState_;
    // A fresh generation and attempt time give the retry its own waits. generationStartedAt is
    // carried over, so the limit for the whole seek still counts from the first attempt.
    state.rangeGeneration = streamServer_->beginNewRangeGeneration();
    state.retryCount += 1;
    state.attemptStartedAt = at;
    pendingSeekRecoveryState_ = state;
    LogManager::info(logPrefix()
            + QStringLiteral(" seek retrying id=%1 retryCount=%2 targetMilliseconds=%3 elapsedMilliseconds=%4")
                  .arg(pendingSeekLogID_.value_or(0))
                  .arg(state.retryCount)
                  .arg(truncatedMilliseconds(target))
                  .arg(elapsedMilliseconds(at - state.generationStartedAt)),
        LogCategory::Torrent);
    // Pause, set the time, play: the same order as in seek(), so the player does not run on from
    // the old place while the new one is being set.
    if (player_)
        player_->pause();
    applySeek(at, target);
    if (player_)
        player_->play();
}

void VLCPlaybackController::failPendingSeek(TimePoint at)
{
    if (!pendingSeekSeconds_)
        return;
    const TimePoint::duration elapsed
        = pendingSeekRecoveryState_ ? at - pendingSeekRecoveryState_->generationStartedAt : TimePoint::duration::zero();
    LogManager::warning(logPrefix()
            + QStringLiteral(" seek failed id=%1 retryCount=%2 elapsedMilliseconds=%3")
                  .arg(pendingSeekLogID_.value_or(0))
                  .arg(pendingSeekRecoveryState_ ? pendingSeekRecoveryState_->retryCount : 0)
                  .arg(elapsedMilliseconds(elapsed)),
        LogCategory::Torrent);
    // The loop ends before the failure is reported. Whatever reason the server has stored is
    // passed on, and Unavailable stands in when it has none.
    cancelPlaybackRecovery();
    publishFlags(true);
    reportFailure(serverFailureReason().value_or(TorrentPlaybackFailureReason::Unavailable));
}

// Handles one pass of a stall: it gives up after 310 s, resumes the player when the back-off has
// run out, or waits. The record in stallRecoveryState_ carries the clocks and the count from pass
// to pass.
VLCStallRecoveryOutcome VLCPlaybackController::advanceStallRecovery(TimePoint at)
{
    // The same stall goes on until playback gets more than 1 s past where it began. Recorded at 50
    // s, a position of 50.8 s keeps its count and clocks, and 51.5 s opens a new record.
    const bool keep = stallRecoveryState_
        && (!isFinite(lastStablePosition_) || !isFinite(stallRecoveryState_->position)
            || lastStablePosition_ <= stallRecoveryState_->position + kStallMovement + kComparisonSlack);
    VLCPlaybackStallRecoveryState state
        = keep ? *stallRecoveryState_ : VLCPlaybackStallRecoveryState { lastStablePosition_, at, at, 0 };

    if (at - state.stalledAt >= kGiveUp) {
        LogManager::warning(logPrefix()
                + QStringLiteral(" stall wait exhausted attempts=%1 positionMilliseconds=%2 stalledMilliseconds=%3")
                      .arg(state.resumeCount)
                      .arg(truncatedMilliseconds(state.position))
                      .arg(elapsedMilliseconds(at - state.stalledAt)),
            LogCategory::Torrent);
        stallRecoveryState_.reset();
        cancelPlaybackRecovery();
        publishFlags(true);
        reportFailure(serverFailureReason().value_or(TorrentPlaybackFailureReason::Unavailable));
        return VLCStallRecoveryOutcome::Exhausted;
    }

    // The first resume comes 2 s after the stall was recorded, the next ones 4, 8 and 16 s after
    // the one before, then every 30 s.
    if (at - state.lastAttemptAt >= stallBackOff(state.resumeCount)) {
        state.resumeCount += 1;
        state.lastAttemptAt = at;
        stallRecoveryState_ = state;
        LogManager::info(logPrefix()
                + QStringLiteral(
                    " stall resume attempt=%1 positionMilliseconds=%2 stalledMilliseconds=%3 playerState=%4")
                      .arg(state.resumeCount)
                      .arg(truncatedMilliseconds(state.position))
                      .arg(elapsedMilliseconds(at - state.stalledAt))
                      .arg(toString(playerState())),
            LogCategory::Torrent);
        // The resume is a new attempt: its 1.5 s start over, and the earlier advance no longer
        // counts as progress.
        playbackAttemptStartedAt_ = at;
        lastPlaybackAdvanceAt_.reset();
        publishFlags(true);
        if (player_) {
            // Goes back to the position recorded for the stall, so repeated resumes do not drift
            // away from it.
            player_->setTime(playerTime(state.position));
            player_->play();
        }
        return VLCStallRecoveryOutcome::Resumed;
    }

    // Stored even when nothing was done. Without this a new stall would be recorded afresh on each
    // pass, and neither the back-off nor the limit would ever run out.
    stallRecoveryState_ = state;
    publishFlags(true);
    return VLCStallRecoveryOutcome::Waiting;
}

// --- Teardown ---

void VLCPlaybackController::stop()
{
    if (isStopped_)
        return;
    // Set first: the event handlers, the watchdog tick and reportFailure() return at once when
    // they see it, so nothing restarts playback during the steps below.
    isStopped_ = true;

    // A duration probe still running finds its token gone and drops its result.
    durationTaskToken_.reset();
    readyHandler = nullptr;
    failureHandler = nullptr;
    // A late server failure reaches nobody.
    streamServer_->setFailureHandler(nullptr);

    setBuffering(false);
    cancelPlaybackRecovery();
    if (QTimer* timer = progressWatchdog_.data()) {
        timer->stop();
        timer->deleteLater();
    }
    progressWatchdog_.clear();

    LogManager::info(logPrefix() + QStringLiteral(" teardown requested"), LogCategory::Torrent);

    // Moving the player out leaves player_ empty, so the rest of this method and later calls see
    // no player while the native stop is still going on.
    if (std::unique_ptr<VLCMediaPlayer> player = std::move(player_)) {
        disconnect(player.get(), nullptr, this, nullptr);
        const std::chrono::milliseconds threshold = options_.teardownThreshold;
        auto watchdog = std::make_shared<VLCTeardownWatchdog>(
            threshold, [threshold] { VLCTeardownWatchdog::reportOverrun(threshold); });
        // The completion holds the shared watchdog, which therefore lives until the native stop
        // has run and the player was released. Its timer reports an overrun if that takes longer
        // than the threshold.
        VLCPlaybackTeardown::stopPlayer(std::move(player), [watchdog] { watchdog->finish(); });
    }

    // The published values go back to their start only after the player is detached, so no late
    // report can write over them.
    setPosition(0);
    lastStablePosition_ = 0;
    lastPlaybackAdvanceAt_.reset();
    didReachConfirmedEnd_ = false;
    clearPendingSeek();
    stallRecoveryState_.reset();
    intent_ = VLCPlaybackIntent::Paused;
    setDuration(0);
    setCanSeek(false);
    setPaused(false);

    // Not waited for, nor held back until the player has stopped. The coroutine takes its own
    // share of the access, so the server's stop can finish after this controller is gone.
    stopStreamServer(streamServer_);

    LogManager::info(logPrefix() + QStringLiteral(" termination scheduled"), LogCategory::Torrent);
}

QCoro::Task<> VLCPlaybackController::stopStreamServer(std::shared_ptr<VLCStreamServerAccess> server)
{
    if (server)
        co_await server->stop();
}

// --- File probe ---

QCoro::Task<std::optional<double>> VLCPlaybackController::probeDuration(
    std::shared_ptr<VLCMediaPlayerLibrary> library, QUrl location, double timeoutSeconds)
{
    if (!isFinite(timeoutSeconds) || timeoutSeconds <= 0 || !library)
        co_return std::nullopt;
    // Rounded up so that a tiny timeout such as 0.0004 s becomes 1 ms. Rounded down it would be 0,
    // which the library turns away without probing.
    const double milliseconds = std::ceil(timeoutSeconds * 1000);
    const std::chrono::milliseconds timeout(
        milliseconds >= double(kMaximumPlayerTime) ? kMaximumPlayerTime : qint64(milliseconds));
    std::optional<double> seconds;
    try {
        auto probing = library->probeDuration(std::move(location), timeout);
        seconds = co_await probing;
    } catch (...) {
        seconds.reset();
    }
    // A length of zero or less, or one that is not finite, counts as no answer, so the caller gets
    // either a usable length or none.
    if (!seconds || !isFinite(*seconds) || *seconds <= 0)
        co_return std::nullopt;
    co_return seconds;
}

// --- Teardown watchdog ---

VLCTeardownWatchdog::VLCTeardownWatchdog(std::chrono::milliseconds threshold, std::function<void()> onOverrun)
    : reportTask_(std::make_unique<QTimer>())
    , onOverrun_(std::move(onOverrun))
{
    reportTask_->setSingleShot(true);
    reportTask_->setTimerType(Qt::PreciseTimer);
    // The timer goes with the watchdog: a watch that ended never reports.
    QObject::connect(reportTask_.get(), &QTimer::timeout, [this] {
        didReport_ = true;
        if (onOverrun_)
            onOverrun_();
    });
    reportTask_->start(threshold);
}

VLCTeardownWatchdog::~VLCTeardownWatchdog() = default;

void VLCTeardownWatchdog::finish()
{
    // Destroying the timer ends the watch, and a report still to come is dropped with it. The
    // completion is logged even when an overrun was reported before.
    reportTask_.reset();
    LogManager::info(QStringLiteral("[Playback] ") + kLibraryName + QStringLiteral(" native teardown completed"),
        LogCategory::Torrent);
}

void VLCTeardownWatchdog::reportOverrun(std::chrono::milliseconds threshold)
{
    // Whole seconds, cut off: a threshold of 1500 ms is reported as 1.
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(threshold).count();
    LogManager::error(QStringLiteral("[Playback] ") + kLibraryName
            + QStringLiteral(" native teardown exceeded thresholdSeconds=%1").arg(seconds),
        LogCategory::Torrent);
    CrashReporting::breadcrumbs().addBreadcrumb(kLibraryName + QStringLiteral(" native teardown overran"),
        QStringLiteral("playback"), QVariantMap { { QStringLiteral("threshold_seconds"), seconds } },
        CrashReportLevel::Warning);
}

// --- Native teardown ---

void VLCPlaybackTeardown::stopPlayer(std::unique_ptr<VLCMediaPlayer> player, std::function<void()> completion)
{
    // With no player the completion runs at once, inside this call, instead of later through the
    // event loop.
    if (!player) {
        if (completion)
            completion();
        return;
    }
    // Events are detached before the stop is run. Ending the worker would otherwise be announced
    // through lost() as if it had failed.
    player->detachEvents();
    // Taken here on the main thread, while the player is still at hand. It may be empty, in which
    // case the queue goes straight on to the release.
    std::function<void()> nativeStop = player->nativeStop();
    // Lives on the main thread until the native stop has run; the shutdown
    // queue holds only its address, so nothing of the player ends there.
    auto* ticket = new TeardownTicket(std::move(player), std::move(completion));
    shutdownQueue().async([nativeStop = std::move(nativeStop), ticket] {
        if (nativeStop)
            nativeStop();
        // A queued call runs in the thread the ticket lives in, which brings the release of the
        // player back to the main thread after the blocking stop.
        QMetaObject::invokeMethod(
            ticket, [ticket] { ticket->finish(); }, Qt::QueuedConnection);
    });
}

// --- Factory ---

VLCPlaybackControllerFactory makeVLCPlaybackControllerFactory(
    std::shared_ptr<VLCMediaPlayerLibrary> library, std::function<std::chrono::steady_clock::time_point()> clock)
{
    // The library and the clock are captured once and shared by every controller the factory
    // makes. Only the clock is set in the options; the others keep their defaults.
    return [library = std::move(library), clock = std::move(clock)](
               VLCPlaybackControlling::Configuration configuration) -> std::shared_ptr<VLCPlaybackControlling> {
        VLCPlaybackControllerOptions options;
        options.clock = clock;
        return std::make_shared<VLCPlaybackController>(std::move(configuration), library, std::move(options));
    };
}

} // namespace vx
