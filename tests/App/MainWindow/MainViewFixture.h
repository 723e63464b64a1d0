/*
 * Gives the main window tests a view on a real store, builders for task data and recorders for
 * what the view sends out. SetUp creates the store and the analytics service; a test then calls
 * open, which builds the view from dependencies(), and feeds it through publish, which also runs
 * the event loop so that the view can react before the test goes on. Work the store delays is
 * dropped, while work the view delays is collected until runDelayed. The view is handed raw
 * pointers to the store and the service, so the window has to go before them.
 */
#pragma once

#include "App/MainView.h"
#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Features/Torrents/Import/AddTorrentConfirmationPresenting.h"
#include "Shared/Analytics/AnalyticsService.h"
#include "Shared/Analytics/UsageAnalyticsClient.h"
#include "support/LogCapture.h"
#include "support/RecordedAnalytics.h"
#include "support/RecordingBreadcrumbs.h"

#include "UseCaseFixture.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vx::test {

// Keeps every usage event the service sends.
// Shows no confirmation panels: every call is answered with nothing. Tests
// that want to see what was presented override present().
class NoConfirmationPanels : public AddTorrentConfirmationPresenting {
public:
    // The callback is dropped without being run, so a test that depends on it must override this
    // method.
    void present(AddTorrentConfirmationWindowModel*, std::function<void()>) override { }
    void close(AddTorrentConfirmationWindowModel*) override { }
    QWidget* panel(const AddTorrentConfirmationWindowModel*) const override { return nullptr; }
    QWidget* activePanel() const override { return nullptr; }
    void showStartPicker(const QRect&, AddTorrentConfirmationWindowModel*) override { }
    void closeStartPicker() override { }
    void showGroupPicker(const QRect&, AddTorrentConfirmationWindowModel*) override { }
    void closeGroupPicker() override { }
};

// Derives flags and progress from the state so that they agree. Completed is paused and finished
// at 1.0, Seeding is finished but not paused, and Paused stays at 0.4. Files, source and start
// date are left for the caller to set.
inline TorrentTaskViewState makeTask(const QString& id, const QString& name, TorrentState state)
{
    TorrentTaskViewState task;
    task.id = id;
    task.name = name;
    task.state = state;
    // Depends on the length of the id alone: each 40-character id gives 40 × 60 = 2400 seconds, so
    // 08:40. Tasks named through hashOf therefore share one date, and a test about date order has
    // to set its own.
    task.addedDate = QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC).addSecs(id.size() * 60);
    task.isPaused = state == TorrentState::Paused || state == TorrentState::Completed;
    task.isFinished = state == TorrentState::Seeding || state == TorrentState::Completed;
    task.isSeeding = state == TorrentState::Seeding;
    task.progress = task.isFinished ? 1.0f : 0.4f;
    task.totalSize = 1'000'000;
    return task;
}

// Makes an id with the length of a hexadecimal SHA-1 info hash: hashOf('a') is forty times a.
// Letters after f keep the length but are not hexadecimal digits.
inline QString hashOf(char c)
{
    return QString(40, QLatin1Char(c));
}

// The main window over the real task store: the use-case container runs on
// the fixture's loopback engine session and SQLite sandbox; the test publishes
// the task list itself and never starts the store's session. Task actions,
// usage events, breadcrumbs and log lines are recorded.
class MainViewFixture : public UseCaseFixture {
protected:
    void SetUp() override
    {
        UseCaseFixture::SetUp();
        TorrentStore::Dependencies dependencies;
        dependencies.clock = [this] { return now(); };
        // Drops the callback, so nothing the store delays through this scheduler ever runs during
        // a test.
        dependencies.delayScheduler = [](QObject*, std::chrono::milliseconds, std::function<void()>) {};
        dependencies.runsRefreshTimer = false;
        store = std::make_unique<TorrentStore>(makeContainer(), std::move(dependencies));

        analyticsService = makeRecordedAnalyticsService(
            analyticsClient, sandbox.path(QStringLiteral("Preferences/analytics.ini")), [this] { return now(); });
    }

    void TearDown() override
    {
        // The window deletes the view, which still points at the store and the service. If a test
        // has already reset the window, this does nothing.
        window.reset();
        store.reset();
        UseCaseFixture::TearDown();
    }

    // Returns a fresh set that a test may change before handing it to open. The callbacks capture
    // the fixture and write into its members.
    MainView::Dependencies dependencies()
    {
        MainView::Dependencies d;
        d.store = store.get();
        d.analytics = analyticsService.get();
        d.dispatch = [this](const TorrentAction& action) { dispatched.push_back(action); };
        // Takes the list and leaves an empty one behind, so each pending command is delivered
        // once.
        d.takePendingAppCommands = [this] { return std::exchange(pendingCommands, {}); };
        d.disablesTorrentSession = true;
        d.reduceMotion = true; // the field takes its width at once
        d.delayScheduler = [this](QObject*, std::chrono::milliseconds delay, std::function<void()> callback) {
            delayed.push_back({ delay, std::move(callback) });
        };
        d.downloadPath = sandbox.makeDir(QStringLiteral("Downloads"));
        d.dataRootPath = sandbox.makeDir(QStringLiteral("DataRoot"));
        return d;
    }

    // The view as the central widget of a shown main window.
    MainView& open(std::optional<MainView::Dependencies> custom = std::nullopt, QSize size = QSize(1000, 700))
    {
        // A second call in the same test replaces the window and deletes the earlier view, so
        // references returned before are no longer valid.
        window = std::make_unique<QMainWindow>();
        // The window is the parent and deletes the view; the raw pointer in the fixture is only
        // for access.
        view = new MainView(custom ? std::move(*custom) : dependencies(), window.get());
        window->setCentralWidget(view);
        window->resize(size);
        window->show();
        QApplication::processEvents();
        return *view;
    }

    // A task in every state, with file lists for the file-type filter.
    void publishEveryState()
    {
        TorrentTaskViewStates tasks;
        auto add = [&](char c, const QString& name, TorrentState state, const QString& file = {}) {
            TorrentTaskViewState task = makeTask(hashOf(c), name, state);
            if (!file.isEmpty())
                task.files = { TorrentImportFileEntry { .path = file, .name = file, .size = 900'000 } };
            tasks.append(task);
        };
        add('a', QStringLiteral("Alpha Movie"), TorrentState::Downloading, QStringLiteral("alpha.mkv"));
        add('b', QStringLiteral("Bravo Album"), TorrentState::Seeding, QStringLiteral("bravo.flac"));
        add('c', QStringLiteral("Charlie Paused"), TorrentState::Paused, QStringLiteral("charlie.iso"));
        add('d', QStringLiteral("Delta Done"), TorrentState::Completed, QStringLiteral("delta.jpg"));
        add('e', QStringLiteral("Echo Checking"), TorrentState::Checking, QStringLiteral("echo.mkv"));
        add('f', QStringLiteral("Foxtrot Unknown"), TorrentState::Unknown, QStringLiteral("notes.txt"));
        // Built without the helper because it needs a start date, one day after the fixture's
        // clock. It is also the only task here without a file.
        TorrentTaskViewState scheduled = makeTask(hashOf('g'), QStringLiteral("Golf Scheduled"), TorrentState::Paused);
        scheduled.scheduledStartDate = now().addDays(1);
        tasks.append(scheduled);
        publish(tasks);
    }

    void publish(const TorrentTaskViewStates& tasks)
    {
        store->publishTasks(tasks);
        QApplication::processEvents();
    }

    // Changes a task as a publication of the store would.
    void republish(const QString& id, const std::function<void(TorrentTaskViewState&)>& change)
    {
        // Changes a local list and hands it back through publish. An unknown id publishes the same
        // tasks again unchanged.
        TorrentTaskViewStates tasks = store->tasks();
        for (TorrentTaskViewState& task : tasks) {
            if (task.id == id)
                change(task);
        }
        publish(tasks);
    }

    static QStringList idsOf(const TorrentTaskViewStates& tasks)
    {
        QStringList ids;
        for (const TorrentTaskViewState& task : tasks)
            ids.append(task.id);
        return ids;
    }

    TorrentMultiSelectionState selecting(std::initializer_list<char> ids)
    {
        TorrentMultiSelectionState selection;
        for (char c : ids)
            selection.selectedIDs.insert(hashOf(c));
        // Reading the first element of an empty list would be undefined. Otherwise the first
        // letter becomes the anchor: for { 'b', 'a' } it is the id of 'b'.
        if (ids.size() > 0)
            selection.anchorID = hashOf(*ids.begin());
        return selection;
    }

    QStringList breadcrumbMessages() const
    {
        QStringList messages;
        for (const auto& crumb : crumbs.breadcrumbs())
            messages.append(crumb.message);
        return messages;
    }

    RecordingBreadcrumbs crumbs;
    LogCapture logs;
    std::unique_ptr<TorrentStore> store;
    // Shared with the service, so a test can read the recorded events while the service is still
    // using the recorder.
    std::shared_ptr<RecordedAnalytics> analyticsClient = std::make_shared<RecordedAnalytics>();
    std::unique_ptr<AnalyticsService> analyticsService;
    std::vector<TorrentAction> dispatched;
    // Delayed work the window asked for, run when the test says so.
    struct Delayed {
        std::chrono::milliseconds delay;
        std::function<void()> callback;
    };
    std::vector<Delayed> delayed;
    void runDelayed()
    {
        // The list is swapped out before the loop, so a callback may schedule more work without
        // disturbing the iteration. That work waits for the next call. The recorded delay is not
        // waited for.
        for (Delayed& item : std::exchange(delayed, {}))
            item.callback();
    }
    QList<AddTorrentSheet::Mode> pendingCommands;
    std::unique_ptr<QMainWindow> window;
    // Not cleared when the window is destroyed. A test that resets the window itself should set
    // this to null first.
    MainView* view = nullptr;
};

} // namespace vx::test
