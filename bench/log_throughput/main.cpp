// Logging throughput with file output on: what a caller pays per line, and how
// many lines per second reach the files when several threads log at once.
//
//   log_throughput [lines per thread] [runs]
//
// Two kinds of run, each repeated and summed up by its median:
// - flood: every thread logs as fast as it can (the writer's ceiling, and the
//   caller's cost under the worst lock contention);
// - paced: four threads together log 200,000 lines a second for three seconds,
//   the sustained rate the service must carry; the caller's cost per line, its
//   99th percentile, and the time the final flush needed to catch up.
#include "Shared/Logging/LogManager.h"

#include "BenchSupport.h"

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
using namespace std::chrono_literals;
using vx::bench::median;

struct Figures {
    double callerNanosPerLine = 0; // mean time inside log() per call
    double callerP99Nanos = 0;
    double worstCallerMicros = 0; // slowest single call seen
    double linesPerSecond = 0; // from the first call to the flushed file
    double flushMillis = 0; // how long the final flush waited for the writer
};

vx::LogConfig fileOnly()
{
    vx::LogConfig config;
    config.consoleLoggingEnabled = false; // the system log is not part of the file path being measured
    return config;
}

// `linesPerSecondPerThread` 0 means as fast as possible.
Figures run(int threads, int linesPerThread, double linesPerSecondPerThread)
{
    QTemporaryDir dir;
    vx::LogManager log(dir.path() + QStringLiteral("/Logs"), fileOnly());

    std::vector<std::vector<float>> samples(threads);
    const auto start = Clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            const QString message = QStringLiteral("[TorrentStore] Refresh finished taskCount=12 thread=%1").arg(t);
            auto& mine = samples[t];
            mine.reserve(linesPerThread);
            constexpr int kBurst = 100;
            for (int i = 0; i < linesPerThread; ++i) {
                if (linesPerSecondPerThread > 0 && i % kBurst == 0) {
                    const auto due = start
                        + std::chrono::duration_cast<Clock::duration>(
                            std::chrono::duration<double>(i / linesPerSecondPerThread));
                    std::this_thread::sleep_until(due);
                }
                const auto before = Clock::now();
                log.log(vx::LogLevel::Info, message, vx::LogCategory::Torrent, __FILE__, "run", __LINE__);
                mine.push_back(std::chrono::duration<float, std::nano>(Clock::now() - before).count());
            }
        });
    }
    for (auto& w : workers)
        w.join();
    const auto flushStart = Clock::now();
    log.flush();
    const auto end = Clock::now();

    std::vector<float> all;
    for (const auto& s : samples)
        all.insert(all.end(), s.begin(), s.end());
    Figures f;
    double total = 0;
    for (float ns : all)
        total += ns;
    f.callerNanosPerLine = total / all.size();
    std::sort(all.begin(), all.end());
    f.callerP99Nanos = all[all.size() * 99 / 100];
    f.worstCallerMicros = all.back() / 1000.0;
    f.linesPerSecond = all.size() / std::chrono::duration<double>(end - start).count();
    f.flushMillis = std::chrono::duration<double, std::milli>(end - flushStart).count();
    return f;
}

void report(const char* kind, int threads, int lines, double rate, int runs)
{
    std::vector<double> mean, p99, worst, perSecond, flush;
    for (int r = 0; r < runs; ++r) {
        const Figures f = run(threads, lines, rate);
        std::printf("run %d %s threads=%d caller_ns_per_line=%.0f caller_p99_ns=%.0f worst_call_us=%.1f "
                    "lines_per_s=%.0f final_flush_ms=%.1f\n",
            r + 1, kind, threads, f.callerNanosPerLine, f.callerP99Nanos, f.worstCallerMicros, f.linesPerSecond,
            f.flushMillis);
        mean.push_back(f.callerNanosPerLine);
        p99.push_back(f.callerP99Nanos);
        worst.push_back(f.worstCallerMicros);
        perSecond.push_back(f.linesPerSecond);
        flush.push_back(f.flushMillis);
    }
    std::printf("median %s threads=%d caller_ns_per_line=%.0f caller_p99_ns=%.0f worst_call_us=%.1f "
                "lines_per_s=%.0f final_flush_ms=%.1f\n",
        kind, threads, median(mean), median(p99), median(worst), median(perSecond), median(flush));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int linesPerThread = argc > 1 ? std::atoi(argv[1]) : 250'000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;

    report("flood", 1, linesPerThread, 0, runs);
    report("flood", 4, linesPerThread, 0, runs);
    // 4 x 50,000 lines a second for three seconds.
    report("paced", 4, 150'000, 50'000, std::max(1, runs / 2));
    return 0;
}
