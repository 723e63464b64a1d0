/*
 * Takes one edit draft through a fixed order of coroutine steps: refuse what cannot be applied,
 * look for the downloaded data, pause, move the files, set file priorities, save resume data,
 * apply the start mode. run() drives the order and turns a failed check, move, priority or
 * start-mode step into a result code, while trouble with resume data or with storing the selection
 * is only logged. The pausedForEdit flag links the steps: it is fixed before the pause and handed
 * to the restore helper on failures after it. The repository is read afresh in each step, because
 * the engine calls in between suspend and the stored row may change meanwhile.
 */
#include "Features/Torrents/Application/UseCases/EditDownloadUseCase.h"

#include "Features/Torrents/Application/UseCases/UseCaseSupport.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentAnalyticsTracking.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentEngineClient.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentFileManaging.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentTaskRepository.h"
#include "Features/Torrents/Infrastructure/TaskLogs/TorrentTaskLogStore.h"
#include "Features/Torrents/Model/TorrentImportFileRules.h"
#include "Shared/Logging/LogManager.h"

namespace vx {

using namespace usecases;

namespace {

    // Shared by run() and persistDownloadLocation(), which writes this line itself when it fails,
    // so run() must not add it again in that case.
    const QString kMoveFailedLine = QStringLiteral("Move download location failed");

    bool isRunningState(TorrentState state)
    {
        return state == TorrentState::Downloading || state == TorrentState::Seeding;
    }

} // namespace

// An empty dateProvider falls back to the system clock in UTC. It decides schedule checks only;
// log times and the move's duration read the system clock directly.
EditDownloadUseCase::EditDownloadUseCase(TorrentEngineClient& engine, TorrentTaskRepository& repository,
    TorrentFileManaging& fileManager, TorrentTaskLogStore& taskLogStore, TorrentAnalyticsTracking& analytics,
    DateProvider dateProvider)
    : engine_(engine)
    , repository_(repository)
    , fileManager_(fileManager)
    , taskLogStore_(taskLogStore)
    , analytics_(analytics)
    , dateProvider_(
          dateProvider ? std::move(dateProvider) : DateProvider([] { return QDateTime::currentDateTimeUtc(); }))
{
}

void EditDownloadUseCase::reportMoveFailed(const QString& reason)
{
    analytics_.trackMoveLocationFailed(reason);
}

void EditDownloadUseCase::appendLog(const QString& message, const TorrentTaskID& id)
{
    taskLogStore_.append(message, id, QDateTime::currentDateTimeUtc());
}

// The load result has two layers: an error when reading failed, and an empty optional when there
// is no row. Both end in the substitute, so callers that must tell them apart load the record
// themselves first.
TorrentTaskRecord EditDownloadUseCase::recordOrSubstitute(const TorrentEditDownloadDraft& draft) const
{
    const auto stored = repository_.loadRecord(draft.id.rawValue);
    if (stored && stored->has_value())
        return **stored;
    TorrentTaskRecord substitute;
    substitute.id = draft.id;
    substitute.name = draft.name;
    // The original path is used, not the edited one, because callers look for files where they lie
    // before the move. persistDownloadLocation() puts the new path over it.
    substitute.savePath = draft.originalSavePath;
    return substitute;
}

QCoro::Task<TorrentEditDownloadApplyResult> EditDownloadUseCase::run(
    TorrentEditDownloadDraft draft, CurrentTasksProvider currentTasksProvider)
{
    const TorrentTaskID id = draft.id;
    if (!draft.hasChanges())
        co_return TorrentEditDownloadApplyResult::NoChanges;
    // An empty file list passes, but a list with every file deselected is refused.
    if (!draft.files.isEmpty() && !draft.hasSelectedFile())
        co_return TorrentEditDownloadApplyResult::Failed;
    // A schedule needs a valid date strictly later than now and a download that is still
    // incomplete; a date equal to now is refused. Nothing has been touched yet, so returning here
    // needs no cleanup.
    if (draft.startMode == TorrentImportStartMode::ScheduleDownload
        && (!draft.scheduledStartDate.isValid() || draft.scheduledStartDate <= dateProvider_()
            || !draft.isDownloadIncomplete()))
        co_return TorrentEditDownloadApplyResult::Failed;

    // Both paths go through the same normalization, so two spellings that it maps to one folder do
    // not start a move.
    const bool locationChanged
        = normalizedDirectoryPath(draft.savePath) != normalizedDirectoryPath(draft.originalSavePath);
    const bool selectionChanged = fileSelectionKeys(draft.files) != fileSelectionKeys(draft.originalFiles);
    // Taken from the draft's state before the engine is paused. A task that was already paused
    // gives false and is therefore not resumed by a failed edit; a change of start mode alone also
    // gives false.
    const bool pausedForEdit = isRunningState(draft.state) && (locationChanged || selectionChanged);
    auto normalizing = fileManager_.standardizedDirectoryPath(draft.savePath);
    const QString targetPath = co_await normalizing;
    // Used for analytics only. The larger value wins, so a total of 0 with 300 selected bytes
    // reports 300.
    const qint64 moveSize = std::max(draft.selectedSize(), draft.totalSize);

    if (locationChanged && targetPath.isEmpty()) {
        // The start event is sent just before the failure here and in the check below, so that a
        // move refused early still shows up as a started move.
        analytics_.trackMoveLocationStarted(draft.state, moveSize);
        reportMoveFailed(QStringLiteral("invalid_save_path"));
        appendLog(kMoveFailedLine, id);
        co_return TorrentEditDownloadApplyResult::Failed;
    }

    // Has to run before the pause and the move: the record still names the old folder, and a
    // refusal can return without restoring anything.
    auto checkingTarget = isDownloadedTargetMissing(draft, locationChanged);
    const bool targetMissing = co_await checkingTarget;
    if (targetMissing) {
        if (locationChanged) {
            analytics_.trackMoveLocationStarted(draft.state, moveSize);
            reportMoveFailed(QStringLiteral("missing_downloaded_target"));
        }
        appendLog(QStringLiteral("Downloaded file not found"), id);
        LogManager::warning(kStoreTag
                + QStringLiteral(" Edit Download blocked because downloaded target is missing infoHash=") + id.rawValue,
            LogCategory::Torrent);
        co_return TorrentEditDownloadApplyResult::MissingDownloadedFile;
    }

    // Only the engine is paused; no pause reason is stored. That lets the restore helper treat a
    // stored reason as somebody else's pause.
    if (pausedForEdit) {
        auto pausing = engine_.pauseTorrent(id);
        co_await pausing;
    }

    if (locationChanged) {
        analytics_.trackMoveLocationStarted(draft.state, moveSize);
        const QDateTime moveStart = QDateTime::currentDateTimeUtc();
        auto moving = engine_.moveTorrentStorage(id, targetPath);
        const TorrentStorageMoveResult moved = co_await moving;
        // The files stayed where they were, so the stored path is still right and only the pause
        // has to be undone.
        if (moved.kind() == TorrentStorageMoveResult::Kind::NotMoved) {
            reportMoveFailed(QStringLiteral("engine_move_failed"));
            appendLog(kMoveFailedLine, id);
            auto restoring = restoreRunningStateAfterFailedEdit(id, pausedForEdit);
            co_await restoring;
            co_return TorrentEditDownloadApplyResult::Failed;
        }
        // The path that gets stored is the one the engine reports, not the requested target, since
        // the two may differ.
        auto normalizingActual = fileManager_.standardizedDirectoryPath(moved.actualSavePath().value_or(QString()));
        const QString actualPath = co_await normalizingActual;
        // The files did change place although the move counts as failed. The new path is stored
        // anyway so that the record follows the files, and the edit still returns Failed.
        if (moved.kind() == TorrentStorageMoveResult::Kind::RelocatedNeedsRecovery) {
            if (actualPath.isEmpty()) {
                reportMoveFailed(QStringLiteral("relocated_path_persistence_failed"));
            } else {
                auto storing = persistDownloadLocation(id, draft, actualPath);
                const bool stored = co_await storing;
                // The log line is added only on success here, because persistDownloadLocation()
                // has already written it when it returns false.
                if (stored) {
                    reportMoveFailed(QStringLiteral("recovery_failed_after_relocation"));
                    appendLog(kMoveFailedLine, id);
                } else {
                    reportMoveFailed(QStringLiteral("relocated_path_persistence_failed"));
                }
            }
            auto restoring = restoreRunningStateAfterFailedEdit(id, pausedForEdit);
            co_await restoring;
            co_return TorrentEditDownloadApplyResult::Failed;
        }
        // Stays false for an empty path, so that an empty path is not written over the stored one.
        bool stored = false;
        if (!actualPath.isEmpty()) {
            auto storing = persistDownloadLocation(id, draft, actualPath);
            stored = co_await storing;
        }
        if (!stored) {
            reportMoveFailed(QStringLiteral("persistence_failed"));
            auto restoring = restoreRunningStateAfterFailedEdit(id, pausedForEdit);
            co_await restoring;
            co_return TorrentEditDownloadApplyResult::Failed;
        }
        // Sent only once the new path is stored, so the measured seconds cover the storing as well
        // as the engine's move.
        analytics_.trackMoveLocationCompleted(secondsUntil(moveStart, QDateTime::currentDateTimeUtc()), moveSize);
    }

    if (selectionChanged) {
        // Builds one priority per file in the order of draft.files; selected, deselected, selected
        // becomes normal, do-not-download, normal. The list carries no file indexes, so position
        // is all that links a priority to its file, and the order must be kept.
        QList<qint64> priorities;
        for (const TorrentImportFileEntry& entry : draft.files)
            priorities << (entry.isSelected ? kTorrentFilePriorityNormal : kTorrentFilePriorityDoNotDownload);
        auto prioritizing = engine_.setFilePriorities(id, priorities);
        const bool prioritized = co_await prioritizing;
        if (!prioritized) {
            auto restoring = restoreRunningStateAfterFailedEdit(id, pausedForEdit);
            co_await restoring;
            co_return TorrentEditDownloadApplyResult::Failed;
        }
        // Stored only after the engine accepted the priorities, so a refused selection does not
        // reach the record.
        storeFileSelection(id, priorities);
    }

    // Comes after the move and the priorities so that the resume data is requested with both in
    // effect.
    auto savingResumeData = persistResumeData(id, draft);
    co_await savingResumeData;

    // On success this step also ends the edit's own pause: with an unchanged start mode it resumes
    // a task that was running. That is why no restore call follows below.
    auto applying = applyStartMode(draft, currentTasksProvider);
    const bool applied = co_await applying;
    // False means that the control state could not be read or saved. Both happen before this
    // step's engine calls, so the torrent is still as the edit left it and can be restored.
    if (!applied) {
        auto restoring = restoreRunningStateAfterFailedEdit(id, pausedForEdit);
        co_await restoring;
        co_return TorrentEditDownloadApplyResult::Failed;
    }

    appendLog(QStringLiteral("Download settings changed"), id);
    analytics_.trackEditDownloadApplied(draft.changedFieldNames());
    co_return TorrentEditDownloadApplyResult::Updated;
}

void EditDownloadUseCase::storeFileSelection(const TorrentTaskID& id, const QList<qint64>& priorities)
{
    auto stored = repository_.loadRecord(id.rawValue);
    if (stored && !stored->has_value())
        return;
    // Carries either the read error or the result of the update, so that one log statement serves
    // both.
    StoreResult<void> written = stored ? StoreResult<void> {} : StoreResult<void> { stored.error() };
    if (stored) {
        // The whole row is written back, so it must be a copy loaded after the move was stored; an
        // older copy would put the previous save path back.
        TorrentTaskRecord record = **stored;
        record.filePriorities = priorities;
        written = repository_.updateRecord(record);
    }
    if (!written) {
        LogManager::error(kPersistenceTag + QStringLiteral(" Failed to persist edited file selection infoHash=")
                + id.rawValue + QStringLiteral(" error=") + written.error().localizedDescription(),
            LogCategory::Persistence);
    }
}

// Asks in stages and stops at the first sign of trouble: the engine's status, then the file
// manager's checks, and last a search for an existing target.
QCoro::Task<bool> EditDownloadUseCase::isDownloadedTargetMissing(TorrentEditDownloadDraft draft, bool locationChanged)
{
    const bool finished = draft.state == TorrentState::Completed || draft.state == TorrentState::Seeding;
    // Finished tasks are checked for every kind of edit, unfinished ones only when files would
    // move. A paused task with just a new selection returns false without asking the engine.
    const bool unfinishedMove
        = (draft.state == TorrentState::Downloading || draft.state == TorrentState::Paused) && locationChanged;
    if (!finished && !unfinishedMove)
        co_return false;

    const TorrentTaskRecord record = recordOrSubstitute(draft);
    auto listing = engine_.downloadFilePaths(draft.id);
    const QStringList enginePaths = co_await listing;
    auto querying = engine_.status(draft.id);
    const std::optional<TorrentEngineStatus> status = co_await querying;
    const QString name = record.name.isEmpty() ? draft.name : record.name;
    const TorrentFileTargetSnapshot snapshot = TorrentFileTargetSnapshot::from(record);

    // Without a status this is false and the file comparison below is skipped too, which leaves
    // the download target check to decide.
    bool trouble = status
        && ((status->storageError && status->storageError->kind == TorrentEngineStorageErrorKind::MissingFile)
            || status->isUploadMode);
    if (!trouble && status) {
        auto checkingFiles = fileManager_.hasMissingDownloadedFiles(snapshot, enginePaths, status->files);
        trouble = co_await checkingFiles;
    }
    if (!trouble) {
        auto checkingBookmark = fileManager_.isDownloadTargetMissing(snapshot);
        trouble = co_await checkingBookmark;
    }
    if (trouble)
        co_return true;

    // An unfinished task with no bytes yet has no file that could be missing. Any one sign of data
    // is enough: totals of 0 with a selected file at 4096 downloaded bytes still lead to the
    // search below, while bytes in deselected files do not count.
    if (!finished) {
        bool downloadedSomething = draft.totalDownloaded > 0;
        if (status) {
            downloadedSomething = downloadedSomething || status->totalDownloaded > 0
                || std::any_of(status->files.cbegin(), status->files.cend(),
                    [](const TorrentImportFileEntry& file) { return file.isSelected && file.downloadedBytes > 0; });
        }
        if (!downloadedSomething)
            co_return false;
    }
    auto finding = fileManager_.existingDownloadTargetURLs(snapshot, enginePaths, name);
    const QList<QUrl> targets = co_await finding;
    co_return targets.isEmpty();
}

QCoro::Task<bool> EditDownloadUseCase::persistDownloadLocation(
    TorrentTaskID id, TorrentEditDownloadDraft draft, QString savePath)
{
    const QString failureLine = kPersistenceTag
        + QStringLiteral(" Failed to persist edited download location infoHash=") + id.rawValue
        + QStringLiteral(" error=");
    const auto stored = repository_.loadRecord(id.rawValue);
    if (!stored) {
        LogManager::error(failureLine + stored.error().localizedDescription(), LogCategory::Persistence);
        appendLog(kMoveFailedLine, id);
        co_return false;
    }
    // This copy serves only to find the targets and is not written back. The new path must be set
    // on it before the snapshot is taken, or the search would use the old folder.
    TorrentTaskRecord record = stored->has_value() ? **stored : recordOrSubstitute(draft);
    record.savePath = savePath;

    auto listing = engine_.downloadFilePaths(id);
    const QStringList enginePaths = co_await listing;
    auto finding
        = fileManager_.existingDownloadTargetURLs(TorrentFileTargetSnapshot::from(record), enginePaths, record.name);
    const QList<QUrl> targets = co_await finding;
    // Stays empty when no target is found or no bookmark could be made; the path is stored all the
    // same.
    std::optional<QByteArray> bookmark;
    if (!targets.isEmpty()) {
        auto bookmarking = fileManager_.createBookmark(targets.first(), id);
        bookmark = co_await bookmarking;
    }

    // A task without a stored row has nothing to update; that is no failure.
    const auto written = repository_.updateDownloadLocation(id.rawValue, savePath, bookmark);
    if (!written) {
        LogManager::error(failureLine + written.error().localizedDescription(), LogCategory::Persistence);
        appendLog(kMoveFailedLine, id);
        co_return false;
    }
    LogManager::info(kPersistenceTag + QStringLiteral(" Updated edited download location infoHash=") + id.rawValue
            + QStringLiteral(" savePath=") + savePath,
        LogCategory::Persistence);
    co_return true;
}

QCoro::Task<> EditDownloadUseCase::persistResumeData(TorrentTaskID id, TorrentEditDownloadDraft draft)
{
    auto requesting = engine_.resumeData(id);
    const std::optional<QByteArray> data = co_await requesting;
    // Returns before any write, so the resume data stored earlier stays in place.
    if (!data || data->isEmpty())
        co_return;
    auto querying = engine_.status(id);
    const std::optional<TorrentEngineStatus> status = co_await querying;

    const QString failureLine = kPersistenceTag
        + QStringLiteral(" Failed to save edited download resume data infoHash=") + id.rawValue
        + QStringLiteral(" error=");
    // Reading the record gives the row its guid when it has none.
    const auto stored = repository_.loadRecord(id.rawValue);
    if (!stored) {
        LogManager::error(failureLine + stored.error().localizedDescription(), LogCategory::Persistence);
        co_return;
    }
    if (!stored->has_value())
        co_return;
    const TorrentTaskRecord& record = **stored;
    const qint64 downloaded = status ? status->totalDownloaded : draft.totalDownloaded;
    // The upload total never drops: with 900 stored and 200 from the engine, 900 is kept. The
    // download total has no such floor and takes the engine's value, or the draft's when there is
    // no status.
    const qint64 uploaded = std::max(record.totalUploaded, status ? status->totalUploaded : 0);
    const qint64 size = status ? status->totalSize : draft.totalSize;
    const auto written = repository_.updateResumeData(id.rawValue, *data, downloaded, uploaded, size);
    if (!written)
        LogManager::error(failureLine + written.error().localizedDescription(), LogCategory::Persistence);
}

QCoro::Task<bool> EditDownloadUseCase::applyStartMode(
    TorrentEditDownloadDraft draft, CurrentTasksProvider /*currentTasksProvider*/)
{
    const TorrentTaskID id = draft.id;
    // Nothing about the start mode changed, so the control state is not rewritten. The helper
    // resumes a task that ran before the edit, unless a pause reason is stored by now.
    if (draft.startMode == draft.originalStartMode && !draft.scheduledStartDateChanged()) {
        auto restoring = restoreRunningStateAfterFailedEdit(id, isRunningState(draft.state));
        co_await restoring;
        co_return true;
    }

    const QString failureLine = kPersistenceTag + QStringLiteral(" Failed to persist edited start mode infoHash=")
        + id.rawValue + QStringLiteral(" error=");
    // A control state that cannot be read is not replaced by a default one:
    // that would wipe the task's ratio, labels and schedule.
    const auto read = repository_.loadControlState(id.rawValue);
    if (!read) {
        LogManager::error(failureLine + read.error().localizedDescription(), LogCategory::Persistence);
        co_return false;
    }
    // Without a stored state the change starts from a fresh one holding only the id; otherwise the
    // copy keeps all fields that the switch does not set.
    TorrentTaskControlState control;
    control.id = id;
    if (read->has_value())
        control = **read;

    // Each case sets both the reason and the date, so nothing stale survives: a scheduled task
    // changed to AddPaused ends with reason Manual and no date.
    switch (draft.startMode) {
    case TorrentImportStartMode::StartNow:
        control.pauseReason.reset();
        control.scheduledStartDate.reset();
        break;
    case TorrentImportStartMode::AddPaused:
        control.pauseReason = TorrentPauseReason::Manual;
        control.scheduledStartDate.reset();
        break;
    case TorrentImportStartMode::ScheduleDownload:
        control.pauseReason = TorrentPauseReason::Scheduled;
        control.scheduledStartDate = draft.scheduledStartDate;
        break;
    }
    // A task without a stored row has nothing to update; that is no failure.
    if (const auto written = repository_.saveControlState(control); !written) {
        LogManager::error(failureLine + written.error().localizedDescription(), LogCategory::Persistence);
        co_return false;
    }
    if (draft.startMode == TorrentImportStartMode::ScheduleDownload)
        analytics_.trackScheduledTaskCreated(
            secondsUntil(dateProvider_(), control.scheduledStartDate), draft.selectedSize());

    // The control state is saved first, so a failed save leaves the engine alone. A scheduled task
    // is paused here like a manually paused one; only its stored reason and date differ.
    if (draft.startMode == TorrentImportStartMode::StartNow) {
        auto resuming = engine_.resumeTorrent(id);
        co_await resuming;
    } else {
        auto pausing = engine_.pauseTorrent(id);
        co_await pausing;
    }
    co_return true;
}

// Also used on the success path by applyStartMode(), not just after failures.
QCoro::Task<> EditDownloadUseCase::restoreRunningStateAfterFailedEdit(TorrentTaskID id, bool shouldRestore)
{
    if (!shouldRestore)
        co_return;
    // Read again now: the user (or stop-all, or a policy) may have paused the
    // task while the edit waited, and that pause wins over the edit's resume.
    const auto read = repository_.loadControlState(id.rawValue);
    // Only a reason that was actually read blocks the resume. A failed read, a missing state or an
    // empty reason all lead to resuming, so that the edit's own pause does not stick.
    if (read && read->has_value() && (*read)->pauseReason) {
        const TorrentPauseReason reason = *(*read)->pauseReason;
        if (reason == TorrentPauseReason::Manual) {
            LogManager::info(kStoreTag
                    + QStringLiteral(" Edit Download kept torrent paused after a concurrent manual pause infoHash=")
                    + id.rawValue,
                LogCategory::Torrent);
        } else {
            LogManager::info(kStoreTag
                    + QStringLiteral(" Edit Download kept torrent paused after a concurrent pause infoHash=")
                    + id.rawValue + QStringLiteral(" pauseReason=") + toString(reason),
                LogCategory::Torrent);
        }
        co_return;
    }
    auto resuming = engine_.resumeTorrent(id);
    co_await resuming;
}

} // namespace vx
