// Logging throughput with file output on: what a caller pays per line, and how
// many lines per second reach the files when four threads log at once.
//
//   log_throughput [lines per thread] [runs]
//
// Prints one line per figure; the last lines are medians over the runs.
#include "Shared/Logging/LogManager.h"

#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
    double callerNanosPerLine; // mean time inside log() per call
    double worstCallerMicros; // slowest single call seen
    double linesPerSecond; // from the first call to the flushed file
};

Figures run(int threads, int linesPerThread)
{
    QTemporaryDir dir;
    vx::LogConfig config;
    config.consoleLoggingEnabled = false; // the system log is not part of the file path being measured
    vx::LogManager log(dir.path() + QStringLiteral("/Logs"), config);

    std::vector<double> callerNanos(threads);
    std::vector<double> worst(threads);
    const auto start = Clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            const QString message = QStringLiteral("[TorrentStore] Refresh finished taskCount=12 thread=%1").arg(t);
            double total = 0;
            double slowest = 0;
            for (int i = 0; i < linesPerThread; ++i) {
                const auto before = Clock::now();
                log.log(vx::LogLevel::Info, message, vx::LogCategory::Torrent, __FILE__, "run", __LINE__);
                const double ns = std::chrono::duration<double, std::nano>(Clock::now() - before).count();
                total += ns;
                slowest = std::max(slowest, ns);
            }
            callerNanos[t] = total / linesPerThread;
            worst[t] = slowest / 1000.0;
        });
    }
    for (auto& w : workers)
        w.join();
    log.flush();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    Figures f {};
    for (int t = 0; t < threads; ++t) {
        f.callerNanosPerLine += callerNanos[t] / threads;
        f.worstCallerMicros = std::max(f.worstCallerMicros, worst[t]);
    }
    f.linesPerSecond = threads * double(linesPerThread) / seconds;
    return f;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int linesPerThread = argc > 1 ? std::atoi(argv[1]) : 250'000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;

    for (const int threads : { 1, 4 }) {
        std::vector<double> caller, rate, worst;
        for (int r = 0; r < runs; ++r) {
            const Figures f = run(threads, linesPerThread);
            std::printf("run %d threads=%d caller_ns_per_line=%.0f worst_call_us=%.1f lines_per_s=%.0f\n", r + 1,
                threads, f.callerNanosPerLine, f.worstCallerMicros, f.linesPerSecond);
            caller.push_back(f.callerNanosPerLine);
            rate.push_back(f.linesPerSecond);
            worst.push_back(f.worstCallerMicros);
        }
        std::printf("median threads=%d caller_ns_per_line=%.0f worst_call_us=%.1f lines_per_s=%.0f\n", threads,
            median(caller), median(worst), median(rate));
    }
    return 0;
}
