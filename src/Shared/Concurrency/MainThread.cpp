/*
 * Tells whether the caller is on the application object's thread and, if not, resumes a coroutine
 * there through a queued call.
 */
#include "Shared/Concurrency/MainThread.h"

#include <QCoreApplication>
#include <QThread>

namespace vx {

bool isMainThread()
{
    // With no application object the answer is false, so a hop would suspend.
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool MainThreadHop::await_ready() const noexcept
{
    return isMainThread();
}

void MainThreadHop::await_suspend(std::coroutine_handle<> handle) const
{
    Q_ASSERT_X(QCoreApplication::instance(), "resumeOnMainThread", "needs a QCoreApplication");
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
}

} // namespace vx
