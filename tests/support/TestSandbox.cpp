#include "support/TestSandbox.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>

namespace vx::test {

TestSandbox::TestSandbox()
    : dir_(QDir::tempPath() + "/vx-test-XXXXXX")
{
}

QString TestSandbox::path(const QString& relative) const
{
    return dir_.filePath(relative);
}

QString TestSandbox::makeDir(const QString& relative) const
{
    const QString p = path(relative);
    QDir().mkpath(p);
    return p;
}

QString TestSandbox::writeFile(const QString& relative, const QByteArray& bytes) const
{
    const QString p = path(relative);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return p;
}

// A wait's deadline only bounds a hang: a test waits for its event, and the
// time that takes is not what it checks. On a loaded machine (two cores,
// several suites at once) a step that takes a tenth of a second alone can take
// tens of seconds, so no wait gives up before a minute, whatever shorter
// deadline its caller named; a longer one stands. Whether something happens
// too early or not at all is checked with spinEventLoop(), never here.
constexpr std::chrono::milliseconds kShortestDeadline = std::chrono::minutes(1);

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(std::max(timeout, kShortestDeadline));
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

void spinEventLoop(std::chrono::milliseconds duration)
{
    QDeadlineTimer deadline(duration);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
}

} // namespace vx::test
