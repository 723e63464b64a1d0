/*
 * Waits out a long time in bounded steps, one after another, and gives up with false when a step
 * or the token reports cancellation. The two-argument form supplies the real timer step; the other
 * holds the loop.
 */
#include "Features/Sidebar/Application/SidebarCardSleep.h"

#include "Shared/Concurrency/CancellableSleep.h"

#include <algorithm>

namespace vx {

namespace {

    QCoro::Task<bool> sleepStep(std::chrono::seconds step, CancellationToken token)
    {
        co_return co_await sleepFor(std::chrono::duration_cast<std::chrono::milliseconds>(step), token);
    }

} // namespace

QCoro::Task<bool> sidebarCardSleep(quint64 seconds, CancellationToken token)
{
    SidebarCardSleepStep step = sleepStep;
    co_return co_await sidebarCardSleep(seconds, std::move(token), std::move(step));
}

QCoro::Task<bool> sidebarCardSleep(quint64 seconds, CancellationToken token, SidebarCardSleepStep step)
{
    if (!step)
        step = sleepStep;
    quint64 remaining = seconds;
    while (remaining > 0) {
        if (token.isCancelled())
            co_return false;
        // The last step takes what is left: 200000 s runs as 86400, 86400 and 27200.
        const quint64 length = std::min(remaining, kSidebarCardSleepMaxStepSeconds);
        const bool elapsed = co_await step(std::chrono::seconds(qint64(length)), token);
        if (!elapsed || token.isCancelled())
            co_return false;
        remaining -= length;
    }
    co_return true;
}

} // namespace vx
