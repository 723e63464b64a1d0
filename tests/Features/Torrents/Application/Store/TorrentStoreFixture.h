#pragma once

// The task store over the real use-case container: the engine client on a
// loopback bridge session, the SQLite task store in a sandbox. Timers are the
// test's: ticks are driven by hand and delayed retries are captured, so no
// test waits for the wall clock.

#include "Features/Torrents/Application/Store/TorrentStore.h"

#include "Shared/Diagnostics/MemoryMonitor.h"

#include "UseCaseFixture.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace vx::test {

namespace fs = std::filesystem;

inline QString qs(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

class RecordingAlerts final : public TorrentAlertPresenting {
public:
    QList<TorrentStoreAlert> alerts;
    void presentAlert(const TorrentStoreAlert& alert) override { alerts.append(alert); }
};

// Playback stops the store asked for, with what the store showed at the time.
class RecordingPlayback final : public TorrentPlaybackStopping {
public:
    struct Stop {
        std::optional<TorrentTaskID> task;
        TorrentPlaybackStopReason reason;
    };
    QList<Stop> stops;
    // Called with each stop as it is asked for, to look at the store then.
    std::function<void(const Stop&)> onStop;
    QCoro::Task<bool> stop(std::optional<TorrentTaskID> task, TorrentPlaybackStopReason reason) override
    {
        stops.append({ std::move(task), reason });
        if (onStop)
            onStop(stops.last());
        co_return false;
    }
};

struct ScheduledCall {
    std::chrono::milliseconds delay;
    std::function<void()> callback;
};

class TorrentStoreTest : public UseCaseFixture {
protected:
    // The store starts the engine session itself.
    void SetUp() override { }

    std::unique_ptr<TorrentStore> makeStore()
    {
        TorrentStore::Dependencies dependencies;
        dependencies.memoryMonitor = &memoryMonitor;
        dependencies.runtimeBreadcrumb = [this](const QString& message, const QVariantMap& data) {
            breadcrumbs.append({ message, data });
        };
        dependencies.alerts = alerts;
        dependencies.clock = [this] { return now(); };
        dependencies.delayScheduler
            = [this](QObject*, std::chrono::milliseconds delay, std::function<void()> callback) {
                  scheduled.append({ delay, std::move(callback) });
              };
        dependencies.runsRefreshTimer = false;
        return std::make_unique<TorrentStore>(makeContainer(playback), std::move(dependencies));
    }

    // Starts the session and waits until the start-up and everything it
    // asked for (the first refresh) have ended.
    void startAndSettle(TorrentStore& store)
    {
        store.initializeSession();
        settle(store);
    }
    void settle(TorrentStore& store) { runToEnd(store.waitForIdle()); }
    // One tick of the refresh timer, run to its end.
    void tick(TorrentStore& store)
    {
        store.handleRefreshTimerTick();
        settle(store);
    }
    // Settles the store and lets its passes' cache-warming free-space reads
    // end before it goes: they end in the fixture's cache, and one left
    // running would land there after the fixture is gone.
    void settleAndRelease(std::unique_ptr<TorrentStore>& store)
    {
        settle(*store);
        EXPECT_TRUE(waitUntil([&] { return store->useCases().refresh().runningCacheWarmingReads() == 0; }));
        store.reset();
    }

    // Runs `step` until `done` holds, for a minute at most.
    static bool repeatUntil(const std::function<void()>& step, const std::function<bool()>& done)
    {
        return waitUntil(
            [&] {
                step();
                return done();
            },
            std::chrono::seconds(60));
    }
    // The state the store shows for the task; none for a task it does not have.
    static std::optional<TorrentState> taskState(const TorrentStore& store, const TorrentTaskID& id)
    {
        const auto task = store.findTask(id);
        return task ? std::optional(task->state) : std::nullopt;
    }

    // A finished task from its `.torrent` file with the payload on disk.
    TorrentTaskID storeFinishedTask(const std::string& name)
    {
        const MadeTorrent torrent
            = makeTorrent({ .name = name, .files = { { "a.bin", 120'000 } }, .layout = TorrentLayout::v1 });
        const QString save = savePath(QString::fromStdString(name));
        copyPayload(torrent, save);
        return storeTorrentFileTask(torrent, name, save);
    }
    // A task added from `torrent`'s `.torrent` file that saves into `save`.
    TorrentTaskID storeTorrentFileTask(const MadeTorrent& torrent, const std::string& name, const QString& save)
    {
        const TorrentTaskID id(QString::fromStdString(torrent.nativeId));
        TorrentTaskRecord record = recordFor(id, QString::fromStdString(name), save);
        record.source = TorrentTaskSource::torrentFile(qs(torrent.torrentFile));
        TorrentTaskControlState control;
        control.id = id;
        EXPECT_TRUE(repository.upsert(record, control).ok());
        return id;
    }
    TorrentTaskID storeMagnetTask(const std::string& name)
    {
        const MadeTorrent torrent
            = makeTorrent({ .name = name, .files = { { "m.bin", 90'000 } }, .layout = TorrentLayout::v1 });
        const TorrentTaskID id(QString::fromStdString(torrent.nativeId));
        TorrentTaskRecord record = recordFor(id, QString::fromStdString(name), savePath(QString::fromStdString(name)));
        record.source = TorrentTaskSource::magnet(QString::fromStdString(torrent.magnetLink()));
        TorrentTaskControlState control;
        control.id = id;
        EXPECT_TRUE(repository.upsert(record, control).ok());
        return id;
    }

    // Renames the task table away through a connection of its own, so
    // that every read of the stored tasks fails until it is put back.
    void setTaskTableReadable(bool readable)
    {
        const QString name = QStringLiteral("store-test-aside");
        {
            QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name)
                                                           : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(sandbox.path(QStringLiteral("CoreData/VendrelStore.sqlite")));
            ASSERT_TRUE(db.open()) << qPrintable(db.lastError().text());
            QSqlQuery query(db);
            const QString statement = readable
                ? QStringLiteral("ALTER TABLE TorrentTaskEntityAside RENAME TO TorrentTaskEntity")
                : QStringLiteral("ALTER TABLE TorrentTaskEntity RENAME TO TorrentTaskEntityAside");
            ASSERT_TRUE(query.exec(statement)) << qPrintable(query.lastError().text());
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    MemoryMonitor memoryMonitor { {}, nullptr, [] { return std::optional<ProcessMemorySnapshot>(); },
        QStringLiteral("vendrel") };
    std::shared_ptr<RecordingAlerts> alerts = std::make_shared<RecordingAlerts>();
    std::shared_ptr<RecordingPlayback> playback = std::make_shared<RecordingPlayback>();
    QList<std::pair<QString, QVariantMap>> breadcrumbs;
    QList<ScheduledCall> scheduled;
};

} // namespace vx::test
