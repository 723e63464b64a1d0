/*
 * Drives a MainView opened by the fixture and checks what it shows, remembers and reports. A test
 * opens the view, usually publishes seven tasks into the store, then calls the view's methods or
 * sends it Qt key, mouse and input-method events. Results are read back from the view itself and
 * from the fixture's recorders: dispatched actions, analytics events, log lines, breadcrumbs and
 * delayed callbacks. Tasks go by a single letter, which hashOf turns into an ID and selecting
 * turns into a selection. The recorders keep adding up within a test, so the table-driven tests
 * clear them before each case.
 */
#include "MainViewFixture.h"

#include "App/ToolbarSearchField.h"
#include "Features/Torrents/Views/TaskList/TorrentEmptyView.h"
#include "Features/Torrents/Views/TaskList/TorrentListView.h"
#include "Shared/UI/Toasts/ToastPresenter.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

namespace vx::test {
namespace {

    using Kind = TorrentAction::Kind;

    // The empty subclass gives the suite its name, since TEST_F takes the fixture class as the
    // suite. Shared set-up belongs in MainViewFixture, not here.
    class MainViewTest : public MainViewFixture { };

    // The content area depends on two things: whether there are tasks to show, and whether a
    // non-blank search is active. The steps go through the combinations on one view, so each
    // builds on the sidebar and query left by the one before.
    TEST_F(MainViewTest, ANewWindowStartsOnAllAndShowsTheEmptyViewTheListOrTheEmptySearch)
    {
        MainView& v = open();
        EXPECT_EQ(v.selection(), SidebarItem::All);
        EXPECT_EQ(v.multiSelection(), TorrentMultiSelectionState {});
        EXPECT_TRUE(v.torrentSearchText().isEmpty());
        EXPECT_FALSE(v.isTorrentSearchExpanded());
        EXPECT_EQ(v.selectedFileTypeFilter(), TorrentFileTypeFilter::AllTypes);
        for (SidebarItem item : allSidebarItems())
            EXPECT_EQ(v.sortConfigurations().at(item), TorrentSortConfiguration {});
        EXPECT_EQ(v.currentTaskAreaContent(), v.emptyView());

        publishEveryState();
        EXPECT_EQ(v.currentTaskAreaContent(), v.listView());
        EXPECT_EQ(v.listView()->tasks().size(), 7);

        // Scheduled is chosen before the search so that the reset to All leaves a trace: once the
        // query is blank again, seven tasks are listed and not just the scheduled ones.
        v.handleSidebarSelectionChanged(SidebarItem::Scheduled);
        v.setTorrentSearchText(QStringLiteral("no such thing"));
        EXPECT_EQ(v.currentTaskAreaContent(), v.searchEmptyState());
        EXPECT_EQ(v.searchEmptyState()->text(), QStringLiteral("No matching tasks or files."));

        // A blank query is no search: the sidebar's own list shows again.
        v.setTorrentSearchText(QStringLiteral("   "));
        EXPECT_EQ(v.currentTaskAreaContent(), v.listView());
        EXPECT_EQ(v.listView()->tasks().size(), 7) << "the search reset the sidebar to All";

        // The query is still three spaces here, so this also shows that a blank query with no
        // tasks gives the ordinary empty view and not the empty search.
        publish({});
        v.handleSidebarSelectionChanged(SidebarItem::Seeding);
        EXPECT_EQ(v.currentTaskAreaContent(), v.emptyView());
    }

    // The banner exists only while the store asks for it: the accessor returns null before the
    // first toggle and again after the second. Comparing list heights shows that it takes its room
    // from the list and gives all of it back.
    TEST_F(MainViewTest, TheDiskSpaceBannerFollowsTheStoreAndTakesNoRoomWhileHidden)
    {
        MainView& v = open();
        publishEveryState();
        // Measured with the tasks already published, because the list must be the current content
        // for its height to serve as a baseline.
        const int listHeight = v.listView()->height();
        EXPECT_EQ(v.diskSpaceBanner(), nullptr);

        store->dispatch(TorrentAction::toggleDebugInsufficientDiskSpaceBanner());
        // The new height comes from a layout pass, which Qt runs from the event loop, so the
        // heights can be compared only after events are processed.
        QApplication::processEvents();
        ASSERT_NE(v.diskSpaceBanner(), nullptr);
        EXPECT_TRUE(v.diskSpaceBanner()->isVisible());
        EXPECT_LT(v.listView()->height(), listHeight);

        store->dispatch(TorrentAction::toggleDebugInsufficientDiskSpaceBanner());
        QApplication::processEvents();
        EXPECT_EQ(v.diskSpaceBanner(), nullptr);
        EXPECT_EQ(v.listView()->height(), listHeight);
    }

    // A search begins when the text goes from blank to non-blank. Only that step resets the view;
    // going from "a" to "al" and then to empty leaves the sidebar and filter as the user set them.
    TEST_F(MainViewTest, BeginningASearchResetsSidebarFilterAndSelectionButLaterEditsDoNot)
    {
        MainView& v = open();
        publishEveryState();
        v.handleSidebarSelectionChanged(SidebarItem::Seeding);
        v.selectFileTypeFilter(TorrentFileTypeFilter::Audio);
        v.setMultiSelection(selecting({ 'b' }));

        v.setTorrentSearchText(QStringLiteral("a"));
        EXPECT_EQ(v.selection(), SidebarItem::All);
        EXPECT_EQ(v.selectedFileTypeFilter(), TorrentFileTypeFilter::AllTypes);
        EXPECT_TRUE(v.multiSelection().selectedIDs.isEmpty());

        // Sidebar and filter are moved away from their defaults again while the search is running,
        // otherwise a second reset by the later edits could not be told from no reset.
        v.handleSidebarSelectionChanged(SidebarItem::Seeding);
        v.selectFileTypeFilter(TorrentFileTypeFilter::Video);
        v.setMultiSelection(selecting({ 'a' }));
        v.setTorrentSearchText(QStringLiteral("al"));
        v.setTorrentSearchText(QString());
        EXPECT_EQ(v.selection(), SidebarItem::Seeding);
        EXPECT_EQ(v.selectedFileTypeFilter(), TorrentFileTypeFilter::Video);
    }

    // Completed is selected first, yet the hits are a downloading task and a checking one, so the
    // query is run over all tasks and not over the sidebar's list.
    TEST_F(MainViewTest, SearchCoversFileNamesAndEverySidebarItem)
    {
        MainView& v = open();
        publishEveryState();
        v.handleSidebarSelectionChanged(SidebarItem::Completed);
        v.setTorrentSearchText(QStringLiteral("MKV"));
        EXPECT_EQ(idsOf(v.visibleTorrents()), (QStringList { hashOf('a'), hashOf('e') }));
        // Checking tasks are listed but never part of a bulk selection.
        EXPECT_EQ(idsOf(v.bulkSelectableVisibleTorrents()), QStringList { hashOf('a') });
        // The checking task is asked for as well, but selectedTorrents gives back only tasks that
        // bulk actions may touch.
        v.setMultiSelection(selecting({ 'a', 'e' }));
        EXPECT_EQ(idsOf(v.selectedTorrents()), QStringList { hashOf('a') });
    }

    // Each sidebar item keeps its own sort configuration. While a search is active the effective
    // item is All whatever the sidebar shows, so sort changes made then are stored under All and
    // the selected item's own sort returns once the query is cleared.
    TEST_F(MainViewTest, SortIsKeptPerSidebarItemAndASearchSortsWithAll)
    {
        MainView& v = open();
        publishEveryState();
        v.handleSidebarSelectionChanged(SidebarItem::Seeding);
        v.updateSortDimension(TorrentSortDimension::Name);
        v.updateSortOrder(TorrentSortOrder::Descending);
        EXPECT_EQ(v.sortMenuTitle(), QStringLiteral("Order by Name \u2193"));
        EXPECT_EQ(v.sortConfigurations().at(SidebarItem::All), TorrentSortConfiguration {});

        v.setTorrentSearchText(QStringLiteral("o")); // resets the sidebar to All
        v.handleSidebarSelectionChanged(SidebarItem::Seeding);
        // The sidebar says Seeding here, but the query "o" is still set, so the sort in force is
        // that of All. It was never changed, hence the Default title and not Name descending.
        EXPECT_EQ(v.effectiveSidebarItem(), SidebarItem::All);
        EXPECT_EQ(v.sortMenuTitle(), QStringLiteral("Default"));
        // Under Default the order has no say.
        const QList<QAction*> actions = v.sortButton()->menu()->actions();
        for (QAction* action : actions) {
            if (action->data() == QStringLiteral("Descending") || action->data() == QStringLiteral("Ascending")) {
                EXPECT_FALSE(action->isEnabled());
            }
        }
        // Written to All and not to Seeding. The check after the search is cleared would fail if
        // this change had landed on the selected item.
        v.updateSortDimension(TorrentSortDimension::Name);
        EXPECT_EQ(v.sortConfigurations().at(SidebarItem::All).dimension, TorrentSortDimension::Name);
        QStringList names;
        for (const TorrentTaskViewState& task : v.visibleTorrents())
            names.append(task.name);
        // The expected order is built from the visible names themselves, so the check does not
        // depend on how the fixture names its tasks. No order was chosen for All, so ascending is
        // expected, with case ignored.
        QStringList sorted = names;
        std::sort(sorted.begin(), sorted.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        EXPECT_EQ(names, sorted);

        // Ending the search makes Seeding the effective item again, with the name and descending
        // order chosen before it.
        v.setTorrentSearchText(QString());
        EXPECT_EQ(v.currentSortConfiguration(),
            (TorrentSortConfiguration { TorrentSortDimension::Name, TorrentSortOrder::Descending }));

        const auto events = analyticsClient->named(QStringLiteral("torrent_list_control_changed"));
        // Three changes were made: dimension and order for Seeding, then dimension for All.
        // Starting and clearing the search adds none of these events.
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(events[2].parameters.value("control"), "sort_dimension");
        // The event carries the effective item, All, although Seeding is selected in the sidebar.
        EXPECT_EQ(events[2].parameters.value("sidebar"), "All");
    }

    // One row of the start and stop tables: which tasks are selected, and what the bulk action
    // must then dispatch, show and report.
    struct BatchCase {
        const char* name;
        // The letters sit in a backing array that lives as long as the table the row is written
        // in. Copying a row does not copy them, so rows are read by reference while the table is
        // in scope.
        std::initializer_list<char> selected;
        // Compared as a sequence, so the order of dispatch counts as well as the set of actions.
        std::vector<std::pair<Kind, char>> expectedActions;
        QString toast;
        // True when more than one selectable task is selected, however many actions follow: two
        // running tasks dispatch nothing on start and still send both events.
        bool batchEvents;
    };

    // Starting dispatches Resume for the paused tasks, skips the others without an action, shows a
    // toast and empties the selection, even when nothing was dispatched.
    TEST_F(MainViewTest, StartingTheSelectionResumesPausedAndPausedCompletedTasksOnly)
    {
        // The toast counts come from the selection: four selected and two resumed gives "Updated
        // tasks: 2 · Skipped: 2". The skipped part is left out when it would be zero, and no
        // update at all has a message of its own. In the last row the checking task is dropped
        // before counting, so it is not skipped, and the one task left sends no batch events.
        const BatchCase cases[] = {
            { "paused and paused-completed among others", { 'a', 'b', 'c', 'd' },
                { { Kind::Resume, 'c' }, { Kind::Resume, 'd' } }, QStringLiteral("Updated tasks: 2 · Skipped: 2"),
                true },
            { "only running tasks", { 'a', 'b' }, {}, QStringLiteral("No tasks updated."), true },
            { "one paused task: no batch events", { 'c' }, { { Kind::Resume, 'c' } },
                QStringLiteral("Updated tasks: 1"), false },
            { "a checking task is not part of the selection", { 'e', 'c' }, { { Kind::Resume, 'c' } },
                QStringLiteral("Updated tasks: 1"), false },
        };
        MainView& v = open();
        publishEveryState();
        for (const BatchCase& c : cases) {
            // Both recorders are emptied for each row, because the checks below compare whole
            // lists and counts.
            dispatched.clear();
            analyticsClient->events.clear();
            v.setMultiSelection(selecting(c.selected));
            v.startSelectedTorrents();
            std::vector<std::pair<Kind, char>> actions;
            // Turns each action back into its table form. This relies on a task ID beginning with
            // the letter that was given to hashOf.
            for (const TorrentAction& action : dispatched)
                actions.push_back({ action.kind(), action.task().rawValue.at(0).toLatin1() });
            EXPECT_EQ(actions, c.expectedActions) << c.name;
            // Must stop the test when there is no toast, since the next line dereferences it.
            ASSERT_TRUE(v.toastPresenter().currentToast()) << c.name;
            EXPECT_EQ(v.toastPresenter().currentToast()->message, c.toast) << c.name;
            EXPECT_TRUE(v.multiSelection().selectedIDs.isEmpty()) << c.name;
            const auto started = analyticsClient->named(QStringLiteral("batch_action_started"));
            const auto completed = analyticsClient->named(QStringLiteral("batch_action_completed"));
            EXPECT_EQ(started.size(), c.batchEvents ? 1u : 0u) << c.name;
            EXPECT_EQ(completed.size(), c.batchEvents ? 1u : 0u) << c.name;
            if (c.batchEvents) {
                EXPECT_EQ(started[0].parameters.value("action_type"), "start");
                // The count is that of the selection, not of the dispatched actions: 4 in the
                // first row and 2 in the second. It can be compared with the row's letters because
                // no row with batch events contains the checking task.
                EXPECT_EQ(started[0].parameters.value("task_count").toInt(), int(c.selected.size()));
                EXPECT_EQ(completed[0].parameters.value("dispatched_count").toInt(), int(c.expectedActions.size()));
            }
        }
    }

    // Stopping picks the action by state: a downloading task gets Pause and a seeding one
    // StopSeeding. Scheduled, paused and completed tasks are skipped, and the selection is emptied
    // in each case.
    TEST_F(MainViewTest, StoppingTheSelectionPausesDownloadsStopsSeedingAndSkipsScheduled)
    {
        const BatchCase cases[] = {
            { "scheduled, downloading, seeding", { 'g', 'a', 'b' },
                { { Kind::Pause, 'a' }, { Kind::StopSeeding, 'b' } }, QStringLiteral("Updated tasks: 2 · Skipped: 1"),
                true },
            { "only paused and completed", { 'c', 'd' }, {}, QStringLiteral("No tasks updated."), true },
            { "one seeding task", { 'b' }, { { Kind::StopSeeding, 'b' } }, QStringLiteral("Updated tasks: 1"), false },
        };
        MainView& v = open();
        publishEveryState();
        for (const BatchCase& c : cases) {
            dispatched.clear();
            analyticsClient->events.clear();
            v.setMultiSelection(selecting(c.selected));
            v.stopSelectedTorrents();
            std::vector<std::pair<Kind, char>> actions;
            for (const TorrentAction& action : dispatched)
                actions.push_back({ action.kind(), action.task().rawValue.at(0).toLatin1() });
            EXPECT_EQ(actions, c.expectedActions) << c.name;
            ASSERT_TRUE(v.toastPresenter().currentToast()) << c.name;
            EXPECT_EQ(v.toastPresenter().currentToast()->message, c.toast) << c.name;
            EXPECT_TRUE(v.multiSelection().selectedIDs.isEmpty()) << c.name;
            const auto completed = analyticsClient->named(QStringLiteral("batch_action_completed"));
            // The checks below index the first event, so a wrong count has to end the test here.
            ASSERT_EQ(completed.size(), c.batchEvents ? 1u : 0u) << c.name;
            if (c.batchEvents) {
                // Analytics calls this action "pause", also when it stops seeding.
                EXPECT_EQ(completed[0].parameters.value("action_type"), "pause");
                EXPECT_EQ(completed[0].parameters.value("dispatched_count").toInt(), int(c.expectedActions.size()));
                // Selected less dispatched: 3 - 2 = 1 in the first row. In the second it is 2 - 0
                // = 2, although the toast there mentions no skipped tasks.
                EXPECT_EQ(completed[0].parameters.value("skipped_count").toInt(),
                    int(c.selected.size() - c.expectedActions.size()));
            }
        }
        // A running task with a scheduled start is the schedule's to stop.
        republish(hashOf('a'), [this](TorrentTaskViewState& task) { task.scheduledStartDate = now().addDays(1); });
        // Confirms that the task is still downloading, so the empty dispatch list below can only
        // come from its scheduled start. Without the date the same task was paused in the first
        // row.
        ASSERT_EQ(store->findTask(TorrentTaskID(hashOf('a')))->state, TorrentState::Downloading);
        dispatched.clear();
        v.setMultiSelection(selecting({ 'a' }));
        v.stopSelectedTorrents();
        EXPECT_TRUE(dispatched.empty());
    }

    // Ctrl+A and Escape belong to the task selection only while neither a text field nor the add
    // sheet has a claim on them. Each part sets up a known selection first, so a key that got
    // through would change its size.
    TEST_F(MainViewTest, SelectionKeysActOutsideTextInputAndSheetsOnly)
    {
        MainView& v = open();
        publishEveryState();
        v.listView()->setFocus();
        QApplication::processEvents();

        // Ctrl+A selects the bulk-selectable visible tasks, the checking one left out.
        QTest::keyClick(v.listView(), Qt::Key_A, Qt::ControlModifier);
        // Seven tasks are published and the checking one is left out, which makes six.
        EXPECT_EQ(v.multiSelection().selectedIDs.size(), 6);
        EXPECT_FALSE(v.multiSelection().selectedIDs.contains(hashOf('e')));
        // The anchor is the first selectable task in the visible order, so it moves with the
        // current sort.
        EXPECT_EQ(v.multiSelection().anchorID, v.bulkSelectableVisibleTorrents().first().id);

        QTest::keyClick(v.listView(), Qt::Key_Escape);
        EXPECT_TRUE(v.multiSelection().selectedIDs.isEmpty());

        // Ctrl+Shift+A is not the shortcut.
        QTest::keyClick(v.listView(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_TRUE(v.multiSelection().selectedIDs.isEmpty());

        // In the search field Ctrl+A selects its text and Escape is the field's.
        v.setMultiSelection(selecting({ 'a' }));
        v.expandSearchField();
        ASSERT_NE(v.searchField(), nullptr);
        v.searchField()->setFocus();
        // Typing begins a search, and that clears the selection made above. This is why the query
        // is emptied and the task selected again before Escape is tried.
        QTest::keyClicks(v.searchField(), QStringLiteral("zz"));
        QTest::keyClick(v.searchField(), Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(v.searchField()->selectedText(), QStringLiteral("zz"));
        v.setTorrentSearchText(QString());
        v.setMultiSelection(selecting({ 'a' }));
        v.searchField()->setFocus();
        QTest::keyClick(v.searchField(), Qt::Key_Escape);
        EXPECT_EQ(v.multiSelection().selectedIDs.size(), 1) << "Escape went to the field";

        // With the add sheet open nothing reaches the selection.
        QApplication::processEvents();
        v.presentAddTorrentSheet(AddTorrentSheet::Mode::Torrent);
        ASSERT_TRUE(v.addTorrentSheet()->isVisible());
        // The key goes straight to the list, so it is not the sheet's focus that holds it back.
        // Had it been handled, the selection would have grown from one to six.
        QTest::keyClick(v.listView(), Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(v.multiSelection().selectedIDs.size(), 1);
        v.closeAddTorrentSheet();

        // Escape with nothing selected passes on.
        v.setMultiSelection({});
        v.listView()->setFocus();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        escape.ignore();
        QApplication::sendEvent(v.listView(), &escape);
        // The result tells whether there was a selection to cancel.
        EXPECT_FALSE(v.cancelTorrentSelectionIfNeeded());
    }

    // With nothing selectable on screen, selecting all is more than a no-op: it resets the whole
    // selection state, including the focus kept for a task outside bulk selection.
    TEST_F(MainViewTest, SelectAllWithOnlyCheckingTasksVisibleClearsTheSelection)
    {
        MainView& v = open();
        publishEveryState();
        v.setTorrentSearchText(QStringLiteral("echo"));
        // The focused state is set after the search text, because beginning a search resets the
        // selection and would wipe it.
        TorrentMultiSelectionState focused;
        focused.focusedNonBulkID = hashOf('e');
        v.setMultiSelection(focused);
        v.selectAllVisibleTorrents();
        EXPECT_EQ(v.multiSelection(), TorrentMultiSelectionState {});
    }

    // Covers the two ways the field's text and the view's query could drift apart or be lost: text
    // still being composed, and a collapse while a query is present.
    TEST_F(MainViewTest, TheSearchFieldWritesNoCompositionAndCollapsesOnlyWhenBlank)
    {
        MainView& v = open();
        v.expandSearchField();
        QApplication::processEvents();
        ToolbarSearchField* field = v.searchField();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(analyticsClient->named(QStringLiteral("task_search_opened")).size(), 1u);

        // Preedit text is shown in the field but is not part of its text until the input method
        // commits it, so no search may start on "ni".
        QInputMethodEvent preedit(QStringLiteral("ni"), {});
        QApplication::sendEvent(field, &preedit);
        EXPECT_TRUE(v.torrentSearchText().isEmpty());
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("你"));
        QApplication::sendEvent(field, &commit);
        EXPECT_EQ(v.torrentSearchText(), QStringLiteral("你"));

        // Escape on text clears it and keeps the field; on a blank field collapses it.
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_TRUE(v.torrentSearchText().isEmpty());
        QApplication::processEvents();
        // Checked after events have run, so a collapse queued by the first Escape would show up.
        // It takes a second Escape, on the now blank field, to close it.
        EXPECT_TRUE(v.isTorrentSearchExpanded());
        QTest::keyClick(field, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(v.isTorrentSearchExpanded());

        // A query keeps the field open when editing ends.
        v.expandSearchField();
        v.setTorrentSearchText(QStringLiteral("query"));
        // The request is only a request: the view refuses it as long as the query is not blank.
        v.handleSearchCollapseRequest();
        EXPECT_TRUE(v.isTorrentSearchExpanded());
    }

    // The width animation is driven through the field's maximum width. Turning motion down has to
    // end a running animation at the full width, not simply stop it where it is.
    TEST_F(MainViewTest, LessMotionSetsTheSearchFieldsWidthAtOnceEvenWhileItGrows)
    {
        MainView::Dependencies d = dependencies();
        // Set explicitly because the first half needs the animation to run.
        d.reduceMotion = false;
        MainView& v = open(std::move(d));

        // With motion the field grows out of the button's place.
        v.expandSearchField();
        ASSERT_NE(v.searchField(), nullptr);
        const int fullWidth = int(v.currentToolbarLayout().searchFieldWidth);
        // Guards the next check: if the full width were no larger than the button, starting below
        // it would prove nothing.
        ASSERT_GT(fullWidth, v.searchButton()->sizeHint().width());
        EXPECT_LT(v.searchField()->maximumWidth(), fullWidth);

        // The desktop asks for less motion halfway: the field is not left short.
        v.setReduceMotion(true);
        EXPECT_TRUE(v.reduceMotion());
        EXPECT_EQ(v.searchField()->maximumWidth(), fullWidth);
        // Gives a leftover animation step the chance to run; one that did would shrink the field
        // again.
        QApplication::processEvents();
        EXPECT_EQ(v.searchField()->maximumWidth(), fullWidth);

        // Opened again with less motion, it starts at its width.
        v.setTorrentSearchText(QString());
        // With less motion the collapse is immediate as well: the field is gone without any events
        // being processed.
        v.handleSearchCollapseRequest();
        ASSERT_EQ(v.searchField(), nullptr);
        v.expandSearchField();
        ASSERT_NE(v.searchField(), nullptr);
        EXPECT_EQ(v.searchField()->maximumWidth(), int(v.currentToolbarLayout().searchFieldWidth));
    }

    // Follows focus through real key and mouse events. A click inside keeps the field, a click on
    // the list takes its focus, and the field closes on losing focus only if it is blank.
    TEST_F(MainViewTest, CtrlFOpensAFocusedFieldThatAClickElsewhereClosesWhileBlank)
    {
        MainView& v = open();
        publishEveryState();
        v.handleSidebarSelectionChanged(SidebarItem::Completed);
        window->activateWindow();
        // Qt gives keyboard focus only to widgets in the active window, so the hasFocus checks
        // below need the activation to have taken effect.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(v.isTorrentSearchExpanded());
        const auto opened = analyticsClient->named(QStringLiteral("task_search_opened"));
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].parameters.value("current_filter"), "Completed"); // the item's raw value
        ToolbarSearchField* field = v.searchField();
        // Focus may arrive some time after the field appears, so it is waited for and not checked
        // at once.
        ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }, std::chrono::seconds(5)));

        QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
        QApplication::processEvents();
        EXPECT_TRUE(field->hasFocus());
        EXPECT_TRUE(v.isTorrentSearchExpanded());

        // With a query the field stays when the click lands elsewhere.
        QTest::keyClicks(field, QStringLiteral("al"));
        // Mouse events for a scroll area go to its viewport; sent to the list itself, the click
        // would not take the path of a real one.
        QTest::mouseClick(v.listView()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QApplication::processEvents();
        EXPECT_FALSE(field->hasFocus());
        EXPECT_TRUE(v.isTorrentSearchExpanded());

        v.setTorrentSearchText(QString());
        // The earlier click took the focus away. The field must have it again, or the same click
        // would cause no loss of focus to react to.
        field->setFocus();
        QTest::mouseClick(v.listView()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QApplication::processEvents();
        EXPECT_FALSE(v.isTorrentSearchExpanded());
    }

    // Each non-blank edit queues its own delayed callback, and an earlier one is not removed from
    // the queue. It must notice, when it runs, that the text has moved on and then report nothing.
    TEST_F(MainViewTest, OnlyTheLastSearchTextWithinTheDelayIsReported)
    {
        MainView& v = open();
        publishEveryState();
        v.setTorrentSearchText(QStringLiteral("alp"));
        v.setTorrentSearchText(QStringLiteral(" alpha "));
        // Both edits are waiting, yet running them below yields a single report.
        ASSERT_EQ(delayed.size(), 2u);
        EXPECT_EQ(delayed[0].delay, std::chrono::milliseconds(600));
        runDelayed();
        const auto reports = analyticsClient->named(QStringLiteral("task_search_submitted"));
        ASSERT_EQ(reports.size(), 1u);
        // The length is that of the trimmed query: " alpha " has seven characters, of which five
        // count.
        EXPECT_EQ(reports[0].parameters.value("query_length").toInt(), 5);
        EXPECT_EQ(reports[0].parameters.value("result_count").toInt(), 1);
        EXPECT_EQ(reports[0].parameters.value("search_scope"), "task_and_file_names");

        // Cleared before the delay ran out: nothing; a blank text waits for nothing.
        v.setTorrentSearchText(QStringLiteral("x"));
        v.setTorrentSearchText(QString());
        v.setTorrentSearchText(QStringLiteral("   "));
        runDelayed();
        // Still the one report from before: the callback for "x" ran but found its text gone.
        EXPECT_EQ(analyticsClient->named(QStringLiteral("task_search_submitted")).size(), 1u);
    }

    // A task that is no longer visible or selectable leaves the selection by itself. Without this,
    // a bulk action could reach tasks the user can no longer see.
    TEST_F(MainViewTest, TheSelectionFollowsTheVisibleTasks)
    {
        MainView& v = open();
        publishEveryState();
        v.setMultiSelection(selecting({ 'a', 'c' }));
        v.selectFileTypeFilter(TorrentFileTypeFilter::Video);
        // Task c does not pass the Video filter and is dropped, while a stays selected.
        EXPECT_EQ(v.multiSelection().selectedIDs, QSet<QString> { hashOf('a') });

        // Entering the checking state drops it from the selection at the next publication.
        republish(hashOf('a'), [](TorrentTaskViewState& task) { task.state = TorrentState::Checking; });
        EXPECT_TRUE(v.multiSelection().selectedIDs.isEmpty());

        // Tab switch: clears a selection, leaves a lone anchor alone.
        v.selectFileTypeFilter(TorrentFileTypeFilter::AllTypes);
        // Done with the filter back on AllTypes, since a filter would take tasks it hides out of
        // this selection and spoil the count of two in the log line.
        v.setMultiSelection(selecting({ 'b', 'd' }));
        v.handleSidebarSelectionChanged(SidebarItem::Seeding);
        EXPECT_TRUE(v.multiSelection().selectedIDs.isEmpty());
        EXPECT_TRUE(
            logs.contains(QStringLiteral("Clearing selected torrent tasks on tab switch from=All to=Seeding count=2")));
        // An anchor alone selects no task, so a tab switch has nothing to clear and the anchor
        // survives.
        TorrentMultiSelectionState anchorOnly;
        anchorOnly.anchorID = hashOf('b');
        v.setMultiSelection(anchorOnly);
        v.handleSidebarSelectionChanged(SidebarItem::All);
        EXPECT_EQ(v.multiSelection().anchorID, hashOf('b'));
    }

    // Choosing the value that is already set is not treated as a repeat: it is logged and reported
    // again.
    TEST_F(MainViewTest, TheFileTypeFilterLogsAndReportsEveryChoiceAndIsHighlightedUnlessAll)
    {
        MainView& v = open();
        auto* button = v.fileTypeFilterButton();
        v.selectFileTypeFilter(TorrentFileTypeFilter::Image);
        v.selectFileTypeFilter(TorrentFileTypeFilter::Image);
        EXPECT_EQ(logs.count(QStringLiteral("[MainView] Updated file type filter value=Image")), 2);
        EXPECT_EQ(analyticsClient->named(QStringLiteral("task_file_filter_changed")).size(), 2u);
        // One choice sends two kinds of event, the filter's own and the general one for list
        // controls, so two choices give two of each.
        EXPECT_EQ(analyticsClient->named(QStringLiteral("torrent_list_control_changed")).size(), 2u);
        EXPECT_EQ(button->text(), QStringLiteral("Image"));
        // A type filter has to look into the tasks' file lists, so choosing one raises a request
        // to prepare them, here even with no task published.
        EXPECT_NE(v.fileDetailsPreparationRequest(), std::nullopt);
        v.selectFileTypeFilter(TorrentFileTypeFilter::AllTypes);
        EXPECT_EQ(v.fileDetailsPreparationRequest(), std::nullopt) << "no file lists loaded without filter or search";
    }

    // When the width runs short the menus give up their titles so that the search field keeps a
    // usable width. The window starts wide to show that the titles are there to begin with.
    TEST_F(MainViewTest, AtTheMinimumWidthAnExpandedSearchHidesTheMenuTitles)
    {
        MainView& v = open(std::nullopt, QSize(1000, 700));
        publishEveryState();
        QApplication::processEvents();
        EXPECT_TRUE(v.currentToolbarLayout().showsMenuTitles);
        EXPECT_EQ(v.sortButton()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);

        // Long menu titles: the order and a filter shown in full.
        v.updateSortDimension(TorrentSortDimension::FileSize);
        v.selectFileTypeFilter(TorrentFileTypeFilter::Video);
        // Uses the window's own minimum hint, so the test follows the real limit if the toolbar's
        // contents change.
        window->resize(window->minimumSizeHint().width(), 700);
        QApplication::processEvents();
        QApplication::processEvents();
        v.expandSearchField();
        QApplication::processEvents();
        EXPECT_GT(v.toolbarContentWidth().value(), 0);
        const ToolbarLayout layout = v.currentToolbarLayout();
        EXPECT_FALSE(layout.showsMenuTitles);
        EXPECT_GE(layout.searchFieldWidth, 80);
        EXPECT_EQ(v.sortButton()->toolButtonStyle(), Qt::ToolButtonIconOnly);
        ASSERT_NE(v.searchField(), nullptr);
        // The layout's figure and the widget's real width are both held to 80, as the widget could
        // still be squeezed below what was worked out for it.
        EXPECT_GE(v.searchField()->width(), 80);
    }

    // Commands queued before the window opens are drained when it appears. They share one sheet,
    // which ends up in the mode of the last command.
    TEST_F(MainViewTest, QueuedCommandsOpenOneSheetInTheLastModeAndTheSessionStartsOncePerView)
    {
        // The queue is filled before open, and the last entry differs from the one before it, so
        // the final mode shows which command won.
        pendingCommands
            = { AddTorrentSheet::Mode::Torrent, AddTorrentSheet::Mode::Magnet, AddTorrentSheet::Mode::Torrent };
        MainView::Dependencies d = dependencies();
        // Session start is switched on here, since the log lines counted below depend on it.
        d.disablesTorrentSession = false;
        // The hook runs again when the fixture tears the window down, after this body.
        auto cancelledPreparations = std::make_shared<int>(0);
        d.import.cancelFilePreparations = [cancelledPreparations] { ++*cancelledPreparations; };
        MainView& v = open(std::move(d));
        QApplication::processEvents();
        EXPECT_TRUE(pendingCommands.isEmpty());
        EXPECT_TRUE(v.isShowingAddTorrentSheet());
        EXPECT_EQ(v.addTorrentSheetMode(), AddTorrentSheet::Mode::Torrent);
        EXPECT_EQ(v.addTorrentSheet()->mode(), AddTorrentSheet::Mode::Torrent);
        // Three crumbs for three commands, although only one sheet was opened.
        EXPECT_EQ(crumbs.inCategory(QStringLiteral("torrent.import")).size(), 3u);
        v.closeAddTorrentSheet();

        window->hide();
        EXPECT_EQ(*cancelledPreparations, 1) << "file preparations end with the window";
        window->show();
        QApplication::processEvents();
        // Appearing is logged for the first opening and again after hide and show, but the session
        // is initialised only the first time.
        EXPECT_EQ(logs.count(QStringLiteral("Main view appeared; preparing initial session")), 2);
        EXPECT_EQ(logs.count(QStringLiteral("Initializing torrent session after initial UI work")), 1);
        // The session start leaves work running in the store, which has to finish before the
        // fixture is torn down.
        runToEnd(store->waitForIdle());
    }

    // The two add notifications open the sheet directly in their mode. The queue notification
    // drains the pending commands, and the last one decides the mode; an empty queue opens
    // nothing.
    TEST_F(MainViewTest, TheAppNotificationsOpenTheSheetOrDrainTheQueue)
    {
        MainView& v = open();
        struct Case {
            QString name;
            QList<AddTorrentSheet::Mode> queued;
            std::optional<AddTorrentSheet::Mode> opens;
        };
        // The row with the unknown name must stay last: the check after the loop counts the
        // command it leaves in the queue.
        const Case cases[] = {
            { QStringLiteral("com.vendrel-macos.addTorrent"), {}, AddTorrentSheet::Mode::Torrent },
            { QStringLiteral("com.vendrel-macos.addMagnet"), {}, AddTorrentSheet::Mode::Magnet },
            { QStringLiteral("com.vendrel-macos.appCommandQueueDidChange"),
                { AddTorrentSheet::Mode::Torrent, AddTorrentSheet::Mode::Magnet }, AddTorrentSheet::Mode::Magnet },
            { QStringLiteral("com.vendrel-macos.appCommandQueueDidChange"), {}, std::nullopt },
            { QStringLiteral("com.vendrel-macos.somethingElse"), { AddTorrentSheet::Mode::Magnet }, std::nullopt },
        };
        for (const Case& c : cases) {
            pendingCommands = c.queued;
            v.handleAppNotification(c.name);
            EXPECT_EQ(v.isShowingAddTorrentSheet(), c.opens.has_value()) << c.name.toStdString();
            if (c.opens) {
                EXPECT_EQ(v.addTorrentSheetMode(), *c.opens) << c.name.toStdString();
            }
            // Closed after each row, also where nothing opened, so the next row starts without a
            // sheet.
            v.closeAddTorrentSheet();
        }
        EXPECT_EQ(pendingCommands.size(), 1) << "an unknown notification drains nothing";
    }

    TEST_F(MainViewTest, WithTheSessionDisabledTheWindowStartsNothing)
    {
        MainView& v = open();
        QApplication::processEvents();
        // The flag is set even with the session disabled: the initial step is still scheduled, and
        // it is that step which logs the reason and starts nothing.
        EXPECT_TRUE(v.didScheduleInitialSessionInitialization());
        EXPECT_EQ(logs.count(QStringLiteral("[MainView] Torrent session disabled for test environment")), 1);
        EXPECT_EQ(logs.count(QStringLiteral("Initializing torrent session after initial UI work")), 0);
        EXPECT_FALSE(store->isStartingUp());
    }

    TEST_F(MainViewTest, MinimisingSavesACheckpointAndTheDownloadPathReachesTheImportFlow)
    {
        QStringList appliedPaths;
        MainView::Dependencies d = dependencies();
        d.import.applyDownloadPath = [&](const QString& path) { appliedPaths.append(path); };
        MainView& v = open(std::move(d));
        window->setWindowState(Qt::WindowMinimized);
        QApplication::processEvents();
        EXPECT_EQ(logs.count(QStringLiteral("[MainView] Scene moved to background; saving resume data")), 1);
        // Minimising sets off a save in the store, so the test waits for it to finish before going
        // on.
        runToEnd(store->waitForIdle());

        v.handleDownloadPathChange(QStringLiteral("/tmp/elsewhere"));
        // Comparing the whole list also shows that opening and minimising the window applied no
        // path of their own.
        EXPECT_EQ(appliedPaths, QStringList { QStringLiteral("/tmp/elsewhere") });
    }

    TEST_F(MainViewTest, TheAddSheetRecordsItsCloseAndDismissalAndForgetsItsLink)
    {
        MainView& v = open();
        v.presentAddTorrentSheet(AddTorrentSheet::Mode::Magnet);
        v.addTorrentSheet()->setMagnetLink(QStringLiteral("magnet:?xt=urn:btih:abc"));
        EXPECT_EQ(v.magnetLink(), QStringLiteral("magnet:?xt=urn:btih:abc"));
        // Drops the crumbs left by opening the sheet, so that the two from closing are first in
        // the list.
        crumbs.clear();
        v.closeAddTorrentSheet();
        // The sheet object outlives its closing and is only hidden, so it may still be asked for
        // its state.
        EXPECT_FALSE(v.addTorrentSheet()->isVisible());
        EXPECT_EQ(breadcrumbMessages(),
            (QStringList {
                QStringLiteral("add_torrent_sheet_close_requested"), QStringLiteral("add_torrent_sheet_dismissed") }));
        // The crumb says "magnet" although the mode is back to Torrent afterwards, so it has to be
        // recorded before the reset.
        EXPECT_EQ(crumbs.breadcrumbs()[0].data.value("mode"), "magnet");
        EXPECT_EQ(crumbs.breadcrumbs()[1].data.value("had_pending_alert"), false);
        EXPECT_TRUE(v.magnetLink().isEmpty());
        EXPECT_EQ(v.addTorrentSheetMode(), AddTorrentSheet::Mode::Torrent);

        // The sheet closing itself clears the binding as well.
        v.presentAddTorrentSheet(AddTorrentSheet::Mode::Torrent);
        // QDialog's own way out, which does not pass through closeAddTorrentSheet; the view has to
        // learn of it from the dialog.
        v.addTorrentSheet()->reject();
        EXPECT_FALSE(v.isShowingAddTorrentSheet());
    }

} // namespace
} // namespace vx::test
