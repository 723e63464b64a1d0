/*
 * Keeps the bridge's log lines for tests to search, and moves or checks work on Qt's main thread.
 * The constructor installs a log sink that appends to a mutex-guarded list, the readers lock that
 * same list, and the destructor removes the sink. The two Qt helpers need a living
 * QCoreApplication.
 */
#include "BridgeTestSupport.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <cstdio>

namespace vx::test {

CapturedBridgeLog::CapturedBridgeLog()
    : lines_(std::make_shared<Lines>())
{
    // The sink shares ownership of the list, so a call still running while this object goes away
    // keeps valid memory.
    setBridgeLogSink([lines = lines_](BridgeLogLevel level, const std::string& line) {
        std::fprintf(stderr, "bridge.%s: %s\n", toString(level), line.c_str());
        std::lock_guard lock(lines->mutex);
        lines->lines.emplace_back(level, line);
    });
}

CapturedBridgeLog::~CapturedBridgeLog()
{
    setBridgeLogSink(nullptr);
}

int CapturedBridgeLog::count(std::string_view fragment) const
{
    std::lock_guard lock(lines_->mutex);
    int n = 0;
    for (const auto& [level, line] : lines_->lines)
        n += line.find(fragment) != std::string::npos;
    return n;
}

int CapturedBridgeLog::count(BridgeLogLevel wanted, std::string_view fragment) const
{
    std::lock_guard lock(lines_->mutex);
    int n = 0;
    for (const auto& [level, line] : lines_->lines)
        n += level == wanted && line.find(fragment) != std::string::npos;
    return n;
}

std::vector<std::pair<BridgeLogLevel, std::string>> CapturedBridgeLog::lines() const
{
    std::lock_guard lock(lines_->mutex);
    return lines_->lines;
}

void CapturedBridgeLog::clear()
{
    std::lock_guard lock(lines_->mutex);
    lines_->lines.clear();
}

void postToQtMainThread(std::function<void()> work)
{
    // Queued even when called on the main thread, so the work runs later from the event loop and
    // not inside this call.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

bool isOnQtMainThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace vx::test
