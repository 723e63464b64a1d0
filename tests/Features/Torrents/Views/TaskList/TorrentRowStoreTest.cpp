// The row's menu, alerts and selection actions over the real store: tasks
// restored into a loopback engine session from SQLite in a sandbox, payloads
// on disk, the Trash in the sandbox's data home. What the row does must reach
// libtorrent, the database and the files - and what it declines must leave
// all three alone.

#include "Features/Torrents/Views/TaskList/TorrentRowController.h"

#include "Features/Torrents/Model/MagnetLinks/MagnetLinks.h"
#include "Features/Torrents/Views/TaskList/DeleteTaskAndFilesAlert.h"
#include "Features/Torrents/Views/TaskList/TorrentContextMenuActions.h"
#include "Features/Torrents/Views/TaskList/TorrentListModel.h"
#include "Features/Torrents/Views/TaskList/TorrentListView.h"
#include "Features/Torrents/Views/TaskList/TorrentRowDelegate.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/Platform/Clipboard/ClipboardMonitor.h"
#include "Shared/UI/QtClipboardPasteboard.h"
#include "support/ScopedEnv.h"

#include "../../../Application/Store/TorrentStoreFixture.h"
#include "TaskListOnScreen.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleHints>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vx::test {
namespace {

    using Result = TorrentFileVerificationResult;

    // Looks through the direct entries alone, by exact text; for a submenu it is called again on
    // that entry's own menu. A null menu gives a null result, so the caller has one thing to
    // check.
    QAction* findAction(QMenu* menu, const QString& text)
    {
        if (!menu)
            return nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    // Returns the marked entries in menu order. A submenu that isn't there gives a text no entry
    // has, so a test expecting no marks can't pass because the submenu is missing.
    QStringList checkedEntries(QMenu* menu, const QString& submenu)
    {
        QStringList checked;
        QAction* entry = findAction(menu, submenu);
        if (!entry || !entry->menu())
            return { QStringLiteral("<no submenu>") };
        for (QAction* action : entry->menu()->actions())
            if (action->isChecked())
                checked.append(action->text());
        return checked;
    }

    QAbstractButton* buttonNamed(QMessageBox* box, const QString& text)
    {
        for (QAbstractButton* button : box->buttons())
            if (button->text() == text)
                return button;
        return nullptr;
    }

    // Runs a row controller against a real store. Tasks are written to the database first, then
    // the store is started and restores them, and controllers are made last because they take the
    // store's pointer. Toasts and breadcrumbs are collected in members, and the clock moves when a
    // test or a refresh moves it.
    class TorrentRowStoreTest : public TorrentStoreTest {
    protected:
        // The store was built on the base fixture's container and memory monitor, so it has to be
        // settled and gone before that fixture is torn down. It is null when a test stopped before
        // starting it.
        void TearDown() override
        {
            if (store) {
                settle(*store);
                store.reset();
            }
            TorrentStoreTest::TearDown();
        }

        // `minimumVerificationSeconds`: how long a check stays open at least, on
        // the test's clock, however fast libtorrent is done with it.
        void startStore(double minimumVerificationSeconds = 0)
        {
            TorrentStore::Dependencies dependencies;
            dependencies.memoryMonitor = &memoryMonitor;
            dependencies.alerts = alerts;
            // Reads the test's clock at each call, so advancing the clock is enough to make time
            // pass for the store.
            dependencies.clock = [this] { return now(); };
            // Drops delayed work instead of running it later. Together with the disabled refresh
            // timer below, this leaves the passes to the test, which triggers them through
            // `refreshOnce`.
            dependencies.delayScheduler = [](QObject*, std::chrono::milliseconds, std::function<void()>) {};
            dependencies.runsRefreshTimer = false;
            dependencies.minimumVerificationPresentationDuration = minimumVerificationSeconds;
            store = std::make_unique<TorrentStore>(makeContainer(playback), std::move(dependencies));
            startAndSettle(*store);
            // A failed ASSERT leaves this function but not the test that called it. `startSettled`
            // therefore asks for fatal failures afterwards.
            ASSERT_TRUE(store->isSessionRunning());
        }
        // One maintenance pass with the clock a second on, waited for to its end.
        void refreshOnce()
        {
            // The clock moves by a single second per pass, so a check that must stay open for 3600
            // seconds doesn't end through a few refreshes.
            advanceClock(1);
            store->requestStatusRefresh({ TorrentStatusRefreshScope::Maintenance, true, false }, false);
            settle(*store);
        }
        // Settles, then waits until every change queued behind the store's
        // mutation gate - a dispatch deferred while the store was busy - has run.
        void drain()
        {
            settle(*store);
            {
                // Waits its turn at the gate and gives it up again at the end of the block. The
                // hold must be gone before the second settle, because work waiting for the gate
                // couldn't run while it is held.
                TaskMutationHold last = runToEnd(store->beginTaskMutation());
            }
            settle(*store);
        }
        bool refreshUntil(const std::function<bool()>& done)
        {
            // Each round is a whole maintenance pass and moves the clock by a second, so waiting
            // here also ages what the store times by that clock.
            return repeatUntil([this] { refreshOnce(); }, done);
        }
        std::optional<TorrentState> stateOf(const TorrentTaskID& id) const { return taskState(*store, id); }
        bool settledIn(const TorrentTaskID& id, TorrentState state)
        {
            return refreshUntil([&] { return stateOf(id) == state; });
        }
        // Starts the store and waits until each task shows its state; false at
        // the first that never does.
        bool startSettled(std::initializer_list<std::pair<TorrentTaskID, TorrentState>> expected)
        {
            // Starts the store without a minimum check duration. Tests that need a check to stay
            // open call `startStore(3600)` themselves and wait for the states one by one.
            startStore();
            // Without this, a store that failed to start would be used by the loop below.
            if (HasFatalFailure())
                return false;
            for (const auto& [id, state] : expected) {
                if (!settledIn(id, state)) {
                    // Names the task that got stuck; the false result then lets the caller's
                    // ASSERT end the test.
                    ADD_FAILURE() << id.rawValue.toStdString() << " never settled in the expected state";
                    return false;
                }
            }
            return true;
        }

        // A paused task that holds the first of its two files: the engine
        // finds it half done, and a paused, unfinished task is what the list
        // lets the user verify.
        TorrentTaskID storeHalfDonePausedTask(const std::string& name)
        {
            // Two files of equal size, 128 KiB each, so that deleting one leaves about half of the
            // 256 KiB.
            const MadeTorrent torrent = makeTorrent({ .name = name,
                .files = { { "a.bin", 128 * 1024 }, { "b.bin", 128 * 1024 } },
                .layout = TorrentLayout::v1 });
            const QString save = savePath(QString::fromStdString(name));
            copyPayload(torrent, save);
            const QString folder = save + u'/' + QString::fromStdString(name);
            // Removed before the store starts, so the engine meets the incomplete payload when it
            // restores the task.
            EXPECT_TRUE(QFile::remove(folder + QStringLiteral("/b.bin")));
            const TorrentTaskID id(QString::fromStdString(torrent.nativeId));
            TorrentTaskRecord record = recordFor(id, QString::fromStdString(name), save);
            record.source = TorrentTaskSource::torrentFile(qs(torrent.torrentFile));
            TorrentTaskControlState control;
            control.id = id;
            // A manual pause stored with the task brings it back paused instead of downloading the
            // second file.
            control.pauseReason = TorrentPauseReason::Manual;
            EXPECT_TRUE(repository.upsert(record, control).ok());
            // Remembered for `footprint`, which looks for the payload here, and for the tests that
            // delete it.
            payloadFolders.insert(id, folder);
            return id;
        }
        // Finished, payload on disk, seeding once restored.
        TorrentTaskID storeSeedingTask(const std::string& name)
        {
            const TorrentTaskID id = storeFinishedTask(name);
            payloadFolders.insert(id, savePath(QString::fromStdString(name)) + u'/' + QString::fromStdString(name));
            return id;
        }

        // Wires a controller to the fixture's recorders. The selection and the window are read
        // through callbacks when the controller asks for them, so a test may change `selected` or
        // drop `window` after the controller exists. Analytics and clipboard suppression do
        // nothing here.
        std::unique_ptr<TorrentRowController> controllerFor(const TorrentTaskID& id)
        {
            TorrentRowEnvironment environment;
            environment.store = store.get();
            environment.showToast.handler = [this](const ToastConfiguration& toast) { toasts.append(toast.message); };
            environment.alertWindow = [this]() -> QWidget* { return window.get(); };
            environment.selectedIDs = [this] { return selected; };
            environment.breadcrumb = [this](const QString& message, const QString&, const QVariantMap& data) {
                rowBreadcrumbs.append({ message, data });
            };
            environment.logEvent = [](AnalyticsEvent, const AnalyticsParameters&) {};
            environment.suppressClipboardMagnetLink = [](const QString&) {};
            return std::make_unique<TorrentRowController>(id.rawValue, environment);
        }
        std::unique_ptr<QMenu> menuOf(TorrentRowController& controller)
        {
            // The menu is made without a parent, so no widget would delete it; the returned
            // pointer owns it.
            return std::unique_ptr<QMenu>(controller.makeContextMenu(nullptr, {}));
        }
        int rowBreadcrumbCount(const QString& message) const
        {
            int count = 0;
            for (const auto& crumb : rowBreadcrumbs)
                count += crumb.first == message;
            return count;
        }

        // Everything a removal would touch, as it stands now.
        struct Footprint {
            // The four places a task leaves traces in: the store's list, the engine, the database
            // and the disk. All are false by default, so an empty footprint stands for a task that
            // is gone with its files.
            bool listed = false;
            bool inEngine = false;
            bool stored = false;
            bool filesOnDisk = false;
            bool operator==(const Footprint&) const = default;
        };
        Footprint footprint(const TorrentTaskID& id)
        {
            return { store->findTask(id).has_value(), engineStatus(id).has_value(), storedRecord(id).has_value(),
                QFileInfo::exists(payloadFolders.value(id)) };
        }
        // What a declined or cancelled removal must leave behind. It describes a task whose
        // payload folder exists, whether or not all its files are there.
        static constexpr Footprint untouched { true, true, true, true };

        // Presses Return on the alert the controller shows, the way a user does.
        static void pressReturn(QDialog* dialog)
        {
            ASSERT_TRUE(dialog);
            // The key press is held back until the dialog is on screen, as it would be for a user.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
            QTest::keyClick(dialog, Qt::Key_Return);
            // Lets events queued by the closing dialog run before the caller looks at the outcome.
            QCoreApplication::processEvents();
        }

        // The Trash of the home directory lies in the data home, and its `files` folder holds the
        // trashed items under their names.
        QString trashFiles() const { return sandbox.path(QStringLiteral("home/.local/share/Trash/files")); }

        // Home and data home point into the sandbox from the fixture's construction on, before a
        // store exists. Without them the deletion tests would move files to the Trash of the user
        // running them.
        ScopedEnv home { "HOME", QFile::encodeName(sandbox.makeDir(QStringLiteral("home"))) };
        ScopedEnv dataHome { "XDG_DATA_HOME", QFile::encodeName(sandbox.makeDir(QStringLiteral("home/.local/share"))) };
        // Shown, because the alerts open as sheets over it. After a reset, `alertWindow` returns
        // null and the alerts run modal loops of their own.
        std::unique_ptr<QWidget> window = [] {
            auto w = std::make_unique<QWidget>();
            w->resize(640, 480);
            w->show();
            return w;
        }();
        std::unique_ptr<TorrentStore> store;
        // Filled by the helpers that store tasks. A test that stores a task by hand has to add its
        // folder, or `footprint` can't find the files.
        QHash<TorrentTaskID, QString> payloadFolders;
        // Raw ids the controller takes for the list's selection. Left empty, the row acts for its
        // own task alone.
        QSet<QString> selected;
        QStringList toasts;
        QList<std::pair<QString, QVariantMap>> rowBreadcrumbs;
    };

    // --- selection actions -----------------------------------------------------------------------

    TEST_F(TorrentRowStoreTest, ASpeedLimitChosenForTwoSelectedTasksReachesTheEngineAndMarksTheEntry)
    {
        const TorrentTaskID a = storeSeedingTask("limit-a");
        const TorrentTaskID b = storeSeedingTask("limit-b");
        ASSERT_TRUE(startSettled({ { a, TorrentState::Seeding }, { b, TorrentState::Seeding } }));
        // Limits just the first task, so the two selected ones start with different download
        // limits and equal upload limits.
        store->dispatch(TorrentAction::setTorrentRateLimit(a, TorrentRateLimitKind::Download, 64 * 1024));
        drain();

        // Both tasks are selected but the controller belongs to the first one; the menu has to act
        // for the selection.
        selected = { a.rawValue, b.rawValue };
        auto controller = controllerFor(a);
        std::unique_ptr<QMenu> before = menuOf(*controller);
        // 65536 and unlimited: a mixed selection marks no entry.
        EXPECT_EQ(checkedEntries(before.get(), "Download Speed Limit"), QStringList {});
        EXPECT_EQ(checkedEntries(before.get(), "Upload Speed Limit"), QStringList { "No Limit" });

        QAction* limits = findAction(before.get(), "Download Speed Limit");
        ASSERT_TRUE(limits && limits->menu());
        QAction* kb64 = findAction(limits->menu(), "64KB/s");
        ASSERT_TRUE(kb64);
        kb64->trigger();
        drain();

        // The limit is checked in the store and then in the engine, because the first could change
        // without the second ever hearing of it. The upload limit must still be 0, which stands
        // for no limit.
        for (const TorrentTaskID& id : { a, b }) {
            EXPECT_EQ(store->torrentRateLimits().value(id).downloadBytesPerSecond, 64 * 1024)
                << id.rawValue.toStdString();
            EXPECT_EQ(store->torrentRateLimits().value(id).uploadBytesPerSecond, 0);
            EXPECT_TRUE(
                waitForEngine(id, [](const TorrentEngineStatus& s) { return s.downloadRateLimit == 64 * 1024; }))
                << "libtorrent never got the limit of " << id.rawValue.toStdString();
        }
        // Marks are read from a newly built menu; the earlier one was made before the change.
        std::unique_ptr<QMenu> after = menuOf(*controller);
        EXPECT_EQ(checkedEntries(after.get(), "Download Speed Limit"), QStringList { "64KB/s" });
        EXPECT_EQ(checkedEntries(after.get(), "Upload Speed Limit"), QStringList { "No Limit" });

        // Chosen while another change holds the store: applied once it lets go.
        {
            // Holds the gate as another change would, so that the choice made below has to wait
            // for it.
            TaskMutationHold hold = runToEnd(store->beginTaskMutation());
            ASSERT_TRUE(hold.isHeld());
            QAction* upload = findAction(findAction(after.get(), "Upload Speed Limit")->menu(), "128KB/s");
            ASSERT_TRUE(upload);
            upload->trigger();
            // Gives a change that wrongly ignored the hold time to show up before the limit is
            // checked.
            spinEventLoop(std::chrono::milliseconds(100));
            EXPECT_EQ(store->torrentRateLimits().value(a).uploadBytesPerSecond, 0) << "changed under another's hold";
        }
        drain();
        for (const TorrentTaskID& id : { a, b }) {
            EXPECT_EQ(store->torrentRateLimits().value(id).uploadBytesPerSecond, 128 * 1024);
            EXPECT_TRUE(
                waitForEngine(id, [](const TorrentEngineStatus& s) { return s.uploadRateLimit == 128 * 1024; }));
        }

        // The row outside a selection limits its own task only.
        selected.clear();
        auto rowB = controllerFor(b);
        std::unique_ptr<QMenu> own = menuOf(*rowB);
        QAction* noLimit = findAction(findAction(own.get(), "Download Speed Limit")->menu(), "No Limit");
        ASSERT_TRUE(noLimit);
        noLimit->trigger();
        drain();
        // Lifting the limit of the second task must leave the first one at 65536, although both
        // were changed together before.
        EXPECT_EQ(store->torrentRateLimits().value(b).downloadBytesPerSecond, 0);
        EXPECT_EQ(store->torrentRateLimits().value(a).downloadBytesPerSecond, 64 * 1024);
        EXPECT_TRUE(waitForEngine(b, [](const TorrentEngineStatus& s) { return s.downloadRateLimit == 0; }));
    }

    TEST_F(TorrentRowStoreTest, RatioMarksFollowTheStoredOverridesAndANaNIsNeverSent)
    {
        const TorrentTaskID a = storeSeedingTask("ratio-a");
        const TorrentTaskID b = storeSeedingTask("ratio-b");
        ASSERT_TRUE(startSettled({ { a, TorrentState::Seeding }, { b, TorrentState::Seeding } }));
        selected = { a.rawValue, b.rawValue };
        auto controller = controllerFor(a);
        // Builds a menu at each call, so the marks reflect the overrides as they are then.
        auto marks = [&] {
            std::unique_ptr<QMenu> menu = menuOf(*controller);
            return checkedEntries(menu.get(), "Stop Seeding at Ratio");
        };
        // Neither task has an override yet, and the common absence is marked as "Manually".
        EXPECT_EQ(marks(), QStringList { "Manually" });

        // "1.0" from the menu of the selection sets both.
        {
            std::unique_ptr<QMenu> menu = menuOf(*controller);
            QAction* one = findAction(findAction(menu.get(), "Stop Seeding at Ratio")->menu(), "1.0");
            ASSERT_TRUE(one);
            one->trigger();
            drain();
        }
        // Reads the control state from the database, to see that the choice was stored for both
        // tasks.
        for (const TorrentTaskID& id : { a, b })
            EXPECT_EQ(storedControl(id)->stopSeedingRatioOverride, std::optional(1.0)) << id.rawValue.toStdString();

        // One change to the second task. The steps build on each other: the first task stays at
        // 1.0 throughout, and each step starts from the ratio the step before it left.
        struct Step {
            const char* what;
            std::optional<double> bRatio; // sent for b alone
            std::optional<double> storedForB;
            QStringList marks;
        };
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // 1.0005 is stored as it is but close enough to share the mark of 1.0. With 1.0 and 1.5
        // the tasks disagree and nothing is marked. NaN must leave the 1.5 of the step before, so
        // the last row depends on the second.
        const Step steps[] = {
            { "1.0 and 1.0005 are both 1.0", 1.0005, 1.0005, { "1.0" } },
            { "1.0 and 1.5 mark nothing, not even Manually", 1.5, 1.5, {} },
            { "NaN is not sent: 1.5 stays", nan, 1.5, {} },
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            // Sent for the second task alone, past the menu, which offers no entry for values such
            // as 1.0005 or NaN.
            TorrentContextMenuActions({ b.rawValue }, *store).setStopSeedingRatio(step.bRatio);
            drain();
            refreshOnce();
            EXPECT_EQ(storedControl(b)->stopSeedingRatioOverride, step.storedForB);
            // The task in the store must agree with the database, or the menu would mark a ratio
            // that isn't the stored one.
            EXPECT_EQ(store->findTask(b)->stopSeedingRatioOverride, step.storedForB);
            EXPECT_EQ(marks(), step.marks);
        }
        // NaN isn't equal even to itself, so asking whether it is the selected ratio has to answer
        // no.
        EXPECT_FALSE(TorrentContextMenuActions({ a.rawValue, b.rawValue }, *store).isStopSeedingRatioSelected(nan));
        EXPECT_EQ(storedControl(a)->stopSeedingRatioOverride, std::optional(1.0));
    }

    TEST_F(TorrentRowStoreTest, RetryConnectionToastsByOutcome)
    {
        // One task that can't retry and one that can, so that the cases cover each alone and both
        // together.
        const TorrentTaskID paused = storeHalfDonePausedTask("retry-paused");
        const TorrentTaskID magnet = storeMagnetTask("retry-magnet");
        ASSERT_TRUE(startSettled({ { paused, TorrentState::Paused }, { magnet, TorrentState::Downloading } }));

        struct Case {
            const char* what;
            QSet<QString> ids;
            RetryConnectionOutcome outcome;
            QStringList toasts;
            int retries; // reached the retry use case
        };
        const Case cases[] = {
            { "a paused task cannot retry", { paused.rawValue }, RetryConnectionOutcome::NoEligibleTask, {}, 0 },
            { "a downloading task retries", { magnet.rawValue }, RetryConnectionOutcome::AllStarted,
                { "Retrying connection" }, 1 },
            { "the paused one of two is left out", { paused.rawValue, magnet.rawValue },
                RetryConnectionOutcome::AllStarted, { "Retrying connection" }, 1 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Toasts and analytics are counted per case, so what the case before left is cleared
            // first.
            toasts.clear();
            analytics.clear();
            EXPECT_EQ(TorrentContextMenuActions(c.ids, *store).retryConnectionTasks().isEmpty(),
                c.outcome == RetryConnectionOutcome::NoEligibleTask);

            // Through the row's menu: the entry is enabled by the same test,
            // and an entry invoked with nothing eligible shows nothing.
            selected = c.ids.size() > 1 ? c.ids : QSet<QString> {};
            // The set has no fixed order, so either task may provide the row. That makes no
            // difference, as both belong to the selection.
            auto controller = controllerFor(TorrentTaskID(*c.ids.cbegin()));
            std::unique_ptr<QMenu> menu = menuOf(*controller);
            QAction* retry = findAction(menu.get(), "Retry Connection");
            ASSERT_TRUE(retry);
            EXPECT_EQ(retry->isEnabled(), c.outcome != RetryConnectionOutcome::NoEligibleTask);
            retry->trigger();
            EXPECT_EQ(toasts, c.toasts);
            // With no retry expected this is true at once. The exact count after settling is what
            // catches a retry that shouldn't have happened.
            EXPECT_TRUE(waitUntil([&] { return analytics.count("task_retry_connection_clicked") >= c.retries; }));
            settle(*store);
            EXPECT_EQ(analytics.count("task_retry_connection_clicked"), c.retries);
        }
        // An id the store doesn't know counts as not eligible.
        EXPECT_EQ(TorrentContextMenuActions({ QStringLiteral("gone") }, *store).retryConnection(),
            RetryConnectionOutcome::NoEligibleTask);
    }

    // Three tasks verified together: one with its payload deleted, one whose
    // check is already running. The caller hears once, with the joint outcome.
    TEST_F(TorrentRowStoreTest, AJointVerificationReportsOnceAndAnAlreadyRunningCheckIsLeftOut)
    {
        const TorrentTaskID sound = storeHalfDonePausedTask("joint-sound");
        const TorrentTaskID deleted = storeHalfDonePausedTask("joint-deleted");
        const TorrentTaskID running = storeHalfDonePausedTask("joint-running");
        // An hour on the test's clock keeps the checks open however quickly the engine finishes,
        // so they overlap for certain.
        startStore(3600);
        for (const TorrentTaskID& id : { sound, deleted, running })
            ASSERT_TRUE(settledIn(id, TorrentState::Paused)) << id.rawValue.toStdString();
        // Deleted after the task was restored, so the engine still believes in its half and has to
        // find out by checking.
        ASSERT_TRUE(QDir(payloadFolders.value(deleted)).removeRecursively());

        QList<Result> ownRun;
        std::function<void(Result)> ownCompletion = [&](Result r) { ownRun.append(r); };
        // This check is started and left open before the joint run begins, so the joint run meets
        // a task that is already being checked.
        ASSERT_TRUE(runToEnd(store->verifyDownloadedFiles(running, std::nullopt, false, false, ownCompletion)));

        const TorrentContextMenuActions actions({ sound.rawValue, deleted.rawValue, running.rawValue }, *store);
        EXPECT_TRUE(actions.canVerifyDownloadedFiles());
        QList<Result> joint;
        // The running task is part of the request but not of the run; its own caller gets its
        // result.
        actions.verifyDownloadedFiles([&](Result r) { joint.append(r); });
        // Sessions stay open on the test's clock until it moves an hour on.
        ASSERT_TRUE(waitUntil([&] { return analytics.count("verify_files_started") == 3; }));
        settle(*store);
        EXPECT_TRUE(joint.isEmpty()) << "reported before the checks ended";
        // Exactly the minimum duration, so the open checks may end at the next pass.
        advanceClock(3600);
        // Waits for both reports and for the sessions to close, because a report alone doesn't
        // show that the two checks are over.
        ASSERT_TRUE(refreshUntil([&] {
            return !joint.isEmpty() && !ownRun.isEmpty() && !store->hasOpenVerificationSession(sound)
                && !store->hasOpenVerificationSession(deleted);
        }));
        // One more pass gives a second report the chance to arrive before the count is checked.
        refreshOnce();
        // Completed, although one payload was gone: the outcome says that the checks ran to their
        // end, not that the data was there.
        EXPECT_EQ(joint, QList { Result::Completed }) << "reported more than once, or by the running check";
        EXPECT_EQ(analytics.count("verify_files_started"), 3);
        EXPECT_EQ(ownRun, QList { Result::Completed });
        // Checked for real: the deleted payload is gone from the task's progress.
        EXPECT_TRUE(refreshUntil([&] { return store->findTask(deleted)->progress == 0.0f; }));
        // The task holds about half its data. The loose bound proves that its progress survived
        // the check without depending on the exact share.
        EXPECT_GT(store->findTask(sound)->progress, 0.3f);
        for (const TorrentTaskID& id : { sound, deleted, running })
            EXPECT_EQ(stateOf(id), TorrentState::Paused) << "a paused task ends its check paused";
    }

    // A task whose check starts while the joint run is still starting the
    // others was eligible at the start and no longer is: the run fails.
    TEST_F(TorrentRowStoreTest, ATaskTakenByAnotherCheckMidRunFailsTheJointOutcome)
    {
        const TorrentTaskID x = storeHalfDonePausedTask("mid-x");
        const TorrentTaskID y = storeHalfDonePausedTask("mid-y");
        const TorrentTaskID z = storeHalfDonePausedTask("mid-z");
        startStore(3600);
        for (const TorrentTaskID& id : { x, y, z })
            ASSERT_TRUE(settledIn(id, TorrentState::Paused)) << id.rawValue.toStdString();
        // The run starts the tasks in the store's order: take the last one.
        TorrentTaskID last;
        // After the loop this holds the last task of the store's list.
        for (const TorrentTaskViewState& task : store->tasks())
            last = TorrentTaskID(task.id);

        QList<Result> joint;
        // Returns before all checks have started, which leaves room for the other check below to
        // take the last task first.
        TorrentContextMenuActions({ x.rawValue, y.rawValue, z.rawValue }, *store).verifyDownloadedFiles([&](Result r) {
            joint.append(r);
        });
        QList<Result> ownRun;
        std::function<void(Result)> ownCompletion = [&](Result r) { ownRun.append(r); };
        // Started straight after the joint run and for the task that run reaches last. By the time
        // the joint run gets there, the task is already taken.
        auto other = store->verifyDownloadedFiles(last, std::nullopt, false, false, ownCompletion);
        EXPECT_TRUE(runToEnd(std::move(other)));
        // Three checks in all: two from the joint run and the one that took the last task.
        ASSERT_TRUE(waitUntil([&] { return analytics.count("verify_files_started") == 3; }));
        settle(*store);
        advanceClock(3600);
        ASSERT_TRUE(refreshUntil([&] { return !joint.isEmpty() && !ownRun.isEmpty(); }));
        refreshOnce();
        // Unlike a task already being checked at the start, which is left out, one lost on the way
        // counts as a failure for the whole run. The check that took it completes normally.
        EXPECT_EQ(joint, QList { Result::Failed });
        EXPECT_EQ(ownRun, QList { Result::Completed });
    }

    // A magnet task still waiting for its metadata has nothing to check: its
    // verification fails, and one failure decides the joint outcome.
    TEST_F(TorrentRowStoreTest, AFailedCheckWinsTheJointOutcomeAndToastsCouldNotVerify)
    {
        const TorrentTaskID sound = storeHalfDonePausedTask("failing-sound");
        const TorrentTaskID magnet = storeMagnetTask("failing-magnet");
        ASSERT_TRUE(startSettled({ { sound, TorrentState::Paused }, { magnet, TorrentState::Downloading } }));
        // The magnet task is downloading without metadata, and still the entry is enabled for the
        // selection; the failure comes from the check itself.
        selected = { sound.rawValue, magnet.rawValue };
        auto controller = controllerFor(sound);
        std::unique_ptr<QMenu> menu = menuOf(*controller);
        QAction* verify = findAction(menu.get(), "Verify Downloaded Files");
        ASSERT_TRUE(verify && verify->isEnabled());
        verify->trigger();
        auto* box = qobject_cast<QMessageBox*>(controller->currentAlert());
        ASSERT_TRUE(box);
        QTest::mouseClick(buttonNamed(box, "Verify"), Qt::LeftButton);
        ASSERT_TRUE(refreshUntil([&] { return !toasts.isEmpty(); }));
        // Moves far ahead and runs two more passes, so that a late toast for the other task would
        // show up beside the first.
        advanceClock(3600);
        refreshOnce();
        refreshOnce();
        EXPECT_EQ(toasts, QStringList { "Couldn’t verify files" });
    }

    // --- through the row ---------------------------------------------------------------------------

    TEST_F(TorrentRowStoreTest, VerifyFromTheMenuChecksTheTaskAndToastsTheOutcome)
    {
        const TorrentTaskID id = storeHalfDonePausedTask("row-verify");
        ASSERT_TRUE(startSettled({ { id, TorrentState::Paused } }));
        auto controller = controllerFor(id);

        // Opens the question through the menu. It returns null when the entry is missing or
        // disabled. The menu is gone when this returns, while the alert belongs to the controller
        // and stays open.
        auto verifyFromMenu = [&]() -> QMessageBox* {
            std::unique_ptr<QMenu> menu = menuOf(*controller);
            QAction* verify = findAction(menu.get(), "Verify Downloaded Files");
            if (!verify || !verify->isEnabled())
                return nullptr;
            verify->trigger();
            return qobject_cast<QMessageBox*>(controller->currentAlert());
        };

        // Return cancels: nothing is checked, nothing is stored.
        QMessageBox* box = verifyFromMenu();
        ASSERT_TRUE(box);
        pressReturn(box);
        settle(*store);
        // Checks the controller, the store, the database and the analytics in turn, since a check
        // begun despite the cancel could show in one and not yet in another.
        EXPECT_FALSE(controller->hasPendingVerification());
        EXPECT_FALSE(store->hasOpenVerificationSession(id));
        EXPECT_FALSE(storedRecord(id)->verificationStartedAt);
        EXPECT_EQ(analytics.count("verify_files_started"), 0);
        EXPECT_TRUE(toasts.isEmpty());

        box = verifyFromMenu();
        ASSERT_TRUE(box);
        QAbstractButton* verify = buttonNamed(box, "Verify");
        ASSERT_TRUE(verify);
        QTest::mouseClick(verify, Qt::LeftButton);
        ASSERT_TRUE(refreshUntil([&] { return !toasts.isEmpty(); }));
        // The task is only half there, and the toast still says the files are verified: it reports
        // that the check finished.
        EXPECT_EQ(toasts, QStringList { "Files verified" });
        EXPECT_EQ(analytics.count("verify_files_started"), 1);
        EXPECT_FALSE(controller->hasPendingVerification());

        // Its payload deleted, the task is checked again and found empty.
        toasts.clear();
        // Removed behind the engine's back, so the next check has something to discover.
        ASSERT_TRUE(QDir(payloadFolders.value(id)).removeRecursively());
        box = verifyFromMenu();
        ASSERT_TRUE(box);
        QTest::mouseClick(buttonNamed(box, "Verify"), Qt::LeftButton);
        ASSERT_TRUE(refreshUntil([&] { return !toasts.isEmpty(); }));
        EXPECT_EQ(toasts, QStringList { "Files verified" });
        // The new check replaced the earlier progress, which is the proof that the files were
        // really read again.
        EXPECT_TRUE(refreshUntil([&] { return store->findTask(id)->progress == 0.0f; }));
    }

    // A finished, stopped task whose payload went: "Show in Folder" finds it
    // missing and says "File Not Found"; the row then offers to download it
    // again, and the list does not verify finished tasks.
    TEST_F(TorrentRowStoreTest, AFinishedTaskWithItsPayloadGoneIsFoundMissingAndOffersDownload)
    {
        const TorrentTaskID id = storeSeedingTask("gone-payload");
        // Changes the stored pause reason before the store starts, so that the finished task is
        // restored as Completed rather than Seeding.
        TorrentTaskControlState control = *storedControl(id);
        control.pauseReason = TorrentPauseReason::Manual;
        ASSERT_TRUE(repository.saveControlState(control).ok());
        ASSERT_TRUE(startSettled({ { id, TorrentState::Completed } }));
        // Deleted once the task is restored. The store doesn't know yet, which is why the menu
        // below still begins with "Start Task".
        ASSERT_TRUE(QDir(payloadFolders.value(id)).removeRecursively());
        auto controller = controllerFor(id);
        {
            std::unique_ptr<QMenu> menu = menuOf(*controller);
            EXPECT_EQ(menu->actions().first()->text(), "Start Task");
            QAction* reveal = findAction(menu.get(), "Show in Folder");
            ASSERT_TRUE(reveal && reveal->isEnabled());
            reveal->trigger();
        }
        // The payload is looked for in the background, so the alert comes some time after the
        // entry was triggered.
        ASSERT_TRUE(waitUntil([&] { return !alerts->alerts.isEmpty(); }, std::chrono::seconds(30)));
        settle(*store);
        ASSERT_EQ(alerts->alerts.size(), 1);
        EXPECT_EQ(alerts->alerts[0].title, "File Not Found");
        EXPECT_TRUE(alerts->alerts[0].message.contains("gone-payload")) << qPrintable(alerts->alerts[0].message);
        // The failed reveal is remembered on the task, and this flag is what turns the first menu
        // entry into "Download".
        ASSERT_TRUE(store->findTask(id)->downloadedFileMissing);
        EXPECT_EQ(stateOf(id), TorrentState::Completed);

        std::unique_ptr<QMenu> menu = menuOf(*controller);
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->actions().first()->text(), "Download");
        EXPECT_TRUE(menu->actions().first()->isEnabled());
        QAction* verify = findAction(menu.get(), "Verify Downloaded Files");
        ASSERT_TRUE(verify);
        EXPECT_FALSE(verify->isEnabled());
        // Calls the controller directly, past the disabled entry: with no task to verify it must
        // not ask either.
        controller->requestVerification(TorrentContextMenuActions({ id.rawValue }, *store));
        EXPECT_FALSE(controller->currentAlert());

        // "Download" starts it again: the engine runs the torrent.
        menu->actions().first()->trigger();
        settle(*store);
        // The engine has to run the torrent first; the state shown in the list follows with a
        // later refresh.
        EXPECT_TRUE(waitForEngine(id, [](const TorrentEngineStatus& s) { return !s.isPaused; }));
        EXPECT_TRUE(refreshUntil([&] { return stateOf(id) != TorrentState::Completed; }))
            << "still " << toString(*stateOf(id)).toStdString();
    }

    // Verifying a selection checks every task of it and says so once.
    TEST_F(TorrentRowStoreTest, VerifyingASelectionChecksEachTaskAndToastsOnce)
    {
        const TorrentTaskID a = storeHalfDonePausedTask("selection-a");
        const TorrentTaskID b = storeHalfDonePausedTask("selection-b");
        const TorrentTaskID seeding = storeSeedingTask("selection-seeding");
        ASSERT_TRUE(startSettled({
            { a, TorrentState::Paused },
            { b, TorrentState::Paused },
            { seeding, TorrentState::Seeding },
        }));
        selected = { a.rawValue, b.rawValue, seeding.rawValue };
        // The row of the second task opens the menu; the selection, not the row, decides what is
        // verified.
        auto controller = controllerFor(b);
        std::unique_ptr<QMenu> menu = menuOf(*controller);
        QAction* verify = findAction(menu.get(), "Verify Downloaded Files");
        ASSERT_TRUE(verify && verify->isEnabled());
        verify->trigger();
        auto* box = qobject_cast<QMessageBox*>(controller->currentAlert());
        ASSERT_TRUE(box);
        // The selection changes while the question is up: the set asked about is verified.
        selected = { b.rawValue };
        QTest::mouseClick(buttonNamed(box, "Verify"), Qt::LeftButton);
        ASSERT_TRUE(refreshUntil([&] { return !toasts.isEmpty(); }));
        refreshOnce();
        EXPECT_EQ(toasts, QStringList { "Files verified" });
        // The seeding task is not verified from the list.
        EXPECT_EQ(analytics.count("verify_files_started"), 2);
        // Two completed checks behind a single toast: the tasks are checked one by one and
        // reported together.
        const auto completed = analytics.named("verify_files_completed");
        ASSERT_EQ(completed.size(), 2);
        EXPECT_EQ(stateOf(seeding), TorrentState::Seeding);
    }

    // While the session is not running a Delete Task and Files request shows nothing.
    TEST_F(TorrentRowStoreTest, DeleteTaskAndFilesAsksNothingWithoutARunningSession)
    {
        // The store is built by hand and not started, as `startStore` would bring the session up.
        TorrentStore::Dependencies dependencies;
        dependencies.memoryMonitor = &memoryMonitor;
        dependencies.clock = [this] { return now(); };
        dependencies.delayScheduler = [](QObject*, std::chrono::milliseconds, std::function<void()>) {};
        dependencies.runsRefreshTimer = false;
        store = std::make_unique<TorrentStore>(makeContainer(playback), std::move(dependencies));
        ASSERT_FALSE(store->isSessionRunning());
        TorrentTaskViewState task;
        task.id = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
        task.name = QStringLiteral("idle");
        task.state = TorrentState::Paused;
        task.addedDate = now();
        // Puts the task straight into the list. No engine or database entry stands behind it.
        store->publishTasks({ task });
        auto controller = controllerFor(TorrentTaskID(task.id));
        controller->requestDeleteTaskAndFiles();
        // True at once if no summary was begun. The wait that follows gives an alert opened late
        // the time to appear.
        EXPECT_TRUE(waitUntil([&] { return !controller->isPreparingDeleteSummary(); }));
        spinEventLoop(std::chrono::milliseconds(100));
        EXPECT_FALSE(controller->currentAlert());
        EXPECT_EQ(rowBreadcrumbCount("delete_task_and_files_alert_presented"), 0);
        EXPECT_TRUE(store->findTask(TorrentTaskID(task.id)));
    }

    // Stands in for the import flow: it records the links it is offered and imports nothing. A
    // confirmation is answered with yes at once, so no question holds a link back.
    class RecordingImports final : public ExternalImportHandling {
    public:
        QList<QUrl> handled;
        void handle(const QList<QUrl>& urls) override { handled.append(urls); }
        void presentImportLimitConfirmation(std::function<void()> onConfirm) override { onConfirm(); }
    };

    // The task's link copied from the menu lands on the clipboard, and the
    // clipboard monitor - the real one, over the real clipboard - does not
    // offer it back for import; a link the user copies afterwards it does.
    TEST_F(TorrentRowStoreTest, ACopiedMagnetLinkIsNotOfferedBackByTheClipboardMonitor)
    {
        const TorrentTaskID id = storeSeedingTask("copied link");
        ASSERT_TRUE(startSettled({ { id, TorrentState::Seeding } }));
        auto defaults = std::make_shared<UserDefaults>(sandbox.path(QStringLiteral("clipboard.ini")));
        defaults->setValue(QString::fromLatin1(ClipboardMonitor::monitoringEnabledKey), true);
        // Declared before the monitor, which keeps a pointer to it and so must be destroyed first.
        RecordingImports imports;
        // Polling once an hour keeps the monitor's own timer out of the test, which calls
        // `pollPasteboard` at the moments it wants to check.
        ClipboardMonitor monitor({ defaults, std::make_shared<QtClipboardPasteboard>(), &extractMagnetLinks, &imports,
            std::chrono::hours(1) });
        // Put there before monitoring is switched on, so the clipboard's first content is known
        // and holds no link.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        monitor.setMonitoringEnabled(true, true);

        TorrentRowEnvironment environment;
        environment.store = store.get();
        environment.showToast.handler = [this](const ToastConfiguration& toast) { toasts.append(toast.message); };
        environment.logEvent = [](AnalyticsEvent, const AnalyticsParameters&) {};
        // Connected to the real monitor here, where the fixture's own controllers drop the call.
        // This is how the monitor learns which link to skip.
        environment.suppressClipboardMagnetLink
            = [&monitor](const QString& link) { monitor.suppressNextClipboardMagnetLink(link); };
        TorrentRowController controller(id.rawValue, environment);
        std::unique_ptr<QMenu> menu(controller.makeContextMenu(nullptr, {}));
        QAction* copy = findAction(menu.get(), "Copy Magnet Link");
        ASSERT_TRUE(copy && copy->isEnabled());
        copy->trigger();

        const QString link = QApplication::clipboard()->text();
        EXPECT_TRUE(link.startsWith(QStringLiteral("magnet:?xt=urn:btih:") + id.rawValue)) << qPrintable(link);
        EXPECT_EQ(link, *store->magnetLink(id));
        EXPECT_EQ(toasts, QStringList { "Magnet link copied" });
        QCoreApplication::processEvents();
        monitor.pollPasteboard();
        EXPECT_TRUE(imports.handled.isEmpty()) << qPrintable(imports.handled.value(0).toString());

        // Suppressed once: the user's own copy of it later is offered.
        QApplication::clipboard()->setText(QStringLiteral("elsewhere"));
        QCoreApplication::processEvents();
        monitor.pollPasteboard();
        QApplication::clipboard()->setText(link);
        QCoreApplication::processEvents();
        monitor.pollPasteboard();
        // One import in all: the copy from the menu was skipped, and the same link copied by the
        // user was not.
        ASSERT_EQ(imports.handled.size(), 1);
        EXPECT_TRUE(imports.handled[0].toString().contains(id.rawValue));
    }

    // --- alerts ----------------------------------------------------------------------------------

    // Return on every alert the row opens answers the harmless choice, even
    // with the destructive button focused: store, engine, database and files stay.
    TEST_F(TorrentRowStoreTest, ReturnOnEveryAlertRemovesNothing)
    {
        const TorrentTaskID id = storeHalfDonePausedTask("kept");
        ASSERT_TRUE(startSettled({ { id, TorrentState::Paused } }));
        ASSERT_EQ(footprint(id), untouched);
        auto controller = controllerFor(id);

        struct Case {
            const char* what;
            std::function<void()> open;
            QString destructive; // the button Return must not choose
        };
        // Run twice, first over the window and then without one. Each pass must leave the task as
        // it was, because the next case starts from the same one.
        const Case cases[] = {
            { "Delete Task", [&] { controller->requestDeleteTask(); }, "Delete" },
            { "Delete Task and Files", [&] { controller->requestDeleteTaskAndFiles(); }, "Delete" },
            { "Verify Downloaded Files",
                [&] { controller->requestVerification(TorrentContextMenuActions({ id.rawValue }, *store)); },
                "Verify" },
            { "scan result",
                [&] {
                    controller->handleRiskTagSelection(
                        TorrentSecurityScanAlert(TorrentSecurityScanAlert::Kind::HighRisk));
                },
                "Delete Task and Files" },
        };
        // The focused destructive button, as a user might have left it.
        auto destructiveOf = [](QDialog* alert, const QString& title) -> QAbstractButton* {
            if (auto* box = qobject_cast<QMessageBox*>(alert))
                return buttonNamed(box, title);
            if (auto* files = qobject_cast<DeleteTaskAndFilesAlert*>(alert))
                return files->deleteButton();
            return nullptr;
        };
        // Settles and refreshes before looking, so that a removal or check already on its way
        // would have shown up.
        auto expectUntouched = [&] {
            settle(*store);
            refreshOnce();
            EXPECT_EQ(footprint(id), untouched);
            EXPECT_FALSE(store->hasOpenVerificationSession(id));
            EXPECT_FALSE(storedRecord(id)->verificationStartedAt);
            EXPECT_EQ(stateOf(id), TorrentState::Paused);
            EXPECT_TRUE(toasts.isEmpty()) << qPrintable(toasts.join(", "));
        };
        // Over the main window, as a window-modal sheet.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            c.open();
            // The alert for the files opens once its summary is ready, so the wait is needed for
            // that case.
            ASSERT_TRUE(waitUntil([&] { return controller->currentAlert() != nullptr; }, std::chrono::seconds(10)));
            QDialog* alert = controller->currentAlert();
            QAbstractButton* destructive = destructiveOf(alert, c.destructive);
            ASSERT_TRUE(destructive);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(alert));
            // The hard case for Return: a focused push button in a dialog usually takes the key
            // itself.
            destructive->setFocus();
            pressReturn(alert);
            EXPECT_FALSE(controller->currentAlert());
            expectUntouched();
        }
        // Without a window each alert runs its own modal loop; Return is
        // pressed from inside it.
        window.reset();
        int answered = 0;
        // `open` doesn't return while a modal loop runs, so the key has to come from a timer that
        // this loop keeps serving.
        QTimer answer;
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QDialog* alert = controller->currentAlert();
            if (!alert || !alert->isVisible())
                return;
            // The timer doesn't know which case is open, so it tries the button names of all of
            // them and focuses what it finds.
            for (const Case& c : cases)
                if (QAbstractButton* destructive = destructiveOf(alert, c.destructive))
                    destructive->setFocus();
            QTest::keyClick(alert, Qt::Key_Return);
            ++answered;
        });
        answer.start();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string("modal ") + c.what);
            const int before = answered;
            c.open();
            // The files question returns from `open` before its alert exists. Waiting for a new
            // answer, a closed alert and a finished summary covers both that case and the ones
            // answered inside `open`.
            ASSERT_TRUE(waitUntil(
                [&] {
                    return answered > before && !controller->currentAlert() && !controller->isPreparingDeleteSummary();
                },
                std::chrono::seconds(10)));
            expectUntouched();
        }
        // Eight alerts were opened, four over the window and four without it, and exactly four
        // leave this breadcrumb.
        EXPECT_EQ(rowBreadcrumbCount("modal_presented"), 4);
        EXPECT_EQ(analytics.count("verify_files_started"), 0);
    }

    TEST_F(TorrentRowStoreTest, DeleteTaskAndFilesAsksOnceThenTrashesTheFilesAndDropsTheTask)
    {
        const TorrentTaskID id = storeSeedingTask("trashed");
        ASSERT_TRUE(startSettled({ { id, TorrentState::Seeding } }));
        auto controller = controllerFor(id);

        // Two quick requests: one summary, one dialog.
        controller->requestDeleteTaskAndFiles();
        // This second request arrives while the summary of the first is being prepared. The third
        // one below comes when the dialog is already up, so both moments are covered.
        controller->requestDeleteTaskAndFiles();
        ASSERT_TRUE(waitUntil([&] { return controller->currentAlert() != nullptr; }, std::chrono::seconds(10)));
        controller->requestDeleteTaskAndFiles();
        settle(*store);
        EXPECT_EQ(rowBreadcrumbCount("delete_task_and_files_alert_presented"), 1);
        auto* alert = qobject_cast<DeleteTaskAndFilesAlert*>(controller->currentAlert());
        ASSERT_TRUE(alert);
        ASSERT_TRUE(alert->accessory());
        // The summary names the payload that is about to be moved, here the torrent's own name.
        EXPECT_EQ(alert->accessory()->summary().displayName, "trashed");

        QTest::mouseClick(alert->deleteButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }, std::chrono::seconds(30)));
        EXPECT_EQ(toasts, QStringList { "The task and files have been deleted" });
        settle(*store);
        // Gone from list, engine, database and disk. The two checks below then tell moving to the
        // Trash from deleting outright.
        EXPECT_EQ(footprint(id), Footprint {});
        EXPECT_TRUE(QFileInfo::exists(trashFiles() + QStringLiteral("/trashed"))) << "the payload is not in the Trash";
        EXPECT_TRUE(QFileInfo::exists(trashFiles() + QStringLiteral("/trashed/a.bin")));
    }

    // While the files summary is prepared the row is asking already: a
    // click on Remove or another alert in that time opens no second question
    // over the first.
    TEST_F(TorrentRowStoreTest, OneQuestionAtATimeWhileTheFilesSummaryIsPrepared)
    {
        const TorrentTaskID id = storeSeedingTask("one-question");
        ASSERT_TRUE(startSettled({ { id, TorrentState::Seeding } }));
        auto controller = controllerFor(id);
        struct Case {
            const char* what;
            std::function<void()> second;
        };
        const Case cases[] = {
            { "Remove", [&] { controller->requestDeleteTask(); } },
            { "risk tag",
                [&] {
                    controller->handleRiskTagSelection(
                        TorrentSecurityScanAlert(TorrentSecurityScanAlert::Kind::LowRisk));
                } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            rowBreadcrumbs.clear();
            controller->requestDeleteTaskAndFiles();
            // If the summary were already done, the second request would meet an open dialog and
            // the case would test something else.
            ASSERT_TRUE(controller->isPreparingDeleteSummary());
            c.second();
            ASSERT_TRUE(waitUntil([&] { return !controller->isPreparingDeleteSummary(); }));
            settle(*store);
            // Collects the visible dialogs of the whole application and those below the window,
            // each once. Asking the controller for its current alert wouldn't reveal a second one.
            QList<QDialog*> open;
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
                    open.append(dialog);
            for (QWidget* child : window->findChildren<QDialog*>())
                if (child->isVisible() && !open.contains(static_cast<QDialog*>(child)))
                    open.append(static_cast<QDialog*>(child));
            EXPECT_EQ(open.size(), 1);
            ASSERT_TRUE(controller->currentAlert());
            EXPECT_TRUE(open.contains(controller->currentAlert()));
            EXPECT_TRUE(qobject_cast<DeleteTaskAndFilesAlert*>(controller->currentAlert()))
                << "the first request is the one asked";
            // Closes the question so that the next case starts without one. Rejecting it must not
            // touch the task either.
            for (QDialog* dialog : open)
                dialog->reject();
            QCoreApplication::processEvents();
            EXPECT_FALSE(controller->currentAlert());
            EXPECT_EQ(footprint(id), untouched);
        }
    }

    // The other confirmed removals: "Delete" keeps the files where they are;
    // the scan result's deletion trashes them with a toast of its own.
    TEST_F(TorrentRowStoreTest, ConfirmedRemovalsTrashOnlyWhenAskedAndToastTheirOutcome)
    {
        const TorrentTaskID kept = storeSeedingTask("record-only");
        const TorrentTaskID risky = storeSeedingTask("risky");
        ASSERT_TRUE(startSettled({ { kept, TorrentState::Seeding }, { risky, TorrentState::Seeding } }));
        // A removal from opening its alert to the toast. `trashed` decides both where the files
        // must be and where they must not.
        struct Case {
            TorrentTaskID id;
            std::function<void(TorrentRowController&)> open;
            QString button;
            QString toast;
            bool trashed;
        };
        const Case cases[] = {
            { kept, [](TorrentRowController& row) { row.requestDeleteTask(); }, "Delete", "The task has been deleted",
                false },
            { risky,
                [](TorrentRowController& row) {
                    row.handleRiskTagSelection(TorrentSecurityScanAlert(TorrentSecurityScanAlert::Kind::HighRisk));
                },
                "Delete Task and Files", "Risky file moved to Trash", true },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.toast.toStdString());
            toasts.clear();
            auto controller = controllerFor(c.id);
            c.open(*controller);
            // No wait here, unlike for the files question: these alerts need no summary and are
            // open when the call returns.
            auto* box = qobject_cast<QMessageBox*>(controller->currentAlert());
            ASSERT_TRUE(box);
            QAbstractButton* button = buttonNamed(box, c.button);
            ASSERT_TRUE(button);
            QTest::mouseClick(button, Qt::LeftButton);
            ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }, std::chrono::seconds(30)));
            EXPECT_EQ(toasts, QStringList { c.toast });
            settle(*store);
            const QString name = QFileInfo(payloadFolders.value(c.id)).fileName();
            // The task is gone in both cases. The files stay in their folder for "Delete", where
            // `trashed` is false, and have left it for the risky task.
            EXPECT_EQ(footprint(c.id), (Footprint { false, false, false, !c.trashed }));
            EXPECT_EQ(QFileInfo::exists(trashFiles() + u'/' + name), c.trashed);
        }
    }

    TEST_F(TorrentRowStoreTest, PauseDownloadFromTheScanResultPausesTheTorrentInTheEngine)
    {
        // A magnet task is still downloading, which gives the button something to pause.
        const TorrentTaskID id = storeMagnetTask("scan-pause");
        ASSERT_TRUE(startSettled({ { id, TorrentState::Downloading } }));
        auto controller = controllerFor(id);
        controller->handleRiskTagSelection(TorrentSecurityScanAlert(TorrentSecurityScanAlert::Kind::MediumRisk));
        auto* box = qobject_cast<QMessageBox*>(controller->currentAlert());
        ASSERT_TRUE(box);
        QTest::mouseClick(buttonNamed(box, "Pause Download"), Qt::LeftButton);
        EXPECT_FALSE(controller->currentAlert());
        ASSERT_FALSE(rowBreadcrumbs.isEmpty());
        EXPECT_EQ(rowBreadcrumbs.last().first, "security_scan_result_alert_completed");
        EXPECT_EQ(rowBreadcrumbs.last().second.value("action"), "pause_download");
        // The pause must reach the list, then the engine, then the database. It is stored as a
        // manual pause, the same reason the helpers use for tasks paused by hand.
        EXPECT_TRUE(settledIn(id, TorrentState::Paused));
        EXPECT_TRUE(waitForEngine(id, [](const TorrentEngineStatus& s) { return s.isPaused; }));
        EXPECT_EQ(storedControl(id)->pauseReason, TorrentPauseReason::Manual);
        EXPECT_EQ(footprint(id).stored, true);
        EXPECT_TRUE(toasts.isEmpty());
    }

    // Removed and added again while the question was up: same id, a new
    // added date. Confirming the old question deletes nothing of the new task.
    TEST_F(TorrentRowStoreTest, ATaskAddedAgainWhileAskedKeepsItsFiles)
    {
        // Made here rather than by a helper, because the same torrent file is needed again to add
        // the task a second time.
        const MadeTorrent torrent
            = makeTorrent({ .name = "readded", .files = { { "a.bin", 120'000 } }, .layout = TorrentLayout::v1 });
        const QString save = savePath(QStringLiteral("readded"));
        copyPayload(torrent, save);
        const TorrentTaskID id(QString::fromStdString(torrent.nativeId));
        TorrentTaskRecord record = recordFor(id, QStringLiteral("readded"), save);
        record.source = TorrentTaskSource::torrentFile(qs(torrent.torrentFile));
        // No pause reason is set, so the finished task is restored as seeding.
        TorrentTaskControlState control;
        control.id = id;
        ASSERT_TRUE(repository.upsert(record, control).ok());
        payloadFolders.insert(id, save + QStringLiteral("/readded"));
        ASSERT_TRUE(startSettled({ { id, TorrentState::Seeding } }));
        // Kept to prove later that the task added again is a new one; the id can't tell them
        // apart.
        const QDateTime firstAdded = store->findTask(id)->addedDate;
        auto controller = controllerFor(id);

        controller->requestDeleteTaskAndFiles();
        ASSERT_TRUE(waitUntil([&] { return controller->currentAlert() != nullptr; }, std::chrono::seconds(10)));
        auto* alert = qobject_cast<DeleteTaskAndFilesAlert*>(controller->currentAlert());
        ASSERT_TRUE(alert);

        std::optional<TorrentRemoveResult> removed;
        // Kept in a variable on purpose: the coroutine uses the lambda's captures after it is
        // suspended, so the lambda has to outlive it.
        auto removing = [&]() -> QCoro::Task<> {
            auto removal = store->removeTorrent(id, false);
            removed = co_await removal;
        };
        runToEnd(removing());
        ASSERT_TRUE(removed && removed->isRemoved());
        settle(*store);
        // Two minutes on the test's clock give the new task an added date that differs from the
        // first.
        advanceClock(120);
        const TorrentAddResult added = runToEnd(store->addTorrent(qs(torrent.torrentFile), save,
            TorrentTaskCreationSource::TorrentFile, {}, std::nullopt, TorrentImportStartMode::StartNow, std::nullopt));
        ASSERT_TRUE(std::holds_alternative<TorrentTaskID>(added));
        // The same torrent gives the same id, which is what makes the open question look as if it
        // were about the new task.
        ASSERT_EQ(std::get<TorrentTaskID>(added), id);
        ASSERT_TRUE(refreshUntil([&] { return store->findTask(id).has_value(); }));
        ASSERT_NE(store->findTask(id)->addedDate, firstAdded);

        // The old dialog is still the controller's alert, so the click below really confirms the
        // question about the removed task.
        ASSERT_EQ(controller->currentAlert(), alert);
        QTest::mouseClick(alert->deleteButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
        settle(*store);
        refreshOnce();
        EXPECT_EQ(footprint(id), untouched);
        EXPECT_FALSE(QFileInfo::exists(trashFiles() + QStringLiteral("/readded")));
        // Nothing was deleted, so the row mustn't claim that something was.
        EXPECT_TRUE(toasts.isEmpty()) << qPrintable(toasts.join(", "));
    }

    // --- through the list, with the mouse ----------------------------------------------------------

    // The list over the store, as the main window shows it: the user's
    // selection edits come back as the window's selection.
    class TorrentRowStoreListTest : public TorrentRowStoreTest {
    protected:
        // The list refers to the store and has to go first. As a local of the test it does, since
        // the store is released in `TearDown`.
        std::unique_ptr<TorrentListView> makeList()
        {
            auto list = std::make_unique<TorrentListView>(*store, TorrentListView::Callbacks {});
            TorrentRowEnvironment environment;
            environment.showToast.handler = [this](const ToastConfiguration& toast) { toasts.append(toast.message); };
            environment.logEvent = [](AnalyticsEvent, const AnalyticsParameters&) {};
            environment.breadcrumb = [](const QString&, const QString&, const QVariantMap&) {};
            list->setRowEnvironment(environment);
            showOverStore(*list, *store);
            followStore(*list, *store);
            return list;
        }
        static void click(TorrentListView& list, QPoint p, Qt::MouseButton button = Qt::LeftButton,
            Qt::KeyboardModifiers modifiers = {})
        {
            // Sent to the window rather than to a widget, so that Qt finds the target under the
            // pointer as it does for a real mouse.
            QTest::mouseClick(list.windowHandle(), button, modifiers, inWindow(list, p));
            QCoreApplication::processEvents();
            // The next click is one of its own, not the second of a double-click.
            QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 20);
        }
        // The menu a right click on the row opens, as it is on screen.
        static QMenu* openMenu(TorrentListView& list, const QString& id)
        {
            // The right click goes through the list, so it may change the selection as it would
            // for a user. The result is null when no menu opened.
            click(list, cardPoint(list, id), Qt::RightButton);
            return qobject_cast<QMenu*>(QApplication::activePopupWidget());
        }
        static void closeMenus()
        {
            // Closes one popup after another, since an open submenu is a popup as well as its
            // parent.
            while (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            QCoreApplication::processEvents();
        }
    };

    TEST_F(TorrentRowStoreListTest, SixtyFourKilobytesChosenFromTheMenuOfTwoSelectedRowsLimitsBothInTheEngine)
    {
        const TorrentTaskID a = storeSeedingTask("list-a");
        const TorrentTaskID b = storeSeedingTask("list-b");
        ASSERT_TRUE(startSettled({ { a, TorrentState::Seeding }, { b, TorrentState::Seeding } }));
        auto list = makeList();

        // A plain click selects the first row alone; the click with Control adds the second.
        click(*list, cardPoint(*list, a.rawValue));
        click(*list, cardPoint(*list, b.rawValue), Qt::LeftButton, Qt::ControlModifier);
        ASSERT_EQ(list->selection().selectedIDs, (QSet<QString> { a.rawValue, b.rawValue }));

        QMenu* menu = openMenu(*list, b.rawValue);
        ASSERT_TRUE(menu);
        EXPECT_EQ(list->selection().selectedIDs.size(), 2) << "the right click inside the selection kept it";
        EXPECT_FALSE(findAction(menu, "Copy Magnet Link")) << "a selection's menu has no single-task entries";
        QAction* limits = findAction(menu, "Download Speed Limit");
        ASSERT_TRUE(limits && limits->menu());
        QAction* kb64 = findAction(limits->menu(), "64KB/s");
        ASSERT_TRUE(kb64);
        // Neither task has a limit yet, so the mark found later can come from this choice alone.
        EXPECT_FALSE(kb64->isChecked());
        kb64->trigger();
        closeMenus();
        settle(*store);
        for (const TorrentTaskID& id : { a, b })
            EXPECT_TRUE(waitForEngine(id, [](const TorrentEngineStatus& s) {
                return s.downloadRateLimit == 64 * 1024;
            })) << id.rawValue.toStdString();

        // Opened on the other row this time: the selection is still both tasks, so the mark means
        // that both have the limit.
        menu = openMenu(*list, a.rawValue);
        ASSERT_TRUE(menu);
        EXPECT_EQ(checkedEntries(menu, "Download Speed Limit"), QStringList { "64KB/s" });
        closeMenus();
    }

    // The row's Remove button asks; Return answers "Cancel".
    TEST_F(TorrentRowStoreListTest, ReturnOnTheRemoveButtonsQuestionKeepsEverything)
    {
        const TorrentTaskID id = storeSeedingTask("list-kept");
        ASSERT_TRUE(startSettled({ { id, TorrentState::Seeding } }));
        auto list = makeList();
        const QRectF card = list->cardRect(id.rawValue);
        // The pointer is put on the card first, because the position of the Remove button is
        // worked out from the paint state, and that is read after the hover.
        QTest::mouseMove(list->windowHandle(), list->viewport()->mapTo(list.get(), card.center().toPoint()));
        ASSERT_EQ(list->hoveredTaskID(), std::optional(id.rawValue));
        const TorrentTaskViewState task = list->tasks()[0];
        const QPoint remove
            = list->rowDelegate().layout(card, task, list->paintState(task)).removeButton().center().toPoint();
        // Makes sure the computed point really hits the button; otherwise the click would land
        // elsewhere and the test would say nothing about the question.
        ASSERT_EQ(list->elementAt(remove), TorrentRowElement::RemoveButton);
        click(*list, remove);
        TorrentRowController* controller = list->rowController(id.rawValue);
        ASSERT_TRUE(controller && controller->currentAlert());
        pressReturn(controller->currentAlert());
        settle(*store);
        refreshOnce();
        EXPECT_EQ(footprint(id), untouched);
        EXPECT_EQ(list->listModel().rowOf(id.rawValue), 0);
        EXPECT_TRUE(toasts.isEmpty());
    }

} // namespace
} // namespace vx::test
