/*
 * Exercises the main view's alert queue: alerts are requested in code, answered by a button, a
 * key, a window close or confirmMainAlert, and then checked through the box on screen, the waiting
 * count, breadcrumbs and log lines. One alert is up at a time and the others wait in order. The
 * next one appears only after the event loop has run, so the tests call processEvents between an
 * answer and the look at what follows. The last test carries on to what confirming a duplicate
 * alert does to the filters, the selection and the scroll position of the list.
 */
#include "MainViewFixture.h"

#include <QPushButton>
#include <QTest>

namespace vx::test {
namespace {

    class MainViewAlertsTest : public MainViewFixture {
    protected:
        // Two calls with the same title and no action give the same title, message and button,
        // which the test of identical alerts relies on. No cancel button is set here, so these
        // alerts have a single button.
        static MainAlertContent alert(const QString& title, std::function<void()> onConfirm = {})
        {
            MainAlertContent content;
            content.title = title;
            content.message = title + QStringLiteral(" message");
            content.buttonTitle = QStringLiteral("OK");
            content.onConfirm = std::move(onConfirm);
            return content;
        }
        // The null string returned when no box is up makes a comparison with a title fail instead
        // of crashing the test.
        QString shownTitle() const { return view->mainAlert() ? view->mainAlert()->text() : QString(); }
        // Sorted, so that expectations compare captions without depending on the order in which
        // the box returns its buttons.
        static QStringList buttonTexts(QMessageBox* box)
        {
            QStringList texts;
            for (QAbstractButton* button : box->buttons())
                texts.append(button->text());
            texts.sort();
            return texts;
        }
    };

    TEST_F(MainViewAlertsTest, AnAlertAskedForOverTheSheetClosesItAndFollowsOneTurnLater)
    {
        MainView& v = open();
        v.presentAddTorrentSheet(AddTorrentSheet::Mode::Magnet);
        // Drops what opening the sheet recorded, so that the positions used below count from the
        // alert request.
        crumbs.clear();
        v.presentMainAlert(alert(QStringLiteral("Unable to add link")));
        EXPECT_FALSE(v.isShowingAddTorrentSheet());
        EXPECT_FALSE(v.addTorrentSheet()->isVisible());
        EXPECT_EQ(v.mainAlert(), nullptr) << "not in the update that closed the sheet";
        QApplication::processEvents();
        ASSERT_NE(v.mainAlert(), nullptr);
        EXPECT_EQ(shownTitle(), QStringLiteral("Unable to add link"));
        // The request is recorded before the sheet is dismissed, and the alert is scheduled only
        // after that. The indexes below follow this order: 0 is the request, 1 the dismissal.
        EXPECT_EQ(breadcrumbMessages(),
            (QStringList { QStringLiteral("main_alert_requested"), QStringLiteral("add_torrent_sheet_dismissed"),
                QStringLiteral("pending_main_alert_scheduled"), QStringLiteral("main_alert_presented") }));
        const auto all = crumbs.breadcrumbs();
        EXPECT_EQ(all[0].data.value("deferred_for_add_sheet"), true);
        EXPECT_EQ(all[1].data.value("had_pending_alert"), true);
        EXPECT_EQ(all[1].data.value("mode"), "magnet");
    }

    TEST_F(MainViewAlertsTest, AlertsAskedForTogetherAreShownInOrderEachActionRunningOnce)
    {
        MainView& v = open();
        QStringList ran;
        v.presentMainAlert(alert(QStringLiteral("first"), [&] { ran.append("first"); }));
        v.presentMainAlert(alert(QStringLiteral("second"), [&] { ran.append("second"); }));
        v.presentMainAlert(alert(QStringLiteral("third"), [&] { ran.append("third"); }));
        // With no sheet open the first alert is up at once, without a turn of the event loop. The
        // other two wait, hence the count of 2.
        EXPECT_EQ(shownTitle(), QStringLiteral("first"));
        EXPECT_EQ(v.waitingMainAlertCount(), 2);

        QStringList shown;
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(v.mainAlert(), nullptr) << i;
            shown.append(shownTitle());
            v.mainAlert()->defaultButton()->click();
            EXPECT_EQ(v.mainAlert(), nullptr) << "the next one waits for a turn";
            QApplication::processEvents();
        }
        EXPECT_EQ(shown, (QStringList { "first", "second", "third" }));
        EXPECT_EQ(ran, (QStringList { "first", "second", "third" }));
        // Nine entries for three alerts, three for each on average. A repeated or missing record
        // changes the total.
        EXPECT_EQ(crumbs.inCategory(QStringLiteral("ui.alert")).size(), 9u);
    }

    TEST_F(MainViewAlertsTest, IdenticalAlertsWithoutActionsInARowAreShownOnce)
    {
        MainView& v = open();
        v.presentMainAlert(alert(QStringLiteral("Unable to add torrent")));
        v.presentMainAlert(alert(QStringLiteral("Unable to add torrent")));
        v.presentMainAlert(alert(QStringLiteral("Unsupported file")));
        v.presentMainAlert(alert(QStringLiteral("Unable to add torrent")));
        // Of four requests the first is on screen, the second repeats it and is dropped, and the
        // third waits. The fourth equals the first but follows a different alert, so it waits as
        // well: 2 waiting.
        EXPECT_EQ(v.waitingMainAlertCount(), 2);
    }

    TEST_F(MainViewAlertsTest, TheImportLimitAlertGoesOnWithGotItAndCancelAllOnlyLogs)
    {
        MainView& v = open();
        int continued = 0;
        v.presentImportLimitAlert([&] { ++continued; });
        ASSERT_NE(v.mainAlert(), nullptr);
        EXPECT_EQ(shownTitle(), QStringLiteral("Torrent Limit Exceeded"));
        EXPECT_EQ(v.mainAlert()->informativeText(), QStringLiteral("Only the first 10 links will be processed."));
        // The order here is alphabetical because buttonTexts sorts, not the order on screen.
        EXPECT_EQ(buttonTexts(v.mainAlert()), (QStringList { "Cancel All", "Got it" }));
        EXPECT_EQ(v.mainAlert()->defaultButton()->text(), QStringLiteral("Got it"));
        const auto requested = crumbs.inCategory(QStringLiteral("ui.alert")).front();
        EXPECT_EQ(requested.data.value("has_confirm_action"), true);
        EXPECT_EQ(requested.data.value("has_cancel_action"), true);

        // With two buttons Escape takes the cancel side: the continuation stays unrun and the
        // cancel action writes its log line.
        QTest::keyClick(v.mainAlert(), Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_EQ(continued, 0);
        EXPECT_EQ(logs.count(QStringLiteral("[AddTorrent][UI] limited batch import cancelled")), 1);

        v.presentImportLimitAlert([&] { ++continued; });
        v.confirmMainAlert();
        EXPECT_EQ(continued, 1);
        // Still the one line from the first round, so confirming has not run the cancel action
        // too.
        EXPECT_EQ(logs.count(QStringLiteral("limited batch import cancelled")), 1);
    }

    TEST_F(MainViewAlertsTest, EscapeOnAOneButtonAlertConfirmsIt)
    {
        MainView& v = open();
        int confirmed = 0;
        v.presentMainAlert(alert(QStringLiteral("Unsupported file"), [&] { ++confirmed; }));
        ASSERT_NE(v.mainAlert(), nullptr);
        // A message box with a single button treats that button as its escape button, so Escape
        // counts as a confirmation here, unlike in the two-button alert above.
        QTest::keyClick(v.mainAlert(), Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_EQ(confirmed, 1);
        EXPECT_EQ(crumbs.inCategory(QStringLiteral("ui.alert")).back().data.value("confirmed"), true);
    }

    TEST_F(MainViewAlertsTest, AnAlertClosedByTheWindowManagerCompletesAndLetsTheNextOneIn)
    {
        MainView& v = open();
        int continued = 0;
        v.presentImportLimitAlert([&] { ++continued; });
        v.presentMainAlert(alert(QStringLiteral("next")));
        ASSERT_NE(v.mainAlert(), nullptr);
        // Closes the box without pressing a button. The alert must still be completed, or the one
        // queued behind it would never be shown.
        v.mainAlert()->close();
        QApplication::processEvents();
        EXPECT_EQ(continued, 0) << "closing is cancelling when there is a cancel button";
        EXPECT_EQ(logs.count(QStringLiteral("limited batch import cancelled")), 1);
        ASSERT_NE(v.mainAlert(), nullptr);
        EXPECT_EQ(shownTitle(), QStringLiteral("next"));
    }

    TEST_F(MainViewAlertsTest, ConfirmingTheDuplicateAlertBringsTheTaskIntoViewOnAll)
    {
        MainView& v = open();
        publishEveryState();
        // Search text, sidebar choice and file type are all narrowed first, so the first
        // confirmation has each of them to undo.
        v.expandSearchField();
        v.setTorrentSearchText(QStringLiteral("o"));
        v.handleSidebarSelectionChanged(SidebarItem::Seeding);
        v.selectFileTypeFilter(TorrentFileTypeFilter::Video);

        struct Case {
            char task;
            bool selected; // false: focused only (checking)
        };
        std::optional<QUuid> previousToken;
        // The second 'b' finds the filters already reset, so the fresh scroll token is what shows
        // that the request was repeated. 'e' is being checked and can only be focused, and the
        // selection left by 'b' must be emptied for it.
        for (const Case c : { Case { 'b', true }, Case { 'b', true }, Case { 'e', false } }) {
            // The result is dereferenced unchecked, so each letter in the cases must be one that
            // publishEveryState publishes.
            v.presentDuplicateTorrentAlert(*store->findTask(TorrentTaskID(hashOf(c.task))));
            ASSERT_NE(v.mainAlert(), nullptr);
            EXPECT_EQ(shownTitle(), QStringLiteral("Torrent already added"));
            v.confirmMainAlert();
            EXPECT_TRUE(v.torrentSearchText().isEmpty());
            EXPECT_FALSE(v.isTorrentSearchExpanded());
            EXPECT_EQ(v.selection(), SidebarItem::All);
            EXPECT_EQ(v.selectedFileTypeFilter(), TorrentFileTypeFilter::AllTypes);
            if (c.selected) {
                EXPECT_EQ(v.multiSelection().selectedIDs, QSet<QString> { hashOf(c.task) });
                EXPECT_EQ(v.multiSelection().anchorID, hashOf(c.task));
            } else {
                EXPECT_TRUE(v.multiSelection().selectedIDs.isEmpty());
                EXPECT_EQ(v.multiSelection().focusedNonBulkID, hashOf(c.task));
            }
            ASSERT_TRUE(v.scrollRequest());
            EXPECT_EQ(v.scrollRequest()->id.rawValue, hashOf(c.task));
            EXPECT_NE(v.scrollRequest()->token, previousToken) << "the same task scrolls again";
            previousToken = v.scrollRequest()->token;
            QApplication::processEvents();
        }

        // Gone before OK: a warning and nothing else changes.
        v.handleSidebarSelectionChanged(SidebarItem::Seeding);
        // 'z' is not among the published letters a to g, so the store cannot find this task when
        // the alert is confirmed.
        v.presentDuplicateTorrentAlert(makeTask(hashOf('z'), QStringLiteral("Gone"), TorrentState::Paused));
        v.confirmMainAlert();
        // A successful focus would have switched the sidebar to All, so Seeding surviving shows
        // that nothing was touched.
        EXPECT_EQ(v.selection(), SidebarItem::Seeding);
        EXPECT_TRUE(
            logs.contains(QStringLiteral("Duplicate torrent focus skipped because task is no longer available")));
    }

} // namespace
} // namespace vx::test
