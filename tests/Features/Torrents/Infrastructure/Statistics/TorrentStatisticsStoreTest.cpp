/*
 * Checks how lifetime transfer totals are built from per-task counters, stored in a settings file
 * and turned into display text. A test feeds task states to record(), which updates the in-memory
 * snapshot; the write to settings follows on a serial queue, and flush() lets a test wait for it.
 * The fixture keeps one UserDefaults that its stores share, so a second store sees what an earlier
 * one has written. The last test needs no fixture and covers the ratio and size texts.
 */
#include "Features/Torrents/Infrastructure/Statistics/TorrentStatisticsStore.h"
#include "Shared/Config/UserDefaults.h"
#include "support/TestSandbox.h"

#include <QCoro/QCoroTask>
#include <QSemaphore>

#include <gtest/gtest.h>

namespace vx {
namespace {

    const QString kPrefix = QStringLiteral("torrentLifetimeStatistics");
    const QString kA = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
    const QString kB = QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");

    // Sets only the id and the two counters; the other fields keep their defaults, so a test
    // depends on nothing but these three values.
    TorrentTaskViewState task(const QString& id, qint64 downloaded, qint64 uploaded)
    {
        TorrentTaskViewState t;
        t.id = id;
        t.totalDownloaded = downloaded;
        t.totalUploaded = uploaded;
        return t;
    }

    class Statistics : public ::testing::Test {
    protected:
        Statistics()
            : settingsPath(sandbox.path(QStringLiteral("Preferences/suite.ini")))
            , defaults(std::make_shared<UserDefaults>(settingsPath))
        {
        }

        // Without a queue argument the store receives a null pointer; only the test that must
        // delay the writer passes a queue of its own.
        std::unique_ptr<TorrentStatisticsStore> makeStore(std::shared_ptr<SerialQueue> queue = nullptr)
        {
            return std::make_unique<TorrentStatisticsStore>(defaults, kPrefix, std::move(queue));
        }
        // What another process would read from the file now.
        QVariant storedOnDisk(const QString& suffix) const
        {
            return UserDefaults(settingsPath).value(kPrefix + suffix);
        }

        // Holds the writer's queue until release(), so that what is recorded
        // meanwhile can only be written by one later drain.
        struct QueueBlocker {
            // Both members are initialised before the constructor body queues the blocking job.
            // That job captures its own reference to the semaphore, so the semaphore lives as long
            // as the job does, even if the blocker is destroyed first.
            std::shared_ptr<SerialQueue> queue = std::make_shared<SerialQueue>("statistics-test");
            std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>(0);
            QueueBlocker()
            {
                queue->async([gate = gate] { gate->acquire(); });
            }
            void release() { gate->release(); }
        };

        // The order of these members matters: the constructor derives settingsPath from sandbox
        // and defaults from settingsPath, and members are initialised in the order they are
        // declared.
        test::TestSandbox sandbox;
        QString settingsPath;
        std::shared_ptr<UserDefaults> defaults;
    };

    TEST_F(Statistics, CountersAddOnlyWhatRisesBeyondTheirHighestValue)
    {
        auto store = makeStore();
        // Each pair is the counter reported and the total expected after it. 500 adds 500; 300 is
        // below the high of 500 and adds nothing; 800 adds only the 300 above that high, giving
        // 800 rather than 1600.
        const QList<std::pair<qint64, qint64>> steps { { 500, 500 }, { 300, 500 }, { 800, 800 } };
        for (const auto& [counter, expectedTotal] : steps) {
            store->record({ task(kA, counter, 0) });
            EXPECT_EQ(store->snapshot().downloaded, expectedTotal);
            EXPECT_EQ(store->snapshot().downloadedByInfoHash.value(kA), expectedTotal);
        }
        // A new task with zero counters gets no entries; negative counters count as 0.
        store->record({ task(kB, 0, -7) });
        EXPECT_FALSE(store->snapshot().downloadedByInfoHash.contains(kB));
        EXPECT_FALSE(store->snapshot().uploadedByInfoHash.contains(kB));
        // A later duplicate of an id is compared with what the earlier one set.
        store->record({ task(kB, 100, 10), task(kB, 150, 5) });
        EXPECT_EQ(store->snapshot().downloaded, 800 + 150);
        EXPECT_EQ(store->snapshot().uploaded, 10);
    }

    TEST_F(Statistics, RemovingATaskKeepsTheTotalsAndCountsItAgainFromZero)
    {
        auto store = makeStore();
        store->record({ task(kA, 1000, 400) });
        // Removal forgets the high for this hash but leaves the totals alone. The 200 recorded
        // below is therefore new in full, giving 1000 + 200; against the old high of 1000 it would
        // add nothing.
        store->removeTask(TorrentTaskID(kA));
        EXPECT_EQ(store->snapshot().downloaded, 1000);
        EXPECT_EQ(store->snapshot().uploaded, 400);
        EXPECT_TRUE(store->snapshot().downloadedByInfoHash.isEmpty());
        store->record({ task(kA, 200, 0) });
        EXPECT_EQ(store->snapshot().downloaded, 1200);
    }

    TEST_F(Statistics, FlushWritesAtOnceAndTheTotalsReloadInTheNextRun)
    {
        {
            // The inner scope destroys this store before the next one is made, so the reloaded
            // numbers can come only from the settings. The download total is 1'048'576 + 5 =
            // 1'048'581.
            auto store = makeStore();
            store->record({ task(kA, 1'048'576, 1'572'864), task(kB, 5, 0) });
            QCoro::waitFor(store->flush());
            EXPECT_EQ(storedOnDisk(QStringLiteral(".downloaded")).toLongLong(), 1'048'581);
            EXPECT_EQ(storedOnDisk(QStringLiteral(".uploaded")).toLongLong(), 1'572'864);
        }
        auto reloaded = makeStore();
        EXPECT_EQ(reloaded->snapshot().downloaded, 1'048'581);
        EXPECT_EQ(reloaded->snapshot().uploaded, 1'572'864);
        EXPECT_EQ(reloaded->snapshot().downloadedByInfoHash, (QHash<QString, qint64> { { kA, 1'048'576 }, { kB, 5 } }));
        // kB uploaded nothing, so it has no entry here although it has one among the downloads.
        EXPECT_EQ(reloaded->snapshot().uploadedByInfoHash, (QHash<QString, qint64> { { kA, 1'572'864 } }));
        // Counting goes on from the stored highs.
        reloaded->record({ task(kA, 1'048'576, 1'572'864) });
        EXPECT_EQ(reloaded->snapshot().downloaded, 1'048'581);
    }

    TEST_F(Statistics, RecordsInOneIntervalBecomeOneWriteOfTheLatestSnapshot)
    {
        // The blocker has to occupy the queue before the first record, or a write of 100 could get
        // through before 250 is recorded.
        QueueBlocker blocker;
        auto store = makeStore(blocker.queue);
        store->record({ task(kA, 100, 0) });
        store->record({ task(kA, 250, 0) });
        store->record({ task(kA, 250, 0) }); // nothing grew: nothing handed over
        EXPECT_FALSE(defaults->contains(kPrefix + QStringLiteral(".downloaded")));

        blocker.release();
        // release() only lets the queue go on, so the test polls the file until the write has
        // landed there.
        ASSERT_TRUE(test::waitUntil([this] { return storedOnDisk(QStringLiteral(".downloaded")).isValid(); }));
        EXPECT_EQ(storedOnDisk(QStringLiteral(".downloaded")).toLongLong(), 250);
        EXPECT_EQ(storedOnDisk(QStringLiteral(".downloadedByInfoHash")).toMap().value(kA).toLongLong(), 250);
    }

    TEST_F(Statistics, FlushWithNothingPendingReturnsAfterAnEmptyDrain)
    {
        auto store = makeStore();
        QCoro::waitFor(store->flush());
        EXPECT_FALSE(defaults->contains(kPrefix + QStringLiteral(".downloaded")));
        store->record({});
        store->removeTask(TorrentTaskID(kA)); // unknown task: nothing to write
        QCoro::waitFor(store->flush());
        // Neither an empty record nor the removal of an unknown task may leave keys behind, not
        // even zeros.
        EXPECT_TRUE(defaults->allKeys().isEmpty());
    }

    TEST_F(Statistics, StoredValuesOfTheWrongKindReadAsZeroOrAreDropped)
    {
        defaults->setValue(kPrefix + QStringLiteral(".downloaded"), -5);
        defaults->setValue(kPrefix + QStringLiteral(".uploaded"), QStringLiteral("lots"));
        // The three entries behave differently: text that is no number drops the entry, a negative
        // number keeps the entry as 0, and 9'000'000'000, which does not fit in 32 bits, is read
        // unchanged. The key "c" shows that keys are not checked for the form of a hash.
        defaults->setValue(kPrefix + QStringLiteral(".downloadedByInfoHash"),
            QVariantMap {
                { kA, QStringLiteral("many") }, { kB, qint64(-3) }, { QStringLiteral("c"), qint64(9'000'000'000) } });
        defaults->setValue(kPrefix + QStringLiteral(".uploadedByInfoHash"), QStringLiteral("not a map"));
        defaults->sync();

        auto store = makeStore();
        EXPECT_EQ(store->snapshot().downloaded, 0);
        EXPECT_EQ(store->snapshot().uploaded, 0);
        EXPECT_EQ(store->snapshot().downloadedByInfoHash,
            (QHash<QString, qint64> { { kB, 0 }, { QStringLiteral("c"), 9'000'000'000 } }));
        EXPECT_TRUE(store->snapshot().uploadedByInfoHash.isEmpty());
    }

    TEST(StatisticsSummary, TextsAndRatio)
    {
        struct Case {
            qint64 downloaded;
            qint64 uploaded;
            const char* ratio;
        };
        // The ratio is rounded up to the next hundredth: 1/3 gives 0.34 and 1/1'000'000 gives
        // 0.01, while an exact 11/10 stays 1.10. A zero download gives 0.00 instead of a division
        // by zero. The last two rows need exact integer arithmetic: a double cannot hold all their
        // digits, and multiplying such uploads by 100 overflows qint64.
        const QList<Case> cases {
            { 0, 1'000'000, "0.00" },
            { 1'048'576, 1'572'864, "1.50" },
            { 3, 1, "0.34" },
            { 10, 11, "1.10" },
            { 100, 0, "0.00" },
            { 7, 7, "1.00" },
            { 1'000'000, 1, "0.01" },
            { 1, std::numeric_limits<qint64>::max(), "9223372036854775807.00" },
            { 3, qint64(1) << 62, "1537228672809129301.34" },
        };
        // ratioText takes the upload first, the reverse of the field order in Case.
        for (const Case& c : cases)
            EXPECT_EQ(TorrentStatisticsStore::ratioText(c.uploaded, c.downloaded), QString::fromLatin1(c.ratio))
                << c.downloaded << " / " << c.uploaded;

        test::TestSandbox sandbox;
        auto defaults = std::make_shared<UserDefaults>(sandbox.path(QStringLiteral("s.ini")));
        TorrentStatisticsStore store(defaults, kPrefix);
        // 1'572'864 is 1.5 times 1'048'576, so the expected texts also fix that one MB is 1024 *
        // 1024 bytes.
        store.record({ task(kA, 1'048'576, 1'572'864) });
        EXPECT_EQ(store.summary(),
            (TorrentStatisticsSummary { QStringLiteral("1.0 MB"), QStringLiteral("1.5 MB"), QStringLiteral("1.50") }));
    }

} // namespace
} // namespace vx
