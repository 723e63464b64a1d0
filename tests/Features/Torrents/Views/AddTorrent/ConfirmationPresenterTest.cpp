/*
 * Checks the presenter that shows one confirmation panel per import model and lends its start and
 * group popups to whichever panel asks. PresenterTest::open() builds a Session, wires the model's
 * callbacks to the presenter or to counters, presents the model and waits until the panel is
 * active and laid out. From there a click on a field travels from the sheet through a model
 * callback to the presenter, which opens the popup and sets the model's flag; closing runs the
 * same path back and ends in the close handler. The tests read the outcome from the popup's
 * visibility, the model's flags and the Session counters. Keys and field clicks need that settled
 * state, because the presenter looks at the active window and the sheet needs its field
 * rectangles.
 */
#include "Features/Torrents/Import/AddTorrentConfirmationWindowModel.h"
#include "Features/Torrents/Views/AddTorrent/AddTorrentConfirmationWindow.h"
#include "Features/Torrents/Views/AddTorrent/AddTorrentConfirmationWindowPresenter.h"
#include "Features/Torrents/Views/AddTorrent/GroupPickerPopupContent.h"
#include "Features/Torrents/Views/AddTorrent/TorrentStartModePickerPopupContent.h"
#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/UI/AppLanguageSwitching.h"
#include "support/ResizeCounter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace vx {
namespace {

    using test::ResizeCounter;

    using Mode = TorrentImportStartMode;

    // A draft that "Add" accepts as it stands: it has a source and a folder, starts at once and
    // says nothing about files or space. Tests spoil or change one property from here.
    TorrentImportDraft readyDraft(const QString& name)
    {
        TorrentImportDraft draft = TorrentImportDraft::makeEmpty(QStringLiteral("/data/Downloads"));
        draft.source = TorrentImportSource::magnet(
            QStringLiteral("magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567"));
        draft.displayName = name;
        return draft;
    }

    // A window of the application that is no confirmation panel.
    class KeyRecorder : public QWidget {
    public:
        // Key codes in order of arrival. A key the presenter swallows does not show up here, which
        // is how the Escape test tells taken from passed on.
        QList<int> keys;

    protected:
        // The base class is not called and the event stays accepted, so a recorded key goes no
        // further than this widget.
        void keyPressEvent(QKeyEvent* event) override { keys.append(event->key()); }
    };

    // One import session as the flow sets it up: the model with its callbacks
    // (popups through the presenter, the rest recorded) and what happened.
    struct Session {
        // Held by pointer so that its address stays fixed: the presenter finds the panel by this
        // address and the callbacks capture it.
        std::unique_ptr<AddTorrentConfirmationWindowModel> model;
        // Runs of the close handler, counted apart from cancels: plain Escape closes a panel,
        // Control+Escape asks the model to cancel.
        int closes = 0;
        int cancels = 0;
        int confirms = 0;
        int folderChoices = 0;
        // The popup flags as the close handler saw them.
        bool startFlagAtClose = true;
        // Both flags start as true, so a false read later proves that the close handler ran and
        // found the flag already cleared.
        bool groupFlagAtClose = true;
    };

    class PresenterTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            // The clock reads the member at each call, so the presenter lives at the fixed moment
            // in now and not at the time of the run.
            presenter = std::make_unique<AddTorrentConfirmationWindowPresenter>([this] { return now; });
        }
        void TearDown() override
        {
            // The presenter goes while the models in sessions still exist. The event round after
            // it delivers what is still queued before the next test starts.
            presenter.reset();
            QApplication::processEvents();
        }

        // Opens a panel for a new model and returns once it is settled. The reference stays valid
        // when more sessions are opened, because the vector moves the owning pointers and not the
        // Session objects.
        Session& open(const QString& name)
        {
            auto session = std::make_unique<Session>();
            session->model = std::make_unique<AddTorrentConfirmationWindowModel>();
            AddTorrentConfirmationWindowModel* model = session->model.get();
            model->setDraft(readyDraft(name));
            // The callbacks capture this raw pointer and not the local unique_ptr, which is empty
            // once the session has moved into the vector.
            Session* s = session.get();
            AddTorrentConfirmationWindowPresenter* p = presenter.get();
            // The model goes along with the rectangle, since both popups are shared by all panels
            // and the presenter has to know whose panel and flag are meant. The rectangle is in
            // screen coordinates.
            model->onShowStartPicker = [p, model](const QRect& rect) { p->showStartPicker(rect, model); };
            model->onHideStartPicker = [p] { p->closeStartPicker(); };
            model->onShowGroupPicker = [p, model](const QRect& rect) { p->showGroupPicker(rect, model); };
            model->onHideGroupPicker = [p] { p->closeGroupPicker(); };
            model->onCancel = [s] { ++s->cancels; };
            model->onConfirm = [s] { ++s->confirms; };
            model->onChooseDownloadFolder = [s] { ++s->folderChoices; };
            presenter->present(model, [s] {
                ++s->closes;
                // Read inside the handler on purpose: a check after close() returns could not tell
                // whether the flag was cleared before or after the handler ran.
                s->startFlagAtClose = s->model->isShowingStartPicker();
                s->groupFlagAtClose = s->model->isShowingGroupPicker();
            });
            sessions.push_back(std::move(session));
            settle(*s);
            return *s;
        }

        AddTorrentConfirmationWindow* panelOf(const Session& session) const
        {
            // Null once the model is no longer presented; the cast keeps a null pointer null, so
            // tests may compare the result after a close.
            return static_cast<AddTorrentConfirmationWindow*>(presenter->panel(session.model.get()));
        }
        // Needs an open panel, as it goes through the pointer unchecked. Ask again after each
        // present(): presenting a model anew can replace the sheet inside the same panel.
        AddTorrentConfirmationSheet* sheetOf(const Session& session) const { return panelOf(session)->sheet(); }

        // Shown, active, laid out, and the field rectangles reported.
        void settle(const Session& session)
        {
            AddTorrentConfirmationWindow* panel = panelOf(session);
            // A failed ASSERT leaves only this function. open() still returns its session, with
            // the failure recorded.
            ASSERT_TRUE(panel);
            panel->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
            // Handling one event can post another, for instance a layout that then reports
            // rectangles, so a single round might stop halfway.
            for (int i = 0; i < 3; ++i)
                QApplication::processEvents();
        }

        // The next full hour after this is 15:00, the value the schedule test expects.
        QDateTime now { QDate(2025, 3, 10), QTime(14, 37, 52) };
        std::unique_ptr<AddTorrentConfirmationWindowPresenter> presenter;
        // Members are destroyed in reverse order, so the sessions would go before the presenter. A
        // model destroyed while presented runs its close handler, which here reads that model; the
        // reset in TearDown avoids this.
        std::vector<std::unique_ptr<Session>> sessions;
    };

    // The same key has two steps: with a popup open Escape closes just the popup, and without one
    // it closes the panel that is active, leaving the others alone.
    TEST_F(PresenterTest, EscapeClosesThePopupThenOnlyTheKeyPanel)
    {
        Session& first = open(QStringLiteral("first"));
        Session& second = open(QStringLiteral("second"));
        ASSERT_EQ(presenter->presentationCount(), 2);
        EXPECT_EQ(presenter->activePanel(), panelOf(second));
        // The key panel comes before the one presented last.
        settle(first);
        EXPECT_EQ(presenter->activePanel(), panelOf(first));
        settle(second);

        // The click passes through the sheet, the model's callback and the presenter, so the flag
        // checked next covers the whole wiring done in open().
        QTest::mouseClick(sheetOf(second)->startField(), Qt::LeftButton);
        ASSERT_TRUE(second.model->isShowingStartPicker());
        TorrentStartModePickerPopupContent* popup = presenter->startPickerPopup();
        ASSERT_TRUE(popup && popup->isVisible());
        // There is one start popup for all panels; its parent shows which panel it currently lies
        // over.
        EXPECT_EQ(popup->parentWidget(), panelOf(second));

        QTest::keyClick(panelOf(second), Qt::Key_Escape);
        // The pointer is still good here because closing hides the popup instead of destroying it.
        EXPECT_FALSE(popup->isVisible());
        EXPECT_FALSE(second.model->isShowingStartPicker());
        EXPECT_TRUE(panelOf(second) && panelOf(second)->isVisible());
        EXPECT_EQ(second.closes, 0);

        // Shift does not turn Escape into anything else.
        QWidget* secondPanel = panelOf(second);
        QTest::keyClick(secondPanel, Qt::Key_Escape, Qt::ShiftModifier);
        EXPECT_EQ(second.closes, 1);
        EXPECT_EQ(first.closes, 0);
        // The presenter forgets the panel during the key press itself; no event round is needed
        // before the lookup gives null.
        EXPECT_EQ(presenter->panel(second.model.get()), nullptr);
        ASSERT_TRUE(panelOf(first));
        EXPECT_TRUE(panelOf(first)->isVisible());
        // The one presented last is gone: the other open panel takes its place.
        EXPECT_EQ(presenter->activePanel(), panelOf(first));
    }

    // The order under test is popup hidden, flag cleared, handler called. A handler that ran
    // earlier would record groupFlagAtClose as true.
    TEST_F(PresenterTest, ClosingAPanelShutsItsPopupAndClearsTheFlagBeforeTheCloseHandler)
    {
        Session& session = open(QStringLiteral("one"));
        QTest::mouseClick(sheetOf(session)->groupField(), Qt::LeftButton);
        ASSERT_TRUE(session.model->isShowingGroupPicker());

        presenter->close(session.model.get());
        EXPECT_EQ(session.closes, 1);
        EXPECT_FALSE(session.groupFlagAtClose);
        EXPECT_FALSE(session.startFlagAtClose);
        EXPECT_EQ(presenter->presentationCount(), 0);
        // The panel goes; the popup stays for its next showing.
        QApplication::processEvents();
        // The popup was a child of the closed panel, and Qt deletes children with their parent, so
        // it has to leave the panel before that is destroyed.
        ASSERT_TRUE(presenter->groupPickerPopup());
        EXPECT_FALSE(presenter->groupPickerPopup()->isVisible());

        // Closing a model that is no longer presented does nothing; the handler runs once per
        // presentation.
        presenter->close(session.model.get());
        EXPECT_EQ(session.closes, 1);
    }

    // The keys are sent to the panel, not to the sheet inside it, and must still end in the
    // sheet's rules for adding and cancelling.
    TEST_F(PresenterTest, PanelKeysGoThroughTheSheet)
    {
        Session& session = open(QStringLiteral("keys"));
        AddTorrentConfirmationWindow* panel = panelOf(session);

        QTest::keyClick(panel, Qt::Key_Return);
        EXPECT_EQ(session.confirms, 0) << "Return alone adds nothing";

        // Control+Escape is Cancel, once, and does not close the panel by itself.
        QTest::keyClick(panel, Qt::Key_Escape, Qt::ControlModifier);
        EXPECT_EQ(session.cancels, 1);
        // onCancel merely counts in this fixture. The panel would close only if the session's own
        // cancel code asked the presenter for it.
        EXPECT_EQ(session.closes, 0);
        EXPECT_TRUE(panel->isVisible());

        // Without a source the draft cannot be added, and Control+Return obeys the same condition
        // as the button.
        session.model->updateDraft([](TorrentImportDraft& draft) { draft.source = TorrentImportSource(); });
        QTest::keyClick(panel, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(session.confirms, 0) << "nothing to add";
        // The whole draft is replaced by a ready one, so the same key now counts: confirms goes
        // from 0 to 1 while cancels stays at 1.
        session.model->setDraft(readyDraft(QStringLiteral("keys")));
        QTest::keyClick(panel, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(session.confirms, 1);
        EXPECT_EQ(session.cancels, 1);
    }

    TEST_F(PresenterTest, PresentingAModelAgainReusesItsPanelAndFirstCloseHandler)
    {
        Session& session = open(QStringLiteral("twice"));
        QWidget* panel = panelOf(session);
        int laterCloses = 0;
        // The second handler is dropped. The session that presented first is the one told about
        // the close, and it is told once.
        presenter->present(session.model.get(), [&laterCloses] { ++laterCloses; });
        EXPECT_EQ(presenter->presentationCount(), 1);
        EXPECT_EQ(presenter->panel(session.model.get()), panel);
        EXPECT_TRUE(panel->isVisible());

        // Closes the widget directly instead of through presenter->close(); the handler has to run
        // on this way too.
        panel->close();
        EXPECT_EQ(session.closes, 1);
        EXPECT_EQ(laterCloses, 0);
    }

    TEST_F(PresenterTest, PresentingAgainFromTheSheetsOwnGestureIsSafe)
    {
        Session& session = open(QStringLiteral("again"));
        AddTorrentConfirmationWindowModel* model = session.model.get();
        AddTorrentConfirmationWindowPresenter* p = presenter.get();
        // present() runs while the add button's click is still being handled, and it replaces the
        // sheet that owns the button. The old sheet therefore has to outlast the click.
        model->onConfirm = [p, model] { p->present(model, [] {}); };
        AddTorrentConfirmationSheet* before = sheetOf(session);
        QTest::mouseClick(before->addButton(), Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(sheetOf(session));
        // Compares addresses only; the old sheet may be gone by now and must not be used through
        // this pointer.
        EXPECT_NE(sheetOf(session), before);
        EXPECT_TRUE(sheetOf(session)->isVisible());
        EXPECT_EQ(presenter->presentationCount(), 1);
    }

    // Uses no fixture, since the shared presenter outlives the test. Whatever is presented here
    // must be closed again so that later tests find it without panels.
    TEST(AddTorrentConfirmationWindowPresenterShared, IsOneInstanceForTheRun)
    {
        AddTorrentConfirmationWindowPresenter& shared = AddTorrentConfirmationWindowPresenter::shared();
        EXPECT_EQ(&shared, &AddTorrentConfirmationWindowPresenter::shared());
        // Left with a popup made; it goes with the application at the end of the run.
        AddTorrentConfirmationWindowModel model;
        model.setDraft(readyDraft(QStringLiteral("shared")));
        int closes = 0;
        shared.present(&model, [&closes] { ++closes; });
        // Stands in for a click: a rectangle at (52, 300) of 360 by 30, turned into screen
        // coordinates as the sheet would report it.
        shared.showGroupPicker(QRect(shared.panel(&model)->mapToGlobal(QPoint(52, 300)), QSize(360, 30)), &model);
        EXPECT_TRUE(model.isShowingGroupPicker());
        // Closed while closes is still in scope, because the handler holds a reference to that
        // local variable.
        shared.close(&model);
        EXPECT_EQ(closes, 1);
        // The event filter on the application is needed only while a panel is open and comes off
        // with the last one.
        EXPECT_FALSE(shared.filtersApplicationEvents());
    }

    // The panel follows the content height between 620 and 680, rounded to whole units. 500 gives
    // 620, 700 gives 680 and 640.4 gives 640, while the width and the top left corner stay.
    TEST_F(PresenterTest, ContentHeightsAreClampedMergedAndKeepTheTopEdge)
    {
        Session& session = open(QStringLiteral("heights"));
        AddTorrentConfirmationWindow* panel = panelOf(session);
        ASSERT_EQ(panel->size(), QSize(464, 620));
        const QPoint topLeft = panel->geometry().topLeft();
        // Calls the callback the presenter set on the sheet, so no real content of that height is
        // needed.
        const auto report = [&](qreal height) { sheetOf(session)->onPreferredContentHeightChange(height); };

        struct Case {
            qreal reported;
            int expected;
        } cases[] = { { 500, 620 }, { 650, 650 }, { 700, 680 }, { 640.4, 640 } };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.reported);
            report(c.reported);
            // The resize happens in the event loop and not inside the report, which is what lets
            // several reports merge below.
            QApplication::processEvents();
            EXPECT_EQ(panel->size(), QSize(464, c.expected));
            EXPECT_EQ(panel->geometry().topLeft(), topLeft);
        }

        // Installed after the cases above, so it counts from a height of 640.
        ResizeCounter resizes(panel);
        // Values that are not finite are ignored, not clamped; clamping infinity would have grown
        // the panel to 680.
        report(std::numeric_limits<qreal>::infinity());
        report(std::numeric_limits<qreal>::quiet_NaN());
        report(640.3); // within half a point of the current height
        QApplication::processEvents();
        EXPECT_EQ(resizes.count, 0);
        EXPECT_EQ(panel->height(), 640);

        // Three reports before the event loop runs lead to one resize with the last value: 660 and
        // 630 are skipped and the panel goes from 640 straight to 670.
        report(660);
        report(630);
        report(670);
        QApplication::processEvents();
        EXPECT_EQ(resizes.count, 1);
        EXPECT_EQ(panel->size(), QSize(464, 670));
        EXPECT_EQ(panel->geometry().topLeft(), topLeft);
    }

    // The popup widget is 12 larger than its card on each side, so a 360 wide field gives a 384
    // wide popup. Its rectangle is in panel coordinates because the popup is a child of the panel.
    TEST_F(PresenterTest, PopupsAreOverlaysPlacedInsideTheirPanel)
    {
        Session& session = open(QStringLiteral("placement"));
        AddTorrentConfirmationWindow* panel = panelOf(session);
        const auto global
            = [panel](const QRect& local) { return QRect(panel->mapToGlobal(local.topLeft()), local.size()); };

        // A field whose right edge is 10 from the panel's: the popup ends 8 inside.
        presenter->showStartPicker(global(QRect(94, 100, 360, 30)), session.model.get());
        QWidget* start = presenter->startPickerPopup();
        ASSERT_EQ(start->parentWidget(), panel);
        // Under the field the left edge would be 94 - 12 = 82 and the right one 466, past the
        // limit of 464 - 8 = 456, so it shifts to 456 - 384 = 72. The card starts 6 below the
        // field's end at 130, hence the top at 136 - 12 = 124.
        EXPECT_EQ(start->geometry(), QRect(72, 124, 384, 140));
        // QRect::right() is left + width - 1, so the 1 is added back: 72 + 384 = 456.
        EXPECT_EQ(start->geometry().right() + 1, panel->width() - 8);

        // A low field: the tags popup goes above it, its card 18 above the field.
        presenter->showGroupPicker(global(QRect(52, 560, 360, 30)), session.model.get());
        // Opening one popup closes the other and clears its flag, so a model does not show both at
        // once.
        EXPECT_FALSE(start->isVisible());
        EXPECT_FALSE(session.model->isShowingStartPicker());
        EXPECT_TRUE(session.model->isShowingGroupPicker());
        QWidget* group = presenter->groupPickerPopup();
        ASSERT_EQ(group->parentWidget(), panel);
        // The field ends at 590 of 620, leaving 30 for a popup 246 high. Above it, the card ends
        // at 560 - 18 = 542, the widget at 554, and its top is 554 - 246 = 308.
        EXPECT_EQ(group->geometry(), QRect(40, 560 - 18 + 12 - 246, 384, 246));
        EXPECT_TRUE(group->isVisible());

        // The card width follows the field.
        presenter->showStartPicker(global(QRect(52, 300, 200, 30)), session.model.get());
        EXPECT_FALSE(group->isVisible());
        EXPECT_EQ(presenter->startPickerPopup()->cardWidth(), 200);
        // 200 + 24 = 224 wide, left at 52 - 12 = 40, top at 300 + 30 + 6 - 12 = 324. No shift is
        // needed, as 264 lies well inside the panel.
        EXPECT_EQ(start->geometry(), QRect(40, 324, 224, 140));
    }

    TEST_F(PresenterTest, ClicksInTheFieldOrPopupKeepItOtherClicksCloseItAndStillAct)
    {
        Session& session = open(QStringLiteral("clicks"));
        AddTorrentConfirmationSheet* sheet = sheetOf(session);
        QTest::mouseClick(sheet->startField(), Qt::LeftButton);
        TorrentStartModePickerPopupContent* popup = presenter->startPickerPopup();
        ASSERT_TRUE(popup->isVisible());

        // In the card's padding, on no row.
        QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(popup->width() / 2, 14));
        EXPECT_TRUE(popup->isVisible());
        // A press in the field keeps it; the click that follows is the field's own toggle.
        QTest::mousePress(sheet->startField(), Qt::LeftButton);
        EXPECT_TRUE(popup->isVisible());
        QTest::mouseRelease(sheet->startField(), Qt::LeftButton);
        EXPECT_FALSE(popup->isVisible());

        // The panel moved since the popup opened: the field is where it is now.
        QTest::mouseClick(sheet->startField(), Qt::LeftButton);
        ASSERT_TRUE(popup->isVisible());
        AddTorrentConfirmationWindow* panel = panelOf(session);
        // The screen rectangle passed when the popup opened is now off by (60, 40), so the press
        // has to be compared with the field's present position.
        panel->move(panel->pos() + QPoint(60, 40));
        QApplication::processEvents();
        QTest::mousePress(sheet->startField(), Qt::LeftButton);
        EXPECT_TRUE(popup->isVisible());
        QTest::mouseRelease(sheet->startField(), Qt::LeftButton);
        EXPECT_FALSE(popup->isVisible());

        QTest::mouseClick(sheet->startField(), Qt::LeftButton);
        ASSERT_TRUE(popup->isVisible());
        QTest::mouseClick(sheet->folderField(), Qt::RightButton);
        EXPECT_FALSE(popup->isVisible()) << "a right press closes it too";
        EXPECT_FALSE(session.model->isShowingStartPicker());

        // Another window, right where the popup's card would be on its screen.
        QTest::mouseClick(sheet->startField(), Qt::LeftButton);
        ASSERT_TRUE(popup->isVisible());
        QWidget other;
        // Same screen rectangle as the popup. Judged by position alone the click would count as
        // one inside the card, so the window that receives it matters too.
        other.setGeometry(QRect(popup->mapToGlobal(QPoint(0, 0)), popup->size()));
        other.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
        QTest::mouseClick(&other, Qt::LeftButton, {}, QPoint(popup->width() / 2, 14));
        EXPECT_FALSE(popup->isVisible());

        QTest::mouseClick(sheet->startField(), Qt::LeftButton);
        ASSERT_TRUE(popup->isVisible());
        QTest::mouseClick(sheet->folderField(), Qt::LeftButton);
        EXPECT_FALSE(popup->isVisible());
        // Closing the popup does not swallow the press. The count is 1 because the earlier right
        // click on this field chose no folder.
        EXPECT_EQ(session.folderChoices, 1) << "the click still reaches its target";
    }

    TEST_F(PresenterTest, ChoosingTheScheduleAgainAfterItsTimeRestartsAtTheNextHour)
    {
        // Ten minutes either way: 14:27:52 and 14:47:52, around now at 14:37:52.
        const QDateTime past = now.addSecs(-600);
        const QDateTime future = now.addSecs(600);
        const QDateTime nextHour(QDate(2025, 3, 10), QTime(15, 0));
        // from and stored are the draft before the picker opens, chosen is the row clicked. The
        // time is replaced only if the schedule was already set, is picked again and its moment is
        // not later than now; equality counts as passed.
        struct Case {
            const char* name;
            Mode from;
            QDateTime stored;
            Mode chosen;
            QDateTime expected;
        } cases[] = {
            { "again after its time", Mode::ScheduleDownload, past, Mode::ScheduleDownload, nextHour },
            { "again at its very second", Mode::ScheduleDownload, now, Mode::ScheduleDownload, nextHour },
            { "again before its time", Mode::ScheduleDownload, future, Mode::ScheduleDownload, future },
            { "from start now keeps the stored time", Mode::StartNow, past, Mode::ScheduleDownload, past },
            { "away from the schedule", Mode::ScheduleDownload, past, Mode::AddPaused, past },
        };
        Session& session = open(QStringLiteral("schedule"));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Sets both fields, so a case does not depend on what the previous one left in the
            // shared session.
            session.model->updateDraft([&](TorrentImportDraft& draft) {
                draft.startMode = c.from;
                draft.scheduledStartDate = c.stored;
            });
            // A change to or from the schedule alters the sheet's layout; the event round lets it
            // settle before the click.
            QApplication::processEvents();
            QTest::mouseClick(sheetOf(session)->startField(), Qt::LeftButton);
            TorrentStartModePickerPopupContent* popup = presenter->startPickerPopup();
            ASSERT_TRUE(popup->isVisible());
            EXPECT_EQ(popup->selectedMode(), c.from);
            // One row click writes the mode and, if due, the time into the draft, hides the popup
            // and clears the flag, all before click() returns.
            popup->rowFor(c.chosen)->click();
            EXPECT_EQ(session.model->draft().startMode, c.chosen);
            EXPECT_EQ(session.model->draft().scheduledStartDate, c.expected);
            EXPECT_FALSE(popup->isVisible());
            EXPECT_FALSE(session.model->isShowingStartPicker());
        }
    }

    TEST_F(PresenterTest, LanguageChangeRetitlesEveryPanel)
    {
        auto& defaults = *AppRuntimeEnvironment::shared().userDefaults;
        // Fixes the starting language, so the first title does not depend on the system the test
        // runs on.
        applyLanguagePreference(AppLanguagePreference::English, defaults);
        Session& first = open(QStringLiteral("first"));
        Session& second = open(QStringLiteral("second"));
        EXPECT_EQ(panelOf(first)->windowTitle(), "Add New Task");

        // Both panels are already open and must change their texts in place, without being
        // presented again.
        applyLanguagePreference(AppLanguagePreference::German, defaults);
        EXPECT_EQ(panelOf(first)->windowTitle(), "Neue Aufgabe hinzufügen");
        EXPECT_EQ(panelOf(second)->windowTitle(), "Neue Aufgabe hinzufügen");
        EXPECT_EQ(sheetOf(second)->cancelButton()->text(), "Abbrechen");
        const auto good = AddTorrentConfirmationSheet::health(
            QStringLiteral("Good"), false, AppLanguagePreference(AppLanguagePreference::German).locale());
        EXPECT_EQ(good.title, "Gut");
        EXPECT_TRUE(good.helpText.startsWith("Mehrere Seeder")) << good.helpText.toStdString();

        applyLanguagePreference(AppLanguagePreference::English, defaults);
        EXPECT_EQ(panelOf(second)->windowTitle(), "Add New Task");
        // The preference lives in process-wide defaults, so it is put back for the tests that
        // follow.
        applyLanguagePreference(AppLanguagePreference::FollowSystem, defaults);
    }

    TEST_F(PresenterTest, EscapeReachesOtherWindowsUnlessAPopupTakesIt)
    {
        // Created before the session, so that open() activates the confirmation panel after it.
        KeyRecorder other;
        other.resize(200, 100);
        other.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));

        Session& session = open(QStringLiteral("monitor"));
        // The filter sees events of every window in the application, which is how an Escape sent
        // to another window can close the popup.
        EXPECT_TRUE(presenter->filtersApplicationEvents());
        QTest::mouseClick(sheetOf(session)->groupField(), Qt::LeftButton);
        ASSERT_TRUE(session.model->isShowingGroupPicker());

        // Another window: the popup closes, the key goes no further; then
        // without a popup and with another window active, it passes.
        QTest::keyClick(&other, Qt::Key_Escape);
        EXPECT_FALSE(session.model->isShowingGroupPicker());
        EXPECT_TRUE(other.keys.isEmpty());
        // The presenter goes by the active window. With the recorder active and no popup open,
        // Escape is none of its business and gets through.
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        QTest::keyClick(&other, Qt::Key_Escape);
        EXPECT_EQ(other.keys, QList<int> { Qt::Key_Escape });
        EXPECT_EQ(session.closes, 0);

        presenter->close(session.model.get());
        EXPECT_FALSE(presenter->filtersApplicationEvents());
        // With the last panel closed nothing filters keys any more, so the recorder holds two:
        // this one and the one from before.
        QTest::keyClick(&other, Qt::Key_Escape);
        EXPECT_EQ(other.keys.size(), 2);
    }

    TEST_F(PresenterTest, AModelThatGoesClosesItsPanel)
    {
        Session& session = open(QStringLiteral("gone"));
        int closes = 0;
        // Owned by the test and not by a Session, so it can be destroyed while its panel is open.
        auto model = std::make_unique<AddTorrentConfirmationWindowModel>();
        presenter->present(model.get(), [&closes] { ++closes; });
        QTest::mouseClick(sheetOf(session)->startField(), Qt::LeftButton);
        ASSERT_TRUE(presenter->startPickerPopup()->isVisible());

        // Destroying the model closes its panel and runs the handler at once. The handler runs
        // while the model is going, so it must not use it; this one touches only the counter.
        model.reset();
        EXPECT_EQ(closes, 1);
        // The remaining presentation is the session's own, with its popup still open.
        EXPECT_EQ(presenter->presentationCount(), 1);
        // Another panel's popup is left alone.
        EXPECT_TRUE(presenter->startPickerPopup()->isVisible());
        EXPECT_EQ(session.closes, 0);
    }

} // namespace
} // namespace vx
