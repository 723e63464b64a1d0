/*
 * Carries the rename rule across the border between Qt strings and std::string. Entry paths and
 * the save folder go in as UTF-8, the rule asks back through a wrapped existence check, and its
 * answers return as QString. Nothing on disk is renamed here.
 */
#include "Features/Torrents/Infrastructure/Files/FileRenameResolution.h"

#include "Features/Torrents/Infrastructure/Files/DownloadTargetPaths.h"

#include "EngineBridge/FileRenamePolicy.h"

#include <string>
#include <vector>

namespace vx::downloadtargets {

namespace {

    FileItemExists stdExists(const ItemExists& exists)
    {
        // Captures a copy, so the returned function stays usable after the caller's reference is
        // gone.
        return [exists](const std::string& path) { return exists(QString::fromStdString(path)); };
    }

} // namespace

// The rule itself lives beside the engine bridge, which applies it once a
// magnet link's file list arrives; this is its Qt face for the add paths.
QString firstFreeName(const QString& name, bool isFileName, const QString& folder, const ItemExists& exists)
{
    return QString::fromStdString(
        vx::firstFreeName(name.toStdString(), isFileName, folder.toStdString(), stdExists(exists)));
}

std::optional<QStringList> resolveFileRenames(
    const std::optional<TorrentImportFileEntries>& entries, const QString& savePath, const ItemExists& givenExists)
{
    if (!entries || entries->isEmpty() || savePath.isEmpty())
        return std::nullopt;
    // Calling an empty std::function throws, so an omitted check is replaced by itemExists.
    const ItemExists exists = givenExists ? givenExists : ItemExists(&itemExists);
    std::vector<std::string> paths;
    paths.reserve(entries->size());
    // Entry order is kept, because each answer belongs to the entry at the same index.
    for (const TorrentImportFileEntry& entry : *entries)
        paths.push_back(entry.path.toStdString());
    const auto renames = vx::resolveFileRenames(paths, standardizedPath(savePath).toStdString(), stdExists(exists));
    if (!renames)
        return std::nullopt;
    QStringList result;
    result.reserve(qsizetype(renames->size()));
    for (const std::string& rename : *renames)
        result << QString::fromStdString(rename);
    return result;
}

} // namespace vx::downloadtargets
