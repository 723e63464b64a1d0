/*
 * Wraps a task repository and lets a test break chosen operations while the others still reach the
 * wrapped one. A test sets a public flag, runs a use case and clears the flag again to read what
 * was really stored. The flags are looked at on each call, and a failing operation returns its
 * error before the wrapped repository is touched, so the stored data stays as it was.
 */
#pragma once

#include "Features/Torrents/Infrastructure/Ports/TorrentTaskRepository.h"

#include <QStringList>

namespace vx::test {

// The real repository behind a layer that can make single operations fail
// the way a broken store would, while everything else stays real.
class ControlFailingRepository final : public TorrentTaskRepository {
public:
    // Keeps a reference and does not own the repository, which has to outlive this object.
    explicit ControlFailingRepository(TorrentTaskRepository& inner)
        : inner_(inner)
    {
    }

    bool failControlReads = false;
    bool failRecordReads = false;
    // Fails record reads for the listed tasks alone, so that one task of several can be made
    // unreadable.
    QStringList failRecordReadsFor; // info hashes
    bool failControlSaves = false;
    bool failDeletes = false;
    bool failUpserts = false;

    // Builds the error for a failed call. The operation is "fetch" for reads and "save" for
    // writes, deleting included.
    static StoreError failure(const char* operation)
    {
        return StoreError { QString::fromLatin1(operation), QStringLiteral("made to fail by the test"), {} };
    }

    // Not affected by the flags for record and control reads, so a full load works while single
    // reads fail.
    StoreResult<QList<TorrentTaskStoredTask>> loadAll() override { return inner_.loadAll(); }
    StoreResult<std::optional<TorrentTaskRecord>> loadRecord(const QString& infoHash) override
    {
        if (failRecordReads || failRecordReadsFor.contains(infoHash))
            return failure("fetch");
        return inner_.loadRecord(infoHash);
    }
    StoreResult<std::optional<TorrentTaskControlState>> loadControlState(const QString& infoHash) override
    {
        if (failControlReads)
            return failure("fetch");
        return inner_.loadControlState(infoHash);
    }
    StoreResult<void> upsert(const TorrentTaskRecord& record, const TorrentTaskControlState& control) override
    {
        if (failUpserts)
            return failure("save");
        return inner_.upsert(record, control);
    }
    // Passed on even while failUpserts is set; that flag covers upsert alone.
    StoreResult<void> updateRecord(const TorrentTaskRecord& record) override { return inner_.updateRecord(record); }
    StoreResult<void> saveControlState(const TorrentTaskControlState& control) override
    {
        if (failControlSaves)
            return failure("save");
        return inner_.saveControlState(control);
    }
    // The batch save ignores failControlSaves, which stops just the single save above.
    StoreResult<void> saveControlStates(const QList<TorrentTaskControlState>& controls) override
    {
        return inner_.saveControlStates(controls);
    }
    StoreResult<bool> markDownloadCompletionReported(const QString& infoHash, const QString& guid) override
    {
        return inner_.markDownloadCompletionReported(infoHash, guid);
    }
    StoreResult<void> updateDownloadLocation(
        const QString& infoHash, const QString& savePath, const std::optional<QByteArray>& bookmarkData) override
    {
        return inner_.updateDownloadLocation(infoHash, savePath, bookmarkData);
    }
    StoreResult<void> updateVerificationSession(
        const QString& infoHash, const std::optional<QDateTime>& startedAt, bool shouldPauseAfterCompletion) override
    {
        return inner_.updateVerificationSession(infoHash, startedAt, shouldPauseAfterCompletion);
    }
    StoreResult<void> updateProgress(const TorrentTaskRecord& record) override { return inner_.updateProgress(record); }
    StoreResult<void> updateResumeData(const QString& infoHash, const QByteArray& resumeData, qint64 totalDownloaded,
        qint64 totalUploaded, qint64 totalSize) override
    {
        return inner_.updateResumeData(infoHash, resumeData, totalDownloaded, totalUploaded, totalSize);
    }
    StoreResult<TorrentTaskResumeDataTotals> storedResumeDataTotals(
        const QList<TorrentTaskResumeDataKey>& keys) override
    {
        return inner_.storedResumeDataTotals(keys);
    }
    // Hands back the wrapped repository's task without awaiting it, so this layer adds no step of
    // its own.
    QCoro::Task<StoreResult<void>> saveCheckpoints(
        QList<TorrentTaskCheckpoint> checkpoints, CancellationToken cancellation) override
    {
        return inner_.saveCheckpoints(std::move(checkpoints), cancellation);
    }
    // A refused delete leaves the row in place, so a test can look at how the caller rolls back.
    StoreResult<void> deleteTask(const QString& infoHash) override
    {
        if (failDeletes)
            return failure("save");
        return inner_.deleteTask(infoHash);
    }

private:
    TorrentTaskRepository& inner_;
};

} // namespace vx::test
