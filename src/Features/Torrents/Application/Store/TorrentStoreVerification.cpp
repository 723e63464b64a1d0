/*
 * Carries a verification through two halves that meet in verificationSessions_.
 * verifyDownloadedFiles checks that the task is eligible, looks for files that were moved, has the
 * recheck started and opens a session in memory and in the repository. advanceVerificationSessions
 * later receives a task list, reopens sessions left by an earlier run, closes those whose check
 * has ended and returns the list with the outcome worked in. Both halves suspend often, so after a
 * wait they test again whether the store, the task or the session is still there.
 * completeVerification closes a session and reports its result, for that pass and for termination
 * alike.
 */
#include "Features/Torrents/Application/Store/TorrentStore.h"

#include "Features/Torrents/Infrastructure/TaskLogs/TorrentTaskLogStore.h"
#include "Features/Torrents/Model/TorrentStateReducer.h"
#include "Shared/Logging/LogManager.h"

#include <QFileInfo>

#include <cmath>

// File verification: a forced recheck of a task's downloaded pieces, shown as
// checking while it runs, persisted in the task's row so that a quit cut short
// is taken up again at the next launch, and completed by the refresh pass.

namespace vx {

namespace {

    const QString kTorrentTag = QStringLiteral("[TorrentStore]");
    const QString kPersistenceTag = QStringLiteral("[Persistence][TorrentStore]");

    // Whole seconds between the two dates, halves away from zero, never negative.
    qint64 roundedSeconds(const QDateTime& from, const QDateTime& to)
    {
        if (!from.isValid() || !to.isValid())
            return 0;
        // 1499 ms gives 1 and 1500 ms gives 2. A clock that was set back between the two dates
        // would give a negative span, which becomes 0.
        return qMax<qint64>(0, std::llround(static_cast<double>(from.msecsTo(to)) / 1000.0));
    }

    // The wording of one result for the task's log, for analytics and for the application log.
    // logText starts with a space and ends in "infoHash=" because completeVerification puts the
    // tag directly before it and the id directly after it.
    struct ResultLines {
        QString taskLog;
        QString analytics;
        QString logText;
    };

    ResultLines linesFor(TorrentFileVerificationResult result)
    {
        switch (result) {
        case TorrentFileVerificationResult::Completed:
            return { QStringLiteral("File verification completed"), QStringLiteral("completed"),
                QStringLiteral(" File verification completed infoHash=") };
        case TorrentFileVerificationResult::Failed:
            return { QStringLiteral("File verification failed"), QStringLiteral("failed"),
                QStringLiteral(" File verification failed infoHash=") };
        case TorrentFileVerificationResult::MissingDownloadedFile:
            return { QStringLiteral("Downloaded file not found"), QStringLiteral("missing_file"),
                QStringLiteral(" File verification completed with missing downloaded file infoHash=") };
        }
        // The switch has no default label, so a compiler can warn when a new result is added
        // without its lines.
        return {};
    }

    bool isFinishedTask(const TorrentTaskViewState& task)
    {
        return task.isFinished || task.state == TorrentState::Seeding || task.state == TorrentState::Completed;
    }

} // namespace

// --- eligibility and the request ---------------------------------------------------------------

bool TorrentStore::canVerifyDownloadedFiles(const TorrentTaskID& id, bool context) const
{
    // An id is busy in two phases: while its recheck is being prepared, when no session exists
    // yet, and while its session is open. Both have to be tested, or a second request could slip
    // in during the preparation.
    if (!isSessionRunning_ || verificationSessions_.contains(id) || preparingVerificationIDs_.contains(id))
        return false;
    const auto task = findTask(id);
    return task && allowsFileVerification(task->state, context);
}

void TorrentStore::cancelVerificationPreparation(const TorrentTaskID& id)
{
    if (const auto preparation = verificationPreparationTasks_.constFind(id);
        preparation != verificationPreparationTasks_.cend()) {
        // The handle is copied out of the hash, so the cancel does not depend on the entry staying
        // where it is. The entry is not removed here; verifyDownloadedFiles does that when its
        // wait for the preparation ends.
        SharedTask<bool> task = *preparation;
        task.cancel();
    }
}

QCoro::Task<bool> TorrentStore::runVerificationPreparation(
    TorrentTaskID id, std::optional<QString> relocatedSavePath, CancellationToken cancellation)
{
    VerifyDownloadedFilesUseCase& useCase = useCases_->verifyDownloadedFiles();
    // The id, path and token are parameters by value and so live in this coroutine's frame while
    // the use case runs. The token comes from the same cancellation source that the caller gives
    // to the SharedTask.
    auto preparing = useCase.run(id, std::move(relocatedSavePath), std::move(cancellation));
    const bool started = co_await preparing;
    co_return started;
}

// A result of true means that a session was opened, not that the files are good. When the request
// is turned down, the completion receives Failed before false is returned. When it is accepted,
// the completion moves to verificationCompletionHandlers_ and completeVerification calls it with
// the final result.
QCoro::Task<bool> TorrentStore::verifyDownloadedFiles(TorrentTaskID id, std::optional<QString> preferredSavePath,
    bool requiresResolvedDownloadTarget, bool context, std::function<void(TorrentFileVerificationResult)> completion)
{
    QPointer<TorrentStore> self(this);
    // The callback is emptied before it is called, so it runs at most once and an empty one is
    // tolerated. It lives in the coroutine frame, not in the store, which is why the exits for a
    // destroyed store can still use it.
    const auto finish = [&completion](TorrentFileVerificationResult result) {
        if (auto call = std::exchange(completion, nullptr))
            call(result);
    };

    // Waiting for the hold may suspend, so eligibility is judged only once it has been granted, on
    // the state the task has by then. From there on, an exit that still has a store ends the hold
    // itself.
    TaskMutationHold hold = co_await beginTaskMutation();
    if (!self) {
        finish(TorrentFileVerificationResult::Failed);
        co_return false;
    }
    // The common way out for a request that is turned down: it logs, reports Failed and then ends
    // the hold, so the completion runs while the hold is still in force.
    const auto refuse = [&](const QString& text, bool debug = false) {
        const QString line = kTorrentTag + text;
        if (debug)
            LogManager::debug(line, LogCategory::Torrent);
        else
            LogManager::warning(line, LogCategory::Torrent);
        finish(TorrentFileVerificationResult::Failed);
        hold.end();
        return false;
    };

    if (!isSessionRunning_)
        co_return refuse(
            QStringLiteral(" File verification skipped because the session is not running infoHash=") + id.rawValue);
    const std::optional<TorrentTaskViewState> task = findTask(id);
    if (!task)
        co_return refuse(
            QStringLiteral(" File verification skipped because the task was not found infoHash=") + id.rawValue);
    // Remembered from before the recheck, which changes the state. Analytics and the decision to
    // pause afterwards both need the state the task had when the request was made.
    const TorrentState requestedState = task->state;
    if (!allowsFileVerification(requestedState, context))
        co_return refuse(QStringLiteral(" File verification skipped because task state is not eligible infoHash=")
            + id.rawValue + QStringLiteral(" state=") + toString(requestedState));
    if (verificationSessions_.contains(id) || preparingVerificationIDs_.contains(id))
        co_return refuse(
            QStringLiteral(" File verification skipped because one is already running infoHash=") + id.rawValue, true);

    // A task without a stored record gets one made from its list entry, so the search below has a
    // name and a path to work with in either case.
    const TorrentTaskRecord record = storedRecord(id).value_or(fallbackRecord(*task));

    auto searching = findRelocatedDownloadTarget(record, *task, preferredSavePath, requiresResolvedDownloadTarget);
    const std::optional<DownloadLocationRelocation> relocation = co_await searching;
    if (!self) {
        finish(TorrentFileVerificationResult::Failed);
        co_return false;
    }
    // An empty relocation can also mean that the files are still where the record says. It stops
    // the request only if the caller insists on a located target; otherwise the recheck starts
    // without a new save path.
    if (requiresResolvedDownloadTarget && !relocation)
        co_return refuse(
            QStringLiteral(" File verification skipped because no relocated download target was found infoHash=")
            + id.rawValue);

    // Read from the copy taken before the recheck. It decides whether the files are looked for on
    // disk once the check is over.
    const bool checksTargetAfterwards = isFinishedTask(*task);
    // The recheck takes the files away from a player reading them.
    auto stopPlayback = useCases_->playback().stop(id, TorrentPlaybackStopReason::TaskUpdated);
    co_await stopPlayback;
    if (!self) {
        finish(TorrentFileVerificationResult::Failed);
        co_return false;
    }

    // Marked before the preparation is created, because the coroutine may start running at once.
    // Until a session takes over, this mark is what turns away a second request.
    preparingVerificationIDs_.insert(id);
    CancellationSource cancellation;
    SharedTask<bool> preparation(
        runVerificationPreparation(
            id, relocation ? std::optional<QString>(relocation->savePath) : std::nullopt, cancellation.token()),
        cancellation);
    // Stored before the wait, so that cancelVerificationPreparation can reach the running
    // preparation.
    verificationPreparationTasks_.insert(id, preparation);
    const bool started = co_await preparation;
    if (!self) {
        finish(TorrentFileVerificationResult::Failed);
        co_return false;
    }
    // The mark and the handle go together. On success this runs only after the session has been
    // inserted, so there is no moment in which the id looks free although its check is running.
    const auto endPreparation = [&] {
        preparingVerificationIDs_.remove(id);
        verificationPreparationTasks_.remove(id);
    };
    if (!started) {
        // The use case has written its own log and task-log lines.
        finish(TorrentFileVerificationResult::Failed);
        endPreparation();
        hold.end();
        co_return false;
    }
    // The quit may have gone on without this mutation (its wait timed out):
    // a session opened after its last save would be left open and stored.
    const auto stoppedMeanwhile = [&] {
        if (isSessionRunning_ && findTask(id))
            return false;
        LogManager::warning(kTorrentTag
                + QStringLiteral(" File verification preparation finished after the task or session stopped infoHash=")
                + id.rawValue,
            LogCategory::Torrent);
        finish(TorrentFileVerificationResult::Failed);
        endPreparation();
        hold.end();
        return true;
    };
    if (stoppedMeanwhile())
        co_return false;

    TorrentEngineClient& engine = useCases_->engine();
    auto asking = engine.status(id);
    const std::optional<TorrentEngineStatus> status = co_await asking;
    if (!self) {
        finish(TorrentFileVerificationResult::Failed);
        co_return false;
    }
    // Asked a second time because the status request above was another wait, during which the task
    // may have been removed or the session stopped.
    if (stoppedMeanwhile())
        co_return false;
    // If the engine is seen checking already, advanceVerificationSessions does not have to give
    // this session the two seconds it grants to a check that nobody has observed.
    const bool observedChecking = status && status->isChecking;

    const QDateTime startedAt = now();
    useCases_->analytics().trackVerifyFilesStarted(requestedState);

    std::optional<TorrentTaskRecord> relocatedRecord;
    if (relocation) {
        // Written only now that the preparation has succeeded, so a request refused earlier does
        // not reach this write. The copied record takes the new path and bookmark too, since the
        // list entry shown below still has the old ones.
        persistDownloadLocationRelocation(*relocation, id);
        relocatedRecord = record;
        relocatedRecord->savePath = relocation->savePath;
        relocatedRecord->downloadTargetBookmarkData = relocation->downloadTargetBookmarkData;
    }

    // An earlier finding that the files are missing no longer counts, as this check looks anew.
    // Left in place, it would flow into the overlay built below.
    missingDownloadedFileIDs_.remove(id);
    // A completed task is held stopped just as a paused one is: the recheck
    // resumes the torrent, and it must not go on seeding by itself afterwards.
    const bool pausesAfterwards = requestedState == TorrentState::Paused || requestedState == TorrentState::Completed;
    persistVerificationSession(id, startedAt, pausesAfterwards);
    FileVerificationSession session;
    session.startedAt = startedAt;
    session.shouldPauseAfterCompletion = pausesAfterwards;
    session.shouldCheckDownloadedTargetAfterCompletion = checksTargetAfterwards;
    session.hasObservedChecking = observedChecking;
    // The reason from the list is only the starting value. A control state that can be read
    // replaces it, even when that state holds no reason. pauseAfterVerification puts the reason
    // back after the check.
    session.pauseReasonBeforeVerification = task->pauseReason;
    if (auto control = useCases_->repository().loadControlState(id.rawValue); control.ok() && control->has_value())
        session.pauseReasonBeforeVerification = (*control)->pauseReason;
    verificationSessions_.insert(id, session);
    // Once the callback has moved into the hash, finish has nothing left to call, and the result
    // comes from completeVerification alone.
    if (completion)
        verificationCompletionHandlers_.insert(id, std::exchange(completion, nullptr));

    // Shown as checking at once, not at the next refresh.
    if (!relocatedRecord) {
        publishTasks(tasks_);
    } else if (const auto current = findTask(id)) {
        // The record was read before the session began, so the start time and the pause flag are
        // added by hand. The overlay supplies the marks that the store keeps outside the record.
        relocatedRecord->verificationStartedAt = startedAt;
        relocatedRecord->verificationShouldPauseAfterCompletion = pausesAfterwards;
        TorrentTaskPresentationOverlay overlay;
        overlay.verification = verificationOverlay(id);
        overlay.downloadedFileMissing = missingDownloadedFileIDs_.contains(id);
        overlay.downloadLocationUnavailable = unavailableDownloadLocationIDs_.contains(id);
        replaceTask(id,
            TorrentStateReducer::applyOverlay(
                TorrentStateReducer::draftFromViewState(*current, relocatedRecord), relocatedRecord, overlay));
    }

    LogManager::info(
        kTorrentTag + QStringLiteral(" File verification started infoHash=") + id.rawValue, LogCategory::Torrent);
    requestStatusRefresh({ TorrentStatusRefreshScope::Maintenance, true, false }, false);
    endPreparation();
    hold.end();
    co_return true;
}

// --- where a moved download target lies -----------------------------------------------------

QCoro::Task<std::optional<TorrentStore::DownloadLocationRelocation>> TorrentStore::findRelocatedDownloadTarget(
    TorrentTaskRecord record, TorrentTaskViewState task, std::optional<QString> preferredSavePath,
    bool requiresResolvedDownloadTarget)
{
    // The search returns a new location, or nothing when the recorded one stands or no acceptable
    // one exists. Without requiresResolvedDownloadTarget it may also return a fallback folder in
    // which no file was found; with it, such fallbacks are withheld.
    QPointer<TorrentStore> self(this);
    TorrentFileManaging& files = useCases_->fileManager();
    const TorrentTaskID id = record.id.rawValue.isEmpty() ? TorrentTaskID(task.id) : record.id;
    const QString recordedPath = normalizedDirectoryPath(record.savePath);

    // Stage one: the folder the user pointed at.
    if (preferredSavePath) {
        const QString preferred = normalizedDirectoryPath(*preferredSavePath);
        // A chosen folder that equals the recorded one after normalization adds no information, so
        // the stored bookmark is consulted instead.
        if (!preferred.isEmpty() && preferred != recordedPath) {
            const QString name = record.name.isEmpty() ? task.name : record.name;
            TorrentFileTargetSnapshot snapshot { id, preferred, record.downloadTargetBookmarkData };
            auto looking = files.existingDownloadTargetURLs(snapshot, QStringList(), name);
            const QList<QUrl> targets = co_await looking;
            if (!self)
                co_return std::nullopt;
            if (!targets.isEmpty()) {
                // The first match stands for the whole download. If no bookmark can be made for
                // it, the folder is still used and the bookmark stays empty.
                auto bookmarking = files.createBookmark(targets.first(), id);
                std::optional<QByteArray> bookmark = co_await bookmarking;
                if (!self)
                    co_return std::nullopt;
                co_return DownloadLocationRelocation { preferred, std::move(bookmark) };
            }
            if (requiresResolvedDownloadTarget)
                co_return std::nullopt;
            // Nothing was found in the chosen folder, but the caller can do without. The choice is
            // respected, and the old bookmark is not carried over to it.
            co_return DownloadLocationRelocation { preferred, std::nullopt };
        }
    }

    // Stage two: where the stored bookmark leads now.
    if (!record.downloadTargetBookmarkData)
        co_return std::nullopt;
    auto resolving = files.resolveBookmark(*record.downloadTargetBookmarkData, id);
    const std::optional<QUrl> resolved = co_await resolving;
    if (!self)
        co_return std::nullopt;
    if (!resolved) {
        if (requiresResolvedDownloadTarget)
            co_return std::nullopt;
        // The path stays as it is, yet this still counts as a relocation: the caller then stores
        // the row without the bookmark that could not be resolved.
        co_return DownloadLocationRelocation { record.savePath, std::nullopt };
    }
    const QString targetPath = resolved->toLocalFile();
    // A folder may come with a trailing slash, and QFileInfo would then name the folder itself as
    // the path. With the slash cut off, "/data/Film/" leads to "/data", the save path that
    // contains it.
    const QString parentPath = normalizedDirectoryPath(
        QFileInfo(targetPath.endsWith(QLatin1Char('/')) ? targetPath.chopped(1) : targetPath).path());
    auto targetInTrash = files.isInTrash(*resolved);
    bool inTrash = co_await targetInTrash;
    if (!self)
        co_return std::nullopt;
    // The target may lie in a folder that was thrown away as a whole, so the parent is asked about
    // as well, unless the target has already been found in the trash.
    if (!inTrash && !parentPath.isEmpty()) {
        auto parentInTrash = files.isInTrash(QUrl::fromLocalFile(parentPath + QLatin1Char('/')));
        inTrash = co_await parentInTrash;
        if (!self)
            co_return std::nullopt;
    }
    if (inTrash) {
        if (requiresResolvedDownloadTarget)
            co_return std::nullopt;
        // Files in the trash are not accepted as the download. The task falls back to the default
        // folder, with no bookmark leading back to the trash.
        co_return DownloadLocationRelocation { useCases_->restore().defaultDownloadPath(), std::nullopt };
    }
    // With a recorded path of "/data", a target at "/data/Film" has the same parent and needs no
    // relocation, while one at "/archive/Film" yields "/archive".
    if (parentPath.isEmpty() || parentPath == recordedPath)
        co_return std::nullopt; // not moved
    auto bookmarking = files.createBookmark(*resolved, id);
    std::optional<QByteArray> bookmark = co_await bookmarking;
    if (!self)
        co_return std::nullopt;
    // If a fresh bookmark cannot be made, the old one is kept, since it has just led to this very
    // target.
    co_return DownloadLocationRelocation { parentPath, bookmark ? bookmark : record.downloadTargetBookmarkData };
}

void TorrentStore::persistDownloadLocationRelocation(
    const DownloadLocationRelocation& relocation, const TorrentTaskID& id)
{
    // A failed write is logged and not reported to the caller, so the verification goes on with
    // the new location in memory.
    const StoreResult<void> stored = useCases_->repository().updateDownloadLocation(
        id.rawValue, relocation.savePath, relocation.downloadTargetBookmarkData);
    if (stored.ok()) {
        LogManager::info(kPersistenceTag + QStringLiteral(" Updated download location from bookmark infoHash=")
                + id.rawValue + QStringLiteral(" savePath=") + relocation.savePath,
            LogCategory::Persistence);
    } else {
        LogManager::error(kPersistenceTag
                + QStringLiteral(" Failed to persist download location from bookmark infoHash=") + id.rawValue
                + QStringLiteral(" error=") + stored.error().localizedDescription(),
            LogCategory::Persistence);
    }
}

void TorrentStore::persistVerificationSession(
    const TorrentTaskID& id, const QDateTime& startedAt, bool shouldPauseAfterCompletion)
{
    // The cached copy changes whether or not the write below succeeds, so a storage error does not
    // stop the check in this run. The stored start time is what allows a later launch to take the
    // check up again.
    useCases_->refresh().updateCachedVerificationSession(id, startedAt, shouldPauseAfterCompletion);
    const StoreResult<void> stored
        = useCases_->repository().updateVerificationSession(id.rawValue, startedAt, shouldPauseAfterCompletion);
    if (!stored.ok()) {
        LogManager::error(kPersistenceTag + QStringLiteral(" Failed to persist file verification session infoHash=")
                + id.rawValue + QStringLiteral(" error=") + stored.error().localizedDescription(),
            LogCategory::Persistence);
    }
}

// --- completion -------------------------------------------------------------------------------

void TorrentStore::completeVerification(
    const TorrentTaskID& id, TorrentFileVerificationResult result, qint64 durationSeconds)
{
    // The session and its handler are removed before anything is reported, and the handler is
    // called last. A completion that asks at once for another check of the same task therefore
    // meets no open session. A session recovered after a restart has no handler, and take then
    // returns an empty function.
    verificationSessions_.remove(id);
    const std::function<void(TorrentFileVerificationResult)> completion = verificationCompletionHandlers_.take(id);
    clearPersistedVerificationSession(id);
    const ResultLines lines = linesFor(result);
    useCases_->taskLogStore().append(lines.taskLog, id, now());
    const qint64 duration = qMax<qint64>(0, durationSeconds);
    useCases_->analytics().trackVerifyFilesCompleted(lines.analytics, duration);
    const QString line
        = kTorrentTag + lines.logText + id.rawValue + QStringLiteral(" durationSeconds=") + QString::number(duration);
    if (result == TorrentFileVerificationResult::Completed)
        LogManager::info(line, LogCategory::Torrent);
    else
        LogManager::warning(line, LogCategory::Torrent);
    if (completion)
        completion(result);
}

void TorrentStore::clearPersistedVerificationSession(const TorrentTaskID& id)
{
    // The start time has to go from the cache as well as from the row.
    // recoverInterruptedVerificationSessions treats a task that has a start time but no open
    // session as interrupted, and would open the finished check again.
    useCases_->refresh().updateCachedVerificationSession(id, std::nullopt, false);
    const StoreResult<void> cleared
        = useCases_->repository().updateVerificationSession(id.rawValue, std::nullopt, false);
    if (!cleared.ok()) {
        LogManager::error(kPersistenceTag + QStringLiteral(" Failed to clear file verification session infoHash=")
                + id.rawValue + QStringLiteral(" error=") + cleared.error().localizedDescription(),
            LogCategory::Persistence);
    }
}

void TorrentStore::failOpenVerificationSessionsForTermination()
{
    const QDateTime moment = now();
    // A copy is walked because completeVerification removes entries from verificationSessions_ and
    // also runs callbacks that may touch it.
    const QHash<TorrentTaskID, FileVerificationSession> sessions = verificationSessions_;
    for (auto it = sessions.cbegin(); it != sessions.cend(); ++it)
        completeVerification(it.key(), TorrentFileVerificationResult::Failed, roundedSeconds(it->startedAt, moment));
}

// Turns a completed task back into an unfinished one after the recheck found it incomplete. The
// caller passes a status that is neither checking nor finished. The task comes back unchanged when
// its record has no completed date, or when the record cannot be read or saved.
TorrentTaskViewState TorrentStore::clearCompletedStateAfterVerification(
    const TorrentTaskViewState& task, const TorrentTaskID& id, const TorrentEngineStatus& status)
{
    TorrentTaskRepository& repository = useCases_->repository();
    auto loaded = repository.loadRecord(id.rawValue);
    if (!loaded.ok()) {
        LogManager::error(kPersistenceTag
                + QStringLiteral(" Failed to load task before clearing completed state infoHash=") + id.rawValue
                + QStringLiteral(" error=") + loaded.error().localizedDescription(),
            LogCategory::Persistence);
        return task;
    }
    if (!loaded->has_value() || !(*loaded)->completedDate)
        return task;
    const TorrentTaskRecord stored = **loaded;

    TorrentTaskRecord updated = stored;
    const QString chosenName = !status.name.isEmpty() ? status.name : task.name;
    // The stored name gives way only if it is empty or still the loading placeholder; a real name
    // in the record is not overwritten by the engine's.
    if (!chosenName.isEmpty() && (stored.name.isEmpty() || stored.name == QLatin1String("Loading...")))
        updated.name = chosenName;
    updated.completedDate = std::nullopt;
    updated.seedingDate = std::nullopt;
    // With no size reported, the stored totals are left alone. Otherwise the downloaded amount is
    // taken as it is, since a recheck may lower it, while the uploaded amount never falls: 500
    // stored and 120 reported stays 500.
    if (status.totalSize > 0) {
        updated.totalDownloaded = status.totalDownloaded;
        updated.totalUploaded = qMax(stored.totalUploaded, status.totalUploaded);
        updated.totalSize = status.totalSize;
    }
    // The repository's progress write stores no dates for dates that are gone.
    const StoreResult<void> saved = repository.updateProgress(updated);
    if (!saved.ok()) {
        LogManager::error(kPersistenceTag
                + QStringLiteral(" Failed to clear completed state after file verification infoHash=") + id.rawValue
                + QStringLiteral(" error=") + saved.error().localizedDescription(),
            LogCategory::Persistence);
        // The old task is returned, so that the list does not show a change that the record failed
        // to take.
        return task;
    }

    // This second record feeds only the view and is not saved. It takes the engine's size and
    // downloaded amount even where the stored record kept its own.
    TorrentTaskRecord reduced = stored;
    reduced.name = chosenName;
    reduced.completedDate = std::nullopt;
    reduced.seedingDate = std::nullopt;
    reduced.totalDownloaded = status.totalDownloaded;
    reduced.totalSize = status.totalSize;
    reduced.totalUploaded = qMax(stored.totalUploaded, status.totalUploaded);

    TorrentTaskControlState control;
    if (auto storedControl = repository.loadControlState(id.rawValue); storedControl.ok() && storedControl->has_value())
        control = **storedControl;
    else
        control = { id, task.pauseReason, std::nullopt, std::nullopt, {} };
    // A torrent that is running again must not keep a reason for being paused. If the session is
    // to pause it after all, pauseAfterVerification sets the reason again from the copy the
    // session holds. A failed write is only logged, and the view still uses the cleared state.
    if (!status.isPaused && control.pauseReason) {
        control.pauseReason = std::nullopt;
        const StoreResult<void> written = repository.saveControlState(control);
        if (!written.ok()) {
            LogManager::error(kPersistenceTag
                    + QStringLiteral(" Failed to clear control state after file verification infoHash=") + id.rawValue
                    + QStringLiteral(" error=") + written.error().localizedDescription(),
                LogCategory::Persistence);
        }
    }
    return TorrentStateReducer::reduce(reduced, control, status, TorrentRestoreSnapshot::fromViewState(task),
        TorrentTaskPresentationOverlay::empty(), now());
}

QCoro::Task<TorrentTaskViewState> TorrentStore::pauseAfterVerification(
    TorrentTaskViewState task, TorrentTaskID id, std::optional<TorrentPauseReason> pauseReason)
{
    QPointer<TorrentStore> self(this);
    TorrentTaskRepository& repository = useCases_->repository();
    TorrentTaskControlState control { id, std::nullopt, std::nullopt, std::nullopt, {} };
    // Stays false when there is no control state and also when reading it failed. In both cases
    // the state built above serves the view only; saving it after a failed read could replace
    // stored fields with empty ones.
    bool hasRow = false;
    if (auto stored = repository.loadControlState(id.rawValue); stored.ok() && stored->has_value()) {
        control = **stored;
        hasRow = true;
    }
    // The hold the task had before its check, so a schedule or a low-disk
    // pause goes on deciding when it runs; a plain pause otherwise.
    control.pauseReason = pauseReason.value_or(TorrentPauseReason::Manual);
    if (hasRow) {
        // Saved before the wait for the engine, so that whatever runs during that wait already
        // finds the reason in the repository.
        const StoreResult<void> written = repository.saveControlState(control);
        if (!written.ok()) {
            LogManager::error(kPersistenceTag
                    + QStringLiteral(" Failed to persist pause after file verification infoHash=") + id.rawValue
                    + QStringLiteral(" error=") + written.error().localizedDescription(),
                LogCategory::Persistence);
        }
    }
    TorrentEngineClient& engine = useCases_->engine();
    auto pausing = engine.pauseTorrent(id);
    co_await pausing;
    if (!self)
        co_return task;

    // The row a pause shows at once, without waiting for the engine.
    TorrentTaskRecord record;
    // Read after the wait, so that changes stored in the meantime are part of the row that is
    // returned.
    if (auto stored = repository.loadRecord(id.rawValue); stored.ok() && stored->has_value())
        record = **stored;
    else
        record = fallbackRecord(task);
    co_return TorrentStateReducer::reduce(record, control, pausedEngineStatus(task),
        TorrentRestoreSnapshot::fromViewState(task), TorrentTaskPresentationOverlay::empty(), now());
}

// --- recovery after a restart -----------------------------------------------------------------

bool TorrentStore::shouldCheckDownloadedTargetAfterInterruptedVerification(
    const TorrentTaskViewState& task, const TorrentTaskID& id)
{
    // The stored dates are preferred because an interrupted check may show the task as checking,
    // which does not tell whether it was finished before. The shown state is used only if the
    // record is absent or unreadable.
    auto loaded = useCases_->repository().loadRecord(id.rawValue);
    if (!loaded.ok()) {
        LogManager::warning(kPersistenceTag
                + QStringLiteral(" Failed to read task while restoring file verification infoHash=") + id.rawValue
                + QStringLiteral(" error=") + loaded.error().localizedDescription(),
            LogCategory::Persistence);
        return isFinishedTask(task);
    }
    if (loaded->has_value())
        return (*loaded)->completedDate.has_value() || (*loaded)->seedingDate.has_value();
    return isFinishedTask(task);
}

QCoro::Task<> TorrentStore::recoverInterruptedVerificationSessions(
    TorrentTaskViewStates tasks, QSet<TorrentTaskID> excludedIDs)
{
    QPointer<TorrentStore> self(this);
    for (const TorrentTaskViewState& task : std::as_const(tasks)) {
        const TorrentTaskID id(task.id);
        // A start time without an open session is the trace of a check that was not closed.
        // Sessions already in the hash are skipped, so running this again on the next pass opens
        // nothing twice.
        if (verificationSessions_.contains(id) || !task.verificationStartedAt)
            continue;
        FileVerificationSession session;
        session.startedAt = *task.verificationStartedAt;
        session.shouldPauseAfterCompletion = task.verificationShouldPauseAfterCompletion;
        session.shouldCheckDownloadedTargetAfterCompletion
            = shouldCheckDownloadedTargetAfterInterruptedVerification(task, id);
        session.hasObservedChecking = task.state == TorrentState::Checking;
        // Makes advanceVerificationSessions report Failed unless the torrent is seen checking,
        // either here or on a later pass.
        session.isRecovered = true;
        // The hold stored for the task; a pause made by the recheck's own
        // resume is not one the user chose.
        if (auto control = useCases_->repository().loadControlState(id.rawValue); control.ok() && control->has_value())
            session.pauseReasonBeforeVerification = (*control)->pauseReason;
        // Inserted before the resume below suspends, so that the id counts as busy during that
        // wait.
        verificationSessions_.insert(id, session);
        // Only a torrent that is in the middle of checking needs a push to go on. An excluded task
        // gets its session but no resume, and the calling pass then closes that session as failed
        // because its storage is unavailable.
        if (task.state == TorrentState::Checking && !excludedIDs.contains(id)) {
            TorrentEngineClient& engine = useCases_->engine();
            auto resuming = engine.resumeTorrent(id);
            co_await resuming;
            if (!self)
                co_return;
            LogManager::warning(
                kTorrentTag + QStringLiteral(" Resumed interrupted file verification infoHash=") + id.rawValue,
                LogCategory::Torrent);
        }
    }
}

QCoro::Task<TorrentTaskViewStates> TorrentStore::reconcileAfterVerification(
    TorrentTaskViewStates tasks, QSet<TorrentTaskID> forceCheckIDs)
{
    auto reconciling = reconcileDownloadedFileAvailability(std::move(tasks), std::move(forceCheckIDs));
    co_return co_await reconciling;
}

// --- the refresh pass's verification step ---------------------------------------------------------

QCoro::Task<TorrentTaskViewStates> TorrentStore::advanceVerificationSessions(
    TorrentTaskViewStates tasks, QSet<TorrentTaskID> storageUnavailableIDs)
{
    QPointer<TorrentStore> self(this);
    // Runs first, so that sessions reopened here are judged in the same pass. It works on its own
    // copy of the list.
    auto recovering = recoverInterruptedVerificationSessions(tasks, storageUnavailableIDs);
    co_await recovering;
    if (!self)
        co_return tasks;
    if (verificationSessions_.isEmpty())
        co_return tasks;

    // One instant for every session of this pass.
    const QDateTime moment = now();
    QHash<TorrentTaskID, qsizetype> indexByID;
    indexByID.reserve(tasks.size());
    for (qsizetype i = 0; i < tasks.size(); ++i)
        indexByID.insert(TorrentTaskID(tasks[i].id), i);
    // The positions were recorded before the loop, but the list can be replaced further down. An
    // entry is therefore returned only if its position still holds that id, and null otherwise.
    // The pointer is valid only until the list is replaced, so it is looked up again after a wait.
    const auto taskAt = [&](const TorrentTaskID& id) -> TorrentTaskViewState* {
        const auto found = indexByID.constFind(id);
        if (found == indexByID.cend() || *found >= tasks.size() || tasks[*found].id != id.rawValue)
            return nullptr;
        return &tasks[*found];
    };

    QSet<TorrentTaskID> completed;
    // The keys are copied because closing a session removes it from the hash, and because requests
    // may change the hash while this pass waits. An id that has gone by its turn is skipped.
    const QList<TorrentTaskID> ids = verificationSessions_.keys();
    for (const TorrentTaskID& id : ids) {
        const auto entry = verificationSessions_.constFind(id);
        if (entry == verificationSessions_.cend())
            continue;
        const FileVerificationSession session = *entry;
        // The quit completes open sessions itself, and while this pass waits
        // below it may have done so already: such a session is not completed
        // a second time, only its row is cleared.
        const auto closedMeanwhile = [&] {
            const auto current = verificationSessions_.constFind(id);
            // The start time tells this session from a newer one that was opened under the same id
            // during a wait.
            if (current != verificationSessions_.cend() && current->startedAt == session.startedAt)
                return false;
            completed.insert(id);
            return true;
        };
        const double elapsed = static_cast<double>(session.startedAt.msecsTo(moment)) / 1000.0;
        const qint64 duration = roundedSeconds(session.startedAt, moment);
        const TorrentTaskViewState* listed = taskAt(id);

        // Without a listed task or its storage the check cannot come to a result, so the session
        // fails at once and is not held for the minimum display time.
        if (!listed || storageUnavailableIDs.contains(id)) {
            completeVerification(id, TorrentFileVerificationResult::Failed, duration);
            completed.insert(id);
            continue;
        }
        if (listed->state == TorrentState::Checking) {
            // Noted in the stored session and not in the local copy, so that later passes know the
            // check did run.
            verificationSessions_[id].hasObservedChecking = true;
            continue;
        }
        // A short check can begin and end between two passes, so one that was never seen gets two
        // seconds to show up. At 1.5 s a session seen checking passes the second test and an
        // unseen one does not; at 2 s both pass. The minimum display time applies to both.
        if (elapsed < minimumVerificationPresentationDuration_ || (elapsed < 2.0 && !session.hasObservedChecking))
            continue;

        // A session taken up after a restart whose torrent was never seen
        // checking verified nothing: it must not report the files as sound.
        const bool verifiedNothing = session.isRecovered && !session.hasObservedChecking;

        TorrentEngineClient& engine = useCases_->engine();
        // The engine is asked directly, because the list was put together earlier and does not
        // settle whether the pieces are complete.
        auto asking = engine.status(id);
        const std::optional<TorrentEngineStatus> status = co_await asking;
        if (!self)
            co_return tasks;
        if (closedMeanwhile())
            continue;
        // An engine that has stopped checking and is not finished has found pieces missing, so a
        // completed task loses that standing. Without a status nothing is concluded and the task
        // stays as it is.
        if (!verifiedNothing && status && !status->isChecking && !status->isFinished) {
            if (TorrentTaskViewState* task = taskAt(id))
                *task = clearCompletedStateAfterVerification(*task, id, *status);
        }
        // Comes after the completed state was cleared, because it reads the record and the control
        // state again and restores the pause reason that the step above may have removed. It
        // applies to a recovered session that verified nothing, too.
        if (session.shouldPauseAfterCompletion) {
            if (TorrentTaskViewState* task = taskAt(id)) {
                auto pausing = pauseAfterVerification(*task, id, session.pauseReasonBeforeVerification);
                TorrentTaskViewState paused = co_await pausing;
                if (!self)
                    co_return tasks;
                if (TorrentTaskViewState* again = taskAt(id))
                    *again = std::move(paused);
                if (closedMeanwhile())
                    continue;
            }
        }
        TorrentFileVerificationResult result
            = verifiedNothing ? TorrentFileVerificationResult::Failed : TorrentFileVerificationResult::Completed;
        // Pieces can only be vouched for if the files are there, so a task that was finished
        // before has them looked up on disk. The whole list goes through that step and is replaced
        // by its result, and a target marked missing changes the outcome.
        if (!verifiedNothing && session.shouldCheckDownloadedTargetAfterCompletion) {
            auto reconciling = reconcileAfterVerification(tasks, QSet<TorrentTaskID> { id });
            TorrentTaskViewStates reconciled = co_await reconciling;
            if (!self)
                co_return tasks;
            tasks = std::move(reconciled);
            if (closedMeanwhile())
                continue;
            if (const TorrentTaskViewState* task = taskAt(id); task && task->downloadedFileMissing)
                result = TorrentFileVerificationResult::MissingDownloadedFile;
        }
        // The resume data is saved after the steps that change the task, so it is written for the
        // state they leave. The session stays open until then, which lets a quit during the save
        // still find it and close it.
        if (const TorrentTaskViewState* task = taskAt(id)) {
            auto saving = useCases_->saveResumeData().run(
                TorrentTaskViewStates { *task }, SaveTorrentResumeDataUseCase::Mode::Explicit);
            co_await saving;
            if (!self)
                co_return tasks;
            if (closedMeanwhile())
                continue;
        }
        completeVerification(id, result, duration);
        completed.insert(id);
    }

    if (completed.isEmpty())
        co_return tasks;
    TorrentTaskViewStates rebuilt;
    rebuilt.reserve(tasks.size());
    for (const TorrentTaskViewState& task : std::as_const(tasks)) {
        // The tasks were read before their sessions were closed and still carry the start time. It
        // is removed here from the completed ones only, or the returned list would go on
        // presenting them as being verified; a task whose session is still open keeps it.
        if (!completed.contains(TorrentTaskID(task.id)) || !task.verificationStartedAt) {
            rebuilt.append(task);
            continue;
        }
        // The view state is taken apart into a draft and built again, so that whatever is derived
        // from the verification fields is worked out anew once they are cleared.
        TorrentStateReducer::Draft draft = TorrentStateReducer::draftFromViewState(task, std::nullopt);
        draft.verificationStartedAt = std::nullopt;
        draft.verificationShouldPauseAfterCompletion = false;
        rebuilt.append(TorrentStateReducer::makeViewState(TorrentStateReducer::makeOutput(draft)));
    }
    co_return rebuilt;
}

} // namespace vx
