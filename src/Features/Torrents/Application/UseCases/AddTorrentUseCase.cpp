/*
 * Both entry points follow one path: check the scheduled start, settle priorities and renames for
 * the files, hand the torrent to the engine, then pass the accepted id to persistNewTask. That
 * second half pauses the torrent, looks for a stored record with the same id, saves the new one,
 * and only then records analytics and applies the start mode. Failures before the engine add leave
 * nothing to undo, while later ones remove the torrent from the engine again.
 * recordDecidedFileNames stands apart and updates the renames of a task that is already stored.
 */
#include "Features/Torrents/Application/UseCases/AddTorrentUseCase.h"

#include "Features/Torrents/Application/UseCases/UseCaseSupport.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentAnalyticsTracking.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentEngineClient.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentFileManaging.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentTaskRepository.h"
#include "Features/Torrents/Infrastructure/TaskLogs/TorrentTaskLogStore.h"
#include "Features/Torrents/Model/TorrentImportFileRules.h"
#include "Shared/CrashReporting/CrashReportingManager.h"
#include "Shared/Logging/LogManager.h"

#include <QFileInfo>

#include <algorithm>

namespace vx {

using namespace usecases;

// The references are kept as they are, so each collaborator must outlive this object and any add
// still suspended. An empty `dateProvider` or `reportConflict` is replaced here, because calling
// an empty std::function throws; later code can therefore call both without a check.
AddTorrentUseCase::AddTorrentUseCase(TorrentEngineClient& engine, TorrentTaskRepository& repository,
    TorrentPreferencesRepository& preferences, TorrentFileManaging& fileManager, TorrentAnalyticsTracking& analytics,
    TorrentTaskLogStore& taskLogStore, DateProvider dateProvider, ConflictReporter reportConflict)
    : engine_(engine)
    , repository_(repository)
    , preferences_(preferences)
    , fileManager_(fileManager)
    , analytics_(analytics)
    , taskLogStore_(taskLogStore)
    , dateProvider_(
          dateProvider ? std::move(dateProvider) : DateProvider([] { return QDateTime::currentDateTimeUtc(); }))
    , reportConflict_(
          reportConflict ? std::move(reportConflict) : ConflictReporter([](TorrentTaskCreationSource source) {
              CrashReportingManager::shared().reportImportPersistedRecordConflict(source);
          }))
{
}

std::optional<TorrentAddFailure> AddTorrentUseCase::validateScheduledStart(
    TorrentImportStartMode startMode, const std::optional<QDateTime>& scheduledStartDate) const
{
    // The date is ignored for the other modes, so a leftover past date does not block an immediate
    // or paused start.
    if (startMode != TorrentImportStartMode::ScheduleDownload)
        return std::nullopt;
    // The order matters: the date may be dereferenced only once it is known to be present. With a
    // clock at 12:00:00, a start at 12:00:00 is refused and one at 12:00:01 passes.
    if (!scheduledStartDate || !scheduledStartDate->isValid() || *scheduledStartDate <= dateProvider_())
        return TorrentAddFailure::invalidScheduledStartDate();
    return std::nullopt;
}

qint64 AddTorrentUseCase::selectedSize(const std::optional<TorrentImportFileEntries>& entries)
{
    qint64 total = 0;
    if (!entries)
        return 0;
    for (const TorrentImportFileEntry& entry : *entries) {
        // Zero or negative sizes are skipped so that they cannot lower the total. Selected entries
        // of 100 and -1 with an unselected one of 50 give 100.
        if (entry.isSelected && entry.size > 0)
            total += entry.size;
    }
    return total;
}

// The arguments are taken by value because the coroutine reads them after it has been suspended,
// when a caller's temporaries may be gone. The object itself must also stay alive until the task
// finishes.
QCoro::Task<TorrentAddResult> AddTorrentUseCase::addTorrent(QString torrentFilePath, QString savePath,
    TorrentTaskCreationSource creationSource, TorrentFinderLabels finderLabels,
    std::optional<TorrentImportFileEntries> fileEntries, TorrentImportStartMode startMode,
    std::optional<QDateTime> scheduledStartDate, QList<TorrentTaskViewState> currentTasks,
    CancellationToken cancellation)
{
    // Checked before any preview or engine call, so a refused date leaves nothing to roll back.
    if (auto invalid = validateScheduledStart(startMode, scheduledStartDate))
        co_return *invalid;

    std::optional<QList<qint64>> priorities;
    std::optional<QStringList> renames;
    // The files whose sizes make the task's size: the confirmed entries, or
    // every file of the preview when the caller had no list.
    std::optional<TorrentImportFileEntries> sizedFiles = fileEntries;
    if (fileEntries) {
        // The last look at the token on this branch: a cancellation that arrives during the rename
        // step or later no longer stops the add.
        if (cancellation.isCancelled())
            co_return TorrentAddFailure::cancelled();
        priorities = importFilePriorities(fileEntries);
        auto resolving = fileManager_.resolveFileRenames(fileEntries, savePath);
        renames = co_await resolving;
    } else {
        // Without a confirmed file list only the renames are needed: every file downloads.
        auto previewing = engine_.previewTorrentFile(torrentFilePath, cancellation);
        const std::optional<TorrentFilePreview> preview = co_await previewing;
        // The preview may have taken a while, so the token is read again before anything is added.
        // This also makes a cancelled preview return as cancelled instead of going on as one that
        // gave no result.
        if (cancellation.isCancelled())
            co_return TorrentAddFailure::cancelled();
        // A missing preview does not end the add. The engine is then asked without priorities or
        // renames and decides about the file itself, and the task's size is stored as 0.
        if (preview) {
            const std::optional<TorrentImportFileEntries> previewed = preview->files;
            sizedFiles = previewed;
            auto resolving = fileManager_.resolveFileRenames(previewed, savePath);
            renames = co_await resolving;
        }
    }

    auto adding = engine_.addTorrentFromFile(torrentFilePath, savePath, priorities, renames);
    const std::optional<TorrentEngineAddResult> added = co_await adding;
    // Used as the task's name too, extension included: a path ending in `/films/a.torrent` gives
    // `a.torrent`.
    const QString fileName = QFileInfo(torrentFilePath).fileName();
    if (!added) {
        LogManager::error(QStringLiteral("[AddTorrent][Store] Engine rejected torrent file add filename=") + fileName,
            LogCategory::Torrent);
        co_return TorrentAddFailure::engineRejected();
    }
    auto persisting = persistNewTask(added->id, added->addedTrackerCount,
        TorrentTaskSource::torrentFile(torrentFilePath), fileName, savePath, finderLabels, startMode,
        scheduledStartDate, selectedSize(sizedFiles), currentTasks, creationSource, priorities, renames);
    co_return co_await persisting;
}

QCoro::Task<TorrentAddResult> AddTorrentUseCase::addMagnet(QString magnetLink, QString savePath,
    TorrentFinderLabels finderLabels, std::optional<TorrentImportFileEntries> fileEntries, QString displayName,
    TorrentImportStartMode startMode, std::optional<QDateTime> scheduledStartDate,
    QList<TorrentTaskViewState> currentTasks, CancellationToken cancellation)
{
    if (auto invalid = validateScheduledStart(startMode, scheduledStartDate))
        co_return *invalid;
    // The only check of the token for a magnet link; from the rename step on, the add runs to its
    // end.
    if (cancellation.isCancelled())
        co_return TorrentAddFailure::cancelled();

    const std::optional<QList<qint64>> priorities = importFilePriorities(fileEntries);
    auto resolving = fileManager_.resolveFileRenames(fileEntries, savePath);
    std::optional<QStringList> renames = co_await resolving;
    // A list, even of names that all stay, says the names were decided: a
    // restore from the link must not decide them again over files of its own.
    if (fileEntries && !renames)
        renames = QStringList(fileEntries->size(), QString());

    // Without a file list nothing could be checked against the save folder
    // yet; the engine does it once the list arrives.
    auto adding = fileEntries ? engine_.addTorrentFromMagnet(magnetLink, savePath, priorities, renames)
                              : engine_.addMagnetKeepingSaveFolderItems(magnetLink, savePath);
    const std::optional<TorrentEngineAddResult> added = co_await adding;
    if (!added) {
        LogManager::error(QStringLiteral("[AddTorrent][Store] Engine rejected magnet add"), LogCategory::Torrent);
        co_return TorrentAddFailure::engineRejected();
    }
    // The name comes from the link: kept without direction controls and capped.
    QString name = cleanedDisplayName(displayName).trimmed();
    // A display name that is empty, or holds nothing but spaces, ends up here and is replaced by
    // the name taken from the link.
    if (name.isEmpty())
        name = magnetLinkDisplayName(magnetLink);
    // Without a file list selectedSize gives 0, so such a task is stored with a total size of 0.
    auto persisting = persistNewTask(added->id, added->addedTrackerCount, TorrentTaskSource::magnet(magnetLink), name,
        savePath, finderLabels, startMode, scheduledStartDate, selectedSize(fileEntries), currentTasks,
        TorrentTaskCreationSource::Magnet, priorities, renames);
    co_return co_await persisting;
}

void AddTorrentUseCase::recordDecidedFileNames(const TorrentTaskID& id, const QStringList& renames)
{
    // The result has two layers: the outer one tells whether the load worked, the inner one
    // whether a record exists. Both must be checked before the double dereference below.
    auto loaded = repository_.loadRecord(id.rawValue);
    std::optional<StoreError> failure;
    if (!loaded) {
        failure = loaded.error();
    } else if (loaded->has_value()) {
        // The whole record is read, changed in one field and written back, so a change to the same
        // task made between load and update would be lost. This is why the caller must serialise
        // it with other changes.
        TorrentTaskRecord record = std::move(**loaded);
        record.fileRenames = renames;
        if (const auto written = repository_.updateRecord(record); !written)
            failure = written.error();
    } else {
        // Removed meanwhile: nothing left to restore.
        return;
    }
    if (failure) {
        // The next restore holds the link again and decides anew.
        LogManager::error(kPersistenceTag + QStringLiteral(" Failed to save decided file names infoHash=") + id.rawValue
                + QStringLiteral(" error=") + failure->localizedDescription(),
            LogCategory::Persistence);
        return;
    }
    // Empty strings stand for files that keep their path and are not counted: a list of "",
    // "b.mkv" and "" logs 1.
    const qsizetype renamed
        = std::count_if(renames.cbegin(), renames.cend(), [](const QString& name) { return !name.isEmpty(); });
    LogManager::info(kPersistenceTag + QStringLiteral(" Saved decided file names infoHash=") + id.rawValue
            + QStringLiteral(" renamedCount=") + QString::number(renamed),
        LogCategory::Persistence);
}

QCoro::Task<TorrentAddResult> AddTorrentUseCase::persistNewTask(TorrentTaskID id, qint64 addedTrackerCount,
    TorrentTaskSource source, QString displayName, QString savePath, TorrentFinderLabels finderLabels,
    TorrentImportStartMode startMode, std::optional<QDateTime> scheduledStartDate, qint64 selectedSizeBytes,
    QList<TorrentTaskViewState> /*currentTasks*/, TorrentTaskCreationSource creationSource,
    std::optional<QList<qint64>> filePriorities, std::optional<QStringList> fileRenames)
{
    TorrentTaskControlState control;
    control.id = id;
    control.finderLabels = normalizedFinderLabels(finderLabels);
    // StartNow matches neither branch, so its control state gets no pause reason here.
    if (startMode == TorrentImportStartMode::AddPaused) {
        control.pauseReason = TorrentPauseReason::Manual;
    } else if (startMode == TorrentImportStartMode::ScheduleDownload) {
        control.pauseReason = TorrentPauseReason::Scheduled;
        // Copied for this mode only; a date passed along with another start mode is not stored.
        control.scheduledStartDate = scheduledStartDate;
    }

    // Held paused until the task is stored: a torrent that has to be removed
    // again must not have written anything by then.
    auto pausing = engine_.pauseTorrent(id);
    // Awaited before the repository is touched, so that the pause request has finished by the time
    // the record is looked up and saved.
    co_await pausing;

    TorrentTaskRecord record;
    record.id = id;
    record.guid = newTaskGUID();
    record.name = displayName;
    record.source = source;
    record.savePath = savePath;
    record.addedDate = QDateTime::currentDateTimeUtc();
    // This method can be called directly with any size, so a negative value is raised to 0: -5 is
    // stored as 0.
    record.totalSize = std::max<qint64>(0, selectedSizeBytes);
    record.filePriorities = filePriorities;
    record.fileRenames = fileRenames;

    std::optional<StoreError> failure;
    // Three outcomes follow: a load error becomes a failure without a write, a found record is a
    // conflict, and only a confirmed absence leads to the upsert. A stored task is thus never
    // overwritten by a new one.
    const auto existing = repository_.loadRecord(id.rawValue);
    if (!existing) {
        failure = existing.error();
    } else if (existing->has_value()) {
        auto removing = engine_.removeTorrent(id, false);
        co_await removing;
        reportConflict_(creationSource);
        // The caller sees the same failure as when the engine refuses the torrent; only the
        // conflict report tells the two apart.
        co_return TorrentAddFailure::engineRejected();
    } else if (const auto saved = repository_.upsert(record, control); !saved) {
        failure = saved.error();
    }
    if (failure) {
        // Load errors and save errors share this rollback. The removal's outcome goes into the
        // returned failure, so the caller can tell whether the engine dropped the torrent.
        auto removing = engine_.removeTorrent(id, false);
        const bool removed = co_await removing;
        const TorrentCompensationResult rollback
            = removed ? TorrentCompensationResult::Completed : TorrentCompensationResult::Failed;
        LogManager::error(kPersistenceTag + QStringLiteral(" Failed to save torrent task error=")
                + failure->localizedDescription() + QStringLiteral(" engineRollback=") + toString(rollback),
            LogCategory::Persistence);
        co_return TorrentAddFailure::persistenceFailed(rollback);
    }

    // Placed after every failure exit, so analytics and the task log cover only tasks that were
    // stored.
    analytics_.trackTaskCreated(record.guid, creationSource, startMode, record.addedDate);
    analytics_.trackTorrentAdded(creationSource);

    taskLogStore_.append(QStringLiteral("Task created"), id, QDateTime::currentDateTimeUtc());
    // One line is written whatever the count: five added trackers still give a single entry.
    if (addedTrackerCount > 0)
        taskLogStore_.append(QStringLiteral("Tracker added"), id, QDateTime::currentDateTimeUtc());
    LogManager::info(kPersistenceTag + QStringLiteral(" Saved torrent task infoHash=") + id.rawValue
            + QStringLiteral(" finderTagCount=") + QString::number(control.finderLabels.size()),
        LogCategory::Persistence);

    // Applied last, once the task is stored. Only StartNow calls the engine again, to undo the
    // pause made above; the other two modes leave the torrent paused.
    switch (startMode) {
    case TorrentImportStartMode::StartNow: {
        auto resuming = engine_.resumeTorrent(id);
        co_await resuming;
        LogManager::info(
            QStringLiteral("[AddTorrent][Store] Added torrent started infoHash=") + id.rawValue, LogCategory::Torrent);
        break;
    }
    case TorrentImportStartMode::ScheduleDownload:
        LogManager::info(QStringLiteral("[AddTorrent][Store] Added torrent scheduled infoHash=") + id.rawValue,
            LogCategory::Torrent);
        // The clock is read again here, so the reported delay counts from this moment and not from
        // the earlier validation.
        analytics_.trackScheduledTaskCreated(
            secondsUntil(dateProvider_(), control.scheduledStartDate), selectedSizeBytes);
        break;
    case TorrentImportStartMode::AddPaused:
        LogManager::info(
            QStringLiteral("[AddTorrent][Store] Added torrent paused infoHash=") + id.rawValue, LogCategory::Torrent);
        break;
    }
    co_return id;
}

} // namespace vx
