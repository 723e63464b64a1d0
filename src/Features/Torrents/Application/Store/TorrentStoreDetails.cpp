/*
 * Loads a task's file list from the engine and lays it, together with the store's own marks for
 * verification, missing files and unavailable folders, over the shown row. An observation is a
 * loop around loadFileDetails, and callers that ask at once share one query through
 * fileDetailsTasks_. A loaded list reaches the row through rederived and replaceTask, after the
 * task has been looked up again. Coroutines that use the store after a wait test a QPointer first,
 * because the store may be destroyed meanwhile. applyEditDownload works under a task mutation hold
 * and answers through its callback.
 */
#include "Features/Torrents/Application/Store/TorrentStore.h"

#include "Features/Torrents/Model/TorrentStateReducer.h"
#include "Shared/Concurrency/CancellableSleep.h"

// Task details for the task windows: the file list loaded from the engine, its
// observation while a window is open, the task-info texts, the edit-download
// draft and applying it.

namespace vx {

// --- presentation of one task ------------------------------------------------------------

TorrentTaskPresentationOverlay TorrentStore::presentationOverlay(const TorrentTaskViewState& task,
    const std::optional<TorrentTaskRecord>& record, std::optional<TorrentImportFileEntries> filesOverride) const
{
    const TorrentTaskID id(task.id);
    TorrentTaskPresentationOverlay overlay;
    overlay.verification = verificationOverlay(id);
    overlay.downloadedFileMissing = missingDownloadedFileIDs_.contains(id);
    overlay.downloadLocationUnavailable = unavailableDownloadLocationIDs_.contains(id);
    // Set when the files are gone from a finished download but the row says neither Completed nor
    // Seeding. A paused task with a completed record gets true, a seeding one false, as its state
    // already tells that it is finished.
    overlay.restoresCompletedStateForMissingFile = overlay.downloadedFileMissing && record
        && hasCompletedDownload(*record, task) && task.state != TorrentState::Completed
        && task.state != TorrentState::Seeding;
    overlay.filesOverride = std::move(filesOverride);
    return overlay;
}

// The task re-derived under the overlay the publication would lay over it, with
// `files` as its file list when given.
TorrentTaskViewState TorrentStore::rederived(
    const TorrentTaskViewState& task, std::optional<TorrentImportFileEntries> files) const
{
    const std::optional<TorrentTaskRecord> record = fallbackRecord(task);
    const TorrentTaskPresentationOverlay overlay = presentationOverlay(task, record, std::move(files));
    return TorrentStateReducer::applyOverlay(TorrentStateReducer::draftFromViewState(task, record), record, overlay);
}

// Without a session for the task this is nullopt, so the overlay carries no verification and the
// row keeps what its own state says.
std::optional<TorrentTaskPresentationOverlay::Verification> TorrentStore::verificationOverlay(
    const TorrentTaskID& id) const
{
    const auto session = verificationSessions_.constFind(id);
    if (session == verificationSessions_.cend())
        return std::nullopt;
    return TorrentTaskPresentationOverlay::Verification { session->startedAt, session->shouldPauseAfterCompletion };
}

// --- file details ---------------------------------------------------------------------------

QCoro::Task<TorrentImportFileEntries> TorrentStore::loadEngineFileDetails(TorrentTaskID id)
{
    TorrentEngineClient& engine = useCases_->engine();
    auto asking = engine.status(id);
    const std::optional<TorrentEngineStatus> status = co_await asking;
    // A task the engine does not know and one without files both give an empty list.
    // loadFileDetails takes empty as nothing loaded and goes on to its other sources.
    co_return status ? status->files : TorrentImportFileEntries {};
}

// Without force, a list already in the row is returned and the engine is not asked. With force, or
// with an empty row, the shared query runs and its result is also written into the row.
QCoro::Task<TorrentImportFileEntries> TorrentStore::loadFileDetails(TorrentTaskID id, bool force)
{
    QPointer<TorrentStore> self(this);
    if (!isSessionRunning_)
        co_return TorrentImportFileEntries {};
    // Kept across the waits below: the later comparison with this state shows whether the id still
    // means the same task and whether its files changed meanwhile.
    const std::optional<TorrentTaskViewState> before = findTask(id);
    if (!before)
        co_return TorrentImportFileEntries {};
    if (!force && !before->files.isEmpty())
        co_return before->files;

    // One engine query per task however many windows ask at once.
    FileDetailsLoad load = fileDetailsTasks_.value(id);
    const bool created = !load.task.isValid();
    if (created) {
        // The run ID tells this load from a later one under the same task id, since the table can
        // be cleared while the query is running.
        load = { ++nextRunID_, SharedTask<TorrentImportFileEntries>(loadEngineFileDetails(id)) };
        fileDetailsTasks_.insert(id, load);
    }
    TorrentImportFileEntries loaded = co_await load.task;
    if (!self)
        co_return loaded;
    // Only the caller that started the load removes it. If run 7 was cleared away and run 8 stored
    // in its place, the creator of 7 finds 8 here and leaves it alone.
    if (created && fileDetailsTasks_.value(id).runID == load.runID)
        fileDetailsTasks_.remove(id);

    std::optional<TorrentTaskViewState> current = findTask(id);
    if (!isSessionRunning_ || !current)
        co_return loaded;

    // The sources are tried in order: the engine's answer, the row's present list, a list still
    // pending for the task, and last a preview of the torrent file the task came from. A preview
    // costs another wait, so it is the last resort.
    TorrentImportFileEntries candidate;
    if (!loaded.isEmpty()) {
        candidate = loaded;
    } else if (!current->files.isEmpty()) {
        candidate = current->files;
    } else if (const auto pending = pendingFileDetailsByID_.constFind(id);
               pending != pendingFileDetailsByID_.cend() && !pending->isEmpty()) {
        candidate = *pending;
    } else if (const auto path = current->source.path(); path && !path->isEmpty()) {
        TorrentEngineClient& engine = useCases_->engine();
        auto previewing = engine.previewTorrentFile(*path);
        const std::optional<TorrentFilePreview> preview = co_await previewing;
        if (!self)
            co_return loaded;
        if (preview)
            candidate = preview->files;
    }
    if (candidate.isEmpty())
        co_return loaded;

    // The wait may have outlived the task: a task re-added under the same id
    // (another added date, source or folder) must not get this list.
    current = findTask(id);
    // Here the caller gets an empty list rather than the loaded one, because the loaded one may
    // describe the earlier task.
    if (!isSessionRunning_ || !current || current->addedDate != before->addedDate || current->source != before->source
        || current->savePath != before->savePath)
        co_return TorrentImportFileEntries {};

    // A newer list that arrived meanwhile wins over the one loaded before it.
    const TorrentImportFileEntries result = current->files != before->files ? current->files : candidate;
    pendingFileDetailsByID_.remove(id);
    // A row that already holds this list is not replaced, so repeated polling touches the row only
    // when the files differ.
    if (current->files == result)
        co_return result;
    replaceTask(id, rederived(*current, result));
    co_return result;
}

// A task has at most one observation: a new one ends the one before it. The returned function
// stops the polling.
std::function<void()> TorrentStore::observeFileDetails(const TorrentTaskID& id, std::chrono::milliseconds interval)
{
    if (const auto previous = fileDetailsObservations_.constFind(id); previous != fileDetailsObservations_.cend()) {
        // The source is copied out because erasing destroys the entry. Erasing comes before
        // cancelling, so whatever the cancellation wakes no longer finds the old entry.
        CancellationSource cancellation = previous->cancellation;
        fileDetailsObservations_.erase(previous);
        cancellation.cancel();
    }
    if (!isSessionRunning_ || !findTask(id))
        return [] {};

    FileDetailsObservation observation { QUuid::createUuid(), CancellationSource() };
    // Stored before the coroutine is called: a QCoro task runs at once up to its first suspension,
    // and its cleanup looks for this entry.
    fileDetailsObservations_.insert(id, observation);
    auto running = runFileDetailsObservation(id, observation.id, interval, observation.cancellation.token());
    Q_UNUSED(running); // runs on; the coroutine frees itself at its end
    CancellationSource cancellation = observation.cancellation;
    // The function holds the cancellation source and not the store, so it may be called after the
    // store is gone.
    return [cancellation]() mutable { cancellation.cancel(); };
}

QCoro::Task<> TorrentStore::runFileDetailsObservation(
    TorrentTaskID id, QUuid observationID, std::chrono::milliseconds interval, CancellationToken cancellation)
{
    QPointer<TorrentStore> self(this);
    while (!cancellation.isCancelled() && isSessionRunning_ && findTask(id)) {
        // Forced, since otherwise the list already in the row would be returned and the engine
        // would not be asked again.
        auto load = loadFileDetails(id, true);
        co_await load;
        if (!self)
            co_return;
        // The interval starts when the load has ended: 1000 ms with a load of 200 ms gives a round
        // about every 1200 ms.
        const bool slept = co_await sleepFor(interval, cancellation);
        if (!self)
            co_return;
        if (!slept)
            break;
    }
    // A newer observation of the task keeps its entry.
    const auto entry = fileDetailsObservations_.constFind(id);
    if (entry != fileDetailsObservations_.cend() && entry->id == observationID)
        fileDetailsObservations_.erase(entry);
}

void TorrentStore::cancelFileDetailsObservations()
{
    // The table is emptied before the first cancel, so a coroutine that wakes during the loop
    // cannot erase from the hash being walked.
    const QHash<TorrentTaskID, FileDetailsObservation> observations = std::exchange(fileDetailsObservations_, {});
    for (FileDetailsObservation observation : observations)
        observation.cancellation.cancel();
    // This drops only the store's handles. A caller already waiting has its own copy of the shared
    // task and still gets its result.
    fileDetailsTasks_.clear();
}

// --- task info and edit download ---------------------------------------------------------------

std::optional<TorrentTaskInfo> TorrentStore::taskInfo(const TorrentTaskID& id) const
{
    const auto task = findTask(id);
    if (!task)
        return std::nullopt;
    TorrentTaskInfo info = TorrentTaskInfo::fromViewState(*task, now());
    info.magnetLink = magnetLink(id);
    return info;
}

std::optional<TorrentEditDownloadDraft> TorrentStore::editDownloadDraft(const TorrentTaskID& id) const
{
    const auto task = findTask(id);
    if (!task)
        return std::nullopt;
    return TorrentEditDownloadDraft::fromViewState(
        *task, useCases_->fileManager().cachedAvailableSpace(task->savePath), now());
}

void TorrentStore::trackEditDownloadOpened(const TorrentTaskID& id)
{
    if (const auto task = findTask(id))
        useCases_->analytics().trackEditDownloadOpened(task->state);
}

// The completion, if given, is called once on each way out, also when the store is destroyed
// during a wait. A stopped session or a task removed while waiting for the hold is reported as
// Failed.
QCoro::Task<> TorrentStore::applyEditDownload(
    TorrentEditDownloadDraft draft, std::function<void(TorrentEditDownloadApplyResult)> completion)
{
    QPointer<TorrentStore> self(this);
    TaskMutationHold hold = co_await beginTaskMutation();
    if (!self) {
        if (completion)
            completion(TorrentEditDownloadApplyResult::Failed);
        co_return;
    }
    TorrentEditDownloadApplyResult result = TorrentEditDownloadApplyResult::Failed;
    if (isSessionRunning_ && findTask(draft.id)) {
        // A player must not read the files while their folder or selection changes.
        if (draft.hasChanges()) {
            auto stopPlayback = useCases_->playback().stop(draft.id, TorrentPlaybackStopReason::TaskUpdated);
            co_await stopPlayback;
            if (!self) {
                if (completion)
                    completion(TorrentEditDownloadApplyResult::Failed);
                co_return;
            }
        }
        // The use case gets a function instead of a list, so it reads the tasks as they are when
        // it asks, and an empty list once the store is gone.
        EditDownloadUseCase::CurrentTasksProvider currentTasks
            = [self]() -> QList<TorrentTaskViewState> { return self ? self->tasks_ : TorrentTaskViewStates {}; };
        auto editing = useCases_->editDownload().run(draft, std::move(currentTasks));
        result = co_await editing;
        if (!self) {
            if (completion)
                completion(result);
            co_return;
        }
        switch (result) {
        case TorrentEditDownloadApplyResult::Updated: {
            // Both marks go before the row is derived again, because rederived reads them and
            // would otherwise show the old warning over the edited task.
            missingDownloadedFileIDs_.remove(draft.id);
            unavailableDownloadLocationIDs_.remove(draft.id);
            // The new selection shows at once, before the refresh asked for below.
            if (const auto task = findTask(draft.id))
                replaceTask(draft.id, rederived(*task, draft.files));
            // Not forced: while isMutatingTasks_ is set the request waits in
            // pendingRefreshRequest_ instead of starting.
            requestStatusRefresh({ TorrentStatusRefreshScope::Maintenance, true, false }, false);
            break;
        }
        case TorrentEditDownloadApplyResult::MissingDownloadedFile:
            missingDownloadedFileIDs_.insert(draft.id);
            // The list itself is unchanged. Publishing it again lays the new missing mark over the
            // row.
            publishTasks(tasks_);
            break;
        case TorrentEditDownloadApplyResult::NoChanges:
        case TorrentEditDownloadApplyResult::Failed:
            break;
        }
    }
    // The callback runs before the hold ends, so it still belongs to the mutation.
    if (completion)
        completion(result);
    hold.end();
}

} // namespace vx
