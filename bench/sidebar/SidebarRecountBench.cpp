// What the sidebar's part of a task publication costs: the five filter counts
// recomputed over 10,000 tasks in every state (goal: under 1 ms per
// publication). The sidebar's own reaction is timed between two handlers of
// the store's signal connected before and after it, so the rest of the
// publication is left out; the store publishes as a refresh pass would, with
// rates moving. Medians and spread of the runs, wall and thread CPU.

#include "SidebarRecountBench.h"

#include "Features/Sidebar/Views/SidebarView.h"
#include "Features/Torrents/Application/Store/TorrentStore.h"

#include "BenchSupport.h"
#include "MixedTaskStates.h"
#include "OfflineTaskStore.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <random>
#include <vector>

namespace vx::bench {

namespace {

void printSpread(const char* label, const Spread& spread)
{
    std::printf("%-40s median %.3f ms  (min %.3f, max %.3f)\n", label, spread.median, spread.min, spread.max);
}

} // namespace

void sidebarRecountFigures(const Arguments& args)
{
    const int runs = std::max(3, intArgument(args, "runs", 41));
    constexpr int taskCount = 10'000;

    QTemporaryDir folder;
    OfflineTaskStore offline(folder.path());
    TorrentStore& store = offline.store();

    Stopwatch reaction;
    double cpuStart = 0;
    std::vector<double> wall;
    std::vector<double> cpu;
    bool measuring = false;
    QObject::connect(&store, &TorrentStore::tasksChanged, [&] {
        reaction.restart();
        cpuStart = threadCpuMs();
    });
    // Never shown: its card models fetch nothing.
    SidebarView::Dependencies dependencies;
    dependencies.store = &store;
    SidebarView sidebar(std::move(dependencies));
    QObject::connect(&store, &TorrentStore::tasksChanged, [&] {
        if (!measuring)
            return;
        wall.push_back(reaction.elapsedMs());
        cpu.push_back(threadCpuMs() - cpuStart);
    });

    const QDateTime now(QDate(2026, 12, 16), QTime(14, 0));
    TorrentTaskViewStates tasks = mixedTaskStates(taskCount, now);
    store.publishTasks(tasks);
    QApplication::processEvents();

    std::mt19937 random(7);
    measuring = true;
    for (int run = 0; run < runs; ++run) {
        for (TorrentTaskViewState& task : tasks)
            task.downloadRate = qint64(random() % 5'000'000);
        store.publishTasks(tasks);
        QApplication::processEvents();
    }
    measuring = false;

    std::printf("sidebar: %d tasks, %d publications; counts all %lld, in progress %lld, seeding %lld, "
                "scheduled %lld, completed %lld\n",
        taskCount, runs, sidebar.count(SidebarItem::All), sidebar.count(SidebarItem::Downloading),
        sidebar.count(SidebarItem::Seeding), sidebar.count(SidebarItem::Scheduled),
        sidebar.count(SidebarItem::Completed));
    printSpread("recount per publication, wall", spreadOf(wall));
    printSpread("recount per publication, thread CPU", spreadOf(cpu));
    std::printf("target: under 1 ms per publication\n");
}

} // namespace vx::bench
