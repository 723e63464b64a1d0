// The libVLC player's controller over a scripted player and library: its
// published state and failure reports, the seek machine and stall recovery
// on a test clock (one recovery pass and one watchdog tick at a time), the
// teardown of native players on the shutdown queue with its watchdog, and the
// file probe on a pool thread.

#include "Features/Torrents/Playback/Player/VLCPlaybackController.h"

#include "Features/Torrents/Playback/Player/TorrentPlaybackWindowModel.h"

#include "support/LogCapture.h"
#include "support/RecordingBreadcrumbs.h"
#include "support/ScriptedVLCPlayer.h"
#include "support/TestSandbox.h"

#include "Shared/Concurrency/CancellableSleep.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <QCoro/QCoroTask>

#include <cmath>
#include <future>
#include <limits>
#include <numeric>

using namespace vx;
using namespace vx::test;
using namespace std::chrono_literals;

namespace {

using State = VLCPlayerState;
using Reason = TorrentPlaybackFailureReason;
using Activity = TorrentPlaybackHTTPServer::RangeActivitySnapshot::Activity;
using Decision = VLCPendingSeekRecoveryDecision;
using TimePoint = std::chrono::steady_clock::time_point;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A clock the test moves by hand.
struct TestClock {
    // Starting well past the clock's epoch keeps a default-constructed time point from being
    // mistaken for the present, and leaves room for times before the start.
    TimePoint origin = std::chrono::steady_clock::time_point {} + 10000s;
    TimePoint at = origin;
    // Counts from the origin and not from the current time, so a loop can name each second
    // directly; advance() is the relative form.
    void set(std::chrono::milliseconds sinceOrigin) { at = origin + sinceOrigin; }
    void advance(std::chrono::milliseconds by) { at += by; }
};

// The range server as the controller sees it, scripted. With `generations`
// set, generations and their activity come from a real loopback server
// (which serves nothing here).
class ScriptedStreamServer final : public VLCStreamServerAccess {
public:
    // Setting this alone tells nobody: the controller sees it when it next asks for the failure
    // reason. fail() is the way to also call the handler.
    std::optional<Reason> storedReason;
    // Only Active and Completed shape the snapshot; with any other value, or none, it carries
    // neither a running request nor a completion time.
    std::optional<Activity> scriptedActivity;
    std::optional<TimePoint> scriptedLatestCompletedAt;
    FailureHandler handler;
    // Installs and removals are counted apart, so a test can tell that stop() took the handler
    // away and did not merely replace it.
    int handlerInstalls = 0;
    int handlerRemovals = 0;
    int stops = 0;
    // The first generation handed out is 1, so a value still at 0 proves that no seek reached the
    // server. It stays 0 while `generations` is set.
    quint64 generation = 0;
    // Not owned: the test that sets it keeps the real server alive for as long as it drives the
    // controller.
    TorrentPlaybackHTTPServer* generations = nullptr;

    std::optional<Reason> failureReason() const override { return storedReason; }
    RangeGeneration beginNewRangeGeneration() override
    {
        if (generations)
            return generations->beginNewRangeGeneration();
        return RangeGeneration { ++generation };
    }
    RangeActivitySnapshot rangeActivitySnapshot(RangeGeneration asked) const override
    {
        if (generations)
            return generations->rangeActivitySnapshot(asked);
        RangeActivitySnapshot snapshot;
        snapshot.generation = asked;
        // An older generation is reported as no longer current once a newer one has begun, as a
        // seek's retry decision depends on that.
        snapshot.isCurrent = asked.rawValue == generation;
        if (scriptedActivity == Activity::Active)
            snapshot.activeSequences = { 1 };
        if (scriptedActivity == Activity::Completed)
            snapshot.latestCompletedAt = scriptedLatestCompletedAt;
        return snapshot;
    }
    void setFailureHandler(FailureHandler installed) override
    {
        // The argument is tested before the next line moves from it; a null handler counts as a
        // removal.
        installed ? ++handlerInstalls : ++handlerRemovals;
        handler = std::move(installed);
    }
    QCoro::Task<> stop() override
    {
        // A QCoro task runs eagerly up to its first suspension, so the count has risen by the time
        // the call returns and a test can read it right after the controller's stop().
        ++stops;
        co_return;
    }
    // The server fails as its handler would tell the controller.
    void fail(Reason reason)
    {
        // The reason is stored before the handler runs, so a handler that asks for failureReason()
        // already finds it.
        storedReason = reason;
        // Taking the handler out before calling it makes it fire at most once per installation,
        // and lets the call install or clear a handler without disturbing the one being run.
        if (FailureHandler called = std::exchange(handler, nullptr))
            called(reason);
    }
};

// The shared fixture owns the clock, the library, the server and one controller at a time. A test
// sets the fields it needs, then calls make() or attached(), drives the scripted player by its
// reports, and reads what the controller publishes.
class VLCPlaybackControllerTest : public ::testing::Test {
public:
    void TearDown() override
    {
        // Stopping comes first because it is what sends the native player to its teardown; the
        // records waited for below would otherwise not be marked destroyed.
        if (controller)
            controller->stop();
        // Nothing of a torn-down player may outlive its test.
        for (const auto& record : records)
            EXPECT_TRUE(waitUntil([&] { return record->destroyed.load(); }, 30s));
        controller.reset();
    }

    VLCPlaybackControlling::Configuration configuration()
    {
        VLCPlaybackControlling::Configuration made;
        made.mediaURL = QUrl(QStringLiteral("http://127.0.0.1:4321/media-0123456789abcdef0123456789abcdef.mkv"));
        // Half volume shows up in the scripted player's calls as "volume 50", which the attach and
        // pause tests look for.
        made.volume = 0.5;
        return made;
    }

    VLCPlaybackController& make(std::optional<VLCPlaybackControlling::Configuration> made = std::nullopt)
    {
        // Options are copied from the fixture at this moment, so a test has to change timerPeriod,
        // teardownThreshold or server before it calls make(). The fixture then lets go of its
        // previous controller, so tests stop that one first or keep their own reference to it.
        VLCPlaybackControllerOptions options;
        // The controller asks for the time through this call whenever it needs it, so moving the
        // test clock takes effect at once with no timer involved.
        options.clock = [this] { return clock.at; };
        options.progressWatchdogInterval = timerPeriod;
        options.recoveryLoopPeriod = timerPeriod;
        options.teardownThreshold = teardownThreshold;
        options.streamServer = server;
        controller = std::make_shared<VLCPlaybackController>(made ? *made : configuration(), library, options);
        // Both handlers only record. stop() clears them, so counts taken after a stop show what
        // slipped through before it.
        controller->readyHandler = [this] { ++readyCalls; };
        controller->failureHandler = [this](Reason reason) { failures.append(reason); };
        return *controller;
    }

    // Made and attached, the media `lengthSeconds` long.
    ScriptedVLCPlayer& attached(double lengthSeconds = 600)
    {
        // Set before attaching, because it has to give the player its length before the controller
        // uses it. The length is captured by value, as the callback outlives this call, and each
        // player's record is kept for the wait in TearDown().
        library->prepare = [this, lengthSeconds](ScriptedVLCPlayer& player) {
            player.length = qint64(std::llround(lengthSeconds * 1000));
            records.push_back(player.record);
        };
        // A controller the test made itself is kept, so a custom configuration survives; only
        // without one is a default made.
        if (!controller)
            make();
        controller->attachPlayer(nullptr);
        ScriptedVLCPlayer* player = library->lastPlayer();
        EXPECT_NE(player, nullptr);
        return *player;
    }

    // Playing from half a second before `seconds` to `seconds`: accepted,
    // and the last advance is now.
    void playAt(ScriptedVLCPlayer& player, double seconds)
    {
        // Two reports are needed: the Playing state alone only places the player, and the time
        // report 500 ms later is the advance that marks progress. For 100 s these are 99500 and
        // 100000 ms.
        const qint64 milliseconds = qint64(std::llround(seconds * 1000));
        player.report(State::Playing, milliseconds - 500);
        player.reportTime(milliseconds);
        // These two checks guard the starting point the callers build on: the position is accepted
        // and nothing waits.
        ASSERT_DOUBLE_EQ(controller->lastStablePosition(), seconds);
        ASSERT_FALSE(controller->isBuffering());
    }

    TestClock clock;
    // The test runs every tick and pass itself unless it shortens this.
    std::chrono::milliseconds timerPeriod = 1h;
    // Ten seconds is far above what the scripted stops of ordinary tests take, so those do not
    // report a slow teardown.
    std::chrono::milliseconds teardownThreshold { 10000 };
    std::shared_ptr<ScriptedVLCLibrary> library = std::make_shared<ScriptedVLCLibrary>();
    std::shared_ptr<ScriptedStreamServer> server = std::make_shared<ScriptedStreamServer>();
    std::shared_ptr<VLCPlaybackController> controller;
    // Shared with the players, so thread ids and flags can still be read once a player itself is
    // gone.
    std::vector<std::shared_ptr<ScriptedVLCPlayerRecord>> records;
    int readyCalls = 0;
    QList<Reason> failures;
    LogCapture log;
};

// --- Conversions ------------------------------------------------------------------------------

TEST(VLCPlaybackConversions, PlayerTimeRoundsHalfAwayFromZeroAndCaps)
{
    // The value is seconds times 1000, rounded: 1.2345 gives 1234.5 and so 1235, and 0.0005 gives
    // 0.5 and so 1. Results stop at 2147483647, the largest signed 32-bit number, which is what
    // 5e6 s runs into. Positive infinity gives 0 and not the cap, as non-finite input is refused
    // before the range is looked at.
    const struct {
        double seconds;
        qint64 milliseconds;
    } cases[] = {
        { kNaN, 0 },
        { -kInfinity, 0 },
        { kInfinity, 0 },
        { -1, 0 },
        { 0, 0 },
        { 0.0004, 0 },
        { 0.0005, 1 },
        { 1.2345, 1235 },
        { 100, 100000 },
        { 2147483.647, 2147483647 },
        { 5e6, 2147483647 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(VLCPlaybackController::playerTime(c.seconds), c.milliseconds) << c.seconds;
}

TEST(VLCPlaybackConversions, LibraryVolumeIsFullForNonFiniteAndClamped)
{
    // A volume of 1 is 100 for the library, with halves rounded up: 0.005 gives 0.5 and so 1,
    // while 0.004 gives 0. NaN and infinity mean full volume, whereas finite values outside 0 to 1
    // are clamped.
    const struct {
        double volume;
        int library;
    } cases[] = {
        { kNaN, 100 },
        { kInfinity, 100 },
        { -0.2, 0 },
        { 0, 0 },
        { 0.004, 0 },
        { 0.005, 1 },
        { 0.25, 25 },
        { 1, 100 },
        { 1.7, 100 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(VLCPlaybackController::libraryVolume(c.volume), c.library) << c.volume;
}

TEST(VLCPlaybackConversions, EndToleranceAndResolvedEnd)
{
    // The tolerance is a thousandth of the duration held between 0.5 and 2 seconds: 100 s would
    // give 0.1 and is raised to 0.5, 600 s gives 0.6, and 3600 s would give 3.6 and is lowered to
    // 2.
    EXPECT_DOUBLE_EQ(VLCPlaybackController::endTolerance(100), 0.5);
    EXPECT_DOUBLE_EQ(VLCPlaybackController::endTolerance(600), 0.6);
    EXPECT_DOUBLE_EQ(VLCPlaybackController::endTolerance(1000), 1.0);
    EXPECT_DOUBLE_EQ(VLCPlaybackController::endTolerance(3600), 2.0);

    // A position whose distance from the end is exactly the tolerance counts as reached, and the
    // duration is then shown in its place: 599.4 of 600 shows 600. Without a usable duration the
    // end is not reached, and a negative or NaN position shows as 0.
    const struct {
        double position, duration;
        bool reached;
        double shown;
    } cases[] = {
        { 599, 600, false, 599 },
        { 599.4, 600, true, 600 },
        { 599.5, 600, true, 600 },
        { 700, 600, true, 600 },
        { 98.9, 100, false, 98.9 },
        { 99.5, 100, true, 100 },
        { 3598, 3600, true, 3600 },
        { 3597.9, 3600, false, 3597.9 },
        { kNaN, 600, false, 0 },
        { 12, 0, false, 12 },
        { -3, kNaN, false, 0 },
    };
    for (const auto& c : cases) {
        const auto [reached, shown] = VLCPlaybackController::resolveEndPosition(c.position, c.duration);
        EXPECT_EQ(reached, c.reached) << c.position << " of " << c.duration;
        EXPECT_DOUBLE_EQ(shown, c.shown) << c.position << " of " << c.duration;
    }
}

// --- Attach, volume, duration -----------------------------------------------------------------

TEST_F(VLCPlaybackControllerTest, AttachMakesOnePlayerOnTheURLAndStartsIt)
{
    // Making a controller touches no native player. It reports waiting from the start, so the
    // window has something to show before the first frame.
    auto& made = make();
    EXPECT_FALSE(made.hasMediaPlayer());
    EXPECT_TRUE(made.isBuffering());
    EXPECT_EQ(library->players.size(), 0);

    ScriptedVLCPlayer& player = attached();
    EXPECT_TRUE(made.hasMediaPlayer());
    EXPECT_EQ(player.url, configuration().mediaURL);
    // The volume goes out before play, so the first sound is already at the configured level.
    EXPECT_EQ(player.calls, QStringList({ "volume 50", "play" }));
    EXPECT_TRUE(made.isBuffering());
    EXPECT_FALSE(made.isPaused());
    EXPECT_TRUE(made.isProgressWatchdogRunning());
    EXPECT_EQ(server->handlerInstalls, 1);

    // Attaching again must be harmless, since a second player on the same URL would play beside
    // the first.
    made.attachPlayer(nullptr);
    EXPECT_EQ(library->players.size(), 1);
}

TEST_F(VLCPlaybackControllerTest, APlayerWithoutAudioOutputGetsNoVolumeAtAttach)
{
    // The test attaches directly because attached() would replace this callback with its own.
    library->prepare = [](ScriptedVLCPlayer& player) { player.audioOutput = false; };
    make().attachPlayer(nullptr);
    EXPECT_EQ(library->lastPlayer()->calls, QStringList({ "play" }));
}

TEST_F(VLCPlaybackControllerTest, ALibraryThatMakesNoPlayerFailsOnce)
{
    library->refusesPlayers = true;
    make().attachPlayer(nullptr);
    // The second attempt meets the same refusal, yet the list below holds a single failure: one
    // controller reports one failure to its owner.
    controller->attachPlayer(nullptr);
    EXPECT_FALSE(controller->hasMediaPlayer());
    EXPECT_EQ(failures, QList<Reason>({ playbackFailureReason(TorrentPlaybackError::VlcInitializationFailed) }));
    EXPECT_FALSE(controller->isBuffering());
}

TEST_F(VLCPlaybackControllerTest, VolumeIsClampedAndHandedToThePlayer)
{
    ScriptedVLCPlayer& player = attached();
    // The stored volume and the one handed to the player are checked apart: NaN is stored as 1 and
    // sent as 100, -0.2 is stored as 0.
    const struct {
        double asked, stored;
        int library;
    } cases[] = {
        { kNaN, 1, 100 },
        { 1.7, 1, 100 },
        { -0.2, 0, 0 },
        { 0.25, 0.25, 25 },
    };
    for (const auto& c : cases) {
        controller->setVolume(c.asked);
        EXPECT_DOUBLE_EQ(controller->volume(), c.stored) << c.asked;
        EXPECT_EQ(player.audioVolume, c.library) << c.asked;
    }
    // The playing state hands the volume over again.
    player.clearCalls();
    // The last row left 0.25, so that is the level the Playing state must send again.
    player.report(State::Playing, 0);
    EXPECT_TRUE(player.calls.contains("volume 25"));
}

TEST_F(VLCPlaybackControllerTest, ConfiguredVolumeIsClampedBeforeAnyPlayer)
{
    for (const auto& [asked, stored] : { std::pair { kNaN, 1.0 }, { 3.0, 1.0 }, { -1.0, 0.0 }, { 0.3, 0.3 } }) {
        auto made = configuration();
        made.volume = asked;
        EXPECT_DOUBLE_EQ(make(made).volume(), stored) << asked;
        // Stopped before the next round's make() replaces it.
        controller->stop();
    }
}

TEST_F(VLCPlaybackControllerTest, WithoutAMediaLengthTheFallbackDurationShowsAndSeekingStaysOff)
{
    auto made = configuration();
    made.fallbackDuration = 1800;
    make(made);
    // A length of 0 stands for media that has not told its length, so the controller has to fall
    // back on the configured 1800 s.
    ScriptedVLCPlayer& player = attached(0);
    controller->refreshDuration();
    EXPECT_DOUBLE_EQ(controller->duration(), 1800);
    // A fallback duration is for display only: seeking needs the media's own length.
    EXPECT_FALSE(controller->canSeek());

    player.clearCalls();
    controller->seek(60);
    // The refused seek leaves neither a player call nor a pending target that the recovery loop
    // might later act on.
    EXPECT_TRUE(player.calls.isEmpty());
    EXPECT_FALSE(controller->pendingSeekSeconds());

    // The media's own length wins once it reports one.
    player.length = 1700000;
    controller->refreshDuration();
    // 1700000 ms is 1700 s, which replaces the fallback although the fallback is longer.
    EXPECT_DOUBLE_EQ(controller->duration(), 1700);
    EXPECT_TRUE(controller->canSeek());
    // A known length is not enough either: the player itself must say it can seek.
    player.seekable = false;
    controller->refreshDuration();
    EXPECT_FALSE(controller->canSeek());
}

TEST_F(VLCPlaybackControllerTest, OwnerWritesOfTheFallbackDurationTakeOnlyPositiveValuesBeforeStop)
{
    make();
    // Zero, negative, NaN and infinite values are ignored, so the duration stays 0 until 42 is
    // written.
    for (double refused : { 0.0, -5.0, kNaN, kInfinity })
        controller->setFallbackDuration(refused);
    controller->refreshDuration();
    EXPECT_DOUBLE_EQ(controller->duration(), 0);
    controller->setFallbackDuration(42);
    controller->refreshDuration();
    EXPECT_DOUBLE_EQ(controller->duration(), 42);
    controller->setSourceComplete(true);
    // Completeness goes one way: once the source is whole, a later false does not take it back.
    controller->setSourceComplete(false);
    EXPECT_TRUE(controller->isSourceComplete());

    controller->stop();
    // Writes after stop() are dropped, so an owner that answers late cannot alter a finished
    // controller.
    controller->setFallbackDuration(99);
    EXPECT_DOUBLE_EQ(controller->fallbackDuration(), 42);
}

TEST_F(VLCPlaybackControllerTest, TheFallbackProbeRunsOnceAndFillsTheDuration)
{
    int loads = 0;
    auto made = configuration();
    made.loadFallbackDuration = [&loads]() -> QCoro::Task<std::optional<double>> {
        ++loads;
        co_return 1234.5;
    };
    make(made);
    // Without a media length the attach has a reason to run the probe; its 1234.5 s then shows as
    // the duration but still does not allow seeking.
    ScriptedVLCPlayer& player = attached(0);
    EXPECT_TRUE(waitUntil([&] { return controller->duration() == 1234.5; }));
    EXPECT_FALSE(controller->canSeek());
    EXPECT_EQ(log.count("[Playback] Verified TS duration probe completed"), 1);
    // Further progress reports give the controller new occasions to probe, and the count must stay
    // at one.
    playAt(player, 5);
    playAt(player, 6);
    EXPECT_EQ(loads, 1);
}

TEST_F(VLCPlaybackControllerTest, AFallbackProbeThatEndsAfterStopChangesNothing)
{
    bool release = false;
    auto made = configuration();
    // The probe suspends in 10 ms steps until the test lets it go, which puts its result after
    // stop(). It refers to a local flag, so it has to finish before the test returns.
    made.loadFallbackDuration = [&release]() -> QCoro::Task<std::optional<double>> {
        while (!release)
            co_await sleepFor(10ms);
        co_return 900.0;
    };
    make(made);
    attached(0);
    controller->stop();
    release = true;
    // Long enough for the probe to wake, see the flag and deliver 900, which the stopped
    // controller must ignore.
    spinEventLoop(200ms);
    EXPECT_DOUBLE_EQ(controller->duration(), 0);
    EXPECT_FALSE(log.contains("duration probe completed"));
}

// --- Progress, waiting indicator, ready -------------------------------------------------------

TEST_F(VLCPlaybackControllerTest, OneHundredthOfASecondIsAnAdvanceAndEndsTheWait)
{
    // A step of 9 ms counts as standing still and 10 ms as an advance. The limit keeps jitter in
    // the player's clock from hiding a real wait.
    const struct {
        qint64 stepMilliseconds;
        bool advances;
    } cases[] = { { 9, false }, { 10, true }, { 250, true }, { 0, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stepMilliseconds);
        ScriptedVLCPlayer& player = attached();
        playAt(player, 10);
        // Taken after playAt(), whose own Playing report already calls the ready handler.
        const int readyBefore = readyCalls;
        // No advance for 2 s: the watchdog raises the waiting indicator.
        clock.advance(2s);
        controller->handleProgressWatchdogTick();
        ASSERT_TRUE(controller->isBuffering());

        player.reportTime(10000 + c.stepMilliseconds);
        EXPECT_EQ(controller->isBuffering(), !c.advances);
        // Ready is called only for the step that ends the wait; one that is too small leaves both
        // the count and the indicator alone.
        EXPECT_EQ(readyCalls, readyBefore + (c.advances ? 1 : 0));
        // The next row needs a new controller, and attached() makes one only when none is left.
        controller->stop();
        controller.reset();
    }
}

TEST_F(VLCPlaybackControllerTest, TheWatchdogWaitsOneAndAHalfSecondsAfterTheLatestStart)
{
    ScriptedVLCPlayer& player = attached();
    playAt(player, 10);
    EXPECT_FALSE(controller->isBuffering());

    // One millisecond short of the limit, so this tick must not raise the indicator.
    clock.advance(1499ms);
    controller->handleProgressWatchdogTick();
    EXPECT_FALSE(controller->isBuffering());
    // A report within 1.5 s of the last advance keeps the indicator off.
    player.reportTime(10005);
    EXPECT_FALSE(controller->isBuffering());

    // Now exactly 1500 ms since the advance to 10 s. The report of 10005 moved only 5 ms, so it
    // was no advance and did not restart the time.
    clock.advance(1ms);
    controller->handleProgressWatchdogTick();
    EXPECT_TRUE(controller->isBuffering());
    EXPECT_FALSE(controller->isPaused());

    // A time report that ends the wait calls the ready handler once; one
    // that comes while nothing waits does not.
    const int before = readyCalls;
    // The first of the two reports ends the wait, the second finds none, so the count grows by one
    // and not by two.
    player.reportTime(11000);
    EXPECT_FALSE(controller->isBuffering());
    player.reportTime(12000);
    EXPECT_EQ(readyCalls, before + 1);

    // Paused, the watchdog leaves the indicator alone.
    controller->togglePlayback();
    clock.advance(10s);
    controller->handleProgressWatchdogTick();
    EXPECT_FALSE(controller->isBuffering());
    EXPECT_TRUE(controller->isPaused());
}

TEST_F(VLCPlaybackControllerTest, EveryAcceptedPlayingStateCallsTheReadyHandler)
{
    ScriptedVLCPlayer& player = attached();
    // Unlike time reports, which call the handler only when they end a wait, each accepted Playing
    // state calls it.
    player.report(State::Playing, 1000);
    player.report(State::Playing, 1200);
    EXPECT_EQ(readyCalls, 2);
    EXPECT_FALSE(controller->isBuffering());
    EXPECT_DOUBLE_EQ(controller->position(), 1.2);

    // Paused by the user: the playing state pauses the player again.
    controller->togglePlayback();
    player.clearCalls();
    player.report(State::Playing, 1300);
    EXPECT_EQ(readyCalls, 2);
    // The volume is still sent, as the Playing state does in any case, and then the pause puts the
    // user's choice above the native state.
    EXPECT_EQ(player.calls, QStringList({ "volume 50", "pause" }));
    EXPECT_TRUE(controller->isPaused());
}

TEST_F(VLCPlaybackControllerTest, TheWatchdogAndTheRecoveryLoopRunOnTheirTimers)
{
    // Must precede attached(), as make() copies the period into the options. From here real timers
    // run, while the stall times still come from the test clock.
    timerPeriod = 20ms;
    ScriptedVLCPlayer& player = attached();
    playAt(player, 100);
    clock.advance(2s);
    EXPECT_TRUE(waitUntil([&] { return controller->isBuffering(); }));

    // A stop the user did not ask for starts the recovery loop at once, without waiting for a
    // watchdog tick.
    player.report(State::Stopped);
    ASSERT_TRUE(controller->isPlaybackRecoveryRunning());
    // The loop's first pass marks the stall; 2 s later it resumes.
    EXPECT_TRUE(waitUntil([&] { return controller->stallRecoveryState().has_value(); }));
    clock.advance(2s);
    // The space after the 1 keeps attempt=10 and later ones from matching.
    EXPECT_TRUE(waitUntil([&] { return log.contains("stall resume attempt=1 "); }));

    // Playing without a seek pending: nothing to recover, the loop ends.
    player.report(State::Playing, 100500);
    player.currentState = State::Playing;
    controller->startPlaybackRecoveryIfNeeded();
    EXPECT_TRUE(waitUntil([&] { return !controller->isPlaybackRecoveryRunning(); }));
}

TEST_F(VLCPlaybackControllerTest, PauseAndResumeDriveThePlayerAndTheIndicator)
{
    ScriptedVLCPlayer& player = attached();
    playAt(player, 30);
    player.clearCalls();

    controller->togglePlayback();
    EXPECT_EQ(player.calls, QStringList({ "pause" }));
    EXPECT_TRUE(controller->isPaused());
    EXPECT_FALSE(controller->isBuffering());
    EXPECT_EQ(controller->intent(), VLCPlaybackIntent::Paused);

    // The native Paused state confirms the user's request, so it must not be taken for a stall and
    // start the loop.
    player.report(State::Paused);
    EXPECT_FALSE(controller->isPlaybackRecoveryRunning());

    player.clearCalls();
    controller->togglePlayback();
    EXPECT_EQ(player.calls, QStringList({ "play" }));
    EXPECT_FALSE(controller->isPaused());
    // Still paused natively: waiting, and the loop watches it.
    EXPECT_TRUE(controller->isBuffering());
    EXPECT_TRUE(controller->isPlaybackRecoveryRunning());
}

// --- End --------------------------------------------------------------------------------------

TEST_F(VLCPlaybackControllerTest, AnEndedStateOneSecondShortOfTheEndIsAnEarlyEnd)
{
    // For 600 s the tolerance is 0.6 s, and 599 is a whole second short.
    ScriptedVLCPlayer& player = attached(600);
    playAt(player, 599);
    // Past the 1.5 s progress limit, so the early end also shows as waiting.
    clock.advance(2s);
    player.report(State::Ended, 599000);
    EXPECT_FALSE(controller->didReachConfirmedEnd());
    EXPECT_DOUBLE_EQ(controller->position(), 599);
    EXPECT_TRUE(controller->isBuffering());
    EXPECT_TRUE(controller->isPlaybackRecoveryRunning());
    // The intent stays Playing, because the loop resumes only for a user who still wants playback.
    EXPECT_EQ(controller->intent(), VLCPlaybackIntent::Playing);
}

TEST_F(VLCPlaybackControllerTest, AnEndedStateWithinTheToleranceEndsAndTheNextPlayStartsOver)
{
    ScriptedVLCPlayer& player = attached(600);
    // Half a second is left, within the tolerance of 0.6, so the end is confirmed and the position
    // jumps to the full 600.
    playAt(player, 599.5);
    player.report(State::Ended, 599500);
    EXPECT_TRUE(controller->didReachConfirmedEnd());
    EXPECT_DOUBLE_EQ(controller->position(), 600);
    EXPECT_TRUE(controller->isPaused());
    EXPECT_FALSE(controller->isBuffering());
    EXPECT_FALSE(controller->isPlaybackRecoveryRunning());

    player.clearCalls();
    controller->togglePlayback();
    // Starting over is a seek to 0. Its target is held as a pending 0.0, which is not the same as
    // having no seek pending.
    EXPECT_EQ(player.calls, QStringList({ "time 0", "play" }));
    EXPECT_EQ(controller->pendingSeekSeconds(), 0.0);
    EXPECT_DOUBLE_EQ(controller->position(), 0);
    EXPECT_FALSE(controller->didReachConfirmedEnd());
}

// A file of a second played again from its end: the time the player still
// gives before its new input reports (where it ended) is within 2 s of 0, yet
// no landing: taken for one, the end was confirmed again at once and the
// picture stood still at 00:00:00 whatever the user pressed. The new input's
// first report lands the seek, and the file plays to its end again.
TEST_F(VLCPlaybackControllerTest, PlayingAgainFromTheEndOfAOneSecondFileWaitsForTheNewInput)
{
    // At 1.022 s the tolerance has its minimum of 0.5, so an end reported at 815 ms already lies
    // within it.
    ScriptedVLCPlayer& player = attached(1.022);
    controller->setSourceComplete(true);
    player.report(State::Playing, 0);
    player.reportTime(400);
    player.reportTime(815);
    player.report(State::Ended, 815);
    ASSERT_TRUE(controller->didReachConfirmedEnd());

    controller->togglePlayback();
    ASSERT_EQ(controller->pendingSeekSeconds(), 0.0);
    // The restarted input plays; the player's time is still the old one.
    player.report(State::Playing, 815);
    EXPECT_EQ(controller->pendingSeekSeconds(), 0.0) << "landed on the time from before the replay";
    // Enough time for the watchdog to act: were 0.815 taken as the position, this tick would find
    // a complete file near its end and confirm it again.
    clock.advance(1500ms);
    controller->handleProgressWatchdogTick();
    EXPECT_FALSE(controller->didReachConfirmedEnd());
    EXPECT_FALSE(controller->isPaused());
    EXPECT_EQ(log.count(QStringLiteral("seek landing accepted")), 0);

    // The first time that differs from the old 815 comes from the new input; 40 ms is within 2 s
    // of the target 0, so the seek lands.
    player.reportTime(40);
    EXPECT_FALSE(controller->pendingSeekSeconds().has_value());
    EXPECT_EQ(log.count(QStringLiteral("seek landing accepted id=1 targetMilliseconds=0 reportedMilliseconds=40")), 1);
    player.reportTime(500);
    player.reportTime(990);
    player.report(State::Ended, 990);
    EXPECT_TRUE(controller->didReachConfirmedEnd());
    EXPECT_DOUBLE_EQ(controller->position(), 1.022);
}

TEST_F(VLCPlaybackControllerTest, ACompleteFileNearItsEndIsConfirmedByEachWatcher)
{
    // Four separate paths can notice that a complete file is at its end: a Stopped state, a
    // Buffering state, a recovery pass and a watchdog tick. Each has to reach the same result
    // without help from the others.
    const std::function<void(VLCPlaybackControllerTest&, ScriptedVLCPlayer&)> triggers[] = {
        [](auto&, ScriptedVLCPlayer& player) { player.report(State::Stopped); },
        [](auto&, ScriptedVLCPlayer& player) { player.report(State::Buffering); },
        [](auto& test, ScriptedVLCPlayer&) {
            test.controller->startPlaybackRecoveryIfNeeded();
            test.controller->runPlaybackRecoveryPass();
        },
        [](auto& test, ScriptedVLCPlayer&) {
            test.clock.advance(1500ms);
            test.controller->handleProgressWatchdogTick();
        },
    };
    for (std::size_t i = 0; i < std::size(triggers); ++i) {
        SCOPED_TRACE(i);
        // The incomplete source is the control: with the same position and trigger nothing is
        // confirmed, since more bytes may still come.
        for (bool complete : { false, true }) {
            ScriptedVLCPlayer& player = attached(1000);
            controller->setSourceComplete(complete);
            // For 1000 s the tolerance is 1 s, and 0.9 s is left.
            playAt(player, 999.1);
            triggers[i](*this, player);
            EXPECT_EQ(controller->didReachConfirmedEnd(), complete);
            EXPECT_DOUBLE_EQ(controller->position(), complete ? 1000 : 999.1);
            EXPECT_EQ(controller->isPaused(), complete);
            if (complete) {
                EXPECT_FALSE(controller->isBuffering());
                // The confirmed end also pauses the native player, so it cannot run on behind a
                // controller that shows the end.
                EXPECT_TRUE(player.calls.endsWith("pause"));
            }
            controller->stop();
            controller.reset();
        }
    }
}

// A damaged file whose length is a fraction of a second is "near its end" at
// 0: a player that never advanced is not taken for one at its end (a paused
// 00:00:00 while libVLC still plays); it ends when libVLC ends.
TEST_F(VLCPlaybackControllerTest, APlayerThatNeverAdvancedIsNotAtTheEndOfATinyLength)
{
    // The tolerance is at least 0.5 s, so with a length of 0.32 s even position 0 lies within it.
    // Progress has to be asked for as well.
    ScriptedVLCPlayer& player = attached(0.32);
    controller->setSourceComplete(true);
    player.decodableStreams = true;
    player.report(State::Playing, 0);
    player.report(State::Buffering);
    clock.advance(1500ms);
    controller->handleProgressWatchdogTick();
    EXPECT_FALSE(controller->didReachConfirmedEnd());
    EXPECT_FALSE(controller->isPaused());
    EXPECT_TRUE(controller->isBuffering());
    // Now the native end is the evidence. Decoders had produced something, so this is an end and
    // not a failure.
    player.report(State::Ended, 0);
    EXPECT_TRUE(controller->didReachConfirmedEnd());
    EXPECT_TRUE(controller->isPaused());
}

// With every byte verified a player that stopped or ended has read all it
// ever will: one that advanced, or whose decoders produced anything, played
// to its end (a one-second file ends before any time report moves) unless it
// stopped well before the end its length gives (a damaged tail); one that
// did neither fails at once, as the error state would, whatever length its
// header claims. A seek pending, or a source not complete, keeps the loop's
// resumes.
TEST_F(VLCPlaybackControllerTest, AStopOnACompleteSourceEndsOrFailsAtOnce)
{
    // When neither `ends` nor `failure` is set, the loop has to carry on. With 600 s of length and
    // a stop at 0.3 s the row fails although it decoded and advanced, while 1 s stopped at the
    // same 0.3 s ends normally.
    const struct {
        const char* name;
        bool complete;
        double length;
        bool advances;
        bool decoded;
        State state;
        bool seekPending;
        std::optional<Reason> stored;
        bool ends;
        std::optional<Reason> failure;
    } cases[] = {
        { "one second, ended at 0.3 s", true, 1, true, true, State::Ended, false, std::nullopt, true, std::nullopt },
        { "one second, stopped at 0.3 s", true, 1, true, true, State::Stopped, false, std::nullopt, true,
            std::nullopt },
        { "decoded, no time report moved", true, 1, false, true, State::Ended, false, std::nullopt, true,
            std::nullopt },
        { "a length, nothing decoded", true, 1, false, false, State::Ended, false, std::nullopt, false,
            Reason::Unavailable },
        { "nothing at all, stopped", true, 0, false, false, State::Stopped, false, std::nullopt, false,
            Reason::Unavailable },
        { "the server's reason wins", true, 0, false, false, State::Ended, false, Reason::FileMissing, false,
            Reason::FileMissing },
        { "not complete", false, 0, false, false, State::Ended, false, std::nullopt, false, std::nullopt },
        { "a seek pending", true, 10, true, true, State::Ended, true, std::nullopt, false, std::nullopt },
        { "three seconds, no time report moved", true, 3, false, true, State::Ended, false, std::nullopt, true,
            std::nullopt },
        { "ten minutes, stopped at 0.3 s (a damaged tail)", true, 600, true, true, State::Stopped, false, std::nullopt,
            false, Reason::Unavailable },
        { "ten minutes, ended at 0.3 s", true, 600, true, true, State::Ended, false, std::nullopt, false,
            Reason::Unavailable },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        failures.clear();
        // Cleared before attaching, as attach itself reads a stored reason and would report the
        // one left by the previous row.
        server->storedReason.reset();
        ScriptedVLCPlayer& player = attached(c.length);
        controller->setSourceComplete(c.complete);
        player.decodableStreams = c.decoded;
        player.report(State::Playing, 0);
        if (c.advances)
            player.reportTime(300);
        // The target is four fifths of the length, so 8 s of 10, well away from the 0.3 s at which
        // the player then ends.
        if (c.seekPending)
            controller->seek(c.length * 0.8);
        // Stored only now, so that the state report below is what picks it up.
        server->storedReason = c.stored;
        player.report(c.state, c.advances ? 300 : 0);
        EXPECT_EQ(controller->didReachConfirmedEnd(), c.ends);
        EXPECT_EQ(failures, c.failure ? QList<Reason>({ *c.failure }) : QList<Reason>());
        if (c.ends) {
            EXPECT_DOUBLE_EQ(controller->position(), c.length);
            EXPECT_TRUE(controller->isPaused());
        }
        // A settled row has stopped the loop and the indicator; an unsettled one keeps both. The
        // stall state is empty in either case, because no recovery pass has run yet.
        const bool settled = c.ends || c.failure;
        EXPECT_EQ(controller->isPlaybackRecoveryRunning(), !settled);
        EXPECT_EQ(controller->isBuffering(), !settled);
        EXPECT_FALSE(controller->stallRecoveryState().has_value());
        controller->stop();
        controller.reset();
    }
}

// The source is told complete only after the player stopped early (the
// verified-range monitor answers late): the loop's next pass settles it,
// without a resume.
TEST_F(VLCPlaybackControllerTest, ASourceToldCompleteAfterAnEarlyEndSettlesAtTheNextPass)
{
    // Whether anything was decoded settles the result: with output it is an end, without it a
    // failure.
    for (const bool decoded : { true, false }) {
        SCOPED_TRACE(decoded);
        failures.clear();
        ScriptedVLCPlayer& player = attached(1);
        player.decodableStreams = decoded;
        player.report(State::Playing, 0);
        player.report(State::Ended, 0);
        ASSERT_TRUE(controller->isPlaybackRecoveryRunning());
        // With the source still incomplete this pass goes on, and it marks the start of the stall.
        controller->runPlaybackRecoveryPass();
        ASSERT_TRUE(controller->isPlaybackRecoveryRunning());
        controller->setSourceComplete(true);
        player.clearCalls();
        // Five seconds is past the first resume, due 2 s after the stall was marked, so the
        // missing "play" shows that completeness is looked at before any resume.
        clock.advance(5s);
        EXPECT_FALSE(controller->runPlaybackRecoveryPass());
        EXPECT_FALSE(controller->isPlaybackRecoveryRunning());
        EXPECT_FALSE(player.calls.contains(QStringLiteral("play"))) << player.calls.join(u' ').toStdString();
        EXPECT_EQ(controller->didReachConfirmedEnd(), decoded);
        EXPECT_EQ(failures, decoded ? QList<Reason>() : QList<Reason>({ Reason::Unavailable }));
        controller->stop();
        controller.reset();
    }
}

// A player that reports buffering and playing in turn and never moves (a
// demuxer busy for minutes on each frame: the recovery loop never starts for
// a player that never advanced) is given up 310 s after the user last asked
// it to play, whatever it reports; asking again starts that time again. The
// failure comes once.
TEST_F(VLCPlaybackControllerTest, APlayerThatNeverMovesIsGivenUpAtTheStallLimit)
{
    ScriptedVLCPlayer& player = attached(600);
    // One simulated second per step, with the time moved before the report and the tick. The
    // states alternate while the position stays 0, so a changing state must not pass for progress.
    const auto busy = [&](int seconds) {
        for (int k = 0; k < seconds; ++k) {
            clock.advance(1s);
            player.report(k % 2 == 0 ? State::Buffering : State::Playing, 0);
            controller->handleProgressWatchdogTick();
        }
    };
    // Ten seconds short of the limit of 310.
    busy(300);
    EXPECT_TRUE(failures.isEmpty());
    // Asked again: paused and played.
    controller->togglePlayback();
    controller->togglePlayback();
    busy(309);
    EXPECT_TRUE(failures.isEmpty()) << "the clock starts again when the user asks";
    EXPECT_FALSE(controller->isPlaybackRecoveryRunning());
    busy(1);
    EXPECT_EQ(failures, QList<Reason>({ Reason::Unavailable }));
    EXPECT_EQ(log.count(QStringLiteral("no progress within the stall limit")), 1);
    // The condition still holds on each of these ticks, yet the failure is not repeated.
    busy(30);
    EXPECT_EQ(failures.size(), 1);

    // Paused by the user, it may wait as long as it likes.
    failures.clear();
    // A new controller is needed, since this one has already reported its failure.
    controller->stop();
    controller.reset();
    ScriptedVLCPlayer& paused = attached(600);
    controller->togglePlayback();
    clock.advance(3600s);
    paused.report(State::Paused, 0);
    controller->handleProgressWatchdogTick();
    EXPECT_TRUE(failures.isEmpty());
}

// --- Failures ---------------------------------------------------------------------------------

TEST_F(VLCPlaybackControllerTest, TheErrorStateReportsTheServersReasonElseByProgress)
{
    // A stored server reason wins in either case. Without one, progress decides: a player that
    // never advanced reports Unavailable, and one that had been playing reports UnsupportedFormat.
    const struct {
        bool advanced;
        std::optional<Reason> stored;
        Reason reported;
        const char* line;
    } cases[] = {
        { false, std::nullopt, Reason::Unavailable, "resourceFailure=nil hasPlaybackProgress=false" },
        { true, std::nullopt, Reason::UnsupportedFormat, "resourceFailure=nil hasPlaybackProgress=true" },
        { false, Reason::FileMissing, Reason::FileMissing, "resourceFailure=fileMissing hasPlaybackProgress=false" },
        { true, Reason::Unavailable, Reason::Unavailable, "resourceFailure=unavailable hasPlaybackProgress=true" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        failures.clear();
        // Each row expects its line exactly once, so the capture starts empty.
        log.clear();
        // The server is replaced before make(), which hands the current one to the controller.
        server = std::make_shared<ScriptedStreamServer>();
        make();
        ScriptedVLCPlayer& player = attached();
        if (c.advanced)
            playAt(player, 3);
        // Stored without telling the handler: the error state reads it.
        server->storedReason = c.stored;
        player.report(State::Error);
        EXPECT_EQ(failures, QList<Reason>({ c.reported }));
        EXPECT_FALSE(controller->isBuffering());
        EXPECT_EQ(log.count(QStringLiteral("[Playback] VLC reported startup/playback error ") + c.line
                      + " playerState=" + toString(State::Error)),
            1);
        controller->stop();
        controller.reset();
    }
}

TEST_F(VLCPlaybackControllerTest, OnlyTheFirstFailureReachesTheOwnerAndNoneAfterStop)
{
    ScriptedVLCPlayer& player = attached();
    // Three reports from two sources follow: the player's error twice, then the server's failure.
    // Only the first may pass.
    player.report(State::Error);
    player.report(State::Error);
    server->fail(Reason::FileMissing);
    // Gives a server failure that was queued for the main thread its chance to arrive before the
    // count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(failures, QList<Reason>({ Reason::Unavailable }));
    EXPECT_TRUE(controller->failureReportGate().didReport);
    // Failed: the indicator stays off whatever comes.
    clock.advance(5s);
    // A failed controller would otherwise show as waiting, with 5 s gone and no progress.
    controller->handleProgressWatchdogTick();
    EXPECT_FALSE(controller->isBuffering());

    controller->stop();
    failures.clear();
    make();
    attached();
    // Copied before stop() removes it from the server. Calling the copy afterwards plays a failure
    // that was already on its way when the controller stopped.
    auto handler = server->handler;
    controller->stop();
    EXPECT_FALSE(server->handler);
    handler(Reason::FileMissing);
    controller->reportFailure(Reason::Unavailable);
    spinEventLoop(50ms);
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(VLCPlaybackControllerTest, ServerFailuresArriveThroughAMainThreadTask)
{
    // Stored before attaching, so no handler call ever announces it; the controller has to ask by
    // itself.
    server->storedReason = Reason::FileMissing;
    attached();
    // Read at attach, reported on the next turn of the loop.
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_TRUE(waitUntil([&] { return !failures.isEmpty(); }));
    EXPECT_EQ(failures, QList<Reason>({ Reason::FileMissing }));

    controller->stop();
    failures.clear();
    // The second half covers the other way in, a failure after the attach. It takes a new server
    // without a stored reason and a new controller that has reported nothing.
    server = std::make_shared<ScriptedStreamServer>();
    make();
    attached();
    server->fail(Reason::Unavailable);
    EXPECT_TRUE(waitUntil([&] { return !failures.isEmpty(); }));
    EXPECT_EQ(failures, QList<Reason>({ Reason::Unavailable }));
}

// --- Seeks ------------------------------------------------------------------------------------

TEST_F(VLCPlaybackControllerTest, SeeksThatCannotBeDoneChangeNothingAndLogNothing)
{
    ScriptedVLCPlayer& player = attached(3600);
    playAt(player, 40);
    player.clearCalls();
    log.clear();
    // Negative and non-finite targets are refused, whereas one beyond the end is clamped to it.
    for (double target : { -1.0, kNaN, kInfinity, -kInfinity })
        controller->seek(target);
    player.seekable = false;
    controller->refreshDuration();
    controller->seek(100);
    EXPECT_TRUE(player.calls.isEmpty());
    EXPECT_FALSE(log.contains("seek"));
    EXPECT_FALSE(controller->pendingSeekSeconds());
    EXPECT_DOUBLE_EQ(controller->position(), 40);
    // A refused seek begins no generation, so reads already running for the current one do not
    // turn stale.
    EXPECT_EQ(server->generation, 0u);
}

TEST_F(VLCPlaybackControllerTest, ASeekPastTheEndGoesToTheEnd)
{
    ScriptedVLCPlayer& player = attached(3600);
    playAt(player, 40);
    player.clearCalls();
    // 5000 s is cut to the length of 3600 before anything else, so the pending target, the player
    // call, the shown position and the log all carry the cut value.
    controller->seek(5000);
    EXPECT_EQ(controller->pendingSeekSeconds(), 3600.0);
    // The player is paused before its time is set and played afterwards, so it does not run on
    // from the old position in between.
    EXPECT_EQ(player.calls, QStringList({ "pause", "time 3600000", "play" }));
    EXPECT_DOUBLE_EQ(controller->position(), 3600);
    EXPECT_EQ(log.count("[Playback] VLC seek requested id=1 targetMilliseconds=3600000 previousMilliseconds=40000 "
                        "playerState="
                  + toString(State::Playing)),
        1);
    EXPECT_EQ(server->generation, 1u);
    EXPECT_TRUE(controller->isPlaybackRecoveryRunning());
    EXPECT_TRUE(controller->isBuffering());
}

TEST_F(VLCPlaybackControllerTest, ASeekLandsOnlyWithinTwoSecondsOfItsTargetAndLogsEachReportOnce)
{
    ScriptedVLCPlayer& player = attached(3600);
    playAt(player, 40);
    controller->seek(100);
    clock.advance(1500ms);

    // The player still plays near its old position: deferred.
    player.reportTime(40400);
    // A repeated value is logged once: 40400 twice and 40500 once make two lines.
    player.reportTime(40400);
    // While the seek is pending the shown position is the target, so late reports from the old
    // place do not make it jump back.
    EXPECT_DOUBLE_EQ(controller->position(), 100);
    player.reportTime(40500);
    EXPECT_EQ(log.count("seek landing deferred"), 2);
    EXPECT_EQ(
        log.count("[Playback] VLC seek landing deferred id=1 targetMilliseconds=100000 reportedMilliseconds=40400 "
                  "previousMilliseconds=40000 elapsedMilliseconds=1500 playerState="
            + toString(State::Playing)),
        1);

    // Somewhere else: rejected, paused, the loop watches.
    player.clearCalls();
    // 73 s is 27 s short of the target and not near the old 40 s either, so it is a wrong landing
    // and not a late report.
    player.reportTime(73000);
    player.reportTime(73000);
    EXPECT_DOUBLE_EQ(controller->position(), 100);
    EXPECT_EQ(log.count("seek landing rejected"), 1);
    EXPECT_EQ(
        log.count("[Playback] VLC seek landing rejected id=1 targetMilliseconds=100000 reportedMilliseconds=73000 "
                  "deltaMilliseconds=-27000 elapsedMilliseconds=1500 toleranceMilliseconds=2000 playerState="
            + toString(State::Playing)),
        1);
    EXPECT_TRUE(player.calls.contains("pause"));
    EXPECT_TRUE(controller->isBuffering());

    // Within 2 s: landed.
    const int readyBefore = readyCalls;
    // 1.9 s past the target is within the 2 s tolerance, and the position becomes the reported
    // time and not the one asked for.
    player.reportTime(101900);
    EXPECT_FALSE(controller->pendingSeekSeconds());
    EXPECT_DOUBLE_EQ(controller->position(), 101.9);
    EXPECT_DOUBLE_EQ(controller->lastStablePosition(), 101.9);
    EXPECT_EQ(
        log.count("[Playback] VLC seek landing accepted id=1 targetMilliseconds=100000 reportedMilliseconds=101900 "
                  "deltaMilliseconds=1900 elapsedMilliseconds=1500 playerState="
            + toString(State::Playing)),
        1);
    // Landing is no advance: the indicator follows the stall rule.
    EXPECT_TRUE(controller->isBuffering());
    EXPECT_EQ(readyCalls, readyBefore);
    // 100 ms beyond the landing is a real advance, so the wait ends here and ready is called.
    player.reportTime(102000);
    EXPECT_FALSE(controller->isBuffering());
    EXPECT_EQ(readyCalls, readyBefore + 1);

    // The next seek gets the next id.
    controller->seek(10);
    EXPECT_EQ(controller->pendingSeekLogID(), 2u);
}

TEST_F(VLCPlaybackControllerTest, TheSameTargetAgainIsARetryOnTheSameClock)
{
    ScriptedVLCPlayer& player = attached(3600);
    playAt(player, 40);
    // The server keeps streaming: each attempt could wait 150 s.
    server->scriptedActivity = Activity::Active;
    // The player is not playing, so a pass cannot land the seek and leaves it to the decision by
    // time and server activity.
    player.currentState = State::Opening;
    const TimePoint asked = clock.at;
    controller->seek(100);
    clock.advance(305s);
    // Half a millisecond from the pending target is below the hundredth of a second that makes a
    // new one.
    controller->seek(100.0005);
    ASSERT_TRUE(controller->pendingSeekRecoveryState());
    // The request time stays the first one, while the attempt starts now, on generation 2 and with
    // one retry counted.
    EXPECT_EQ(controller->pendingSeekRecoveryState(), (VLCPendingSeekRecoveryState { asked, clock.at, { 2 }, 1 }));

    // Yet 310 s after the first request the seek is given up.
    clock.advance(4s);
    EXPECT_TRUE(controller->runPlaybackRecoveryPass());
    EXPECT_TRUE(failures.isEmpty());
    clock.advance(1s);
    EXPECT_FALSE(controller->runPlaybackRecoveryPass());
    EXPECT_EQ(failures, QList<Reason>({ Reason::Unavailable }));
    // The repeated seek has its own log id, 2, even though it shares the clock of the first.
    EXPECT_EQ(log.count("[Playback] VLC seek failed id=2 retryCount=1 elapsedMilliseconds=310000"), 1);
}

TEST_F(VLCPlaybackControllerTest, ATargetOneHundredthOfASecondAwayStartsANewClock)
{
    ScriptedVLCPlayer& player = attached(3600);
    playAt(player, 40);
    server->scriptedActivity = Activity::Active;
    player.currentState = State::Opening;
    controller->seek(100);
    clock.advance(305s);
    // A hundredth of a second is enough for a new target: both times start now and the retry count
    // is 0.
    controller->seek(100.01);
    EXPECT_EQ(controller->pendingSeekRecoveryState(), (VLCPendingSeekRecoveryState { clock.at, clock.at, { 2 }, 0 }));
    // This is 310 s after the first request but 5 s after the new one, so nothing is given up.
    clock.advance(5s);
    EXPECT_TRUE(controller->runPlaybackRecoveryPass());
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_EQ(controller->pendingSeekSeconds(), 100.01);
}

TEST_F(VLCPlaybackControllerTest, ResumingWithASeekPendingRestartsItsClockOnTheSameGeneration)
{
    ScriptedVLCPlayer& player = attached(3600);
    playAt(player, 40);
    controller->seek(100);
    // Pausing ends the loop and the wait but keeps the target, which is why playing again can take
    // the seek up.
    controller->togglePlayback();
    EXPECT_FALSE(controller->isPlaybackRecoveryRunning());
    EXPECT_FALSE(controller->isBuffering());

    // The 200 s spent paused must not count against the seek, so both of its times start again.
    clock.advance(200s);
    player.currentState = State::Paused;
    player.clearCalls();
    controller->togglePlayback();
    EXPECT_EQ(controller->pendingSeekRecoveryState(), (VLCPendingSeekRecoveryState { clock.at, clock.at, { 1 }, 0 }));
    // The target is set again before play. There is no pause in front as in a fresh seek, since
    // the player is already paused, and no new generation begins.
    EXPECT_EQ(player.calls, QStringList({ "time 100000", "play" }));
    EXPECT_TRUE(controller->isBuffering());
    EXPECT_TRUE(controller->isPlaybackRecoveryRunning());
    EXPECT_EQ(server->generation, 1u);
}

TEST(VLCPendingSeekDecision, WaitsByTheServersActivityThenRetriesOnceWithin310Seconds)
{
    // Times are from the start of the current attempt; the target was asked
    // for `requestedBefore` earlier.
    const TimePoint attempt = std::chrono::steady_clock::time_point {} + 1000s;
    // An active server is given 150 s, a completed one 8 s from the later of its completion and
    // the start of the attempt, an idle or cancelled one 3 s, and a stale one nothing. Completed
    // at 5 s, the wait thus ends at 13 s. A used retry turns Retry into Fail, and 310 s after the
    // request the answer is Fail whatever else holds: 200 s before and 110 s now.
    const struct {
        const char* name;
        int retryCount;
        Activity activity;
        std::optional<std::chrono::milliseconds> lastActivity;
        std::chrono::milliseconds at;
        Decision decision;
        std::chrono::milliseconds requestedBefore = 0ms;
    } cases[] = {
        { "busy", 0, Activity::Active, std::nullopt, 149999ms, Decision::Wait },
        { "busy long enough", 0, Activity::Active, std::nullopt, 150s, Decision::Retry },
        { "completed lately", 0, Activity::Completed, 5s, 12999ms, Decision::Wait },
        { "completed 8 s ago", 0, Activity::Completed, 5s, 13s, Decision::Retry },
        { "completed before the attempt", 0, Activity::Completed, -20s, 7999ms, Decision::Wait },
        { "completed before the attempt, 8 s", 0, Activity::Completed, -20s, 8s, Decision::Retry },
        { "completed, no time", 0, Activity::Completed, std::nullopt, 8s, Decision::Retry },
        { "idle", 0, Activity::Idle, std::nullopt, 2999ms, Decision::Wait },
        { "idle 3 s", 0, Activity::Idle, std::nullopt, 3s, Decision::Retry },
        { "cancelled", 0, Activity::Cancelled, 1s, 2999ms, Decision::Wait },
        { "cancelled 3 s", 0, Activity::Cancelled, 1s, 3s, Decision::Retry },
        { "stale", 0, Activity::Stale, std::nullopt, 0ms, Decision::Retry },
        { "stale after a retry", 1, Activity::Stale, std::nullopt, 0ms, Decision::Fail },
        { "idle after a retry", 1, Activity::Idle, std::nullopt, 3s, Decision::Fail },
        { "waiting after a retry", 1, Activity::Idle, std::nullopt, 1s, Decision::Wait },
        { "busy, 310 s after the request", 0, Activity::Active, std::nullopt, 110s, Decision::Fail, 200s },
        { "busy, just before", 0, Activity::Active, std::nullopt, 109999ms, Decision::Wait, 200s },
        { "stale, 310 s after the request", 0, Activity::Stale, std::nullopt, 10s, Decision::Fail, 300s },
    };
    for (const auto& c : cases) {
        // The order is request time, attempt start, generation and retries used; only the first
        // and last vary between rows.
        const VLCPendingSeekRecoveryState state { attempt - c.requestedBefore, attempt, { 1 }, c.retryCount };
        std::optional<TimePoint> last;
        if (c.lastActivity)
            last = attempt + *c.lastActivity;
        EXPECT_EQ(state.decision(attempt + c.at, c.activity, last), c.decision) << c.name;
    }
}

TEST_F(VLCPlaybackControllerTest, AStuckSeekIsRetriedOnANewGenerationOnceThenFails)
{
    TorrentStreamFileDescriptor descriptor;
    descriptor.relativePath = QStringLiteral("clip.mkv");
    descriptor.size = 1000;
    // The server is never started. It is here for its real bookkeeping of generations, so that
    // Idle and Stale are its own answers and not scripted ones.
    TorrentPlaybackHTTPServer real(nullptr, descriptor);
    server->generations = &real;

    ScriptedVLCPlayer& player = attached(3600);
    playAt(player, 40);
    // From here the times below read as seconds since the seek.
    clock.set(0ms);
    controller->seek(100);
    const auto first = controller->pendingSeekRecoveryState()->rangeGeneration;
    EXPECT_EQ(real.rangeActivitySnapshot(first).activity(), Activity::Idle);
    player.currentState = State::Paused;

    // Idle for less than 3 s: the player is told to play on.
    player.clearCalls();
    clock.set(2s);
    EXPECT_TRUE(controller->runPlaybackRecoveryPass());
    // Waiting does not mean leaving the player alone: a natively paused one would not ask for
    // bytes, so it is played without touching the time or the retry count.
    EXPECT_EQ(player.calls, QStringList({ "play" }));

    // 3 s: the one retry, on a new generation.
    player.clearCalls();
    clock.set(3s);
    EXPECT_TRUE(controller->runPlaybackRecoveryPass());
    EXPECT_EQ(player.calls, QStringList({ "pause", "time 100000", "play" }));
    const auto second = controller->pendingSeekRecoveryState()->rangeGeneration;
    // The retry needs its own generation, so that what remains of the first attempt's requests
    // cannot pass for activity of the second.
    EXPECT_NE(second, first);
    EXPECT_EQ(real.rangeActivitySnapshot(first).activity(), Activity::Stale);
    EXPECT_EQ(log.count("[Playback] VLC seek retrying id=1 retryCount=1 targetMilliseconds=100000 "
                        "elapsedMilliseconds=3000"),
        1);

    // After the retry the next decision fails the seek.
    clock.set(6s);
    EXPECT_FALSE(controller->runPlaybackRecoveryPass());
    EXPECT_FALSE(controller->isPlaybackRecoveryRunning());
    EXPECT_EQ(failures, QList<Reason>({ Reason::Unavailable }));
    EXPECT_EQ(log.count("[Playback] VLC seek failed id=1 retryCount=1 elapsedMilliseconds=6000"), 1);
    // The target stays after the failure, so the window goes on showing where the user wanted to
    // be.
    EXPECT_EQ(controller->pendingSeekSeconds(), 100.0);
    EXPECT_FALSE(controller->isBuffering());
}

TEST_F(VLCPlaybackControllerTest, AStaleGenerationIsRetriedAtOnceAndAStoredReasonEndsTheLoop)
{
    TorrentStreamFileDescriptor descriptor;
    descriptor.relativePath = QStringLiteral("clip.mkv");
    descriptor.size = 1000;
    TorrentPlaybackHTTPServer real(nullptr, descriptor);
    server->generations = &real;

    ScriptedVLCPlayer& player = attached(3600);
    playAt(player, 40);
    controller->seek(100);
    player.currentState = State::Buffering;
    // No time has passed and the generation is idle but current, so this pass only waits.
    EXPECT_TRUE(controller->runPlaybackRecoveryPass());
    EXPECT_FALSE(log.contains("seek retrying"));

    // Started behind the controller's back, it makes the seek's own generation stale. The retry
    // follows without any time passing.
    real.beginNewRangeGeneration();
    EXPECT_TRUE(controller->runPlaybackRecoveryPass());
    EXPECT_EQ(log.count("seek retrying id=1 retryCount=1"), 1);

    // Looked at before the seek's own rules: the loop ends with this reason instead of
    // Unavailable.
    server->storedReason = Reason::FileMissing;
    EXPECT_FALSE(controller->runPlaybackRecoveryPass());
    EXPECT_EQ(failures, QList<Reason>({ Reason::FileMissing }));
}

TEST_F(VLCPlaybackControllerTest, APlayingPlayerLandsTheSeekInTheLoop)
{
    ScriptedVLCPlayer& player = attached(3600);
    playAt(player, 40);
    controller->seek(100);
    player.currentState = State::Playing;

    // Near the old position it waits; elsewhere it is paused.
    player.currentTime = 40500;
    player.clearCalls();
    EXPECT_TRUE(controller->runPlaybackRecoveryPass());
    EXPECT_TRUE(player.calls.isEmpty());
    // 60 s is neither near the old place nor within 2 s of the target, so the player is paused
    // instead of playing the wrong part.
    player.currentTime = 60000;
    EXPECT_TRUE(controller->runPlaybackRecoveryPass());
    EXPECT_EQ(player.calls, QStringList({ "pause" }));

    const int before = readyCalls;
    // One second short of the target is a landing. With no seek left to watch, the pass returns
    // false and the loop ends.
    player.currentTime = 99000;
    EXPECT_FALSE(controller->runPlaybackRecoveryPass());
    EXPECT_FALSE(controller->isPlaybackRecoveryRunning());
    EXPECT_FALSE(controller->pendingSeekSeconds());
    // No test time has passed since the last advance, so the stall rule shows nothing and ready is
    // called at the landing itself.
    EXPECT_FALSE(controller->isBuffering());
    EXPECT_EQ(readyCalls, before + 1);
}

TEST_F(VLCPlaybackControllerTest, ANewerLoopIsNeverEndedByAnOlderOne)
{
    ScriptedVLCPlayer& player = attached(3600);
    playAt(player, 40);
    player.report(State::Stopped);
    ASSERT_TRUE(controller->isPlaybackRecoveryRunning());
    // A pause and a play: the old loop's timer goes, a new loop starts.
    controller->togglePlayback();
    controller->togglePlayback();
    EXPECT_TRUE(controller->isPlaybackRecoveryRunning());
    // Lets anything the old loop left queued run, which must not take the new loop down with it.
    spinEventLoop(20ms);
    EXPECT_TRUE(controller->isPlaybackRecoveryRunning());
}

// --- Stalls -----------------------------------------------------------------------------------

TEST_F(VLCPlaybackControllerTest, AStallIsResumedWithAGrowingBackOffAndGivenUpAt310Seconds)
{
    ScriptedVLCPlayer& player = attached(3600);
    playAt(player, 100);
    clock.set(0ms);
    player.report(State::Stopped);
    ASSERT_TRUE(controller->isPlaybackRecoveryRunning());

    QList<int> resumedAt;
    int second = 0;
    // One pass per simulated second; the upper bound only keeps a loop that never gives up from
    // running on.
    for (; second <= 400; ++second) {
        clock.set(std::chrono::seconds(second));
        player.clearCalls();
        const int resumesBefore = log.count("stall resume attempt=");
        const bool goesOn = controller->runPlaybackRecoveryPass();
        // A resume is recognised by its log line, and each must set the stalled position again
        // before it plays.
        if (log.count("stall resume attempt=") > resumesBefore) {
            resumedAt.append(second);
            EXPECT_EQ(player.calls, QStringList({ "time 100000", "play" })) << second;
        }
        if (!goesOn)
            break;
    }
    // The gaps are 2, 4, 8 and 16 s and then 30 s each time, so the waits double up to that cap.
    // The thirteenth resume comes at 300 s, and the next would be later than the limit.
    EXPECT_EQ(resumedAt, QList<int>({ 2, 6, 14, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300 }));
    // The loop was left at the pass that returned false, so the counter holds the second at which
    // it gave up.
    EXPECT_EQ(second, 310);
    EXPECT_EQ(failures, QList<Reason>({ Reason::Unavailable }));
    EXPECT_EQ(log.count("[Playback] VLC stall resume attempt=1 positionMilliseconds=100000 stalledMilliseconds=2000 "
                        "playerState="
                  + toString(State::Stopped)),
        1);
    EXPECT_EQ(log.count("[Playback] VLC stall wait exhausted attempts=13 positionMilliseconds=100000 "
                        "stalledMilliseconds=310000"),
        1);
    EXPECT_FALSE(controller->stallRecoveryState());
    EXPECT_FALSE(controller->isPlaybackRecoveryRunning());
    EXPECT_FALSE(controller->isBuffering());
}

// libVLC stays playing while its read waits on the server for bytes that do
// not come: a player whose time stands still is stalled like a stopped one.
// The watchdog starts the loop once 1.5 s passed without an advance; the
// resumes come 2, 6, 14 ... s after the first pass, also while the resumed
// player buffers without ever filling its cache, and it is given up at 310 s.
TEST_F(VLCPlaybackControllerTest, APlayerWhoseTimeStandsStillIsResumedLikeAStoppedOne)
{
    ScriptedVLCPlayer& player = attached(3600);
    clock.set(0ms);
    playAt(player, 100);
    // 100 ms short of the limit, so neither the indicator nor the loop may start.
    clock.set(1400ms);
    controller->handleProgressWatchdogTick();
    EXPECT_FALSE(controller->isPlaybackRecoveryRunning());
    EXPECT_FALSE(controller->isBuffering());
    clock.set(1500ms);
    controller->handleProgressWatchdogTick();
    EXPECT_TRUE(controller->isBuffering());
    ASSERT_TRUE(controller->isPlaybackRecoveryRunning());

    QList<int> resumedAt;
    int second = 0;
    for (; second <= 400; ++second) {
        // The seconds count from the first pass, which comes 1.5 s after the last advance; that is
        // why the resume times equal those of a stopped player.
        clock.set(1500ms + std::chrono::seconds(second));
        player.clearCalls();
        const int resumesBefore = log.count("stall resume attempt=");
        const bool goesOn = controller->runPlaybackRecoveryPass();
        if (log.count("stall resume attempt=") > resumesBefore) {
            resumedAt.append(second);
            EXPECT_EQ(player.calls, QStringList({ "time 100000", "play" })) << second;
            // After the first resume the player buffers for good. The change of state must not
            // restart the stall's clock or its back-off.
            if (resumedAt.size() == 1)
                player.report(State::Buffering);
        }
        if (!goesOn)
            break;
    }
    EXPECT_EQ(resumedAt, QList<int>({ 2, 6, 14, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300 }));
    EXPECT_EQ(second, 310);
    EXPECT_EQ(failures, QList<Reason>({ Reason::Unavailable }));
    EXPECT_EQ(log.count("[Playback] VLC stall resume attempt=1 positionMilliseconds=100000 stalledMilliseconds=2000 "
                        "playerState="
                  + toString(State::Playing)),
        1);
    // The state in the second line is Buffering, which shows that the resumes went on after the
    // player had left Playing.
    EXPECT_EQ(log.count("[Playback] VLC stall resume attempt=2 positionMilliseconds=100000 stalledMilliseconds=6000 "
                        "playerState="
                  + toString(State::Buffering)),
        1);
    EXPECT_EQ(log.count("[Playback] VLC stall wait exhausted attempts=13 positionMilliseconds=100000 "
                        "stalledMilliseconds=310000"),
        1);
    EXPECT_FALSE(controller->isPlaybackRecoveryRunning());
}

// A playing player that has not advanced yet is still starting, one that
// advanced within 1.5 s plays on, and a paused one waits for the user: none
// of them is a stall.
TEST_F(VLCPlaybackControllerTest, APlayingPlayerThatAdvancesOrHasNotStartedIsNoStall)
{
    ScriptedVLCPlayer& player = attached(3600);
    clock.set(0ms);
    player.report(State::Playing, 0);
    // Five seconds without progress raise the indicator, but the loop needs an earlier advance,
    // which this player lacks.
    clock.set(5s);
    controller->handleProgressWatchdogTick();
    EXPECT_TRUE(controller->isBuffering());
    EXPECT_FALSE(controller->isPlaybackRecoveryRunning()) << "a player that never advanced was resumed";

    // The first advance, at 5 s on the test clock. By 6.5 s it is 1.5 s old, so the same tick now
    // starts the loop.
    player.reportTime(100);
    clock.set(6500ms);
    controller->handleProgressWatchdogTick();
    ASSERT_TRUE(controller->isPlaybackRecoveryRunning());
    // It moves again before the loop's pass: nothing to recover.
    player.reportTime(1000);
    clock.set(7500ms);
    player.clearCalls();
    EXPECT_FALSE(controller->runPlaybackRecoveryPass());
    EXPECT_FALSE(controller->isPlaybackRecoveryRunning());
    EXPECT_TRUE(player.calls.isEmpty()) << player.calls.join(", ").toStdString();
    EXPECT_EQ(log.count("stall resume attempt="), 0);

    controller->togglePlayback();
    clock.set(60s);
    controller->handleProgressWatchdogTick();
    EXPECT_FALSE(controller->isPlaybackRecoveryRunning());
    EXPECT_EQ(log.count("stall resume attempt="), 0);
}

TEST_F(VLCPlaybackControllerTest, AStallKeepsItsClockUntilThePositionMovesMoreThanASecond)
{
    ScriptedVLCPlayer& player = attached(3600);
    playAt(player, 100);
    const TimePoint stalledAt = clock.at;
    // The first call only notes where and when the stall began, so it waits whatever the time.
    EXPECT_EQ(controller->advanceStallRecovery(clock.at), VLCStallRecoveryOutcome::Waiting);
    // Later than the 2 s after which the first resume is due.
    clock.advance(3s);
    EXPECT_EQ(controller->advanceStallRecovery(clock.at), VLCStallRecoveryOutcome::Resumed);

    // 0.8 s further is still the same stall: its start, its position of 100 and its resume count
    // stay. Otherwise a player creeping on after each resume would never reach the limit.
    playAt(player, 100.8);
    clock.advance(1s);
    EXPECT_EQ(controller->advanceStallRecovery(clock.at), VLCStallRecoveryOutcome::Waiting);
    EXPECT_EQ(controller->stallRecoveryState()->stalledAt, stalledAt);
    EXPECT_EQ(controller->stallRecoveryState()->resumeCount, 1);
    EXPECT_DOUBLE_EQ(controller->stallRecoveryState()->position, 100);

    playAt(player, 101.5);
    clock.advance(1s);
    EXPECT_EQ(controller->advanceStallRecovery(clock.at), VLCStallRecoveryOutcome::Waiting);
    // 1.5 s from the noted position is real progress, so a new stall begins with both times at the
    // present and no resumes.
    EXPECT_EQ(controller->stallRecoveryState(), (VLCPlaybackStallRecoveryState { 101.5, clock.at, clock.at, 0 }));
}

// --- Teardown ---------------------------------------------------------------------------------

TEST_F(VLCPlaybackControllerTest, StopBeforeAttachResetsEverythingWithoutNativeTeardown)
{
    make();
    controller->setFallbackDuration(50);
    controller->refreshDuration();
    controller->stop();
    EXPECT_TRUE(controller->isStopped());
    EXPECT_DOUBLE_EQ(controller->position(), 0);
    // The 50 s shown before came from the fallback; stop() clears the published value whatever its
    // source.
    EXPECT_DOUBLE_EQ(controller->duration(), 0);
    EXPECT_FALSE(controller->canSeek());
    EXPECT_FALSE(controller->isPaused());
    EXPECT_FALSE(controller->isBuffering());
    EXPECT_TRUE(controller->readyHandler == nullptr);
    EXPECT_TRUE(controller->failureHandler == nullptr);
    // The range server is stopped even though no player was ever attached to read from it.
    EXPECT_EQ(server->stops, 1);
    EXPECT_EQ(server->handlerRemovals, 1);
    EXPECT_EQ(log.count("[Playback] VLC teardown requested"), 1);
    EXPECT_EQ(log.count("[Playback] VLC termination scheduled"), 1);
    // Collected together because the order matters too: the request is logged before the
    // termination is scheduled.
    const QStringList lines = log.linesContaining("[Playback] VLC");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains("teardown requested"));
    EXPECT_TRUE(lines[1].contains("termination scheduled"));

    // Stopped: no player is ever made, and a second stop does nothing.
    controller->attachPlayer(nullptr);
    EXPECT_FALSE(controller->hasMediaPlayer());
    EXPECT_TRUE(library->players.isEmpty());
    log.clear();
    controller->stop();
    EXPECT_TRUE(log.linesContaining("[Playback]").isEmpty());
    EXPECT_EQ(server->stops, 1);
    // Time for a teardown to show up in the log. With no native player there must be none on the
    // queue.
    spinEventLoop(100ms);
    EXPECT_FALSE(log.contains("native teardown"));
}

TEST_F(VLCPlaybackControllerTest, StopHandsThePlayerToTheShutdownQueueAndResetsThePublishedState)
{
    ScriptedVLCPlayer& player = attached(3600);
    playAt(player, 40);
    controller->seek(100);
    // A copy of the shared record, since the player it belongs to is destroyed further down.
    const auto record = player.record;
    controller->stop();

    // The player still exists here, because its release runs on this thread at a later turn. Its
    // events are cut off within stop() itself, so none can reach the controller while the native
    // stop is under way.
    EXPECT_TRUE(player.eventsDetached);
    EXPECT_FALSE(controller->hasMediaPlayer());
    EXPECT_DOUBLE_EQ(controller->position(), 0);
    EXPECT_DOUBLE_EQ(controller->duration(), 0);
    EXPECT_FALSE(controller->canSeek());
    EXPECT_FALSE(controller->isPaused());
    EXPECT_FALSE(controller->isBuffering());
    EXPECT_FALSE(controller->pendingSeekSeconds());
    EXPECT_FALSE(controller->isPlaybackRecoveryRunning());
    EXPECT_FALSE(controller->isProgressWatchdogRunning());
    EXPECT_EQ(controller->intent(), VLCPlaybackIntent::Paused);

    ASSERT_TRUE(waitUntil([&] { return record->destroyed.load(); }, 30s));
    // The native stop runs on another thread and the release on this one, in that order. Releasing
    // first would take the player away from under its own stop.
    EXPECT_TRUE(record->releasedAfterNativeStop);
    EXPECT_NE(record->nativeStopThread, std::this_thread::get_id());
    EXPECT_EQ(record->releaseThread, std::this_thread::get_id());
    EXPECT_EQ(log.count("[Playback] VLC native teardown completed"), 1);
    EXPECT_FALSE(log.contains("exceeded"));

    // Events, ticks, passes and failures after stop do nothing.
    controller->handleProgressWatchdogTick();
    EXPECT_FALSE(controller->runPlaybackRecoveryPass());
    controller->togglePlayback();
    controller->seek(10);
    EXPECT_FALSE(controller->isBuffering());
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(VLCPlaybackControllerTest, TwentyStopsInARowNeverWaitForANativeStop)
{
    // Every native stop waits at one gate the test opens only once all
    // twenty stop() calls have returned: a stop() that waited for its native
    // stop would never return.
    std::promise<void> gate;
    // Shared, because all twenty native stops wait on the one gate.
    std::shared_future<void> opened = gate.get_future().share();
    std::atomic<int> running { 0 };
    std::atomic<int> mostAtOnce { 0 };
    std::mutex orderMutex;
    std::vector<int> order;

    std::vector<std::shared_ptr<VLCPlaybackController>> controllers;
    for (int i = 0; i < 20; ++i) {
        // Replaced for each player, with the index captured by value, so each native stop knows
        // its place in the order.
        library->prepare = [&, i](ScriptedVLCPlayer& player) {
            records.push_back(player.record);
            player.nativeStopWork = [&, i] {
                const int now = ++running;
                int seen = mostAtOnce.load();
                // Keeps the highest number of stops seen at once. The loop repeats when another
                // thread changed the value in between, and ends once the stored value is no longer
                // smaller.
                while (now > seen && !mostAtOnce.compare_exchange_weak(seen, now)) { }
                // Bounded, so a gate that is never opened fails the test instead of hanging it.
                EXPECT_EQ(opened.wait_for(60s), std::future_status::ready);
                // Holds the stop for a moment, so that a second one running beside it would be
                // counted.
                std::this_thread::sleep_for(5ms);
                {
                    std::lock_guard lock(orderMutex);
                    order.push_back(i);
                }
                --running;
            };
        };
        make().attachPlayer(nullptr);
        // Kept here because make() replaces the fixture's controller on the next round.
        controllers.push_back(controller);
    }
    controller.reset();
    for (const auto& stopped : controllers)
        stopped->stop();
    // All returned while the first native stop still waits.
    for (const auto& record : records)
        EXPECT_FALSE(record->nativeStopFinished.load());
    EXPECT_TRUE(waitUntil([&] { return records.front()->nativeStopStarted.load(); }));
    gate.set_value();

    // The callbacks refer to locals of this test, so all twenty have to be done before it returns.
    ASSERT_TRUE(waitUntil([&] { return log.count("native teardown completed") == 20; }, 60s));
    // 0 to 19: native stops run in the order in which stop() was called, and the count below shows
    // them one at a time.
    std::vector<int> expected(20);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(mostAtOnce.load(), 1);
    for (const auto& record : records) {
        EXPECT_EQ(record->releaseThread, std::this_thread::get_id());
        EXPECT_NE(record->nativeStopThread, std::this_thread::get_id());
        EXPECT_TRUE(record->releasedAfterNativeStop);
    }
}

// How one slow native stop is reported.
struct SlowStop {
    std::chrono::milliseconds threshold;
    std::chrono::milliseconds stopTakes;
    // The number of seconds the report must name, which is the threshold and not the length of the
    // stop; empty when no report is due.
    std::optional<int> reportedSeconds;
};

class VLCTeardownTiming : public VLCPlaybackControllerTest, public ::testing::WithParamInterface<SlowStop> { };

TEST_P(VLCTeardownTiming, AStopPastTheThresholdIsReportedOnceAndStillCompletes)
{
    const SlowStop slow = GetParam();
    // Exists before the controller does, so a warning raised at any point of the teardown is
    // caught.
    RecordingBreadcrumbs breadcrumbs;
    // Set before make(), which copies it into the options.
    teardownThreshold = slow.threshold;
    library->prepare = [&](ScriptedVLCPlayer& player) {
        records.push_back(player.record);
        player.nativeStopWork = [takes = slow.stopTakes] { std::this_thread::sleep_for(takes); };
    };
    make().attachPlayer(nullptr);
    controller->stop();

    // The limit grows with the stop itself, so the 12 s row is not cut off early.
    ASSERT_TRUE(waitUntil([&] { return log.contains("native teardown completed"); }, slow.stopTakes + 30s));
    const QStringList lines = log.linesContaining("[Playback] VLC native teardown");
    if (slow.reportedSeconds) {
        // Exactly two lines, the overrun first and the completion after it: reporting neither
        // repeats nor gives up on the stop.
        ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines[0].contains(
            QStringLiteral("[Playback] VLC native teardown exceeded thresholdSeconds=%1").arg(*slow.reportedSeconds)));
        EXPECT_TRUE(lines[1].contains("[Playback] VLC native teardown completed"));
        const auto crumbs = breadcrumbs.inCategory("playback");
        ASSERT_EQ(crumbs.size(), 1u);
        EXPECT_EQ(crumbs[0].message, "VLC native teardown overran");
        EXPECT_EQ(crumbs[0].data, (QVariantMap { { "threshold_seconds", qint64(*slow.reportedSeconds) } }));
        // Checked apart from the value, because QVariant compares numbers across their types and
        // an int would pass the line above.
        EXPECT_EQ(crumbs[0].data.value("threshold_seconds").userType(), QMetaType::LongLong);
        EXPECT_EQ(crumbs[0].level, CrashReportLevel::Warning);
    } else {
        ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines[0].contains("[Playback] VLC native teardown completed"));
        EXPECT_TRUE(breadcrumbs.breadcrumbs().empty());
    }
}

// 2.5 s against a threshold of 1 s and 12 s against 10 s are reported; 3 s against 10 s is not.
INSTANTIATE_TEST_SUITE_P(Stops, VLCTeardownTiming,
    ::testing::Values(SlowStop { 1s, 2500ms, 1 }, SlowStop { 10s, 12s, 10 }, SlowStop { 10s, 3s, std::nullopt }),
    [](const auto& info) {
        // Only letters and digits, as test names may hold nothing but those and underscores. The
        // counts are in milliseconds, so the first is threshold1000msStop2500ms.
        return "threshold" + std::to_string(info.param.threshold.count()) + "msStop"
            + std::to_string(info.param.stopTakes.count()) + "ms";
    });

TEST(VLCTeardownWatchdogTest, AWatchThatEndsBeforeItsThresholdNeverReports)
{
    LogCapture log;
    int overruns = 0;
    {
        auto watchdog = std::make_unique<VLCTeardownWatchdog>(100ms, [&] { ++overruns; });
        // Finishing both ends the watch and logs the completion, so the count of one below comes
        // from this watch alone.
        watchdog->finish();
        EXPECT_FALSE(watchdog->didReport());
    }
    {
        // Gone without finishing: nothing either.
        VLCTeardownWatchdog watchdog(100ms, [&] { ++overruns; });
    }
    // Three times the threshold, so a timer left armed by either watch would have fired.
    spinEventLoop(300ms);
    EXPECT_EQ(overruns, 0);
    EXPECT_EQ(log.count("[Playback] VLC native teardown completed"), 1);

    // The control: left unfinished and alive, a watch does report. The 200 ms after that show that
    // it does so once.
    VLCTeardownWatchdog late(50ms, [&] { ++overruns; });
    EXPECT_TRUE(waitUntil([&] { return late.didReport(); }));
    spinEventLoop(200ms);
    EXPECT_EQ(overruns, 1);
}

// --- The range server as the controller reaches it -------------------------------------------

// A range server that is not the loopback HTTP one; counts its stops.
class CountingRangeServer final : public TorrentPlaybackRangeServer {
public:
    // Counted so that the test can see stop() pass through the access object to a server of
    // another kind.
    int stops = 0;
    QCoro::Task<QUrl> start() override { co_return QUrl(); }
    QCoro::Task<> stop() override
    {
        ++stops;
        co_return;
    }
};

TEST(VLCStreamServerAccessTest, TheLoopbackServerGivesItsGenerationsAndOthersStayQuiet)
{
    TorrentStreamFileDescriptor descriptor;
    descriptor.relativePath = QStringLiteral("clip.mkv");
    descriptor.size = 1000;
    const auto real = std::make_shared<TorrentPlaybackHTTPServer>(nullptr, descriptor);
    // The loopback server is recognised by its type and gives real generations, so beginning a
    // second one makes the first stale.
    const auto access = VLCStreamServerAccess::forServer(real);
    const auto first = access->beginNewRangeGeneration();
    EXPECT_EQ(access->rangeActivitySnapshot(first).activity(), Activity::Idle);
    const auto second = access->beginNewRangeGeneration();
    EXPECT_NE(first, second);
    EXPECT_EQ(access->rangeActivitySnapshot(first).activity(), Activity::Stale);
    EXPECT_EQ(access->rangeActivitySnapshot(second).activity(), Activity::Idle);
    EXPECT_EQ(access->failureReason(), std::nullopt);
    int calls = 0;
    access->setFailureHandler([&](Reason) { ++calls; });
    // Removing a handler must not call it.
    access->setFailureHandler(nullptr);
    EXPECT_EQ(calls, 0);

    const auto other = std::make_shared<CountingRangeServer>();
    // A server of another kind and no server at all behave alike: the generation stays 0 and reads
    // as idle, so a seek on it goes by the idle rule and is not retried at once as stale.
    for (const auto& quiet : { VLCStreamServerAccess::forServer(other), VLCStreamServerAccess::forServer(nullptr) }) {
        EXPECT_EQ(quiet->beginNewRangeGeneration().rawValue, 0u);
        EXPECT_EQ(quiet->beginNewRangeGeneration().rawValue, 0u);
        EXPECT_EQ(quiet->rangeActivitySnapshot({ 0 }).activity(), Activity::Idle);
        EXPECT_EQ(quiet->failureReason(), std::nullopt);
        quiet->setFailureHandler([](Reason) {});
        // The task is held in a variable while it is waited for. With a null server it has to
        // complete as well.
        auto stopping = quiet->stop();
        QCoro::waitFor(stopping);
    }
    // One and not two, since only the first of the two access objects stands on this server.
    EXPECT_EQ(other->stops, 1);
}

// --- File probe and factory -------------------------------------------------------------------

const QUrl kProbedLocation(QStringLiteral("http://127.0.0.1:9/media-0.mkv"));

TEST(VLCDurationProbe, BadTimeOutsGiveNoneWithoutTouchingTheLibrary)
{
    auto library = std::make_shared<ScriptedVLCLibrary>();
    // A usable answer, so that a probe which did reach the library would return 12 and be noticed.
    library->probeResult = 12;
    for (double timeout : { 0.0, -1.0, kNaN, kInfinity, -kInfinity }) {
        auto probe = VLCPlaybackController::probeDuration(library, kProbedLocation, timeout);
        EXPECT_EQ(QCoro::waitFor(probe), std::nullopt) << timeout;
    }
    EXPECT_EQ(library->probeCalls.load(), 0);
}

TEST(VLCDurationProbe, ProbesWithTheTimeOutInWholeMilliseconds)
{
    auto library = std::make_shared<ScriptedVLCLibrary>();
    // The time-out is turned into whole milliseconds between 1 and 2147483647: 0.0001 s is a tenth
    // of a millisecond and becomes 1, and 1e12 s is cut to the cap. A found duration of 0 or NaN
    // is no duration and gives none.
    const struct {
        double timeout;
        std::optional<double> found;
        std::chrono::milliseconds handed;
        std::optional<double> result;
    } cases[] = {
        { 5, 42.5, 5000ms, 42.5 },
        { 0.0001, 1, 1ms, 1 },
        { 1e12, 3, 2147483647ms, 3 },
        { 5, 0, 5000ms, std::nullopt },
        { 5, kNaN, 5000ms, std::nullopt },
        { 5, std::nullopt, 5000ms, std::nullopt },
    };
    for (const auto& c : cases) {
        library->probeResult = c.found;
        auto probe = VLCPlaybackController::probeDuration(library, kProbedLocation, c.timeout);
        EXPECT_EQ(QCoro::waitFor(probe), c.result) << c.timeout;
        // The probe writes these fields from a pool thread, so they are read under the library's
        // own mutex.
        std::lock_guard lock(library->probeMutex);
        EXPECT_EQ(library->probedTimeout, c.handed) << c.timeout;
        EXPECT_EQ(library->probedLocation, kProbedLocation);
    }
}

TEST(VLCPlaybackControllerFactoryTest, MakesControllersOnTheLibraryWithTheConfiguration)
{
    auto library = std::make_shared<ScriptedVLCLibrary>();
    const VLCPlaybackControllerFactory factory = makeVLCPlaybackControllerFactory(library);
    VLCPlaybackControlling::Configuration configuration;
    configuration.mediaURL = QUrl(QStringLiteral("http://127.0.0.1:1/media.ts"));
    configuration.volume = 0.2;
    configuration.fallbackDuration = 30;
    configuration.isSourceComplete = true;
    const std::shared_ptr<VLCPlaybackControlling> made = factory(configuration);
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->isSourceComplete());
    made->refreshDuration();
    // The player has not been attached, so the 30 s can only come from the configuration.
    EXPECT_DOUBLE_EQ(made->duration(), 30);
    made->attachPlayer(nullptr);
    ASSERT_NE(library->lastPlayer(), nullptr);
    EXPECT_EQ(library->lastPlayer()->url, configuration.mediaURL);
    // 0.2 of full volume is 20 on the library's scale.
    EXPECT_EQ(library->lastPlayer()->audioVolume, 20);
    // Without the loopback server, seeks run on generation 0 and stop is safe.
    library->lastPlayer()->length = 60000;
    made->refreshDuration();
    made->seek(10);
    // Taken before stop(), after which the library's player is on its way to being destroyed.
    const auto record = library->lastPlayer()->record;
    made->stop();
    EXPECT_TRUE(waitUntil([&] { return record->destroyed.load(); }, 30s));
}

} // namespace
