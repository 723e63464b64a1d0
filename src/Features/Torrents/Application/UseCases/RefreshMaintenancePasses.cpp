// The file jobs of a refresh: bookmarks of download targets (maintenance
// passes) and the file tags of a task that has just completed.

#include "Features/Torrents/Application/UseCases/RefreshTorrentStatusesUseCase.h"

#include "Features/Torrents/Model/TorrentFinderLabel.h"
#include "Shared/Logging/LogManager.h"

namespace vx {

// Asks the engine for the file paths, then the file manager for the targets that exist. The inputs
// are taken by value so that they live in the coroutine across both waits. The count pointer may
// be null; otherwise it has to stay valid until the first wait is over.
QCoro::Task<QList<QUrl>> RefreshTorrentStatusesUseCase::locateDownloadTargets(
    TorrentTaskID id, TorrentFileTargetSnapshot target, QString displayName, qsizetype* engineFilePathCount)
{
    auto pathsCall = engine_.downloadFilePaths(id);
    const QStringList paths = co_await pathsCall;
    if (engineFilePathCount)
        *engineFilePathCount = paths.size();
    auto targetsCall = fileManager_.existingDownloadTargetURLs(target, paths, displayName);
    QList<QUrl> targets = co_await targetsCall;
    co_return targets;
}

// Expects joins to run parallel to tasks, index by index. Each missing bookmark is made one after
// the other, and the finished ones are gathered for the store.
QCoro::Task<> RefreshTorrentStatusesUseCase::persistDownloadTargetBookmarksIfNeeded(
    const TorrentTaskViewStates& tasks, const TaskJoins& joins, CancellationToken cancellation)
{
    // The first pass over a library that has none makes thousands: they are
    // stored a slice per transaction rather than one each.
    QList<TorrentTaskDownloadLocation> made;
    const auto store = [this, &made] {
        if (made.isEmpty())
            return;
        // One outcome covers the whole slice, so every location in it is logged as saved or every
        // one as failed.
        const auto stored = repository_.updateDownloadLocations(made);
        for (const TorrentTaskDownloadLocation& location : std::as_const(made)) {
            if (stored) {
                LogManager::info(QStringLiteral("[Persistence][TorrentStore] Saved download target bookmark infoHash=")
                        + location.infoHash,
                    LogCategory::Persistence);
            } else {
                LogManager::error(
                    QStringLiteral("[Persistence][TorrentStore] Failed to persist download target bookmark infoHash=")
                        + location.infoHash + QStringLiteral(" error=") + stored.error().localizedDescription(),
                    LogCategory::Persistence);
            }
        }
        // Emptied after a failure too. Those tasks still have no stored bookmark, so a later call
        // can make it again.
        made.clear();
    };
    // Cancellation is looked at between tasks; a task already begun is finished first.
    for (qsizetype i = 0; i < tasks.size() && !cancellation.isCancelled(); ++i) {
        const TorrentTaskViewState& task = tasks[i];
        const TorrentTaskID id(task.id);
        const TorrentTaskStoredTask* found = joins[i].stored;
        // A stored bookmark, even a stale one, is never replaced here; nothing
        // on disk yet means nothing to point at.
        if (!found || found->record.downloadTargetBookmarkData || task.totalDownloaded <= 0)
            continue;
        // Copied before the first wait, so nothing afterwards is read through the pointer into the
        // stored list.
        const TorrentTaskRecord record = found->record;
        const QString displayName = task.name.isEmpty() ? record.name : task.name;
        const TorrentFileTargetSnapshot target = TorrentFileTargetSnapshot::from(record);
        auto locate = locateDownloadTargets(id, target, displayName, nullptr);
        const QList<QUrl> targets = co_await locate;
        if (targets.isEmpty())
            continue;
        // Only the first target gets the bookmark, even when several exist.
        auto bookmarkCall = fileManager_.createBookmark(targets.first(), id);
        const std::optional<QByteArray> bookmark = co_await bookmarkCall;
        if (!bookmark)
            continue;
        made.append({ id.toString(), record.savePath, bookmark });
        // With a limit of 100, for instance, 250 bookmarks are stored as 100, 100 and, by the call
        // after the loop, 50.
        if (made.size() >= bookmarksPerTransaction)
            store();
    }
    // Reached after a cancellation as well, so bookmarks already made are not lost.
    store();
}

// Tags the targets of one completed task; reportNewCompletions awaits it. Everything needed from
// the task and its record is copied before the first wait, and neither is read after it.
QCoro::Task<> RefreshTorrentStatusesUseCase::applyFinderLabelsIfNeeded(
    const TorrentTaskViewState& task, TorrentTaskID id, const TorrentTaskStoredTask* storedTask)
{
    // Record and control state come together from the store: a task has both or neither.
    if (!storedTask) {
        LogManager::warning(
            QStringLiteral("[TorrentStore] File tags skipped because persisted record is missing infoHash=")
                + id.toString(),
            LogCategory::Torrent);
        co_return;
    }
    // Emptiness is tested after normalizing, so labels that normalize to nothing are skipped like
    // missing ones, before the engine is asked for any paths.
    const TorrentFinderLabels labels = normalizedFinderLabels(storedTask->control.finderLabels);
    if (labels.isEmpty()) {
        LogManager::info(
            QStringLiteral("[TorrentStore] File tags skipped because no file tags are configured infoHash=")
                + id.toString(),
            LogCategory::Torrent);
        co_return;
    }

    const TorrentFileTargetSnapshot target = TorrentFileTargetSnapshot::from(storedTask->record);
    const QString displayName = task.name.isEmpty() ? storedTask->record.name : task.name;
    qsizetype engineFilePathCount = 0;
    auto locate = locateDownloadTargets(id, target, displayName, &engineFilePathCount);
    const QList<QUrl> targets = co_await locate;
    // The two counts tell the cases apart: no engine paths means the engine listed no files, while
    // paths without targets mean none was found on disk. The tagging call is made even with no
    // targets.
    LogManager::info(QStringLiteral("[TorrentStore] Applying file tags infoHash=") + id.toString()
            + QStringLiteral(" finderTagCount=") + QString::number(labels.size()) + QStringLiteral(" targetCount=")
            + QString::number(targets.size()) + QStringLiteral(" engineFilePathCount=")
            + QString::number(engineFilePathCount),
        LogCategory::Torrent);
    auto apply = fileManager_.applyFinderLabels(labels, targets, id);
    co_await apply; // the file manager logs its own outcome
}

} // namespace vx
