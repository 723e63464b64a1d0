#pragma once

#include "ControlFailingRepository.h"
#include "ControlForwardingEngineClient.h"
#include "ControlRecordingAnalytics.h"

#include "EngineBridge/LibtorrentWrapper.h"
#include "Features/Torrents/Infrastructure/Engine/LibtorrentEngineClient.h"
#include "Features/Torrents/Infrastructure/Files/LocalTorrentFileManager.h"
#include "Features/Torrents/Infrastructure/Persistence/CoreDataTorrentTaskRepository.h"
#include "Features/Torrents/Infrastructure/Persistence/UserDefaultsTorrentPreferencesRepository.h"
#include "Features/Torrents/Infrastructure/Statistics/TorrentStatisticsStore.h"
#include "Features/Torrents/Infrastructure/TaskLogs/TorrentTaskLogStore.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/Persistence/PersistenceController.h"

#include "LoopbackSwarm.h"
#include "support/TestSandbox.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace vx::test {

// Sets an environment variable for the fixture's lifetime.
class ControlScopedEnv {
public:
    ControlScopedEnv(const char* name, const QByteArray& value);
    ~ControlScopedEnv();
    ControlScopedEnv(const ControlScopedEnv&) = delete;
    ControlScopedEnv& operator=(const ControlScopedEnv&) = delete;

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// The real parts the task use cases work with: the engine client over a
// loopback libtorrent session, the SQLite task store in a sandbox file, the
// file manager with its trash under the sandbox's XDG_DATA_HOME, the
// statistics and task-log stores in the sandbox, and recording analytics.
// The engine and the repository sit behind thin layers that make single
// operations fail on request.
class ControlUseCaseFixture : public ::testing::Test {
protected:
    ControlUseCaseFixture();
    ~ControlUseCaseFixture() override;
    void SetUp() override;

    // Runs a use case to its end on the main thread's event loop.
    template <class T> static T run(QCoro::Task<T> task)
    {
        std::optional<T> result;
        QCoro::waitFor(capture(std::move(task), result));
        return std::move(*result);
    }
    static void run(QCoro::Task<> task) { QCoro::waitFor(std::move(task)); }
    template <class T> static QCoro::Task<> capture(QCoro::Task<T> task, std::optional<T>& result)
    {
        T value = co_await task;
        result.emplace(std::move(value));
    }

    struct Added {
        TorrentTaskID id;
        MadeTorrent torrent;
        QString savePath;
    };
    // Makes a torrent (payload of `fileCount` files of `fileSize` bytes in a
    // folder named `name`), adds it to the engine with the save folder, stores
    // its record and a fresh control. With `complete` the payload is placed in
    // the save folder first and the torrent is started and waited for until it
    // seeds; otherwise it stays paused with nothing on disk.
    Added addTask(const std::string& name, bool complete, const QString& savePath = {}, int fileCount = 1,
        std::int64_t fileSize = 70'000);
    // The view state the refresh would publish, from the stored task and the engine's status.
    TorrentTaskViewState viewOf(const TorrentTaskID& id);
    QList<TorrentTaskViewState> viewsOf(const QList<TorrentTaskID>& ids);
    std::optional<TorrentEngineStatus> statusOf(const TorrentTaskID& id);
    TorrentTaskControlState storedControl(const TorrentTaskID& id);
    std::optional<TorrentTaskRecord> storedRecord(const TorrentTaskID& id);
    void storeControl(const TorrentTaskControlState& control);
    bool waitForStatus(const TorrentTaskID& id, const std::function<bool(const TorrentEngineStatus&)>& done);
    // Runs SQL on a second connection to the task store (triggers, renames).
    void execOnStore(const QString& sql);

    TestSandbox sandbox;
    ControlScopedEnv home_;
    ControlScopedEnv dataHome_;
    std::filesystem::path work;
    QString save;
    QString mountParent; // the sandbox's stand-in for /media/<user>
    QDateTime now = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000, Qt::UTC);

    LibtorrentWrapper wrapper;
    LibtorrentEngineClient client;
    ControlForwardingEngineClient engine { client };

    QString storePath;
    std::unique_ptr<PersistenceController> persistence;
    std::unique_ptr<CoreDataTorrentTaskRepository> store;
    std::unique_ptr<ControlFailingRepository> repository;

    // Free space the file manager sees; none answers with the real volume's.
    std::optional<std::optional<qint64>> freeSpace;
    std::unique_ptr<TorrentAvailableSpaceCache> spaceCache;
    // The trash move for one item; empty means the real freedesktop trash.
    LocalTorrentFileManager::TrashMover trashMover;
    std::unique_ptr<LocalTorrentFileManager> fileManager;

    std::shared_ptr<UserDefaults> defaults;
    std::unique_ptr<UserDefaultsTorrentPreferencesRepository> preferences;
    std::unique_ptr<TorrentStatisticsStore> statistics;
    std::unique_ptr<TorrentTaskLogStore> taskLogs;
    ControlRecordingAnalytics analytics;
};

} // namespace vx::test
