#pragma once

#include <QString>

#include <optional>

namespace vx {

// The free-space cache of the local file manager (TorrentAvailableSpaceCache):
// the free bytes last measured for a path when that measurement is at most 30 s
// old, else none; an empty path gives none. Never reads the disk itself.
class AvailableSpaceCaching {
public:
    virtual ~AvailableSpaceCaching() = default;
    virtual std::optional<qint64> cachedAvailableSpace(const QString& path) const = 0;
};

} // namespace vx
