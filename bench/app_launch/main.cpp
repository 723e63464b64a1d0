#include "AppProcess.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <vector>

using vx::bench::median;
using vx::bench::sandboxedAppEnvironment;
using vx::bench::waitForLine;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    const QString magnet = QStringLiteral("magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567&dn=bench");

    std::vector<double> expose, forward, quit, bare;
    for (int run = 0; run < runs; ++run) {
        QTemporaryDir root;
        const QProcessEnvironment env = sandboxedAppEnvironment(root.path());

        QProcess instance;
        instance.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        instance.start(QStringLiteral(VX_APP_EXECUTABLE), {});
        QByteArray seen;
        if (!waitForLine(instance, seen, "[App] Main window first exposed", 30'000)) {
            std::fprintf(stderr, "run %d: the main window never came up\n", run);
            return 1;
        }
        expose.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (!waitForLine(instance, seen, "[App] Menu bar status item configured", 30'000)) {
            std::fprintf(stderr, "run %d: the menu bar item was never configured\n", run);
            return 1;
        }

        QProcess second;
        second.setProcessEnvironment(env);
        clock.restart();
        second.start(QStringLiteral(VX_APP_EXECUTABLE), { magnet });
        if (!second.waitForFinished(10'000) || second.exitCode() != 0) {
            std::fprintf(stderr, "run %d: the forwarding launch failed\n", run);
            return 1;
        }
        forward.push_back(double(clock.nsecsElapsed()) / 1e6);

        clock.restart();
        ::kill(pid_t(instance.processId()), SIGTERM);
        if (!instance.waitForFinished(30'000) || instance.exitCode() != 0) {
            std::fprintf(stderr, "run %d: SIGTERM did not end the instance with status 0\n", run);
            return 1;
        }
        quit.push_back(double(clock.nsecsElapsed()) / 1e6);

        // The floor under every figure on this machine: a launch that loads the
        // same libraries, makes its QApplication and stops at the instance
        // folder (a link is refused with status 1).
        QTemporaryDir other;
        QDir().mkpath(other.path() + QStringLiteral("/run"));
        QDir().mkpath(other.path() + QStringLiteral("/elsewhere"));
        QFile::link(other.path() + QStringLiteral("/elsewhere"),
            other.path() + QStringLiteral("/run/com.vendrel.client-macOS"));
        QFile::link(
            other.path() + QStringLiteral("/elsewhere"), other.path() + QStringLiteral("/run/com.pallix.client-macOS"));
        QProcess floor;
        floor.setProcessEnvironment(sandboxedAppEnvironment(other.path()));
        clock.restart();
        floor.start(QStringLiteral(VX_APP_EXECUTABLE), {});
        floor.waitForFinished(10'000);
        bare.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::printf("exec_to_first_expose_ms median=%.1f runs=%d\n", median(expose), runs);
    std::printf("forwarding_round_trip_ms median=%.1f runs=%d\n", median(forward), runs);
    std::printf("sigterm_to_exit_ms median=%.1f runs=%d tasks=0\n", median(quit), runs);
    std::printf("bare_process_start_to_exit_ms median=%.1f runs=%d\n", median(bare), runs);
    return 0;
}
