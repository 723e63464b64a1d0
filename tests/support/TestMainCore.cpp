#include <QCoreApplication>
#include <QThreadPool>
#include <gtest/gtest.h>

// Tests run inside a Qt event loop's application object so that timers,
// queued calls and coroutines work; each test spins the loop as it needs.
int main(int argc, char** argv)
{
    qputenv("VENDREL_DISABLE_EXTERNAL_SERVICES", "1");
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // The shared pool's threads end before the process runs its exit handlers:
    // a library's clean-up there (OpenSSL's) cannot free what a thread still
    // alive keeps, and the leak checker would report it.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}
