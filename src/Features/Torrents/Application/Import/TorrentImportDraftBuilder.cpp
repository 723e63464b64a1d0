/*
 * Builds import drafts from two inputs: a `.torrent` file previewed by the engine, or magnet text
 * parsed on the spot. The instance methods gather what varies between calls, the clock's time and
 * the file manager's cached free space, and pass it to static functions that fill in the draft.
 * Both paths start from the same empty draft and set source, hashes and name; the file path also
 * sets the file list, count and size. Priorities and renames are delegated to shared rules or to
 * the file manager.
 */
#include "Features/Torrents/Application/Import/TorrentImportDraftBuilder.h"

#include "Features/Torrents/Infrastructure/Files/FileRenameResolution.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentEngineClient.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentFileManaging.h"
#include "Features/Torrents/Model/MagnetLinks/MagnetLinks.h"
#include "Features/Torrents/Model/TorrentImportFileRules.h"

namespace vx {

namespace {

    // What every draft starts with: the path, the free space when fresh, a
    // start now with the next whole hour as the scheduled date, the label.
    TorrentImportDraft emptyDraft(const QString& downloadPath, TorrentFinderLabel finderLabel, const QDateTime& now,
        std::optional<qint64> availableSpace)
    {
        TorrentImportDraft draft = TorrentImportDraft::makeEmpty(downloadPath, now);
        draft.availableSpaceBytes = availableSpace;
        draft.finderLabels = normalizedFinderLabels(TorrentFinderLabels { finderLabel });
        return draft;
    }

} // namespace

// The engine client and the file manager are held by reference, so both must outlive the builder.
// An empty clock is replaced here because calling an empty std::function throws; clock_() needs no
// check afterwards.
TorrentImportDraftBuilder::TorrentImportDraftBuilder(
    TorrentEngineClient& engine, TorrentFileManaging& fileManager, Clock clock)
    : engine_(engine)
    , fileManager_(fileManager)
    , clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
}

// The parameters are taken by value so that they live in the coroutine frame across the wait. The
// builder itself is not kept alive by it: clock_ and fileManager_ are used after the preview
// returns, so the builder must still exist then.
QCoro::Task<std::optional<TorrentImportDraft>> TorrentImportDraftBuilder::makeDraftFromTorrentFile(
    QUrl torrentFileURL, QString downloadPath, TorrentFinderLabel finderLabel, CancellationToken cancellation)
{
    auto previewing = engine_.previewTorrentFile(torrentFileURL.toLocalFile(), cancellation);
    const std::optional<TorrentFilePreview> preview = co_await previewing;
    // A preview that comes back after the caller gave up is dropped.
    if (!preview || cancellation.isCancelled())
        co_return std::nullopt;
    // Time and free space are read after the wait, so a slow preview does not leave the draft with
    // a "now" from before it.
    co_return draftFromFilePreview(
        *preview, torrentFileURL, downloadPath, finderLabel, clock_(), fileManager_.cachedAvailableSpace(downloadPath));
}

std::optional<TorrentImportDraft> TorrentImportDraftBuilder::makeDraftFromMagnetLink(
    const QString& text, const QString& downloadPath, TorrentFinderLabel finderLabel) const
{
    return draftFromMagnetLink(
        text, downloadPath, finderLabel, clock_(), fileManager_.cachedAvailableSpace(downloadPath));
}

TorrentImportDraft TorrentImportDraftBuilder::draftFromFilePreview(const TorrentFilePreview& preview,
    const QUrl& torrentFileURL, const QString& downloadPath, TorrentFinderLabel finderLabel, const QDateTime& now,
    std::optional<qint64> availableSpace)
{
    TorrentImportDraft draft = emptyDraft(downloadPath, finderLabel, now, availableSpace);
    draft.source = TorrentImportSource::torrentFile(torrentFileURL);
    // Hashes are brought to one form so that they compare equal whatever the preview's case: "
    // ABCD " becomes "abcd".
    draft.infoHash = preview.infoHash.trimmed().toLower();
    for (const QString& hash : preview.infoHashes)
        draft.infoHashAliases << hash.trimmed().toLower();
    draft.displayName = preview.name;
    draft.fileCount = preview.fileCount;
    draft.totalSize = preview.totalSize;
    // The preview's list already leaves the engine's pad files out; each
    // entry keeps its engine index for the add.
    TorrentImportFileEntries files;
    files.reserve(preview.files.size());
    // Each entry is copied because the preview is const. Progress is reset and every file
    // selected, so an untouched draft gives no list from filePriorities.
    for (TorrentImportFileEntry file : preview.files) {
        file.downloadedBytes = 0;
        file.isSelected = true;
        files << std::move(file);
    }
    draft.files = std::move(files);
    return draft;
}

std::optional<TorrentImportDraft> TorrentImportDraftBuilder::draftFromMagnetLink(const QString& text,
    const QString& downloadPath, TorrentFinderLabel finderLabel, const QDateTime& now,
    std::optional<qint64> availableSpace)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Read the way every route reads a link, so a form refused on one is
    // refused on all.
    const std::optional<QString> link = readMagnetLink(trimmed);
    // The scheme is compared without case, so "MAGNET:?xt=..." passes, while a reader result with
    // another scheme gives no draft.
    if (!link || !link->startsWith(QLatin1String("magnet:"), Qt::CaseInsensitive))
        return std::nullopt;

    TorrentImportDraft draft = emptyDraft(downloadPath, finderLabel, now, availableSpace);
    draft.source = TorrentImportSource::magnet(*link);
    draft.infoHashAliases = canonicalInfoHashes(*link);
    // The first key becomes the main hash. The check is needed because first() must not be called
    // on an empty list; without keys infoHash stays as makeEmpty left it.
    if (!draft.infoHashAliases.isEmpty())
        draft.infoHash = draft.infoHashAliases.first();
    draft.displayName = displayNameForMagnetLink(*link);
    return draft;
}

QString TorrentImportDraftBuilder::displayNameForMagnetLink(const QString& link)
{
    return magnetLinkDisplayName(link);
}

std::optional<QList<qint64>> TorrentImportDraftBuilder::filePriorities(
    const std::optional<TorrentImportFileEntries>& entries)
{
    return importFilePriorities(entries);
}

std::optional<QStringList> TorrentImportDraftBuilder::resolveFileRenames(
    const std::optional<TorrentImportFileEntries>& entries, const QString& savePath)
{
    return downloadtargets::resolveFileRenames(entries, savePath);
}

QCoro::Task<std::optional<QStringList>> TorrentImportDraftBuilder::resolveFileRenamesOffMainThread(
    std::optional<TorrentImportFileEntries> entries, QString savePath) const
{
    auto resolving = fileManager_.resolveFileRenames(std::move(entries), std::move(savePath));
    co_return co_await resolving;
}

} // namespace vx
