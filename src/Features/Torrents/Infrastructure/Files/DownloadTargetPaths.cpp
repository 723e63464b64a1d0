/*
 * Path helpers of two kinds. The text helpers normalize, split or check a path without asking
 * whether the item exists. The others query the file system at the moment of the call, so their
 * answer can be outdated by the time a caller acts on it.
 */
#include "Features/Torrents/Infrastructure/Files/DownloadTargetPaths.h"
#include "Features/Torrents/Model/VolumeRootPath.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>

namespace vx::downloadtargets {

QString standardizedPath(const QString& path)
{
    if (path.isEmpty())
        return {};
    QString absolute = path;
    if (!absolute.startsWith(QLatin1Char('/')))
        absolute = QDir::currentPath() + QLatin1Char('/') + absolute;
    return QLatin1Char('/') + resolvedPathComponents(absolute).join(QLatin1Char('/'));
}

QString parentPath(const QString& standardizedPath)
{
    const qsizetype slash = standardizedPath.lastIndexOf(QLatin1Char('/'));
    // "/a" has its last slash at 0 and a text without a slash gives -1, so both yield "/"; "/a/b"
    // has it at 2 and yields "/a".
    if (slash <= 0)
        return QStringLiteral("/");
    return standardizedPath.left(slash);
}

bool isSingleNameComponent(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(u'\0'));
}

QString canonicalPath(const QString& path)
{
    if (path.isEmpty())
        return {};
    return QFileInfo(path).canonicalFilePath();
}

bool liesStrictlyInside(const QString& path, const QString& canonicalFolder)
{
    if (canonicalFolder.isEmpty())
        return false;
    const QString resolved = canonicalPath(path);
    if (resolved.isEmpty())
        return false;
    // The closing slash keeps siblings out: for the folder "/data/dl", "/data/dl2/x" does not
    // begin with "/data/dl/". The root already ends in one.
    const QString prefix
        = canonicalFolder.endsWith(QLatin1Char('/')) ? canonicalFolder : canonicalFolder + QLatin1Char('/');
    return resolved.size() > prefix.size() && resolved.startsWith(prefix);
}

bool itemExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    struct stat st { };
    // lstat looks at a final link itself, not its target. Any failure, such as a parent that may
    // not be searched, also reads as absent.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool isDirectoryPath(const QString& path)
{
    if (path.isEmpty())
        return false;
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace vx::downloadtargets
