// Opened files and copied links on their way through the external import
// coordinator: the real clipboard (offscreen) and clipboard monitor, the real
// task store on a loopback engine, recording panels and alerts; and the
// message-box presenter's choice of window and answers.

#include "ImportFlowFixture.h"

#include "Features/Torrents/Import/ExternalImportCoordinator.h"
#include "Features/Torrents/Model/MagnetLinks/MagnetLinks.h"
#include "Features/Torrents/Views/Import/ImportAlertMessageBoxPresenter.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/Platform/Clipboard/ClipboardMonitor.h"
#include "Shared/UI/QtClipboardPasteboard.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace vx::test {
namespace {

    namespace fs = std::filesystem;

    // A v1 link of its own for each number: "magnet:?xt=urn:btih:" and 40 digits.
    QString numberedLink(int number) { return QStringLiteral("magnet:?xt=urn:btih:%1").arg(number, 40, 10, QLatin1Char('0')); }

    // Wires a coordinator to recorders: alerts, batch log entries and suppressed hashes land in
    // members the tests read back. The helpers return owning pointers but hand out references to
    // the fixture and to one another, so what they build must go before the fixture does.
    class ExternalImportTest : public ImportFlowFixture {
    protected:
        // Builds a coordinator whose callbacks capture the fixture. The store is passed by
        // reference and has to outlive the result; the tests ensure this by declaring the store
        // first.
        std::unique_ptr<ExternalImportCoordinator> makeCoordinator(TorrentStore& store)
        {
            ExternalImportCoordinator::Dependencies dependencies;
            dependencies.alerts = &alerts;
            dependencies.showMainWindow = [this] { ++mainWindowShown; };
            dependencies.downloadPath = [this] { return savePath(QStringLiteral("external")); };
            // Read from the member when the coordinator asks, so a test can change the answer
            // after construction.
            dependencies.disablesTorrentSession = [this] { return sessionDisabled; };
            // Joins type and count into one string, so a batch of ten links reads "magnet 10" in
            // the list.
            dependencies.logBatchAddStarted
                = [this](const QString& type, qint64 count) { batches.append(type + u' ' + QString::number(count)); };
            dependencies.suppressAutomaticOutcomes = [this](const QString& hash) { suppressed.append(hash); };
            // Assigns the whole flow structure, so it must come before the two preview overrides
            // below; placed after them it would put the fixture's previews back.
            dependencies.flow = flowDependencies();
            // Previews find nothing at once; no temporary engine sessions here.
            dependencies.flow.previewMagnetLink
                = [](QString, double) -> QCoro::Task<std::optional<TorrentPreviewDetails>> { co_return std::nullopt; };
            dependencies.flow.previewTorrentSwarm
                = [](QString, double) -> QCoro::Task<std::optional<TorrentSwarmDetails>> { co_return std::nullopt; };
            return std::make_unique<ExternalImportCoordinator>(store, std::move(dependencies));
        }

        // Monitoring is switched on in the defaults before the monitor is built on them. The
        // monitor keeps a plain pointer to the coordinator, so callers declare it after the
        // coordinator and it is destroyed first.
        std::unique_ptr<ClipboardMonitor> makeMonitor(ExternalImportHandling& coordinator)
        {
            defaults->setValue(QString::fromLatin1(ClipboardMonitor::monitoringEnabledKey), true);
            ClipboardMonitor::Dependencies dependencies;
            dependencies.defaults = defaults;
            dependencies.pasteboard = std::make_shared<QtClipboardPasteboard>(QGuiApplication::clipboard());
            dependencies.extractMagnetLinks = [](const QString& text, int limit) { return extractMagnetLinks(text, limit); };
            dependencies.importCoordinator = &coordinator;
            return std::make_unique<ClipboardMonitor>(std::move(dependencies));
        }

        // The user copies `text`; the monitor's next poll finds it.
        void copy(ClipboardMonitor& monitor, const QString& text)
        {
            QGuiApplication::clipboard()->setText(text);
            // Lets events caused by the clipboard change be handled before the poll, which is
            // called directly so that no test waits for a timer.
            QCoreApplication::processEvents();
            monitor.pollPasteboard();
        }

        // Lists the panels in the order they were presented. A panel whose draft has no hash gives
        // an empty string, so the list keeps one entry for each panel.
        QStringList presentedHashes() const
        {
            QStringList hashes;
            for (const AddTorrentConfirmationWindowModel* model : panels.presented)
                hashes.append(model->draft().infoHash.value_or(QString()));
            return hashes;
        }
        // Pads the number as numberedLink does, so hash 7 is thirty-nine zeros and a 7 and can be
        // compared with the draft made from link 7.
        static QString hashOf(int number) { return QStringLiteral("%1").arg(number, 40, 10, QLatin1Char('0')); }

        RecordingAlertPresenter alerts;
        bool sessionDisabled = false;
        QStringList batches;
        QStringList suppressed;
    };

    TEST_F(ExternalImportTest, TwelveCopiedLinksAskFirstAndOpenTheFirstTenInOrderOrNoneAtAll)
    {
        // The store is made but not started, because the end of this test checks that the
        // coordinator starts the session itself.
        auto store = makeStore();
        auto coordinator = makeCoordinator(*store);
        auto monitor = makeMonitor(*coordinator);
        QStringList links;
        // Twelve links are two more than the limit of ten, so numbers 11 and 12 are the ones to be
        // left out.
        for (int number = 1; number <= 12; ++number)
            links.append(numberedLink(number));

        // "Cancel All" drops the whole batch.
        alerts.answer = [](const ImportAlert&) { return false; };
        copy(*monitor, links.join(u'\n'));
        ASSERT_EQ(alerts.alerts.size(), 1);
        EXPECT_EQ(alerts.alerts[0].title, QStringLiteral("Torrent Limit Exceeded"));
        EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Only the first 10 links will be processed."));
        EXPECT_EQ(alerts.alerts[0].buttonTitle, QStringLiteral("Got it"));
        EXPECT_EQ(alerts.alerts[0].cancelButtonTitle, QStringLiteral("Cancel All"));
        EXPECT_TRUE(panels.presented.isEmpty());
        EXPECT_TRUE(logs.contains(QStringLiteral("[AddTorrent][UI] limited external batch import cancelled")));

        // "Got it" opens the first ten, in their order, each in its own panel.
        alerts.answer = [](const ImportAlert&) { return true; };
        // Joined by words this time, so the text differs from the first copy and the links have to
        // be found inside running text.
        copy(*monitor, links.join(QStringLiteral(" and ")));
        // The alert count includes the one from the cancelled round, while the panels all come
        // from this round.
        ASSERT_EQ(alerts.alerts.size(), 2);
        ASSERT_EQ(panels.presented.size(), 10);
        QStringList expected;
        for (int number = 1; number <= 10; ++number)
            expected.append(hashOf(number));
        EXPECT_EQ(presentedHashes(), expected);
        EXPECT_EQ(coordinator->importFlowController().sessionIDs().size(), 10);
        // Ten is the number after the limit was applied, not the twelve copied. The single entry
        // also shows that the cancelled batch was not logged as started.
        EXPECT_EQ(batches, QStringList { QStringLiteral("magnet 10") });
        EXPECT_TRUE(breadcrumbNames().contains(QStringLiteral("external_import_received")));

        // The session is started once, on a later turn, however many batches come.
        EXPECT_FALSE(store->isSessionRunning());
        coordinator->handle({ QUrl(numberedLink(11)) });
        // The start happens on a later turn of the event loop, so the test has to wait for it and
        // cannot check right after handle().
        ASSERT_TRUE(waitUntil([&] { return store->isSessionRunning(); }));
        settle(*store);
        // Sent once the session is running. The ten event turns that follow give a second start
        // the chance to show up before the engine's calls are counted.
        coordinator->handle({ QUrl(numberedLink(12)) });
        for (int turn = 0; turn < 10; ++turn)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_EQ(countingEngine.count(QStringLiteral("startSession")), 1);
        EXPECT_TRUE(coordinator->didScheduleSessionInitialization());
        // Ten panels from the copied text, plus one for each of the two links handled singly.
        EXPECT_EQ(panels.presented.size(), 12);
    }

    TEST_F(ExternalImportTest, WhatCannotBeImportedIsDroppedOrAlertedAndAddsNothing)
    {
        auto store = startedStore();
        auto coordinator = makeCoordinator(*store);
        const MadeTorrent good = makeTorrent({ .name = "good", .files = { { "g.bin", 20'000 } } });
        // The name has a torrent extension in capitals, but the content cannot be parsed. The item
        // is therefore accepted by its name and fails only when the file is read.
        const QString damaged = sandbox.writeFile(QStringLiteral("DAMAGED.TORRENT"), "not bencoded");
        // The text mentions a magnet but the name ends in .txt, so the file must be dropped.
        const QString text = sandbox.writeFile(QStringLiteral("notes.txt"), "magnet?");

        // Only unsupported items: nothing happens but a log line for each,
        // with its length and hash only.
        logs.clear();
        // Emptied together with the logs, so the checks below see only what this step records and
        // nothing from starting the store.
        crumbs.clear();
        coordinator->handle({ QUrl(QStringLiteral("https://tracker.example/file.torrent?passkey=SECRETKEY")),
            QUrl::fromLocalFile(text) });
        // Nothing is expected to happen, so there is no condition to wait for; ten turns give late
        // work time to appear.
        for (int turn = 0; turn < 10; ++turn)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // The searched text stops right before the length value, so it matches both items whatever
        // their lengths are.
        EXPECT_EQ(logs.count(QStringLiteral("[AddTorrent][UI] dropped external item: neither a .torrent file nor a "
                                            "magnet link kind=invalid length=")),
            2)
            << qPrintable(logs.joined());
        EXPECT_FALSE(logs.contains(QStringLiteral("SECRETKEY")));
        EXPECT_FALSE(logs.contains(QStringLiteral("notes.txt")));
        EXPECT_TRUE(crumbs.breadcrumbs().empty());
        EXPECT_TRUE(alerts.alerts.isEmpty());
        // Dropped items must not start the session either: scheduling needs at least one item that
        // can be imported.
        EXPECT_FALSE(coordinator->didScheduleSessionInitialization());

        // A routed unsupported one is logged by scheme and host only.
        EXPECT_FALSE(coordinator->handleURL(QUrl(QStringLiteral("https://tracker.example/file.torrent?passkey=SECRETKEY"))));
        EXPECT_TRUE(logs.contains(
            QStringLiteral("[AddTorrent][UI] ignored unsupported external import url=https://tracker.example")));

        // A file and a link count as a mixed batch; capitals in the scheme and
        // the extension are accepted; the damaged file and the bad link get
        // their alerts.
        coordinator->handle({ fileURL(good.torrentFile), QUrl(QStringLiteral("MAGNET:?xt=urn:btih:not-a-hash")),
            QUrl::fromLocalFile(damaged) });
        // The count covers all three accepted items, including the two that fail later, because it
        // is logged when the batch starts.
        EXPECT_EQ(batches, QStringList { QStringLiteral("mixed 3") });
        // Waits for both alerts and the panel together, since file results may arrive after
        // handle() returns. One item of the three succeeds and two fail.
        ASSERT_TRUE(waitUntil([&] { return alerts.alerts.size() == 2 && panels.presented.size() == 1; }));
        EXPECT_EQ(alerts.alerts[0].title, QStringLiteral("Unable to add link"));
        EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Invalid magnet link or hash"));
        EXPECT_FALSE(alerts.alerts[0].cancelButtonTitle);
        EXPECT_EQ(alerts.alerts[1].title, QStringLiteral("Unable to add torrent"));
        EXPECT_EQ(alerts.alerts[1].message,
            QStringLiteral("This .torrent file is damaged or cannot be read. Choose a different torrent file and try again."));
        // The one panel belongs to the good file, so failures beside it in the batch did not stop
        // it.
        EXPECT_EQ(panels.presented[0]->draft().source.kind(), TorrentImportSource::Kind::TorrentFile);
        // A presented panel is not yet an added torrent: without a confirmation the repository
        // stays empty.
        auto stored = repository.loadAll();
        ASSERT_TRUE(stored);
        EXPECT_TRUE(stored->isEmpty());
        EXPECT_FALSE(logs.joined().contains(QStringLiteral("SECRETKEY")));
    }

    TEST_F(ExternalImportTest, AListedTorrentIsNamedInItsAlertWhoseButtonBringsTheMainWindowForward)
    {
        auto store = startedStore();
        auto coordinator = makeCoordinator(*store);
        const MadeTorrent listed = makeTorrent({ .name = "Listed Show", .files = { { "e1.mkv", 20'000 } } });
        // Adds the torrent from its file, paused, and runs the task to its end, so it is already
        // listed when its magnet link arrives below.
        const TorrentAddResult added = runToEnd(store->addTorrent(qs(listed.torrentFile),
            savePath(QStringLiteral("listed")), TorrentTaskCreationSource::TorrentFile, {}, std::nullopt,
            TorrentImportStartMode::AddPaused, std::nullopt));
        // The result is a variant; it must hold a task ID before std::get reads one further down.
        ASSERT_TRUE(std::holds_alternative<TorrentTaskID>(added));
        settle(*store);
        const QString id = std::get<TorrentTaskID>(added).rawValue;

        // Same torrent, different kind of source: added as a file and now opened as a link, so the
        // match cannot rest on the file path.
        coordinator->handle({ QUrl(QString::fromStdString(listed.magnetLink())) });
        ASSERT_EQ(alerts.alerts.size(), 1);
        EXPECT_EQ(alerts.alerts[0].title, QStringLiteral("Torrent already added"));
        ASSERT_EQ(store->tasks().size(), 1);
        // The expected name is read from the store, so the alert must use the listed task's name.
        EXPECT_EQ(alerts.alerts[0].message,
            u'"' + store->tasks()[0].name + QStringLiteral("\" is already in your torrent list."));
        EXPECT_EQ(mainWindowShown, 1);
        // The value passed on for suppression equals the raw ID of the task already in the list.
        EXPECT_EQ(suppressed, QStringList { id });
        EXPECT_TRUE(panels.presented.isEmpty());
        EXPECT_TRUE(batches.isEmpty()) << "a single item is no batch";
    }

    TEST_F(ExternalImportTest, AlertsAttachToTheActiveWindowAndAnswerWithTheButtonPressed)
    {
        QWidget mainWindow;
        mainWindow.resize(400, 300);
        // The second member supplies the main window. With no panel presented, that window is the
        // one the box must attach to.
        ImportAlertMessageBoxPresenter presenter({ &panels, [&mainWindow] { return &mainWindow; } });

        struct Case {
            const char* name;
            bool withCancel;
            bool pressCancel;
            bool expected;
        };
        // Label, whether a cancel button exists, whether it is pressed, and the answer expected.
        // The last row has one button, and pressing it counts as confirming.
        const Case cases[] = {
            { "first button", true, false, true },
            { "cancel button", true, true, false },
            { "single button", false, false, true },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            crumbs.clear();
            ImportAlert alert;
            alert.title = QStringLiteral("Title");
            alert.message = QStringLiteral("Message");
            alert.buttonTitle = QStringLiteral("Go");
            if (c.withCancel)
                alert.cancelButtonTitle = QStringLiteral("Stop");
            alert.hasConfirmAction = true;
            alert.hasCancelAction = c.withCancel;
            // Stays empty until the callback runs, which keeps "not answered yet" apart from an
            // answer of false.
            std::optional<bool> answer;
            presenter.presentAlert(alert, [&answer](bool confirmed) { answer = confirmed; });

            // The box is looked up as a child of the window, so finding it proves the attachment.
            // It also means presentAlert has returned while the alert is still open.
            const auto boxes = mainWindow.findChildren<QMessageBox*>();
            ASSERT_EQ(boxes.size(), 1) << "not attached to the main window";
            QMessageBox* box = boxes.first();
            EXPECT_EQ(box->text(), QStringLiteral("Title"));
            EXPECT_EQ(box->informativeText(), QStringLiteral("Message"));
            EXPECT_EQ(box->windowModality(), Qt::WindowModal);
            QPushButton* toPress = nullptr;
            for (QAbstractButton* button : box->buttons()) {
                // Chosen by label, so the test does not depend on the order in which the box lists
                // its buttons.
                if (button->text() == (c.pressCancel ? QStringLiteral("Stop") : QStringLiteral("Go")))
                    toPress = qobject_cast<QPushButton*>(button);
            }
            ASSERT_TRUE(toPress);
            toPress->click();
            ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
            EXPECT_EQ(*answer, c.expected);
            const auto presented = crumbs.inCategory(QStringLiteral("ui.alert"));
            // The breadcrumbs are cleared at the start of each round, so exactly one belongs to
            // this alert.
            ASSERT_EQ(presented.size(), 1u);
            EXPECT_EQ(presented[0].data.value(QStringLiteral("mode")).toString(), QStringLiteral("sheet"));
            EXPECT_EQ(presented[0].data.value(QStringLiteral("has_cancel_action")).toBool(), c.withCancel);
            // The next round expects exactly one box on the same window, so this one has to be
            // gone before the loop goes on.
            ASSERT_TRUE(waitUntil([&] { return mainWindow.findChildren<QMessageBox*>().isEmpty(); }));
        }
    }

    TEST_F(ExternalImportTest, WithNoWindowAtAllAnAlertRunsOnItsOwnAndLeavesTheModalBreadcrumbs)
    {
        // The main-window function is left empty and no panel is open, so hostWindow() has nothing
        // to return but null.
        ImportAlertMessageBoxPresenter presenter({ &panels, {} });
        ASSERT_EQ(presenter.hostWindow(), nullptr);
        ImportAlert alert;
        alert.title = QStringLiteral("Torrent Limit Exceeded");
        alert.message = QStringLiteral("Only the first 10 links will be processed.");
        alert.buttonTitle = QStringLiteral("Got it");
        alert.cancelButtonTitle = QStringLiteral("Cancel All");
        // The user presses Escape once the alert is up.
        QTimer::singleShot(0, [] {
            // Runs inside the alert's own event loop. The timer is set before presentAlert,
            // because that call does not return here until the box has been answered.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box) << "no application-modal alert";
            QTest::keyClick(box, Qt::Key_Escape);
        });
        std::optional<bool> answer;
        presenter.presentAlert(alert, [&answer](bool confirmed) { answer = confirmed; });
        // Checked without waiting, unlike the attached alerts above: the modal run has already
        // ended when presentAlert returns.
        ASSERT_TRUE(answer.has_value());
        EXPECT_FALSE(*answer) << "Escape is the cancel button";
        QStringList names = breadcrumbNames();
        // The order matters as well: the alert is announced first, and the modal pair then
        // encloses its run.
        EXPECT_EQ(names,
            (QStringList { QStringLiteral("external_alert_presented"), QStringLiteral("modal_presented"),
                QStringLiteral("modal_dismissed") }));
        // An alert on its own reports "modal", where one attached to a window reports "sheet".
        EXPECT_EQ(crumbs.inCategory(QStringLiteral("ui.alert"))[0].data.value(QStringLiteral("mode")).toString(),
            QStringLiteral("modal"));
    }

} // namespace
} // namespace vx::test
