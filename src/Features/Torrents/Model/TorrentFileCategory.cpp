#include "Features/Torrents/Model/TorrentFileCategory.h"

#include <QSet>

namespace vx {

namespace {

    struct ExtensionSets {
        QSet<QString> video { "mp4", "mkv", "avi", "mov", "wmv", "flv", "webm", "m4v", "ts", "mpeg", "mpg" };
        QSet<QString> audio { "mp3", "flac", "wav", "aac", "m4a", "ogg", "opus", "aiff", "alac" };
        QSet<QString> software { "dmg", "pkg", "app", "exe", "msi", "deb", "rpm", "apk" };
        QSet<QString> image { "jpg", "jpeg", "png", "gif", "webp", "heic", "bmp", "tiff", "svg" };
    };

    // Built once (thread-safe static initialisation), read-only afterwards.
    const ExtensionSets& extensionSets()
    {
        static const ExtensionSets sets;
        return sets;
    }

    QString lastComponent(const QString& path)
    {
        qsizetype end = path.size();
        while (end > 0 && path.at(end - 1) == QLatin1Char('/'))
            --end;
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'), end > 0 ? end - 1 : 0);
        return path.mid(slash + 1, end - slash - 1);
    }

} // namespace

TorrentFileCategory fileCategoryForPath(const QString& pathOrName)
{
    const QString name = lastComponent(pathOrName);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot starts a hidden name, not an extension.
    if (dot <= 0 || dot == name.size() - 1)
        return TorrentFileCategory::Other;
    const QString extension = name.mid(dot + 1).toLower();
    const ExtensionSets& sets = extensionSets();
    if (sets.video.contains(extension))
        return TorrentFileCategory::Video;
    if (sets.audio.contains(extension))
        return TorrentFileCategory::Audio;
    if (sets.software.contains(extension))
        return TorrentFileCategory::Software;
    if (sets.image.contains(extension))
        return TorrentFileCategory::Image;
    return TorrentFileCategory::Other;
}

TorrentFileCategory dominantCategory(const QString& taskName, const TorrentImportFileEntries& files)
{
    if (files.isEmpty())
        return fileCategoryForPath(taskName);
    const TorrentImportFileEntry* largest = &files.first();
    for (const TorrentImportFileEntry& file : files)
        if (file.size > qMax<qint64>(largest->size, 0))
            largest = &file;
    return fileCategoryForPath(largest->path);
}

} // namespace vx
