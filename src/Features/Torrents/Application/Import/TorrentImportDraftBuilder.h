#pragma once

#include "Features/Torrents/Model/TorrentFinderLabel.h"
#include "Features/Torrents/Model/TorrentImportDraft.h"
#include "Features/Torrents/Model/TorrentImportFileEntry.h"
#include "Features/Torrents/Model/TorrentPreviewValues.h"
#include "Shared/Concurrency/Core/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace vx {

class TorrentEngineClient;
class TorrentFileManaging;

// Turns a `.torrent` file or a magnet link into the draft the confirmation
// window shows, and offers the rules every add path applies on its way to the
// engine: a magnet link's display name, the file priorities of a selection and
// the renames that keep a new task off what its save folder already holds.
//
// Drafts list the torrent's files without pad files (as the engine client's
// previews do); priorities and renames follow that list, and the engine client
// spreads them over the engine's file indexes.
//
// Instance operations: main thread only. The static rules hold no state and
// may run on any thread.
class TorrentImportDraftBuilder {
public:
    using Clock = std::function<QDateTime()>;

    // `clock` gives "now" for the default scheduled start; the system clock when empty.
    TorrentImportDraftBuilder(TorrentEngineClient& engine, TorrentFileManaging& fileManager, Clock clock = {});

    // The preview of the file is read off the main thread. None when the file
    // cannot be read or is no torrent, or when `cancellation` fires before the
    // preview is back.
    QCoro::Task<std::optional<TorrentImportDraft>> makeDraftFromTorrentFile(QUrl torrentFileURL, QString downloadPath,
        TorrentFinderLabel finderLabel, CancellationToken cancellation = {});

    // A link or bare info-hash as typed. None unless it normalises to a magnet
    // link; a link whose topics give no usable key still gives a draft, without
    // info-hashes.
    std::optional<TorrentImportDraft> makeDraftFromMagnetLink(
        const QString& text, const QString& downloadPath, TorrentFinderLabel finderLabel) const;

    // The draft of a `.torrent` file from its preview, as the file draft
    // builds it once the preview is back: `now` sets the default scheduled
    // start, `availableSpace` is the fresh cached free space of the path.
    static TorrentImportDraft draftFromFilePreview(const TorrentFilePreview& preview, const QUrl& torrentFileURL,
        const QString& downloadPath, TorrentFinderLabel finderLabel, const QDateTime& now,
        std::optional<qint64> availableSpace);
    // The magnet draft without the builder's clock and cache.
    static std::optional<TorrentImportDraft> draftFromMagnetLink(const QString& text, const QString& downloadPath,
        TorrentFinderLabel finderLabel, const QDateTime& now, std::optional<qint64> availableSpace);

    // Never empty; a display text, never a path.
    static QString displayNameForMagnetLink(const QString& link);
    // None when there are no entries or all are selected; else 4 or 0 per entry.
    static std::optional<QList<qint64>> filePriorities(const std::optional<TorrentImportFileEntries>& entries);
    // One text per entry ("" keeps the path), or none when nothing needs
    // renaming. Looks at the disk on the calling thread (lstat: a symbolic
    // link, even a dangling one, is taken); entries with an empty, "." or ".."
    // segment are never renamed.
    static std::optional<QStringList> resolveFileRenames(
        const std::optional<TorrentImportFileEntries>& entries, const QString& savePath);

    // The same renames looked up on the file manager's I/O queue, so the main
    // thread never waits for the disk (a slow or hung mount stalls only this add).
    QCoro::Task<std::optional<QStringList>> resolveFileRenamesOffMainThread(
        std::optional<TorrentImportFileEntries> entries, QString savePath) const;

private:
    TorrentEngineClient& engine_;
    TorrentFileManaging& fileManager_;
    Clock clock_;
};

} // namespace vx
