/*
 * Drives a main window that makeMainWindowContent builds from a MainWindowComposition, and checks
 * what the parts set on that composition connect it to. A test fills the store, takes
 * quietComposition(), sets the collaborator it studies, shows the result with showComposed() and
 * then acts through mouse events, menu actions or portal signals. The edit, task info, share and
 * statistics windows are reached through shared() presenters, so the tests that open them also
 * close them. The playback fixtures add a player presenter over scripted sessions, and there the
 * window has to go before the presenter, and the presenter before the store.
 */
#include "App/MainWindowComposition.h"
#include "App/MainWindow/StatisticsButton.h"
#include "App/MainWindow/StatisticsMenu.h"
#include "Features/Settings/Views/SettingsWindowPresenter.h"
#include "Features/Sidebar/Views/SidebarHelpMenu.h"
#include "Features/Sidebar/Views/SidebarIconButton.h"
#include "Features/Sidebar/Views/SidebarRowView.h"
#include "Features/Sidebar/Views/SidebarSettingsRow.h"
#include "Features/Sidebar/Views/SidebarView.h"
#include "Features/Sidebar/Views/StatisticsWindowContent.h"
#include "Features/Sidebar/Views/StatisticsWindowPresenter.h"

#include "MainViewFixture.h"

#include "Features/Torrents/Playback/TorrentPlaybackSession.h"
#include "Features/Torrents/Playback/TorrentPlaybackSessionProvider.h"
#include "Features/Torrents/Views/Player/TorrentPlaybackWindow.h"
#include "Features/Torrents/Views/Player/TorrentPlaybackWindowPresenter.h"
#include "Features/Torrents/Views/TaskList/TorrentListModel.h"
#include "Features/Torrents/Views/TaskList/TorrentListView.h"
#include "Features/Torrents/Views/TaskList/TorrentRowDelegate.h"
#include "Features/Torrents/Views/TaskWindows/EditDownloadWindow.h"
#include "Features/Torrents/Views/TaskWindows/EditDownloadWindowPresenter.h"
#include "Features/Torrents/Views/TaskWindows/ShareTorrentWindowPresenter.h"
#include "Features/Torrents/Views/TaskWindows/TaskInfoWindowPresenter.h"
#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/Platform/Appearance/DesktopMotionPreference.h"
#include "Shared/Platform/Files/DownloadPathManager.h"
#include "Shared/UI/Toasts/ToastPresenter.h"
#include "support/PrivateBus.h"
#include "support/PrivateDataRoot.h"
#include "support/ScriptedSessions.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

namespace vx::test {

// The process-wide services the composition reaches for keep their settings here.
inline const PrivateDataRoot privateDataRoot;

namespace {

    // The desktop portal's settings interface, answering the animations switch.
    class FakeMotionPortal : public QObject {
        Q_OBJECT
        Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
    public:
        // Looked up at each Read(), so it has to be set before the client asks. Changing it tells
        // nobody; a later change reaches the client only through a signal.
        bool enableAnimations = true;

    public Q_SLOTS:
        // As a public slot it is exported by ExportAllSlots, under the interface named in
        // Q_CLASSINFO. The signature is part of the protocol: two strings in, one variant out.
        QDBusVariant Read(const QString& nameSpace, const QString& key)
        {
            // Both the namespace and the key have to match, so a client that asks for another
            // setting never receives the switch's value.
            if (nameSpace != QStringLiteral("org.gnome.desktop.interface")
                || key != QStringLiteral("enable-animations"))
                return QDBusVariant(QVariant());
            // Read() answers a variant inside a variant.
            return QDBusVariant(QVariant::fromValue(QDBusVariant(enableAnimations)));
        }
    };

    // The fixture supplies the store, the sandbox and the window; this class adds only the way to
    // compose content over them.
    class MainWindowCompositionTest : public MainViewFixture {
    protected:
        // A composition over the fixture's store that reaches nothing outside.
        MainWindowComposition quietComposition()
        {
            // The playback, settingsPresenter and motionPreference members stay at their defaults
            // here. A test that needs one sets it on the returned copy before showComposed().
            MainWindowComposition composition;
            composition.store = store.get();
            // Both folders lie in the sandbox, which keeps the window's download path and data
            // root away from the user's own directories.
            composition.downloadPath = sandbox.makeDir(QStringLiteral("Downloads"));
            composition.dataRootPath = sandbox.makeDir(QStringLiteral("DataRoot"));
            // The tests over a running store keep these switches on as well, because there the
            // test starts the engine session through the store and the window does not have to.
            composition.disablesExternalServices = true;
            composition.disablesTorrentSession = true;
            return composition;
        }
        // Shows the composition's content in a main window; null when it made
        // no main view.
        MainView* showComposed(const MainWindowComposition& composition)
        {
            // Replaces and destroys any window shown before, together with its content. A test may
            // therefore compose twice, but pointers taken from the earlier content are dead after
            // this line.
            window = std::make_unique<QMainWindow>();
            // makeMainWindowContent returns a factory, which is called with the parent window. The
            // cast turns any other kind of widget into null, and the tests assert on that before
            // they use the result.
            auto* content = qobject_cast<MainView*>(makeMainWindowContent(composition)(window.get()));
            if (!content)
                return nullptr;
            // The main window takes ownership here, so the returned pointer is borrowed and lasts
            // only as long as window keeps this content.
            window->setCentralWidget(content);
            // A fixed size gives the rows a predictable space, which matters because the tests
            // click at positions computed from the layout.
            window->resize(1000, 700);
            window->show();
            return content;
        }
    };

    QStringList paths(const TorrentPlaybackFiles& files)
    {
        // Plain strings in the order offered let a test compare the whole offer at once, and a
        // wrongly offered file then appears by name in the failure.
        QStringList result;
        for (const TorrentPlaybackFile& file : files)
            result.append(file.relativePath);
        return result;
    }

    // The main window composed with the application's player presenter.
    class MainWindowPlaybackTest : public MainWindowCompositionTest {
    protected:
        void TearDown() override
        {
            // The list holds the presenter, and the presenter's model the store.
            window.reset();
            // As a member it would otherwise live until the fixture object is destroyed, which is
            // after the base TearDown() has run.
            presenter.reset();
            MainWindowCompositionTest::TearDown();
        }

        // Builds the real presenter over the scripted sessions and keeps it in the member, so the
        // composition gets only its address. A second call would destroy the presenter that an
        // open window may still point to.
        TorrentPlaybackWindowPresenter& makePresenter()
        {
            TorrentPlaybackWindowPresenter::Dependencies dependencies;
            // The pointer is shared, so the test can read the calls and the active session that
            // the presenter brings about.
            dependencies.playback = sessions;
            dependencies.analytics = analyticsService.get();
            // Neither hook may wait for a user: no risk level is reported for any file, and a
            // modal box that is run all the same is rejected at once instead of blocking the test.
            dependencies.alerts.riskLevel = [](const QString&) { return std::optional<TorrentSecurityRiskLevel>(); };
            dependencies.alerts.runModal = [](QMessageBox& box) { box.reject(); };
            presenter = std::make_unique<TorrentPlaybackWindowPresenter>(std::move(dependencies));
            return *presenter;
        }
        // Looks the row up anew at each call, since publishing can change the list's tasks; use
        // the reference at once and don't keep it. The id has to be in the list already, because
        // its row number serves directly as the index.
        const TorrentTaskViewState& shown(TorrentListView& list, const QString& id)
        {
            return list.tasks()[list.listModel().rowOf(id)];
        }
        // Clicks the row's play control once the list has laid it out.
        void clickPlayControl(TorrentListView& list, const QString& id)
        {
            // Filled by the polling lambda, so after the wait it holds the rectangle from the pass
            // that found the control.
            QRectF control;
            // ASSERT_TRUE returns from this helper only. A missing control is recorded as a
            // failure, but the calling test still runs on to its own next assertion.
            ASSERT_TRUE(waitUntil([&] {
                const TorrentTaskViewState& task = shown(list, id);
                // The rectangle comes from the delegate's own layout for the row's present paint
                // state, so the click follows the design and not a fixed coordinate. An empty
                // rectangle means there is no control yet.
                control = list.rowDelegate().layout(list.cardRect(id), task, list.paintState(task)).playControl();
                return !control.isEmpty();
            })) << "the row laid out no play control";
            // The control's place is in viewport coordinates, while the events go to the top-level
            // window. If the control is centred at (40, 20) and the viewport's corner sits at
            // (220, 60) in the window, the click lands at (260, 80).
            const QPoint point = list.viewport()->mapTo(window.get(), control.center().toPoint());
            // Moving first makes the press arrive at a row the pointer is already over, as with a
            // real mouse.
            QTest::mouseMove(window->windowHandle(), point);
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, point);
        }

        // Sessions prepared at once.
        std::shared_ptr<GatedSessions> sessions = [] {
            auto made = std::make_shared<GatedSessions>();
            // With the gate off, a prepare finishes without the test having to let it through. The
            // object is made anew for each fixture, so no recorded calls carry over from another
            // test.
            made->gated = false;
            return made;
        }();
        // Null until makePresenter() runs; TearDown() resets it either way.
        std::unique_ptr<TorrentPlaybackWindowPresenter> presenter;
    };

    // The play control exists only through the composition's presenter: the
    // same rows offer their files with it and show no control without it.
    TEST_F(MainWindowPlaybackTest, TheRowsOfferThePlayControlOnlyWithThePlayer)
    {
        // One video still downloading (always streamable), one that is not
        // a video, and a complete video missing from its folder.
        TorrentTaskViewState video = makeTask(hashOf('v'), QStringLiteral("Video"), TorrentState::Downloading);
        // Neither file is written to this folder. clip.mp4 counts 400 of 1000 bytes and is offered
        // all the same, while gone.mkv counts 1000 of 1000, is therefore expected on disk, and is
        // left out.
        video.savePath = sandbox.makeDir(QStringLiteral("Downloads/video"));
        video.files = { TorrentImportFileEntry { .path = QStringLiteral("Video/clip.mp4"),
                            .name = QStringLiteral("clip.mp4"),
                            .size = 1000,
                            .downloadedBytes = 400,
                            .isSelected = true },
            TorrentImportFileEntry { .path = QStringLiteral("Video/gone.mkv"),
                .name = QStringLiteral("gone.mkv"),
                .size = 1000,
                .downloadedBytes = 1000,
                .isSelected = true } };
        TorrentTaskViewState text = makeTask(hashOf('t'), QStringLiteral("Text"), TorrentState::Downloading);
        // This task is downloading and its file is selected, just like the video's, so the kind of
        // file is what accounts for the missing control.
        text.files = { TorrentImportFileEntry { .path = QStringLiteral("notes.txt"),
            .name = QStringLiteral("notes.txt"),
            .size = 10,
            .isSelected = true } };
        publish({ video, text });

        {
            // Scoped so that content and list can't be used later: they die with this window when
            // the second showComposed() replaces it.
            MainView* content = showComposed(quietComposition());
            ASSERT_NE(content, nullptr);
            TorrentListView* list = content->listView();
            // Makes sure the row exists, so that the absent control below can't be explained by an
            // absent task.
            ASSERT_GE(list->listModel().rowOf(video.id), 0);
            EXPECT_EQ(list->playbackPresenter(), nullptr);
            QTest::qWait(200); // a disk check would have answered by now
            EXPECT_FALSE(list->paintState(shown(*list, video.id)).playNow) << "a play control without a player";
            EXPECT_TRUE(list->offeredPlaybackFiles(video.id).isEmpty());
        }

        MainWindowComposition composition = quietComposition();
        // Has to be set before showComposed(), because the list is checked for its presenter as
        // soon as the content is built.
        composition.playback = &makePresenter();
        MainView* content = showComposed(composition);
        ASSERT_NE(content, nullptr);
        TorrentListView* list = content->listView();
        EXPECT_EQ(list->playbackPresenter(), presenter.get());
        // The offer comes some time after the window, once the files have been looked up on disk,
        // so it is polled for.
        ASSERT_TRUE(waitUntil([&] { return !list->offeredPlaybackFiles(video.id).isEmpty(); }))
            << "the composed list offered no file";
        EXPECT_EQ(paths(list->offeredPlaybackFiles(video.id)), QStringList({ "Video/clip.mp4" }));
        const auto playNow = list->paintState(shown(*list, video.id)).playNow;
        // Guards the dereference below. A row may have no play control at all, as the text task
        // goes on to show.
        ASSERT_TRUE(playNow);
        EXPECT_EQ(playNow->kind, TorrentPlayNowAvailability::Kind::Files);
        EXPECT_FALSE(list->paintState(shown(*list, text.id)).playNow);

        // The control reaches the application's player window.
        clickPlayControl(*list, video.id);
        // window() can still be null during the wait, hence the test before isVisible().
        ASSERT_TRUE(waitUntil([&] { return presenter->window() && presenter->window()->isVisible(); }))
            << "the play control opened no player window";
        EXPECT_EQ(presenter->model().taskID(), TorrentTaskID(video.id));
        // The exact log entry ties the click to the file: a session was asked for clip.mp4, the
        // only file offered.
        ASSERT_TRUE(waitUntil([&] { return sessions->calls.contains(QStringLiteral("prepare Video/clip.mp4")); }))
            << sessions->calls.join(", ").toStdString();
        presenter->window()->close();
    }

    // The composed window over a store whose engine session runs and whose
    // playback port is the presenter's session provider.
    class MainWindowRunningStorePlaybackTest : public MainWindowPlaybackTest {
    protected:
        // Replaces the inherited SetUp() and does not call it, so the store and the analytics
        // service that the tests rely on have to be made here.
        void SetUp() override
        {
            // The store starts the engine session itself.
            TorrentStore::Dependencies dependencies;
            dependencies.clock = [this] { return now(); };
            // Work handed to this scheduler is dropped and the refresh timer is off, so neither
            // can change the store in the middle of a test.
            dependencies.delayScheduler = [](QObject*, std::chrono::milliseconds, std::function<void()>) {};
            dependencies.runsRefreshTimer = false;
            // The store gets the same sessions object that makePresenter() gives the player. This
            // is what lets a stop issued by the store reach the session the player opened.
            store = std::make_unique<TorrentStore>(makeContainer(sessions), std::move(dependencies));
            // Has to exist before makePresenter(), which passes on its plain pointer. The
            // preferences file lies in the sandbox.
            analyticsService = makeRecordedAnalyticsService(
                analyticsClient, sandbox.path(QStringLiteral("Preferences/analytics.ini")), [this] { return now(); });
        }
        void TearDown() override
        {
            // Whatever looks at the store goes first. The base TearDown() resets both members
            // again, which does nothing the second time.
            window.reset();
            presenter.reset();
            // Queued store and engine work is run to its end while the store still exists. The
            // null check covers a SetUp() that ended before the store was made.
            if (store)
                runToEnd(store->waitForIdle());
            MainWindowPlaybackTest::TearDown();
        }

        // A finished task stored with its payload in place.
        TorrentTaskID storeCompletedTask(const std::string& name, const std::string& file)
        {
            // One file of 120'000 bytes in a v1 torrent whose name becomes the folder: "played"
            // with "clip.mp4" is later offered as "played/clip.mp4".
            const MadeTorrent torrent
                = makeTorrent({ .name = name, .files = { { file, 120'000 } }, .layout = TorrentLayout::v1 });
            const QString save = savePath(QString::fromStdString(name));
            // The payload has to be in place before the session starts, so that the engine's check
            // finds the file complete and reports the task as finished.
            copyPayload(torrent, save);
            // The torrent's own id becomes the task id, so the engine, the store and the list can
            // all be asked about the task by one value.
            const TorrentTaskID id(QString::fromStdString(torrent.nativeId));
            TorrentTaskRecord record = recordFor(id, QString::fromStdString(name), save);
            record.source = TorrentTaskSource::torrentFile(QString::fromStdString(torrent.torrentFile.string()));
            record.completedDate = now().addSecs(-30);
            // Total and downloaded agree with the payload, 120'000 of 120'000, so the stored
            // record describes the same finished task that the engine will find.
            record.totalSize = 120'000;
            record.totalDownloaded = 120'000;
            TorrentTaskControlState control;
            control.id = id;
            // The task goes into the repository and not through the store, so this has to happen
            // before initializeSession(). EXPECT is used because ASSERT works only in functions
            // that return void, and this one returns the id.
            EXPECT_TRUE(repository.upsert(record, control).ok());
            return id;
        }
    };

    // A task playing in the player window stops when an edit of its download
    // is applied, and the store's stop closes the window.
    TEST_F(MainWindowRunningStorePlaybackTest, ApplyingAnEditOfThePlayingTaskClosesThePlayerWindow)
    {
        const TorrentTaskID id = storeCompletedTask("played", "clip.mp4");
        store->initializeSession();
        runToEnd(store->waitForIdle());
        ASSERT_TRUE(store->isSessionRunning());
        // Both flags are awaited, so the test doesn't go on while the engine is still checking the
        // payload.
        ASSERT_TRUE(waitForEngine(id, [](const TorrentEngineStatus& s) { return s.isFinished && !s.isChecking; }));
        // The offer is made from a task's files, so their details are loaded before the window is
        // composed.
        ASSERT_FALSE(runToEnd(store->loadFileDetails(id, true)).isEmpty());
        runToEnd(store->waitForIdle());

        MainWindowComposition composition = quietComposition();
        composition.playback = &makePresenter();
        MainView* content = showComposed(composition);
        ASSERT_NE(content, nullptr);
        TorrentListView* list = content->listView();
        ASSERT_TRUE(waitUntil([&] { return !list->offeredPlaybackFiles(id.rawValue).isEmpty(); }))
            << "the finished video on disk was not offered";
        EXPECT_EQ(paths(list->offeredPlaybackFiles(id.rawValue)), QStringList({ "played/clip.mp4" }));

        clickPlayControl(*list, id.rawValue);
        // A visible window doesn't yet mean that anything plays. The wait also needs a session id
        // in the model, so that the edit has a playback to stop.
        ASSERT_TRUE(waitUntil([&] {
            return presenter->window() && presenter->window()->isVisible()
                && presenter->model().fileAvailabilitySessionID().has_value();
        })) << sessions->calls.join(", ").toStdString();
        ASSERT_TRUE(sessions->active) << sessions->calls.join(", ").toStdString();
        // The player must hold the very session that is active, otherwise the stop seen below
        // could belong to another one.
        EXPECT_EQ(presenter->model().fileAvailabilitySessionID(), sessions->active->id());

        // Another folder: the store stops the task's playback before the files move.
        TorrentEditDownloadDraft draft = *store->editDownloadDraft(id);
        // The draft starts from the task's present values, so the save path is the only change
        // that applying it can act on.
        draft.savePath = savePath(QStringLiteral("moved"));
        // Stays empty if the callback is never called, and an empty optional doesn't equal
        // Updated, so the check after the call catches that too.
        std::optional<TorrentEditDownloadApplyResult> result;
        runToEnd(store->applyEditDownload(draft, [&](TorrentEditDownloadApplyResult r) { result = r; }));
        EXPECT_EQ(result, TorrentEditDownloadApplyResult::Updated);
        // The entry carries the reason, which ties this stop to the edit and not to some other end
        // of the playback.
        EXPECT_TRUE(sessions->calls.contains(QStringLiteral("stop taskUpdated")))
            << sessions->calls.join(", ").toStdString();
        // Nothing in the test closes the window, so its disappearance has to come from the stop.
        ASSERT_TRUE(waitUntil([&] { return !presenter->window()->isVisible(); }))
            << "the player window stayed open after the edit";
        EXPECT_FALSE(sessions->active);
        EXPECT_EQ(presenter->model().phase(), TorrentPlaybackWindowModel::Phase::preparing());
    }

    // Follows the choice from end to end: the fake portal answers Read(), DesktopMotionPreference
    // turns the answer into reduceMotion(), and the window and its list take it from there. The
    // sense flips on the way, so animations off means reduced motion on.
    TEST_F(MainWindowCompositionTest, TheWindowFollowsTheDesktopsReduceMotionChoice)
    {
        // The fake claims the real portal's well-known name, so it needs a bus of its own, apart
        // from the user's session.
        PrivateBus bus;
        if (!bus.isRunning())
            GTEST_SKIP() << "dbus-daemon could not be started";
        FakeMotionPortal portal;
        portal.enableAnimations = false;
        // Portal and client use separate connections, so calls and signals pass between two peers
        // on the bus.
        QDBusConnection portalConnection = bus.connect(QStringLiteral("vx-fake-motion-portal"));
        // The object goes up before the name is claimed, so a client that sees the service can
        // already call Read() on it.
        ASSERT_TRUE(portalConnection.registerObject(
            QStringLiteral("/org/freedesktop/portal/desktop"), &portal, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(portalConnection.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        auto announce = [&](bool enableAnimations) {
            QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
            // The signal wraps the value in one variant, where Read() uses two. The portal's own
            // field stays false throughout, so the changes below rest on the value carried by the
            // signal.
            signal << QStringLiteral("org.gnome.desktop.interface") << QStringLiteral("enable-animations")
                   << QVariant::fromValue(QDBusVariant(enableAnimations));
            ASSERT_TRUE(portalConnection.send(signal));
        };

        // The desktop already asks for less motion when the window is made.
        DesktopMotionPreference preference(bus.connect(QStringLiteral("vx-motion-client")));
        preference.start();
        // The answer arrives over the bus, so the window is made only once the preference has it.
        // Otherwise the check on a new window would depend on timing.
        ASSERT_TRUE(waitUntil([&] { return preference.reduceMotion(); }));

        MainWindowComposition composition = quietComposition();
        composition.motionPreference = &preference;
        MainView* content = showComposed(composition);
        ASSERT_NE(content, nullptr);
        EXPECT_TRUE(content->reduceMotion()) << "the window was made without the desktop's choice";
        EXPECT_TRUE(content->listView()->reduceMotion()) << "the list's checking sweep did not get the choice";
        // The statistics button's speed labels come in at once.
        TorrentTaskViewState moving = makeTask(hashOf('a'), QStringLiteral("Alpha"), TorrentState::Downloading);
        moving.downloadRate = 65536;
        publish({ moving });
        ASSERT_TRUE(content->statisticsButton()->isActive());
        // Read straight after publishing, with no wait, so a value of 1 means that the labels are
        // already fully in and no animation is under way.
        EXPECT_EQ(content->statisticsButton()->labelsProgress(), 1);

        // The desktop's switch changes both ways while the window is up.
        announce(true);
        // Needed besides the checks above, which a choice read just once, when the window is made,
        // would also pass.
        ASSERT_TRUE(waitUntil([&] { return !content->reduceMotion(); })) << "motion allowed again was not followed";
        // The list gets no wait of its own: by the time the window reports the change, the list
        // must have it too.
        EXPECT_FALSE(content->listView()->reduceMotion());
        announce(false);
        ASSERT_TRUE(waitUntil([&] { return content->reduceMotion(); })) << "less motion was not followed";
        EXPECT_TRUE(content->listView()->reduceMotion());

        // The portal is a local object, so it is taken off the bus before it goes out of scope.
        portalConnection.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
    }

    // The composed window's sidebar counts the store's tasks, hands a row
    // press to the window's selection and opens the one settings window.
    TEST_F(MainWindowCompositionTest, TheSidebarFollowsTheStoreAndOpensSettings)
    {
        const std::shared_ptr<UserDefaults> defaults = AppRuntimeEnvironment::shared().userDefaults;
        // Declared before the presenter, whose settings hold a pointer to it, and so destroyed
        // after it.
        DownloadPathManager paths(defaults, sandbox.makeDir(QStringLiteral("Downloads")), std::nullopt);
        SettingsView::Dependencies settings;
        settings.defaults = defaults;
        settings.downloadPaths = &paths;
        SettingsWindowPresenter presenter(std::move(settings));

        MainWindowComposition composition = quietComposition();
        composition.settingsPresenter = &presenter;
        MainView* content = showComposed(composition);
        ASSERT_NE(content, nullptr);
        auto* sidebar = content->findChild<SidebarView*>();
        ASSERT_NE(sidebar, nullptr);
        publishEveryState();
        // The All row counts the whole list, so 7 is the number of tasks that publishEveryState()
        // puts in the store.
        EXPECT_EQ(sidebar->row(SidebarItem::All)->count(), 7);

        SidebarRowView* completed = sidebar->row(SidebarItem::Completed);
        // A sidebar row is a widget, so the click goes to it in its own coordinates. The list's
        // rows are painted inside one viewport and need mapped points instead.
        QTest::mouseClick(completed, Qt::LeftButton, {}, completed->rect().center());
        EXPECT_EQ(content->selection(), SidebarItem::Completed);
        EXPECT_TRUE(completed->isSelected());
        // Selection is exclusive, so choosing Completed has to release All.
        EXPECT_FALSE(sidebar->row(SidebarItem::All)->isSelected());

        // No window may exist yet; this shows that the button opens it and not the composing of
        // the main window.
        ASSERT_EQ(presenter.window(), nullptr);
        sidebar->settingsRow()->settingsButton()->click();
        ASSERT_NE(presenter.window(), nullptr);
        EXPECT_TRUE(presenter.window()->isVisible());
        presenter.window()->close();
    }

    // A folder chosen in the settings window becomes the open main window's
    // download path.
    TEST_F(MainWindowCompositionTest, AFolderChosenInSettingsBecomesTheWindowsDownloadPath)
    {
        const std::shared_ptr<UserDefaults> defaults = AppRuntimeEnvironment::shared().userDefaults;
        DownloadPathManager paths(defaults, sandbox.makeDir(QStringLiteral("Downloads")), std::nullopt);
        SettingsView::Dependencies settings;
        settings.defaults = defaults;
        settings.downloadPaths = &paths;
        SettingsWindowPresenter presenter(std::move(settings));

        MainWindowComposition composition = quietComposition();
        composition.settingsPresenter = &presenter;
        MainView* content = showComposed(composition);
        ASSERT_NE(content, nullptr);
        // The view is used only after the settings window has been presented, and the assertion
        // below stops the test if there is none.
        presenter.present();
        ASSERT_TRUE(presenter.view());
        const QString chosen = sandbox.makeDir(QStringLiteral("Chosen"));
        // Hands the chosen folder straight to the view's handler, so no folder dialog has to open.
        presenter.view()->handleDownloadFolderSelection(true, chosen);
        // Read without a wait: the choice has to reach the main window within the call above.
        EXPECT_EQ(content->downloadPath(), chosen);
        // The defaults come from the shared runtime environment, so these keys are removed lest a
        // later test start with this sandbox folder as its download path.
        defaults->remove(QStringLiteral("downloadPath"));
        defaults->remove(QStringLiteral("downloadPathBookmark"));
    }

    // The list that makeMainWindowContent builds reaches the edit-download
    // window, and the window's results come back as the list's toasts.
    TEST_F(MainWindowCompositionTest, EditDownloadFromTheListOpensItsWindow)
    {
        MainWindowComposition composition = quietComposition();
        MainView* content = showComposed(composition);
        ASSERT_NE(content, nullptr);
        publishEveryState();

        // The caller owns the menu. It is never popped up, so its action can be triggered without
        // a menu loop waiting for input.
        const std::unique_ptr<QMenu> menu(content->listView()->makeContextMenu(hashOf('a')));
        ASSERT_TRUE(menu);
        QAction* edit = nullptr;
        // The entry is found by its visible text, so a renamed label fails at the assertion after
        // the loop.
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("Edit Download"))
                edit = action;
        ASSERT_NE(edit, nullptr);
        edit->trigger();

        // The composition was given no presenter for this window, so the list's action is expected
        // to reach the shared one.
        EditDownloadWindowPresenter& presenter = EditDownloadWindowPresenter::shared();
        ASSERT_TRUE(waitUntil([&] {
            // A shared presenter could hold a draft from earlier use, so a visible window isn't
            // enough and the draft must belong to this task.
            const auto& draft = presenter.model()->draft();
            return presenter.window() && presenter.window()->isVisible() && draft && draft->id.rawValue == hashOf('a');
        })) << "Edit Download opened no window";
        EXPECT_EQ(presenter.model()->draft()->name, QStringLiteral("Alpha Movie"));
        EXPECT_EQ(presenter.model()->store(), store.get());

        // The opener shows the outcome in the main window.
        ASSERT_TRUE(presenter.model()->onCompletion());
        // The results are fed to the callback directly and no edit is applied, so both outcomes
        // can be tried in turn. The second toast has to take the place of the first.
        presenter.model()->onCompletion()(TorrentEditDownloadApplyResult::Failed);
        ASSERT_TRUE(content->toastPresenter().currentToast());
        EXPECT_EQ(content->toastPresenter().currentToast()->message, QStringLiteral("Couldn’t update download."));
        presenter.model()->onCompletion()(TorrentEditDownloadApplyResult::Updated);
        EXPECT_EQ(content->toastPresenter().currentToast()->message, QStringLiteral("Download task updated"));
        presenter.close();
        // Closing hides the window but keeps the object, which is why window() can still be asked
        // here.
        EXPECT_FALSE(presenter.window()->isVisible());
    }

    // The rows' Show Task Info entry and share control open the shared
    // windows over the composition's store.
    // "Show Statistics" in the statistics button's menu opens the one
    // statistics window over the window's store, refreshed.
    TEST_F(MainWindowCompositionTest, ShowStatisticsOpensTheStatisticsWindow)
    {
        TorrentTaskViewState task = makeTask(hashOf('a'), QStringLiteral("Alpha"), TorrentState::Seeding);
        // 1 MiB down and 3 MiB up give a ratio of 3 / 1, which the statistics window has to show
        // as 3.00.
        task.totalDownloaded = 1024 * 1024;
        task.totalUploaded = 3 * 1024 * 1024;
        publish({ task });
        MainView* content = showComposed(quietComposition());
        ASSERT_NE(content, nullptr);
        QAction* show = nullptr;
        // Set before the menu is presented: the replacement popup does nothing, so the menu is
        // built and can be read through activeMenu() without opening on screen.
        content->statisticsMenu().setPopup([](QMenu*, QPoint) {});
        content->presentStatisticsMenu();
        ASSERT_NE(content->statisticsMenu().activeMenu(), nullptr);
        for (QAction* action : content->statisticsMenu().activeMenu()->actions())
            if (action->text() == QStringLiteral("Show Statistics"))
                show = action;
        ASSERT_NE(show, nullptr);
        show->trigger();
        StatisticsWindowPresenter& presenter = StatisticsWindowPresenter::shared();
        ASSERT_NE(presenter.window(), nullptr);
        EXPECT_TRUE(presenter.window()->isVisible());
        // The summary can show this ratio only if the window reads this test's store and has taken
        // in the task published above.
        EXPECT_EQ(presenter.content()->summaryContent()->summary().ratioText, QStringLiteral("3.00"));
        presenter.window()->close();
    }

    // Takes two routes from a row: a menu entry, triggered through its action, and a painted
    // control, which has to be hit at its computed place with mouse events.
    TEST_F(MainWindowCompositionTest, TheRowsOpenTheTaskInfoAndShareWindows)
    {
        publishEveryState();
        MainWindowComposition composition = quietComposition();
        MainView* content = showComposed(composition);
        ASSERT_NE(content, nullptr);
        // The mouse events further down go to the native window handle, so the window has to be
        // exposed first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        TorrentListView* list = content->listView();
        const QString alpha = hashOf('a');
        const QString charlie = hashOf('c');
        ASSERT_GE(list->listModel().rowOf(alpha), 0);

        // Show Task Info, from the row's menu.
        std::unique_ptr<QMenu> menu(list->makeContextMenu(alpha));
        ASSERT_NE(menu, nullptr);
        QAction* info = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("Show Task Info"))
                info = action;
        ASSERT_NE(info, nullptr);
        info->trigger();
        TaskInfoWindowPresenter& infoPresenter = TaskInfoWindowPresenter::shared();
        ASSERT_NE(infoPresenter.window(), nullptr);
        EXPECT_TRUE(infoPresenter.window()->isVisible());
        EXPECT_EQ(infoPresenter.model().torrentID(), alpha);
        // The shared window must work on this composition's store, not on one it may have been
        // given earlier.
        EXPECT_EQ(infoPresenter.model().store(), store.get());
        EXPECT_EQ(infoPresenter.panel()->taskName(), QStringLiteral("Alpha Movie"));

        // The share control, pressed on the row.
        const QRectF card = list->cardRect(charlie);
        const TorrentTaskViewState task = list->tasks()[list->listModel().rowOf(charlie)];
        TorrentRowPaintState state = list->paintState(task);
        // The pointer isn't over the row yet, so hovered is set by hand to get the layout the row
        // will have when it is.
        state.hovered = true;
        const TorrentRowLayout layout = list->rowDelegate().layout(card, task, state);
        const QPoint share = layout.shareButton().center().toPoint();
        QTest::mouseMove(window->windowHandle(), list->viewport()->mapTo(window.get(), share));
        // Asks the list itself what lies at the point. If the computed layout and the list
        // disagree, the test stops here and not at a share window that never opens.
        ASSERT_EQ(list->elementAt(share), TorrentRowElement::ShareButton);
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, list->viewport()->mapTo(window.get(), share));
        // Lets events queued by the click run before the presenter is looked at.
        QApplication::processEvents();
        ShareTorrentWindowPresenter& sharePresenter = ShareTorrentWindowPresenter::shared();
        ASSERT_NE(sharePresenter.window(), nullptr);
        EXPECT_TRUE(sharePresenter.window()->isVisible());
        EXPECT_EQ(sharePresenter.model().torrentID(), charlie);
        // Compared in fully encoded form, because QUrl's default text form may decode some
        // characters.
        EXPECT_EQ(
            sharePresenter.model().shareLink(), store->shareURL(TorrentTaskID(charlie))->toString(QUrl::FullyEncoded));

        infoPresenter.window()->close();
        sharePresenter.window()->close();
    }

} // namespace
} // namespace vx::test

#include "MainWindowCompositionTest.moc"
