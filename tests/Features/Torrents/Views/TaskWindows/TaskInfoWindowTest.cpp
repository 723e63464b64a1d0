// The task-info window over the real store: tasks restored into a loopback
// engine session from SQLite in a sandbox. The window is what the user sees:
// its figures, files, buttons and log follow the store's publications, and its
// actions reach the engine through the store.

#include "Features/Torrents/Views/TaskWindows/TaskInfoWindowPresenter.h"

#include "Features/Torrents/Infrastructure/TaskLogs/TorrentTaskLogStore.h"
#include "Features/Torrents/Views/TaskWindows/TorrentFileProgressBar.h"
#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/UI/AppLanguageSwitching.h"
#include "Shared/UI/Toasts/ToastHost.h"
#include "support/RecordingBreadcrumbs.h"

#include "TaskWindowTest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vx::test {
namespace {

    using Tab = TaskInfoPanelContent::Tab;

    // Tests put their tasks into the repository first and start the store afterwards, which
    // restores them. The presenter is built by the first present(), so a test can still change
    // wake before that. The store's state then moves in three ways: publishChanged hands over an
    // edited list, refreshOnce runs a real pass, and remove takes a task out through the store.
    class TaskInfoWindowTest : public TaskWindowTest<TaskInfoWindowPresenter> {
    protected:
        // Starts the store and holds the test until the restored tasks have left Checking and have
        // a size, so that figures and button states can be compared right away. Store the tasks
        // before calling it.
        void startStore()
        {
            ASSERT_NO_FATAL_FAILURE(startRunningStore());
            // Each stored task past the engine's first look at its files (a
            // loaded machine may publish a task checking, without its size).
            const auto looked = [&] {
                const TorrentTaskViewStates tasks = store->tasks();
                // An empty list also passes, so a store without tasks does not wait here.
                return std::none_of(tasks.begin(), tasks.end(), [](const TorrentTaskViewState& task) {
                    return task.state == TorrentState::Checking || task.totalSize <= 0;
                });
            };
            // Passes are run only when needed, because each one moves the test clock on by a
            // second.
            if (!looked()) {
                ASSERT_TRUE(refreshUntil(looked));
            }
        }

        // A task from its `.torrent` file with no payload on disk: the engine
        // finds nothing to check and, with no peers, it stays downloading.
        TorrentTaskID storeDownloadingTask(const std::string& name)
        {
            // The files add up to 130,000 bytes, which is the size the details tab is expected to
            // show. Their names are not in alphabetical order, so a list sorted by name would
            // differ from the torrent's own order.
            const MadeTorrent torrent = makeTorrent({ .name = name,
                .files = { { "one.bin", 70'000 }, { "two.bin", 50'000 }, { "three.bin", 10'000 } },
                .layout = TorrentLayout::v1 });
            const TorrentTaskID id(QString::fromStdString(torrent.nativeId));
            TorrentTaskRecord record
                = recordFor(id, QString::fromStdString(name), savePath(QString::fromStdString(name)));
            record.source = TorrentTaskSource::torrentFile(qs(torrent.torrentFile));
            TorrentTaskControlState control;
            control.id = id;
            // EXPECT rather than ASSERT: a fatal assertion returns without a value, which does not
            // compile in a function that returns an id.
            EXPECT_TRUE(repository.upsert(record, control).ok());
            return id;
        }

        TaskInfoPanelContent& present(const TorrentTaskID& id)
        {
            // Built once and reused, so that later calls exercise the same window. The services
            // are fixed at this point; a change to wake after the first call has no effect.
            if (!presenter) {
                TaskInfoWindowPresenter::Services services;
                // Stands in for the editor: it notes which task was asked for and keeps the
                // completion, so that the test decides when and with what result the edit ends.
                services.presentEditDownload
                    = [this](const QString& torrentID, TorrentStore&,
                          TaskInfoPanelContent::EditDownloadCompletion completion, ShowToastAction) {
                          editRequests.append(torrentID);
                          editCompletion = std::move(completion);
                      };
                services.fileObservationWake = wake;
                presenter = std::make_unique<TaskInfoWindowPresenter>(std::move(services));
            }
            presenter->present(id.rawValue, *store);
            QApplication::processEvents();
            return *presenter->panel();
        }

        // Hands the window a publication as a refresh pass would, with one task changed.
        void publishChanged(const TorrentTaskID& id, const std::function<void(TorrentTaskViewState&)>& change)
        {
            // Works on a copy of the store's list and publishes the whole of it, so the other
            // tasks stay as they were. The edit lasts until the store's own work replaces it, as a
            // file reload does with file progress.
            TorrentTaskViewStates tasks = store->tasks();
            for (TorrentTaskViewState& task : tasks)
                if (task.id == id.rawValue)
                    change(task);
            store->publishTasks(tasks);
            QApplication::processEvents();
        }

        // Gives nullopt both when the window has no toast host and when the host has no current
        // toast. It needs a window, so call present() first.
        std::optional<QString> toastMessage() const
        {
            auto* host = presenter->window()->findChild<ToastHost*>();
            if (!host || !host->presenter()->currentToast())
                return std::nullopt;
            return host->presenter()->currentToast()->message;
        }

        // Removes the task through the store (keeping its files); true when removed.
        bool remove(const TorrentTaskID& id)
        {
            // Stays empty until the coroutine has finished, which keeps "still running" apart from
            // "finished but not removed".
            std::optional<bool> removed;
            // The coroutine reads its captures through this lambda object, so the lambda has to
            // stay alive until the removal ends. That is why it is a named local and not a
            // temporary.
            auto run = [&]() -> QCoro::Task<> {
                const TorrentRemoveResult result = co_await store->removeTorrent(id, false);
                removed = result.isRemoved();
            };
            auto running = run();
            // The removal advances while waitUntil runs. On a timeout the expectation fails and
            // the function returns false, because no result was set.
            EXPECT_TRUE(waitUntil([&] { return removed.has_value(); }, std::chrono::seconds(60)));
            QApplication::processEvents();
            return removed.value_or(false);
        }

        // One maintenance pass with the clock a second on, waited for to its end:
        // what ends a verification session.
        void refreshOnce()
        {
            // The clock moves before the pass is requested, so that the pass already works with
            // the later time.
            advanceClock(1);
            store->requestStatusRefresh({ TorrentStatusRefreshScope::Maintenance, true, false }, false);
            settle(*store);
            QApplication::processEvents();
        }
        // Repeats whole passes, a second apart on the test clock, and returns whether the
        // condition was met. Use it for results that need refreshes; waitUntil, by contrast, waits
        // without asking for one.
        bool refreshUntil(const std::function<bool()>& done)
        {
            return repeatUntil([this] { refreshOnce(); }, done);
        }
        // Finds the button by its English text, so the interface has to be in English. Gives null
        // when the box has no such button.
        static QPushButton* verifyButtonOf(QMessageBox* box)
        {
            for (QAbstractButton* button : box->buttons())
                if (button->text() == QStringLiteral("Verify"))
                    return static_cast<QPushButton*>(button);
            return nullptr;
        }

        // One minute is longer than the 20-second waits for files, so in most tests the files have
        // to arrive without help from the wake. The test about a stopped observation shortens it.
        std::chrono::milliseconds wake { std::chrono::minutes(1) };
        // Starts true so that the list cannot count as standing still before the first tick was
        // made.
        bool lastTickPublished = true;
        QStringList editRequests;
        // Set when the panel asks for the editor; empty until then.
        TaskInfoPanelContent::EditDownloadCompletion editCompletion;
    };

    TEST_F(TaskInfoWindowTest, DetailsFollowTheStoresPublications)
    {
        const TorrentTaskID id = storeDownloadingTask("followed");
        startStore();
        ASSERT_TRUE(store->findTask(id));
        TaskInfoPanelContent& panel = present(id);

        ASSERT_TRUE(presenter->window()->isVisible());
        EXPECT_EQ(presenter->window()->windowTitle(), QStringLiteral("Task Info"));
        EXPECT_EQ(presenter->window()->size(), QSize(520, 620));
        EXPECT_EQ(presenter->window()->minimumSize(), QSize(420, 560));
        ASSERT_TRUE(panel.showsTaskInfo());
        EXPECT_EQ(panel.taskName(), QStringLiteral("followed"));
        EXPECT_EQ(panel.stateTitle(), QStringLiteral("Downloading"));
        EXPECT_EQ(panel.savePath(), store->findTask(id)->savePath);
        // 130,000 / 1024 is 126.95, which shows as 127.0 KB: a KB is 1024 bytes here.
        EXPECT_EQ(panel.detailValue(QStringLiteral("Size")), QStringLiteral("127.0 KB"));
        // With nothing downloaded and no seeds the cells show a dash, not a zero.
        EXPECT_EQ(panel.detailValue(QStringLiteral("Downloaded")), QStringLiteral("-"));
        EXPECT_EQ(panel.detailValue(QStringLiteral("Seeds")), QStringLiteral("-"));
        // Compared with the store's own text instead of a literal, so the date needs no fixed time
        // zone or format here.
        EXPECT_EQ(panel.detailValue(QStringLiteral("Start Date")), store->taskInfo(id)->startDateText);

        // The files arrive with the store's first reload for the shown task.
        ASSERT_TRUE(waitUntil([&] { return panel.showsFiles(); }, std::chrono::seconds(20)));
        EXPECT_EQ(panel.filesTitle(), QStringLiteral("Torrent Files (3)"));
        ASSERT_EQ(panel.fileModel()->rowCount(), 3);
        // Taken after the files have arrived, because the rows are compared one by one with the
        // store's list, order included.
        const TorrentImportFileEntries files = store->findTask(id)->files;
        ASSERT_EQ(files.size(), 3);
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(panel.fileModel()->index(row, 0).data().toString(), files[row].name) << "row " << row;

        // The next publication is drawn: new figures, new state.
        publishChanged(id, [](TorrentTaskViewState& task) {
            task.numSeeds = 3;
            task.numPeers = 12;
            // 2048 / 1024 gives 2.0 KB uploaded, and the rate of 1536 / 1024 gives 1.5 KB/s.
            task.totalUploaded = 2048;
            task.uploadRate = 1536;
        });
        EXPECT_EQ(panel.detailValue(QStringLiteral("Seeds")), QStringLiteral("3"));
        EXPECT_EQ(panel.detailValue(QStringLiteral("Peers")), QStringLiteral("12"));
        EXPECT_EQ(panel.detailValue(QStringLiteral("Uploaded")), QStringLiteral("2.0 KB"));
        EXPECT_EQ(panel.detailValue(QStringLiteral("Upload Speed")), QStringLiteral("1.5 KB/s"));

        // A real pause through the store: the state title follows.
        store->dispatch(TorrentAction::pause(id));
        settle(*store);
        // The title changes when the window handles the store's publication, so events are
        // processed in each round before it is read.
        ASSERT_TRUE(waitUntil([&] {
            QApplication::processEvents();
            return panel.stateTitle() == QStringLiteral("Paused");
        }));
    }

    TEST_F(TaskInfoWindowTest, TheRemainingTimeCellIsBlankBelowOneKilobytePerSecond)
    {
        const TorrentTaskID id = storeDownloadingTask("slow");
        startStore();
        TaskInfoPanelContent& panel = present(id);
        // The window's first file reload sizes the task from its files; landing
        // after a publication below it would replace that one's size.
        ASSERT_TRUE(waitUntil([&] { return panel.showsFiles(); }, std::chrono::seconds(20)));

        // No value means that the cell is blank. With 65,536 bytes left, 1024 bytes per second
        // need 64 seconds, shown as "1m 4s", and 65,536 per second need one. 1023 is the last rate
        // below the limit, so it pins the exact boundary.
        struct Case {
            qint64 rate;
            std::optional<QString> remaining;
        };
        // 131,072 bytes, 65,536 of them downloaded.
        const Case cases[] = {
            { 0, std::nullopt },
            { 512, std::nullopt },
            { 1023, std::nullopt },
            { 1024, QStringLiteral("1m 4s") },
            { 65536, QStringLiteral("1s") },
        };
        for (const Case& c : cases) {
            publishChanged(id, [&](TorrentTaskViewState& task) {
                // Everything but the rate is set to the same values in each publication, so that a
                // blank cell can be put down to the rate alone.
                task.state = TorrentState::Downloading;
                task.downloadLocationUnavailable = false;
                task.totalSize = 131'072;
                task.totalDownloaded = 65'536;
                task.downloadRate = c.rate;
            });
            EXPECT_EQ(panel.detailValue(QStringLiteral("Remaining time")), c.remaining) << "rate " << c.rate;
            // Elapsed time keeps its half of the row either way.
            EXPECT_TRUE(panel.detailValue(QStringLiteral("Elapsed Time")).has_value()) << "rate " << c.rate;
            // The cells are found by their object names, which are the titles in English.
            auto* elapsed = panel.findChild<QWidget*>(QStringLiteral("Elapsed Time"));
            auto* remaining = panel.findChild<QWidget*>(QStringLiteral("Remaining time"));
            ASSERT_TRUE(elapsed && remaining);
            // The remaining time stands on the left. Its widget must keep its place when blank, or
            // the elapsed time would slide over into its half.
            EXPECT_GE(elapsed->x(), remaining->x() + remaining->width()) << "rate " << c.rate;
        }
    }

    TEST_F(TaskInfoWindowTest, RemovingTheTaskLeavesTheNotAvailableText)
    {
        const TorrentTaskID id = storeDownloadingTask("removed");
        startStore();
        TaskInfoPanelContent& panel = present(id);
        // Waiting for the files first gives the later check meaning: the file list has to
        // disappear, not merely be missing from the start.
        ASSERT_TRUE(waitUntil([&] { return panel.showsFiles(); }, std::chrono::seconds(20)));

        ASSERT_TRUE(remove(id));

        EXPECT_FALSE(panel.showsTaskInfo());
        EXPECT_FALSE(panel.showsFiles());
        // findChildren also returns hidden labels, so visibility is checked together with the
        // text.
        bool shown = false;
        for (QLabel* label : panel.findChildren<QLabel*>())
            shown = shown
                || (label->isVisible() && label->text() == QStringLiteral("Task information is not available."));
        EXPECT_TRUE(shown);
        // The tabs still work.
        QTest::mouseClick(panel.tabButton(Tab::Logs), Qt::LeftButton);
        EXPECT_EQ(panel.selectedTab(), Tab::Logs);
        QTest::mouseClick(panel.tabButton(Tab::Details), Qt::LeftButton);
        EXPECT_EQ(panel.selectedTab(), Tab::Details);
    }

    TEST_F(TaskInfoWindowTest, ButtonsAreEnabledByTheTasksState)
    {
        const TorrentTaskID id = storeDownloadingTask("states");
        startStore();
        TaskInfoPanelContent& panel = present(id);

        struct Case {
            TorrentState state;
            bool retry;
            bool verify;
        };
        // Retry is offered while downloading only. Verification is also open to a paused task.
        // Editing stays enabled in all six states, so it has no column.
        const Case cases[] = {
            { TorrentState::Downloading, true, true },
            { TorrentState::Paused, false, true },
            { TorrentState::Seeding, false, false },
            { TorrentState::Completed, false, false },
            { TorrentState::Checking, false, false },
            { TorrentState::Unknown, false, false },
        };
        for (const Case& c : cases) {
            // The states are published by hand, since an engine without peers would not reach most
            // of them by itself.
            publishChanged(id, [&](TorrentTaskViewState& task) { task.state = c.state; });
            EXPECT_EQ(panel.stateTitle(), localizedTitle(c.state));
            EXPECT_EQ(panel.retryConnectionButton()->isEnabled(), c.retry) << toString(c.state).toStdString();
            EXPECT_EQ(panel.verifyDownloadedFilesButton()->isEnabled(), c.verify) << toString(c.state).toStdString();
            EXPECT_TRUE(panel.editDownloadButton()->isEnabled());
        }
    }

    TEST_F(TaskInfoWindowTest, RetryReportsWhatTheStoreDid)
    {
        const TorrentTaskID id = storeDownloadingTask("retried");
        startStore();
        TaskInfoPanelContent& panel = present(id);
        // On a loaded machine the first publications may still show the task checking.
        ASSERT_TRUE(refreshUntil([&] { return panel.retryConnectionButton()->isEnabled(); }));

        // The Logs tab is opened before the press, because the test is about entries that reach a
        // tab already on screen.
        QTest::mouseClick(panel.tabButton(Tab::Logs), Qt::LeftButton);
        QTest::mouseClick(panel.retryConnectionButton(), Qt::LeftButton);
        EXPECT_EQ(toastMessage(), QStringLiteral("Retrying connection"));
        // The retry's entries reach the shown Logs tab as they are written,
        // the engine's answer included, though the task list stays the same
        // and no refresh runs meanwhile.
        const auto logged = [&](const QString& message) {
            // A line is the time, two spaces and the message. With the spaces in the pattern, the
            // text matches only where a message begins.
            return !panel.logLines().filter(QStringLiteral("  ") + message).isEmpty();
        };
        // Either outcome ends the retry. What the engine answers is not the point here, only that
        // its answer shows up.
        const bool ended = waitUntil(
            [&] {
                return logged(QStringLiteral("Tracker re-announced"))
                    || logged(QStringLiteral("Connection retry failed"));
            },
            std::chrono::seconds(60));
        // Collected for the failure text: comparing shown with stored entries tells whether an
        // entry was not written or was written but not drawn.
        QStringList stored;
        for (const TorrentTaskLogEntry& entry : store->useCases().taskLogStore().entries(id))
            stored.append(entry.message);
        ASSERT_TRUE(ended) << "shown:\n"
                           << panel.logLines().join(u'\n').toStdString()
                           << "\nstored: " << stored.join(u',').toStdString();
        EXPECT_EQ(panel.logLines().filter(QStringLiteral("Connection retry started")).size(), 1)
            << panel.logLines().join(u'\n').toStdString();
        // Equal counts mean that the live updates neither lost an entry nor drew one twice.
        EXPECT_EQ(panel.logLines().size(), store->useCases().taskLogStore().entries(id).size());
        QTest::mouseClick(panel.tabButton(Tab::Details), Qt::LeftButton);

        // The task stopped downloading after the last draw: the store refuses.
        TorrentTaskViewStates tasks = store->tasks();
        // One task was stored, so index 0 is the one in the window.
        tasks[0].state = TorrentState::Paused;
        store->publishTasks(tasks); // not drawn yet
        panel.retryConnection();
        EXPECT_EQ(toastMessage(), QStringLiteral("Couldn’t retry connection"));
    }

    TEST_F(TaskInfoWindowTest, VerificationAsksFirstAndActsOnTheTaskShownAtThePress)
    {
        // Created before the first alert, since it has to be in place to record that alert's
        // breadcrumbs.
        RecordingBreadcrumbs crumbs;
        const TorrentTaskID first = storeDownloadingTask("first");
        const TorrentTaskID second = storeDownloadingTask("second");
        startStore();
        TaskInfoPanelContent& panel = present(first);

        // Cancel: one breadcrumb each way, nothing starts.
        panel.requestVerification();
        ASSERT_NE(panel.verificationAlert(), nullptr);
        EXPECT_EQ(panel.verificationAlert()->text(), QStringLiteral("Verify Downloaded Files"));
        // The task is fixed when the question is asked, not when it is answered. The second half
        // of the test rests on this.
        EXPECT_EQ(panel.pendingVerificationTorrentID(), first.rawValue);
        // Rejecting the box is the same as pressing Cancel.
        panel.verificationAlert()->reject();
        QApplication::processEvents();
        auto alerts = crumbs.inCategory(QStringLiteral("ui.alert"));
        ASSERT_EQ(alerts.size(), 2u);
        EXPECT_EQ(alerts[0].message, QStringLiteral("verify_downloaded_files_alert_presented"));
        EXPECT_EQ(alerts[0].data.value(QStringLiteral("task_state")), QStringLiteral("Downloading"));
        EXPECT_EQ(alerts[1].message, QStringLiteral("verify_downloaded_files_alert_completed"));
        EXPECT_EQ(alerts[1].data.value(QStringLiteral("confirmed")), false);
        // A cancelled question must forget its task, or the next answer could act on an old one.
        EXPECT_FALSE(panel.pendingVerificationTorrentID());
        EXPECT_FALSE(store->hasOpenVerificationSession(first));

        // Asked for the first task, answered while the window shows the second.
        panel.requestVerification();
        present(second);
        // The question has to survive the change of task; only then can it be answered while
        // another task is shown.
        ASSERT_NE(panel.verificationAlert(), nullptr);
        QPushButton* verify = verifyButtonOf(panel.verificationAlert());
        ASSERT_NE(verify, nullptr);
        verify->click();
        // The verification session ends in a maintenance pass, so waiting alone would not bring
        // the toast. Passes are run until it appears.
        ASSERT_TRUE(refreshUntil([&] { return toastMessage().has_value(); }));
        EXPECT_EQ(toastMessage(), QStringLiteral("Files verified"));
        const TorrentTaskLogEntries firstLog = store->useCases().taskLogStore().entries(first);
        const TorrentTaskLogEntries secondLog = store->useCases().taskLogStore().entries(second);
        auto has = [](const TorrentTaskLogEntries& entries, const QString& message) {
            return std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.message == message; });
        };
        // The two logs show where the work went: the first task has a completed verification, the
        // second not even a started one.
        EXPECT_TRUE(has(firstLog, QStringLiteral("File verification completed")));
        EXPECT_FALSE(has(secondLog, QStringLiteral("File verification started")));
        // Read again, because the earlier result does not grow with new breadcrumbs. Two come from
        // the cancelled question and two from the confirmed one, so index 3 is the confirmed
        // completion.
        alerts = crumbs.inCategory(QStringLiteral("ui.alert"));
        ASSERT_EQ(alerts.size(), 4u);
        EXPECT_EQ(alerts[3].data.value(QStringLiteral("confirmed")), true);
    }

    TEST_F(TaskInfoWindowTest, VerifyingARemovedTaskReportsTheFailure)
    {
        const TorrentTaskID id = storeDownloadingTask("gone");
        startStore();
        TaskInfoPanelContent& panel = present(id);
        panel.requestVerification();
        ASSERT_NE(panel.verificationAlert(), nullptr);
        // The task goes while its question is still open, so the press acts on an id the store no
        // longer has.
        ASSERT_TRUE(remove(id));
        verifyButtonOf(panel.verificationAlert())->click();
        ASSERT_TRUE(waitUntil([&] { return toastMessage().has_value(); }));
        EXPECT_EQ(toastMessage(), QStringLiteral("Couldn’t verify files"));
    }

    TEST_F(TaskInfoWindowTest, EditDownloadOpensTheEditorAndToastsItsResult)
    {
        const TorrentTaskID id = storeDownloadingTask("edited");
        startStore();
        TaskInfoPanelContent& panel = present(id);
        QTest::mouseClick(panel.editDownloadButton(), Qt::LeftButton);
        // A list of exactly one id also shows that a single click asks for the editor once.
        ASSERT_EQ(editRequests, QStringList { id.rawValue });
        ASSERT_TRUE(editCompletion);

        // Only an update and a failure are announced. The two silent results come first, so they
        // run while no toast from this test is showing.
        const std::pair<TorrentEditDownloadApplyResult, std::optional<QString>> cases[] = {
            { TorrentEditDownloadApplyResult::NoChanges, std::nullopt },
            { TorrentEditDownloadApplyResult::MissingDownloadedFile, std::nullopt },
            { TorrentEditDownloadApplyResult::Updated, QStringLiteral("Download task updated") },
            { TorrentEditDownloadApplyResult::Failed, QStringLiteral("Couldn’t update download.") },
        };
        for (const auto& [result, toast] : cases) {
            auto* host = presenter->window()->findChild<ToastHost*>();
            // Remembered before the completion runs, so that a silent result can be told from one
            // that shows something new.
            const auto before = host->presenter()->currentToast();
            editCompletion(result);
            const auto after = host->presenter()->currentToast();
            if (toast) {
                ASSERT_TRUE(after.has_value());
                EXPECT_EQ(after->message, *toast);
            } else {
                // Ids are compared, not messages: a second toast with the same text would
                // otherwise pass as unchanged. When there is no toast before or after, both sides
                // are nullopt.
                EXPECT_EQ(after.has_value() ? std::optional(after->id) : std::nullopt,
                    before.has_value() ? std::optional(before->id) : std::nullopt)
                    << "a toast for a result that has none";
            }
        }
    }

    TEST_F(TaskInfoWindowTest, LogsListTheTasksEntriesNewestFirst)
    {
        const TorrentTaskID id = storeDownloadingTask("logged");
        startStore();
        TaskInfoPanelContent& panel = present(id);
        TorrentTaskLogStore& log = store->useCases().taskLogStore();
        // Later than anything the task logged by itself.
        const QDateTime later = QDateTime::currentDateTime().addDays(1);
        // 90 seconds after the other added entry, so the order of the top two lines is certain.
        const QDateTime latest = later.addSecs(90);
        // The task already has entries of its own, so the expected number is counted from here,
        // not from zero.
        const qsizetype existing = log.entries(id).size();
        log.append(QStringLiteral("Some <b>unknown</b> message"), id, later);
        log.append(QStringLiteral("Trackers refreshed"), id, latest);
        // Drawn with the store's next publication.
        publishChanged(id, [](TorrentTaskViewState& task) { task.numPeers += 1; });
        panel.setSelectedTab(Tab::Logs);
        const QStringList lines = panel.logLines();
        ASSERT_EQ(lines.size(), existing + 2);
        // Appended last and dated latest, so it leads the list; the entry from 90 seconds earlier
        // follows.
        EXPECT_EQ(lines[0], TorrentTaskLogEntry::displayText(latest) + QStringLiteral("  Trackers refreshed"));
        EXPECT_EQ(lines[1], TorrentTaskLogEntry::displayText(later) + QStringLiteral("  Some <b>unknown</b> message"));
        EXPECT_EQ(TorrentTaskLogEntry::displayText(latest).size(), 19); // "yyyy-MM-dd HH:mm:ss"
        QLabel* message = nullptr;
        for (QLabel* label : panel.findChildren<QLabel*>())
            if (label->text() == QStringLiteral("Some <b>unknown</b> message"))
                message = label;
        // Finding a label with the tags in its text shows that the message was passed on
        // unchanged. The format check then shows that the tags are not interpreted either.
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->textFormat(), Qt::PlainText);
    }

    // The store publishes the list only when it differs; the shown window
    // still follows every tick of the one-second refresh, whatever the task's
    // state: its elapsed time counts on though nothing else changes.
    TEST_F(TaskInfoWindowTest, TheShownWindowFollowsEachRefreshTickInEveryState)
    {
        const TorrentTaskID id = storeDownloadingTask("ticking");
        startStore();
        TaskInfoPanelContent& panel = present(id);
        ASSERT_TRUE(waitUntil([&] { return panel.showsFiles(); }, std::chrono::seconds(20)));
        // What the window shows, as against the store's own text below. They agree only if the
        // window was redrawn after the tick.
        const auto elapsed = [&] { return panel.detailValue(QStringLiteral("Elapsed Time")); };
        const auto stored = [&] { return store->taskInfo(id)->elapsedTimeText; };

        // toState brings the task into the state; nothing needs doing for the first case, as a
        // task without peers is already downloading.
        struct Case {
            const char* what;
            std::function<void()> toState;
            TorrentState state;
        };
        const Case cases[] = {
            { "downloading with no peers", [] {}, TorrentState::Downloading },
            { "paused",
                [&] {
                    store->dispatch(TorrentAction::pause(id));
                    settle(*store);
                },
                TorrentState::Paused },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            c.toState();
            // Until the list stands still: a tick then publishes nothing.
            ASSERT_TRUE(repeatUntil(
                [&] {
                    // Made anew in each round, so it counts the publications of this one tick and
                    // not earlier ones.
                    QSignalSpy published(store.get(), &TorrentStore::tasksChanged);
                    tick(*store);
                    QApplication::processEvents();
                    lastTickPublished = !published.isEmpty();
                },
                [&] { return !lastTickPublished && taskState(*store, id) == c.state; }));
            ASSERT_EQ(panel.stateTitle(), localizedTitle(c.state));
            // The steps add up to 1, 60 and 3660 seconds, so the elapsed time is taken past a
            // minute and past an hour.
            for (const qint64 seconds : { 1, 59, 3600 }) {
                // Read before the clock moves; the text after the tick has to differ from it.
                const std::optional<QString> shown = elapsed();
                advanceClock(seconds);
                QSignalSpy published(store.get(), &TorrentStore::tasksChanged);
                tick(*store);
                QApplication::processEvents();
                // Without this check a publication could have caused the redraw, and the test
                // would pass for the wrong reason.
                EXPECT_TRUE(published.isEmpty()) << "a publication, not the tick, redrew the window";
                EXPECT_NE(elapsed(), shown) << "+" << seconds << " s";
                // A changed text is not enough: it must be the one the store gives for the new
                // time.
                EXPECT_EQ(elapsed(), stored()) << "+" << seconds << " s";
            }
        }
    }

    // A toast shown just before the window closed must not greet its next
    // presentation, for this task or another.
    TEST_F(TaskInfoWindowTest, AToastShownAsTheWindowClosedIsGoneWhenItIsPresentedAgain)
    {
        const TorrentTaskID first = storeDownloadingTask("toast-a");
        const TorrentTaskID second = storeDownloadingTask("toast-b");
        startStore();
        // The window is reopened once for the same task and once for another, since either could
        // bring the old toast back.
        for (const TorrentTaskID& next : { first, second }) {
            SCOPED_TRACE(next.rawValue.toStdString());
            TaskInfoPanelContent& panel = present(first);
            panel.retryConnection(); // started or refused, it answers with a toast
            ASSERT_TRUE(toastMessage().has_value());
            QTest::keyClick(presenter->window(), Qt::Key_Escape);
            QApplication::processEvents();
            ASSERT_FALSE(presenter->window()->isVisible());

            present(next);
            auto* host = presenter->window()->findChild<ToastHost*>();
            ASSERT_NE(host, nullptr);
            // The toast has to be gone in three places: the presenter holds no message, the host
            // is hidden, and the host does not remember one it had drawn.
            EXPECT_EQ(toastMessage(), std::nullopt);
            EXPECT_FALSE(host->isVisible());
            EXPECT_FALSE(host->shownToast().has_value());
            // A new toast shows and goes as usual.
            panel.retryConnection();
            EXPECT_TRUE(toastMessage().has_value());
            EXPECT_TRUE(host->isVisible());
            // Waits for both the message and the host to go, so that the fading toast of one round
            // cannot be mistaken for a new one in the next.
            ASSERT_TRUE(waitUntil([&] { return !toastMessage() && !host->isVisible(); }));
        }
    }

    TEST_F(TaskInfoWindowTest, OneWindowAcrossPresentationsKeepsTheTab)
    {
        const TorrentTaskID first = storeDownloadingTask("tab-a");
        const TorrentTaskID second = storeDownloadingTask("tab-b");
        startStore();
        TaskInfoPanelContent& panel = present(first);
        // Kept for comparison: the second presentation must show this very window, not a new one.
        QWidget* window = presenter->window();
        QTest::mouseClick(panel.tabButton(Tab::Logs), Qt::LeftButton);

        QTest::keyClick(window, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(panel.isObservingFiles()) << "a hidden window keeps the store reloading";

        present(second);
        EXPECT_EQ(presenter->window(), window);
        EXPECT_TRUE(window->isVisible());
        // The panel is kept too, so references to it stay valid across presentations, and with it
        // the chosen tab.
        EXPECT_EQ(presenter->panel(), &panel);
        EXPECT_EQ(panel.torrentID(), second.rawValue);
        EXPECT_EQ(panel.selectedTab(), Tab::Logs);
        EXPECT_TRUE(panel.isObservingFiles());
        EXPECT_EQ(panel.taskName(), QStringLiteral("tab-b"));

        EXPECT_EQ(TaskInfoPanelContent::tabFromRawValue(QStringLiteral("Details")), Tab::Details);
        EXPECT_EQ(TaskInfoPanelContent::tabFromRawValue(QStringLiteral("Logs")), Tab::Logs);
        // Raw values match exactly: another case, a part of the name or an empty string gives no
        // tab.
        for (const char* other : { "details", "LOGS", "", "Log" })
            EXPECT_FALSE(TaskInfoPanelContent::tabFromRawValue(QString::fromLatin1(other))) << other;
    }

    // The store's one observation of a task ends with a session restart or
    // another window's stop; the shown window starts it again.
    TEST_F(TaskInfoWindowTest, AWindowOpenedBeforeTheSessionGetsItsFilesOnceItStarts)
    {
        const TorrentTaskID id = storeDownloadingTask("before-start");
        // The store is made but not started, so the task is in the repository while the store's
        // list is still empty.
        store = makeStore();
        TaskInfoPanelContent& panel = present(id);
        EXPECT_FALSE(panel.showsTaskInfo()) << "no session, no tasks yet";

        startAndSettle(*store);
        ASSERT_TRUE(store->findTask(id));
        // present() is not called again: the window that is already open has to notice the start
        // and ask for the files itself.
        ASSERT_TRUE(waitUntil([&] { return panel.showsFiles(); }, std::chrono::seconds(20)))
            << "the window opened before the session never got its files";
    }

    TEST_F(TaskInfoWindowTest, FilesRefreshAgainAfterAnotherWindowStopsTheObservation)
    {
        const TorrentTaskID id = storeDownloadingTask("other-stop");
        // Set before present(), which hands the value to the presenter. At 200 ms the window finds
        // the stopped observation soon enough for the wait below.
        wake = std::chrono::milliseconds(200);
        startStore();
        TaskInfoPanelContent& panel = present(id);
        ASSERT_TRUE(waitUntil([&] { return panel.showsFiles(); }, std::chrono::seconds(20)));
        // This role holds the file's progress as a fraction from 0 to 1.
        auto progressOfFirst = [&] { return panel.fileModel()->index(0, 0).data(Qt::UserRole + 1).toDouble(); };
        EXPECT_EQ(progressOfFirst(), 0);

        // Another window's stop ends the store's one observation of the task;
        // a list that no reload corrects is then shown as it is.
        std::function<void()> otherStop = store->observeFileDetails(id, std::chrono::seconds(1));
        // Called at once: the observation is opened only to be stopped, as a second window that
        // closes would do.
        otherStop();
        publishChanged(id, [](TorrentTaskViewState& task) {
            for (TorrentImportFileEntry& file : task.files)
                file.downloadedBytes = file.size;
        });
        // The invented progress has to show up first. Otherwise the later return to 0 would prove
        // nothing, because the value was 0 before.
        EXPECT_EQ(progressOfFirst(), 1);
        // Nothing is on disk, so a real reload reports 0 again. Only a restarted observation can
        // bring that about.
        ASSERT_TRUE(waitUntil([&] { return progressOfFirst() == 0; }, std::chrono::seconds(20)))
            << "the file list stayed frozen after another stop";
    }

    TEST_F(TaskInfoWindowTest, ChangingTheLanguageRetitlesTheOpenWindow)
    {
        auto& defaults = *AppRuntimeEnvironment::shared().userDefaults;
        // English is set explicitly, so the first titles do not depend on the language of the
        // machine.
        applyLanguagePreference(AppLanguagePreference::English, defaults);
        const TorrentTaskID id = storeDownloadingTask("languages");
        startStore();
        TaskInfoPanelContent& panel = present(id);
        ASSERT_TRUE(waitUntil([&] { return panel.showsFiles(); }, std::chrono::seconds(20)));
        EXPECT_EQ(presenter->window()->windowTitle(), QStringLiteral("Task Info"));

        applyLanguagePreference(AppLanguagePreference::German, defaults);
        // Checked without processing events in between: the new texts have to be in place when the
        // language call returns.
        EXPECT_EQ(presenter->window()->windowTitle(), QStringLiteral("Aufgabeninfo"));
        EXPECT_EQ(panel.tabButton(Tab::Logs)->text(), QStringLiteral("Protokoll"));
        EXPECT_EQ(panel.retryConnectionButton()->text(), QStringLiteral("Verbindung erneut versuchen"));
        EXPECT_EQ(panel.filesTitle(), QStringLiteral("Torrent-Dateien (3)"));
        // The cell is still found under its English title, so the lookup key does not change with
        // the language.
        EXPECT_TRUE(panel.detailValue(QStringLiteral("Size")).has_value());

        applyLanguagePreference(AppLanguagePreference::English, defaults);
        EXPECT_EQ(presenter->window()->windowTitle(), QStringLiteral("Task Info"));
        EXPECT_EQ(panel.filesTitle(), QStringLiteral("Torrent Files (3)"));
        // The preference lies in the shared environment, so it is set back to the system's
        // language for the tests that follow.
        applyLanguagePreference(AppLanguagePreference::FollowSystem, defaults);
    }

    TEST_F(TaskInfoWindowTest, AGoneStoreLeavesAnEmptyWindow)
    {
        const TorrentTaskID id = storeDownloadingTask("store-gone");
        startStore();
        TaskInfoPanelContent& panel = present(id);
        ASSERT_TRUE(panel.isVisible());
        // Lets running work finish first, so that the store is destroyed at rest.
        settle(*store);
        store.reset();
        QApplication::processEvents();
        // The model must not keep a pointer to the destroyed store. The window stays open, but its
        // panel is hidden and no longer observes files.
        EXPECT_EQ(presenter->model().store(), nullptr);
        EXPECT_TRUE(presenter->window()->isVisible());
        EXPECT_FALSE(panel.isVisible());
        EXPECT_FALSE(panel.isObservingFiles());
    }

    TEST(TorrentFileProgressBarTest, ClampsWhatItDraws)
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        const std::pair<double, double> cases[]
            = { { 0, 0 }, { 0.5, 0.5 }, { 1, 1 }, { 1.7, 1 }, { -0.2, 0 }, { nan, 0 }, { inf, 0 }, { -inf, 0 } };
        // Values outside 0 to 1 go to the nearer end, while NaN and both infinities give 0.
        // Positive infinity is thus empty, not full, although 1.7 is full.
        for (const auto& [given, drawn] : cases)
            EXPECT_EQ(TorrentFileProgressBar::clampedProgress(given), drawn) << given;

        auto file = [](qint64 size, qint64 downloaded) {
            return TorrentImportFileEntry { .path = QStringLiteral("f"), .size = size, .downloadedBytes = downloaded };
        };
        // A size of zero or less gives 0, whatever was downloaded, so there is no division by it.
        // Otherwise the ratio is clamped: 4000 of 1000 gives 1, and -10 of 1000 gives 0.
        EXPECT_EQ(TorrentFileProgressBar::fileProgress(file(0, 0)), 0);
        EXPECT_EQ(TorrentFileProgressBar::fileProgress(file(0, 500)), 0);
        EXPECT_EQ(TorrentFileProgressBar::fileProgress(file(-5, 500)), 0);
        EXPECT_EQ(TorrentFileProgressBar::fileProgress(file(1000, 250)), 0.25);
        EXPECT_EQ(TorrentFileProgressBar::fileProgress(file(1000, 4000)), 1);
        EXPECT_EQ(TorrentFileProgressBar::fileProgress(file(1000, -10)), 0);

        // 25.6 percent is rounded to 26, not cut to 25. The expected text is built from the system
        // locale, since digits and the percent sign differ between locales.
        EXPECT_EQ(TorrentFileProgressBar::accessibilityValue(0.256),
            QLocale::system().toString(26) + QLocale::system().percent());
        EXPECT_EQ(TorrentFileProgressBar::accessibilityValue(nan),
            QLocale::system().toString(0) + QLocale::system().percent());
    }

    TEST(TorrentFileProgressBarTest, PaintsTheClampedFill)
    {
        const QColor blue = assetColor(ColorResource::PaletteSystemBlue);
        const QColor track = assetColor(ColorResource::Gray20);
        struct Case {
            double progress;
            bool filledAtQuarter;
            bool filledAtThreeQuarters;
        };
        // With half the progress the fill ends between the two sample points, so one is filled and
        // the other is not. 3.0 is drawn as full; NaN and -1 are drawn as empty.
        const Case cases[] = {
            { 0, false, false },
            { 0.5, true, false },
            { 3.0, true, true },
            { std::numeric_limits<double>::quiet_NaN(), false, false },
            { -1, false, false },
        };
        for (const Case& c : cases) {
            TorrentFileProgressBar bar(c.progress);
            bar.resize(86, TorrentFileProgressBar::barHeight);
            const QImage image = bar.grab().toImage();
            // A grabbed image is in device pixels, so its height is the bar's height times the
            // pixel ratio. The sample points are therefore taken from the image's own size.
            ASSERT_EQ(image.height(), TorrentFileProgressBar::barHeight * int(image.devicePixelRatio()));
            // The middle row keeps the samples away from the upper and lower edges.
            const int y = image.height() / 2;
            // rgb() leaves alpha out, so only the colour itself is compared.
            auto isBlue = [&](int x) { return image.pixelColor(x, y).rgb() == blue.rgb(); };
            auto isTrack = [&](int x) { return image.pixelColor(x, y).rgb() == track.rgb(); };
            // For a width of 86 and a pixel ratio of 1 the samples are at 21 and 64, on either
            // side of the middle at 43.
            const int quarter = image.width() / 4;
            const int threeQuarters = image.width() * 3 / 4;
            EXPECT_EQ(isBlue(quarter), c.filledAtQuarter) << c.progress;
            EXPECT_EQ(isBlue(threeQuarters), c.filledAtThreeQuarters) << c.progress;
            // Where the fill does not reach, the track's colour has to show; merely not being blue
            // would also fit a bar that drew nothing.
            EXPECT_EQ(isTrack(threeQuarters), !c.filledAtThreeQuarters) << c.progress;
        }
    }

} // namespace
} // namespace vx::test
