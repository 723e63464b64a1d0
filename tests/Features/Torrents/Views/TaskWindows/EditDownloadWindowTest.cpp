// The edit-download window over the real task store: tasks restored into a
// loopback engine session from SQLite in a sandbox, payloads on disk. What
// Apply and Verify do must reach libtorrent and the files; what the window
// refuses must reach neither.

#include "Features/Torrents/Views/TaskWindows/EditDownloadWindow.h"
#include "Features/Torrents/Views/TaskWindows/EditDownloadFileSection.h"
#include "Features/Torrents/Views/TaskWindows/EditDownloadPanelContent.h"
#include "Features/Torrents/Views/TaskWindows/EditDownloadWindowPresenter.h"
#include "Features/Torrents/Views/TaskWindows/TaskInfoWindowPresenter.h"

#include "Features/Torrents/Views/AddTorrent/TorrentStartModePickerPopupContent.h"
#include "Shared/UI/Indicators/InsufficientDiskSpaceBanner.h"
#include "Shared/UI/Toasts/ToastHost.h"
#include "support/RecordingBreadcrumbs.h"
#include "support/ResizeCounter.h"

#include "TaskWindowTest.h"

#include <QAbstractButton>
#include <QFile>
#include <QListView>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

namespace vx::test {
namespace {

    using Result = TorrentEditDownloadApplyResult;

    // Finds a button by its exact visible text, because the tests press what the user reads. A
    // null box or an unmatched text gives nullptr.
    QAbstractButton* buttonNamed(QMessageBox* box, const QString& text)
    {
        if (!box)
            return nullptr;
        for (QAbstractButton* button : box->buttons())
            if (button->text() == text)
                return button;
        return nullptr;
    }

    // Fixture for the edit window on a running store. Tasks are stored first, then startStore()
    // brings them up and creates the presenter, then present() opens the window. The accessors
    // below reach through the presenter, so they need a window that has been presented.
    class EditDownloadWindowTest : public TaskWindowTest<EditDownloadWindowPresenter> {
    protected:
        void startStore()
        {
            ASSERT_NO_FATAL_FAILURE(startRunningStore());
            EditDownloadWindowPresenter::Services services;
            // The window reads the fixture's clock, so advanceClock() decides when a schedule goes
            // stale and no test waits for real time to pass.
            services.clock = [this] { return now().toLocalTime(); };
            // Stands in for the folder dialog. It records the host window and start folder it was
            // given and answers at once with chosenFolder, so a test sets that member before it
            // clicks the folder field.
            services.chooseFolder = [this](QWidget* host, QString start) -> QCoro::Task<std::optional<QString>> {
                chooserHosts.append(host);
                chooserStarts.append(start);
                const std::optional<QString> answer = chosenFolder;
                co_return answer;
            };
            presenter = std::make_unique<EditDownloadWindowPresenter>(std::move(services));
        }

        // Runs one maintenance refresh with the clock moved on by one, then lets the store settle,
        // so that the caller reads the outcome of this pass and not of one still running.
        void refreshOnce()
        {
            advanceClock(1);
            store->requestStatusRefresh({ TorrentStatusRefreshScope::Maintenance, true, false }, false);
            settle(*store);
        }
        // Keeps running refresh passes until the condition holds. Use it for what the engine
        // reaches in its own time, such as a state after start or the end of a verification;
        // waitUntil() is used for the window's own work.
        bool refreshUntil(const std::function<bool()>& done)
        {
            return repeatUntil([this] { refreshOnce(); }, done);
        }
        std::optional<TorrentState> stateOf(const TorrentTaskID& id) const { return taskState(*store, id); }

        // Holds the first of its two files: the engine finds it half done and
        // downloads on (nobody seeds it).
        TorrentTaskID storeHalfDoneTask(const std::string& name)
        {
            // Two files of 64 KiB each: with b.bin removed, 64 of 128 KiB are on disk, which
            // leaves the task unfinished with one file complete.
            const MadeTorrent torrent = makeTorrent({ .name = name,
                .files = { { "a.bin", 64 * 1024 }, { "b.bin", 64 * 1024 } },
                .layout = TorrentLayout::v1 });
            const QString save = savePath(QString::fromStdString(name));
            copyPayload(torrent, save);
            // The payload sits in a folder named after the torrent inside a save folder of the
            // same name, for example moving/moving/b.bin. A remove that fails would leave a
            // complete task, so it is checked.
            EXPECT_TRUE(QFile::remove(save + u'/' + QString::fromStdString(name) + QStringLiteral("/b.bin")));
            return storeTorrentFileTask(torrent, name, save);
        }

        // Shows the window for the task and waits until it is up with its draft.
        void present(const TorrentTaskID& id, EditDownloadWindowPresenter::Completion completion = {})
        {
            // Each presentation brings a new panel, and the wait below must not take the old one
            // for it. A QPointer turns null when the old panel is deleted, so a new panel at the
            // same address still counts as different.
            const QPointer<EditDownloadPanelContent> previous = presenter->panel();
            presenter->present(id.rawValue, store.get(), std::move(completion));
            ASSERT_TRUE(waitUntil([&] {
                return presenter->window() && presenter->window()->isVisible() && presenter->panel()
                    && presenter->panel() != previous && presenter->model()->draft()
                    && presenter->model()->draft()->id == id;
            })) << "the window never showed the task";
            // The first size request, and the start field's report of where it
            // is once laid out: its first report may come from before the layout,
            // and a loaded machine can end a turn of the wait before the next one.
            ASSERT_TRUE(waitUntil([&] {
                // Delivers the pending layout requests of all widgets now, so the field has its
                // final place before its position is compared with the one the panel reported.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                const QWidget* field = panel()->startField();
                return !presenter->hasPendingWindowSize()
                    && panel()->startFieldScreenRect() == QRect(field->mapToGlobal(QPoint(0, 0)), field->size());
            }));
        }

        EditDownloadPanelContent* panel() const { return presenter->panel(); }
        EditDownloadWindowModel* model() const { return presenter->model(); }
        // Dereferences the model's optional draft without a check. It holds after present() has
        // succeeded, and also after the window is closed, since closing keeps the draft.
        const TorrentEditDownloadDraft& draft() const { return *presenter->model()->draft(); }
        // The toast showing at this moment, or nothing. It also works on a hidden window, which
        // the verification test relies on after the window has closed.
        std::optional<ToastConfiguration> windowToast() const
        {
            auto* host = presenter->window()->contentLayer()->findChild<ToastHost*>();
            return host && host->presenter() ? host->presenter()->currentToast() : std::nullopt;
        }
        // Clicks the row whose display text equals the name. An unknown name records a failure but
        // does not stop the test, so the checks that follow still run and may fail as well.
        void clickFileRow(const QString& name)
        {
            QListView* list = panel()->fileSection()->listView();
            for (int row = 0; row < list->model()->rowCount(); ++row) {
                const QModelIndex index = list->model()->index(row, 0);
                if (index.data().toString() == name) {
                    // visualRect() is relative to the viewport, so the row is scrolled into view
                    // first; otherwise the click could land outside the visible list.
                    list->scrollTo(index);
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
                    return;
                }
            }
            ADD_FAILURE() << "no row " << name.toStdString();
        }
        QString errorLine() const { return panel()->errorText(); }

        std::optional<QString> chosenFolder;
        QList<QWidget*> chooserHosts;
        QStringList chooserStarts;
    };

    // Makes two edits in one apply, a new folder and a dropped file, and then checks each place
    // they must reach: the files on disk, the engine's priorities and the stored record.
    TEST_F(EditDownloadWindowTest, MovingADownloadingTaskAndDroppingAFileReachesTheEngineAndTheDisk)
    {
        const TorrentTaskID id = storeHalfDoneTask("moving");
        startStore();
        ASSERT_TRUE(refreshUntil([&] { return stateOf(id) == TorrentState::Downloading; }));
        // Taken before the edit, because after the apply the store holds the new folder and the
        // old location could no longer be checked.
        const QString original = store->findTask(id)->savePath;

        present(id);
        EXPECT_EQ(presenter->window()->size(), QSize(480, 572));
        EXPECT_EQ(presenter->window()->windowTitle(), QStringLiteral("Edit Download"));
        EXPECT_EQ(presenter->window()->windowFlags() & Qt::WindowStaysOnTopHint, Qt::WindowStaysOnTopHint);
        // Nothing differs from the task yet.
        EXPECT_FALSE(panel()->applyButton()->isEnabled());
        // The header symbol sums up the file ticks: a checkmark while both files are selected, a
        // minus once one of the two is dropped, and an empty square when none is left.
        EXPECT_EQ(panel()->fileSection()->headerSymbol(), QStringLiteral("symbol_checkmark_square_fill"));

        clickFileRow(QStringLiteral("b.bin"));
        EXPECT_EQ(panel()->fileSection()->headerSymbol(), QStringLiteral("symbol_minus_square_fill"));
        const QString target = savePath(QStringLiteral("moved-here"));
        // The dialog's answer ends in a slash, while the draft is expected to hold the path
        // without it. If the slash were kept, the wait below would time out.
        chosenFolder = target + QStringLiteral("/");
        QTest::mouseClick(panel()->folderField(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return draft().savePath == target; }));
        EXPECT_EQ(chooserHosts.value(0), presenter->window()) << "the dialog is not window-modal on the window";
        EXPECT_EQ(chooserStarts.value(0), original);
        EXPECT_EQ(panel()->savePathText(), target) << "a sandbox path outside the home folder is shown as it is";
        ASSERT_TRUE(panel()->applyButton()->isEnabled());

        QTest::mouseClick(panel()->applyButton(), Qt::LeftButton);
        // Checked straight after the click, with no turn of the event loop between: the applying
        // flag must be set inside the click itself, or a second press could start another apply.
        EXPECT_TRUE(model()->isApplying());
        EXPECT_FALSE(panel()->applyButton()->isEnabled()) << "Apply could be pressed twice";
        ASSERT_TRUE(waitUntil([&] { return !model()->isApplying(); }));
        const auto toast = windowToast();
        ASSERT_TRUE(toast);
        EXPECT_EQ(toast->message, QStringLiteral("Download task updated"));
        EXPECT_TRUE(presenter->window()->isVisible()) << "closed before the toast could be seen";
        // After a successful apply the window closes by itself, but only after a delay that leaves
        // the toast readable. Hence the visible check first and the longer wait here.
        ASSERT_TRUE(waitUntil([&] { return !presenter->window()->isVisible(); }, std::chrono::seconds(5)));

        // The torrent's own folder moves along with its file, so a.bin ends up in
        // moved-here/moving and not directly in moved-here.
        const QString moved = target + QStringLiteral("/moving/a.bin");
        EXPECT_TRUE(QFile::exists(moved));
        EXPECT_FALSE(QFile::exists(original + QStringLiteral("/moving/a.bin")));
        // One priority per file in torrent order: a.bin keeps libtorrent's default of 4, and b.bin
        // is at 0, which means it is not downloaded.
        EXPECT_EQ(wrapper.filePrioritiesForTorrent(id.rawValue.toStdString()), (std::vector<std::int64_t> { 4, 0 }));
        // Lets the store finish its outstanding work before the record is read back from the
        // database.
        settle(*store);
        EXPECT_EQ(storedRecord(id)->savePath, target);
    }

    // Goes through the refusals in turn, first no file and then a stale schedule, and ends with an
    // apply that the store rejects. The results list must stay empty until that last step, since
    // refusals are told in the window only.
    TEST_F(EditDownloadWindowTest, ApplyIsRefusedWithTheReasonAndAFailureReachesOnlyTheOpener)
    {
        const TorrentTaskID id = storeHalfDoneTask("refused");
        startStore();
        ASSERT_TRUE(refreshUntil([&] { return stateOf(id) == TorrentState::Downloading; }));
        QList<Result> results;
        present(id, [&](Result result) { results.append(result); });

        // Nothing selected: the button stays off, and a forced press says why.
        QTest::mouseClick(panel()->fileSection()->headerCheckBox(), Qt::LeftButton);
        EXPECT_EQ(panel()->fileSection()->headerSymbol(), QStringLiteral("symbol_square"));
        EXPECT_FALSE(panel()->applyButton()->isEnabled());
        // Calls the panel directly because a click on the disabled button would do nothing. The
        // validation has to hold by itself and not lean on the button's state.
        panel()->validateAndApply();
        EXPECT_EQ(errorLine(), QStringLiteral("Select at least one file to download."));
        EXPECT_FALSE(model()->isApplying());
        // Ticking one file takes the message away at once.
        clickFileRow(QStringLiteral("a.bin"));
        EXPECT_EQ(errorLine(), QString());

        // A schedule exactly at the validation time is not in the future.
        presenter->selectStartMode(TorrentImportStartMode::ScheduleDownload);
        ASSERT_EQ(draft().startMode, TorrentImportStartMode::ScheduleDownload);
        EXPECT_TRUE(panel()->showsSchedulePickers());
        EXPECT_FALSE(panel()->showsDownloadedText());
        // Read from the panel and not from the clock, so that the schedule set below equals the
        // very value the panel compares it with.
        const QDateTime validation = panel()->validationDate();
        model()->updateDraft([&](TorrentEditDownloadDraft& d) { d.scheduledStartDate = validation; });
        EXPECT_TRUE(panel()->showsFutureTimeMessage());
        EXPECT_FALSE(panel()->applyButton()->isEnabled());
        panel()->validateAndApply();
        EXPECT_EQ(errorLine(), QStringLiteral("Please choose a future time."));
        // A second later it is valid, and the next tick of the clock makes it stale again.
        model()->updateDraft([&](TorrentEditDownloadDraft& d) { d.scheduledStartDate = validation.addSecs(1); });
        EXPECT_FALSE(panel()->showsFutureTimeMessage());
        EXPECT_TRUE(panel()->applyButton()->isEnabled());
        // With the validation time at T, the schedule is now T+1 and valid. One step of the clock
        // and a refresh bring the validation time to T+1 as well, and an equal time is refused
        // again.
        advanceClock(1);
        panel()->refreshValidationDate();
        EXPECT_TRUE(panel()->showsFutureTimeMessage());
        EXPECT_FALSE(panel()->applyButton()->isEnabled());
        EXPECT_TRUE(results.isEmpty()) << "a refused apply reached the opener";

        // The task went from the store: the apply fails; the message line says
        // so, the opener gets the result and shows the toast itself.
        presenter->selectStartMode(TorrentImportStartMode::AddPaused);
        // The stale schedule date is still in the draft, but it counts only in the schedule mode.
        // Choosing another mode is enough to enable the button.
        ASSERT_TRUE(panel()->applyButton()->isEnabled());
        // Publishes an empty task list, so the store no longer knows the task while the window
        // still holds its draft. The form is valid, and the failure can therefore come only from
        // the apply itself.
        store->publishTasks({});
        QTest::mouseClick(panel()->applyButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !results.isEmpty(); }));
        EXPECT_EQ(results, QList<Result> { Result::Failed });
        EXPECT_EQ(errorLine(), QStringLiteral("Couldn’t update download."));
        EXPECT_FALSE(windowToast()) << "the window showed a toast its opener shows";
        EXPECT_TRUE(presenter->window()->isVisible());
        // A failed apply must also end the applying state; if it stayed set, the button would
        // remain off and the user could not try again.
        EXPECT_TRUE(panel()->applyButton()->isEnabled()) << "the draft stays for a retry";
    }

    // Keeps free space at a fixed low figure and changes only the folder and the start mode. Each
    // part adds its own height: 44 for the banner, 52 for the schedule pickers, on top of the
    // plain 572.
    TEST_F(EditDownloadWindowTest, LowSpaceCountsOnlyForAnotherFolderAndGrowsTheWindowDownwards)
    {
        const TorrentTaskID id = storeHalfDoneTask("tight");
        startStore();
        ASSERT_TRUE(refreshUntil([&] { return stateOf(id) == TorrentState::Downloading; }));
        // A pass's cache-warming read still in flight would answer the
        // window's read with the value from before.
        ASSERT_TRUE(waitUntil([&] { return store->useCases().refresh().runningCacheWarmingReads() == 0; }));
        // 1000 bytes are far less than either 64 KiB file, so the task could not fit into another
        // folder.
        setFreeSpace(1000);
        present(id);
        ASSERT_TRUE(waitUntil([&] { return !model()->isRefreshingSpace(); }));
        // The task's own folder is as full, but keeping it needs no room.
        EXPECT_EQ(model()->availableSpaceBytes(), 1000);
        EXPECT_TRUE(panel()->banner()->isHidden());
        EXPECT_EQ(presenter->window()->size(), QSize(480, 572));
        // The top edge is kept to compare after each growth: the window must extend at its lower
        // edge and not move under the user's pointer.
        const int top = presenter->window()->geometry().top();

        // The free space stays the same 1000 bytes. Only the folder differs, so the banner and the
        // disabled button come from having to place the data somewhere new.
        chosenFolder = savePath(QStringLiteral("full"));
        QTest::mouseClick(panel()->folderField(), Qt::LeftButton);
        // Both conditions are needed: the folder may already be in the draft while the space
        // reading for it is still under way.
        ASSERT_TRUE(waitUntil([&] { return !model()->isRefreshingSpace() && draft().savePath == *chosenFolder; }))
            << draft().savePath.toStdString() << " " << chosenFolder->toStdString() << " "
            << model()->isRefreshingSpace();
        // The plain height of 572 plus 44 for the banner gives 616.
        ASSERT_TRUE(waitUntil([&] { return presenter->window()->size() == QSize(480, 616); }));
        EXPECT_FALSE(panel()->banner()->isHidden());
        EXPECT_FALSE(panel()->applyButton()->isEnabled());
        EXPECT_EQ(panel()->headerAvailableSpaceText(), panel()->summaryAvailableSpaceText());
        EXPECT_TRUE(panel()->headerAvailableSpaceText().endsWith(QStringLiteral(" Available")));
        EXPECT_EQ(presenter->window()->geometry().top(), top);

        presenter->selectStartMode(TorrentImportStartMode::ScheduleDownload);
        // The schedule pickers add 52 to the 616 that include the banner, which makes 668.
        ASSERT_TRUE(waitUntil([&] { return presenter->window()->size() == QSize(480, 668); }));
        EXPECT_EQ(presenter->window()->geometry().top(), top);

        // Back in the task's own folder there is room again.
        setFreeSpace(std::nullopt);
        presenter->applyChosenFolder(draft().originalSavePath);
        // The start mode is still the schedule, so only the banner's share goes: 668 less 44 is
        // 624.
        ASSERT_TRUE(waitUntil([&] { return presenter->window()->size() == QSize(480, 624); }));
        EXPECT_TRUE(panel()->banner()->isHidden());
    }

    // Checks that size requests are collected and carried out once, after the calling code has
    // returned. Resizing on each request would make the window jump through sizes in between.
    TEST_F(EditDownloadWindowTest, SizeRequestsOfOneTurnEndInOneResize)
    {
        const TorrentTaskID id = storeHalfDoneTask("sized");
        startStore();
        present(id);
        const int top = presenter->window()->geometry().top();
        // Created after present() has waited for the first sizing, so the count starts at zero and
        // covers only the requests made below.
        ResizeCounter resizes(presenter->window());

        presenter->updateWindowSize(true, false, true);
        presenter->updateWindowSize(false, true, true);
        // The last request wins. With both of its first two flags set it asks for the banner and
        // the schedule together: 572 + 44 + 52 = 668. Neither of the earlier requests sets both.
        presenter->updateWindowSize(true, true, false);
        EXPECT_EQ(presenter->window()->size(), QSize(480, 572)) << "resized before the turn ended";
        ASSERT_TRUE(waitUntil([&] { return !presenter->hasPendingWindowSize(); }));
        // Gives a second resize, if one were queued, the chance to arrive before the count is
        // read.
        QCoreApplication::processEvents();
        EXPECT_EQ(resizes.count, 1);
        EXPECT_EQ(presenter->window()->size(), QSize(480, 668));
        EXPECT_EQ(presenter->window()->minimumSize(), presenter->window()->maximumSize()) << "the user could resize it";
        EXPECT_EQ(presenter->window()->geometry().top(), top);

        // A size it already has: no resize at all.
        presenter->updateWindowSize(true, true, true);
        ASSERT_TRUE(waitUntil([&] { return !presenter->hasPendingWindowSize(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(resizes.count, 1);
    }

    // The payload of a finished task is moved by hand and the window is pointed at its new place.
    // The path runs from the apply to the missing-file alert, declined once and then accepted, to
    // the confirmation and the verification itself.
    TEST_F(EditDownloadWindowTest, AMissingPayloadIsVerifiedInTheChosenFolder)
    {
        const TorrentTaskID id = storeFinishedTask("gone");
        startStore();
        // A finished task may come up as seeding or as completed, depending on the engine, and
        // either one will do here.
        ASSERT_TRUE(refreshUntil([&] {
            const auto state = stateOf(id);
            return state == TorrentState::Seeding || state == TorrentState::Completed;
        }));
        const QString original = store->findTask(id)->savePath;
        const QString elsewhere = savePath(QStringLiteral("elsewhere"));
        // Moves the data without telling the store or the engine, so the task still points at the
        // original folder and the apply cannot find its files there.
        std::filesystem::rename(QString(original + QStringLiteral("/gone")).toStdString(),
            QString(elsewhere + QStringLiteral("/gone")).toStdString());

        // Starts recording only now, after the store has come up, so the first lifecycle entry
        // checked at the end belongs to the presentation below.
        RecordingBreadcrumbs crumbs;
        QList<Result> results;
        present(id, [&](Result result) { results.append(result); });
        // The state is taken from the draft as text because the task may be seeding or completed,
        // and the breadcrumbs carry whichever it was.
        const QString state = toString(draft().state);
        chosenFolder = elsewhere;
        QTest::mouseClick(panel()->folderField(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return draft().savePath == elsewhere && !model()->isRefreshingSpace(); }));

        // The store finds the data missing: the window asks, the opener hears nothing.
        QTest::mouseClick(panel()->applyButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return panel()->currentAlert() != nullptr; }));
        QMessageBox* missing = panel()->currentAlert();
        EXPECT_EQ(missing->text(), QStringLiteral("File Not Found"));
        EXPECT_EQ(missing->informativeText(),
            QStringLiteral("The downloaded file can't be found. Verify downloaded files to update its location "
                           "before editing."));
        // A window-modal box blocks only its own window and does not hold up the test, which can
        // go on to read the texts and press the buttons.
        EXPECT_EQ(missing->windowModality(), Qt::WindowModal);
        EXPECT_TRUE(results.isEmpty());
        // The apply must have ended by the time the question is shown, or the second press of the
        // button after Cancel would not be possible.
        EXPECT_FALSE(model()->isApplying());
        // Declined first: nothing follows.
        buttonNamed(missing, QStringLiteral("Cancel"))->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(panel()->currentAlert(), nullptr);
        EXPECT_FALSE(model()->isShowingVerifyDownloadedFilesConfirmation());

        // The same apply again: declining must leave the draft and the button usable, and the data
        // is still missing, so the same alert comes back.
        QTest::mouseClick(panel()->applyButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return panel()->currentAlert() != nullptr; }));
        buttonNamed(panel()->currentAlert(), QStringLiteral("Verify Downloaded Files"))->click();
        ASSERT_TRUE(waitUntil([&] { return panel()->currentAlert() != nullptr; }));
        QMessageBox* confirmation = panel()->currentAlert();
        EXPECT_EQ(confirmation->text(), QStringLiteral("Verify Downloaded Files"));
        EXPECT_EQ(confirmation->informativeText(),
            QStringLiteral(
                "Checking local files will pause the task temporarily. Already downloaded parts will be preserved."));
        buttonNamed(confirmation, QStringLiteral("Verify"))->click();
        // Started: the window goes; the data is found where the user pointed.
        ASSERT_TRUE(waitUntil([&] { return !presenter->window()->isVisible(); }));
        // The verification runs on in the engine after the window is gone. Refresh passes bring
        // its end into the store, and the toast is then read from the hidden window.
        ASSERT_TRUE(refreshUntil([&] {
            const auto toast = windowToast();
            return toast && toast->message == QStringLiteral("Files verified");
        }));
        // The verification also moved the task to the chosen folder for good, although the
        // ordinary apply never went through.
        EXPECT_EQ(storedRecord(id)->savePath, elsewhere);
        EXPECT_TRUE(results.isEmpty()) << "a missing file reached the opener";

        using Crumb = std::pair<QString, QVariantMap>;
        // Reduced to message and data so that the whole sequence can be compared at once. The
        // order matters: each alert is reported as presented and then as completed, with the
        // user's answer.
        QList<Crumb> alerts;
        for (const auto& crumb : crumbs.inCategory(QStringLiteral("ui.alert")))
            alerts.append({ crumb.message, crumb.data });
        const QVariantMap source { { "source", "edit_download" } };
        EXPECT_EQ(alerts,
            (QList<Crumb> {
                { "edit_download_missing_file_alert_presented", { { "task_state", state } } },
                { "edit_download_missing_file_alert_completed", { { "confirmed", false } } },
                { "edit_download_missing_file_alert_presented", { { "task_state", state } } },
                { "edit_download_missing_file_alert_completed", { { "confirmed", true } } },
                { "verify_downloaded_files_alert_presented",
                    { { "task_state", state }, { "source", "edit_download" } } },
                { "verify_downloaded_files_alert_completed", { { "confirmed", true }, { "source", "edit_download" } } },
            }));
        const auto lifecycle = crumbs.inCategory(QStringLiteral("ui.lifecycle"));
        ASSERT_FALSE(lifecycle.empty());
        EXPECT_EQ(lifecycle.front().message, QStringLiteral("app_window_presentation_requested"));
        EXPECT_EQ(lifecycle.front().data.value("window_role"), QStringLiteral("edit_download"));
    }

    // Opened from the task-info window: the verification closes the edit
    // window as it starts and ends seconds later, when the user is back in
    // the task-info window. That window tells the result.
    TEST_F(EditDownloadWindowTest, AVerificationStartedHereIsToldInTheWindowThatOpenedIt)
    {
        const TorrentTaskID id = storeFinishedTask("told");
        startStore();
        ASSERT_TRUE(refreshUntil([&] {
            const auto state = stateOf(id);
            return state == TorrentState::Seeding || state == TorrentState::Completed;
        }));
        const QString original = store->findTask(id)->savePath;
        const QString elsewhere = savePath(QStringLiteral("told-elsewhere"));
        std::filesystem::rename(QString(original + QStringLiteral("/told")).toStdString(),
            QString(elsewhere + QStringLiteral("/told")).toStdString());

        // Connects the two windows: the edit button of the task-info window opens the edit window
        // of this fixture, handing over both the completion and the action that shows toasts in
        // the opener.
        TaskInfoWindowPresenter::Services infoServices;
        infoServices.presentEditDownload
            = [this](const QString& taskID, TorrentStore& taskStore, TaskInfoPanelContent::EditDownloadCompletion done,
                  ShowToastAction openerToasts) {
                  presenter->present(taskID, &taskStore, std::move(done), std::move(openerToasts));
              };
        auto info = std::make_unique<TaskInfoWindowPresenter>(std::move(infoServices));
        info->present(id.rawValue, *store);
        QCoreApplication::processEvents();
        // Every toast each window shows, kept: one lasts a second only.
        const auto recordToasts = [](ToastHost* host, QStringList& into) {
            ASSERT_NE(host, nullptr);
            // The host is the context object, so the connection ends when it is destroyed. The
            // list is captured by reference and is written to long after this helper has returned,
            // so it has to stay alive while the host can still show toasts.
            QObject::connect(host->presenter(), &ToastPresenter::currentToastChanged, host, [host, &into] {
                if (const auto& toast = host->presenter()->currentToast())
                    into.append(toast->message);
            });
        };
        QStringList infoToasts;
        QStringList editToasts;
        recordToasts(info->window()->findChild<ToastHost*>(), infoToasts);

        QTest::mouseClick(info->panel()->editDownloadButton(), Qt::LeftButton);
        // Waits by hand because the window is opened through the button and not through present(),
        // which would replace the opener's callbacks with its own.
        ASSERT_TRUE(waitUntil([&] {
            return presenter->window() && presenter->window()->isVisible() && panel() && model()->draft()
                && model()->draft()->id == id;
        })) << "the edit window never showed the task";
        // Possible only now, since the edit window's toast host exists once the window does, and
        // needed before the apply so that no toast is missed.
        recordToasts(presenter->window()->contentLayer()->findChild<ToastHost*>(), editToasts);
        chosenFolder = elsewhere;
        QTest::mouseClick(panel()->folderField(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return draft().savePath == elsewhere && !model()->isRefreshingSpace(); }));
        QTest::mouseClick(panel()->applyButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return panel()->currentAlert() != nullptr; }));
        buttonNamed(panel()->currentAlert(), QStringLiteral("Verify Downloaded Files"))->click();
        // Two alerts follow each other here, so the text is checked as well: the wait must not end
        // on the missing-file alert whose button was just pressed.
        ASSERT_TRUE(waitUntil([&] {
            return panel()->currentAlert() != nullptr
                && panel()->currentAlert()->text() == QStringLiteral("Verify Downloaded Files");
        }));
        buttonNamed(panel()->currentAlert(), QStringLiteral("Verify"))->click();
        ASSERT_TRUE(waitUntil([&] { return !presenter->window()->isVisible(); }));

        // Stops at the first toast in either window. A result shown in the wrong one then fails
        // the comparison below instead of running into a timeout.
        ASSERT_TRUE(refreshUntil([&] { return !infoToasts.isEmpty() || !editToasts.isEmpty(); }));
        EXPECT_EQ(infoToasts, QStringList { QStringLiteral("Files verified") });
        EXPECT_EQ(editToasts, QStringList {}) << "the result went to the closed edit window";
        EXPECT_EQ(storedRecord(id)->savePath, elsewhere);
        // The presenter is declared before the list its toasts are recorded in, so at the end of
        // the scope it would be destroyed after that list. Resetting it here ends the connection
        // while the list still exists.
        info.reset();
    }

    // Shows one task in three states and checks which start modes the popup offers in each: none
    // while seeding, two when completed, three while downloading.
    TEST_F(EditDownloadWindowTest, TheStartModePopupFollowsTheTasksState)
    {
        const TorrentTaskID id = storeHalfDoneTask("modes");
        startStore();
        ASSERT_TRUE(refreshUntil([&] { return stateOf(id) == TorrentState::Downloading; }));
        const auto showAs = [&](TorrentState state) {
            // Works on a copy of the published tasks and changes only this task's state. The
            // engine goes on as before, and no refresh is requested afterwards, so the window sees
            // the state that was published here.
            TorrentTaskViewStates tasks = store->tasks();
            for (TorrentTaskViewState& task : tasks)
                if (task.id == id.rawValue)
                    task.state = state;
            store->publishTasks(tasks);
            present(id);
        };

        // Seeding: dimmed, and neither the field nor a direct request opens anything.
        showAs(TorrentState::Seeding);
        EXPECT_FALSE(panel()->startSection()->isEnabled());
        QTest::mouseClick(panel()->startField(), Qt::LeftButton);
        // Bypasses the dimmed field and asks the presenter directly, which has to refuse by
        // itself.
        presenter->showStartPicker(panel()->startFieldScreenRect());
        EXPECT_FALSE(model()->isShowingStartPicker());
        // The popup may not have been created yet or may exist hidden; both count as not shown.
        EXPECT_FALSE(presenter->startPickerPopup() && presenter->startPickerPopup()->isVisible());

        // Completed: two rows, no schedule.
        showAs(TorrentState::Completed);
        EXPECT_TRUE(panel()->startSection()->isEnabled());
        QTest::mouseClick(panel()->startField(), Qt::LeftButton);
        ASSERT_TRUE(model()->isShowingStartPicker());
        TorrentStartModePickerPopupContent* popup = presenter->startPickerPopup();
        ASSERT_TRUE(popup && popup->isVisible());
        EXPECT_EQ(popup->rows().size(), 2);
        // A row is 34 high and the rest of the popup takes 38: two rows make 106, and the three
        // rows further down make 140.
        EXPECT_EQ(popup->height(), 106);
        // The popup is a widget inside the edit window and not a window of its own.
        EXPECT_EQ(popup->window(), presenter->window());
        presenter->selectStartMode(TorrentImportStartMode::ScheduleDownload);
        EXPECT_TRUE(model()->isShowingStartPicker()) << "a finished task took the schedule";
        // Escape takes the popup away, not the window.
        QTest::keyClick(presenter->window(), Qt::Key_Escape);
        EXPECT_FALSE(model()->isShowingStartPicker());
        EXPECT_TRUE(presenter->window()->isVisible());

        // Downloading: three rows; a click beside the field closes, a choice applies.
        showAs(TorrentState::Downloading);
        QTest::mouseClick(panel()->startField(), Qt::LeftButton);
        ASSERT_TRUE(model()->isShowingStartPicker());
        // The pointer is the one from the completed state: the popup is kept across presentations
        // and only its rows are rebuilt for the new state.
        EXPECT_EQ(popup->rows().size(), 3);
        EXPECT_EQ(popup->height(), 140);
        QTest::mouseClick(panel()->fileSection(), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_FALSE(model()->isShowingStartPicker());
        EXPECT_FALSE(popup->isVisible());
        QTest::mouseClick(panel()->startField(), Qt::LeftButton);
        // A message is put up by hand so the choice below can be seen to clear it. Without it the
        // empty error line would prove nothing.
        model()->setErrorMessage(QStringLiteral("old"));
        popup->rowFor(TorrentImportStartMode::ScheduleDownload)->click();
        EXPECT_FALSE(model()->isShowingStartPicker());
        EXPECT_EQ(draft().startMode, TorrentImportStartMode::ScheduleDownload);
        EXPECT_EQ(errorLine(), QString());
        EXPECT_EQ(panel()->startModeText(), QStringLiteral("Schedule download"));
        // The schedule pickers appear with the choice, and 572 + 52 makes 624.
        ASSERT_TRUE(waitUntil([&] { return presenter->window()->size() == QSize(480, 624); }));

        // Closing keeps the draft but drops every flag.
        model()->setErrorMessage(QStringLiteral("old"));
        // Opens the popup once more, so that closing the window has both an open picker and an
        // error message to clear.
        QTest::mouseClick(panel()->startField(), Qt::LeftButton);
        QTest::mouseClick(panel()->cancelButton(), Qt::LeftButton);
        EXPECT_FALSE(presenter->window()->isVisible());
        EXPECT_FALSE(model()->isShowingStartPicker());
        EXPECT_FALSE(model()->errorMessage());
        EXPECT_TRUE(model()->draft());
    }

    // A presentation superseded while its file details load shows nothing; a
    // later one reuses the window with every flag reset and the new callback.
    TEST_F(EditDownloadWindowTest, OnlyTheLastPresentationShowsAndTheWindowIsReused)
    {
        const TorrentTaskID a = storeHalfDoneTask("one");
        const TorrentTaskID b = storeHalfDoneTask("two");
        startStore();
        // Called directly, because present() would wait for the window and the first request would
        // never be overtaken. It only starts loading and returns.
        presenter->present(a.rawValue, store.get(), {});
        EXPECT_FALSE(presenter->window()) << "shown inside the call, before a second one could supersede it";
        QList<Result> forB;
        present(b, [&](Result result) { forB.append(result); });
        QCoreApplication::processEvents();
        EXPECT_EQ(draft().id, b);
        // The opened event is counted once per window shown, so a single count proves that the
        // first request never got that far.
        EXPECT_EQ(analytics.count(QStringLiteral("edit_download_opened")), 1) << "the superseded one was shown too";
        EditDownloadWindow* window = presenter->window();

        model()->setErrorMessage(QStringLiteral("old"));
        // Setting the flag on the model is enough to make the panel put up its alert, so a real
        // missing file is not needed to leave one open.
        model()->setShowingMissingDownloadedFileAlert(true);
        ASSERT_NE(panel()->currentAlert(), nullptr);
        QList<Result> forA;
        present(a, [&](Result result) { forA.append(result); });
        EXPECT_EQ(presenter->window(), window);
        EXPECT_EQ(draft().id, a);
        EXPECT_FALSE(model()->errorMessage());
        EXPECT_FALSE(model()->isShowingMissingDownloadedFileAlert());
        EXPECT_EQ(panel()->currentAlert(), nullptr);
        // Calls the stored callback directly to see whose it is. A reused window that kept the
        // earlier callback would add the result to the other list.
        model()->onCompletion()(Result::NoChanges);
        EXPECT_EQ(forA, QList<Result> { Result::NoChanges });
        EXPECT_TRUE(forB.isEmpty());

        // A task that is gone opens nothing and leaves the open window as it is.
        presenter->present(QStringLiteral("ffffffffffffffffffffffffffffffffffffffff"), store.get(), {});
        EXPECT_FALSE(logs.contains(QStringLiteral("Edit Download skipped")))
            << "the presentation ran inside the call, where nothing can supersede it";
        // The lookup happens after the call has returned, so the log entry is waited for. It is
        // also the sign that the request is finished and the open window can be checked for
        // changes.
        EXPECT_TRUE(waitUntil([&] {
            return logs.contains(QStringLiteral("Edit Download skipped because task was not found infoHash=ffff"));
        }));
        EXPECT_EQ(draft().id, a);
        EXPECT_TRUE(presenter->window()->isVisible());
    }

    // An apply outcome belongs to the presentation it was pressed under: the
    // window re-presented for B meanwhile stays as it is, and A's opener gets
    // A's result.
    TEST_F(EditDownloadWindowTest, AnApplyAnswersTheOpenerItWasPressedFor)
    {
        const TorrentTaskID a = storeHalfDoneTask("first");
        const TorrentTaskID b = storeHalfDoneTask("second");
        startStore();
        ASSERT_TRUE(refreshUntil(
            [&] { return stateOf(a) == TorrentState::Downloading && stateOf(b) == TorrentState::Downloading; }));
        QList<Result> forA;
        QList<Result> forB;
        present(a, [&](Result result) { forA.append(result); });
        clickFileRow(QStringLiteral("b.bin"));

        // Holds the store's mutation slot, so the apply pressed next has to wait and is still
        // unfinished when the window is presented for the other task.
        std::optional<TaskMutationHold> hold = runToEnd(store->beginTaskMutation());
        QTest::mouseClick(panel()->applyButton(), Qt::LeftButton);
        ASSERT_TRUE(model()->isApplying());
        present(b, [&](Result result) { forB.append(result); });
        // The flag belongs to the presentation, so the new one starts with it cleared even though
        // the first apply is still pending.
        EXPECT_FALSE(model()->isApplying());
        // Releases the slot. The waiting apply now runs with the window already showing the other
        // task.
        hold.reset();

        ASSERT_TRUE(waitUntil([&] { return !forA.isEmpty(); }));
        EXPECT_EQ(forA, QList<Result> { Result::Updated });
        EXPECT_TRUE(forB.isEmpty());
        // The file dropped before the switch still reaches the engine: the apply works with the
        // first task's edits and not with the draft now on show.
        EXPECT_EQ(wrapper.filePrioritiesForTorrent(a.rawValue.toStdString()), (std::vector<std::int64_t> { 4, 0 }));
        // B's window is left alone, also after the close that would have followed.
        QTest::qWait(400);
        EXPECT_TRUE(presenter->window()->isVisible());
        EXPECT_EQ(draft().id, b);
        EXPECT_EQ(errorLine(), QString());
        EXPECT_FALSE(windowToast());
        // Both files of the second task keep priority 4, so nothing from the first draft was
        // applied to it.
        EXPECT_EQ(wrapper.filePrioritiesForTorrent(b.rawValue.toStdString()), (std::vector<std::int64_t> { 4, 4 }));
    }

} // namespace
} // namespace vx::test
