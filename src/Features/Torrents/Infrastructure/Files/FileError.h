#pragma once

#include <QString>

#include <optional>

namespace vx {

// A failed file-system call, kept as a value so that the blocking side can
// describe it in a log line without throwing.
struct FileError {
    QString domain = QStringLiteral("POSIX");
    int code = 0;
    QString description;
    std::optional<QString> filePath;

    // The error of the last failed C call (errno) on `path`.
    static FileError fromErrno(int code, const QString& path);
    // An error that has no errno behind it (bad bookmark data, ...).
    static FileError custom(
        const QString& domain, int code, const QString& description, std::optional<QString> path = std::nullopt);

    // "domain=<d> code=<n> description=<text>[ filePath=<path>]", the form every
    // log line about a failed target operation uses.
    QString diagnostics() const;
};

} // namespace vx
