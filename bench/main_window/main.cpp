// Times the main window's work on the main thread for 1,000 tasks of 20
// files: composing the visible list (search over task and file names, a
// file-type filter, a sort by name) and the whole window update that follows
// a publication of the task store. The store runs over a real use-case
// container whose engine session is never started; the tasks are published
// directly, as a refresh pass would.

#include "App/MainView.h"
#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Shared/UI/Appearance/AppearanceManager.h"

#include "BenchSupport.h"
#include "OfflineTaskStore.h"

#include <QApplication>
#include <QMainWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using namespace vx;

namespace {

// Builds a synthetic task list from a fixed seed, so two calls with the same counts return the
// same tasks and timings stay comparable between runs. The order of the random draws matters:
// adding, removing or moving one changes every value drawn after it.
TorrentTaskViewStates makeTasks(int count, int filesPerTask)
{
    std::mt19937 random(7);
    const QStringList words { "Ubuntu", "debian", "Fedora", "Big Buck Bunny", "Sintel", "tears of steel", "Album",
        "Podcast", "Photos", "Linux ISO" };
    const QStringList extensions { "mkv", "mp4", "flac", "iso", "png", "txt" };
    const TorrentState states[] = { TorrentState::Downloading, TorrentState::Seeding, TorrentState::Paused,
        TorrentState::Completed, TorrentState::Checking };
    const QDateTime base = QDateTime::fromString("2024-01-01T00:00:00Z", Qt::ISODate);
    TorrentTaskViewStates tasks;
    tasks.reserve(count);
    for (int i = 0; i < count; ++i) {
        TorrentTaskViewState task;
        // The id is the index in hex, padded with zeros to 40 digits: task 255 gets 38 zeros and
        // then "ff". Distinct indices therefore give distinct ids.
        task.id = QStringLiteral("%1").arg(i, 40, 16, QLatin1Char('0'));
        task.name = words[int(random() % words.size())] + QStringLiteral(" %1").arg(i);
        task.addedDate = base.addSecs(qint64(random() % 1'000'000));
        task.state = states[random() % 5];
        // The flags are derived from the state so that they can't contradict it. A Completed task
        // is paused and finished but not seeding, a Seeding one is finished and not paused, and a
        // Checking one has all three flags false and a progress of 0.5.
        task.isPaused = task.state == TorrentState::Paused || task.state == TorrentState::Completed;
        task.isFinished = task.state == TorrentState::Seeding || task.state == TorrentState::Completed;
        task.isSeeding = task.state == TorrentState::Seeding;
        task.progress = task.isFinished ? 1.0f : 0.5f;
        task.totalSize = qint64(random() % 4'000'000'000LL);
        for (int f = 0; f < filesPerTask; ++f) {
            // With 20 files the names run from "part 0" to "part 19", so the text "part 1" occurs
            // in 11 of them: part 1 itself and parts 10 to 19. The search in main relies on this
            // pattern.
            const QString name = QStringLiteral("part %1.%2").arg(f).arg(extensions[int(random() % extensions.size())]);
            // The integer division drops the remainder, so the file sizes can add up to slightly
            // less than the total: 1,000,005 bytes over 20 files gives 50,000 each, 1,000,000
            // together.
            task.files.append(TorrentImportFileEntry {
                .path = task.name + QLatin1Char('/') + name, .name = name, .size = task.totalSize / filesPerTask });
        }
        tasks.append(task);
    }
    return tasks;
}

void print(const char* what, const bench::Spread& f)
{
    std::printf("%-52s median %7.3f ms  (min %7.3f, max %7.3f)\n", what, f.median, f.min, f.max);
}

// Grabs the window at 1000 x 700 and at its minimum width with the search
// expanded, in the light and the dark appearance, into `folder`.
void takeScreenshots(QMainWindow& window, MainView& view, TorrentStore& store, const QString& folder)
{
    TorrentTaskViewStates tasks = makeTasks(24, 3);
    store.publishTasks(tasks);
    for (const char* mode : { "light", "dark" }) {
        AppearanceManager::apply(QString::fromLatin1(mode));
        // The light pass leaves the search expanded with a text in it, so both are reset here
        // before the wide picture of the dark pass.
        view.setTorrentSearchText(QString());
        view.handleSearchCollapseRequest();
        window.resize(1000, 700);
        // Handling one event can post another, as a resize does with a layout request, so several
        // passes let the layout settle before the grab.
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
        window.grab().save(folder + QStringLiteral("/main_window_1000x700_%1.png").arg(QLatin1String(mode)));

        view.expandSearchField();
        view.setTorrentSearchText(QStringLiteral("part"));
        view.updateSortDimension(TorrentSortDimension::FileSize);
        view.selectFileTypeFilter(TorrentFileTypeFilter::Video);
        // The hint is read after the search field is expanded and the filter chosen, so that it
        // can reflect the toolbar in that condition.
        window.resize(window.minimumSizeHint().width(), 700);
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
        window.grab().save(folder + QStringLiteral("/main_window_minimum_search_%1.png").arg(QLatin1String(mode)));
        std::printf("%s: minimum width %d, titles %s, field %.0f\n", mode, window.width(),
            view.currentToolbarLayout().showsMenuTitles ? "shown" : "hidden",
            view.currentToolbarLayout().searchFieldWidth);
        // Filter and sort go back to their defaults for the next appearance; the search text is
        // cleared at the top of the loop.
        view.selectFileTypeFilter(TorrentFileTypeFilter::AllTypes);
        view.updateSortDimension(TorrentSortDimension::Default);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first. A
    // value already set by the caller is kept; unset or empty becomes "offscreen", which needs no
    // display.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // An option such as --screenshots leaves the count at 41. Anything else goes through atoi and
    // is raised to at least 3, so "1" and "abc" both give 3 runs.
    const int runs = argc > 1 && argv[1][0] != '-' ? std::max(3, std::atoi(argv[1])) : 41;
    constexpr int taskCount = 1000;
    constexpr int filesPerTask = 20;

    // Locals are destroyed in reverse order: the window goes first, then the store, then this
    // folder. Keep the declarations in this order, since the view holds a pointer to the store and
    // the store is rooted in the folder.
    QTemporaryDir folder;
    const QString root = folder.path();
    bench::OfflineTaskStore offline(root);
    TorrentStore& store = offline.store();

    MainView::Dependencies dependencies;
    dependencies.store = &store;
    dependencies.disablesTorrentSession = true;
    dependencies.reduceMotion = true;
    // Actions sent by the view are dropped, so only the published tasks drive what it shows.
    dependencies.dispatch = [](const TorrentAction&) {};
    QMainWindow window;
    // The window owns the view as its parent, so there is no delete here.
    auto* view = new MainView(std::move(dependencies), &window);
    window.setCentralWidget(view);
    window.resize(1000, 700);
    // Showing the window and handling its first events before any timer starts keeps the one-time
    // setup out of the figures.
    window.show();
    QApplication::processEvents();

    // Without a folder after --screenshots this branch is skipped and the timing runs with its
    // default count.
    if (argc > 2 && QByteArray(argv[1]) == "--screenshots") {
        takeScreenshots(window, *view, store, QString::fromLocal8Bit(argv[2]));
        return 0;
    }

    TorrentTaskViewStates tasks = makeTasks(taskCount, filesPerTask);
    store.publishTasks(tasks);
    QApplication::processEvents();

    // Search, filter and sort are set once, outside the timed parts, and stay in force for every
    // figure of the first loop.
    view->setTorrentSearchText(QStringLiteral("part 1"));
    view->selectFileTypeFilter(TorrentFileTypeFilter::Video);
    view->updateSortDimension(TorrentSortDimension::Name);
    view->updateSortOrder(TorrentSortOrder::Descending);
    QApplication::processEvents();

    std::printf("main_window: %d tasks of %d files, %d runs per figure, search \"part 1\", filter Video, "
                "sort by name descending (%lld visible)\n",
        taskCount, filesPerTask, runs, qlonglong(view->visibleTorrents().size()));

    std::vector<double> compose;
    std::vector<double> update;
    std::vector<double> publication;
    // Adding up the list sizes and printing the sum at the end keeps the timed calls' results in
    // use.
    size_t sink = 0;
    std::mt19937 random(11);
    for (int run = 0; run < runs; ++run) {
        bench::Stopwatch timer;
        sink += size_t(view->visibleTorrents().size());
        compose.push_back(timer.elapsedMs());

        timer.restart();
        view->refresh();
        update.push_back(timer.elapsedMs());

        // A publication as a live refresh makes it: rates and progress move.
        for (TorrentTaskViewState& task : tasks) {
            // The new rates are drawn before the timer restarts, so the cost of making them is not
            // counted as publication.
            task.downloadRate = qint64(random() % 5'000'000);
            task.uploadRate = qint64(random() % 500'000);
        }
        timer.restart();
        store.publishTasks(tasks); // the window's update runs inside, on tasksChanged
        publication.push_back(timer.elapsedMs());
        // Events left over from the publication are handled here, untimed, so they don't spill
        // into the next round's figures.
        QApplication::processEvents();
    }
    print("visibleTorrents (search, filter, sort)", bench::spreadOf(compose));

    // The worst search: no name matches, so every file name of every task is compared.
    view->setTorrentSearchText(QStringLiteral("no such words"));
    // The Video filter and the descending name sort still apply; only the search text has changed.
    std::vector<double> scan;
    for (int run = 0; run < runs; ++run) {
        bench::Stopwatch timer;
        sink += size_t(view->visibleTorrents().size());
        scan.push_back(timer.elapsedMs());
    }
    print("visibleTorrents (search matching nothing)", bench::spreadOf(scan));
    print("window update (MainView::refresh)", bench::spreadOf(update));
    print("store publication including the window update", bench::spreadOf(publication));
    // The targets are printed for the reader to compare; missing them does not change the exit
    // code.
    std::printf("targets: visibleTorrents under 3 ms, window update under 8 ms (checksum %zu)\n", sink);
    return 0;
}
