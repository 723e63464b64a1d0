#pragma once

#include "Features/Torrents/Model/TorrentImportFileEntry.h"

#include <QList>
#include <QString>

#include <optional>

namespace vx {

// The engine file priority of a file to download, and of a file to skip.
inline constexpr qint64 kTorrentFilePriorityNormal = 4;
inline constexpr qint64 kTorrentFilePriorityDoNotDownload = 0;

// The engine file priorities of a file selection: none when there are no
// entries or every entry is selected (the engine keeps its defaults), else one
// value per entry in entry order, 4 for a selected file and 0 for a skipped one.
//
// The list is in entry order, which is the torrent's file order as long as the
// entries list every file of the torrent; mapping an entry to its engine file
// index (pad files left out of the entries) belongs here once entries carry it.
std::optional<QList<qint64>> importFilePriorities(const std::optional<TorrentImportFileEntries>& entries);

// The name shown for a magnet link before its metadata is known: its first
// "dn" item (percent-decoded once more when that succeeds), else "Magnet "
// and the first 12 characters of the last colon-separated piece of its first
// "xt" item, else "Magnet Link". Never empty. The result is a display text
// only: it is never used as a path. Cleaned as cleanedDisplayName() does.
QString magnetLinkDisplayName(const QString& link);

// The longest display name a task keeps, in UTF-16 code units.
inline constexpr qsizetype kMaximumDisplayNameLength = 1024;

// A name from outside as a task keeps it: without the bidirectional embedding,
// override and isolate controls (U+202A to U+202E, U+2066 to U+2069), which
// would turn the text around it ("gpj.exe" shown as "exe.jpg"), as the engine
// does for the names in a `.torrent` file; and cut to
// kMaximumDisplayNameLength, never inside a surrogate pair.
QString cleanedDisplayName(const QString& name);

} // namespace vx
