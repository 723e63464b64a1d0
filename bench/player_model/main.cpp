// What the player window's model costs the main thread while the store keeps
// publishing its task list: 2,000 tasks published through a store over SQLite
// in a scratch folder, the watched task holding 500 playable files that are on
// disk. Figures, medians over many rounds:
// - an unchanged publication: the list changes elsewhere (other tasks' rates),
//   the watched task does not (goal: 0.2 ms);
// - one changed file entry of the watched task: the file list is rebuilt with
//   its 500 existence checks (goal: 5 ms);
// - normalizedPlaybackRanges over 20,000 ranges, in any order and in the
//   order a player reports them (goal: 2 ms).
// The model's part is its handler of the store's publication, called with the
// lists the store published; the whole publication through the store (with the
// model watching) is printed beside it.

#include "Features/Torrents/Playback/Player/TorrentPlaybackRanges.h"
#include "Features/Torrents/Playback/Player/TorrentPlaybackWindowModel.h"

#include "BenchSupport.h"
#include "OfflineTaskStore.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

using namespace vx;

namespace {

constexpr int taskCount = 2'000;
constexpr int watchedFileCount = 500;
constexpr int rangeCount = 20'000;
constexpr qint64 fileSize = 4096;

QString idOf(int n)
{
    return QStringLiteral("%1").arg(n, 40, 16, QLatin1Char('0'));
}

TorrentTaskViewState makeTask(int n, const QString& savePath)
{
    TorrentTaskViewState task;
    task.id = idOf(n);
    task.name = QStringLiteral("Task %1").arg(n);
    task.state = TorrentState::Downloading;
    task.savePath = savePath;
    task.addedDate = QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC).addSecs(n);
    task.totalSize = 1'000'000;
    task.totalDownloaded = 400'000;
    task.progress = 0.4f;
    const QString file = QStringLiteral("Task %1/video.mkv").arg(n);
    task.files = { TorrentImportFileEntry {
        .path = file, .name = QStringLiteral("video.mkv"), .size = 1'000'000, .downloadedBytes = 400'000 } };
    return task;
}

// The watched task: complete files on disk, so every rebuild checks each one.
TorrentTaskViewState makeWatchedTask(const QString& savePath)
{
    TorrentTaskViewState task = makeTask(0, savePath);
    task.name = QStringLiteral("Season");
    task.state = TorrentState::Seeding;
    task.files.clear();
    for (int i = 0; i < watchedFileCount; ++i) {
        const QString name = QStringLiteral("Episode %1.%2").arg(i, 3, 10, QLatin1Char('0')).arg(i % 2 ? "mkv" : "mp4");
        task.files.append(TorrentImportFileEntry { .path = QStringLiteral("Season/Disc %1/").arg(i / 50) + name,
            .name = name,
            .size = fileSize,
            .downloadedBytes = fileSize,
            .isSelected = true });
    }
    task.totalSize = task.totalDownloaded = fileSize * watchedFileCount;
    task.progress = 1;
    task.isFinished = true;
    return task;
}

bool writeFiles(const TorrentTaskViewState& task)
{
    const QByteArray payload(int(fileSize), 'x');
    for (const TorrentImportFileEntry& entry : task.files) {
        const QString path = QDir(task.savePath).filePath(entry.path);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(payload) != payload.size())
            return false;
    }
    return true;
}

QList<TorrentPlaybackBufferedRange> makeRanges(double duration)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> start(-10, duration + 10);
    std::uniform_real_distribution<double> length(-0.05, 0.5);
    QList<TorrentPlaybackBufferedRange> ranges;
    ranges.reserve(rangeCount);
    for (int i = 0; i < rangeCount; ++i) {
        const double s = start(random);
        ranges.append({ s, s + length(random) });
    }
    // A few a player can report while it loads.
    ranges[10] = { std::numeric_limits<double>::quiet_NaN(), 5 };
    ranges[20] = { 5, std::numeric_limits<double>::infinity() };
    return ranges;
}

template <class Work> std::vector<double> timeRounds(int rounds, Work work)
{
    std::vector<double> ms;
    ms.reserve(size_t(rounds));
    for (int r = 0; r < rounds; ++r)
        ms.push_back(bench::timedMs([&] { work(r); }));
    return ms;
}

void print(const char* figure, const std::vector<double>& values, double goal = 0)
{
    const bench::Spread spread = bench::spreadOf(values);
    std::printf("%-52s median %8.4f ms  p99 %8.4f  min %8.4f  max %8.4f", figure, spread.median,
        bench::percentile(values, 0.99), spread.min, spread.max);
    if (goal > 0)
        std::printf("  (goal <= %.1f ms)", goal);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const bench::Arguments args = bench::parseArguments(argc, argv);
    const int rounds = bench::intArgument(args, "runs", 201);

    // A scratch parent, when given, comes before the options.
    const bool hasScratchParent = argc > 1 && !QByteArray(argv[1]).startsWith("--");
    QTemporaryDir scratch(bench::scratchTemplate(hasScratchParent ? argc : 1, argv, QStringLiteral("player_model")));
    if (!scratch.isValid()) {
        std::fprintf(stderr, "no scratch folder\n");
        return 1;
    }
    bench::keepRunDataIn(scratch.path());
    const QString savePath = scratch.filePath(QStringLiteral("Downloads"));

    // The lists a refresh would publish: every task's rates move each time;
    // the watched task's entries change only in the "changed" lists.
    // The watched task comes last: the model looks it up in every publication.
    TorrentTaskViewStates base;
    base.reserve(taskCount);
    for (int n = 1; n < taskCount; ++n)
        base.append(makeTask(n, savePath));
    base.append(makeWatchedTask(savePath));
    const qsizetype watchedIndex = base.size() - 1;
    if (!writeFiles(base[watchedIndex])) {
        std::fprintf(stderr, "could not write the watched task's files\n");
        return 1;
    }
    const auto withRates = [&](int tick, bool changesWatchedFile) {
        TorrentTaskViewStates tasks = base;
        for (qsizetype i = 0; i < watchedIndex; ++i)
            tasks[i].downloadRate = 1000 * ((tick + i) % 97) + 1;
        // Every pass builds its lists afresh: equal entries, no shared data.
        tasks[watchedIndex] = makeWatchedTask(savePath);
        if (changesWatchedFile)
            tasks[watchedIndex].files[250].name = QStringLiteral("Episode 250 (%1).mkv").arg(tick % 2);
        return tasks;
    };

    bench::OfflineTaskStore offline(scratch.path());
    TorrentStore& store = offline.store();

    // The published forms, as the model receives them from the store.
    const int variants = 8;
    std::vector<TorrentTaskViewStates> unchangedLists, changedLists;
    for (int v = 0; v < variants; ++v) {
        store.publishTasks(withRates(v, false));
        unchangedLists.push_back(store.tasks());
    }
    for (int v = 0; v < variants; ++v) {
        store.publishTasks(withRates(v, true));
        changedLists.push_back(store.tasks());
    }
    store.publishTasks(withRates(0, false));

    const TorrentTaskViewState watched = store.tasks().constLast();
    const TorrentPlaybackFiles files = TorrentPlaybackFile::playableFiles(watched.files, {});
    TorrentPlaybackFiles available = files;
    for (TorrentPlaybackFile& file : available)
        file.isLocallyAvailable = true;
    TorrentPlaybackWindowModel model;
    model.configure(TorrentTaskID(watched.id), available.constFirst(), available, watched, store);
    if (model.files().size() != watchedFileCount) {
        std::fprintf(stderr, "the model lists %lld files, not %d\n", qlonglong(model.files().size()), watchedFileCount);
        return 1;
    }
    int missing = 0;
    for (const TorrentPlaybackFile& file : model.files())
        missing += file.isLocallyAvailable ? 0 : 1;
    std::printf("player_model: %d tasks, watched task with %d files on disk (%d seen missing), %d rounds per figure\n",
        taskCount, watchedFileCount, missing, rounds);

    const auto unchanged = timeRounds(rounds, [&](int r) { model.handleTasks(unchangedLists[size_t(r % variants)]); });
    const auto changed = timeRounds(rounds, [&](int r) { model.handleTasks(changedLists[size_t(r % variants)]); });
    print("model: unchanged publication (watched task same)", unchanged, 0.2);
    print("model: one changed file entry (500 existence checks)", changed, 5);

    // The same through the store, its own pass included.
    std::vector<TorrentTaskViewStates> unchangedInputs, changedInputs;
    for (int v = 0; v < variants; ++v) {
        unchangedInputs.push_back(withRates(v + 1, false));
        changedInputs.push_back(withRates(v + 1, true));
    }
    const auto storeUnchanged
        = timeRounds(rounds, [&](int r) { store.publishTasks(unchangedInputs[size_t(r % variants)]); });
    const auto storeChanged
        = timeRounds(rounds, [&](int r) { store.publishTasks(changedInputs[size_t(r % variants)]); });
    std::printf("(the store's figures include its own pass over the 2,000 tasks)\n");
    print("store + model: unchanged publication", storeUnchanged);
    print("store + model: one changed file entry", storeChanged);

    // In any order, and ordered as a player reports its loaded ranges.
    const QList<TorrentPlaybackBufferedRange> ranges = makeRanges(7200);
    QList<TorrentPlaybackBufferedRange> ordered = ranges;
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    qsizetype sink = 0;
    const auto normalized = timeRounds(rounds, [&](int) { sink += normalizedPlaybackRanges(ranges, 7200.0).size(); });
    const auto normalizedOrdered
        = timeRounds(rounds, [&](int) { sink += normalizedPlaybackRanges(ordered, 7200.0).size(); });
    print("normalizedPlaybackRanges: 20,000 ranges, any order", normalized, 2);
    print("normalizedPlaybackRanges: 20,000 ranges, in order", normalizedOrdered, 2);
    std::printf("(checksum %lld)\n", qlonglong(sink));
    return 0;
}
