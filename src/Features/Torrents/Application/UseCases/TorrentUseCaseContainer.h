#pragma once

#include "Features/Torrents/Application/UseCases/RefreshTorrentStatusesUseCase.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentAnalyticsTracking.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentEngineClient.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentFileManaging.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentPreferencesRepository.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentTaskRepository.h"
#include "Shared/Platform/Notifications/TorrentNotificationing.h"

#include <memory>

namespace vx {

class TorrentStatisticsStore;
class TorrentTaskLogStore;

// The composition root of the task layer: the one instance of every service
// the task operations use and one object per use case, each wired to exactly
// the services it needs. The task store builds one (live()) when it is created
// and keeps it for the whole run, so the use cases' state (the refresh's
// caches) lives as long as the process.
//
// Main thread only. The import and playback coordinators belong to targets
// above this one; the application's composition root builds them.
class TorrentUseCaseContainer final {
public:
    // The services, each as its interface; the container shares ownership.
    struct Services {
        std::shared_ptr<TorrentEngineClient> engine;
        std::shared_ptr<TorrentTaskRepository> repository;
        std::shared_ptr<TorrentPreferencesRepository> preferences;
        std::shared_ptr<TorrentFileManaging> fileManager;
        std::shared_ptr<TorrentNotificationing> notifications;
        std::shared_ptr<TorrentAnalyticsTracking> analytics;
        std::shared_ptr<TorrentTaskLogStore> taskLogStore;
        std::shared_ptr<TorrentStatisticsStore> statisticsStore;
    };

    // What the use cases read from their surroundings besides the services.
    struct Environment {
        RefreshTorrentStatusesUseCase::Clock clock = {}; // the system clock when empty
        // Where removable volumes are mounted; the user's mount folders when empty.
        RefreshTorrentStatusesUseCase::VolumeMountParents volumeMountParents = {};
    };

    // Built over the process's shared services: the shared engine client, the
    // task store's repository, the preferences and statistics in the runtime
    // environment's settings store, one local file manager (with the I/O queue
    // "com.vendrel.download-targets.io"), the system notifications, the shared
    // analytics service and the default task-log store. Call once.
    static std::unique_ptr<TorrentUseCaseContainer> live();

    // Every service must be given. No failure path.
    explicit TorrentUseCaseContainer(Services services);
    TorrentUseCaseContainer(Services services, Environment environment);
    ~TorrentUseCaseContainer();
    TorrentUseCaseContainer(const TorrentUseCaseContainer&) = delete;
    TorrentUseCaseContainer& operator=(const TorrentUseCaseContainer&) = delete;

    TorrentEngineClient& engine() const { return *services_.engine; }
    TorrentTaskRepository& repository() const { return *services_.repository; }
    TorrentPreferencesRepository& preferences() const { return *services_.preferences; }
    TorrentFileManaging& fileManager() const { return *services_.fileManager; }
    TorrentNotificationing& notifications() const { return *services_.notifications; }
    TorrentAnalyticsTracking& analytics() const { return *services_.analytics; }
    TorrentTaskLogStore& taskLogStore() const { return *services_.taskLogStore; }
    TorrentStatisticsStore& statisticsStore() const { return *services_.statisticsStore; }

    RefreshTorrentStatusesUseCase& refresh() const { return *refresh_; }

private:
    const Services services_;
    const Environment environment_;
    // Use cases; declared after the services they reference, so they go first.
    const std::unique_ptr<RefreshTorrentStatusesUseCase> refresh_;
};

} // namespace vx
