// The player presenter over a real store's published tasks, with a session
// provider that answers preparations when the test lets it.
#include "Features/Torrents/Views/Player/TorrentPlaybackWindowPresenter.h"

#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Features/Torrents/Playback/TorrentPlaybackCoordinator.h"
#include "Features/Torrents/Playback/TorrentPlaybackSession.h"
#include "Features/Torrents/Playback/TorrentPlaybackSessionProvider.h"
#include "Features/Torrents/Views/Player/TorrentPlaybackWindow.h"
#include "Shared/Concurrency/CancellableSleep.h"
#include "Shared/Config/AppBrand.h"
#include "Shared/Diagnostics/MemoryMonitor.h"
#include "UseCaseFixture.h"
#include "support/QtPrinters.h"
#include "support/RecordedAnalytics.h"
#include "support/ScriptedSessions.h"
#include "support/ScriptedSystemPlayer.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace vx::test {
namespace {

    // Builds a file from its path, with the name derived from it. The two numbers are the same for
    // every file made here and no assertion reads them; available = false makes the missing file.
    TorrentPlaybackFile file(const QString& path, bool available = true)
    {
        return { path, TorrentImportFileEntry::nameForPath(path), 100, 40, available };
    }

    // Reduces a list to its paths in their order, so that two lists can be compared and printed as
    // plain strings.
    QStringList paths(const TorrentPlaybackFiles& files)
    {
        QStringList result;
        for (const TorrentPlaybackFile& f : files)
            result.append(f.relativePath);
        return result;
    }

    // Gives each test a store, a presenter and one session provider that records its calls and
    // holds each preparation until release(). Tests wait for the expected calls, release an
    // answer, then look at the window, the model and the call list.
    class TorrentPlaybackWindowPresenterTest : public UseCaseFixture {
    protected:
        // Empty on purpose of the override: the base class's SetUp() does not run, and each test
        // makes the store and presenter it needs.
        void SetUp() override { }

        std::unique_ptr<TorrentStore> makeStore()
        {
            TorrentStore::Dependencies dependencies;
            dependencies.memoryMonitor = &memoryMonitor;
            // Without the refresh timer, tasks change only when a test calls publishTasks().
            dependencies.runsRefreshTimer = false;
            dependencies.clock = [this] { return now(); };
            // Drops the callback, so work the store delays through this scheduler does not run
            // during a test.
            dependencies.delayScheduler = [](QObject*, std::chrono::milliseconds, std::function<void()>) {};
            return std::make_unique<TorrentStore>(makeContainer(), std::move(dependencies));
        }

        std::unique_ptr<TorrentPlaybackWindowPresenter> makePresenter()
        {
            TorrentPlaybackWindowPresenter::Dependencies dependencies;
            // Presenters made in one test share this provider, so their calls land in one list. A
            // test with a second presenter has to clear the list first.
            dependencies.playback = sessions;
            // Looked up at each question, not copied, so a test can change the risk while a
            // preparation is under way. An unknown key gives an empty optional, meaning no result.
            dependencies.alerts.riskLevel = [this](const QString& infoHash) { return risks.value(infoHash); };
            // A modal alert is answered at once and counted.
            dependencies.alerts.runModal = [this](QMessageBox& box) {
                // Takes the place of a blocking dialog, which would stop the test. The text is
                // noted before the box is rejected, so modalAlerts lists the alerts in order.
                modalAlerts.append(box.text());
                box.reject();
            };
            return std::make_unique<TorrentPlaybackWindowPresenter>(std::move(dependencies));
        }

        // One string serves as both id and name. The risk table is filled with the same ids,
        // though the presenter asks by info hash.
        static TorrentTaskViewState task(const QString& id)
        {
            TorrentTaskViewState t;
            t.id = id;
            t.name = id;
            t.state = TorrentState::Downloading;
            return t;
        }

        // Waits for a condition instead of a fixed time. The 20 seconds are a ceiling for slow
        // machines; a condition that holds earlier ends the wait.
        bool settled(const std::function<bool()>& done) { return waitUntil(done, std::chrono::seconds(20)); }

        // Shared with the presenters, so the test can go on reading calls and active while they
        // use it.
        std::shared_ptr<GatedSessions> sessions = std::make_shared<GatedSessions>();
        QHash<QString, std::optional<TorrentSecurityRiskLevel>> risks;
        QStringList modalAlerts;
        // Its snapshot function returns an empty optional, so the store gets a monitor without any
        // memory reading.
        MemoryMonitor memoryMonitor { {}, nullptr, [] { return std::optional<ProcessMemorySnapshot>(); },
            QStringLiteral("vendrel") };
    };

    // requestFiles() is called without a presenter, so the rule for the list is checked with
    // neither window nor session.
    TEST(TorrentPlaybackWindowPresenterFiles, KeepsTheFirstOfEachPathAndAppendsTheRequestedFile)
    {
        struct Case {
            QStringList offered;
            QString requested;
            QStringList result;
        };
        // The offered order is kept. With a, b, a offered and a requested, the second a is dropped
        // and the request adds nothing, giving a, b. With a offered and c.ts requested, c.ts goes
        // to the end.
        const Case cases[] = {
            { { "a.mp4", "b.mkv" }, "b.mkv", { "a.mp4", "b.mkv" } },
            { { "a.mp4", "b.mkv", "a.mp4" }, "a.mp4", { "a.mp4", "b.mkv" } },
            { { "a.mp4" }, "c.ts", { "a.mp4", "c.ts" } },
            { {}, "c.ts", { "c.ts" } },
        };
        for (const Case& c : cases) {
            TorrentPlaybackFiles offered;
            for (const QString& path : c.offered)
                offered.append(file(path));
            EXPECT_EQ(paths(TorrentPlaybackWindowPresenter::requestFiles(offered, file(c.requested))), c.result)
                << c.offered.join(',').toStdString() << " + " << c.requested.toStdString();
        }
        // This is the English form, the brand name followed by a separate word.
        EXPECT_EQ(TorrentPlaybackWindowPresenter::playerWindowTitle(), AppBrand::displayName() + " Player");
    }

    // Follows one window through three presentations: a first file, the same file while it is
    // still being prepared, and another task's files.
    TEST_F(TorrentPlaybackWindowPresenterTest, PresentsPreparesAndReusesTheOneWindow)
    {
        auto store = makeStore();
        auto presenter = makePresenter();
        const TorrentTaskViewState t1 = task("t1");
        store->publishTasks({ t1, task("t2") });

        presenter->present(file("a.mp4"), { file("a.mp4") }, t1, *store);
        TorrentPlaybackWindow* window = presenter->window();
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle(), TorrentPlaybackWindowPresenter::playerWindowTitle());
        // The size for a single offered file. The two files presented further down make the same
        // window 137 pixels taller.
        EXPECT_EQ(window->size(), QSize(900, 676));
        EXPECT_EQ(presenter->model().taskID(), TorrentTaskID("t1"));
        // The calls arrive asynchronously, so their number is awaited before the order is
        // compared. The preparation stays held after this, which gives the second present()
        // something to meet.
        ASSERT_TRUE(settled([&] { return sessions->calls.size() == 2; }));
        EXPECT_EQ(sessions->calls, QStringList({ "stop requested", "prepare a.mp4" }));

        // The same file again while it prepares: the window only comes forward.
        presenter->present(file("a.mp4"), { file("a.mp4") }, t1, *store);
        // That nothing happens cannot be awaited, so this gives an unwanted stop or preparation 50
        // ms to show up.
        QTest::qWait(50);
        EXPECT_EQ(sessions->calls.size(), 2);

        sessions->release();
        // The model gets this id when a prepared session is handed to it, so the tests use it as
        // the sign that playback has begun.
        ASSERT_TRUE(settled([&] { return presenter->model().fileAvailabilitySessionID().has_value(); }));
        // ASSERT, because the next line dereferences the session.
        ASSERT_TRUE(sessions->active) << sessions->calls.join(", ").toStdString();
        EXPECT_EQ(presenter->model().fileAvailabilitySessionID(), sessions->active->id());

        // Another task's files: the same window, re-sized for its list, the
        // model reconfigured, and a new preparation after a stop.
        presenter->present(file("b.mkv"), { file("b.mkv"), file("c.mkv") }, task("t2"), *store);
        EXPECT_EQ(presenter->window(), window);
        EXPECT_EQ(window->size(), QSize(900, 813));
        EXPECT_EQ(presenter->model().taskID(), TorrentTaskID("t2"));
        // Two calls from the first file and two from this one; mid(2) then compares just the new
        // pair. The second preparation is left unanswered, as only the request for it matters
        // here.
        ASSERT_TRUE(settled([&] { return sessions->calls.size() == 4; }));
        EXPECT_EQ(sessions->calls.mid(2), QStringList({ "stop requested", "prepare b.mkv" }));
    }

    // Two preparations overlap here, and the answer to the one given up must not replace the file
    // chosen later.
    TEST_F(TorrentPlaybackWindowPresenterTest, ASecondFileWhileTheFirstPreparesDropsTheFirst)
    {
        auto store = makeStore();
        auto presenter = makePresenter();
        const TorrentTaskViewState t1 = task("t1");
        store->publishTasks({ t1 });
        presenter->present(file("a.mp4"), { file("a.mp4"), file("b.mp4") }, t1, *store);
        // The first preparation has to be under way before another file is chosen, or there would
        // be nothing to drop.
        ASSERT_TRUE(settled([&] { return sessions->calls.size() == 2; }));

        // The request changes at once, which is why the same choice repeated below already counts
        // as the request's own file.
        presenter->selectFile(file("b.mp4"));
        // Choosing the request's own file, or one not offered, does nothing.
        presenter->selectFile(file("b.mp4"));
        presenter->selectFile(file("z.mp4"));
        ASSERT_TRUE(settled([&] { return sessions->calls.size() == 4; }));
        // Two stop and prepare pairs, and no others from the two choices that do nothing. Each new
        // preparation follows a stop.
        EXPECT_EQ(
            sessions->calls, QStringList({ "stop requested", "prepare a.mp4", "stop requested", "prepare b.mp4" }));
        sessions->release(); // the first one's answer, cancelled
        sessions->release();
        ASSERT_TRUE(settled([&] { return presenter->model().fileAvailabilitySessionID().has_value(); }));
        // Both the stream and the current file must be b.mp4. A late answer for a.mp4 that was
        // still accepted would show up in one of them.
        EXPECT_EQ(presenter->model().streamDescriptor()->relativePath, "b.mp4");
        EXPECT_EQ(presenter->model().currentFile()->relativePath, "b.mp4");
    }

    // Here the session is stopped from outside and the presenter has to react to the reason, the
    // reverse of the other tests, where the presenter asks for the stop.
    TEST_F(TorrentPlaybackWindowPresenterTest, StopReasonsCloseTheWindowFailTheModelOrOnlyEndTheActivity)
    {
        using Reason = TorrentPlaybackStopReason;
        using Phase = TorrentPlaybackWindowModel::Phase;
        struct Case {
            Reason reason;
            bool closes;
            std::optional<Phase> phase;
        };
        // Rows that close expect preparing, the phase a model has when it is idle. Lost storage
        // keeps the window open to show the failure, and a requested stop ends the activity
        // without a failure.
        const Case cases[] = {
            { Reason::TaskRemoved, true, Phase::preparing() },
            { Reason::TaskUpdated, true, Phase::preparing() },
            { Reason::ApplicationTerminating, true, Phase::preparing() },
            { Reason::StorageUnavailable, false, Phase::failed(TorrentPlaybackFailureReason::Unavailable) },
            { Reason::Requested, false, Phase::preparing() },
        };
        auto store = makeStore();
        auto presenter = makePresenter();
        const TorrentTaskViewState t1 = task("t1");
        store->publishTasks({ t1 });
        // All rows share one presenter and its window, so each must end with the window closed and
        // its stops finished. Otherwise a late stop would land in the next row's call list.
        for (const Case& c : cases) {
            const QString label = toString(c.reason);
            sessions->calls.clear();
            presenter->present(file("a.mp4"), { file("a.mp4") }, t1, *store);
            sessions->release();
            ASSERT_TRUE(settled([&] { return presenter->model().fileAvailabilitySessionID().has_value(); }))
                << label.toStdString();
            // Held separately, so the row keeps its own session whatever the provider does with
            // active during the stop.
            const auto session = sessions->active;
            runToEnd(session->stop(c.reason));
            // visible is negated, so the comparison reads as "was closed" against the row's flag.
            EXPECT_EQ(!presenter->window()->isVisible(), c.closes) << label.toStdString();
            EXPECT_FALSE(presenter->model().fileAvailabilitySessionID()) << label.toStdString();
            EXPECT_EQ(presenter->model().phase(), *c.phase) << label.toStdString();
            EXPECT_FALSE(presenter->listActivity()) << label.toStdString();
            if (c.closes) {
                // Closing ended playback: no request, sessions stopped as asked.
                EXPECT_FALSE(presenter->currentRequest()) << label.toStdString();
                // Closing starts the stop but does not wait for it, so the call list is read after
                // the stops have finished.
                runToEnd(presenter->waitForSessionStops());
                EXPECT_EQ(sessions->calls.last(), "stop requested") << label.toStdString();
            }
            // Ends the request in the rows that left the window open; in the others the window is
            // closed already.
            presenter->window()->close();
            runToEnd(presenter->waitForSessionStops());
        }
    }

    // Two refusals that must not prepare anything: the missing file still opens the window to tell
    // about it, while the risky task opens none.
    TEST_F(TorrentPlaybackWindowPresenterTest, AMissingFileFailsWithoutPreparingAndHighRiskOpensNothing)
    {
        auto store = makeStore();
        auto presenter = makePresenter();
        const TorrentTaskViewState t1 = task("t1");
        store->publishTasks({ t1, task("risky") });

        int failures = 0;
        // Adds one for each change that ends in a failed phase, so a failure repeated with the
        // same reason is counted again. Comparing phases alone could not show that.
        QObject::connect(&presenter->model(), &TorrentPlaybackWindowModel::phaseChanged,
            [&] { failures += presenter->model().phase().isFailed(); });
        presenter->present(file("gone.mp4", false), { file("gone.mp4", false) }, t1, *store);
        EXPECT_EQ(presenter->model().phase(),
            TorrentPlaybackWindowModel::Phase::failed(TorrentPlaybackFailureReason::FileMissing));
        // Read straight after present(), without a wait: the failure is set during the call, while
        // the stop and the alert follow later.
        EXPECT_EQ(failures, 1);
        ASSERT_TRUE(settled([&] { return !sessions->calls.isEmpty(); }));
        EXPECT_EQ(sessions->calls, QStringList({ "stop playbackFailed" })) << "no preparation for a missing file";
        // The missing-file alert is a sheet on the player window.
        ASSERT_TRUE(settled([&] { return presenter->window()->findChild<QDialog*>() != nullptr; }));
        // Dismissed so that the search after the second request finds a new alert and not this
        // one.
        presenter->window()->findChild<QDialog*>()->reject();
        // Asked for again while that failure shows: failed afresh, told again.
        QTest::qWait(10);
        presenter->present(file("gone.mp4", false), { file("gone.mp4", false) }, t1, *store);
        // The phase holds the same value as before, so the count reaches 2 only if the model goes
        // through the failure again.
        EXPECT_EQ(failures, 2);
        ASSERT_TRUE(settled([&] { return presenter->window()->findChild<QDialog*>() != nullptr; }));
        presenter->window()->findChild<QDialog*>()->reject();
        presenter->window()->close();
        runToEnd(presenter->waitForSessionStops());

        // A task the scan found high risk: refused before anything opens.
        auto fresh = makePresenter();
        // The risk is in place before this presenter is asked, and the presenter is a new one, so
        // it has no window from the earlier part.
        risks.insert("risky", TorrentSecurityRiskLevel::HighRisk);
        sessions->calls.clear();
        fresh->present(file("a.mp4"), { file("a.mp4") }, task("risky"), *store);
        EXPECT_FALSE(fresh->window());
        EXPECT_FALSE(fresh->currentRequest());
        // Leaves time for a stop or a preparation that must not come.
        QTest::qWait(50);
        EXPECT_TRUE(sessions->calls.isEmpty());
        EXPECT_EQ(modalAlerts, QStringList({ "Security Scan Result" })) << "no window to hang it on";
    }

    // Covers a failed preparation, a retry of the kept request and the closing of the window, all
    // on one presenter.
    TEST_F(TorrentPlaybackWindowPresenterTest, ClosingTheWindowEndsPlaybackAndAPreparationFailureShowsInTheModel)
    {
        auto store = makeStore();
        auto presenter = makePresenter();
        const TorrentTaskViewState t1 = task("t1");
        store->publishTasks({ t1 });
        sessions->failsUnavailable = true;
        presenter->present(file("a.mp4"), { file("a.mp4") }, t1, *store);
        sessions->release();
        ASSERT_TRUE(settled([&] { return presenter->model().phase().isFailed(); }));
        EXPECT_EQ(presenter->model().phase(),
            TorrentPlaybackWindowModel::Phase::failed(TorrentPlaybackFailureReason::Unavailable));
        // The failed phase is visible before the stop has necessarily been recorded, so the stop
        // is awaited separately.
        ASSERT_TRUE(settled([&] { return sessions->calls.last() == "stop playbackFailed"; }));
        EXPECT_TRUE(presenter->currentRequest()) << "kept for Try Again";

        // Try Again prepares the same request again.
        sessions->failsUnavailable = false;
        presenter->retry();
        // The failure is gone as soon as retry() returns, before the new preparation is answered.
        EXPECT_EQ(presenter->model().phase(), TorrentPlaybackWindowModel::Phase::preparing());
        sessions->release();
        ASSERT_TRUE(settled([&] { return presenter->model().fileAvailabilitySessionID().has_value(); }));

        // Cleared once playback runs, so the list at the end holds just what closing caused.
        sessions->calls.clear();
        presenter->window()->close();
        // Request and task are dropped during close() itself; the session's stop is what has to be
        // waited for.
        EXPECT_FALSE(presenter->currentRequest());
        EXPECT_FALSE(presenter->model().taskID());
        runToEnd(presenter->waitForSessionStops());
        EXPECT_EQ(sessions->calls, QStringList({ "stop requested" }));
    }

    // Plays one file through a scripted player and compares what is reported to analytics with
    // what the task's row is told. Its presenter is made by hand, since makePresenter() sets no
    // analytics.
    TEST_F(TorrentPlaybackWindowPresenterTest, ReportsOpensResumesAndStatusesAndMarksTheRowThatPlays)
    {
        auto store = makeStore();
        const auto recorded = std::make_shared<RecordedAnalytics>();
        // Declared before the presenter, which gets a bare pointer to it, so the service outlives
        // its user.
        const auto analytics = makeRecordedAnalyticsService(
            recorded, sandbox.path(QStringLiteral("Preferences/analytics.ini")), [this] { return now(); });
        TorrentPlaybackWindowPresenter::Dependencies dependencies;
        dependencies.playback = sessions;
        dependencies.analytics = analytics.get();
        dependencies.alerts.riskLevel = [](const QString&) { return std::optional<TorrentSecurityRiskLevel>(); };
        TorrentPlaybackWindowPresenter presenter(std::move(dependencies));
        // Guarded pointers, because the players belong to whoever receives them from the factory.
        // An entry turns null when its player is deleted.
        QList<QPointer<ScriptedPlayer>> players;
        presenter.model().setSystemPlayerFactory([&](const QUrl&, PlaybackVideoOutput*) {
            auto made = std::make_unique<ScriptedPlayer>();
            players.append(made.get());
            return made;
        });
        sessions->feedsTheSystemPlayer = true;
        QList<std::optional<TorrentPlaybackListActivity>> activities;
        // Reads the value at the moment of the signal, which gives the history of published
        // activities that the end of the test goes through.
        QObject::connect(&presenter, &TorrentPlaybackPresenting::listActivityChanged,
            [&] { activities.append(presenter.listActivity()); });

        TorrentTaskViewState t1 = task("t1");
        // 100 × 1024, expected further down in the band "100kbps_1mbps".
        t1.downloadRate = 102400;
        store->publishTasks({ t1 });
        // The upper-case ending and the folder are deliberate input: the reported file type has to
        // be the lower-case "mp4".
        const TorrentPlaybackFile clip { "Clips/clip.MP4", "clip.MP4", 1000, 25, true };
        presenter.present(clip, { clip }, t1, *store);
        // Reported during present(), before the preparation has been released.
        const auto opened = recorded->named("player_opened");
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].parameters.value("task_state"), "Downloading");
        EXPECT_EQ(opened[0].parameters.value("playable_state"), "streaming");
        EXPECT_EQ(opened[0].parameters.value("file_type"), "mp4");

        sessions->release();
        ASSERT_TRUE(settled([&] { return !players.isEmpty(); }));
        ScriptedPlayer& player = *players.last();
        EXPECT_EQ(recorded->named("player_status_shown").size(), 1u) << "buffering";
        using A = TorrentPlaybackListActivity;
        // Buffering counts as playing for the row, at progress 0 because no time has been reported
        // yet.
        EXPECT_EQ(presenter.listActivity(), (A { A::Kind::Playing, TorrentTaskID("t1"), 0 })) << "buffering plays";
        // The player now has a length of 120. The time 30 reported below gives 30 / 120 = 0.25,
        // the progress expected in the paused activity.
        player.becomeReady(120);
        player.report(ScriptedPlayer::Status::Playing);
        Q_EMIT player.timeReported(30);
        player.report(ScriptedPlayer::Status::Paused);
        EXPECT_EQ(presenter.listActivity(), (A { A::Kind::Paused, TorrentTaskID("t1"), 0.25 }));

        // Resuming reports the buffer and the rate band; pausing reports nothing.
        presenter.togglePlayback(TorrentTaskID("other"));
        EXPECT_TRUE(recorded->named("player_play_clicked").empty()) << "another task's toggle does nothing";
        // The player is paused, so this toggle is a resume and is reported as a click on play.
        presenter.togglePlayback(TorrentTaskID("t1"));
        const auto clicked = recorded->named("player_play_clicked");
        ASSERT_EQ(clicked.size(), 1u);
        EXPECT_EQ(clicked[0].parameters.value("buffer_percent").toInt(), 2);
        EXPECT_EQ(clicked[0].parameters.value("download_speed_bucket"), "100kbps_1mbps");
        player.report(ScriptedPlayer::Status::Playing);
        // The player is playing now, so the same call pauses, and the number of play clicks must
        // stay at 1.
        presenter.togglePlayback(TorrentTaskID("t1"));
        EXPECT_EQ(recorded->named("player_play_clicked").size(), 1u);

        // Every stall into buffering is told; a failure too, and the row is let go.
        player.report(ScriptedPlayer::Status::Playing);
        // The signal carries no value, so the field has to be set before it is emitted. The same
        // goes for the item status below.
        player.bufferEmpty = true;
        Q_EMIT player.playbackBufferEmptyChanged();
        player.status = TorrentPlaybackSystemPlayer::ItemStatus::Failed;
        Q_EMIT player.itemStatusChanged();
        QStringList statuses;
        // Collects the status types in the order they were sent, so repeats and order are both
        // compared.
        for (const auto& event : recorded->named("player_status_shown"))
            statuses.append(event.parameters.value("status_type").toString());
        // At the start, while the resumed player waits to play, at the stall, and the failure.
        EXPECT_EQ(statuses, QStringList({ "buffering", "buffering", "buffering", "unsupported_format" }));
        EXPECT_FALSE(presenter.listActivity());
        // Without this check an empty history would pass the loop below without comparing
        // anything.
        EXPECT_FALSE(activities.isEmpty());
        // Starts at 1 so that each entry has one before it; equal neighbours would mean a signal
        // without a change.
        for (qsizetype i = 1; i < activities.size(); ++i)
            EXPECT_NE(activities[i], activities[i - 1]) << "an unchanged value is not published again";
        presenter.window()->close();
        runToEnd(presenter.waitForSessionStops());
    }

    // The session has ended before the presenter can listen for its stop, so no later notice can
    // be counted on. The presenter has to act on the reason already there.
    TEST_F(TorrentPlaybackWindowPresenterTest, ASessionStoppedBeforeItsHandlerIsHandledAtOnce)
    {
        auto store = makeStore();
        auto presenter = makePresenter();
        const TorrentTaskViewState t1 = task("t1");
        store->publishTasks({ t1 });
        sessions->stopsBeforeHandingOver = TorrentPlaybackStopReason::TaskRemoved;
        presenter->present(file("a.mp4"), { file("a.mp4") }, t1, *store);
        sessions->release();
        // A removed task closes the window, as in the table of stop reasons, though the stop came
        // before the handover.
        ASSERT_TRUE(settled([&] { return !presenter->window()->isVisible(); }));
        EXPECT_FALSE(presenter->currentRequest());
        EXPECT_FALSE(presenter->model().fileAvailabilitySessionID()) << "never started";
        runToEnd(presenter->waitForSessionStops());
    }

    // The risk is asked about again when the preparation is answered. The first question, at
    // present(), found nothing.
    TEST_F(TorrentPlaybackWindowPresenterTest, AScanTurningHighRiskDuringPreparationStopsAndClosesOnDismissal)
    {
        auto store = makeStore();
        auto presenter = makePresenter();
        const TorrentTaskViewState t1 = task("t1");
        store->publishTasks({ t1 });
        presenter->present(file("a.mp4"), { file("a.mp4") }, t1, *store);
        // Waits until the preparation is under way, so that the first risk check is over before
        // the result changes.
        ASSERT_TRUE(settled([&] { return sessions->calls.size() == 2; }));
        risks.insert("t1", TorrentSecurityRiskLevel::HighRisk);
        sessions->release();
        // One alert, as a sheet on the player window that shows the task.
        ASSERT_TRUE(settled([&] { return presenter->window()->findChild<QMessageBox*>() != nullptr; }));
        // Counts all message boxes under the window, so a second alert for the same finding would
        // fail here.
        EXPECT_EQ(presenter->window()->findChildren<QMessageBox*>().size(), 1);
        EXPECT_EQ(presenter->window()->findChild<QMessageBox*>()->text(), "Security Scan Result");
        EXPECT_FALSE(presenter->model().fileAvailabilitySessionID()) << "the prepared session is not played";
        EXPECT_FALSE(presenter->listActivity());
        runToEnd(presenter->waitForSessionStops());
        // The prepared session is given up with an ordinary stop, not with the one for failed
        // playback.
        EXPECT_EQ(sessions->calls.last(), "stop requested");
        // Playback has already ended here, yet the window must stay, since the alert hangs on it
        // until it is dismissed.
        EXPECT_TRUE(presenter->window()->isVisible());
        presenter->window()->findChild<QMessageBox*>()->accept();
        ASSERT_TRUE(settled([&] { return !presenter->window()->isVisible(); })) << "dismissal closes the window";
        // With a window to carry the alert, the modal route through runModal must not have been
        // used as well.
        EXPECT_TRUE(modalAlerts.isEmpty());
        runToEnd(presenter->waitForSessionStops());
    }

} // namespace
} // namespace vx::test
