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

    // Why $XDG_CONFIG_HOME/mimeapps.list could not be changed.
    struct WriteFailure {
        QString path; // the file
        bool reading = false; // the file could not be read, else not written
        QString reason; // the system's words ("Permission denied")
        int status = 0; // a QFileDevice::FileError value, never 0
        friend bool operator==(const WriteFailure&, const WriteFailure&) = default;
    };

    // Makes `desktopId` the default for `mimeType` in $XDG_CONFIG_HOME/mimeapps.list,
    // keeping every other line of the file. Written atomically. None on success.
    std::optional<WriteFailure> setDefaultApplication(
        const XdgPaths& paths, const QString& mimeType, const QString& desktopId);

    // The raw value of `key` in `group` of one file's text, none when absent.
    std::optional<QString> entry(const QString& fileText, const QString& group, const QString& key);
    // `fileText` with `key` in `group` set to `value` (group added when missing).
    QString withEntry(const QString& fileText, const QString& group, const QString& key, const QString& value);

} // namespace MimeAppsList

} // namespace vx
