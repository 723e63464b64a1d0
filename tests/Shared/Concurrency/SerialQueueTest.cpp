#include "Shared/Concurrency/Core/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// How often the thread has blocked so far (it counts one each time it waits).
long long voluntarySwitches(pid_t thread)
{
    std::ifstream status("/proc/self/task/" + std::to_string(thread) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
            return std::stoll(line.substr(line.find(':') + 1));
    }
    return -1;
}

} // namespace

TEST(SerialQueue, RunsItemsInSubmissionOrderOnOneThread)
{
    vx::SerialQueue queue("com.vendrel.test.order");
    std::vector<int> seen;
    std::thread::id worker;
    for (int i = 0; i < 100; ++i) {
        queue.async([&, i] {
            if (i == 0)
                worker = std::this_thread::get_id();
            EXPECT_EQ(worker, std::this_thread::get_id());
            seen.push_back(i);
        });
    }
    queue.drain();
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(seen[i], i);
    EXPECT_NE(worker, std::this_thread::get_id());
}

TEST(SerialQueue, SyncReturnsValuesAndRethrows)
{
    vx::SerialQueue queue("com.vendrel.test.sync");
    EXPECT_EQ(queue.sync([] { return 42; }), 42);
    EXPECT_THROW(queue.sync([]() -> int { throw std::runtime_error("boom"); }), std::runtime_error);
    // The queue keeps working after a failed item.
    EXPECT_EQ(queue.sync([] { return std::string("ok"); }), "ok");
}

TEST(SerialQueue, SyncFromItsOwnThreadIsRefused)
{
    vx::SerialQueue queue("com.vendrel.test.reentry");
    bool refused = queue.sync([&] {
        try {
            queue.sync([] {});
        } catch (const vx::SerialQueueDeadlock&) {
            return true;
        }
        return false;
    });
    EXPECT_TRUE(refused);
}

TEST(SerialQueue, DelayedWorkRunsAfterItsDelayInDueOrder)
{
    vx::SerialQueue queue("com.vendrel.test.delay");
    std::mutex m;
    std::vector<int> order;
    const auto start = std::chrono::steady_clock::now();
    std::atomic<std::chrono::steady_clock::duration> firstAt {};
    queue.asyncAfter(60ms, [&] {
        std::lock_guard l(m);
        order.push_back(2);
    });
    queue.asyncAfter(30ms, [&] {
        firstAt = std::chrono::steady_clock::now() - start;
        std::lock_guard l(m);
        order.push_back(1);
    });
    queue.async([&] {
        std::lock_guard l(m);
        order.push_back(0);
    });
    std::this_thread::sleep_for(150ms);
    queue.drain();
    std::lock_guard l(m);
    EXPECT_EQ(order, (std::vector<int> { 0, 1, 2 }));
    EXPECT_GE(firstAt.load(), 30ms);
}

// The worker sleeps towards the earliest deadline while other threads schedule
// more work: the delayed items grow many times under the waiting worker. An item due before the one it waits for must
// still run on time. (Under AddressSanitizer this also catches a wait that keeps reading the deadline from the heap's
// old storage.)
TEST(SerialQueue, DelayedWorkScheduledWhileTheWorkerWaitsRunsOnTime)
{
    using Clock = vx::SerialQueue::Clock;
    vx::SerialQueue queue("com.vendrel.test.delay-growth");
    std::atomic<int> ranTooEarly { 0 };
    const auto start = Clock::now();
    queue.asyncAfter(30s, [&] { ++ranTooEarly; });
    for (int i = 0; i < 3000; ++i) {
        queue.asyncAfter(60s + i * 1ms, [&] { ++ranTooEarly; });
        if (i % 50 == 0)
            std::this_thread::sleep_for(200us); // the worker goes back to its wait
    }
    auto ran = std::make_shared<std::promise<Clock::duration>>();
    auto ranAt = ran->get_future();
    queue.asyncAfter(40ms, [ran, start] { ran->set_value(Clock::now() - start); });

    ASSERT_EQ(ranAt.wait_for(10s), std::future_status::ready) << "the earlier item waited for the later deadline";
    EXPECT_GE(ranAt.get(), 40ms);
    EXPECT_EQ(ranTooEarly.load(), 0);
}

// Time-outs scheduled and cancelled on the worker itself, as the engine bridge
// does with the time-out of an operation that ended: they neither run nor wake
// the worker when they would have been due. Work due at the same moment still
// runs, and a ticket cannot cancel what ran or was cancelled already.
TEST(SerialQueue, CancelledDelayedWorkNeitherRunsNorWakesTheWorker)
{
    vx::SerialQueue queue("com.vendrel.test.cancel");
    std::atomic<int> cancelledRan { 0 }, keptRan { 0 };
    pid_t worker = 0;
    queue.sync([&] {
        worker = ::gettid();
        std::vector<vx::SerialQueue::DelayedTicket> tickets;
        for (int i = 0; i < 100; ++i)
            tickets.push_back(queue.asyncAfter(300ms + i * 1ms, [&] { ++cancelledRan; }));
        for (const auto& ticket : tickets)
            EXPECT_TRUE(queue.cancelDelayed(ticket));
    });
    std::this_thread::sleep_for(100ms); // the worker is back in its wait
    const long long before = voluntarySwitches(worker);
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(voluntarySwitches(worker), before) << "the worker woke for cancelled work";
    EXPECT_EQ(cancelledRan.load(), 0);

    const auto kept = queue.asyncAfter(10ms, [&] { ++keptRan; });
    const auto dropped = queue.asyncAfter(10ms, [&] { ++cancelledRan; });
    EXPECT_TRUE(queue.cancelDelayed(dropped));
    std::this_thread::sleep_for(100ms);
    queue.drain();
    EXPECT_EQ(keptRan.load(), 1);
    EXPECT_EQ(cancelledRan.load(), 0);
    EXPECT_FALSE(queue.cancelDelayed(kept));
    EXPECT_FALSE(queue.cancelDelayed(dropped));
}

TEST(SerialQueue, DestructionRunsWhatIsQueued)
{
    std::atomic<int> ran { 0 };
    {
        vx::SerialQueue queue("com.vendrel.test.teardown");
        for (int i = 0; i < 10; ++i)
            queue.async([&] {
                std::this_thread::sleep_for(1ms);
                ++ran;
            });
    }
    EXPECT_EQ(ran.load(), 10);
}
