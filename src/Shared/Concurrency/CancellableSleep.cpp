#include "Shared/Concurrency/CancellableSleep.h"

#include <QTimer>

namespace vx {

void SleepAwaiter::await_suspend(std::coroutine_handle<> handle)
{
    auto state = std::make_shared<State>();
    state->resumption = detail::Resumption::create(handle);
    state_ = state;

    // The timer belongs to the resumption's context object and dies with it.
    auto* timer = new QTimer(state->resumption->context());
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer); // QTimer runs on CLOCK_MONOTONIC
    QObject::connect(
        timer, &QTimer::timeout, timer, [state] { state->resumption->complete([&] { state->elapsed = true; }); });
    timer->start(std::max(duration_, std::chrono::milliseconds(0)));

    registration_ = token_.onCancel([state] { state->resumption->complete(); });
}

} // namespace vx
