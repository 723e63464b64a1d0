// The application's own process at rest over a library of stored tasks. The
// benchmark stores the tasks once (small torrents with real resume data, half
// of them finished on disk), then per run starts the real binary in a normal
// run with its user folders in a scratch folder and that library in its
// database, waits for the first list, lets start-up settle and watches the
// process for a while at rest. It prints, per run and as medians, the CPU the
// whole process used (scaled to 60 s), its thread count and RssAnon, and for the
// last run every thread with its CPU and wake-ups (voluntary context switches)
// in the window. It runs itself in a network namespace of its own (only
// loopback) on a virtual X screen of its own. With --paused the unfinished
// half is stored paused by the user instead of downloading from nobody, so
// every task is paused or seeding.

#include "EngineBridge/BridgeLog.h"
#include "Features/Torrents/Infrastructure/Persistence/CoreDataTorrentTaskRepository.h"
#include "Shared/Persistence/PersistenceController.h"

#include "AppProcess.h"
#include "BenchSupport.h"
#include "StoredTasks.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

using namespace vx;
using bench::median;

namespace {

const char* const kInsideVariable = "VX_APP_AT_REST_INSIDE";

struct Options {
    QString folder;
    int tasks = 1'000;
    int runs = 3;
    int seconds = 60;
    int settleSeconds = 10;
    QString extraVariable; // NAME=VALUE added to the application's environment
    QString outputFile; // where the application's standard error goes, when set
    QString executable = QStringLiteral(VX_APP_EXECUTABLE); // another build to compare with
    bool pauseUnfinished = false; // --paused: the unfinished half stored paused by the user, not downloading
};

Options optionsFrom(int argc, char** argv)
{
    const bench::Arguments args = bench::parseArguments(argc, argv);
    Options options;
    options.folder = QDir::currentPath();
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]).rfind("--", 0) != 0) {
            options.folder = QString::fromLocal8Bit(argv[i]);
            break;
        }
    }
    options.tasks = std::max(1, bench::intArgument(args, "tasks", options.tasks));
    options.runs = std::max(1, bench::intArgument(args, "runs", options.runs));
    options.seconds = std::max(1, bench::intArgument(args, "seconds", options.seconds));
    options.settleSeconds = std::max(0, bench::intArgument(args, "settle", options.settleSeconds));
    if (const auto env = args.find("env"); env != args.end())
        options.extraVariable = QString::fromStdString(env->second);
    if (const auto app = args.find("app"); app != args.end())
        options.executable = QString::fromStdString(app->second);
    if (const auto output = args.find("app-output"); output != args.end())
        options.outputFile = QString::fromStdString(output->second);
    options.pauseUnfinished = bench::intArgument(args, "paused", 0) != 0;
    return options;
}

// Runs this benchmark again inside a new network namespace, with its loopback
// interface up, under xvfb-run; returns that run's exit status.
int runInsideNamespace(int argc, char** argv)
{
    for (const char* tool : { "unshare", "ip", "xvfb-run" }) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::fprintf(stderr, "%s is not installed\n", tool);
            return 1;
        }
    }
    QStringList arguments { QStringLiteral("-n") };
    if (::geteuid() != 0)
        arguments.prepend(QStringLiteral("-r"));
    arguments << QStringLiteral("sh") << QStringLiteral("-c")
              << QStringLiteral("ip link set lo up && exec xvfb-run -a -s '-screen 0 1280x1024x24' \"$0\" \"$@\"")
              << QCoreApplication::applicationFilePath();
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QProcess inside;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kInsideVariable), QStringLiteral("1"));
    inside.setProcessEnvironment(env);
    inside.setProcessChannelMode(QProcess::ForwardedChannels);
    inside.start(QStringLiteral("unshare"), arguments);
    if (!inside.waitForFinished(-1) || inside.exitStatus() != QProcess::NormalExit) {
        std::fprintf(stderr, "the run inside the network namespace did not end normally\n");
        return 1;
    }
    return inside.exitCode();
}

// --- what /proc tells about the running process --------------------------------

std::string fileText(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// utime + stime in clock ticks from a stat file; -1 when it cannot be read.
long long cpuTicksFromStat(const std::string& stat)
{
    // The fields after the name, which may itself hold spaces and parentheses.
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long long utime = -1, stime = -1;
    // state is field 3; utime and stime are fields 14 and 15.
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number == 14)
            utime = std::stoll(field);
        if (number == 15)
            stime = std::stoll(field);
    }
    return utime < 0 || stime < 0 ? -1 : utime + stime;
}

long long statusValue(const std::string& status, const std::string& key)
{
    std::istringstream lines(status);
    return bench::statusValue(lines, key);
}

struct ThreadSample {
    long long tid = 0;
    std::string name;
    long long cpuNs = 0; // time on a CPU (schedstat), finer than the stat file's ticks
    long long wakeUps = 0; // voluntary context switches
};

struct ProcessSample {
    long long cpuTicks = 0;
    long long rssAnonKiB = 0;
    std::vector<ThreadSample> threads;
};

ProcessSample sample(qint64 pid)
{
    const std::string root = "/proc/" + std::to_string(pid);
    ProcessSample process;
    process.cpuTicks = cpuTicksFromStat(fileText(root + "/stat"));
    process.rssAnonKiB = statusValue(fileText(root + "/status"), "RssAnon");
    const QDir tasks(QString::fromStdString(root + "/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const std::string folder = root + "/task/" + tid.toStdString();
        ThreadSample thread;
        thread.tid = tid.toLongLong();
        thread.name = fileText(folder + "/comm");
        if (!thread.name.empty() && thread.name.back() == '\n')
            thread.name.pop_back();
        thread.cpuNs = std::strtoll(fileText(folder + "/schedstat").c_str(), nullptr, 10);
        thread.wakeUps = statusValue(fileText(folder + "/status"), "voluntary_ctxt_switches");
        process.threads.push_back(thread);
    }
    return process;
}

// --- one run -------------------------------------------------------------------

struct RunFigures {
    double listSeconds = 0;
    double cpuSecondsPer60 = 0;
    int threads = 0;
    long long rssAnonKiB = 0;
    std::vector<std::string> census;
};

// Keeps reading the process's standard error (so it never blocks on a full
// pipe) into `output` for `ms` milliseconds; false when it ended meanwhile.
bool restFor(QProcess& process, QByteArray& output, qint64 ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        process.waitForReadyRead(int(std::min<qint64>(200, std::max<qint64>(1, ms - clock.elapsed()))));
        output += process.readAllStandardError();
        if (process.state() == QProcess::NotRunning)
            return false;
    }
    return true;
}

std::optional<RunFigures> measureRun(const Options& options, const QString& storeFolder, int run)
{
    QTemporaryDir root(options.folder + QStringLiteral("/vx-app-at-rest-run-XXXXXX"));
    if (!root.isValid())
        return std::nullopt;
    const QString coreData
        = root.path() + QStringLiteral("/home/.local/share/") + QStringLiteral(VX_BUNDLE_IDENTIFIER "/CoreData");
    QDir().mkpath(coreData);
    for (const QString& name : QDir(storeFolder).entryList(QDir::Files))
        QFile::copy(storeFolder + QLatin1Char('/') + name, coreData + QLatin1Char('/') + name);

    QProcessEnvironment env = bench::sandboxedAppEnvironment(root.path(), qEnvironmentVariable("DISPLAY"));
    // The cookie xvfb-run made for its screen.
    if (qEnvironmentVariableIsSet("XAUTHORITY"))
        env.insert(QStringLiteral("XAUTHORITY"), qEnvironmentVariable("XAUTHORITY"));
    if (const qsizetype eq = options.extraVariable.indexOf(QLatin1Char('=')); eq > 0)
        env.insert(options.extraVariable.left(eq), options.extraVariable.mid(eq + 1));
    QProcess app;
    app.setProcessEnvironment(env);
    app.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    app.start(options.executable, {});
    QByteArray seen;
    if (!bench::waitForLine(app, seen, "Session started successfully version=", 180'000)) {
        std::fprintf(stderr, "run %d: the task list never came up\n%s\n", run, seen.right(4'000).constData());
        app.kill();
        app.waitForFinished(5'000);
        return std::nullopt;
    }
    RunFigures figures;
    figures.listSeconds = double(clock.nsecsElapsed()) / 1e9;
    if (!restFor(app, seen, qint64(options.settleSeconds) * 1'000))
        return std::nullopt;

    const qint64 pid = app.processId();
    const ProcessSample before = sample(pid);
    QElapsedTimer window;
    window.start();
    if (!restFor(app, seen, qint64(options.seconds) * 1'000))
        return std::nullopt;
    const ProcessSample after = sample(pid);
    const double windowSeconds = double(window.nsecsElapsed()) / 1e9;
    const double ticksPerSecond = double(::sysconf(_SC_CLK_TCK));

    figures.cpuSecondsPer60 = double(after.cpuTicks - before.cpuTicks) / ticksPerSecond * 60.0 / windowSeconds;
    figures.threads = int(after.threads.size());
    figures.rssAnonKiB = after.rssAnonKiB;
    std::vector<ThreadSample> threads = after.threads;
    std::sort(threads.begin(), threads.end(),
        [](const ThreadSample& a, const ThreadSample& b) { return std::tie(a.name, a.tid) < std::tie(b.name, b.tid); });
    for (const ThreadSample& thread : threads) {
        const auto earlier = std::find_if(before.threads.begin(), before.threads.end(),
            [&](const ThreadSample& other) { return other.tid == thread.tid; });
        const bool isNew = earlier == before.threads.end();
        const long long cpuNs = thread.cpuNs - (isNew ? 0 : earlier->cpuNs);
        const long long wakeUps = thread.wakeUps - (isNew ? 0 : earlier->wakeUps);
        char line[160];
        std::snprintf(line, sizeof line, "  %-16s tid %-8lld CPU %7.1f ms  wake-ups %6lld%s", thread.name.c_str(),
            thread.tid, double(cpuNs) / 1e6, wakeUps, isNew ? "  (started in the window)" : "");
        figures.census.emplace_back(line);
    }
    for (const ThreadSample& thread : before.threads) {
        const bool ended = std::none_of(after.threads.begin(), after.threads.end(),
            [&](const ThreadSample& other) { return other.tid == thread.tid; });
        if (ended)
            figures.census.push_back(
                "  " + thread.name + " tid " + std::to_string(thread.tid) + " ended in the window");
    }

    ::kill(pid_t(pid), SIGTERM);
    if (!app.waitForFinished(30'000)) {
        std::fprintf(stderr, "run %d: SIGTERM did not end the application\n", run);
        app.kill();
        app.waitForFinished(5'000);
    }
    if (!options.outputFile.isEmpty()) {
        QFile output(options.outputFile);
        if (output.open(QIODevice::Append))
            output.write(seen + app.readAllStandardError());
    }
    return figures;
}

QCoro::Task<int> run(Options options)
{
    QTemporaryDir scratch(options.folder + QStringLiteral("/vx-app-at-rest-XXXXXX"));
    if (!scratch.isValid())
        co_return 1;
    // The benchmark's own logs and settings stay in its scratch folder.
    bench::keepRunDataIn(scratch.path() + QStringLiteral("/bench"));
    setBridgeLogSink([](BridgeLogLevel, const std::string&) {});
    const QString storeFolder = scratch.path() + QStringLiteral("/store");
    {
        PersistenceController persistence(storeFolder + QStringLiteral("/VendrelStore.sqlite"));
        CoreDataTorrentTaskRepository repository(persistence);
        QElapsedTimer setup;
        setup.start();
        auto stored = bench::storeTasksWithResumeData(
            scratch.path() + QStringLiteral("/library"), options.tasks, repository, options.pauseUnfinished);
        if (!co_await stored) {
            std::fprintf(stderr, "setup failed\n");
            co_return 1;
        }
        std::printf("setup: %d tasks (%d finished on disk, the rest %s) stored with resume data in %.1f s\n",
            options.tasks, (options.tasks + 1) / 2, options.pauseUnfinished ? "paused" : "downloading",
            setup.nsecsElapsed() / 1e9);
    }
    if (!options.extraVariable.isEmpty())
        std::printf("application environment also holds %s\n", qPrintable(options.extraVariable));

    std::vector<double> list, cpu, threads, rss;
    std::vector<std::string> census;
    for (int number = 1; number <= options.runs; ++number) {
        const std::optional<RunFigures> figures = measureRun(options, storeFolder, number);
        if (!figures)
            co_return 1;
        std::printf("run %d: first list %.2f s after exec, at rest %.3f CPU s per 60 s (%.2f %% of a core), "
                    "%d threads, RssAnon %lld KiB\n",
            number, figures->listSeconds, figures->cpuSecondsPer60, figures->cpuSecondsPer60 / 60.0 * 100.0,
            figures->threads, figures->rssAnonKiB);
        std::fflush(stdout);
        list.push_back(figures->listSeconds);
        cpu.push_back(figures->cpuSecondsPer60);
        threads.push_back(figures->threads);
        rss.push_back(double(figures->rssAnonKiB));
        census = figures->census;
    }
    std::printf("threads of the last run over its %d s at rest:\n", options.seconds);
    for (const std::string& line : census)
        std::printf("%s\n", line.c_str());
    std::printf("median of %d, %d tasks, %d s at rest after %d s of settling:\n", options.runs, options.tasks,
        options.seconds, options.settleSeconds);
    std::printf("first list after exec: %.2f s\n", median(list));
    std::printf("CPU at rest: %.3f s per 60 s, %.2f %% of a core (target <= 0.5 %% at 1,000 tasks)\n", median(cpu),
        median(cpu) / 60.0 * 100.0);
    std::printf("threads at rest: %.0f\n", median(threads));
    std::printf("RssAnon at rest: %.0f KiB (target <= 40960 KiB at 1,000 tasks)\n", median(rss));
    co_return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_LOGGING_RULES", "*.debug=false\n*.info=false");
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariable(kInsideVariable) != QLatin1String("1"))
        return runInsideNamespace(argc, argv);
    const Options options = optionsFrom(argc, argv);
    return bench::runOnEventLoop(app, [&] { return run(options); });
}
