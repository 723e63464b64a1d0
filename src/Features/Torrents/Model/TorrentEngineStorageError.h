#pragma once

#include <QString>

#include <optional>

namespace vx {

// What kind of storage failure the engine reported. Raw values are the
// bridge's kind codes 1...7; 0 ("no error") and anything else is no kind.
enum class TorrentEngineStorageErrorKind : qint64 {
    MissingFile = 1,
    PermissionDenied = 2,
    DiskFull = 3,
    ReadOnlyVolume = 4,
    VolumeUnavailable = 5,
    IoFailure = 6,
    Unknown = 7,
};

inline qint64 rawValue(TorrentEngineStorageErrorKind kind)
{
    return static_cast<qint64>(kind);
}
std::optional<TorrentEngineStorageErrorKind> torrentEngineStorageErrorKindFromRaw(qint64 raw);
// The case name ("missingFile", …), for log lines.
QString toString(TorrentEngineStorageErrorKind kind);
// Kinds after which the engine can recover a torrent by itself (a missing file).
bool isRecoverable(TorrentEngineStorageErrorKind kind);

// A storage failure of one torrent.
struct TorrentEngineStorageError {
    TorrentEngineStorageErrorKind kind = TorrentEngineStorageErrorKind::Unknown;
    qint64 code = 0; // the system error code the engine reported
    std::optional<qint64> fileIndex; // absent when no particular file is concerned

    friend bool operator==(const TorrentEngineStorageError&, const TorrentEngineStorageError&) = default;
};

} // namespace vx
