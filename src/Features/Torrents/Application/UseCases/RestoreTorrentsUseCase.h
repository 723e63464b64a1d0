#pragma once

#include "Features/Torrents/Application/UseCases/TorrentRestoreIssue.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentEngineClient.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentTaskRepository.h"
#include "Features/Torrents/Model/TorrentControlState.h"
#include "Features/Torrents/Model/TorrentEngineAddResult.h"
#include "Features/Torrents/Model/TorrentEngineStatus.h"
#include "Features/Torrents/Model/TorrentRateLimits.h"
#include "Features/Torrents/Model/TorrentRestoreSnapshot.h"
#include "Features/Torrents/Model/TorrentTaskRecord.h"
#include "Features/Torrents/Model/TorrentTaskViewState.h"
#include "Shared/Concurrency/SharedTask.h"
#include "Shared/Persistence/StoreResult.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace vx {

class TorrentAnalyticsTracking;
class TorrentFileManaging;
class TorrentStatisticsStore;

// What a start-up restore publishes: the restored tasks in stored order, the
// problems met on the way, and the per-task rate limits the engine reports.
struct TorrentRestoreResult {
    QList<TorrentTaskViewState> tasks;
    QList<TorrentRestoreIssue> issues;
    QHash<TorrentTaskID, TorrentRateLimits> rateLimits;
};

// Brings the stored tasks back into the engine when the session starts: each
// task's download location is repaired first (a save folder in the Trash, a
// target the user moved), then the task is added from its resume data, else
// from its magnet link or `.torrent` file with the file selection and renames
// it was added with; once all are in, each is paused or resumed by its stored
// control state. A task that cannot be restored stays stored untouched and is
// tried again at the next start.
//
// With thousands of stored tasks a round trip to the engine per task is what
// a start-up costs, so the work is overlapped and batched: the location checks
// run a bounded number at a time, the resume-data adds go to the engine in
// batches, and the pauses and resumes in one call. Outcomes, issues and the
// published order stay those of restoring the tasks one after the other.
//
// Main thread only; keeps nothing between runs.
class RestoreTorrentsUseCase {
public:
    using DefaultDownloadPathProvider = std::function<QString()>;
    using DateProvider = std::function<QDateTime()>;

    // How one engine add of a stored task went.
    struct EngineAttempt {
        enum class Kind { Accepted, Rejected, UnexpectedIdentifier };
        Kind kind = Kind::Rejected;
        TorrentRestoreIssueReason reason; // unexpectedTaskIdentifier only
    };
    struct RestoreSuccess {
        TorrentRestoreStrategy strategy;
        QList<TorrentRestoreIssueReason> reasons;
    };
    struct RestoreFailure {
        QList<TorrentRestoreIssueReason> reasons;
    };
    using RestoreOutcome = std::variant<RestoreSuccess, RestoreFailure>;

    // `analytics` may be null (no task-history report).
    RestoreTorrentsUseCase(TorrentEngineClient& engine, TorrentTaskRepository& repository,
        TorrentFileManaging& fileManager, TorrentStatisticsStore& statisticsStore, TorrentAnalyticsTracking* analytics,
        DefaultDownloadPathProvider defaultDownloadPathProvider, DateProvider dateProvider = {});

    // None when the stored tasks cannot be loaded.
    QCoro::Task<std::optional<TorrentRestoreResult>> run();

    QCoro::Task<RestoreOutcome> restoreIntoEngine(TorrentTaskRecord record);
    // The rest of restoreIntoEngine once the record's resume data was offered
    // to the engine (by a batch add) with the answer `added`.
    QCoro::Task<RestoreOutcome> restoreAfterResumeDataAdd(
        TorrentTaskRecord record, std::optional<TorrentEngineAddResult> added);
    QCoro::Task<EngineAttempt> validatedEngineAttempt(
        std::optional<TorrentEngineAddResult> result, TorrentTaskID expectedID, TorrentRestoreStrategy strategy);
    TorrentTaskRecord backfilledUploadTotal(TorrentTaskRecord record);
    // What the restore asks of the engine for the task once it is back.
    static TorrentControlAction restoredControlAction(
        const TorrentTaskControlState& control, const std::optional<TorrentEngineStatus>& status);
    TorrentTaskViewState restoredViewState(const TorrentTaskRecord& record, const TorrentTaskControlState& control,
        const QHash<TorrentTaskID, TorrentEngineStatus>& statusesByID) const;

    // The record with its save folder and bookmark repaired, each repair stored
    // before it is returned; a StoreError when a repair could not be stored.
    QCoro::Task<StoreResult<TorrentTaskRecord>> recordByResolvingDownloadLocation(TorrentTaskRecord record);
    StoreResult<void> persistDownloadLocation(const TorrentTaskRecord& record, const QString& action);
    // The provider's path trimmed, else the user's Downloads folder.
    QString defaultDownloadPath() const;

    // The snapshot of a restored task, from its record and control state alone.
    static TorrentRestoreSnapshot restoreSnapshot(
        const TorrentTaskRecord& record, const TorrentTaskControlState& control);

    // How many location checks run at once, and how many tasks one batch add
    // offers the engine (a batch holds the engine's queue while it runs).
    static constexpr qsizetype locationChecksInFlight = 64;
    static constexpr qsizetype engineBatchSize = 500;

private:
    // Files the outcome of one task's restore: its issues, and the task itself
    // when it is restored (with rejected resume data cleared, uploads backfilled).
    void collectOutcome(TorrentTaskRecord record, const TorrentTaskControlState& control, const RestoreOutcome& outcome,
        TorrentRestoreResult& result, QList<TorrentTaskStoredTask>& restored);
    QCoro::Task<RestoreOutcome> restoreFromSource(
        TorrentTaskRecord record, QList<TorrentRestoreStrategy> attempts, QList<TorrentRestoreIssueReason> reasons);

    TorrentEngineClient& engine_;
    TorrentTaskRepository& repository_;
    TorrentFileManaging& fileManager_;
    TorrentStatisticsStore& statisticsStore_;
    TorrentAnalyticsTracking* analytics_;
    DefaultDownloadPathProvider defaultDownloadPathProvider_;
    DateProvider dateProvider_;
    // While run() checks the download locations: whether each save folder is
    // in the Trash, looked up once per folder.
    QHash<QString, SharedTask<bool>> saveFolderTrashChecks_;
};

} // namespace vx
