#pragma once

#include "Shared/Concurrency/Core/Cancellation.h"
#include "Shared/Concurrency/Resumption.h"

#include <chrono>
#include <coroutine>
#include <memory>

namespace vx {

// A sleep on the steady (monotonic) clock that a cancellation cuts short.
//
//   if (!co_await vx::sleepFor(5s, token))
//       co_return; // cancelled
//
// co_await gives true when the whole time has passed and false when the token
// was cancelled first (or already was). Resumes on the awaiting thread, which
// must run a Qt event loop.
class SleepAwaiter {
public:
    SleepAwaiter(std::chrono::milliseconds duration, CancellationToken token)
        : duration_(duration)
        , token_(std::move(token))
    {
    }

    bool await_ready() const noexcept { return token_.isCancelled(); }
    void await_suspend(std::coroutine_handle<> handle);
    bool await_resume() const noexcept { return state_ && state_->elapsed; }

private:
    struct State {
        std::shared_ptr<detail::Resumption> resumption;
        bool elapsed = false;
    };

    std::chrono::milliseconds duration_;
    CancellationToken token_;
    std::shared_ptr<State> state_;
    CancellationRegistration registration_;
};

inline SleepAwaiter sleepFor(std::chrono::milliseconds duration, CancellationToken token = {})
{
    return SleepAwaiter(duration, std::move(token));
}

} // namespace vx
