#pragma once

#include "Features/Torrents/Model/TorrentImportFileEntry.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vx::downloadtargets {

// Whether anything (file, folder, dangling link) is at an absolute path.
using ItemExists = std::function<bool(const QString& path)>;

// The renames that keep a new task from writing over items already in its save
// folder: one text per entry in entry order, "" for a file that keeps its
// path, else its new path relative to the save folder ("/"-separated). None
// when nothing needs renaming, the list is absent or empty, or the save path is
// empty.
//
// When every entry shares one top item that exists, that item is renamed
// (a file when the torrent is one file at its root, else a folder) to the first
// free "base (n)ext", n = 2, 3, …; otherwise each entry whose own path exists
// gets the first free name in its folder. A path with an empty, "." or ".."
// segment (a leading or doubled "/" included) is never looked up nor renamed:
// its text is "", so existence checks and new names stay inside the save
// folder. Existence is lstat's: a symbolic link, even a dangling one, is taken.
std::optional<QStringList> resolveFileRenames(
    const std::optional<TorrentImportFileEntries>& entries, const QString& savePath, const ItemExists& exists = {});

// The first free name for `name` in `folder`: "base (n)ext" for n = 2, 3, …;
// a folder name, and a file name without a splittable extension, is all base.
QString firstFreeName(const QString& name, bool isFileName, const QString& folder, const ItemExists& exists);

} // namespace vx::downloadtargets
