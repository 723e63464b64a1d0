/*
 * Builds a task store together with the services beneath it, so a benchmark needs just a folder
 * path to get one. The constructor places the database and the settings file under that folder,
 * then passes the services to the store in a use case container. Some of those services are
 * members lent out without ownership, so this object must outlive every use of the store it
 * returns.
 */
#pragma once

// A task store for benchmarks that measure the window's side of a publication:
// real use cases over SQLite in a folder of the caller's and a loopback engine
// session that is never started. Tasks reach it by publishTasks, as a refresh
// pass would hand them over.

#include "EngineBridge/LibtorrentWrapper.h"
#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Features/Torrents/Application/UseCases/TorrentUseCaseContainer.h"
#include "Features/Torrents/Infrastructure/Analytics/TorrentAnalyticsAdapter.h"
#include "Features/Torrents/Infrastructure/Engine/LibtorrentEngineClient.h"
#include "Features/Torrents/Infrastructure/Files/LocalTorrentFileManager.h"
#include "Features/Torrents/Infrastructure/Persistence/CoreDataTorrentTaskRepository.h"
#include "Features/Torrents/Infrastructure/Persistence/UserDefaultsTorrentPreferencesRepository.h"
#include "Features/Torrents/Infrastructure/Statistics/TorrentStatisticsStore.h"
#include "Features/Torrents/Infrastructure/TaskLogs/TorrentTaskLogStore.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/Persistence/PersistenceController.h"

#include "NoNotifications.h"

#include <memory>

namespace vx::bench {

class OfflineTaskStore {
public:
    // The folder comes without a trailing slash: "/tmp/b" gives "/tmp/b/settings.ini".
    explicit OfflineTaskStore(const QString& folder)
        : persistence_(folder + QStringLiteral("/CoreData/VendrelStore.sqlite"))
        , repository_(persistence_)
        , defaults_(std::make_shared<UserDefaults>(folder + QStringLiteral("/settings.ini")))
        , store_(makeContainer(), storeDependencies())
    {
    }

    TorrentStore& store() { return store_; }

private:
    // Wraps a member in a shared pointer whose deleter does nothing. With the default deleter, the
    // last copy to go would delete an object that this class destroys itself.
    template <class T> static std::shared_ptr<T> borrowed(T& object)
    {
        return std::shared_ptr<T>(&object, [](T*) {});
    }

    // Runs while store_ is being initialised, so it may use only members declared above store_.
    std::unique_ptr<TorrentUseCaseContainer> makeContainer()
    {
        return std::make_unique<TorrentUseCaseContainer>(TorrentUseCaseContainer::Services {
            .engine = borrowed(engineClient_),
            .repository = borrowed(repository_),
            .preferences = std::make_shared<UserDefaultsTorrentPreferencesRepository>(defaults_),
            .fileManager = borrowed(fileManager_),
            .notifications = std::make_shared<NoNotifications>(),
            .analytics = std::make_shared<TorrentAnalyticsAdapter>(),
            .taskLogStore = std::make_shared<TorrentTaskLogStore>(std::nullopt),
            .statisticsStore = std::make_shared<TorrentStatisticsStore>(defaults_, QStringLiteral("stats")),
            .playback = nullptr, // nothing plays
        });
    }

    static TorrentStore::Dependencies storeDependencies()
    {
        TorrentStore::Dependencies dependencies;
        // Keeps periodic refreshes out of the timed sections.
        dependencies.runsRefreshTimer = false;
        return dependencies;
    }

    // Declaration order matters from here down: engineClient_ takes wrapper_ and repository_ takes
    // persistence_.
    LibtorrentWrapper wrapper_ { LibtorrentSessionProfile::loopbackTesting() };
    LibtorrentEngineClient engineClient_ { wrapper_ };
    PersistenceController persistence_;
    CoreDataTorrentTaskRepository repository_;
    LocalTorrentFileManager fileManager_;
    // Shared ownership, unlike the borrowed members: preferences and statistics use this one
    // settings object.
    std::shared_ptr<UserDefaults> defaults_;
    // Declared last, so it is destroyed before the members its container borrows.
    TorrentStore store_;
};

} // namespace vx::bench
