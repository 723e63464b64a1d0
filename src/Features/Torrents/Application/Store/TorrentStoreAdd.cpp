/*
 * Turns a torrent file, a magnet link or a remote URL into a task, and answers previews and
 * duplicate checks. File and magnet adds share one order: wait for the mutation hold, check the
 * gate, copy the task list, await the use case, record the follow-up state, then end the hold. A
 * remote add downloads to a local file first and then goes through the file add, so the same gate
 * covers it. The store can be destroyed during a wait, so the adds test a QPointer before they
 * touch members again.
 */
#include "Features/Torrents/Application/Store/TorrentStore.h"

#include "Features/Torrents/Model/MagnetLinks/MagnetLinks.h"
#include "Shared/Logging/LogManager.h"

#include <QFile>

// Adds, previews and the duplicate lookup. The store's part of an add is the
// gate around it (mutation, session, termination), the label list and what a
// new task leaves behind; the add use case does the engine add and the record.

namespace vx {

namespace {
    const QString kTorrentTag = QStringLiteral("[TorrentStore]");

    // The lookup key of a hash or a task id: trimmed, lower-cased.
    QString hashKey(const QString& text) { return text.trimmed().toLower(); }

    // Matches by normalized key and returns a copy of the first hit in list order. The hashes "
    // ABC " and "abc" collapse into one key, "abc", which matches a task whose id is "Abc".
    std::optional<TorrentTaskViewState> firstTaskMatching(const TorrentTaskViewStates& tasks, const QStringList& hashes)
    {
        QSet<QString> keys;
        for (const QString& hash : hashes) {
            QString key = hashKey(hash);
            if (!key.isEmpty())
                keys.insert(std::move(key));
        }
        // Blank hashes were dropped above, so a list holding nothing else ends here as no match.
        if (keys.isEmpty())
            return std::nullopt;
        for (const TorrentTaskViewState& task : tasks) {
            const QString id = hashKey(task.id);
            if (!id.isEmpty() && keys.contains(id))
                return task;
        }
        return std::nullopt;
    }
} // namespace

// An empty return means the add may go on. Callers ask only after they hold the mutation, because
// the session can stop or termination can begin while they wait.
std::optional<TorrentAddFailure> TorrentStore::refusedAdd(
    const CancellationToken& cancellation, const QString& ignoredText) const
{
    // Cancellation is tested first, so a cancelled request reports that even with the session
    // down, and logs no warning.
    if (cancellation.isCancelled())
        return TorrentAddFailure::cancelled();
    if (isPreparingForApplicationTermination_ || !isSessionRunning_) {
        LogManager::warning(kTorrentTag + u' ' + ignoredText, LogCategory::Torrent);
        return TorrentAddFailure::sessionUnavailable();
    }
    return std::nullopt;
}

// Also called with failed results; those leave at the id check, so only a successful add stores
// details, sends the breadcrumb or asks for a refresh.
void TorrentStore::finishAdd(const TorrentAddResult& result,
    const std::optional<TorrentImportFileEntries>& fileEntries, const QString& sourceName)
{
    const auto* id = std::get_if<TorrentTaskID>(&result);
    if (!id)
        return;
    if (fileEntries && !fileEntries->isEmpty())
        pendingFileDetailsByID_.insert(*id, *fileEntries);
    // The count adds one because tasks_ does not hold the new row yet: three listed tasks are
    // reported as four.
    if (dependencies_.runtimeBreadcrumb) {
        dependencies_.runtimeBreadcrumb(QStringLiteral("torrent_added"),
            { { QStringLiteral("source"), sourceName },
                { QStringLiteral("active_torrents"), static_cast<qint64>(tasks_.size()) + 1 } });
    }
    // Published once the mutation ends; the new row is not in tasks() before.
    requestStatusRefresh({ TorrentStatusRefreshScope::Maintenance, true, false }, false);
}

// The parameters are taken by value because the coroutine can outlive the caller's arguments once
// it suspends.
QCoro::Task<TorrentAddResult> TorrentStore::addTorrent(QString torrentFilePath, QString savePath,
    TorrentTaskCreationSource creationSource, TorrentFinderLabels finderLabels,
    std::optional<TorrentImportFileEntries> fileEntries, TorrentImportStartMode startMode,
    std::optional<QDateTime> scheduledStartDate, CancellationToken cancellation)
{
    QPointer<TorrentStore> self(this);
    TaskMutationHold hold = co_await beginTaskMutation();
    if (!self)
        co_return TorrentAddFailure::cancelled();
    if (auto refused
        = refusedAdd(cancellation, QStringLiteral("Add-from-file request ignored because the session is not running")))
        co_return *refused;

    const TorrentFinderLabels labels = normalizedFinderLabels(finderLabels);
    // This copy lives in the coroutine frame, so the use case works on one fixed list even if
    // tasks_ changes while the add is awaited.
    const TorrentTaskViewStates currentTasks = tasks_;
    auto adding = useCases_->add().addTorrent(torrentFilePath, savePath, creationSource, labels, fileEntries,
        startMode, scheduledStartDate, currentTasks, cancellation);
    const TorrentAddResult result = co_await adding;
    // The add may have succeeded although the store is gone, so the real result is returned;
    // finishAdd is skipped because it uses members.
    if (!self)
        co_return result;
    finishAdd(result, fileEntries, QStringLiteral("torrent_file"));
    hold.end();
    co_return result;
}

QCoro::Task<TorrentAddResult> TorrentStore::addMagnet(QString magnetLink, QString savePath,
    TorrentFinderLabels finderLabels, std::optional<TorrentImportFileEntries> fileEntries, QString displayName,
    TorrentImportStartMode startMode, std::optional<QDateTime> scheduledStartDate, CancellationToken cancellation)
{
    QPointer<TorrentStore> self(this);
    TaskMutationHold hold = co_await beginTaskMutation();
    if (!self)
        co_return TorrentAddFailure::cancelled();
    if (auto refused
        = refusedAdd(cancellation, QStringLiteral("Add-magnet request ignored because the session is not running")))
        co_return *refused;

    // From here the steps mirror addTorrent: normalized labels, a fixed list copy, and finishAdd
    // before the hold ends.
    const TorrentFinderLabels labels = normalizedFinderLabels(finderLabels);
    const TorrentTaskViewStates currentTasks = tasks_;
    auto adding = useCases_->add().addMagnet(magnetLink, savePath, labels, fileEntries, displayName, startMode,
        scheduledStartDate, currentTasks, cancellation);
    const TorrentAddResult result = co_await adding;
    if (!self)
        co_return result;
    finishAdd(result, fileEntries, QStringLiteral("magnet"));
    hold.end();
    co_return result;
}

// No mutation hold is taken for the download, so a slow server does not block other changes;
// addTorrent takes it later. The session test here avoids a pointless download, and addTorrent
// repeats it because the session may stop meanwhile.
QCoro::Task<TorrentRemoteAddResult> TorrentStore::addTorrentFromRemoteURL(QUrl url, QString savePath,
    TorrentFinderLabels finderLabels, TorrentImportStartMode startMode, std::optional<QDateTime> scheduledStartDate,
    CancellationToken cancellation)
{
    if (!isSessionRunning_) {
        LogManager::warning(kTorrentTag + QStringLiteral(" Add-from-remote request ignored because the session is not running"),
            LogCategory::Torrent);
        co_return TorrentRemoteAddResult::added(TorrentAddFailure::sessionUnavailable());
    }
    QPointer<TorrentStore> self(this);
    auto downloading = useCases_->importCoordinator().remoteDownloader().download(url);
    const RemoteTorrentDownload download = co_await downloading;
    // A download with neither file nor error is reported as UnsupportedLink.
    if (!download.hasFile())
        co_return TorrentRemoteAddResult::failedDownload(
            download.error().value_or(RemoteTorrentImportError::UnsupportedLink));
    const QString localPath = download.fileURL()->toLocalFile();
    // Until an add succeeds, this coroutine has to delete the downloaded copy itself, so the early
    // exit removes it too.
    if (!self) {
        QFile::remove(localPath);
        co_return TorrentRemoteAddResult::added(TorrentAddFailure::cancelled());
    }
    auto adding = addTorrent(localPath, savePath, TorrentTaskCreationSource::RemoteURL, finderLabels, std::nullopt,
        startMode, scheduledStartDate, cancellation);
    // Nothing below uses a member, so no further check of the store is needed.
    const TorrentAddResult result = co_await adding;
    // After a success the copy stays: it is the new task's `.torrent` source.
    if (!std::holds_alternative<TorrentTaskID>(result))
        QFile::remove(localPath);
    co_return TorrentRemoteAddResult::added(result);
}

QCoro::Task<std::optional<TorrentPreviewDetails>> TorrentStore::previewMagnetLink(
    QString magnetLink, double timeoutSeconds)
{
    auto previewing = useCases_->engine().previewMagnetLink(magnetLink, timeoutSeconds);
    co_return co_await previewing;
}

// When the engine returns no details, the caller still gets a value: zero for both numbers and the
// text "Unknown".
QCoro::Task<TorrentSwarmDetails> TorrentStore::previewTorrentSwarm(QString torrentFilePath, double timeoutSeconds)
{
    auto probing = useCases_->engine().previewTorrentSwarm(torrentFilePath, timeoutSeconds);
    const std::optional<TorrentSwarmDetails> details = co_await probing;
    co_return details.value_or(TorrentSwarmDetails { 0, 0, QStringLiteral("Unknown") });
}

// Tries the hashes the draft carries first. Only for a magnet draft does it then derive hashes
// from the link itself, which finds a duplicate when the first list gave no match.
std::optional<TorrentTaskViewState> TorrentStore::existingTask(const TorrentImportDraft& draft) const
{
    if (auto found = firstTaskMatching(tasks_, draft.allInfoHashes()))
        return found;
    if (draft.source.kind() == TorrentImportSource::Kind::Magnet)
        return firstTaskMatching(tasks_, canonicalInfoHashes(draft.source.link()));
    return std::nullopt;
}

} // namespace vx
