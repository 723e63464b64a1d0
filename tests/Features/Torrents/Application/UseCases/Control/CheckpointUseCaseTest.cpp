/*
 * Checks how resume data is captured from the engine and stored, in explicit and periodic runs.
 * Task views go into a run, the engine client counts and orders the requests, and the results are
 * read back from the store. A capture that has been started but not confirmed stays in a map of
 * pending revisions, and that map decides what a later periodic run asks for again. The tests
 * therefore depend on the order of their runs, and clear the recorded order before a run whose
 * requests they compare.
 */
#include "ControlUseCaseFixture.h"

#include "Features/Torrents/Application/UseCases/SaveTorrentResumeDataUseCase.h"

#include "support/LogCapture.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace vx::test {
namespace {

    using Mode = SaveTorrentResumeDataUseCase::Mode;

    class Checkpoints : public ControlUseCaseFixture {
    protected:
        // Built from members of the base fixture, which are constructed before this one.
        SaveTorrentResumeDataUseCase checkpoint { engine, *repository, *statistics };

        // Gives no value both for a task without a record and for a record without resume data.
        std::optional<QByteArray> storedResumeData(const TorrentTaskID& id)
        {
            const auto record = storedRecord(id);
            return record ? record->resumeData : std::nullopt;
        }
        static QStringList idsOf(const QList<TorrentTaskViewState>& tasks)
        {
            QStringList ids;
            for (const auto& task : tasks)
                ids << task.id;
            return ids;
        }
    };

    TEST_F(Checkpoints, AnExplicitRunOf33TasksStoresAllInOrderWithAtMost32InFlightAndARestartNeedsNoCheck)
    {
        QList<TorrentTaskID> ids;
        QList<Added> added;
        // 33 tasks are one more than the limit of 32, the smallest number that can show it:
        // without a limit the highest count in flight would be 33.
        for (int i = 0; i < 33; ++i) {
            added << addTask("checkpoint-" + std::to_string(i), true, {}, 1, 20'000);
            ids << added.last().id;
        }
        const QList<TorrentTaskViewState> tasks = viewsOf(ids);

        run(checkpoint.run(tasks, Mode::Explicit));

        EXPECT_EQ(engine.resumeDataRequests, 33);
        EXPECT_EQ(engine.maxResumeDataInFlight, 32);
        // The requests follow the order of the list that was passed in, not the order in which the
        // engine answers.
        EXPECT_EQ(engine.resumeDataOrder, idsOf(tasks));
        for (const TorrentTaskID& id : ids)
            EXPECT_TRUE(storedResumeData(id).value_or(QByteArray()).size() > 0) << id.rawValue.toStdString();
        // An empty map means that each started capture was also stored.
        EXPECT_TRUE(checkpoint.pendingRefreshRevisions().isEmpty());

        // After a restart the stored resume data is trusted: a payload changed
        // behind the engine's back (same size) is not noticed, so nothing was checked.
        run(client.stopSession());
        const Added& first = added.first();
        writePayloadFile(fs::path(first.savePath.toStdString()) / first.torrent.realFiles().front(), 20'000, "changed");
        // A second session with nothing in memory, so what it knows of the tasks comes from the
        // stored records passed to it below.
        LibtorrentWrapper restarted { LibtorrentSessionProfile::loopbackTesting() };
        LibtorrentEngineClient restartedClient { restarted };
        ASSERT_TRUE(run(restartedClient.startSession()));
        for (const TorrentTaskID& id : ids) {
            const TorrentTaskRecord record = *storedRecord(id);
            const auto restored
                = run(restartedClient.addTorrentWithResumeData(*record.resumeData, record.savePath, id));
            ASSERT_TRUE(restored) << id.rawValue.toStdString();
        }
        // The waiting starts once the whole set has been added, so the restored tasks can settle
        // side by side.
        for (const TorrentTaskID& id : ids) {
            EXPECT_TRUE(waitUntil(
                [&] {
                    const auto status = run(restartedClient.status(id));
                    return status && status->isFinished && !status->isChecking;
                },
                20s))
                << id.rawValue.toStdString();
        }
        run(restartedClient.stopSession());
    }

    TEST_F(Checkpoints, PeriodicRunsSkipCurrentSeedingTasksAndRetryACaptureUntilItIsConfirmed)
    {
        const Added seeding = addTask("periodic-seed", true);
        const Added downloading = addTask("periodic-download", false);
        const QList<TorrentTaskViewState> tasks = viewsOf({ seeding.id, downloading.id });
        // The rest of the test relies on the task at index 0 being the seeding one, because
        // current totals exempt it from periodic runs.
        ASSERT_EQ(tasks[0].state, TorrentState::Seeding);
        const auto key = SaveTorrentResumeDataUseCase::resumeDataKey(tasks[0]);

        // Stores resume data and totals for both tasks; the periodic runs below are measured
        // against these totals.
        run(checkpoint.run(tasks, Mode::Explicit));
        ASSERT_EQ(engine.resumeDataRequests, 2);

        // Stored totals match: only the downloading task is asked for.
        engine.resumeDataOrder.clear();
        run(checkpoint.run(tasks, Mode::Periodic));
        EXPECT_EQ(engine.resumeDataOrder, QStringList { downloading.id.rawValue });

        // One byte more: fetched; an empty answer leaves the revision pending.
        QList<TorrentTaskViewState> grown = tasks;
        // Just the view handed to the run changes. The stored total is now one byte short of it,
        // which is enough to make the capture count as outdated.
        grown[0].totalSize += 1;
        // The outer optional is set and the inner one is empty: the engine answers, but with no
        // data. Resetting the outer one later lets real answers through again.
        engine.resumeDataAnswer = std::optional<QByteArray>();
        engine.resumeDataOrder.clear();
        run(checkpoint.run(grown, Mode::Periodic));
        EXPECT_EQ(engine.resumeDataOrder, (QStringList { seeding.id.rawValue, downloading.id.rawValue }));
        ASSERT_TRUE(checkpoint.pendingRefreshRevisions().contains(key));
        const QUuid revision = checkpoint.pendingRefreshRevisions().value(key);

        // Totals match again, but the pending capture is retried, under the same revision.
        engine.resumeDataAnswer.reset();
        engine.resumeDataOrder.clear();
        run(checkpoint.run(tasks, Mode::Periodic));
        EXPECT_EQ(engine.resumeDataOrder, (QStringList { seeding.id.rawValue, downloading.id.rawValue }));
        // A stored capture takes its key out of the map. The revision read earlier serves just as
        // text for a failure.
        EXPECT_FALSE(checkpoint.pendingRefreshRevisions().contains(key)) << qPrintable(revision.toString());

        engine.resumeDataOrder.clear();
        // With nothing pending and the totals equal, the seeding task is left out once more.
        run(checkpoint.run(tasks, Mode::Periodic));
        EXPECT_EQ(engine.resumeDataOrder, QStringList { downloading.id.rawValue });

        // A task marked due is fetched whatever its totals; pruning forgets what is no longer listed.
        checkpoint.markResumeDataDue(key);
        engine.resumeDataOrder.clear();
        run(checkpoint.run(tasks, Mode::Periodic));
        EXPECT_EQ(engine.resumeDataOrder.first(), seeding.id.rawValue);
        checkpoint.markResumeDataDue(key);
        // The list holds the downloading task alone, so the key just marked for the seeding task
        // is dropped.
        checkpoint.prunePendingRefreshRevisions({ tasks[1] });
        EXPECT_TRUE(checkpoint.pendingRefreshRevisions().isEmpty());
    }

    TEST_F(Checkpoints, AFailedWriteKeepsTheRevisionsAndStillFlushesTheStatistics)
    {
        const Added seeding = addTask("write-fails", true);
        const QList<TorrentTaskViewState> tasks = viewsOf({ seeding.id });
        // The trigger aborts updates and leaves reads and inserts alone. It is created after the
        // task was added, so the setup can still write its row.
        execOnStore(QStringLiteral("CREATE TRIGGER control_test_block BEFORE UPDATE ON TorrentTaskEntity "
                                   "BEGIN SELECT RAISE(ABORT, 'blocked by the test'); END"));
        LogCapture log;

        run(checkpoint.run(tasks, Mode::Periodic));

        // The count=1 inside the text is the size of the failed batch; the last argument is the
        // number of such lines expected.
        EXPECT_EQ(
            log.count(QStringLiteral("[Persistence][TorrentStore] Failed to save torrent checkpoint count=1 error=")),
            1);
        EXPECT_TRUE(
            checkpoint.pendingRefreshRevisions().contains(SaveTorrentResumeDataUseCase::resumeDataKey(tasks[0])));
        EXPECT_FALSE(storedResumeData(seeding.id));
        // Opens the settings file afresh, so the value has to be on disk and not just in the
        // memory of the statistics object.
        const UserDefaults onDisk(sandbox.path(QStringLiteral("settings/defaults.ini")));
        EXPECT_EQ(
            TorrentStatisticsStore::storedCount(onDisk.value(QStringLiteral("torrentLifetimeStatistics.downloaded"))),
            tasks[0].totalDownloaded);
    }

    TEST_F(Checkpoints, ACancelledRunWritesNothingAndRecordsNoStatistics)
    {
        const Added seeding = addTask("cancelled", true);
        const QList<TorrentTaskViewState> tasks = viewsOf({ seeding.id });
        CancellationSource source;

        // A QCoro task starts running when it is called and goes on until it first has to wait.
        // The request has therefore been made when the cancel arrives, which the count of 1 below
        // confirms.
        QCoro::Task<> running = checkpoint.run(tasks, Mode::Periodic, source.token());
        source.cancel();
        QCoro::waitFor(std::move(running));

        EXPECT_EQ(engine.resumeDataRequests, 1);
        EXPECT_FALSE(storedResumeData(seeding.id));
        EXPECT_EQ(statistics->snapshot(), TorrentStatisticsSnapshot {});
        // The capture was started and never confirmed: the next periodic run retries it.
        EXPECT_EQ(checkpoint.pendingRefreshRevisions().size(), 1);

        // An empty list asks for nothing, even though a revision is still pending from the
        // cancelled run.
        run(checkpoint.run({}, Mode::Explicit));
        EXPECT_EQ(engine.resumeDataRequests, 1);
    }

} // namespace
} // namespace vx::test
