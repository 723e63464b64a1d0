// The disk-space pass of a reconciling refresh and the one batched write of
// the control decisions every pass of it took.

#include "Features/Torrents/Application/UseCases/RefreshTorrentStatusesUseCase.h"

#include "Shared/Logging/LogManager.h"

namespace vx {

QCoro::Task<QStringList> RefreshTorrentStatusesUseCase::reconcileDiskSpacePolicy(
    PersistedTasks& tasks, const StatusesByID& statuses, const TaskIDs& excluded)
{
    QStringList pausedNames;
    // One answer per save path for the whole pass: a value that a warming read
    // brings in meanwhile waits for the next pass, so every task of a folder is
    // judged by the same number (and the cache's lock is taken once per folder).
    QHash<QString, std::optional<qint64>> freeSpaceByPath;
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        // Read without detaching: the list is shared with the cache until a task changes.
        const TorrentTaskStoredTask& task = std::as_const(tasks)[i];
        // 1.-2. Another rule owns unreachable locations; finished tasks need no space.
        if (excluded.contains(task.record.id)
            || task.control.pauseReason == TorrentPauseReason::DownloadLocationUnavailable)
            continue;
        const auto found = statuses.constFind(task.record.id);
        if (found == statuses.cend())
            continue;
        const TorrentEngineStatus& status = *found; // the map is not changed by this pass
        if (status.isFinished || (status.isChecking && status.storageError))
            continue;
        const TorrentTaskRecord& record = task.record;

        // 3. Only what the cache knows: the pass never waits for a volume. An
        // unknown value is fetched for a later pass and decides nothing now,
        // so it can neither pause nor release a task.
        auto known = freeSpaceByPath.constFind(record.savePath);
        if (known == freeSpaceByPath.cend()) {
            const std::optional<qint64> cached = fileManager_.cachedAvailableSpace(record.savePath);
            known = freeSpaceByPath.insert(record.savePath, cached);
            if (!cached && !record.savePath.isEmpty())
                warmAvailableSpaceCache(record.savePath);
        }
        const std::optional<qint64> freeSpace = *known;
        if (!freeSpace)
            continue;

        // 4.-6.
        const bool pausedForSpace = task.control.pauseReason == TorrentPauseReason::DiskSpaceLow;
        if (diskSpacePolicy_.lacksDiskSpace(freeSpace, status.totalSize, status.totalDownloaded)) {
            if (pausedForSpace)
                continue;
            noteEffect(record.id);
            const TorrentTaskID id = record.id;
            const QString name = status.name.isEmpty() ? record.name : status.name;
            TorrentTaskControlState paused = task.control;
            paused.pauseReason = TorrentPauseReason::DiskSpaceLow;
            tasks[i].control = paused; // `task` and `record` are not used past this point
            queueControlUpdate(paused, QStringLiteral("pause for disk space"));
            auto pause = engine_.pauseTorrent(id);
            co_await pause;
            pausedNames.append(name);
            LogManager::warning(
                QStringLiteral("[TorrentStore] Paused torrent for insufficient disk space infoHash=") + id.toString(),
                LogCategory::Torrent);
            continue;
        }

        if (!pausedForSpace)
            continue;
        noteEffect(record.id);
        const TorrentTaskID id = record.id;
        TorrentTaskControlState recovered = task.control;
        // A scheduled task goes back to waiting for its date; the scheduled start runs it.
        if (recovered.scheduledStartDate)
            recovered.pauseReason = TorrentPauseReason::Scheduled;
        else
            recovered.pauseReason.reset();
        tasks[i].control = recovered;
        queueControlUpdate(recovered, QStringLiteral("recover after disk space recovery"));
        if (!recovered.pauseReason) {
            auto resume = engine_.resumeTorrent(id);
            co_await resume;
        }
        LogManager::info(QStringLiteral("[TorrentStore] Recovered torrent after disk space became available infoHash=")
                + id.toString(),
            LogCategory::Torrent);
    }
    passFreeSpaceByPath_ = std::move(freeSpaceByPath);
    co_return pausedNames;
}

void RefreshTorrentStatusesUseCase::warmAvailableSpaceCache(const QString& savePath)
{
    noteEffect();
    std::erase_if(cacheWarmingReads_, [](const QCoro::Task<>& read) { return read.isReady(); });
    auto warm = [](TorrentFileManaging& fileManager, QString path) -> QCoro::Task<> {
        auto read = fileManager.availableSpace(path, false);
        co_await read; // fills the cache; the answer is read from there next pass
    };
    cacheWarmingReads_.push_back(warm(fileManager_, savePath));
}

qsizetype RefreshTorrentStatusesUseCase::runningCacheWarmingReads()
{
    std::erase_if(cacheWarmingReads_, [](const QCoro::Task<>& read) { return read.isReady(); });
    return qsizetype(cacheWarmingReads_.size());
}

void RefreshTorrentStatusesUseCase::flushPendingControlUpdates()
{
    if (pendingControlUpdates_.isEmpty())
        return;
    QList<TorrentTaskControlState> controls;
    QStringList actions;
    controls.reserve(pendingControlUpdates_.size());
    actions.reserve(pendingControlUpdates_.size());
    for (const PendingControlUpdate& update : std::as_const(pendingControlUpdates_)) {
        controls.append(update.control);
        actions.append(update.action);
    }
    pendingControlUpdates_.clear();
    pendingControlUpdateIndex_.clear();

    // Not retried: the engine and the cached tasks already follow these
    // decisions, and the next maintenance pass decides again from the store.
    const auto saved = repository_.saveControlStates(controls);
    if (!saved) {
        LogManager::error(
            QStringLiteral("[Persistence][TorrentStore] Failed to persist batched control updates actions=")
                + actions.join(u',') + QStringLiteral(" count=") + QString::number(controls.size())
                + QStringLiteral(" error=") + saved.error().localizedDescription(),
            LogCategory::Persistence);
    }
}

} // namespace vx
