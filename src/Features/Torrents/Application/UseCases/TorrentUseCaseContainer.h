#pragma once

#include "Features/Torrents/Application/Import/TorrentImportCoordinator.h"
#include "Features/Torrents/Application/UseCases/AddTorrentUseCase.h"
#include "Features/Torrents/Application/UseCases/EditDownloadUseCase.h"
#include "Features/Torrents/Application/UseCases/PauseTorrentUseCase.h"
#include "Features/Torrents/Application/UseCases/RateLimitUseCase.h"
#include "Features/Torrents/Application/UseCases/RefreshTorrentStatusesUseCase.h"
#include "Features/Torrents/Application/UseCases/RemoveTorrentUseCase.h"
#include "Features/Torrents/Application/UseCases/RestoreTorrentsUseCase.h"
#include "Features/Torrents/Application/UseCases/ResumeTorrentUseCase.h"
#include "Features/Torrents/Application/UseCases/RetryTorrentConnectionUseCase.h"
#include "Features/Torrents/Application/UseCases/RevealTorrentUseCase.h"
#include "Features/Torrents/Application/UseCases/SaveTorrentResumeDataUseCase.h"
#include "Features/Torrents/Application/UseCases/SetStopSeedingRatioUseCase.h"
#include "Features/Torrents/Application/UseCases/StartAllTorrentsUseCase.h"
#include "Features/Torrents/Application/UseCases/StartScheduledTorrentsUseCase.h"
#include "Features/Torrents/Application/UseCases/StopAllTorrentsUseCase.h"
#include "Features/Torrents/Application/UseCases/StopSeedingUseCase.h"
#include "Features/Torrents/Application/UseCases/TorrentPlaybackStopping.h"
#include "Features/Torrents/Application/UseCases/VerifyDownloadedFilesUseCase.h"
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
// Main thread only. The import coordinator (draft builder and remote
// downloader) lives here too; the playback coordinator belongs to a target
// above this one, and the application's composition root builds it.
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
        // Optional: without it there is no playback to stop.
        std::shared_ptr<TorrentPlaybackStopping> playback;
    };

    // What the use cases read from their surroundings besides the services.
    struct Environment {
        RefreshTorrentStatusesUseCase::Clock clock = {}; // the system clock when empty
        // Where removable volumes are mounted; the user's mount folders when empty.
        RefreshTorrentStatusesUseCase::VolumeMountParents volumeMountParents = {};
        // The folder a restored task falls back to when its own is gone; the
        // shared download-path manager's stored folder when empty.
        RestoreTorrentsUseCase::DefaultDownloadPathProvider defaultDownloadPath = {};
    };

    // Built over the process's shared services: the shared engine client, the
    // task store's repository, the preferences and statistics in the runtime
    // environment's settings store, one local file manager (with the I/O queue
    // "com.vendrel.download-targets.io"), the system notifications, the shared
    // analytics service and the default task-log store, with `playback` as
    // the port that stops a player before the task layer takes its files
    // away (the application's playback coordinator; NoPlaybackStopping, or
    // none, in a process without a player). Call once.
    static std::unique_ptr<TorrentUseCaseContainer> live(std::shared_ptr<TorrentPlaybackStopping> playback);

    // Every service but playback must be given. No failure path.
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
    TorrentPlaybackStopping& playback() const { return *services_.playback; }

    RestoreTorrentsUseCase& restore() const { return *restore_; }
    RefreshTorrentStatusesUseCase& refresh() const { return *refresh_; }
    AddTorrentUseCase& add() const { return *add_; }
    RemoveTorrentUseCase& remove() const { return *remove_; }
    PauseTorrentUseCase& pause() const { return *pause_; }
    ResumeTorrentUseCase& resume() const { return *resume_; }
    StartScheduledTorrentsUseCase& startScheduled() const { return *startScheduled_; }
    RateLimitUseCase& rateLimit() const { return *rateLimit_; }
    SaveTorrentResumeDataUseCase& saveResumeData() const { return *saveResumeData_; }
    StartAllTorrentsUseCase& startAll() const { return *startAll_; }
    StopAllTorrentsUseCase& stopAll() const { return *stopAll_; }
    StopSeedingUseCase& stopSeeding() const { return *stopSeeding_; }
    SetStopSeedingRatioUseCase& setStopSeedingRatio() const { return *setStopSeedingRatio_; }
    RevealTorrentUseCase& reveal() const { return *reveal_; }
    RetryTorrentConnectionUseCase& retryConnection() const { return *retryConnection_; }
    VerifyDownloadedFilesUseCase& verifyDownloadedFiles() const { return *verifyDownloadedFiles_; }
    EditDownloadUseCase& editDownload() const { return *editDownload_; }
    TorrentImportCoordinator& importCoordinator() const { return *importCoordinator_; }

private:
    const Services services_;
    const Environment environment_;
    // Use cases; declared after the services they reference, so they go first.
    const std::unique_ptr<RestoreTorrentsUseCase> restore_;
    const std::unique_ptr<RefreshTorrentStatusesUseCase> refresh_;
    const std::unique_ptr<AddTorrentUseCase> add_;
    const std::unique_ptr<RemoveTorrentUseCase> remove_;
    const std::unique_ptr<PauseTorrentUseCase> pause_;
    const std::unique_ptr<ResumeTorrentUseCase> resume_;
    const std::unique_ptr<StartScheduledTorrentsUseCase> startScheduled_;
    const std::unique_ptr<RateLimitUseCase> rateLimit_;
    const std::unique_ptr<SaveTorrentResumeDataUseCase> saveResumeData_;
    const std::unique_ptr<StartAllTorrentsUseCase> startAll_;
    const std::unique_ptr<StopAllTorrentsUseCase> stopAll_;
    const std::unique_ptr<StopSeedingUseCase> stopSeeding_;
    const std::unique_ptr<SetStopSeedingRatioUseCase> setStopSeedingRatio_;
    const std::unique_ptr<RevealTorrentUseCase> reveal_;
    const std::unique_ptr<RetryTorrentConnectionUseCase> retryConnection_;
    const std::unique_ptr<VerifyDownloadedFilesUseCase> verifyDownloadedFiles_;
    const std::unique_ptr<EditDownloadUseCase> editDownload_;
    const std::unique_ptr<TorrentImportCoordinator> importCoordinator_;
    // Expires with the container (see the engine's report of decided names).
    const std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

} // namespace vx
