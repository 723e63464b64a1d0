// Task info: the open window redrawing one publication of a task with 10,000
// files (goal: under 8 ms), over the benchmarks' offline task store. Each
// publication moves the rates and a fifth of the files on, as a refresh tick
// with the file-list reload would; the figure is the publication with the
// window's redraw and a paint of the whole window (more than the repaint of
// what changed). The whole-window paint alone is printed beside it.

#include "Features/Torrents/Views/TaskWindows/TaskInfoWindowPresenter.h"

#include "BenchSupport.h"
#include "OfflineTaskStore.h"
#include "TaskWindowsBench.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace vx::bench {

namespace {

    constexpr int fileCount = 10000;

    TorrentTaskViewState largeTask()
    {
        TorrentTaskViewState task;
        task.id = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
        task.name = QStringLiteral("A very large collection");
        task.savePath = QStringLiteral("/data/Downloads/A very large collection");
        task.addedDate = QDateTime::currentDateTime().addDays(-2);
        task.state = TorrentState::Downloading;
        task.numPeers = 40;
        task.numSeeds = 12;
        task.downloadRate = 4'000'000;
        task.uploadRate = 300'000;
        for (int i = 0; i < fileCount; ++i) {
            const QString name = QStringLiteral("Disc %1/Track %2 - some longer title of the piece.flac")
                                     .arg(i / 100 + 1)
                                     .arg(i % 100 + 1, 2, 10, QLatin1Char('0'));
            task.files.append({ .path = name,
                .name = TorrentImportFileEntry::nameForPath(name),
                .size = 40'000'000 + i,
                .downloadedBytes = (i * 7919) % 40'000'000,
                .fileIndex = i });
            task.totalSize += 40'000'000 + i;
        }
        task.totalDownloaded = task.totalSize / 3;
        return task;
    }

    // The next tick: rates and totals on, every fifth file (from `round`) further.
    void advance(TorrentTaskViewState& task, int round)
    {
        task.downloadRate = 4'000'000 + round * 1024;
        task.totalDownloaded += 4'000'000;
        task.totalUploaded += 300'000;
        task.numPeers = 40 + round % 7;
        for (qsizetype i = round % 5; i < task.files.size(); i += 5)
            task.files[i].downloadedBytes = std::min(task.files[i].size, task.files[i].downloadedBytes + 65'536);
    }

    void print(const char* name, const std::vector<double>& ms, const char* goal)
    {
        std::printf("%-52s median %8.3f ms   p99 %8.3f ms   (%zu runs)   goal %s\n", name, median(ms),
            percentile(ms, 0.99), ms.size(), goal);
    }

} // namespace

void taskInfoWindowFigures(const Arguments& args)
{
    const int runs = intArgument(args, "runs", 41);
    QTemporaryDir folder;
    OfflineTaskStore offline(folder.path());
    TorrentStore& store = offline.store();
    TorrentTaskViewState task = largeTask();
    store.publishTasks({ task });

    TaskInfoWindowPresenter presenter;
    presenter.present(task.id, store);
    QWidget* window = presenter.window();
    QApplication::processEvents();
    (void)window->grab();

    std::vector<double> publication;
    std::vector<double> repaintOnly;
    for (int round = 0; round < runs; ++round) {
        advance(task, round);
        const TorrentTaskViewStates tasks { task };
        publication.push_back(timedMs([&] {
            store.publishTasks(tasks);
            (void)window->grab();
        }));
        repaintOnly.push_back(timedMs([&] { (void)window->grab(); }));
        QApplication::processEvents();
    }
    if (presenter.panel()->fileModel()->rowCount() != fileCount)
        std::printf("  (the window shows %d files, not %d)\n", presenter.panel()->fileModel()->rowCount(), fileCount);
    print("task info: publication drawn (10,000 files)", publication, "< 8 ms");
    print("task info: whole-window paint alone", repaintOnly, "-");
    window->close();
}

} // namespace vx::bench
