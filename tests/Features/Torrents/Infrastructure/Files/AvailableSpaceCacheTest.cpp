/*
 * Tests the cache that stands between callers and the slow question of how much space a volume has
 * left. A fake reader counts its calls and can be held at a gate, and the clock is a plain
 * variable, so freshness, forced reads and shared reads are checked without real waiting. Most
 * tests tell a stored value from a new one by changing the reader's answer or by the number of
 * calls. The last tests cover the choice between byte counts and the real volume reader.
 */
#include "Features/Torrents/Infrastructure/Files/TorrentAvailableSpaceCache.h"
#include "support/TestSandbox.h"

#include <QCoro/QCoroTask>
#include <QSemaphore>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace vx {
namespace {

    // A reader that counts its calls and, when gated, waits for the test to let it finish.
    struct FakeReader {
        // The state is held through shared pointers because the reader function carries a copy of
        // this struct: the copy and the test then see the same counter, gate and answer. The
        // counter and the flag are atomic so that they can be used while a read is running
        // elsewhere.
        std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
        std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>(0);
        std::shared_ptr<std::atomic<bool>> gated = std::make_shared<std::atomic<bool>>(false);
        // Not atomic, so the tests change it only while no read is running.
        std::shared_ptr<std::optional<qint64>> answer = std::make_shared<std::optional<qint64>>(4096);

        TorrentAvailableSpaceCache::Reader reader() const
        {
            return [*this](const QString&) {
                // Counted before the gate, so a test can see that a read has begun while it is
                // still held back.
                ++*calls;
                if (*gated)
                    gate->acquire();
                return *answer;
            };
        }
    };

    class AvailableSpace : public ::testing::Test {
    protected:
        AvailableSpace()
            : cache(reader.reader(), [this] { return now; })
        {
        }

        std::optional<qint64> ask(const QString& path, bool force = false)
        {
            // Runs an event loop until the task is done and hands back its value.
            return QCoro::waitFor(cache.availableSpace(path, force));
        }

        FakeReader reader;
        // The cache's clock reads this variable at each call, so assigning to it moves time. It
        // and the reader are declared before the cache, whose constructor arguments use them.
        QDateTime now = QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);
        TorrentAvailableSpaceCache cache;
    };

    TEST_F(AvailableSpace, AValueStaysFreshForThirtySeconds)
    {
        const QDateTime readAt = now;
        EXPECT_EQ(ask(QStringLiteral("/data")), 4096);
        EXPECT_EQ(*reader.calls, 1);

        *reader.answer = 1;
        // Exactly 30 seconds still counts as fresh: the answer stays 4096 although the reader
        // would now say 1. One millisecond later the value is stale, and the next ask reads again.
        now = readAt.addSecs(30);
        EXPECT_EQ(cache.cachedAvailableSpace(QStringLiteral("/data")), 4096);
        EXPECT_EQ(ask(QStringLiteral("/data")), 4096);
        EXPECT_EQ(*reader.calls, 1);

        now = readAt.addMSecs(30'001);
        EXPECT_EQ(cache.cachedAvailableSpace(QStringLiteral("/data")), std::nullopt);
        EXPECT_EQ(ask(QStringLiteral("/data")), 1);
        EXPECT_EQ(*reader.calls, 2);
    }

    TEST_F(AvailableSpace, AnEmptyPathIsNeverReadNorStored)
    {
        EXPECT_EQ(ask(QString()), std::nullopt);
        // Forcing makes no difference: the empty path is turned away before the reader is reached,
        // as the count of 0 shows.
        EXPECT_EQ(ask(QString(), true), std::nullopt);
        EXPECT_EQ(cache.cachedAvailableSpace(QString()), std::nullopt);
        EXPECT_EQ(*reader.calls, 0);
    }

    TEST_F(AvailableSpace, AFailedReadIsStoredButReadAgain)
    {
        *reader.answer = std::nullopt;
        EXPECT_EQ(ask(QStringLiteral("/data")), std::nullopt);
        // A stored failure looks the same from outside as nothing stored. The clock has not moved,
        // so the second read below happens because of the failure and not because of age.
        EXPECT_EQ(cache.cachedAvailableSpace(QStringLiteral("/data")), std::nullopt);
        *reader.answer = 77;
        EXPECT_EQ(ask(QStringLiteral("/data")), 77);
        EXPECT_EQ(*reader.calls, 2);
    }

    TEST_F(AvailableSpace, ForcedReadsSkipAFreshValue)
    {
        EXPECT_EQ(ask(QStringLiteral("/data")), 4096);
        *reader.answer = 10;
        EXPECT_EQ(ask(QStringLiteral("/data"), true), 10);
        // The forced read also replaces the stored value, so later callers get 10 and not the
        // older 4096.
        EXPECT_EQ(cache.cachedAvailableSpace(QStringLiteral("/data")), 10);
        EXPECT_EQ(*reader.calls, 2);
    }

    TEST_F(AvailableSpace, ConcurrentAsksShareOneRead)
    {
        *reader.gated = true;
        // All three asks are made before the gate opens. The forced one joins the running read
        // too, instead of starting its own.
        QCoro::Task<std::optional<qint64>> first = cache.availableSpace(QStringLiteral("/data"));
        QCoro::Task<std::optional<qint64>> second = cache.availableSpace(QStringLiteral("/data"));
        QCoro::Task<std::optional<qint64>> forced = cache.availableSpace(QStringLiteral("/data"), true);
        ASSERT_TRUE(test::waitUntil([this] { return *reader.calls >= 1; }));
        // A single release is enough for one read. A second read would stay at the gate, and its
        // caller would never get an answer.
        reader.gate->release();

        EXPECT_EQ(QCoro::waitFor(first), 4096);
        EXPECT_EQ(QCoro::waitFor(second), 4096);
        EXPECT_EQ(QCoro::waitFor(forced), 4096);
        EXPECT_EQ(*reader.calls, 1);

        // The finished read is no longer in flight: the next forced ask reads.
        reader.gate->release();
        // The gate is still in use, so its release was given in advance; otherwise this read would
        // block for good.
        EXPECT_EQ(ask(QStringLiteral("/data"), true), 4096);
        EXPECT_EQ(*reader.calls, 2);
    }

    // The caller still gets the figure; the cache that started the read is
    // not touched after it went away.
    TEST(AvailableSpaceLifetime, AReadThatOutlivesItsCacheStillAnswersItsCaller)
    {
        FakeReader reader;
        *reader.gated = true;
        auto cache = std::make_unique<TorrentAvailableSpaceCache>(
            reader.reader(), [] { return QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC); });
        QCoro::Task<std::optional<qint64>> asking = cache->availableSpace(QStringLiteral("/data"));
        // The read must have begun before the cache is destroyed, or the test would not cover a
        // read that is still running at that moment.
        ASSERT_TRUE(test::waitUntil([&] { return *reader.calls >= 1; }));
        cache.reset();
        reader.gate->release();
        EXPECT_EQ(QCoro::waitFor(asking), 4096);
    }

    TEST_F(AvailableSpace, PathsAreKeysExactlyAsWritten)
    {
        EXPECT_EQ(ask(QStringLiteral("/data")), 4096);
        // The two spellings name the same folder but are separate keys, so the second one costs a
        // read of its own.
        EXPECT_EQ(cache.cachedAvailableSpace(QStringLiteral("/data/")), std::nullopt);
        EXPECT_EQ(ask(QStringLiteral("/data/")), 4096);
        EXPECT_EQ(*reader.calls, 2);
    }

    // Only the bytes available to this process count: the root-reserved blocks
    // of a full disk are free but cannot be written by an ordinary user.
    TEST(AvailableSpaceCandidates, OnlyTheBytesAvailableToTheProcessCount)
    {
        struct Case {
            qint64 available;
            qint64 free;
            std::optional<qint64> expected;
        };
        // Only the first figure decides. In the second case 7 is returned although just 5 bytes
        // are free, and a negative figure means that no answer is known.
        const Case cases[] = {
            { 0, 5'000'000, 0 }, // full for this user, root's reserve left
            { 7, 5, 7 },
            { 4096, 1'000'000, 4096 },
            { 0, 0, 0 },
            { -1, 5'000'000, std::nullopt }, // unreadable: no guess from the free bytes
            { -1, -1, std::nullopt },
        };
        for (const Case& c : cases) {
            EXPECT_EQ(TorrentAvailableSpaceCache::chooseAvailableSpace(c.available, c.free), c.expected)
                << c.available << " available, " << c.free << " free";
        }
    }

    TEST(AvailableSpaceCandidates, TheVolumeReaderAnswersForRealFolders)
    {
        test::TestSandbox sandbox;
        const auto free = TorrentAvailableSpaceCache::readVolumeAvailableSpace(sandbox.root());
        ASSERT_TRUE(free.has_value());
        EXPECT_GE(*free, 0);
        // A folder that does not exist gives no value, even though the folder above it lies on a
        // readable volume.
        EXPECT_EQ(TorrentAvailableSpaceCache::readVolumeAvailableSpace(sandbox.path(QStringLiteral("missing"))),
            std::nullopt);
        EXPECT_EQ(TorrentAvailableSpaceCache::readVolumeAvailableSpace(QString()), std::nullopt);
    }

} // namespace
} // namespace vx
