#pragma once

#include "Features/Torrents/Model/TorrentImportFileEntry.h"

#include <QString>

namespace vx {

// The kind of content a task holds, decided by lower-cased file extensions.
enum class TorrentFileCategory { Video, Audio, Software, Image, Other };

// The category of the extension of the path's last component (the text after
// its last dot; a name that only starts with a dot has none): video, audio,
// software and image sets in that order, else other.
TorrentFileCategory fileCategoryForPath(const QString& pathOrName);

// The category of a task: of its name when it has no files, else of the path
// of its largest file (the first of equally large files wins).
TorrentFileCategory dominantCategory(const QString& taskName, const TorrentImportFileEntries& files);

} // namespace vx
