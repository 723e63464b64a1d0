// Deletion and the statistics menu as the main window runs them: the list's
// selection, the real confirmation driven by keys and clicks, the window's
// toast host and analytics, and the statistics button over the real store.

#include "MainViewFixture.h"

#include "App/MainWindow/SelectedTaskDeletion.h"
#include "App/MainWindow/StatisticsButton.h"
#include "App/MainWindow/StatisticsMenu.h"
#include "Shared/UI/Toasts/ToastConfiguration.h"
#include "Shared/UI/Toasts/ToastPresenter.h"

#include "support/QtPrinters.h"
#include "support/TestSandbox.h"

#include <QAbstractButton>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace vx::test {
namespace {

    class MainViewActionsTest : public MainViewFixture {
    protected:
        // Removals recorded in order; the tasks in `failing` fail as a file
        // that cannot be trashed does.
        MainView::Dependencies recordingDependencies()
        {
            // Starts from the fixture's dependencies and replaces two of them, so everything but
            // the removal and the statistics window behaves as in the other tests of the main
            // window.
            MainView::Dependencies d = dependencies();
            d.removeTorrent = [this](TorrentTaskID id, bool deleteFiles) -> QCoro::Task<TorrentRemoveResult> {
                // Recorded before the outcome is chosen, so a task that fails is listed in
                // `removals` too.
                removals.append({ id.rawValue, deleteFiles });
                if (failing.contains(id.rawValue))
                    co_return TorrentRemoveResult::failed(
                        TorrentRemoveFailure::fileTrashFailed(TorrentCompensationResult::NotRequired));
                co_return TorrentRemoveResult::removed();
            };
            d.showStatistics = [this] { ++statisticsShown; };
            return d;
        }

        // Asks for the deletion and hands back its box once it is visible, ready for keys and
        // clicks. The result is null when no confirmation was opened, so callers assert on it
        // before use.
        QMessageBox* confirmation(MainView& v, bool deleteFiles)
        {
            v.requestDeleteSelectedTasks(deleteFiles);
            QMessageBox* box = v.taskDeletion().confirmation();
            if (box) {
                EXPECT_TRUE(waitUntil([box] { return box->isVisible(); }));
            }
            return box;
        }

        // Matches the whole text exactly, and returns null when no button has it.
        static QAbstractButton* button(QWidget* box, const QString& title)
        {
            for (QAbstractButton* candidate : box->findChildren<QAbstractButton*>()) {
                if (candidate->text() == title)
                    return candidate;
            }
            return nullptr;
        }

        // The raw id of each task and whether its files were to go too.
        QList<std::pair<QString, bool>> removals;
        // Raw ids, as hashOf() gives them. It is read at each removal, so a test may fill it after
        // the window is open.
        QSet<QString> failing;
        int statisticsShown = 0;
    };

    TEST_F(MainViewActionsTest, EnterCancelsAndAConfirmedRunRemovesOneByOneKeepingTheFailedTaskSelected)
    {
        MainView& v = open(recordingDependencies());
        publishEveryState();
        // The checking task is selected too, yet never a target.
        v.setMultiSelection(selecting({ 'a', 'b', 'c', 'e' }));

        // Four tasks are selected but the title must say three: the checking task e is left out
        // before the user is asked.
        QMessageBox* box = confirmation(v, true);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QStringLiteral("Delete 3 Tasks and Files?"));
        QTest::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
        // The closed box must be forgotten, so that the next request opens a new one.
        EXPECT_EQ(v.taskDeletion().confirmation(), nullptr);
        EXPECT_TRUE(removals.isEmpty()) << "Enter never deletes";

        failing = { hashOf('b') };
        // Fetched anew, since the box that was cancelled above is no longer the current one.
        box = confirmation(v, true);
        ASSERT_NE(box, nullptr);
        // Set up before the click, so that a run which ends within the click is counted as well.
        QSignalSpy finished(&v.taskDeletion(), &SelectedTaskDeletion::deletionFinished);
        QAbstractButton* confirm = button(box, QStringLiteral("Delete Files"));
        ASSERT_NE(confirm, nullptr);
        confirm->click();
        ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));

        // Display order of the All list (newest first) and files included.
        QStringList removedIDs;
        for (const auto& removal : removals) {
            removedIDs.append(removal.first);
            EXPECT_TRUE(removal.second);
        }
        EXPECT_EQ(QSet<QString>(removedIDs.begin(), removedIDs.end()),
            QSet<QString>({ hashOf('a'), hashOf('b'), hashOf('c') }));
        EXPECT_FALSE(removedIDs.contains(hashOf('e')));
        // a and c are gone and e has left the selection, so only the task that failed is ready for
        // another try.
        EXPECT_EQ(v.multiSelection().selectedIDs, QSet<QString>({ hashOf('b') }));
        ASSERT_TRUE(v.toastPresenter().currentToast().has_value());
        // The expected text comes from the same function as the toast: 2 for a and c, 1 for b, 3
        // for all the targets.
        EXPECT_EQ(
            v.toastPresenter().currentToast()->message, ToastConfiguration::deletionResult(2, 1, true, 3).message);

        const auto started = analyticsClient->named(QStringLiteral("batch_action_started"));
        // An assertion, not an expectation, because the next line reads element 0. The same holds
        // for the second event below.
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0].parameters.value(QStringLiteral("task_count")).toLongLong(), 3);
        const auto completed = analyticsClient->named(QStringLiteral("batch_action_completed"));
        ASSERT_EQ(completed.size(), 1u);
        // The failed task counts as skipped: 2 dispatched and 1 skipped add up to the 3 tasks of
        // the started event.
        EXPECT_EQ(completed[0].parameters.value(QStringLiteral("dispatched_count")).toLongLong(), 2);
        EXPECT_EQ(completed[0].parameters.value(QStringLiteral("skipped_count")).toLongLong(), 1);
    }

    TEST_F(MainViewActionsTest, TheStatisticsButtonOpensTheMenuAndFollowsTheBanner)
    {
        MainView& v = open(recordingDependencies());
        StatisticsButton* statistics = v.statisticsButton();
        ASSERT_NE(statistics, nullptr);
        EXPECT_TRUE(statistics->isVisible());
        // Idle totals: both texts empty.
        EXPECT_TRUE(statistics->downloadSpeed().isEmpty());
        EXPECT_TRUE(statistics->uploadSpeed().isEmpty());

        QList<QPoint> popups;
        // Takes the place of the real popup: the position is recorded and the test goes on,
        // reaching the menu through activeMenu() and triggering its actions directly.
        v.statisticsMenu().setPopup([&](QMenu*, QPoint at) { popups.append(at); });
        QTest::mouseClick(statistics, Qt::LeftButton, {}, statistics->rect().center());
        ASSERT_EQ(popups.size(), 1);
        QMenu* menu = v.statisticsMenu().activeMenu();
        ASSERT_NE(menu, nullptr);
        QMenu* upload = nullptr;
        QAction* show = nullptr;
        // Found by their texts, not by position, so other entries may be added or moved. The speed
        // limit must also carry a submenu, whose actions are used below.
        for (QAction* action : menu->actions()) {
            if (action->menu() && action->text() == QStringLiteral("Upload Speed Limit"))
                upload = action->menu();
            if (action->text() == QStringLiteral("Show Statistics"))
                show = action;
        }
        ASSERT_NE(upload, nullptr);
        ASSERT_NE(show, nullptr);
        // If no action has this text nothing is triggered, and the comparison of the limits below
        // fails.
        for (QAction* action : upload->actions()) {
            if (action->text() == QStringLiteral("512KB/s"))
                action->trigger();
        }
        // 512 KB/s is 512 x 1024 = 524288 bytes per second. The other limit must stay 0.
        EXPECT_EQ(store->globalRateLimits(), (TorrentRateLimits { 0, 524288 }));
        show->trigger();
        EXPECT_EQ(statisticsShown, 1);

        // The banner lifts the button by its own height; it stays at the right edge.
        const QRect before = statistics->geometry();
        store->dispatch(TorrentAction::toggleDebugInsufficientDiskSpaceBanner());
        QApplication::processEvents();
        ASSERT_NE(v.diskSpaceBanner(), nullptr);
        // The y axis points down, so a smaller bottom means that the button has moved up. The move
        // may take some turns, hence the wait.
        ASSERT_TRUE(waitUntil([&] { return statistics->geometry().bottom() < before.bottom(); }));
        EXPECT_EQ(statistics->geometry().right(), before.right());
    }

    // The button follows every publication of the store with the engine's
    // totals: a download that ended leaves no fading rate behind, and a task
    // that runs without moving a byte (no peers, nobody to seed to) leaves the
    // icon alone, as when nothing runs.
    TEST_F(MainViewActionsTest, TheStatisticsButtonShowsTheCurrentTotalsFromActiveToIdle)
    {
        MainView& v = open(recordingDependencies());
        StatisticsButton* statistics = v.statisticsButton();
        ASSERT_NE(statistics, nullptr);
        // Taken once, before the first step, so that a drift over several steps shows as well.
        const int right = statistics->geometry().right();
        struct Step {
            const char* what;
            TorrentState a, b;
            qint64 aDown, aUp, bDown, bUp; // the engine's rates of each task
            const char* text;
            bool active;
        };
        using S = TorrentState;
        // The rates of both tasks are added, but a download rate counts only while its task
        // downloads. First step: 1048576 + 524288 = 1572864 bytes, 1.5 MB/s. In the second, a's
        // 900000 is left out and 524288 gives 512.0 KB/s. The dashes stand only when both totals
        // are zero: 40 bytes of upload round to 0.0 KB/s, yet the button is active.
        const Step steps[] = {
            { "both downloading", S::Downloading, S::Downloading, 1048576, 2048, 524288, 0,
                "\u2193 1.5 MB/s   \u2191 2.0 KB/s", true },
            { "a finished: its fading download average is no transfer", S::Seeding, S::Downloading, 900000, 2048,
                524288, 0, "\u2193 512.0 KB/s   \u2191 2.0 KB/s", true },
            { "both finished, still seeding, nobody asks", S::Seeding, S::Seeding, 300000, 0, 80000, 0,
                "\u2193 \u2013   \u2191 \u2013", false },
            { "a trickle of upload", S::Seeding, S::Seeding, 1000, 40, 10, 0, "\u2193 0.0 KB/s   \u2191 0.0 KB/s",
                true },
            { "a download running with no peers", S::Seeding, S::Downloading, 0, 0, 0, 0,
                "\u2193 \u2013   \u2191 \u2013", false },
            { "the download moves again", S::Seeding, S::Downloading, 0, 0, 4096, 0,
                "\u2193 4.0 KB/s   \u2191 0.0 KB/s", true },
            { "a checked, b stopped", S::Checking, S::Paused, 0, 0, 0, 0, "\u2193 \u2013   \u2191 \u2013", false },
            { "idle: both completed", S::Completed, S::Completed, 0, 0, 0, 0, "\u2193 \u2013   \u2191 \u2013", false },
        };
        // All steps run in one window, so each starts from what the one before left on the button,
        // and a stale text or icon would show.
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            // The ids are the same in every step, so these are the same two tasks changing state.
            TorrentTaskViewState a = makeTask(hashOf('a'), QStringLiteral("Alpha"), step.a);
            a.downloadRate = step.aDown;
            a.uploadRate = step.aUp;
            TorrentTaskViewState b = makeTask(hashOf('b'), QStringLiteral("Bravo"), step.b);
            b.downloadRate = step.bDown;
            b.uploadRate = step.bUp;
            publish({ a, b });
            // Read without a wait: the button has to be up to date by the time publish() returns.
            EXPECT_EQ(statistics->text(), QString::fromUtf8(step.text));
            EXPECT_EQ(statistics->isActive(), step.active);
            // The tray menu reads the same totals from the store.
            const TorrentTransferTotals totals = TorrentTransferTotals::of(store->tasks());
            // Worked out again from the tasks the store now holds, so the store's own totals
            // cannot lag behind them.
            EXPECT_EQ(store->totalDownloadRate(), totals.downloadRate);
            EXPECT_EQ(store->totalUploadRate(), totals.uploadRate);
            // The button keeps its right edge as its text changes width.
            EXPECT_EQ(statistics->geometry().right(), right);
        }
    }

} // namespace
} // namespace vx::test
