// The main window's import entries: files and links from the add sheet, a
// link typed into the empty list, and drops on the window or the sheet. Each
// cuts its batch to 10 items and hands every item to the import hooks.

#include "App/MainView.h"
#include "App/MainViewSupport.h"
#include "App/MainWindow/TorrentDropImport.h"

#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Features/Torrents/Import/TorrentImportFlowController.h"
#include "Features/Torrents/Import/TorrentImportPreparationResult.h"
#include "Features/Torrents/Model/MagnetLinks/MagnetLinks.h"
#include "Shared/Analytics/AnalyticsService.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/DropActions.h"

#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace vx {

using namespace main_view_detail;

namespace {

    const QString kTag = u"[AddTorrent][UI]"_s;

    template <typename List> List firstBatch(const List& items)
    {
        return items.size() <= MainView::importBatchLimit ? items : items.first(MainView::importBatchLimit);
    }

    // A typed link may carry a tracker passkey: the log gets its length and
    // info-hash, never its text.
    QString linkLogSummary(const QString& link)
    {
        QString hash = u"none"_s;
        if (const std::optional<QString> normalized = normalizedMagnetLink(link)) {
            const QStringList hashes = canonicalInfoHashes(*normalized);
            if (!hashes.isEmpty())
                hash = hashes.first();
        }
        return u"length="_s + QString::number(link.size()) + u" infoHash="_s + hash;
    }

} // namespace

void MainView::buildImport()
{
    setAcceptDrops(true);
    QString dataRoot = dependencies_.dataRootPath;
    if (dataRoot.isEmpty())
        dataRoot = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);

    TorrentDropImport::Actions actions;
    actions.isAddSheetShowing = [this] { return showingAddTorrentSheet_; };
    actions.presentImportLimitAlert
        = [this](std::function<void()> onConfirm) { presentImportLimitAlert(std::move(onConfirm)); };
    actions.showUnsupportedFile = [this] { presentUnsupportedFileAlert(); };
    actions.showUnreadableTorrent = [this] { presentUnreadableTorrentAlert(); };
    actions.enqueueFilePreparation
        = [this](const QString& path, bool deferred) { enqueueFilePreparation(path, deferred); };
    actions.importLink = [this](const QString& link, bool deferred) { importLink(link, deferred); };
    actions.recordTorrentDrop = [this] {
        if (dependencies_.analytics)
            dependencies_.analytics->logEvent(AnalyticsEvent::TorrentDrop);
    };
    actions.recordMagnetBatchStarted = [this](qint64 count) {
        if (dependencies_.analytics)
            dependencies_.analytics->logBatchAddStarted(u"magnet"_s, count);
    };
    dropImport_ = std::make_unique<TorrentDropImport>(dataRoot, std::move(actions));
}

void MainView::enqueueFilePreparation(const QString& path, bool deferred)
{
    if (dependencies_.import.enqueueFilePreparation) {
        dependencies_.import.enqueueFilePreparation(path, deferred);
        return;
    }
    if (!dependencies_.importFlow) {
        LogManager::warning(kTag + u" No import flow for a torrent file"_s, LogCategory::Ui);
        return;
    }
    QPointer<MainView> self(this);
    auto preparation = dependencies_.importFlow->enqueueFilePreparation(
        QUrl::fromLocalFile(path), downloadPath_, [self, path, deferred](const TorrentImportPreparationResult& result) {
            if (self)
                self->handleFilePreparationResult(result, deferred, path);
        });
    Q_UNUSED(preparation); // the completion reports; the chain runs on by itself
}

void MainView::importLink(const QString& link, bool deferred)
{
    if (dependencies_.import.importLink) {
        dependencies_.import.importLink(link, deferred);
        return;
    }
    if (!dependencies_.importFlow) {
        LogManager::warning(kTag + u" No import flow for a link"_s, LogCategory::Ui);
        return;
    }
    const TorrentImportPreparationResult result = dependencies_.importFlow->prepareDraftFromLink(link, downloadPath_);
    if (result.kind() == TorrentImportPreparationResult::Kind::Failure
        && result.failure() == TorrentImportPreparationFailure::InvalidLink) {
        presentInvalidLinkAlert();
        return;
    }
    handleFilePreparationResult(result, deferred);
}

void MainView::handleFilePreparationResult(
    const TorrentImportPreparationResult& result, bool forceDeferredPresentation, const QString& sourcePath)
{
    // A copy written for a drop is only worth keeping while a draft may use it.
    if (result.kind() != TorrentImportPreparationResult::Kind::Ready && !sourcePath.isEmpty())
        dropImport_->releaseCopy(sourcePath);
    switch (result.kind()) {
    case TorrentImportPreparationResult::Kind::Duplicate:
        if (result.task())
            presentDuplicateTorrentAlert(*result.task());
        break;
    case TorrentImportPreparationResult::Kind::Failure:
        if (result.failure() == TorrentImportPreparationFailure::UnreadableTorrentFile)
            presentUnreadableTorrentAlert();
        break;
    case TorrentImportPreparationResult::Kind::Ignored:
        break;
    case TorrentImportPreparationResult::Kind::Ready:
        if (result.draft())
            presentImportDraft(*result.draft(), forceDeferredPresentation);
        break;
    }
}

void MainView::presentImportDraft(const TorrentImportDraft& draft, bool forceDeferredPresentation)
{
    if (!dependencies_.importFlow)
        return;
    const bool sheetWasOpen = showingAddTorrentSheet_;
    if (sheetWasOpen)
        setShowingAddTorrentSheet(false);
    QPointer<MainView> self(this);
    QPointer<TorrentStore> store(&store_);
    TorrentImportFlowController::Presentation presentation;
    presentation.origin = TorrentImportFlowController::Origin::MainWindow;
    presentation.defersWindowPresentation = forceDeferredPresentation || sheetWasOpen;
    presentation.initializeSessionIfNeeded = [store] {
        if (store)
            store->initializeSession();
    };
    presentation.presentDuplicate = [self](const TorrentTaskViewState& task) {
        if (self)
            self->presentDuplicateTorrentAlert(task);
    };
    presentation.presentError = [self](const QString& message) {
        if (self)
            self->presentInvalidLinkAlert(message);
    };
    dependencies_.importFlow->present(draft, std::move(presentation));
}

void MainView::sweepStaleImportCopiesOnce()
{
    // Copies of earlier runs are known to be unreferenced only once the
    // restored tasks have been published.
    if (didSweepImportCopies_ || store_.tasks().isEmpty())
        return;
    didSweepImportCopies_ = true;
    // A copy may be the only source of a stored task that is not listed (its
    // restore failed this run): every copy a stored record names stays.
    std::optional<QSet<QString>> referenced = store_.storedTorrentFilePaths();
    if (!referenced) {
        LogManager::warning(
            kTag + u" Kept dropped torrent copies because the stored tasks could not be read"_s, LogCategory::Ui);
        return;
    }
    for (const TorrentTaskViewState& task : store_.tasks()) {
        if (const auto path = task.source.path())
            referenced->insert(*path);
    }
    const int removed = dropImport_->sweepStaleCopies(*referenced, QDateTime::currentDateTimeUtc());
    if (removed > 0)
        LogManager::info(
            kTag + u" Removed stale dropped torrent copies count="_s + QString::number(removed), LogCategory::Ui);
}

// --- the import alerts ------------------------------------------------------------------

namespace {

    MainAlertContent simpleAlert(const QString& title, const QString& message)
    {
        MainAlertContent content;
        content.title = localizedText(title);
        content.message = message;
        content.buttonTitle = localizedText(u"OK"_s);
        return content;
    }

} // namespace

void MainView::presentUnsupportedFileAlert()
{
    presentMainAlert(simpleAlert(u"Unsupported file"_s,
        localizedText(u"Only .torrent files can be added. Choose a valid torrent file and try again."_s)));
}

void MainView::presentUnreadableTorrentAlert()
{
    presentMainAlert(simpleAlert(u"Unable to add torrent"_s,
        localizedText(
            u"This .torrent file is damaged or cannot be read. Choose a different torrent file and try again."_s)));
}

void MainView::presentInvalidLinkAlert(const std::optional<QString>& message)
{
    presentMainAlert(
        simpleAlert(u"Unable to add link"_s, message.value_or(localizedText(u"Invalid magnet link or hash"_s))));
}

// --- the add sheet ----------------------------------------------------------------------

void MainView::handleTorrentFilesSelectedFromSheet(const QList<QUrl>& urls)
{
    QList<QUrl> torrents;
    for (const QUrl& url : urls) {
        if (QFileInfo(url.path()).suffix().toLower() == u"torrent"_s)
            torrents.append(url);
    }
    if (torrents.isEmpty())
        return;
    const bool deferred = showingAddTorrentSheet_;
    const int count = int(torrents.size());
    if (count <= importBatchLimit) {
        submitTorrentFilesFromSheet(torrents, count, deferred);
        return;
    }
    LogManager::info(kTag + u" torrent file import batch limited count="_s + QString::number(count) + u" submitted="_s
            + QString::number(importBatchLimit),
        LogCategory::Ui);
    const QList<QUrl> limited = firstBatch(torrents);
    QPointer<MainView> self(this);
    presentImportLimitAlert([self, limited, count, deferred] {
        if (self)
            self->submitTorrentFilesFromSheet(limited, count, deferred);
    });
}

void MainView::submitTorrentFilesFromSheet(const QList<QUrl>& urls, int originalCount, bool forceDeferredPresentation)
{
    LogManager::debug(kTag + u" torrent files selected from add sheet count="_s + QString::number(originalCount)
            + u" submitted="_s + QString::number(urls.size()),
        LogCategory::Ui);
    breadcrumb(u"torrent_file_selected_from_sheet"_s, u"torrent.import"_s, { { u"url_count"_s, originalCount } });
    if (urls.isEmpty())
        return;
    if (urls.size() >= 2 && dependencies_.analytics)
        dependencies_.analytics->logBatchAddStarted(u"torrent_file"_s, urls.size());
    for (const QUrl& url : urls) {
        LogManager::debug(kTag + u" torrent file selected from add sheet path="_s + url.path(), LogCategory::Ui);
        enqueueFilePreparation(url.isLocalFile() ? url.toLocalFile() : url.path(), forceDeferredPresentation);
    }
}

void MainView::addMagnetLinksFromSheet(const QStringList& links)
{
    if (links.isEmpty())
        return;
    const QStringList submitted = firstBatch(links);
    LogManager::debug(kTag + u" addMagnetLinksFromSheet count="_s + QString::number(links.size()) + u" submitted="_s
            + QString::number(submitted.size()),
        LogCategory::Torrent);
    breadcrumb(u"magnet_links_submitted_from_sheet"_s, u"torrent.import"_s, { { u"item_count"_s, links.size() } });
    if (submitted.size() > 1 && dependencies_.analytics)
        dependencies_.analytics->logBatchAddStarted(u"magnet"_s, submitted.size());
    const bool deferred = submitted.size() > 1 || showingAddTorrentSheet_;
    for (const QString& link : submitted)
        importLink(link, deferred);
}

// --- the empty list's field -------------------------------------------------------------

void MainView::addLinkFromEmptyState(const QString& link)
{
    LogManager::debug(kTag + u" addLinkFromEmptyState "_s + linkLogSummary(link), LogCategory::Torrent);
    submitLink(link, false);
}

void MainView::submitLink(const QString& link, bool forceDeferredPresentation)
{
    // Blank text is no request at all.
    if (link.trimmed().isEmpty())
        return;
    // The field is read like the add sheet and a paste: several links in it
    // are a batch; one link, a bare hash or nothing valid goes to the import
    // flow as it is, which reads it the same way and reports a refusal.
    const MagnetLinkExtraction extraction = extractMagnetLinks(link, importBatchLimit);
    if (extraction.links.size() > 1) {
        for (const QString& one : extraction.links)
            importLink(one, true); // several open one after another
        return;
    }
    importLink(link, forceDeferredPresentation);
}

// --- drops ----------------------------------------------------------------------------------

bool MainView::handleDrop(const QMimeData& mimeData)
{
    return dropImport_->handleDrop(mimeData);
}

void MainView::dragEnterEvent(QDragEnterEvent* event)
{
    // Everything is taken; what cannot be used is reported after the drop.
    // A dropped file is read in place, so the drag is taken as a copy: a
    // move would have the file manager delete it.
    acceptDropAsCopy(event);
}

void MainView::dragMoveEvent(QDragMoveEvent* event)
{
    acceptDropAsCopy(event);
}

void MainView::dropEvent(QDropEvent* event)
{
    if (acceptDropAsCopy(event))
        handleDrop(*event->mimeData());
}

} // namespace vx
