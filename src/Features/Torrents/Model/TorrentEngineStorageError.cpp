/*
 * Maps the engine's numeric storage error codes to kinds, and kinds to log names and a
 * recoverability answer. Codes enter through the checked conversion, after which the other
 * functions work on the enum alone.
 */
#include "Features/Torrents/Model/TorrentEngineStorageError.h"

namespace vx {

std::optional<TorrentEngineStorageErrorKind> torrentEngineStorageErrorKindFromRaw(qint64 raw)
{
    // The range check must precede the cast, which would accept other numbers too. The bounds have
    // to follow the enum when a kind is added.
    if (raw < 1 || raw > 7)
        return std::nullopt;
    return static_cast<TorrentEngineStorageErrorKind>(raw);
}

QString toString(TorrentEngineStorageErrorKind kind)
{
    using K = TorrentEngineStorageErrorKind;
    switch (kind) {
    case K::MissingFile:
        return QStringLiteral("missingFile");
    case K::PermissionDenied:
        return QStringLiteral("permissionDenied");
    case K::DiskFull:
        return QStringLiteral("diskFull");
    case K::ReadOnlyVolume:
        return QStringLiteral("readOnlyVolume");
    case K::VolumeUnavailable:
        return QStringLiteral("volumeUnavailable");
    case K::IoFailure:
        return QStringLiteral("ioFailure");
    case K::Unknown:
        break;
    }
    // Reached by Unknown and by a value that matches no enumerator, so a name is returned in
    // either case.
    return QStringLiteral("unknown");
}

bool isRecoverable(TorrentEngineStorageErrorKind kind)
{
    return kind == TorrentEngineStorageErrorKind::MissingFile;
}

} // namespace vx
