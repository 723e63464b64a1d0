#pragma once

#include "EngineBridge/BridgeLog.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx::test {

// Collects the bridge's log lines for the lifetime of the object (and still
// echoes them to stderr, which helps when a test fails).
class CapturedBridgeLog {
public:
    CapturedBridgeLog();
    ~CapturedBridgeLog();
    CapturedBridgeLog(const CapturedBridgeLog&) = delete;
    CapturedBridgeLog& operator=(const CapturedBridgeLog&) = delete;

    // Lines containing `fragment` (at `level` when given).
    int count(std::string_view fragment) const;
    int count(BridgeLogLevel level, std::string_view fragment) const;
    bool contains(BridgeLogLevel level, std::string_view fragment) const { return count(level, fragment) > 0; }
    std::vector<std::pair<BridgeLogLevel, std::string>> lines() const;
    void clear();

private:
    struct Lines {
        mutable std::mutex mutex;
        std::vector<std::pair<BridgeLogLevel, std::string>> lines;
    };
    std::shared_ptr<Lines> lines_;
};

// Runs `work` on the Qt main thread's event loop, as the application's
// engine client does for preview completions.
void postToQtMainThread(std::function<void()> work);
bool isOnQtMainThread();

} // namespace vx::test
