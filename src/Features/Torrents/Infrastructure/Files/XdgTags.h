#pragma once

#include "Features/Torrents/Infrastructure/Files/FileError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace vx::xdgtags {

// The extended attribute in which desktop file managers keep a file's tags:
// tag names joined by ",".
inline constexpr const char* attributeName = "user.xdg.tags";

QStringList parse(const QByteArray& value); // empty pieces are dropped
QByteArray format(const QStringList& tags);

// The tags on the item itself (a symbolic link is not followed). An item
// without the attribute has no tags; a file system without user attributes
// is an error.
std::optional<QStringList> read(const QString& path, FileError* error);

// Replaces the item's tags. Symbolic links are never followed: tagging a link
// fails rather than tagging whatever it points to.
bool write(const QString& path, const QStringList& tags, FileError* error);

} // namespace vx::xdgtags
