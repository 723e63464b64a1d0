#pragma once

#include "Features/Torrents/Model/TorrentTaskCheckpoint.h"
#include "Shared/Persistence/StoreResult.h"

#include <QFuture>
#include <QHash>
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
    // Set: the slice that failed wrote nothing and the slices after it were not
    // tried; the slices before it stay written (their rows are listed below).
    std::optional<StoreError> error;
    QStringList updatedInfoHashes; // rows that changed and were committed, in fetch order
    int skippedIncarnations = 0; // rows left alone because the task was removed and added again
    // SELECTs of rows issued: one per slice of rows that had to be read. Rows
    // the writer knew to equal their checkpoint (see KnownRows) are neither
    // read nor sliced, so a batch of such rows alone issues none.
    int fetchCount = 0;
};

// Writes resume-data checkpoints on one dedicated thread with its own
// connection to the store, so the main thread only awaits the result.
//
// A batch is written in slices of rowsPerTransaction tasks, each one short
// BEGIN IMMEDIATE transaction in a background write turn (see WriteTurn) that
// fetches its rows, checks each row's incarnation (its added date must equal
// the checkpoint's), compares every value and writes only what differs. A
// main-thread write therefore waits for one slice at most (about a millisecond
// with 64 KiB of resume data per task), where one transaction for the whole
// batch held it up for the whole batch. The rows are
// read under the write lock, so a row changed by the main thread since the
// batch was captured, or between two slices, is compared against its new
// values; a row whose incarnation changed is skipped and the rest of the batch
// is still written. Each committed row holds one whole checkpoint, so a batch
// that fails part-way leaves every row consistent. After each batch, once the
// caller has its result, the thread copies the write-ahead log into the
// database file and empties the log file (no connection does either on
// commit, so neither falls to the main thread).
//
// At rest every checkpoint equals its row. The writer remembers, per task, a
// digest of the checkpoint its row was last committed with or found equal to
// (KnownRows), and leaves a row whose new checkpoint has the same digest alone
// without reading it, as long as no other connection has committed since.
class TorrentTaskCheckpointWriter {
public:
    // Info hashes per slice (and per IN list): ten rows of 64 KiB resume data
    // are written in about a millisecond.
    static constexpr int rowsPerTransaction = 10;

    // The rows one connection knows to equal a checkpoint, without reading
    // them. An entry is made for a row once a slice that compared it (and
    // wrote it, if it differed) is committed: applying the same checkpoint
    // again would change nothing. Every entry is dropped as soon as the
    // connection's PRAGMA data_version moved, that is once another connection
    // committed anything (the main thread writes rows too), and when a slice
    // fails. The connection's own commits do not move it; they all go through
    // writeCheckpoints, which keeps its entries. A digest holds every value of
    // the checkpoint exactly, but its resume data only as its size and a 64-bit
    // hash. Used on one connection (one thread) only.
    class KnownRows {
    public:
        qsizetype size() const { return digests_.size(); }

    private:
        friend class TorrentTaskCheckpointWriter;
        struct Digest {
            TorrentTaskCheckpoint values; // without its resume data
            std::optional<qsizetype> resumeDataSize;
            size_t resumeDataHash = 0;
            friend bool operator==(const Digest&, const Digest&) = default;
        };
        static Digest digestOf(const TorrentTaskCheckpoint& checkpoint);
        // Reads the connection's data version; drops every entry when it moved
        // or cannot be read.
        void revalidate(QSqlDatabase& db);
        bool knows(const QString& infoHash, const Digest& digest) const;
        void clear();

        std::optional<qint64> dataVersion_; // the one the entries hold for
        QHash<QString, Digest> digests_;
    };

    explicit TorrentTaskCheckpointWriter(const PersistenceController& persistence);
    // Waits for queued batches, closes the connection and stops the thread.
    ~TorrentTaskCheckpointWriter();
    TorrentTaskCheckpointWriter(const TorrentTaskCheckpointWriter&) = delete;
    TorrentTaskCheckpointWriter& operator=(const TorrentTaskCheckpointWriter&) = delete;

    // Queues a batch; the future finishes when it is written or failed.
    QFuture<TorrentTaskCheckpointWriteOutcome> write(QList<TorrentTaskCheckpoint> checkpoints);

    // The batch, slice by slice, on a given connection (the worker's, or a
    // test's). With `known` (kept for that connection from batch to batch),
    // rows known to equal their checkpoint are skipped unread, and the rows
    // the batch committed or found equal become known.
    static TorrentTaskCheckpointWriteOutcome writeCheckpoints(
        QSqlDatabase& db, const QList<TorrentTaskCheckpoint>& checkpoints, KnownRows* known = nullptr);

private:
    // One slice in its own transaction; adds to `outcome` and to `known` only
    // what it committed.
    static StoreResult<void> writeSlice(QSqlDatabase& db, const QList<TorrentTaskCheckpoint>& checkpoints,
        const QHash<QString, qsizetype>& latestIndex, const QStringList& slice,
        TorrentTaskCheckpointWriteOutcome& outcome, KnownRows* known);

    QString location_;
    bool inMemory_ = false;
    QThread thread_;
    QObject* worker_ = nullptr; // lives on thread_
    std::unique_ptr<StoreConnection> connection_; // opened and closed on thread_
    KnownRows knownRows_; // of connection_, on thread_
};

} // namespace vx
