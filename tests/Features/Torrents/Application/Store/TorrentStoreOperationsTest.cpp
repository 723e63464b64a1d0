// The store's task operations over the real container: controls, removal,
// fast termination, reveal and retry, scheduled starts and the check of
// downloaded files against the disk.

#include "TorrentStoreFixture.h"
#include "support/ScopedEnv.h"

#include "Features/Torrents/Model/TorrentDisplayFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

#include <libtorrent/read_resume_data.hpp>

namespace vx::test {
namespace {

    // Drives a TorrentStore against an engine session, a task repository and a sandboxed disk, and
    // judges operations from several sides: published rows, stored control state, engine status,
    // analytics, breadcrumbs and log lines. Tests usually write their tasks through the repository
    // first, start the store so that it picks them up, act on it, and let it settle before reading
    // results. HOME and the data folder point into the sandbox, so a trash move lands where the
    // tests can look. Tests about a busy store take its mutation hold themselves; tests about
    // timing move the fixture's clock or tick by hand instead of waiting.
    class StoreOperations : public TorrentStoreTest {
    protected:
        // Has to name the same folder as the XDG_DATA_HOME override below, because the desktop
        // Trash keeps its files in Trash/files under the data home. Change one without the other
        // and the removal test looks in the wrong place.
        QString trashFiles() const { return sandbox.path(QStringLiteral("home/.local/share/Trash/files")); }

        // A finished task whose record says so (completion date and totals),
        // as the store writes it once a download has completed.
        TorrentTaskID storeCompletedTask(const std::string& name)
        {
            // The single file holds 120'000 bytes, the number the record below repeats as
            // totalSize and totalDownloaded and which later tests compare with the delete summary
            // and the restored engine status. These numbers have to change together.
            const MadeTorrent torrent
                = makeTorrent({ .name = name, .files = { { "a.bin", 120'000 } }, .layout = TorrentLayout::v1 });
            const QString save = savePath(QString::fromStdString(name));
            // The payload is put on disk before a store runs, so the engine finds finished data
            // when the task is restored and gets to seeding without a peer. Callers rely on that
            // when they wait with seeding().
            copyPayload(torrent, save);
            // The torrent's own native id becomes the task id, so one value finds the stored
            // record, the engine's torrent and the published row.
            const TorrentTaskID id(QString::fromStdString(torrent.nativeId));
            TorrentTaskRecord record = recordFor(id, QString::fromStdString(name), save);
            record.source = TorrentTaskSource::torrentFile(qs(torrent.torrentFile));
            // A completion date half a minute before the fixture's clock, with downloaded equal to
            // total, makes the record finished on its own terms, before the engine has reported
            // anything.
            record.completedDate = now().addSecs(-30);
            record.totalSize = 120'000;
            record.totalDownloaded = 120'000;
            // Nothing but the id is set: without a pause reason or a scheduled start the restored
            // task is free to run, which is what takes it to seeding in the tests that start a
            // store.
            TorrentTaskControlState control;
            control.id = id;
            // EXPECT and not ASSERT, because a fatal assertion returns without a value and so does
            // not compile in a function that returns an id. The same holds in the helpers below
            // that return something.
            EXPECT_TRUE(repository.upsert(record, control).ok());
            // The torrent's files sit in a folder named after it inside the save path, for example
            // a.bin at save/name/a.bin. Tests check or delete this inner folder, not the save path
            // around it.
            payloadFolders.insert(id, save + u'/' + QString::fromStdString(name));
            return id;
        }
        TorrentTaskID storeMagnetWithControl(const std::string& name, TorrentTaskControlState control)
        {
            // Callers fill in the control state before the task exists, so the id is known only
            // here. It is written into the by-value copy, and saving that copy replaces the plain
            // control state under which the magnet was stored.
            const TorrentTaskID id = storeMagnetTask(name);
            control.id = id;
            EXPECT_TRUE(repository.saveControlState(control).ok());
            return id;
        }

        // Call this after the tasks have been written, since the start is what brings them into
        // the list. It returns with the session running and the first refresh settled. Tests that
        // must connect to a signal before the start, or look at a store that is not running, use
        // makeStore() and startAndSettle() themselves.
        std::unique_ptr<TorrentStore> startedStore()
        {
            auto store = makeStore();
            startAndSettle(*store);
            EXPECT_TRUE(store->isSessionRunning());
            return store;
        }
        // Runs one action under the mutation and waits for the refresh it asked for.
        void perform(TorrentStore& store, const TorrentAction& action)
        {
            // The mutation has ended when this returns, yet the refresh may still be to come, so
            // reading rows without the settle could show an intermediate list. Tests that want
            // exactly that intermediate list call performTaskMutation() without this helper.
            runToEnd(store.performTaskMutation(action));
            settle(store);
        }
        TorrentRemoveResult remove(
            TorrentStore& store, const TorrentTaskID& id, bool deleteFiles, CancellationToken cancellation = {})
        {
            // Stays empty until the driver coroutine has its answer. The lambda and this variable
            // both outlive the coroutine, because runToEnd() returns only after the driver has
            // finished.
            std::optional<TorrentRemoveResult> result;
            auto driver = [&]() -> QCoro::Task<> {
                auto removal = store.removeTorrent(id, deleteFiles, cancellation);
                result = co_await removal;
            };
            runToEnd(driver());
            // If the driver ended without storing an answer, the caller gets a cancelled failure
            // instead of a read from an empty optional, so a test that expects a removal fails in
            // the normal way.
            return result.value_or(TorrentRemoveResult::failed(TorrentRemoveFailure::cancelled()));
        }
        // Gives null for a task that is not in the list, so tests assert on the pointer before
        // reading through it. Look the row up again after a settle or a tick, and copy it when an
        // older value is needed, because a refresh can replace the list.
        const TorrentTaskViewState* row(const TorrentStore& store, const TorrentTaskID& id) const
        {
            return find(store.tasks(), id);
        }
        // Waits on the engine, not on the store. The check must be over as well as the torrent
        // finished, or a test could act in the middle of a recheck. The published row can lag
        // behind, which is why tests that need the Seeding state dispatch a status refresh
        // afterwards. A paused finished torrent would satisfy this too, since pausing is not
        // looked at.
        bool seeding(const TorrentTaskID& id)
        {
            return waitForEngine(id, [](const TorrentEngineStatus& s) { return s.isFinished && !s.isChecking; });
        }

        // A member, so the variable is set before the test body creates a store. The sandbox
        // belongs to the base class and is therefore already constructed when this initialiser
        // uses it.
        ScopedEnv home { "HOME", QFile::encodeName(sandbox.makeDir(QStringLiteral("home"))) };
        // Set explicitly although it equals the default below the redirected HOME, so that a value
        // inherited from the environment of the test run cannot send trashed files outside the
        // sandbox.
        ScopedEnv dataHome { "XDG_DATA_HOME", QFile::encodeName(sandbox.makeDir(QStringLiteral("home/.local/share"))) };
        // Filled by storeCompletedTask(). Magnet tasks have no entry, and value() answers an empty
        // string for them, so use it for completed tasks alone.
        QHash<TorrentTaskID, QString> payloadFolders;
    };

    // --- controls ----------------------------------------------------------------------------

    TEST_F(StoreOperations, PauseStoresAManualPauseAndShowsThePausedRowAtOnce)
    {
        // One finished and one unfinished task, because the same pause ends differently for them:
        // the seeder becomes Completed and reports the end of its seeding, the magnet reports a
        // paused download.
        const TorrentTaskID finished = storeCompletedTask("paused-seeder");
        const TorrentTaskID magnet = storeMagnetTask("paused-magnet");
        auto store = startedStore();
        ASSERT_TRUE(seeding(finished));
        store->dispatch(TorrentAction::refreshStatuses());
        settle(*store);
        ASSERT_TRUE(row(*store, finished));
        ASSERT_EQ(row(*store, finished)->state, TorrentState::Seeding);
        ASSERT_TRUE(row(*store, magnet));
        ASSERT_EQ(row(*store, magnet)->state, TorrentState::Downloading);

        // The row the pause publishes, before any refresh replaces it.
        std::optional<TorrentTaskViewState> shownAfterPause;
        // Keeps the first list published while the mutation holds the store and no refresh is
        // running, which is the pause's own publication. Without both conditions a later refresh
        // could supply the paused row and hide that the pause itself showed nothing. The store is
        // also the connection's context, so the connection ends with it.
        QObject::connect(store.get(), &TorrentStore::tasksChanged, store.get(), [&] {
            if (!shownAfterPause && store->isMutatingTasks() && !store->isRefreshRunning())
                shownAfterPause = *find(store->tasks(), finished);
        });
        runToEnd(store->performTaskMutation(TorrentAction::pause(finished)));
        ASSERT_TRUE(shownAfterPause) << "the pause published no row of its own";
        EXPECT_TRUE(shownAfterPause->isPaused);
        // A finished task that is paused shows as Completed, not Paused. Rate and peer count must
        // already be zero here, although no engine status has been read since the pause.
        EXPECT_EQ(shownAfterPause->state, TorrentState::Completed);
        EXPECT_EQ(shownAfterPause->downloadRate, 0);
        EXPECT_EQ(shownAfterPause->numPeers, 0);
        settle(*store);
        perform(*store, TorrentAction::pause(magnet));

        for (const TorrentTaskID& id : { finished, magnet }) {
            SCOPED_TRACE(id.rawValue.toStdString());
            EXPECT_EQ(storedControl(id)->pauseReason, TorrentPauseReason::Manual);
            EXPECT_TRUE(engineStatus(id)->isPaused);
            EXPECT_TRUE(logs.contains(QStringLiteral("[TorrentStore] Pausing torrent infoHash=") + id.toString()));
        }
        const auto seedingEvents = analytics.named(QStringLiteral("seeding_complete"));
        ASSERT_EQ(seedingEvents.size(), 1);
        EXPECT_EQ(seedingEvents[0].parameters.value("stop_reason"), QStringLiteral("manual"));
        // Events identify a task by the GUID stored with its record, not by its info hash.
        EXPECT_EQ(seedingEvents[0].parameters.value("task_id"), *store->persistedGUID(finished));
        const auto pauseEvents = analytics.named(QStringLiteral("download_pause"));
        ASSERT_EQ(pauseEvents.size(), 1);
        EXPECT_EQ(pauseEvents[0].parameters.value("pause_reason"), QStringLiteral("manual"));
        EXPECT_EQ(pauseEvents[0].parameters.value("progress_percent").toDouble(), 0.0);

        // Pausing a paused task reports nothing more.
        perform(*store, TorrentAction::pause(magnet));
        EXPECT_EQ(analytics.count(QStringLiteral("download_pause")), 1);
        EXPECT_EQ(analytics.count(QStringLiteral("seeding_complete")), 1);

        // Resume runs the task again and asks for a refresh.
        perform(*store, TorrentAction::resume(magnet));
        EXPECT_FALSE(engineStatus(magnet)->isPaused);
        EXPECT_FALSE(storedControl(magnet)->pauseReason.has_value());
        EXPECT_EQ(row(*store, magnet)->state, TorrentState::Downloading);
    }

    TEST_F(StoreOperations, StopSeedingStoresTheTaskCompleteAndPublishesItPausedAtOnce)
    {
        const TorrentTaskID id = storeCompletedTask("stop-seeding");
        // A second running task that must stay untouched: the engine status further down shows it
        // still unpaused after the stop.
        const TorrentTaskID other = storeMagnetTask("stop-seeding-other");
        auto store = startedStore();
        ASSERT_TRUE(seeding(id));
        store->dispatch(TorrentAction::refreshStatuses());
        settle(*store);
        ASSERT_EQ(row(*store, id)->state, TorrentState::Seeding);

        // Same capture as in the pause test: the first list published under the mutation with no
        // refresh running, so the Completed state is known to come from the stop itself.
        std::optional<TorrentTaskViewState> published;
        QObject::connect(store.get(), &TorrentStore::tasksChanged, store.get(), [&] {
            if (!published && store->isMutatingTasks() && !store->isRefreshRunning())
                published = *find(store->tasks(), id);
        });
        runToEnd(store->performTaskMutation(TorrentAction::stopSeeding(id)));
        ASSERT_TRUE(published) << "stop seeding published no list of its own";
        EXPECT_EQ(published->state, TorrentState::Completed);
        settle(*store);

        EXPECT_TRUE(engineStatus(id)->isPaused);
        EXPECT_FALSE(engineStatus(other)->isPaused);
        EXPECT_EQ(storedControl(id)->pauseReason, TorrentPauseReason::Manual);
        const auto events = analytics.named(QStringLiteral("seeding_complete"));
        ASSERT_EQ(events.size(), 1);
        EXPECT_EQ(events[0].parameters.value("stop_reason"), QStringLiteral("manual"));
        // Breadcrumbs are pairs of a name and its values, and other operations add theirs to the
        // same list, so the entry is found by name and not by position.
        const auto crumb = std::find_if(breadcrumbs.cbegin(), breadcrumbs.cend(),
            [](const auto& entry) { return entry.first == QStringLiteral("torrent_stop_seeding"); });
        ASSERT_NE(crumb, breadcrumbs.cend());
        EXPECT_EQ(crumb->second.value(QStringLiteral("seeding_torrents")).toInt(), 1) << "counted after the stop";
        EXPECT_TRUE(logs.contains(QStringLiteral("[TorrentStore] Stopping seeding infoHash=") + id.toString()));
    }

    TEST_F(StoreOperations, StopSeedingRatioRestartsOnlyWhenTheNewRatioLetsTheTaskSeed)
    {
        // The session is not started. The decision is made from the published rows, so hand-made
        // rows are enough and the share ratios can be chosen exactly.
        auto store = makeStore();
        // Builds a row whose flags agree with its state: Completed and Seeding count as finished
        // with progress 1, Completed and Paused count as paused. A completed row also carries the
        // manual pause reason that stopping a seeder leaves behind.
        auto task = [](const char* id, TorrentState state, qint64 downloaded, qint64 uploaded) {
            TorrentTaskViewState row;
            row.id = QString::fromLatin1(id);
            row.name = row.id;
            row.state = state;
            row.isFinished = state == TorrentState::Completed || state == TorrentState::Seeding;
            row.isSeeding = state == TorrentState::Seeding;
            row.isPaused = state == TorrentState::Completed || state == TorrentState::Paused;
            row.totalSize = downloaded;
            row.totalDownloaded = downloaded;
            row.totalUploaded = uploaded;
            row.progress = state == TorrentState::Completed || state == TorrentState::Seeding ? 1.0f : 0.5f;
            if (state == TorrentState::Completed)
                row.pauseReason = TorrentPauseReason::Manual;
            return row;
        };
        // The share ratio is uploaded divided by downloaded: "done" has 200 / 100 = 2.0 and
        // "seeder" 10 / 100 = 0.1. "empty" has downloaded nothing, so it has no ratio that a limit
        // could be compared with.
        store->publishTasks(
            { task("done", TorrentState::Completed, 100, 200), task("empty", TorrentState::Completed, 0, 50),
                task("busy", TorrentState::Downloading, 100, 0), task("seeder", TorrentState::Seeding, 100, 10) });

        struct Case {
            const char* id;
            std::optional<double> ratio;
            bool restarts;
        };
        // The new limit must lie strictly above the ratio already reached. For "done" at 2.0, a
        // limit of 2.0 would stop the task again at once and does not restart it, while 2.5 leaves
        // room to seed. Whatever the limit, a task that is downloading, already seeding or not in
        // the list is not restarted.
        const Case cases[] = {
            { "done", 1.5, false }, // share ratio 2.0 already reached
            { "done", 2.0, false },
            { "done", 2.5, true },
            { "done", std::nullopt, true }, // no automatic stop
            { "empty", 1.0, true }, // nothing downloaded
            { "busy", std::nullopt, false }, // still downloading
            { "seeder", 5.0, false }, // already seeding
            { "missing", std::nullopt, false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.id) + " " + (c.ratio ? std::to_string(*c.ratio) : "none"));
            EXPECT_EQ(
                store->shouldRestartAfterStopSeedingRatioChange(c.ratio, TorrentTaskID(QString::fromLatin1(c.id))),
                c.restarts);
        }
    }

    TEST_F(StoreOperations, ARatioChangeStoresReportsAndRestartsACompletedTask)
    {
        const TorrentTaskID id = storeCompletedTask("ratio");
        auto store = startedStore();
        ASSERT_TRUE(seeding(id));
        // Pausing the seeder gives the completed, stopped task that a ratio change may restart.
        perform(*store, TorrentAction::pause(id));
        ASSERT_EQ(row(*store, id)->state, TorrentState::Completed);

        // The ratio passed in, the text analytics should report and the override that should be
        // stored. 1.5 is reported with two decimals as "1.50" and stored as it is; 0.0 and -3.0
        // both mean that the user stops seeding by hand, so they are reported as "manual" and
        // leave no override.
        struct Case {
            std::optional<double> ratio;
            const char* reported;
            std::optional<double> stored;
        };
        // Nothing uploaded: every positive ratio is above the share ratio and restarts.
        const Case cases[] = {
            { 1.5, "1.50", 1.5 },
            { 0.0, "manual", std::nullopt },
            { -3.0, "manual", std::nullopt },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.reported);
            // The round before restarted the task, so it is stopped again here. In the first round
            // it is already paused and this changes nothing.
            perform(*store, TorrentAction::pause(id));
            ASSERT_TRUE(engineStatus(id)->isPaused);
            // Cleared after the pause and before the change, so the count of exactly one event
            // below belongs to this round.
            analytics.clear();
            perform(*store, TorrentAction::setStopSeedingRatio(id, c.ratio));
            // The restart is work of its own after the ratio has been stored. Waiting until no
            // mutation holds the store, and settling again, makes sure it has reached the engine
            // before the paused flag is read.
            ASSERT_TRUE(waitUntil([&] { return !store->isMutatingTasks(); }, std::chrono::seconds(30)));
            settle(*store);
            const auto events = analytics.named(QStringLiteral("torrent_stop_seeding_ratio_changed"));
            ASSERT_EQ(events.size(), 1);
            EXPECT_EQ(events[0].parameters.value("value"), QString::fromLatin1(c.reported));
            EXPECT_EQ(storedControl(id)->stopSeedingRatioOverride, c.stored);
            // Holds for the two "manual" rounds as well: without an automatic stop the task may
            // seed again.
            EXPECT_FALSE(engineStatus(id)->isPaused) << "the completed task was not restarted";
        }
        EXPECT_TRUE(logs.contains(QStringLiteral("[TorrentStore] Updated per-torrent stop seeding ratio infoHash=")
            + id.toString() + QStringLiteral(" ratio=1.50")));
        EXPECT_TRUE(logs.contains(
            QStringLiteral("[TorrentStore] Restarting completed torrent after stop-seeding ratio change infoHash=")));
    }

    TEST_F(StoreOperations, StopAllPausesOnlyRunningTasksThatAreNotScheduled)
    {
        const TorrentTaskID seeder = storeCompletedTask("stop-all-seeder");
        const TorrentTaskID downloading = storeMagnetTask("stop-all-downloading");
        TorrentTaskControlState scheduledControl;
        // An hour ahead, so the start cannot fall due during the test. No pause reason is set with
        // it, which is why the later check asks merely that the reason did not become StopAll.
        scheduledControl.scheduledStartDate = now().addSecs(3600);
        const TorrentTaskID scheduled = storeMagnetWithControl("stop-all-scheduled", scheduledControl);
        TorrentTaskControlState pausedControl;
        pausedControl.pauseReason = TorrentPauseReason::Manual;
        const TorrentTaskID paused = storeMagnetWithControl("stop-all-paused", pausedControl);
        auto store = startedStore();
        ASSERT_TRUE(seeding(seeder));
        store->dispatch(TorrentAction::refreshStatuses());
        settle(*store);
        // The preconditions for the four tasks. If one had not reached its state, the count of two
        // stopped tasks below could be right or wrong by accident.
        ASSERT_EQ(row(*store, seeder)->state, TorrentState::Seeding);
        ASSERT_EQ(row(*store, downloading)->state, TorrentState::Downloading);
        ASSERT_TRUE(row(*store, scheduled)->scheduledStartDate);
        ASSERT_EQ(row(*store, paused)->state, TorrentState::Paused);

        perform(*store, TorrentAction::stopAll());
        for (const TorrentTaskID& id : { seeder, downloading }) {
            SCOPED_TRACE(id.rawValue.toStdString());
            // StopAll is stored as a reason of its own, apart from a manual pause. The task that
            // was paused by hand before must keep Manual, or that difference would be lost.
            EXPECT_EQ(storedControl(id)->pauseReason, TorrentPauseReason::StopAll);
            EXPECT_TRUE(engineStatus(id)->isPaused);
        }
        EXPECT_NE(storedControl(scheduled)->pauseReason, TorrentPauseReason::StopAll);
        EXPECT_TRUE(storedControl(scheduled)->scheduledStartDate);
        EXPECT_EQ(storedControl(paused)->pauseReason, TorrentPauseReason::Manual);
        const auto events = analytics.named(QStringLiteral("stop_all"));
        ASSERT_EQ(events.size(), 1);
        // Two of the four: the seeder and the downloading magnet. The scheduled task and the one
        // paused earlier are not counted.
        EXPECT_EQ(events[0].parameters.value("torrent_count").toLongLong(), 2);
        EXPECT_TRUE(logs.contains(QStringLiteral("[TorrentStore] Stopping all tasks count=2")));

        // Nothing left to stop: no log line, no event.
        perform(*store, TorrentAction::stopAll());
        EXPECT_EQ(analytics.count(QStringLiteral("stop_all")), 1);

        // Start all starts every task and reports the whole list.
        perform(*store, TorrentAction::startAll());
        // Starting clears the manual reason too, so start all also takes up a task the user had
        // paused, not just those that stop all had paused.
        EXPECT_FALSE(engineStatus(downloading)->isPaused);
        EXPECT_FALSE(storedControl(paused)->pauseReason.has_value());
        const auto started = analytics.named(QStringLiteral("start_all"));
        ASSERT_EQ(started.size(), 1);
        // Four where stop all reported two, because this count is the length of the list and not
        // the number of tasks that had to be started.
        EXPECT_EQ(started[0].parameters.value("torrent_count").toLongLong(), 4);
    }

    TEST_F(StoreOperations, StartAllWithNoTasksDoesNothingAtAll)
    {
        // Nothing was stored, so the list is empty after the start. Start all must then end before
        // its log line and its event; otherwise it would report a start of zero tasks.
        auto store = startedStore();
        perform(*store, TorrentAction::startAll());
        EXPECT_EQ(analytics.count(QStringLiteral("start_all")), 0);
        EXPECT_FALSE(logs.contains(QStringLiteral("Starting all tasks")));
    }

    TEST_F(StoreOperations, APerTaskLimitReachesTheEngineClampedAndMarksResumeDataOncePerChange)
    {
        const TorrentTaskID id = storeCompletedTask("limited-task");
        auto store = startedStore();
        ASSERT_TRUE(seeding(id));
        // The key comes from the published row, so it matches the one under which the checkpoint
        // files its marks. A key built by hand could miss them and make the "no new mark" check
        // pass for nothing.
        const auto key = SaveTorrentResumeDataUseCase::resumeDataKey(*row(*store, id));
        auto& checkpoint = store->useCases().saveResumeData();

        // No settle follows: the limit has to be in the engine and in the store's map by the time
        // the dispatch returns.
        store->dispatch(TorrentAction::setTorrentRateLimit(id, TorrentRateLimitKind::Upload, 40'000));
        EXPECT_EQ(engineStatus(id)->uploadRateLimit, 40'000);
        EXPECT_EQ(store->torrentRateLimits().value(id).uploadBytesPerSecond, 40'000);
        ASSERT_TRUE(checkpoint.pendingRefreshRevisions().contains(key));
        // A mark is a QUuid that changes when the task is marked again. Comparing ids therefore
        // tells a new mark from an old one, which checking for the key alone could not do.
        const QUuid firstMark = checkpoint.pendingRefreshRevisions().value(key);

        // The same value again: counted, but no new resume-data mark.
        const qint64 revision = store->torrentRateLimitRevision();
        // The revision counts calls, so it rises by one, while the mark follows real changes and
        // stays as it was. Marking again for an unchanged value would make the next checkpoint
        // save the same resume data once more.
        store->dispatch(TorrentAction::setTorrentRateLimit(id, TorrentRateLimitKind::Upload, 40'000));
        EXPECT_EQ(store->torrentRateLimitRevision(), revision + 1);
        EXPECT_EQ(checkpoint.pendingRefreshRevisions().value(key), firstMark);

        // Below 1 means unlimited and reaches the engine, log and analytics as 0.
        analytics.clear();
        // From 40'000 to a clamped 0 is a real change, so besides the clamped value a new mark is
        // expected.
        store->dispatch(TorrentAction::setTorrentRateLimit(id, TorrentRateLimitKind::Upload, -5));
        EXPECT_EQ(engineStatus(id)->uploadRateLimit, 0);
        EXPECT_EQ(store->torrentRateLimits().value(id).uploadBytesPerSecond, 0);
        EXPECT_NE(checkpoint.pendingRefreshRevisions().value(key), firstMark);
        EXPECT_TRUE(logs.contains(QStringLiteral("[TorrentStore] Updated torrent rate limit infoHash=") + id.toString()
            + QStringLiteral(" kind=upload bytesPerSecond=0")));
        const auto events = analytics.named(QStringLiteral("rate_limit_changed"));
        ASSERT_EQ(events.size(), 1);
        EXPECT_EQ(events[0].parameters.value("scope"), QStringLiteral("torrent"));
        EXPECT_EQ(events[0].parameters.value("value").toLongLong(), 0);

        // An unknown task is still recorded, but nothing is marked for it.
        const TorrentTaskID stranger(QStringLiteral("0123456789abcdef0123456789abcdef01234567"));
        store->dispatch(TorrentAction::setTorrentRateLimit(stranger, TorrentRateLimitKind::Download, 10));
        EXPECT_EQ(store->torrentRateLimits().value(stranger).downloadBytesPerSecond, 10);
        // Lets work that the dispatches may have asked for finish while the store still exists.
        settle(*store);
    }

    // --- removal and termination ----------------------------------------------------------------

    TEST_F(StoreOperations, RemovalWithFilesMovesThePayloadToTheTrashAndDropsTheTask)
    {
        const TorrentTaskID id = storeCompletedTask("trashed");
        auto store = startedStore();
        ASSERT_TRUE(seeding(id));
        // Gives the removal a limit to clean up; further down the store's map must no longer
        // contain the task.
        store->dispatch(TorrentAction::setTorrentRateLimit(id, TorrentRateLimitKind::Download, 1000));

        const auto summary = runToEnd(store->deleteFilesSummary(id));
        ASSERT_TRUE(summary);
        EXPECT_EQ(summary->displayName, QStringLiteral("trashed"));
        EXPECT_FALSE(summary->itemCountText.isEmpty());
        EXPECT_EQ(summary->totalSizeText, formatByteCount(120'000));
        // An id that is not in the list gives no summary at all, as opposed to one with empty
        // texts.
        EXPECT_FALSE(runToEnd(store->deleteFilesSummary(TorrentTaskID(QStringLiteral("ffff")))));

        // A caller that gave up before its turn changes nothing.
        CancellationSource gaveUp;
        // The token is cancelled before the call, so the removal finds it cancelled as soon as it
        // looks. The checks below show that list, files and log are untouched, so the real removal
        // afterwards starts from an intact task.
        gaveUp.cancel();
        EXPECT_EQ(
            remove(*store, id, true, gaveUp.token()), TorrentRemoveResult::failed(TorrentRemoveFailure::cancelled()));
        EXPECT_TRUE(row(*store, id));
        EXPECT_TRUE(QFileInfo::exists(payloadFolders.value(id)));
        EXPECT_FALSE(logs.contains(QStringLiteral("Removing torrent")));

        const TorrentRemoveResult result = remove(*store, id, true);
        EXPECT_TRUE(result.isRemoved()) << qPrintable(result.description());
        // The list is read after the refresh as well, since a refresh that still found the task in
        // the database or in the engine would bring the row back.
        settle(*store);
        EXPECT_TRUE(store->tasks().isEmpty());
        EXPECT_FALSE(store->torrentRateLimits().contains(id));
        EXPECT_FALSE(storedRecord(id)) << "the stored row survived";
        EXPECT_FALSE(engineStatus(id)) << "the engine still holds the torrent";
        EXPECT_FALSE(QFileInfo::exists(payloadFolders.value(id)));
        // It keeps its own name because this Trash is new in the sandbox. In one that already held
        // an item of that name, the moved folder would have to get another.
        EXPECT_TRUE(QFileInfo::exists(trashFiles() + QStringLiteral("/trashed"))) << "the payload is not in the Trash";
        const auto removed = std::find_if(breadcrumbs.cbegin(), breadcrumbs.cend(),
            [](const auto& crumb) { return crumb.first == QStringLiteral("torrent_removed"); });
        ASSERT_NE(removed, breadcrumbs.cend());
        // Counted after the removal: the one task is gone, so 0 and not 1.
        EXPECT_EQ(removed->second.value(QStringLiteral("active_torrents")).toInt(), 0);
        EXPECT_TRUE(removed->second.value(QStringLiteral("delete_files")).toBool());
        EXPECT_FALSE(store->isMutatingTasks());
        // Its playback ended first: once for the attempt that was let through.
        ASSERT_EQ(playback->stops.size(), 1);
        EXPECT_EQ(playback->stops[0].task, id);
        EXPECT_EQ(playback->stops[0].reason, TorrentPlaybackStopReason::TaskRemoved);
    }

    TEST_F(StoreOperations, AnAppliedEditWithChangesAndAVerificationStartStopTheTasksPlayback)
    {
        const TorrentTaskID id = storeCompletedTask("played");
        auto store = startedStore();
        ASSERT_TRUE(seeding(id));
        ASSERT_FALSE(runToEnd(store->loadFileDetails(id, true)).isEmpty());
        // What a player would still have been reading from when told to stop.
        const QString playedFile = payloadFolders.value(id) + QStringLiteral("/a.bin");
        ASSERT_TRUE(QFileInfo::exists(playedFile));
        QList<bool> fileInPlaceAtStop;
        // Still verifiable: no recheck prepared or open for the task yet.
        QList<bool> verifiableAtStop;
        // Runs inside the stop itself, so what it records is the state at that moment and not
        // afterwards. It adds one entry to both lists for a stop, which lets entry n be read
        // together with playback->stops[n]. It refers to locals of this test and is therefore
        // cleared before the store is released.
        playback->onStop = [&](const RecordingPlayback::Stop&) {
            fileInPlaceAtStop.append(QFileInfo::exists(playedFile));
            verifiableAtStop.append(store->canVerifyDownloadedFiles(id, true));
        };

        // An edit without changes leaves the player alone.
        std::optional<TorrentEditDownloadApplyResult> result;
        const auto record = [&](TorrentEditDownloadApplyResult r) { result = r; };
        // The draft is a copy of the task's present settings, so applying it unchanged must come
        // back as NoChanges. The same draft is then reused with nothing but the folder altered.
        TorrentEditDownloadDraft draft = *store->editDownloadDraft(id);
        runToEnd(store->applyEditDownload(draft, record));
        EXPECT_EQ(result, TorrentEditDownloadApplyResult::NoChanges);
        EXPECT_TRUE(playback->stops.isEmpty());

        // Another folder: the player stops before the files move.
        draft.savePath = savePath(QStringLiteral("moved"));
        runToEnd(store->applyEditDownload(draft, record));
        EXPECT_EQ(result, TorrentEditDownloadApplyResult::Updated);
        ASSERT_EQ(playback->stops.size(), 1);
        EXPECT_EQ(playback->stops[0].task, id);
        EXPECT_EQ(playback->stops[0].reason, TorrentPlaybackStopReason::TaskUpdated);
        EXPECT_TRUE(fileInPlaceAtStop[0]) << "stopped after the files had moved";
        // Together with the entry recorded at the stop this proves the order: the file was still
        // at its old path when the player was told to stop, and has left it now.
        EXPECT_FALSE(QFileInfo::exists(playedFile));
        settle(*store);

        // A refused verification stops nothing; one that starts stops the
        // player before the engine rechecks.
        EXPECT_FALSE(runToEnd(store->verifyDownloadedFiles(
            TorrentTaskID(QStringLiteral("ffff")), std::nullopt, false, true, [](TorrentFileVerificationResult) {})));
        EXPECT_EQ(playback->stops.size(), 1);
        // The move must be over and the engine finished with the files again before a verification
        // can start; otherwise a refusal here would say nothing about playback.
        ASSERT_TRUE(seeding(id));
        std::optional<TorrentFileVerificationResult> verified;
        // The returned true means the verification has started. Its outcome comes later through
        // the callback, once refreshes have followed the recheck to its end.
        EXPECT_TRUE(runToEnd(store->verifyDownloadedFiles(
            id, std::nullopt, false, true, [&](TorrentFileVerificationResult r) { verified = r; })));
        ASSERT_EQ(playback->stops.size(), 2);
        EXPECT_EQ(playback->stops[1].task, id);
        EXPECT_EQ(playback->stops[1].reason, TorrentPlaybackStopReason::TaskUpdated);
        // Entry 1, because entry 0 was recorded by the folder change. The task could still be
        // verified at the stop, so the player let go of the file before the recheck was set up.
        EXPECT_TRUE(verifiableAtStop[1]) << "stopped after the recheck was prepared";
        EXPECT_TRUE(store->hasOpenVerificationSession(id));

        // Let the session end before the store goes.
        ASSERT_TRUE(repeatUntil(
            [&] {
                // One round moves the clock by a second and asks for a maintenance refresh, the
                // pass that carries the session on. The clock does not move by itself, so without
                // this the rounds would repeat the same moment.
                advanceClock(1);
                store->requestStatusRefresh({ TorrentStatusRefreshScope::Maintenance, true, false }, false);
                settle(*store);
            },
            [&] { return verified.has_value(); }));
        EXPECT_EQ(verified, TorrentFileVerificationResult::Completed);
        playback->onStop = nullptr; // it looks at this test's locals
        settleAndRelease(store);
    }

    TEST_F(StoreOperations, AFailedTrashMoveKeepsTheTaskAndItsFiles)
    {
        const TorrentTaskID id = storeCompletedTask("kept-on-failure");
        auto store = startedStore();
        ASSERT_TRUE(seeding(id));
        // A plain file where the Trash folder belongs: no move can succeed.
        sandbox.writeFile(QStringLiteral("home/.local/share/Trash"), "not a folder");

        const TorrentRemoveResult result = remove(*store, id, true);
        ASSERT_FALSE(result.isRemoved());
        // The kind matters as well as the failure: it tells a trash move that went wrong apart
        // from a removal that was cancelled.
        EXPECT_EQ(result.failure()->kind(), TorrentRemoveFailure::Kind::FileTrashFailed);
        settle(*store);
        // Checked after a settle, so the row is present in the refreshed list too. A failed trash
        // move has to come before anything is dropped; otherwise the files would stay on disk
        // without a task that owns them.
        EXPECT_TRUE(row(*store, id)) << "the row left the list";
        EXPECT_TRUE(storedRecord(id));
        EXPECT_TRUE(engineStatus(id));
        EXPECT_TRUE(QFileInfo::exists(payloadFolders.value(id)));
        EXPECT_TRUE(logs.contains(QStringLiteral("[TorrentStore] Torrent removal failed infoHash=") + id.toString()
            + QStringLiteral(" result=failed(fileTrashFailed")));
        // The failure path must give the store back as well, or no later operation could run.
        EXPECT_FALSE(store->isMutatingTasks());
    }

    TEST_F(StoreOperations, TerminationWaitsForAMutationSavesResumeDataAndTheNextRunRestoresWithoutADownload)
    {
        const TorrentTaskID id = storeCompletedTask("survivor");
        auto store = startedStore();
        ASSERT_TRUE(seeding(id));
        // The starting point for the check after termination: with no resume data stored yet,
        // whatever is found later was written by the last checkpoint.
        ASSERT_FALSE(storedRecord(id)->resumeData);

        // A mutation in flight (an add, say) holds the store.
        std::optional<TaskMutationHold> inFlight;
        // The lambda gets a name because a coroutine reaches its captures through the lambda
        // object. That object must live for as long as the coroutine may still run, and the
        // returned task is kept in a local for the same reason. The later tests that take a hold
        // follow this pattern.
        auto holdIt = [&]() -> QCoro::Task<> { inFlight = co_await store->beginTaskMutation(); };
        auto holder = holdIt();
        ASSERT_TRUE(waitUntil([&] { return inFlight.has_value(); }, std::chrono::seconds(30)));

        bool terminated = false;
        auto terminate = [&]() -> QCoro::Task<> {
            co_await store->prepareForApplicationTermination();
            terminated = true;
        };
        auto termination = terminate();
        // True before the event loop has turned, so the flag is set ahead of the wait for the
        // mutation and the store counts as shutting down from the first moment.
        EXPECT_TRUE(store->isPreparingForApplicationTermination());
        // A second call returns at once, even while the first waits.
        runToEnd(store->prepareForApplicationTermination());
        // Gives a termination that does not respect the gate time to run on and be noticed.
        // Checking the flag at once would prove little.
        spinEventLoop(std::chrono::milliseconds(50));
        EXPECT_FALSE(terminated) << "termination ran during the mutation";
        EXPECT_TRUE(store->isSessionRunning());
        // The fixture records delayed calls instead of timing them, so the test can check the
        // delay and fire the callback when it chooses. Ten real seconds are not spent.
        ASSERT_EQ(scheduled.size(), 1) << "no time-out armed for the gate";
        EXPECT_EQ(scheduled[0].delay, std::chrono::milliseconds(10'000));

        // Ending the hold hands the gate to the waiting termination, which may now write its
        // checkpoint. Afterwards the gate must be free again, as the check of isMutatingTasks()
        // below shows.
        inFlight->end();
        ASSERT_TRUE(waitUntil([&] { return terminated; }, std::chrono::seconds(60)));
        EXPECT_FALSE(store->isSessionRunning());
        EXPECT_FALSE(store->isRefreshTimerActive());
        EXPECT_TRUE(store->libtorrentVersion().isEmpty());
        EXPECT_FALSE(store->isMutatingTasks());
        // None was stored before, so this data comes from the checkpoint made during termination.
        // The next run restores from it.
        EXPECT_TRUE(storedRecord(id)->resumeData) << "the last checkpoint wrote no resume data";
        EXPECT_EQ(analytics.count(QStringLiteral("session_stopped")), 1);
        EXPECT_TRUE(memoryMonitor.sessionState().latestTorrentContext == TorrentRuntimeContext::empty());
        // Termination ends the store's part and leaves the engine session running, so the test
        // stops the session itself before it begins the next run.
        EXPECT_TRUE(engineStatus(id)) << "termination stopped the engine";
        ASSERT_EQ(playback->stops.size(), 1);
        // The per-task stops in the tests above carry an id; this one has none, because it is
        // meant for whatever is being played.
        EXPECT_FALSE(playback->stops[0].task) << "termination stops every playback";
        EXPECT_EQ(playback->stops[0].reason, TorrentPlaybackStopReason::ApplicationTerminating);
        // The time-out that fires later finds the gate settled and changes nothing.
        scheduled.takeFirst().callback();
        EXPECT_FALSE(logs.contains(QStringLiteral("continues without the task mutation")));

        // Inert from now on: mutations do nothing, a new start is refused.
        perform(*store, TorrentAction::pause(id));
        // The pause ran through the store to its end and still did not reach the engine, which
        // would otherwise report a paused torrent.
        EXPECT_FALSE(engineStatus(id)->isPaused);
        store->initializeSession();
        EXPECT_FALSE(store->isStartingUp());

        // The next run: a fresh engine session and a new store over the same database.
        runToEnd(engine.stopSession());
        auto next = makeStore();
        startAndSettle(*next);
        ASSERT_TRUE(next->isSessionRunning());
        ASSERT_TRUE(row(*next, id));
        ASSERT_TRUE(seeding(id));
        const auto status = engineStatus(id);
        // Seeding alone would not be enough, since a task could get there by fetching its data
        // again. Zero payload bytes in the new session show that it was restored from what was on
        // disk.
        EXPECT_EQ(status->sessionPayloadDownloadBytes, 0) << "the restored task downloaded again";
        EXPECT_EQ(status->totalSize, 120'000);
    }

    TEST_F(StoreOperations, TerminationGoesOnWithoutTheGateAfterTenSecondsAndNeverReleasesIt)
    {
        storeCompletedTask("stuck");
        auto store = startedStore();

        std::optional<TaskMutationHold> stuck;
        // Plays the part of a mutation that does not end in time. The hold stays out until after
        // termination has finished, so the gate cannot be what lets termination go on.
        auto holdIt = [&]() -> QCoro::Task<> { stuck = co_await store->beginTaskMutation(); };
        auto holder = holdIt();
        ASSERT_TRUE(waitUntil([&] { return stuck.has_value(); }, std::chrono::seconds(30)));

        bool terminated = false;
        auto terminate = [&]() -> QCoro::Task<> {
            co_await store->prepareForApplicationTermination();
            terminated = true;
        };
        auto termination = terminate();
        ASSERT_EQ(scheduled.size(), 1);
        // Taken off the list before it runs, and run while the hold is still out, so this callback
        // is the single thing that can release the wait.
        scheduled.takeFirst().callback(); // ten seconds pass
        ASSERT_TRUE(waitUntil([&] { return terminated; }, std::chrono::seconds(60)));
        EXPECT_TRUE(logs.contains(QStringLiteral(
            "[TorrentStore] Fast termination continues without the task mutation after waiting seconds=10")));
        EXPECT_FALSE(store->isSessionRunning());
        // The gate belongs to the stuck mutation. Had termination released it, another mutation
        // could run beside the one that is still under way.
        EXPECT_TRUE(store->isMutatingTasks()) << "termination released a mutation it did not hold";

        // The stuck mutation ends later; the queued turn of the termination is given back at once.
        stuck->end();
        // Termination had queued for the gate and may still be granted its turn after it stopped
        // caring. The store becoming free shows that this late turn is not kept.
        ASSERT_TRUE(waitUntil([&] { return !store->isMutatingTasks(); }, std::chrono::seconds(30)));
    }

    // A task added from "holiday.torrent" stores the file's name; the torrent
    // is called "Holiday Pack". Stopped after it completed, it is shown from
    // its stored values after a restart, and still by the torrent's name.
    TEST_F(StoreOperations, AStoppedTaskFromATorrentFileKeepsTheTorrentsNameAfterARestart)
    {
        const MadeTorrent torrent
            = makeSeeded({ .name = "Holiday Pack", .files = { { "a.bin", 120'000 } }, .layout = TorrentLayout::v1 });
        // The file is copied under a name unlike the torrent's, so a row that shows
        // "holiday.torrent" can be told from one that shows "Holiday Pack".
        const QString file = sandbox.makeDir(QStringLiteral("dropped")) + QStringLiteral("/holiday.torrent");
        ASSERT_TRUE(QFile::copy(qs(torrent.torrentFile), file));
        const QString save = savePath(QStringLiteral("holiday"));

        auto store = startedStore();
        const TorrentAddResult added = runToEnd(store->addTorrent(file, save, TorrentTaskCreationSource::TorrentFile,
            {}, std::nullopt, TorrentImportStartMode::StartNow, std::nullopt));
        // The add answers with a variant, and a task id in it means success. The assertion keeps
        // std::get from throwing on another alternative.
        ASSERT_TRUE(std::holds_alternative<TorrentTaskID>(added));
        const TorrentTaskID id = std::get<TorrentTaskID>(added);
        // The record keeps the file's name from the add. This is what makes the rest meaningful: a
        // row built from the stored name alone would show the wrong text.
        ASSERT_EQ(storedRecord(id)->name, QStringLiteral("holiday.torrent"));
        ASSERT_TRUE(seeding(id));
        // seeding() has seen the engine finish, but the row follows through refreshes, so this
        // asks for one after another until the list has caught up.
        ASSERT_TRUE(waitUntil(
            [&] {
                store->dispatch(TorrentAction::refreshStatuses());
                settle(*store);
                return row(*store, id)->state == TorrentState::Seeding;
            },
            std::chrono::seconds(30)));
        EXPECT_EQ(row(*store, id)->name, QStringLiteral("Holiday Pack"));
        perform(*store, TorrentAction::pause(id));
        ASSERT_EQ(row(*store, id)->state, TorrentState::Completed);
        EXPECT_EQ(row(*store, id)->name, QStringLiteral("Holiday Pack"));
        runToEnd(store->prepareForApplicationTermination());
        // The next run can show the task as completed from stored values only if a completion date
        // was saved, so a missing date stops the test here and not in a confusing name check
        // later.
        ASSERT_TRUE(storedRecord(id)->completedDate);

        // The next run: a fresh engine session and a new store over the same database.
        store.reset();
        runToEnd(engine.stopSession());
        auto next = makeStore();
        startAndSettle(*next);
        ASSERT_TRUE(row(*next, id));
        EXPECT_EQ(row(*next, id)->state, TorrentState::Completed);
        EXPECT_EQ(row(*next, id)->name, QStringLiteral("Holiday Pack"));
        // The checks above read the list as it stands after the start. One more refresh makes sure
        // that a later merge of stored values and engine status does not bring the file's name
        // back.
        next->dispatch(TorrentAction::refreshStatuses());
        settle(*next);
        EXPECT_EQ(row(*next, id)->name, QStringLiteral("Holiday Pack"));
    }

    TEST_F(StoreOperations, TerminationBeforeTheSessionStartedOnlyFlushesTheLogs)
    {
        auto store = makeStore();
        // Makes the preparation run on a store that was created but not started: no session exists
        // to stop and there is no state to save, so the log line, the event and the checkpoint
        // write must all be absent.
        runToEnd(store->prepareForApplicationTermination());
        EXPECT_TRUE(store->isPreparingForApplicationTermination());
        EXPECT_FALSE(logs.contains(QStringLiteral("Preparing fast application termination")));
        EXPECT_EQ(analytics.count(QStringLiteral("session_stopped")), 0);
        EXPECT_EQ(countingRepository.count(QStringLiteral("saveCheckpoints")), 0);
        EXPECT_FALSE(store->isMutatingTasks());
        // The action form starts the same preparation, which returns at once now.
        store->dispatch(TorrentAction::prepareForTermination());
        // With no session behind them the totals read zero, also after the second preparation.
        EXPECT_EQ(store->totalDownloadRate(), 0);
        EXPECT_EQ(store->totalUploadRate(), 0);
    }

    // --- reveal and retry ------------------------------------------------------------------------

    TEST_F(StoreOperations, RevealChecksTheDiskFirstAndAlertsWithThePlainTaskName)
    {
        // The name looks like markup on purpose. The alert has to show it letter for letter, so a
        // message that interprets or escapes the tag would not match the expected text.
        const TorrentTaskID gone = storeCompletedTask("<i>gone");
        const TorrentTaskID present = storeCompletedTask("present-folder");
        const TorrentTaskID magnet = storeMagnetTask("not-started-yet");
        auto store = startedStore();
        ASSERT_TRUE(seeding(gone));
        ASSERT_TRUE(seeding(present));
        store->dispatch(TorrentAction::refreshStatuses());
        settle(*store);

        // Not listed: false at once.
        EXPECT_FALSE(store->revealInFinder(TorrentTaskID(QStringLiteral("abcdef"))));
        EXPECT_TRUE(logs.contains(QStringLiteral(
            "[TorrentStore] Reveal in file manager skipped because the task was not found infoHash=abcdef")));
        // A refused reveal is still reported, as an event whose success value is false.
        ASSERT_EQ(analytics.named(QStringLiteral("reveal_in_finder")).size(), 1);
        EXPECT_FALSE(analytics.named(QStringLiteral("reveal_in_finder"))[0].parameters.value("success").toBool());

        // A finished task whose folder was deleted: marked missing, alerted, not revealed.
        ASSERT_TRUE(QDir(payloadFolders.value(gone)).removeRecursively());
        // The count before the attempt, compared again afterwards: equal numbers mean the file
        // manager was not even asked to open a folder that is gone.
        const int revealsBefore = countingFileManager->count(QStringLiteral("revealDownloadTarget"));
        store->dispatch(TorrentAction::revealInFinder(gone));
        // The disk is looked at asynchronously, after the dispatch has returned, so the test waits
        // for the alert instead of reading it at once.
        ASSERT_TRUE(waitUntil([&] { return alerts->alerts.size() == 1; }, std::chrono::seconds(30)));
        settle(*store);
        EXPECT_EQ(alerts->alerts[0].title, QStringLiteral("File Not Found"));
        EXPECT_EQ(alerts->alerts[0].message,
            QStringLiteral("The downloaded file \"<i>gone\" no longer exists. It may have been deleted or moved."));
        EXPECT_EQ(alerts->alerts[0].presentedBreadcrumb, QStringLiteral("missing_downloaded_file_alert_presented"));
        EXPECT_EQ(alerts->alerts[0].modalReason, QStringLiteral("missing_downloaded_file_alert_modal"));
        // The failed reveal also corrects the list: the row and the store's own lookup must agree
        // that the file is missing.
        EXPECT_TRUE(row(*store, gone)->downloadedFileMissing);
        EXPECT_TRUE(store->isDownloadedFileMissing(gone));
        EXPECT_EQ(countingFileManager->count(QStringLiteral("revealDownloadTarget")), revealsBefore);

        // A finished task on disk is revealed.
        analytics.clear();
        // True means the reveal was accepted for a listed task, not that it worked. The outcome
        // follows in the event, and the magnet below also gets true although nothing can be shown
        // for it.
        EXPECT_TRUE(store->revealInFinder(present));
        ASSERT_TRUE(waitUntil(
            [&] { return analytics.count(QStringLiteral("reveal_in_finder")) == 1; }, std::chrono::seconds(30)));
        EXPECT_TRUE(analytics.named(QStringLiteral("reveal_in_finder"))[0].parameters.value("success").toBool());
        EXPECT_TRUE(logs.contains(
            QStringLiteral("[TorrentStore] Revealed target in file manager infoHash=") + present.toString()));

        // A download with nothing on disk yet: the not-created-yet alert.
        analytics.clear();
        EXPECT_TRUE(store->revealInFinder(magnet));
        ASSERT_TRUE(waitUntil([&] { return alerts->alerts.size() == 2; }, std::chrono::seconds(30)));
        EXPECT_EQ(alerts->alerts[1].presentedBreadcrumb, QStringLiteral("download_target_unavailable_alert_presented"));
        EXPECT_TRUE(alerts->alerts[1].message.contains(QStringLiteral("\"not-started-yet\" has not been created yet")));
        ASSERT_TRUE(waitUntil(
            [&] { return analytics.count(QStringLiteral("reveal_in_finder")) == 1; }, std::chrono::seconds(30)));
        EXPECT_FALSE(analytics.named(QStringLiteral("reveal_in_finder"))[0].parameters.value("success").toBool());
        settle(*store);

        // The id names another task by the time the reveal gets the store: it ends without a trace.
        analytics.clear();
        // With the gate taken, the reveal that follows is accepted but has to wait, which leaves
        // time to change the task underneath it.
        std::optional<TaskMutationHold> hold;
        auto holdIt = [&]() -> QCoro::Task<> { hold = co_await store->beginTaskMutation(); };
        auto holder = holdIt();
        ASSERT_TRUE(waitUntil([&] { return hold.has_value(); }, std::chrono::seconds(30)));
        EXPECT_TRUE(store->revealInFinder(present));
        // Imitates a task that was removed and added again: the id is the same but the added date
        // is five seconds later. Both the stored record and the published row are changed, so the
        // waiting reveal finds the new date wherever it looks and can tell that this is not the
        // task it was asked about.
        TorrentTaskRecord readded = *storedRecord(present);
        readded.addedDate = readded.addedDate.addSecs(5);
        ASSERT_TRUE(repository.updateRecord(readded).ok());
        TorrentTaskViewState shown = *row(*store, present);
        shown.addedDate = readded.addedDate;
        store->replaceTask(present, shown);
        const int revealsNow = countingFileManager->count(QStringLiteral("revealDownloadTarget"));
        hold->end();
        settle(*store);
        // Time for a reveal that wrongly goes on to report or open something, since the checks
        // below expect that nothing happens.
        spinEventLoop(std::chrono::milliseconds(50));
        EXPECT_FALSE(store->isMutatingTasks());
        EXPECT_EQ(analytics.count(QStringLiteral("reveal_in_finder")), 0);
        EXPECT_EQ(countingFileManager->count(QStringLiteral("revealDownloadTarget")), revealsNow);
        EXPECT_EQ(alerts->alerts.size(), 2);
    }

    TEST_F(StoreOperations, RetryNeedsARunningSessionAndADownloadingTaskAndNamesItsHealth)
    {
        const TorrentTaskID id = storeMagnetTask("retried");
        // The task is stored but the session is not started, so the refusal here comes from the
        // session check and not from an unknown id.
        auto store = makeStore();
        EXPECT_FALSE(store->retryConnection(id));
        EXPECT_FALSE(store->canRetryConnection(id));
        EXPECT_TRUE(logs.contains(
            QStringLiteral("[TorrentStore] Connection retry skipped because the session is not running infoHash=")
            + id.toString()));

        startAndSettle(*store);
        ASSERT_EQ(row(*store, id)->state, TorrentState::Downloading);
        EXPECT_TRUE(store->canRetryConnection(id));
        EXPECT_FALSE(store->retryConnection(TorrentTaskID(QStringLiteral("abcdef"))));
        EXPECT_TRUE(
            logs.contains(QStringLiteral("[TorrentStore] Connection retry skipped because the task was not found")));

        struct Case {
            qint64 peers, seeds, rate;
            const char* health;
        };
        // No peers and no seeds is "no_peers". Somebody connected but a rate of 0 is "stalled",
        // whether the 3 are peers or the 2 are seeds. With 500 bytes per second coming in, it is
        // "active".
        const Case cases[] = {
            { 0, 0, 0, "no_peers" },
            { 3, 0, 0, "stalled" },
            { 0, 2, 0, "stalled" },
            { 3, 1, 500, "active" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.health);
            settle(*store);
            analytics.clear();
            // The published row is copied, given the peers, seeds and rate of this case and put
            // back. The retry follows directly, with no turn of the event loop between them, so a
            // refresh cannot overwrite the numbers first. The settle at the top of the round
            // serves the same end.
            TorrentTaskViewState shown = *row(*store, id);
            shown.numPeers = c.peers;
            shown.numSeeds = c.seeds;
            shown.downloadRate = c.rate;
            store->replaceTask(id, shown);
            EXPECT_TRUE(store->retryConnection(id));
            ASSERT_TRUE(waitUntil([&] { return analytics.count(QStringLiteral("task_retry_connection_clicked")) == 1; },
                std::chrono::seconds(30)));
            EXPECT_EQ(
                analytics.named(QStringLiteral("task_retry_connection_clicked"))[0].parameters.value("health_state"),
                QString::fromLatin1(c.health));
        }
        ASSERT_TRUE(waitUntil(
            [&] {
                return logs.contains(
                    QStringLiteral("[TorrentStore] Connection retry started infoHash=") + id.toString());
            },
            std::chrono::seconds(30)));

        settle(*store);
        // Pausing makes the state ineligible while session and task are both present, which leaves
        // the third reason for a refusal, and the log line has to name that state.
        perform(*store, TorrentAction::pause(id));
        EXPECT_FALSE(store->canRetryConnection(id));
        EXPECT_FALSE(store->retryConnection(id));
        EXPECT_TRUE(logs.contains(
            QStringLiteral("[TorrentStore] Connection retry skipped because task state is not eligible infoHash=")
            + id.toString() + QStringLiteral(" state=Paused")));
    }

    // --- scheduled starts and the downloaded-file check -------------------------------------------

    TEST_F(StoreOperations, ADueScheduledTaskStartsOnATickButNotWhileAMutationHoldsTheStore)
    {
        TorrentTaskControlState control;
        control.pauseReason = TorrentPauseReason::Scheduled;
        control.scheduledStartDate = now().addSecs(30);
        // One tebibyte, far more than the task could need, so that the rule about low disk space
        // cannot be the reason why the task stays paused.
        setFreeSpace(qint64(1) << 40);
        const TorrentTaskID id = storeMagnetWithControl("scheduled-later", control);
        auto store = startedStore();
        ASSERT_TRUE(engineStatus(id)->isPaused);

        // Not due yet: the tick's run starts nothing.
        tick(*store);
        EXPECT_TRUE(engineStatus(id)->isPaused);
        EXPECT_FALSE(logs.contains(QStringLiteral("Processed due scheduled torrents")));

        // Due, but a mutation holds the store: no run.
        advanceClock(60);
        std::optional<TaskMutationHold> hold;
        auto holdIt = [&]() -> QCoro::Task<> { hold = co_await store->beginTaskMutation(); };
        auto holder = holdIt();
        ASSERT_TRUE(waitUntil([&] { return hold.has_value(); }, std::chrono::seconds(30)));
        // The tick handler is called directly, so its effect is judged while the hold is still out
        // and nothing waits for the store to become free.
        store->handleRefreshTimerTick();
        EXPECT_FALSE(store->isScheduledStartRunning());
        hold->end();
        settle(*store);
        // Releasing the hold does not make up for the skipped run: the task is still paused after
        // the settle and waits for the next tick.
        EXPECT_TRUE(engineStatus(id)->isPaused);

        // The next tick starts it.
        tick(*store);
        ASSERT_TRUE(waitUntil([&] { return !store->isScheduledStartRunning(); }, std::chrono::seconds(30)));
        settle(*store);
        EXPECT_FALSE(engineStatus(id)->isPaused);
        // The date is cleared with the start. Left in place, it would still lie in the past and be
        // due again on the next tick.
        EXPECT_FALSE(storedControl(id)->scheduledStartDate);
        EXPECT_TRUE(logs.contains(QStringLiteral("[TorrentStore] Processed due scheduled torrents count=1")));
        EXPECT_EQ(row(*store, id)->state, TorrentState::Downloading);
    }

    // A large library at rest: one engine status that changes, and one
    // scheduled start that falls due without any status change, are each seen
    // by the next tick.
    TEST_F(StoreOperations, AmongAThousandTasksOneChangeAndOneDueStartAreTakenOnTheNextTick)
    {
        setFreeSpace(qint64(1) << 40);
        // 998 plain magnets plus the two special ones below make the 1000 tasks that the list and
        // the statistics are checked against.
        for (int n = 0; n < 998; ++n)
            storeMagnetTask("many-" + std::to_string(n));
        const TorrentTaskID changed = storeMagnetTask("many-changed");
        TorrentTaskControlState control;
        control.pauseReason = TorrentPauseReason::Scheduled;
        control.scheduledStartDate = now().addSecs(30);
        const TorrentTaskID scheduled = storeMagnetWithControl("many-scheduled", control);
        auto store = startedStore();
        // Publishes the settled list and sends its statistics, so that the helper below finds an
        // event to read and the counts taken from it are a baseline.
        tick(*store);
        ASSERT_EQ(store->tasks().size(), 1000);
        ASSERT_EQ(row(*store, changed)->state, TorrentState::Downloading);
        // Reads the newest statistics event. There must be one already, since last() may not be
        // called on an empty list.
        const auto lastStats = [&] { return analytics.named(QStringLiteral("torrent_stats")).last().parameters; };
        const qint64 pausedBefore = lastStats().value("paused_count").toLongLong();
        const qint64 downloadingBefore = lastStats().value("downloading_count").toLongLong();

        // The engine pauses one torrent behind the store's back.
        runToEnd(engine.pauseTorrent(changed));
        tick(*store);
        EXPECT_EQ(row(*store, changed)->state, TorrentState::Paused);
        EXPECT_EQ(lastStats().value("total_count").toLongLong(), 1000);
        EXPECT_EQ(lastStats().value("paused_count").toLongLong(), pausedBefore + 1);
        EXPECT_EQ(lastStats().value("downloading_count").toLongLong(), downloadingBefore - 1);

        // Nothing in the engine changes; the clock alone makes the start due.
        ASSERT_TRUE(engineStatus(scheduled)->isPaused);
        // Sixty seconds pass the thirty the start was set for, while the engine has nothing new to
        // report for this task. A tick that looked at changed statuses alone would miss it.
        advanceClock(60);
        tick(*store);
        ASSERT_TRUE(waitUntil([&] { return !store->isScheduledStartRunning(); }, std::chrono::seconds(30)));
        settle(*store);
        EXPECT_FALSE(engineStatus(scheduled)->isPaused);
        EXPECT_FALSE(storedControl(scheduled)->scheduledStartDate);
        EXPECT_TRUE(logs.contains(QStringLiteral("[TorrentStore] Processed due scheduled torrents count=1")));
        EXPECT_EQ(row(*store, scheduled)->state, TorrentState::Downloading);
    }

    // A live tick looks only at the tasks whose engine status changed, the rows
    // it changed last time and the tasks its rules left due. Changes tick after
    // tick, one made by the bridge alone, a download that finishes, and a
    // torrent removed and added again must reach their rows, counts, events
    // and lines; and the next whole pass must find nothing left to publish.
    TEST_F(StoreOperations, TicksThatLookOnlyAtChangedTasksPublishWhatAWholePassWould)
    {
        setFreeSpace(qint64(1) << 40);
        // 497 magnets, the two that are changed below and the one fetched from the seeder add up
        // to 500.
        for (int n = 0; n < 497; ++n)
            storeMagnetTask("part-" + std::to_string(n));
        const TorrentTaskID first = storeMagnetTask("part-first");
        const TorrentTaskID second = storeMagnetTask("part-second");
        const MadeTorrent seeded
            = makeSeeded({ .name = "part-seeded", .files = { { "s.bin", 300'000 } }, .layout = TorrentLayout::v1 });
        const TorrentTaskID fetched
            = storeTorrentFileTask(seeded, "part-seeded", savePath(QStringLiteral("part-seeded")));
        auto store = startedStore();
        // Raised by one for a published list; the maintenance check at the end sets it back to
        // zero before a tick to learn whether that tick published.
        int publications = 0;
        QObject::connect(store.get(), &TorrentStore::tasksChanged, store.get(), [&] { ++publications; });
        const auto guidOf = [&](const TorrentTaskID& id) { return storedRecord(id)->guid; };
        // Counts by stored GUID, because other tasks send events of the same name into the same
        // list.
        const auto eventsFor = [&](const QString& name, const TorrentTaskID& id) {
            qsizetype count = 0;
            for (const auto& event : analytics.named(name))
                count += event.parameters.value("task_id").toString() == guidOf(id) ? 1 : 0;
            return count;
        };
        const auto lastStats = [&] { return analytics.named(QStringLiteral("torrent_stats")).last().parameters; };
        ASSERT_EQ(store->tasks().size(), 500);

        // The download from the loopback seeder finishes through the engine's own reports.
        ASSERT_TRUE(repeatUntil(
            [&] { tick(*store); }, [&] { return row(*store, fetched) && row(*store, fetched)->isFinished; }));
        tick(*store);
        EXPECT_TRUE(logs.contains(QStringLiteral("[TorrentStore] Torrent completed infoHash=") + fetched.toString()));
        EXPECT_EQ(eventsFor(QStringLiteral("download_complete"), fetched), 1);
        // This counter rises when a tick publishes changed rows alone. Taken after the download
        // has finished, it is the baseline for the three single changes that follow.
        const qint64 partialBefore = store->changedRowPublications();

        // One change a tick, on the tick after the other.
        const qint64 pausedBefore = lastStats().value("paused_count").toLongLong();
        runToEnd(engine.pauseTorrent(first));
        tick(*store);
        EXPECT_EQ(row(*store, first)->state, TorrentState::Paused);
        runToEnd(engine.pauseTorrent(second));
        tick(*store);
        EXPECT_EQ(row(*store, second)->state, TorrentState::Paused);
        // The first task did not change on this tick, so its row must still carry the state
        // published the tick before. Publishing part of the list must not reset the other rows.
        EXPECT_EQ(row(*store, first)->state, TorrentState::Paused);
        EXPECT_EQ(lastStats().value("paused_count").toLongLong(), pausedBefore + 2);
        runToEnd(engine.resumeTorrent(first));
        tick(*store);
        EXPECT_EQ(row(*store, first)->state, TorrentState::Downloading);
        EXPECT_EQ(lastStats().value("paused_count").toLongLong(), pausedBefore + 1);
        EXPECT_EQ(lastStats().value("total_count").toLongLong(), 500);
        EXPECT_EQ(eventsFor(QStringLiteral("download_pause"), first), 1);
        EXPECT_EQ(eventsFor(QStringLiteral("download_resume"), first), 1);
        EXPECT_EQ(eventsFor(QStringLiteral("download_pause"), second), 1);
        // Three ticks with one change in each, so three partial publications. A tick that fell
        // back to a whole pass would leave the counter short.
        EXPECT_EQ(store->changedRowPublications(), partialBefore + 3) << "a tick read every task";
        EXPECT_EQ(store->useCases().taskLogStore().entries(second).size(),
            store->useCases().taskLogStore().entries(first).size() - 1)
            << "the paused and resumed task logs one line more than the one paused";

        // A limit the bridge reports itself: libtorrent posts nothing for it.
        ASSERT_TRUE(wrapper.setTorrentUploadRateLimit(second.toString().toStdString(), 9000));
        tick(*store);
        EXPECT_EQ(store->torrentRateLimits().value(second).uploadBytesPerSecond, 9000);

        // Removed and added again behind the store's back.
        const QString link = storedRecord(second)->source.value();
        ASSERT_TRUE(wrapper.removeTorrent(second.toString().toStdString(), false));
        tick(*store);
        // Added again under the same id from the link and folder the record holds, so the store
        // has to recognise it as the task it still has stored. It is resumed through the engine
        // before the row is expected to show Downloading.
        ASSERT_TRUE(wrapper.addTorrentFromMagnet(link.toStdString(), storedRecord(second)->savePath.toStdString()));
        tick(*store);
        runToEnd(engine.resumeTorrent(second));
        tick(*store);
        EXPECT_EQ(row(*store, second)->state, TorrentState::Downloading);
        // Back to the count from before the changes: the first task was paused and resumed, and
        // the second has been added again and resumed.
        EXPECT_EQ(lastStats().value("paused_count").toLongLong(), pausedBefore);
        // The set's change made those answers whole reads (and a loaded machine
        // may take a tick or two more to show the download moving); the ticks
        // after them publish only changed rows again.
        EXPECT_TRUE(
            repeatUntil([&] { tick(*store); }, [&] { return store->changedRowPublications() > partialBefore + 4; }));

        // Settled, a whole (maintenance) pass publishes nothing new and sends no
        // new counts. The finished task's bookmark, stored by the maintenance
        // pass after its completion, shows from the one after.
        // A slow machine (a sanitizer build) can still see a peer's counters move
        // between two ticks, so a few maintenance passes get their chance; one
        // that publishes with nothing changed would publish every time.
        for (int n = 0; n < 20; ++n)
            tick(*store);
        bool quietMaintenance = false;
        for (int attempt = 0; attempt < 5 && !quietMaintenance; ++attempt) {
            ASSERT_TRUE(repeatUntil(
                [&] {
                    // Set to zero inside the round, so the condition below speaks of the latest
                    // tick alone. The rounds stop at a tick that published nothing and left the
                    // counter one short of a multiple of ten, for example at 39, so that the next
                    // tick is the maintenance pass.
                    publications = 0;
                    tick(*store);
                },
                [&] { return publications == 0 && store->updateCounter() % 10 == 9; }));
            const TorrentTaskViewStates shown = store->tasks();
            const qsizetype statsSent = analytics.named(QStringLiteral("torrent_stats")).size();
            // The maintenance pass itself, say from 39 to 40. The publication count is still zero
            // from the loop above, so whatever it shows now was published by this pass.
            tick(*store);
            EXPECT_EQ(store->updateCounter() % 10, 0);
            quietMaintenance = publications == 0 && store->tasks() == shown
                && analytics.named(QStringLiteral("torrent_stats")).size() == statsSent;
        }
        EXPECT_TRUE(quietMaintenance) << "every maintenance pass published, though nothing had changed";
        settleAndRelease(store);
    }

    // A scheduled task's folder is tested on every pass, whatever the engine
    // says: its folder going away and coming back reaches its row on the next
    // tick, though no engine status changed and the tick looked at it alone.
    TEST_F(StoreOperations, AFolderTestedEveryPassReachesItsRowWithoutAStatusChange)
    {
        setFreeSpace(qint64(1) << 40);
        for (int n = 0; n < 200; ++n)
            storeMagnetTask("folder-" + std::to_string(n));
        TorrentTaskControlState control;
        control.pauseReason = TorrentPauseReason::Scheduled;
        // A day ahead, so the start does not fall due and the folder test is the one thing that
        // can change this row.
        control.scheduledStartDate = now().addDays(1);
        const TorrentTaskID scheduled = storeMagnetWithControl("folder-scheduled", control);
        const QString save = storedRecord(scheduled)->savePath;
        auto store = startedStore();
        // A few ticks to get past the start-up work, so the counter read next is not moved by
        // something left over from it.
        for (int n = 0; n < 3; ++n)
            tick(*store);
        ASSERT_FALSE(row(*store, scheduled)->downloadLocationUnavailable);

        const qint64 partial = store->changedRowPublications();
        // Removes the save folder on disk, which the engine has no reason to report for a torrent
        // that is paused and waiting.
        ASSERT_TRUE(QDir(save).removeRecursively());
        tick(*store);
        EXPECT_TRUE(row(*store, scheduled)->downloadLocationUnavailable);
        // One more partial publication for the one row, and another when the folder is back: the
        // change is noticed without reading the whole list.
        EXPECT_EQ(store->changedRowPublications(), partial + 1);
        ASSERT_TRUE(QDir().mkpath(save));
        tick(*store);
        EXPECT_FALSE(row(*store, scheduled)->downloadLocationUnavailable);
        EXPECT_EQ(store->changedRowPublications(), partial + 2);
        settleAndRelease(store);
    }

    // Ticks at rest repeat the previous pass; what changes without a new engine
    // status, or through the engine's own events, must still end the repeat.
    TEST_F(StoreOperations, AtRestALimitFreeSpaceAndAReAddedTorrentReachTheListOnTheNextTick)
    {
        setFreeSpace(qint64(1) << 40);
        // Unlike in the completed-task helper, no payload is copied, so this task has its metadata
        // and 120'000 bytes still to fetch. It stays downloading and needs disk space, which the
        // last part of the test depends on.
        const MadeTorrent torrent
            = makeTorrent({ .name = "rest-file", .files = { { "r.bin", 120'000 } }, .layout = TorrentLayout::v1 });
        const QString save = savePath(QStringLiteral("rest-file"));
        const TorrentTaskID downloading(QString::fromStdString(torrent.nativeId));
        TorrentTaskRecord record = recordFor(downloading, QStringLiteral("rest-file"), save);
        record.source = TorrentTaskSource::torrentFile(qs(torrent.torrentFile));
        TorrentTaskControlState control;
        control.id = downloading;
        ASSERT_TRUE(repository.upsert(record, control).ok());
        const TorrentTaskID other = storeMagnetTask("rest-magnet");
        auto store = startedStore();
        for (int n = 0; n < 3; ++n)
            tick(*store);
        ASSERT_EQ(row(*store, downloading)->state, TorrentState::Downloading);
        ASSERT_EQ(row(*store, other)->state, TorrentState::Downloading);

        // A limit set behind the store's back: libtorrent posts nothing for it.
        ASSERT_TRUE(wrapper.setTorrentUploadRateLimit(other.toString().toStdString(), 7000));
        tick(*store);
        EXPECT_EQ(store->torrentRateLimits().value(other).uploadBytesPerSecond, 7000);

        // Removed and added again behind its back: the new torrent's state is shown.
        ASSERT_TRUE(wrapper.removeTorrent(other.toString().toStdString(), false));
        tick(*store);
        const QString link = storedRecord(other)->source.value();
        ASSERT_TRUE(wrapper.addTorrentFromMagnet(link.toStdString(), storedRecord(other)->savePath.toStdString()));
        tick(*store);
        // The torrent comes back from the bridge paused, while the removed one was running. A row
        // that still says Downloading would have been built from the old status.
        EXPECT_EQ(row(*store, other)->state, TorrentState::Paused) << "the removed torrent's status was kept";
        runToEnd(engine.resumeTorrent(other));
        tick(*store);
        EXPECT_EQ(row(*store, other)->state, TorrentState::Downloading);

        // Free space alone runs out: no engine status changes, the rule still
        // pauses. The engine is let settle first and no maintenance pass (which
        // reads everything again) comes in between.
        for (int n = 0; n < 10; ++n) {
            spinEventLoop(std::chrono::milliseconds(100));
            tick(*store);
        }
        // Ticks on to a maintenance pass and then two more, so the counter ends in 2, for example
        // at 52. The tick that has to notice the low space is then number 53, well away from the
        // next maintenance pass at 60.
        while (store->updateCounter() % 10 != 0)
            tick(*store);
        tick(*store);
        tick(*store);
        // 1000 bytes are less than the 120'000 the task still needs, so the rule about low space
        // applies. The store works from a known free-space value, which is why that value is
        // refreshed for the save folder before the tick.
        setFreeSpace(1000);
        refreshFreeSpace(save);
        tick(*store);
        // The reason is in the row after this one tick. The engine confirms the pause later, so
        // the Paused state is checked only after waiting for it and ticking once more.
        EXPECT_EQ(row(*store, downloading)->pauseReason, TorrentPauseReason::DiskSpaceLow);
        EXPECT_TRUE(logs.contains(
            QStringLiteral("Paused torrent for insufficient disk space infoHash=") + downloading.toString()));
        ASSERT_TRUE(waitForEngine(downloading, [](const TorrentEngineStatus& status) { return status.isPaused; }));
        tick(*store);
        EXPECT_EQ(row(*store, downloading)->state, TorrentState::Paused);
    }

    TEST_F(StoreOperations, PerTaskLimitsComeBackAtTheNextStartInTheEngineAndTheRows)
    {
        const TorrentTaskID limited = storeCompletedTask("limited-across-runs");
        const TorrentTaskID unlimited = storeCompletedTask("unlimited-across-runs");
        {
            // The inner scope ends the first store before the engine session is stopped, leaving
            // the database and what termination saved as the link to the next run.
            auto first = startedStore();
            ASSERT_TRUE(seeding(limited));
            ASSERT_TRUE(seeding(unlimited));
            first->dispatch(TorrentAction::setTorrentRateLimit(limited, TorrentRateLimitKind::Upload, 40'000));
            first->dispatch(TorrentAction::setTorrentRateLimit(limited, TorrentRateLimitKind::Download, 30'000));
            runToEnd(first->prepareForApplicationTermination());
            // The limits are not set again in the second run, so they have to come out of what the
            // first one stored.
            ASSERT_TRUE(storedRecord(limited)->resumeData);
        }
        runToEnd(engine.stopSession());

        // Whether the limits were in the rows before the first refresh ran.
        std::optional<int> refreshPassesAtLimits;
        // A refresh pass is recognised by its loadAllWithoutResumeData call. The first run made
        // such calls too, so they are subtracted.
        const int passesBefore = countingRepository.count(QStringLiteral("loadAllWithoutResumeData"));
        auto store = makeStore();
        // Connected before the start, because the signal of interest comes during it and would be
        // missed otherwise.
        QObject::connect(store.get(), &TorrentStore::torrentRateLimitsChanged, store.get(), [&] {
            if (!refreshPassesAtLimits && store->torrentRateLimits().contains(limited))
                refreshPassesAtLimits
                    = countingRepository.count(QStringLiteral("loadAllWithoutResumeData")) - passesBefore;
        });
        startAndSettle(*store);

        // Download first, then upload: 30'000 and 40'000, although the test set the upload limit
        // first.
        const TorrentRateLimits expected { 30'000, 40'000 };
        EXPECT_EQ(store->torrentRateLimits().value(limited), expected);
        EXPECT_EQ(store->torrentRateLimits().value(unlimited), TorrentRateLimits {});
        ASSERT_TRUE(refreshPassesAtLimits);
        EXPECT_EQ(*refreshPassesAtLimits, 0) << "the restored limits waited for a refresh";
        EXPECT_EQ(engineStatus(limited)->uploadRateLimit, 40'000);
        EXPECT_EQ(engineStatus(limited)->downloadRateLimit, 30'000);
        EXPECT_EQ(engineStatus(unlimited)->uploadRateLimit, 0);

        // What libtorrent itself holds, not what the bridge remembers of it:
        // the limits it writes into fresh resume data.
        const auto heldByEngine = [&](const TorrentTaskID& id) {
            const std::optional<QByteArray> data = runToEnd(engine.resumeData(id));
            EXPECT_TRUE(data);
            lt::error_code error;
            // value_or() returns temporaries, and the span points into them. They live until the
            // end of this full expression, so the data is valid for as long as read_resume_data()
            // works on it. With no data the span is empty and an error is reported.
            const lt::add_torrent_params params = lt::read_resume_data(
                lt::span<const char>(data.value_or(QByteArray()).constData(), data.value_or(QByteArray()).size()),
                error);
            EXPECT_FALSE(error) << error.message();
            // libtorrent writes -1 for a torrent without a limit, while the store uses 0, so
            // negative values are raised to 0 before the comparison.
            return TorrentRateLimits { std::max(0, params.download_limit), std::max(0, params.upload_limit) };
        };
        EXPECT_EQ(heldByEngine(limited), expected);
        EXPECT_EQ(heldByEngine(unlimited), TorrentRateLimits {});
    }

    TEST_F(StoreOperations, AFinishedTaskWhoseFolderWasDeletedIsMarkedMissingBeforeTheFirstRefresh)
    {
        const TorrentTaskID deleted = storeCompletedTask("deleted-while-closed");
        const TorrentTaskID kept = storeCompletedTask("kept-while-closed");
        // A task without a completion date and without a byte on disk. Its missing folder is
        // normal and must not be taken for a deleted download.
        const TorrentTaskID fresh = storeMagnetTask("never-wrote-a-byte");
        // A first run seeds both and leaves their resume data behind, as a quit does.
        {
            auto first = startedStore();
            ASSERT_TRUE(seeding(deleted));
            ASSERT_TRUE(seeding(kept));
            runToEnd(first->prepareForApplicationTermination());
            ASSERT_TRUE(storedRecord(deleted)->resumeData);
        }
        runToEnd(engine.stopSession());
        // Deleted while neither a store nor an engine session is running, so the next start has to
        // find it out for itself.
        ASSERT_TRUE(QDir(payloadFolders.value(deleted)).removeRecursively());
        // Adds up the log lines of the three tasks, so that a line written for one of them during
        // the start shows as a higher sum.
        const auto logEntries = [&] {
            return taskLogStore.entries(deleted).size() + taskLogStore.entries(kept).size()
                + taskLogStore.entries(fresh).size();
        };
        const qsizetype entriesBefore = logEntries();

        // Every list the start-up publishes, with the refresh passes run before it.
        struct Publication {
            TorrentTaskViewStates tasks;
            int refreshPasses = 0;
            qsizetype logEntries = 0;
        };
        QList<Publication> publications;
        const int passesBefore = countingRepository.count(QStringLiteral("loadAllWithoutResumeData"));
        auto store = makeStore();
        // Connected before the start, it stores a copy of the list together with the refresh and
        // log counts at that moment. Reading them after the settle would show just the final state
        // and not the order.
        QObject::connect(store.get(), &TorrentStore::tasksChanged, store.get(), [&] {
            publications.append({ store->tasks(),
                countingRepository.count(QStringLiteral("loadAllWithoutResumeData")) - passesBefore, logEntries() });
        });
        startAndSettle(*store);

        // The list shows without waiting for the check; the missing task is
        // marked by a publication of its own before the first refresh.
        ASSERT_FALSE(publications.isEmpty());
        ASSERT_EQ(publications[0].tasks.size(), 3);
        EXPECT_EQ(publications[0].refreshPasses, 0);
        EXPECT_FALSE(find(publications[0].tasks, kept)->downloadedFileMissing);
        // The first publication in which the deleted task is marked. Its refresh count then tells
        // whether the mark came ahead of the first refresh.
        const auto marked = std::find_if(publications.cbegin(), publications.cend(),
            [&](const Publication& publication) { return find(publication.tasks, deleted)->downloadedFileMissing; });
        ASSERT_NE(marked, publications.cend()) << "the missing task was never marked";
        EXPECT_EQ(marked->refreshPasses, 0) << "the first refresh ran before the missing task was marked";
        EXPECT_EQ(marked->tasks.size(), 3);
        EXPECT_FALSE(find(marked->tasks, kept)->downloadedFileMissing);
        EXPECT_FALSE(find(marked->tasks, fresh)->downloadedFileMissing) << "a task with no bytes was marked missing";
        // The unchecked list logs no state change of its own: the marked one
        // is judged against the empty list from before the start.
        for (const Publication& publication : publications) {
            if (publication.refreshPasses == 0)
                EXPECT_EQ(publication.logEntries, entriesBefore);
        }
        // One line for the whole start, although the refresh that followed judged the same task
        // again.
        EXPECT_EQ(logs.count(QStringLiteral("[TorrentStore] Downloaded file is missing infoHash=")), 1);
        EXPECT_TRUE(logs.contains(QStringLiteral("Downloaded file is missing infoHash=") + deleted.toString()));
        EXPECT_TRUE(row(*store, deleted)->downloadedFileMissing) << "the first refresh dropped the mark";
        EXPECT_TRUE(store->isDownloadedFileMissing(deleted));

        // Forced, even a task with no bytes is looked at.
        auto forced = store->reconcileDownloadedFileAvailability({ *row(*store, fresh) }, { fresh });
        const TorrentTaskViewStates reconciled = runToEnd(std::move(forced));
        ASSERT_EQ(reconciled.size(), 1);
        EXPECT_TRUE(reconciled[0].downloadedFileMissing);

        // Cancelled before the first task: the list comes back unchanged.
        CancellationSource cancelled;
        cancelled.cancel();
        auto stopped = store->reconcileDownloadedFileAvailability(store->tasks(), {}, cancelled.token());
        EXPECT_EQ(runToEnd(std::move(stopped)), store->tasks());
    }

    TEST_F(StoreOperations, ALongListIsCheckedInItsOwnOrderWithEveryMissingTaskMarked)
    {
        // More tasks than the checks run ahead, half of them without their folder.
        auto store = makeStore();
        const QString save = savePath(QStringLiteral("many"));
        TorrentTaskViewStates rows;
        // Odd numbers have no folder. From 0 to 74 there are 38 even and 37 odd ones, which is
        // where the 37 log lines expected at the end come from.
        for (int n = 0; n < 75; ++n) {
            TorrentTaskViewState row;
            // Forty hexadecimal digits padded with zeros, the length of a v1 info hash; for n = 10
            // the id ends in 0a. The ids stay distinct for all rows.
            row.id = QStringLiteral("%1").arg(n, 40, 16, QLatin1Char('0'));
            row.name = QStringLiteral("item-%1").arg(n);
            row.savePath = save;
            row.addedDate = now().addSecs(n);
            // Finished, complete and with bytes downloaded: the kind of row whose files are
            // expected on disk and which is therefore checked without being forced.
            row.isFinished = true;
            row.isPaused = true;
            row.progress = 1;
            row.totalSize = row.totalDownloaded = 10;
            row.state = TorrentState::Completed;
            if (n % 2 == 0)
                sandbox.makeDir(QStringLiteral("downloads/many/") + row.name);
            rows.append(row);
        }
        // The store has not been started; the check works on the list it is handed. The ids to
        // force are left empty, so the rows are judged by their own state.
        auto check = store->reconcileDownloadedFileAvailability(rows, {});
        const TorrentTaskViewStates checked = runToEnd(std::move(check));
        ASSERT_EQ(checked.size(), rows.size());
        for (qsizetype n = 0; n < rows.size(); ++n) {
            SCOPED_TRACE(n);
            // Checks may finish in another order than they were begun, so the ids are compared
            // position by position: a result must land on the row it belongs to.
            EXPECT_EQ(checked[n].id, rows[n].id);
            EXPECT_EQ(checked[n].downloadedFileMissing, n % 2 == 1);
            EXPECT_EQ(store->isDownloadedFileMissing(TorrentTaskID(rows[n].id)), n % 2 == 1);
        }
        // One line for a missing task, 37 in all: none is left out and none is reported twice.
        EXPECT_EQ(logs.count(QStringLiteral("[TorrentStore] Downloaded file is missing infoHash=")), 37);
    }

} // namespace
} // namespace vx::test
