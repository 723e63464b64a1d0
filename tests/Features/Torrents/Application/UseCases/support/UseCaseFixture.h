#pragma once

// The fixture of the task use-case suites: the real engine client over a
// loopback bridge session beside a loopback tracker and seeder, the real SQLite
// task repository, preferences and file manager in a sandbox, and recording
// fakes for analytics and notifications. The clock and the free-space reader
// are the test's; removable volumes are looked for under the sandbox's
// "media/user". The engine client, repository and file manager are reached
// through counting pass-throughs.

#include "UseCaseRecorders.h"

#include "EngineBridge/LibtorrentWrapper.h"
#include "Features/Torrents/Application/UseCases/TorrentUseCaseContainer.h"
#include "Features/Torrents/Infrastructure/Engine/LibtorrentEngineClient.h"
#include "Features/Torrents/Infrastructure/Files/LocalTorrentFileManager.h"
#include "Features/Torrents/Infrastructure/Files/TorrentAvailableSpaceCache.h"
#include "Features/Torrents/Infrastructure/Persistence/CoreDataTorrentTaskRepository.h"
#include "Features/Torrents/Infrastructure/Persistence/UserDefaultsTorrentPreferencesRepository.h"
#include "Features/Torrents/Infrastructure/Statistics/TorrentStatisticsStore.h"
#include "Features/Torrents/Infrastructure/TaskLogs/TorrentTaskLogStore.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/Persistence/PersistenceController.h"

#include "BridgeTestSupport.h"
#include "LoopbackSwarm.h"
#include "LoopbackTracker.h"
#include "support/LogCapture.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QUuid>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

namespace vx::test {

// Runs a coroutine to its end on the main thread's event loop.
template <class T> T runToEnd(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(60))
{
    std::optional<T> result;
    auto driver = [&]() -> QCoro::Task<> {
        T value = co_await task;
        result = std::move(value);
    };
    auto running = driver();
    EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, timeout)) << "the coroutine never finished";
    return result ? std::move(*result) : T {};
}

inline void runToEnd(QCoro::Task<> task, std::chrono::milliseconds timeout = std::chrono::seconds(60))
{
    bool done = false;
    auto driver = [&]() -> QCoro::Task<> {
        co_await task;
        done = true;
    };
    auto running = driver();
    EXPECT_TRUE(waitUntil([&] { return done; }, timeout)) << "the coroutine never finished";
}

class UseCaseFixture : public ::testing::Test {
protected:
    UseCaseFixture()
    {
        useDesktopHooks([](QString) -> QCoro::Task<bool> { co_return true; }, [](const QString&) {});
    }
    // A store destroyed with a job in flight keeps its use cases until the job
    // has ended; they borrow this fixture's services, so they go first.
    ~UseCaseFixture() override
    {
        container.reset();
        const std::weak_ptr<const int> lastContainer = containersAlive_;
        containersAlive_.reset();
        EXPECT_TRUE(waitUntil([&] { return lastContainer.expired(); }, std::chrono::seconds(30)))
            << "a store's job never let its use cases go";
    }

    // Rebuilds the file manager with these ways of showing a folder and an
    // item (empty: its own, on the session bus), and the container over it.
    void useDesktopHooks(
        LocalTorrentFileManager::DirectoryOpener directoryOpener, LocalTorrentFileManager::FileRevealer fileRevealer)
    {
        fileManager = std::make_unique<LocalTorrentFileManager>(LocalTorrentFileManager::Dependencies {
            .availableSpaceCache = &spaceCache,
            .directoryOpener = std::move(directoryOpener),
            .fileRevealer = std::move(fileRevealer),
            .trashMover = {},
            .localizer = {},
            .logSink = {},
            .fileSystemEnvironment = { [this] { return mountParents(); }, &trash::TrashLocations::current },
        });
        countingFileManager = std::make_unique<CountingFileManager>(*fileManager);
        container = makeContainer();
    }

    void SetUp() override { ASSERT_TRUE(runToEnd(engine.startSession())); }
    void TearDown() override { runToEnd(engine.stopSession()); }

    // A container over the fixture's services, as the store builds one; a
    // second one stands for the next run of the application.
    // `engine` (none: the counting one) answers the use cases in place of the
    // counting engine client.
    std::unique_ptr<TorrentUseCaseContainer> makeContainer(
        std::shared_ptr<TorrentPlaybackStopping> playback = nullptr, TorrentEngineClient* engine = nullptr)
    {
        auto borrow = [](auto& object) {
            using T = std::remove_reference_t<decltype(object)>;
            return std::shared_ptr<T>(&object, [](T*) {});
        };
        TorrentUseCaseContainer::Services services {
            .engine = engine ? borrow(*engine) : borrow(static_cast<TorrentEngineClient&>(countingEngine)),
            .repository = borrow(countingRepository),
            .preferences = borrow(preferences),
            .fileManager = borrow(*countingFileManager),
            .notifications = borrow(notifications),
            .analytics = borrow(analytics),
            .taskLogStore = borrow(taskLogStore),
            .statisticsStore = borrow(statisticsStore),
            .playback = std::move(playback),
        };
        return std::make_unique<TorrentUseCaseContainer>(std::move(services),
            TorrentUseCaseContainer::Environment {
                [this, alive = containersAlive_] { return now(); }, [this] { return mountParents(); } });
    }

    RefreshTorrentStatusesUseCase& refresh() { return container->refresh(); }

    // One pass as the store runs it: the published list goes in, and the
    // result's list is published afterwards.
    TorrentStatusRefreshResult runPass(
        TorrentStatusRefreshScope scope = TorrentStatusRefreshScope::Live, bool reconcile = true)
    {
        auto pass = refresh().run(published, scope, reconcile);
        TorrentStatusRefreshResult result = runToEnd(std::move(pass));
        published = result.tasks;
        return result;
    }
    TorrentStatusRefreshResult runMaintenancePass(bool reconcile = true)
    {
        return runPass(TorrentStatusRefreshScope::Maintenance, reconcile);
    }

    // --- time and free space -------------------------------------------------------
    QDateTime now() const
    {
        std::lock_guard lock(clockMutex);
        return clockValue;
    }
    void advanceClock(qint64 seconds)
    {
        std::lock_guard lock(clockMutex);
        clockValue = clockValue.addSecs(seconds);
    }
    void setFreeSpace(std::optional<qint64> bytes)
    {
        std::lock_guard lock(freeSpaceMutex);
        freeSpaceValue = bytes;
    }
    // Makes the cache hold the reader's current value for `path` now.
    void refreshFreeSpace(const QString& path) { runToEnd(spaceCache.availableSpace(path, true)); }

    // --- torrents and stored tasks ------------------------------------------------------
    QStringList mountParents() const { return { sandbox.path(QStringLiteral("media/user")) }; }
    QString savePath(const QString& name) const { return sandbox.makeDir(QStringLiteral("downloads/") + name); }

    MadeTorrent makeTorrent(TorrentSpec spec) { return vx::test::makeTorrent(work, spec); }
    // Made, announced to the tracker and seeded.
    MadeTorrent makeSeeded(TorrentSpec spec)
    {
        spec.trackers = { tracker.announceURL() };
        MadeTorrent torrent = vx::test::makeTorrent(work, spec);
        seeder.seed(torrent);
        EXPECT_TRUE(pollUntil([&] {
            return tracker.peerCount(torrent.v1Hex) + tracker.peerCount(torrent.v2TruncatedHex) > 0;
        })) << "the seeder never announced";
        return torrent;
    }
    // Added paused through the engine client; the caller resumes it.
    TorrentTaskID addToEngine(const MadeTorrent& torrent, const QString& save)
    {
        const auto added
            = runToEnd(engine.addTorrentFromFile(QString::fromStdString(torrent.torrentFile.string()), save));
        EXPECT_TRUE(added.has_value()) << "the engine refused " << torrent.name;
        return added ? added->id : TorrentTaskID();
    }
    // A complete copy of the payload in `save`, so the engine's check finds it.
    static void copyPayload(const MadeTorrent& torrent, const QString& save)
    {
        namespace fs = std::filesystem;
        fs::copy(torrent.payloadRoot, save.toStdString(),
            fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }

    // The stored record of a task as the add use case writes it.
    TorrentTaskRecord recordFor(const TorrentTaskID& id, const QString& name, const QString& save) const
    {
        TorrentTaskRecord record;
        record.id = id;
        record.guid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        record.didReportDownloadCompletion = false;
        record.name = name;
        record.source = TorrentTaskSource::torrentFile(save + QStringLiteral("/x.torrent"));
        record.savePath = save;
        record.addedDate = now().addSecs(-60);
        return record;
    }
    TorrentTaskRecord store(
        const TorrentTaskID& id, const QString& name, const QString& save, TorrentTaskControlState control = {})
    {
        TorrentTaskRecord record = recordFor(id, name, save);
        control.id = id;
        EXPECT_TRUE(repository.upsert(record, control).ok());
        return record;
    }

    std::optional<TorrentEngineStatus> engineStatus(const TorrentTaskID& id) { return runToEnd(engine.status(id)); }
    // Polls the engine (spinning the event loop) until `done` holds for the task.
    bool waitForEngine(const TorrentTaskID& id, const std::function<bool(const TorrentEngineStatus&)>& done,
        std::chrono::milliseconds timeout = std::chrono::seconds(60))
    {
        return waitUntil(
            [&] {
                const auto status = engineStatus(id);
                return status && done(*status);
            },
            timeout);
    }
    std::optional<TorrentTaskControlState> storedControl(const TorrentTaskID& id)
    {
        auto loaded = repository.loadControlState(id.toString());
        return loaded ? *loaded : std::nullopt;
    }
    std::optional<TorrentTaskRecord> storedRecord(const TorrentTaskID& id)
    {
        auto loaded = repository.loadRecord(id.toString());
        return loaded ? *loaded : std::nullopt;
    }
    static const TorrentTaskViewState* find(const TorrentTaskViewStates& tasks, const TorrentTaskID& id)
    {
        for (const TorrentTaskViewState& task : tasks) {
            if (task.id == id.rawValue)
                return &task;
        }
        return nullptr;
    }

    TestSandbox sandbox;
    std::filesystem::path work = sandbox.makeDir(QStringLiteral("work")).toStdString();
    LogCapture logs;
    CapturedBridgeLog bridgeLog;

    mutable std::mutex clockMutex;
    QDateTime clockValue = QDateTime::currentDateTimeUtc();
    mutable std::mutex freeSpaceMutex;
    std::optional<qint64> freeSpaceValue;
    TorrentAvailableSpaceCache spaceCache {
        [this](const QString&) {
            std::lock_guard lock(freeSpaceMutex);
            return freeSpaceValue;
        },
        [this] { return now(); },
    };

    LoopbackTracker tracker;
    LoopbackSeeder seeder;
    LibtorrentWrapper wrapper { LibtorrentSessionProfile::loopbackTesting() };
    LibtorrentEngineClient engineClient { wrapper };
    TorrentEngineClient& engine = engineClient; // the callers' view, with its default arguments
    CountingEngineClient countingEngine { engineClient };

    PersistenceController persistence { sandbox.path(QStringLiteral("CoreData/VendrelStore.sqlite")) };
    CoreDataTorrentTaskRepository repository { persistence };
    CountingTaskRepository countingRepository { repository };
    std::shared_ptr<UserDefaults> defaults
        = std::make_shared<UserDefaults>(sandbox.path(QStringLiteral("settings/defaults.ini")));
    UserDefaultsTorrentPreferencesRepository preferences { defaults };
    std::unique_ptr<LocalTorrentFileManager> fileManager;
    std::unique_ptr<CountingFileManager> countingFileManager;
    RecordingNotifications notifications;
    RecordingAnalytics analytics;
    TorrentTaskLogStore taskLogStore { std::nullopt };
    TorrentStatisticsStore statisticsStore { defaults, QStringLiteral("torrentLifetimeStatistics") };

    // Held by every container made here, so the fixture can tell when the last is gone.
    std::shared_ptr<const int> containersAlive_ = std::make_shared<const int>(0);
    std::unique_ptr<TorrentUseCaseContainer> container;
    TorrentTaskViewStates published; // what the store shows
};

} // namespace vx::test
