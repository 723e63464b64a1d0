// The store's start-up, gate, refresh loop and checkpoints.

#include "TorrentStoreFixture.h"

namespace vx::test {
namespace {

    // Drives a TorrentStore over an engine and a repository that count their calls, and judges it
    // by those counts, by stored records and by what it publishes. The usual path is to store a
    // task, make the store, start it and let it settle, then act and settle again, because
    // refreshes and checkpoints finish asynchronously. A statuses call stands for a refresh pass,
    // loadAllWithoutResumeData for a maintenance pass and saveCheckpoints for a checkpoint.
    // Mutations, refreshes and checkpoints share one store, so several tests check which of them
    // waits for another. Where start-up already adds to a count, a baseline is taken before the
    // step.
    TEST_F(TorrentStoreTest, RestoredTasksAppearBeforeTheFirstRefreshWhichReconcilesNothing)
    {
        const TorrentTaskID finished = storeFinishedTask("finished");
        const TorrentTaskID magnet = storeMagnetTask("by-magnet");
        auto store = makeStore();

        // What the store looked like when it first published.
        std::optional<TorrentTaskViewStates> firstList;
        // Both samples start at values the checks below reject, so a handler that never ran cannot
        // look like a good result.
        bool refreshRanBeforeFirstList = true;
        int passesBeforeFirstList = -1;
        // Only the first signal is sampled, since the refresh that follows may publish again. The
        // samples must be taken inside the handler: once start-up has settled, the first refresh
        // is over and the order can no longer be seen.
        QObject::connect(store.get(), &TorrentStore::tasksChanged, store.get(), [&] {
            if (firstList)
                return;
            firstList = store->tasks();
            refreshRanBeforeFirstList = store->isRefreshRunning();
            passesBeforeFirstList = countingRepository.count(QStringLiteral("loadAllWithoutResumeData"));
        });
        int runningChanges = 0;
        QObject::connect(store.get(), &TorrentStore::isSessionRunningChanged, store.get(), [&] { ++runningChanges; });

        startAndSettle(*store);

        ASSERT_TRUE(firstList);
        EXPECT_EQ(firstList->size(), 2);
        EXPECT_TRUE(find(*firstList, finished));
        EXPECT_TRUE(find(*firstList, magnet));
        EXPECT_FALSE(refreshRanBeforeFirstList);
        EXPECT_EQ(passesBeforeFirstList, 0) << "a refresh ran before the restored list was shown";

        EXPECT_TRUE(store->isSessionRunning());
        EXPECT_EQ(runningChanges, 1);
        EXPECT_FALSE(store->libtorrentVersion().isEmpty());
        // With zero passes counted at the first publication, a total of one places the first
        // refresh after the restored list. It is a maintenance pass, as it reads the stored
        // records, yet it must write no control state back.
        EXPECT_EQ(countingRepository.count(QStringLiteral("loadAllWithoutResumeData")), 1) << "no first refresh";
        EXPECT_TRUE(countingRepository.savedControlBatches.isEmpty()) << "the first refresh reconciled";
        EXPECT_EQ(countingRepository.count(QStringLiteral("saveControlState")), 0);
        EXPECT_TRUE(store->isRefreshTimerActive());
        EXPECT_EQ(store->tasks().size(), 2);
        EXPECT_EQ(analytics.count(QStringLiteral("session_started")), 1);
        ASSERT_EQ(breadcrumbs.size(), 1);
        EXPECT_EQ(breadcrumbs[0].first, QStringLiteral("session_started"));
        EXPECT_EQ(breadcrumbs[0].second.value(QStringLiteral("active_torrents")).toInt(), 2);
        EXPECT_EQ(memoryMonitor.sessionState().latestTorrentContext.totalCount, 2);
        EXPECT_TRUE(logs.contains(QStringLiteral("[TorrentStore] Session started successfully version=")));

        // A second call starts nothing.
        const int starts = countingEngine.count(QStringLiteral("startSession"));
        store->initializeSession();
        // Nothing is settled before these checks, so they read the state the second call itself
        // leaves behind.
        EXPECT_EQ(countingEngine.count(QStringLiteral("startSession")), starts);
        EXPECT_FALSE(store->isStartingUp());
    }

    // A failed load of the stored tasks stops the engine session again and leaves the store
    // without a list, a timer or analytics. The same store object must still be able to make a
    // full start once the table can be read.
    TEST_F(TorrentStoreTest, AnUnreadableTaskStoreStopsTheSessionAndALaterCallStartsFully)
    {
        const TorrentTaskID finished = storeFinishedTask("kept");
        auto store = makeStore();
        // The table is made unreadable only after the task has been stored, so the second start
        // has something to restore.
        setTaskTableReadable(false);

        startAndSettle(*store);
        EXPECT_FALSE(store->isSessionRunning());
        EXPECT_TRUE(store->tasks().isEmpty());
        EXPECT_FALSE(store->isRefreshTimerActive());
        EXPECT_EQ(countingEngine.count(QStringLiteral("stopSession")), 1);
        EXPECT_EQ(analytics.count(QStringLiteral("session_started")), 0);
        EXPECT_TRUE(breadcrumbs.isEmpty());
        EXPECT_TRUE(memoryMonitor.sessionState().latestTorrentContext == TorrentRuntimeContext::empty());
        EXPECT_TRUE(logs.contains(QStringLiteral(
            "[Persistence][TorrentStore] Session startup aborted because persisted torrents could not be loaded")));
        EXPECT_TRUE(scheduled.isEmpty()) << "a store failure is not an engine failure to retry";
        // Requests while stopped leave no trace.
        store->dispatch(TorrentAction::refreshStatuses());
        // A refresh asked for while stopped is neither started nor remembered, so it cannot replay
        // at a later start.
        EXPECT_FALSE(store->isRefreshRunning());
        EXPECT_FALSE(store->pendingRefreshRequest());

        setTaskTableReadable(true);
        startAndSettle(*store);
        EXPECT_TRUE(store->isSessionRunning());
        ASSERT_EQ(store->tasks().size(), 1);
        EXPECT_TRUE(find(store->tasks(), finished));
        EXPECT_TRUE(store->isRefreshTimerActive());
        // The count covers both starts: the aborted one added nothing, the second added one.
        EXPECT_EQ(analytics.count(QStringLiteral("session_started")), 1);
        // Asks the engine itself, because the store's list alone would not prove that the task was
        // handed over.
        EXPECT_TRUE(runToEnd(engine.status(finished)).has_value()) << "the engine does not hold the task";
    }

    // Retries land in the scheduled list instead of waiting on a clock, so the test can read each
    // delay and run each callback by hand.
    TEST_F(TorrentStoreTest, AFailedEngineStartIsRetriedWithGrowingDelaysUntilItRuns)
    {
        using std::chrono::seconds;
        // The delay is two to the power of the attempt, in seconds, held at 30: attempt 4 gives
        // 16, and attempt 5 would give 32 but is cut to 30.
        EXPECT_EQ(TorrentStore::sessionStartRetryDelay(1), seconds(2));
        EXPECT_EQ(TorrentStore::sessionStartRetryDelay(2), seconds(4));
        EXPECT_EQ(TorrentStore::sessionStartRetryDelay(3), seconds(8));
        EXPECT_EQ(TorrentStore::sessionStartRetryDelay(4), seconds(16));
        EXPECT_EQ(TorrentStore::sessionStartRetryDelay(5), seconds(30));
        // Two to the power of 40 does not fit in 32 bits, so this also checks that the cap holds
        // when the attempt count grows very large.
        EXPECT_EQ(TorrentStore::sessionStartRetryDelay(40), seconds(30));

        storeFinishedTask("after-retry");
        auto store = makeStore();
        // The failure is armed for one start only. It is armed again before the first retry and
        // left alone before the second, which therefore succeeds.
        wrapper.failNextSessionStartForTesting();
        store->initializeSession();
        settle(*store);
        EXPECT_FALSE(store->isSessionRunning());
        EXPECT_TRUE(logs.contains(QStringLiteral("[TorrentStore] Failed to start libtorrent session")));
        ASSERT_EQ(scheduled.size(), 1);
        EXPECT_EQ(scheduled[0].delay, std::chrono::milliseconds(2000));

        // The second start fails too: the next delay doubles.
        wrapper.failNextSessionStartForTesting();
        // The entry is taken out before its callback runs, so the next size check counts only the
        // retry scheduled by this attempt. The callback is kept in first and fired once more at
        // the end.
        auto first = scheduled.takeFirst();
        first.callback();
        settle(*store);
        EXPECT_FALSE(store->isSessionRunning());
        ASSERT_EQ(scheduled.size(), 1);
        EXPECT_EQ(scheduled[0].delay, std::chrono::milliseconds(4000));

        auto second = scheduled.takeFirst();
        second.callback();
        settle(*store);
        EXPECT_TRUE(store->isSessionRunning());
        EXPECT_EQ(store->tasks().size(), 1);
        EXPECT_TRUE(scheduled.isEmpty()) << "a running session was retried";
        // A stale retry after a success does nothing.
        const int starts = countingEngine.count(QStringLiteral("startSession"));
        // The callback has already been used and the session is running, so it has to look at the
        // store's state when it fires rather than start blindly.
        first.callback();
        EXPECT_EQ(countingEngine.count(QStringLiteral("startSession")), starts);
    }

    // beginTaskMutation gives the store to one holder at a time, in the order they asked. The hold
    // is a local of the coroutine, so it is released when the body ends, and a refresh runs before
    // the next holder gets its turn.
    TEST_F(TorrentStoreTest, MutationsInOneTurnRunOneAfterTheOtherWithAForcedRefreshBetween)
    {
        QList<TorrentTaskID> ids;
        for (const std::string name : { "one", "two", "three" })
            ids << storeFinishedTask(name);
        auto store = makeStore();
        startAndSettle(*store);
        ASSERT_TRUE(store->isSessionRunning());

        // Three hand-made mutations, started in one turn: each notes when its
        // body starts and ends, whether a refresh ran while it held the store,
        // and how many refresh passes had run.
        QStringList events;
        QList<int> passesAtStart;
        bool refreshDuringBody = false;
        int done = 0;
        // Each refresh pass asks the engine for statuses, so this count rises with every pass.
        auto passes = [&] { return countingEngine.count(QStringLiteral("statuses")); };
        // The lambda needs a name: a coroutine reaches its captures through the lambda object,
        // which must therefore outlive every call made here.
        auto mutation = [&](int index) -> QCoro::Task<> {
            TaskMutationHold hold = co_await store->beginTaskMutation();
            events << QStringLiteral("begin %1").arg(index);
            passesAtStart << passes();
            // Sampled on entry and again after the engine call, because the co_await between them
            // returns to the event loop and is the point where a refresh could slip in.
            refreshDuringBody = refreshDuringBody || store->isRefreshRunning();
            auto pause = engine.pauseTorrent(ids[index]);
            co_await pause;
            refreshDuringBody = refreshDuringBody || store->isRefreshRunning();
            events << QStringLiteral("end %1").arg(index);
            ++done;
        };
        // All three are called before control goes back to the event loop, so the second and third
        // have to queue behind the first.
        auto m0 = mutation(0);
        auto m1 = mutation(1);
        auto m2 = mutation(2);
        EXPECT_TRUE(waitUntil([&] { return done == 3; }, std::chrono::seconds(60)));
        settle(*store);
        // An overlap would show here as a "begin 1" ahead of "end 0".
        EXPECT_EQ(events.join(u','), QStringLiteral("begin 0,end 0,begin 1,end 1,begin 2,end 2"));
        EXPECT_FALSE(refreshDuringBody) << "a refresh overlapped a mutation";
        ASSERT_EQ(passesAtStart.size(), 3);
        // No refresh was seen inside a body, so a higher count at the second start means a pass
        // ran after the first body had ended and before the second began. The same reasoning holds
        // for the third.
        EXPECT_GT(passesAtStart[1], passesAtStart[0]) << "no refresh between the first and second mutation";
        EXPECT_GT(passesAtStart[2], passesAtStart[1]) << "no refresh between the second and third mutation";
        EXPECT_FALSE(store->isMutatingTasks());

        // The pause action through dispatch: three in one turn, each stored as
        // a manual pause and applied to the engine.
        for (const TorrentTaskID& id : ids)
            runToEnd(engine.resumeTorrent(id));
        // The first half paused these tasks directly in the engine. They have just been resumed,
        // so a paused status below can only come from these dispatches.
        for (const TorrentTaskID& id : ids)
            store->dispatch(TorrentAction::pause(id));
        // The store stays marked as mutating while it passes from one waiter to the next, so this
        // turns true only after the last of the three, not in a gap between them.
        EXPECT_TRUE(waitUntil([&] { return !store->isMutatingTasks(); }, std::chrono::seconds(60)));
        settle(*store);
        for (const TorrentTaskID& id : ids) {
            SCOPED_TRACE(id.rawValue.toStdString());
            const auto control = storedControl(id);
            ASSERT_TRUE(control);
            // Both sides are checked, since a pause has to reach the stored record as well as the
            // engine.
            EXPECT_EQ(control->pauseReason, TorrentPauseReason::Manual);
            const auto status = engineStatus(id);
            ASSERT_TRUE(status);
            EXPECT_TRUE(status->isPaused);
        }
    }

    // Without a running session performTaskMutation still takes the store and gives it back, but
    // skips the action itself: no engine call, no stored pause reason and no refresh kept for
    // later.
    TEST_F(TorrentStoreTest, AMutationBeforeTheSessionRunsHoldsAndReleasesTheStoreOnly)
    {
        const TorrentTaskID id = storeFinishedTask("not-started");
        auto store = makeStore();
        // The task is run to its end directly instead of through dispatch, so the mutation is
        // known to be over when the checks begin.
        runToEnd(store->performTaskMutation(TorrentAction::pause(id)));
        EXPECT_FALSE(store->isMutatingTasks());
        EXPECT_EQ(countingEngine.count(QStringLiteral("pauseTorrent")), 0);
        EXPECT_FALSE(storedControl(id)->pauseReason.has_value());
        EXPECT_FALSE(store->pendingRefreshRequest()) << "a stopped store remembered a refresh";
    }

    // Each tick raises updateCounter, and the counter picks the kind of refresh: 1 to 9 are live,
    // 10 is maintenance with a checkpoint, and 11 is live again. Ticks are made by calling the
    // handler, not by waiting for the timer.
    TEST_F(TorrentStoreTest, TicksOneToNineAreLiveAndTheTenthIsAMaintenanceRefreshWithACheckpoint)
    {
        const TorrentTaskID id = storeFinishedTask("ticked");
        auto store = makeStore();
        startAndSettle(*store);
        ASSERT_TRUE(store->isSessionRunning());
        // Waits out the engine's check of the files, so the checkpoint at tick ten meets a
        // finished task.
        ASSERT_TRUE(waitForEngine(id, [](const TorrentEngineStatus& s) { return s.isFinished && !s.isChecking; }));
        // Without this precondition, resume data found after tick ten could be older than the
        // checkpoint.
        ASSERT_FALSE(storedRecord(id)->resumeData) << "the task already had resume data";

        const auto maintenancePasses
            = [&] { return countingRepository.count(QStringLiteral("loadAllWithoutResumeData")); };
        // Start-up has already made a maintenance pass, so later counts are compared with this
        // value instead of zero.
        const int afterStart = maintenancePasses();
        for (int tick = 1; tick <= 9; ++tick) {
            const int statusesBefore = countingEngine.count(QStringLiteral("statuses"));
            store->handleRefreshTimerTick();
            settle(*store);
            // An exact match also shows that the real timer, which is active, added no tick of its
            // own while the store settled.
            EXPECT_EQ(store->updateCounter(), tick);
            EXPECT_GT(countingEngine.count(QStringLiteral("statuses")), statusesBefore)
                << "tick " << tick << " ran no pass";
            EXPECT_EQ(maintenancePasses(), afterStart) << "tick " << tick << " was a maintenance refresh";
        }
        // Compared with zero, not a baseline: neither start-up nor a live tick may save a
        // checkpoint.
        EXPECT_EQ(countingRepository.count(QStringLiteral("saveCheckpoints")), 0);

        store->handleRefreshTimerTick();
        settle(*store);
        EXPECT_EQ(maintenancePasses(), afterStart + 1) << "the tenth tick was not a maintenance refresh";
        EXPECT_EQ(countingRepository.count(QStringLiteral("saveCheckpoints")), 1);
        EXPECT_TRUE(storedRecord(id)->resumeData) << "the checkpoint wrote no resume data";

        store->handleRefreshTimerTick();
        settle(*store);
        EXPECT_EQ(maintenancePasses(), afterStart + 1) << "tick 11 was a maintenance refresh";
        // A restarted timer keeps counting.
        store->startRefreshTimer();
        store->handleRefreshTimerTick();
        // Ten ticks, then the eleventh and this one make 12. A restart that reset the counter
        // would show 1 here and push the next maintenance refresh back.
        EXPECT_EQ(store->updateCounter(), 12);
        settle(*store);
    }

    // A request made while a refresh runs does not start a second one. It is merged into a single
    // pending request, which is replayed when the running pass ends.
    TEST_F(TorrentStoreTest, RequestsDuringARefreshMergeIntoOneAndReplayAfterIt)
    {
        // The merge rule.
        using Scope = TorrentStatusRefreshScope;
        struct Case {
            TorrentStatusRefreshRequest a, b, merged;
        };
        // Maintenance wins over Live, and each flag is set if either side sets it: { Maintenance,
        // true, false } with { Live, true, true } gives { Maintenance, true, true }.
        const Case cases[] = {
            { { Scope::Live, true, false }, { Scope::Maintenance, true, false }, { Scope::Maintenance, true, false } },
            { { Scope::Maintenance, true, false }, { Scope::Live, true, true }, { Scope::Maintenance, true, true } },
            { { Scope::Live, false, false }, { Scope::Live, true, false }, { Scope::Live, true, false } },
            { { Scope::Maintenance, false, true }, { Scope::Live, false, false }, { Scope::Maintenance, false, true } },
        };
        for (const Case& c : cases) {
            EXPECT_TRUE(c.a.merged(c.b) == c.merged);
            // The merge must not depend on which request came first, so each pair is tried both
            // ways round.
            EXPECT_TRUE(c.b.merged(c.a) == c.merged);
        }

        storeFinishedTask("merged");
        auto store = makeStore();
        startAndSettle(*store);
        ASSERT_TRUE(store->isSessionRunning());

        // A live request starts a refresh; five more while it runs collapse
        // into one. A pass can end before the call returns, so the first
        // request is repeated until one is caught running.
        const TorrentStatusRefreshRequest live { TorrentStatusRefreshScope::Live, true, false };
        int before = 0;
        int maintenanceBefore = 0;
        bool caughtRunning = false;
        for (int attempt = 0; attempt < 20 && !caughtRunning; ++attempt) {
            settle(*store);
            // Baselines are taken again on every attempt, after settling, because an attempt whose
            // pass ended too early has already raised the counts.
            before = countingEngine.count(QStringLiteral("statuses"));
            maintenanceBefore = countingRepository.count(QStringLiteral("loadAllWithoutResumeData"));
            store->requestStatusRefresh(live, false);
            caughtRunning = store->isRefreshRunning();
        }
        ASSERT_TRUE(caughtRunning);
        for (int i = 0; i < 4; ++i)
            store->requestStatusRefresh(live, false);
        // This is the fifth request and the only one of maintenance scope, so it lifts the whole
        // pending request from Live to Maintenance.
        store->dispatch(TorrentAction::refreshStatuses());
        ASSERT_TRUE(store->pendingRefreshRequest());
        EXPECT_TRUE(*store->pendingRefreshRequest()
            == (TorrentStatusRefreshRequest { TorrentStatusRefreshScope::Maintenance, true, false }));
        settle(*store);
        // Six requests lead to two passes: the one caught running and one replay. Replaying each
        // request separately would give before + 6.
        EXPECT_EQ(countingEngine.count(QStringLiteral("statuses")), before + 2) << "requests were not merged into one";
        // The pass caught running was live, so the one extra maintenance load must come from the
        // replay.
        EXPECT_EQ(countingRepository.count(QStringLiteral("loadAllWithoutResumeData")), maintenanceBefore + 1)
            << "the replayed request was not a maintenance refresh";
        EXPECT_FALSE(store->pendingRefreshRequest());
    }

    // A pass asks the engine on a worker thread and resumes inside the refresh
    // use case when it answers: a store destroyed meanwhile leaves its use
    // cases to the cancelled pass, and they go once it has ended.
    TEST_F(TorrentStoreTest, AStoreDestroyedWithARefreshRunningKeepsItsUseCasesUntilThePassEnds)
    {
        storeFinishedTask("orphaned");
        auto store = makeStore();
        startAndSettle(*store);
        ASSERT_TRUE(store->isSessionRunning());
        bool caughtRunning = false;
        // A pass may end within the tick that started it, so ticks are repeated until one is
        // caught. Settling first ensures that the refresh seen belongs to this attempt.
        for (int attempt = 0; attempt < 20 && !caughtRunning; ++attempt) {
            settle(*store);
            store->handleRefreshTimerTick();
            caughtRunning = store->isRefreshRunning();
        }
        ASSERT_TRUE(caughtRunning);

        store.reset(); // the container is the only other holder of the playback service
        // The count of playback owners is the probe: the fixture holds one reference and the use
        // cases hold more. No event loop turn lies between the reset and this check, so the pass
        // has had no chance to resume.
        EXPECT_GT(playback.use_count(), 1) << "the use cases went with the store while its pass ran";
        EXPECT_TRUE(waitUntil([&] { return playback.use_count() == 1; }, std::chrono::seconds(30)))
            << "the use cases outlived the pass";
        // Destroying the store in the middle of a refresh must not stop any playback.
        EXPECT_TRUE(playback->stops.isEmpty());
    }

    // A checkpoint asked for while the store is mutating is put off until no mutation holds or
    // waits for the store. The handover between two holders must not count as a free moment.
    TEST_F(TorrentStoreTest, ACheckpointAskedForDuringMutationsIsSavedAfterTheLastOne)
    {
        const TorrentTaskID id = storeFinishedTask("checkpointed");
        auto store = makeStore();
        startAndSettle(*store);
        ASSERT_TRUE(store->isSessionRunning());
        ASSERT_TRUE(waitForEngine(id, [](const TorrentEngineStatus& s) { return s.isFinished && !s.isChecking; }));

        // The holds are kept outside the coroutines that obtain them, so they outlive those
        // coroutines and the test decides when each one ends.
        std::optional<TaskMutationHold> first;
        std::optional<TaskMutationHold> second;
        auto holdFirst = [&]() -> QCoro::Task<> { first = co_await store->beginTaskMutation(); };
        auto holdSecond = [&]() -> QCoro::Task<> { second = co_await store->beginTaskMutation(); };
        auto a = holdFirst();
        // The first hold must be in place before the second is asked for, otherwise the order of
        // the queue would not be fixed.
        ASSERT_TRUE(waitUntil([&] { return first.has_value(); }, std::chrono::seconds(30)));
        auto b = holdSecond();

        // At this point one mutation holds the store and another waits, so the request has two
        // mutations to outlast.
        store->dispatch(TorrentAction::saveResumeData());
        EXPECT_FALSE(store->isCheckpointRunning()) << "a checkpoint started during a mutation";
        first->end();
        // Ending a hold only arranges the handover. The waiter resumes on a later turn of the
        // event loop, so end() returns to its caller before the next mutation's code runs.
        EXPECT_FALSE(second.has_value()) << "the next waiter ran inside the ending mutation";
        ASSERT_TRUE(waitUntil([&] { return second.has_value(); }, std::chrono::seconds(30)));
        // The store passes straight to the waiter and stays marked as mutating, which is what
        // keeps the postponed checkpoint out of the gap.
        EXPECT_TRUE(store->isMutatingTasks()) << "the store was free between two mutations";
        EXPECT_FALSE(store->isCheckpointRunning()) << "the checkpoint started before the last mutation ended";
        EXPECT_EQ(countingRepository.count(QStringLiteral("saveCheckpoints")), 0);

        second->end();
        // The last end() frees the store at once, while the checkpoint it lets through still needs
        // the settle below to finish.
        EXPECT_FALSE(store->isMutatingTasks());
        settle(*store);
        EXPECT_EQ(countingRepository.count(QStringLiteral("saveCheckpoints")), 1);
        EXPECT_TRUE(storedRecord(id)->resumeData) << "the checkpoint wrote no resume data";
    }

    // The session is never started here, so no refresh publishes anything and the signal counts
    // hold only what the test causes.
    TEST_F(TorrentStoreTest, PublicationAnnouncesOnlyChangesAndPrunesWhatLeftTheList)
    {
        auto store = makeStore();
        int listChanges = 0;
        int limitChanges = 0;
        QObject::connect(store.get(), &TorrentStore::tasksChanged, store.get(), [&] { ++listChanges; });
        QObject::connect(store.get(), &TorrentStore::torrentRateLimitsChanged, store.get(), [&] { ++limitChanges; });

        // The built states differ only in id and name, so a later change of name is the sole
        // difference the store can notice.
        auto task = [](const char* id, const char* name) {
            TorrentTaskViewState state;
            state.id = QString::fromLatin1(id);
            state.name = QString::fromLatin1(name);
            state.isPaused = true;
            state.state = TorrentState::Paused;
            state.pauseReason = TorrentPauseReason::Manual;
            return state;
        };
        const TorrentTaskViewStates two { task("aa", "first"), task("bb", "second") };
        store->publishTasks(two);
        ASSERT_EQ(listChanges, 1);
        const TorrentTaskViewStates published = store->tasks();
        // Publishes the store's own current list, which is certain to equal what it holds, so no
        // signal may follow.
        store->publishTasks(published);
        EXPECT_EQ(listChanges, 1) << "an equal list was announced";

        // Limits only for listed tasks; an empty report changes nothing.
        store->applyTorrentRateLimits({ { TorrentTaskID(QStringLiteral("aa")), { 100, 200 } },
            { TorrentTaskID(QStringLiteral("zz")), { 1, 1 } } });
        // One report gives one signal. The limit for "zz" is dropped because no such task is
        // listed, which leaves only the entry for "aa".
        EXPECT_EQ(limitChanges, 1);
        EXPECT_EQ(store->torrentRateLimits().size(), 1);
        // Had the empty report cleared the limits, this call and the next would each count as a
        // change and limitChanges would end at 3.
        store->applyTorrentRateLimits({});
        store->applyTorrentRateLimits({ { TorrentTaskID(QStringLiteral("aa")), { 100, 200 } } });
        EXPECT_EQ(limitChanges, 1) << "an unchanged limit was announced";

        // Replacing a task that is not listed publishes nothing; a listed one is replaced in place.
        store->replaceTask(TorrentTaskID(QStringLiteral("zz")), task("zz", "stranger"));
        EXPECT_EQ(listChanges, 1);
        TorrentTaskViewState renamed = published[1];
        renamed.name = QStringLiteral("renamed");
        store->replaceTask(TorrentTaskID(QStringLiteral("bb")), renamed);
        EXPECT_EQ(listChanges, 2);
        ASSERT_EQ(store->tasks().size(), 2);
        // The renamed task keeps index 1: replacing changes the entry, not the order of the list.
        EXPECT_EQ(store->tasks()[1].name, QStringLiteral("renamed"));
        EXPECT_EQ(store->findTask(TorrentTaskID(QStringLiteral("bb")))->name, QStringLiteral("renamed"));
        EXPECT_FALSE(store->findTask(TorrentTaskID(QStringLiteral("zz"))));

        // A task that leaves the list loses its limits at the next publication.
        store->publishTasks({ store->tasks()[1] });
        EXPECT_EQ(listChanges, 3);
        EXPECT_TRUE(store->torrentRateLimits().isEmpty());
        EXPECT_EQ(limitChanges, 2);
        EXPECT_EQ(memoryMonitor.sessionState().latestTorrentContext.totalCount, 1);
    }

    // A limit change takes one of two paths. With nothing running it is applied inside dispatch,
    // so the first checks need no settling; during a checkpoint it waits and is then applied as a
    // mutation.
    TEST_F(TorrentStoreTest, AGlobalRateLimitWaitsForARunningCheckpointElseAppliesAtOnce)
    {
        const TorrentTaskID id = storeFinishedTask("limited");
        auto store = makeStore();
        startAndSettle(*store);
        ASSERT_TRUE(store->isSessionRunning());
        ASSERT_TRUE(waitForEngine(id, [](const TorrentEngineStatus& s) { return s.isFinished && !s.isChecking; }));

        // Nothing runs: applied before dispatch returns, a negative value as 0 (unlimited).
        store->dispatch(TorrentAction::setRateLimit(TorrentRateLimitKind::Download, 50'000));
        EXPECT_EQ(store->globalRateLimits().downloadBytesPerSecond, 50'000);
        EXPECT_EQ(wrapper.globalDownloadRateLimit(), 50'000);
        store->dispatch(TorrentAction::setRateLimit(TorrentRateLimitKind::Download, -5));
        EXPECT_EQ(store->globalRateLimits().downloadBytesPerSecond, 0);
        EXPECT_EQ(wrapper.globalDownloadRateLimit(), 0);
        // The stored preference gets the corrected 0 as well, not the -5 that was passed in.
        EXPECT_EQ(preferences.globalRateLimits().downloadBytesPerSecond, 0);

        // While a checkpoint runs the change waits for it and then runs under the mutation.
        store->dispatch(TorrentAction::saveResumeData());
        // Without a checkpoint really running, the next dispatch would apply at once and the rest
        // of the test would prove nothing.
        ASSERT_TRUE(store->isCheckpointRunning());
        store->dispatch(TorrentAction::setRateLimit(TorrentRateLimitKind::Upload, 30'000));
        EXPECT_EQ(store->globalRateLimits().uploadBytesPerSecond, 0) << "applied during the checkpoint";
        // The handler is connected only now, so the two download changes above cannot set the
        // flag. That is still early enough, because no event loop turn has passed since the upload
        // change was dispatched.
        bool checkpointWasOverWhenApplied = false;
        QObject::connect(store.get(), &TorrentStore::globalRateLimitsChanged, store.get(),
            [&] { checkpointWasOverWhenApplied = !store->isCheckpointRunning() && store->isMutatingTasks(); });
        settle(*store);
        // Waits for the value itself, so the checks below do not depend on settle covering a
        // change that was still queued.
        ASSERT_TRUE(waitUntil(
            [&] { return store->globalRateLimits().uploadBytesPerSecond == 30'000; }, std::chrono::seconds(30)));
        EXPECT_TRUE(checkpointWasOverWhenApplied);
        EXPECT_EQ(wrapper.globalUploadRateLimit(), 30'000);
        // The one checkpoint is the one asked for; the limit change that followed it must not
        // cause another.
        EXPECT_EQ(countingRepository.count(QStringLiteral("saveCheckpoints")), 1);
        settle(*store);
    }

} // namespace
} // namespace vx::test
