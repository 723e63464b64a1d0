// Deleting the selected tasks: which tasks are targets, the confirmation (a
// real window-modal message box driven by keys), one removal after another
// through a recording removal seam, the result toast and the pruned selection.

#include "App/MainWindow/SelectedTaskDeletion.h"

#include "Shared/Concurrency/CancellableSleep.h"

#include "UseCaseFixture.h"
#include "support/QtPrinters.h"
#include "support/RecordingBreadcrumbs.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace vx::test {
namespace {

    // The id doubles as the readable part of the name, and the size stays 0 unless a test cares
    // about the total shown in the confirmation.
    TorrentTaskViewState task(const QString& id, TorrentState state = TorrentState::Downloading, qint64 size = 0)
    {
        TorrentTaskViewState t;
        t.id = id;
        t.name = QStringLiteral("Task ") + id;
        t.state = state;
        t.totalSize = size;
        return t;
    }

    // The anchor and the focused task are left unset by default, so an expected selection written
    // without them also demands that they were cleared.
    TorrentMultiSelectionState selectionOf(
        QSet<QString> ids, std::optional<QString> anchor = std::nullopt, std::optional<QString> focused = std::nullopt)
    {
        TorrentMultiSelectionState selection;
        selection.selectedIDs = std::move(ids);
        selection.anchorID = std::move(anchor);
        selection.focusedNonBulkID = std::move(focused);
        return selection;
    }

    // Looks only at the alert category and keeps the recorded order, so the size of the result
    // tells how often an alert reported this step.
    std::vector<RecordingBreadcrumbs::Breadcrumb> named(const RecordingBreadcrumbs& crumbs, const QString& message)
    {
        std::vector<RecordingBreadcrumbs::Breadcrumb> out;
        for (const auto& crumb : crumbs.inCategory(QStringLiteral("ui.alert"))) {
            if (crumb.message == message)
                out.push_back(crumb);
        }
        return out;
    }

    // Keeps the order of the tasks, which lets the target test check display order as well as
    // membership.
    QStringList idsOf(const TorrentTaskViewStates& tasks)
    {
        QStringList ids;
        for (const TorrentTaskViewState& t : tasks)
            ids.append(t.id);
        return ids;
    }

    TEST(SelectedTaskDeletionRulesTest, TargetsAreSelectedVisibleTasksThatAreNotChecking)
    {
        // The ids are deliberately out of alphabetical order, so that targets sorted by id would
        // fail the first case.
        const TorrentTaskViewStates visible = { task("c"), task("a", TorrentState::Checking), task("b"),
            task("d", TorrentState::Seeding), task("e", TorrentState::Paused) };
        struct Case {
            const char* label;
            QSet<QString> selected;
            QStringList targets;
        };
        // In the first case the selected ids a, b, c and e form an unordered set. Walking the
        // visible list gives c, a, b, e; a is dropped because it is checking, and d was never
        // selected, which leaves c, b, e.
        const QList<Case> cases = {
            { "display order, checking left out", { "a", "b", "c", "e" }, { "c", "b", "e" } },
            { "only a checking task", { "a" }, {} },
            { "ids no longer visible", { "gone", "d" }, { "d" } },
            { "nothing selected", {}, {} },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            EXPECT_EQ(idsOf(SelectedTaskDeletion::selectedTorrents(visible, selectionOf(c.selected))), c.targets);
        }
    }

    TEST(SelectedTaskDeletionRulesTest, PruningDropsOnlyRemovedIDs)
    {
        struct Case {
            const char* label;
            TorrentMultiSelectionState before;
            QSet<QString> removed;
            TorrentMultiSelectionState after;
        };
        // The anchor and the focused task are cleared only when their own id was removed. Removing
        // a and c from a, b, c with anchor a leaves b with no anchor; the anchor does not move on
        // to a remaining task.
        const QList<Case> cases = {
            { "anchor removed", selectionOf({ "a", "b", "c" }, "a"), { "a", "c" }, selectionOf({ "b" }) },
            { "anchor kept", selectionOf({ "a", "b" }, "b"), { "a" }, selectionOf({ "b" }, "b") },
            { "focused non-bulk task removed", selectionOf({}, std::nullopt, "x"), { "x" }, selectionOf({}) },
            { "nothing removed", selectionOf({ "a" }, "a", "z"), {}, selectionOf({ "a" }, "a", "z") },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            TorrentMultiSelectionState selection = c.before;
            // The selection is changed in place, so each case works on a copy of its starting
            // state.
            SelectedTaskDeletion::removeDeletedTasksFromSelection(selection, c.removed);
            EXPECT_EQ(selection, c.after);
        }
    }

    TEST(SelectedTaskDeletionRulesTest, ConfirmationTextsCountAndSize)
    {
        TorrentTaskViewState downloaded = task("b", TorrentState::Downloading, 1024);
        downloaded.totalDownloaded = 2048; // the larger of the two counts
        // The first task alone is 1048576 bytes and the second adds at most a few kilobytes, about
        // 1.00 when divided by 1024 * 1024, hence 1.0 MB. Decimal megabytes would give about 1.05
        // instead.
        const TorrentTaskViewStates targets = { task("a", TorrentState::Seeding, 1024 * 1024), downloaded };
        const auto withFiles = SelectedTaskDeletion::confirmationTexts(targets, true);
        EXPECT_EQ(withFiles.title, QStringLiteral("Delete 2 Tasks and Files?"));
        EXPECT_EQ(withFiles.message,
            QStringLiteral("Downloaded files will be moved to Trash.\n\nTotal size to delete: 1.0 MB"));
        EXPECT_EQ(withFiles.confirmButton, QStringLiteral("Delete Files"));
        // Without files nothing on disk is freed, so the message carries no size and neither the
        // title nor the button mentions files.
        const auto recordsOnly = SelectedTaskDeletion::confirmationTexts(targets, false);
        EXPECT_EQ(recordsOnly.title, QStringLiteral("Delete 2 Tasks?"));
        EXPECT_EQ(recordsOnly.message,
            QStringLiteral("The task records will be deleted, but downloaded files will remain on disk."));
        EXPECT_EQ(recordsOnly.confirmButton, QStringLiteral("Delete"));
    }

    // A window's worth of state around the deletion, with a removal seam that
    // records when each removal starts and ends and yields to the event loop
    // in between, as the store's removals do.
    class SelectedTaskDeletionTest : public ::testing::Test {
    protected:
        // The default member initializers have run before this body starts, so the hooks may
        // already read the task list and the selection while the deletion object is being built.
        SelectedTaskDeletionTest()
        {
            window = new QWidget;
            window->resize(500, 400);
            window->show();
            deletion = new SelectedTaskDeletion(services(), windowHooks(), window);
        }
        // Only the window is deleted here, and the deletion object was given that window at
        // construction. A test that deletes the window itself must set the pointer to null, or it
        // would be deleted twice.
        ~SelectedTaskDeletionTest() override { delete window; }

        SelectedTaskDeletion::Services services()
        {
            SelectedTaskDeletion::Services services;
            // The id is taken by value and its text copied into the coroutine, so both are still
            // valid after the suspension below.
            services.removeTorrent = [this](TorrentTaskID id, bool deleteFiles) -> QCoro::Task<TorrentRemoveResult> {
                const QString raw = id.rawValue;
                events.append(QStringLiteral("begin ") + raw + (deleteFiles ? QStringLiteral(" +files") : QString()));
                // Suspending here is what makes overlap visible: removals started together would
                // record begin t1 and begin t2 before end t1.
                co_await sleepFor(std::chrono::milliseconds(5));
                events.append(QStringLiteral("end ") + raw);
                // Failure is decided after the wait, so a failing removal still records both its
                // events.
                if (failing.contains(raw))
                    co_return TorrentRemoveResult::failed(
                        TorrentRemoveFailure::fileTrashFailed(TorrentCompensationResult::NotRequired));
                co_return TorrentRemoveResult::removed();
            };
            // Each batch callback becomes one line of text, such as "started delete_task 3", or
            // "completed delete_task 2 1" with the dispatched count before the skipped one.
            services.batchStarted = [this](const QString& type, qint64 count) {
                batchEvents.append(QStringLiteral("started %1 %2").arg(type).arg(count));
            };
            services.batchCompleted = [this](const QString& type, qint64 dispatched, qint64 skipped) {
                batchEvents.append(QStringLiteral("completed %1 %2 %3").arg(type).arg(dispatched).arg(skipped));
            };
            return services;
        }

        SelectedTaskDeletion::Window windowHooks()
        {
            SelectedTaskDeletion::Window hooks;
            // The tasks and the selection are read from the fixture on each call rather than
            // captured, so a test can change them while a confirmation is open.
            hooks.visibleTasks = [this] { return visible; };
            hooks.selection = [this] { return selection; };
            hooks.setSelection = [this](const TorrentMultiSelectionState& s) {
                selection = s;
                // Counts only writes made through the hook. Tests that assign the field directly
                // do not raise it.
                ++selectionWrites;
            };
            hooks.showToast = [this](const ToastConfiguration& toast) { toasts.append(toast.message); };
            return hooks;
        }

        // Returns null when the request opened no box, which is a valid outcome, so callers must
        // check the result. Otherwise it waits until the box is visible, since keys and clicks
        // need a shown window.
        QMessageBox* openConfirmation(bool deleteFiles)
        {
            deletion->requestDeleteSelectedTasks(deleteFiles);
            QMessageBox* box = deletion->confirmation();
            if (box) {
                EXPECT_TRUE(waitUntil([box] { return box->isVisible(); }));
            }
            return box;
        }

        // Finds a button by its exact visible title and returns null if there is none, so a
        // renamed button shows up as a missing one.
        QAbstractButton* button(QMessageBox* box, const QString& title)
        {
            for (QAbstractButton* b : box->buttons()) {
                if (b->text() == title)
                    return b;
            }
            return nullptr;
        }

        RecordingBreadcrumbs crumbs;
        QWidget* window = nullptr;
        SelectedTaskDeletion* deletion = nullptr;
        // Three tasks can be deleted and the fourth is checking. All four are selected below, so a
        // count of 3 in a title or breadcrumb shows that the checking task was left out.
        TorrentTaskViewStates visible = { task("t1", TorrentState::Seeding, 1024), task("t2"),
            task("t3", TorrentState::Paused), task("chk", TorrentState::Checking) };
        TorrentMultiSelectionState selection = selectionOf({ "t1", "t2", "t3", "chk" }, "t1");
        // Ids whose removal the seam reports as failed. The set is read during each removal, so it
        // may be changed between runs.
        QSet<QString> failing;
        QStringList events;
        QStringList batchEvents;
        QStringList toasts;
        int selectionWrites = 0;
    };

    TEST_F(SelectedTaskDeletionTest, EnterAndEscapeCancelWithoutRemovingAnything)
    {
        for (const int key : { int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Escape) }) {
            SCOPED_TRACE(key);
            QMessageBox* box = openConfirmation(true);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowModality(), Qt::WindowModal);
            EXPECT_EQ(box->text(), QStringLiteral("Delete 3 Tasks and Files?"));
            EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("Cancel"));
            // Closing may destroy the box, so the wait below has to accept both a null pointer and
            // a hidden box.
            QPointer<QMessageBox> guarded(box);
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, Qt::Key(key));
            ASSERT_TRUE(waitUntil([&] { return guarded.isNull() || !guarded->isVisible(); }));
            // The box was opened for deletion with files, so this checks that cancelling does not
            // leave that choice behind.
            EXPECT_FALSE(deletion->deleteSelectedTasksDeletesFiles());
        }
        // A removal started by mistake needs time to appear; this wait is longer than the 5 ms the
        // seam sleeps.
        test::spinEventLoop(std::chrono::milliseconds(20));
        EXPECT_TRUE(events.isEmpty());
        EXPECT_TRUE(toasts.isEmpty());
        const auto completed = named(crumbs, QStringLiteral("delete_selected_tasks_alert_completed"));
        // One breadcrumb for each of the three keys, each with the number of targets rather than
        // the four selected ids.
        ASSERT_EQ(completed.size(), 3u);
        for (const auto& crumb : completed) {
            EXPECT_EQ(crumb.data.value(QStringLiteral("confirmed")), QVariant(false));
            EXPECT_EQ(crumb.data.value(QStringLiteral("selected_count")), QVariant(3));
        }
    }

    TEST_F(SelectedTaskDeletionTest, ConfirmedRunRemovesOneAfterAnotherAndReportsFailures)
    {
        // The failure is put in the middle, so the events of t3 prove that the run goes on after
        // it.
        failing = { "t2" };
        QMessageBox* box = openConfirmation(false);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QStringLiteral("Delete 3 Tasks?"));
        QAbstractButton* del = button(box, QStringLiteral("Delete"));
        ASSERT_NE(del, nullptr);
        EXPECT_EQ(box->buttonRole(del), QMessageBox::DestructiveRole);
        QTest::mouseClick(del, Qt::LeftButton);

        ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }));
        // The checking task is never a target; each removal ends before the next starts.
        EXPECT_EQ(events, QStringList({ "begin t1", "end t1", "begin t2", "end t2", "begin t3", "end t3" }));
        // Three targets were started; t1 and t3 count as dispatched and the failed t2 as skipped.
        EXPECT_EQ(batchEvents, QStringList({ "started delete_task 3", "completed delete_task 2 1" }));
        EXPECT_EQ(toasts, QStringList({ QStringLiteral("Deleted tasks: 2 \u00B7 Failed: 1") }));
        // The failed task stays selected; the anchor went with its task.
        EXPECT_EQ(selection, selectionOf({ "t2", "chk" }));
        const auto completed = named(crumbs, QStringLiteral("delete_selected_tasks_alert_completed"));
        ASSERT_EQ(completed.size(), 1u);
        EXPECT_EQ(completed[0].data.value(QStringLiteral("confirmed")), QVariant(true));
    }

    TEST_F(SelectedTaskDeletionTest, SingleTaskWithFilesSendsNoBatchEvents)
    {
        // This task has size 0, which is why the confirmation still shows a total, as 0.0 KB.
        selection = selectionOf({ "t3" }, "t3");
        QMessageBox* box = openConfirmation(true);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->informativeText(),
            QStringLiteral("Downloaded files will be moved to Trash.\n\nTotal size to delete: 0.0 KB"));
        QTest::mouseClick(button(box, QStringLiteral("Delete Files")), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }));
        EXPECT_EQ(events, QStringList({ "begin t3 +files", "end t3" }));
        // A run with a single target is not a batch, so neither callback may fire.
        EXPECT_TRUE(batchEvents.isEmpty());
        EXPECT_EQ(toasts, QStringList({ QStringLiteral("Tasks and files moved to Trash: 1") }));
        EXPECT_EQ(selection, selectionOf({}));
    }

    TEST_F(SelectedTaskDeletionTest, NothingDeletableClearsTheSelectionWithoutAsking)
    {
        // The checking task is both selected and focused, so the comparison with an empty state
        // covers the focus too.
        selection = selectionOf({ "chk" }, std::nullopt, "chk");
        deletion->requestDeleteSelectedTasks(false);
        EXPECT_EQ(deletion->confirmation(), nullptr);
        EXPECT_EQ(selection, TorrentMultiSelectionState {});
        EXPECT_TRUE(named(crumbs, QStringLiteral("delete_selected_tasks_alert_presented")).empty());

        // Confirming after the selection emptied deletes nothing and clears it.
        selection = selectionOf({ "t1" });
        QMessageBox* box = openConfirmation(false);
        ASSERT_NE(box, nullptr);
        // The selection changes while the box is open. Targets are worked out again on
        // confirmation, so t1, which the box asked about, is not removed and the checking task
        // left in the selection yields no target.
        selection = selectionOf({ "chk" });
        QTest::mouseClick(button(box, QStringLiteral("Delete")), Qt::LeftButton);
        test::spinEventLoop(std::chrono::milliseconds(20));
        EXPECT_TRUE(events.isEmpty());
        EXPECT_EQ(selection, TorrentMultiSelectionState {});
    }

    TEST_F(SelectedTaskDeletionTest, RunOutlivesItsWindow)
    {
        // Starts the run directly, without a box, because this test is about what happens after
        // confirmation.
        deletion->confirmDeleteSelectedTasks(false);
        // One event means begin t1 has been recorded and that removal is suspended, so the window
        // is destroyed in the middle of the run.
        ASSERT_TRUE(waitUntil([&] { return events.size() == 1; }));
        const int writesBefore = selectionWrites;
        delete window;
        window = nullptr;
        // Six events are a begin and an end for each of the three tasks, so the two removals not
        // yet started must also run after the window is gone.
        ASSERT_TRUE(waitUntil([&] { return events.size() == 6; }));
        test::spinEventLoop(std::chrono::milliseconds(20));
        // The batch is still reported in full, with 3 dispatched and 0 skipped, while the toast
        // and the pruning of the selection, which belong to the window, are dropped.
        EXPECT_EQ(batchEvents.last(), QStringLiteral("completed delete_task 3 0"));
        EXPECT_TRUE(toasts.isEmpty());
        EXPECT_EQ(selectionWrites, writesBefore);
    }

    TEST_F(SelectedTaskDeletionTest, RiskyTaskRemovalToasts)
    {
        struct Case {
            const char* label;
            bool fails;
            QString toast;
        };
        const QList<Case> cases = {
            { "removed", false, QStringLiteral("Risky file moved to Trash") },
            { "failed", true, QStringLiteral("Couldn\u2019t delete task.") },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            toasts.clear();
            events.clear();
            failing = c.fails ? QSet<QString> { "t2" } : QSet<QString> {};
            // This path opens no confirmation and takes its id from the caller, not from the
            // selection. The returned task has to be run to its end before the toast and the
            // events can be checked.
            const bool removed = runToEnd(deletion->trashRiskyTask(TorrentTaskID(QStringLiteral("t2"))));
            EXPECT_EQ(removed, !c.fails);
            // Files are included without the caller asking for it, and a failure is not tried
            // again: one begin and one end in both cases.
            EXPECT_EQ(events, QStringList({ "begin t2 +files", "end t2" }));
            EXPECT_EQ(toasts, QStringList({ c.toast }));
        }
        // Selection untouched: the list reconciles it when the task leaves.
        EXPECT_EQ(selectionWrites, 0);
    }

} // namespace
} // namespace vx::test
