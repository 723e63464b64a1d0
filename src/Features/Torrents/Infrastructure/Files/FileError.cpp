/*
 * Builds error values from an errno code or from a caller's own domain and text, and flattens
 * either into one log line.
 */
#include "Features/Torrents/Infrastructure/Files/FileError.h"

#include <cstring>

namespace vx {

FileError FileError::fromErrno(int code, const QString& path)
{
    // The domain keeps its default, "POSIX". The code comes in as an argument, so the caller must
    // read errno before another call changes it.
    FileError e;
    e.code = code;
    e.description = QString::fromLocal8Bit(std::strerror(code));
    e.filePath = path;
    return e;
}

FileError FileError::custom(const QString& domain, int code, const QString& description, std::optional<QString> path)
{
    FileError e;
    e.domain = domain;
    e.code = code;
    e.description = description;
    e.filePath = std::move(path);
    return e;
}

QString FileError::diagnostics() const
{
    QString text = QStringLiteral("domain=") + domain + QStringLiteral(" code=") + QString::number(code)
        + QStringLiteral(" description=") + description;
    // A path that is set but empty still prints "filePath=".
    if (filePath)
        text += QStringLiteral(" filePath=") + *filePath;
    return text;
}

} // namespace vx
