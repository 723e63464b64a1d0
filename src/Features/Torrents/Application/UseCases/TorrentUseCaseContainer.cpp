#include "Features/Torrents/Application/UseCases/TorrentUseCaseContainer.h"

#include "Features/Torrents/Infrastructure/Analytics/TorrentAnalyticsAdapter.h"
#include "Features/Torrents/Infrastructure/Engine/LibtorrentEngineClient.h"
#include "Features/Torrents/Infrastructure/Files/LocalTorrentFileManager.h"
#include "Features/Torrents/Infrastructure/Persistence/CoreDataTorrentTaskRepository.h"
#include "Features/Torrents/Infrastructure/Persistence/UserDefaultsTorrentPreferencesRepository.h"
#include "Features/Torrents/Infrastructure/Statistics/TorrentStatisticsStore.h"
#include "Features/Torrents/Infrastructure/TaskLogs/TorrentTaskLogStore.h"
#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/Platform/Notifications/SystemNotificationManager.h"

namespace vx {

namespace {

    // The process-wide engine client is never destroyed; the container only borrows it.
    template <class T> std::shared_ptr<T> borrowed(T& shared)
    {
        return std::shared_ptr<T>(&shared, [](T*) {});
    }

} // namespace

std::unique_ptr<TorrentUseCaseContainer> TorrentUseCaseContainer::live()
{
    const auto defaults = AppRuntimeEnvironment::shared().userDefaults;
    Services services;
    services.engine = borrowed<TorrentEngineClient>(LibtorrentEngineClient::shared());
    services.repository = std::make_shared<CoreDataTorrentTaskRepository>();
    services.preferences = std::make_shared<UserDefaultsTorrentPreferencesRepository>(defaults);
    services.fileManager = std::make_shared<LocalTorrentFileManager>();
    services.notifications = std::make_shared<SystemTorrentNotificationAdapter>();
    services.analytics = std::make_shared<TorrentAnalyticsAdapter>();
    services.taskLogStore = TorrentTaskLogStore::makeDefault();
    services.statisticsStore = std::make_shared<TorrentStatisticsStore>(
        defaults, QString::fromLatin1(TorrentStatisticsStore::defaultKeyPrefix));
    return std::make_unique<TorrentUseCaseContainer>(std::move(services));
}

TorrentUseCaseContainer::TorrentUseCaseContainer(Services services)
    : TorrentUseCaseContainer(std::move(services), Environment {})
{
}

TorrentUseCaseContainer::TorrentUseCaseContainer(Services services, Environment environment)
    : services_(std::move(services))
    , environment_(std::move(environment))
    , refresh_(std::make_unique<RefreshTorrentStatusesUseCase>(RefreshTorrentStatusesUseCase::Dependencies {
          .engine = *services_.engine,
          .repository = *services_.repository,
          .preferences = *services_.preferences,
          .fileManager = *services_.fileManager,
          .notifications = *services_.notifications,
          .analytics = *services_.analytics,
          .seedingPolicy = {},
          .diskSpacePolicy = {},
          .clock = environment_.clock,
          .volumeMountParents = environment_.volumeMountParents,
      }))
{
}

TorrentUseCaseContainer::~TorrentUseCaseContainer() = default;

} // namespace vx
