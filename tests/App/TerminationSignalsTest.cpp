/*
 * Sends SIGTERM, SIGINT and SIGHUP to the test process in turn and checks that the installed hook
 * runs once, later, from the event loop.
 */
#include "App/TerminationSignals.h"
#include "support/TestSandbox.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// A null new action makes sigaction() report the current handler without changing it.
bool handlerIsDefault(int signal)
{
    struct sigaction current { };
    ::sigaction(signal, nullptr, &current);
    return current.sa_handler == SIG_DFL;
}

} // namespace

// The handler only wakes the event loop; the hook runs there, on the main
// thread, whichever thread the signal landed on.
TEST(TerminationSignals, EachSignalCallsTheHookOnTheMainThread)
{
    for (const int signal : { SIGTERM, SIGINT, SIGHUP }) {
        int calls = 0;
        QThread* thread = nullptr;
        {
            vx::TerminationSignals installed([&] {
                ++calls;
                thread = QThread::currentThread();
            });
            ASSERT_TRUE(installed.isInstalled());
            ASSERT_FALSE(handlerIsDefault(signal));
            // The loop does not turn between sending the signal and the next check, so a call
            // counted there could not have come from the loop.
            std::thread([signal] { ::kill(::getpid(), signal); }).join();
            EXPECT_EQ(calls, 0) << "the hook ran inside the signal handler";
            EXPECT_TRUE(vx::test::waitUntil([&] { return calls == 1; }, 5s)) << signal;
            EXPECT_EQ(thread, QCoreApplication::instance()->thread());
            // Further turns would reveal a second call.
            vx::test::spinEventLoop(50ms);
            EXPECT_EQ(calls, 1);
        }
        EXPECT_TRUE(handlerIsDefault(signal)) << "the previous handler was not restored";
    }
}
