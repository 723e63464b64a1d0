#include "AppProcess.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <optional>
#include <poll.h>
#include <vector>

using vx::bench::median;
using vx::bench::sandboxedAppEnvironment;
using vx::bench::waitForLine;

namespace {

constexpr int kSettleMs = 5'000;

// A private X screen for the whole run, so that no other client's windows and
// no window manager take part in the figures.
class PrivateScreen {
public:
    PrivateScreen()
    {
        server_.setProgram(QStringLiteral("Xvfb"));
        server_.setArguments({ QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
            QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp") });
        server_.setStandardErrorFile(QProcess::nullDevice());
        server_.start();
        QByteArray number;
        while (server_.waitForReadyRead(10'000)) {
            number += server_.readAllStandardOutput();
            if (number.contains('\n'))
                break;
        }
        if (!number.trimmed().isEmpty())
            display_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    }
    ~PrivateScreen()
    {
        server_.terminate();
        server_.waitForFinished(5'000);
    }
    const QString& display() const { return display_; }

private:
    QProcess server_;
    QString display_;
};

// A session bus for the whole run, as a desktop session has one: without it
// each D-Bus client would start a bus of its own (X11 autolaunch) at its start.
class PrivateSessionBus {
public:
    PrivateSessionBus()
    {
        daemon_.setProgram(QStringLiteral("dbus-daemon"));
        daemon_.setArguments({ QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
            QStringLiteral("--print-address=1") });
        daemon_.setStandardErrorFile(QProcess::nullDevice());
        daemon_.start();
        QByteArray line;
        while (daemon_.waitForReadyRead(10'000)) {
            line += daemon_.readAllStandardOutput();
            if (line.contains('\n'))
                break;
        }
        address_ = QString::fromLatin1(line.trimmed());
    }
    ~PrivateSessionBus()
    {
        daemon_.terminate();
        daemon_.waitForFinished(5'000);
    }
    const QString& address() const { return address_; }

private:
    QProcess daemon_;
    QString address_;
};

// Follows the root window of a screen for the first top-level window that a
// process maps (by its _NET_WM_PID, which Qt sets before mapping).
class MapWatch {
public:
    explicit MapWatch(const QString& display)
        : connection_(XOpenDisplay(display.toLatin1().constData()))
    {
        if (!connection_)
            return;
        pidAtom_ = XInternAtom(connection_, "_NET_WM_PID", False);
        XSelectInput(connection_, DefaultRootWindow(connection_), SubstructureNotifyMask);
        XSync(connection_, False);
    }
    ~MapWatch()
    {
        if (connection_)
            XCloseDisplay(connection_);
    }
    bool isOpen() const { return connection_ != nullptr; }

    // Drops the events of earlier runs.
    void forget()
    {
        XSync(connection_, False);
        while (XPending(connection_)) {
            XEvent event;
            XNextEvent(connection_, &event);
        }
    }

    // True once `pid` mapped a top-level window; waits at most `waitMs` for X
    // events. `whileWaiting` runs between the polls (to drain the process's pipes).
    template <typename Idle> bool waitForMap(qint64 pid, int waitMs, Idle&& whileWaiting)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < waitMs) {
            while (XPending(connection_)) {
                XEvent event;
                XNextEvent(connection_, &event);
                if (event.type == MapNotify && pidOf(event.xmap.window) == pid)
                    return true;
            }
            pollfd descriptor { ConnectionNumber(connection_), POLLIN, 0 };
            ::poll(&descriptor, 1, 2);
            if (!whileWaiting())
                return false;
        }
        return false;
    }

private:
    qint64 pidOf(Window window)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        qint64 pid = -1;
        if (XGetWindowProperty(
                connection_, window, pidAtom_, 0, 1, False, XA_CARDINAL, &type, &format, &count, &remaining, &data)
                == Success
            && data && count == 1 && format == 32) {
            pid = qint64(*reinterpret_cast<unsigned long*>(data));
        }
        if (data)
            XFree(data);
        return pid;
    }

    Display* connection_ = nullptr;
    Atom pidAtom_ = None;
};

// What /proc tells of a running process some seconds after its start.
struct ProcessWeight {
    double rssAnonKiB = 0;
    double threads = 0;
    QStringList mediaLibraries; // GStreamer and its plugins
    QStringList graphicsDrivers; // an OpenGL driver (Mesa's, llvmpipe)
};

ProcessWeight weighOf(qint64 pid)
{
    ProcessWeight weight;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("RssAnon:"))
                weight.rssAnonKiB = line.mid(8).trimmed().split(' ').first().toDouble();
            else if (line.startsWith("Threads:"))
                weight.threads = line.mid(8).trimmed().toDouble();
        }
    }
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (maps.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : maps.readAll().split('\n')) {
            const int slash = line.indexOf('/');
            if (slash < 0)
                continue;
            const QString path = QString::fromLocal8Bit(line.mid(slash));
            const QString name = path.section(QLatin1Char('/'), -1);
            if (name.startsWith(QLatin1String("libgst")) || path.contains(QLatin1String("/gstreamer-1.0/"))) {
                if (!weight.mediaLibraries.contains(name))
                    weight.mediaLibraries.append(name);
            }
            if (name.contains(QLatin1String("_dri.so")) || name.startsWith(QLatin1String("libGLX_mesa"))
                || name.startsWith(QLatin1String("libEGL_mesa")) || name.startsWith(QLatin1String("libgallium"))
                || name.startsWith(QLatin1String("libLLVM")) || name.contains(QLatin1String("swrast"))
                || name.contains(QLatin1String("llvmpipe"))) {
                if (!weight.graphicsDrivers.contains(name))
                    weight.graphicsDrivers.append(name);
            }
        }
    }
    return weight;
}

struct Launch {
    double execToFirstMapMs = -1;
    ProcessWeight weight;
};

// Starts `process` (set up by the caller), times exec to its first mapped
// window, lets it run to kSettleMs after exec and weighs it. `drain` reads the
// process's pipes while it runs; false from it ends the wait.
template <typename Drain> std::optional<Launch> launchAndWeigh(QProcess& process, MapWatch& watch, Drain&& drain)
{
    watch.forget();
    QElapsedTimer clock;
    clock.start();
    process.start();
    if (!process.waitForStarted(10'000))
        return std::nullopt;
    Launch launch;
    if (!watch.waitForMap(process.processId(), 30'000, drain))
        return std::nullopt;
    launch.execToFirstMapMs = double(clock.nsecsElapsed()) / 1e6;
    while (clock.elapsed() < kSettleMs) {
        if (!drain())
            return std::nullopt;
        QThread::msleep(20);
    }
    launch.weight = weighOf(process.processId());
    return launch;
}

void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(15'000)) {
        process.kill();
        process.waitForFinished(5'000);
    }
}

struct Figures {
    std::vector<double> map, rss, threads;
    QStringList media, graphics; // seen in any run
    void add(const Launch& launch)
    {
        map.push_back(launch.execToFirstMapMs);
        rss.push_back(launch.weight.rssAnonKiB);
        threads.push_back(launch.weight.threads);
        for (const QString& name : launch.weight.mediaLibraries)
            if (!media.contains(name))
                media.append(name);
        for (const QString& name : launch.weight.graphicsDrivers)
            if (!graphics.contains(name))
                graphics.append(name);
    }
    void print(const char* program, int runs) const
    {
        std::printf("%s exec_to_first_map_ms median=%.1f min=%.1f runs=%d warm\n", program, median(map),
            map.empty() ? 0.0 : *std::min_element(map.begin(), map.end()), runs);
        std::printf("%s rss_anon_mib_after_%ds median=%.1f\n", program, kSettleMs / 1000, median(rss) / 1024.0);
        std::printf("%s threads_after_%ds median=%.0f\n", program, kSettleMs / 1000, median(threads));
        std::printf("%s gstreamer_mapped=%s %s\n", program, media.isEmpty() ? "no" : "yes",
            qPrintable(media.mid(0, 6).join(QLatin1Char(' '))));
        std::printf("%s gl_driver_mapped=%s %s\n", program, graphics.isEmpty() ? "no" : "yes",
            qPrintable(graphics.join(QLatin1Char(' '))));
    }
};

QString argumentValue(const QStringList& arguments, const QString& name)
{
    for (const QString& argument : arguments) {
        if (argument.startsWith(name + QLatin1Char('=')))
            return argument.mid(name.size() + 1);
    }
    return {};
}

} // namespace

// The application's own process on a private X screen with a session bus of
// its own, as on a desktop: exec to its first mapped window, then RssAnon,
// threads and whether GStreamer or an OpenGL driver is mapped five seconds
// after exec, with no task and no playback; the round trip of a second launch
// that forwards a link, and SIGTERM to exit.
// --compare=PROGRAM launches another Qt program the same way, interleaved run by
// run with the application's, each with a profile of its own kept over its runs
// (one unmeasured warm-up launch each first). Prints one line per figure.
// Run: build/bin/app_launch [runs] [--compare=/usr/bin/other]
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    int runs = 9;
    if (!arguments.isEmpty() && !arguments.first().startsWith(QLatin1String("--")))
        runs = std::max(1, arguments.first().toInt());
    const QString other = argumentValue(arguments, QStringLiteral("--compare"));
    const QString magnet = QStringLiteral("magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567&dn=bench");

    PrivateScreen screen;
    if (screen.display().isEmpty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    PrivateSessionBus bus;
    if (bus.address().isEmpty()) {
        std::fprintf(stderr, "dbus-daemon did not start\n");
        return 1;
    }
    MapWatch watch(screen.display());
    if (!watch.isOpen()) {
        std::fprintf(stderr, "the screen %s cannot be opened\n", qPrintable(screen.display()));
        return 1;
    }

    // One profile per program over all its runs: the figures are warm launches.
    QTemporaryDir root;
    QTemporaryDir otherRoot;
    QProcessEnvironment env = sandboxedAppEnvironment(root.path(), screen.display());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    QProcessEnvironment otherEnv = sandboxedAppEnvironment(otherRoot.path(), screen.display());
    otherEnv.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    otherEnv.remove(QStringLiteral("VENDREL_DISABLE_EXTERNAL_SERVICES"));
    QDir().mkpath(otherRoot.path() + QStringLiteral("/home/.config"));

    Figures own, compared;
    std::vector<double> forward, quit, bare;
    double freshMap = -1;
    for (int run = -1; run < runs; ++run) {
        const bool measured = run >= 0;

        QProcess instance;
        instance.setProgram(QStringLiteral(VX_APP_EXECUTABLE));
        instance.setProcessEnvironment(env);
        QByteArray seen;
        const std::optional<Launch> launch = launchAndWeigh(instance, watch, [&] {
            instance.waitForReadyRead(0);
            seen += instance.readAllStandardError();
            return instance.state() == QProcess::Running;
        });
        if (!launch) {
            std::fprintf(stderr, "run %d: the main window was never mapped\n%s\n", run, seen.constData());
            return 1;
        }
        if (!waitForLine(instance, seen, "[App] Main window first exposed", 30'000)) {
            std::fprintf(stderr, "run %d: the main window never came up\n", run);
            return 1;
        }
        if (!waitForLine(instance, seen, "[App] Menu bar status item configured", 30'000)) {
            std::fprintf(stderr, "run %d: the menu bar item was never configured\n", run);
            return 1;
        }
        if (measured)
            own.add(*launch);
        else
            freshMap = launch->execToFirstMapMs;

        QProcess second;
        second.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        second.start(QStringLiteral(VX_APP_EXECUTABLE), { magnet });
        if (!second.waitForFinished(10'000) || second.exitCode() != 0) {
            std::fprintf(stderr, "run %d: the forwarding launch failed\n", run);
            return 1;
        }
        if (measured)
            forward.push_back(double(clock.nsecsElapsed()) / 1e6);

        clock.restart();
        ::kill(pid_t(instance.processId()), SIGTERM);
        if (!instance.waitForFinished(30'000) || instance.exitCode() != 0) {
            std::fprintf(stderr, "run %d: SIGTERM did not end the instance with status 0\n", run);
            return 1;
        }
        if (measured)
            quit.push_back(double(clock.nsecsElapsed()) / 1e6);

        // The floor under every figure on this machine: a launch that loads the
        // same libraries, makes its QApplication and stops at the instance
        // folder (a link is refused with status 1).
        QTemporaryDir floorRoot;
        QDir().mkpath(floorRoot.path() + QStringLiteral("/run"));
        QDir().mkpath(floorRoot.path() + QStringLiteral("/elsewhere"));
        QFile::link(floorRoot.path() + QStringLiteral("/elsewhere"),
            floorRoot.path() + QStringLiteral("/run/com.vendrel.client-macOS"));
        QFile::link(floorRoot.path() + QStringLiteral("/elsewhere"),
            floorRoot.path() + QStringLiteral("/run/com.pallix.client-macOS"));
        QProcess floor;
        floor.setProcessEnvironment(sandboxedAppEnvironment(floorRoot.path(), screen.display()));
        clock.restart();
        floor.start(QStringLiteral(VX_APP_EXECUTABLE), {});
        floor.waitForFinished(10'000);
        if (measured)
            bare.push_back(double(clock.nsecsElapsed()) / 1e6);

        if (!other.isEmpty()) {
            QProcess process;
            process.setProgram(other);
            process.setProcessEnvironment(otherEnv);
            process.setStandardOutputFile(QProcess::nullDevice());
            process.setStandardErrorFile(QProcess::nullDevice());
            const std::optional<Launch> otherLaunch
                = launchAndWeigh(process, watch, [&] { return process.state() == QProcess::Running; });
            stop(process);
            if (!otherLaunch) {
                std::fprintf(stderr, "run %d: %s mapped no window\n", run, qPrintable(other));
                return 1;
            }
            if (measured)
                compared.add(*otherLaunch);
        }
    }
    own.print("vendrel", runs);
    std::printf("vendrel exec_to_first_map_ms fresh_profile=%.1f (the unmeasured first launch)\n", freshMap);
    std::printf("vendrel forwarding_round_trip_ms median=%.1f runs=%d\n", median(forward), runs);
    std::printf("vendrel sigterm_to_exit_ms median=%.1f runs=%d tasks=0\n", median(quit), runs);
    std::printf("vendrel bare_process_start_to_exit_ms median=%.1f runs=%d\n", median(bare), runs);
    if (!other.isEmpty())
        compared.print(qPrintable(QFileInfo(other).fileName()), runs);
    return 0;
}
