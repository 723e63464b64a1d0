/*
 * Works in three stages: plan, fetch, write. Each task gets a plan that says whether its resume
 * data is fetched, batches of plans then query the engine and attach the answers, and one
 * repository write stores the checkpoints before the statistics are recorded. The pending
 * revisions link one run to the next: a fetch remembers the revision it started under, and the
 * entry goes away only after a successful write, if it still holds that revision.
 */
#include "Features/Torrents/Application/UseCases/SaveTorrentResumeDataUseCase.h"

#include "Features/Torrents/Infrastructure/Statistics/TorrentStatisticsStore.h"
#include "Shared/Logging/LogManager.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace vx {

namespace {

    // One task's share of a run. The checkpoint is moved out once its batch is answered, while the
    // key stays usable.
    struct Plan {
        TorrentTaskResumeDataKey key;
        TorrentTaskCheckpoint checkpoint;
        bool fetches = false;
    };

    // Leaves the resume data at its default; run() fills it in when the engine delivers some. The
    // seeding flag reflects the list passed in, not the moment the engine answers.
    TorrentTaskCheckpoint checkpointOf(const TorrentTaskViewState& task)
    {
        TorrentTaskCheckpoint checkpoint;
        checkpoint.id = TorrentTaskID(task.id);
        checkpoint.name = task.name;
        checkpoint.completedDate = task.completedDate;
        checkpoint.seedingDate = task.seedingDate;
        checkpoint.totalDownloaded = task.totalDownloaded;
        checkpoint.totalUploaded = task.totalUploaded;
        checkpoint.totalSize = task.totalSize;
        checkpoint.addedDate = task.addedDate;
        checkpoint.capturedWhileSeeding = task.state == TorrentState::Seeding;
        return checkpoint;
    }

} // namespace

SaveTorrentResumeDataUseCase::SaveTorrentResumeDataUseCase(
    TorrentEngineClient& engine, TorrentTaskRepository& repository, TorrentStatisticsStore& statisticsStore)
    : engine_(engine)
    , repository_(repository)
    , statisticsStore_(statisticsStore)
{
}

// The added date is part of the key, so a task added again under the same id with another date
// does not match the old entry's revision or stored totals.
TorrentTaskResumeDataKey SaveTorrentResumeDataUseCase::resumeDataKey(const TorrentTaskViewState& task)
{
    return { TorrentTaskID(task.id), task.addedDate };
}

void SaveTorrentResumeDataUseCase::prunePendingRefreshRevisions(const QList<TorrentTaskViewState>& tasks)
{
    if (pendingRefreshRevisions_.isEmpty())
        return;
    QSet<TorrentTaskResumeDataKey> listed;
    for (const TorrentTaskViewState& task : tasks)
        listed.insert(resumeDataKey(task));
    // Matching uses the whole key, so an entry whose id is listed with a different added date is
    // dropped too.
    pendingRefreshRevisions_.removeIf(
        [&listed](QHash<TorrentTaskResumeDataKey, QUuid>::iterator entry) { return !listed.contains(entry.key()); });
}

// Inserting replaces an earlier revision. A fetch already under way under the old one then no
// longer matches when its write succeeds, so the entry survives and the data is fetched again.
void SaveTorrentResumeDataUseCase::markResumeDataDue(const TorrentTaskResumeDataKey& key)
{
    pendingRefreshRevisions_.insert(key, QUuid::createUuid());
}

QCoro::Task<> SaveTorrentResumeDataUseCase::run(
    QList<TorrentTaskViewState> tasks, Mode mode, CancellationToken cancellation)
{
    if (tasks.isEmpty())
        co_return;

    // Periodic runs compare seeding tasks with the totals stored beside their
    // last resume data; one read for the whole list.
    TorrentTaskResumeDataTotals storedTotals;
    if (mode == Mode::Periodic) {
        QList<TorrentTaskResumeDataKey> seedingKeys;
        for (const TorrentTaskViewState& task : tasks) {
            if (task.state == TorrentState::Seeding)
                seedingKeys.append(resumeDataKey(task));
        }
        if (!seedingKeys.isEmpty()) {
            auto read = repository_.storedResumeDataTotals(seedingKeys);
            if (read) {
                storedTotals = std::move(*read);
            } else {
                // The run goes on with empty totals. Every seeding task then looks changed and is
                // fetched, so a failed read costs extra fetches rather than missed data.
                LogManager::error(
                    QStringLiteral("[Persistence][TorrentStore] Failed to read torrent resume metadata count=")
                        + QString::number(seedingKeys.size()) + QStringLiteral(" error=")
                        + read.error().localizedDescription(),
                    LogCategory::Persistence);
            }
        }
    }

    std::vector<Plan> plans;
    plans.reserve(size_t(tasks.size()));
    for (const TorrentTaskViewState& task : tasks) {
        Plan plan { resumeDataKey(task), checkpointOf(task), true };
        // Only a periodic run can turn a fetch off, and only for a seeding task with nothing
        // pending. With 500 of 500 bytes both stored and shown the task is skipped; stored totals
        // of 400 of 500 would cause a fetch. Uploaded bytes are not compared, so uploading alone
        // does not trigger one.
        if (mode == Mode::Periodic && plan.checkpoint.capturedWhileSeeding
            && !pendingRefreshRevisions_.contains(plan.key)) {
            const auto stored = storedTotals.constFind(plan.key);
            plan.fetches = stored == storedTotals.cend() || stored->totalDownloaded != task.totalDownloaded
                || stored->totalSize != task.totalSize;
        }
        plans.push_back(std::move(plan));
    }

    QList<TorrentTaskCheckpoint> checkpoints;
    checkpoints.reserve(tasks.size());
    QHash<TorrentTaskResumeDataKey, QUuid> confirmed;
    // Batches slice the plans, not the fetches: 70 tasks give 0 to 32, 32 to 64 and 64 to 70, and
    // a batch with skipped tasks asks for fewer than 32.
    for (size_t begin = 0; begin < plans.size(); begin += size_t(batchSize)) {
        if (cancellation.isCancelled())
            co_return;
        const size_t end = std::min(plans.size(), begin + size_t(batchSize));

        // The batch's requests go to the engine together.
        QList<TorrentTaskID> asked;
        std::vector<std::optional<QUuid>> revisions;
        for (size_t i = begin; i < end; ++i) {
            const Plan& plan = plans[i];
            if (!plan.fetches)
                continue;
            // Registered before the await, so each early return below leaves the entry behind for
            // a later run.
            if (plan.checkpoint.capturedWhileSeeding && !pendingRefreshRevisions_.contains(plan.key))
                pendingRefreshRevisions_.insert(plan.key, QUuid::createUuid());
            // Copied now because markResumeDataDue() may replace the entry during the await. A
            // task that is not seeding has a revision here only if an entry was already pending.
            std::optional<QUuid> revision;
            if (const auto pending = pendingRefreshRevisions_.constFind(plan.key);
                pending != pendingRefreshRevisions_.cend())
                revision = *pending;
            asked.append(plan.key.id);
            revisions.push_back(revision);
        }
        QList<std::optional<QByteArray>> answers;
        // A batch in which every task is skipped makes no engine call, yet its checkpoints are
        // still collected below.
        if (!asked.isEmpty()) {
            auto request = engine_.resumeDataForTasks(asked, cancellation);
            answers = co_await request;
            if (cancellation.isCancelled())
                co_return;
        }

        // Counts fetching plans only, in the order they were asked. With plans fetch, skip, fetch,
        // the third plan takes answer 1, not 2.
        qsizetype answer = 0;
        for (size_t i = begin; i < end; ++i) {
            Plan& plan = plans[i];
            if (plan.fetches) {
                const qsizetype index = answer++;
                // An answer list shorter than the request counts as no data for the rest. Their
                // checkpoints are still saved, without new resume data, and their pending entries
                // stay.
                std::optional<QByteArray> data = index < answers.size() ? answers[index] : std::nullopt;
                if (data && !data->isEmpty()) {
                    plan.checkpoint.resumeData = std::move(*data);
                    if (const auto& revision = revisions[size_t(index)])
                        confirmed.insert(plan.key, *revision);
                }
            }
            checkpoints.append(std::move(plan.checkpoint));
        }
    }
    if (cancellation.isCancelled())
        co_return;

    // Taken before the list is moved into the save, because the error log below needs it.
    const qsizetype count = checkpoints.size();
    const StoreResult<void> written = co_await repository_.saveCheckpoints(std::move(checkpoints));
    if (written) {
        // Cancelled during the write, the run keeps its pending entries even though the data was
        // stored; the price is a repeated fetch.
        if (!cancellation.isCancelled()) {
            // A later capture may have replaced a revision meanwhile; that one stays.
            for (auto it = confirmed.cbegin(); it != confirmed.cend(); ++it) {
                const auto pending = pendingRefreshRevisions_.constFind(it.key());
                if (pending != pendingRefreshRevisions_.cend() && *pending == it.value())
                    pendingRefreshRevisions_.remove(it.key());
            }
        }
    } else {
        LogManager::error(QStringLiteral("[Persistence][TorrentStore] Failed to save torrent checkpoint count=")
                + QString::number(count) + QStringLiteral(" error=") + written.error().localizedDescription(),
            LogCategory::Persistence);
    }
    if (cancellation.isCancelled())
        co_return;
    // Reached after a failed checkpoint write as well: the statistics work from the task list, not
    // from what was stored.
    statisticsStore_.record(tasks);
    co_await statisticsStore_.flush();
}

} // namespace vx
