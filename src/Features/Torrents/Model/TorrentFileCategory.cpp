/*
 * Sorts files into categories by extension alone, without opening them. A path is cut to its last
 * component, the extension is lower-cased in a stack buffer, and the result is looked up in fixed
 * sets; whatever does not match falls to Other. A whole task takes the category of its largest
 * file, or of its own name while it has no files.
 */
#include "Features/Torrents/Model/TorrentFileCategory.h"

#include <QSet>

namespace vx {

namespace {

    // Entries must be lower-case ASCII without the dot and no longer than the limit in
    // fileCategoryForPath; others could never match, because the lookup key is always in that
    // form.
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

    // Ignores trailing slashes, so "a/b.app/" yields "b.app"; a path of slashes only yields an
    // empty view. The view points into the caller's string, which must outlive it.
    QStringView lastComponent(const QString& path)
    {
        qsizetype end = path.size();
        while (end > 0 && path.at(end - 1) == QLatin1Char('/'))
            --end;
        const qsizetype slash = end > 0 ? path.lastIndexOf(QLatin1Char('/'), end - 1) : -1;
        return QStringView(path).mid(slash + 1, end - slash - 1);
    }

} // namespace

TorrentFileCategory fileCategoryForPath(const QString& pathOrName)
{
    const QStringView name = lastComponent(pathOrName);
    // Only the last dot counts: "a.tar.gz" has the extension "gz".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot starts a hidden name, not an extension.
    if (dot <= 0 || dot == name.size() - 1)
        return TorrentFileCategory::Other;
    const QStringView extension = name.mid(dot + 1);
    // Every known extension is short ASCII; lower-case it on the stack, since
    // the task list classifies every task on each refresh.
    constexpr qsizetype longest = 8;
    // This check also protects the fixed buffer below, which has room for exactly that many
    // characters.
    if (extension.size() > longest)
        return TorrentFileCategory::Other;
    char16_t lowered[longest];
    for (qsizetype i = 0; i < extension.size(); ++i) {
        const char16_t c = extension[i].unicode();
        if (c >= 0x80)
            return TorrentFileCategory::Other;
        lowered[i] = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    }
    // fromRawData does not copy, so the key is valid only as long as the buffer. It serves these
    // lookups and must not be stored or returned.
    const QString key = QString::fromRawData(reinterpret_cast<const QChar*>(lowered), extension.size());
    const ExtensionSets& sets = extensionSets();
    if (sets.video.contains(key))
        return TorrentFileCategory::Video;
    if (sets.audio.contains(key))
        return TorrentFileCategory::Audio;
    if (sets.software.contains(key))
        return TorrentFileCategory::Software;
    if (sets.image.contains(key))
        return TorrentFileCategory::Image;
    return TorrentFileCategory::Other;
}

TorrentFileCategory dominantCategory(const QString& taskName, const TorrentImportFileEntries& files)
{
    if (files.isEmpty())
        return fileCategoryForPath(taskName);
    // Only a strictly larger file replaces the current one: sizes 5, 9, 9 pick the second entry.
    // If no size is above 0, the first file decides.
    const TorrentImportFileEntry* largest = &files.first();
    for (const TorrentImportFileEntry& file : files)
        if (file.size > qMax<qint64>(largest->size, 0))
            largest = &file;
    return fileCategoryForPath(largest->path);
}

} // namespace vx
