/*
 * Times the task store at 10,000 tasks, on a database in a scratch folder. The stages build on
 * each other: the inserts fill the store, the loads read it back and supply the tasks, three
 * rounds of checkpoints rewrite those tasks, and the last stage reopens the resulting file. During
 * each checkpoint round a timer on the main thread keeps saving control states while a watch on
 * the same event loop records its gaps, so the figures show what the background write costs the
 * user interface. Any failed step ends the run with exit code 1.
 */
#include "Features/Torrents/Infrastructure/Persistence/CoreDataTorrentTaskRepository.h"
#include "Shared/Persistence/DatabaseCompatibility.h"
#include "Shared/Persistence/PersistenceController.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vx;
using namespace std::chrono_literals;
using bench::median;

namespace {

// With 64 KiB each, one checkpoint round carries 625 MiB of resume data.
constexpr int taskCount = 10'000;
constexpr int resumeBytes = 64 * 1024;

// Writes the number as 40 hexadecimal digits with leading zeros, the length of a SHA-1 info hash:
// 255 becomes 38 zeros followed by ff. Different numbers give different ids.
QString infoHash(int n)
{
    return QStringLiteral("%1").arg(n, 40, 16, QLatin1Char('0'));
}

// Builds the same record for the same number on every run. Resume data is left unset here, so the
// first checkpoint round is the one that brings it in.
TorrentTaskRecord recordFor(int n)
{
    TorrentTaskRecord record;
    record.id = TorrentTaskID(infoHash(n));
    record.guid = QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
    record.name = QStringLiteral("Task %1").arg(n);
    record.source = TorrentTaskSource::magnet(QStringLiteral("magnet:?xt=urn:btih:") + infoHash(n));
    record.savePath = QStringLiteral("/home/user/Downloads");
    // Dates are one millisecond apart, so no two tasks share one and the order by date follows the
    // number.
    record.addedDate = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + n, Qt::UTC);
    record.totalSize = 1'000'000'000;
    return record;
}

// Stops `stalls` and says how long the main thread's event loop went without
// running its 1 ms timer: the longest gap and how many gaps exceed 5 ms.
QString stopStallWatch(bench::EventLoopWatch& stalls)
{
    // The watch has to stop before it is read, so that the formatting below does not count as a
    // gap.
    stalls.stop();
    return QStringLiteral("longest main-thread stall %1 ms, stalls over 5 ms: %2 in %3 s")
        .arg(stalls.longestGapMs(), 0, 'f', 2)
        .arg(stalls.gapsOver())
        .arg(stalls.watchedSeconds(), 0, 'f', 1);
}

// Saves one task's control state from the main thread's event loop every few
// milliseconds, as the application does while the user works, and keeps how
// long each call took: a call waits for the checkpoint writer's lock.
class ControlStateWrites {
public:
    // Keeps a reference to the repository, which must outlive this object, and its own copy of the
    // ids. The list must not be empty, since write() takes a remainder by its size.
    ControlStateWrites(CoreDataTorrentTaskRepository& repository, QList<TorrentTaskID> ids)
        : repository_(repository)
        , ids_(std::move(ids))
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(3);
        // The handler runs on the thread that owns the timer, so each write blocks the main thread
        // for as long as it takes. The timer is a member and goes with the object, which ends the
        // connection that captured it.
        QObject::connect(&timer_, &QTimer::timeout, [this] { write(); });
    }
    void start()
    {
        // Durations and failures start anew for each round, but next_ does not: a later round
        // carries on with the task after the last one written.
        durations_.clear();
        failures_ = 0;
        timer_.start();
    }
    QString stop()
    {
        timer_.stop();
        // Without a single call there is no longest value, and reading the back of an empty vector
        // would be undefined.
        if (durations_.empty())
            return QStringLiteral("no saveControlState call ran");
        std::vector<double> sorted = durations_;
        std::sort(sorted.begin(), sorted.end());
        // Takes the value at 99 percent of the sorted list: with 200 calls that is index 198, the
        // second longest.
        const double p99 = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
        return QStringLiteral(
            "longest main-thread saveControlState %1 ms (median %2 ms, 99th percentile %3 ms, %4 calls, %5 failed)")
            .arg(sorted.back(), 0, 'f', 2)
            .arg(median(durations_), 0, 'f', 2)
            .arg(p99, 0, 'f', 2)
            .arg(sorted.size())
            .arg(failures_);
    }

private:
    void write()
    {
        // The index goes up before the parity test below. The first call writes the first id with
        // a manual pause, the second call the second id with no pause reason, and so on in turn,
        // going back to the first id after the last.
        TorrentTaskControlState control { ids_[next_++ % ids_.size()] };
        if (next_ % 2)
            control.pauseReason = TorrentPauseReason::Manual;
        // Only the save is timed; building the control state stays outside the figure. A failed
        // call is timed and counted like the others and does not stop the timer.
        QElapsedTimer clock;
        clock.start();
        const bool ok = repository_.saveControlState(control).ok();
        durations_.push_back(clock.nsecsElapsed() / 1e6);
        failures_ += ok ? 0 : 1;
    }
    CoreDataTorrentTaskRepository& repository_;
    QList<TorrentTaskID> ids_;
    QTimer timer_;
    std::vector<double> durations_;
    qsizetype next_ = 0;
    int failures_ = 0;
};

QCoro::Task<int> run(QString folder)
{
    PersistenceController persistence(folder + QStringLiteral("/CoreData/VendrelStore.sqlite"));
    CoreDataTorrentTaskRepository repository(persistence);

    QElapsedTimer clock;
    clock.start();
    for (int n = 0; n < taskCount; ++n) {
        const TorrentTaskRecord record = recordFor(n);
        if (!repository.upsert(record, TorrentTaskControlState { record.id })) {
            std::fprintf(stderr, "insert failed\n");
            co_return 1;
        }
    }
    std::printf("insert %d tasks (one transaction each): %.1f ms\n", taskCount, clock.nsecsElapsed() / 1e6);

    std::vector<double> loads;
    QList<TorrentTaskStoredTask> tasks;
    for (int run = 0; run < 5; ++run) {
        // The reading is taken right after loadAll() returns, so neither the count check nor the
        // copy into tasks is part of the figure.
        clock.restart();
        auto all = repository.loadAll();
        loads.push_back(clock.nsecsElapsed() / 1e6);
        if (!all || all->size() != taskCount) {
            std::fprintf(stderr, "load failed\n");
            co_return 1;
        }
        tasks = *all;
    }
    std::printf("load all %d tasks: median %.1f ms of 5 (target < 200 ms)\n", taskCount, median(loads));

    // The machines are shared: the longest stall of an idle event loop is the
    // floor the checkpoint figures are to be read against.
    bench::EventLoopWatch stalls(5ms);
    stalls.start();
    co_await QCoro::sleepFor(std::chrono::seconds(2));
    std::printf("idle event loop for comparison: %s\n", qPrintable(stopStallWatch(stalls)));

    QList<TorrentTaskID> ids;
    for (const TorrentTaskStoredTask& task : tasks)
        ids << task.record.id;
    ControlStateWrites controlWrites(repository, ids);

    const char* rounds[] = { "first resume data", "changed resume data, same size", "unchanged" };
    for (int round = 0; round < 3; ++round) {
        QList<TorrentTaskCheckpoint> checkpoints;
        checkpoints.reserve(taskCount);
        // The fill is a, b, b for rounds 0, 1 and 2, and totalDownloaded below is 1, 2, 2. Round 2
        // thus sends exactly what round 1 stored, which is what makes it the unchanged case.
        const char fill = char('a' + (round < 2 ? round : 1));
        for (const TorrentTaskStoredTask& task : tasks) {
            TorrentTaskCheckpoint checkpoint;
            checkpoint.id = task.record.id;
            checkpoint.name = task.record.name;
            checkpoint.addedDate = task.record.addedDate;
            checkpoint.totalSize = task.record.totalSize;
            checkpoint.totalDownloaded = round < 2 ? round + 1 : 2;
            QByteArray resume(resumeBytes, fill);
            // Overwrites the start of the blob with the task's id, as many bytes as the id is
            // long. Every task gets different data while the size stays at 64 KiB.
            resume.replace(0, task.record.id.rawValue.size(), task.record.id.rawValue.toLatin1());
            checkpoint.resumeData = resume;
            checkpoints << checkpoint;
        }
        stalls.start();
        controlWrites.start();
        clock.restart();
        auto pending = repository.saveCheckpoints(checkpoints);
        // Time spent inside the call before it hands back its task. The main thread can run
        // nothing else in that stretch, so it is reported apart from the total.
        const double beforeSuspending = clock.nsecsElapsed() / 1e6;
        // While this waits, the event loop runs the control state timer and the stall watch; both
        // measure the main thread only because it is free here.
        const auto result = co_await std::move(pending);
        const double elapsed = clock.nsecsElapsed() / 1e6;
        const QString controlText = controlWrites.stop();
        const QString stallText = stopStallWatch(stalls);
        if (!result) {
            std::fprintf(stderr, "checkpoint failed: %s\n", qPrintable(result.error().localizedDescription()));
            co_return 1;
        }
        std::printf(
            "checkpoint %d tasks x 64 KiB (%s): %.1f ms (target < 2000 ms); main thread inside the call %.2f ms; "
            "%s (target < 5 ms)\n",
            taskCount, rounds[round], elapsed, beforeSuspending, qPrintable(stallText));
        std::printf("  during that checkpoint: %s (target < 5 ms)\n", qPrintable(controlText));
        // Checkpoints come 10 s apart in the application; the writer copies the
        // log into the database file in the meantime.
        co_await QCoro::sleepFor(std::chrono::seconds(8));
    }
    std::printf("store file: %.1f MiB\n", QFileInfo(persistence.storeLocation()).size() / (1024.0 * 1024.0));

    // Store start-up on this store (warm page cache): the task table's
    // structure check alone, then the whole open (compatibility gate, that
    // check, schema, stamp) as the application does it at launch.
    std::vector<double> checks;
    std::vector<double> opens;
    for (int run = 0; run < 3; ++run) {
        clock.restart();
        const auto checked = DatabaseCompatibility::checkTaskTableStructure(persistence.storeLocation());
        checks.push_back(clock.nsecsElapsed() / 1e6);
        if (!checked) {
            std::fprintf(stderr, "task table check failed: %s\n", qPrintable(checked.error().localizedDescription()));
            co_return 1;
        }
        // The inner scope destroys the reopened store before the clock is read, so this figure
        // covers closing as well as opening. The first controller still has the same file open.
        clock.restart();
        {
            PersistenceController reopened(persistence.storeLocation());
        }
        opens.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::printf("store start-up with %d tasks: open %.1f ms median of 3, of which task table check (quick_check) "
                "%.1f ms\n",
        taskCount, median(opens), median(checks));
    co_return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir scratch(bench::scratchTemplate(argc, argv, QStringLiteral("vx-repository-bench")));
    if (!scratch.isValid())
        return 1;
    bench::keepRunDataIn(scratch.path());
    qputenv("QT_LOGGING_RULES", "*.info=false");
    return bench::runOnEventLoop(app, [&] { return run(scratch.path()); });
}
