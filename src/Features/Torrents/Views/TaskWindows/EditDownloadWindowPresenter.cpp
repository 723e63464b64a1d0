/*
 * Takes a request to edit one task through loading, showing, editing and closing in a reused
 * window. present() starts a coroutine that refreshes the task's files, and showWindow() fills the
 * model from the draft before building a view on it. Later edits go through the model: a chosen
 * folder or start mode changes the draft, and a folder also starts a read of free space. Loads,
 * space reads and queued resizes carry a number or token and are dropped once it is outdated.
 * While the start-mode popup shows, an application event filter decides what closes it.
 */
#include "Features/Torrents/Views/TaskWindows/EditDownloadWindowPresenter.h"

#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Features/Torrents/Model/TorrentImportDraft.h"
#include "Features/Torrents/Views/AddTorrent/PopupPlacement.h"
#include "Features/Torrents/Views/AddTorrent/TorrentStartModePickerPopupContent.h"
#include "Features/Torrents/Views/Import/DownloadFolderChooser.h"
#include "Features/Torrents/Views/TaskWindows/EditDownloadPanelContent.h"
#include "Features/Torrents/Views/TaskWindows/EditDownloadWindow.h"
#include "Shared/Concurrency/CancellableSleep.h"
#include "Shared/CrashReporting/Breadcrumbs.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Windows/AppWindowHosting.h"
#include "Shared/UI/Windows/ApplicationOwnedInstance.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <cmath>
#include <utility>

namespace vx {

namespace {

    QString localizedTitle()
    {
        return localizedText(QStringLiteral("Edit Download"));
    }

    void lifecycleBreadcrumb(const QString& message, const QVariantMap& data)
    {
        CrashReporting::breadcrumbs().addBreadcrumb(
            message, QStringLiteral("ui.lifecycle"), data, CrashReportLevel::Info);
    }

} // namespace

EditDownloadWindowPresenter& EditDownloadWindowPresenter::shared()
{
    return applicationOwnedInstance<EditDownloadWindowPresenter>();
}

EditDownloadWindowPresenter::EditDownloadWindowPresenter(Services services, QObject* parent)
    : QObject(parent)
    , clock_(services.clock ? std::move(services.clock) : Clock([] { return QDateTime::currentDateTime(); }))
    , chooseFolder_(
          services.chooseFolder ? std::move(services.chooseFolder) : FolderChooser([](QWidget* host, QString start) {
              return chooseDownloadFolderWithButton(host, std::move(start), localizedText(QStringLiteral("Choose")));
          }))
    , model_(new EditDownloadWindowModel(this))
{
}

EditDownloadWindowPresenter::~EditDownloadWindowPresenter()
{
    removeEventFilter();
    cancelPresentation();
    cancelAvailableSpaceRefresh();
    if (window_) {
        // The handler's QPointer is still set while this destructor body runs, so dropping the
        // handler is what keeps windowWillClose() from being called on a presenter being
        // destroyed.
        window_->onWillClose = nullptr;
        delete window_.data();
    }
    // Once shown in a window the popup is a child of its layer and went with it, which leaves this
    // pointer null and the delete without effect. A popup that never got a parent is freed here.
    delete startPicker_.data();
}

EditDownloadPanelContent* EditDownloadWindowPresenter::panel() const
{
    return window_ ? qobject_cast<EditDownloadPanelContent*>(window_->rootView()) : nullptr;
}

// --- presenting ----------------------------------------------------------------

void EditDownloadWindowPresenter::present(
    const QString& taskID, TorrentStore* store, Completion onCompletion, ShowToastAction openerToasts)
{
    // Raises the number before the new coroutine takes it. With two calls in a row the first holds
    // 1 and the second 2; when the first has loaded, it finds 2 and ends without showing anything.
    cancelPresentation();
    auto running = runPresentation(
        this, store, presentationGeneration_, taskID, std::move(onCompletion), std::move(openerToasts));
    // Dropping the task does not stop its coroutine, which runs on to its end. That is why it is
    // static and holds the presenter and the store through QPointers.
    Q_UNUSED(running);
}

// The parameters are taken by value because the caller's arguments are gone by the time the
// coroutine resumes. Both pointers are tested again after each wait, since either object may be
// destroyed meanwhile.
QCoro::Task<> EditDownloadWindowPresenter::runPresentation(QPointer<EditDownloadWindowPresenter> self,
    QPointer<TorrentStore> store, quint64 generation, QString taskID, Completion onCompletion,
    ShowToastAction openerToasts)
{
    // Always from the event loop, never inside present(): a load that is done
    // at once (its engine answer already there) would otherwise show the window
    // before a presentation asked for in the same turn can supersede it.
    co_await sleepFor(std::chrono::milliseconds(0));
    if (!self || !store)
        co_return;
    const TorrentTaskID id(taskID);
    // Refreshes the task's file list in the store; the draft reads it from there.
    auto loading = store->loadFileDetails(id, true);
    co_await loading;
    if (!self || !store)
        co_return;
    const std::optional<TorrentEditDownloadDraft> draft = store->editDownloadDraft(id);
    if (!draft) {
        LogManager::warning(
            QStringLiteral("[TorrentStore] Edit Download skipped because task was not found infoHash=") + taskID,
            LogCategory::Ui);
        co_return;
    }
    // Tested after the last wait, so nothing can supersede this presentation between here and
    // showWindow(). A newer present(), close() or the closing of the window has changed the number
    // by now.
    if (self->presentationGeneration_ != generation)
        co_return;
    self->showWindow(*draft, taskID, store, std::move(onCompletion), std::move(openerToasts));
}

void EditDownloadWindowPresenter::showWindow(const TorrentEditDownloadDraft& draft, const QString& taskID,
    TorrentStore* store, Completion onCompletion, ShowToastAction openerToasts)
{
    lifecycleBreadcrumb(QStringLiteral("app_window_presentation_requested"),
        { { QStringLiteral("window_role"), QStringLiteral("edit_download") } });
    store->trackEditDownloadOpened(TorrentTaskID(taskID));

    // A popup left from the previous presentation goes first, together with its event filter,
    // before the draft it was opened for is replaced.
    closeStartPicker();
    model_->setStore(store);
    model_->setPresentationToken(QUuid::createUuid());
    model_->setDraft(draft);
    model_->setAvailableSpaceBytes(draft.availableSpaceBytes);
    // Must come before refreshAvailableSpace(), which turns the refreshing flag on; the other way
    // round this would clear the flag while the read is still running.
    clearTransientState();
    model_->setOnCompletion(std::move(onCompletion));
    model_->setOpenerToasts(std::move(openerToasts));

    // Needs the store and the draft already in the model: the read takes its file manager from
    // that store and drops its result unless the path is still the draft's folder.
    refreshAvailableSpace(draft.savePath);

    EditDownloadWindow* window = makeWindowIfNeeded();
    window->setWindowTitle(localizedTitle());
    // A reused window shows the new draft through a new root view.
    window->setRootView(new EditDownloadPanelContent(model_, this));
    // Has to follow makeWindowIfNeeded(), as it does nothing without a window.
    updateWindowSize(hasInsufficientSpace(), draft.startMode == TorrentImportStartMode::ScheduleDownload, false);

    // The size asked for above is only queued for a later turn, so the wanted size is passed here
    // as well.
    AppWindowHosting::presentCentered(window, preferredContentSize());
}

EditDownloadWindow* EditDownloadWindowPresenter::makeWindowIfNeeded()
{
    if (window_)
        return window_;
    // Made without a parent, so the destructor deletes it. If it is destroyed by other means, the
    // QPointer turns null and the next presentation makes a new one.
    window_ = new EditDownloadWindow;
    window_->setWindowTitle(localizedTitle());
    window_->onWillClose = [self = QPointer(this)] {
        if (self)
            self->windowWillClose();
    };
    return window_;
}

void EditDownloadWindowPresenter::close()
{
    // Also ends a load still under way, which would otherwise show the window after it was asked
    // to close.
    cancelPresentation();
    closeStartPicker();
    if (window_)
        window_->close();
}

void EditDownloadWindowPresenter::windowWillClose()
{
    // The timer already queued then finds no pending size and leaves the window alone.
    pendingWindowSize_.reset();
    cancelPresentation();
    closeStartPicker();
    cancelAvailableSpaceRefresh();
    // The draft, the store and the callback stay until the next presentation;
    // a running apply goes on and is answered when it ends.
    clearTransientState();
}

void EditDownloadWindowPresenter::clearTransientState()
{
    model_->setApplying(false);
    model_->setRefreshingSpace(false);
    model_->setErrorMessage(std::nullopt);
    model_->setShowingMissingDownloadedFileAlert(false);
    model_->setShowingVerifyDownloadedFilesConfirmation(false);
    model_->setShowingStartPicker(false);
}

// --- window size ---------------------------------------------------------------

QSize EditDownloadWindowPresenter::contentSize(bool showsInsufficientSpace, bool showsSchedule)
{
    // The extras add up: 616 high with insufficient space alone, 624 with a schedule alone, 668
    // with both.
    return { EditDownloadWindow::contentWidth,
        EditDownloadWindow::baseContentHeight
            + (showsInsufficientSpace ? EditDownloadWindow::insufficientSpaceExtraHeight : 0)
            + (showsSchedule ? EditDownloadWindow::scheduleExtraHeight : 0) };
}

QSize EditDownloadWindowPresenter::preferredContentSize() const
{
    const auto& draft = model_->draft();
    return contentSize(hasInsufficientSpace(), draft && draft->startMode == TorrentImportStartMode::ScheduleDownload);
}

void EditDownloadWindowPresenter::updateWindowSize(bool showsInsufficientSpace, bool showsSchedule, bool animated)
{
    if (!window_)
        return;
    const QSize size = contentSize(showsInsufficientSpace, showsSchedule);
    if (pendingWindowSize_) {
        // The resize already scheduled applies the newest size.
        pendingWindowSize_->contentSize = size;
        pendingWindowSize_->animated = animated;
        return;
    }
    // Ties the timer to this request. If the window closes and another size is asked for before
    // the timer fires, the old timer meets the new token and returns, and the new timer does the
    // resize.
    const QUuid token = QUuid::createUuid();
    pendingWindowSize_ = PendingWindowSize { token, size, animated };
    QTimer::singleShot(0, this, [this, token, window = QPointer(window_)] { applyPendingWindowSize(token, window); });
}

void EditDownloadWindowPresenter::applyPendingWindowSize(QUuid token, QPointer<EditDownloadWindow> window)
{
    if (!window || window != window_ || !pendingWindowSize_ || pendingWindowSize_->token != token)
        return;
    const QSize size = pendingWindowSize_->contentSize;
    // Cleared before resizing, so a size asked for during the resize queues its own timer instead
    // of being written into a request already used up.
    pendingWindowSize_.reset();
    resizeWindow(window, size);
}

void EditDownloadWindowPresenter::resizeWindow(EditDownloadWindow* window, QSize contentSize)
{
    // Qt keeps a top-level's top-left corner on resize: the window grows and
    // shrinks at the bottom, its top edge fixed. The change is not animated.
    const QSize current = window->size();
    // Both sizes are whole pixels, so a difference within 0.5 means they are equal: 616 against
    // 616 stops here, 616 against 617 goes on.
    if (std::abs(current.width() - contentSize.width()) <= 0.5
        && std::abs(current.height() - contentSize.height()) <= 0.5)
        return;
    window->setFixedSize(contentSize);
}

// --- free space ------------------------------------------------------------------

bool EditDownloadWindowPresenter::hasInsufficientSpace(
    const std::optional<TorrentEditDownloadDraft>& draft, std::optional<qint64> availableSpaceBytes)
{
    // Unknown free space never counts as too little, and an exact fit is enough: for 1000 selected
    // bytes, 999 free gives true, 1000 gives false. Both paths are normalized, so two spellings
    // that normalize alike count as the same folder.
    return draft && normalizedDirectoryPath(draft->savePath) != normalizedDirectoryPath(draft->originalSavePath)
        && availableSpaceBytes && *availableSpaceBytes < draft->selectedSize();
}

bool EditDownloadWindowPresenter::hasInsufficientSpace() const
{
    return hasInsufficientSpace(model_->draft(), model_->availableSpaceBytes());
}

void EditDownloadWindowPresenter::refreshAvailableSpace(const QString& path)
{
    const QString normalized = normalizedDirectoryPath(path);
    // Done even for an empty path, so a read of the previous folder cannot fill in a value
    // afterwards.
    cancelAvailableSpaceRefresh();
    if (normalized.isEmpty()) {
        model_->setAvailableSpaceBytes(std::nullopt);
        model_->setRefreshingSpace(false);
        return;
    }
    TorrentStore* store = model_->store();
    // A value read in the last 30 s shows at once; the read below replaces it.
    model_->setAvailableSpaceBytes(
        store ? store->useCases().fileManager().cachedAvailableSpace(normalized) : std::nullopt);
    // Set before the read starts, because the coroutine runs at once up to its first wait. Without
    // a store it has none and finishes inside the call, clearing the flag; set afterwards, the
    // flag would stay on.
    model_->setRefreshingSpace(true);
    auto reading = readAvailableSpace(this, availableSpaceGeneration_, normalized);
    Q_UNUSED(reading);
}

QCoro::Task<> EditDownloadWindowPresenter::readAvailableSpace(
    QPointer<EditDownloadWindowPresenter> self, quint64 generation, QString path)
{
    if (!self)
        co_return;
    std::optional<qint64> result;
    if (QPointer<TorrentStore> store = self->model_->store()) {
        // Joins a read of the same folder already in flight.
        auto reading = store->useCases().fileManager().availableSpace(path, false);
        result = co_await reading;
    }
    // An outdated read leaves the refreshing flag as it is: a newer refresh has set it for itself,
    // and a closing window has cleared it.
    if (!self || self->availableSpaceGeneration_ != generation)
        co_return;
    const auto& draft = self->model_->draft();
    // A newer folder owns the display.
    if (normalizedDirectoryPath(draft ? draft->savePath : QString()) != path)
        co_return;
    self->model_->setAvailableSpaceBytes(result);
    self->model_->setRefreshingSpace(false);
}

// --- folder chooser ----------------------------------------------------------------

void EditDownloadWindowPresenter::chooseDownloadFolder()
{
    const auto& draft = model_->draft();
    // One chooser at a time: a further request does nothing until the open one has answered.
    if (!draft || choosingFolder_)
        return;
    auto running = runFolderChooser(this, draft->savePath);
    Q_UNUSED(running);
}

QCoro::Task<> EditDownloadWindowPresenter::runFolderChooser(
    QPointer<EditDownloadWindowPresenter> self, QString startFolder)
{
    // No test of the pointer is needed yet: the coroutine starts inside chooseDownloadFolder(), so
    // the presenter is there until the first wait.
    self->choosingFolder_ = true;
    // After the wait this pointer is only compared with null, never followed, as the window may be
    // gone by then. The comparison makes the dismissed breadcrumb match the presented one.
    QWidget* host = self->window_;
    const QVariantMap data { { QStringLiteral("reason"), QStringLiteral("edit_download_folder_panel_modal") } };
    if (!host)
        lifecycleBreadcrumb(QStringLiteral("modal_presented"), data);
    auto choosing = self->chooseFolder_(host, startFolder);
    const std::optional<QString> chosen = co_await choosing;
    if (!self)
        co_return;
    self->choosingFolder_ = false;
    if (!host)
        lifecycleBreadcrumb(QStringLiteral("modal_dismissed"), data);
    if (chosen && !chosen->isEmpty())
        self->applyChosenFolder(*chosen);
}

void EditDownloadWindowPresenter::applyChosenFolder(const QString& path)
{
    if (path.isEmpty())
        return;
    // Works on the text alone, without looking at the disk: "/data/films/../music/" becomes
    // "/data/music".
    const QString standardized = QDir::cleanPath(path);
    // The draft gets the folder before the read starts, since a read whose path is not the draft's
    // is dropped when it ends.
    model_->updateDraft([&](TorrentEditDownloadDraft& draft) { draft.savePath = standardized; });
    refreshAvailableSpace(standardized);
}

// --- start-mode popup ----------------------------------------------------------------

void EditDownloadWindowPresenter::showStartPicker(const QRect& anchorRectInScreen)
{
    const auto& draft = model_->draft();
    // A seeding task gets no start-mode choice.
    if (!draft || draft->state == TorrentState::Seeding)
        return;
    // Starts from a closed state, so a popup that is already open is set up again for the new
    // field position and the present draft.
    closeStartPicker();
    startPickerAnchorRect_ = anchorRectInScreen;
    model_->setShowingStartPicker(true);

    // A completed task gets two rows, without the schedule; other tasks that reach this point get
    // three. selectStartMode() refuses a schedule by the same states.
    const bool showsSchedule = draft->state != TorrentState::Completed;
    const int height
        = TorrentStartModePickerPopupContent::cardHeight(showsSchedule ? 3 : 2) + 2 * AddTorrentPopupMetrics::margin;
    if (!startPicker_) {
        startPicker_
            = new TorrentStartModePickerPopupContent(anchorRectInScreen.width(), draft->startMode, showsSchedule, {});
        startPicker_->setObjectName(QStringLiteral("editDownloadStartPickerPopup"));
    }
    startPicker_->setCardWidth(anchorRectInScreen.width());
    startPicker_->setSelectedMode(draft->startMode);
    startPicker_->setShowsScheduleOption(showsSchedule);
    // The popup is reused, so a row hovered when it was last closed would otherwise still look
    // hovered.
    startPicker_->setHoveredMode(std::nullopt);
    startPicker_->setOnSelect([self = QPointer(this)](TorrentImportStartMode mode) {
        if (self)
            self->selectStartMode(mode);
    });
    if (window_) {
        QWidget* layer = window_->contentLayer();
        if (startPicker_->parentWidget() != layer)
            startPicker_->setParent(layer);
        // The position is kept relative to the layer so that the event filter can map it back to
        // the screen later, wherever the window is by then.
        startPickerAnchorInWindow_ = layer->mapFromGlobal(anchorRectInScreen.topLeft());
        const QRect anchor(startPickerAnchorInWindow_, anchorRectInScreen.size());
        startPicker_->setGeometry(
            addTorrentPopupFrame(anchor, height, AddTorrentPopupMetrics::startModeGap, layer->rect()));
        startPicker_->raise();
        startPicker_->show();
    }
    installEventFilterIfNeeded();
}

void EditDownloadWindowPresenter::closeStartPicker()
{
    // Calling this with no popup open changes nothing: the flag is already off, the filter is
    // removed only if installed, and hiding a hidden widget has no effect.
    model_->setShowingStartPicker(false);
    removeEventFilter();
    if (startPicker_) {
        startPicker_->hide();
        startPicker_->setOnSelect({});
    }
}

void EditDownloadWindowPresenter::selectStartMode(TorrentImportStartMode mode)
{
    const auto& draft = model_->draft();
    if (!draft)
        return;
    if (mode == TorrentImportStartMode::ScheduleDownload) {
        // Finished tasks are not scheduled; the popup stays.
        if (draft->state == TorrentState::Seeding || draft->state == TorrentState::Completed)
            return;
    }
    const QDateTime now = clock_();
    model_->updateDraft([&](TorrentEditDownloadDraft& edited) {
        // Choosing the schedule again once its time has passed starts over at
        // the next whole hour; coming from another mode keeps the stored time.
        if (mode == TorrentImportStartMode::ScheduleDownload
            && edited.startMode == TorrentImportStartMode::ScheduleDownload && !(edited.scheduledStartDate > now))
            edited.scheduledStartDate = TorrentImportDraft::defaultScheduledStartDate(now);
        // Set last, because the test above needs the mode the draft had before this choice.
        edited.startMode = mode;
    });
    model_->setErrorMessage(std::nullopt);
    closeStartPicker();
}

// --- application events ----------------------------------------------------------------

void EditDownloadWindowPresenter::installEventFilterIfNeeded()
{
    if (filteringEvents_)
        return;
    // An application filter is called for the events of every object in this thread, so it is
    // installed only for as long as the popup needs it.
    qApp->installEventFilter(this);
    filteringEvents_ = true;
}

void EditDownloadWindowPresenter::removeEventFilter()
{
    if (!filteringEvents_)
        return;
    // The application object may already be gone when the destructor gets here.
    if (qApp)
        qApp->removeEventFilter(this);
    filteringEvents_ = false;
}

bool EditDownloadWindowPresenter::eventFilter(QObject* watched, QEvent* event)
{
    // Widgets only: the same input also passes through their QWindow first.
    if (!watched->isWidgetType() || !model_->isShowingStartPicker())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // The second press of a quick pair arrives as a double click instead of a press, so it is
    // judged the same way.
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton && mouse->button() != Qt::RightButton)
            return false;
        auto* target = static_cast<QWidget*>(watched);
        const QPoint at = mouse->globalPosition().toPoint();
        bool keeps = false;
        // A press in another window never keeps it: on Wayland every window
        // believes it sits at the screen's origin, so positions alone could match.
        if (window_ && target->window() == window_) {
            // Mapped at the time of the press, so a window moved since the popup opened still
            // gives the field's true place. Only the size comes from the rectangle first given.
            const QRect anchor(
                window_->contentLayer()->mapToGlobal(startPickerAnchorInWindow_), startPickerAnchorRect_.size());
            // A press on the field itself keeps the popup open here; what it does then is up to
            // the field that receives it.
            keeps = anchor.contains(at)
                || (startPicker_ && startPicker_->isVisible()
                    && QRect(startPicker_->mapToGlobal(QPoint(0, 0)), startPicker_->size()).contains(at));
        }
        if (!keeps)
            closeStartPicker();
        // The press still reaches what it was aimed at.
        return false;
    }
    // Escape arrives first as a shortcut override. Accepting that makes Qt send it on as a key
    // press instead of triggering a shortcut, and the popup closes on that press. Closed at the
    // override, it would no longer be showing when the press came, and the press would go through
    // to the window.
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // While a Qt popup such as a menu is open, Escape is left to it.
        if (key->key() != Qt::Key_Escape || QApplication::activePopupWidget())
            return false;
        // Escape closes the popup before the window.
        if (event->type() == QEvent::KeyPress)
            closeStartPicker();
        event->accept();
        return true;
    }
    default:
        return false;
    }
}

} // namespace vx
