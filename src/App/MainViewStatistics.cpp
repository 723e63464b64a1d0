// The main window's deletion of selected tasks and its statistics layer: the
// floating rates button over the task area and the menu it opens.

#include "App/MainView.h"
#include "App/MainWindow/SelectedTaskDeletion.h"
#include "App/MainWindow/StatisticsButton.h"
#include "App/MainWindow/StatisticsMenu.h"

#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Shared/Analytics/AnalyticsService.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/UI/Toasts/ToastPresenter.h"

using namespace Qt::Literals::StringLiterals;

namespace vx {

void MainView::buildDeletionAndStatistics()
{
    SelectedTaskDeletion::Services services = SelectedTaskDeletion::servicesForStore(store_);
    if (dependencies_.removeTorrent)
        services.removeTorrent = dependencies_.removeTorrent;
    // The window's analytics service, not the shared one: a window without
    // one sends no usage events.
    AnalyticsService* analytics = dependencies_.analytics;
    services.batchStarted = [analytics](const QString& actionType, qint64 count) {
        if (analytics)
            analytics->logBatchActionStarted(actionType, count);
    };
    services.batchCompleted = [analytics](const QString& actionType, qint64 dispatched, qint64 skipped) {
        if (analytics)
            analytics->logBatchActionCompleted(actionType, dispatched, skipped);
    };
    SelectedTaskDeletion::Window window;
    window.visibleTasks = [this] { return visibleTorrents(); };
    window.selection = [this] { return multiSelection_; };
    window.setSelection = [this](const TorrentMultiSelectionState& selection) { setMultiSelection(selection); };
    window.showToast = [this](const ToastConfiguration& toast) { toastPresenter_->show(toast); };
    taskDeletion_ = new SelectedTaskDeletion(std::move(services), std::move(window), this);
    // The confirmation's count and size follow the list while it is open.
    connect(this, &MainView::stateChanged, taskDeletion_, [this] {
        if (taskDeletion_->confirmation())
            taskDeletion_->refreshConfirmation();
    });

    statisticsButton_ = new StatisticsButton(detailColumn_);
    statisticsButton_->setObjectName(u"statisticsButton"_s);
    statisticsButton_->setReduceMotion(reduceMotion_);
    statisticsButton_->raise();
    statisticsButton_->show();
    QPointer<MainView> self(this);
    statisticsMenu_ = StatisticsMenu::forStore(
        store_,
        [self] {
            if (self && self->dependencies_.showStatistics)
                self->dependencies_.showStatistics();
        },
        this, this);
    connect(statisticsButton_, &StatisticsButton::clicked, this, &MainView::presentStatisticsMenu);
}

void MainView::requestDeleteSelectedTasks(bool deleteFiles)
{
    taskDeletion_->requestDeleteSelectedTasks(deleteFiles);
}

void MainView::presentStatisticsMenu()
{
    statisticsMenu_->presentStatisticsMenu();
}

void MainView::placeStatisticsButton(bool animated)
{
    if (!statisticsButton_ || !taskAreaContainer_)
        return;
    statisticsButton_->setTotals(TorrentTransferTotals::of(store_.tasks()));
    // The area reaches down over the banner's row, so the button glides up by
    // the banner's height when it appears instead of jumping with the layout.
    // From the top of the task area to the bottom of the column, banner row
    // included: this region does not change when the banner comes or goes, so
    // the button glides up by the banner's height instead of jumping with the
    // layout.
    const QRect areaGeometry = taskAreaContainer_->geometry();
    const QRect area(areaGeometry.topLeft(), QPoint(areaGeometry.right(), detailColumn_->height() - 1));
    const bool bannerShown = !bannerRow_->isHidden();
    const int bannerHeight = bannerShown ? bannerRow_->sizeHint().height() : 0;
    const bool insetChanged = bannerShown != statisticsButtonInsetShown_;
    statisticsButtonInsetShown_ = bannerShown;
    statisticsButton_->placeInArea(area, bannerHeight, animated && insetChanged && !reduceMotion_);
    statisticsButton_->raise();
}

} // namespace vx
