#pragma once

#include "Features/Torrents/Model/JsonCoding.h"
#include "Features/Torrents/Model/TorrentTaskID.h"
#include "Features/Torrents/Model/TorrentTaskSource.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vx {

// The persisted facts of one task, as the task repository stores them and the
// use cases and store create and update them. No behaviour beyond equality and
// the keyed form; decisions about a task are taken by its users.
struct TorrentTaskRecord {
    TorrentTaskID id;
    QString guid; // text form of a UUID made when the record is created
    std::optional<bool> didReportDownloadCompletion; // absent in a new record
    QString name;
    TorrentTaskSource source;
    QString savePath;
    QDateTime addedDate;
    std::optional<QDateTime> completedDate;
    std::optional<QDateTime> seedingDate;
    std::optional<QByteArray> resumeData;
    std::optional<QByteArray> downloadTargetBookmarkData;
    std::optional<QDateTime> verificationStartedAt; // present only while a verification runs
    bool verificationShouldPauseAfterCompletion = false;
    qint64 totalDownloaded = 0;
    qint64 totalUploaded = 0;
    qint64 totalSize = 0;
    // The file selection and the renames that kept existing files from being
    // overwritten, as the task was added (the selection as later edited), so
    // that a task restored from its magnet link or `.torrent` file downloads
    // the same files to the same names. One value per file of the task's file
    // list (no pad files), in its order. Absent: all files, no renames. A
    // magnet link's renames are present (all "" when no file is renamed) once
    // its names are decided: at the add with its file list, else when the
    // engine reports them after the list arrived.
    std::optional<QList<qint64>> filePriorities;
    std::optional<QStringList> fileRenames;

    friend bool operator==(const TorrentTaskRecord&, const TorrentTaskRecord&) = default;

    // JSON form: an object with the field names as keys in field order; "id"
    // and "source" hold their objects, dates are ISO-8601, byte buffers base64,
    // the two file lists arrays. The eight optional fields are written only when
    // present and read as absent when missing (or null); every other key is
    // required.
    QJsonValue toJsonValue() const;
    QByteArray toJson() const;
    static std::optional<TorrentTaskRecord> fromJsonValue(
        const QJsonValue& value, JsonDecodingError* error = nullptr, const QStringList& codingPath = {});
    static std::optional<TorrentTaskRecord> fromJson(const QByteArray& text, JsonDecodingError* error = nullptr);
};

} // namespace vx
