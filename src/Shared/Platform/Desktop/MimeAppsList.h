#pragma once

#include "Shared/Platform/Desktop/XdgPaths.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vx {

// Default applications of the freedesktop MIME association scheme, read from and
// written to the "mimeapps.list" files directly (no helper program, no shell).
namespace MimeAppsList {

    // The files consulted, most important first: per-desktop and plain
    // mimeapps.list in $XDG_CONFIG_HOME, then $XDG_CONFIG_DIRS, then the
    // applications folders of $XDG_DATA_HOME and $XDG_DATA_DIRS.
    QStringList lookupFiles(const XdgPaths& paths);

    // The desktop file id ("org.example.App.desktop") that opens `mimeType`: the
    // first id of the [Default Applications] entry of the first file that has one.
    std::optional<QString> defaultApplication(const XdgPaths& paths, const QString& mimeType);

    // Makes `desktopId` the default for `mimeType` in $XDG_CONFIG_HOME/mimeapps.list,
    // keeping every other line of the file. Written atomically. Returns 0 on
    // success, else a non-zero status (a QFileDevice::FileError value).
    int setDefaultApplication(const XdgPaths& paths, const QString& mimeType, const QString& desktopId);

    // The raw value of `key` in `group` of one file's text, none when absent.
    std::optional<QString> entry(const QString& fileText, const QString& group, const QString& key);
    // `fileText` with `key` in `group` set to `value` (group added when missing).
    QString withEntry(const QString& fileText, const QString& group, const QString& key, const QString& value);

} // namespace MimeAppsList

} // namespace vx
