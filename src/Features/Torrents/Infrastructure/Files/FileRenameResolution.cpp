#include "Features/Torrents/Infrastructure/Files/FileRenameResolution.h"

#include "Features/Torrents/Infrastructure/Files/DownloadTargetPaths.h"

#include <algorithm>

namespace vx::downloadtargets {

namespace {

    QString joined(const QString& folder, const QString& relative)
    {
        if (folder.endsWith(u'/'))
            return folder + relative;
        return folder + u'/' + relative;
    }

    std::optional<QString> topItem(const QString& path)
    {
        for (const QString& segment : path.split(u'/')) {
            if (!segment.isEmpty())
                return segment;
        }
        return std::nullopt;
    }

    // A path that names exactly one item strictly inside the save folder when
    // joined to it: not empty, relative, and every segment a plain name (no
    // empty segment, none that stays in place or climbs). Only such paths are
    // looked up or renamed, so no check and no new name can leave the folder.
    bool isPlainRelativePath(const QString& path)
    {
        if (path.isEmpty())
            return false;
        const QStringList segments = path.split(u'/');
        return std::none_of(segments.cbegin(), segments.cend(), [](const QString& s) {
            return s.isEmpty() || s == QLatin1String(".") || s == QLatin1String("..");
        });
    }

} // namespace

QString firstFreeName(const QString& name, bool isFileName, const QString& folder, const ItemExists& exists)
{
    QString base = name;
    QString extension;
    if (isFileName) {
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot > 0 && dot < name.size() - 1) {
            base = name.left(dot);
            extension = name.mid(dot);
        }
    }
    for (qint64 n = 2;; ++n) {
        const QString candidate = base + QStringLiteral(" (") + QString::number(n) + u')' + extension;
        if (!exists(joined(folder, candidate)))
            return candidate;
    }
}

std::optional<QStringList> resolveFileRenames(
    const std::optional<TorrentImportFileEntries>& entries, const QString& savePath, const ItemExists& givenExists)
{
    if (!entries || entries->isEmpty() || savePath.isEmpty())
        return std::nullopt;
    const ItemExists exists = givenExists ? givenExists : ItemExists(&itemExists);

    QList<std::optional<QString>> tops;
    bool anyTop = false;
    for (const TorrentImportFileEntry& entry : *entries) {
        tops << topItem(entry.path);
        anyTop = anyTop || tops.last().has_value();
    }
    if (!anyTop)
        return std::nullopt;
    const QString saveFolder = standardizedPath(savePath);

    const bool oneTop = std::all_of(tops.cbegin(), tops.cend(), [&](const auto& top) { return top == tops.first(); });
    if (oneTop) {
        const QString top = *tops.first();
        if (isPlainRelativePath(top) && exists(joined(saveFolder, top))) {
            const TorrentImportFileEntry& first = entries->first();
            const bool isFile = entries->size() == 1 && !first.path.contains(u'/');
            const QString freeName = firstFreeName(top, isFile, saveFolder, exists);
            QStringList renames;
            bool renamedAny = false;
            for (const TorrentImportFileEntry& entry : *entries) {
                if (!isPlainRelativePath(entry.path)) {
                    renames << QString();
                    continue;
                }
                QStringList segments = entry.path.split(u'/');
                segments.first() = freeName;
                renames << segments.join(u'/');
                renamedAny = true;
            }
            if (!renamedAny)
                return std::nullopt;
            return renames;
        }
    }

    QStringList renames;
    bool renamedAny = false;
    for (const TorrentImportFileEntry& entry : *entries) {
        if (!isPlainRelativePath(entry.path) || !exists(joined(saveFolder, entry.path))) {
            renames << QString();
            continue;
        }
        const qsizetype slash = entry.path.lastIndexOf(u'/');
        const QString parent = slash < 0 ? QString() : entry.path.left(slash);
        const QString last = slash < 0 ? entry.path : entry.path.mid(slash + 1);
        const QString folder = parent.isEmpty() ? saveFolder : joined(saveFolder, parent);
        const QString freeName = firstFreeName(last, true, folder, exists);
        renames << (parent.isEmpty() ? freeName : parent + u'/' + freeName);
        renamedAny = true;
    }
    if (!renamedAny)
        return std::nullopt;
    return renames;
}

} // namespace vx::downloadtargets
