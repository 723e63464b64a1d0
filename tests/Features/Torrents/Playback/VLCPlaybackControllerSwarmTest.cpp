// The libVLC player's controller with the process's real libVLC library on the
// real loopback range server, fed by the session's reader from a loopback
// swarm: an mkv made by ffmpeg (with Cues, a keyframe every second) comes
// from a seeder capped below what the client could take. A seek into bytes
// not downloaded yet stays pending on a new range generation until libVLC
// lands within 2 s of it, then plays on. With the seeder gone the stall is
// resumed 2, 6 and 14 s after it began and given up at 310 s, on a clock the
// test moves; and a stop while libVLC waits for bytes that never come returns
// at once, the native teardown following off the main thread. A file nesting
// its chapters thousands deep is refused before libVLC parses it, while an
// ffmpeg mkv with chapters, tags and an attachment plays. Through the player
// window's model: each failure of the recovery pass, the controller outliving
// it; play after the end of a complete file; and wholly verified files libVLC
// cannot decode, or of one second, failing or ending at once.

#include "Features/Torrents/Playback/Player/TorrentPlaybackWindowModel.h"
#include "Features/Torrents/Playback/Player/VLCPlaybackController.h"
#include "Features/Torrents/Playback/TorrentPlaybackHTTPServer.h"

#include "support/EbmlBuilder.h"
#include "support/LogCapture.h"
#include "support/ReaderSwarmFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

using namespace vx;
using namespace vx::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

using Reason = TorrentPlaybackFailureReason;
using SteadyClock = std::chrono::steady_clock;

constexpr int kClipSeconds = 40;

long long milliseconds(SteadyClock::duration duration)
{
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
}

// Counts the frames it is shown and the thread they came on; keeps none.
class CountingOutput final : public PlaybackVideoOutput {
public:
    QSize maximumFrameSize() const override { return QSize(640, 480); }
    void presentFrame(const QImage& frame) override
    {
        if (!frame.isNull())
            ++count;
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            offMainThread = true;
    }
    int count = 0;
    bool offMainThread = false;
};

// The steady clock until the test freezes it; then only the test moves it.
struct SteppedClock {
    std::optional<SteadyClock::time_point> frozenAt;
    SteadyClock::time_point now() const { return frozenAt ? *frozenAt : SteadyClock::now(); }
    void freeze() { frozenAt = SteadyClock::now(); }
};

// The real server as the controllers see it, with a stored failure the test
// may add, and a stop that leaves it serving: one served file plays in
// several controllers in turn.
class SharedServerAccess final : public VLCStreamServerAccess {
public:
    explicit SharedServerAccess(std::shared_ptr<TorrentPlaybackRangeServer> server)
        : inner_(VLCStreamServerAccess::forServer(std::move(server)))
    {
    }
    std::optional<TorrentPlaybackFailureReason> failureReason() const override
    {
        return injectedFailure ? injectedFailure : inner_->failureReason();
    }
    RangeGeneration beginNewRangeGeneration() override { return inner_->beginNewRangeGeneration(); }
    RangeActivitySnapshot rangeActivitySnapshot(RangeGeneration generation) const override
    {
        return inner_->rangeActivitySnapshot(generation);
    }
    void setFailureHandler(FailureHandler handler) override { inner_->setFailureHandler(std::move(handler)); }
    QCoro::Task<> stop() override { co_return; }

    std::optional<TorrentPlaybackFailureReason> injectedFailure;

private:
    std::shared_ptr<VLCStreamServerAccess> inner_;
};

// An EBML element with a one-byte size (payloads below 127 bytes).
QByteArray ebmlElement(const char* hexID, const QByteArray& payload)
{
    return QByteArray::fromHex(hexID) + char(0x80 | payload.size()) + payload;
}

// The EBML header of a Matroska file whose reader must understand version
// `readVersion` of the format.
QByteArray ebmlHeader(int readVersion)
{
    const auto number = [](const char* id, int value) { return ebmlElement(id, QByteArray(1, char(value))); };
    return ebmlElement("1A45DFA3",
        number("4286", 1) + number("42F7", 1) + number("42F2", 4) + number("42F3", 8) + ebmlElement("4282", "matroska")
            + number("4287", readVersion) + number("4285", readVersion));
}

// A file made by ffmpeg from its arguments; empty when it failed.
QByteArray madeByFFmpeg(const QStringList& arguments, const QString& suffix)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("made.") + suffix);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList { "-loglevel", "error", "-y" } + arguments + QStringList { path });
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
        ADD_FAILURE() << ffmpeg.readAllStandardError().toStdString();
        return {};
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A named value of a log line ("deltaMilliseconds=-40" gives -40).
std::optional<qint64> fieldOf(const QString& line, const QString& name)
{
    const QRegularExpression pattern(QStringLiteral("\\b%1=(-?\\d+)").arg(name));
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toLongLong();
}

class VLCControllerOnTheSwarm : public ReaderSwarmFixture {
protected:
    // The clip is made once: ffmpeg's test picture with noise, so that the
    // encoder reaches about 1 Mbit/s, in H.264 with a keyframe every second;
    // ffmpeg writes the Cues at the end with a SeekHead entry in front.
    static void SetUpTestSuite()
    {
        clipFolder = new QTemporaryDir;
        ASSERT_TRUE(clipFolder->isValid());
        const QString path = clipFolder->filePath(QStringLiteral("movie.mkv"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
            QStringList { "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                QStringLiteral("testsrc=size=320x240:rate=25:duration=%1").arg(kClipSeconds), "-vf",
                "noise=alls=20:allf=t", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "25", "-b:v", "1M", path });
        ASSERT_TRUE(ffmpeg.waitForFinished(180000));
        ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete clipFolder;
        clipFolder = nullptr;
    }

    void TearDown() override
    {
        if (controller) {
            controller->stop();
            EXPECT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("native teardown completed")); }, 60s))
                << "the native player was never torn down";
            controller.reset();
        }
        // The controller's stop stops the server too; once more is harmless
        // and waits for its responses to end.
        if (server) {
            ReaderCall<void> stopping(stopServer());
            EXPECT_TRUE(stopping.await());
        }
        server.reset();
        ReaderSwarmFixture::TearDown();
    }

    QCoro::Task<> stopServer()
    {
        const auto held = server;
        co_await held->stop();
    }

    // The clip alone in a v1 torrent, seeded on loopback at `bytesPerSecond`,
    // added here with nothing of it yet, and served.
    void serveClip(const std::string& name, int bytesPerSecond)
    {
        ASSERT_TRUE(clipFolder && QFile::exists(clipFolder->filePath(QStringLiteral("movie.mkv")))) << "no clip";
        ASSERT_NO_FATAL_FAILURE(serveFile(name, readAll(clipFolder->filePath(QStringLiteral("movie.mkv"))),
            QStringLiteral("movie.mkv"), bytesPerSecond));
        const QByteArray cuesID = QByteArray::fromHex("1C53BB6B");
        ASSERT_GT(original.lastIndexOf(cuesID), original.size() / 2) << "no Cues at the end";
    }

    // `bytes` as the file `fileName`, alone in a v1 torrent, seeded on
    // loopback at `bytesPerSecond` (0: uncapped), added here with nothing of
    // it yet, and served.
    void serveFile(const std::string& name, const QByteArray& bytes, const QString& fileName, int bytesPerSecond)
    {
        const fs::path folder = work / ("given-" + name) / name;
        fs::create_directories(folder);
        {
            QFile file(QString::fromStdString((folder / fileName.toStdString()).string()));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(bytes), bytes.size());
        }
        original = bytes;
        const MadeTorrent torrent
            = makeTorrentOverFiles(work, folder, { .name = name, .layout = TorrentLayout::v1, .pieceSize = kPiece });
        seeding = seeder.seed(torrent);
        seeder.setUploadRateLimit(bytesPerSecond);
        savePath = work / ("save-" + name);
        addStarted(torrent, { 4 }, fileName);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(descriptor.size, original.size());
        connectTo(seeder);
        sharedReader = std::make_shared<TorrentPlaybackByteRangeReader>(descriptor, engine, task);
        server = std::make_shared<TorrentPlaybackHTTPServer>(sharedReader, descriptor);
        const auto started = runTask(server->start());
        ASSERT_TRUE(started);
        url = *started;
    }

    // The controller on the served URL with the process's libVLC, attached
    // to the counting output: playback starts.
    void play(VLCPlaybackControllerOptions options = {})
    {
        VLCPlaybackControlling::Configuration configuration;
        configuration.mediaURL = url;
        configuration.streamServer = server;
        configuration.volume = 0.5;
        controller = std::make_shared<VLCPlaybackController>(
            std::move(configuration), sharedVLCMediaPlayerLibrary(), std::move(options));
        controller->readyHandler = [this] { ++readyCalls; };
        controller->failureHandler = [this](Reason reason) { failures.append(reason); };
        controller->attachPlayer(&output);
        ASSERT_TRUE(controller->hasMediaPlayer()) << "libVLC made no player";
    }

    // Playing, past `seconds`, seekable, the waiting indicator down.
    ::testing::AssertionResult playsPast(double seconds)
    {
        const bool playing = waitUntil(
            [&] {
                return !failures.isEmpty()
                    || (controller->position() > seconds && controller->canSeek() && !controller->isBuffering());
            },
            90s);
        if (!playing || !failures.isEmpty())
            return ::testing::AssertionFailure()
                << "position " << controller->position() << " s, buffering " << controller->isBuffering()
                << ", can seek " << controller->canSeek() << ", failures " << failures.size() << "\n"
                << log.joined().toStdString();
        return ::testing::AssertionSuccess();
    }

    // The seeder leaves; gives the first piece of the file the client lacks.
    std::optional<int> removeSeeder()
    {
        seeder.session().remove_torrent(seeding);
        EXPECT_TRUE(waitUntil([&] { return seeder.session().get_torrents().empty(); }, 10s));
        // A piece that finished just before the seeder left is reported still.
        spinEventLoop(500ms);
        const int pieces = int((descriptor.size + kPiece - 1) / kPiece);
        for (int piece = 0; piece < pieces; ++piece) {
            if (!havePieces(qint64(piece) * kPiece, 1))
                return piece;
        }
        return std::nullopt;
    }

    // libVLC sits in a read of the server that waits for the reader, and the
    // position has not moved for 3 s.
    ::testing::AssertionResult waitsForMissingBytes()
    {
        double last = controller->position();
        auto unchangedSince = SteadyClock::now();
        const bool waiting = waitUntil(
            [&] {
                if (controller->position() != last) {
                    last = controller->position();
                    unchangedSince = SteadyClock::now();
                }
                return sharedReader->activeRequestCount() > 0 && SteadyClock::now() - unchangedSince >= 3s;
            },
            120s);
        if (!waiting)
            return ::testing::AssertionFailure() << "libVLC does not wait on the server: " << last << " s, "
                                                 << sharedReader->activeRequestCount() << " requests";
        return ::testing::AssertionSuccess();
    }

    // A window model whose libVLC player is the real controller on the served
    // file (through `access` when given), made with `options`; the failure
    // handler notes whether that controller still existed when it ran.
    struct ModelRun {
        std::unique_ptr<TorrentPlaybackWindowModel> model;
        QPointer<VLCPlaybackController> controller;
        int failureCalls = 0;
        bool controllerAliveAtFailure = false;
    };
    std::unique_ptr<ModelRun> startThroughModel(VLCPlaybackControllerOptions options, bool sourceComplete)
    {
        auto run = std::make_unique<ModelRun>();
        run->model = std::make_unique<TorrentPlaybackWindowModel>();
        run->model->setVLCControllerFactory(
            [options](VLCPlaybackControlling::Configuration configuration) -> std::shared_ptr<VLCPlaybackControlling> {
                return std::make_shared<VLCPlaybackController>(
                    std::move(configuration), sharedVLCMediaPlayerLibrary(), options);
            });
        ModelRun* raw = run.get();
        run->model->setFailureHandler([raw] {
            ++raw->failureCalls;
            raw->controllerAliveAtFailure = !raw->controller.isNull();
        });
        run->model->startVLCPlayback(url, server, nullptr);
        run->controller = dynamic_cast<VLCPlaybackController*>(run->model->vlcController());
        EXPECT_TRUE(run->controller) << "the model made no libVLC controller";
        if (!run->controller)
            return run;
        if (sourceComplete)
            run->controller->setSourceComplete(true);
        run->controller->attachPlayer(&output);
        EXPECT_TRUE(run->controller->hasMediaPlayer()) << "libVLC made no player";
        return run;
    }

    // Playing past `seconds` through the model, seekable, not waiting.
    ::testing::AssertionResult modelPlaysPast(ModelRun& run, double seconds)
    {
        using Kind = TorrentPlaybackWindowModel::Phase::Kind;
        const bool playing = waitUntil(
            [&] {
                return run.model->phase().isFailed()
                    || (run.model->playbackPosition() > seconds && run.model->canSeek()
                        && run.model->phase().kind == Kind::Ready);
            },
            90s);
        if (!playing || run.model->phase().isFailed())
            return ::testing::AssertionFailure() << "position " << run.model->playbackPosition() << " s, phase "
                                                 << int(run.model->phase().kind) << "\n"
                                                 << log.joined().toStdString();
        return ::testing::AssertionSuccess();
    }

    static inline QTemporaryDir* clipFolder = nullptr;

    LogCapture log;
    lt::torrent_handle seeding;
    std::shared_ptr<TorrentPlaybackByteRangeReader> sharedReader;
    std::shared_ptr<TorrentPlaybackHTTPServer> server;
    QUrl url;
    CountingOutput output;
    std::shared_ptr<VLCPlaybackController> controller;
    int readyCalls = 0;
    QList<Reason> failures;
};

// The seeder sends a little more than the clip's rate: a seek to 30 s or so
// soon after the start asks for bytes the client does not have. The seek stays
// pending (the position shows the target while libVLC reports elsewhere),
// on a range generation of its own, until libVLC reports a time within 2 s
// of it; then it plays on past it.
TEST_F(VLCControllerOnTheSwarm, ASeekIntoMissingBytesWaitsOnANewGenerationAndLandsNearItsTarget)
{
    ASSERT_NO_FATAL_FAILURE(serveClip("seek", 160 * 1024));
    const auto started = SteadyClock::now();
    ASSERT_NO_FATAL_FAILURE(play());
    ASSERT_TRUE(playsPast(1.0));
    EXPECT_GT(readyCalls, 0);
    EXPECT_NEAR(controller->duration(), kClipSeconds, 1.0);
    const auto playingAt = SteadyClock::now();

    // The target: the latest whole second, 34 s or before, whose bytes from a
    // second before it to two after are all missing (the clip's rate is
    // nearly constant). The client fetches from the player's position on, so
    // such a stretch lies ahead unless the machine was slow to start playing.
    const auto offsetOf = [&](double seconds) {
        return std::clamp<qint64>(qint64(double(descriptor.size) * seconds / kClipSeconds), 0, descriptor.size - 1);
    };
    const auto noneVerified = [&](qint64 from, qint64 to) {
        for (qint64 offset = from / kPiece * kPiece; offset < to; offset += kPiece) {
            if (havePieces(offset, 1))
                return false;
        }
        return true;
    };
    double target = 0;
    for (int second = 34; second >= 10 && target == 0; --second) {
        if (noneVerified(offsetOf(second - 1), offsetOf(second + 2)))
            target = second;
    }
    ASSERT_GT(target, 0) << "the client had every stretch of the clip's second half before the seek";
    const QString targetText = QStringLiteral("targetMilliseconds=%1 ").arg(qint64(target * 1000));
    const auto before = controller->pendingSeekRecoveryState();
    EXPECT_FALSE(before.has_value());

    const int framesBefore = output.count;
    const auto seekAt = SteadyClock::now();
    controller->seek(target);

    // Pending at once: the target shows, on a generation of its own.
    ASSERT_EQ(controller->pendingSeekSeconds(), target);
    EXPECT_DOUBLE_EQ(controller->position(), target);
    EXPECT_TRUE(controller->isBuffering());
    const auto recovery = controller->pendingSeekRecoveryState();
    ASSERT_TRUE(recovery.has_value());
    const auto generation = recovery->rangeGeneration;
    EXPECT_GT(generation.rawValue, 0u);
    EXPECT_TRUE(server->rangeActivitySnapshot(generation).isCurrent);
    EXPECT_FALSE(server->rangeActivitySnapshot({ generation.rawValue - 1 }).isCurrent);
    EXPECT_EQ(log.count(QStringLiteral("[Playback] VLC seek requested id=1 ") + targetText), 1)
        << log.joined().toStdString();

    // libVLC answers the seek from elsewhere first: the old position or
    // somewhere the bytes are, never accepted.
    const auto notLandedYet = [&] {
        return log.contains(QStringLiteral("seek landing deferred id=1 "))
            || log.contains(QStringLiteral("seek landing rejected id=1 "));
    };
    const auto accepted = [&] { return log.contains(QStringLiteral("seek landing accepted id=1 ")); };
    ASSERT_TRUE(waitUntil([&] { return notLandedYet() || accepted() || !failures.isEmpty(); }, 60s))
        << log.joined().toStdString();
    EXPECT_TRUE(notLandedYet()) << "the seek landed before libVLC reported anything else:\n"
                                << log.joined().toStdString();
    if (!accepted()) {
        EXPECT_EQ(controller->pendingSeekSeconds(), target);
        EXPECT_DOUBLE_EQ(controller->position(), target) << "the user does not see the target";
    }

    ASSERT_TRUE(waitUntil([&] { return accepted() || !failures.isEmpty(); }, 150s))
        << "the seek never landed (position " << controller->position() << " s):\n"
        << log.joined().toStdString();
    const auto landedAt = SteadyClock::now();
    const QString line = log.linesContaining(QStringLiteral("seek landing accepted id=1 ")).constFirst();
    const auto delta = fieldOf(line, QStringLiteral("deltaMilliseconds"));
    const auto elapsed = fieldOf(line, QStringLiteral("elapsedMilliseconds"));
    ASSERT_TRUE(delta && elapsed) << line.toStdString();
    EXPECT_LE(std::abs(*delta), 2000) << line.toStdString();
    EXPECT_TRUE(line.contains(targetText)) << line.toStdString();
    EXPECT_FALSE(controller->pendingSeekSeconds());
    // libVLC asked the server for the target's bytes on the seek's generation
    // (or on its retry's).
    EXPECT_TRUE(server->rangeActivitySnapshot(generation).requestCount > 0
        || log.contains(QStringLiteral("seek retrying id=1 ")));

    // It plays on past the target, with pictures.
    ASSERT_TRUE(waitUntil([&] { return controller->position() > target + 2.5 || !failures.isEmpty(); }, 120s))
        << "did not play on after the seek: position " << controller->position() << " s\n"
        << log.joined().toStdString();
    EXPECT_GT(output.count, framesBefore);
    EXPECT_FALSE(output.offMainThread);
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_EQ(server->failureReason(), std::nullopt);
    EXPECT_EQ(log.count(QStringLiteral("seek failed")), 0);

    std::printf("[ seek ] playing after %lld ms; seek to %lld ms at %lld ms, %d deferred, %d "
                "rejected, %d retries; landed after %lld ms: deltaMilliseconds=%lld elapsedMilliseconds=%lld; "
                "played 2.5 s on after %lld ms; %d frames\n",
        milliseconds(playingAt - started), static_cast<long long>(target * 1000), milliseconds(seekAt - started),
        log.count(QStringLiteral("seek landing deferred id=1 ")),
        log.count(QStringLiteral("seek landing rejected id=1 ")), log.count(QStringLiteral("seek retrying id=1 ")),
        milliseconds(landedAt - seekAt), static_cast<long long>(*delta), static_cast<long long>(*elapsed),
        milliseconds(SteadyClock::now() - seekAt), output.count);
}

// The seeder leaves while libVLC plays: libVLC reads on to the first piece
// the client lacks and waits in its read on the server. A stop then returns
// at once on the main thread (the native stop runs on the shutdown queue),
// and the native teardown completes without waiting for those bytes.
TEST_F(VLCControllerOnTheSwarm, AStopWhileLibVLCWaitsForUnverifiedBytesReturnsAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(serveClip("gone", 128 * 1024));
    ASSERT_NO_FATAL_FAILURE(play());
    ASSERT_TRUE(playsPast(1.0));
    const std::optional<int> firstMissing = removeSeeder();
    ASSERT_TRUE(firstMissing.has_value()) << "the whole clip arrived before the seeder left";
    ASSERT_TRUE(waitsForMissingBytes());
    ASSERT_FALSE(havePieces(qint64(*firstMissing) * kPiece, 1));
    EXPECT_TRUE(failures.isEmpty());

    const auto stopping = SteadyClock::now();
    controller->stop();
    const auto returned = SteadyClock::now() - stopping;
    EXPECT_TRUE(controller->isStopped());
    EXPECT_FALSE(controller->hasMediaPlayer());
    EXPECT_EQ(log.count(QStringLiteral("[Playback] VLC teardown requested")), 1);
    EXPECT_EQ(log.count(QStringLiteral("[Playback] VLC termination scheduled")), 1);
    // The stop only hands the player over: what blocks runs elsewhere. Only
    // a stop near the native stop's own waits counts as blocking here.
    EXPECT_LT(returned, 5s) << "stop() took " << milliseconds(returned) << " ms on the main thread";
    ASSERT_TRUE(
        waitUntil([&] { return log.contains(QStringLiteral("[Playback] VLC native teardown completed")); }, 60s))
        << log.joined().toStdString();
    const auto completed = SteadyClock::now() - stopping;
    EXPECT_EQ(log.count(QStringLiteral("native teardown exceeded")), 0);
    EXPECT_TRUE(waitUntil([&] { return sharedReader->activeRequestCount() == 0; }, 30s))
        << "the server still streams to libVLC";
    const int frames = output.count;
    spinEventLoop(1s);
    EXPECT_EQ(output.count, frames) << "a frame arrived after the teardown";
    EXPECT_TRUE(failures.isEmpty()) << "a stopped player reported a failure";
    EXPECT_EQ(server->failureReason(), std::nullopt) << "a player that left is no failure";
    controller.reset();
    std::printf("[ stop ] waiting at piece %d, stop() returned in %lld ms, native teardown completed after %lld ms\n",
        *firstMissing, milliseconds(returned), milliseconds(completed));
}

// The seeder leaves while libVLC plays: libVLC plays on to the first piece
// the client lacks and its time stands still while its read waits on the
// server. From then on the clock is the test's: each second a watchdog tick
// and a recovery pass, libVLC answering every resume for real between them.
// The stall is resumed 2, 6 and 14 s after it began (13 times in all) and
// given up at 310 s, reported once as unavailable.
TEST_F(VLCControllerOnTheSwarm, WithTheSeederGoneTheStallIsResumedWithABackOffAndGivenUpAt310Seconds)
{
    SteppedClock clock;
    VLCPlaybackControllerOptions options;
    options.clock = [&clock] { return clock.now(); };
    // The test ticks and runs the passes itself.
    options.progressWatchdogInterval = 1h;
    options.recoveryLoopPeriod = 1h;
    ASSERT_NO_FATAL_FAILURE(serveClip("stall", 128 * 1024));
    ASSERT_NO_FATAL_FAILURE(play(options));
    ASSERT_TRUE(playsPast(1.0));
    const std::optional<int> firstMissing = removeSeeder();
    ASSERT_TRUE(firstMissing.has_value()) << "the whole clip arrived before the seeder left";
    ASSERT_TRUE(waitsForMissingBytes());
    ASSERT_TRUE(failures.isEmpty());
    const double stalledAt = controller->lastStablePosition();

    clock.freeze();
    const SteadyClock::time_point began = *clock.frozenAt;
    QList<int> resumedAt;
    int second = 0;
    for (; second <= 400 && failures.isEmpty(); ++second) {
        clock.frozenAt = began + std::chrono::seconds(second);
        const int resumesBefore = log.count(QStringLiteral("stall resume attempt="));
        controller->handleProgressWatchdogTick();
        controller->runPlaybackRecoveryPass();
        if (log.count(QStringLiteral("stall resume attempt=")) > resumesBefore) {
            resumedAt.append(second);
            // libVLC seeks back to the stall and waits there again.
            spinEventLoop(resumedAt.size() <= 3 ? 1500ms : 300ms);
        } else {
            spinEventLoop(20ms);
        }
        if (second == 0) {
            EXPECT_TRUE(controller->isPlaybackRecoveryRunning()) << "the stall was not noticed";
            EXPECT_TRUE(controller->isBuffering());
        }
    }
    EXPECT_EQ(resumedAt.mid(0, 3), QList<int>({ 2, 6, 14 })) << log.joined().toStdString();
    EXPECT_EQ(resumedAt, QList<int>({ 2, 6, 14, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300 }));
    EXPECT_EQ(second - 1, 310) << "given up at " << second - 1 << " s";
    EXPECT_EQ(failures, QList<Reason>({ Reason::Unavailable }));
    const QString position = QStringLiteral("positionMilliseconds=%1 ").arg(qint64(stalledAt * 1000));
    const QStringList first = log.linesContaining(QStringLiteral("[Playback] VLC stall resume attempt=1 "));
    ASSERT_EQ(first.size(), 1) << log.joined().toStdString();
    EXPECT_TRUE(first[0].contains(position + QStringLiteral("stalledMilliseconds=2000 playerState=playing")))
        << first[0].toStdString();
    for (const auto& [attempt, stalled] : { std::pair { 2, 6000 }, std::pair { 3, 14000 } }) {
        EXPECT_EQ(
            log.count(QStringLiteral("[Playback] VLC stall resume attempt=%1 %2stalledMilliseconds=%3 playerState=")
                          .arg(attempt)
                          .arg(position)
                          .arg(stalled)),
            1)
            << log.joined().toStdString();
    }
    EXPECT_EQ(log.count(QStringLiteral("[Playback] VLC stall wait exhausted attempts=13 %1stalledMilliseconds=310000")
                            .arg(position)),
        1)
        << log.joined().toStdString();
    EXPECT_FALSE(controller->isPlaybackRecoveryRunning());
    EXPECT_FALSE(controller->isBuffering());
    // Nothing more once failed.
    clock.frozenAt = began + 400s;
    controller->handleProgressWatchdogTick();
    controller->runPlaybackRecoveryPass();
    EXPECT_EQ(failures.size(), 1);
    EXPECT_EQ(server->failureReason(), std::nullopt) << "the reader gave up before the controller";
    std::printf(
        "[ stall ] waiting at piece %d, position %.3f s; resumes at %s s; given up at %d s\n", *firstMissing, stalledAt,
        [&] {
            QStringList texts;
            for (int at : resumedAt)
                texts.append(QString::number(at));
            return texts.join(u',').toStdString();
        }()
            .c_str(),
        second - 1);
}


// Each failure of the recovery pass reaches the window model from inside the
// pass, which runs in its timer's timeout; the model stops the controller and
// lets go of it. It must outlive that call: the pass reads its own state
// after reporting, and the timer is the controller's child. The real libVLC
// plays from the swarm; the clock is the test's, so that the 310 s of a seek
// or a stall pass at once.
TEST_F(VLCControllerOnTheSwarm, TheModelLetsGoOfTheControllerOnlyAfterTheRecoveryPassThatFailedIt)
{
    ASSERT_NO_FATAL_FAILURE(serveClip("failing", 96 * 1024));
    const auto access = std::make_shared<SharedServerAccess>(server);
    SteppedClock clock;
    VLCPlaybackControllerOptions options;
    options.clock = [&clock] { return clock.now(); };
    options.streamServer = access;
    options.progressWatchdogInterval = 200ms;
    // The loop's timer runs the passes, as in the application, only faster.
    options.recoveryLoopPeriod = 50ms;

    const auto expectFailedOnceAndReleased = [&](ModelRun& run, Reason reason, const char* what) {
        ASSERT_TRUE(waitUntil([&] { return run.model->phase().isFailed(); }, 60s))
            << what << ": never failed\n"
            << log.joined().toStdString();
        EXPECT_EQ(run.model->phase(), TorrentPlaybackWindowModel::Phase::failed(reason)) << what;
        EXPECT_EQ(run.failureCalls, 1) << what;
        EXPECT_TRUE(run.controllerAliveAtFailure) << what << ": the controller was gone inside its own failure report";
        EXPECT_EQ(run.model->vlcController(), nullptr) << what;
        // Released on a later turn, its native player torn down.
        EXPECT_TRUE(waitUntil([&] { return run.controller.isNull(); }, 30s)) << what << ": never released";
    };

    // A seek that never lands: its target lies in bytes the capped seeder
    // has not sent, and the clock moves past the 310 s give-up before the
    // loop's next pass.
    {
        auto run = startThroughModel(options, false);
        ASSERT_TRUE(run->controller);
        ASSERT_TRUE(modelPlaysPast(*run, 1.0));
        clock.freeze();
        run->model->seek(kClipSeconds - 2);
        ASSERT_TRUE(run->controller->pendingSeekSeconds().has_value());
        ASSERT_TRUE(run->controller->isPlaybackRecoveryRunning());
        *clock.frozenAt += 311s;
        ASSERT_NO_FATAL_FAILURE(expectFailedOnceAndReleased(*run, Reason::Unavailable, "seek"));
        EXPECT_EQ(log.count(QStringLiteral("[Playback] VLC seek failed id=1 ")), 1) << log.joined().toStdString();
        clock.frozenAt.reset();
    }

    // The server's stored failure, found by the pass of a seek's loop.
    {
        log.clear();
        auto run = startThroughModel(options, false);
        ASSERT_TRUE(run->controller);
        ASSERT_TRUE(modelPlaysPast(*run, 1.0));
        clock.freeze();
        run->model->seek(kClipSeconds - 2);
        ASSERT_TRUE(run->controller->isPlaybackRecoveryRunning());
        access->injectedFailure = Reason::FileMissing;
        ASSERT_NO_FATAL_FAILURE(expectFailedOnceAndReleased(*run, Reason::FileMissing, "server failure"));
        access->injectedFailure.reset();
        clock.frozenAt.reset();
    }

    // A stall that never ends: the seeder is gone, libVLC waits in its read
    // at the first piece the client lacks, and the clock moves past the give-up.
    {
        log.clear();
        auto run = startThroughModel(options, false);
        ASSERT_TRUE(run->controller);
        ASSERT_TRUE(modelPlaysPast(*run, 1.0));
        const std::optional<int> firstMissing = removeSeeder();
        ASSERT_TRUE(firstMissing.has_value()) << "the whole clip arrived before the seeder left";
        ASSERT_TRUE(waitUntil([&] { return run->controller->stallRecoveryState().has_value(); }, 120s))
            << "the stall was never noticed\n"
            << log.joined().toStdString();
        clock.freeze();
        *clock.frozenAt += 311s;
        ASSERT_NO_FATAL_FAILURE(expectFailedOnceAndReleased(*run, Reason::Unavailable, "stall"));
        EXPECT_EQ(log.count(QStringLiteral("[Playback] VLC stall wait exhausted ")), 1) << log.joined().toStdString();
    }
    EXPECT_TRUE(waitUntil(
        [&] { return log.count(QStringLiteral("[Playback] VLC native teardown completed")) >= 1; }, 60s));
}

// A complete file played to its end, then played again, twice, as a user
// pressing play a moment after the end: each time it starts again from the
// beginning and plays to its end (the 40 s clip is checked a while in). Files
// of one and three seconds end before their time reports move much.
TEST_F(VLCControllerOnTheSwarm, PlayAfterTheEndOfACompleteFileStartsAgainFromTheBeginning)
{
    const auto shortClip = [](int seconds, const QString& suffix) {
        return madeByFFmpeg(
            { "-f", "lavfi", "-i", QStringLiteral("testsrc=size=320x240:rate=25:duration=%1").arg(seconds), "-f",
                "lavfi", "-i", QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), "-c:v", "libx264",
                "-pix_fmt", "yuv420p", "-c:a", suffix == QLatin1String("ts") ? "mp2" : "aac" },
            suffix);
    };
    struct Case {
        std::string name;
        QByteArray bytes;
        QString fileName;
        double seconds;
    };
    const QList<Case> cases {
        { "clip-40s", readAll(clipFolder->filePath(QStringLiteral("movie.mkv"))), QStringLiteral("movie.mkv"),
            double(kClipSeconds) },
        { "mkv-1s", shortClip(1, QStringLiteral("mkv")), QStringLiteral("one.mkv"), 1 },
        { "mkv-3s", shortClip(3, QStringLiteral("mkv")), QStringLiteral("three.mkv"), 3 },
        { "ts-1s", shortClip(1, QStringLiteral("ts")), QStringLiteral("one.ts"), 1 },
        { "ts-3s", shortClip(3, QStringLiteral("ts")), QStringLiteral("three.ts"), 3 },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        ASSERT_FALSE(entry.bytes.isEmpty());
        log.clear();
        ASSERT_NO_FATAL_FAILURE(serveFile(entry.name, entry.bytes, entry.fileName, 0));
        ASSERT_TRUE(waitUntil([&] { return havePieces(0, descriptor.size); }, 120s)) << "the file never arrived";
        auto run = startThroughModel({}, true);
        ASSERT_TRUE(run->controller);
        const bool isShort = entry.seconds < 5;
        const auto atTheEnd = [&] {
            return run->model->phase().isFailed() || (run->controller && run->controller->didReachConfirmedEnd());
        };
        if (!isShort) {
            ASSERT_TRUE(modelPlaysPast(*run, 1.0));
            // The last seconds, to the end.
            run->model->seek(entry.seconds - 2.5);
        }
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            ASSERT_TRUE(waitUntil(atTheEnd, 60s))
                << "never at its end: position " << run->model->playbackPosition() << " s\n"
                << log.joined().toStdString();
            ASSERT_FALSE(run->model->phase().isFailed()) << log.joined().toStdString();
            EXPECT_TRUE(run->model->isPlaybackPaused());
            // libVLC tells no length of a TS (the session's own probe does, and
            // there is no session here): its end is where it stopped.
            if (entry.fileName.endsWith(QLatin1String(".mkv")))
                EXPECT_NEAR(run->model->playbackPosition(), entry.seconds, 1.0);
            if (round == 2)
                break;
            // Let libVLC settle in its end, as a user pressing play a moment later.
            spinEventLoop(1s);
            log.clear();
            run->model->togglePlayPause();
            EXPECT_FALSE(run->model->isPlaybackPaused());
            if (isShort) {
                // It leaves its end and comes back to it.
                ASSERT_TRUE(run->controller);
                EXPECT_FALSE(run->controller->didReachConfirmedEnd());
                continue;
            }
            ASSERT_TRUE(waitUntil(
                [&] {
                    return run->model->phase().isFailed()
                        || (log.contains(QStringLiteral("seek landing accepted"))
                            && run->model->playbackPosition() > 1.5 && run->model->playbackPosition() < 10);
                },
                60s))
                << "did not play again from the beginning: position " << run->model->playbackPosition() << " s\n"
                << log.joined().toStdString();
            EXPECT_FALSE(run->model->phase().isFailed()) << log.joined().toStdString();
            EXPECT_EQ(log.count(QStringLiteral("seek failed")), 0);
            // To the end again.
            run->model->seek(entry.seconds - 2.5);
        }
        EXPECT_EQ(run->failureCalls, 0);
        run->model->reset();
        EXPECT_TRUE(waitUntil([&] { return run->controller.isNull(); }, 30s));
    }
}

// Wholly verified files that libVLC cannot decode (among them a track of a
// codec it does not know), and valid files of one second, through the window model and the real libVLC from the swarm: the
// first fail at once with "Couldn't play this video." (nothing more will ever
// arrive to wait for), the second play to their end. Some are told complete
// only once libVLC stopped, as when the verified-range monitor answers late.
TEST_F(VLCControllerOnTheSwarm, CompleteFilesThatStopWithoutPlayingFailAndOneSecondFilesPlayToTheirEnd)
{
    using Phase = TorrentPlaybackWindowModel::Phase;
    QByteArray nullPackets;
    for (int packet = 0; packet < 1000; ++packet)
        nullPackets += QByteArray::fromHex("471FFF10") + QByteArray(184, char(0xFF));
    // A Segment with only its Info: a millisecond time scale.
    const QByteArray segmentInfo
        = ebmlElement("18538067", ebmlElement("1549A966", ebmlElement("2AD7B1", QByteArray::fromHex("0F4240"))));
    const QByteArray oneSecondPCM = madeByFFmpeg(
        { "-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", "pcm_s16le" }, QStringLiteral("mkv"));
    const QByteArray oneSecondMP2
        = madeByFFmpeg({ "-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", "mp2" }, QStringLiteral("ts"));
    ASSERT_FALSE(oneSecondPCM.isEmpty() || oneSecondMP2.isEmpty());
    // Its one track of a codec nobody knows: the CodecID renamed in place.
    QByteArray unknownCodec = madeByFFmpeg({ "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=3", "-c:v",
                                               "libx264", "-pix_fmt", "yuv420p" },
        QStringLiteral("mkv"));
    ASSERT_GE(unknownCodec.indexOf("V_MPEG4/ISO/AVC"), 0);
    unknownCodec.replace("V_MPEG4/ISO/AVC", "V_NOPE_NOPE_NOP");

    struct Case {
        std::string name;
        QByteArray bytes;
        QString fileName;
        bool plays;
        bool completeAtStart;
    };
    const QList<Case> cases {
        { "ebml-only", ebmlHeader(2), QStringLiteral("header.mkv"), false, true },
        { "ebml-only-late", ebmlHeader(2), QStringLiteral("header.mkv"), false, false },
        { "doctype-99", ebmlHeader(99) + segmentInfo, QStringLiteral("future.mkv"), false, true },
        { "null-packets", nullPackets, QStringLiteral("empty.ts"), false, true },
        { "unknown-codec", unknownCodec, QStringLiteral("nope.mkv"), false, true },
        { "pcm-1s", oneSecondPCM, QStringLiteral("tone.mkv"), true, true },
        { "pcm-1s-late", oneSecondPCM, QStringLiteral("tone.mkv"), true, false },
        { "mp2-1s", oneSecondMP2, QStringLiteral("tone.ts"), true, true },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        log.clear();
        ASSERT_NO_FATAL_FAILURE(serveFile(entry.name, entry.bytes, entry.fileName, 0));
        ASSERT_TRUE(waitUntil([&] { return havePieces(0, descriptor.size); }, 60s)) << "never downloaded";
        auto run = startThroughModel({}, entry.completeAtStart);
        ASSERT_TRUE(run->controller);
        const auto settled = [&] {
            return run->model->phase().isFailed() || (run->controller && run->controller->didReachConfirmedEnd());
        };
        if (!entry.completeAtStart) {
            // libVLC stops before the end it could not see as one, and the
            // loop starts; then the monitor tells that every byte is there.
            ASSERT_TRUE(waitUntil(
                [&] { return settled() || (run->controller && run->controller->isPlaybackRecoveryRunning()); }, 60s))
                << log.joined().toStdString();
            if (run->controller)
                run->controller->setSourceComplete(true);
        }
        ASSERT_TRUE(waitUntil(settled, 60s)) << "still waiting at " << run->model->playbackPosition() << " s\n"
                                             << log.joined().toStdString();
        if (entry.plays) {
            EXPECT_FALSE(run->model->phase().isFailed()) << log.joined().toStdString();
            EXPECT_TRUE(run->model->isPlaybackPaused());
            // libVLC tells no length of a TS (the session's own probe does,
            // and there is no session here): its end is where it stopped.
            if (entry.fileName.endsWith(QStringLiteral(".mkv"))) {
                EXPECT_NEAR(run->model->playbackDuration(), 1.0, 0.2);
            }
            EXPECT_DOUBLE_EQ(run->model->playbackPosition(), run->model->playbackDuration());
            EXPECT_EQ(run->model->phase(), Phase::ready());
        } else {
            EXPECT_EQ(run->model->phase(), Phase::failed(Reason::Unavailable)) << log.joined().toStdString();
            EXPECT_EQ(run->failureCalls, 1);
        }
        EXPECT_EQ(log.count(QStringLiteral("stall wait exhausted")), 0);
        run->model->reset();
        EXPECT_TRUE(waitUntil([&] { return run->controller.isNull(); }, 30s));
    }
}

} // namespace

// libVLC's Matroska demuxer parses chapters by recursion on its own thread's
// stack: a file nesting ChapterAtoms 3000 deep (a few lines of EBML) ends the
// process within a second of being played. It never reaches libVLC: the
// server refuses it as a file that cannot be played, the controller reports
// that once, and the duration probe (libVLC on the file) declines it too.
// An ffmpeg mkv with chapters, tags and an attachment still plays and probes.
TEST_F(VLCControllerOnTheSwarm, AFileNestingItsChaptersTooDeepIsRefusedAndRealFilesStillPlay)
{
    using namespace vx::test::ebml;
    const Bytes info = element(Id::info, unsignedElement(Id::timestampScale, 1000000));
    const Bytes hostile = cat({ ebmlHeader(), element(Id::segment, cat({ info, nestedChapters(3000) }), 8) });
    ASSERT_NO_FATAL_FAILURE(
        serveFile("nested", QByteArray(reinterpret_cast<const char*>(hostile.data()), qsizetype(hostile.size())),
            QStringLiteral("movie.mkv"), 0));
    ASSERT_NO_FATAL_FAILURE(play());
    ASSERT_TRUE(waitUntil([&] { return !failures.isEmpty(); }, 120s)) << log.joined().toStdString();
    spinEventLoop(1s);
    EXPECT_EQ(failures, QList<Reason> { Reason::UnsupportedFormat });
    EXPECT_EQ(server->failureReason(), Reason::UnsupportedFormat);
    EXPECT_EQ(output.count, 0);
    EXPECT_GE(log.count(QStringLiteral("[Playback] Refused a Matroska file")), 1);
    const auto probed
        = runTask(VLCPlaybackController::probeDuration(sharedVLCMediaPlayerLibrary(), url, 20));
    ASSERT_TRUE(probed.has_value());
    EXPECT_EQ(*probed, std::nullopt);
    controller->stop();
    ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("native teardown completed")); }, 60s));
    controller.reset();
    ReaderCall<void> stopping(stopServer());
    EXPECT_TRUE(stopping.await());
    server.reset();

    // The clip with two chapters, a title and an attachment: everything a
    // demuxer reads ahead of the media is there, nested as real files nest.
    const QString metadata = clipFolder->filePath(QStringLiteral("chapters.txt"));
    {
        QFile file(metadata);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(";FFMETADATA1\ntitle=Clip with chapters\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=20000\n"
                   "title=First\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=20000\nEND=40000\ntitle=Second\n");
    }
    const QString cover = clipFolder->filePath(QStringLiteral("cover.bin"));
    {
        QFile file(cover);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'c'));
    }
    const QString chaptered = clipFolder->filePath(QStringLiteral("chaptered.mkv"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
        QStringList { "-loglevel", "error", "-y", "-i", clipFolder->filePath(QStringLiteral("movie.mkv")), "-i",
            metadata, "-map", "0", "-map_metadata", "1", "-map_chapters", "1", "-attach", cover, "-metadata:s:t",
            "mimetype=application/octet-stream", "-c", "copy", chaptered });
    ASSERT_TRUE(ffmpeg.waitForFinished(120000));
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    const QByteArray real = readAll(chaptered);
    for (const char* id : { "1043A770", "1254C367", "1941A469" })
        ASSERT_GE(real.indexOf(QByteArray::fromHex(id)), 0) << "no element " << id;
    failures.clear();
    ASSERT_NO_FATAL_FAILURE(serveFile("chaptered", real, QStringLiteral("movie.mkv"), 0));
    ASSERT_NO_FATAL_FAILURE(play());
    EXPECT_TRUE(playsPast(1.0));
    EXPECT_EQ(server->failureReason(), std::nullopt);
    const auto realProbe
        = runTask(VLCPlaybackController::probeDuration(sharedVLCMediaPlayerLibrary(), url, 20));
    ASSERT_TRUE(realProbe.has_value());
    ASSERT_TRUE(realProbe->has_value());
    EXPECT_NEAR(**realProbe, kClipSeconds, 1.0);
}
