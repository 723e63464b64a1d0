/*
 * Computes what the interface shows for a task from its stored record, control state, live engine
 * status, previous snapshot and presentation overlay. `reduce` first decides whether a snapshot or
 * the live status is to be believed, derives totals, progress, flags and state from that choice,
 * and fills a draft. The overlay is then laid over the draft, and the flags are made to agree with
 * the final state last. Results depend on the arguments alone, the current time included, so equal
 * input gives equal output.
 */
#include "Features/Torrents/Model/TorrentStateReducer.h"

#include <algorithm>
#include <limits>

namespace vx {

namespace {

    // Sum of the sizes of the selected files, positive sizes only, saturating.
    qint64 selectedSizeSum(const TorrentImportFileEntries& files)
    {
        qint64 sum = 0;
        for (const TorrentImportFileEntry& file : files) {
            if (!file.isSelected || file.size <= 0)
                continue;
            // A sum that would pass the largest qint64 is reported as that maximum instead of
            // wrapping to a negative size.
            if (qAddOverflow(sum, file.size, &sum))
                return std::numeric_limits<qint64>::max();
        }
        return sum;
    }

    // Share of `size` that is downloaded, from 0 to 1: 50 of 200 gives 0.25, 300 of 200 gives 1,
    // and a negative count gives 0. An unknown size (below 1) gives 0 rather than a division by
    // zero.
    float fractionOf(qint64 downloaded, qint64 size)
    {
        if (size < 1)
            return 0;
        return std::min(1.0f, float(double(qMax<qint64>(downloaded, 0)) / double(size)));
    }

} // namespace

TorrentTaskViewState TorrentStateReducer::reduce(const TorrentTaskRecord& record,
    const TorrentTaskControlState& control, const std::optional<TorrentEngineStatus>& status,
    const std::optional<TorrentRestoreSnapshot>& previousSnapshot, const TorrentTaskPresentationOverlay& overlay,
    const QDateTime& now)
{
    // 1. Checking. A check that hit a storage error is a failed check, and a
    // folder known to be unreachable is not shown as being checked.
    const bool engineChecking = status && status->isChecking;
    // Excludes `showsChecking`, which needs the storage error to be absent; the two are never true
    // together.
    const bool fileCheckFailed = engineChecking && status->storageError.has_value();
    const bool showsChecking = engineChecking && !status->storageError
        && control.pauseReason != TorrentPauseReason::DownloadLocationUnavailable;

    // 2. The snapshot in force keeps the last trusted values on screen.
    std::optional<TorrentRestoreSnapshot> snapshot;
    // During a check the previous snapshot is reused as it is, not rebuilt. If there is none, the
    // steps below fall back to the live status.
    if (showsChecking || fileCheckFailed)
        snapshot = previousSnapshot;
    else if (shouldRestoreSnapshot(record, control, status))
        snapshot = makeRestoreSnapshot(record, control, previousSnapshot);
    const TorrentRestoreSnapshot* s = snapshot ? &*snapshot : nullptr;

    // 3.–5. Byte totals.
    const qint64 downloaded = s ? s->totalDownloaded : status ? status->totalDownloaded : record.totalDownloaded;
    // Order of trust: the snapshot in force, an engine size of at least 1, the selected files of
    // the previous snapshot, then the record. With selected files of 300 and 200 bytes and an
    // unselected one of 500, the third source gives 500.
    qint64 totalSize = record.totalSize;
    if (s) {
        totalSize = s->totalSize;
    } else if (status && status->totalSize >= 1) {
        totalSize = status->totalSize;
    } else if (previousSnapshot) {
        const qint64 previousSelected = selectedSizeSum(previousSnapshot->files);
        if (previousSelected > 0)
            totalSize = previousSelected;
    }
    // Without a snapshot the larger upload count wins, so an engine that restarts at 0 does not
    // wipe out a recorded 800. The download count above takes the engine's figure as it is.
    const qint64 uploaded
        = s ? s->totalUploaded : std::max(record.totalUploaded, status ? status->totalUploaded : qint64(0));

    // 6. Progress.
    float progress = 0;
    if (s) {
        progress = s->progress;
    } else if (status) {
        progress = status->progress;
        if (progress <= 0)
            progress = 0;
        else if (progress > 1)
            progress = 1;
    } else {
        progress = fractionOf(downloaded, totalSize);
    }

    // 7. Finished.
    bool finished = false;
    // With neither snapshot nor status, a recorded completion date is enough by itself. Otherwise
    // the size must be known, or an empty task with 0 of 0 bytes would count as finished.
    if (s)
        finished = s->isFinished;
    else if (status)
        finished = status->isFinished;
    else
        finished = record.completedDate.has_value() || (totalSize >= 1 && (progress >= 1 || downloaded >= totalSize));

    // 8. Paused and seeding.
    bool paused = true;
    bool seeding = false;
    // A failed check skips this, so the task shows as paused and not seeding even if its snapshot
    // says otherwise.
    if (!fileCheckFailed) {
        paused = s ? s->isPaused : ((status && status->isPaused) || control.pauseReason.has_value());
        seeding = s ? s->isSeeding : isSeeding(status, control, finished);
    }

    Draft draft;

    // 9. Files.
    if (status && !status->files.isEmpty())
        draft.files = status->files;
    else if (previousSnapshot && !previousSnapshot->files.isEmpty())
        draft.files = previousSnapshot->files;

    // 10. Dates.
    if (finished) {
        // A task seen finished before its record has a date gets the current time; once the record
        // holds a date, that one is used and the value stays put.
        draft.completedDate = record.completedDate ? record.completedDate : std::optional<QDateTime>(now);
        if (seeding)
            draft.seedingDate = record.seedingDate ? record.seedingDate : std::optional<QDateTime>(now);
        else
            draft.seedingDate = record.seedingDate;
    }
    // Snapshot dates are applied last and so win over those just chosen; a date the snapshot lacks
    // leaves the earlier choice in place.
    if (s) {
        if (s->completedDate)
            draft.completedDate = s->completedDate;
        if (s->seedingDate)
            draft.seedingDate = s->seedingDate;
    }
    draft.addedDate = s ? s->addedDate : record.addedDate;

    // 11. State.
    if (!finished)
        draft.state
            = paused ? TorrentState::Paused : (progress < 1 ? TorrentState::Downloading : TorrentState::Unknown);
    else
        draft.state = paused ? TorrentState::Completed : TorrentState::Seeding;
    // Replaces only the state. The paused, finished and seeding flags keep the values worked out
    // above, and `normalizeFlags` leaves them alone for a checking task.
    if (showsChecking)
        draft.state = TorrentState::Checking;

    // 12. Pause reason.
    draft.pauseReason = finished ? std::nullopt : control.pauseReason;

    // 13. Live figures only for a task that runs.
    if (!showsChecking && !paused && status) {
        draft.downloadRate = status->downloadRate;
        draft.uploadRate = status->uploadRate;
        draft.numPeers = status->numPeers;
        draft.numSeeds = status->numSeeds;
    }

    // 14.–15. Name and the remaining fields.
    draft.name = displayName(record, status, snapshot);
    draft.id = record.id.rawValue;
    draft.source = record.source;
    draft.savePath = record.savePath;
    draft.downloadTargetBookmarkData = record.downloadTargetBookmarkData;
    draft.verificationStartedAt = record.verificationStartedAt;
    draft.verificationShouldPauseAfterCompletion = record.verificationShouldPauseAfterCompletion;
    draft.progress = progress;
    draft.totalSize = totalSize;
    draft.totalDownloaded = downloaded;
    draft.totalUploaded = uploaded;
    draft.isPaused = paused;
    draft.isFinished = finished;
    draft.isSeeding = seeding;
    draft.scheduledStartDate = control.scheduledStartDate;
    draft.stopSeedingRatioOverride = control.stopSeedingRatioOverride;
    // Both flags are set again from the overlay in the final call, whereas `fileCheckFailed`
    // passes through it unchanged.
    draft.downloadedFileMissing = false;
    draft.downloadLocationUnavailable = false;
    draft.fileCheckFailed = fileCheckFailed;

    // 16.
    return applyOverlay(std::move(draft), &record, overlay);
}

// Turns an already published view state back into a draft, so an overlay can be applied without a
// full reduction. When a record is given, its values replace the matching ones in the view state;
// without one they stay as published.
TorrentStateReducer::Draft TorrentStateReducer::draftFromViewState(
    TorrentTaskViewState viewState, const std::optional<TorrentTaskRecord>& record)
{
    Draft draft;
    static_cast<TorrentTaskViewState&>(draft) = std::move(viewState);
    if (record) {
        draft.source = record->source;
        draft.savePath = record->savePath;
        draft.addedDate = record->addedDate;
        draft.downloadTargetBookmarkData = record->downloadTargetBookmarkData;
        draft.verificationStartedAt = record->verificationStartedAt;
        draft.verificationShouldPauseAfterCompletion = record->verificationShouldPauseAfterCompletion;
    }
    return draft;
}

// An absent record becomes a null pointer, which the overload below accepts.
TorrentTaskViewState TorrentStateReducer::applyOverlay(
    Draft draft, const std::optional<TorrentTaskRecord>& record, const TorrentTaskPresentationOverlay& overlay)
{
    return applyOverlay(std::move(draft), record ? &*record : nullptr, overlay);
}

// Takes the record by pointer so that a reduction does not copy it into an optional.
TorrentTaskViewState TorrentStateReducer::applyOverlay(
    Draft&& draft, const TorrentTaskRecord* record, const TorrentTaskPresentationOverlay& overlay)
{
    // 1. A replacement file list brings its own selected size when it has one.
    if (overlay.filesOverride) {
        draft.files = *overlay.filesOverride;
        // A sum of 0, from an empty list or one with nothing selected, leaves the total size as it
        // was.
        const qint64 selected = selectedSizeSum(draft.files);
        if (selected > 0)
            draft.totalSize = selected;
    }

    // 2. A running verification shows as a check of a paused task.
    if (overlay.verification) {
        // `isFinished` is not touched, so a finished task stays finished while it is verified. The
        // missing-file step further down runs later and can still replace the checking state with
        // completed.
        draft.downloadRate = 0;
        draft.uploadRate = 0;
        draft.numPeers = 0;
        draft.numSeeds = 0;
        draft.isPaused = true;
        draft.isSeeding = false;
        draft.pauseReason = TorrentPauseReason::Manual;
        draft.state = TorrentState::Checking;
        draft.verificationStartedAt = overlay.verification->startedAt;
        draft.verificationShouldPauseAfterCompletion = overlay.verification->shouldPauseAfterCompletion;
    }

    // 3.
    draft.downloadedFileMissing = overlay.downloadedFileMissing;
    draft.downloadLocationUnavailable = overlay.downloadLocationUnavailable;

    // 4. A completed task whose file went missing keeps showing as completed.
    if (overlay.downloadedFileMissing && overlay.restoresCompletedStateForMissingFile) {
        // The task is shown as fully downloaded at the largest size known. With a draft size of 0,
        // a recorded size of 700 and 400 bytes downloaded, the size becomes 700, the downloaded
        // total 700 and the progress 1. If no size is known, the progress stays as it was.
        qint64 size = record ? std::max(draft.totalSize, record->totalSize) : draft.totalSize;
        if (size < 1)
            size = 0;
        draft.totalSize = size;
        if (size >= 1)
            draft.progress = 1;
        draft.totalDownloaded = std::max({ draft.totalDownloaded, record ? record->totalDownloaded : qint64(0), size });
        draft.downloadRate = 0;
        draft.uploadRate = 0;
        draft.numPeers = 0;
        draft.numSeeds = 0;
        draft.isPaused = true;
        draft.isFinished = true;
        draft.isSeeding = false;
        draft.pauseReason = std::nullopt;
        // Fills in a missing date only; a date already in the draft is kept.
        if (!draft.completedDate && record)
            draft.completedDate = record->completedDate;
        draft.state = TorrentState::Completed;
    }

    // 5.–6. The draft is moved through the output: nothing else holds it.
    normalizeFlags(draft);
    Output output;
    static_cast<TorrentTaskViewState&>(output) = std::move(static_cast<TorrentTaskViewState&>(draft));
    // The cast yields an lvalue, so without the move the whole view state would be copied on
    // return.
    return std::move(static_cast<TorrentTaskViewState&>(output));
}

// Copies the view-state part, since the draft is const here and remains the caller's.
TorrentStateReducer::Output TorrentStateReducer::makeOutput(const Draft& draft)
{
    Output output;
    static_cast<TorrentTaskViewState&>(output) = static_cast<const TorrentTaskViewState&>(draft);
    return output;
}

TorrentTaskViewState TorrentStateReducer::makeViewState(const Output& output)
{
    return static_cast<const TorrentTaskViewState&>(output);
}

// Builds a snapshot whose byte counts never fall below the previous one's. With 400 of 1000
// recorded and 600 of 900 in the previous snapshot, it holds 600 of 1000 and a progress of 0.6.
TorrentRestoreSnapshot TorrentStateReducer::makeRestoreSnapshot(const TorrentTaskRecord& record,
    const TorrentTaskControlState& control, const std::optional<TorrentRestoreSnapshot>& previous)
{
    TorrentRestoreSnapshot snapshot;
    qint64 downloaded = 0;
    qint64 size = 0;
    if (!previous) {
        downloaded = std::max<qint64>(record.totalDownloaded, 0);
        // The size is never below the downloaded count: an unknown size with 300 bytes downloaded
        // becomes 300, which makes the snapshot finished.
        size = record.totalSize >= 1 ? std::max(record.totalSize, downloaded) : downloaded;
        snapshot.totalUploaded = std::max<qint64>(record.totalUploaded, 0);
        snapshot.name = record.name;
        snapshot.addedDate = record.addedDate;
    } else {
        downloaded = std::max(record.totalDownloaded, previous->totalDownloaded);
        size = std::max({ record.totalSize, previous->totalSize, downloaded });
        snapshot.totalUploaded = std::max(record.totalUploaded, previous->totalUploaded);
        // The previous name wins over the record's unless it is empty.
        snapshot.name = previous->name.isEmpty() ? record.name : previous->name;
        snapshot.addedDate = previous->addedDate;
        snapshot.files = previous->files;
    }
    snapshot.totalDownloaded = downloaded;
    snapshot.totalSize = size;
    snapshot.completedDate
        = record.completedDate ? record.completedDate : (previous ? previous->completedDate : std::nullopt);
    snapshot.seedingDate = record.seedingDate ? record.seedingDate : (previous ? previous->seedingDate : std::nullopt);
    snapshot.isPaused = control.pauseReason.has_value();
    snapshot.progress = fractionOf(downloaded, size);
    // Judged by bytes and not by the completion date, so a task with a date but only 600 of 1000
    // bytes is not finished here.
    snapshot.isFinished = size >= 1 && downloaded >= size;
    snapshot.isSeeding = snapshot.isFinished && !snapshot.isPaused;
    return snapshot;
}

// Applies to a task that was completed once and is now held paused. A missing status counts as not
// checking, so the snapshot also serves before the engine has reported the task.
bool TorrentStateReducer::shouldRestoreSnapshot(const TorrentTaskRecord& record, const TorrentTaskControlState& control,
    const std::optional<TorrentEngineStatus>& status)
{
    return (!status || !status->isChecking) && record.completedDate.has_value() && control.pauseReason.has_value();
}

// Needs a live status that is not paused. In `reduce`, a finished task without status or pause
// reason therefore gets no new seeding date, although its state becomes `Seeding` and
// `normalizeFlags` then sets the flag.
bool TorrentStateReducer::isSeeding(
    const std::optional<TorrentEngineStatus>& status, const TorrentTaskControlState& control, bool isFinished)
{
    return isFinished && !control.pauseReason && status && !status->isPaused;
}

// The engine's name comes first, then the snapshot's, then the record's; an empty name is passed
// over, and the placeholder is used when none is left.
QString TorrentStateReducer::displayName(const TorrentTaskRecord& record,
    const std::optional<TorrentEngineStatus>& status, const std::optional<TorrentRestoreSnapshot>& snapshot)
{
    if (status && !status->name.isEmpty())
        return status->name;
    if (snapshot && !snapshot->name.isEmpty())
        return snapshot->name;
    if (!record.name.isEmpty())
        return record.name;
    return QStringLiteral("Loading...");
}

// The state has the final say: flags that contradict it are overwritten. This has to run after the
// last change of state, or the published flags could disagree with it.
void TorrentStateReducer::normalizeFlags(Draft& draft)
{
    switch (draft.state) {
    case TorrentState::Downloading:
    case TorrentState::Unknown:
        draft.isPaused = false;
        draft.isFinished = false;
        draft.isSeeding = false;
        draft.pauseReason = std::nullopt;
        break;
    case TorrentState::Checking:
        // A check can run on a paused or a finished task, so its flags are kept, including the
        // manual pause reason set for a verification.
        break;
    case TorrentState::Seeding:
        draft.isPaused = false;
        draft.isFinished = true;
        draft.isSeeding = true;
        draft.pauseReason = std::nullopt;
        break;
    // The pause reason is left as it is, possibly empty: a task paused only in the engine has
    // none.
    case TorrentState::Paused:
        draft.isPaused = true;
        draft.isFinished = false;
        draft.isSeeding = false;
        break;
    case TorrentState::Completed:
        draft.isPaused = true;
        draft.isFinished = true;
        draft.isSeeding = false;
        draft.pauseReason = std::nullopt;
        break;
    }
}

} // namespace vx
