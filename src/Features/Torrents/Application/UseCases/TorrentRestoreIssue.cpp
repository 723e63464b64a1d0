/*
 * Converts restore strategies to and from their raw strings and describes why a restore went
 * wrong. The strings from toString serve parsing, hashing and the log text alike, so changing one
 * affects all three.
 */
#include "Features/Torrents/Application/UseCases/TorrentRestoreIssue.h"

#include <QStringList>

namespace vx {

QString toString(TorrentRestoreStrategy strategy)
{
    switch (strategy) {
    case TorrentRestoreStrategy::ResumeData:
        return QStringLiteral("resume_data");
    case TorrentRestoreStrategy::Magnet:
        return QStringLiteral("magnet");
    case TorrentRestoreStrategy::TorrentFile:
        return QStringLiteral("torrent_file");
    }
    return {};
}

// Compares against toString, so the spellings live in one place. The match is case-sensitive:
// "magnet" is found, "Magnet" gives none. A new strategy must be added to this list or its string
// won't parse.
std::optional<TorrentRestoreStrategy> torrentRestoreStrategyFromString(const QString& raw)
{
    for (const auto strategy :
        { TorrentRestoreStrategy::ResumeData, TorrentRestoreStrategy::Magnet, TorrentRestoreStrategy::TorrentFile }) {
        if (toString(strategy) == raw)
            return strategy;
    }
    return std::nullopt;
}

QString TorrentRestoreIssueReason::description() const
{
    switch (kind) {
    // Names keep the order of the attempts; an empty list prints "engineRejected(attempts: [])".
    case Kind::EngineRejected: {
        QStringList names;
        for (const TorrentRestoreStrategy attempt : attempts)
            names << toString(attempt);
        return QStringLiteral("engineRejected(attempts: [") + names.join(QStringLiteral(", ")) + QStringLiteral("])");
    }
    case Kind::UnexpectedTaskIdentifier:
        return QStringLiteral("unexpectedTaskIdentifier(strategy: ") + toString(strategy)
            + QStringLiteral(", engineRollback: ") + toString(engineRollback) + u')';
    case Kind::DownloadLocationPersistenceFailed:
        return QStringLiteral("downloadLocationPersistenceFailed");
    case Kind::NoUsableSource:
        return QStringLiteral("noUsableSource");
    case Kind::ResumeDataCleanupFailed:
        return QStringLiteral("resumeDataCleanupFailed");
    }
    return {};
}

} // namespace vx
