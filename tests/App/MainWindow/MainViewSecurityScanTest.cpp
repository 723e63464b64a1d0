// Finished security scans reaching the main window: a real coordinator with a
// scanner that answers at once from a table, the real result alert driven by
// keys and clicks, and the window's toasts, breadcrumbs and task actions.

#include "MainViewFixture.h"

#include "Features/Torrents/Application/Security/TorrentSecurityScanAnalytics.h"
#include "Features/Torrents/Application/Security/TorrentSecurityScanCoordinator.h"
#include "Features/Torrents/Infrastructure/Security/TorrentSecurityScanResultStore.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/UI/Toasts/ToastPresenter.h"

#include "support/QtPrinters.h"
#include "support/TestSandbox.h"

#include <QAbstractButton>
#include <QTest>

namespace vx::test {
namespace {

    // Keeps what each scan start reported and discards completions. The fixture and the
    // coordinator share one instance, so a test can read or clear the list while the coordinator
    // is still writing to it.
    struct RecordedScanStarts final : TorrentSecurityScanAnalytics {
        struct Started {
            QString source;
            TorrentState taskState;
            qint64 fileCount;
        };
        void trackSecurityScanStarted(const QString& source, TorrentState taskState, qint64 fileCount) override
        {
            started.append({ source, taskState, fileCount });
        }
        void trackSecurityScanCompleted(const QString&, qint64, qint64) override { }
        QList<Started> started;
    };

    // Wires a coordinator to in-memory answers: scan() fills the verdict table and starts a scan,
    // the window takes the outcome, and the tests look at the alert, the toast, and the recorded
    // removals and starts.
    class MainViewSecurityScanTest : public MainViewFixture {
    protected:
        void SetUp() override
        {
            MainViewFixture::SetUp();
            // Results are stored in a settings file inside the sandbox, and both the store and the
            // coordinator read the fixture's clock.
            results = std::make_unique<TorrentSecurityScanResultStore>(
                std::make_shared<UserDefaults>(sandbox.path(QStringLiteral("scan.ini"))), [this] { return now(); });
            TorrentSecurityScanCoordinator::Dependencies scanning;
            scanning.resultStore = results.get();
            // Returns a fixed authorization without suspending, so a scan goes straight on to the
            // scanner.
            scanning.authorizationProvider
                = []() -> QCoro::Task<SecurityScanExpected<std::optional<RemoteSecurityScanAuthorization>>> {
                co_return std::optional<RemoteSecurityScanAuthorization>(
                    RemoteSecurityScanAuthorization { "user", "proof" });
            };
            // The hash is taken by value, so the coroutine frame owns it. The table is read when
            // the scan runs, and a hash with no entry gives Unknown.
            scanning.scanner = [this](QString hash, std::optional<RemoteSecurityScanAuthorization>,
                                   CancellationToken) -> QCoro::Task<SecurityScanExpected<TorrentSecurityScanResult>> {
                co_return verdicts.value(hash, TorrentSecurityScanResult::Unknown);
            };
            scanning.analytics = scanStarts;
            scanning.dateProvider = [this] { return now(); };
            // With automatic scans off, the pending outcomes and starts counted below come from
            // scans the tests asked for.
            scanning.automaticScansEnabled = false;
            coordinator = std::make_unique<TorrentSecurityScanCoordinator>(std::move(scanning));
        }

        void TearDown() override
        {
            // Cleared before the window is destroyed, so the fixture keeps no pointer to a dead
            // view.
            view = nullptr;
            window.reset(); // before the coordinator it listens to
            coordinator.reset();
            MainViewFixture::TearDown();
        }

        // Opens the window on this coordinator and publishes the task list. Outcomes are matched
        // against listed tasks, so a scan made before the list is published would find none.
        MainView& openWithScans()
        {
            MainView::Dependencies d = dependencies();
            d.securityScanCoordinator = coordinator.get();
            // Records the request and reports success without touching a file or the task list, so
            // a "removed" task stays listed until a test publishes a list without it.
            d.removeTorrent = [this](TorrentTaskID id, bool deleteFiles) -> QCoro::Task<TorrentRemoveResult> {
                removals.append({ id.rawValue, deleteFiles });
                co_return TorrentRemoveResult::removed();
            };
            MainView& v = open(std::move(d));
            publishEveryState();
            return v;
        }

        // A finished scan of `hash` with `verdict`, as the task menu's "scan again" gives.
        void scan(const QString& hash, TorrentSecurityScanResult verdict)
        {
            // The verdict goes in before the start because the scanner looks it up while running.
            // In the other order a first scan could finish as Unknown.
            verdicts.insert(hash, verdict);
            coordinator->startManualScan(hash, std::nullopt);
            QApplication::processEvents();
        }

        // Waits until the box is on screen, since keys and clicks need a visible alert. A timeout
        // records a failure but still returns, possibly with null, so callers assert the pointer
        // before using it.
        QMessageBox* waitForAlert()
        {
            EXPECT_TRUE(
                waitUntil([&] { return view->securityScanAlertBox() && view->securityScanAlertBox()->isVisible(); }));
            return view->securityScanAlertBox();
        }

        // Finds a button by the title the alert gives the action, and returns null when the alert
        // does not offer it.
        static QAbstractButton* button(QMessageBox* box, TorrentSecurityScanAlert::Action action)
        {
            for (QAbstractButton* candidate : box->buttons()) {
                if (candidate->text() == TorrentSecurityScanAlert::title(action))
                    return candidate;
            }
            return nullptr;
        }

        // Declared before the coordinator, which holds it as a raw pointer: members are destroyed
        // in reverse order, so the store outlives its user.
        std::unique_ptr<TorrentSecurityScanResultStore> results;
        std::shared_ptr<RecordedScanStarts> scanStarts = std::make_shared<RecordedScanStarts>();
        std::unique_ptr<TorrentSecurityScanCoordinator> coordinator;
        QHash<QString, TorrentSecurityScanResult> verdicts;
        // Task id and whether its files were to be deleted, in the order requested.
        QList<std::pair<QString, bool>> removals;
    };

    TEST_F(MainViewSecurityScanTest, SafeIsAToastAndAGoneTasksResultIsDropped)
    {
        MainView& v = openWithScans();
        // HighRisk raises an alert for a listed task, so silence here comes from the missing task
        // and not from the verdict.
        scan(hashOf('z'), TorrentSecurityScanResult::HighRisk); // no such task
        EXPECT_EQ(v.securityScanAlertBox(), nullptr);
        EXPECT_FALSE(v.toastPresenter().currentToast().has_value());
        // The dropped outcome must also leave the queue, or it would stay pending for a task that
        // is gone.
        EXPECT_TRUE(coordinator->pendingOutcomes().isEmpty());

        scan(hashOf('a'), TorrentSecurityScanResult::Safe);
        EXPECT_EQ(v.securityScanAlertBox(), nullptr);
        ASSERT_TRUE(v.toastPresenter().currentToast().has_value());
        EXPECT_EQ(v.toastPresenter().currentToast()->message, QStringLiteral("No known threats found"));
        EXPECT_TRUE(coordinator->pendingOutcomes().isEmpty());
    }

    TEST_F(MainViewSecurityScanTest, OneAlertAtATimeWithItsButtonsInOrderAndEnterNeverDeletes)
    {
        MainView& v = openWithScans();
        scan(hashOf('a'), TorrentSecurityScanResult::HighRisk);
        QMessageBox* box = waitForAlert();
        ASSERT_NE(box, nullptr);
        // The expected titles come from the alert's own action list, so the comparison covers both
        // which buttons appear and their order.
        const TorrentSecurityScanAlert high(TorrentSecurityScanAlert::Kind::HighRisk);
        QStringList expected;
        for (TorrentSecurityScanAlert::Action action : high.actions())
            expected.append(TorrentSecurityScanAlert::title(action));
        QStringList shown;
        for (QAbstractButton* b : box->buttons())
            shown.append(b->text());
        EXPECT_EQ(shown, expected);
        EXPECT_TRUE(box->informativeText().contains(QStringLiteral("Alpha Movie"))
            || box->text().contains(QStringLiteral("Alpha Movie")));
        EXPECT_TRUE(breadcrumbMessages().contains(QStringLiteral("security_scan_result_alert_presented")));

        // Two more finish meanwhile: they wait for this one.
        scan(hashOf('b'), TorrentSecurityScanResult::MediumRisk);
        scan(hashOf('c'), TorrentSecurityScanResult::LowRisk);
        // The first outcome left the queue when its alert opened, so the count is 2 and not 3.
        EXPECT_EQ(coordinator->pendingOutcomes().size(), 2);
        EXPECT_EQ(v.securityScanAlertBox(), box);

        // Return presses the default button, which closes this alert and lets the next outcome
        // through.
        QTest::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_TRUE(removals.isEmpty()) << "Return chose the deletion";
        EXPECT_NE(high.defaultAction(), TorrentSecurityScanAlert::Action::DeleteTaskAndFiles);

        QMessageBox* next = waitForAlert();
        ASSERT_NE(next, nullptr);
        EXPECT_NE(next, box);
        // Outcomes are shown in the order they finished: MediumRisk for 'b' comes next, which
        // leaves the one for 'c' pending, 2 - 1 = 1.
        EXPECT_EQ(v.securityScanAlert(), TorrentSecurityScanAlert(TorrentSecurityScanAlert::Kind::MediumRisk));
        EXPECT_EQ(coordinator->pendingOutcomes().size(), 1);
        const auto clicks = analyticsClient->named(QStringLiteral("security_scan_action_clicked"));
        ASSERT_EQ(clicks.size(), 1u);
        // The click is reported with the result of the alert it answered, although the MediumRisk
        // alert is already open by now.
        EXPECT_EQ(clicks[0].parameters.value(QStringLiteral("scan_result")).toString(), QStringLiteral("highRisk"));
    }

    // The three parts share one window, and each button press closes its alert before the next
    // scan, because a second outcome would wait behind an open one.
    TEST_F(MainViewSecurityScanTest, TheButtonsDeletePauseOrScanAgain)
    {
        MainView& v = openWithScans();

        // Delete Task and Files: removed with its files, the trash toast.
        scan(hashOf('a'), TorrentSecurityScanResult::HighRisk);
        QMessageBox* box = waitForAlert();
        ASSERT_NE(box, nullptr);
        QAbstractButton* remove = button(box, TorrentSecurityScanAlert::Action::DeleteTaskAndFiles);
        ASSERT_NE(remove, nullptr);
        remove->click();
        // The removal runs as a coroutine and the toast follows its result, so both are waited for
        // in turn.
        ASSERT_TRUE(waitUntil([&] { return !removals.isEmpty(); }));
        EXPECT_EQ(removals, (QList<std::pair<QString, bool>> { { hashOf('a'), true } }));
        ASSERT_TRUE(waitUntil([&] { return v.toastPresenter().currentToast().has_value(); }));
        EXPECT_EQ(v.toastPresenter().currentToast()->message, QStringLiteral("Risky file moved to Trash"));

        // Pause: the task's pause goes to the store.
        scan(hashOf('b'), TorrentSecurityScanResult::MediumRisk);
        box = waitForAlert();
        ASSERT_NE(box, nullptr);
        QAbstractButton* pause = button(box, TorrentSecurityScanAlert::Action::PauseDownload);
        ASSERT_NE(pause, nullptr);
        pause->click();
        QApplication::processEvents();
        ASSERT_FALSE(dispatched.empty());
        // Compares the latest action, so anything dispatched earlier does not matter.
        EXPECT_EQ(dispatched.back(), TorrentAction::pause(TorrentTaskID(hashOf('b'))));

        // Scan again after the task has gone: a manual scan without task facts.
        scan(hashOf('c'), TorrentSecurityScanResult::Unknown);
        box = waitForAlert();
        ASSERT_NE(box, nullptr);
        // The list is republished without 'c' while its alert is still open, so the retry below
        // acts on a task the window can no longer find.
        TorrentTaskViewStates without;
        for (const TorrentTaskViewState& task : store->tasks()) {
            if (task.id != hashOf('c'))
                without.append(task);
        }
        publish(without);
        // The scans of 'a', 'b' and 'c' were recorded too; clearing them leaves the retry's start
        // as the single entry.
        scanStarts->started.clear();
        QAbstractButton* retry = button(box, TorrentSecurityScanAlert::Action::RetryScan);
        ASSERT_NE(retry, nullptr);
        retry->click();
        QApplication::processEvents();
        ASSERT_EQ(scanStarts->started.size(), 1);
        EXPECT_EQ(scanStarts->started[0].source, QStringLiteral("manual"));
        // With no task to read from, the state falls back to Unknown and the file count to 0.
        EXPECT_EQ(scanStarts->started[0].taskState, TorrentState::Unknown);
        EXPECT_EQ(scanStarts->started[0].fileCount, 0);
        // Its result finds no task: dropped without an alert.
        QApplication::processEvents();
        // The table still answers Unknown for 'c', the verdict that raised an alert while the task
        // was listed, so its absence now is due to the missing task.
        EXPECT_EQ(v.securityScanAlertBox(), nullptr);
    }

} // namespace
} // namespace vx::test
