#include "Shared/Config/UserDefaults.h"
#include "support/TestSandbox.h"

#include <QFile>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(UserDefaults, ValuesSurviveAReopenAndClearEmptiesTheFile)
{
    vx::test::TestSandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("Config/suite.ini"));
    {
        vx::UserDefaults defaults(path);
        defaults.setValue(QStringLiteral("seedAfterDownload"), true);
        defaults.setValue(QStringLiteral("globalDownloadRateLimit"), qint64(1) << 40);
        defaults.setValue(QStringLiteral("downloadPathBookmark"), QByteArray("\x00\x01\xff", 3));
        defaults.setValue(QStringLiteral("sidebar.activity.dismissedIDs"), QStringList { "a", "b" });
        defaults.setValue(QStringLiteral("abtest.assignmentCache.v2.vx_mac_qiv.production"), QStringLiteral("{}"));
    }
    vx::UserDefaults reopened(path);
    EXPECT_TRUE(reopened.value(QStringLiteral("seedAfterDownload")).toBool());
    EXPECT_EQ(reopened.value(QStringLiteral("globalDownloadRateLimit")).toLongLong(), qint64(1) << 40);
    EXPECT_EQ(reopened.value(QStringLiteral("downloadPathBookmark")).toByteArray(), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(
        reopened.value(QStringLiteral("sidebar.activity.dismissedIDs")).toStringList(), QStringList({ "a", "b" }));
    EXPECT_TRUE(reopened.contains(QStringLiteral("abtest.assignmentCache.v2.vx_mac_qiv.production")));
    EXPECT_FALSE(reopened.contains(QStringLiteral("SeedAfterDownload"))); // keys are case-sensitive
    EXPECT_TRUE(reopened.isUsable());

    reopened.clear();
    EXPECT_TRUE(reopened.allKeys().isEmpty());
    EXPECT_TRUE(vx::UserDefaults(path).allKeys().isEmpty());
}

TEST(UserDefaults, OneStoreSharedByManyThreads)
{
    vx::test::TestSandbox sandbox;
    vx::UserDefaults defaults(sandbox.path(QStringLiteral("shared.ini")));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&defaults, t] {
            for (int i = 0; i < 200; ++i) {
                defaults.setValue(QStringLiteral("k%1").arg(t), i);
                (void)defaults.value(QStringLiteral("k%1").arg((t + 1) % 4));
            }
        });
    }
    for (auto& th : threads)
        th.join();
    defaults.sync();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(defaults.value(QStringLiteral("k%1").arg(t)).toInt(), 199);
}

// The store saves itself from its owner thread's event loop; that save must
// not race with writers on other threads.
TEST(UserDefaults, AutomaticSavesOnTheOwnerThreadDoNotRaceWithWriters)
{
    vx::test::TestSandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("autosave.ini"));
    {
        vx::UserDefaults defaults(path);
        std::atomic<bool> done{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&defaults, t] {
                for (int i = 0; i < 2000; ++i)
                    defaults.setValue(QStringLiteral("w%1/k%2").arg(t).arg(i % 50), i);
            });
        }
        std::thread joiner([&] {
            for (auto& th : threads)
                th.join();
            done = true;
        });
        vx::test::waitUntil([&] { return done.load(); }, std::chrono::seconds(60));
        joiner.join();
        vx::test::spinEventLoop(std::chrono::milliseconds(50));
    }
    vx::UserDefaults reopened(path);
    for (int t = 0; t < 4; ++t)
        for (int k = 0; k < 50; ++k)
            EXPECT_EQ(reopened.value(QStringLiteral("w%1/k%2").arg(t).arg(k)).toInt(), 1950 + k);
}

// A background writer may hold the store for a long time (a save of a large
// file); the owner thread's automatic save then does not wait for it but asks
// again later, so the owner's change still reaches the file without anyone
// calling sync().
TEST(UserDefaults, AnAutomaticSaveThatMeetsABusyStoreIsAskedAgain)
{
    vx::test::TestSandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("busy.ini"));
    vx::UserDefaults defaults(path);
    QList<std::pair<QString, QVariant>> many;
    for (int i = 0; i < 200000; ++i)
        many.append({ QStringLiteral("bulk/k%1").arg(i), i });

    defaults.setValue(QStringLiteral("owner"), 7); // its automatic save is now queued
    std::atomic<bool> writing { false };
    std::thread writer([&] {
        writing = true;
        defaults.setValues(many); // holds the lock throughout, never syncs
    });
    while (!writing)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    vx::test::spinEventLoop(std::chrono::milliseconds(1)); // the queued save meets the busy store
    writer.join();

    // Read the file itself: QSettings objects of one process share unsaved changes.
    const auto onDisk = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    EXPECT_TRUE(vx::test::waitUntil([&] { return onDisk().contains("\nowner=7\n"); }, std::chrono::seconds(10)));
}

TEST(UserDefaults, AnUnreadableFileIsNotUsable)
{
    vx::test::TestSandbox sandbox;
    const QString dir = sandbox.makeDir(QStringLiteral("folder.ini"));
    EXPECT_FALSE(vx::UserDefaults(dir).isUsable());
}
