// Times what the one-second refresh costs the main thread in the task model:
// reducing every task from record, control state and engine status, then
// composing the visible list (sidebar filter, file-type filter, search, sort)
// as the main window does. Prints the median and spread of several passes.

#include "Features/Torrents/Model/TorrentStateReducer.h"
#include "Features/Torrents/Model/TorrentTaskListFilter.h"

#include "BenchSupport.h"

#include <QCoreApplication>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using namespace vx;

namespace {

// What one reduction reads for one task. makeInputs leaves status empty for about a tenth of the
// tasks and never sets previous, so every reduction here runs without an earlier snapshot.
struct TaskInputs {
    TorrentTaskRecord record;
    TorrentTaskControlState control;
    std::optional<TorrentEngineStatus> status;
    std::optional<TorrentRestoreSnapshot> previous;
};

std::vector<TaskInputs> makeInputs(int count)
{
    // The fixed seed gives the same tasks on each run, which keeps figures comparable. All fields
    // draw from this one generator, so adding, removing or reordering a draw changes the data of
    // everything after it.
    std::mt19937 random(42);
    const QStringList words { "Ubuntu", "debian", "Fedora", "Big Buck Bunny", "Sintel", "tears of steel", "Album",
        "Podcast", "Photos", "Linux ISO" };
    const QStringList extensions { "mkv", "mp4", "flac", "iso", "png", "txt" };
    const QDateTime base = QDateTime::fromString("2024-01-01T00:00:00Z", Qt::ISODate);
    std::vector<TaskInputs> inputs;
    inputs.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        TaskInputs in;
        // The index in hex, zero-padded to the 40 digits of a BitTorrent v1 info-hash: 255 becomes
        // 38 zeros and "ff". Each task thus has its own ID.
        const QString hash = QStringLiteral("%1").arg(i, 40, 16, QLatin1Char('0'));
        in.record.id = TorrentTaskID(hash);
        in.record.guid = hash;
        // The index suffix keeps names unique although the words repeat, so the sort by name meets
        // no equal names.
        in.record.name = words[int(random() % words.size())] + QStringLiteral(" %1").arg(i);
        in.record.source = TorrentTaskSource::magnet(QStringLiteral("magnet:?xt=urn:btih:") + hash);
        in.record.savePath = QStringLiteral("/home/user/Downloads");
        in.record.addedDate = base.addSecs(qint64(random() % 1'000'000));
        in.record.totalSize = qint64(random() % 4'000'000'000LL);
        in.control.id = in.record.id;
        // One draw picks the task's situation, so the cases never overlap: 0 is paused by hand, 1
        // scheduled, 2 without engine status, 3 finished and seeding, 4 checking, and 5 to 9 plain
        // transfers, about half of the list.
        const int kind = int(random() % 10);
        if (kind == 0)
            in.control.pauseReason = TorrentPauseReason::Manual;
        if (kind == 1) {
            in.control.pauseReason = TorrentPauseReason::Scheduled;
            in.control.scheduledStartDate = base.addSecs(qint64(random() % 100'000));
        }
        if (kind != 2) { // a tenth has no engine torrent
            TorrentEngineStatus s;
            s.id = in.record.id;
            s.name = in.record.name;
            s.totalSize = in.record.totalSize;
            // The size can be 0, and qMax then makes the divisor 1, which avoids a modulo by zero
            // and gives 0 bytes downloaded. For any other size the result stays below the total.
            s.totalDownloaded = qint64(random() % qMax<qint64>(in.record.totalSize, 1));
            s.progress = s.totalSize > 0 ? float(double(s.totalDownloaded) / double(s.totalSize)) : 0;
            s.isFinished = kind == 3;
            s.isSeeding = kind == 3;
            s.isChecking = kind == 4;
            // Follows the control state, so the engine reports a pause for kinds 0 and 1 only and
            // the two sources agree.
            s.isPaused = in.control.pauseReason.has_value();
            s.downloadRate = qint64(random() % 5'000'000);
            s.uploadRate = qint64(random() % 500'000);
            s.numPeers = qint64(random() % 50);
            s.numSeeds = qint64(random() % 20);
            const int files = 1 + int(random() % 4);
            for (int f = 0; f < files; ++f) {
                const QString name
                    = QStringLiteral("part %1.%2").arg(f).arg(extensions[int(random() % extensions.size())]);
                // Sizes are split by integer division and the remainder is dropped: 10 bytes over
                // 3 files give 3 each, so the entries can add up to slightly less than the task's
                // total.
                s.files.append(TorrentImportFileEntry { .path = in.record.name + QLatin1Char('/') + name,
                    .name = name,
                    .size = s.totalSize / files,
                    .downloadedBytes = s.totalDownloaded / files,
                    .isSelected = true });
            }
            in.status = s;
        }
        inputs.push_back(std::move(in));
    }
    return inputs;
}

// Each run is timed separately and the first one counts too, so a pass that needs warming up must
// be run beforehand.
template <class Pass> bench::Spread time(int runs, Pass pass)
{
    std::vector<double> ms;
    for (int r = 0; r < runs; ++r)
        ms.push_back(bench::timedMs(pass));
    return bench::spreadOf(std::move(ms));
}

void print(const char* what, const bench::Spread& f)
{
    std::printf("%-48s median %7.3f ms  (min %7.3f, max %7.3f)\n", what, f.median, f.min, f.max);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    constexpr int taskCount = 10'000;
    constexpr int runs = 21;
    const std::vector<TaskInputs> inputs = makeInputs(taskCount);
    // Taken once, so every pass reduces against the same instant and does the same work.
    const QDateTime now = QDateTime::currentDateTimeUtc();

    TorrentTaskViewStates tasks;
    const auto reduceAll = [&] {
        // The new list is built while tasks still holds the previous one, so two full lists exist
        // at the peak. Releasing the old one falls inside the timed pass.
        TorrentTaskViewStates reduced;
        reduced.reserve(taskCount);
        for (const TaskInputs& in : inputs)
            reduced.append(TorrentStateReducer::reduce(
                in.record, in.control, in.status, in.previous, TorrentTaskPresentationOverlay::empty(), now));
        tasks = std::move(reduced);
    };
    // Fills tasks before anything is timed, so even the first timed reduction replaces a full list
    // as the later ones do.
    reduceAll();

    const std::map<SidebarItem, TorrentSortConfiguration> configs = TorrentSortConfiguration::defaultsBySidebarItem();
    // Adds up the sizes of the composed lists and is printed at the end, so the compiler cannot
    // drop the work as unused.
    std::size_t sink = 0;
    const auto compose = [&](std::optional<SidebarItem> item, TorrentFileTypeFilter filter, const QString& search,
                             const std::map<SidebarItem, TorrentSortConfiguration>& c) {
        // The arguments are copied because the closure outlives this call, while tasks stays a
        // reference so that each run reads the latest reduced list.
        return [&, item, filter, search, c] { sink += size_t(composeTaskList(tasks, item, filter, search, c).size()); };
    };
    std::map<SidebarItem, TorrentSortConfiguration> byName = configs;
    byName[SidebarItem::All] = { TorrentSortDimension::Name, TorrentSortOrder::Ascending };

    const auto allFigures = [&](const char* allocator) {
        std::printf("model_pipeline: %d tasks, %d runs per figure, %s\n", taskCount, runs, allocator);
        print("reduce all tasks", time(runs, reduceAll));
        print("list: all, default sort",
            time(runs, compose(SidebarItem::All, TorrentFileTypeFilter::AllTypes, {}, configs)));
        print("list: in progress, default sort",
            time(runs, compose(SidebarItem::Downloading, TorrentFileTypeFilter::AllTypes, {}, configs)));
        print("list: all, video filter, default sort",
            time(runs, compose(SidebarItem::All, TorrentFileTypeFilter::Video, {}, configs)));
        print("list: search \"linux\", default sort",
            time(runs, compose(SidebarItem::All, TorrentFileTypeFilter::AllTypes, QStringLiteral("linux"), configs)));
        print("list: all, sort by name",
            time(runs, compose(SidebarItem::All, TorrentFileTypeFilter::AllTypes, {}, byName)));
        // Timed as one pass because the medians of the separate steps need not add up to the
        // median of both together.
        print("refresh pass: reduce + list (all, default)", time(runs, [&] {
            reduceAll();
            sink += size_t(
                composeTaskList(tasks, SidebarItem::All, TorrentFileTypeFilter::AllTypes, {}, configs).size());
        }));
        print("refresh pass: reduce + list (search, by name)", time(runs, [&] {
            reduceAll();
            sink += size_t(composeTaskList(
                tasks, SidebarItem::All, TorrentFileTypeFilter::AllTypes, QStringLiteral("linux"), byName)
                               .size());
        }));
    };

    // A pass allocates and frees lists of several MB. glibc serves those with
    // mmap or trims them off the heap top, so each pass can fault the pages in
    // again; the second set keeps them in the heap, as an application can by
    // raising the same thresholds at start-up.
    allFigures("default allocator");
    // mallopt acts on the whole process from the call onward, so the default figures must be taken
    // before it.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    allFigures("mmap threshold 64 MiB, trim threshold 256 MiB");
    // The target is only printed, not checked: the exit code is 0 whatever the figures say.
    std::printf("target: a refresh pass under 10 ms for %d tasks (checksum %zu)\n", taskCount, sink);
    return 0;
}
