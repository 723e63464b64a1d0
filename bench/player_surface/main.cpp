// The player window's picture costs, measured on a real window on an X server:
// - a 1080p MP4 made by ffmpeg (--rate frames a second, 30 by default) plays
//   for --seconds in the system player and an MKV of the same picture in
//   libVLC, each in the player's root view at 1280 x 800, both served from a
//   loopback HTTP server as the range server serves a task's file: the median
//   and 95th percentile of one paint of the picture (goal: median 8 ms), the
//   main thread's CPU over the wall time (goal: 40 %), with the longest
//   hold-up of its event loop; the pictures shown against the frames the clip
//   has in that time (the rest were dropped), and the CPU of this process and
//   of its child processes (the players' workers) over the same time;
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
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPaintEvent>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <vector>

using namespace vx;
using namespace vx::bench;

namespace {

enum class Player { System, Libvlc };

const char* nameOf(Player player)
{
    return player == Player::System ? "system player (mp4)" : "libVLC (mkv)";
}

// ffmpeg's test picture with a running clock at `rate` frames a second, `seconds` long.
bool makeClip(const QString& path, int seconds, bool matroska, const QString& size, int rate)
{
    QStringList arguments { "-v", "error", "-y", "-f", "lavfi", "-i",
        QStringLiteral("testsrc2=size=%1:rate=%2:duration=%3").arg(size).arg(rate).arg(seconds), "-c:v", "libx264",
        "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", QString::number(rate) };
    if (!matroska)
        arguments << "-movflags"
                  << "+faststart";
    arguments << path;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
    return ffmpeg.waitForFinished(300'000) && ffmpeg.exitCode() == 0;
}

// Serves the files of one folder on 127.0.0.1 with byte ranges, as the
// application's range server serves a task's file, a chunk at a time.
class FileServer : public QObject {
public:
    explicit FileServer(QString folder)
        : folder_(std::move(folder))
    {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                serve(socket);
        });
    }
    QUrl url(const QString& name) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(server_.serverPort()).arg(name));
    }

private:
    void serve(QTcpSocket* socket)
    {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto head = std::make_shared<QByteArray>();
        auto file = std::make_shared<QFile>();
        auto remaining = std::make_shared<qint64>(0);
        const auto pump = [socket, file, remaining] {
            while (*remaining > 0 && socket->bytesToWrite() < 1 << 20) {
                const QByteArray chunk = file->read(std::min<qint64>(*remaining, 256 * 1024));
                if (chunk.isEmpty())
                    break;
                *remaining -= chunk.size();
                socket->write(chunk);
            }
            if (*remaining <= 0 && socket->bytesToWrite() == 0)
                socket->disconnectFromHost();
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, pump);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, head, file, remaining, pump] {
            head->append(socket->readAll());
            if (!head->contains("\r\n\r\n") || file->isOpen())
                return;
            const QList<QByteArray> lines = head->split('\n');
            const QByteArray path = lines.value(0).split(' ').value(1);
            file->setFileName(folder_ + QString::fromUtf8(path));
            if (!file->open(QIODevice::ReadOnly)) {
                socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
                return;
            }
            const qint64 size = file->size();
            qint64 start = 0;
            qint64 end = size - 1;
            bool ranged = false;
            for (const QByteArray& line : lines) {
                if (!line.toLower().startsWith("range: bytes="))
                    continue;
                const QList<QByteArray> bounds = line.trimmed().mid(13).split('-');
                start = bounds.value(0).toLongLong();
                if (!bounds.value(1).isEmpty())
                    end = std::min(end, bounds.value(1).toLongLong());
                ranged = true;
            }
            file->seek(start);
            *remaining = end - start + 1;
            QByteArray response = ranged ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
            response += "Accept-Ranges: bytes\r\nContent-Length: " + QByteArray::number(*remaining) + "\r\n";
            if (ranged)
                response += "Content-Range: bytes " + QByteArray::number(start) + '-' + QByteArray::number(end) + '/'
                    + QByteArray::number(size) + "\r\n";
            socket->write(response + "Connection: close\r\n\r\n");
            pump();
        });
    }

    QString folder_;
    QTcpServer server_;
};

// CPU seconds of this process and, apart, of its child processes that run
// (the players' media workers), each child counted from when it was first seen.
struct CpuSample {
    double self = 0;
    std::map<long long, double> children;
};

CpuSample sampleCpu()
{
    CpuSample sample;
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    sample.self = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    const double ticks = double(::sysconf(_SC_CLK_TCK));
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const long long pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // The fields after the command's closing parenthesis: state, ppid, ...
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.value(1).toLongLong() != ::getpid())
            continue;
        sample.children[pid] = (fields.value(11).toDouble() + fields.value(12).toDouble()) / ticks;
    }
    return sample;
}

double childrenCpu(const CpuSample& from, const CpuSample& to)
{
    double sum = 0;
    for (const auto& [pid, seconds] : to.children) {
        const auto before = from.children.find(pid);
        sum += seconds - (before == from.children.end() ? 0 : before->second);
    }
    return sum;
}

// Times every paint of the watched view, and the queued calls it runs (the
// system player's view turns a frame into a picture in one), and counts the
// pictures painted.
class PaintTimer : public QObject {
public:
    std::vector<double> paintsMs;
    std::vector<double> queuedCallsMs;
    std::set<qint64> pictures;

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
        if (paint)
            if (auto* view = qobject_cast<VideoFrameView*>(watched); view && !view->frame().isNull())
                pictures.insert(view->frame().cacheKey());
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

    Session(Player player, const QUrl& url)
    {
        view = std::make_unique<TorrentPlaybackWindowRootView>(
            model, TorrentPlaybackWindowRootView::Actions {}, nullptr);
        view->resize(1280, 800);
        view->show();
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

void measurePlayback(Player player, const QUrl& path, int seconds, int rate)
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
    const CpuSample processesBefore = sampleCpu();
    const Stopwatch wall;
    watch.start();
    spin(seconds * 1000);
    watch.stop();
    const double busy = (threadCpuMs() - cpuBefore) / wall.elapsedMs();
    const CpuSample processesAfter = sampleCpu();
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
    const double played = session.model.playbackPosition() - startPosition;
    const double client = processesAfter.self - processesBefore.self;
    const double workers = childrenCpu(processesBefore, processesAfter);
    std::printf("%s: %zu pictures shown for %.1f s played at %d frames a second (%.0f frames): %.1f %% dropped; "
                "CPU over %.1f s: this process %.2f s, workers %.2f s, together %.2f s (%.0f %% of a core)\n",
        nameOf(player), paints.pictures.size(), played, rate, played * rate,
        played > 0 ? 100.0 * (1.0 - double(paints.pictures.size()) / (played * rate)) : 0.0, wall.elapsedMs() / 1000,
        client, workers, client + workers, 100.0 * (client + workers) / (wall.elapsedMs() / 1000));
    if (!paints.queuedCallsMs.empty())
        std::printf("%s: %zu frames turned into pictures: median %.2f ms p95 %.2f ms\n", nameOf(player),
            paints.queuedCallsMs.size(), median(paints.queuedCallsMs), percentile(paints.queuedCallsMs, 0.95));
}

void measureCycles(Player player, const QUrl& path, int cycles)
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
    const int rate = intArgument(args, "rate", 30);
    const QString size = QString::fromStdString(args.count("size") ? args.at("size") : std::string("1920x1080"));
    QTemporaryDir scratch(scratchTemplate(argc, argv, QStringLiteral("player-surface")));
    keepRunDataIn(scratch.path());
    const QString mp4 = scratch.filePath(QStringLiteral("clip.mp4"));
    const QString mkv = scratch.filePath(QStringLiteral("clip.mkv"));
    // Long enough to play through the measurement without reaching the end.
    if (!makeClip(mp4, seconds + 15, false, size, rate) || !makeClip(mkv, seconds + 15, true, size, rate)) {
        std::fprintf(stderr, "ffmpeg could not make the clips\n");
        return 1;
    }
    FileServer files(scratch.path());
    for (const Player player : { Player::System, Player::Libvlc }) {
        const QUrl url = files.url(player == Player::System ? QStringLiteral("clip.mp4") : QStringLiteral("clip.mkv"));
        measurePlayback(player, url, seconds, rate);
        if (cycles > 0)
            measureCycles(player, url, cycles);
    }
    return 0;
}
