#include <QApplication>
#include <QThreadPool>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VENDREL_DISABLE_EXTERNAL_SERVICES", "1");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // The shared pool's threads end before the process runs its exit handlers:
    // a library's clean-up there (OpenSSL's) cannot free what a thread still
    // alive keeps, and the leak checker would report it.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}
