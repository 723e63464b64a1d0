// What a refresh reports after deriving the view states: payload activity,
// daily seeding, phase transitions, new completions and task counts. Per-task
// events carry the record's guid; a task without one sends none.

#include "Features/Torrents/Application/UseCases/RefreshTime.h"
#include "Features/Torrents/Application/UseCases/RefreshTorrentStatusesUseCase.h"

#include "Shared/Logging/LogManager.h"

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

    using refresh_time::wholeSecondsBetween;

    // Folds the pause reasons into the few values the event carries. A pause without a stored
    // reason is sent as network, as is a value outside the enumerators. With no default label, a
    // compiler can warn when a new reason is not handled.
    QString pauseReasonParameter(const std::optional<TorrentPauseReason>& reason)
    {
        if (!reason)
            return QStringLiteral("network");
        switch (*reason) {
        case TorrentPauseReason::Manual:
        case TorrentPauseReason::StopAll:
            return QStringLiteral("manual");
        case TorrentPauseReason::Scheduled:
            return QStringLiteral("scheduled");
        case TorrentPauseReason::DiskSpaceLow:
        case TorrentPauseReason::DownloadLocationUnavailable:
            return QStringLiteral("storage");
        case TorrentPauseReason::RatioLimit:
        case TorrentPauseReason::SeedAfterDownloadDisabled:
            return QStringLiteral("seeding");
        }
        return QStringLiteral("network");
    }

    // The task's analytics identity; none without a record or with an empty guid.
    const QString* guidOf(const QHash<TorrentTaskID, const TorrentTaskStoredTask*>& stored, const TorrentTaskID& id)
    {
        // The pointer leads into the stored task, so it is good only while the stored list stays
        // as it is.
        const auto task = stored.constFind(id);
        if (task == stored.cend() || (*task)->record.guid.isEmpty())
            return nullptr;
        return &(*task)->record.guid;
    }

    // Costs a walk over the whole list, so the callers build it only once their counting has shown
    // that a stale entry exists.
    QSet<TorrentTaskID> idsOf(const TorrentTaskViewStates& tasks)
    {
        QSet<TorrentTaskID> ids;
        ids.reserve(tasks.size());
        for (const TorrentTaskViewState& task : tasks)
            ids.insert(TorrentTaskID(task.id));
        return ids;
    }

} // namespace

// Compares each torrent's payload counters with the sample of the pass before and refreshes the
// sample. However many torrents grew, one event is sent, under the guid of the last one met.
void RefreshTorrentStatusesUseCase::reportPayloadActivity(
    const QList<TorrentEngineStatus>& statuses, const StoredByID& stored, const QDateTime& now)
{
    // A sample counts only for the guid it was taken under: a task added again
    // under a new guid starts afresh, and samples of removed tasks are dropped
    // below. Counting the samples met on the way tells whether any can be stale,
    // so a steady list is not searched a second time.
    const qsizetype samplesBefore = payloadSamples_.size();
    qsizetype samplesMet = 0;
    const QString* lastGrown = nullptr;
    for (const TorrentEngineStatus& status : statuses) {
        const QString* guid = guidOf(stored, status.id);
        if (!guid)
            continue;
        const qint64 lifetime = status.lifetimePayloadDownloadBytes;
        const qint64 session = status.sessionPayloadDownloadBytes;
        bool grew = false;
        auto sample = payloadSamples_.find(status.id);
        if (sample != payloadSamples_.end() && sample->guid == *guid) {
            ++samplesMet;
            // With a sample of 500 lifetime and 100 session bytes, a session count of 150 has
            // simply grown. A count of 20 means a new session, and a lifetime total of 520 against
            // 500 then shows the growth.
            if (session == 0 || session < sample->sessionBytes) {
                // A new engine session counts from 0 again: compare the lifetime totals.
                grew = lifetime > sample->lifetimeBytes;
            } else {
                grew = session > sample->sessionBytes;
            }
            // Moving counters leave the task due for the next pass; a torrent standing still is
            // not noted.
            if (sample->lifetimeBytes != lifetime || sample->sessionBytes != session)
                noteEffect(status.id);
            sample->lifetimeBytes = lifetime;
            sample->sessionBytes = session;
        } else {
            // With nothing to compare to, only bytes of the current session count as activity,
            // since the lifetime total may stem from earlier runs. This branch also replaces the
            // sample of a task that came back under another guid.
            grew = session > 0;
            payloadSamples_.insert(status.id, { *guid, lifetime, session });
            noteEffect(status.id);
        }
        if (grew)
            lastGrown = guid;
    }
    // Three samples before and two met means one is stale. In an incremental pass the statuses are
    // partial, so the count proves nothing and the search is left to a whole pass.
    if (!passIsIncremental_ && samplesMet < samplesBefore) {
        noteEffect();
        payloadSamples_.removeIf([&stored](const QHash<TorrentTaskID, PayloadSample>::iterator& sample) {
            const QString* guid = guidOf(stored, sample.key());
            return !guid || *guid != sample.value().guid;
        });
    }
    if (lastGrown) {
        noteEffect();
        analytics_.trackDownloadPayloadActivity(*lastGrown, now);
    }
}

// Picks the tasks that really seed: the derived state alone is not enough, the live status must
// also be running, past its check and free of storage trouble. The guids, if asked for, come in
// list order. A task without a guid is in neither output. Each listed task needs a stored entry in
// joins.
RefreshTorrentStatusesUseCase::TaskIDs RefreshTorrentStatusesUseCase::seedingTasks(
    const TorrentTaskViewStates& tasks, const TaskJoins& joins, const TaskIDs& unavailableIDs, QStringList* guids) const
{
    TaskIDs seeding;
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        if (tasks[i].state != TorrentState::Seeding)
            continue;
        const TorrentEngineStatus* status = joins[i].status;
        if (!status || status->isPaused || status->isChecking || status->storageError
            || unavailableIDs.contains(status->id))
            continue;
        if (const QString& guid = joins[i].stored->record.guid; !guid.isEmpty()) {
            seeding.insert(joins[i].stored->record.id);
            if (guids)
                guids->append(guid);
        }
    }
    return seeding;
}

void RefreshTorrentStatusesUseCase::reportSeedingDailyActivity(QStringList seedingGuids, const QDateTime& now)
{
    if (!seedingGuids.isEmpty())
        analytics_.trackSeedingDailyActivity(seedingGuids, now);
    // Kept even when empty, since keepIncrementalBase carries the list over to the next
    // incremental pass.
    passSeedingGuids_ = std::move(seedingGuids);
}

// Compares each task's new state with its previous one and sends an event for each phase begun or
// ended. One task can pass through both halves below. The download start recorded here is what
// reportDownloadCompletion later measures from, and joins must run parallel to tasks with a stored
// entry for each.
void RefreshTorrentStatusesUseCase::reportPhaseTransitions(
    const TorrentTaskViewStates& tasks, const TaskJoins& joins, const QDateTime& now)
{
    // Only tasks of the list keep their phases. Counting the entries met on the
    // way tells whether any belong to a task that left, so a steady list is not
    // searched a second time.
    const qsizetype phasesBefore = phaseAnalyticsByID_.size();
    qsizetype phasesMet = 0;
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        const TorrentTaskViewState& task = tasks[i];
        const QString* guid = &joins[i].stored->record.guid;
        if (guid->isEmpty())
            continue;
        const TorrentTaskID id = joins[i].stored->record.id;
        const TorrentTaskViewState* previous = joins[i].previous;
        const TorrentEngineStatus* status = joins[i].status;
        const auto stored = phaseAnalyticsByID_.constFind(id);
        const bool hadPhase = stored != phaseAnalyticsByID_.cend();
        phasesMet += hadPhase ? 1 : 0;
        // Worked on as a copy, so that comparing it with the stored entry at the end tells whether
        // anything changed.
        TorrentPhaseAnalyticsState phase = hadPhase ? *stored : TorrentPhaseAnalyticsState {};
        const bool leftChecking
            = previous && previous->state == TorrentState::Checking && task.state != TorrentState::Checking;

        // The download phase.
        if (task.state == TorrentState::Downloading) {
            if (!previous || previous->state != TorrentState::Downloading) {
                // A start needs no recorded start and no bytes shown before. A task that already
                // had bytes counts as resumed only if it was paused; one coming from a check, for
                // example, sends nothing.
                if (!phase.downloadStartedAt && (!previous || previous->totalDownloaded <= 0)) {
                    phase.downloadStartedAt = now;
                    noteEffect(id);
                    analytics_.trackDownloadStarted(*guid, wholeSecondsBetween(task.addedDate, now),
                        status ? status->numPeers : task.numPeers, status ? status->numSeeds : 0);
                } else if (previous && previous->state == TorrentState::Paused) {
                    noteEffect(id);
                    analytics_.trackDownloadResumed(
                        *guid, phase.pausedAt ? wholeSecondsBetween(*phase.pausedAt, now) : 0);
                }
                // Cleared on every entry into downloading, so the next resume is not measured from
                // an old pause.
                phase.pausedAt.reset();
            }
        } else if (task.state == TorrentState::Paused) {
            // A pause seen before, the end of a check or a finished task is no new pause.
            if ((previous && previous->state == TorrentState::Paused) || leftChecking || task.isFinished) {
                // An earlier pause time is kept, so the length sent on resuming runs from the
                // first pause seen.
                if (!phase.pausedAt)
                    phase.pausedAt = now;
            } else {
                // A new pause overwrites any time left over. The progress is a fraction and is
                // sent as a percentage: 0.425 becomes 42.5.
                phase.pausedAt = now;
                noteEffect(id);
                analytics_.trackDownloadPaused(
                    *guid, pauseReasonParameter(task.pauseReason), double(task.progress) * 100.0);
            }
        }

        // The seeding phase.
        const bool seeds = task.state == TorrentState::Seeding || task.isSeeding;
        const bool seededBefore = previous && previous->isSeeding;
        // Seeding that begins on a task already shown as finished is sent as manual. One that was
        // unfinished, or has no previous row, is sent as auto. The task's own seeding date is
        // preferred to the time of the pass.
        if (seeds && !seededBefore) {
            phase.seedingStartedAt = task.seedingDate.value_or(now);
            noteEffect(id);
            analytics_.trackSeedingStarted(
                *guid, previous && previous->isFinished ? QStringLiteral("manual") : QStringLiteral("auto"));
        } else if (seeds) {
            // The task was already seeding when first met, so the start is filled in without an
            // event.
            if (!phase.seedingStartedAt)
                phase.seedingStartedAt = task.seedingDate.value_or(now);
        } else if (seededBefore && task.isFinished) {
            // The seeding policy already sent this one with its own stop reason.
            noteEffect(id);
            // Removing the mark both tests and uses it up: it silences this one event, and a later
            // stop of the same task is reported again.
            if (!recentlyLoggedSeedingCompletionIDs_.remove(id)) {
                const std::optional<QDateTime> since
                    = phase.seedingStartedAt ? phase.seedingStartedAt : task.seedingDate;
                const double uploaded = double(std::max<qint64>(task.totalUploaded, 0));
                // 3 GiB uploaded against 2 GiB downloaded gives 1.5. With nothing downloaded the
                // ratio is 0 instead of a division by zero.
                const double ratio = task.totalDownloaded > 0 ? uploaded / double(task.totalDownloaded) : 0.0;
                analytics_.trackSeedingCompleted(*guid, since ? wholeSecondsBetween(*since, now) : 0,
                    std::max(ratio, 0.0), QStringLiteral("manual"));
            }
            // Reset whether or not the event was sent, so a later round of seeding gets its own
            // start.
            phase.seedingStartedAt.reset();
        }

        // Written only on a difference, which also keeps an unchanged task from becoming due. A
        // phase with nothing recorded is not inserted, so the map does not grow with idle tasks.
        if (hadPhase) {
            if (*stored != phase) {
                noteEffect(id);
                phaseAnalyticsByID_[id] = phase;
            }
        } else if (phase != TorrentPhaseAnalyticsState {}) {
            noteEffect(id);
            phaseAnalyticsByID_.insert(id, phase);
        }
    }
    // The partial list of an incremental pass would make every other task look gone, so stale
    // phases wait for a whole pass.
    if (!passIsIncremental_ && phasesMet < phasesBefore) {
        noteEffect();
        const TaskIDs listed = idsOf(tasks);
        phaseAnalyticsByID_.removeIf(
            [&listed](const QHash<TorrentTaskID, TorrentPhaseAnalyticsState>::iterator& phase) {
                return !listed.contains(phase.key());
            });
    }
}

// Handles finished tasks through two records: pendingDownloadCompletions_ holds the events still
// owed, completedIDs_ the tasks already dealt with in this run. They are separate so that a failed
// marking is retried without a second notice or a second tagging.
QCoro::Task<> RefreshTorrentStatusesUseCase::reportNewCompletions(
    const TorrentTaskViewStates& tasks, const TaskJoins& joins, bool storeShowedTasks, const StoredByID& stored)
{
    // completedIDs_ keeps listed tasks only; whether any entry belongs to a task
    // that left is told by counting the entries met below (it can only hold
    // finished tasks), so a steady list costs no second search.
    const qsizetype completedBefore = completedIDs_.size();
    qsizetype completedMet = 0;
    if (!pendingDownloadCompletions_.isEmpty())
        noteEffect();
    // This runs in incremental passes too, because tasks with a pending completion are among the
    // due ones. An entry goes when its task has left or carries another guid.
    pendingDownloadCompletions_.removeIf([&stored](const QHash<TorrentTaskID, QString>::iterator& pending) {
        const QString* guid = guidOf(stored, pending.key());
        return !guid || *guid != pending.value();
    });

    QStringList names;
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        const TorrentTaskViewState& task = tasks[i];
        if (!task.isFinished)
            continue;
        const TorrentTaskStoredTask* storedTask = joins[i].stored;
        const TorrentTaskID id = storedTask->record.id;
        const TorrentTaskViewState* previous = joins[i].previous;
        const bool hasPrevious = previous != nullptr;
        const bool wasShownFinished = hasPrevious && previous->isFinished;

        // 1. New: not handled this run, not shown finished before, a guid to
        // report it under, and not finished in an earlier run.
        const bool handledThisRun = completedIDs_.contains(id);
        completedMet += handledThisRun ? 1 : 0;
        // What the previous row showed counts only if the store had tasks on show; otherwise it
        // does not stop a completion from being new.
        bool isNew = !handledThisRun && !(storeShowedTasks && wasShownFinished);
        if (isNew && storedTask->record.guid.isEmpty())
            isNew = false;
        // Without a previous row, a completion date already in the record is the sign of an
        // earlier run.
        if (isNew && !hasPrevious && storedTask->record.completedDate)
            isNew = false;
        if (isNew) {
            noteEffect(id);
            pendingDownloadCompletions_.insert(id, storedTask->record.guid);
        }

        // 2. New now, or left over from a pass whose marking failed.
        if (!pendingDownloadCompletions_.isEmpty()) {
            if (const auto pending = pendingDownloadCompletions_.constFind(id);
                pending != pendingDownloadCompletions_.cend())
                reportDownloadCompletion(task, id, *pending);
        }

        // 3. Notice, tags and log line once per run.
        if (handledThisRun)
            continue;
        // Marked before the wait below, so the task already counts as handled while its tags are
        // being applied.
        noteEffect(id);
        completedIDs_.insert(id);
        // A task already shown as finished is only marked. Loading a list with three such tasks
        // adds three IDs and gives no notice, tags or log line.
        if (!storeShowedTasks || !wasShownFinished) {
            names.append(task.name.isEmpty() ? id.toString() : task.name);
            co_await applyFinderLabelsIfNeeded(task, id, storedTask);
            LogManager::info(
                QStringLiteral("[TorrentStore] Torrent completed infoHash=") + id.toString(), LogCategory::Torrent);
        }
    }
    // The entries met were counted before this pass added its own, so the two numbers compare like
    // with like.
    if (!passIsIncremental_ && completedMet < completedBefore) {
        noteEffect();
        const TaskIDs listed = idsOf(tasks);
        completedIDs_.intersect(listed);
    }
    // One notice after the loop covers all names of the pass.
    if (!names.isEmpty())
        notifications_.notifyDownloadsCompleted(names);
}

void RefreshTorrentStatusesUseCase::reportDownloadCompletion(
    const TorrentTaskViewState& task, const TorrentTaskID& id, const QString& guid)
{
    // The stored flag makes this once per task and guid across runs.
    const auto marked = repository_.markDownloadCompletionReported(id.toString(), guid);
    // There are three outcomes: an error keeps the completion pending, false means it was recorded
    // before and sends nothing, and true sends the events below.
    if (!marked) {
        LogManager::error(QStringLiteral("[Persistence][TorrentStore] Failed to record download completion analytics")
                + QStringLiteral(" infoHash=") + id.toString() + QStringLiteral(" error=")
                + marked.error().localizedDescription(),
            LogCategory::Persistence);
        return; // stays pending: the next pass tries again
    }
    pendingDownloadCompletions_.remove(id);
    if (!*marked)
        return;

    const QDateTime end = task.completedDate.value_or(now());
    const auto phase = phaseAnalyticsByID_.constFind(id);
    // Measured from the download start seen in this run if there is one, otherwise from the date
    // the task was added, which also includes any time it spent waiting.
    const QDateTime start
        = phase != phaseAnalyticsByID_.cend() && phase->downloadStartedAt ? *phase->downloadStartedAt : task.addedDate;
    const qint64 seconds = wholeSecondsBetween(start, end);
    const double downloaded = double(std::max<qint64>(task.totalDownloaded, 0));
    // 100 MiB in 50 seconds is 102400 KiB / 50, so 2048. A duration of zero gives 0 instead of a
    // division by zero.
    const qint64 averageKiBps = seconds > 0 ? qint64(std::round(downloaded / 1024.0 / double(seconds))) : 0;
    analytics_.trackTorrentCompleted(task.totalSize);
    analytics_.trackDownloadCompleted(guid, seconds, averageKiBps, task.totalDownloaded, task.totalUploaded);
}

// Counts a full list from scratch; incremental passes then adjust the outcome through countState,
// so a state moved to another group here has to move there too. Checking counts as downloading,
// and the groups add up to the total.
TorrentStatsSnapshot RefreshTorrentStatusesUseCase::countsOf(const TorrentTaskViewStates& tasks)
{
    TorrentStatsSnapshot counts;
    counts.total = tasks.size();
    for (const TorrentTaskViewState& task : tasks) {
        switch (task.state) {
        case TorrentState::Downloading:
        case TorrentState::Checking:
            ++counts.downloading;
            break;
        case TorrentState::Seeding:
            ++counts.seeding;
            break;
        case TorrentState::Completed:
            ++counts.completed;
            break;
        case TorrentState::Paused:
            ++counts.paused;
            break;
        case TorrentState::Unknown:
            ++counts.unknown;
            break;
        }
    }
    return counts;
}

void RefreshTorrentStatusesUseCase::reportStats(const TorrentStatsSnapshot& counts)
{
    // An empty list is not reported and leaves the last snapshot as it was. Going from five tasks
    // to none and back to the same five counts therefore sends nothing new.
    if (counts.total == 0 || lastReportedStatsSnapshot_ == counts)
        return;
    // Noted without an ID: the event concerns the list as a whole, so no single task is named.
    noteEffect();
    lastReportedStatsSnapshot_ = counts;
    analytics_.trackTorrentStats(
        counts.total, counts.downloading, counts.seeding, counts.completed, counts.paused, counts.unknown);
}

} // namespace vx
