#pragma once

#include "App/MainWindow/TorrentDropProvider.h"
#include "Features/Torrents/Model/TorrentTaskViewState.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QMimeData;

namespace vx {

// Turns what is dropped on the main window (or on the add sheet's drop zone)
// into imports: picks one representation per dragged item, recognises
// `.torrent` files, torrent data and magnet links (bare info-hashes included),
// holds batches to 10 items behind the import-limit question, and reports what
// it cannot use. Everything it accepts leaves through `Actions`; the window
// owns the alerts and the import flow. Main thread only.
//
// Dropped torrent data is written to "<data root>/ImportedTorrents" (folder
// 0700, files 0600) because the import flow and the added task read a file.
// Those copies are the only files this class ever deletes: a copy whose
// preparation gave no ready draft (releaseCopy), and copies older than a day
// that no stored or listed task names (sweepStaleCopies). Files dropped from a file
// manager are used in place and never touched.
class TorrentDropImport {
public:
    struct Actions {
        // Whether the add sheet is open: a draft then opens deferred.
        std::function<bool()> isAddSheetShowing;
        // The import-limit question; `onConfirm` goes on with the first 10 items,
        // "Cancel All" simply drops it. `onConfirm` refers to this object: the
        // window that owns both drops it together with this object.
        std::function<void(std::function<void()> onConfirm)> presentImportLimitAlert;
        // The main alert "Unsupported file".
        std::function<void()> showUnsupportedFile;
        // The main alert "Unable to add torrent" (damaged or unreadable data).
        std::function<void()> showUnreadableTorrent;
        // A `.torrent` file to prepare, in place or a copy made here.
        std::function<void(const QString& path, bool forceDeferredPresentation)> enqueueFilePreparation;
        // One magnet link of a submitted batch, in batch order.
        std::function<void(const QString& link, bool forceDeferredPresentation)> importLink;
        // Analytics "torrent_drop" and "batch_add_started" (source "magnet");
        // the shared analytics service when empty.
        std::function<void()> recordTorrentDrop;
        std::function<void(qint64 itemCount)> recordMagnetBatchStarted;
    };

    static constexpr int batchLimit = 10;
    // libtorrent refuses to load larger metadata files; refused before anything is written.
    static constexpr qint64 maximumTorrentDataSize = 10'000'000;

    TorrentDropImport(QString dataRootPath, Actions actions);

    // The drop entry: always accepted (true).
    bool handleDrop(const QMimeData& mimeData);
    bool handleDrop(const QList<TorrentDropProvider>& providers);

    // The identifier under which a provider offers torrent data, if any.
    static std::optional<QString> droppedTorrentTypeIdentifier(const TorrentDropProvider& provider);
    static bool isUsable(const TorrentDropProvider& provider);
    // Every unusable provider, and the usable ones up to the 10th, in drop order.
    static QList<TorrentDropProvider> limitedDropProviders(const QList<TorrentDropProvider>& providers);

    // "<data root>/ImportedTorrents".
    QString importedTorrentsFolder() const;
    // The copy's name after its UUID prefix: the suggested name when it ends in
    // ".torrent" (any case), else "Dropped Torrent.torrent"; "/" becomes "-";
    // a stem too long for a file name after the prefix is shortened.
    static QString copyFileName(const QString& suggestedName);
    // Writes torrent data to a new copy; the copy's path, or none with `error` set.
    std::optional<QString> copyDroppedTorrentData(
        const QByteArray& bytes, const QString& suggestedName, QString* error = nullptr) const;
    // Deletes `path` when it is one of the copies made here; true when deleted.
    // Called when a copy's preparation gave no ready draft.
    bool releaseCopy(const QString& path) const;
    // Deletes the copies last written more than a day before `now` whose path is
    // not in `referencedPaths` (the `.torrent` sources of every stored task, a
    // task whose restore failed included, and of the listed ones). Returns how
    // many were deleted.
    int sweepStaleCopies(const QSet<QString>& referencedPaths, const QDateTime& now) const;

    // Text of a dropped item: UTF-8, else UTF-16, else ASCII; none when all fail.
    static std::optional<QString> droppedText(const QByteArray& bytes);

private:
    bool processDroppedProviders(const QList<TorrentDropProvider>& providers, bool forceDeferredPresentation);
    void loadDroppedTorrentData(
        const TorrentDropProvider& provider, const QString& typeIdentifier, bool forceDeferredPresentation);
    void loadDroppedText(
        const TorrentDropProvider& provider, const QString& typeIdentifier, bool forceDeferredPresentation);
    void handleDroppedFileURL(const QUrl& url, bool forceDeferredPresentation);
    void handleDroppedURL(const QUrl& url, bool forceDeferredPresentation);
    void handleDroppedText(const QString& text, bool forceDeferredPresentation);
    void handleDroppedMagnetLinks(const QStringList& links, bool forceDeferredPresentation);
    void submitDroppedMagnetLinks(const QStringList& links, bool forceDeferredPresentation);

    bool isAddSheetShowing() const;
    void presentImportLimitAlert(std::function<void()> onConfirm);
    void showUnsupportedFile();
    void showUnreadableTorrent();
    void recordTorrentDrop();

    QString dataRootPath_;
    Actions actions_;
};

} // namespace vx
