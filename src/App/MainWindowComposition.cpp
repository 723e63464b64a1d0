/*
 * Returns a factory that builds the main window's content when it is called, working on its own
 * copy of the composition. It collects the view's dependencies first, because they are moved into
 * the MainView constructor. Steps that need the finished view come after: handing over ownership,
 * connecting signals and giving the task list its row windows. The store must be given, since the
 * import flow takes it by reference. The store, the presenters and the shared services are
 * borrowed by pointer and stay owned elsewhere.
 */
#include "App/MainWindowComposition.h"

#include "App/AppCommandCenter.h"
#include "App/AppNotificationHub.h"
#include "App/MainView.h"
#include "App/MainViewSidebarSelection.h"
#include "Features/Settings/Views/SettingsWindowPresenter.h"
#include "Features/Sidebar/Views/SidebarView.h"
#include "Features/Sidebar/Views/StatisticsWindowPresenter.h"
#include "Features/Torrents/Application/Security/TorrentSecurityScanCoordinator.h"
#include "Features/Torrents/Import/TorrentImportFlowController.h"
#include "Features/Torrents/Infrastructure/Security/TorrentSecurityScanResultStore.h"
#include "Features/Torrents/Views/AddTorrent/AddTorrentConfirmationWindowPresenter.h"
#include "Features/Torrents/Views/Import/DownloadFolderChooser.h"
#include "Features/Torrents/Views/TaskList/TorrentListView.h"
#include "Features/Torrents/Views/TaskList/TorrentRowController.h"
#include "Features/Torrents/Views/TaskWindows/EditDownloadWindowPresenter.h"
#include "Features/Torrents/Views/TaskWindows/ShareTorrentWindowPresenter.h"
#include "Features/Torrents/Views/TaskWindows/TaskInfoWindowPresenter.h"
#include "Shared/Analytics/AnalyticsService.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Platform/Appearance/DesktopMotionPreference.h"

#include <QDBusConnection>

namespace vx {

std::function<QWidget*(QWidget* parent)> makeMainWindowContent(MainWindowComposition composition)
{
    // The copied composition holds plain pointers, so the objects behind them must still be alive
    // when the returned function runs, not just during this call.
    return [composition](QWidget* parent) -> QWidget* {
        MainView::Dependencies dependencies;
        dependencies.store = composition.store;
        dependencies.analytics = composition.disablesExternalServices ? nullptr : &AnalyticsService::shared();
        // Runs when the view asks, not now. Order is kept and everything except AddMagnet becomes
        // torrent mode, so AddMagnet followed by another command gives Magnet, Torrent.
        dependencies.takePendingAppCommands = [] {
            QList<AddTorrentSheet::Mode> modes;
            for (const AppCommandCenter::Command command : AppCommandCenter::shared().takePendingCommands()) {
                modes.append(command == AppCommandCenter::Command::AddMagnet ? AddTorrentSheet::Mode::Magnet
                                                                             : AddTorrentSheet::Mode::Torrent);
            }
            return modes;
        };
        dependencies.disablesTorrentSession = composition.disablesTorrentSession;
        dependencies.downloadPath = composition.downloadPath;
        dependencies.dataRootPath = composition.dataRootPath;
        dependencies.securityScanCoordinator = &TorrentSecurityScanCoordinator::shared();
        // The analytics pointer is copied into the lambda here, before dependencies is moved away
        // below. The sidebar therefore follows the same external services switch as the view.
        dependencies.makeSidebar = [composition, analytics = dependencies.analytics](
                                       MainView& view, QWidget* sidebarParent) -> QWidget* {
            SidebarView::Dependencies sidebar;
            sidebar.store = composition.store;
            sidebar.selection = new MainViewSidebarSelection(view);
            sidebar.analytics = analytics;
            sidebar.updateStore = composition.updateStore;
            sidebar.settingsPresenter = composition.settingsPresenter;
            return new SidebarView(std::move(sidebar), sidebarParent);
        };
        dependencies.showStatistics = [store = composition.store] { StatisticsWindowPresenter::shared().show(*store); };

        // The window's own import flow (the sheet, drops, the empty list's
        // field); opened files and links have the external coordinator's.
        TorrentImportFlowController::Dependencies flow;
        flow.presenter = &AddTorrentConfirmationWindowPresenter::shared();
        flow.chooseDownloadFolder = &chooseDownloadFolder;
        // Made without a parent because the view does not exist yet, while the view's dependencies
        // need this pointer. The setParent call after the view's construction hands over
        // ownership.
        auto* importFlow = new TorrentImportFlowController(*composition.store, std::move(flow));
        dependencies.importFlow = importFlow;

        DesktopMotionPreference* motion = composition.motionPreference;
        // Noted before the pointer is replaced, since afterwards nothing tells a preference made
        // here from a given one. A given one is neither reparented nor started below.
        const bool ownsMotion = !motion;
        if (ownsMotion)
            motion = new DesktopMotionPreference(QDBusConnection::sessionBus());
        // Only the value at this moment; later changes reach the view through the connection
        // below.
        dependencies.reduceMotion = motion->reduceMotion();

        auto* view = new MainView(std::move(dependencies), parent);
        importFlow->setParent(view);
        // Connected before start(), so a change reported while starting is not lost.
        QObject::connect(motion, &DesktopMotionPreference::reduceMotionChanged, view, &MainView::setReduceMotion);
        if (ownsMotion) {
            motion->setParent(view);
            if (!composition.disablesExternalServices)
                motion->start();
        }
        // The rows' windows, over the shared store.
        TorrentRowEnvironment rows;
        TorrentStore* store = composition.store;
        // QPointer turns null when the store is destroyed, so a late request opens nothing, and
        // its completion callback is then not called.
        rows.presentEditDownload
            = [store = QPointer(store)](const TorrentTaskID& id,
                  std::function<void(TorrentEditDownloadApplyResult)> onCompletion, ShowToastAction openerToasts) {
                  if (store)
                      EditDownloadWindowPresenter::shared().present(
                          id.rawValue, store, std::move(onCompletion), std::move(openerToasts));
              };
        // Gives false without a store, otherwise the presenter's own result. The captured pointer
        // is plain, so the store has to outlive the rows that use it.
        rows.presentShare = [store](const TorrentTaskID& id) {
            return store && ShareTorrentWindowPresenter::shared().present(id.rawValue, *store);
        };
        rows.presentTaskInfo = [store](const TorrentTaskID& id) {
            if (store)
                TaskInfoWindowPresenter::shared().present(id.rawValue, *store);
        };
        // The info window presenter is shared, so this hook captures nothing from the window being
        // built and takes the store from its caller.
        TaskInfoWindowPresenter::shared().setPresentEditDownload(
            [](const QString& id, TorrentStore& taskStore, TaskInfoPanelContent::EditDownloadCompletion done,
                ShowToastAction openerToasts) {
                EditDownloadWindowPresenter::shared().present(id, &taskStore, std::move(done), std::move(openerToasts));
            });
        view->listView()->setRowEnvironment(rows);
        view->listView()->setPlaybackPresenter(composition.playback);
        view->listView()->setSecurityScanServices(
            { &TorrentSecurityScanCoordinator::shared(), &TorrentSecurityScanResultStore::shared() });
        // The view is the receiver, so Qt drops this connection when the view is destroyed and the
        // shared hub never calls a dead view.
        QObject::connect(
            &AppNotificationHub::shared(), &AppNotificationHub::posted, view, &MainView::handleAppNotification);
        if (composition.settingsPresenter) {
            QObject::connect(composition.settingsPresenter, &SettingsWindowPresenter::downloadPathChanged, view,
                &MainView::handleDownloadPathChange);
        }
        return view;
    };
}

} // namespace vx
