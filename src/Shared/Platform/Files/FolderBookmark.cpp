/*
 * Records where a folder is and which object on disk it was, and later tells whether that still
 * holds. Creating and resolving both ask stat() for the device and inode behind a path; creating
 * stores them as JSON, and resolving compares them with the stored ones. Failures are returned as
 * text and no state is kept.
 */
#include "Shared/Platform/Files/FolderBookmark.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace vx::FolderBookmark {

namespace {

    // Both numbers are needed, since an inode number is unique only within its device.
    struct Identity {
        quint64 device = 0;
        quint64 inode = 0;
    };

    // stat() follows symbolic links, so a link yields the identity of its target. errno is read
    // straight after the call, before anything else can change it.
    std::variant<Identity, Failure> statPath(const QString& path)
    {
        struct stat info { };
        if (::stat(QFile::encodeName(path).constData(), &info) != 0)
            return Failure { QString::fromLocal8Bit(std::strerror(errno)) };
        return Identity { static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino) };
    }

} // namespace

std::variant<QByteArray, Failure> create(const QString& path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const auto identity = statPath(absolute);
    if (const auto* failure = std::get_if<Failure>(&identity))
        return *failure;
    const auto& id = std::get<Identity>(identity);
    // Numbers as text: inode numbers do not fit a JSON double.
    const QJsonObject record {
        { QStringLiteral("path"), absolute },
        { QStringLiteral("device"), QString::number(id.device) },
        { QStringLiteral("inode"), QString::number(id.inode) },
    };
    return QJsonDocument(record).toJson(QJsonDocument::Compact);
}

std::variant<Resolved, Failure> resolve(const QByteArray& bookmark)
{
    // Broken JSON gives a null document whose object is empty, so the reads below yield empty
    // strings and one check can cover every kind of damage.
    const QJsonDocument document = QJsonDocument::fromJson(bookmark);
    const QJsonObject record = document.object();
    const QString path = record.value(QStringLiteral("path")).toString();
    // The flags are needed because a failed conversion returns 0, which looks like a number that
    // was really stored.
    bool deviceOk = false;
    bool inodeOk = false;
    const quint64 device = record.value(QStringLiteral("device")).toString().toULongLong(&deviceOk);
    const quint64 inode = record.value(QStringLiteral("inode")).toString().toULongLong(&inodeOk);
    if (!document.isObject() || path.isEmpty() || !QDir::isAbsolutePath(path) || !deviceOk || !inodeOk)
        return Failure { QStringLiteral("The bookmark data is corrupted.") };

    const auto identity = statPath(path);
    if (const auto* failure = std::get_if<Failure>(&identity))
        return *failure;
    const auto& id = std::get<Identity>(identity);
    // Either difference makes it stale: with inode 12 stored and 15 found now, the path is still
    // returned, and the caller decides whether to renew the bookmark.
    return Resolved { path, id.device != device || id.inode != inode };
}

} // namespace vx::FolderBookmark
