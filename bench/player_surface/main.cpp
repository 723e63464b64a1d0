// The player window's picture costs, measured on a real window on an X server:
// - a 1080p30 MP4 made by ffmpeg plays for --seconds in the system player and
//   an MKV of the same picture in libVLC, each in the player's root view at
//   1280 x 800: the median and 95th percentile of one paint of the picture
//   (goal: median 8 ms), and the main thread's CPU over the wall time (goal:
//   40 %), with the longest hold-up of its event loop;
// - --cycles open-close cycles of each player (a new root view and model, the
//   file played to its first picture, then torn down): the growth of the
//   anonymous resident memory after a first warm-up cycle (goal: 20 MB).

#include "Features/Torrents/Playback/Player/TorrentPlaybackWindowModel.h"
#include "Features/Torrents/Playback/Player/VLCMediaPlayer.h"
#include "Features/Torrents/Playback/Player/VLCPlaybackController.h"
#include "Features/Torrents/Views/Player/TorrentPlaybackWindowRootView.h"
#include "Features/Torrents/Views/Player/VideoFrameView.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

using namespace vx;
using namespace vx::bench;

namespace {

enum class Player { System, Libvlc };

const char* nameOf(Player player)
{
    return player == Player::System ? "system player (mp4)" : "libVLC (mkv)";
}

// ffmpeg's test picture at 1080p30 with a running clock, `seconds` long.
bool makeClip(const QString& path, int seconds, bool matroska, const QString& size)
{
    QStringList arguments { "-v", "error", "-y", "-f", "lavfi", "-i",
        QStringLiteral("testsrc2=size=%1:rate=30:duration=%2").arg(size).arg(seconds), "-c:v", "libx264", "-preset",
        "ultrafast", "-pix_fmt", "yuv420p", "-g", "30" };
    if (!matroska)
        arguments << "-movflags"
                  << "+faststart";
    arguments << path;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
    return ffmpeg.waitForFinished(300'000) && ffmpeg.exitCode() == 0;
}

// Times every paint of the watched view, and the queued calls it runs (the
// system player's view turns a frame into a picture in one).
class PaintTimer : public QObject {
public:
    std::vector<double> paintsMs;
    std::vector<double> queuedCallsMs;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool paint = event->type() == QEvent::Paint;
        if ((!paint && event->type() != QEvent::MetaCall) || busy_)
            return false;
        busy_ = true;
        QElapsedTimer clock;
        clock.start();
        QCoreApplication::sendEvent(watched, event);
        (paint ? paintsMs : queuedCallsMs).push_back(double(clock.nsecsElapsed()) / 1e6);
        busy_ = false;
        return true;
    }

private:
    bool busy_ = false;
};

void spin(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

bool spinUntil(const std::function<bool()>& done, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > milliseconds)
            return false;
        spin(10);
    }
    return true;
}

// One player window: the model and its root view on screen, playing `path`.
struct Session {
    TorrentPlaybackWindowModel model;
    std::unique_ptr<TorrentPlaybackWindowRootView> view;

    Session(Player player, const QString& path)
    {
        view = std::make_unique<TorrentPlaybackWindowRootView>(
            model, TorrentPlaybackWindowRootView::Actions {}, nullptr);
        view->resize(1280, 800);
        view->show();
        const QUrl url = QUrl::fromLocalFile(path);
        if (player == Player::System) {
            model.startSystemPlayback(url, nullptr);
        } else {
            model.setVLCControllerFactory(makeVLCPlaybackControllerFactory(sharedVLCMediaPlayerLibrary()));
            model.startVLCPlayback(url, nullptr, nullptr);
        }
    }
    ~Session()
    {
        model.reset();
        view.reset();
    }
    VideoFrameView* pictureView() const
    {
        for (VideoFrameView* candidate : view->findChildren<VideoFrameView*>())
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    }
    bool hasPicture() const
    {
        const VideoFrameView* picture = pictureView();
        return picture && !picture->frame().isNull();
    }
};

void measurePlayback(Player player, const QString& path, int seconds)
{
    Session session(player, path);
    if (!spinUntil([&] { return session.hasPicture(); }, 30'000)) {
        std::printf("%s: no picture within 30 s (phase %d)\n", nameOf(player), int(session.model.phase().kind));
        return;
    }
    PaintTimer paints;
    session.pictureView()->installEventFilter(&paints);
    const double startPosition = session.model.playbackPosition();
    EventLoopWatch watch;
    const double cpuBefore = threadCpuMs();
    const Stopwatch wall;
    watch.start();
    spin(seconds * 1000);
    watch.stop();
    const double busy = (threadCpuMs() - cpuBefore) / wall.elapsedMs();
    std::printf("%s: played from %.1f s to %.1f s, phase %d\n", nameOf(player), startPosition,
        session.model.playbackPosition(), int(session.model.phase().kind));
    if (paints.paintsMs.empty()) {
        std::printf("%s: no paint in %d s\n", nameOf(player), seconds);
        return;
    }
    std::printf("%s: %zu paints in %d s (%.1f/s): paint median %.2f ms p95 %.2f ms max %.2f ms (goal: median 8 ms); "
                "main thread busy %.1f %% (goal: 40 %%); longest event-loop hold-up %.1f ms\n",
        nameOf(player), paints.paintsMs.size(), seconds, double(paints.paintsMs.size()) / seconds,
        median(paints.paintsMs), percentile(paints.paintsMs, 0.95),
        *std::max_element(paints.paintsMs.begin(), paints.paintsMs.end()), busy * 100, watch.longestGapMs());
    if (!paints.queuedCallsMs.empty())
        std::printf("%s: %zu frames turned into pictures: median %.2f ms p95 %.2f ms\n", nameOf(player),
            paints.queuedCallsMs.size(), median(paints.queuedCallsMs), percentile(paints.queuedCallsMs, 0.95));
}

void measureCycles(Player player, const QString& path, int cycles)
{
    long long afterWarmUp = 0;
    std::vector<long long> after;
    for (int cycle = 0; cycle <= cycles; ++cycle) {
        {
            Session session(player, path);
            if (!spinUntil([&] { return session.hasPicture(); }, 30'000))
                std::printf("%s: cycle %d had no picture within 30 s\n", nameOf(player), cycle);
        }
        // Teardowns finish on later turns of the loop.
        spin(500);
        const long long rss = rssAnonKiB();
        if (cycle == 0)
            afterWarmUp = rss;
        else
            after.push_back(rss);
    }
    if (after.empty())
        return;
    std::printf("%s: RssAnon MB after each cycle:", nameOf(player));
    for (const long long value : after)
        std::printf(" %.0f", double(value) / 1024);
    std::printf("\n");
    std::printf("%s: RssAnon after the warm-up cycle %.1f MB, after %d more cycles %.1f MB: growth %.1f MB "
                "(goal: 20 MB)\n",
        nameOf(player), double(afterWarmUp) / 1024, cycles, double(after.back()) / 1024,
        double(after.back() - afterWarmUp) / 1024);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const Arguments args = parseArguments(argc, argv);
    const int seconds = intArgument(args, "seconds", 20);
    const int cycles = intArgument(args, "cycles", 10);
    const QString size = QString::fromStdString(args.count("size") ? args.at("size") : std::string("1920x1080"));
    QTemporaryDir scratch(scratchTemplate(argc, argv, QStringLiteral("player-surface")));
    keepRunDataIn(scratch.path());
    const QString mp4 = scratch.filePath(QStringLiteral("clip.mp4"));
    const QString mkv = scratch.filePath(QStringLiteral("clip.mkv"));
    // Long enough to play through the measurement without reaching the end.
    if (!makeClip(mp4, seconds + 15, false, size) || !makeClip(mkv, seconds + 15, true, size)) {
        std::fprintf(stderr, "ffmpeg could not make the clips\n");
        return 1;
    }
    for (const Player player : { Player::System, Player::Libvlc }) {
        const QString& path = player == Player::System ? mp4 : mkv;
        measurePlayback(player, path, seconds);
        measureCycles(player, path, cycles);
    }
    return 0;
}
