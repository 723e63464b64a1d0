#pragma once

#include "Shared/CrashReporting/CrashEvent.h"

#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace vx {

// The rule of the hang watchdog, kept free of threads and clocks: the watchdog
// pings the watched thread whenever no ping is outstanding; a ping left
// unanswered for at least the time-out is one hang, reported once, until an
// answer ends it.
class HangDetector {
public:
    using Clock = std::chrono::steady_clock;

    explicit HangDetector(std::chrono::milliseconds timeout)
        : timeout_(timeout)
    {
    }

    bool isAwaitingAnswer() const { return pingedAt_.has_value(); }
    void pinged(Clock::time_point at);
    void answered();
    // True exactly once per unanswered ping that has waited at least the time-out.
    bool checkForHang(Clock::time_point now);
    std::chrono::milliseconds waitingFor(Clock::time_point now) const;

private:
    std::chrono::milliseconds timeout_;
    std::optional<Clock::time_point> pingedAt_;
    bool reported_ = false;
};

struct MainThreadHang {
    std::chrono::milliseconds blockedFor { 0 };
    CrashStackTrace stackTrace; // of the blocked thread, outermost first; empty when it could not be taken
};

// Watches the thread that creates it (the main thread, running a Qt event loop)
// from a thread of its own. When the watched thread has not run a queued ping
// for the time-out, the watchdog takes its stack (through a real-time signal
// whose handler only calls backtrace()) and calls `onHang` on the watchdog
// thread, once per blocked stretch. Stops and joins on destruction.
class MainThreadWatchdog {
public:
    MainThreadWatchdog(std::chrono::milliseconds timeout, std::function<void(MainThreadHang)> onHang);
    ~MainThreadWatchdog();
    MainThreadWatchdog(const MainThreadWatchdog&) = delete;
    MainThreadWatchdog& operator=(const MainThreadWatchdog&) = delete;

    std::chrono::milliseconds timeout() const { return timeout_; }

    // The stack of a thread of this process (by kernel thread id), outermost
    // first, or nothing when it did not answer the signal within `wait`.
    static std::optional<CrashStackTrace> captureStack(long threadId, std::chrono::milliseconds wait);
    static long currentThreadId();

private:
    struct Shared {
        std::atomic<bool> answered { false };
    };

    void run();

    const std::chrono::milliseconds timeout_;
    const std::function<void(MainThreadHang)> onHang_;
    const long watchedThreadId_;
    const std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    QObject* pingTarget_; // lives on the watched thread
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace vx
