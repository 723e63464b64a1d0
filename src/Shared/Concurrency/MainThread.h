#pragma once

#include <coroutine>

namespace vx {

// co_await vx::resumeOnMainThread(); continues the coroutine on the main (GUI)
// thread through its event loop; on the main thread already, it goes on at once.
// Use it before touching widgets or main-thread-only services after work that
// resumed elsewhere.
class MainThreadHop {
public:
    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> handle) const;
    void await_resume() const noexcept { }
};

inline MainThreadHop resumeOnMainThread()
{
    return {};
}

bool isMainThread();

} // namespace vx
