/*
 * Turns removal outcomes into log text; the result's description wraps the failure's, so a
 * cancelled removal reads "failed(cancelled)".
 */
#include "Features/Torrents/Application/UseCases/TorrentRemoveResult.h"

namespace vx {

QString TorrentRemoveFailure::description() const
{
    // Shared by the two cases whose only payload is the file grade, giving for example
    // "fileTrashFailed(fileRollback: completed)".
    const auto fileGrade
        = [this]() -> QString { return QStringLiteral("(fileRollback: ") + toString(fileRollback_) + u')'; };
    switch (kind_) {
    case Kind::FileTrashFailed:
        return QStringLiteral("fileTrashFailed") + fileGrade();
    case Kind::PersistenceDeleteFailed:
        return QStringLiteral("persistenceDeleteFailed") + fileGrade();
    // Both grades are printed even when one is notRequired, so the line shows how each undo step
    // went.
    case Kind::EngineRemovalFailed:
        return QStringLiteral("engineRemovalFailed(persistenceRollback: ") + toString(persistenceRollback_)
            + QStringLiteral(", fileRollback: ") + toString(fileRollback_) + u')';
    case Kind::Cancelled:
        return QStringLiteral("cancelled");
    case Kind::RepositoryReadFailed:
        return QStringLiteral("repositoryReadFailed");
    case Kind::PersistedTaskMissing:
        return QStringLiteral("persistedTaskMissing");
    }
    return {};
}

QString TorrentRemoveResult::description() const
{
    return failure_ ? QStringLiteral("failed(") + failure_->description() + u')' : QStringLiteral("removed");
}

} // namespace vx
