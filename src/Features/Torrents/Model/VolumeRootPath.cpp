/*
 * Finds from the text of a path which separately mounted volume it belongs to, and asks the system
 * whether a folder is a mount point. For the text part, the path and each mount parent go through
 * the same splitting into components and are compared as lists. The mount point check compares
 * device numbers first and reads the mount table only when they do not settle the answer.
 */
#include "Features/Torrents/Model/VolumeRootPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

    QString currentUserName()
    {
        // The password database answers even when USER is unset or wrong.
        if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_name && *entry->pw_name)
            return QString::fromLocal8Bit(entry->pw_name);
        return qEnvironmentVariable("USER");
    }

    // Unescapes the octal escapes (\040 for a blank) of a mountinfo field.
    QByteArray unescapeMountField(const QByteArray& field)
    {
        QByteArray out;
        for (qsizetype i = 0; i < field.size(); ++i) {
            // Needs three characters after the backslash; otherwise the backslash is copied as it
            // is. For "a\040b", the digits 040 give 32, a blank, and the loop goes on at "b".
            if (field[i] == '\\' && i + 3 < field.size()) {
                bool ok = false;
                const int code = field.mid(i + 1, 3).toInt(&ok, 8);
                if (ok) {
                    out += char(code);
                    i += 3;
                    continue;
                }
            }
            out += field[i];
        }
        return out;
    }

    bool listedInMountInfo(const QString& path)
    {
        QFile mountInfo(QStringLiteral("/proc/self/mountinfo"));
        if (!mountInfo.open(QIODevice::ReadOnly))
            return false;
        const QByteArray wanted = QFile::encodeName(path);
        for (const QByteArray& line : mountInfo.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            // Field 4, counted from 0, is the mount point. Splitting at blanks has to come before
            // unescaping, because a blank inside a path is escaped.
            if (fields.size() > 4 && unescapeMountField(fields.at(4)) == wanted)
                return true;
        }
        return false;
    }

} // namespace

QStringList resolvedPathComponents(const QString& path)
{
    QStringList kept;
    for (const QString& piece : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece == QLatin1String("."))
            continue;
        if (piece == QLatin1String("..")) {
            if (!kept.isEmpty())
                kept.removeLast();
            continue;
        }
        kept.append(piece);
    }
    return kept;
}

QStringList defaultVolumeMountParents()
{
    const QString user = currentUserName();
    QStringList parents;
    if (!user.isEmpty()) {
        parents.append(QStringLiteral("/media/") + user);
        parents.append(QStringLiteral("/run/media/") + user);
    }
    parents.append(QStringLiteral("/mnt"));
    return parents;
}

std::optional<QString> volumeRootPath(const QString& path, const QStringList& mountParents)
{
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    const QStringList components = resolvedPathComponents(path);
    for (const QString& parent : mountParents) {
        const QStringList parentComponents = resolvedPathComponents(parent);
        // A path needs one component more than the parent, which names the volume. A parent of "/"
        // is skipped, or else every top-level folder would pass as a volume.
        if (parentComponents.isEmpty() || components.size() <= parentComponents.size())
            continue;
        // Case-sensitive, whole components: "/mediafoo" is not under "/media".
        if (components.mid(0, parentComponents.size()) != parentComponents)
            continue;
        // With the parent "/mnt", "/mnt/disk/films/a.mkv" gives "/mnt/disk". The first matching
        // parent wins.
        return QLatin1Char('/') + parentComponents.join(QLatin1Char('/')) + QLatin1Char('/')
            + components.at(parentComponents.size());
    }
    return std::nullopt;
}

bool isMountPoint(const QString& path)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    struct stat self { };
    // lstat does not follow a symbolic link, so a link to a mount point is not itself one.
    if (::lstat(QFile::encodeName(clean).constData(), &self) != 0 || !S_ISDIR(self.st_mode))
        return false;
    if (clean == QLatin1String("/"))
        return true;
    struct stat parent { };
    const QString parentPath = QFileInfo(clean).path();
    if (::stat(QFile::encodeName(parentPath).constData(), &parent) == 0 && parent.st_dev != self.st_dev)
        return true;
    // A bind mount of a folder of the same file system keeps the device.
    return listedInMountInfo(clean);
}

} // namespace vx
