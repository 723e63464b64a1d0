/*
 * Narrows the task list step by step: due by the shown state, due by the stored control, save path
 * available. What remains is sorted and handled one task at a time, each ending as started, held
 * for low disk space or failed. The stored pause reason carries the outcome to later runs, since a
 * task counts as due only while that reason is Scheduled.
 */
#include "Features/Torrents/Application/UseCases/StartScheduledTorrentsUseCase.h"

#include "Shared/Logging/LogManager.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

    // An empty reason never equals Scheduled, and the date is tested for presence before it is
    // read. Applied first to the shown task and then to its stored control.
    bool isDue(
        const std::optional<TorrentPauseReason>& reason, const std::optional<QDateTime>& date, const QDateTime& now)
    {
        return reason == TorrentPauseReason::Scheduled && date && *date <= now;
    }

    // Keeps a task's two rows together through the availability check and the sort.
    struct StoredPair {
        TorrentTaskRecord record;
        TorrentTaskControlState control;
    };

    // The text is joined without separators, so it has to begin with a space and end right where
    // the id follows.
    void logPersistenceFailure(const QString& text, const TorrentTaskID& id, const StoreError& error)
    {
        LogManager::error(QStringLiteral("[Persistence][TorrentStore]") + text + id.rawValue + QStringLiteral(" error=")
                + error.localizedDescription(),
            LogCategory::Persistence);
    }

} // namespace

StartScheduledTorrentsUseCase::StartScheduledTorrentsUseCase(TorrentEngineClient& engine,
    TorrentTaskRepository& repository, TorrentFileManaging& fileManager, TorrentAnalyticsTracking& analytics,
    TorrentDiskSpacePolicy diskSpacePolicy)
    : engine_(engine)
    , repository_(repository)
    , fileManager_(fileManager)
    , analytics_(analytics)
    , diskSpacePolicy_(diskSpacePolicy)
{
}

// A start 1499 ms late counts as 1 second and one 1500 ms late as 2. If now lies before the
// scheduled time, the negative difference becomes 0.
qint64 StartScheduledTorrentsUseCase::delayedSeconds(const QDateTime& scheduled, const QDateTime& now)
{
    const double seconds = double(scheduled.msecsTo(now)) / 1000.0;
    return std::max<qint64>(qint64(std::round(seconds)), 0);
}

QCoro::Task<QList<TorrentTaskID>> StartScheduledTorrentsUseCase::run(
    QDateTime now, QList<TorrentTaskViewState> currentTasks, CancellationToken cancellation)
{
    QList<TorrentTaskID> due;
    // Read without detaching: the list is shared with the store's.
    for (const TorrentTaskViewState& task : std::as_const(currentTasks)) {
        if (isDue(task.pauseReason, task.scheduledStartDate, now))
            due.append(TorrentTaskID(task.id));
    }
    // When nothing looks due, the run ends without reading the store.
    if (due.isEmpty())
        co_return {};

    // The shown state may be stale: only the stored control decides. One
    // unreadable row abandons the run, so no task starts on a partial view.
    QList<StoredPair> stored;
    for (const TorrentTaskID& id : due) {
        auto control = repository_.loadControlState(id.rawValue);
        if (!control) {
            LogManager::error(
                QStringLiteral("[Persistence][TorrentStore] Failed to load scheduled torrent controls error=")
                    + control.error().localizedDescription(),
                LogCategory::Persistence);
            co_return {};
        }
        // A missing control row, or one that is no longer due, drops just this task; only a failed
        // read ends the run.
        if (!*control || !isDue((*control)->pauseReason, (*control)->scheduledStartDate, now))
            continue;
        auto record = repository_.loadRecord(id.rawValue);
        if (!record) {
            LogManager::error(
                QStringLiteral("[Persistence][TorrentStore] Failed to load scheduled torrent controls error=")
                    + record.error().localizedDescription(),
                LogCategory::Persistence);
            co_return {};
        }
        // Without a record there is no save path to check, so the task is passed over.
        if (!*record)
            continue;
        stored.append({ std::move(**record), std::move(**control) });
    }

    // Indexed by id because the candidates are filtered and sorted, so their positions no longer
    // match the list.
    QHash<TorrentTaskID, TorrentTaskViewState> shown;
    for (const TorrentTaskViewState& task : currentTasks)
        shown.insert(TorrentTaskID(task.id), task);

    // A volume that is not mounted leaves its task as it is until a later call.
    QList<StoredPair> candidates;
    for (StoredPair& pair : stored) {
        // Nothing has been handled yet, so a cancelled run reports an empty list here.
        if (cancellation.isCancelled())
            co_return {};
        const bool available = co_await fileManager_.isDownloadLocationAvailable(pair.record.savePath);
        if (available)
            candidates.append(std::move(pair));
    }
    // Both dates are set, because isDue() admitted only controls that have one. Tasks equal in
    // both dates keep their list order.
    std::stable_sort(candidates.begin(), candidates.end(), [](const StoredPair& a, const StoredPair& b) {
        if (*a.control.scheduledStartDate != *b.control.scheduledStartDate)
            return *a.control.scheduledStartDate < *b.control.scheduledStartDate;
        return a.record.addedDate < b.record.addedDate;
    });

    QList<TorrentTaskID> handled;
    for (const StoredPair& pair : candidates) {
        // Tasks handled before the cancellation have their decision stored already, so they are
        // still reported.
        if (cancellation.isCancelled())
            co_return handled;
        const TorrentTaskID id = pair.record.id;
        // The id came from the same list, so the lookup finds an entry.
        const TorrentTaskViewState task = shown.value(id);
        const qint64 delay = delayedSeconds(*pair.control.scheduledStartDate, now);

        // Metadata not yet known: the shown size is 0, the stored sizes are the best guess.
        const bool shownSizeKnown = task.totalSize >= 1;
        // Size and progress come from the same source, so the remainder is never worked out from
        // mixed figures. With a shown size of 0 and a record of 300 out of 800 bytes, the check
        // gets 800 and 300.
        const qint64 totalSize = shownSizeKnown ? task.totalSize : pair.record.totalSize;
        const qint64 downloaded = shownSizeKnown ? task.totalDownloaded : pair.record.totalDownloaded;
        // Asked afresh for each task, after the engine calls for the earlier ones have been
        // awaited.
        const std::optional<qint64> space = co_await fileManager_.availableSpace(pair.record.savePath, true);

        TorrentTaskControlState control = pair.control;
        if (diskSpacePolicy_.lacksDiskSpace(space, totalSize, downloaded)) {
            // Replacing Scheduled also takes the task out of later runs: its date stays in the
            // past, but isDue() no longer accepts it.
            control.pauseReason = TorrentPauseReason::DiskSpaceLow;
            if (const auto saved = repository_.saveControlState(control); !saved) {
                logPersistenceFailure(QStringLiteral(" Failed to persist scheduled torrent disk-space block infoHash="),
                    id, saved.error());
                analytics_.trackScheduledTaskStarted(delay, QStringLiteral("failed"));
                // The stored control still says Scheduled, so a later run can find the task due
                // again. It is left out of the handled list.
                continue;
            }
            co_await engine_.pauseTorrent(id);
            analytics_.trackScheduledTaskStarted(delay, QStringLiteral("insufficient_disk_space"));
            handled.append(id);
            LogManager::warning(
                QStringLiteral("[TorrentStore] Scheduled torrent kept paused for insufficient disk space infoHash=")
                    + id.rawValue,
                LogCategory::Torrent);
        } else {
            // Reason and date go together; a date left behind would still mark the task as
            // scheduled, and StopAllTorrentsUseCase skips tasks that have one.
            control.pauseReason.reset();
            control.scheduledStartDate.reset();
            if (const auto saved = repository_.saveControlState(control); !saved) {
                logPersistenceFailure(
                    QStringLiteral(" Failed to persist scheduled torrent start infoHash="), id, saved.error());
                analytics_.trackScheduledTaskStarted(delay, QStringLiteral("failed"));
                // As with the failed block above, the engine is not told and the stored schedule
                // remains for another attempt.
                continue;
            }
            co_await engine_.resumeTorrent(id);
            LogManager::info(QStringLiteral("[TorrentStore] Scheduled torrent started infoHash=") + id.rawValue,
                LogCategory::Torrent);
            analytics_.trackScheduledTaskStarted(delay, QStringLiteral("started"));
            handled.append(id);
        }
    }
    co_return handled;
}

} // namespace vx
