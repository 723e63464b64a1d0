/*
 * Tests pausing and resuming, for one task and for the whole list, against an engine and a store
 * that can be made to fail. A use case gets the views the user sees, reads the stored control, and
 * then changes both the control and the engine; the tests compare the two sides and the calls in
 * between. Views are snapshots, so several tests edit them or keep old ones to put view, store and
 * engine out of step on purpose. Recorded calls are cleared after the setup where the exact list
 * matters.
 */
#include "ControlUseCaseFixture.h"

#include "Features/Torrents/Application/UseCases/PauseTorrentUseCase.h"
#include "Features/Torrents/Application/UseCases/ResumeTorrentUseCase.h"
#include "Features/Torrents/Application/UseCases/StartAllTorrentsUseCase.h"
#include "Features/Torrents/Application/UseCases/StopAllTorrentsUseCase.h"

#include "ScopedMount.h"
#include "support/LogCapture.h"

namespace fs = std::filesystem;

namespace vx::test {
namespace {

    class PauseAndResume : public ControlUseCaseFixture {
    protected:
        PauseTorrentUseCase pause { engine, *repository, analytics };
        StopAllTorrentsUseCase stopAll { engine, *repository };
        // The callback holds its own copy of mountParent, taken when this member is built, so the
        // base fixture must have set it by then.
        ResumeTorrentUseCase resume { engine, *repository, *fileManager, analytics, {}, {},
            [parent = mountParent] { return QStringList { parent }; } };
        StartAllTorrentsUseCase startAll { engine, *repository };

        // Builds a control that carries two labels in each case, so a use case that rewrites the
        // control instead of editing it shows up as lost labels.
        TorrentTaskControlState controlWith(const TorrentTaskID& id, std::optional<TorrentPauseReason> reason,
            std::optional<QDateTime> start = std::nullopt, std::optional<double> ratio = std::nullopt)
        {
            TorrentTaskControlState control;
            control.id = id;
            control.pauseReason = reason;
            control.scheduledStartDate = start;
            control.stopSeedingRatioOverride = ratio;
            control.finderLabels = { TorrentFinderLabel::Red, TorrentFinderLabel::Blue };
            return control;
        }
        // A seeding task held paused with the reason.
        Added pausedSeed(const std::string& name, std::optional<TorrentPauseReason> reason,
            std::optional<double> ratio = std::nullopt)
        {
            Added task = addTask(name, true);
            run(engine.pauseTorrent(task.id));
            storeControl(controlWith(task.id, reason, std::nullopt, ratio));
            // Drops the pause made by this setup, so a later comparison sees just the calls of the
            // use case.
            engine.calls.clear();
            return task;
        }
        // A task without a status is judged by a default-made status.
        bool isPaused(const TorrentTaskID& id) { return statusOf(id).value_or(TorrentEngineStatus {}).isPaused; }
    };

    TEST_F(PauseAndResume, PauseStoresAManualPauseDropsTheScheduleAndKeepsRatioAndLabels)
    {
        const Added task = addTask("pause-me", true);
        // Starts from a scheduled pause with a date and a ratio, so the test can show which fields
        // are replaced and which are kept.
        storeControl(controlWith(task.id, TorrentPauseReason::Scheduled, now.addDays(1), 1.5));

        run(pause.run(task.id));

        const TorrentTaskControlState stored = storedControl(task.id);
        EXPECT_EQ(stored.pauseReason, TorrentPauseReason::Manual);
        EXPECT_FALSE(stored.scheduledStartDate);
        EXPECT_EQ(stored.stopSeedingRatioOverride, 1.5);
        EXPECT_EQ(stored.finderLabels, (TorrentFinderLabels { TorrentFinderLabel::Red, TorrentFinderLabel::Blue }));
        EXPECT_TRUE(isPaused(task.id));
        EXPECT_EQ(analytics.events, QStringList { QStringLiteral("torrent_pause") });
    }

    TEST_F(PauseAndResume, PauseOfAnUnstoredTaskOnlyPausesTheEngine)
    {
        const Added task = addTask("unstored", true);
        // Takes the task out of the store alone; the engine still has the torrent.
        ASSERT_TRUE(store->deleteTask(task.id.rawValue).ok());

        run(pause.run(task.id));

        EXPECT_TRUE(isPaused(task.id));
        // Pausing must not bring the deleted record back.
        EXPECT_FALSE(storedRecord(task.id));
        EXPECT_EQ(analytics.events, QStringList { QStringLiteral("torrent_pause") });
    }

    TEST_F(PauseAndResume, AnUnreadableControlSurvivesPauseAndStopAllWhileTheEngineStillPauses)
    {
        const Added task = addTask("unreadable", true);
        // The ratio of 2.5 acts as a marker: writing a fresh control over an unreadable one would
        // lose it.
        const TorrentTaskControlState before = controlWith(task.id, std::nullopt, std::nullopt, 2.5);
        storeControl(before);
        // Taken while the controls can still be read, and while the task is shown running.
        const TorrentTaskViewState shown = viewOf(task.id);
        repository->failControlReads = true;
        LogCapture log;

        run(pause.run(task.id));
        EXPECT_TRUE(isPaused(task.id));
        // Sets the task running again. Without this the second check would pass because of the
        // first pause and say nothing about stop-all.
        run(engine.resumeTorrent(task.id));
        run(stopAll.run({ shown }));
        EXPECT_TRUE(isPaused(task.id));

        repository->failControlReads = false;
        // Compares the whole control, so a pause reason written in spite of the failed read would
        // be noticed too.
        EXPECT_EQ(storedControl(task.id), before);
        EXPECT_EQ(
            log.count(QStringLiteral(
                          "[Persistence][TorrentStore] Failed to read torrent control before manual pause infoHash=")
                + task.id.rawValue),
            1);
        EXPECT_EQ(log.count(QStringLiteral("Failed to read torrent control before stop all")), 1);
    }

    TEST_F(PauseAndResume, StopAllPausesOnlyActiveUnscheduledTasksAndKeepsAnUnavailableLocationReason)
    {
        const Added seeding = addTask("active-seed", true);
        const Added located = addTask("located-seed", true);
        // The stored reason says the location is unavailable while the engine is still running the
        // task.
        storeControl(controlWith(located.id, TorrentPauseReason::DownloadLocationUnavailable));
        const Added downloading = addTask("downloading", false);
        run(engine.resumeTorrent(downloading.id));
        const Added scheduled = addTask("scheduled", false);
        run(engine.resumeTorrent(scheduled.id));
        engine.calls.clear();

        QList<TorrentTaskViewState> tasks = viewsOf({ seeding.id, located.id, downloading.id, scheduled.id });
        ASSERT_EQ(tasks[0].state, TorrentState::Seeding);
        ASSERT_EQ(tasks[2].state, TorrentState::Downloading);
        tasks[1].state = TorrentState::Seeding; // shown running, as between two refreshes
        // Set in the view alone; the store has neither a date nor a reason for this task.
        tasks[3].scheduledStartDate = now.addDays(1);
        for (const TorrentState skipped :
            { TorrentState::Checking, TorrentState::Paused, TorrentState::Completed, TorrentState::Unknown }) {
            // The copies keep the id of the seeding task, so a wrong pause would appear as a
            // second "pause:" entry for that id.
            TorrentTaskViewState other = tasks[0];
            other.state = skipped;
            tasks << other;
        }

        run(stopAll.run(tasks));

        // Of the eight views passed in, three reach the engine, in the order of the list.
        EXPECT_EQ(engine.calls,
            (QStringList { QStringLiteral("pause:") + seeding.id.rawValue,
                QStringLiteral("pause:") + located.id.rawValue, QStringLiteral("pause:") + downloading.id.rawValue }));
        EXPECT_EQ(storedControl(seeding.id).pauseReason, TorrentPauseReason::StopAll);
        // The task is paused like the others but keeps its reason. Replacing it with StopAll would
        // lose the fact that its location was missing.
        EXPECT_EQ(storedControl(located.id).pauseReason, TorrentPauseReason::DownloadLocationUnavailable);
        EXPECT_EQ(storedControl(downloading.id).pauseReason, TorrentPauseReason::StopAll);
        EXPECT_FALSE(storedControl(scheduled.id).pauseReason);
        EXPECT_FALSE(isPaused(scheduled.id));
        EXPECT_TRUE(analytics.events.isEmpty());
    }

    TEST_F(PauseAndResume, StopAllLogsEachFailedSaveAndStillPausesEveryTask)
    {
        const Added a = addTask("fail-save-a", true);
        const Added b = addTask("fail-save-b", true);
        const QList<TorrentTaskViewState> tasks = viewsOf({ a.id, b.id });
        // Set after the views were taken, so just the saves made by stop-all are hit.
        repository->failControlSaves = true;
        LogCapture log;

        run(stopAll.run(tasks));

        // The engine is paused whether or not the control could be saved, and the failure for the
        // first task does not hold up the second.
        EXPECT_TRUE(isPaused(a.id));
        EXPECT_TRUE(isPaused(b.id));
        EXPECT_EQ(log.count(QStringLiteral(" Failed to persist stop-all control infoHash=")), 2);
        EXPECT_FALSE(storedControl(a.id).pauseReason);
    }

    TEST_F(PauseAndResume, ResumeOfAnUnlistedTaskOnlyLogs)
    {
        LogCapture log;
        const TorrentTaskID missing(QStringLiteral("00000000000000000000000000000000000000aa"));
        // The list of views is empty, so the task cannot be found and the run ends before it
        // reaches the engine or the analytics.
        run(resume.run(missing, {}));
        EXPECT_EQ(log.count(QStringLiteral("[TorrentStore] Resume skipped because task was not found infoHash=")
                      + missing.rawValue),
            1);
        EXPECT_TRUE(engine.calls.isEmpty());
        EXPECT_TRUE(analytics.events.isEmpty());
    }

    TEST_F(PauseAndResume, ResumeClearsThePauseAndTheRatioOnlyOfATaskHeldAtItsRatio)
    {
        // Both tasks have the same ratio of 3.0 and differ just in the reason for their pause, so
        // the reason must explain the different outcome.
        const Added atRatio = pausedSeed("held-at-ratio", TorrentPauseReason::RatioLimit, 3.0);
        const Added manual = pausedSeed("manual-with-ratio", TorrentPauseReason::Manual, 3.0);

        run(resume.run(atRatio.id, viewsOf({ atRatio.id, manual.id })));
        run(resume.run(manual.id, viewsOf({ atRatio.id, manual.id })));

        // Below its ratio (nothing uploaded), yet held there: the ratio goes.
        const TorrentTaskControlState first = storedControl(atRatio.id);
        EXPECT_FALSE(first.pauseReason);
        EXPECT_FALSE(first.stopSeedingRatioOverride);
        EXPECT_EQ(first.finderLabels, (TorrentFinderLabels { TorrentFinderLabel::Red, TorrentFinderLabel::Blue }));
        const TorrentTaskControlState second = storedControl(manual.id);
        EXPECT_FALSE(second.pauseReason);
        // A manual pause has nothing to do with the ratio, so the limit stays in force after
        // resuming.
        EXPECT_EQ(second.stopSeedingRatioOverride, 3.0);
        // Dropping the ratio is reported before the resume that caused it. The second task kept
        // its ratio and adds a resume event alone.
        EXPECT_EQ(analytics.events,
            (QStringList { QStringLiteral("torrent_stop_seeding_ratio_changed:manual"),
                QStringLiteral("torrent_resume"), QStringLiteral("torrent_resume") }));
        // The engine takes up a resume in its own time, so the state is waited for and not read
        // once.
        EXPECT_TRUE(waitForStatus(atRatio.id, [](const TorrentEngineStatus& s) { return !s.isPaused; }));
        EXPECT_TRUE(waitForStatus(manual.id, [](const TorrentEngineStatus& s) { return !s.isPaused; }));
    }

    TEST_F(PauseAndResume, ResumeForLowDiskSpaceNeedsTheRemainingBytesUnlessTheSpaceIsUnknown)
    {
        const Added task = addTask("needs-space", false, {}, 2, 70'000);
        storeControl(controlWith(task.id, TorrentPauseReason::DiskSpaceLow));
        const TorrentTaskViewState shown = viewOf(task.id);
        const qint64 remaining = shown.totalSize - shown.totalDownloaded;
        // Two files of 70,000 bytes with nothing downloaded yet leave 140,000 bytes to fetch.
        ASSERT_EQ(remaining, 140'000);

        const struct {
            std::optional<qint64> space;
            bool resumes;
        } cases[] = { { remaining - 1, false }, { remaining, true }, { std::nullopt, true } };
        // The limit is inclusive: 139,999 free bytes block the resume and 140,000 let it through.
        // An unknown amount does not block it either.
        for (const auto& c : cases) {
            SCOPED_TRACE(c.space ? QString::number(*c.space).toStdString() : std::string("unknown"));
            // Put back each time, because a resume that went through has cleared the reason.
            storeControl(controlWith(task.id, TorrentPauseReason::DiskSpaceLow));
            engine.calls.clear();
            freeSpace = c.space;
            LogCapture log;
            // The same view is used for each case, so the needed bytes stay at 140,000 even after
            // a case that let the task run.
            run(resume.run(task.id, { shown }));
            EXPECT_EQ(storedControl(task.id).pauseReason == std::nullopt, c.resumes);
            EXPECT_EQ(engine.calls.contains(QStringLiteral("resume:") + task.id.rawValue), c.resumes);
            EXPECT_EQ(log.contains(QStringLiteral(" Resume blocked by insufficient disk space infoHash=")), !c.resumes);
        }
    }

    TEST_F(PauseAndResume, ResumeAndStartAllLeaveATaskWithAnUnreadableControlAlone)
    {
        // Held manually and with a ratio, so a control rebuilt from defaults would differ from the
        // one stored here.
        const Added task = pausedSeed("unreadable-resume", TorrentPauseReason::Manual, 2.0);
        const TorrentTaskControlState before = storedControl(task.id);
        const QList<TorrentTaskViewState> shown = viewsOf({ task.id });
        repository->failControlReads = true;

        run(resume.run(task.id, shown));
        run(startAll.run(shown));

        repository->failControlReads = false;
        // The setup cleared the list, so an empty one means that neither use case called the
        // engine.
        EXPECT_TRUE(engine.calls.isEmpty());
        EXPECT_EQ(storedControl(task.id), before);
        EXPECT_TRUE(isPaused(task.id));
    }

    TEST_F(PauseAndResume, ResumeOnAnUnmountedVolumeIsBlockedAndAfterRemountingClearsTheErrorAndRuns)
    {
        // Lies below the folder that the resume use case was given as its mount parent.
        const fs::path volume = QString(mountParent + QStringLiteral("/vol")).toStdString();
        std::string failure;
        auto mount = ScopedMount::tmpfs(volume, "size=8m", failure);
        // Where the system does not let the test mount a volume, the test is skipped with the
        // reason and does not fail.
        if (!mount)
            GTEST_SKIP() << failure;
        const QString folder = QString::fromStdString((volume / "Downloads").string());
        fs::create_directories(folder.toStdString());
        const Added task = addTask("on-volume", true, folder);
        run(engine.pauseTorrent(task.id));
        storeControl(controlWith(task.id, TorrentPauseReason::DownloadLocationUnavailable));
        const QList<TorrentTaskViewState> shown = viewsOf({ task.id });
        const TorrentTaskControlState held = storedControl(task.id);

        // Takes the volume and its files away while the stored record still points to the folder
        // on it.
        mount.reset();
        engine.calls.clear();
        LogCapture log;
        run(resume.run(task.id, shown));
        EXPECT_EQ(log.count(QStringLiteral("[TorrentStore] Resume blocked by unavailable download location infoHash=")
                      + task.id.rawValue),
            1);
        // The blocked attempt must leave the control untouched, so the reason is still there for
        // the next try.
        EXPECT_EQ(storedControl(task.id), held);
        EXPECT_TRUE(engine.calls.isEmpty());

        mount = ScopedMount::tmpfs(volume, "size=8m", failure);
        ASSERT_TRUE(mount) << failure;
        fs::create_directories(folder.toStdString());
        // A new tmpfs starts empty, so the folder and the payload have to be put back before the
        // task can run.
        fs::copy(task.torrent.payloadRoot, folder.toStdString(), fs::copy_options::recursive);
        run(resume.run(task.id, shown));
        // The storage error is cleared first and the task resumed second; the list compares this
        // order as well.
        EXPECT_EQ(engine.calls,
            (QStringList { QStringLiteral("clearStorageError:") + task.id.rawValue,
                QStringLiteral("resume:") + task.id.rawValue }));
        EXPECT_FALSE(storedControl(task.id).pauseReason);
        EXPECT_TRUE(
            waitForStatus(task.id, [](const TorrentEngineStatus& s) { return !s.isPaused && !s.storageError; }));
    }

    TEST_F(PauseAndResume, StartAllGoesOldestFirstHoldsTasksAtTheirRatioAndSkipsUnavailableLocations)
    {
        const Added scheduled = addTask("start-scheduled", false);
        storeControl(controlWith(scheduled.id, TorrentPauseReason::Scheduled, now.addDays(1)));
        const Added atRatio = pausedSeed("start-at-ratio", TorrentPauseReason::Manual, 1.5);
        const Added finished = pausedSeed("start-finished", TorrentPauseReason::StopAll);
        // This task and the next cover two signs of a missing location: a flag in the view and a
        // reason in the store.
        const Added flagged = pausedSeed("start-flagged", TorrentPauseReason::Manual);
        const Added located = pausedSeed("start-located", TorrentPauseReason::DownloadLocationUnavailable);

        QList<TorrentTaskViewState> tasks = viewsOf({ scheduled.id, atRatio.id, finished.id, flagged.id, located.id });
        for (TorrentTaskViewState& task : tasks)
            task.addedDate = now; // all added at one moment: ids decide
        // Twice the downloaded amount gives a ratio of 2.0, above this task's limit of 1.5. The
        // view alone says so; the engine has uploaded nothing of the kind.
        tasks[1].totalUploaded = tasks[1].totalDownloaded * 2;
        tasks[3].downloadLocationUnavailable = true;
        // The first three are the tasks whose control start-all changes; the two with a missing
        // location are left out.
        QList<TorrentTaskViewState> byID = tasks.mid(0, 3);
        // The ids come from the torrents, so the expected order is worked out here with the same
        // tie-break and not written down.
        std::sort(byID.begin(), byID.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
        QStringList expected;
        for (const TorrentTaskViewState& task : byID) {
            if (task.id != atRatio.id.rawValue) // already paused: no engine call
                expected << QStringLiteral("resume:") + task.id;
        }

        run(startAll.run(tasks));

        EXPECT_EQ(engine.calls, expected);
        // Starting everything also drops the schedule: the date is gone together with the reason,
        // and the labels stay.
        EXPECT_EQ(storedControl(scheduled.id), controlWith(scheduled.id, std::nullopt));
        // The manual reason gives way to RatioLimit and the ratio is kept, so the task is now held
        // for the limit it has passed.
        EXPECT_EQ(
            storedControl(atRatio.id), controlWith(atRatio.id, TorrentPauseReason::RatioLimit, std::nullopt, 1.5));
        EXPECT_EQ(storedControl(finished.id), controlWith(finished.id, std::nullopt));
        // Tasks with a missing location keep the reason they had, whichever sign marked them.
        EXPECT_EQ(storedControl(flagged.id).pauseReason, TorrentPauseReason::Manual);
        EXPECT_EQ(storedControl(located.id).pauseReason, TorrentPauseReason::DownloadLocationUnavailable);
        EXPECT_TRUE(analytics.events.isEmpty());
    }

} // namespace
} // namespace vx::test
