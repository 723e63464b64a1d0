#pragma once

#include "Shared/Concurrency/Core/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QtGlobal>

#include <chrono>
#include <functional>

namespace vx {

// The wait of the sidebar cards before a refresh: true when the whole time has
// passed, false when `token` was cancelled first. Injected into the card models
// so that tests drive their time.
using SidebarCardSleepOperation = std::function<QCoro::Task<bool>(quint64 seconds, CancellationToken token)>;

// One step of a card's wait; the same contract over at most one day.
using SidebarCardSleepStep = std::function<QCoro::Task<bool>(std::chrono::seconds step, CancellationToken token)>;

// The longest single step: a time-to-live may run to days, longer than one timer can wait.
inline constexpr quint64 kSidebarCardSleepMaxStepSeconds = 86'400;

// Waits `seconds` in steps of at most one day on the steady clock, checking
// `token` before every step. Returns true at once for 0; false as soon as the
// token is cancelled (before a step or during one). Main thread.
QCoro::Task<bool> sidebarCardSleep(quint64 seconds, CancellationToken token);
// The same over a given step (sleepFor when empty).
QCoro::Task<bool> sidebarCardSleep(quint64 seconds, CancellationToken token, SidebarCardSleepStep step);

} // namespace vx
