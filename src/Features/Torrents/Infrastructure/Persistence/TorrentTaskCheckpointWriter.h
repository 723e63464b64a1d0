#pragma once

#include "Features/Torrents/Model/TorrentTaskCheckpoint.h"
#include "Shared/Persistence/StoreResult.h"

#include <QFuture>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QThread>

#include <memory>
#include <optional>

namespace vx {

class PersistenceController;
class StoreConnection;

// What one checkpoint batch did.
struct TorrentTaskCheckpointWriteOutcome {
    std::optional<StoreError> error; // set: nothing of the batch was written
    QStringList updatedInfoHashes; // rows that changed, in fetch order
    int skippedIncarnations = 0; // rows left alone because the task was removed and added again
    int fetchCount = 0; // SELECTs issued, at most 400 info hashes each
};

// Writes resume-data checkpoints on one dedicated thread with its own
// connection to the store, so the main thread only awaits the result.
//
// Each batch is one BEGIN IMMEDIATE transaction that fetches the rows, checks
// each row's incarnation (its added date must equal the checkpoint's), compares
// every value and writes only what differs. The rows are read under the write
// lock, so a row changed by the main thread since the batch was captured is
// compared against its new values; a row whose incarnation changed is skipped
// and the rest of the batch is still written. After each batch, once the caller
// has its result, the thread copies the write-ahead log into the database file
// (no connection does that on commit, so it never falls to the main thread).
class TorrentTaskCheckpointWriter {
public:
    static constexpr int sliceSize = 400; // info hashes per IN list

    explicit TorrentTaskCheckpointWriter(const PersistenceController& persistence);
    // Waits for queued batches, closes the connection and stops the thread.
    ~TorrentTaskCheckpointWriter();
    TorrentTaskCheckpointWriter(const TorrentTaskCheckpointWriter&) = delete;
    TorrentTaskCheckpointWriter& operator=(const TorrentTaskCheckpointWriter&) = delete;

    // Queues a batch; the future finishes when it is written or failed.
    QFuture<TorrentTaskCheckpointWriteOutcome> write(QList<TorrentTaskCheckpoint> checkpoints);

    // The batch transaction on a given connection (the worker's, or a test's).
    static TorrentTaskCheckpointWriteOutcome writeCheckpoints(
        QSqlDatabase& db, const QList<TorrentTaskCheckpoint>& checkpoints);

private:
    QString location_;
    bool inMemory_ = false;
    QThread thread_;
    QObject* worker_ = nullptr; // lives on thread_
    std::unique_ptr<StoreConnection> connection_; // opened and closed on thread_
};

} // namespace vx
