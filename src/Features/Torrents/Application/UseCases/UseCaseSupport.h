#pragma once

#include "Features/Torrents/Model/TorrentTaskRecord.h"
#include "Features/Torrents/Model/TorrentTaskViewState.h"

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

// The stored fields a published task still carries, for when its row cannot
// be read: identity, source, folder, dates, bookmark, verification and byte
// totals. The guid is left to the caller.
inline TorrentTaskRecord recordFromViewState(const TorrentTaskViewState& task)
{
    TorrentTaskRecord record;
    record.id = TorrentTaskID(task.id);
    record.name = task.name;
    record.source = task.source;
    record.savePath = task.savePath;
    record.addedDate = task.addedDate;
    record.completedDate = task.completedDate;
    record.seedingDate = task.seedingDate;
    record.downloadTargetBookmarkData = task.downloadTargetBookmarkData;
    record.verificationStartedAt = task.verificationStartedAt;
    record.verificationShouldPauseAfterCompletion = task.verificationShouldPauseAfterCompletion;
    record.totalDownloaded = task.totalDownloaded;
    record.totalUploaded = task.totalUploaded;
    record.totalSize = task.totalSize;
    return record;
}

} // namespace vx::usecases
