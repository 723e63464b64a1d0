/*
 * Stores a file's tags as one comma-joined UTF-8 extended attribute, through the l-variants of the
 * calls, which act on a link itself. Reading takes two calls, one for the size and one for the
 * value. Writing replaces the whole value, so a caller that wants to keep existing tags must read
 * and merge them first.
 */
#include "Features/Torrents/Infrastructure/Files/XdgTags.h"

#include <QFile>

#include <cerrno>
#include <sys/xattr.h>

namespace vx::xdgtags {

QStringList parse(const QByteArray& value)
{
    return QString::fromUtf8(value).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QByteArray format(const QStringList& tags)
{
    return tags.join(QLatin1Char(',')).toUtf8();
}

std::optional<QStringList> read(const QString& path, FileError* error)
{
    const QByteArray name = QFile::encodeName(path);
    // Another program may enlarge the value between the two calls, so ERANGE starts over with a
    // fresh size, up to three times.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const ssize_t size = ::lgetxattr(name.constData(), attributeName, nullptr, 0);
        if (size < 0) {
            if (errno == ENODATA)
                return QStringList();
            if (error)
                *error = FileError::fromErrno(errno, path);
            return std::nullopt;
        }
        QByteArray value(size, Qt::Uninitialized);
        const ssize_t got = ::lgetxattr(name.constData(), attributeName, value.data(), value.size());
        if (got >= 0) {
            // The value may also have shrunk since the size was asked, which would leave
            // uninitialized bytes at the end.
            value.truncate(got);
            return parse(value);
        }
        if (errno != ERANGE) { // ERANGE: the value grew between the two calls
            if (error)
                *error = FileError::fromErrno(errno, path);
            return std::nullopt;
        }
    }
    if (error)
        *error = FileError::fromErrno(ERANGE, path);
    return std::nullopt;
}

bool write(const QString& path, const QStringList& tags, FileError* error)
{
    const QByteArray name = QFile::encodeName(path);
    const QByteArray value = format(tags);
    if (::lsetxattr(name.constData(), attributeName, value.constData(), value.size(), 0) == 0)
        return true;
    if (error)
        *error = FileError::fromErrno(errno, path);
    return false;
}

} // namespace vx::xdgtags
