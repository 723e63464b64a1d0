/*
 * Checks how a label becomes the name the system reports for a thread. A helper starts a thread
 * that reads its own name, and the tests compare such names after direct naming, on a serial
 * queue's worker and around a scoped name. Names are captured by reference and read only after the
 * join, so no lock is needed.
 */
#include "Shared/Concurrency/Core/ThreadName.h"
#include "Shared/Concurrency/Core/SerialQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// The name a new thread started now by the calling thread gets.
std::string nameOfAThreadStartedHere()
{
    std::string name;
    std::thread([&] { name = vx::currentThreadName(); }).join();
    return name;
}

} // namespace

TEST(ThreadName, KeepsTheEndOfALabelTooLongForTheSystem)
{
    struct Case {
        std::string label;
        std::string shown;
    };
    // Expected names hold at most 15 characters and lose their front: "com.vendrel.session" has
    // 19, so "com." goes and "vendrel.session" stays.
    const Case cases[] = {
        { "libtorrent", "libtorrent" },
        { "exactly-15-char", "exactly-15-char" },
        { "com.vendrel.session", "vendrel.session" },
        { "com.vendrel.task-checkpoints", "ask-checkpoints" },
    };
    for (const Case& test : cases) {
        std::string shown;
        std::thread([&] {
            vx::nameCurrentThread(test.label);
            shown = vx::currentThreadName();
        }).join();
        EXPECT_EQ(shown, test.shown) << test.label;
    }
}

TEST(ThreadName, SerialQueueWorkersCarryTheirLabel)
{
    vx::SerialQueue queue("com.vendrel.session.completions");
    EXPECT_EQ(queue.sync([] { return vx::currentThreadName(); }), "ion.completions");
}

TEST(ThreadName, ThreadsStartedInAScopedNameCarryItAndTheStarterGetsItsOwnBack)
{
    std::string inScope, afterScope, starterAfter;
    // Naming happens on a separate starter thread, so the test runner's own thread keeps its name.
    std::thread([&] {
        vx::nameCurrentThread("vx.starter");
        {
            const vx::ScopedThreadName starting("libtorrent");
            inScope = nameOfAThreadStartedHere();
        }
        afterScope = nameOfAThreadStartedHere();
        starterAfter = vx::currentThreadName();
    }).join();
    EXPECT_EQ(inScope, "libtorrent");
    EXPECT_EQ(afterScope, "vx.starter");
    EXPECT_EQ(starterAfter, "vx.starter");
}
