#pragma once

#include "Features/Torrents/Application/UseCases/TorrentCompensationResult.h"
#include "Features/Torrents/Model/TorrentTaskID.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace vx {

// One way of handing a stored task to the engine at start-up; raw values
// "resume_data", "magnet", "torrent_file".
enum class TorrentRestoreStrategy { ResumeData, Magnet, TorrentFile };

QString toString(TorrentRestoreStrategy strategy);
// Exactly one of the three raw values; anything else gives none.
std::optional<TorrentRestoreStrategy> torrentRestoreStrategyFromString(const QString& raw);

inline size_t qHash(TorrentRestoreStrategy strategy, size_t seed = 0) noexcept
{
    return qHash(toString(strategy), seed);
}

// Why a stored task could not be restored as it was.
struct TorrentRestoreIssueReason {
    enum class Kind {
        EngineRejected, // every strategy in `attempts` was refused
        UnexpectedTaskIdentifier, // `strategy` added another torrent; `engineRollback` grades its removal
        DownloadLocationPersistenceFailed,
        NoUsableSource,
        ResumeDataCleanupFailed,
    };

    Kind kind = Kind::NoUsableSource;
    QList<TorrentRestoreStrategy> attempts; // engineRejected only, in the order tried
    TorrentRestoreStrategy strategy = TorrentRestoreStrategy::ResumeData; // unexpectedTaskIdentifier only
    TorrentCompensationResult engineRollback = TorrentCompensationResult::NotRequired; // unexpectedTaskIdentifier only

    static TorrentRestoreIssueReason engineRejected(QList<TorrentRestoreStrategy> attempts)
    {
        TorrentRestoreIssueReason reason = of(Kind::EngineRejected);
        reason.attempts = std::move(attempts);
        return reason;
    }
    static TorrentRestoreIssueReason unexpectedTaskIdentifier(
        TorrentRestoreStrategy strategy, TorrentCompensationResult engineRollback)
    {
        TorrentRestoreIssueReason reason = of(Kind::UnexpectedTaskIdentifier);
        reason.strategy = strategy;
        reason.engineRollback = engineRollback;
        return reason;
    }
    static TorrentRestoreIssueReason downloadLocationPersistenceFailed()
    {
        return of(Kind::DownloadLocationPersistenceFailed);
    }
    static TorrentRestoreIssueReason noUsableSource() { return of(Kind::NoUsableSource); }
    static TorrentRestoreIssueReason resumeDataCleanupFailed() { return of(Kind::ResumeDataCleanupFailed); }

    // Equal by case, then by the case's own payload.
    friend bool operator==(const TorrentRestoreIssueReason& a, const TorrentRestoreIssueReason& b)
    {
        if (a.kind != b.kind)
            return false;
        if (a.kind == Kind::EngineRejected)
            return a.attempts == b.attempts;
        if (a.kind == Kind::UnexpectedTaskIdentifier)
            return a.strategy == b.strategy && a.engineRollback == b.engineRollback;
        return true;
    }

    // "engineRejected(attempts: [resume_data, magnet])", … for log lines.
    QString description() const;

private:
    static TorrentRestoreIssueReason of(Kind kind)
    {
        TorrentRestoreIssueReason reason;
        reason.kind = kind;
        return reason;
    }
};

// One problem met while restoring one stored task.
struct TorrentRestoreIssue {
    TorrentTaskID id;
    TorrentRestoreIssueReason reason;
    friend bool operator==(const TorrentRestoreIssue&, const TorrentRestoreIssue&) = default;
    QString description() const { return QStringLiteral("infoHash=") + id.rawValue + u' ' + reason.description(); }
};

} // namespace vx
