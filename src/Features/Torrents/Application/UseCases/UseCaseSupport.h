#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <optional>

namespace vx::usecases {

inline const QString kPersistenceTag = QStringLiteral("[Persistence][TorrentStore]");
inline const QString kStoreTag = QStringLiteral("[TorrentStore]");

// Whole seconds from `from` to `to`, halves away from zero, never below 0;
// 0 without a date.
inline qint64 secondsUntil(const QDateTime& from, const std::optional<QDateTime>& to)
{
    if (!to || !to->isValid() || !from.isValid())
        return 0;
    return std::max<qint64>(0, std::llround(double(from.msecsTo(*to)) / 1000.0));
}

// A new task guid: an upper-case UUID with hyphens.
inline QString newTaskGUID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace vx::usecases
