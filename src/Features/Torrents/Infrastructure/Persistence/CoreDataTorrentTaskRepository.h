#pragma once

#include "Features/Torrents/Infrastructure/Persistence/TorrentTaskEntity.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentTaskRepository.h"
#include "Shared/Persistence/PersistenceController.h"

#include <QSqlDatabase>

#include <functional>
#include <memory>
#include <optional>

namespace vx {

class PersistenceController;
class TorrentTaskCheckpointWriter;

// The task repository over the table "TorrentTaskEntity" of the task store.
//
// Main thread only: every operation runs synchronously on the controller's
// main-thread connection; each changing operation reads, changes and writes in
// one BEGIN IMMEDIATE transaction, so a failure rolls the whole call back.
// saveCheckpoints hands its batch to a writer thread with its own connection
// and awaits it; the main connection keeps no rows between calls, so the next
// read after it returns sees the checkpointed values.
//
// loadAllWithoutResumeDataInBackground (the status refresh's read, every ten
// seconds) hands out its last result again while the store has not changed
// since: the main connection's change stamp (another connection's commit, or
// a row changed on the main connection) is read before each read of the rows
// and must equal the one read before the last. Every query on the main
// connection is finished before the call returns, so the stamp is never read
// inside a transaction that keeps an older data version.
class CoreDataTorrentTaskRepository final : public TorrentTaskRepository {
public:
    // The production composition root passes nothing.
    explicit CoreDataTorrentTaskRepository(PersistenceController& persistence = PersistenceController::shared());
    ~CoreDataTorrentTaskRepository() override;

    StoreResult<QList<TorrentTaskStoredTask>> loadAll() override;
    StoreResult<QList<TorrentTaskStoredTask>> loadAllWithoutResumeData() override;
    QCoro::Task<StoreResult<QList<TorrentTaskStoredTask>>> loadAllInBackground() override;
    QCoro::Task<StoreResult<QList<TorrentTaskStoredTask>>> loadAllWithoutResumeDataInBackground() override;
    StoreResult<std::optional<TorrentTaskRecord>> loadRecord(const QString& infoHash) override;
    StoreResult<QHash<QString, TorrentTaskRecord>> loadRecords(const QStringList& infoHashes) override;
    StoreResult<std::optional<TorrentTaskControlState>> loadControlState(const QString& infoHash) override;
    StoreResult<void> upsert(const TorrentTaskRecord& record, const TorrentTaskControlState& control) override;
    StoreResult<void> updateRecord(const TorrentTaskRecord& record) override;
    StoreResult<void> saveControlState(const TorrentTaskControlState& control) override;
    StoreResult<void> saveControlStates(const QList<TorrentTaskControlState>& controls) override;
    StoreResult<bool> markDownloadCompletionReported(const QString& infoHash, const QString& guid) override;
    StoreResult<void> updateDownloadLocation(
        const QString& infoHash, const QString& savePath, const std::optional<QByteArray>& bookmarkData) override;
    StoreResult<void> updateDownloadLocations(const QList<TorrentTaskDownloadLocation>& locations) override;
    StoreResult<void> updateVerificationSession(
        const QString& infoHash, const std::optional<QDateTime>& startedAt, bool shouldPauseAfterCompletion) override;
    StoreResult<void> updateProgress(const TorrentTaskRecord& record) override;
    StoreResult<void> updateResumeData(const QString& infoHash, const QByteArray& resumeData, qint64 totalDownloaded,
        qint64 totalUploaded, qint64 totalSize) override;
    StoreResult<TorrentTaskResumeDataTotals> storedResumeDataTotals(
        const QList<TorrentTaskResumeDataKey>& keys) override;
    QCoro::Task<StoreResult<void>> saveCheckpoints(
        QList<TorrentTaskCheckpoint> checkpoints, CancellationToken cancellation = {}) override;
    StoreResult<void> deleteTask(const QString& infoHash) override;

    static constexpr int sliceSize = 400; // info hashes per IN list

    // How often loadAllWithoutResumeDataInBackground read the rows from the
    // store; the other calls handed out the last result again.
    quint64 backgroundReadsWithoutResumeData() const { return backgroundReadsWithoutResumeData_; }

private:
    StoreResult<QList<TorrentTaskStoredTask>> loadAll(const TorrentTaskEntity::Attributes& attributes);
    QCoro::Task<StoreResult<QList<TorrentTaskStoredTask>>> loadAllInBackground(
        TorrentTaskEntity::Attributes attributes);
    static StoreResult<QList<TorrentTaskStoredTask>> loadAll(
        QSqlDatabase& db, const TorrentTaskEntity::Attributes& attributes);
    using Body = std::function<StoreResult<void>(QSqlDatabase&)>;
    // Runs `body` inside one write transaction; a failure rolls everything back.
    StoreResult<void> inWriteTransaction(const QString& operation, const Body& body);
    StoreResult<std::optional<TorrentTaskEntity>> fetchEntity(QSqlDatabase& db, const QString& infoHash);
    // Reads the row of `infoHash` in one write transaction, lets `change` edit
    // a copy and writes what it changed. No row, or `change` returning false,
    // leaves the store as it is.
    using RowChange = std::function<bool(TorrentTaskEntity&)>;
    StoreResult<void> changeStoredRow(const QString& infoHash, const RowChange& change);

    PersistenceController& persistence_;
    std::unique_ptr<TorrentTaskCheckpointWriter> checkpointWriter_;
    // The last background read without resume data and the main connection's
    // change stamp read just before it.
    struct StampedRead {
        store::ChangeStamp stamp;
        QList<TorrentTaskStoredTask> tasks;
    };
    std::optional<StampedRead> lastBackgroundRead_;
    quint64 backgroundReadsWithoutResumeData_ = 0;
};

} // namespace vx
