// libVLC as a client of the loopback range server: through its C API (no
// window: the vdummy video output, no audio) it plays an mkv with Cues, an
// MPEG transport stream and an avi, made by ffmpeg, from a loopback swarm
// while the client downloads them, reaches Playing and 2 s of play, and a
// seek to the middle lands there and plays on. Stopping libVLC while it waits
// for bytes not verified yet (the seeder gone) returns within a second, and
// the server lets go of the body it was streaming.

#include "Features/Torrents/Playback/TorrentPlaybackHTTPServer.h"

#include "support/ReaderSwarmFixture.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <vlc/vlc.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

using namespace vx;
using namespace vx::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr int kClipSeconds = 20;

// One container and how ffmpeg fills it: ffmpeg's test picture, small, with
// noise so that the encoders reach about 1 Mbit/s (some 40 pieces), a
// keyframe every second, no audio.
struct Container {
    const char* extension;
    QStringList encoding;
    // The length is in the headers; a transport stream's comes only from its
    // last clock, once libVLC read the end.
    bool headersGiveLength = true;
};

const Container kContainers[] = {
    // ffmpeg writes the Cues at the end of a seekable file, with a SeekHead
    // entry for them in front.
    { "mkv", { "-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "25", "-b:v", "1M" } },
    { "ts", { "-c:v", "mpeg2video", "-g", "25", "-b:v", "1M", "-f", "mpegts" }, false },
    // The index (idx1) at the end, which libVLC reads before it plays.
    { "avi", { "-c:v", "mpeg4", "-vtag", "xvid", "-g", "25", "-b:v", "1M" } },
};

void PrintTo(const Container& container, std::ostream* out)
{
    *out << container.extension;
}

// A libVLC instance and player on one URL, with what libVLC reported: the
// error event and its warnings and errors (kept for failure messages).
class VLCPlayer {
public:
    explicit VLCPlayer(const QUrl& url)
    {
        const char* const arguments[]
            = { "--no-xlib", "--vout=vdummy", "--aout=adummy", "--no-audio", "--no-video-title-show", "--no-stats",
                  "--no-snapshot-preview", "--no-lua", "--network-caching=500", "--quiet" };
        instance_ = libvlc_new(int(std::size(arguments)), arguments);
        if (!instance_)
            return;
        libvlc_log_set(instance_, &VLCPlayer::log, this);
        libvlc_media_t* media = libvlc_media_new_location(instance_, url.toEncoded().constData());
        player_ = libvlc_media_player_new_from_media(media);
        libvlc_media_release(media);
        libvlc_event_attach(
            libvlc_media_player_event_manager(player_), libvlc_MediaPlayerEncounteredError,
            [](const libvlc_event_t*, void* self) { static_cast<VLCPlayer*>(self)->errorReported_ = true; }, this);
    }
    ~VLCPlayer()
    {
        if (player_) {
            stopOffTheLoop();
            libvlc_media_player_release(player_);
        }
        if (instance_) {
            libvlc_log_unset(instance_);
            libvlc_release(instance_);
        }
    }
    VLCPlayer(const VLCPlayer&) = delete;
    VLCPlayer& operator=(const VLCPlayer&) = delete;

    bool isValid() const { return player_ != nullptr; }
    void play() { libvlc_media_player_play(player_); }
    libvlc_state_t state() const { return libvlc_media_player_get_state(player_); }
    qint64 time() const { return libvlc_media_player_get_time(player_); }
    qint64 length() const { return libvlc_media_player_get_length(player_); }
    void setPosition(float position) { libvlc_media_player_set_position(player_, position); }
    // The error event came or the player is in its error state.
    bool failed() const { return errorReported_ || state() == libvlc_Error; }

    // libvlc_media_player_stop() joins libVLC's input thread, which may be
    // blocked in a read from the server; the server answers on this thread's
    // event loop, so the stop runs on a thread of its own while the loop
    // spins. Gives how long the call took.
    std::chrono::steady_clock::duration stopOffTheLoop()
    {
        std::atomic<bool> done = false;
        std::chrono::steady_clock::duration took {};
        std::thread stopper([&] {
            const auto start = std::chrono::steady_clock::now();
            libvlc_media_player_stop(player_);
            took = std::chrono::steady_clock::now() - start;
            done = true;
        });
        EXPECT_TRUE(waitUntil([&] { return done.load(); }, 60s)) << "libVLC's stop never returned";
        stopper.join();
        return took;
    }

    std::string logTail() const
    {
        std::lock_guard lock(mutex_);
        std::string text;
        for (const std::string& line : lines_)
            text += line + '\n';
        return text;
    }

private:
    static void log(void* data, int level, const libvlc_log_t* context, const char* format, va_list arguments)
    {
        if (level < LIBVLC_WARNING)
            return;
        auto* self = static_cast<VLCPlayer*>(data);
        const char* module = nullptr;
        const char* file = nullptr;
        unsigned line = 0;
        libvlc_log_get_context(context, &module, &file, &line);
        char text[512];
        std::vsnprintf(text, sizeof text, format, arguments);
        std::lock_guard lock(self->mutex_);
        self->lines_.push_back(std::string(module ? module : "?") + ": " + text);
        if (self->lines_.size() > 40)
            self->lines_.pop_front();
    }

    libvlc_instance_t* instance_ = nullptr;
    libvlc_media_player_t* player_ = nullptr;
    std::atomic<bool> errorReported_ = false;
    mutable std::mutex mutex_;
    std::deque<std::string> lines_;
};

class VLCPlayback : public ReaderSwarmFixture, public ::testing::WithParamInterface<Container> {
protected:
    void TearDown() override
    {
        vlc.reset();
        if (server)
            runTask(stopServer());
        server.reset();
        ReaderSwarmFixture::TearDown();
    }

    // The clip alone in a v1 torrent of 64 KiB pieces.
    MadeTorrent makeClip(const std::string& name)
    {
        const Container& container = GetParam();
        const fs::path folder = work / ("given-" + name) / name;
        fs::create_directories(folder);
        fileName = QStringLiteral("movie.") + QString::fromLatin1(container.extension);
        const QString path = QString::fromStdString(folder.string()) + u'/' + fileName;
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
            QStringList { "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                QStringLiteral("testsrc=size=320x240:rate=25:duration=%1").arg(kClipSeconds), "-vf",
                "noise=alls=20:allf=t" }
                + container.encoding + QStringList { path });
        EXPECT_TRUE(ffmpeg.waitForFinished(120000));
        EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
        original = readAll(path);
        EXPECT_GT(original.size(), 6 * kPiece);
        if (fileName.endsWith(QStringLiteral(".mkv"))) {
            const QByteArray cuesID = QByteArray::fromHex("1C53BB6B");
            EXPECT_GT(original.lastIndexOf(cuesID), original.size() / 2) << "no Cues at the end";
            EXPECT_LT(original.indexOf(cuesID), kPiece) << "no SeekHead entry for the Cues";
        }
        if (fileName.endsWith(QStringLiteral(".avi"))) {
            EXPECT_GT(original.lastIndexOf("idx1"), original.size() / 2) << "no index at the end";
        }
        return makeTorrentOverFiles(work, folder, { .name = name, .layout = TorrentLayout::v1, .pieceSize = kPiece });
    }

    // Adds the torrent with nothing of it here yet and makes the session's reader.
    void addClip(const MadeTorrent& torrent)
    {
        savePath = work / ("save-" + torrent.name);
        addStarted(torrent, { 4 }, fileName);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(descriptor.size, original.size());
        sharedReader = std::make_shared<TorrentPlaybackByteRangeReader>(descriptor, engine, task);
    }

    void startServer()
    {
        server = std::make_shared<TorrentPlaybackHTTPServer>(sharedReader, descriptor);
        const auto started = runTask(server->start());
        ASSERT_TRUE(started);
        url = *started;
        ASSERT_TRUE(url.path().endsWith(u'.' + QString::fromLatin1(GetParam().extension)));
    }

    QCoro::Task<> stopServer()
    {
        const auto held = server;
        co_await held->stop();
    }

    // Whether the reader asked the engine for a range starting in [start, end).
    bool pushedWithin(qint64 start, qint64 end) const
    {
        for (const QString& call : engine.calls) {
            const QStringList parts = call.split(u' ');
            if (parts.size() == 3 && parts[0] == QStringLiteral("push")) {
                const qint64 offset = parts[1].toLongLong();
                if (offset >= start && offset < end)
                    return true;
            }
        }
        return false;
    }

    // Starts libVLC on the server's URL and lets the seeder in once libVLC's
    // first read waits on the reader, as when playback starts on a torrent
    // that has nothing yet.
    void playFromTheSeeder()
    {
        vlc = std::make_unique<VLCPlayer>(url);
        ASSERT_TRUE(vlc->isValid());
        vlc->play();
        ASSERT_TRUE(waitUntil([&] { return engine.count(QStringLiteral("push")) > 0 || vlc->failed(); }, 30s))
            << "libVLC never read\n"
            << vlc->logTail();
        connectTo(seeder);
    }

    // Waits until libVLC reports Playing and more than `milliseconds` of play.
    ::testing::AssertionResult playPast(qint64 milliseconds)
    {
        if (!waitUntil([&] { return vlc->state() == libvlc_Playing || vlc->failed(); }, 60s) || vlc->failed())
            return ::testing::AssertionFailure() << "never Playing (state " << vlc->state() << ")\n" << vlc->logTail();
        if (!waitUntil([&] { return vlc->time() > milliseconds || vlc->failed(); }, 60s) || vlc->failed())
            return ::testing::AssertionFailure()
                << "time stayed at " << vlc->time() << " ms (state " << vlc->state() << ")\n"
                << vlc->logTail();
        return ::testing::AssertionSuccess();
    }

    QString fileName;
    QByteArray original;
    std::shared_ptr<TorrentPlaybackByteRangeReader> sharedReader;
    std::shared_ptr<TorrentPlaybackHTTPServer> server;
    QUrl url;
    std::unique_ptr<VLCPlayer> vlc;
};

// The seeder sends about twice the clip's rate: the client downloads all
// along while libVLC plays, and the seek may ask for bytes not there yet (the
// reader then moves the engine's priorities there).
TEST_P(VLCPlayback, PlaysFromTheSwarmSeeksToTheMiddleAndPlaysOn)
{
    const MadeTorrent torrent = makeClip("swarm");
    seeder.seed(torrent);
    seeder.setUploadRateLimit(256 * 1024);
    ASSERT_NO_FATAL_FAILURE(addClip(torrent));
    ASSERT_NO_FATAL_FAILURE(startServer());

    const auto started = std::chrono::steady_clock::now();
    ASSERT_NO_FATAL_FAILURE(playFromTheSeeder());
    ASSERT_TRUE(playPast(2000));
    const auto seekAt = std::chrono::steady_clock::now();
    const bool middleVerifiedAtSeek = havePieces(descriptor.size / 2, 1);
    const qint64 length = vlc->length();
    if (GetParam().headersGiveLength || length > 0) {
        EXPECT_NEAR(double(length), kClipSeconds * 1000.0, 1500.0);
    }
    const qint64 target = (length > 0 ? length : kClipSeconds * 1000) / 2;

    // The time jumps: libVLC shows none between where it was and the target
    // (it may show the target before the bytes there arrived; playing on
    // past it needs them).
    const qint64 before = vlc->time();
    vlc->setPosition(0.5f);
    qint64 highestOnTheWay = before;
    const bool jumped = waitUntil(
        [&] {
            const qint64 now = vlc->time();
            if (now >= target - 1500)
                return true;
            highestOnTheWay = std::max(highestOnTheWay, now);
            return vlc->failed();
        },
        60s);
    ASSERT_TRUE(jumped && !vlc->failed())
        << "the seek did not land: time " << vlc->time() << " ms, state " << vlc->state() << "\n"
        << vlc->logTail();
    EXPECT_LE(highestOnTheWay, before + 2000) << "played on from " << before << " ms instead of seeking";
    const qint64 landedAt = vlc->time();
    EXPECT_LE(landedAt, target + 1500);

    EXPECT_TRUE(waitUntil([&] { return vlc->time() > std::max(target, landedAt) + 1000 || vlc->failed(); }, 60s))
        << "did not play on after the seek: time " << vlc->time() << " ms\n"
        << vlc->logTail();
    const auto playedOnAt = std::chrono::steady_clock::now();
    EXPECT_FALSE(vlc->failed()) << vlc->logTail();
    EXPECT_EQ(vlc->state(), libvlc_Playing);
    EXPECT_EQ(server->failureReason(), std::nullopt);
    const auto ms = [](auto duration) {
        return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
    };
    std::printf("[ %s ] 2 s played after %lld ms; seek to %lld ms (middle verified: %s) landed at %lld ms, played "
                "1 s on after %lld ms\n",
        GetParam().extension, ms(seekAt - started), static_cast<long long>(target), middleVerifiedAtSeek ? "yes" : "no",
        static_cast<long long>(landedAt), ms(playedOnAt - seekAt));
}

// The seeder, capped low, stops serving once libVLC plays: libVLC reads on to
// the first piece the client lacks and waits there, its read open on the
// server, until it is stopped. The stop must not wait for bytes that will
// never come; how long it takes is printed (10-40 ms on an idle machine), and
// only a wait near the server's read time-outs counts as a hang.
TEST_P(VLCPlayback, StoppingWhileLibVLCWaitsForUnverifiedBytesReturnsWithoutThem)
{
    const MadeTorrent torrent = makeClip("gone");
    const lt::torrent_handle seeding = seeder.seed(torrent);
    seeder.setUploadRateLimit(128 * 1024);
    ASSERT_NO_FATAL_FAILURE(addClip(torrent));
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(playFromTheSeeder());
    ASSERT_TRUE(playPast(0));
    seeder.session().remove_torrent(seeding);
    ASSERT_TRUE(waitUntil([&] { return seeder.session().get_torrents().empty(); }, 10s));
    // A piece that finished just before the seeder left is reported still.
    spinEventLoop(500ms);
    const int pieces = int((descriptor.size + kPiece - 1) / kPiece);
    int firstMissing = 0;
    while (firstMissing < pieces && havePieces(qint64(firstMissing) * kPiece, 1))
        ++firstMissing;
    ASSERT_LT(firstMissing, pieces) << "the whole clip arrived before the seeder left";
    const qint64 gap = qint64(firstMissing) * kPiece;
    ASSERT_TRUE(waitUntil([&] { return pushedWithin(gap, gap + kPiece) || vlc->failed(); }, 60s))
        << "libVLC never asked for the missing piece " << firstMissing << "\n"
        << vlc->logTail();
    // Long enough for libVLC to sit in its read.
    spinEventLoop(1s);
    EXPECT_FALSE(vlc->failed()) << vlc->logTail();
    EXPECT_NE(vlc->state(), libvlc_Ended);
    ASSERT_GT(sharedReader->activeRequestCount(), 0) << "libVLC is not waiting on the server";
    ASSERT_FALSE(havePieces(gap, 1));

    const auto took = vlc->stopOffTheLoop();
    EXPECT_LT(took, 10s) << "libVLC's stop took " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                        << " ms";
    EXPECT_TRUE(waitUntil([&] { return sharedReader->activeRequestCount() == 0; }, 10s))
        << "the server still streams to libVLC";
    EXPECT_EQ(server->failureReason(), std::nullopt) << "a player that left is no failure";
    std::printf("[ %s ] waiting at piece %d of %d, stop returned in %lld ms\n", GetParam().extension, firstMissing,
        pieces, static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
}

INSTANTIATE_TEST_SUITE_P(Containers, VLCPlayback, ::testing::ValuesIn(kContainers),
    [](const ::testing::TestParamInfo<Container>& info) { return std::string(info.param.extension); });

} // namespace
