#pragma once

#include "Features/Torrents/Application/UseCases/TorrentCompensationResult.h"
#include "Features/Torrents/Model/TorrentTaskID.h"

#include <QString>

#include <variant>

namespace vx {

// Why a new task was not added. Only persistenceFailed carries a payload: how
// removing the torrent from the engine again went (completed or failed).
class TorrentAddFailure {
public:
    enum class Kind { PersistenceFailed, Cancelled, SessionUnavailable, InvalidScheduledStartDate, EngineRejected };

    static TorrentAddFailure persistenceFailed(TorrentCompensationResult engineRollback)
    {
        return { Kind::PersistenceFailed, engineRollback };
    }
    static TorrentAddFailure cancelled() { return { Kind::Cancelled, TorrentCompensationResult::NotRequired }; }
    static TorrentAddFailure sessionUnavailable()
    {
        return { Kind::SessionUnavailable, TorrentCompensationResult::NotRequired };
    }
    static TorrentAddFailure invalidScheduledStartDate()
    {
        return { Kind::InvalidScheduledStartDate, TorrentCompensationResult::NotRequired };
    }
    static TorrentAddFailure engineRejected()
    {
        return { Kind::EngineRejected, TorrentCompensationResult::NotRequired };
    }

    Kind kind() const { return kind_; }
    // The engine rollback of persistenceFailed; notRequired for the other cases.
    TorrentCompensationResult engineRollback() const { return engineRollback_; }

    friend bool operator==(const TorrentAddFailure&, const TorrentAddFailure&) = default;

    // "persistenceFailed(engineRollback: failed)", "engineRejected", … for log lines.
    QString description() const;

private:
    TorrentAddFailure(Kind kind, TorrentCompensationResult rollback)
        : kind_(kind)
        , engineRollback_(rollback)
    {
    }
    Kind kind_;
    TorrentCompensationResult engineRollback_;
};

inline QString TorrentAddFailure::description() const
{
    switch (kind_) {
    case Kind::PersistenceFailed:
        return QStringLiteral("persistenceFailed(engineRollback: ") + toString(engineRollback_) + u')';
    case Kind::Cancelled:
        return QStringLiteral("cancelled");
    case Kind::SessionUnavailable:
        return QStringLiteral("sessionUnavailable");
    case Kind::InvalidScheduledStartDate:
        return QStringLiteral("invalidScheduledStartDate");
    case Kind::EngineRejected:
        return QStringLiteral("engineRejected");
    }
    return {};
}

// What an add gives back: the new task's id, or why there is none.
using TorrentAddResult = std::variant<TorrentTaskID, TorrentAddFailure>;

} // namespace vx
