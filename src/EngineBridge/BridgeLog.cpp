/*
 * Prefixes each bridge message and passes it to the installed sink, or to stderr while none is
 * set. The sink sits in one process-wide slot behind one mutex: setBridgeLogSink swaps it, and
 * bridgeLog copies the pointer under the lock and writes after letting go.
 */
#include "EngineBridge/BridgeLog.h"

#include <cstdio>
#include <memory>
#include <mutex>

namespace vx {

namespace {

    std::mutex& sinkMutex()
    {
        // Built on first use, so a line logged during another file's static initialisation still
        // finds a working mutex.
        static std::mutex mutex;
        return mutex;
    }

    // Held by shared pointer so a line being written keeps its sink alive while
    // another thread replaces it.
    std::shared_ptr<const BridgeLogSink>& currentSink()
    {
        static std::shared_ptr<const BridgeLogSink> sink;
        return sink;
    }

    void writeToStderr(BridgeLogLevel level, const std::string& line)
    {
        std::fprintf(stderr, "%s.%s: %s\n", kBridgeLogCategory.data(), toString(level), line.c_str());
    }

} // namespace

const char* toString(BridgeLogLevel level)
{
    switch (level) {
    case BridgeLogLevel::Debug:
        return "debug";
    case BridgeLogLevel::Default:
        return "default";
    case BridgeLogLevel::Info:
        return "info";
    case BridgeLogLevel::Error:
        return "error";
    }
    return "default";
}

void setBridgeLogSink(BridgeLogSink sink)
{
    std::shared_ptr<const BridgeLogSink> next;
    if (sink)
        next = std::make_shared<const BridgeLogSink>(std::move(sink));
    std::lock_guard lock(sinkMutex());
    currentSink() = std::move(next);
}

void bridgeLog(BridgeLogLevel level, std::string_view message)
{
    std::string line;
    line.reserve(kBridgeLogPrefix.size() + message.size());
    line.append(kBridgeLogPrefix).append(message);

    std::shared_ptr<const BridgeLogSink> sink;
    {
        // The lock covers only the copy: a sink that logs or replaces the sink itself would
        // otherwise deadlock on this non-recursive mutex.
        std::lock_guard lock(sinkMutex());
        sink = currentSink();
    }
    if (sink)
        (*sink)(level, line);
    else
        writeToStderr(level, line);
}

} // namespace vx
