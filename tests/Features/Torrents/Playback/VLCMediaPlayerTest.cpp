// The libVLC player in its media worker behind its facade: an mkv made by
// ffmpeg (the test picture with its running counter) played from the loopback
// range server fed by a loopback swarm, and from files served on loopback:
// state and time events on the main thread, frames rendered into shared
// memory at the source size or fitted into the output's largest size, a seek,
// events gone after detachEvents(), and the native stop on another thread
// after which no frame arrives. A file of random bytes never plays, a file URL
// is refused, and the duration probe answers only for real media.

#include "Features/Torrents/Playback/Player/VLCMediaPlayer.h"
#include "Features/Torrents/Playback/TorrentPlaybackHTTPServer.h"

#include "support/LoopbackHttpServer.h"
#include "support/ReaderSwarmFixture.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <random>
#include <set>
#include <thread>

using namespace vx;
using namespace vx::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace vx {
[[maybe_unused]] static void PrintTo(VLCPlayerState state, std::ostream* out)
{
    *out << toString(state).toStdString();
}
} // namespace vx

namespace {

constexpr int kClipSeconds = 10;
const QSize kClipSize(320, 240);

// Makes the clip at `path`: ffmpeg's test picture, whose counter changes every
// frame, in H.264, a keyframe every second, no audio.
::testing::AssertionResult makeClip(const QString& path)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
        QStringList { "-loglevel", "error", "-y", "-f", "lavfi", "-i",
            QStringLiteral("testsrc=size=%1x%2:rate=25:duration=%3")
                .arg(kClipSize.width())
                .arg(kClipSize.height())
                .arg(kClipSeconds),
            "-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "25", path });
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        return ::testing::AssertionFailure() << "ffmpeg failed: " << ffmpeg.readAllStandardError().toStdString();
    return ::testing::AssertionSuccess();
}

// An output that keeps what it was shown: how many frames, their sizes, a
// digest of each (the counter changes them) and the thread they came on. It
// keeps no frame itself, so the player's buffers are free at once.
class RecordingOutput final : public PlaybackVideoOutput {
public:
    explicit RecordingOutput(QSize maximum)
        : maximum_(maximum)
    {
    }
    QSize maximumFrameSize() const override { return maximum_; }
    void presentFrame(const QImage& frame) override
    {
        ++count;
        sizes.insert({ frame.width(), frame.height() });
        digests.insert(qHashBits(frame.constBits(), std::size_t(frame.sizeInBytes())));
        // RGB32 wants its unused byte at 0xff: painted onto a surface with
        // alpha, a 0 there would show as transparent.
        const auto* middle = reinterpret_cast<const quint32*>(frame.constScanLine(frame.height() / 2));
        if ((middle[frame.width() / 2] >> 24) != 0xff)
            ++translucent;
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            offMainThread = true;
    }

    int count = 0;
    int translucent = 0;
    std::set<std::pair<int, int>> sizes;
    std::set<size_t> digests;
    bool offMainThread = false;

private:
    QSize maximum_;
};

// The facade's events as they came: the states, how many time reports, and
// whether any came off the main thread.
struct RecordedEvents {
    explicit RecordedEvents(VLCMediaPlayer& player)
    {
        QObject::connect(&player, &VLCMediaPlayer::stateChanged, &player, [this, &player] {
            states.push_back(player.state());
            noteThread();
        });
        QObject::connect(&player, &VLCMediaPlayer::timeChanged, &player, [this] {
            ++timeReports;
            noteThread();
        });
    }
    void noteThread()
    {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            offMainThread = true;
    }
    bool saw(VLCPlayerState state) const { return std::find(states.begin(), states.end(), state) != states.end(); }
    std::string text() const
    {
        std::string result;
        for (VLCPlayerState state : states)
            result += toString(state).toStdString() + ", ";
        return result;
    }

    std::vector<VLCPlayerState> states;
    int timeReports = 0;
    bool offMainThread = false;
};

// Runs the native stop on a thread of its own while the main loop spins (the
// range server answers there), then releases the player: afterwards no frame
// reaches the output. Gives the frames delivered up to the release.
void stopOffTheMainThreadAndRelease(VLCMediaPlayer& player, RecordingOutput& output)
{
    std::atomic<bool> stopped = false;
    std::thread stopper([stop = player.nativeStop(), &stopped] {
        stop();
        stopped = true;
    });
    EXPECT_TRUE(waitUntil([&] { return stopped.load(); }, 60s)) << "the native stop never returned";
    stopper.join();
    player.releaseAfterStop();
    EXPECT_EQ(player.drawable(), nullptr);
    const int delivered = output.count;
    // Long enough for frames posted before the stop to arrive.
    spinEventLoop(1s);
    EXPECT_EQ(output.count, delivered) << "a frame arrived after the player was released";
}

std::unique_ptr<VLCMediaPlayer> makePlayer(const QUrl& url)
{
    auto player = sharedVLCMediaPlayerLibrary()->makePlayer(url);
    EXPECT_TRUE(player) << "libVLC made no player for " << url.toString().toStdString();
    return player;
}

// ---------------------------------------------------------------------------
// From the range server.

class VLCMediaPlayerFromServer : public ReaderSwarmFixture {
protected:
    void TearDown() override
    {
        player.reset();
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

    // The clip alone in a v1 torrent, seeded on loopback, added here with
    // nothing of it yet, and served.
    void serveClip()
    {
        const std::string name = "clip";
        const fs::path folder = work / ("given-" + name) / name;
        fs::create_directories(folder);
        ASSERT_TRUE(makeClip(QString::fromStdString((folder / "movie.mkv").string())));
        const MadeTorrent torrent
            = makeTorrentOverFiles(work, folder, { .name = name, .layout = TorrentLayout::v1, .pieceSize = kPiece });
        seeder.seed(torrent);
        savePath = work / ("save-" + name);
        addStarted(torrent, { 4 }, QStringLiteral("movie.mkv"));
        if (HasFatalFailure())
            return;
        connectTo(seeder);
        sharedReader = std::make_shared<TorrentPlaybackByteRangeReader>(descriptor, engine, task);
        server = std::make_shared<TorrentPlaybackHTTPServer>(sharedReader, descriptor);
        const auto started = runTask(server->start());
        ASSERT_TRUE(started);
        url = *started;
    }

    std::shared_ptr<TorrentPlaybackByteRangeReader> sharedReader;
    std::shared_ptr<TorrentPlaybackHTTPServer> server;
    QUrl url;
    std::unique_ptr<VLCMediaPlayer> player;
};

TEST_F(VLCMediaPlayerFromServer, PlaysRendersSeeksAndStopsWithoutLaterEventsOrFrames)
{
    ASSERT_NO_FATAL_FAILURE(serveClip());
    player = makePlayer(url);
    ASSERT_TRUE(player);
    RecordedEvents events(*player);
    RecordingOutput output(QSize(1920, 1080));
    player->setDrawable(&output);
    EXPECT_EQ(player->drawable(), &output);
    player->setAudioVolume(40);
    player->play();

    ASSERT_TRUE(
        waitUntil([&] { return events.saw(VLCPlayerState::Playing) || events.saw(VLCPlayerState::Error); }, 60s))
        << "states: " << events.text();
    ASSERT_FALSE(events.saw(VLCPlayerState::Error)) << "states: " << events.text();
    EXPECT_TRUE(events.saw(VLCPlayerState::Opening)) << "states: " << events.text();
    ASSERT_TRUE(waitUntil([&] { return player->time() > 2500; }, 60s)) << "time stayed at " << player->time();
    // libVLC reports the fill of its cache while it plays; full, it plays.
    EXPECT_TRUE(waitUntil([&] { return player->state() == VLCPlayerState::Playing; }, 10s))
        << "states: " << events.text();
    EXPECT_GT(events.timeReports, 3);
    EXPECT_NEAR(double(player->mediaLength()), kClipSeconds * 1000.0, 500.0);
    EXPECT_TRUE(player->isSeekable());
    EXPECT_TRUE(player->hasAudioOutput()) << "libVLC's silent output was asked for";
    // The counter changes the picture every frame.
    ASSERT_TRUE(waitUntil([&] { return output.digests.size() >= 10; }, 30s)) << output.count << " frames";
    EXPECT_EQ(output.sizes, (std::set<std::pair<int, int>> { { kClipSize.width(), kClipSize.height() } }));
    EXPECT_EQ(output.translucent, 0);
    EXPECT_FALSE(output.offMainThread);
    EXPECT_FALSE(events.offMainThread);

    // Back to 1 s: the next reports are near it, then it plays on.
    const qint64 before = player->time();
    player->setTime(1000);
    // libVLC's own getter gives the asked time at once; the facade's stays
    // where the player is until libVLC's input reports from the new place.
    EXPECT_GE(player->time(), before) << "the asked time was reported before the player got there";
    qint64 landed = -1;
    ASSERT_TRUE(waitUntil(
        [&] {
            const qint64 now = player->time();
            if (now >= 0 && now < before - 500)
                landed = now;
            return landed >= 0;
        },
        30s))
        << "the seek did not land: time " << player->time() << " ms";
    EXPECT_GE(landed, 500);
    EXPECT_LE(landed, 2000);
    ASSERT_TRUE(waitUntil([&] { return player->time() > landed + 500; }, 30s)) << "did not play on after the seek";
    EXPECT_TRUE(waitUntil([&] { return player->state() == VLCPlayerState::Playing; }, 10s))
        << "states: " << events.text();

    // No more events once detached, while it plays on.
    player->detachEvents();
    const auto statesSeen = events.states.size();
    const int timesSeen = events.timeReports;
    const qint64 detachedAt = player->time();
    spinEventLoop(1500ms);
    EXPECT_GT(player->time(), detachedAt) << "it stopped playing";
    EXPECT_EQ(events.states.size(), statesSeen) << "states: " << events.text();
    EXPECT_EQ(events.timeReports, timesSeen);

    stopOffTheMainThreadAndRelease(*player, output);
    EXPECT_EQ(events.states.size(), statesSeen) << "the stop was reported: " << events.text();
    EXPECT_EQ(server->failureReason(), std::nullopt) << "a player that left is no failure";
    std::printf("[ server ] %d frames of %dx%d, %zu distinct; states: %s; seek from %lld ms landed at %lld ms\n",
        output.count, kClipSize.width(), kClipSize.height(), output.digests.size(), events.text().c_str(),
        static_cast<long long>(before), static_cast<long long>(landed));
}

// ---------------------------------------------------------------------------
// From files.

class VLCMediaPlayerFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        ASSERT_TRUE(folder->isValid());
        clipPath = folder->filePath(QStringLiteral("clip.mkv"));
        ASSERT_TRUE(makeClip(clipPath));
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    void SetUp() override
    {
        if (!QFile::exists(clipPath))
            GTEST_SKIP() << "no clip";
        // The worker reads media only from loopback URLs: the folder's files
        // are served, with ranges, as the range server serves a task's.
        files = std::make_unique<LoopbackHttpServer>([](const LoopbackHttpServer::Request& request) {
            QFile file(folder->filePath(QString::fromUtf8(request.path.mid(1))));
            if (!file.open(QIODevice::ReadOnly))
                return LoopbackHttpServer::reply(404);
            return LoopbackHttpServer::fileRange(file.readAll(), request);
        });
    }

    // Where the file at `path` (in the folder) is served.
    QUrl served(const QString& path) const { return files->url(QFileInfo(path).fileName()); }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder->filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return path;
    }

    static inline QTemporaryDir* folder = nullptr;
    static inline QString clipPath;
    std::unique_ptr<LoopbackHttpServer> files;
};

// Frames are made at the source size, scaled down to fit the output's
// largest size when the source does not fit it.
TEST_F(VLCMediaPlayerFiles, FramesComeAtTheSourceSizeFittedIntoTheOutputsLargest)
{
    struct Case {
        QSize maximum;
        QSize expected;
    };
    const Case cases[] = {
        { QSize(2560, 1440), kClipSize },
        { QSize(320, 240), kClipSize },
        { QSize(), kClipSize },
        { QSize(160, 100), QSize(133, 100) },
        { QSize(200, 240), QSize(200, 150) },
        { QSize(64, 64), QSize(64, 48) },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testing::Message() << "largest " << testCase.maximum.width() << "x" << testCase.maximum.height());
        auto player = makePlayer(served(clipPath));
        ASSERT_TRUE(player);
        RecordingOutput output(testCase.maximum);
        player->setDrawable(&output);
        player->play();
        ASSERT_TRUE(waitUntil([&] { return output.count >= 3; }, 30s)) << "no frames";
        EXPECT_EQ(output.sizes,
            (std::set<std::pair<int, int>> { { testCase.expected.width(), testCase.expected.height() } }));
        EXPECT_EQ(output.translucent, 0);
        stopOffTheMainThreadAndRelease(*player, output);
    }
}

// A player stopped at once, before it opened anything, or given another
// output while it plays: nothing reaches an output it no longer draws into.
TEST_F(VLCMediaPlayerFiles, FramesGoOnlyToTheCurrentOutputAndNoneAfterAnEarlyStop)
{
    {
        auto player = makePlayer(served(clipPath));
        ASSERT_TRUE(player);
        RecordingOutput output(QSize(1920, 1080));
        player->setDrawable(&output);
        player->play();
        stopOffTheMainThreadAndRelease(*player, output);
    }
    auto player = makePlayer(served(clipPath));
    ASSERT_TRUE(player);
    RecordingOutput first(QSize(1920, 1080));
    RecordingOutput second(QSize(1920, 1080));
    player->setDrawable(&first);
    player->play();
    ASSERT_TRUE(waitUntil([&] { return first.count >= 3; }, 30s));
    player->setDrawable(&second);
    const int toFirst = first.count;
    ASSERT_TRUE(waitUntil([&] { return second.count >= 3; }, 30s));
    EXPECT_EQ(first.count, toFirst) << "frames still went to the earlier output";
    player->setDrawable(nullptr);
    const int toSecond = second.count;
    spinEventLoop(1s);
    EXPECT_EQ(second.count, toSecond) << "frames went on without an output";
    player->setDrawable(&second);
    ASSERT_TRUE(waitUntil([&] { return second.count > toSecond; }, 30s)) << "no frames once given an output again";
    stopOffTheMainThreadAndRelease(*player, second);
}

// Random bytes named .mkv: libVLC gives up (error, or it ends or stops
// without a picture) and nothing crashes.
TEST_F(VLCMediaPlayerFiles, RandomBytesNeverPlay)
{
    std::mt19937 generator(39);
    QByteArray noise(512 * 1024, Qt::Uninitialized);
    for (char& byte : noise)
        byte = char(generator() & 0xff);
    const QString path = writeFile(QStringLiteral("noise.mkv"), noise);

    auto player = makePlayer(served(path));
    ASSERT_TRUE(player);
    RecordedEvents events(*player);
    RecordingOutput output(QSize(1920, 1080));
    player->setDrawable(&output);
    player->play();
    const auto gaveUp = [&] {
        return events.saw(VLCPlayerState::Error) || events.saw(VLCPlayerState::Ended)
            || events.saw(VLCPlayerState::Stopped);
    };
    EXPECT_TRUE(waitUntil(gaveUp, 60s)) << "states: " << events.text();
    EXPECT_EQ(output.count, 0);
    EXPECT_LE(player->mediaLength(), 0);
    stopOffTheMainThreadAndRelease(*player, output);
    std::printf("[ noise ] states: %s\n", events.text().c_str());
}

TEST_F(VLCMediaPlayerFiles, ProbesTheLengthOfRealMediaOnly)
{
    const QString text = writeFile(QStringLiteral("notes.mkv"), QByteArray("not a movie at all\n").repeated(200));
    struct Case {
        const char* name;
        QString path;
        std::chrono::milliseconds timeout;
        std::optional<double> expected;
    };
    const Case cases[] = {
        { "the clip", clipPath, 5s, double(kClipSeconds) },
        { "the clip, a generous time-out", clipPath, std::chrono::milliseconds::max(), double(kClipSeconds) },
        { "a text file", text, 5s, std::nullopt },
        { "a missing file", folder->filePath(QStringLiteral("missing.mkv")), 5s, std::nullopt },
        { "no time", clipPath, 0ms, std::nullopt },
        { "a negative time-out", clipPath, -1ms, std::nullopt },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto started = std::chrono::steady_clock::now();
        const std::optional<double> probed
            = QCoro::waitFor(sharedVLCMediaPlayerLibrary()->probeDuration(served(testCase.path), testCase.timeout));
        const auto took
            = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        if (testCase.expected) {
            ASSERT_TRUE(probed.has_value());
            EXPECT_NEAR(*probed, *testCase.expected, 0.5);
        } else {
            EXPECT_EQ(probed, std::nullopt);
        }
        std::printf("[ probe ] %s: %s in %lld ms\n", testCase.name,
            probed ? QByteArray::number(*probed).constData() : "none", static_cast<long long>(took.count()));
    }
}

// Several probes at once, each answered.
TEST_F(VLCMediaPlayerFiles, ProbesRunTogether)
{
    std::vector<std::optional<double>> results(4);
    int answered = 0;
    const auto probe = [&](std::optional<double>& result) -> QCoro::Task<> {
        result = co_await sharedVLCMediaPlayerLibrary()->probeDuration(served(clipPath), 10s);
        ++answered;
    };
    for (auto& result : results)
        probe(result);
    ASSERT_TRUE(waitUntil([&] { return answered == int(results.size()); }, 60s));
    for (const auto& result : results) {
        ASSERT_TRUE(result.has_value());
        EXPECT_NEAR(*result, double(kClipSeconds), 0.5);
    }
}

// The worker reads what the client serves on loopback, never a path: a file
// URL makes no player that plays, it is lost at once.
TEST_F(VLCMediaPlayerFiles, AFileURLIsRefused)
{
    auto player = makePlayer(QUrl::fromLocalFile(clipPath));
    ASSERT_TRUE(player);
    bool lost = false;
    QObject::connect(player.get(), &VLCMediaPlayer::lost, player.get(), [&] { lost = true; });
    RecordingOutput output(QSize(1920, 1080));
    player->setDrawable(&output);
    player->play();
    ASSERT_TRUE(waitUntil([&] { return lost; }, 60s));
    EXPECT_EQ(output.count, 0);
    const auto probed
        = QCoro::waitFor(sharedVLCMediaPlayerLibrary()->probeDuration(QUrl::fromLocalFile(clipPath), 10s));
    EXPECT_EQ(probed, std::nullopt);
}

} // namespace
