#pragma once

#include "Features/Torrents/Infrastructure/Ports/TorrentEngineClient.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentTaskRepository.h"
#include "Features/Torrents/Model/TorrentTaskCheckpoint.h"
#include "Features/Torrents/Model/TorrentTaskViewState.h"
#include "Shared/Concurrency/Core/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QUuid>

namespace vx {

class TorrentStatisticsStore;

// Writes checkpoints of the task list: each task's name, dates and byte totals
// and, where worthwhile, fresh fast-resume data from the engine, in one
// repository write; then folds the byte counts into the lifetime statistics
// and waits until they are written.
//
// An explicit run fetches resume data for every task. A periodic run skips a
// seeding task whose stored resume data was captured at its current totals,
// unless a capture of it is pending: a seeding capture that has been started
// keeps a revision until a saved checkpoint carries non-empty data fetched
// under that revision, so a capture that timed out, came back empty, was
// cancelled or whose write failed is retried by every later periodic run.
//
// At most 32 fetches are in flight; each has a cancellation source of its own,
// so a cancelled run withdraws exactly its own requests and writes nothing.
//
// Main thread only; runs never overlap (the store's rule).
class SaveTorrentResumeDataUseCase final {
public:
    enum class Mode { Explicit, Periodic };
    static constexpr qsizetype batchSize = 32;

    SaveTorrentResumeDataUseCase(
        TorrentEngineClient& engine, TorrentTaskRepository& repository, TorrentStatisticsStore& statisticsStore);

    // Never fails; failures are logged.
    QCoro::Task<> run(QList<TorrentTaskViewState> tasks, Mode mode, CancellationToken cancellation = {});

    // Keeps only the pending revisions of the published tasks.
    void prunePendingRefreshRevisions(const QList<TorrentTaskViewState>& tasks);
    // Makes the next checkpoint of the task fetch its resume data whatever its
    // stored totals say (a change the totals cannot show, such as a new limit).
    void markResumeDataDue(const TorrentTaskResumeDataKey& key);

    const QHash<TorrentTaskResumeDataKey, QUuid>& pendingRefreshRevisions() const { return pendingRefreshRevisions_; }

    static TorrentTaskResumeDataKey resumeDataKey(const TorrentTaskViewState& task);

private:
    TorrentEngineClient& engine_;
    TorrentTaskRepository& repository_;
    TorrentStatisticsStore& statisticsStore_;
    QHash<TorrentTaskResumeDataKey, QUuid> pendingRefreshRevisions_;
};

} // namespace vx
