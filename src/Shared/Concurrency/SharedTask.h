#pragma once

#include "Shared/Concurrency/Core/Cancellation.h"

#include <QCoro/QCoroTask>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace vx {

// One running piece of work that several callers await together: the first
// caller starts it, later ones join it instead of starting it again, and each
// gets a copy of the result (or the exception). The task starts at once (QCoro
// tasks are eager) and runs to its end even when nobody awaits it any more.
//
//   if (!refresh_.isValid() || refresh_.isFinished())
//       refresh_ = vx::SharedTask<Snapshot>(loadSnapshot(source.token()), source);
//   Snapshot s = co_await refresh_;
//
// Confined to one thread (normally the main thread): create, await and cancel
// it there. cancel() cancels the source it was given, if any; the task itself
// decides what a cancellation means for its result.
template <class T> class SharedTask {
public:
    SharedTask() = default;
    explicit SharedTask(QCoro::Task<T> task, CancellationSource source = {})
        : state_(std::make_shared<State>())
        , source_(std::move(source))
    {
        drive(state_, std::move(task));
    }

    bool isValid() const { return state_ != nullptr; }
    bool isFinished() const { return state_ && state_->finished; }
    void cancel() { source_.cancel(); }

    auto operator co_await() const
    {
        struct Awaiter {
            std::shared_ptr<State> state;
            bool await_ready() const noexcept { return state->finished; }
            void await_suspend(std::coroutine_handle<> handle) { state->waiters.push_back(handle); }
            T await_resume() const
            {
                if (state->error)
                    std::rethrow_exception(state->error);
                if constexpr (!std::is_void_v<T>)
                    return *state->value;
            }
        };
        Q_ASSERT_X(state_, "SharedTask", "awaiting an empty SharedTask");
        return Awaiter { state_ };
    }

private:
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    struct State {
        bool finished = false;
        std::optional<Value> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
    };

    // Holds the state until the task ends, then wakes every waiter in the order
    // they started waiting.
    static QCoro::Task<> drive(std::shared_ptr<State> state, QCoro::Task<T> task)
    {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
                state->value.emplace();
            } else {
                state->value.emplace(co_await task);
            }
        } catch (...) {
            state->error = std::current_exception();
        }
        state->finished = true;
        const auto waiters = std::move(state->waiters);
        for (auto waiter : waiters)
            waiter.resume();
    }

    std::shared_ptr<State> state_;
    CancellationSource source_;
};

} // namespace vx
