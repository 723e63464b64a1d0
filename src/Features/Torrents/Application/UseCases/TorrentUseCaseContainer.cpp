/*
 * Puts the task layer together. live() creates the production services and hands them to the
 * constructor, which fills in a missing playback port, stores services and environment, and builds
 * one object per use case over references into them. The small helpers at the top turn an empty
 * environment entry into a working default. Once the use cases exist, the constructor body
 * registers a handler with the engine that routes decided file names to the add use case. That
 * handler can outlive the container, so it is tied to a token that expires with it.
 */
#include "Features/Torrents/Application/UseCases/TorrentUseCaseContainer.h"

#include "Features/Torrents/Infrastructure/Analytics/TorrentAnalyticsAdapter.h"
#include "Features/Torrents/Infrastructure/Engine/LibtorrentEngineClient.h"
#include "Features/Torrents/Infrastructure/Files/LocalTorrentFileManager.h"
#include "Features/Torrents/Infrastructure/Persistence/CoreDataTorrentTaskRepository.h"
#include "Features/Torrents/Infrastructure/Persistence/UserDefaultsTorrentPreferencesRepository.h"
#include "Features/Torrents/Infrastructure/Statistics/TorrentStatisticsStore.h"
#include "Features/Torrents/Infrastructure/TaskLogs/TorrentTaskLogStore.h"
#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/Platform/Files/DownloadPathManager.h"
#include "Shared/Platform/Notifications/SystemNotificationManager.h"

namespace vx {

namespace {

    // The process-wide engine client is never destroyed; the container only borrows it.
    template <class T> std::shared_ptr<T> borrowed(T& shared)
    {
        // The empty deleter makes the pointer fit a shared-ownership field without ever deleting
        // the object. The reference count therefore protects nothing here: the object must outlive
        // every copy of the pointer.
        return std::shared_ptr<T>(&shared, [](T*) {});
    }

    // Every use case reads "now" from the one clock the container was given.
    std::function<QDateTime()> clockOf(const TorrentUseCaseContainer::Environment& environment)
    {
        // Hands out a copy of the given clock, so a test clock reaches each use case built with
        // this helper. An empty function would throw when called, hence the fallback.
        if (environment.clock)
            return environment.clock;
        // The fallback reports UTC. Code that needs a local hour has to convert the value itself.
        return [] { return QDateTime::currentDateTimeUtc(); };
    }

    RestoreTorrentsUseCase::DefaultDownloadPathProvider defaultDownloadPathOf(
        const TorrentUseCaseContainer::Environment& environment)
    {
        // A provider given by the environment wins entirely; the shared path manager is then not
        // consulted by this function.
        if (environment.defaultDownloadPath)
            return environment.defaultDownloadPath;
        // The folder is looked up when the provider is called, not when the container is built, so
        // each call asks the path manager again.
        return [] { return DownloadPathManager::shared().prepareStoredDownloadPath(); };
    }

    TorrentUseCaseContainer::Services withPlayback(TorrentUseCaseContainer::Services services)
    {
        // The gap must be filled before services_ is initialised, because that member is const,
        // and playback() dereferences the pointer without a check. With a null playback the
        // container gets a NoPlaybackStopping; a given one is kept.
        if (!services.playback)
            services.playback = std::make_shared<NoPlaybackStopping>();
        return services;
    }

} // namespace

std::unique_ptr<TorrentUseCaseContainer> TorrentUseCaseContainer::live(
    std::shared_ptr<TorrentPlaybackStopping> playback)
{
    // One settings store serves both the preferences and the statistics below, so the two read and
    // write the same place.
    const auto defaults = AppRuntimeEnvironment::shared().userDefaults;
    Services services;
    // Naming the interface as the template argument makes the pointer a TorrentEngineClient one
    // from the start; the engine object itself converts to its base reference.
    services.engine = borrowed<TorrentEngineClient>(LibtorrentEngineClient::shared());
    services.repository = std::make_shared<CoreDataTorrentTaskRepository>();
    services.preferences = std::make_shared<UserDefaultsTorrentPreferencesRepository>(defaults);
    services.fileManager = std::make_shared<LocalTorrentFileManager>();
    services.notifications = std::make_shared<SystemTorrentNotificationAdapter>();
    services.analytics = std::make_shared<TorrentAnalyticsAdapter>();
    services.taskLogStore = TorrentTaskLogStore::makeDefault();
    // The key prefix keeps the statistics entries apart within the settings store they share with
    // the preferences.
    services.statisticsStore = std::make_shared<TorrentStatisticsStore>(
        defaults, QString::fromLatin1(TorrentStatisticsStore::defaultKeyPrefix));
    // May be null. The constructor then puts the do-nothing port in its place.
    services.playback = std::move(playback);
    // Uses the one-argument constructor, so the live container runs with an empty environment and
    // takes the default clock and download path.
    return std::make_unique<TorrentUseCaseContainer>(std::move(services));
}

TorrentUseCaseContainer::TorrentUseCaseContainer(Services services)
    : TorrentUseCaseContainer(std::move(services), Environment {})
{
}

// Members are initialised in the order the class declares them, not in the order written here, so
// services_ and environment_ must stay declared ahead of the use cases that read them. The
// services are dereferenced during this initialisation, so a null one other than playback is
// already invalid before the body runs. Restore takes analytics as a plain pointer, but refresh
// and others dereference it, so it is required all the same. Refresh and resume receive the
// environment's own entries, empty or not, rather than a default from the helpers above.
TorrentUseCaseContainer::TorrentUseCaseContainer(Services services, Environment environment)
    : services_(withPlayback(std::move(services)))
    , environment_(std::move(environment))
    , restore_(std::make_unique<RestoreTorrentsUseCase>(*services_.engine, *services_.repository,
          *services_.fileManager, *services_.statisticsStore, services_.analytics.get(),
          defaultDownloadPathOf(environment_), clockOf(environment_)))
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
    , add_(std::make_unique<AddTorrentUseCase>(*services_.engine, *services_.repository, *services_.preferences,
          *services_.fileManager, *services_.analytics, *services_.taskLogStore, clockOf(environment_)))
    , remove_(std::make_unique<RemoveTorrentUseCase>(*services_.engine, *services_.repository,
          *services_.fileManager, *services_.analytics, *services_.statisticsStore, *services_.taskLogStore,
          clockOf(environment_)))
    , pause_(std::make_unique<PauseTorrentUseCase>(*services_.engine, *services_.repository, *services_.analytics))
    , resume_(std::make_unique<ResumeTorrentUseCase>(*services_.engine, *services_.repository,
          *services_.fileManager, *services_.analytics, TorrentSeedingPolicy {}, TorrentDiskSpacePolicy {},
          environment_.volumeMountParents))
    // Its analytics go through the container's adapter, so its events are
    // those of every other use case.
    , startScheduled_(std::make_unique<StartScheduledTorrentsUseCase>(
          *services_.engine, *services_.repository, *services_.fileManager, *services_.analytics))
    , rateLimit_(std::make_unique<RateLimitUseCase>(*services_.engine, *services_.preferences))
    , saveResumeData_(std::make_unique<SaveTorrentResumeDataUseCase>(
          *services_.engine, *services_.repository, *services_.statisticsStore))
    , startAll_(std::make_unique<StartAllTorrentsUseCase>(*services_.engine, *services_.repository))
    , stopAll_(std::make_unique<StopAllTorrentsUseCase>(*services_.engine, *services_.repository))
    , stopSeeding_(
          std::make_unique<StopSeedingUseCase>(*services_.engine, *services_.repository, clockOf(environment_)))
    , setStopSeedingRatio_(std::make_unique<SetStopSeedingRatioUseCase>(*services_.repository))
    , reveal_(std::make_unique<RevealTorrentUseCase>(*services_.engine, *services_.repository, *services_.fileManager))
    , retryConnection_(std::make_unique<RetryTorrentConnectionUseCase>(
          *services_.engine, *services_.taskLogStore, *services_.analytics))
    , verifyDownloadedFiles_(std::make_unique<VerifyDownloadedFilesUseCase>(*services_.engine, *services_.taskLogStore))
    , editDownload_(std::make_unique<EditDownloadUseCase>(*services_.engine, *services_.repository,
          *services_.fileManager, *services_.taskLogStore, *services_.analytics, clockOf(environment_)))
    // A draft's default start is the next whole hour in local time, whatever
    // zone the container's clock reports in.
    , importCoordinator_(
          std::make_unique<TorrentImportCoordinator>(*services_.engine, *services_.fileManager, clockOf(environment_)))
{
    // The engine outlives the container, and a container built to replace
    // this one registers before this one is gone: the report reaches the add
    // use case only while the container that registered it lives.
    services_.engine->setFileNamesDecidedHandler(
        [alive = std::weak_ptr<const bool>(alive_), add = add_.get()](TorrentTaskID task, QStringList renames) {
            // The lambda holds a plain pointer to the add use case, which is valid just as long as
            // the token can be locked. The lock is released again before the call, so the check
            // covers the call only when the handler and the destructor run on the same thread, as
            // the class's main-thread rule demands.
            if (alive.lock())
                add->recordDecidedFileNames(task, renames);
        });
}

// Members are destroyed in reverse order of declaration: alive_ goes first, which silences the
// handler still registered with the engine, then the use cases, then the services they refer to.
// Declaring a member after alive_ or moving the token up would change that order.
TorrentUseCaseContainer::~TorrentUseCaseContainer() = default;

} // namespace vx
