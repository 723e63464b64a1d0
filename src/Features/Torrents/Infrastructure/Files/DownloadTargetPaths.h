#pragma once

#include <QString>

namespace vx::downloadtargets {

// The absolute form of a path with "." and ".." pieces resolved and repeated
// or trailing slashes removed; symbolic links are left as they are. A relative
// path is taken against the current folder. ".." at the root stays at the root.
// An empty text stays empty.
QString standardizedPath(const QString& path);

// The parent folder of a standardized path ("/" for "/" and its direct children).
QString parentPath(const QString& standardizedPath);

// True when `name` can stand for exactly one item inside a folder: not empty,
// not "." or "..", and free of "/" and NUL. A task name is only ever joined to
// a save folder after this check, so a hostile name cannot climb out of it.
bool isSingleNameComponent(const QString& name);

// The path with every symbolic link resolved, or empty when it does not exist.
QString canonicalPath(const QString& path);

// True when `path` resolves (symbolic links included) to an item strictly
// below `canonicalFolder`, which must itself be canonical. The folder itself
// is not inside itself.
bool liesStrictlyInside(const QString& path, const QString& canonicalFolder);

// Whether something (a dangling symbolic link included) is at the path.
bool itemExists(const QString& path);
// Whether a directory is at the path (symbolic links followed).
bool isDirectoryPath(const QString& path);

} // namespace vx::downloadtargets
