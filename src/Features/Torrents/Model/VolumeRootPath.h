#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vx {

// The components of a path with empty and "." pieces dropped and ".."
// resolved textually (a ".." at the root is ignored). Nothing is read from disk.
QStringList resolvedPathComponents(const QString& path);

// Where separately mounted (removable) volumes appear: "/media/<user>",
// "/run/media/<user>" and "/mnt" for the current user. The one list every
// caller uses; tests pass their own.
QStringList defaultVolumeMountParents();

// The mount point of the separately mounted volume that holds an absolute
// path: the parent folder from `mountParents` followed by the next path
// component, after empty and "." components are dropped and ".." resolved.
// None for relative paths, for a parent folder itself and for paths elsewhere.
// Pure text: nothing is read from disk.
std::optional<QString> volumeRootPath(
    const QString& path, const QStringList& mountParents = defaultVolumeMountParents());

// Whether a folder really is a mount point (its device differs from its
// parent's, or /proc/self/mountinfo lists it). An unmounted volume's folder can
// still exist on the root disk, so existence alone says nothing.
bool isMountPoint(const QString& path);

} // namespace vx
