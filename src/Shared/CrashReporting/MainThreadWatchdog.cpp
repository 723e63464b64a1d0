/*
 * Detects when the thread that built the watchdog stops serving its Qt event loop and hands that
 * thread's stack to a callback. The watchdog thread queues a ping to an object living on the
 * watched thread; running the ping sets an atomic flag, which a later pass of the loop turns into
 * an answer for the detector. When a ping waits out the time-out, a signal makes the watched
 * thread record its own frames, and these are then symbolized.
 */
#include "Shared/CrashReporting/MainThreadWatchdog.h"

#include "Shared/Concurrency/Core/ThreadName.h"
#include "Shared/CrashReporting/StackSymbolization.h"

#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <execinfo.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vx {

void HangDetector::pinged(Clock::time_point at)
{
    pingedAt_ = at;
    reported_ = false;
}

void HangDetector::answered()
{
    pingedAt_.reset();
    reported_ = false;
}

bool HangDetector::checkForHang(Clock::time_point now)
{
    // The limit is inclusive: with a 2000 ms time-out, a ping sent at 0 is a hang at 2000 but not
    // at 1999. reported_ then mutes it until answered() or a new ping.
    if (!pingedAt_ || reported_ || now - *pingedAt_ < timeout_)
        return false;
    reported_ = true;
    return true;
}

std::chrono::milliseconds HangDetector::waitingFor(Clock::time_point now) const
{
    if (!pingedAt_)
        return std::chrono::milliseconds(0);
    return std::chrono::duration_cast<std::chrono::milliseconds>(now - *pingedAt_);
}

namespace {

    constexpr int kMaxFrames = 128;

    // One capture at a time; the handler writes only these.
    std::mutex captureMutex;
    void* capturedFrames[kMaxFrames];
    std::atomic<int> capturedCount { 0 };
    std::atomic<bool> captureDone { false };

    int captureSignal()
    {
        // SIGRTMIN is a run-time value in glibc, so the number is computed on demand rather than
        // held in a constant.
        return SIGRTMIN + 3;
    }

    void handleCaptureSignal(int)
    {
        // The relaxed count is published by the release store after it; the acquire load in
        // captureStack() makes the frames and count visible together.
        capturedCount.store(::backtrace(capturedFrames, kMaxFrames), std::memory_order_relaxed);
        captureDone.store(true, std::memory_order_release);
    }

    void installCaptureHandler()
    {
        static std::once_flag once;
        std::call_once(once, [] {
            void* warmUp[2];
            ::backtrace(warmUp, 2); // loads the unwinder outside the handler
            struct sigaction action { };
            action.sa_handler = &handleCaptureSignal;
            action.sa_flags = SA_RESTART;
            sigemptyset(&action.sa_mask);
            ::sigaction(captureSignal(), &action, nullptr);
        });
    }

} // namespace

long MainThreadWatchdog::currentThreadId()
{
    return static_cast<long>(::syscall(SYS_gettid));
}

std::optional<CrashStackTrace> MainThreadWatchdog::captureStack(long threadId, std::chrono::milliseconds wait)
{
    installCaptureHandler();
    std::lock_guard lock(captureMutex);
    // Cleared before the signal goes out, or the flag of an earlier capture would end the wait at
    // once.
    captureDone.store(false);
    if (::syscall(SYS_tgkill, ::getpid(), threadId, captureSignal()) != 0)
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!captureDone.load(std::memory_order_acquire)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const int count = capturedCount.load(std::memory_order_relaxed);
    // Drop the handler and the signal trampoline.
    std::vector<void*> addresses;
    // With 0 or 1 captured frames, min() starts the loop at count, so the list stays empty.
    for (int i = std::min(2, count); i < count; ++i)
        addresses.push_back(capturedFrames[i]);
    return StackSymbolization::fromAddresses(addresses);
}

MainThreadWatchdog::MainThreadWatchdog(std::chrono::milliseconds timeout, std::function<void(MainThreadHang)> onHang)
    : timeout_(std::max(timeout, std::chrono::milliseconds(1)))
    , onHang_(std::move(onHang))
    , watchedThreadId_(currentThreadId())
    , pingTarget_(new QObject)
{
    installCaptureHandler();
    thread_ = std::thread([this] {
        nameCurrentThread("com.vendrel.main-thread-watchdog");
        run();
    });
}

MainThreadWatchdog::~MainThreadWatchdog()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // run() posts to pingTarget_, so the thread must have ended before that object goes.
    thread_.join();
    // Queued pings to it are discarded with it.
    if (pingTarget_->thread() == QThread::currentThread())
        delete pingTarget_;
    else
        pingTarget_->deleteLater();
}

void MainThreadWatchdog::run()
{
    // Five checks per time-out within bounds: 2000 ms gives a 400 ms tick, 20 ms gives 10, 60000
    // ms gives 1000.
    const auto tick = std::clamp(timeout_ / 5, std::chrono::milliseconds(10), std::chrono::milliseconds(1000));
    HangDetector detector(timeout_);
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const auto now = HangDetector::Clock::now();
        // exchange() consumes the answer, so the same pass can send the next ping.
        if (shared_->answered.exchange(false))
            detector.answered();
        if (!detector.isAwaitingAnswer()) {
            detector.pinged(now);
            QMetaObject::invokeMethod(
                pingTarget_, [shared = shared_] { shared->answered = true; }, Qt::QueuedConnection);
        } else if (detector.checkForHang(now)) {
            // Unlocked because capture and callback can take long and the destructor needs mutex_
            // to set stopping_.
            lock.unlock();
            MainThreadHang hang;
            hang.blockedFor = detector.waitingFor(now);
            hang.stackTrace
                = captureStack(watchedThreadId_, std::chrono::milliseconds(500)).value_or(CrashStackTrace {});
            onHang_(std::move(hang));
            lock.lock();
            continue;
        }
        wake_.wait_for(lock, tick, [this] { return stopping_; });
    }
}

} // namespace vx
