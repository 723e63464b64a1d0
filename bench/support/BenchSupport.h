#pragma once

// The small measuring tools every benchmark under bench/ needs: summaries of
// repeated figures, CPU clocks, anonymous memory, a stopwatch, `--name=value`
// arguments, a watch on the main thread's event loop and the plumbing that runs
// a coroutine benchmark on that loop. Kept in one place so that two benchmarks
// printing "median" or "RssAnon" mean exactly the same thing.

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <malloc.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vx::bench {

// --- summaries of repeated figures -------------------------------------------

// The middle value; with an even count the upper of the two middle ones, so the
// figure is always one that was really measured. 0 when nothing was measured.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The value below which `fraction` (0.99 for the 99th percentile) of the others
// lie, again always a measured one. 0 when nothing was measured.
inline double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

struct Spread {
    double median = 0, min = 0, max = 0;
};

inline Spread spreadOf(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    return { values[values.size() / 2], values.front(), values.back() };
}

// --- clocks and memory ---------------------------------------------------------

// CPU time of the calling thread alone: on a shared machine it counts only the
// work done, not the time spent waiting to run.
inline double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// CPU time of all of the process's threads.
inline double processCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The number after "key:" in a /proc status text (a process's or a
// thread's); -1 when the key is missing.
inline long long statusValue(std::istream& status, const std::string& key)
{
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0)
            return std::strtoll(line.c_str() + key.size() + 1, nullptr, 10);
    }
    return -1;
}

// The process's anonymous resident memory, without the file pages a
// memory-mapped disk back end keeps resident; -1 when it cannot be read.
inline long long rssAnonKiB()
{
    std::ifstream status("/proc/self/status");
    return statusValue(status, "RssAnon");
}

// What malloc holds, over all its arenas: the bytes of live allocations and
// the free bytes it keeps rather than returning them to the system.
struct MallocFigures {
    long long inUseKiB = 0;
    long long heldFreeKiB = 0;
};
inline MallocFigures mallocFigures()
{
    const struct mallinfo2 info = mallinfo2();
    return { static_cast<long long>((info.uordblks + info.hblkhd) / 1024),
        static_cast<long long>(info.fordblks / 1024) };
}

// Wall time on the monotonic clock from construction or the last restart().
class Stopwatch {
public:
    using Clock = std::chrono::steady_clock;

    void restart() { start_ = Clock::now(); }
    Clock::duration elapsed() const { return Clock::now() - start_; }
    double elapsedMs() const { return std::chrono::duration<double, std::milli>(elapsed()).count(); }
    double elapsedSeconds() const { return std::chrono::duration<double>(elapsed()).count(); }

private:
    Clock::time_point start_ = Clock::now();
};

// Wall time of one call of `work`.
template <class Work> double timedMs(Work&& work)
{
    const Stopwatch stopwatch;
    std::forward<Work>(work)();
    return stopwatch.elapsedMs();
}

// --- arguments -----------------------------------------------------------------

// `--name=value` arguments by name; a bare `--name` reads as "1". Anything not
// starting with "--" is left to the benchmark.
using Arguments = std::map<std::string, std::string>;

inline Arguments parseArguments(int argc, char** argv)
{
    Arguments args;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--", 0) != 0)
            continue;
        const auto eq = arg.find('=');
        args[arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2)]
            = eq == std::string::npos ? "1" : arg.substr(eq + 1);
    }
    return args;
}

inline int intArgument(const Arguments& args, const std::string& name, int fallback)
{
    const auto found = args.find(name);
    return found == args.end() ? fallback : std::stoi(found->second);
}

// --- the main thread's event loop ----------------------------------------------

// How long the event loop of the thread it lives on is held up: a 1 ms precise
// timer runs on it, and the watch keeps the longest gap between two of its
// runs, and how many gaps exceed `countGapsOver`.
class EventLoopWatch {
public:
    static constexpr std::chrono::milliseconds interval { 1 };

    explicit EventLoopWatch(std::chrono::nanoseconds countGapsOver = std::chrono::nanoseconds::max())
        : countOver_(countGapsOver.count())
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(interval);
        QObject::connect(&timer_, &QTimer::timeout, [this] { note(); });
    }
    void start()
    {
        clock_.start();
        last_ = 0;
        longest_ = 0;
        over_ = 0;
        watched_ = 0;
        timer_.start();
    }
    void stop()
    {
        timer_.stop();
        note();
        watched_ = clock_.nsecsElapsed();
    }

    // The longest the loop went without running the timer.
    double longestGapMs() const { return double(longest_) / 1e6; }
    // How much later than due the timer ran at worst; never below 0.
    double worstLatenessMs() const
    {
        const qint64 intervalNs = std::chrono::nanoseconds(interval).count();
        return double(std::max<qint64>(0, longest_ - intervalNs)) / 1e6;
    }
    int gapsOver() const { return over_; }
    double watchedSeconds() const { return double(watched_) / 1e9; }

private:
    void note()
    {
        const qint64 now = clock_.nsecsElapsed();
        const qint64 gap = now - last_;
        longest_ = std::max(longest_, gap);
        over_ += gap > countOver_ ? 1 : 0;
        last_ = now;
    }

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 countOver_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
    qint64 watched_ = 0;
    int over_ = 0;
};

// --- running a benchmark -------------------------------------------------------

// Where a benchmark's scratch folder goes: inside the folder given as the first
// argument, or inside the working folder; a QTemporaryDir template named `name`.
inline QString scratchTemplate(int argc, char** argv, const QString& name)
{
    const QString parent = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    return parent + QLatin1Char('/') + name + QStringLiteral("-XXXXXX");
}

// Logs, settings and data of the run stay in `folder`, and nothing reaches an
// outside service.
inline void keepRunDataIn(const QString& folder)
{
    qputenv("VENDREL_TEST_DATA_ROOT", QFile::encodeName(folder));
    qputenv("VENDREL_DISABLE_EXTERNAL_SERVICES", "1");
}

// Starts the coroutine `makeTask()` returns once the event loop runs, and
// returns its exit code after it has finished and the loop has ended.
template <class MakeTask> int runOnEventLoop(QCoreApplication& app, MakeTask makeTask)
{
    int exitCode = 0;
    QTimer::singleShot(0, [&] {
        auto task = makeTask();
        task.then([&](int code) {
            exitCode = code;
            QCoreApplication::exit(code);
        });
    });
    app.exec();
    return exitCode;
}

} // namespace vx::bench
