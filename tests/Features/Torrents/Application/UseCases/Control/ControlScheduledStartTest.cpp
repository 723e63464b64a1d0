/*
 * Runs the scheduled-start use case against stored tasks and checks which ones start, in what
 * order, and what is saved, logged and reported. Each test stores a paused task with a start date,
 * sets the free space, and passes the time and the shown views to the run. The returned ids,
 * engine calls, stored control and analytics events are then compared. Several tests run the use
 * case twice, because a task that was held, skipped or failed must behave correctly on the next
 * pass too.
 */
#include "ControlUseCaseFixture.h"

#include "Features/Torrents/Application/UseCases/StartScheduledTorrentsUseCase.h"

#include "ScopedMount.h"
#include "support/LogCapture.h"

namespace fs = std::filesystem;

namespace vx::test {
namespace {

    class ScheduledStarts : public ControlUseCaseFixture {
    protected:
        StartScheduledTorrentsUseCase startScheduled { engine, *repository, *fileManager, analytics };

        // A paused, unfinished task scheduled for `start`, stored and shown so.
        TorrentTaskViewState scheduled(const std::string& name, const QDateTime& start,
            std::optional<QDateTime> added = std::nullopt, const QString& savePath = {})
        {
            // 2 and 70'000 multiply to the 140'000 bytes that the short-space test sets its free
            // space just below.
            const Added task = addTask(name, false, savePath, 2, 70'000);
            TorrentTaskRecord record = *storedRecord(task.id);
            // Only the ordering test gives a date, for its tie-break; otherwise the record keeps
            // the date it was added with.
            if (added)
                record.addedDate = *added;
            TorrentTaskControlState control;
            control.id = task.id;
            control.pauseReason = TorrentPauseReason::Scheduled;
            control.scheduledStartDate = start;
            control.finderLabels = { TorrentFinderLabel::Purple };
            // An ASSERT cannot be used here, as it returns without a value and this helper returns
            // a view.
            EXPECT_TRUE(store->upsert(record, control).ok());
            TorrentTaskViewState view = viewOf(task.id);
            view.pauseReason = TorrentPauseReason::Scheduled;
            view.scheduledStartDate = start;
            return view;
        }
        static QString resumeCall(const TorrentTaskViewState& task) { return QStringLiteral("resume:") + task.id; }
        // Keeps the order of the views, so comparing the result with a run also checks the order
        // in which tasks were handled.
        static QList<TorrentTaskID> ids(const QList<TorrentTaskViewState>& tasks)
        {
            QList<TorrentTaskID> result;
            for (const auto& task : tasks)
                result << TorrentTaskID(task.id);
            return result;
        }
    };

    TEST_F(ScheduledStarts, ATaskIsDueAtItsDateAndNotAMillisecondBefore)
    {
        const TorrentTaskViewState due = scheduled("due-now", now);
        // One millisecond past the run's time is enough to be left alone, while a date equal to
        // that time is due.
        const TorrentTaskViewState later = scheduled("due-later", now.addMSecs(1));
        freeSpace = std::optional<qint64>(1'000'000);
        LogCapture log;

        EXPECT_EQ(run(startScheduled.run(now, { due, later })), ids({ due }));

        TorrentTaskControlState started = storedControl(TorrentTaskID(due.id));
        // A start clears both the pause reason and the date, so the task no longer counts as
        // scheduled, but its labels stay.
        EXPECT_FALSE(started.pauseReason);
        EXPECT_FALSE(started.scheduledStartDate);
        EXPECT_EQ(started.finderLabels, TorrentFinderLabels { TorrentFinderLabel::Purple });
        EXPECT_EQ(storedControl(TorrentTaskID(later.id)).pauseReason, TorrentPauseReason::Scheduled);
        EXPECT_EQ(engine.calls, QStringList { resumeCall(due) });
        EXPECT_EQ(analytics.events, QStringList { QStringLiteral("task_scheduled_started:0:started") });
        EXPECT_EQ(log.count(QStringLiteral("[TorrentStore] Scheduled torrent started infoHash=") + due.id), 1);
    }

    TEST_F(ScheduledStarts, DueTasksStartByDateThenByAddedDate)
    {
        // x and z share a start date, so the added date decides: z is a day older and goes before
        // x. y is due earliest and leads. The expected order y, z, x differs from the input order
        // x, y, z, so merely keeping the input order would fail.
        const TorrentTaskViewState x = scheduled("order-x", now.addMSecs(-10'000), now.addDays(-1));
        const TorrentTaskViewState y = scheduled("order-y", now.addMSecs(-90'600), now);
        const TorrentTaskViewState z = scheduled("order-z", now.addMSecs(-10'000), now.addDays(-2));
        freeSpace = std::optional<qint64>(1'000'000);

        EXPECT_EQ(run(startScheduled.run(now, { x, y, z })), ids({ y, z, x }));
        EXPECT_EQ(engine.calls, (QStringList { resumeCall(y), resumeCall(z), resumeCall(x) }));
        // The delays are whole seconds after rounding: y is 90'600 ms late and reports 91, the
        // other two report 10.
        EXPECT_EQ(analytics.events,
            (QStringList { QStringLiteral("task_scheduled_started:91:started"),
                QStringLiteral("task_scheduled_started:10:started"),
                QStringLiteral("task_scheduled_started:10:started") }));
    }

    // A plain TEST is enough, because the delay is computed by a static function that needs no
    // engine or store.
    TEST(ScheduledStartDelay, RoundsHalvesAwayFromZeroAndNeverGoesBelowZero)
    {
        const QDateTime start = QDateTime::fromMSecsSinceEpoch(1'000'000, Qt::UTC);
        // 400 ms rounds down to 0 and 500 ms up to 1. A start that lies two seconds ahead would
        // give -2, but is held at 0.
        const struct {
            qint64 lateMSecs;
            qint64 seconds;
        } cases[] = { { 400, 0 }, { 500, 1 }, { 90'600, 91 }, { 0, 0 }, { -2'000, 0 } };
        for (const auto& c : cases)
            EXPECT_EQ(StartScheduledTorrentsUseCase::delayedSeconds(start, start.addMSecs(c.lateMSecs)), c.seconds)
                << c.lateMSecs;
    }

    TEST_F(ScheduledStarts, ShortSpaceKeepsTheTaskPausedWithItsDateAndItIsNotHandledAgain)
    {
        const TorrentTaskViewState task = scheduled("short-space", now.addSecs(-5));
        // One byte less than the task's 140'000, which pins the limit exactly.
        freeSpace = std::optional<qint64>(140'000 - 1);
        LogCapture log;

        // A task held back for space is still returned, so the result means "handled", not
        // "started".
        EXPECT_EQ(run(startScheduled.run(now, { task })), ids({ task }));
        const TorrentTaskControlState held = storedControl(TorrentTaskID(task.id));
        // The reason changes from Scheduled to DiskSpaceLow while the date remains, so the date
        // alone does not make a task due again.
        EXPECT_EQ(held.pauseReason, TorrentPauseReason::DiskSpaceLow);
        EXPECT_EQ(held.scheduledStartDate, now.addSecs(-5));
        EXPECT_EQ(engine.calls, QStringList { QStringLiteral("pause:") + task.id });
        EXPECT_EQ(analytics.events, QStringList { QStringLiteral("task_scheduled_started:5:insufficient_disk_space") });
        EXPECT_EQ(
            log.count(QStringLiteral(" Scheduled torrent kept paused for insufficient disk space infoHash=") + task.id),
            1);

        // The shown list is stale until the next refresh; the stored state decides.
        EXPECT_TRUE(run(startScheduled.run(now, { task })).isEmpty());
        // The same view still says Scheduled, but the stored reason is now DiskSpaceLow, so the
        // second pass reports nothing new.
        EXPECT_EQ(analytics.events.size(), 1);
    }

    TEST_F(ScheduledStarts, AnUnknownSizeIsMeasuredWithTheStoredSizesAndUnknownSpaceLetsItStart)
    {
        TorrentTaskViewState task = scheduled("no-metadata", now);
        // With the view's size at 0, one free byte would look sufficient. Being held for low space
        // shows that the stored sizes were used instead.
        task.totalSize = 0;
        task.totalDownloaded = 0;
        freeSpace = std::optional<qint64>(1);
        EXPECT_EQ(run(startScheduled.run(now, { task })), ids({ task }));
        EXPECT_EQ(storedControl(TorrentTaskID(task.id)).pauseReason, TorrentPauseReason::DiskSpaceLow);

        const TorrentTaskViewState unknown = scheduled("unknown-space", now);
        // An empty value stands for free space that could not be determined, and the task starts
        // instead of being held.
        freeSpace = std::optional<qint64>();
        EXPECT_EQ(run(startScheduled.run(now, { unknown })), ids({ unknown }));
        EXPECT_FALSE(storedControl(TorrentTaskID(unknown.id)).pauseReason);
    }

    TEST_F(ScheduledStarts, AnUnmountedVolumeLeavesTheTaskAsItIsUntilItIsBack)
    {
        const fs::path volume = QString(mountParent + QStringLiteral("/vol")).toStdString();
        // The folder exists as an ordinary directory while nothing is mounted on the volume, so
        // checking that the path exists would not be enough to hold the task back.
        fs::create_directories(volume / "Downloads");
        const QString folder = QString::fromStdString((volume / "Downloads").string());
        const TorrentTaskViewState task = scheduled("on-volume", now, std::nullopt, folder);
        const TorrentTaskControlState before = storedControl(TorrentTaskID(task.id));
        freeSpace = std::optional<qint64>(1'000'000);
        LogCapture log;

        EXPECT_TRUE(run(startScheduled.run(now, { task })).isEmpty());
        // Nothing is changed, called, reported or logged, so the task stays due and a later run
        // can pick it up.
        EXPECT_EQ(storedControl(TorrentTaskID(task.id)), before);
        EXPECT_TRUE(engine.calls.isEmpty());
        EXPECT_TRUE(analytics.events.isEmpty());
        EXPECT_FALSE(log.contains(task.id));

        std::string failure;
        const auto mount = ScopedMount::tmpfs(volume, "size=8m", failure);
        // Where the mount is not possible, the rest is skipped with the reason. The checks for the
        // unmounted case have already run by then.
        if (!mount)
            GTEST_SKIP() << failure;
        // The new mount hides the directory made earlier, so the folder has to be created again
        // inside it.
        fs::create_directories(volume / "Downloads");
        EXPECT_EQ(run(startScheduled.run(now, { task })), ids({ task }));
        EXPECT_EQ(engine.calls, QStringList { resumeCall(task) });
    }

    TEST_F(ScheduledStarts, AFailedSaveCostsOnlyThatTaskAndAFailedLoadStartsNothing)
    {
        const TorrentTaskViewState first = scheduled("load-first", now.addSecs(-2));
        const TorrentTaskViewState second = scheduled("load-second", now.addSecs(-1));
        freeSpace = std::optional<qint64>(1'000'000);

        // Only the second task's record is unreadable, yet the first does not start either: a
        // failed load stops the whole pass before any engine call.
        repository->failRecordReadsFor = QStringList { second.id };
        LogCapture log;
        EXPECT_TRUE(run(startScheduled.run(now, { first, second })).isEmpty());
        EXPECT_EQ(
            log.count(QStringLiteral("[Persistence][TorrentStore] Failed to load scheduled torrent controls error=")),
            1);
        EXPECT_TRUE(engine.calls.isEmpty());
        EXPECT_EQ(storedControl(TorrentTaskID(first.id)).pauseReason, TorrentPauseReason::Scheduled);

        // Reads work again, so the failures below can only come from saving.
        repository->failRecordReadsFor.clear();
        repository->failControlSaves = true;
        EXPECT_TRUE(run(startScheduled.run(now, { first, second })).isEmpty());
        // Both tasks report a failure, 2 and 1 seconds late, so the first failed save did not end
        // the pass.
        EXPECT_EQ(analytics.events,
            (QStringList { QStringLiteral("task_scheduled_started:2:failed"),
                QStringLiteral("task_scheduled_started:1:failed") }));
        EXPECT_EQ(log.count(QStringLiteral(" Failed to persist scheduled torrent start infoHash=")), 2);
        // No resume is sent when the save fails, so a task never runs in the engine while its
        // stored state still says Scheduled.
        EXPECT_TRUE(engine.calls.isEmpty());
        EXPECT_EQ(storedControl(TorrentTaskID(first.id)).pauseReason, TorrentPauseReason::Scheduled);
    }

} // namespace
} // namespace vx::test
