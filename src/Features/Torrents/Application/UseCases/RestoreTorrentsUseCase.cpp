/*
 * Puts the stored torrent tasks back into the engine and builds the view states, issues and rate
 * limits that describe the outcome. run() loads the tasks, settles each one's save folder, then
 * adds them in batches from their resume data, falling back to the magnet link or torrent file.
 * collectOutcome() sorts each answer into restored tasks and issues. Only after the last add does
 * run() read the engine's statuses, which then decide who is paused or resumed and feed the view
 * states. saveFolderTrashChecks_ is shared by the overlapping folder checks and is emptied before
 * and after them.
 */
#include "Features/Torrents/Application/UseCases/RestoreTorrentsUseCase.h"

#include "Features/Torrents/Application/UseCases/UseCaseSupport.h"
#include "Features/Torrents/Infrastructure/Files/TorrentFileSystem.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentAnalyticsTracking.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentEngineClient.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentFileManaging.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentTaskRepository.h"
#include "Features/Torrents/Infrastructure/Statistics/TorrentStatisticsStore.h"
#include "Features/Torrents/Model/TorrentStateReducer.h"
#include "Shared/Logging/LogManager.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <vector>

namespace vx {

using namespace usecases;

namespace {

    QString sourceLogName(const TorrentTaskSource& source)
    {
        switch (source.kind()) {
        case TorrentTaskSource::Kind::TorrentFile:
            return QStringLiteral("torrent_file");
        case TorrentTaskSource::Kind::Magnet:
            return QStringLiteral("magnet");
        case TorrentTaskSource::Kind::RemoteURL:
            return QStringLiteral("remote_url");
        }
        // Reached only by a value outside the enumerators above; the log then shows an empty
        // source.
        return {};
    }

    QUrl folderURL(const QString& path)
    {
        return localFileURL(path, true);
    }

    // Works on the path text alone: "/data/show/file.mkv" gives "/data/show", whether or not
    // either exists.
    QString parentFolderPath(const QUrl& target)
    {
        const QString path = standardizedLocalPath(target);
        return QFileInfo(path).path();
    }

} // namespace

// analytics may be null and is tested before use. An empty defaultDownloadPathProvider is accepted
// too and handled in defaultDownloadPath(), while an empty dateProvider is replaced here by the
// current UTC time.
RestoreTorrentsUseCase::RestoreTorrentsUseCase(TorrentEngineClient& engine, TorrentTaskRepository& repository,
    TorrentFileManaging& fileManager, TorrentStatisticsStore& statisticsStore, TorrentAnalyticsTracking* analytics,
    DefaultDownloadPathProvider defaultDownloadPathProvider, DateProvider dateProvider)
    : engine_(engine)
    , repository_(repository)
    , fileManager_(fileManager)
    , statisticsStore_(statisticsStore)
    , analytics_(analytics)
    , defaultDownloadPathProvider_(std::move(defaultDownloadPathProvider))
    , dateProvider_(
          dateProvider ? std::move(dateProvider) : DateProvider([] { return QDateTime::currentDateTimeUtc(); }))
{
}

// Answers nullopt only when the store could not be read. An empty store gives a result without
// tasks, and trouble with single tasks is listed in the result's issues, so one bad task does not
// stop the others.
QCoro::Task<std::optional<TorrentRestoreResult>> RestoreTorrentsUseCase::run()
{
    auto loading = repository_.loadAllInBackground();
    auto loaded = co_await loading;
    if (!loaded) {
        LogManager::error(kPersistenceTag + QStringLiteral(" Failed to fetch torrents for restore error=")
                + loaded.error().localizedDescription(),
            LogCategory::Persistence);
        co_return std::nullopt;
    }
    const QList<TorrentTaskStoredTask> stored = std::move(loaded).value();

    if (analytics_) {
        // Both stay empty when nothing is stored. The first task sets both, and later ones widen
        // the range.
        std::optional<QDateTime> earliest;
        std::optional<QDateTime> latest;
        for (const TorrentTaskStoredTask& task : stored) {
            if (!earliest || task.record.addedDate < *earliest)
                earliest = task.record.addedDate;
            if (!latest || task.record.addedDate > *latest)
                latest = task.record.addedDate;
        }
        analytics_->trackStoredTasksInspected(earliest, latest);
    }
    LogManager::info(
        kPersistenceTag + QStringLiteral(" Restoring persisted torrents count=") + QString::number(stored.size()),
        LogCategory::Persistence);

    // The location checks of many tasks overlap; each writes only its own
    // record, so the order in which they end does not matter. Tasks share few
    // save folders: each folder is looked up once.
    const qsizetype count = stored.size();
    saveFolderTrashChecks_.clear();
    // One slot per stored task, in the same order. A slot that stays empty means the task's new
    // location could not be saved, and the task is then reported instead of being added.
    QList<std::optional<TorrentTaskRecord>> resolvedRecords(count);
    // Works in windows so that a long list does not start all its checks at once. With 10 tasks
    // and a window of 4, the ranges are 0 to 3, 4 to 7 and 8 to 9, and each window ends before the
    // next begins.
    for (qsizetype start = 0; start < count; start += locationChecksInFlight) {
        const qsizetype end = std::min(count, start + locationChecksInFlight);
        std::vector<QCoro::Task<StoreResult<TorrentTaskRecord>>> checks;
        // A QCoro task starts running when it is created, so filling this vector is what makes the
        // checks overlap. The loop after it only collects the results.
        checks.reserve(size_t(end - start));
        for (qsizetype index = start; index < end; ++index)
            checks.push_back(recordByResolvingDownloadLocation(stored[index].record));
        for (qsizetype index = start; index < end; ++index) {
            auto& check = checks[size_t(index - start)];
            StoreResult<TorrentTaskRecord> resolved = co_await check;
            if (resolved)
                resolvedRecords[index] = std::move(resolved).value();
        }
    }

    // The answers hold for this run only; a folder may be moved to the Trash or back before the
    // next one.
    saveFolderTrashChecks_.clear();

    TorrentRestoreResult result;
    QList<TorrentTaskStoredTask> restored;
    qsizetype index = 0;
    while (index < count) {
        // The resume data of the next tasks goes to the engine in one call;
        // the answers are then judged task by task, in stored order, as if
        // each had been added on its own.
        const qsizetype batchStart = index;
        // A batch starts wherever the last one stopped, which can be short of its planned end, so
        // batch borders are not fixed multiples of engineBatchSize.
        const qsizetype batchEnd = std::min(count, batchStart + engineBatchSize);
        QList<TorrentResumeAddition> additions;
        // Maps a place in the batch to its place in additions, with -1 for a task that offers no
        // resume data. If the second of four tasks has none, the list reads 0, -1, 1, 2.
        QList<qsizetype> additionOf(batchEnd - batchStart, -1);
        for (qsizetype position = batchStart; position < batchEnd; ++position) {
            const std::optional<TorrentTaskRecord>& record = resolvedRecords[position];
            if (!record || !record->resumeData || record->resumeData->isEmpty())
                continue;
            // Must be taken before the append, while the size is still the index the new entry
            // will get.
            additionOf[position - batchStart] = additions.size();
            // The lists in case the data was taken before a link's file list came.
            additions.append(
                { *record->resumeData, record->savePath, record->id, record->filePriorities, record->fileRenames });
        }
        QList<TorrentResumeAddAnswer> answers;
        if (!additions.isEmpty()) {
            auto adding = engine_.addTorrentsWithResumeData(additions);
            answers = co_await adding;
        }

        while (index < batchEnd) {
            // Advanced before anything can leave this pass, so a skipped or singly added task is
            // not visited again and the outer loop always moves on.
            const qsizetype position = index++;
            const TorrentTaskStoredTask& task = stored[position];
            if (!resolvedRecords[position]) {
                result.issues << TorrentRestoreIssue { task.record.id,
                    TorrentRestoreIssueReason::downloadLocationPersistenceFailed() };
                continue;
            }
            // The slot is emptied of its content here. That is fine because index only grows and
            // later batches read only slots from index on.
            TorrentTaskRecord record = std::move(*resolvedRecords[position]);
            const qsizetype addition = additionOf[position - batchStart];
            // The engine stopped the batch before this task (its data names
            // another torrent): it is added on its own, and the tasks after it
            // are offered anew.
            const bool alone = addition >= 0 && (addition >= answers.size() || answers[addition].deferred);
            RestoreOutcome outcome;
            if (addition >= 0 && !alone) {
                auto restoring = restoreAfterResumeDataAdd(record, answers[addition].added);
                outcome = co_await restoring;
            } else {
                // Also the way for tasks without resume data, which go straight to their source.
                // The record is copied into the call because collectOutcome() needs it afterwards.
                auto restoring = restoreIntoEngine(record);
                outcome = co_await restoring;
            }
            collectOutcome(std::move(record), task.control, outcome, result, restored);
            if (alone)
                break;
        }
    }

    // Asked after the last add, so one answer covers the whole restored set.
    auto querying = engine_.statuses();
    const QList<TorrentEngineStatus> statuses = co_await querying;
    QHash<TorrentTaskID, TorrentEngineStatus> statusesByID;
    for (const TorrentEngineStatus& status : statuses)
        statusesByID.insert(status.id, status);

    // Every decision sees the statuses of one moment; the engine hears them all at once.
    QList<TorrentControlRequest> controls;
    controls.reserve(restored.size());
    QList<TorrentTaskID> resumedWhileChecking;
    for (const TorrentTaskStoredTask& task : restored) {
        // A restored task may be missing from the statuses. Its action then follows from the
        // stored control state alone.
        const auto found = statusesByID.constFind(task.record.id);
        const std::optional<TorrentEngineStatus> status
            = found == statusesByID.cend() ? std::nullopt : std::optional<TorrentEngineStatus>(*found);
        const TorrentControlAction action = restoredControlAction(task.control, status);
        controls.append({ task.record.id, action });
        if (status && status->isChecking && action != TorrentControlAction::Pause)
            resumedWhileChecking << task.record.id;
    }
    if (!controls.isEmpty()) {
        auto applying = engine_.controlTorrents(controls);
        co_await applying;
    }
    for (const TorrentTaskID& id : resumedWhileChecking) {
        LogManager::info(
            kPersistenceTag + QStringLiteral(" Resumed checking torrent during restore infoHash=") + id.rawValue,
            LogCategory::Persistence);
    }
    // The view states use the statuses read before the controls were sent, so the engine's part of
    // them does not yet show the pause or resume just requested.
    for (const TorrentTaskStoredTask& task : restored)
        result.tasks << restoredViewState(task.record, task.control, statusesByID);

    LogManager::info(kPersistenceTag + QStringLiteral(" Restored persisted torrents count=")
            + QString::number(result.tasks.size()) + QStringLiteral(" issueCount=")
            + QString::number(result.issues.size()),
        LogCategory::Persistence);

    // A task without an engine status gets no entry here, so a reader of rateLimits must expect
    // gaps.
    for (const TorrentTaskStoredTask& task : restored) {
        const auto found = statusesByID.constFind(task.record.id);
        if (found != statusesByID.cend())
            result.rateLimits.insert(task.record.id, { found->downloadRateLimit, found->uploadRateLimit });
    }
    co_return result;
}

// Turns one outcome into issues and, on success, an entry in restored. A failed task keeps its
// stored row unchanged, so a later run can try it again.
void RestoreTorrentsUseCase::collectOutcome(TorrentTaskRecord record, const TorrentTaskControlState& control,
    const RestoreOutcome& outcome, TorrentRestoreResult& result, QList<TorrentTaskStoredTask>& restored)
{
    const TorrentTaskID id = record.id;
    if (const auto* failure = std::get_if<RestoreFailure>(&outcome)) {
        for (const TorrentRestoreIssueReason& reason : failure->reasons)
            result.issues << TorrentRestoreIssue { id, reason };
        LogManager::warning(kPersistenceTag + QStringLiteral(" Preserved unrestored torrent record infoHash=")
                + id.rawValue + QStringLiteral(" source=") + sourceLogName(record.source),
            LogCategory::Persistence);
        return;
    }
    // A success can carry issues as well: resume data that produced a foreign torrent is reported
    // even when the magnet link then worked.
    const auto& success = std::get<RestoreSuccess>(outcome);
    for (const TorrentRestoreIssueReason& reason : success.reasons)
        result.issues << TorrentRestoreIssue { id, reason };
    // Resume data is tried before the source whenever it is present, so success by another
    // strategy means the data was offered and did not work.
    if (success.strategy != TorrentRestoreStrategy::ResumeData && record.resumeData && !record.resumeData->isEmpty()) {
        // The engine refused this data; offering it again at every start would fail the same way.
        record.resumeData.reset();
        // A failed write costs an issue, not the task: it is in the engine already and still joins
        // restored, and the old data is offered again next time.
        if (const auto cleared = repository_.updateRecord(record); !cleared) {
            result.issues << TorrentRestoreIssue { id, TorrentRestoreIssueReason::resumeDataCleanupFailed() };
            LogManager::error(kPersistenceTag + QStringLiteral(" Failed to clear rejected resume data infoHash=")
                    + id.rawValue + QStringLiteral(" error=") + cleared.error().localizedDescription(),
                LogCategory::Persistence);
        }
    }
    // Comes after the clearing, so a write of the upload total carries the record without the
    // rejected resume data.
    restored << TorrentTaskStoredTask { backfilledUploadTotal(std::move(record)), control };
}

// Restores a single task outside a batch, with the same steps a batched one takes: resume data if
// there is some, then the judgement and fallback in restoreAfterResumeDataAdd().
QCoro::Task<RestoreTorrentsUseCase::RestoreOutcome> RestoreTorrentsUseCase::restoreIntoEngine(TorrentTaskRecord record)
{
    if (record.resumeData && !record.resumeData->isEmpty()) {
        auto adding = engine_.addTorrentWithResumeData(*record.resumeData, record.savePath, record.id);
        const std::optional<TorrentEngineAddResult> added = co_await adding;
        auto continuing = restoreAfterResumeDataAdd(std::move(record), added);
        RestoreOutcome outcome = co_await continuing;
        co_return outcome;
    }
    // The empty lists say that nothing was tried yet, which restoreFromSource() uses to tell a
    // missing source from a refusal.
    auto restoring = restoreFromSource(std::move(record), {}, {});
    RestoreOutcome outcome = co_await restoring;
    co_return outcome;
}

// Judges the engine's answer to the resume data, from a batch or a single add, and goes on to the
// source if it was not accepted.
QCoro::Task<RestoreTorrentsUseCase::RestoreOutcome> RestoreTorrentsUseCase::restoreAfterResumeDataAdd(
    TorrentTaskRecord record, std::optional<TorrentEngineAddResult> added)
{
    // A plain rejection adds no reason of its own yet. It is remembered here, so that if the
    // source is refused too, one issue names both attempts.
    QList<TorrentRestoreStrategy> attempts { TorrentRestoreStrategy::ResumeData };
    QList<TorrentRestoreIssueReason> reasons;
    auto judging = validatedEngineAttempt(added, record.id, TorrentRestoreStrategy::ResumeData);
    const EngineAttempt attempt = co_await judging;
    if (attempt.kind == EngineAttempt::Kind::Accepted)
        co_return RestoreSuccess { TorrentRestoreStrategy::ResumeData, {} };
    // If the foreign torrent was removed again, the reason is kept and the source still gets its
    // try.
    if (attempt.kind == EngineAttempt::Kind::UnexpectedIdentifier) {
        reasons << attempt.reason;
        // A foreign torrent still in the engine: another add could clash with it.
        if (attempt.reason.engineRollback == TorrentCompensationResult::Failed)
            co_return RestoreFailure { reasons };
    }
    auto restoring = restoreFromSource(std::move(record), std::move(attempts), std::move(reasons));
    RestoreOutcome outcome = co_await restoring;
    co_return outcome;
}

// Last resort for a task, driven by the kind of its source. attempts and reasons bring along what
// happened before and end up in the outcome.
QCoro::Task<RestoreTorrentsUseCase::RestoreOutcome> RestoreTorrentsUseCase::restoreFromSource(
    TorrentTaskRecord record, QList<TorrentRestoreStrategy> attempts, QList<TorrentRestoreIssueReason> reasons)
{
    // Without resume data the engine learns the file selection and the renames
    // only from what the add stored; without them deselected files would
    // download and a user's file of the same name could be overwritten.
    std::optional<TorrentEngineAddResult> added;
    // Set in both branches that reach the judgement below; the third one returns.
    TorrentRestoreStrategy strategy;
    // Refers into the record parameter, which lives in the coroutine's frame and so stays valid
    // across the awaits below.
    const TorrentTaskSource& source = record.source;
    if (source.kind() == TorrentTaskSource::Kind::Magnet && !source.value().isEmpty()) {
        strategy = TorrentRestoreStrategy::Magnet;
        attempts << strategy;
        // A link confirmed before its files were known has no stored lists
        // until the engine decided its names: it is held as when it was added,
        // and the names are decided off what the save folder holds now.
        const bool namesDecided = record.fileRenames || record.filePriorities;
        auto adding = namesDecided
            ? engine_.addTorrentFromMagnet(source.value(), record.savePath, record.filePriorities, record.fileRenames)
            : engine_.addMagnetKeepingSaveFolderItems(source.value(), record.savePath);
        added = co_await adding;
    } else if (source.kind() == TorrentTaskSource::Kind::TorrentFile && !source.value().isEmpty()
        && QFileInfo(source.value()).isFile()) {
        // The file was checked to exist first, so a deleted torrent file is reported as an
        // unusable source without asking the engine.
        strategy = TorrentRestoreStrategy::TorrentFile;
        attempts << strategy;
        auto adding
            = engine_.addTorrentFromFile(source.value(), record.savePath, record.filePriorities, record.fileRenames);
        added = co_await adding;
    } else {
        // Covers remote URLs, empty sources and torrent files that are gone. With no earlier
        // attempt there was no usable source; after failed resume data the issue lists that
        // attempt as rejected instead.
        reasons << (attempts.isEmpty() ? TorrentRestoreIssueReason::noUsableSource()
                                       : TorrentRestoreIssueReason::engineRejected(attempts));
        co_return RestoreFailure { reasons };
    }

    auto judging = validatedEngineAttempt(added, record.id, strategy);
    const EngineAttempt attempt = co_await judging;
    switch (attempt.kind) {
    case EngineAttempt::Kind::Accepted:
        // Passes on the reasons gathered before, so an earlier foreign torrent is still reported.
        co_return RestoreSuccess { strategy, reasons };
    case EngineAttempt::Kind::Rejected:
        // For a task whose resume data and magnet link both failed, attempts holds ResumeData and
        // Magnet, in that order.
        reasons << TorrentRestoreIssueReason::engineRejected(attempts);
        co_return RestoreFailure { reasons };
    case EngineAttempt::Kind::UnexpectedIdentifier:
        reasons << attempt.reason;
        co_return RestoreFailure { reasons };
    }
    co_return RestoreFailure { reasons };
}

// Accepts an add only if the engine's identifier matches the stored one. No result counts as a
// rejection. A different identifier means that another torrent is now in the engine, and it is
// taken out again here, before the caller decides how to go on.
QCoro::Task<RestoreTorrentsUseCase::EngineAttempt> RestoreTorrentsUseCase::validatedEngineAttempt(
    std::optional<TorrentEngineAddResult> result, TorrentTaskID expectedID, TorrentRestoreStrategy strategy)
{
    if (!result)
        co_return EngineAttempt { EngineAttempt::Kind::Rejected, {} };
    if (result->id == expectedID)
        co_return EngineAttempt { EngineAttempt::Kind::Accepted, {} };

    // Paused first, so it stops working in the save folder while its removal is under way.
    auto pausing = engine_.pauseTorrent(result->id);
    co_await pausing;
    // The false keeps the files: the save folder may hold data that belongs to the stored task.
    auto removing = engine_.removeTorrent(result->id, false);
    const bool removed = co_await removing;
    // Failed means the foreign torrent may still be there, and restoreAfterResumeDataAdd() then
    // gives up rather than add another.
    const TorrentCompensationResult rollback
        = removed ? TorrentCompensationResult::Completed : TorrentCompensationResult::Failed;
    LogManager::error(kPersistenceTag + QStringLiteral(" Restore returned an unexpected torrent identifier expected=")
            + expectedID.rawValue + QStringLiteral(" actual=") + result->id.rawValue + QStringLiteral(" strategy=")
            + toString(strategy),
        LogCategory::Persistence);
    co_return EngineAttempt { EngineAttempt::Kind::UnexpectedIdentifier,
        TorrentRestoreIssueReason::unexpectedTaskIdentifier(strategy, rollback) };
}

// Raises the stored upload total to the one the statistics counted and never lowers it. A stored
// 100 with 250 counted becomes 250, while a stored 300 stays. A torrent unknown to the statistics
// counts as 0.
TorrentTaskRecord RestoreTorrentsUseCase::backfilledUploadTotal(TorrentTaskRecord record)
{
    const qint64 counted = statisticsStore_.snapshot().uploadedByInfoHash.value(record.id.rawValue, 0);
    if (record.totalUploaded >= counted)
        return record;
    record.totalUploaded = counted;
    // A failed write is only logged. This run still uses the raised total, and the next one finds
    // the lower stored value and tries again.
    if (const auto written = repository_.updateRecord(record); !written) {
        LogManager::error(kPersistenceTag + QStringLiteral(" Failed to backfill uploaded total infoHash=")
                + record.id.rawValue + QStringLiteral(" error=") + written.error().localizedDescription(),
            LogCategory::Persistence);
    }
    return record;
}

// Chooses the one request each restored task gets. Outside a check, or without a status, a stored
// pause reason means Pause and none means Resume; a running check changes that as the branches
// below show.
TorrentControlAction RestoreTorrentsUseCase::restoredControlAction(
    const TorrentTaskControlState& control, const std::optional<TorrentEngineStatus>& status)
{
    // Comes first because a check that hit a storage error would otherwise be resumed by the next
    // branch.
    if (status && status->isChecking && status->storageError)
        return TorrentControlAction::Pause;
    // A task paused because its download location is unavailable is left out on purpose: it falls
    // through to the last line and stays paused, even in the middle of a check.
    if (status && status->isChecking && control.pauseReason != TorrentPauseReason::DownloadLocationUnavailable) {
        // A check makes progress only while the torrent runs. A task that is
        // held paused for a reason of its own runs only until the check ends,
        // so the user's pause (or the schedule) still holds afterwards.
        return control.pauseReason ? TorrentControlAction::ResumeUntilChecked : TorrentControlAction::Resume;
    }
    return control.pauseReason ? TorrentControlAction::Pause : TorrentControlAction::Resume;
}

// Builds the earlier state of a task from stored values alone, for the reducer to use beside the
// engine's status, which may be missing.
TorrentRestoreSnapshot RestoreTorrentsUseCase::restoreSnapshot(
    const TorrentTaskRecord& record, const TorrentTaskControlState& control)
{
    TorrentRestoreSnapshot snapshot;
    snapshot.name = record.name;
    snapshot.addedDate = record.addedDate;
    snapshot.completedDate = record.completedDate;
    snapshot.seedingDate = record.seedingDate;
    snapshot.totalDownloaded = record.totalDownloaded;
    snapshot.totalUploaded = record.totalUploaded;
    snapshot.totalSize = record.totalSize;
    // Divided as double and narrowed afterwards, since byte counts can exceed what a float holds
    // exactly. 750 of 1000 bytes gives 0.75, 1200 of 1000 is capped at 1, and an unknown size of 0
    // gives 0 without dividing.
    snapshot.progress = record.totalSize > 0
        ? std::min(1.0f, float(double(record.totalDownloaded) / double(record.totalSize)))
        : 0.0f;
    snapshot.isPaused = control.pauseReason.has_value();
    // A size of 0 never counts as finished; otherwise a task whose size is not known yet would
    // show as complete with 0 of 0 bytes.
    snapshot.isFinished = record.totalSize > 0 && record.totalDownloaded >= record.totalSize;
    snapshot.isSeeding = snapshot.isFinished && !snapshot.isPaused;
    return snapshot;
}

// Merges record, control state, status and snapshot through the reducer. A task the engine did not
// report still gets a view state, built without a status.
TorrentTaskViewState RestoreTorrentsUseCase::restoredViewState(const TorrentTaskRecord& record,
    const TorrentTaskControlState& control, const QHash<TorrentTaskID, TorrentEngineStatus>& statusesByID) const
{
    const auto found = statusesByID.constFind(record.id);
    const std::optional<TorrentEngineStatus> status
        = found == statusesByID.cend() ? std::nullopt : std::optional<TorrentEngineStatus>(*found);
    return TorrentStateReducer::reduce(
        record, control, status, restoreSnapshot(record, control), TorrentTaskPresentationOverlay {}, dateProvider_());
}

// MARK: - Download location

QString RestoreTorrentsUseCase::defaultDownloadPath() const
{
    // Tries the provider's path, then the platform's download folder, then "Downloads" in the home
    // folder, so the result is not empty. Spaces around the provided path are cut, and a blank one
    // counts as none. Whether the folder exists is not checked here.
    const QString provided = defaultDownloadPathProvider_ ? defaultDownloadPathProvider_().trimmed() : QString();
    if (!provided.isEmpty())
        return provided;
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return downloads.isEmpty() ? QDir::homePath() + QStringLiteral("/Downloads") : downloads;
}

// Stores only the save path and the bookmark, not the whole record. action completes the log
// sentence, and the error goes back to the caller, which must then not go on with the new
// location.
StoreResult<void> RestoreTorrentsUseCase::persistDownloadLocation(
    const TorrentTaskRecord& record, const QString& action)
{
    // A task deleted meanwhile has no row to update: the repository writes nothing and reports no error.
    auto written
        = repository_.updateDownloadLocation(record.id.rawValue, record.savePath, record.downloadTargetBookmarkData);
    if (!written) {
        LogManager::error(QStringLiteral("[Persistence][TorrentStore] Failed to persist ") + action
                + QStringLiteral(" infoHash=") + record.id.rawValue + QStringLiteral(" error=")
                + written.error().localizedDescription(),
            LogCategory::Persistence);
    }
    return written;
}

// Finds out where a task's files belong now and returns the record with that location. A save
// folder in the Trash is replaced by the default folder; otherwise the bookmark may show that the
// download was moved. A changed location is stored before the record is returned, and a failed
// write returns the error, so run() leaves the task out of the engine instead of using a folder
// the store does not know.
QCoro::Task<StoreResult<TorrentTaskRecord>> RestoreTorrentsUseCase::recordByResolvingDownloadLocation(
    TorrentTaskRecord record)
{
    const TorrentTaskID id = record.id;
    bool saveFolderInTrash = false;
    if (!record.savePath.trimmed().isEmpty()) {
        // The lookup goes into the cache before the first await, so another task with the same
        // folder finds it even while it is still running and waits for the same answer.
        auto found = saveFolderTrashChecks_.constFind(record.savePath);
        if (found == saveFolderTrashChecks_.cend())
            found = saveFolderTrashChecks_.insert(
                record.savePath, SharedTask<bool>(fileManager_.isInTrash(folderURL(record.savePath))));
        // Copied out of the cache before waiting: other checks may insert entries meanwhile, which
        // can invalidate the iterator.
        const SharedTask<bool> checkingFolder = *found;
        saveFolderInTrash = co_await checkingFolder;
    }
    if (saveFolderInTrash) {
        record.savePath = defaultDownloadPath();
        // The bookmark belongs to the download in the old folder. Kept, it would lead the next run
        // back there.
        record.downloadTargetBookmarkData.reset();
        if (auto written = persistDownloadLocation(record, QStringLiteral("recover download location from Trash"));
            !written)
            co_return written.error();
        LogManager::info(kPersistenceTag + QStringLiteral(" Recovered download location from Trash infoHash=")
                + id.rawValue + QStringLiteral(" savePath=") + record.savePath,
            LogCategory::Persistence);
        co_return record;
    }
    if (!record.downloadTargetBookmarkData)
        co_return record;

    auto resolving = fileManager_.resolveBookmark(*record.downloadTargetBookmarkData, id);
    const std::optional<QUrl> target = co_await resolving;
    // An unresolved bookmark is no proof that the files are gone, so the record keeps both its
    // path and its bookmark, and nothing is written.
    if (!target) {
        LogManager::warning(
            kPersistenceTag + QStringLiteral(" Preserved unresolved download target bookmark infoHash=") + id.rawValue,
            LogCategory::Persistence);
        co_return record;
    }
    auto normalizingParent = fileManager_.standardizedDirectoryPath(parentFolderPath(*target));
    const QString folder = co_await normalizingParent;
    auto checkingTarget = fileManager_.isInTrash(*target);
    const bool targetInTrash = co_await checkingTarget;
    bool folderInTrash = false;
    // An empty folder means the parent could not be determined. Its Trash check is skipped, and
    // further down the record keeps its save path.
    if (!folder.isEmpty()) {
        auto checkingParent = fileManager_.isInTrash(folderURL(folder));
        folderInTrash = co_await checkingParent;
    }
    // Either one is enough: the download may have been trashed by itself or together with the
    // folder around it.
    if (targetInTrash || folderInTrash) {
        record.savePath = defaultDownloadPath();
        record.downloadTargetBookmarkData.reset();
        if (auto written = persistDownloadLocation(record, QStringLiteral("recover trashed download target bookmark"));
            !written)
            co_return written.error();
        LogManager::info(kPersistenceTag + QStringLiteral(" Recovered trashed download target bookmark infoHash=")
                + id.rawValue + QStringLiteral(" savePath=") + record.savePath,
            LogCategory::Persistence);
        co_return record;
    }

    // Normalized the same way as the bookmark's folder, so two spellings of one folder compare
    // equal and cause no needless write.
    auto normalizingCurrent = fileManager_.standardizedDirectoryPath(record.savePath);
    const QString current = co_await normalizingCurrent;
    if (folder.isEmpty() || folder == current)
        co_return record;
    // The download was moved: with a save path of "/old" and a bookmark that resolves to
    // "/new/Movie", the task continues in "/new".
    record.savePath = folder;
    auto bookmarking = fileManager_.createBookmark(*target, id);
    std::optional<QByteArray> fresh = co_await bookmarking;
    // If no new bookmark could be made, the old one stays; it has just resolved and can still lead
    // to the target.
    if (fresh)
        record.downloadTargetBookmarkData = std::move(fresh);
    if (auto written = persistDownloadLocation(record, QStringLiteral("restore download location from bookmark"));
        !written)
        co_return written.error();
    LogManager::info(kPersistenceTag + QStringLiteral(" Restored download location from bookmark infoHash=")
            + id.rawValue + QStringLiteral(" savePath=") + record.savePath,
        LogCategory::Persistence);
    co_return record;
}

} // namespace vx
