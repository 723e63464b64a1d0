#include "Shared/Concurrency/Core/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using namespace std::chrono_literals;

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
