/*
 * Takes files and magnet links handed in from outside, filters and limits them, and sends each one
 * through its own flow controller. handle() drops what it cannot import, asks first when a batch
 * is too large, and passes the rest to handleSupportedURLs(), which routes the items one by one
 * and then schedules the start of the torrent session. Magnet links are prepared within the call,
 * while .torrent files are queued and come back through a callback. Either way a ready draft goes
 * to the confirmation panel, and duplicates and unusable input end in an alert. Callbacks that
 * come back later hold a QPointer, because the coordinator may be gone by then.
 */
#include "Features/Torrents/Import/ExternalImportCoordinator.h"

#include "Features/Torrents/Application/Security/TorrentSecurityScanCoordinator.h"
#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Features/Torrents/Import/ImportLimitAlertTexts.h"
#include "Features/Torrents/Model/MagnetLinks/MagnetLinks.h"
#include "Shared/Analytics/AnalyticsService.h"
#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/CrashReporting/Breadcrumbs.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Platform/Files/DownloadPathManager.h"
#include "Shared/Platform/Localization/AppLanguagePreference.h"
#include "Shared/Platform/Localization/LocalizedText.h"

#include <QPointer>
#include <QTimer>

namespace vx {

namespace {
    // Begins most log lines here; the flow controller uses the same tag, so one search finds both
    // halves of an import.
    const QString kTag = QStringLiteral("[AddTorrent][UI]");

    // Set by installShared() and cleared by the destructor of that same instance. It does not own
    // the object; the QObject parent does.
    ExternalImportCoordinator* sharedCoordinator = nullptr;

    void importBreadcrumb(const QString& name, const QVariantMap& data)
    {
        CrashReporting::breadcrumbs().addBreadcrumb(name, QStringLiteral("torrent.import"), data, CrashReportLevel::Info);
    }

    // A web or other address as scheme and host only: paths and queries may
    // carry pass keys.
    QString addressSummary(const QUrl& url)
    {
        const QString host = url.host();
        return url.scheme() + QStringLiteral("://") + (host.isEmpty() ? QStringLiteral("unknown") : host);
    }

    // Read again for every alert, so a language changed during the run applies to the next one.
    AppLocale inAppLocale() { return AppLanguagePreference::current().locale(); }

    // Only files and magnet links come in from outside: anything else (a bare
    // hash handed over as an argument, another scheme) is dropped here, said
    // with its length and hash, never its text.
    void logDroppedItem(const QUrl& url)
    {
        const QString text = url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
        LogManager::warning(kTag + QStringLiteral(" dropped external item: neither a .torrent file nor a magnet link ")
                + magnetLinkLogSummary(text),
            LogCategory::Ui);
    }
} // namespace

// Fills the empty hooks with the application's shared services, so that later code can call them
// without testing them. `alerts` and `showMainWindow` get no default and are tested where they are
// used.
ExternalImportCoordinator::ExternalImportCoordinator(TorrentStore& store, Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , store_(store)
    , dependencies_(std::move(dependencies))
{
    // Has to come before the flow controller is built from `flow` below; set later, the function
    // would not reach the controller and a finished import would not bring up the main window.
    if (!dependencies_.flow.showMainWindow)
        dependencies_.flow.showMainWindow = dependencies_.showMainWindow;
    importFlowController_ = std::make_unique<TorrentImportFlowController>(store, dependencies_.flow);
    if (!dependencies_.downloadPath)
        dependencies_.downloadPath = [] { return DownloadPathManager::shared().prepareStoredDownloadPath(); };
    if (!dependencies_.disablesTorrentSession)
        dependencies_.disablesTorrentSession = [] { return AppRuntimeEnvironment::shared().disablesTorrentSession; };
    if (!dependencies_.logBatchAddStarted) {
        dependencies_.logBatchAddStarted = [](const QString& sourceType, qint64 itemCount) {
            AnalyticsService::shared().logBatchAddStarted(sourceType, itemCount);
        };
    }
    if (!dependencies_.suppressAutomaticOutcomes) {
        dependencies_.suppressAutomaticOutcomes
            = [](const QString& infoHash) { TorrentSecurityScanCoordinator::shared().suppressAutomaticOutcomes(infoHash); };
    }
}

ExternalImportCoordinator::~ExternalImportCoordinator()
{
    // An instance built directly, beside the shared one, must not clear the shared pointer when it
    // goes.
    if (sharedCoordinator == this)
        sharedCoordinator = nullptr;
}

void ExternalImportCoordinator::installShared(TorrentStore& store, Dependencies dependencies)
{
    Q_ASSERT_X(!sharedCoordinator, "ExternalImportCoordinator", "installed twice");
    // The store becomes the QObject parent and deletes the coordinator with itself, so no caller
    // may delete it.
    sharedCoordinator = new ExternalImportCoordinator(store, std::move(dependencies), &store);
}

ExternalImportCoordinator& ExternalImportCoordinator::shared()
{
    Q_ASSERT_X(sharedCoordinator, "ExternalImportCoordinator", "used before installShared()");
    return *sharedCoordinator;
}

bool ExternalImportCoordinator::hasShared() { return sharedCoordinator != nullptr; }

QString ExternalImportCoordinator::downloadPath() const { return dependencies_.downloadPath(); }

// --- kinds ---------------------------------------------------------------------------------

ExternalImportCoordinator::URLKind ExternalImportCoordinator::kindOf(const QUrl& url)
{
    // Goes by the URL alone and does not open the file: a damaged .torrent file still counts as
    // TorrentFile and fails later, during preparation.
    if (url.isLocalFile()) {
        const QString path = url.toLocalFile();
        const qsizetype dot = path.lastIndexOf(u'.');
        const qsizetype slash = path.lastIndexOf(u'/');
        // The dot must lie after the last slash, or a folder's name would pass for an extension.
        // In "/a.torrent/readme" the dot is at 2 and the slash at 10, so it is refused, while
        // "/dl/Show.TORRENT" is accepted because the case is ignored.
        if (dot > slash && path.mid(dot + 1).toLower() == QLatin1String("torrent"))
            return URLKind::TorrentFile;
        return URLKind::Unsupported;
    }
    if (url.scheme().toLower() == QLatin1String("magnet"))
        return URLKind::MagnetLink;
    return URLKind::Unsupported;
}

QString ExternalImportCoordinator::batchSourceType(const QList<QUrl>& urls)
{
    // Stays empty until the first URL sets it, and the first URL of another type ends the search.
    // Two files and a magnet link give "mixed", three magnet links give "magnet", and an empty
    // list gives "unknown".
    std::optional<QString> common;
    for (const QUrl& url : urls) {
        const QString type = url.isLocalFile()           ? QStringLiteral("torrent_file")
            : url.scheme().toLower() == QLatin1String("magnet") ? QStringLiteral("magnet")
                                                               : QStringLiteral("remote_url");
        if (!common)
            common = type;
        else if (*common != type)
            return QStringLiteral("mixed");
    }
    return common.value_or(QStringLiteral("unknown"));
}

// --- batches -------------------------------------------------------------------------------

void ExternalImportCoordinator::handle(const QList<QUrl>& urls)
{
    // Filtered before the limit is tested, so unsupported items do not use up places: 11 URLs of
    // which one is a web address leave 10 and raise no question.
    QList<QUrl> kept;
    for (const QUrl& url : urls) {
        if (kindOf(url) != URLKind::Unsupported)
            kept.append(url);
        else
            logDroppedItem(url);
    }
    if (kept.isEmpty())
        return;
    if (kept.size() > kBatchLimit) {
        // With 12 importable items the first 10 are kept in their order, and the log says count=12
        // submitted=10. The other two are not queued for later.
        const QList<QUrl> taken = kept.mid(0, kBatchLimit);
        LogManager::info(kTag + QStringLiteral(" external import batch limited count=") + QString::number(kept.size())
                + QStringLiteral(" submitted=") + QString::number(taken.size()),
            LogCategory::Ui);
        // The answer comes after this function has returned, so the callback carries its own copy
        // of the list and checks that the coordinator still exists. On cancel nothing of the batch
        // is imported.
        QPointer<ExternalImportCoordinator> self(this);
        presentImportLimitConfirmation([self, taken] {
            if (self)
                self->handleSupportedURLs(taken);
        });
        return;
    }
    handleSupportedURLs(kept);
}

// Expects a list already cut to the limit and does not test it again. Unsupported URLs are
// tolerated: they are left out of the analytics count, and handleURL() logs and skips them.
void ExternalImportCoordinator::handleSupportedURLs(const QList<QUrl>& urls)
{
    LogManager::info(
        QStringLiteral("[App] Handling external import urls count=") + QString::number(urls.size()), LogCategory::App);
    importBreadcrumb(QStringLiteral("external_import_received"), { { QStringLiteral("url_count"), qint64(urls.size()) } });
    QList<QUrl> importable;
    for (const QUrl& url : urls) {
        if (kindOf(url) != URLKind::Unsupported)
            importable.append(url);
    }
    // A single item is no batch and sends no event. The type and the count both come from the
    // importable items, so an ignored URL cannot turn the type into "mixed".
    if (importable.size() >= 2)
        dependencies_.logBatchAddStarted(batchSourceType(importable), importable.size());
    for (const QUrl& url : urls)
        handleURL(url);
    // Comes after the routing, so that magnet panels and alerts are asked for before the session
    // start is even scheduled.
    initializeSessionAfterInitialUIWork();
}

// The result only says that the URL was routed. A file is still waiting in the queue at that
// point, and a magnet link may have ended as a duplicate or an alert.
bool ExternalImportCoordinator::handleURL(const QUrl& url)
{
    switch (kindOf(url)) {
    case URLKind::TorrentFile: {
        LogManager::info(kTag + QStringLiteral(" handling external torrent file path=") + url.toLocalFile(), LogCategory::Ui);
        importBreadcrumb(
            QStringLiteral("external_import_route_selected"), { { QStringLiteral("source"), QStringLiteral("torrent_file") } });
        QPointer<ExternalImportCoordinator> self(this);
        // Queued rather than run here: the flow controller prepares files one after another, so
        // the panels of a batch come up in the order of its URLs.
        importFlowController_->enqueueFilePreparation(
            url, downloadPath(), [self](const TorrentImportPreparationResult& result) {
                if (self)
                    self->handleFileResult(result);
            });
        return true;
    }
    case URLKind::MagnetLink:
        LogManager::info(kTag + QStringLiteral(" handling external magnet link"), LogCategory::Ui);
        importBreadcrumb(
            QStringLiteral("external_import_route_selected"), { { QStringLiteral("source"), QStringLiteral("magnet") } });
        // FullyEncoded hands on the link with its special and non-ASCII characters
        // percent-encoded, instead of the form QUrl makes for display.
        routeLink(url.toString(QUrl::FullyEncoded));
        return true;
    case URLKind::Unsupported:
        break;
    }
    LogManager::warning(
        kTag + QStringLiteral(" ignored unsupported external import url=") + addressSummary(url), LogCategory::Ui);
    return false;
}

void ExternalImportCoordinator::routeLink(const QString& link)
{
    // Needs no callback: link preparation is synchronous, so the panel or alert is requested
    // before this returns. The branches read draft(), task() or failure() only for the matching
    // kind.
    const TorrentImportPreparationResult result = importFlowController_->prepareDraftFromLink(link, downloadPath());
    switch (result.kind()) {
    case TorrentImportPreparationResult::Kind::Ready:
        importFlowController_->present(*result.draft(), presentation());
        break;
    case TorrentImportPreparationResult::Kind::Duplicate:
        presentDuplicateTorrentAlert(*result.task());
        break;
    case TorrentImportPreparationResult::Kind::Failure:
        if (result.failure() == TorrentImportPreparationFailure::InvalidLink)
            presentAlert(localizedText(QStringLiteral("Unable to add link")),
                localizedText(QStringLiteral("Invalid magnet link or hash")));
        break;
    case TorrentImportPreparationResult::Kind::Ignored:
        break;
    }
}

void ExternalImportCoordinator::handleFileResult(const TorrentImportPreparationResult& result)
{
    // Reached from the queue's completion, on a later turn than handleURL(). A cancelled
    // preparation does not call back, and an Ignored result shows nothing.
    switch (result.kind()) {
    case TorrentImportPreparationResult::Kind::Ready:
        importFlowController_->present(*result.draft(), presentation());
        break;
    case TorrentImportPreparationResult::Kind::Duplicate:
        presentDuplicateTorrentAlert(*result.task());
        break;
    case TorrentImportPreparationResult::Kind::Failure:
        if (result.failure() == TorrentImportPreparationFailure::UnreadableTorrentFile)
            presentAlert(localizedText(QStringLiteral("Unable to add torrent")),
                localizedText(QStringLiteral(
                    "This .torrent file is damaged or cannot be read. Choose a different torrent file and try again.")));
        break;
    case TorrentImportPreparationResult::Kind::Ignored:
        break;
    }
}

TorrentImportFlowController::Presentation ExternalImportCoordinator::presentation()
{
    // The flow controller keeps copies of this Presentation in its sessions and in running
    // submissions, so each callback goes through the QPointer instead of a plain `this`.
    QPointer<ExternalImportCoordinator> self(this);
    TorrentImportFlowController::Presentation result;
    // ExternalOpen selects the "external_import_" names for breadcrumbs, and without deferral the
    // panel is requested within the same call.
    result.origin = TorrentImportFlowController::Origin::ExternalOpen;
    result.defersWindowPresentation = false;
    result.initializeSessionIfNeeded = [self] {
        if (self)
            self->initializeSessionIfNeeded();
    };
    result.presentDuplicate = [self](const TorrentTaskViewState& task) {
        if (self)
            self->presentDuplicateTorrentAlert(task);
    };
    result.presentError = [self](const QString& message) {
        if (self)
            self->presentAlert(localizedText(QStringLiteral("Unable to add link")), message);
    };
    return result;
}

// --- the session -----------------------------------------------------------------------------

void ExternalImportCoordinator::initializeSessionAfterInitialUIWork()
{
    // Tested first, so that a run without a torrent session neither schedules a start nor sets the
    // flag.
    if (dependencies_.disablesTorrentSession()) {
        LogManager::info(kTag + QStringLiteral(" Torrent session disabled for test environment"), LogCategory::Ui);
        return;
    }
    if (store_.isSessionRunning() || didScheduleSessionInitialization_)
        return;
    // Keeps several batches from queuing several starts. The flag is not reset, so this path
    // schedules once per instance; a submission still reaches initializeSessionIfNeeded() directly
    // through presentation().
    didScheduleSessionInitialization_ = true;
    // Runs on a later turn of the event loop, after the current routing has finished. With `this`
    // as context the timer does nothing once the coordinator is destroyed.
    QTimer::singleShot(0, this, [this] { initializeSessionIfNeeded(); });
}

void ExternalImportCoordinator::initializeSessionIfNeeded()
{
    // Tested again here, because the session may have started between scheduling and this turn,
    // and because submissions call this without the scheduling step.
    if (store_.isSessionRunning())
        return;
    LogManager::info(kTag + QStringLiteral(" Initializing torrent session for external import"), LogCategory::Ui);
    store_.initializeSession();
}

// --- alerts ----------------------------------------------------------------------------------

void ExternalImportCoordinator::presentDuplicateTorrentAlert(const TorrentTaskViewState& task)
{
    LogManager::info(kTag + QStringLiteral(" Duplicate torrent import requested infoHash=") + task.id, LogCategory::Ui);
    // Done before the alert is raised, so it is in force while the alert is open. The task's id
    // serves as the info hash.
    dependencies_.suppressAutomaticOutcomes(task.id);
    const AppLocale locale = inAppLocale();
    // Copied into the callback, which therefore works without the coordinator. With no cancel
    // title the alert has one button, and any way of closing it brings up the main window.
    std::function<void()> showMainWindow = dependencies_.showMainWindow;
    presentAlert(localizedText(QStringLiteral("Torrent already added"), locale),
        localizedFormat(QStringLiteral("\"%@\" is already in your torrent list."), { task.name }, locale), std::nullopt,
        std::nullopt, [showMainWindow] {
            if (showMainWindow)
                showMainWindow();
        });
}

void ExternalImportCoordinator::presentImportLimitConfirmation(std::function<void()> onConfirm)
{
    const AppLocale locale = inAppLocale();
    // Cancelling needs no cleanup: the batch lives only in `onConfirm`, so leaving that uncalled
    // drops it, and the cancel callback just logs.
    presentAlert(importLimitAlertTitle(locale), importLimitAlertMessage(locale), importLimitAlertConfirmTitle(locale),
        importLimitAlertCancelTitle(locale), std::move(onConfirm), [] {
            LogManager::info(kTag + QStringLiteral(" limited external batch import cancelled"), LogCategory::Ui);
        });
}

void ExternalImportCoordinator::presentAlert(const QString& title, const QString& message,
    std::optional<QString> buttonTitle, std::optional<QString> cancelButtonTitle, std::function<void()> onConfirm,
    std::function<void()> onCancel)
{
    LogManager::warning(kTag + QStringLiteral(" presenting user-facing alert"), LogCategory::Ui);
    // Without a presenter neither callback runs, so a batch that waits for confirmation is not
    // imported.
    if (!dependencies_.alerts)
        return;
    const bool hasCancelButton = cancelButtonTitle.has_value();
    ImportAlert alert;
    alert.title = title;
    alert.message = message;
    alert.buttonTitle = std::move(buttonTitle);
    alert.cancelButtonTitle = std::move(cancelButtonTitle);
    // Both flags must be read before the callbacks are moved into the lambda below; a moved-from
    // std::function can no longer tell whether it held anything.
    alert.hasConfirmAction = bool(onConfirm);
    alert.hasCancelAction = hasCancelButton || bool(onCancel);
    dependencies_.alerts->presentAlert(alert,
        [hasCancelButton, onConfirm = std::move(onConfirm), onCancel = std::move(onCancel)](bool confirmed) {
            // Only an alert with a cancel button can be declined. Without one a false answer falls
            // through to onConfirm, so a one-button alert continues however it is closed.
            if (hasCancelButton && !confirmed) {
                if (onCancel)
                    onCancel();
                return;
            }
            if (onConfirm)
                onConfirm();
        });
}

} // namespace vx
