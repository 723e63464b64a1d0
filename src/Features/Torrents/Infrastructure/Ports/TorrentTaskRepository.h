#pragma once

#include "Features/Torrents/Model/TorrentControlState.h"
#include "Features/Torrents/Model/TorrentTaskCheckpoint.h"
#include "Features/Torrents/Model/TorrentTaskRecord.h"
#include "Shared/Concurrency/Core/Cancellation.h"
#include "Shared/Persistence/StoreResult.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace vx {

// One persisted task as the full load returns it.
struct TorrentTaskStoredTask {
    TorrentTaskRecord record;
    TorrentTaskControlState control;
    friend bool operator==(const TorrentTaskStoredTask&, const TorrentTaskStoredTask&) = default;
};

using TorrentTaskResumeDataTotals = QHash<TorrentTaskResumeDataKey, TorrentTaskResumeDataMetadata>;

// A save path and bookmark to store for the task of `infoHash`.
struct TorrentTaskDownloadLocation {
    QString infoHash;
    QString savePath;
    std::optional<QByteArray> bookmarkData;
};

// Persistence of tasks: what a task is (record), the decisions about it
// (control state), its resume data with totals, its download location and
// bookmark, its verification session and its completion-report flag.
//
// An info hash argument is the raw value of the task's TorrentTaskID. A task is
// missing when no row has its info hash; no operation treats that as an error.
// There is no cache: every operation reads the store, changes the rows and
// saves at once, all of one call in one transaction, so a failed call leaves the
// store as it was. Failures come back as StoreError values; callers log them
// and carry on. The repository itself writes no log lines.
//
// Used on the main thread only; saveCheckpoints does its writing on a worker
// thread of its own and is awaited.
class TorrentTaskRepository {
public:
    virtual ~TorrentTaskRepository() = default;

    // Every task with a non-empty info hash, oldest added first; of several rows
    // with one info hash only the earliest. Creates no guids: a row without one
    // gives an empty guid.
    virtual StoreResult<QList<TorrentTaskStoredTask>> loadAll() = 0;
    // The same without the resume-data blobs: every record's `resumeData` is
    // absent. For callers that never read them nor write a record back.
    // Implementations that cannot leave them out load everything.
    virtual StoreResult<QList<TorrentTaskStoredTask>> loadAllWithoutResumeData() { return loadAll(); }
    // loadAll without holding up the main thread: the rows are read and
    // decoded on a thread of their own. Implementations that cannot do that
    // load them here.
    virtual QCoro::Task<StoreResult<QList<TorrentTaskStoredTask>>> loadAllInBackground() { co_return loadAll(); }
    // loadAllWithoutResumeData the same way.
    virtual QCoro::Task<StoreResult<QList<TorrentTaskStoredTask>>> loadAllWithoutResumeDataInBackground()
    {
        co_return loadAllWithoutResumeData();
    }

    // The record; gives the row a guid first when it has none (saved at once).
    virtual StoreResult<std::optional<TorrentTaskRecord>> loadRecord(const QString& infoHash) = 0;
    // The records of many tasks at once, as loadRecord gives each, by info
    // hash; a task with no row has no entry.
    virtual StoreResult<QHash<QString, TorrentTaskRecord>> loadRecords(const QStringList& infoHashes)
    {
        QHash<QString, TorrentTaskRecord> records;
        for (const QString& infoHash : infoHashes) {
            auto loaded = loadRecord(infoHash);
            if (!loaded)
                return loaded.error();
            if (*loaded)
                records.insert(infoHash, **loaded);
        }
        return records;
    }
    virtual StoreResult<std::optional<TorrentTaskControlState>> loadControlState(const QString& infoHash) = 0;

    // Writes record and control state, inserting the row when missing. The
    // record's completion flag is stored too (absent stores false).
    virtual StoreResult<void> upsert(const TorrentTaskRecord& record, const TorrentTaskControlState& control) = 0;
    // Writes the record, keeping the stored control state.
    virtual StoreResult<void> updateRecord(const TorrentTaskRecord& record) = 0;
    // Writes the control state, rewriting the record attributes with their read values.
    virtual StoreResult<void> saveControlState(const TorrentTaskControlState& control) = 0;
    // Writes the control states of many tasks in one transaction (each row of a
    // duplicated info hash gets the same); an empty list does nothing.
    virtual StoreResult<void> saveControlStates(const QList<TorrentTaskControlState>& controls) = 0;

    // True exactly once per task incarnation: when the row's guid equals `guid`
    // and its completion was not yet reported (the flag is then set).
    virtual StoreResult<bool> markDownloadCompletionReported(const QString& infoHash, const QString& guid) = 0;
    // Save path and bookmark (none clears the bookmark).
    virtual StoreResult<void> updateDownloadLocation(
        const QString& infoHash, const QString& savePath, const std::optional<QByteArray>& bookmarkData)
        = 0;
    // updateDownloadLocation for each, in one transaction: all are stored or
    // none. Implementations without transactions store them one by one.
    virtual StoreResult<void> updateDownloadLocations(const QList<TorrentTaskDownloadLocation>& locations)
    {
        for (const TorrentTaskDownloadLocation& location : locations) {
            if (auto stored = updateDownloadLocation(location.infoHash, location.savePath, location.bookmarkData);
                !stored)
                return stored;
        }
        return {};
    }
    // No date clears the session (and the pause flag).
    virtual StoreResult<void> updateVerificationSession(
        const QString& infoHash, const std::optional<QDateTime>& startedAt, bool shouldPauseAfterCompletion)
        = 0;
    // Name (only over "Loading..." or an empty name), completed and seeding dates,
    // and, when the record's total size is positive, the byte totals (the
    // uploaded total never decreases).
    virtual StoreResult<void> updateProgress(const TorrentTaskRecord& record) = 0;
    // New resume data (empty data changes nothing, new data drops the stored
    // totals) and the three byte counts (uploaded never decreases).
    virtual StoreResult<void> updateResumeData(const QString& infoHash, const QByteArray& resumeData,
        qint64 totalDownloaded, qint64 totalUploaded, qint64 totalSize)
        = 0;

    // The totals stored beside resume data that was captured while seeding, for
    // the keys whose task row has exactly that added date and both totals.
    virtual StoreResult<TorrentTaskResumeDataTotals> storedResumeDataTotals(const QList<TorrentTaskResumeDataKey>& keys)
        = 0;

    // Writes a batch of checkpoints off the main thread and returns when they are
    // stored (or failed, leaving the store as it was). A checkpoint is applied
    // only to the row of the same incarnation (equal added date); other rows and
    // missing tasks are skipped. An empty list or a cancellation already requested
    // returns at once. Only one checkpoint runs at a time (callers' rule).
    virtual QCoro::Task<StoreResult<void>> saveCheckpoints(
        QList<TorrentTaskCheckpoint> checkpoints, CancellationToken cancellation = {})
        = 0;

    // Deletes every row of the info hash.
    virtual StoreResult<void> deleteTask(const QString& infoHash) = 0;
};

} // namespace vx
