#include "App/VendrelApp.h"

#include <QApplication>
#include <QThreadPool>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <unistd.h>

namespace {

// glibc gives a thread that allocates while the other arenas are busy an arena
// of its own (up to eight per core) and keeps most of what each arena freed,
// so every engine, pool and queue thread grew the anonymous memory. Two arenas
// hold it down at no CPU cost worth measuring. Set before any thread starts;
// MALLOC_ARENA_MAX or a glibc tunable set by the user wins.
void capMallocArenas()
{
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (std::getenv("MALLOC_ARENA_MAX") || (tunables && std::strstr(tunables, "arena_max")))
        return;
    mallopt(M_ARENA_MAX, 2);
}

// The global pool runs the engine calls, which the engine bridge serialises on
// its own queue anyway, and a few short file-system reads. Its threads are
// woken in turn, so none of them ever idles long enough to expire: as many as
// there are cores stayed alive for work that two threads do.
constexpr int kGlobalPoolThreads = 2;

} // namespace

int main(int argc, char** argv)
{
    capMallocArenas();
    QApplication app(argc, argv);
    QThreadPool::globalInstance()->setMaxThreadCount(kGlobalPoolThreads);
    vx::VendrelApp::prepareApplicationIdentity();

    // Settled before logging, the database or any window exists: a second
    // launch only hands its arguments over.
    const QStringList arguments = app.arguments().mid(1);
    vx::SingleInstance* instance = nullptr;
    if (const std::optional<int> status = vx::VendrelApp::settleSingleInstance(instance, arguments)) {
        // Nothing of this process outlives it: leaving at once spares the
        // teardown (and the font set-up it would trigger) the launch waits for.
        std::fflush(nullptr);
        ::_exit(*status);
    }

    vx::VendrelApp::Options options;
    options.instance = instance;
    options.arguments = arguments;
    vx::VendrelApp vendrel(std::move(options));
    return vendrel.exec();
}
