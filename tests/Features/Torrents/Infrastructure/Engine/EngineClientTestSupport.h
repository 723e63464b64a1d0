#pragma once

#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace vx::test {

// Drives a client call from the main thread's event loop without awaiting it,
// so a test can act (cancel, drain alerts) while the call is in flight. The
// state is shared with the driver, which may outlive a failed test.
template <class T> class PendingCall {
public:
    explicit PendingCall(QCoro::Task<T> task)
        : state_(std::make_shared<State>())
    {
        driver_.emplace(drive(std::move(task), state_));
    }

    bool isAnswered() const { return state_->answers > 0; }
    int answers() const { return state_->answers; }
    // Spins the event loop until the call answered; false when it did not in time.
    bool await(std::chrono::milliseconds timeout = std::chrono::seconds(60))
    {
        return waitUntil([state = state_] { return state->answers > 0; }, timeout);
    }
    const std::optional<T>& value() const { return state_->value; }
    // Whether the caller went on on the main thread after the call answered.
    bool resumedOnMainThread() const { return state_->onMainThread; }

private:
    struct State {
        int answers = 0;
        bool onMainThread = false;
        std::optional<T> value;
    };
    static QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<State> state)
    {
        T value = co_await task;
        state->onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        state->value = std::move(value);
        ++state->answers;
    }
    std::shared_ptr<State> state_;
    std::optional<QCoro::Task<>> driver_;
};

// Runs a client call to its end on the main thread's event loop.
template <class T> std::optional<T> runOnMainLoop(QCoro::Task<T> task)
{
    PendingCall<T> call(std::move(task));
    EXPECT_TRUE(call.await());
    return call.value();
}

} // namespace vx::test
