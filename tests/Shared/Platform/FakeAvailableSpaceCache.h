#pragma once

// An in-memory free-space cache for tests of its users: values set here are
// the "fresh" ones; anything else (and the empty path) is unknown.

#include "Shared/Platform/Neighbours/AvailableSpaceCaching.h"

#include <QHash>

namespace vx::test {

class FakeAvailableSpaceCache : public AvailableSpaceCaching {
public:
    void set(const QString& path, qint64 bytes) { values_.insert(path, bytes); }
    void forget(const QString& path) { values_.remove(path); }
    std::optional<qint64> cachedAvailableSpace(const QString& path) const override
    {
        if (path.isEmpty() || !values_.contains(path))
            return std::nullopt;
        return values_.value(path);
    }

private:
    QHash<QString, qint64> values_;
};

} // namespace vx::test
