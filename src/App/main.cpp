#include "App/VendrelApp.h"
#include "Shared/Concurrency/Core/MallocArenas.h"

#include <QApplication>
#include <QThreadPool>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

// The global pool runs the engine calls, which the engine bridge serialises on
// its own queue anyway, and a few short file-system reads. Its threads are
// woken in turn, so none of them ever idles long enough to expire: as many as
// there are cores stayed alive for work that two threads do.
constexpr int kGlobalPoolThreads = 2;

} // namespace

int main(int argc, char** argv)
{
    vx::capMallocArenas();
    // The system player's streaming was proven on Qt's GStreamer back end;
    // Debian's Qt also ships an FFmpeg one. A value set by the user wins.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
    // No Qt::AA_ShareOpenGLContexts here: with it the application object makes
    // an OpenGL context at once. The web-view module's loader makes the shared
    // context the web engine needs at the first web page.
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
