// The main window's import entries end to end on the window itself: real
// QDropEvents on the view and on the add sheet's drop zone, real files in the
// sandbox, the sheet's and the empty list's callbacks, and the real main
// alerts answered with their buttons. The import flow is the recording hooks.

#include "MainViewFixture.h"

#include "App/MainWindow/TorrentDropImport.h"
#include "Features/Torrents/Application/Security/TorrentSecurityScanAnalytics.h"
#include "Features/Torrents/Application/Security/TorrentSecurityScanCoordinator.h"
#include "Features/Torrents/Import/AddTorrentConfirmationPresenting.h"
#include "Features/Torrents/Import/TorrentImportFlowController.h"
#include "Features/Torrents/Infrastructure/Security/TorrentSecurityScanResultStore.h"
#include "Features/Torrents/Views/TaskList/TorrentEmptyView.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/Logging/LogManager.h"

#include "support/QtPrinters.h"
#include "support/TestSandbox.h"

#include <QAbstractButton>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>

namespace vx::test {
namespace {

    // Writes the index as a hexadecimal number padded to 40 digits, so different indexes give
    // different torrents: hashLink(11) ends in 0b.
    QString hashLink(int index)
    {
        return QStringLiteral("magnet:?xt=urn:btih:%1").arg(index, 40, 16, QLatin1Char('0'));
    }

    // Replaces the two import hooks by recorders, so a test sees what the view decided to import
    // and whether it was deferred, without an import taking place. The helpers go through the
    // fixture's view pointer, so open must be called before them.
    class MainViewImportTest : public MainViewFixture {
    protected:
        // Returned by value so that a test can swap a single hook before opening the window, as
        // the duplicate test does with importLink.
        MainView::Dependencies recordingDependencies()
        {
            MainView::Dependencies d = dependencies();
            d.import.enqueueFilePreparation = [this](const QString& path, bool deferred) {
                prepared.append({ path, deferred });
            };
            d.import.importLink = [this](const QString& link, bool deferred) { links.append({ link, deferred }); };
            return d;
        }

        MainView& openRecording() { return open(recordingDependencies()); }

        // What a drag from another program delivers: the entry, then the drop.
        static void drop(QWidget* target, QMimeData* mime)
        {
            const QPoint at = target->rect().center();
            // Qt delivers a drop only to a widget that accepted the drag before it, so the entry
            // comes first and must be accepted. Both events are sent directly, which means the
            // handlers have returned when sendEvent does. The mime data is only pointed to and
            // must outlive the call.
            QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &enter);
            // A failed assertion leaves this helper, not the test that called it.
            ASSERT_TRUE(enter.isAccepted());
            QDropEvent event(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &event);
            EXPECT_TRUE(event.isAccepted());
            QApplication::processEvents();
        }

        // The recording hooks never read the file, so the same short content serves for every
        // name. Tests in which a torrent is really loaded use makeTorrent instead.
        QString torrentFile(const QString& name)
        {
            return sandbox.writeFile(QStringLiteral("picked/") + name, QByteArrayLiteral("d4:infod4:name1:xee"));
        }

        // Lists only what the view wrote into its own import folder. Files dropped by path stay
        // where they are and do not show up here.
        QStringList copies() const { return QDir(view->dropImport().importedTorrentsFolder()).entryList(QDir::Files); }

        // The alert on screen, its title, and a press on the button titled `button`.
        QString alertTitle() const { return view->mainAlert() ? view->mainAlert()->text() : QString(); }
        void answerAlert(const QString& button)
        {
            // The assertions in here end the helper only; the calling test goes on with its next
            // line.
            QMessageBox* box = view->mainAlert();
            ASSERT_NE(box, nullptr);
            QAbstractButton* chosen = nullptr;
            for (QAbstractButton* candidate : box->buttons()) {
                if (candidate->text() == button)
                    chosen = candidate;
            }
            ASSERT_NE(chosen, nullptr) << button.toStdString();
            chosen->click();
            // Lets the box finish and a waiting alert appear before the caller looks again.
            QApplication::processEvents();
        }

        // Clears the recorders between the steps of one test. Log lines and the files in the
        // import folder are kept, so counts of those add up over the whole test.
        void reset()
        {
            prepared.clear();
            links.clear();
            analyticsClient->events.clear();
            crumbs.clear();
        }

        QList<std::pair<QString, bool>> prepared;
        QList<std::pair<QString, bool>> links;
    };

    TEST_F(MainViewImportTest, DropsOnTheWindowReachTheImportHooksOrTheRightAlert)
    {
        MainView& v = openRecording();
        const QString inPlace = torrentFile(QStringLiteral("Ubuntu.torrent"));
        const QString textFile = sandbox.writeFile(QStringLiteral("picked/readme.txt"), "hello");
        QStringList twelveFiles;
        for (int i = 0; i < 12; ++i)
            twelveFiles.append(torrentFile(QStringLiteral("batch%1.torrent").arg(i)));

        // The prepared and link counts are for one case alone, because the recorders are cleared
        // before each. The number of copies is a running total, because the import folder is not
        // emptied.
        struct Case {
            const char* label;
            std::function<void(QMimeData&)> fill;
            int preparedCount;
            int linkCount;
            QString alert; // the alert the drop raises, empty: none
            QString answer; // the button pressed on it
            int copiesAfter;
        };
        // The order matters: the second case writes the only copy of the whole table, and each
        // later case expects the total to stay at 1.
        const QList<Case> cases = {
            { "a .torrent file is prepared in place",
                [&](QMimeData& m) { m.setUrls({ QUrl::fromLocalFile(inPlace) }); }, 1, 0, {}, {}, 0 },
            { "torrent bytes are copied with their name",
                [](QMimeData& m) {
                    m.setData(QStringLiteral("application/x-bittorrent"), "d4:infod4:name1:yee");
                    // Raw data has no path to take a name from, so the name travels in a format of
                    // its own. Its upper-case extension is checked again at the end of the test.
                    m.setData(QStringLiteral("application/x-kde-suggestedfilename"), "X.TORRENT");
                },
                1, 0, {}, {}, 1 },
            { "a text file is unsupported", [&](QMimeData& m) { m.setUrls({ QUrl::fromLocalFile(textFile) }); }, 0, 0,
                QStringLiteral("Unsupported file"), QStringLiteral("OK"), 1 },
            { "a 40-digit hash in text becomes a link",
                [](QMimeData& m) { m.setText(QStringLiteral("see 0123456789abcdef0123456789abcdef01234567 here")); }, 0,
                1, {}, {}, 1 },
            { "eleven links ask first, Got it takes ten",
                [](QMimeData& m) {
                    QStringList text;
                    // Eleven is the smallest number over the limit of ten, and the answer Got it
                    // is then expected to yield exactly ten links.
                    for (int i = 0; i < 11; ++i)
                        text.append(hashLink(i + 1));
                    m.setText(text.join(QLatin1Char('\n')));
                },
                0, 10, QStringLiteral("Torrent Limit Exceeded"), QStringLiteral("Got it"), 1 },
            { "twelve files and Cancel All add nothing",
                [&](QMimeData& m) {
                    QList<QUrl> urls;
                    for (const QString& path : twelveFiles)
                        urls.append(QUrl::fromLocalFile(path));
                    m.setUrls(urls);
                },
                0, 0, QStringLiteral("Torrent Limit Exceeded"), QStringLiteral("Cancel All"), 1 },
            { "data over the load limit is refused before writing",
                [](QMimeData& m) {
                    // Eleven million bytes, enough to go over the limit. The copy total staying at
                    // 1 shows that nothing was left in the folder.
                    m.setData(QStringLiteral("application/x-bittorrent"), QByteArray(11'000'000, 'd'));
                },
                0, 0, QStringLiteral("Unable to add torrent"), QStringLiteral("OK"), 1 },
            { "an empty drop is unsupported", [](QMimeData&) {}, 0, 0, QStringLiteral("Unsupported file"),
                QStringLiteral("OK"), 1 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            reset();
            // A fresh object for each case, so that no format from the case before is still set.
            QMimeData mime;
            c.fill(mime);
            drop(&v, &mime);
            if (!c.alert.isEmpty()) {
                // Waits instead of checking at once, because an alert may need more turns of the
                // event loop than the one drop gives it.
                ASSERT_TRUE(waitUntil([&] { return v.mainAlert() != nullptr; }));
                // Compares the start only, so the table can hold a shorter text than the alert
                // shows.
                EXPECT_TRUE(alertTitle().startsWith(c.alert)) << alertTitle().toStdString();
                answerAlert(c.answer);
            } else {
                EXPECT_EQ(v.mainAlert(), nullptr);
            }
            EXPECT_EQ(prepared.size(), c.preparedCount);
            EXPECT_EQ(links.size(), c.linkCount);
            EXPECT_EQ(copies().size(), c.copiesAfter);
            // One dropped item, the sheet closed: the draft may open at once.
            for (const auto& item : prepared)
                EXPECT_FALSE(item.second);
        }
        // The in-place file was used as it is; the copy lives under the data root.
        EXPECT_TRUE(QFileInfo::exists(inPlace));
        ASSERT_EQ(copies().size(), 1);
        // The stored name is a prefix, a dash and the suggested name with its case kept.
        EXPECT_TRUE(copies().first().endsWith(QStringLiteral("-X.TORRENT")));
        // The import folder has to lie under the data root that the fixture placed in the sandbox,
        // so the test writes nothing into a user's real folders.
        EXPECT_TRUE(v.dropImport().importedTorrentsFolder().startsWith(sandbox.path(QStringLiteral("DataRoot"))));
    }

    TEST_F(MainViewImportTest, ADropOnTheOpenSheetsZoneIsDeferred)
    {
        MainView& v = openRecording();
        v.presentAddTorrentSheet(AddTorrentSheet::Mode::Torrent);
        QApplication::processEvents();
        const QString path = torrentFile(QStringLiteral("Sheet.torrent"));
        QMimeData mime;
        mime.setUrls({ QUrl::fromLocalFile(path) });
        // The same single file that is not deferred when dropped on the window is deferred here,
        // because the target belongs to the open sheet.
        drop(v.addTorrentSheet()->dropZone(), &mime);
        ASSERT_EQ(prepared.size(), 1);
        EXPECT_EQ(prepared[0], std::make_pair(path, true)) << "the sheet is open: the draft waits for it";
    }

    TEST_F(MainViewImportTest, TheFirstPublicationSweepsStaleUnreferencedCopies)
    {
        const QString folder = sandbox.path(QStringLiteral("DataRoot/ImportedTorrents"));
        // The three copies differ in one respect each: A is old and named by no task, B is old but
        // named by a task, and C is new and named by no task. Only A may go.
        const QString stale = sandbox.writeFile(QStringLiteral("DataRoot/ImportedTorrents/A-old.torrent"), "x");
        const QString named = sandbox.writeFile(QStringLiteral("DataRoot/ImportedTorrents/B-kept.torrent"), "x");
        const QString fresh = sandbox.writeFile(QStringLiteral("DataRoot/ImportedTorrents/C-new.torrent"), "x");
        // Sets the modification time of A and B back by two days. C keeps the time it was written,
        // and that age alone has to protect it.
        for (const QString& path : { stale, named }) {
            QFile file(path);
            // A file time can only be set while the file is open.
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(
                file.setFileTime(QDateTime::currentDateTimeUtc().addDays(-2), QFileDevice::FileModificationTime));
        }
        openRecording();
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3) << "nothing is known before the tasks are published";

        TorrentTaskViewState task = makeTask(hashOf('a'), QStringLiteral("Kept"), TorrentState::Seeding);
        // This path is the only thing that links the task to copy B and saves it from the sweep.
        task.source = TorrentTaskSource::torrentFile(named);
        publish({ task });
        EXPECT_FALSE(QFileInfo::exists(stale));
        EXPECT_TRUE(QFileInfo::exists(named));
        EXPECT_TRUE(QFileInfo::exists(fresh));
    }

    // Restored from SQLite through the engine: a stored task whose restore
    // failed this run is not listed, yet its copy may be all it can be
    // restored from later, so the sweep keeps every copy a stored task names.
    TEST_F(MainViewImportTest, TheSweepKeepsTheCopyOfAStoredTaskThatFailedToRestore)
    {
        const QString folder = sandbox.makeDir(QStringLiteral("DataRoot/ImportedTorrents"));
        // Makes a real torrent, copies it into the import folder and dates the copy back two days,
        // so that age protects none of the three. It returns the id computed for the torrent
        // together with the path of the copy.
        const auto droppedCopy = [&](const std::string& name) {
            const MadeTorrent torrent
                = makeTorrent({ .name = name, .files = { { "a.bin", 40'000 } }, .layout = TorrentLayout::v1 });
            const QString copy
                = folder + QStringLiteral("/0A1B-") + QString::fromStdString(name) + QStringLiteral(".torrent");
            // The checks are EXPECT and not ASSERT because this lambda returns a value, and ASSERT
            // can only be used where the function returns void. QFile::copy does not overwrite, so
            // each name may be used once.
            EXPECT_TRUE(QFile::copy(QString::fromStdString(torrent.torrentFile.string()), copy));
            QFile file(copy);
            EXPECT_TRUE(file.open(QIODevice::ReadWrite));
            EXPECT_TRUE(
                file.setFileTime(QDateTime::currentDateTimeUtc().addDays(-2), QFileDevice::FileModificationTime));
            return std::make_pair(TorrentTaskID(QString::fromStdString(torrent.nativeId)), copy);
        };
        const auto [listedID, listedCopy] = droppedCopy("listed");
        const auto [failingID, failingCopy] = droppedCopy("failing");
        const auto [unnamedID, unnamedCopy] = droppedCopy("unnamed");
        Q_UNUSED(failingID);
        Q_UNUSED(unnamedID);
        // Writes a record straight into the repository, as if left by an earlier run. The source
        // path in it is what the sweep later has to respect.
        const auto storeTask = [&](const TorrentTaskID& id, const QString& copy, const QString& name) {
            TorrentTaskRecord record = recordFor(id, name, savePath(name));
            record.source = TorrentTaskSource::torrentFile(copy);
            TorrentTaskControlState control;
            control.id = id;
            control.pauseReason = TorrentPauseReason::Manual;
            ASSERT_TRUE(repository.upsert(record, control).ok());
        };
        storeTask(listedID, listedCopy, QStringLiteral("listed"));
        // Stored under another torrent's hash: the engine's answer names a
        // different torrent, so the restore gives up on it and keeps the record.
        const TorrentTaskID mismatched(hashOf('f'));
        // The record's id is forty times f while its file holds the torrent called failing, so the
        // two cannot match when the engine answers.
        storeTask(mismatched, failingCopy, QStringLiteral("failing"));

        openRecording();
        // The records must be stored before this call, since it restores the tasks from them. The
        // task list here comes from the database and not from publish.
        store->initializeSession();
        runToEnd(store->waitForIdle());
        QApplication::processEvents();
        // Shows that the restore went as planned: one task is listed and the other has failed but
        // kept its record. Without that, the file checks below would prove nothing about a failed
        // restore.
        ASSERT_EQ(idsOf(store->tasks()), QStringList { listedID.rawValue });
        ASSERT_TRUE(
            logs.contains(QStringLiteral("Preserved unrestored torrent record infoHash=") + mismatched.rawValue));

        EXPECT_TRUE(QFileInfo::exists(listedCopy));
        EXPECT_TRUE(QFileInfo::exists(failingCopy)) << "the only source of a stored task was deleted";
        // The copy that no record names has to be gone. This shows that the sweep did run, so the
        // two files above were spared and not merely overlooked.
        EXPECT_FALSE(QFileInfo::exists(unnamedCopy));
    }

    TEST_F(MainViewImportTest, SheetFilesAreCappedAtTenBehindTheLimitQuestion)
    {
        MainView& v = openRecording();
        // Writes real files numbered from 0 and returns their URLs in that order, so an index in
        // the list can be compared with an index in the preparations.
        auto urls = [&](int count, const QString& extension) {
            QList<QUrl> list;
            for (int i = 0; i < count; ++i)
                list.append(QUrl::fromLocalFile(torrentFile(QStringLiteral("f%1.%2").arg(i).arg(extension))));
            return list;
        };
        auto batchEvents = [&] { return analyticsClient->named(QStringLiteral("batch_add_started")); };
        // Collects the counts from this one breadcrumb, oldest first. An empty result means that
        // it was not recorded at all.
        auto sheetCrumbs = [&] {
            QList<QVariant> counts;
            for (const auto& crumb : crumbs.breadcrumbs()) {
                if (crumb.message == QStringLiteral("torrent_file_selected_from_sheet"))
                    counts.append(crumb.data.value(QStringLiteral("url_count")));
            }
            return counts;
        };

        // Three files: one batch event, the preparations in the chosen order.
        const QList<QUrl> three = urls(3, QStringLiteral("torrent"));
        v.handleTorrentFilesSelectedFromSheet(three);
        ASSERT_EQ(prepared.size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(prepared[i].first, three[i].toLocalFile());
        ASSERT_EQ(batchEvents().size(), 1u);
        EXPECT_EQ(batchEvents()[0].parameters.value(QStringLiteral("item_count")).toLongLong(), 3);
        EXPECT_EQ(sheetCrumbs(), QList<QVariant>({ 3 }));

        // One file: no batch event.
        reset();
        // The extension is in upper case, so this step also shows that case does not matter when
        // torrent files are picked out.
        v.handleTorrentFilesSelectedFromSheet(urls(1, QStringLiteral("TORRENT")));
        EXPECT_EQ(prepared.size(), 1);
        EXPECT_TRUE(batchEvents().empty());

        // No torrent file at all: nothing, not even the breadcrumb.
        reset();
        v.handleTorrentFilesSelectedFromSheet(urls(2, QStringLiteral("txt")));
        EXPECT_TRUE(prepared.isEmpty());
        EXPECT_TRUE(sheetCrumbs().isEmpty());

        // Twelve: the question first; Got it submits ten, counted as twelve chosen.
        reset();
        const QList<QUrl> twelve = urls(12, QStringLiteral("torrent"));
        v.handleTorrentFilesSelectedFromSheet(twelve);
        // Nothing may be prepared before the question is answered, not even the first ten.
        EXPECT_TRUE(prepared.isEmpty());
        ASSERT_TRUE(waitUntil([&] { return v.mainAlert() != nullptr; }));
        answerAlert(QStringLiteral("Got it"));
        ASSERT_EQ(prepared.size(), 10);
        // Index 9 is the tenth file: the first ten are kept in order and the last two are left
        // out.
        EXPECT_EQ(prepared.last().first, twelve[9].toLocalFile());
        EXPECT_EQ(sheetCrumbs(), QList<QVariant>({ 12 }));
        ASSERT_EQ(batchEvents().size(), 1u);
        // The two counts differ on purpose: the breadcrumb above has the 12 files chosen, the
        // event has the 10 submitted.
        EXPECT_EQ(batchEvents()[0].parameters.value(QStringLiteral("item_count")).toLongLong(), 10);
    }

    // Debug lines reach the capture for the length of one test.
    class DebugLogging {
    public:
        // Keeps a copy of the current configuration and changes three settings on another copy, so
        // everything else stays as it was. File logging is off, so the extra lines are not written
        // to disk.
        DebugLogging()
            : saved_(LogManager::shared().config())
        {
            LogConfig config = saved_;
            config.minimumLogLevel = LogLevel::Debug;
            config.disableDebugInRelease = false;
            config.fileLoggingEnabled = false;
            LogManager::shared().configure(config);
        }
        // The log manager is shared by the whole process. Without this step, tests that run later
        // would inherit the debug level.
        ~DebugLogging() { LogManager::shared().configure(saved_); }

    private:
        LogConfig saved_;
    };

    TEST_F(MainViewImportTest, SheetLinksAreCutToTenAndTheEmptyListLogsNoLinkText)
    {
        // Needs a name: an unnamed object would be destroyed at the end of this line and put the
        // old level back before anything is logged.
        const DebugLogging debugLogging;
        MainView& v = openRecording();
        QStringList fifteen;
        // Each link carries a tracker address with a private part, which the check near the end of
        // the test looks for in the log.
        for (int i = 0; i < 15; ++i)
            fifteen.append(QStringLiteral("magnet:?tr=https%3A%2F%2Ftracker.example%2Fsecretpasskey&xt=urn:btih:%1")
                               .arg(i + 1, 40, 16, QLatin1Char('0')));
        v.addMagnetLinksFromSheet(fifteen);
        ASSERT_EQ(links.size(), 10);
        EXPECT_EQ(links.first(), std::make_pair(fifteen.first(), true)) << "several links open one after another";
        // One line tells both numbers: fifteen links were entered and the first ten were
        // submitted.
        EXPECT_EQ(logs.count(QStringLiteral("addMagnetLinksFromSheet count=15 submitted=10")), 1);
        const auto events = analyticsClient->named(QStringLiteral("batch_add_started"));
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].parameters.value(QStringLiteral("item_count")).toLongLong(), 10);

        // The empty list's field: one link, not deferred; blank text is nothing.
        reset();
        struct Case {
            QString typed;
            int submitted;
        };
        // The second case is three spaces: the field has text in it, but nothing is left to
        // submit.
        for (const Case& c : { Case { fifteen[0], 1 }, Case { QStringLiteral("   "), 0 } }) {
            links.clear();
            v.emptyView()->setMagnetLink(c.typed);
            v.emptyView()->submitMagnetLink();
            EXPECT_EQ(links.size(), c.submitted);
            if (c.submitted > 0) {
                EXPECT_EQ(links[0], std::make_pair(c.typed, false));
            }
        }
        // Covers the sheet's links as well as the empty list's, because reset does not clear the
        // captured log lines.
        EXPECT_FALSE(logs.contains(QStringLiteral("secretpasskey")));
        // The line identifies the link by its length and info hash instead of its text. The first
        // link was built with the number 1, so its hash is 39 zeros and a 1.
        EXPECT_EQ(logs.count(QStringLiteral("addLinkFromEmptyState length=") + QString::number(fifteen[0].size())
                      + QStringLiteral(" infoHash=") + QStringLiteral("%1").arg(1, 40, 16, QLatin1Char('0'))),
            1);
    }

    // Fills the analytics slot of the scan coordinator with calls that do nothing, so scan events
    // stay out of the recorded ones.
    struct IgnoredScanAnalytics final : TorrentSecurityScanAnalytics {
        void trackSecurityScanStarted(const QString&, TorrentState, qint64) override { }
        void trackSecurityScanCompleted(const QString&, qint64, qint64) override { }
    };

    TEST_F(MainViewImportTest, AKnownTasksLinkShowsTheDuplicateAlertAndOkFocusesIt)
    {
        MainView::Dependencies d = recordingDependencies();
        // The import flow's answer for a link of a task already in the list.
        d.import.importLink = [this](const QString& link, bool) {
            for (const TorrentTaskViewState& task : store->tasks()) {
                if (link.contains(task.id))
                    view->presentDuplicateTorrentAlert(task);
            }
        };
        // A finished automatic scan of that task waits to be shown.
        TorrentSecurityScanResultStore results(
            std::make_shared<UserDefaults>(sandbox.path(QStringLiteral("scan.ini"))), [this] { return now(); });
        TorrentSecurityScanCoordinator::Dependencies scanning;
        scanning.resultStore = &results;
        scanning.authorizationProvider
            = []() -> QCoro::Task<SecurityScanExpected<std::optional<RemoteSecurityScanAuthorization>>> {
            co_return std::optional<RemoteSecurityScanAuthorization>(
                RemoteSecurityScanAuthorization { "user", "proof" });
        };
        // Answers every scan with a high-risk verdict without any network access, so the outcome
        // waiting to be shown is known beforehand.
        scanning.scanner = [](QString, std::optional<RemoteSecurityScanAuthorization>,
                               CancellationToken) -> QCoro::Task<SecurityScanExpected<TorrentSecurityScanResult>> {
            co_return TorrentSecurityScanResult::HighRisk;
        };
        scanning.dateProvider = [this] { return now(); };
        scanning.automaticScansEnabled = true;
        scanning.analytics = std::make_shared<IgnoredScanAnalytics>();
        TorrentSecurityScanCoordinator coordinator(std::move(scanning));
        const TorrentTaskViewState scanned
            = makeTask(hashOf('a'), QStringLiteral("Alpha Movie"), TorrentState::Downloading);
        coordinator.scheduleAutomaticScans({}, { scanned });
        // The scan has to be finished before the window opens. Otherwise the later check for an
        // empty list of outcomes could pass simply because there had never been one.
        ASSERT_TRUE(waitUntil([&] { return coordinator.pendingOutcomes().size() == 1; }));
        d.securityScanCoordinator = &coordinator;

        MainView& v = open(std::move(d));
        publishEveryState();
        // Both filters hide the task that is about to be focused: Alpha is downloading, not
        // completed, and its name does not contain Delta.
        v.handleSidebarSelectionChanged(SidebarItem::Completed);
        v.setTorrentSearchText(QStringLiteral("Delta"));

        v.addLinkFromEmptyState(QStringLiteral("magnet:?xt=urn:btih:") + hashOf('a'));
        ASSERT_TRUE(waitUntil([&] { return v.mainAlert() != nullptr; }));
        // The waiting verdict has been taken out of the list and not merely postponed, so it
        // cannot turn up after the duplicate alert is answered.
        EXPECT_TRUE(coordinator.pendingOutcomes().isEmpty()) << "the old verdict is not shown over the duplicate";
        EXPECT_EQ(alertTitle(), QStringLiteral("Torrent already added"));
        answerAlert(QStringLiteral("OK"));
        EXPECT_EQ(v.selection(), SidebarItem::All);
        EXPECT_TRUE(v.torrentSearchText().isEmpty());
        EXPECT_EQ(v.multiSelection().selectedIDs, QSet<QString>({ hashOf('a') }));
        ASSERT_TRUE(v.scrollRequest().has_value());
        // The window owns the view, so this pointer would dangle after the reset below. Leaving
        // the reset to TearDown would be too late, because the local coordinator is destroyed when
        // the test body ends.
        view = nullptr;
        window.reset(); // before the coordinator it refers to
    }

    // The panels the import flow would open, recorded instead.
    class RecordedPanels final : public NoConfirmationPanels {
    public:
        // Keeps only the pointer and does not own the model, so it may no longer be valid later
        // on. The test uses the list just to see whether a panel was asked for.
        void present(AddTorrentConfirmationWindowModel* model, std::function<void()>) override
        {
            presented.append(model);
        }
        QList<AddTorrentConfirmationWindowModel*> presented;
    };

    // The real import flow over the store: what it makes of dropped files.
    TEST_F(MainViewImportTest, TheImportFlowOpensAReadyDraftAndADamagedCopyIsDeleted)
    {
        RecordedPanels panels;
        // The flow points to the panels and the window will point to the flow, so they are created
        // in this order and the window is destroyed first at the end.
        TorrentImportFlowController flow(*store, TorrentImportFlowController::Dependencies { .presenter = &panels });
        // Uses the plain dependencies, without the recording hooks, so a drop goes through the
        // real flow and the prepared list of the class stays empty.
        MainView::Dependencies d = dependencies();
        d.importFlow = &flow;
        MainView& v = open(std::move(d));

        // Damaged torrent data: the copy is written, read, found broken and deleted.
        QMimeData damaged;
        // The data breaks off in the middle, so it can be written to the import folder but not
        // parsed as a torrent.
        damaged.setData(QStringLiteral("application/x-bittorrent"), "d4:infod4:nam");
        drop(&v, &damaged);
        // Writing, reading and rejecting the copy may take several turns of the event loop, so the
        // test waits for the alert instead of expecting it right after the drop.
        ASSERT_TRUE(waitUntil([&] { return v.mainAlert() != nullptr; }));
        EXPECT_EQ(alertTitle(), QStringLiteral("Unable to add torrent"));
        answerAlert(QStringLiteral("OK"));
        EXPECT_TRUE(copies().isEmpty());
        EXPECT_TRUE(panels.presented.isEmpty());

        // A real torrent file chosen while the sheet is open: the sheet closes
        // and the confirmation opens afterwards.
        const MadeTorrent made = makeTorrent(TorrentSpec { .name = "Sample", .files = { { "a.bin", 70'000 } } });
        v.presentAddTorrentSheet(AddTorrentSheet::Mode::Torrent);
        QApplication::processEvents();
        v.handleTorrentFilesSelectedFromSheet(
            { QUrl::fromLocalFile(QString::fromStdString(made.torrentFile.string())) });
        // The confirmation comes after the sheet has closed and not within the call above, so it
        // is waited for before the sheet is checked.
        ASSERT_TRUE(waitUntil([&] { return !panels.presented.isEmpty(); }));
        EXPECT_FALSE(v.isShowingAddTorrentSheet());
        EXPECT_EQ(v.mainAlert(), nullptr);
        // The one session belongs to the sample torrent. The damaged file tried first must not
        // have left one behind.
        EXPECT_EQ(flow.sessionIDs().size(), 1);
        view = nullptr;
        window.reset(); // before the flow it refers to
    }

} // namespace
} // namespace vx::test
