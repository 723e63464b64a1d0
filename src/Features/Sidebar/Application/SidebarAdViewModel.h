#pragma once

#include "Features/Sidebar/Application/SidebarAdService.h"
#include "Features/Sidebar/Application/SidebarCardSleep.h"
#include "Shared/Concurrency/Core/Cancellation.h"

#include <QObject>
#include <QPointer>

#include <optional>

namespace vx {

// The state of the sidebar's image card: fetches its placement, publishes the
// card to show (none while the placement is hidden, missing or failed), fetches
// again when the placement's time to live has passed, and forgets the card for
// the rest of its life once the user closes it. Draws nothing.
//
// Main thread only. Its tasks hold it weakly; destroying it cancels them.
class SidebarAdViewModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<SidebarAdConfiguration> configuration READ configuration NOTIFY configurationChanged)
    Q_PROPERTY(bool hasResolvedPlacement READ hasResolvedPlacement NOTIFY hasResolvedPlacementChanged)
    Q_PROPERTY(bool placementRequestSucceeded READ placementRequestSucceeded NOTIFY placementRequestSucceededChanged)
    Q_PROPERTY(bool wasDismissed READ wasDismissed NOTIFY wasDismissedChanged)

public:
    // `service` defaults to one over the process-wide experiment service,
    // `sleepForRefresh` to sidebarCardSleep. Starts nothing.
    explicit SidebarAdViewModel(std::optional<SidebarAdService> service = std::nullopt,
        SidebarCardSleepOperation sleepForRefresh = {}, QObject* parent = nullptr);
    ~SidebarAdViewModel() override;

    // The card to show; none = no card.
    const std::optional<SidebarAdConfiguration>& configuration() const { return configuration_; }
    // True once the first fetch has finished or the card was closed.
    bool hasResolvedPlacement() const { return hasResolvedPlacement_; }
    // The success flag of the last fetch.
    bool placementRequestSucceeded() const { return placementRequestSucceeded_; }
    bool wasDismissed() const { return isDismissed_; }
    bool isLoading() const { return isLoading_; }

    // Starts a fetch unless one is running or the card was closed.
    void load();
    // Hides the card for the rest of the model's life; a running fetch's result is dropped.
    void dismiss();
    // Arms the next fetch after a time to live (replacing an armed one); 0 or
    // less, or a closed card, arms nothing.
    void scheduleRefresh(qint64 afterSeconds);

Q_SIGNALS:
    void configurationChanged();
    void hasResolvedPlacementChanged();
    void placementRequestSucceededChanged();
    void wasDismissedChanged();

private:
    static QCoro::Task<> runLoad(QPointer<SidebarAdViewModel> self, SidebarAdService service);
    static QCoro::Task<> runRefresh(
        QPointer<SidebarAdViewModel> self, SidebarCardSleepOperation sleep, quint64 seconds, CancellationToken token);

    void setConfiguration(std::optional<SidebarAdConfiguration> configuration);
    void setHasResolvedPlacement(bool value);
    void setPlacementRequestSucceeded(bool value);
    void cancelTasks();

    SidebarAdService service_;
    SidebarCardSleepOperation sleepForRefresh_;
    std::optional<SidebarAdConfiguration> configuration_;
    bool hasResolvedPlacement_ = false;
    bool placementRequestSucceeded_ = false;
    bool isLoading_ = false;
    bool isDismissed_ = false;
    // The fetch cannot be cut short; its task checks the dismissal and the model when it ends.
    std::optional<CancellationSource> refreshTask_;
};

} // namespace vx
