// The system player's path end to end: QMediaPlayer on GStreamer (under Xvfb)
// plays ffmpeg mp4s from a loopback swarm through the resource loader, which
// hands it only verified bytes; and what the loader records and stops.

#include "Features/Torrents/Playback/Player/TorrentPlaybackWindowModel.h"
#include "Features/Torrents/Playback/TorrentPlaybackHTTPResourceLoader.h"

#include "support/LogCapture.h"
#include "support/ReaderSwarmFixture.h"

#include <QMediaPlayer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QVideoFrame>
#include <QVideoSink>

#include <gtest/gtest.h>

using namespace vx;
using namespace vx::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

const QString kFailedLine = QStringLiteral("[Playback] Playback resource request failed");

// What the player did, as its signals told it.
struct PlayerLog {
    explicit PlayerLog(QMediaPlayer& player, QVideoSink& sink)
    {
        QObject::connect(&player, &QMediaPlayer::errorOccurred, &player,
            [this](QMediaPlayer::Error, const QString& text) { errors << text; });
        QObject::connect(&player, &QMediaPlayer::mediaStatusChanged, &player,
            [this](QMediaPlayer::MediaStatus status) { statuses << status; });
        QObject::connect(&sink, &QVideoSink::videoFrameChanged, &sink, [this](const QVideoFrame& frame) {
            if (!frame.isValid())
                return;
            ++frames;
            lastFrame = frame;
        });
    }
    bool ended() const
    {
        return statuses.contains(QMediaPlayer::EndOfMedia) || statuses.contains(QMediaPlayer::InvalidMedia);
    }

    QStringList errors;
    QList<QMediaPlayer::MediaStatus> statuses;
    int frames = 0;
    QVideoFrame lastFrame;
};

class SystemPlayer : public ReaderSwarmFixture {
protected:
    void SetUp() override
    {
        ReaderSwarmFixture::SetUp();
        ASSERT_EQ(qEnvironmentVariable("QT_MEDIA_BACKEND"), QStringLiteral("gstreamer"));
    }

    enum class ClipLayout { IndexAtTheEnd, IndexInFront };

    // An mp4 of `seconds` of ffmpeg's test picture, alone in a v1 torrent of
    // 64 KiB pieces. Without faststart ffmpeg writes the index after the
    // media data.
    MadeTorrent makeClip(const std::string& name, int seconds, ClipLayout layout = ClipLayout::IndexAtTheEnd)
    {
        const fs::path folder = work / ("given-" + name) / name;
        fs::create_directories(folder);
        const QString path = QString::fromStdString((folder / "movie.mp4").string());
        QStringList arguments { "-loglevel", "error", "-y", "-f", "lavfi", "-i",
            QStringLiteral("testsrc=size=640x360:rate=25:duration=%1").arg(seconds), "-c:v", "libx264", "-g", "25",
            "-b:v", "1500k", "-pix_fmt", "yuv420p" };
        if (layout == ClipLayout::IndexInFront)
            arguments << "-movflags"
                      << "+faststart";
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), arguments << path);
        EXPECT_TRUE(ffmpeg.waitForFinished(120000));
        EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
        const QByteArray bytes = readAll(path);
        EXPECT_EQ(bytes.indexOf("moov") > bytes.indexOf("mdat"), layout == ClipLayout::IndexAtTheEnd);
        return makeTorrentOverFiles(work, folder, { .name = name, .layout = TorrentLayout::v1, .pieceSize = kPiece });
    }

    // Adds the torrent over a copy that holds only the first piece, which the
    // engine's check finds verified, and makes the session's reader.
    void addWithFirstPieceOnly(const MadeTorrent& torrent, TorrentPlaybackReadConfiguration configuration = {})
    {
        savePath = work / ("save-" + torrent.name);
        original = readAll(QString::fromStdString((torrent.payloadRoot / torrent.name / "movie.mp4").string()));
        ASSERT_NO_FATAL_FAILURE(placeFirstPieceOnly(torrent, "movie.mp4"));

        addStarted(torrent, { 4 }, QStringLiteral("movie.mp4"));
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(waitUntil([&] { return havePieces(0, kPiece); }, 30s)) << "the first piece was not found";
        ASSERT_FALSE(havePieces(kPiece, 1));
        sharedReader = std::make_shared<TorrentPlaybackByteRangeReader>(descriptor, engine, task, configuration);
        loader = std::make_shared<TorrentPlaybackHTTPResourceLoader>(sharedReader, descriptor);
    }

    // Only bytes the engine verified reach the player: with no peer it must
    // wait, neither ending nor failing.
    void expectWaiting(const PlayerLog& log, std::chrono::milliseconds during)
    {
        waitUntil([&] { return log.ended() || !log.errors.isEmpty(); }, during);
        EXPECT_TRUE(log.errors.isEmpty()) << log.errors.join(u'\n').toStdString();
        EXPECT_FALSE(log.ended());
    }

    bool playThenSeek(const MadeTorrent& torrent, int rate, const QString& frameName);

    // The clips run at about 190 KB/s; a seeder capped below that cannot keep
    // the player fed in real time, and GStreamer then drops each late frame
    // up to the end of the stream. After the seek the seeder runs uncapped.
    static constexpr int kRealTimeRate = 400 * 1024;

    QCoro::Task<> stopLoader()
    {
        const auto held = loader;
        co_await held->stop();
    }

    std::shared_ptr<TorrentPlaybackByteRangeReader> sharedReader;
    std::shared_ptr<TorrentPlaybackHTTPResourceLoader> loader;
};

qint64 startMilliseconds(const QVideoFrame& frame)
{
    return frame.startTime() / 1000;
}

// Plays the clip from the swarm through the loader: with only the first
// piece verified the player waits; once the seeder (capped at `rate` bytes a
// second) is connected it plays, and a seek to 80 % lands within a second of
// its target and, with the seeder fast enough for real time, plays on. The
// frame after the seek is saved as `frameName`.
// True when the bytes under the seek target were verified when it was asked.
bool SystemPlayer::playThenSeek(const MadeTorrent& torrent, int rate, const QString& frameName)
{
    seeder.seed(torrent);
    seeder.setUploadRateLimit(rate);
    addWithFirstPieceOnly(torrent);
    const auto url = runTask(loader->makeSource());
    EXPECT_TRUE(url);
    if (!url)
        return false;
    EXPECT_EQ(url->host(), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(url->path().endsWith(QStringLiteral(".mp4")));

    QMediaPlayer player;
    QVideoSink sink;
    player.setVideoSink(&sink);
    PlayerLog log(player, sink);
    player.setSource(*url);
    player.play();

    expectWaiting(log, 3s);
    EXPECT_FALSE(havePieces(kPiece, 1));
    // Behind an index at the end nothing can be shown yet; with the index in
    // front the first piece already holds a few frames.
    if (original.indexOf("moov") > original.indexOf("mdat")) {
        EXPECT_EQ(log.frames, 0);
    }

    connectTo(seeder);
    EXPECT_TRUE(waitUntil([&] { return log.frames > 0 && player.position() >= 1000; }, 90s))
        << "not playing: " << log.errors.join(u'\n').toStdString() << " (peers " << Access::peers(wrapper, id).size()
        << ", whole file verified " << havePieces(0, descriptor.size) << ")";
    EXPECT_GT(player.duration(), 19000);
    EXPECT_TRUE(player.isSeekable());

    const qint64 target = player.duration() * 8 / 10;
    const bool targetVerified = havePieces(descriptor.size * 8 / 10, kPiece);
    player.setPosition(target);
    // What follows the seek is about playing on, not about the swarm's pace:
    // a slow machine (sanitizers, load) decodes late enough already.
    seeder.setUploadRateLimit(0);
    const int framesAtSeek = log.frames;
    EXPECT_TRUE(
        waitUntil([&] { return log.frames > framesAtSeek && startMilliseconds(log.lastFrame) >= target - 1000; }, 90s))
        << "no frame after the seek";
    const qint64 landed = startMilliseconds(log.lastFrame);
    EXPECT_LE(std::abs(landed - target), 1000) << "landed at " << landed << " ms for " << target << " ms";
    const QImage image = log.lastFrame.toImage();
    EXPECT_EQ(image.size(), QSize(640, 360));
    const QString frameFolder = qEnvironmentVariable("VX_PLAYBACK_FRAME_DIR", sandbox.root());
    EXPECT_TRUE(image.save(frameFolder + u'/' + frameName));

    EXPECT_TRUE(waitUntil([&] { return startMilliseconds(log.lastFrame) >= landed + 1000; }, 30s))
        << "did not play on after the seek: at " << startMilliseconds(log.lastFrame) << " ms, status "
        << log.statuses.last() << ", " << sharedReader->activeRequestCount() << " reads open, the rest of the file "
        << (havePieces(descriptor.size * 8 / 10, descriptor.size - descriptor.size * 8 / 10) ? "" : "not ")
        << "verified, whole file " << (havePieces(0, descriptor.size) ? "" : "not ") << "verified";
    EXPECT_TRUE(log.errors.isEmpty()) << log.errors.join(u'\n').toStdString();

    player.stop();
    runTask(stopLoader());
    EXPECT_EQ(sharedReader->activeRequestCount(), 0);
    return targetVerified;
}

// GStreamer reads such a file from the front to its index without seeking
// ahead, so it starts only once every byte is verified; it waits till then.
TEST_F(SystemPlayer, PlaysAnIndexAtTheEndOnceTheSwarmDeliveredItAndSeeksOn)
{
    EXPECT_TRUE(playThenSeek(makeClip("clip", 20, ClipLayout::IndexAtTheEnd), kRealTimeRate,
        QStringLiteral("system-player-index-at-the-end.png")));
}

// With the index in front it starts early, and the seek lands in bytes not
// verified yet: the player waits for them and plays on.
TEST_F(SystemPlayer, SeeksIntoBytesNotVerifiedYetAndPlaysOn)
{
    EXPECT_FALSE(playThenSeek(makeClip("front", 20, ClipLayout::IndexInFront), 100 * 1024,
        QStringLiteral("system-player-seek-into-unverified.png")));
}

TEST_F(SystemPlayer, StoppingWhileThePlayerWaitsReturnsWithinASecondAndClearsThePriorities)
{
    const MadeTorrent torrent = makeClip("waiting", 4);
    addWithFirstPieceOnly(torrent);
    const auto url = runTask(loader->makeSource());
    ASSERT_TRUE(url);

    auto player = std::make_unique<QMediaPlayer>();
    QVideoSink sink;
    player->setVideoSink(&sink);
    PlayerLog log(*player, sink);
    player->setSource(*url);
    player->play();
    expectWaiting(log, 2s);
    EXPECT_EQ(log.frames, 0);
    ASSERT_GT(sharedReader->activeRequestCount(), 0) << "the player is not waiting on the reader";
    engine.calls.clear();

    // The loader first: closing the player's connection ends GStreamer's
    // blocked read. Then the player goes: QMediaPlayer::stop() on Qt 6.4 waits
    // a full second for a pipeline that never filled, destroying it does not.
    // What the player reports once its source is gone is teardown noise.
    const auto started = std::chrono::steady_clock::now();
    const auto stopped = finish(stopLoader(), 5s);
    EXPECT_TRUE(stopped.finished);
    player.reset();
    const auto playerStopped = std::chrono::steady_clock::now();
    EXPECT_LT(stopped.at - started, 1s);
    EXPECT_LT(playerStopped - started, 1s);
    EXPECT_EQ(sharedReader->activeRequestCount(), 0);
    EXPECT_GE(engine.count(QStringLiteral("clear")), 1);
    EXPECT_FALSE(sharedReader->hasPendingCleanup());

    // A stopped loader serves no more.
    EXPECT_EQ(finish(loader->makeSource()).failure, QStringLiteral("cancelled"));
}

TEST_F(SystemPlayer, RecordsWhyServingFailed)
{
    const MadeTorrent torrent = makeClip("stalled", 4);
    TorrentPlaybackReadConfiguration quick;
    quick.stallTimeout = 1s;
    addWithFirstPieceOnly(torrent, quick);
    const auto url = runTask(loader->makeSource());
    ASSERT_TRUE(url);
    EXPECT_EQ(loader->recordedFailureReason(), std::nullopt);

    LogCapture logs;
    // Bytes past the first piece never verify: the read times out.
    QNetworkAccessManager network;
    QNetworkRequest request(*url);
    request.setRawHeader("Range", QByteArrayLiteral("bytes=%1-").replace("%1", QByteArray::number(kPiece)));
    QNetworkReply* reply = network.get(request);
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }, 30s));
    EXPECT_EQ(loader->recordedFailureReason(), TorrentPlaybackFailureReason::Unavailable);
    EXPECT_EQ(logs.count(kFailedLine), 1);
    reply->deleteLater();
    runTask(stopLoader());
    EXPECT_EQ(loader->recordedFailureReason(), TorrentPlaybackFailureReason::Unavailable);

    // An empty file cannot be served: the start fails and says why.
    TorrentStreamFileDescriptor empty = descriptor;
    empty.size = 0;
    auto emptyReader = std::make_shared<TorrentPlaybackByteRangeReader>(empty, engine, task);
    loader = std::make_shared<TorrentPlaybackHTTPResourceLoader>(emptyReader, empty);
    EXPECT_EQ(finish(loader->makeSource()).failure, QStringLiteral("unknown"));
    EXPECT_EQ(loader->recordedFailureReason(), TorrentPlaybackFailureReason::Unavailable);
    EXPECT_EQ(logs.count(kFailedLine), 2);
    runTask(stopLoader());
}

// What is at the file's place once the player asks for it decides what the
// window says: nothing there is a missing file, anything else that cannot be
// read leaves the video unavailable. Both reach the loader through the
// player's own request.
TEST_F(SystemPlayer, RecordsAFileGoneFromDiskAsMissing)
{
    struct Case {
        const char* name;
        void (*replace)(const fs::path& movie);
        TorrentPlaybackFailureReason expected;
    };
    const Case cases[] = {
        { "deleted", [](const fs::path& movie) { fs::remove(movie); }, TorrentPlaybackFailureReason::FileMissing },
        { "folder",
            [](const fs::path& movie) {
                fs::remove(movie);
                fs::create_directory(movie);
            },
            TorrentPlaybackFailureReason::Unavailable },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MadeTorrent torrent = makeClip(std::string("gone-") + c.name, 4, ClipLayout::IndexInFront);
        ASSERT_NO_FATAL_FAILURE(addWithFirstPieceOnly(torrent));
        const auto url = runTask(loader->makeSource());
        ASSERT_TRUE(url);
        // The bytes are verified, so the reader goes to the disk for them.
        c.replace(moviePath());

        QMediaPlayer player;
        QVideoSink sink;
        player.setVideoSink(&sink);
        PlayerLog log(player, sink);
        player.setSource(*url);
        player.play();
        EXPECT_TRUE(waitUntil([&] { return loader->recordedFailureReason().has_value(); }, 60s))
            << "the player's request did not fail";
        EXPECT_EQ(loader->recordedFailureReason(), c.expected);
        EXPECT_TRUE(waitUntil([&] { return log.ended() || !log.errors.isEmpty(); }, 60s))
            << "the player did not give up";
        EXPECT_EQ(log.frames, 0);
        player.stop();
        runTask(stopLoader());
        EXPECT_EQ(loader->recordedFailureReason(), c.expected);
    }
}

// The window model on the real system player, whose item fails on a file
// GStreamer cannot read (whole, from the swarm): the model pauses the player
// as it fails, QMediaPlayer reports that pause before the call returns, and
// the report must find the model failed already. The failure is handled once.
TEST_F(SystemPlayer, AnItemThatFailsFailsTheWindowModelOnce)
{
    const fs::path folder = work / "given-noise" / "noise";
    writePayloadFile(folder / "movie.mp4", 256 * 1024, "noise/movie");
    const MadeTorrent torrent
        = makeTorrentOverFiles(work, folder, { .name = "noise", .layout = TorrentLayout::v1, .pieceSize = kPiece });
    seeder.seed(torrent);
    savePath = work / "save-noise";
    addStarted(torrent, { 4 }, QStringLiteral("movie.mp4"));
    ASSERT_FALSE(HasFatalFailure());
    connectTo(seeder);
    ASSERT_TRUE(waitUntil([&] { return havePieces(0, descriptor.size); }, 60s)) << "never downloaded";
    sharedReader = std::make_shared<TorrentPlaybackByteRangeReader>(descriptor, engine, task);
    loader = std::make_shared<TorrentPlaybackHTTPResourceLoader>(sharedReader, descriptor);
    const auto url = runTask(loader->makeSource());
    ASSERT_TRUE(url);

    LogCapture logs;
    TorrentPlaybackWindowModel model;
    int failures = 0;
    model.setFailureHandler([&] { ++failures; });
    int failedPhases = 0;
    QObject::connect(&model, &TorrentPlaybackWindowModel::phaseChanged, &model, [&] {
        if (model.phase().isFailed())
            ++failedPhases;
    });
    model.startSystemPlayback(*url, loader);
    ASSERT_NE(model.player(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return model.phase().isFailed(); }, 60s)) << logs.joined().toStdString();
    EXPECT_EQ(model.phase(), TorrentPlaybackWindowModel::Phase::failed(TorrentPlaybackFailureReason::UnsupportedFormat));
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(failedPhases, 1);
    EXPECT_EQ(logs.count(QStringLiteral("[Playback] Player entered failure state")), 1) << logs.joined().toStdString();
    // The paused player stays, and what it reports later changes nothing.
    ASSERT_NE(model.player(), nullptr);
    EXPECT_EQ(model.player()->timeControlStatus(), TorrentPlaybackSystemPlayer::TimeControlStatus::Paused);
    model.reset();
    runTask(stopLoader());
    EXPECT_EQ(failures, 1);
}

} // namespace
