// Writes checkpoints in a loop until it is killed; the checkpoint crash test
// kills it with SIGKILL at a random moment and then inspects the store.
#include "Features/Torrents/Infrastructure/Persistence/CoreDataTorrentTaskRepository.h"
#include "Shared/Persistence/PersistenceController.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <cstdio>

using namespace vx;

namespace {

QCoro::Task<> checkpointForever(CoreDataTorrentTaskRepository& repository, QList<TorrentTaskStoredTask> tasks)
{
    for (int round = 1;; ++round) {
        QList<TorrentTaskCheckpoint> checkpoints;
        for (const TorrentTaskStoredTask& task : tasks) {
            TorrentTaskCheckpoint checkpoint;
            checkpoint.id = task.record.id;
            checkpoint.name = task.record.name;
            checkpoint.addedDate = task.record.addedDate;
            // A row's size always equals the length of its resume data, so a
            // torn write would show.
            const int size = 4096 + (round * 37 + int(checkpoints.size())) % 16384;
            checkpoint.resumeData = QByteArray(size, char('a' + round % 26));
            checkpoint.totalSize = size;
            checkpoint.totalDownloaded = size / 2;
            checkpoint.totalUploaded = round;
            checkpoints << checkpoint;
        }
        const auto result = co_await repository.saveCheckpoints(checkpoints);
        if (!result) {
            std::fprintf(stderr, "checkpoint failed: %s\n", qPrintable(result.error().localizedDescription()));
            QCoreApplication::exit(2);
            co_return;
        }
        if (round == 1) {
            std::printf("ready\n");
            std::fflush(stdout);
        }
        // The main thread writes too, as the refresh pass would.
        QList<TorrentTaskControlState> controls;
        for (const TorrentTaskStoredTask& task : tasks) {
            TorrentTaskControlState control = task.control;
            control.stopSeedingRatioOverride = round;
            controls << control;
        }
        if (!repository.saveControlStates(controls))
            QCoreApplication::exit(3);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 64;
    PersistenceController persistence(QString::fromLocal8Bit(argv[1]));
    CoreDataTorrentTaskRepository repository(persistence);
    auto tasks = repository.loadAll();
    if (!tasks)
        return 4;
    auto loop = checkpointForever(repository, *tasks);
    return app.exec();
}
