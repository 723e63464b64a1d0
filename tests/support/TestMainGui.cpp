#include "TestProcessFolders.h"

#include <QApplication>
#include <QThreadPool>
#include <gtest/gtest.h>

// Made before every other object of the program (lowest initialisation
// priority), so that a suite's own namespace-scope set-up of HOME or the XDG
// folders comes after it and stands; gone after all of them.
__attribute__((init_priority(101))) const vx::test::TestProcessFolders testProcessFolders;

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
    // What a test let go of with deleteLater() and no loop ran for since: a
    // network access manager among it ends its own thread only when deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
