/*
 * Redirects Qt's log messages into a list for as long as a capture lives. One mutex guards the
 * current capture and its lines, since messages may come from other threads. Captured messages are
 * not passed to the previous handler.
 */
#include "support/LogCapture.h"

#include <mutex>

namespace vx::test {

namespace {
    std::mutex captureMutex;
    LogCapture* currentCapture = nullptr;
}

LogCapture::LogCapture()
{
    std::lock_guard lock(captureMutex);
    currentCapture = this;
    previous_ = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    std::lock_guard lock(captureMutex);
    qInstallMessageHandler(previous_);
    currentCapture = nullptr;
}

void LogCapture::handler(QtMsgType, const QMessageLogContext&, const QString& message)
{
    std::lock_guard lock(captureMutex);
    if (currentCapture)
        currentCapture->lines_.append(message);
}

QStringList LogCapture::lines() const
{
    std::lock_guard lock(captureMutex);
    return lines_;
}

QStringList LogCapture::linesContaining(const QString& text) const
{
    QStringList found;
    // lines() returns a copy made under the lock, so the search runs without holding it.
    for (const QString& line : lines()) {
        if (line.contains(text))
            found.append(line);
    }
    return found;
}

void LogCapture::clear()
{
    std::lock_guard lock(captureMutex);
    lines_.clear();
}

} // namespace vx::test
