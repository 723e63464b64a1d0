#pragma once

#include <cstdint>

namespace vx {

// The kind of a torrent's storage error as `TorrentStatus::storageErrorKind`
// carries it. The codes are shared with the task model and must not change.
enum class StorageErrorKind : std::int64_t {
    none = 0,
    missingFile = 1,
    permissionDenied = 2,
    diskFull = 3,
    readOnlyVolume = 4,
    volumeUnavailable = 5,
    ioFailure = 6,
    unknown = 7,
};

// Kinds that clearing the error and rechecking can mend without the user.
constexpr bool isRecoverable(StorageErrorKind kind)
{
    return kind == StorageErrorKind::none || kind == StorageErrorKind::missingFile;
}

} // namespace vx
