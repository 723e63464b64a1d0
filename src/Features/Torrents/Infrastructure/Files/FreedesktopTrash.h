#pragma once

#include "Features/Torrents/Infrastructure/Files/FileError.h"

#include <QString>

#include <optional>
#include <variant>

namespace vx::trash {

// Where this user's trash folders are, by the freedesktop.org trash rules:
// the home trash "$XDG_DATA_HOME/Trash" and, on other volumes, "<mount>/.Trash-<uid>"
// or "<mount>/.Trash/<uid>".
struct TrashLocations {
    QString homeTrashPath; // standardized
    uint userID = 0;

    // The running user's locations (XDG_DATA_HOME read now, so tests can move it).
    static TrashLocations current();
};

// True when the standardized path is one of the user's trash folders or lies
// inside one. Symbolic links are not resolved.
bool isInTrash(const QString& standardizedPath, const TrashLocations& locations);

// The outcome of moving one item to the trash. `trashedPath` is empty when the
// move succeeded but the system did not say where the item went.
struct MoveOutcome {
    bool moved = false;
    QString trashedPath;
    QString errorDescription;
};

// Moves the item at `path` into the trash of its volume (QFile::moveToTrash),
// which also writes the item's ".trashinfo" record. A move that did not end in
// one of the user's trash folders is undone and reported as a failure.
MoveOutcome moveToTrash(const QString& path);

// Puts a trashed item back: creates the original's parent folders, renames the
// item back without ever replacing something at `originalPath`, then removes
// the ".trashinfo" record that belonged to it. Nothing when it succeeded.
std::optional<FileError> restore(const QString& trashedPath, const QString& originalPath);

// "<trash>/info/<name>.trashinfo" for an item at "<trash>/files/<name>"; empty
// when the path is not inside a "files" folder.
QString trashInfoPathFor(const QString& trashedPath);

} // namespace vx::trash
