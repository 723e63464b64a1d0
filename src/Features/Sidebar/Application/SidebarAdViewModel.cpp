/*
 * Holds the image card's state through a self-renewing cycle: load() fetches the placement,
 * runLoad() publishes it and calls scheduleRefresh(), and the wait ends in load() again. A time to
 * live of 0 or less ends the cycle until someone calls load(). Closing the card sets isDismissed_,
 * which is never cleared and which both load() and scheduleRefresh() respect.
 */
#include "Features/Sidebar/Application/SidebarAdViewModel.h"

#include <utility>

namespace vx {

SidebarAdViewModel::SidebarAdViewModel(
    std::optional<SidebarAdService> service, SidebarCardSleepOperation sleepForRefresh, QObject* parent)
    : QObject(parent)
    , service_(service ? std::move(*service) : SidebarAdService::makeDefault())
    , sleepForRefresh_(std::move(sleepForRefresh))
{
    if (!sleepForRefresh_)
        sleepForRefresh_ = [](quint64 seconds, CancellationToken token) { return sidebarCardSleep(seconds, token); };
}

SidebarAdViewModel::~SidebarAdViewModel()
{
    cancelTasks();
}

void SidebarAdViewModel::load()
{
    if (isLoading_ || isDismissed_)
        return;
    // Eager: the task marks the fetch as running before this returns.
    auto task = runLoad(QPointer(this), service_);
    Q_UNUSED(task);
}

QCoro::Task<> SidebarAdViewModel::runLoad(QPointer<SidebarAdViewModel> self, SidebarAdService service)
{
    if (!self || self->isLoading_ || self->isDismissed_)
        co_return;
    // No co_await lies between the check above and this flag, so on one thread two loads cannot
    // both get past it.
    self->isLoading_ = true;
    // The service travels in this frame: the model may be gone when the fetch ends.
    const SidebarAdFetchResult result = co_await service.fetchPlacement();
    if (!self)
        co_return;
    self->isLoading_ = false;
    if (self->isDismissed_)
        co_return; // closed meanwhile: the result is dropped and nothing is armed
    // Published before hasResolvedPlacement_, so a listener to that signal already finds the new
    // card. After a failed request the card is none and the next try comes in 60 seconds.
    self->setConfiguration(result.configuration);
    self->setPlacementRequestSucceeded(result.requestSucceeded);
    self->setHasResolvedPlacement(true);
    self->scheduleRefresh(result.ttlSeconds);
}

void SidebarAdViewModel::scheduleRefresh(qint64 afterSeconds)
{
    if (refreshTask_) {
        refreshTask_->cancel();
        refreshTask_.reset();
    }
    // isDismissed_ is tested here too because a listener may close the card while runLoad() is
    // still emitting its signals.
    if (afterSeconds <= 0 || isDismissed_)
        return;
    refreshTask_.emplace();
    auto task = runRefresh(QPointer(this), sleepForRefresh_, quint64(afterSeconds), refreshTask_->token());
    Q_UNUSED(task);
}

QCoro::Task<> SidebarAdViewModel::runRefresh(
    QPointer<SidebarAdViewModel> self, SidebarCardSleepOperation sleep, quint64 seconds, CancellationToken token)
{
    // Whether the wait ran out or failed, only a cancellation or the model's end stops the reload.
    co_await sleep(seconds, token);
    if (token.isCancelled() || !self)
        co_return;
    // configuration_ is left alone, so the old card stays visible until the new result arrives.
    self->load();
}

void SidebarAdViewModel::dismiss()
{
    const bool wasDismissedBefore = isDismissed_;
    // Set before the signals below, so a listener that calls load() in response starts nothing.
    isDismissed_ = true;
    cancelTasks();
    setConfiguration(std::nullopt);
    setHasResolvedPlacement(true);
    if (!wasDismissedBefore)
        Q_EMIT wasDismissedChanged();
}

void SidebarAdViewModel::cancelTasks()
{
    if (refreshTask_) {
        refreshTask_->cancel();
        refreshTask_.reset();
    }
}

void SidebarAdViewModel::setConfiguration(std::optional<SidebarAdConfiguration> configuration)
{
    // ttlSeconds is part of the comparison, so a new time to live alone also emits the signal.
    if (configuration_ == configuration)
        return;
    configuration_ = std::move(configuration);
    Q_EMIT configurationChanged();
}

void SidebarAdViewModel::setHasResolvedPlacement(bool value)
{
    if (hasResolvedPlacement_ == value)
        return;
    hasResolvedPlacement_ = value;
    Q_EMIT hasResolvedPlacementChanged();
}

void SidebarAdViewModel::setPlacementRequestSucceeded(bool value)
{
    if (placementRequestSucceeded_ == value)
        return;
    placementRequestSucceeded_ = value;
    Q_EMIT placementRequestSucceededChanged();
}

} // namespace vx
