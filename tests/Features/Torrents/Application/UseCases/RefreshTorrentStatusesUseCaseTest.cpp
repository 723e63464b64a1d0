/*
 * Runs status refreshes against a live engine and an SQLite task store, and checks what a pass
 * shows, stores, changes in the engine and reports. A test adds torrents to the engine, stores
 * matching tasks and then runs passes. Maintenance passes load the tasks from the store, while
 * live passes go on with the cached ones, so a newly stored task needs a maintenance pass before
 * it can appear. Many checks count writes, notifications, events or log lines, because a pass that
 * meets an unchanged situation should not repeat them.
 */
#include "UseCaseFixture.h"

#include "Features/Torrents/Infrastructure/Files/XdgTags.h"

#include "ScopedMount.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <filesystem>

using namespace vx;
using namespace vx::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The name under which the counting file manager lists its availability tests.
const QString kAvailabilityTest = QStringLiteral("isDownloadLocationAvailable");

} // namespace

// The helpers addSeeding and addStarved bring a torrent into a known engine state but store
// nothing. A test stores the task itself, with the control it needs, or leaves it out on purpose.
class RefreshUseCase : public UseCaseFixture {
protected:
    // Runs live passes until the task is shown finished.
    bool passUntilShownFinished(const TorrentTaskID& id, int passes = 120)
    {
        // With 120 passes and 250 ms after each, this waits for about 30 seconds plus the time the
        // passes take.
        for (int i = 0; i < passes; ++i) {
            runPass();
            // What counts is the published list and not the engine, so the pass that shows the
            // finished task has already handled its completion. A task missing from the list
            // counts as unfinished.
            if (const auto* task = find(published, id); task && task->isFinished)
                return true;
            spinEventLoop(250ms);
        }
        return false;
    }

    // A complete local copy added with its resume data and running (seeding).
    TorrentTaskID addSeeding(const MadeTorrent& torrent, const QString& save)
    {
        // The files go in first, because the resume data describes a payload that is already
        // complete.
        copyPayload(torrent, save);
        const auto data = resumeDataForCompletePayload(torrent, save.toStdString());
        // The size is passed along because resume data is binary and may contain zero bytes.
        const auto added = runToEnd(
            engine.addTorrentWithResumeData(QByteArray(data.data(), qsizetype(data.size())), save, TorrentTaskID()));
        EXPECT_TRUE(added.has_value());
        if (!added)
            return {};
        runToEnd(engine.resumeTorrent(added->id));
        // Being finished is not enough: the torrent must also have left its check and be running,
        // or a pass could meet it halfway.
        EXPECT_TRUE(waitForEngine(added->id, [](const TorrentEngineStatus& s) {
            return s.isFinished && !s.isChecking && !s.isPaused;
        }));
        return added->id;
    }

    // An unfinished torrent nobody seeds: it stays at 0 bytes of its size.
    TorrentTaskID addStarved(const QString& name, const QString& save, qint64 size, bool running)
    {
        const MadeTorrent torrent = makeTorrent({ .name = name.toStdString(),
            .files = { { name.toStdString(), size } },
            .singleFile = true });
        const TorrentTaskID id = addToEngine(torrent, save);
        if (running)
            runToEnd(engine.resumeTorrent(id));
        // Waiting for the end of the check makes the missing bytes definite, which the disk space
        // tests calculate with. With `running` false the torrent has to be paused, with true it
        // must not be.
        EXPECT_TRUE(waitForEngine(id, [&](const TorrentEngineStatus& s) {
            return !s.isChecking && s.totalSize == size && s.isPaused == !running;
        })) << name.toStdString();
        return id;
    }

    TorrentTaskControlState controlWith(std::optional<TorrentPauseReason> reason) const
    {
        // The id stays unset. A test that saves the control straight through the repository has to
        // fill it in first.
        TorrentTaskControlState control;
        control.pauseReason = reason;
        return control;
    }

    void waitForCacheWarming()
    {
        // Free space is read in the background after a pass. A test waits here before it changes
        // the figure, so that a late read cannot mix old and new values.
        EXPECT_TRUE(waitUntil([&] { return refresh().runningCacheWarmingReads() == 0; }));
    }
};

// --- completions, tags and bookmarks ------------------------------------------------------

TEST_F(RefreshUseCase, AStoredTaskCompletesOnceAcrossPassesAndARestartReportsNothingAgain)
{
    // The two files add up to 500,000 bytes, the size that both completion events must report.
    const MadeTorrent torrent
        = makeSeeded({ .name = "done", .files = { { "a.bin", 300'000 }, { "b.bin", 200'000 } } });
    const QString save = savePath(QStringLiteral("done"));
    const TorrentTaskID id = addToEngine(torrent, save);
    TorrentTaskControlState control;
    // None stands between two colours, so the tag check below shows that it is left out and the
    // others stay.
    control.finderLabels = { TorrentFinderLabel::Red, TorrentFinderLabel::None, TorrentFinderLabel::Green };
    const TorrentTaskRecord record = store(id, QStringLiteral("done"), save, control);

    // Publishes the task while it is still unfinished, so that the later passes see it change to
    // finished.
    runMaintenancePass();
    ASSERT_NE(find(published, id), nullptr);
    runToEnd(engine.resumeTorrent(id));
    ASSERT_TRUE(passUntilShownFinished(id));
    // These passes meet the same finished task again. The counts of one below would grow if
    // completion were reported for each pass that sees it.
    for (int i = 0; i < 3; ++i)
        runPass();

    EXPECT_EQ(notifications.downloadsCompleted, QList<QStringList> { { QStringLiteral("done") } });
    ASSERT_EQ(analytics.count(QStringLiteral("torrent_completed")), 1);
    EXPECT_EQ(analytics.named(QStringLiteral("torrent_completed"))[0].parameters["total_size_bytes"], 500'000);
    const auto completed = analytics.named(QStringLiteral("download_complete"));
    ASSERT_EQ(completed.size(), 1);
    EXPECT_EQ(completed[0].parameters["task_id"], record.guid);
    EXPECT_EQ(completed[0].parameters["downloaded_bytes"], 500'000);
    EXPECT_EQ(analytics.count(QStringLiteral("download_start")), 1);
    const auto seeding = analytics.named(QStringLiteral("seeding_start"));
    ASSERT_EQ(seeding.size(), 1);
    EXPECT_EQ(seeding[0].parameters["seeding_trigger"], QStringLiteral("auto"));
    EXPECT_EQ(storedRecord(id)->didReportDownloadCompletion, true);
    EXPECT_EQ(logs.count(QStringLiteral("[TorrentStore] Torrent completed infoHash=") + id.toString()), 1);

    // The labels, without "none", are the folder's tags.
    FileError error;
    const auto tags = xdgtags::read(save + QStringLiteral("/done"), &error);
    ASSERT_TRUE(tags) << qPrintable(error.diagnostics());
    QStringList sortedTags = *tags;
    // Only the set of tags matters here, so the order in which they are stored is taken out of the
    // comparison.
    sortedTags.sort();
    EXPECT_EQ(sortedTags, (QStringList { QStringLiteral("Green"), QStringLiteral("Red") }));

    // Live passes store no bookmark; the next maintenance pass does, once.
    EXPECT_FALSE(storedRecord(id)->downloadTargetBookmarkData);
    runMaintenancePass();
    EXPECT_TRUE(storedRecord(id)->downloadTargetBookmarkData);
    // The bookmark exists by now, so this pass must neither log nor store it again.
    runMaintenancePass();
    EXPECT_EQ(logs.count(QStringLiteral("Saved download target bookmark infoHash=") + id.toString()), 1);
    EXPECT_EQ(countingRepository.count(QStringLiteral("updateDownloadLocation")), 1);

    // The next run: the store shows the restored list before its first pass.
    analytics.clear();
    notifications = {};
    // A new container forgets what the old one held in memory, as a restart would. The stored
    // tasks and the published list remain.
    container = makeContainer();
    runMaintenancePass(/*reconcile=*/false);
    runPass();
    EXPECT_TRUE(notifications.downloadsCompleted.isEmpty());
    EXPECT_EQ(analytics.count(QStringLiteral("torrent_completed")), 0);
    EXPECT_EQ(analytics.count(QStringLiteral("download_complete")), 0);

    // Even with nothing shown, the stored flag keeps the analytics from repeating.
    container = makeContainer();
    // With no earlier list to compare with, the finished task looks new. Only
    // didReportDownloadCompletion in its record tells that the events were already sent.
    published.clear();
    runMaintenancePass(/*reconcile=*/false);
    EXPECT_EQ(analytics.count(QStringLiteral("download_complete")), 0);
    EXPECT_EQ(analytics.count(QStringLiteral("torrent_completed")), 0);
}

// --- the seeding rule ---------------------------------------------------------------------

TEST_F(RefreshUseCase, AFinishedTorrentStopsAtItsOwnRatioJudgedByTheLargerTotals)
{
    struct Case {
        const char* name;
        qint64 recordUploaded;
        bool stops;
    };
    // The payload has 1000 bytes and the limit is 1.5. An upload of 1500 gives exactly 1.5 and
    // stops, while 1499 gives 1.499 and goes on seeding, so the limit itself already counts as
    // reached.
    const Case cases[] = { { "at-ratio", 1500, true }, { "below-ratio", 1499, false } };
    QHash<QString, TorrentTaskID> ids;
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        const MadeTorrent torrent
            = makeTorrent({ .name = c.name, .files = { { c.name, 1000 } }, .singleFile = true });
        const QString save = savePath(name);
        const TorrentTaskID id = addSeeding(torrent, save);
        TorrentTaskRecord record = recordFor(id, name, save);
        record.totalUploaded = c.recordUploaded; // the engine has uploaded nothing this session
        // Ninety seconds before the test's clock, which gives the seeding_duration_sec of 90
        // expected below.
        record.seedingDate = now().addSecs(-90);
        TorrentTaskControlState control = controlWith(std::nullopt);
        control.id = id;
        control.stopSeedingRatioOverride = 1.5;
        ASSERT_TRUE(repository.upsert(record, control).ok());
        ids.insert(name, id);
    }

    runMaintenancePass();
    // More passes after the first one, so that a stop reported twice would show in the counts
    // below.
    runPass();
    runPass();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TorrentTaskID id = ids.value(QString::fromLatin1(c.name));
        const auto* task = find(published, id);
        ASSERT_NE(task, nullptr);
        // For the torrent that goes on seeding this holds at once. For the other it waits until
        // the engine has carried out the pause.
        ASSERT_TRUE(waitForEngine(id, [&](const TorrentEngineStatus& s) { return s.isPaused == c.stops; }));
        const auto control = storedControl(id);
        ASSERT_TRUE(control);
        if (c.stops) {
            EXPECT_EQ(control->pauseReason, TorrentPauseReason::RatioLimit);
            // A finished torrent is shown as Completed once it is paused, and as Seeding while it
            // runs.
            EXPECT_EQ(task->state, TorrentState::Completed);
        } else {
            EXPECT_EQ(control->pauseReason, std::nullopt);
            EXPECT_EQ(task->state, TorrentState::Seeding);
        }
    }
    const auto events = analytics.named(QStringLiteral("seeding_complete"));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].parameters["stop_reason"], QStringLiteral("ratio_limit"));
    EXPECT_DOUBLE_EQ(events[0].parameters["final_share_ratio"].toDouble(), 1.5);
    EXPECT_EQ(events[0].parameters["seeding_duration_sec"], 90);
    EXPECT_EQ(logs.count(QStringLiteral("Auto-stopped seeding infoHash=") + ids.value(QStringLiteral("at-ratio")).toString()
                  + QStringLiteral(" reason=ratio_limit")),
        1);
}

TEST_F(RefreshUseCase, SeedingAfterDownloadOffStopsOnlyADownloadFinishingNow)
{
    const MadeTorrent shownTorrent = makeTorrent({ .name = "shown", .files = { { "shown", 50'000 } }, .singleFile = true });
    const TorrentTaskID shown = addSeeding(shownTorrent, savePath(QStringLiteral("shown")));
    store(shown, QStringLiteral("shown"), savePath(QStringLiteral("shown")));
    // Publishes the first torrent as finished while seeding is still allowed, so it is an old
    // completion when the setting changes.
    runMaintenancePass();
    ASSERT_NE(find(published, shown), nullptr);
    ASSERT_TRUE(find(published, shown)->isFinished);

    defaults->setValue(QStringLiteral("seedAfterDownload"), false);
    const MadeTorrent freshTorrent = makeTorrent({ .name = "fresh", .files = { { "fresh", 50'000 } }, .singleFile = true });
    const TorrentTaskID fresh = addSeeding(freshTorrent, savePath(QStringLiteral("fresh")));
    store(fresh, QStringLiteral("fresh"), savePath(QStringLiteral("fresh")));
    // The second torrent is already complete when a pass meets it for the first time. For the rule
    // this counts as finishing now, so the setting applies to it and not to the one shown before.
    runMaintenancePass();
    runPass();

    EXPECT_EQ(storedControl(fresh)->pauseReason, TorrentPauseReason::SeedAfterDownloadDisabled);
    EXPECT_TRUE(engineStatus(fresh)->isPaused);
    EXPECT_EQ(storedControl(shown)->pauseReason, std::nullopt);
    EXPECT_FALSE(engineStatus(shown)->isPaused);
    EXPECT_EQ(find(published, shown)->state, TorrentState::Seeding);
    // A stop by this setting is logged and stored, but unlike a stop at the ratio limit it sends
    // no seeding_complete event.
    EXPECT_EQ(analytics.count(QStringLiteral("seeding_complete")), 0);
    EXPECT_TRUE(logs.contains(
        QStringLiteral("Auto-stopped seeding infoHash=") + fresh.toString() + QStringLiteral(" reason=seed_after_download_disabled")));
}

// --- disk space -----------------------------------------------------------------------------

TEST_F(RefreshUseCase, DiskSpacePausesAtOneByteShortAndLetsTasksGoWhenItReturns)
{
    // Each of the three tasks still needs all of its 1,000,000 bytes, and they share one folder.
    // Every task is judged alone: 1,000,000 free bytes are enough for all three, although together
    // they would need 3,000,000.
    constexpr qint64 size = 1'000'000;
    const QString save = savePath(QStringLiteral("space"));
    const TorrentTaskID running = addStarved(QStringLiteral("running"), save, size, true);
    const TorrentTaskID manual = addStarved(QStringLiteral("manual"), save, size, false);
    const TorrentTaskID scheduled = addStarved(QStringLiteral("scheduled"), save, size, false);
    store(running, QStringLiteral("running"), save);
    store(manual, QStringLiteral("manual"), save, controlWith(TorrentPauseReason::Manual));
    TorrentTaskControlState waiting = controlWith(TorrentPauseReason::Scheduled);
    // A day ahead of the test's clock, so the start does not fall due while the test runs.
    waiting.scheduledStartDate = now().addDays(1);
    store(scheduled, QStringLiteral("scheduled"), save, waiting);
    // Reads the store anew at each call, in the order running, manual, scheduled.
    const auto reasons = [&] {
        return QList<std::optional<TorrentPauseReason>> { storedControl(running)->pauseReason,
            storedControl(manual)->pauseReason, storedControl(scheduled)->pauseReason };
    };
    const auto writes = [&] { return countingRepository.count(QStringLiteral("saveControlStates")); };

    // Nothing is known on the first pass: nothing changes, the cache is filled.
    setFreeSpace(size - 1);
    auto result = runMaintenancePass();
    EXPECT_EQ(reasons(), (QList<std::optional<TorrentPauseReason>> { std::nullopt, TorrentPauseReason::Manual, TorrentPauseReason::Scheduled }));
    EXPECT_FALSE(result.hasInsufficientDiskSpace);
    EXPECT_EQ(writes(), 0);
    // The first shortage must be fully read into the cache before the figure changes.
    waitForCacheWarming();

    // Exactly the remaining bytes free is enough.
    setFreeSpace(size);
    // A pass judges by the cached figure, so a new one has to be brought into the cache before the
    // next pass.
    refreshFreeSpace(save);
    runPass();
    EXPECT_EQ(writes(), 0);
    EXPECT_TRUE(notifications.insufficientDiskSpace.isEmpty());

    // One byte less pauses all three, whatever their reason was, in one write.
    setFreeSpace(size - 1);
    refreshFreeSpace(save);
    result = runPass();
    // Manual and Scheduled are overwritten too. This is why the manually paused task runs again
    // once there is space.
    EXPECT_EQ(reasons(), (QList<std::optional<TorrentPauseReason>>(3, TorrentPauseReason::DiskSpaceLow)));
    EXPECT_TRUE(result.hasInsufficientDiskSpace);
    EXPECT_TRUE(engineStatus(running)->isPaused);
    // One notification names all three tasks, instead of one notification for each.
    EXPECT_EQ(notifications.insufficientDiskSpace,
        (QList<QStringList> { { QStringLiteral("running"), QStringLiteral("manual"), QStringLiteral("scheduled") } }));
    ASSERT_EQ(writes(), 1);
    // The three controls arrive as one batch, so the store is written to once for the whole
    // shortage.
    EXPECT_EQ(countingRepository.savedControlBatches[0].size(), 3);
    EXPECT_EQ(find(published, running)->pauseReason, TorrentPauseReason::DiskSpaceLow);

    // The same shortage again: nothing new to say or store.
    runPass();
    EXPECT_EQ(notifications.insufficientDiskSpace.size(), 1);
    EXPECT_EQ(writes(), 1);

    // Space back: the two without a date run again, the scheduled one waits for it.
    setFreeSpace(size);
    refreshFreeSpace(save);
    result = runPass();
    // The earlier Manual reason is not brought back. The scheduled task gets its reason back
    // because its start date was kept during the shortage.
    EXPECT_EQ(reasons(), (QList<std::optional<TorrentPauseReason>> { std::nullopt, std::nullopt, TorrentPauseReason::Scheduled }));
    EXPECT_FALSE(result.hasInsufficientDiskSpace);
    EXPECT_EQ(writes(), 2);
    EXPECT_FALSE(engineStatus(running)->isPaused);
    EXPECT_FALSE(engineStatus(manual)->isPaused);
    EXPECT_TRUE(engineStatus(scheduled)->isPaused);
    EXPECT_EQ(storedControl(scheduled)->scheduledStartDate, waiting.scheduledStartDate);
    // The scheduled task counts as recovered as well, although it stays paused until its date.
    EXPECT_EQ(logs.count(QStringLiteral("Recovered torrent after disk space became available infoHash=")), 3);
}

// --- unavailable download locations -----------------------------------------------------------

TEST_F(RefreshUseCase, AnUnmountedVolumePausesItsDownloadsButNotManualOrScheduledOnes)
{
    std::string failure;
    auto mount = ScopedMount::tmpfs(sandbox.path(QStringLiteral("media/user/vol")).toStdString(), "size=8m", failure);
    // Mounting may not be possible where the test runs. It is then skipped with the reason instead
    // of failing.
    if (!mount)
        GTEST_SKIP() << failure;
    // Created after mounting, so the folder lies on the volume and disappears with it.
    const QString save = sandbox.makeDir(QStringLiteral("media/user/vol/dl"));
    const TorrentTaskID running = addStarved(QStringLiteral("on-volume"), save, 500'000, true);
    const TorrentTaskID manual = addStarved(QStringLiteral("held"), save, 500'000, false);
    const TorrentTaskID scheduled = addStarved(QStringLiteral("later"), save, 500'000, false);
    store(running, QStringLiteral("on-volume"), save);
    store(manual, QStringLiteral("held"), save, controlWith(TorrentPauseReason::Manual));
    TorrentTaskControlState waiting = controlWith(TorrentPauseReason::Scheduled);
    // The date lies in the future, so the schedule cannot start the task during the test.
    waiting.scheduledStartDate = now().addDays(1);
    store(scheduled, QStringLiteral("later"), save, waiting);

    // Mounted: available, and three tasks on one folder cost one test.
    auto result = runMaintenancePass();
    EXPECT_TRUE(result.unavailableDownloadLocationIDs.isEmpty());
    EXPECT_EQ(countingFileManager->count(kAvailabilityTest), 1);

    mount.reset();
    const QSet<TorrentTaskID> all { running, manual, scheduled };

    // Without reconciliation the tasks are only listed.
    result = runPass(TorrentStatusRefreshScope::Live, /*reconcile=*/false);
    // All three are listed, also those that were paused already. Being listed does not depend on
    // the pause reason.
    EXPECT_EQ(result.unavailableDownloadLocationIDs, all);
    EXPECT_TRUE(result.storageUnavailableIDs.contains(all));
    // The counts 1, 2 and 3 over the passes show that each pass tests the shared folder again, but
    // only once for its three tasks.
    EXPECT_EQ(countingFileManager->count(kAvailabilityTest), 2);
    EXPECT_EQ(storedControl(running)->pauseReason, std::nullopt);
    EXPECT_FALSE(engineStatus(running)->isPaused);

    result = runPass();
    EXPECT_EQ(result.unavailableDownloadLocationIDs, all);
    // Only the running task gets the new reason. The other two keep theirs, unlike in a disk space
    // shortage, which overwrites Manual and Scheduled.
    EXPECT_EQ(storedControl(running)->pauseReason, TorrentPauseReason::DownloadLocationUnavailable);
    EXPECT_TRUE(engineStatus(running)->isPaused);
    EXPECT_EQ(storedControl(manual)->pauseReason, TorrentPauseReason::Manual);
    EXPECT_EQ(storedControl(scheduled)->pauseReason, TorrentPauseReason::Scheduled);
    // One line, for the one task that was actually paused by the pass.
    EXPECT_EQ(logs.count(QStringLiteral("Paused torrent because its download location is unavailable infoHash=")), 1);
    EXPECT_EQ(countingFileManager->count(kAvailabilityTest), 3);
}

// --- stuck checks ---------------------------------------------------------------------------------

TEST_F(RefreshUseCase, TorrentsPausedWhileCheckingFinishTheirCheckAndOnlyTheReasonlessOneRuns)
{
    struct Case {
        const char* name;
        std::optional<TorrentPauseReason> reason;
        bool runsAfterwards;
    };
    // Both torrents begin paused in the middle of their check. They differ only in the stored
    // reason, which decides whether they may run once the check is done.
    const Case cases[] = { { "held-check", TorrentPauseReason::Manual, false }, { "free-check", std::nullopt, true } };
    QList<TorrentTaskID> ids;
    for (const Case& c : cases) {
        const MadeTorrent torrent = makeTorrent({ .name = c.name, .files = { { "payload.bin", 2'000'000 } } });
        const QString save = savePath(QString::fromLatin1(c.name));
        // With the payload in place before the torrent is added, the check can end with a finished
        // torrent.
        copyPayload(torrent, save);
        const TorrentTaskID id = addToEngine(torrent, save);
        // The test depends on meeting the torrent in this state. A paused torrent does not get on
        // with its check, so it would stay like this without a pass that starts it.
        ASSERT_TRUE(waitForEngine(id, [](const TorrentEngineStatus& s) { return s.isChecking && s.isPaused; }));
        store(id, QString::fromLatin1(c.name), save, controlWith(c.reason));
        ids.append(id);
    }

    // Starts both torrents, also the one held by the user, because the check cannot end otherwise.
    runMaintenancePass();
    for (qsizetype i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_TRUE(waitForEngine(ids[i], [](const TorrentEngineStatus& s) { return !s.isChecking && s.isFinished; }));
    }
    // Leaves the engine time to pause the held torrent again after its check, before the next pass
    // reads the states.
    spinEventLoop(500ms);
    runPass();
    for (qsizetype i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(engineStatus(ids[i])->isPaused, !cases[i].runsAfterwards);
        // Running the check does not touch the stored reasons: Manual stays Manual, and the other
        // task still has none.
        EXPECT_EQ(storedControl(ids[i])->pauseReason, cases[i].reason);
        EXPECT_EQ(find(published, ids[i])->state, cases[i].runsAfterwards ? TorrentState::Seeding : TorrentState::Completed);
    }
    // The held torrent is started only until its check ends, and the line says so together with
    // the reason. For the other torrent only the beginning of the line is compared.
    EXPECT_EQ(logs.count(QStringLiteral("Resumed paused checking torrent infoHash=") + ids[0].toString()
                  + QStringLiteral(" untilChecked=true pauseReason=manual")),
        1);
    EXPECT_EQ(logs.count(QStringLiteral("Resumed paused checking torrent infoHash=") + ids[1].toString()), 1);
}

// --- live passes, the cache and the result's maps -----------------------------------------------------

TEST_F(RefreshUseCase, LivePassesWorkOnTheCachedTasksUntilTheNextMaintenancePass)
{
    const QString save = savePath(QStringLiteral("cache"));
    const TorrentTaskID first = addStarved(QStringLiteral("first"), save, 100'000, false);
    store(first, QStringLiteral("first"), save, controlWith(TorrentPauseReason::Manual));
    // Exists in the engine only. It must have its limits in the result but never appear in the
    // published list.
    const TorrentTaskID unstored = addStarved(QStringLiteral("unstored"), save, 100'000, false);
    ASSERT_TRUE(engine.setTorrentDownloadRateLimit(unstored, 4096));
    runMaintenancePass();

    // Added elsewhere: a live pass does not see it, the next maintenance pass does.
    const TorrentTaskID second = addStarved(QStringLiteral("second"), save, 100'000, false);
    store(second, QStringLiteral("second"), save, controlWith(TorrentPauseReason::Manual));
    auto result = runPass();
    EXPECT_EQ(find(published, second), nullptr);
    EXPECT_NE(find(published, first), nullptr);
    // Every engine torrent has its limits, also one nothing is stored for.
    EXPECT_EQ(result.torrentRateLimits.size(), 3);
    EXPECT_EQ(result.torrentRateLimits.value(unstored).downloadBytesPerSecond, 4096);
    EXPECT_EQ(find(published, unstored), nullptr);
    result = runMaintenancePass();
    EXPECT_NE(find(published, second), nullptr);

    // A verification the store starts shows in live passes at once.
    const QDateTime started = now();
    refresh().updateCachedVerificationSession(first, started, true);
    // An id without a cached task. The checks below show that the entry of `first` is still as it
    // was set.
    refresh().updateCachedVerificationSession(TorrentTaskID(QStringLiteral("0123")), started, true);
    // Needs a filled cache, which the maintenance passes above provide. It copies the record out
    // at each call, and a task that is not cached gives an empty record.
    const auto cachedRecord = [&] {
        for (const auto& task : *refresh().cachedPersistedTasks()) {
            if (task.record.id == first)
                return task.record;
        }
        return TorrentTaskRecord {};
    };
    EXPECT_EQ(cachedRecord().verificationStartedAt, started);
    EXPECT_TRUE(cachedRecord().verificationShouldPauseAfterCompletion);
    runPass();
    EXPECT_EQ(find(published, first)->verificationStartedAt, started);
    // Ending a verification passes no start time. The flag is then cleared as well, although true
    // is handed over here.
    refresh().updateCachedVerificationSession(first, std::nullopt, true);
    EXPECT_EQ(cachedRecord().verificationStartedAt, std::nullopt);
    EXPECT_FALSE(cachedRecord().verificationShouldPauseAfterCompletion);

    // A pass whose tasks are all gone clears the last counts: the next list is reported again.
    const int statsBefore = analytics.count(QStringLiteral("torrent_stats"));
    // The counts are the same as in the pass before, so no new torrent_stats event is due.
    runPass();
    EXPECT_EQ(analytics.count(QStringLiteral("torrent_stats")), statsBefore);
    // The deletions go past the cache, so it takes a maintenance pass for the list to become
    // empty.
    ASSERT_TRUE(repository.deleteTask(first.toString()).ok());
    ASSERT_TRUE(repository.deleteTask(second.toString()).ok());
    EXPECT_TRUE(runMaintenancePass().tasks.isEmpty());
    // The empty pass made the refresh forget its last counts, so this list is reported even if it
    // looks like one reported earlier.
    store(first, QStringLiteral("first"), save, controlWith(TorrentPauseReason::Manual));
    runMaintenancePass();
    EXPECT_EQ(analytics.count(QStringLiteral("torrent_stats")), statsBefore + 1);
}

// --- a store that fails -----------------------------------------------------------------------------

class RefreshUseCaseWithBrokenStore : public RefreshUseCase {
protected:
    // Qt wants no handle left on a connection that is removed, so it is closed and `second` is
    // reset first. The base class cleans up only after this connection to the store is gone.
    void TearDown() override
    {
        second.close();
        second = {};
        QSqlDatabase::removeDatabase(QStringLiteral("second"));
        RefreshUseCase::TearDown();
    }
    // A second connection to the same store, as another process would have.
    void exec(const QString& sql)
    {
        // The connection is opened at the first call and kept for later ones. A default
        // QSqlDatabase is not valid, which marks the first call.
        if (!second.isValid()) {
            second = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("second"));
            second.setDatabaseName(sandbox.path(QStringLiteral("CoreData/VendrelStore.sqlite")));
            ASSERT_TRUE(second.open());
        }
        QSqlQuery query(second);
        ASSERT_TRUE(query.exec(sql)) << qPrintable(query.lastError().text());
    }
    QSqlDatabase second;
};

TEST_F(RefreshUseCaseWithBrokenStore, AnUnreadableStoreLeavesTheListAsItIsAndCallsNoEngine)
{
    const QString save = savePath(QStringLiteral("broken"));
    const TorrentTaskID id = addStarved(QStringLiteral("kept"), save, 100'000, false);
    store(id, QStringLiteral("kept"), save, controlWith(TorrentPauseReason::Manual));
    runMaintenancePass();
    const TorrentTaskViewStates shown = published;
    ASSERT_EQ(shown.size(), 1);

    // With the table renamed, loading the tasks fails while their rows are kept for later.
    exec(QStringLiteral("ALTER TABLE TorrentTaskEntity RENAME TO TorrentTaskEntityElsewhere"));
    // Setting up called the engine as well. From here on the counter covers the failing pass
    // alone.
    countingEngine.clear();
    const auto result = runMaintenancePass();
    // Apart from the tasks already shown, the result has only default values, so a failed read
    // reports no shortage and no unavailable folder.
    EXPECT_EQ(result, (TorrentStatusRefreshResult { .tasks = shown }));
    EXPECT_EQ(countingEngine.total(), 0);
    EXPECT_EQ(logs.count(QStringLiteral("[Persistence][TorrentStore] Failed to refresh torrent statuses error=")), 1);
    // The cache is untouched, so live passes go on from it.
    runPass();
    EXPECT_EQ(published.size(), 1);
    // Gives the table its usual name back before the test is torn down.
    exec(QStringLiteral("ALTER TABLE TorrentTaskEntityElsewhere RENAME TO TorrentTaskEntity"));
}

TEST_F(RefreshUseCaseWithBrokenStore, AFailedBatchedWriteIsLoggedAndLivePassesKeepTheNewControls)
{
    const QString save = savePath(QStringLiteral("refused"));
    const TorrentTaskID id = addStarved(QStringLiteral("tight"), save, 1'000'000, true);
    store(id, QStringLiteral("tight"), save);
    // Far below the 1,000,000 bytes the task still needs. The first pass does not act on it yet,
    // because the figure only reaches the cache afterwards.
    setFreeSpace(10);
    runMaintenancePass();
    waitForCacheWarming();

    // The trigger aborts changes to existing rows, while reading still works. It is created after
    // the task has been stored, so only the control update of the next pass is refused.
    exec(QStringLiteral("CREATE TRIGGER refuse_updates BEFORE UPDATE ON TorrentTaskEntity "
                        "BEGIN SELECT RAISE(ABORT, 'updates refused'); END"));
    auto result = runPass();
    EXPECT_EQ(logs.count(QStringLiteral("[Persistence][TorrentStore] Failed to persist batched control updates "
                                        "actions=pause for disk space count=1 error=")),
        1);
    // The store still has the old control, while the result already reports the shortage. From
    // here on the cache and the store differ.
    EXPECT_EQ(storedControl(id)->pauseReason, std::nullopt);
    EXPECT_TRUE(result.hasInsufficientDiskSpace);

    // These passes take the control from the cache, where the task is already paused for low
    // space. They neither notify again nor try the write again, so both counts below stay at one.
    for (int i = 0; i < 2; ++i) {
        result = runPass();
        EXPECT_TRUE(result.hasInsufficientDiskSpace);
        EXPECT_EQ(find(published, id)->pauseReason, TorrentPauseReason::DiskSpaceLow);
    }
    EXPECT_EQ(notifications.insufficientDiskSpace.size(), 1);
    EXPECT_EQ(countingRepository.count(QStringLiteral("saveControlStates")), 1);
    // The engine is paused although the reason could not be stored.
    EXPECT_TRUE(engineStatus(id)->isPaused);
    exec(QStringLiteral("DROP TRIGGER refuse_updates"));
}

// --- phase analytics ----------------------------------------------------------------------------

TEST_F(RefreshUseCase, ADownloadStartsOnceAndItsPausesAndResumesAreReportedWithTheirReason)
{
    const QString save = savePath(QStringLiteral("phases"));
    const TorrentTaskID id = addStarved(QStringLiteral("phases"), save, 200'000, true);
    const TorrentTaskRecord record = store(id, QStringLiteral("phases"), save);
    // Changes the stored control only. The engine is paused or resumed separately, and a
    // maintenance pass is needed to load the new reason.
    const auto setReason = [&](std::optional<TorrentPauseReason> reason) {
        TorrentTaskControlState control = controlWith(reason);
        control.id = id;
        ASSERT_TRUE(repository.saveControlState(control).ok());
    };

    runMaintenancePass();
    ASSERT_EQ(find(published, id)->state, TorrentState::Downloading);
    const auto started = analytics.named(QStringLiteral("download_start"));
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0].parameters["task_id"], record.guid);
    EXPECT_EQ(started[0].parameters["metadata_load_time_sec"], 60);

    struct Step {
        const char* label;
        std::optional<TorrentPauseReason> reason;
        const char* reported;
    };
    // Stopping all torrents is reported as manual, just like a pause by the user. A paused torrent
    // without a stored reason is reported as network.
    const Step pauses[] = { { "by the user", TorrentPauseReason::Manual, "manual" },
        { "by stop all", TorrentPauseReason::StopAll, "manual" }, { "without a reason", std::nullopt, "network" } };
    int expectedPauses = 0;
    for (const Step& step : pauses) {
        SCOPED_TRACE(step.label);
        setReason(step.reason);
        runToEnd(engine.pauseTorrent(id));
        // Loads the new reason from the store. Without reconciliation the pass only observes, so
        // the pause under test is not changed by the pass itself.
        runMaintenancePass(/*reconcile=*/false);
        ASSERT_EQ(find(published, id)->state, TorrentState::Paused);
        const auto paused = analytics.named(QStringLiteral("download_pause"));
        ASSERT_EQ(paused.size(), ++expectedPauses);
        EXPECT_EQ(paused.last().parameters["pause_reason"], QString::fromLatin1(step.reported));
        runPass(TorrentStatusRefreshScope::Live, false); // still paused: nothing new
        EXPECT_EQ(analytics.count(QStringLiteral("download_pause")), expectedPauses);

        // The clock moves only here between pause and resume, so the paused time must come out as
        // exactly 42 seconds in each round.
        advanceClock(42);
        setReason(std::nullopt);
        runToEnd(engine.resumeTorrent(id));
        runMaintenancePass(/*reconcile=*/false);
        ASSERT_EQ(find(published, id)->state, TorrentState::Downloading);
        const auto resumed = analytics.named(QStringLiteral("download_resume"));
        // Each round adds one resume, so after round 2, for example, there are two pauses and two
        // resumes.
        ASSERT_EQ(resumed.size(), expectedPauses);
        EXPECT_EQ(resumed.last().parameters["paused_duration_sec"], 42);
    }
    // Going back to Downloading after a pause is a resume. After three rounds the start is still
    // reported only once.
    EXPECT_EQ(analytics.count(QStringLiteral("download_start")), 1);
}
