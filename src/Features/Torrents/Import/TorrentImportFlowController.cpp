/*
 * Carries a torrent from a link, file or address to an added task. Preparation builds a draft and
 * checks it for duplicates; present() then opens a session with its own panel model, and
 * background probes fill in files, peers and seeds until the user confirms or closes. Open
 * sessions live in `sessions_` under their id, and clearSession() is where they end and their work
 * is cancelled. Most of the work runs in coroutines, so after a co_await the code checks that the
 * controller still exists and looks the session up again before touching either.
 */
#include "Features/Torrents/Import/TorrentImportFlowController.h"

#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Features/Torrents/Model/MagnetLinks/MagnetLinks.h"
#include "Features/Torrents/Model/TorrentFileCategory.h"
#include "Shared/Analytics/AnalyticsService.h"
#include "Shared/Concurrency/CancellableSleep.h"
#include "Shared/CrashReporting/Breadcrumbs.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Platform/Files/DownloadPathManager.h"
#include "Shared/Platform/Localization/LocalizedText.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace vx {

namespace {
    const QString kTag = QStringLiteral("[AddTorrent][UI]");

    void log(LogLevel level, const QString& text, LogCategory category)
    {
        switch (level) {
        case LogLevel::Debug:
            LogManager::debug(kTag + text, category);
            break;
        case LogLevel::Info:
            LogManager::info(kTag + text, category);
            break;
        case LogLevel::Warning:
            LogManager::warning(kTag + text, category);
            break;
        // Any level other than the three above is logged as an error.
        default:
            LogManager::error(kTag + text, category);
            break;
        }
    }

    void breadcrumb(const QString& name, const QVariantMap& data, const QString& category = QStringLiteral("torrent.import"))
    {
        CrashReporting::breadcrumbs().addBreadcrumb(name, category, data, CrashReportLevel::Info);
    }

    // Names a source for a log line without what it may carry: a magnet link as
    // its summary (tracker addresses hold pass keys), a web address as scheme and
    // host, a file as its path.
    QString sourceDescription(const TorrentImportSource& source)
    {
        switch (source.kind()) {
        case TorrentImportSource::Kind::TorrentFile:
            return QStringLiteral("torrentFile(") + source.url().toLocalFile() + u')';
        case TorrentImportSource::Kind::Magnet:
            return QStringLiteral("magnet(") + magnetLinkLogSummary(source.link()) + u')';
        case TorrentImportSource::Kind::RemoteURL:
            return QStringLiteral("remoteURL(") + source.url().scheme() + QStringLiteral("://") + source.url().host()
                + u')';
        case TorrentImportSource::Kind::None:
            break;
        }
        return QStringLiteral("none");
    }

    QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

    qint64 draftFileCount(const TorrentImportDraft& draft)
    {
        // The file list wins over the stored count when both are there; a draft that knows
        // neither, such as a magnet link before its preview, counts as 0.
        if (draft.files)
            return draft.files->size();
        return draft.fileCount.value_or(0);
    }

    qint64 selectedFileCount(const TorrentImportFileEntries& files)
    {
        qint64 count = 0;
        for (const TorrentImportFileEntry& file : files)
            count += file.isSelected ? 1 : 0;
        return count;
    }

    // "all" while the files are unknown, else the number selected.
    QString selectedFileCountText(const TorrentImportDraft& draft)
    {
        return draft.files ? QString::number(selectedFileCount(*draft.files)) : QStringLiteral("all");
    }

    // Why a draft cannot be added yet, in the terms of the failure event;
    // none when it can.
    std::optional<QString> notReadyReason(const TorrentImportDraft& draft, const QDateTime& now)
    {
        // isReadyToAddAt() alone decides. The tests below only find a name for the refusal, and
        // the first match wins, so a draft with neither source nor folder reports
        // "missing_source".
        if (draft.isReadyToAddAt(now))
            return std::nullopt;
        if (draft.source.kind() == TorrentImportSource::Kind::None)
            return QStringLiteral("missing_source");
        if (draft.downloadPath.isEmpty())
            return QStringLiteral("missing_download_path");
        if (!draft.hasSelectedFile())
            return QStringLiteral("no_selected_file");
        // The start must lie strictly in the future: one set for 10:00 and confirmed at exactly
        // 10:00 is refused. A null date is not later than `now` either.
        if (draft.startMode == TorrentImportStartMode::ScheduleDownload && !(draft.scheduledStartDate > now))
            return QStringLiteral("invalid_scheduled_start");
        // Reached by elimination, not by a test of its own. A new condition in isReadyToAddAt()
        // needs its own branch above, or it will be reported as missing disk space.
        return QStringLiteral("insufficient_disk_space");
    }

    QString notReadyLogText(const QString& reason)
    {
        if (reason == QLatin1String("insufficient_disk_space"))
            return QStringLiteral(" submitImportSession blocked because the target path does not have enough available space");
        return QStringLiteral(" submitImportSession blocked reason=") + reason;
    }

    // Fixed English words for analytics values, independent of the interface language.
    QString categoryName(TorrentFileCategory category)
    {
        switch (category) {
        case TorrentFileCategory::Video:
            return QStringLiteral("video");
        case TorrentFileCategory::Audio:
            return QStringLiteral("audio");
        case TorrentFileCategory::Software:
            return QStringLiteral("software");
        case TorrentFileCategory::Image:
            return QStringLiteral("image");
        case TorrentFileCategory::Other:
            break;
        }
        return QStringLiteral("other");
    }
} // namespace

// Gives each empty hook its production behaviour, so the flow can call it without a test.
// `presenter`, `chooseDownloadFolder` and `showMainWindow` have no default and are tested at each
// use.
TorrentImportFlowController::TorrentImportFlowController(
    TorrentStore& store, Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , store_(store)
    , dependencies_(std::move(dependencies))
{
    // The default hooks capture the store and not `this`, so they do not depend on the controller;
    // the store has to outlive them and the coroutines they start.
    TorrentStore* storePointer = &store_;
    if (!dependencies_.makeFileDraft) {
        dependencies_.makeFileDraft = [storePointer](QUrl url, QString path, CancellationToken cancellation) {
            return storePointer->useCases().importCoordinator().draftBuilder().makeDraftFromTorrentFile(
                std::move(url), std::move(path), TorrentFinderLabel::None, std::move(cancellation));
        };
    }
    if (!dependencies_.previewMagnetLink) {
        dependencies_.previewMagnetLink
            = [storePointer](QString link, double timeout) { return storePointer->previewMagnetLink(link, timeout); };
    }
    if (!dependencies_.previewTorrentSwarm) {
        // The engine's own answer: the store folds a failed probe into zeros,
        // and a failed round must not overwrite figures from a good one.
        dependencies_.previewTorrentSwarm = [storePointer](QString path, double timeout) {
            return storePointer->useCases().engine().previewTorrentSwarm(path, timeout);
        };
    }
    if (!dependencies_.pause) {
        // The probe loops read the result as "the whole pause has passed" and stop on false, so a
        // replacement must return false when the token is cancelled.
        dependencies_.pause = [](std::chrono::milliseconds duration, CancellationToken token) -> QCoro::Task<bool> {
            co_return co_await sleepFor(duration, token);
        };
    }
    if (!dependencies_.authorizeDownloadDirectory) {
        dependencies_.authorizeDownloadDirectory
            = [](const QString& path) { return DownloadPathManager::shared().authorizeTemporaryDownloadDirectory(path); };
    }
    if (!dependencies_.logEvent) {
        dependencies_.logEvent = [](AnalyticsEvent event, const AnalyticsParameters& parameters) {
            AnalyticsService::shared().logEvent(event, parameters);
        };
    }
}

// Coroutines that are still suspended notice the end through their QPointer, which turns null with
// this object, and return without touching members.
TorrentImportFlowController::~TorrentImportFlowController() = default;

// --- helpers ---------------------------------------------------------------------------------

TorrentImportFlowController::Session* TorrentImportFlowController::session(SessionID id)
{
    const auto found = sessions_.find(id);
    return found == sessions_.end() ? nullptr : &found.value();
}

// Shares ownership, so a caller may keep the model after its session has ended. An unknown id
// gives null.
std::shared_ptr<AddTorrentConfirmationWindowModel> TorrentImportFlowController::model(SessionID id) const
{
    const auto found = sessions_.constFind(id);
    return found == sessions_.cend() ? nullptr : found->model;
}

std::optional<TorrentTaskViewState> TorrentImportFlowController::duplicateOf(const TorrentImportDraft& draft) const
{
    return store_.existingTask(draft);
}

// Gives a figure at once, without waiting for the disk; runRefreshAvailableSpace() replaces it
// later with a real reading. An empty path has no figure.
std::optional<qint64> TorrentImportFlowController::cachedAvailableSpace(const QString& path) const
{
    if (path.isEmpty())
        return std::nullopt;
    return store_.useCases().fileManager().cachedAvailableSpace(path);
}

void TorrentImportFlowController::logEvent(AnalyticsEvent event, const AnalyticsParameters& parameters) const
{
    dependencies_.logEvent(event, parameters);
}

QString TorrentImportFlowController::originName(Origin origin, const QString& suffix) const
{
    // The same suffix serves both origins: "confirmation_closed" becomes
    // "external_import_confirmation_closed" for an external open and "import_confirmation_closed"
    // for the main window.
    return (origin == Origin::ExternalOpen ? QStringLiteral("external_import_") : QStringLiteral("import_")) + suffix;
}

QString TorrentImportFlowController::sourceLabel(const TorrentImportDraft& draft)
{
    switch (draft.source.kind()) {
    case TorrentImportSource::Kind::TorrentFile:
        return QStringLiteral("torrent_file");
    case TorrentImportSource::Kind::Magnet:
        return QStringLiteral("magnet");
    case TorrentImportSource::Kind::RemoteURL:
        return QStringLiteral("remote_url");
    case TorrentImportSource::Kind::None:
        break;
    }
    return QStringLiteral("none");
}

QString TorrentImportFlowController::analyticsFileCategory(const TorrentImportDraft& draft)
{
    // Only selected files count towards the category. While the files are unknown the list stays
    // empty and the display name is all dominantCategory() has to go by.
    TorrentImportFileEntries selected;
    if (draft.files) {
        for (const TorrentImportFileEntry& file : *draft.files) {
            if (file.isSelected)
                selected.append(file);
        }
    }
    return categoryName(dominantCategory(draft.displayName, selected));
}

std::optional<QString> TorrentImportFlowController::persistedGUID(const TorrentTaskID& id) const
{
    const auto loaded = store_.useCases().repository().loadRecord(id.rawValue);
    // Two layers are unwrapped here: the load itself may fail, and a successful load may find no
    // record. Both cases, and a record with an empty GUID, give none.
    if (!loaded || !loaded->has_value() || (*loaded)->guid.isEmpty())
        return std::nullopt;
    return (*loaded)->guid;
}

// --- preparation -----------------------------------------------------------------------------

TorrentImportPreparationResult TorrentImportFlowController::prepareDraftFromLink(
    const QString& text, const QString& downloadPath)
{
    // Works synchronously and settles the result in a fixed order: blank text is ignored without a
    // message, text that gives no draft is an invalid link, a known torrent is a duplicate, and
    // the rest is ready. No session is opened here; the caller passes a ready draft to present().
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return TorrentImportPreparationResult::ignored();
    log(LogLevel::Debug, QStringLiteral(" prepareImportDraft(link) characterCount=") + QString::number(trimmed.size()),
        LogCategory::Torrent);
    std::optional<TorrentImportDraft> draft = store_.useCases().importCoordinator().draftBuilder().makeDraftFromMagnetLink(
        trimmed, downloadPath, TorrentFinderLabel::None);
    if (!draft) {
        // Why, with its length and hash only: the link may carry a pass key.
        log(LogLevel::Warning,
            QStringLiteral(" refused link: no single valid magnet link or info-hash ") + magnetLinkLogSummary(trimmed),
            LogCategory::Torrent);
        return TorrentImportPreparationResult::failure(TorrentImportPreparationFailure::InvalidLink);
    }
    // The cached figure keeps this function synchronous; present() asks for a fresh reading once
    // the panel's session exists.
    draft->availableSpaceBytes = cachedAvailableSpace(draft->downloadPath);
    log(LogLevel::Debug,
        QStringLiteral(" built link draft name=") + draft->displayName + QStringLiteral(" source=")
            + sourceDescription(draft->source),
        LogCategory::Torrent);
    // The first of several duplicate checks. Another follows when a magnet preview brings new
    // hashes, and one more at submission, because the task list can change while the panel is
    // open.
    if (auto task = duplicateOf(*draft))
        return TorrentImportPreparationResult::duplicate(std::move(*task));
    return TorrentImportPreparationResult::ready(std::move(*draft));
}

QCoro::Task<TorrentImportPreparationResult> TorrentImportFlowController::prepareDraftFromFile(
    QUrl fileURL, QString downloadPath, CancellationToken cancellation)
{
    // A cancelled preparation ends as Ignored, before and after the build alike, so callers show
    // no alert for it.
    if (cancellation.isCancelled())
        co_return TorrentImportPreparationResult::ignored();
    QPointer<TorrentImportFlowController> self(this);
    const QString path = fileURL.toLocalFile();
    log(LogLevel::Debug, QStringLiteral(" prepareImportDraft(file) path=") + path, LogCategory::Torrent);
    // No sandbox scopes here; whether the file can be read is what that line tells.
    log(LogLevel::Debug, QStringLiteral(" startAccessingSecurityScopedResource=") + boolText(QFileInfo(path).isReadable()),
        LogCategory::Torrent);

    auto building = dependencies_.makeFileDraft(fileURL, downloadPath, cancellation);
    std::optional<TorrentImportDraft> draft = co_await building;
    // Tested before the missing draft: a build cut short by cancellation may return nothing, and
    // must not be reported as a damaged file. The space and duplicate checks below also need the
    // controller alive.
    if (!self || cancellation.isCancelled())
        co_return TorrentImportPreparationResult::ignored();
    if (!draft) {
        log(LogLevel::Warning, QStringLiteral(" failed to build draft from file"), LogCategory::Torrent);
        co_return TorrentImportPreparationResult::failure(TorrentImportPreparationFailure::UnreadableTorrentFile);
    }
    draft->availableSpaceBytes = cachedAvailableSpace(draft->downloadPath);
    log(LogLevel::Debug,
        QStringLiteral(" built file draft name=") + draft->displayName + QStringLiteral(" files=")
            + QString::number(draft->fileCount.value_or(-1)) + QStringLiteral(" size=")
            + QString::number(draft->totalSize.value_or(-1)),
        LogCategory::Torrent);
    if (auto task = duplicateOf(*draft))
        co_return TorrentImportPreparationResult::duplicate(std::move(*task));
    co_return TorrentImportPreparationResult::ready(std::move(*draft));
}

// Files are prepared strictly one at a time: each task waits for the one queued before it. With A,
// B and C queued together, B waits for A and C for B, so the completions arrive in that order even
// if C would be quicker to read.
SharedTask<void> TorrentImportFlowController::enqueueFilePreparation(
    QUrl fileURL, QString downloadPath, std::function<void(const TorrentImportPreparationResult&)> completion)
{
    const QUuid entry = QUuid::createUuid();
    // After a cancellation the tail is empty although the cancelled task may still be winding
    // down. The new task then waits for that one, so two preparations do not overlap.
    SharedTask<void> predecessor = filePreparationTail_;
    if (!predecessor.isValid() && cancelledTail_.isValid() && !cancelledTail_.isFinished())
        predecessor = cancelledTail_;
    CancellationSource source;
    const CancellationToken token = source.token();
    SharedTask<void> task(
        runFilePreparation(entry, predecessor, std::move(fileURL), std::move(downloadPath), std::move(completion), token),
        source);
    // Recording the task after starting it is in time, because the coroutine first yields to the
    // event loop and so cannot reach finishFilePreparation() before this.
    filePreparations_.insert(entry, task);
    filePreparationTail_ = task;
    return task;
}

QCoro::Task<> TorrentImportFlowController::runFilePreparation(QUuid entry, SharedTask<void> predecessor, QUrl fileURL,
    QString downloadPath, std::function<void(const TorrentImportPreparationResult&)> completion,
    CancellationToken cancellation)
{
    QPointer<TorrentImportFlowController> self(this);
    // Always run from the event loop, never inside the enqueue call.
    co_await sleepFor(std::chrono::milliseconds(0));
    if (!self)
        co_return;
    if (predecessor.isValid()) {
        // Awaited even when this entry is already cancelled. A task therefore ends only after all
        // those before it, which lets the last one stand for the whole chain in `cancelledTail_`.
        co_await predecessor;
        if (!self)
            co_return;
    }
    if (cancellation.isCancelled()) {
        // A cancelled entry leaves the list without calling its completion.
        finishFilePreparation(entry);
        co_return;
    }
    auto preparing = prepareDraftFromFile(fileURL, downloadPath, cancellation);
    const TorrentImportPreparationResult result = co_await preparing;
    if (!self)
        co_return;
    // The completion runs the caller's code, which may open a panel or an alert and may even
    // destroy this controller; hence the second look at `self` before the entry is removed.
    if (!cancellation.isCancelled() && completion)
        completion(result);
    if (self)
        finishFilePreparation(entry);
}

void TorrentImportFlowController::finishFilePreparation(QUuid entry)
{
    // For an entry that was cancelled the map no longer holds it and the removal does nothing. The
    // tail is dropped only when no entry is left, so a cancelled task that ends late does not cut
    // the chain of newer ones.
    filePreparations_.remove(entry);
    if (filePreparations_.isEmpty())
        filePreparationTail_ = {};
}

void TorrentImportFlowController::cancelFilePreparations()
{
    // Remembered only while it is still running. A second cancellation right after the first finds
    // no tail and leaves the earlier `cancelledTail_` in place, so the next file still waits for
    // it.
    if (filePreparationTail_.isValid() && !filePreparationTail_.isFinished())
        cancelledTail_ = filePreparationTail_;
    // The map is emptied before the first cancel(), so a task that finishes during the loop cannot
    // change the container being walked.
    const auto pending = std::exchange(filePreparations_, {});
    for (SharedTask<void> task : pending)
        task.cancel();
    filePreparationTail_ = {};
}

void TorrentImportFlowController::applyDownloadPath(const QString& path)
{
    // keys() gives a copy of the ids, and each is looked up again, so a model update that closes a
    // session does not disturb the loop.
    for (const SessionID id : sessions_.keys()) {
        Session* open = session(id);
        if (!open)
            continue;
        const TorrentImportDraft& draft = open->model->draft();
        // A session that has both a folder and a source keeps its folder: the new path fills gaps
        // and does not override a choice already made in a panel.
        if (!draft.downloadPath.isEmpty() && draft.source.kind() != TorrentImportSource::Kind::None)
            continue;
        const std::optional<qint64> space = cachedAvailableSpace(path);
        open->model->updateDraft([&](TorrentImportDraft& edited) {
            edited.downloadPath = path;
            edited.availableSpaceBytes = space;
        });
        if (!path.isEmpty())
            refreshAvailableSpace(id, path);
    }
}

void TorrentImportFlowController::refreshAvailableSpace(SessionID id, const QString& path)
{
    if (path.isEmpty())
        return;
    // Started without keeping the task. It needs no cancelling, because a result that comes too
    // late is recognised by its path and dropped.
    runRefreshAvailableSpace(id, path);
}

QCoro::Task<> TorrentImportFlowController::runRefreshAvailableSpace(SessionID id, QString path)
{
    QPointer<TorrentImportFlowController> self(this);
    auto reading = store_.useCases().fileManager().availableSpace(path, false);
    // Session and model are looked up only after this wait, since the panel may have closed in the
    // meantime.
    const std::optional<qint64> space = co_await reading;
    if (!self)
        co_return;
    Session* open = session(id);
    // A reading for a folder the user has left meanwhile, or for a closed panel, is dropped.
    if (!open || open->model->draft().downloadPath != path)
        co_return;
    // A reading that failed is stored as none, replacing the cached figure, so the panel does not
    // go on showing an outdated number.
    open->model->updateDraft([&](TorrentImportDraft& draft) { draft.availableSpaceBytes = space; });
}

// --- confirmation sessions -------------------------------------------------------------------

void TorrentImportFlowController::present(const TorrentImportDraft& draft, Presentation presentation)
{
    log(LogLevel::Debug,
        QStringLiteral(" presentImportSession name=") + draft.displayName + QStringLiteral(" source=")
            + sourceDescription(draft.source),
        LogCategory::Ui);
    // Taken from the draft for the breadcrumbs of both origins. The main window's sessions leave a
    // second breadcrumb in showWindow(), once the panel is really due, because their panel may be
    // deferred.
    const QString source = sourceLabel(draft);
    const qint64 fileCount = draftFileCount(draft);
    if (presentation.origin == Origin::ExternalOpen) {
        breadcrumb(QStringLiteral("external_import_confirmation_presented"),
            { { QStringLiteral("source"), source }, { QStringLiteral("file_count"), fileCount } });
    } else {
        breadcrumb(QStringLiteral("import_confirmation_requested"),
            { { QStringLiteral("source"), source },
                { QStringLiteral("deferred_for_add_sheet"), presentation.defersWindowPresentation },
                { QStringLiteral("file_count"), fileCount } });
    }

    auto model = AddTorrentConfirmationWindowModel::create();
    // The model is complete before it can be seen: the draft is in place and the flags are off
    // until resolveMetadataIfNeeded() turns on those that apply.
    model->setDraft(draft);
    model->setSubmitting(false);
    model->setResolvingFileDetails(false);
    model->setResolvingSwarmDetails(false);

    const SessionID id = model->id();
    // Read now, because the presentation is moved into the session a few lines below.
    const bool defers = presentation.defersWindowPresentation;
    Session opened;
    opened.id = id;
    opened.model = model;
    opened.presentation = std::move(presentation);
    // A first number, so that the session has one from the start; resolveMetadataIfNeeded()
    // replaces it at once. With the counter at 4 the session opens with 5 and its probes run under
    // 6.
    opened.metadataRequestID = ++nextMetadataRequestID_;
    // Has to come before the steps below, which all find the session by its id and do nothing when
    // it is missing.
    sessions_.insert(id, std::move(opened));
    configureCallbacks(id);

    if (defers) {
        QPointer<TorrentImportFlowController> self(this);
        // Waits for the next turn of the event loop. Only the id is captured, since the session
        // may be gone by then; showWindow() checks for that.
        QTimer::singleShot(0, this, [self, id] {
            if (!self)
                return;
            log(LogLevel::Debug, QStringLiteral(" scheduling confirmation window presentation on next run loop"),
                LogCategory::Ui);
            self->showWindow(id);
        });
    } else {
        log(LogLevel::Debug, QStringLiteral(" presenting confirmation window immediately"), LogCategory::Ui);
        showWindow(id);
    }

    // Does not wait for a deferred panel, so probing is already under way when it appears. Both
    // calls take the id and cope with a session that showWindow() has ended.
    resolveMetadataIfNeeded(draft, id);
    refreshAvailableSpace(id, draft.downloadPath);
}

void TorrentImportFlowController::showWindow(SessionID id)
{
    Session* open = session(id);
    // A session that ended before its deferred turn has no panel to show.
    if (!open)
        return;
    if (open->presentation.origin == Origin::MainWindow) {
        breadcrumb(QStringLiteral("import_confirmation_presented"),
            { { QStringLiteral("source"), sourceLabel(open->model->draft()) } });
    }
    // Without a presenter the session stays open with no panel and can still be driven through the
    // callbacks of its model.
    if (!dependencies_.presenter)
        return;
    QPointer<TorrentImportFlowController> self(this);
    // The callback for the panel's closing leads to clearSession(). Code that closes the panel
    // through the presenter therefore leaves the clearing to this callback.
    dependencies_.presenter->present(open->model.get(), [self, id] {
        if (self)
            self->clearSession(id);
    });
}

void TorrentImportFlowController::configureCallbacks(SessionID id)
{
    Session* open = session(id);
    if (!open)
        return;
    // The callbacks find the session by its id each time they run, so one that fires after the
    // session has ended does nothing.
    QPointer<TorrentImportFlowController> self(this);
    AddTorrentConfirmationWindowModel& model = *open->model;
    model.onChooseDownloadFolder = [self, id] {
        if (self)
            self->chooseDownloadFolder(id);
    };
    model.onConfirm = [self, id] {
        if (self)
            self->submitSessionAfterRefreshingAvailableSpace(id);
    };
    model.onCancel = [self, id] {
        if (self)
            self->dismissSession(id);
    };
    // Weak, because these callbacks are stored in the model itself: a shared pointer would make
    // the model own itself and it would not be freed. clearSession() removes the callbacks as
    // well.
    std::weak_ptr<AddTorrentConfirmationWindowModel> weakModel = open->model;
    // Captured as a raw pointer, so the presenter has to outlive the callbacks of every open
    // model.
    AddTorrentConfirmationPresenting* presenter = dependencies_.presenter;
    model.onShowStartPicker = [presenter, weakModel](const QRect& anchor) {
        if (auto held = weakModel.lock(); held && presenter)
            presenter->showStartPicker(anchor, held.get());
    };
    model.onHideStartPicker = [presenter] {
        if (presenter)
            presenter->closeStartPicker();
    };
    model.onShowGroupPicker = [presenter, weakModel](const QRect& anchor) {
        if (auto held = weakModel.lock(); held && presenter)
            presenter->showGroupPicker(anchor, held.get());
    };
    model.onHideGroupPicker = [presenter] {
        if (presenter)
            presenter->closeGroupPicker();
    };
}

QCoro::Task<> TorrentImportFlowController::chooseDownloadFolder(SessionID id)
{
    Session* open = session(id);
    if (!open)
        co_return;
    QPointer<TorrentImportFlowController> self(this);
    // What the rest needs is copied out before the dialog opens. `open` must not be used after the
    // wait, because the session can end while the dialog is up.
    const Origin origin = open->presentation.origin;
    const QString source = sourceLabel(open->model->draft());
    const QString startFolder = open->model->draft().downloadPath;
    // The dialog attaches to the session's panel when there is one. Otherwise it runs as a modal
    // dialog, and extra breadcrumbs mark when that begins and ends.
    QWidget* host = dependencies_.presenter ? dependencies_.presenter->panel(open->model.get()) : nullptr;
    const bool external = origin == Origin::ExternalOpen;
    const QString panelCrumb = external ? QStringLiteral("external_download_folder_panel_presented")
                                        : QStringLiteral("download_folder_panel_presented");
    const QString modalReason = external ? QStringLiteral("external_download_folder_panel_modal")
                                         : QStringLiteral("download_folder_panel_modal");
    if (host) {
        log(LogLevel::Debug, QStringLiteral(" presenting download folder panel as sheet"), LogCategory::Ui);
        breadcrumb(panelCrumb, { { QStringLiteral("mode"), QStringLiteral("sheet") }, { QStringLiteral("source"), source } },
            QStringLiteral("ui.lifecycle"));
    } else {
        log(LogLevel::Debug, QStringLiteral(" presenting download folder panel modally without host window"),
            LogCategory::Ui);
        breadcrumb(panelCrumb, { { QStringLiteral("mode"), QStringLiteral("modal") }, { QStringLiteral("source"), source } },
            QStringLiteral("ui.lifecycle"));
        breadcrumb(QStringLiteral("modal_presented"), { { QStringLiteral("reason"), modalReason } },
            QStringLiteral("ui.lifecycle"));
    }

    // Stays empty when no chooser is set, which is then handled like a dialog the user cancelled.
    std::optional<QString> chosen;
    if (dependencies_.chooseDownloadFolder) {
        auto choosing = dependencies_.chooseDownloadFolder(host, startFolder);
        chosen = co_await choosing;
    }
    // Comes before the `self` test, so that each "modal_presented" gets its counterpart even if
    // the controller went away meanwhile. It uses only locals and a free function.
    if (!host)
        breadcrumb(QStringLiteral("modal_dismissed"), { { QStringLiteral("reason"), modalReason } },
            QStringLiteral("ui.lifecycle"));
    if (!self)
        co_return;
    log(LogLevel::Debug, QStringLiteral(" download folder panel response=") + QString::number(chosen ? 1 : 0),
        LogCategory::Ui);
    if (!chosen)
        co_return;
    // From here on the returned path is used and not the chosen one, because authorizing may hand
    // back a different string.
    const QString path = dependencies_.authorizeDownloadDirectory(*chosen);
    log(LogLevel::Debug, QStringLiteral(" download folder selected path=") + path, LogCategory::Ui);
    Session* stillOpen = session(id);
    // The panel may have closed while the dialog was open. The draft update is then skipped, but
    // the folder was still chosen and authorized, so the event below is sent anyway.
    if (stillOpen) {
        const std::optional<qint64> space = cachedAvailableSpace(path);
        stillOpen->model->updateDraft([&](TorrentImportDraft& draft) {
            draft.downloadPath = path;
            draft.availableSpaceBytes = space;
        });
        // The panel shows the cached figure at once; this replaces it with a fresh one, unless yet
        // another folder has been picked by then.
        refreshAvailableSpace(id, path);
    }
    logEvent(AnalyticsEvent::DownloadPathChanged, {});
}

// Runs for a cancel from the panel. The breadcrumb and the event go out first, while the session
// can still tell its source and origin.
void TorrentImportFlowController::dismissSession(SessionID id)
{
    Session* open = session(id);
    if (!open)
        return;
    const QString source = sourceLabel(open->model->draft());
    log(LogLevel::Info, QStringLiteral(" Import confirmation cancelled source=") + source, LogCategory::Ui);
    breadcrumb(originName(open->presentation.origin, QStringLiteral("confirmation_cancelled")),
        { { QStringLiteral("source"), source } });
    logEvent(AnalyticsEvent::TorrentImportCancel, { { QStringLiteral("source"), source } });
    // With a presenter the session is cleared by the closing callback set in showWindow(). Without
    // one nothing would call back, so it is cleared directly.
    if (dependencies_.presenter)
        dependencies_.presenter->close(open->model.get());
    else
        clearSession(id);
}

void TorrentImportFlowController::clearSession(SessionID id)
{
    log(LogLevel::Debug, QStringLiteral(" clearImportSession"), LogCategory::Ui);
    const auto found = sessions_.find(id);
    // More than one path can lead here for the same session, and a repeated call ends at this
    // point after its log line.
    if (found == sessions_.end())
        return;
    // Taken out of the map before anything else runs, so code triggered by the cancellations below
    // no longer finds the session. `ended` keeps its parts alive until the end of this function.
    Session ended = std::move(found.value());
    sessions_.erase(found);
    breadcrumb(originName(ended.presentation.origin, QStringLiteral("confirmation_closed")),
        { { QStringLiteral("source"), sourceLabel(ended.model->draft()) } });
    // Stops the probe loop, which would otherwise go on polling for a panel that no longer exists.
    if (ended.metadataTask.isValid())
        ended.metadataTask.cancel();
    // A submission still waiting for the store must not add a task the user
    // has closed the panel on.
    ended.submission.cancel();
    // The callbacks capture the presenter and this controller; once removed, a model that someone
    // still holds cannot reach either through them.
    ended.model->clearCallbacks();
    // The presenter may still be inside its close handling with this model; it
    // goes on a later turn.
    std::shared_ptr<AddTorrentConfirmationWindowModel> released = std::move(ended.model);
    QTimer::singleShot(0, this, [released] {});
}

// Confirms a session in fixed steps: start the torrent session, read the free space, test the
// draft, look for a duplicate, add, then close the panel. A refusal or failed add leaves the panel
// open to try again; a duplicate closes it.
QCoro::Task<> TorrentImportFlowController::submitSessionAfterRefreshingAvailableSpace(SessionID id)
{
    Session* open = session(id);
    // A second confirm while the first is still running is ignored here. Every way out that leaves
    // the panel open must therefore reset the flag, or the button would stay dead.
    if (!open || open->model->isSubmitting())
        co_return;
    QPointer<TorrentImportFlowController> self(this);
    // The session and model this submission started with, whatever happens to the map.
    const std::shared_ptr<AddTorrentConfirmationWindowModel> model = open->model;
    // Copied, because the duplicate branch needs its callbacks after the session has been cleared.
    const Presentation presentation = open->presentation;
    // clearSession() cancels the source behind this token, which is how closing the panel reaches
    // an add that is still waiting in the store.
    const CancellationToken cancellation = open->submission.token();
    // Called before the waits below, so the session start is under way by the time the add needs
    // it.
    if (presentation.initializeSessionIfNeeded)
        presentation.initializeSessionIfNeeded();
    model->setSubmitting(true);

    // Reads the disk again instead of relying on the figure in the panel, which may date from when
    // the panel opened.
    auto reading = store_.useCases().fileManager().availableSpace(model->draft().downloadPath, false);
    const std::optional<qint64> space = co_await reading;
    if (!self)
        co_return;
    model->updateDraft([&](TorrentImportDraft& draft) { draft.availableSpaceBytes = space; });
    // From here on a fixed copy is tested and added, so a probe round that updates the model
    // during the add does not change what was confirmed.
    const TorrentImportDraft draft = model->draft();
    const QString source = sourceLabel(draft);
    const std::optional<QString> notReady = notReadyReason(draft, QDateTime::currentDateTime());
    const QString selectedText = selectedFileCountText(draft);

    log(LogLevel::Debug,
        QStringLiteral(" submitImportSession canSubmit=") + boolText(!notReady)
            + QStringLiteral(" debugForceInsufficient=false isSubmitting=") + boolText(model->isSubmitting()),
        LogCategory::Torrent);
    breadcrumb(originName(presentation.origin, QStringLiteral("confirmation_submitted")),
        { { QStringLiteral("source"), source }, { QStringLiteral("selected_file_count"), selectedText },
            { QStringLiteral("can_submit"), !notReady } });
    log(LogLevel::Info,
        QStringLiteral(" Submitting import source=") + source + QStringLiteral(" finderTagCount=")
            + QString::number(draft.finderLabels.size()) + QStringLiteral(" selectedFileCount=") + selectedText,
        LogCategory::Torrent);

    if (notReady) {
        log(LogLevel::Warning, notReadyLogText(*notReady), LogCategory::Torrent);
        logEvent(AnalyticsEvent::TorrentImportFailure,
            { { QStringLiteral("source"), source }, { QStringLiteral("reason"), *notReady } });
        // The panel stays open with its draft, so the user can pick another folder, file or start
        // time and confirm again.
        model->setSubmitting(false);
        co_return;
    }
    // Checked again at the last moment: the same torrent may have been added from elsewhere while
    // this panel was open.
    if (const auto duplicate = duplicateOf(draft)) {
        logEvent(AnalyticsEvent::TorrentImportFailure,
            { { QStringLiteral("source"), source }, { QStringLiteral("reason"), QStringLiteral("duplicate_torrent") } });
        model->setSubmitting(false);
        // If the user closed the panel during the space reading, the session is already gone;
        // clearSession() then finds nothing and the presenter is not asked to close a panel twice.
        if (dependencies_.presenter && sessions_.contains(id))
            dependencies_.presenter->close(model.get());
        else
            clearSession(id);
        // Shown after the panel has been closed, so the alert does not compete with it. It uses
        // the local copy, as the session may no longer exist.
        if (presentation.presentDuplicate)
            presentation.presentDuplicate(*duplicate);
        co_return;
    }

    // The token goes along so that the store can give up an add whose panel has been closed.
    // addImport() reports its own failures, so a missing id needs no further message here.
    auto adding = addImport(draft, presentation, cancellation);
    const std::optional<TorrentTaskID> added = co_await adding;
    if (!self)
        co_return;
    model->setSubmitting(false);
    log(LogLevel::Info,
        QStringLiteral(" addImport completed taskID=") + (added ? added->rawValue : QStringLiteral("none")),
        LogCategory::Torrent);
    breadcrumb(originName(presentation.origin, QStringLiteral("submission_completed")),
        { { QStringLiteral("source"), source }, { QStringLiteral("success"), added.has_value() } });
    // A failed add leaves the session in place; since the submitting flag is off again, the user
    // can retry from the same panel.
    if (!added)
        co_return;

    // The event carries the GUID from the stored record and not the task's own id, which serves as
    // the info hash elsewhere. Without a GUID the event is skipped and a warning logged, but the
    // import itself still counts.
    if (const auto guid = persistedGUID(*added)) {
        AnalyticsParameters parameters { { QStringLiteral("task_id"), *guid }, { QStringLiteral("source"), source },
            { QStringLiteral("has_enough_disk_space"), true },
            { QStringLiteral("main_file_type"), analyticsFileCategory(draft) } };
        // The counts are added only when the file list is known; a magnet link confirmed before
        // its preview arrives sends none instead of a misleading 0.
        if (draft.files) {
            parameters.insert(QStringLiteral("selected_file_count"), selectedFileCount(*draft.files));
            parameters.insert(QStringLiteral("total_file_count"), static_cast<qint64>(draft.files->size()));
        }
        logEvent(AnalyticsEvent::TorrentImportSubmit, parameters);
    } else {
        LogManager::warning(
            QStringLiteral("[Analytics] Torrent import submit event skipped because local task GUID is missing"),
            LogCategory::Analytics);
    }
    // The user may have closed the panel just as the store finished the add. The task exists all
    // the same, so only the closing is skipped and the main window still comes up.
    if (sessions_.contains(id)) {
        if (dependencies_.presenter)
            dependencies_.presenter->close(model.get());
        else
            clearSession(id);
    }
    if (dependencies_.showMainWindow)
        dependencies_.showMainWindow();
}

// --- adds --------------------------------------------------------------------------------------

QCoro::Task<std::optional<TorrentTaskID>> TorrentImportFlowController::addImport(
    TorrentImportDraft draft, Presentation presentation, CancellationToken cancellation)
{
    // The parameters are taken by value because the coroutine is suspended while the store works,
    // and the caller's session may end in that time.
    QPointer<TorrentImportFlowController> self(this);
    const QString source = sourceLabel(draft);
    log(LogLevel::Debug, QStringLiteral(" addImport source=") + source, LogCategory::Torrent);

    // Uses `this` through logEvent(), so it may only be called after `self` has been tested
    // following a wait.
    auto reportFailure = [&](const QString& reason, const QString& message) {
        logEvent(AnalyticsEvent::TorrentImportFailure,
            { { QStringLiteral("source"), source }, { QStringLiteral("reason"), reason } });
        if (presentation.presentError)
            presentation.presentError(message);
    };

    switch (draft.source.kind()) {
    case TorrentImportSource::Kind::None:
        // Leaves an event but shows no message; submissions are normally stopped earlier by
        // notReadyReason().
        logEvent(AnalyticsEvent::TorrentImportFailure,
            { { QStringLiteral("source"), source }, { QStringLiteral("reason"), QStringLiteral("missing_source") } });
        co_return std::nullopt;
    case TorrentImportSource::Kind::TorrentFile: {
        auto adding = store_.addTorrent(draft.source.url().toLocalFile(), draft.downloadPath,
            TorrentTaskCreationSource::TorrentFile, draft.finderLabels, draft.files, draft.startMode,
            draft.scheduledStartDate, cancellation);
        const TorrentAddResult result = co_await adding;
        // Tested before cancellation, here and in the other branches: once the store has made the
        // task, its id is returned even if the panel closed meanwhile, so the caller does not
        // treat a real task as a failure.
        if (const auto* id = std::get_if<TorrentTaskID>(&result))
            co_return *id;
        // A panel closed while its add waited has nobody left to tell.
        if (!self || cancellation.isCancelled())
            co_return std::nullopt;
        reportFailure(QStringLiteral("file_add_failed"), localizedText(QStringLiteral("The torrent file could not be added.")));
        co_return std::nullopt;
    }
    case TorrentImportSource::Kind::Magnet: {
        // Unlike a file, a magnet link may lack a name and file list of its own, so the name the
        // panel shows is passed along with the files known so far.
        auto adding = store_.addMagnet(draft.source.link(), draft.downloadPath, draft.finderLabels, draft.files,
            draft.displayName, draft.startMode, draft.scheduledStartDate, cancellation);
        const TorrentAddResult result = co_await adding;
        if (const auto* id = std::get_if<TorrentTaskID>(&result))
            co_return *id;
        if (!self || cancellation.isCancelled())
            co_return std::nullopt;
        reportFailure(QStringLiteral("magnet_add_failed"), localizedText(QStringLiteral("The magnet link could not be added.")));
        co_return std::nullopt;
    }
    case TorrentImportSource::Kind::RemoteURL: {
        // No file selection is passed for a remote address.
        auto adding = store_.addTorrentFromRemoteURL(draft.source.url(), draft.downloadPath, draft.finderLabels,
            draft.startMode, draft.scheduledStartDate, cancellation);
        const TorrentRemoteAddResult result = co_await adding;
        // An id counts only without a download error, so a result that carries both is handled as
        // a failed download.
        if (const auto* id = std::get_if<TorrentTaskID>(&result.add); id && !result.downloadError)
            co_return *id;
        if (!self || cancellation.isCancelled())
            co_return std::nullopt;
        // Has to be tested first: only with no download error and no id does `result.add` hold a
        // failure, and std::get would throw on any other content.
        if (result.downloadError) {
            reportFailure(QStringLiteral("remote_download_failed"), localizedDescription(*result.downloadError));
        } else if (std::get<TorrentAddFailure>(result.add).kind() == TorrentAddFailure::Kind::SessionUnavailable) {
            // Nothing was downloaded: the session was down before the download began.
            reportFailure(QStringLiteral("remote_add_failed"), localizedText(QStringLiteral("The link could not be processed.")));
        } else {
            reportFailure(QStringLiteral("remote_add_failed"),
                localizedText(QStringLiteral("The torrent file was downloaded, but it could not be added.")));
        }
        co_return std::nullopt;
    }
    }
    // Reached only by a kind that has no case above.
    co_return std::nullopt;
}

// --- metadata resolution -----------------------------------------------------------------------

void TorrentImportFlowController::resolveMetadataIfNeeded(const TorrentImportDraft& draft, SessionID id)
{
    Session* open = session(id);
    if (!open)
        return;
    // Each call starts a new round under a new number. A probe of the previous round that returns
    // late carries the old number, and isCurrentRound() rejects it even if its cancellation came
    // too late.
    const quint64 requestID = ++nextMetadataRequestID_;
    if (open->metadataTask.isValid())
        open->metadataTask.cancel();
    open->metadataTask = {};
    open->metadataRequestID = requestID;

    switch (draft.source.kind()) {
    // Remote addresses are not probed, so the resolving flags stay off and the panel shows no
    // pending details.
    case TorrentImportSource::Kind::RemoteURL:
    case TorrentImportSource::Kind::None:
        return;
    case TorrentImportSource::Kind::Magnet: {
        // A magnet link has yet to learn both its files and its swarm. A .torrent file brings its
        // files along, so its branch marks only the swarm as pending.
        open->model->setResolvingFileDetails(true);
        open->model->setResolvingSwarmDetails(true);
        log(LogLevel::Debug, QStringLiteral(" resolveImportFileDetailsIfNeeded magnet"), LogCategory::Torrent);
        CancellationSource source;
        SharedTask<void> task(resolveMagnet(draft.source.link(), id, requestID, source.token()), source);
        // Looked up again instead of reusing `open`, since the model updates and the coroutine's
        // start lie in between. The stored task is what clearSession() cancels.
        if (Session* still = session(id))
            still->metadataTask = std::move(task);
        return;
    }
    case TorrentImportSource::Kind::TorrentFile: {
        open->model->setResolvingSwarmDetails(true);
        log(LogLevel::Debug, QStringLiteral(" resolveImportFileDetailsIfNeeded torrent swarm"), LogCategory::Torrent);
        CancellationSource source;
        SharedTask<void> task(resolveSwarm(draft.source.url(), id, requestID, source.token()), source);
        if (Session* still = session(id))
            still->metadataTask = std::move(task);
        return;
    }
    }
}

bool TorrentImportFlowController::isCurrentRound(
    SessionID id, quint64 requestID, const CancellationToken& cancellation)
{
    // True only while the round is not cancelled, its session is open and no newer round has
    // begun. If a session has moved on from request 6 to 7, an answer for 6 is dropped. A true
    // result also means that session(id) is not null until something closes it.
    if (cancellation.isCancelled())
        return false;
    const Session* open = session(id);
    return open && open->metadataRequestID == requestID;
}

QCoro::Task<> TorrentImportFlowController::resolveMagnet(
    QString link, SessionID id, quint64 requestID, CancellationToken cancellation)
{
    QPointer<TorrentImportFlowController> self(this);
    // Starts from the event loop, after present() has recorded this task.
    co_await sleepFor(std::chrono::milliseconds(0), cancellation);
    // The first round has its own timeout, because the panel is waiting for its first details;
    // later rounds only refresh them and use the other one.
    double timeout = kFirstMagnetTimeout;
    // Decides what a missed round means. If round 1 answers and round 2 does not, the figures stay
    // and round 3 follows; if round 1 does not answer, probing ends.
    bool hadResult = false;
    while (self && !cancellation.isCancelled()) {
        auto previewing = dependencies_.previewMagnetLink(link, timeout);
        const std::optional<TorrentPreviewDetails> preview = co_await previewing;
        // Covers everything that may have happened during the preview: controller destroyed, panel
        // closed or a newer round started. `open` below relies on it and is not tested for null.
        if (!self || !isCurrentRound(id, requestID, cancellation))
            co_return;
        Session* open = session(id);
        if (!preview) {
            // Turned off on failure too, or the panel would show its details as pending for good.
            open->model->setResolvingFileDetails(false);
            open->model->setResolvingSwarmDetails(false);
            log(LogLevel::Warning, QStringLiteral(" magnet preview unavailable"), LogCategory::Torrent);
            // After a good round a missed one keeps the figures shown and
            // probing goes on; a first round without answer ends it.
            if (!hadResult)
                co_return;
        } else {
            // The draft may have been given another source during the wait; magnet details must
            // not be written into it.
            if (open->model->draft().source.kind() != TorrentImportSource::Kind::Magnet)
                co_return;
            hadResult = true;
            open->model->setResolvingFileDetails(false);
            open->model->setResolvingSwarmDetails(false);
            log(LogLevel::Debug,
                QStringLiteral(" magnet preview resolved files=") + QString::number(preview->fileCount)
                    + QStringLiteral(" peers=") + QString::number(preview->peers) + QStringLiteral(" seeds=")
                    + QString::number(preview->seeds),
                LogCategory::Torrent);
            open->model->updateDraft([&](TorrentImportDraft& draft) {
                // An empty hash or name in the preview keeps what the draft has. The hash is
                // brought to lower case without blanks, so " ABC1 " is stored as "abc1" and can be
                // compared as text.
                if (!preview->infoHash.isEmpty())
                    draft.infoHash = preview->infoHash.trimmed().toLower();
                draft.mergeInfoHashAliases(preview->infoHashes);
                if (!preview->displayName.isEmpty())
                    draft.displayName = preview->displayName;
                // Count, size and swarm figures are overwritten by every good round, so the panel
                // follows the latest answer.
                draft.fileCount = preview->fileCount;
                draft.totalSize = preview->totalSize;
                draft.mergeResolvedFiles(preview->files);
                draft.peers = preview->peers;
                draft.seeds = preview->seeds;
                draft.healthText = preview->healthText;
            });
            // The preview may have added hashes the link did not contain, so a torrent that looked
            // new during preparation can turn out to be in the list already.
            if (const auto duplicate = duplicateOf(open->model->draft())) {
                // Both are copied before the close, which can erase the session and leave `open`
                // dangling. The alert then uses the copy.
                const Presentation presentation = open->presentation;
                const std::shared_ptr<AddTorrentConfirmationWindowModel> model = open->model;
                if (dependencies_.presenter)
                    dependencies_.presenter->close(model.get());
                else
                    clearSession(id);
                if (presentation.presentDuplicate)
                    presentation.presentDuplicate(*duplicate);
                co_return;
            }
        }
        // Passing the token lets a closed panel end the pause early instead of keeping the
        // coroutine waiting until the next round.
        auto pausing = dependencies_.pause(kRoundPause, cancellation);
        const bool elapsed = co_await pausing;
        if (!elapsed || !self || cancellation.isCancelled())
            co_return;
        timeout = kLaterMagnetTimeout;
    }
}

// The counterpart of resolveMagnet() for .torrent files: it repeats the probe for as long as the
// panel is open, but fills in only peers, seeds and health, as the files are known from the
// torrent itself.
QCoro::Task<> TorrentImportFlowController::resolveSwarm(
    QUrl fileURL, SessionID id, quint64 requestID, CancellationToken cancellation)
{
    QPointer<TorrentImportFlowController> self(this);
    // Yields once, so that resolveMetadataIfNeeded() has stored the task before the first probe.
    // The session may be closed during that turn, hence the test that follows.
    co_await sleepFor(std::chrono::milliseconds(0), cancellation);
    if (!self || cancellation.isCancelled())
        co_return;
    const QString path = fileURL.toLocalFile();
    double timeout = kFirstSwarmTimeout;
    bool hadResult = false;
    // Has no condition of its own: the loop ends through the checks after each wait, or when the
    // first probe gives no answer.
    while (true) {
        auto probing = dependencies_.previewTorrentSwarm(path, timeout);
        const std::optional<TorrentSwarmDetails> details = co_await probing;
        // As in the magnet loop, this check makes session(id) below non-null and keeps an outdated
        // answer away from the model.
        if (!self || !isCurrentRound(id, requestID, cancellation))
            co_return;
        Session* open = session(id);
        open->model->setResolvingSwarmDetails(false);
        if (!details) {
            log(LogLevel::Warning, QStringLiteral(" torrent swarm preview unavailable"), LogCategory::Torrent);
            // A miss after a good round changes nothing in the draft and goes on to the pause; a
            // miss in the first round ends the probing.
            if (!hadResult)
                co_return;
        } else {
            if (open->model->draft().source.kind() != TorrentImportSource::Kind::TorrentFile)
                co_return;
            hadResult = true;
            log(LogLevel::Debug,
                QStringLiteral(" torrent swarm resolved peers=") + QString::number(details->peers)
                    + QStringLiteral(" seeds=") + QString::number(details->seeds),
                LogCategory::Torrent);
            // Written only from a real answer. The default probe asks the engine directly, so a
            // failed round arrives as none and does not replace good figures with zeros.
            open->model->updateDraft([&](TorrentImportDraft& draft) {
                draft.peers = details->peers;
                draft.seeds = details->seeds;
                draft.healthText = details->healthText;
            });
        }
        auto pausing = dependencies_.pause(kRoundPause, cancellation);
        const bool elapsed = co_await pausing;
        // The controller may be destroyed during the pause as well, and the next round would read
        // `dependencies_`, so `self` is tested before looping.
        if (!elapsed || !self || cancellation.isCancelled())
            co_return;
        timeout = kLaterSwarmTimeout;
    }
}

} // namespace vx
