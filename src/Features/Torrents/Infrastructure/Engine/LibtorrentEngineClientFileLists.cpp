#include "Features/Torrents/Infrastructure/Engine/LibtorrentEngineClient.h"

#include "Features/Torrents/Model/TorrentBridgeValues.h"

#include <algorithm>

// How lists built from the file lists the task layer sees, which never hold
// pad files, reach the engine, which counts every file.

namespace vx {

namespace {

    // Whether every entry names a distinct engine file, so a list in entry
    // order can be spread over the engine's indexes.
    bool indexesFit(const TorrentImportFileEntries& files, qint64 engineFileCount)
    {
        QList<bool> taken(engineFileCount, false);
        for (const TorrentImportFileEntry& file : files) {
            if (file.fileIndex < 0 || file.fileIndex >= engineFileCount || taken[file.fileIndex])
                return false;
            taken[file.fileIndex] = true;
        }
        return true;
    }

} // namespace

QList<qint64> LibtorrentEngineClient::filePrioritiesByFileIndex(
    const QList<qint64>& priorities, const TorrentImportFileEntries& files, const QList<qint64>& enginePriorities)
{
    if (files.isEmpty() || priorities.size() != files.size() || !indexesFit(files, enginePriorities.size()))
        return priorities;
    QList<qint64> out = enginePriorities;
    for (qsizetype position = 0; position < files.size(); ++position)
        out[files[position].fileIndex] = priorities[position];
    return out;
}

QStringList LibtorrentEngineClient::fileRenamesByFileIndex(
    const QStringList& renames, const TorrentImportFileEntries& files, qint64 engineFileCount)
{
    if (files.isEmpty() || renames.size() != files.size() || !indexesFit(files, engineFileCount))
        return renames;
    QStringList out(engineFileCount, QString());
    for (qsizetype position = 0; position < files.size(); ++position)
        out[files[position].fileIndex] = renames[position];
    return out;
}

namespace {

    // Previews kept for the adds that follow them; a few are plenty, since an
    // add follows its own preview closely.
    constexpr qsizetype kRememberedMagnetLayouts = 16;

} // namespace

void LibtorrentEngineClient::rememberMagnetFileLayout(MagnetFileLayouts& layouts, const TorrentBridgePreview& preview)
{
    QStringList hashes = preview.infoHashes;
    if (!preview.infoHash.isEmpty() && !hashes.contains(preview.infoHash))
        hashes.append(preview.infoHash);
    hashes.removeAll(QString());
    if (hashes.isEmpty())
        return;
    layouts.removeIf([&](const MagnetFileLayout& known) {
        return std::any_of(hashes.begin(), hashes.end(),
            [&](const QString& hash) { return known.infoHashes.contains(hash, Qt::CaseInsensitive); });
    });
    while (layouts.size() >= kRememberedMagnetLayouts)
        layouts.removeFirst();
    layouts.append(MagnetFileLayout { .infoHashes = hashes,
        .files = TorrentFilePreview::fromTorrentPreview(preview).files,
        .engineFileCount = preview.files.size() });
}

std::optional<LibtorrentEngineClient::MagnetFileLayout> LibtorrentEngineClient::magnetFileLayout(
    const MagnetFileLayouts& layouts, const QString& magnetLink)
{
    // By hash, not by text: the link may come back with other trackers or
    // another name. A version-2 link names the full hash, which begins with
    // the shortened one a preview reports.
    for (auto known = layouts.rbegin(); known != layouts.rend(); ++known) {
        for (const QString& hash : known->infoHashes) {
            if (magnetLink.contains(hash, Qt::CaseInsensitive))
                return *known;
        }
    }
    return std::nullopt;
}

} // namespace vx
