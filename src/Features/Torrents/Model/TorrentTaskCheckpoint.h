#pragma once

#include "Features/Torrents/Model/TorrentTaskID.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>

namespace vx {

// The key of one stored resume-data blob: the task and its record's added date.
struct TorrentTaskResumeDataKey {
    TorrentTaskID id;
    QDateTime addedDate;
    friend bool operator==(const TorrentTaskResumeDataKey&, const TorrentTaskResumeDataKey&) = default;
};

// Hash of the id first, then the added date's instant.
size_t qHash(const TorrentTaskResumeDataKey& key, size_t seed = 0) noexcept;

// The byte totals kept beside a task's stored resume data.
struct TorrentTaskResumeDataMetadata {
    qint64 totalDownloaded = 0;
    qint64 totalSize = 0;
    friend bool operator==(const TorrentTaskResumeDataMetadata&, const TorrentTaskResumeDataMetadata&) = default;
};

// The periodic snapshot of one task that the save-resume-data use case hands to the repository.
struct TorrentTaskCheckpoint {
    TorrentTaskID id;
    QString name;
    std::optional<QDateTime> completedDate;
    std::optional<QDateTime> seedingDate;
    qint64 totalDownloaded = 0;
    qint64 totalUploaded = 0;
    qint64 totalSize = 0;
    std::optional<QByteArray> resumeData; // bencoded fast-resume data
    QDateTime addedDate;
    bool capturedWhileSeeding = false;

    friend bool operator==(const TorrentTaskCheckpoint&, const TorrentTaskCheckpoint&) = default;

    TorrentTaskResumeDataKey resumeDataKey() const { return { id, addedDate }; }
};

} // namespace vx

template <> struct std::hash<vx::TorrentTaskResumeDataKey> {
    size_t operator()(const vx::TorrentTaskResumeDataKey& key) const noexcept { return vx::qHash(key); }
};
