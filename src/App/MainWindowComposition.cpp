#include "App/MainWindowComposition.h"

#include "App/AppCommandCenter.h"
#include "App/AppNotificationHub.h"
#include "App/MainView.h"
#include "Shared/Analytics/AnalyticsService.h"

namespace vx {

std::function<QWidget*(QWidget* parent)> makeMainWindowContent(MainWindowComposition composition)
{
    return [composition](QWidget* parent) -> QWidget* {
        MainView::Dependencies dependencies;
        dependencies.store = composition.store;
        dependencies.analytics = composition.disablesExternalServices ? nullptr : &AnalyticsService::shared();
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
        auto* view = new MainView(std::move(dependencies), parent);
        QObject::connect(
            &AppNotificationHub::shared(), &AppNotificationHub::posted, view, &MainView::handleAppNotification);
        return view;
    };
}

} // namespace vx
