#pragma once

#include "Shared/Concurrency/Core/Cancellation.h"
#include "Shared/Concurrency/Core/SerialQueue.h"
#include "Shared/Concurrency/Resumption.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

namespace vx {

// Runs `work` on a serial queue and resumes the awaiting coroutine on its own
// thread (which must run a Qt event loop) with the result; the coroutine's
// thread is never blocked.
//
//   auto read = [h] { return h.status(); }; // named: see Async.h on g++ 12
//   std::optional<Status> s = co_await vx::runOn(sessionQueue, read, token);
//   if (!s) co_return; // cancelled
//
// co_await gives std::optional<R> (none when cancelled) or, for work returning
// void, a bool (false when cancelled). An exception thrown by the work is
// rethrown in the coroutine. Cancellation resumes the coroutine at once: work
// that has not started yet is skipped; work already running finishes on the
// queue and its result is dropped. So capture by value what the work uses: the
// coroutine may be gone by the time it runs. The queue must outlive the wait.
template <class F> class QueueAwaiter {
public:
    using Result = std::invoke_result_t<F&>;
    using Value = std::conditional_t<std::is_void_v<Result>, std::monostate, Result>;
    using Outcome = std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>>;

    QueueAwaiter(SerialQueue& queue, F work, CancellationToken token)
        : queue_(queue)
        , work_(std::move(work))
        , token_(std::move(token))
    {
    }

    bool await_ready() const noexcept { return token_.isCancelled(); }

    void await_suspend(std::coroutine_handle<> handle)
    {
        auto state = std::make_shared<State>();
        state->resumption = detail::Resumption::create(handle);
        state_ = state;
        queue_.async([state, work = std::move(work_), token = token_]() mutable {
            if (token.isCancelled()) {
                state->resumption->complete();
                return;
            }
            try {
                if constexpr (std::is_void_v<Result>) {
                    work();
                    state->resumption->complete([&] { state->value.emplace(); });
                } else {
                    Result result = work();
                    state->resumption->complete([&] { state->value.emplace(std::move(result)); });
                }
            } catch (...) {
                auto error = std::current_exception();
                state->resumption->complete([&] { state->error = error; });
            }
        });
        registration_ = token_.onCancel([state] { state->resumption->complete(); });
    }

    Outcome await_resume()
    {
        if (state_ && state_->error)
            std::rethrow_exception(state_->error);
        const bool ran = state_ && state_->value.has_value();
        if constexpr (std::is_void_v<Result>) {
            return ran;
        } else {
            if (!ran)
                return std::nullopt;
            return std::move(*state_->value);
        }
    }

private:
    struct State {
        std::shared_ptr<detail::Resumption> resumption;
        std::optional<Value> value;
        std::exception_ptr error;
    };

    SerialQueue& queue_;
    F work_;
    CancellationToken token_;
    std::shared_ptr<State> state_;
    CancellationRegistration registration_;
};

template <class F> QueueAwaiter<std::decay_t<F>> runOn(SerialQueue& queue, F&& work, CancellationToken token = {})
{
    return QueueAwaiter<std::decay_t<F>>(queue, std::forward<F>(work), std::move(token));
}

} // namespace vx
