#include "Features/Torrents/Infrastructure/Files/FreedesktopTrash.h"

#include "Features/Torrents/Infrastructure/Files/DownloadTargetPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace vx::trash {

TrashLocations TrashLocations::current()
{
    TrashLocations l;
    l.homeTrashPath = downloadtargets::standardizedPath(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash"));
    l.userID = ::getuid();
    return l;
}

bool isInTrash(const QString& standardizedPath, const TrashLocations& locations)
{
    if (standardizedPath.isEmpty())
        return false;
    const QString& home = locations.homeTrashPath;
    if (!home.isEmpty() && (standardizedPath == home || standardizedPath.startsWith(home + QLatin1Char('/'))))
        return true;
    const QString uid = QString::number(locations.userID);
    const QString perUserFolder = QStringLiteral(".Trash-") + uid;
    const QStringList pieces = standardizedPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (pieces[i] == perUserFolder)
            return true;
        if (pieces[i] == QLatin1String(".Trash") && i + 1 < pieces.size() && pieces[i + 1] == uid)
            return true;
    }
    return false;
}

MoveOutcome moveToTrash(const QString& path)
{
    MoveOutcome outcome;
    QFile file(path);
    // On success the member form renames the QFile to the item's place in the trash.
    if (file.moveToTrash()) {
        const QString where = file.fileName();
        if (where == path) {
            outcome.moved = true; // moved, but to a place we were not told
            return outcome;
        }
        // When no trash folder can be set up, Qt 6.4 falls back to "files" and
        // "info" folders below the process's working directory: that is no
        // Trash, so put the item back and report the failure.
        if (!isInTrash(downloadtargets::standardizedPath(where), TrashLocations::current())) {
            if (restore(where, path)) {
                outcome.moved = true; // stranded outside the Trash at an unknown-to-the-user place
                outcome.trashedPath.clear();
                return outcome;
            }
            outcome.errorDescription = QStringLiteral("The Trash is not available.");
            return outcome;
        }
        outcome.moved = true;
        outcome.trashedPath = where;
        return outcome;
    }
    outcome.errorDescription = file.errorString();
    if (outcome.errorDescription.isEmpty() || outcome.errorDescription == QLatin1String("Unknown error"))
        outcome.errorDescription = QStringLiteral("The item could not be moved to the Trash.");
    return outcome;
}

QString trashInfoPathFor(const QString& trashedPath)
{
    const QFileInfo info(trashedPath);
    const QDir filesDir = info.dir();
    if (filesDir.dirName() != QLatin1String("files"))
        return {};
    QDir trashDir = filesDir;
    if (!trashDir.cdUp())
        return {};
    return trashDir.path() + QStringLiteral("/info/") + info.fileName() + QStringLiteral(".trashinfo");
}

std::optional<FileError> restore(const QString& trashedPath, const QString& originalPath)
{
    const QString parent = downloadtargets::parentPath(originalPath);
    if (!QDir().mkpath(parent))
        return FileError::custom(
            QStringLiteral("POSIX"), EACCES, QStringLiteral("The folder could not be created."), parent);
    const QByteArray from = QFile::encodeName(trashedPath);
    const QByteArray to = QFile::encodeName(originalPath);
    // RENAME_NOREPLACE makes "nothing is overwritten" hold even when something
    // appears at the original path between our check and the move.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0) {
        const int failure = errno;
        if (failure != EINVAL && failure != ENOSYS)
            return FileError::fromErrno(failure, originalPath);
        // File systems without RENAME_NOREPLACE: check, then rename.
        if (downloadtargets::itemExists(originalPath))
            return FileError::fromErrno(EEXIST, originalPath);
        if (::rename(from.constData(), to.constData()) != 0)
            return FileError::fromErrno(errno, originalPath);
    }
    const QString infoPath = trashInfoPathFor(trashedPath);
    if (!infoPath.isEmpty())
        QFile::remove(infoPath);
    return std::nullopt;
}

} // namespace vx::trash
