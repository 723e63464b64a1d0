#pragma once

#include "Features/Torrents/Application/UseCases/TorrentCompensationResult.h"

#include <QString>

#include <optional>

namespace vx {

// Why a removal stopped, with the grading of what was rolled back. Built only
// through the factories, so payloads a case does not carry stay at their
// defaults and equality is by case and payload.
class TorrentRemoveFailure {
public:
    enum class Kind {
        FileTrashFailed, // fileRollback grades putting back the items already moved
        PersistenceDeleteFailed, // fileRollback grades putting back the trashed items
        EngineRemovalFailed, // persistenceRollback grades storing the task again, then fileRollback
        Cancelled, // cancelled before anything changed
        RepositoryReadFailed, // the stored task or its control state could not be read
        PersistedTaskMissing, // no stored task for the identity
    };

    static TorrentRemoveFailure fileTrashFailed(TorrentCompensationResult fileRollback)
    {
        return TorrentRemoveFailure(Kind::FileTrashFailed, TorrentCompensationResult::NotRequired, fileRollback);
    }
    static TorrentRemoveFailure persistenceDeleteFailed(TorrentCompensationResult fileRollback)
    {
        return TorrentRemoveFailure(
            Kind::PersistenceDeleteFailed, TorrentCompensationResult::NotRequired, fileRollback);
    }
    static TorrentRemoveFailure engineRemovalFailed(
        TorrentCompensationResult persistenceRollback, TorrentCompensationResult fileRollback)
    {
        return TorrentRemoveFailure(Kind::EngineRemovalFailed, persistenceRollback, fileRollback);
    }
    static TorrentRemoveFailure cancelled() { return TorrentRemoveFailure(Kind::Cancelled); }
    static TorrentRemoveFailure repositoryReadFailed() { return TorrentRemoveFailure(Kind::RepositoryReadFailed); }
    static TorrentRemoveFailure persistedTaskMissing() { return TorrentRemoveFailure(Kind::PersistedTaskMissing); }

    Kind kind() const { return kind_; }
    // NotRequired for the cases that carry no such grade.
    TorrentCompensationResult persistenceRollback() const { return persistenceRollback_; }
    TorrentCompensationResult fileRollback() const { return fileRollback_; }

    // The case name and its payload, e.g.
    // "engineRemovalFailed(persistenceRollback: completed, fileRollback: notRequired)".
    QString description() const;

    friend bool operator==(const TorrentRemoveFailure&, const TorrentRemoveFailure&) = default;

private:
    explicit TorrentRemoveFailure(Kind kind,
        TorrentCompensationResult persistenceRollback = TorrentCompensationResult::NotRequired,
        TorrentCompensationResult fileRollback = TorrentCompensationResult::NotRequired)
        : kind_(kind)
        , persistenceRollback_(persistenceRollback)
        , fileRollback_(fileRollback)
    {
    }

    Kind kind_;
    TorrentCompensationResult persistenceRollback_;
    TorrentCompensationResult fileRollback_;
};

// The outcome of removing one task: removed, or failed with the reason.
class TorrentRemoveResult {
public:
    static TorrentRemoveResult removed() { return TorrentRemoveResult(std::nullopt); }
    static TorrentRemoveResult failed(TorrentRemoveFailure failure) { return TorrentRemoveResult(failure); }

    bool isRemoved() const { return !failure_.has_value(); }
    const std::optional<TorrentRemoveFailure>& failure() const { return failure_; }

    // "removed" or "failed(<failure description>)", for the store's log line.
    QString description() const;

    friend bool operator==(const TorrentRemoveResult&, const TorrentRemoveResult&) = default;

private:
    explicit TorrentRemoveResult(std::optional<TorrentRemoveFailure> failure)
        : failure_(std::move(failure))
    {
    }
    std::optional<TorrentRemoveFailure> failure_;
};

} // namespace vx
