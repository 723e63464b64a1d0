#pragma once

#include "Features/Torrents/Infrastructure/TaskLogs/TorrentTaskLogEntry.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace vx::tasklogfile {

// A task-log file is "<task id>.json": a JSON array of the task's entries,
// oldest first, each {"message": …, "timestamp": …}, pretty-printed with two
// spaces, " : " between name and value, members sorted by name, timestamps as
// UTC whole seconds ("2025-03-01T08:15:30Z"), UTF-8, no final line break:
//
//   [
//     {
//       "message" : "Task created",
//       "timestamp" : "2025-03-01T08:15:30Z"
//     }
//   ]

// The file name of a task's log, only for a task id of 40 or 64 lower-case
// hexadecimal digits (an info-hash); none for anything else, so no other text
// ever becomes a path.
std::optional<QString> fileNameForKey(const QString& key);
bool isValidKey(const QString& key);

QString timestampText(const QDateTime& timestamp);
QByteArray encode(const QList<PersistedTorrentTaskLogEntry>& entries);

// Every entry with a new id; none (with a reason in `error`) when the data is
// not such an array or a timestamp is not an internet date-time without
// fractions of a second.
std::optional<TorrentTaskLogEntries> decode(const QByteArray& data, QString* error);

} // namespace vx::tasklogfile
