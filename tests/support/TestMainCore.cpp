#include <QCoreApplication>
#include <gtest/gtest.h>

// Tests run inside a Qt event loop's application object so that timers,
// queued calls and coroutines work; each test spins the loop as it needs.
int main(int argc, char** argv)
{
    qputenv("VENDREL_DISABLE_EXTERNAL_SERVICES", "1");
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
