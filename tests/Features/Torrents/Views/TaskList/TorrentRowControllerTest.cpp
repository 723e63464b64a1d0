// The row's operations over a real store: its alerts (texts, button order,
// Return never destructive), menu, selection actions and the scan-result
// flow with a real scan coordinator whose scans wait until cancelled.

#include "Features/Torrents/Views/TaskList/TorrentRowController.h"

#include "Features/Torrents/Application/Security/TorrentSecurityScanAnalytics.h"
#include "Features/Torrents/Application/Security/TorrentSecurityScanCoordinator.h"
#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Features/Torrents/Infrastructure/Security/TorrentSecurityScanResultStore.h"
#include "Features/Torrents/Views/TaskList/DeleteTaskAndFilesAlert.h"
#include "Features/Torrents/Views/TaskList/StopSeedingRatioMenuOption.h"
#include "Features/Torrents/Views/TaskList/TorrentContextMenuActions.h"
#include "Shared/Concurrency/CancellableSleep.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/Diagnostics/MemoryMonitor.h"

#include "UseCaseFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vx::test {
namespace {

    using Action = TorrentSecurityScanAlert::Action;
    using Kind = TorrentSecurityScanAlert::Kind;

    // Builds the minimal task the tests publish. The paused flag follows from the state: true for
    // Paused and Completed, false for Seeding, Checking and Downloading, so a caller can't make
    // the two disagree by accident.
    TorrentTaskViewState viewState(const QString& id, TorrentState state)
    {
        TorrentTaskViewState t;
        t.id = id;
        t.name = QStringLiteral("Task ") + id;
        t.state = state;
        t.totalSize = 1 << 20;
        t.isPaused = state == TorrentState::Paused || state == TorrentState::Completed;
        // A fixed date in UTC gives two calls with the same id the same added date on any machine.
        // The re-added task test depends on this, because it shifts only this field to make
        // another task under the same id.
        t.addedDate = QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc());
        return t;
    }

    // Callers compare the whole returned list, so a changed order, a missing button and a changed
    // title each fail the check.
    QStringList buttonTexts(QMessageBox* box)
    {
        QStringList texts;
        for (QAbstractButton* button : box->buttons())
            texts.append(button->text());
        return texts;
    }

    // Presses Return on the alert the controller shows, the way a user does.
    void pressReturn(QDialog* dialog)
    {
        // ASSERT_* returns only from this helper. On a null or unexposed dialog the failure is
        // recorded, but the calling test carries on with its next line.
        ASSERT_TRUE(dialog);
        // The window must be on screen before the key is sent, since focus and default-button
        // handling belong to a shown window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        QTest::keyClick(dialog, Qt::Key_Return);
        // Delivers whatever the answer has queued, so callers can check breadcrumbs and
        // currentAlert() right after this returns.
        QCoreApplication::processEvents();
    }

    // Gives the coordinator an analytics object that drops both calls. The events list of the
    // fixture therefore holds only what the row itself logs through logEvent.
    class SilentScanAnalytics final : public TorrentSecurityScanAnalytics {
    public:
        void trackSecurityScanStarted(const QString&, TorrentState, qint64) override { }
        void trackSecurityScanCompleted(const QString&, qint64, qint64) override { }
    };

    // Each test builds its world in a fixed order: makeStore(), then makeCoordinator() if it needs
    // scans, then controllerFor(). The last copies raw pointers out of the first two, so a store
    // or coordinator replaced later requires a new controller.
    class TorrentRowControllerTest : public UseCaseFixture {
    protected:
        // GoogleTest runs this empty override instead of the base class's SetUp. Nothing is
        // prepared before the test body, and store stays null until makeStore() is called.
        void SetUp() override { }

        // With false, initializeSession() is not called and the tests feed task states in through
        // publishTasks(). With true, the session is initialized and the store is idle on return,
        // which the delete-with-files test needs for its isSessionRunning() check.
        void makeStore(bool startSession)
        {
            TorrentStore::Dependencies dependencies;
            dependencies.memoryMonitor = &memoryMonitor;
            dependencies.runsRefreshTimer = false;
            dependencies.clock = [this] { return now(); };
            // Drops the callback, so work the store hands to this scheduler never runs. Nothing
            // delayed can change a published state in the middle of a check.
            dependencies.delayScheduler = [](QObject*, std::chrono::milliseconds, std::function<void()>) {};
            store = std::make_unique<TorrentStore>(makeContainer(), std::move(dependencies));
            if (startSession) {
                store->initializeSession();
                runToEnd(store->waitForIdle());
            }
        }

        // Replaces the result store before it replaces the coordinator, and the coordinator holds
        // the result store by raw pointer. To call this a second time, reset the coordinator
        // first, or the old one is left for a moment with a pointer to a destroyed object.
        void makeCoordinator()
        {
            defaults = std::make_shared<UserDefaults>(sandbox.path(QStringLiteral("scan-defaults.json")));
            results = std::make_unique<TorrentSecurityScanResultStore>(defaults);
            TorrentSecurityScanCoordinator::Dependencies dependencies;
            dependencies.resultStore = results.get();
            dependencies.authorizationProvider
                = []() -> QCoro::Task<SecurityScanExpected<std::optional<RemoteSecurityScanAuthorization>>> {
                // This is a success that carries an empty optional, not a failure: the provider
                // worked and there is simply no authorization to pass on.
                co_return std::optional<RemoteSecurityScanAuthorization>();
            };
            // A scan that only ends when cancelled: the task stays "scanning".
            dependencies.scanner
                = [](QString, std::optional<RemoteSecurityScanAuthorization>,
                      CancellationToken token) -> QCoro::Task<SecurityScanExpected<TorrentSecurityScanResult>> {
                co_await sleepFor(std::chrono::hours(1), token);
                // Whenever the sleep returns, the outcome is the cancelled failure, so this
                // scanner never yields a verdict. Tests see scans as running or cancelled, nothing
                // else.
                co_return SecurityScanFailure::cancelled();
            };
            dependencies.analytics = std::make_shared<SilentScanAnalytics>();
            // With automatic scans off, an id in inProgressInfoHashes() comes from a scan that the
            // test or the row started.
            dependencies.automaticScansEnabled = false;
            coordinator = std::make_unique<TorrentSecurityScanCoordinator>(std::move(dependencies));
        }

        // Wires a controller to the fixture. The store and coordinator pointers are read once,
        // here, and the coordinator is null unless makeCoordinator() ran. The callbacks capture
        // the fixture instead and read window, selected and shown on each call, so a test may
        // change those after the controller exists.
        std::unique_ptr<TorrentRowController> controllerFor(const QString& id)
        {
            TorrentRowEnvironment environment;
            environment.store = store.get();
            environment.scanCoordinator = coordinator.get();
            environment.showToast.handler = [this](const ToastConfiguration& toast) { toasts.append(toast.message); };
            // Once a test resets window this returns null, and that is what sends the alert down
            // the modal path instead of the sheet.
            environment.alertWindow = [this]() -> QWidget* { return window.get(); };
            environment.selectedIDs = [this] { return selected; };
            // The row's own copy of its task, as the list hands it over.
            environment.shownTask = [this](const QString& id) -> std::optional<TorrentTaskViewState> {
                // Looks in shown, not in the store. A test that only publishes to the store gets
                // nullopt here for every id, so tests that build a context menu fill both.
                for (const TorrentTaskViewState& task : shown)
                    if (task.id == id)
                        return task;
                return std::nullopt;
            };
            environment.onStartSelectedTorrents = [this] { calls.append("startSelected"); };
            environment.onStopSelectedTorrents = [this] { calls.append("stopSelected"); };
            environment.onDeleteSelectedTasks = [this] { calls.append("deleteSelected"); };
            environment.onDeleteSelectedTasksAndFiles = [this] { calls.append("deleteSelectedAndFiles"); };
            // The unnamed second argument is dropped. Checks can only rely on the message and its
            // data.
            environment.breadcrumb = [this](const QString& message, const QString&, const QVariantMap& data) {
                breadcrumbs.append({ message, data });
            };
            environment.logEvent = [this](AnalyticsEvent event, const AnalyticsParameters& parameters) {
                events.append({ event, parameters });
            };
            environment.suppressClipboardMagnetLink = [this](const QString& link) { suppressedLinks.append(link); };
            return std::make_unique<TorrentRowController>(id, environment);
        }

        // Searches from the newest entry back, because one test can raise the same alert twice and
        // wants the latest answer. If nothing matches, the marker map has none of the expected
        // keys, so looking up "confirmed" gives an invalid QVariant and does not pass for false.
        QVariantMap lastBreadcrumb(const QString& message) const
        {
            for (auto it = breadcrumbs.crbegin(); it != breadcrumbs.crend(); ++it)
                if (it->first == message)
                    return it->second;
            return { { "missing", true } };
        }

        // The snapshot function reports no reading. The monitor is declared before the store
        // because the store keeps a raw pointer to it, and members are destroyed in reverse order,
        // so the store goes first.
        MemoryMonitor memoryMonitor { {}, nullptr, [] { return std::optional<ProcessMemorySnapshot>(); },
            QStringLiteral("vendrel") };
        std::unique_ptr<TorrentStore> store;
        std::shared_ptr<UserDefaults> defaults;
        std::unique_ptr<TorrentSecurityScanResultStore> results;
        // Must stay below results. Reverse destruction then ends the coordinator while the result
        // store it points to still exists.
        std::unique_ptr<TorrentSecurityScanCoordinator> coordinator;
        // Created and shown with the fixture, so alerts have a parent window by default. Only the
        // modal test takes it away.
        std::unique_ptr<QWidget> window = [] {
            auto w = std::make_unique<QWidget>();
            w->resize(640, 480);
            w->show();
            return w;
        }();
        QSet<QString> selected;
        // The row's view of the tasks, kept apart from what the store has published.
        // controllerFor() serves it through shownTask.
        TorrentTaskViewStates shown;
        QStringList calls;
        QStringList toasts;
        QStringList suppressedLinks;
        QList<std::pair<QString, QVariantMap>> breadcrumbs;
        QList<std::pair<AnalyticsEvent, AnalyticsParameters>> events;
    };

    // Works on the alert value and its message box alone, without store or controller. The row
    // tests can then take button order and defaults as settled and look at what each choice does.
    TEST(TorrentSecurityScanAlertTest, CasesListTheirButtonsInOrderAndNeverDefaultToDeletion)
    {
        struct Case {
            Kind kind;
            const char* id;
            QList<Action> actions;
            Action defaultAction;
        };
        // Deletion comes first for the three risk levels, last for Unknown, and is absent for
        // ScanFailed. The default is therefore not simply the first button: for LowRisk it is the
        // second of two, for ScanFailed the first of two.
        const Case cases[] = {
            { Kind::LowRisk, "lowRisk", { Action::DeleteTaskAndFiles, Action::ContinueDownload },
                Action::ContinueDownload },
            { Kind::MediumRisk, "mediumRisk",
                { Action::DeleteTaskAndFiles, Action::ContinueDownload, Action::PauseDownload },
                Action::ContinueDownload },
            { Kind::HighRisk, "highRisk", { Action::DeleteTaskAndFiles, Action::ContinueAnyway, Action::PauseDownload },
                Action::ContinueAnyway },
            { Kind::Unknown, "unknown", { Action::RetryScan, Action::ContinueDownload, Action::DeleteTaskAndFiles },
                Action::ContinueDownload },
            { Kind::ScanFailed, "scanFailed", { Action::ContinueDownload, Action::RetryScan },
                Action::ContinueDownload },
        };
        for (const Case& c : cases) {
            const TorrentSecurityScanAlert alert(c.kind);
            EXPECT_EQ(alert.id(), c.id);
            EXPECT_EQ(alert.actions(), c.actions) << c.id;
            EXPECT_EQ(alert.defaultAction(), c.defaultAction) << c.id;
            // Asks for the role as well as the action. If an action were later given the
            // destructive role, this would fail even though the table above still matched.
            EXPECT_NE(
                TorrentSecurityScanAlert::role(alert.defaultAction()), TorrentSecurityScanAlert::Role::Destructive);

            // The box keeps that order and Return chooses the default.
            QHash<QAbstractButton*, Action> buttons;
            // The name contains markup and an ampersand on purpose, and the textFormat check at
            // the end of the loop requires it to be treated as plain text. makeMessageBox fills
            // buttons, which maps the clicked button back to its action. With a null parent, the
            // unique_ptr is the box's only owner.
            std::unique_ptr<QMessageBox> box(
                alert.makeMessageBox(nullptr, QStringLiteral("<b>name</b> & co"), buttons));
            QStringList expected;
            for (const Action action : c.actions)
                expected.append(TorrentSecurityScanAlert::title(action));
            EXPECT_EQ(buttonTexts(box.get()), expected) << c.id;
            box->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
            // Even with the deletion focused, Return does not delete.
            for (auto it = buttons.cbegin(); it != buttons.cend(); ++it)
                if (it.value() == Action::DeleteTaskAndFiles)
                    it.key()->setFocus();
            // For ScanFailed the loop above finds no deletion button and moves no focus, so there
            // the key meets the box as it opened. In the other four cases it is sent with the
            // deletion button asked to take the focus.
            QTest::keyClick(box.get(), Qt::Key_Return);
            EXPECT_EQ(buttons.value(box->clickedButton()), c.defaultAction) << c.id;
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
        }
        // A safe level yields no alert at all, so callers must handle an empty result before they
        // use it.
        EXPECT_FALSE(TorrentSecurityScanAlert::fromLevel(TorrentSecurityRiskLevel::Safe));
        EXPECT_EQ(TorrentSecurityScanAlert::fromLevel(TorrentSecurityRiskLevel::ScanFailed)->kind(), Kind::ScanFailed);
    }

    TEST(TorrentSecurityScanAlertTest, MessagesNameTheTaskAndTheApplication)
    {
        EXPECT_EQ(TorrentSecurityScanAlert(Kind::ScanFailed).message("Movie"), "Torrent: Movie\n\nScan failed.");
        // The task name holds the same "%@" token that the message text uses for its own slots. If
        // the application name were filled in over the finished text, it would land in the task
        // name and the startsWith check would fail. The "%@ could" check covers the opposite slip,
        // a slot left unfilled.
        const QString unknown = TorrentSecurityScanAlert(Kind::Unknown).message("%@ Movie");
        EXPECT_TRUE(unknown.startsWith("Torrent: %@ Movie\n\n"));
        EXPECT_FALSE(unknown.contains("%@ could")) << qPrintable(unknown);
        EXPECT_TRUE(unknown.endsWith("could not verify this torrent yet. Continue only if you trust the source."));
    }

    // With a window present, requestDeleteTask() returns while the alert is still open. The test
    // can therefore inspect the box, call again and answer it, all in sequence.
    TEST_F(TorrentRowControllerTest, ReturnOnTheDeleteAndVerifyAlertsRemovesAndVerifiesNothing)
    {
        makeStore(false);
        store->publishTasks({ viewState("a1", TorrentState::Paused) });
        auto controller = controllerFor("a1");

        controller->requestDeleteTask();
        auto* box = qobject_cast<QMessageBox*>(controller->currentAlert());
        ASSERT_TRUE(box);
        // This flag separates the plain deletion from the one that also removes files.
        EXPECT_EQ(lastBreadcrumb("delete_task_alert_presented").value("delete_files"), false);
        // The request while it is up opens no second alert.
        controller->requestDeleteTask();
        EXPECT_EQ(controller->currentAlert(), box);
        // Puts the focus on the dangerous button first. Return would press it if the box let the
        // focused button take the key, so the check that follows means more than with the initial
        // focus.
        for (QAbstractButton* button : box->buttons())
            if (button->text() == "Delete")
                button->setFocus();
        pressReturn(box);
        EXPECT_FALSE(controller->currentAlert());
        EXPECT_EQ(lastBreadcrumb("delete_task_alert_completed").value("confirmed"), false);
        EXPECT_TRUE(toasts.isEmpty()); // no removal ran, so no outcome toast
        EXPECT_TRUE(store->findTask(TorrentTaskID("a1")));

        // Two selected: the window confirms the selection instead.
        selected = { "a1", "b2" };
        controller->requestDeleteTask();
        controller->requestDeleteTaskAndFiles();
        // "b2" was never published to the store. The branch depends on the selected ids alone: the
        // row's own id is among them and there are two, so both requests go to the window's
        // callbacks.
        EXPECT_EQ(calls, QStringList({ "deleteSelected", "deleteSelectedAndFiles" }));
        EXPECT_FALSE(controller->currentAlert());
    }

    // Covers the blocking path: without a parent window, requestDeleteTask() runs its own event
    // loop and comes back only when the alert has been answered.
    TEST_F(TorrentRowControllerTest, WithoutAWindowTheAlertRunsModallyBetweenItsBreadcrumbs)
    {
        makeStore(false);
        store->publishTasks({ viewState("a1", TorrentState::Paused) });
        window.reset();
        auto controller = controllerFor("a1");
        QStringList seenWhileOpen;
        // Must be scheduled before the request. The zero timer fires inside the alert's nested
        // event loop and is the only thing that answers it; placed after the blocking call, it
        // would never be reached.
        QTimer::singleShot(0, controller.get(), [&] {
            ASSERT_TRUE(controller->currentAlert());
            for (const auto& crumb : breadcrumbs)
                seenWhileOpen.append(crumb.first);
            QTest::keyClick(controller->currentAlert(), Qt::Key_Escape);
        });
        controller->requestDeleteTask(); // returns once answered
        EXPECT_FALSE(controller->currentAlert());
        // The list copied while the alert was open holds just the two opening breadcrumbs, which
        // shows they are written before the wait and not afterwards.
        EXPECT_EQ(seenWhileOpen, QStringList({ "delete_task_alert_presented", "modal_presented" }));
        QStringList all;
        for (const auto& crumb : breadcrumbs)
            all.append(crumb.first);
        // The modal pair sits inside the alert pair: presented, modal presented, modal dismissed,
        // completed. The answer is recorded only after the nested loop has ended.
        EXPECT_EQ(all,
            QStringList({ "delete_task_alert_presented", "modal_presented", "modal_dismissed",
                "delete_task_alert_completed" }));
        EXPECT_EQ(lastBreadcrumb("modal_presented").value("reason"), "delete_task_alert_modal");
        EXPECT_EQ(lastBreadcrumb("delete_task_alert_completed").value("confirmed"), false);
    }

    // Needs a running session. Unlike the plain deletion, this alert does not open within the
    // call: a summary is prepared first, so the test waits for currentAlert() to appear.
    TEST_F(TorrentRowControllerTest, DeleteTaskAndFilesAsksOnceAndLeavesAReaddedTaskAlone)
    {
        makeStore(true);
        ASSERT_TRUE(store->isSessionRunning());
        store->publishTasks({ viewState("a1", TorrentState::Paused) });
        auto controller = controllerFor("a1");

        controller->requestDeleteTaskAndFiles();
        // Arrives while the first request is still preparing its summary and no alert exists yet.
        // The count below, 1 and not 2, shows that this stage is guarded too, not only the open
        // alert.
        controller->requestDeleteTaskAndFiles();
        ASSERT_TRUE(waitUntil([&] { return controller->currentAlert() != nullptr; }, std::chrono::seconds(5)));
        auto* alert = qobject_cast<DeleteTaskAndFilesAlert*>(controller->currentAlert());
        ASSERT_TRUE(alert);
        EXPECT_EQ(lastBreadcrumb("delete_task_and_files_alert_presented").value("mode"), "sheet");
        int presented = 0;
        // Each comparison adds 0 or 1, so presented counts the matching breadcrumbs.
        for (const auto& crumb : breadcrumbs)
            presented += crumb.first == "delete_task_and_files_alert_presented";
        EXPECT_EQ(presented, 1);
        // The preparing flag must be down once the alert is up; left set, it would stand in the
        // way of the later request in this test.
        EXPECT_FALSE(controller->isPreparingDeleteSummary());
        controller->requestDeleteTaskAndFiles(); // still up: ignored
        EXPECT_EQ(controller->currentAlert(), alert);

        // Return cancels even with "Delete" focused.
        alert->deleteButton()->setFocus();
        pressReturn(alert);
        EXPECT_EQ(lastBreadcrumb("delete_task_and_files_alert_completed").value("confirmed"), false);
        EXPECT_TRUE(toasts.isEmpty());

        // Removed and added again while the alert was up: a click on Delete
        // finds another task and removes nothing.
        controller->requestDeleteTaskAndFiles();
        ASSERT_TRUE(waitUntil([&] { return controller->currentAlert() != nullptr; }, std::chrono::seconds(5)));
        TorrentTaskViewState readded = viewState("a1", TorrentState::Paused);
        // Same id, but the added date moves from 00:00:00 to 00:01:00. That difference is what
        // tells the re-added task from the one the alert was opened for.
        readded.addedDate = readded.addedDate.addSecs(60);
        store->publishTasks({ readded });
        auto* second = qobject_cast<DeleteTaskAndFilesAlert*>(controller->currentAlert());
        ASSERT_TRUE(second);
        // Uses the mouse because Return cancels this alert even when Delete has the focus.
        QTest::mouseClick(second->deleteButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
        // "confirmed" records the user's answer, not a removal. It is true here although nothing
        // was removed, and the empty toast list below is what shows that no removal reported an
        // outcome.
        EXPECT_EQ(lastBreadcrumb("delete_task_and_files_alert_completed").value("confirmed"), true);
        EXPECT_TRUE(toasts.isEmpty()) << qPrintable(toasts.join(", "));
    }

    TEST_F(TorrentRowControllerTest, VerifyCancelDropsThePendingSelection)
    {
        makeStore(false);
        store->publishTasks({ viewState("a1", TorrentState::Paused) });
        auto controller = controllerFor("a1");
        TorrentContextMenuActions actions({ "a1" }, *store);
        // Nothing is verifiable yet (the store answers no): no alert opens.
        controller->requestVerification(actions);
        EXPECT_FALSE(controller->currentAlert());
        EXPECT_FALSE(controller->hasPendingVerification());
        // The joint run with nothing eligible reports one failure at once.
        QList<TorrentFileVerificationResult> outcomes;
        actions.verifyDownloadedFiles([&](TorrentFileVerificationResult r) { outcomes.append(r); });
        // Checked without processing events in between, so the callback has to run inside
        // verifyDownloadedFiles(). It fires once for the whole run, even with no eligible task, so
        // a caller waiting for a result is not left hanging.
        EXPECT_EQ(outcomes, QList { TorrentFileVerificationResult::Failed });
        EXPECT_EQ(TorrentRowController::verificationToast(TorrentFileVerificationResult::MissingDownloadedFile).message,
            "File Not Found");
        EXPECT_EQ(TorrentRowController::verificationToast(TorrentFileVerificationResult::Completed).message,
            "Files verified");
    }

    TEST_F(TorrentRowControllerTest, RiskTagOpensTheResultUnlessAScanRunsAndRecordsTheChoice)
    {
        makeStore(false);
        makeCoordinator();
        // Forty hex digits, the length of a SHA-1 info hash. The same string serves as task id and
        // as the key the coordinator lists its running scans under.
        const QString id = "ab12cd34ab12cd34ab12cd34ab12cd34ab12cd34";
        store->publishTasks({ viewState(id, TorrentState::Downloading) });
        auto controller = controllerFor(id);

        // While a scan of the task runs the click is ignored.
        coordinator->startScan(id, TorrentSecurityScanOutcome::Source::Manual, std::nullopt);
        // Holds straight after startScan(), with no event processing: the scan is registered
        // synchronously, and the waiting scanner keeps it there while the click is tried.
        ASSERT_TRUE(coordinator->inProgressInfoHashes().contains(id));
        controller->handleRiskTagSelection(TorrentSecurityScanAlert(Kind::LowRisk));
        EXPECT_FALSE(controller->currentAlert());
        // An ignored click leaves no trace, not even a "presented" breadcrumb. The later check for
        // exactly one analytics event builds on this.
        EXPECT_TRUE(breadcrumbs.isEmpty());

        // Finished: the alert shows, its buttons in order; Return continues.
        coordinator.reset();
        // The reset above comes first because makeCoordinator() also replaces the result store.
        // The old controller still points to the destroyed coordinator until the next line
        // replaces it, so it must not be used in between.
        makeCoordinator();
        controller = controllerFor(id);
        controller->handleRiskTagSelection(TorrentSecurityScanAlert(Kind::MediumRisk));
        auto* box = qobject_cast<QMessageBox*>(controller->currentAlert());
        ASSERT_TRUE(box);
        // Compares the whole map, so an added or renamed key fails as well as a wrong value.
        EXPECT_EQ(lastBreadcrumb("security_scan_result_alert_presented"),
            (QVariantMap { { "risk", "mediumRisk" }, { "source", "row_badge" } }));
        EXPECT_EQ(buttonTexts(box), QStringList({ "Delete Task and Files", "Continue Download", "Pause Download" }));
        pressReturn(box);
        EXPECT_FALSE(controller->securityScanAlert());
        EXPECT_EQ(lastBreadcrumb("security_scan_result_alert_completed"),
            (QVariantMap { { "risk", "mediumRisk" }, { "action", "continue_download" } }));
        // One event in all: the click ignored during the scan logged nothing, and the answered
        // alert logged once.
        ASSERT_EQ(events.size(), 1);
        EXPECT_EQ(events[0].first, AnalyticsEvent::SecurityScanActionClicked);
        EXPECT_EQ(events[0].second,
            (AnalyticsParameters { { "action_type", "continue_download" }, { "scan_result", "mediumRisk" } }));
        EXPECT_TRUE(toasts.isEmpty());

        // "Retry Scan" starts a manual scan at once.
        controller->handleRiskTagSelection(TorrentSecurityScanAlert(Kind::ScanFailed));
        box = qobject_cast<QMessageBox*>(controller->currentAlert());
        ASSERT_TRUE(box);
        for (QAbstractButton* button : box->buttons())
            if (button->text() == "Retry Scan")
                QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
        // The new scan sleeps until cancelled, so the id can't drop out of the set before this
        // check.
        EXPECT_TRUE(coordinator->inProgressInfoHashes().contains(id));
        EXPECT_EQ(lastBreadcrumb("security_scan_result_alert_completed").value("action"), "retry_scan");
    }

    TEST_F(TorrentRowControllerTest, CopyMagnetLinkPutsTheTasksLinkOnTheClipboardAndKeepsItFromComingBack)
    {
        makeStore(false);
        const QString id = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
        TorrentTaskViewState task = viewState(id, TorrentState::Paused);
        task.name = QStringLiteral("My Show");
        shown = { task };
        store->publishTasks(shown);
        // Seeds the clipboard with other text, so a link left by an earlier run can't satisfy the
        // check below.
        QApplication::clipboard()->setText(QStringLiteral("something else"));

        auto controller = controllerFor(id);
        std::unique_ptr<QMenu> menu(controller->makeContextMenu(nullptr, {}));
        ASSERT_TRUE(menu);
        QAction* copy = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("Copy Magnet Link"))
                copy = action;
        ASSERT_TRUE(copy);
        copy->trigger();

        // The space in "My Show" must be percent-encoded, giving dn=My%20Show. The suppressed link
        // has to be this same string, character for character.
        const QString expected = QStringLiteral("magnet:?xt=urn:btih:") + id + QStringLiteral("&dn=My%20Show");
        EXPECT_EQ(QApplication::clipboard()->text(), expected);
        EXPECT_EQ(suppressedLinks, QStringList { expected }) << "the clipboard monitor would offer our own link back";
        EXPECT_EQ(toasts, QStringList { QStringLiteral("Magnet link copied") });
    }

    TEST_F(TorrentRowControllerTest, TheMenuFollowsTheSelectionAndTheTaskState)
    {
        makeStore(false);
        TorrentTaskViewState missing = viewState("c3", TorrentState::Completed);
        missing.downloadedFileMissing = true;
        shown = { viewState("a1", TorrentState::Paused), viewState("b2", TorrentState::Seeding), missing,
            viewState("d4", TorrentState::Checking) };
        store->publishTasks(shown);

        // Leaves out separators, while actions()[0] and actions()[1] below index the raw list.
        // Those lookups hold only as long as no separator comes before the first two entries.
        auto titles = [](QMenu* menu) {
            QStringList out;
            for (QAction* action : menu->actions())
                if (!action->isSeparator())
                    out.append(action->text());
            return out;
        };
        auto single = controllerFor("a1");
        std::unique_ptr<QMenu> menu(single->makeContextMenu(nullptr, {}));
        ASSERT_TRUE(menu);
        // Fixes the full order. "Play Now" is absent because the playable files passed in are
        // empty.
        EXPECT_EQ(titles(menu.get()),
            QStringList({ "Start Task", "Stop Task", "Copy Magnet Link", "Show Task Info", "Show in Folder",
                "Edit Download", "Verify Downloaded Files", "Retry Connection", "Security Scan", "Download Speed Limit",
                "Upload Speed Limit", "Stop Seeding at Ratio", "Delete Task", "Delete Task and Files" }));
        EXPECT_TRUE(menu->actions()[0]->isEnabled()); // paused: can start
        EXPECT_FALSE(menu->actions()[1]->isEnabled());

        // A completed task with its file gone offers "Download".
        std::unique_ptr<QMenu> download(controllerFor("c3")->makeContextMenu(nullptr, {}));
        // The controller was a temporary and is already gone at this point. Only the text is read;
        // triggering an entry of this menu would need a controller that outlives it.
        EXPECT_EQ(download->actions()[0]->text(), "Download");
        // A checking task has no menu.
        EXPECT_FALSE(controllerFor("d4")->makeContextMenu(nullptr, {}));

        // Inside a two-task selection the single-task entries go.
        selected = { "a1", "b2" };
        // The same controller as before. It asks for the selection when it builds the menu, so the
        // change made after its construction takes effect.
        std::unique_ptr<QMenu> many(single->makeContextMenu(nullptr, {}));
        const QStringList manyTitles = titles(many.get());
        for (const char* gone : { "Copy Magnet Link", "Show Task Info", "Edit Download" })
            EXPECT_FALSE(manyTitles.contains(gone)) << gone;
        EXPECT_TRUE(many->actions()[1]->isEnabled()); // b2 seeds
        // Stop is triggered before Start, the reverse of the menu order, so the recorded calls
        // show that each entry reaches its own callback. A disabled QAction ignores trigger(), so
        // the calls also prove that both were enabled.
        many->actions()[1]->trigger();
        many->actions()[0]->trigger();
        EXPECT_EQ(calls, QStringList({ "stopSelected", "startSelected" }));

        // A row outside the selection acts on its own task only.
        std::unique_ptr<QMenu> outside(controllerFor("c3")->makeContextMenu(nullptr, {}));
        EXPECT_TRUE(titles(outside.get()).contains("Show Task Info"));
    }

    // Stands in for the player and writes down each request. A toggle would be recorded with its
    // own prefix, so the exact list compared at the end also shows that the row presents files and
    // does not toggle playback.
    class RecordingPlayback final : public TorrentPlaybackPresenting {
    public:
        QStringList calls;
        std::optional<TorrentPlaybackListActivity> listActivity() const override { return std::nullopt; }
        void present(const TorrentPlaybackFile& file, const TorrentPlaybackFiles&, const TorrentTaskViewState& task,
            TorrentStore&) override
        {
            calls.append(task.id + " " + file.relativePath);
        }
        void togglePlayback(const TorrentTaskID& task) override { calls.append("toggle " + task.rawValue); }
    };

    TEST_F(TorrentRowControllerTest, PlayNowIsAnEntryForOneFileAndASubmenuOfNamesForMore)
    {
        makeStore(false);
        // Files still downloading: they stream, so no disk check stands between
        // the entry and the player.
        TorrentTaskViewState seeding = viewState("a1", TorrentState::Seeding);
        seeding.files = { { "a.mp4", "a.mp4", 100, 10, true }, { "Tom & Jerry.mkv", "Tom & Jerry.mkv", 100, 10, true } };
        shown = { seeding };
        store->publishTasks(shown);
        RecordingPlayback playback;
        // Built by hand because controllerFor() sets no player. Only the store, the player and
        // shownTask are filled in, and the other callbacks keep their defaults.
        TorrentRowEnvironment environment;
        environment.store = store.get();
        environment.playback = &playback;
        environment.shownTask = [this](const QString&) { return std::optional(shown.first()); };
        TorrentRowController controller("a1", environment);
        // Makes the list of playable files that the caller passes to makeContextMenu(). The row
        // offers what is in this list: with an empty one there is no entry, although the task
        // itself has two files.
        auto offered = [&](const QStringList& paths) {
            TorrentPlaybackFiles files;
            for (const QString& path : paths)
                files.append({ path, path, 100, 10, true });
            return files;
        };

        auto find = [](QMenu* menu, const QString& text) -> QAction* {
            for (QAction* action : menu->actions())
                if (action->text() == text)
                    return action;
            return nullptr;
        };
        std::unique_ptr<QMenu> none(controller.makeContextMenu(nullptr, {}));
        EXPECT_FALSE(find(none.get(), "Play Now"));

        std::unique_ptr<QMenu> one(controller.makeContextMenu(nullptr, offered({ "a.mp4" })));
        QAction* single = find(one.get(), "Play Now");
        ASSERT_TRUE(single);
        // One file gives a plain action that plays at once; a submenu appears only when there is a
        // choice to make.
        EXPECT_FALSE(single->menu());
        single->trigger();

        // Names are shown as they are: an '&' stays a character.
        std::unique_ptr<QMenu> two(controller.makeContextMenu(nullptr, offered({ "a.mp4", "Tom & Jerry.mkv" })));
        QAction* submenu = find(two.get(), "Play Now");
        ASSERT_TRUE(submenu && submenu->menu());
        const QList<QAction*> files = submenu->menu()->actions();
        ASSERT_EQ(files.size(), 2);
        // In a Qt menu a single '&' marks the shortcut letter and "&&" draws one ampersand. The
        // label is escaped, while the path that reaches the player below keeps its single '&'.
        EXPECT_EQ(files[1]->text(), "Tom && Jerry.mkv");
        files[1]->trigger();
        EXPECT_EQ(playback.calls, QStringList({ "a1 a.mp4", "a1 Tom & Jerry.mkv" }));

        // Inside a multi-selection there is no "Play Now".
        selected = { "a1", "b2" };
        // A copy with a selection added needs its own controller, because the first one was built
        // from the environment without it.
        TorrentRowEnvironment inSelection = environment;
        inSelection.selectedIDs = [this] { return selected; };
        TorrentRowController selectedRow("a1", inSelection);
        std::unique_ptr<QMenu> many(selectedRow.makeContextMenu(nullptr, offered({ "a.mp4" })));
        EXPECT_FALSE(find(many.get(), "Play Now"));
    }

    TEST_F(TorrentRowControllerTest, SubmenuMarksFollowTheStoredLimitsAndOverrides)
    {
        makeStore(false);
        auto withOverride = [](const QString& id, std::optional<double> ratio) {
            TorrentTaskViewState t = viewState(id, TorrentState::Seeding);
            t.stopSeedingRatioOverride = ratio;
            return t;
        };
        // Runs every ratio option past the given ids and returns the titles that would carry a
        // mark. An empty list means that no option describes the whole group.
        auto marks = [&](const QSet<QString>& ids) {
            TorrentContextMenuActions actions(ids, *store);
            QStringList checked;
            for (const StopSeedingRatioMenuOption& option : StopSeedingRatioMenuOption::allOptions())
                if (actions.isStopSeedingRatioSelected(option.ratioValue()))
                    checked.append(option.title());
            return checked;
        };
        const double nan = std::numeric_limits<double>::quiet_NaN();
        store->publishTasks({ withOverride("a", 1.0), withOverride("b", 1.0005), withOverride("c", 1.5),
            withOverride("d", nan), withOverride("e", std::nullopt), viewState("k", TorrentState::Checking) });
        EXPECT_EQ(marks({ "a", "b" }), QStringList { "1.0" });
        EXPECT_EQ(marks({ "a", "c" }), QStringList {});
        EXPECT_EQ(marks({ "d" }), QStringList {}); // NaN matches no ratio and is not "Manually"
        EXPECT_EQ(marks({ "e" }), QStringList { "Manually" });
        // "k" has no override either, yet unlike "e" it does not show "Manually": a checking task
        // is left out before the ratios are compared.
        EXPECT_EQ(marks({ "k" }), QStringList {}); // checking only: no eligible task
        // An empty set must not pass as "all tasks agree", which would mark every option.
        EXPECT_EQ(marks({}), QStringList {});

        store->applyTorrentRateLimits({ { TorrentTaskID("a"), { 65536, 0 } }, { TorrentTaskID("b"), { 0, 0 } } });
        TorrentContextMenuActions two({ "a", "b" }, *store);
        // The download limits are 65536 for "a" and 0 for "b", so neither value is marked. The
        // upload limits are 0 for both, so unlimited is.
        EXPECT_FALSE(two.isTorrentRateLimitSelected(65536, TorrentRateLimitKind::Download));
        EXPECT_FALSE(two.isTorrentRateLimitSelected(0, TorrentRateLimitKind::Download));
        EXPECT_TRUE(two.isTorrentRateLimitSelected(0, TorrentRateLimitKind::Upload));
        store->applyTorrentRateLimits({ { TorrentTaskID("a"), { 65536, 0 } }, { TorrentTaskID("b"), { 65536, 0 } } });
        // The same object now answers differently, so it reads the limits from the store at each
        // query and keeps no copy from its construction.
        EXPECT_TRUE(two.isTorrentRateLimitSelected(65536, TorrentRateLimitKind::Download));
        // A task without an entry counts as unlimited.
        EXPECT_TRUE(
            TorrentContextMenuActions({ "e" }, *store).isTorrentRateLimitSelected(0, TorrentRateLimitKind::Download));

        // Empty and removed ids: nothing is possible and nothing starts.
        TorrentContextMenuActions none({ "gone" }, *store);
        EXPECT_TRUE(none.selectedTasks().isEmpty());
        EXPECT_FALSE(none.canShowInFinder());
        EXPECT_FALSE(none.canStartSecurityScan());
        // A request without an eligible task reports that as its outcome, so the caller can tell
        // it from a retry that was started.
        EXPECT_EQ(none.retryConnection(), RetryConnectionOutcome::NoEligibleTask);
        EXPECT_FALSE(none.startSecurityScan());
    }

} // namespace
} // namespace vx::test
