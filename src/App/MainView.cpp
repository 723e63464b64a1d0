/*
 * Builds the main window's content, a sidebar beside a task column, and keeps it in step with the
 * torrent store. Search text, filter, sorting and selection are held here as plain state, and the
 * visible list is worked out from them and the store's tasks on demand. A store change leads to
 * refresh(), which redraws the task area and toolbar, restarts the loading of file lists if
 * needed, and then emits stateChanged(). The add sheet opens and closes through one setter, whose
 * closing path clears the sheet's input and lets a waiting alert follow.
 */
#include "App/MainView.h"
#include "App/MainViewSupport.h"
#include "App/MainWindow/SelectedTaskDeletion.h"
#include "App/MainWindow/StatisticsMenu.h"
#include "App/MainWindow/TorrentDropImport.h"

#include "Features/Torrents/Application/Security/TorrentSecurityScanCoordinator.h"
#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Features/Torrents/Import/TorrentImportFlowController.h"
#include "Features/Torrents/Views/TaskList/TorrentEmptyView.h"
#include "Features/Torrents/Views/TaskList/TorrentListView.h"
#include "Shared/Analytics/AnalyticsService.h"
#include "Shared/CrashReporting/Breadcrumbs.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Platform/AppNotificationNames.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Appearance/ColorResource.h"
#include "Shared/UI/Indicators/InsufficientDiskSpaceBanner.h"
#include "Shared/UI/Toasts/ToastHost.h"
#include "Shared/UI/Toasts/ToastPresenter.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QMessageBox>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace vx {

using namespace main_view_detail;

namespace {

    QString modeName(AddTorrentSheet::Mode mode)
    {
        return mode == AddTorrentSheet::Mode::Magnet ? QStringLiteral("magnet") : QStringLiteral("torrent");
    }

} // namespace

// Compares only the texts and the duplicate's ID; a difference in anything else the content
// carries does not count.
bool MainAlertContent::sameAppearance(const MainAlertContent& other) const
{
    return title == other.title && message == other.message && buttonTitle == other.buttonTitle
        && cancelButtonTitle == other.cancelButtonTitle && duplicateTorrentID == other.duplicateTorrentID;
}

// The store must not be null, as it is dereferenced at once. The later initialisers read
// dependencies_ and not the parameter, which has been moved from by then; dependencies_ must
// therefore stay declared before the members that use it.
MainView::MainView(Dependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , dependencies_(std::move(dependencies))
    , store_(*dependencies_.store)
    , sortConfigurations_(TorrentSortConfiguration::defaultsBySidebarItem())
    , downloadPath_(dependencies_.downloadPath)
    , reduceMotion_(dependencies_.reduceMotion)
{
    setObjectName(QStringLiteral("mainView"));
    toastPresenter_ = new ToastPresenter(this);

    // The widgets must exist before anything below can call refresh(), which uses the task stack,
    // the list and the banner row without null checks.
    buildLayout();
    buildImport();
    buildDeletionAndStatistics();
    ToastHost::install(this, toastPresenter_);

    connect(&toolbarContentWidth_, &DeferredToolbarWidth::valueChanged, this, &MainView::updateToolbar);
    connect(&store_, &TorrentStore::tasksChanged, this, &MainView::refresh);
    connect(&store_, &TorrentStore::hasInsufficientDiskSpaceChanged, this, &MainView::refresh);
    if (dependencies_.securityScanCoordinator) {
        connect(dependencies_.securityScanCoordinator, &TorrentSecurityScanCoordinator::pendingOutcomesChanged, this,
            &MainView::presentNextSecurityScanOutcome);
    }

    // Keys, the task column's resizes (the width probe) and the window's state.
    qApp->installEventFilter(this);
    // The connections above report later changes only, so the first state is drawn by a direct
    // call.
    refresh();
}

MainView::~MainView()
{
    // The file list coroutine can outlive the view; cancelling makes it stop at its next check.
    fileDetailsCancellation_.cancel();
    // Cut the boxes' signals while the members still exist. A box that closes later in the
    // teardown would otherwise reach a view whose fields are already destroyed.
    if (mainAlertBox_)
        mainAlertBox_->disconnect(this);
    if (securityScanBox_)
        securityScanBox_->disconnect(this);
}

// --- layout ------------------------------------------------------------------------------

void MainView::buildLayout()
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    outer->addWidget(splitter);

    // A plain widget stands in when there is no sidebar factory, so the sidebar is index 0 and the
    // task column index 1 in either case, as the stretch factors below expect.
    sidebar_ = dependencies_.makeSidebar ? dependencies_.makeSidebar(*this, splitter) : new QWidget(splitter);
    splitter->addWidget(sidebar_);

    detailColumn_ = new QWidget(splitter);
    detailColumn_->setObjectName(QStringLiteral("taskColumn"));
    detailColumn_->setMinimumSize(450, 400);
    splitter->addWidget(detailColumn_);
    splitter->setStretchFactor(0, 0);
    // Extra width goes to the task column: when the window grows by 200 pixels, the sidebar keeps
    // its width and the column takes the 200.
    splitter->setStretchFactor(1, 1);

    auto* column = new QVBoxLayout(detailColumn_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    toolbar_ = new QWidget(detailColumn_);
    toolbar_->setObjectName(QStringLiteral("mainToolbar"));
    auto* row = new QHBoxLayout(toolbar_);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(6);
    buildToolbar(row);
    updateToolbarIcons();
    column->addWidget(toolbar_);

    // The task area: one of the list, the empty view and the empty-search
    // text, with the bottom slot laid over its lower edge.
    auto* area = new QWidget(detailColumn_);
    taskAreaContainer_ = area;
    auto* areaLayout = new QGridLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    taskArea_ = new QStackedWidget(area);
    // The list view reports what the user asks for, and the work is done here. Both delete
    // requests end in the same method; the flag alone says whether the files go too.
    listView_ = new TorrentListView(store_,
        TorrentListView::Callbacks {
            .onBackgroundTap = [this] { resignMainWindowFirstResponder(); },
            .onStartSelectedTorrents = [this] { startSelectedTorrents(); },
            .onStopSelectedTorrents = [this] { stopSelectedTorrents(); },
            .onDeleteSelectedTasks = [this] { requestDeleteSelectedTasks(false); },
            .onDeleteSelectedTasksAndFiles = [this] { requestDeleteSelectedTasks(true); },
        },
        taskArea_);
    connect(listView_, &TorrentListView::selectionEdited, this, &MainView::setMultiSelection);
    // The window hands the desktop's Reduce Motion on, so one reader serves both.
    listView_->setReduceMotion(reduceMotion_);
    emptyView_
        = new TorrentEmptyView(TorrentEmptyView::Callbacks {
                                   .onAddTorrent = [this] { presentAddTorrentSheet(AddTorrentSheet::Mode::Torrent); },
                                   .onSubmitLink = [this](const QString& link) { addLinkFromEmptyState(link); },
                               },
            taskArea_);
    searchEmptyLabel_ = new QLabel(taskArea_);
    searchEmptyLabel_->setObjectName(QStringLiteral("torrentSearchEmptyState"));
    searchEmptyLabel_->setAccessibleName(QStringLiteral("torrentSearchEmptyState"));
    searchEmptyLabel_->setAlignment(Qt::AlignCenter);
    // Markup characters in the message are shown literally and not read as rich text.
    searchEmptyLabel_->setTextFormat(Qt::PlainText);
    QFont emptyFont = searchEmptyLabel_->font();
    emptyFont.setPixelSize(12);
    emptyFont.setWeight(QFont::Medium);
    searchEmptyLabel_->setFont(emptyFont);
    taskArea_->addWidget(listView_);
    taskArea_->addWidget(emptyView_);
    taskArea_->addWidget(searchEmptyLabel_);
    areaLayout->addWidget(taskArea_, 0, 0);

    bottomSlot_ = new QWidget(area);
    bottomSlot_->setObjectName(QStringLiteral("taskAreaBottomSlot"));
    bottomSlot_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto* slotLayout = new QVBoxLayout(bottomSlot_);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    bottomSlot_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    // This is the same grid cell as the stack, so the two overlap, and the slot lies on top
    // because it was created later. The bottom alignment and the Maximum height policy keep it no
    // taller than its content needs, which leaves the rest of the list uncovered.
    areaLayout->addWidget(bottomSlot_, 0, 0, Qt::AlignBottom);
    column->addWidget(area, 1);

    // The banner takes no room while hidden.
    bannerRow_ = new QWidget(detailColumn_);
    auto* bannerLayout = new QHBoxLayout(bannerRow_);
    bannerLayout->setContentsMargins(10, 0, 0, 0);
    banner_ = new InsufficientDiskSpaceBanner(bannerRow_);
    bannerLayout->addWidget(banner_);
    bannerRow_->setVisible(false);
    column->addWidget(bannerRow_);

    sheet_ = new AddTorrentSheet(
        AddTorrentSheet::Callbacks {
            .onChooseTorrentFiles = [this](const QList<QUrl>& urls) { handleTorrentFilesSelectedFromSheet(urls); },
            .onAddMagnet = [this](const QStringList& links) { addMagnetLinksFromSheet(links); },
            .onDropTorrentProviders = [this](const QMimeData& data) { return handleDrop(data); },
            .onBatchLimitExceeded
            = [this](std::function<void()> onConfirm) { presentImportLimitAlert(std::move(onConfirm)); },
            .onCancel = [this] { closeAddTorrentSheet(); },
        },
        this);
    sheet_->setWindowModality(Qt::WindowModal);
    // The mode and the link are mirrored while the sheet is open, so the breadcrumbs at closing
    // name the mode last used. A sheet opened for a torrent file and switched to magnet is
    // reported as "magnet".
    connect(sheet_, &AddTorrentSheet::modeChanged, this,
        [this](AddTorrentSheet::Mode mode) { addTorrentSheetMode_ = mode; });
    connect(sheet_, &AddTorrentSheet::magnetLinkChanged, this, [this](const QString& text) { magnetLink_ = text; });
    // The sheet closing itself (Escape, the window manager) clears the binding too.
    connect(sheet_, &QDialog::finished, this, [this] { setShowingAddTorrentSheet(false); });
}

QWidget* MainView::currentTaskAreaContent() const
{
    return taskArea_->currentWidget();
}

// Null while the banner is not on screen. isVisible() also needs every ancestor to be shown, so
// the result is null before the window appears, even when space is short.
QWidget* MainView::diskSpaceBanner() const
{
    return bannerRow_->isVisible() ? banner_ : nullptr;
}

// --- derived state -------------------------------------------------------------------------

bool MainView::isSearchActive() const
{
    // Text of nothing but blanks does not count as a search.
    return !torrentSearchText_.trimmed().isEmpty();
}

// A search runs over all tasks whatever the sidebar says, and so does a sidebar without a
// selection. With another item selected, typing "abc" gives All, and clearing the text gives the
// selected item again.
SidebarItem MainView::effectiveSidebarItem() const
{
    return isSearchActive() ? SidebarItem::All : selection_.value_or(SidebarItem::All);
}

// Follows the effective item, so during a search this is the sorting of All. An item without an
// entry gets the default configuration.
TorrentSortConfiguration MainView::currentSortConfiguration() const
{
    const auto entry = sortConfigurations_.find(effectiveSidebarItem());
    return entry == sortConfigurations_.end() ? TorrentSortConfiguration {} : entry->second;
}

// Composed anew on each call, with no cache to keep valid. Callers that need the list more than
// once in a pass should keep the result.
TorrentTaskViewStates MainView::visibleTorrents() const
{
    return composeTaskList(
        store_.tasks(), selection_, selectedFileTypeFilter_, torrentSearchText_, sortConfigurations_);
}

TorrentTaskViewStates MainView::bulkSelectableVisibleTorrents() const
{
    TorrentTaskViewStates selectable;
    for (const TorrentTaskViewState& task : visibleTorrents()) {
        if (task.state != TorrentState::Checking)
            selectable.append(task);
    }
    return selectable;
}

// Tasks being checked stay in this list, marked false, whereas bulkSelectableVisibleTorrents()
// leaves them out. With A being checked and B not, this gives A false and B true, and the other
// method gives B alone.
TorrentSelectionItems MainView::selectionItems() const
{
    TorrentSelectionItems items;
    for (const TorrentTaskViewState& task : visibleTorrents())
        items.append({ task.id, task.state != TorrentState::Checking });
    return items;
}

// The result follows the visible order and leaves out selected IDs that are hidden or being
// checked. With A, B and C selected, and B, C and D visible while C is being checked, only B is
// returned.
TorrentTaskViewStates MainView::selectedTorrents() const
{
    TorrentTaskViewStates selected;
    for (const TorrentTaskViewState& task : bulkSelectableVisibleTorrents()) {
        if (multiSelection_.selectedIDs.contains(task.id))
            selected.append(task);
    }
    return selected;
}

// No value means that neither a filter nor a search is in use, so file lists are not needed. An
// empty list means they are needed but no task lacks one. The IDs come from all the store's tasks,
// not just the visible ones.
std::optional<QStringList> MainView::fileDetailsPreparationRequest() const
{
    if (selectedFileTypeFilter_ == TorrentFileTypeFilter::AllTypes && !isSearchActive())
        return std::nullopt;
    QStringList ids;
    for (const TorrentTaskViewState& task : store_.tasks()) {
        if (task.files.isEmpty())
            ids.append(task.id);
    }
    return ids;
}

// --- updates -------------------------------------------------------------------------------

void MainView::refresh()
{
    // A step below may cause a signal that leads back here; such a nested call is dropped.
    if (isUpdating_)
        return;
    isUpdating_ = true;
    // Comes first because updateTaskArea() hands multiSelection_ to the list.
    reconcileTorrentSelection();
    updateTaskArea(visibleTorrents());
    updateToolbar();
    updateFileDetailsPreparation();
    // Cleared before the signal, so that a listener which changes something can start a full
    // refresh of its own.
    isUpdating_ = false;
    Q_EMIT stateChanged();
}

void MainView::updateTaskArea(const TorrentTaskViewStates& visible)
{
    // The order of the cases matters: the empty-search text needs an active search, so a file type
    // filter that matches nothing falls through to the empty view, as a store without tasks does.
    if (isSearchActive() && visible.isEmpty()) {
        searchEmptyLabel_->setText(noMatchingTasksMessage());
        QPalette palette = searchEmptyLabel_->palette();
        palette.setColor(QPalette::WindowText,
            colorValue(ColorResource::Gray50, this->palette().color(QPalette::Window).lightnessF() < 0.5));
        searchEmptyLabel_->setPalette(palette);
        taskArea_->setCurrentWidget(searchEmptyLabel_);
    } else if (!visible.isEmpty()) {
        // The rows go in before the selection, so that the selection refers to tasks the list
        // already has.
        listView_->setTasks(visible);
        listView_->setSelection(multiSelection_);
        listView_->setScrollRequest(scrollRequest_);
        taskArea_->setCurrentWidget(listView_);
    } else {
        taskArea_->setCurrentWidget(emptyView_);
    }
    bannerRow_->setVisible(store_.hasInsufficientDiskSpace());
    placeStatisticsButton(true);
    sweepStaleImportCopiesOnce();
}

void MainView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateToolbarIcons();
    if (event->type() == QEvent::LanguageChange) {
        // Forgotten before refresh(), so that menus built in the old language no longer count as
        // current.
        builtSortMenuFor_.reset();
        builtFilterMenuFor_.reset();
        refresh();
    }
}

// --- file lists for filtering and search ---------------------------------------------------

void MainView::updateFileDetailsPreparation()
{
    // This runs on every refresh, so an unchanged request must leave the running load alone. As
    // lists arrive the request shrinks: with A, B and C wanted, the refresh after A's files are in
    // asks for B and C, which cancels the old run and starts one for those two.
    std::optional<QStringList> request = fileDetailsPreparationRequest();
    if (request == fileDetailsRequest_)
        return;
    fileDetailsCancellation_.cancel();
    // Each run gets its own source, so cancelling the old run does not stop the new one.
    fileDetailsCancellation_ = CancellationSource();
    fileDetailsRequest_ = std::move(request);
    if (!fileDetailsRequest_ || fileDetailsRequest_->isEmpty())
        return;
    auto work = prepareFileDetails(*fileDetailsRequest_, fileDetailsCancellation_.token());
    Q_UNUSED(work); // runs on; the coroutine frees itself at its end
}

// The arguments are taken by value because the coroutine goes on after the caller has returned.
// Past its first line it uses only locals and no member of the view, so it may resume after the
// view is gone.
QCoro::Task<> MainView::prepareFileDetails(QStringList ids, CancellationToken cancellation)
{
    QPointer<TorrentStore> store(&store_);
    for (const QString& id : ids) {
        // Checked before each fetch: a cancelled run still finishes the fetch it is waiting for,
        // but starts no other. The store may also have been destroyed during the wait.
        if (cancellation.isCancelled() || !store)
            co_return;
        // One task at a time: each list is fetched from the engine in turn.
        auto files = co_await store->loadFileDetails(TorrentTaskID(id), false);
        Q_UNUSED(files); // reaches the window through the store's publication
    }
}

// --- appearance, background and the window's hooks --------------------------------------------

void MainView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    watchWindow();
    // Spontaneous events come from the window system, such as a restore from the minimised state;
    // only a show made by the application counts as an appearance.
    if (!event->spontaneous())
        handleAppear();
}

void MainView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Minimising the window must not stop file preparations, so hides that come from the window
    // system are passed over.
    if (event->spontaneous())
        return;
    // The hook takes precedence: when it is set, the import flow is not called as well.
    // handleDownloadPathChange() chooses in the same way.
    if (dependencies_.import.cancelFilePreparations)
        dependencies_.import.cancelFilePreparations();
    else if (dependencies_.importFlow)
        dependencies_.importFlow->cancelFilePreparations();
}

// Asked again at each show, since window() gives another result once the view is placed in a
// different window.
void MainView::watchWindow()
{
    QWidget* top = window();
    if (top == watchedWindow_)
        return;
    // The application-wide filter sees its state changes and its closing.
    watchedWindow_ = top;
}

// Runs on each show made by the application, not just the first. The queued commands and the scan
// outcome are looked at every time, while the session start is scheduled once per view.
void MainView::handleAppear()
{
    LogManager::info(u"[MainView] Main view appeared; preparing initial session"_s, LogCategory::Ui);
    drainPendingAppCommands();
    if (!didScheduleInitialSessionInitialization_) {
        // Set before the test for a disabled session, so that case is also settled, and logged,
        // only once.
        didScheduleInitialSessionInitialization_ = true;
        if (dependencies_.disablesTorrentSession) {
            LogManager::info(u"[MainView] Torrent session disabled for test environment"_s, LogCategory::Ui);
        } else {
            // After the first frame: the window shows before the engine starts.
            QPointer<TorrentStore> store(&store_);
            // The call is dropped if the view is destroyed before the event loop gets to it; the
            // guarded pointer covers a store that goes first.
            QMetaObject::invokeMethod(
                this,
                [store] {
                    if (!store)
                        return;
                    LogManager::info(
                        u"[MainView] Initializing torrent session after initial UI work"_s, LogCategory::Ui);
                    store->initializeSession();
                },
                Qt::QueuedConnection);
        }
    }
    // Outcomes that were pending before the constructor made its connection raised no signal here,
    // so they are asked for now.
    presentNextSecurityScanOutcome();
    if (dependencies_.import.afterAppear)
        dependencies_.import.afterAppear();
}

void MainView::drainPendingAppCommands()
{
    if (!dependencies_.takePendingAppCommands)
        return;
    const QList<AddTorrentSheet::Mode> commands = dependencies_.takePendingAppCommands();
    // All commands share one sheet, so the last one decides its mode: Torrent followed by Magnet
    // leaves a single sheet open in magnet mode.
    for (AddTorrentSheet::Mode mode : commands)
        presentAddTorrentSheet(mode);
}

void MainView::handleAppNotification(const QString& name)
{
    // A queue change names no mode itself, so the commands are fetched from the queue. Other names
    // are ignored.
    if (name == AppNotificationNames::addTorrent())
        presentAddTorrentSheet(AddTorrentSheet::Mode::Torrent);
    else if (name == AppNotificationNames::addMagnet())
        presentAddTorrentSheet(AddTorrentSheet::Mode::Magnet);
    else if (name == AppNotificationNames::appCommandQueueDidChange())
        drainPendingAppCommands();
}

void MainView::handleBackgroundPhase()
{
    if (store_.isPreparingForApplicationTermination()) {
        LogManager::debug(
            u"[MainView] Background resume-data save skipped during application termination"_s, LogCategory::Ui);
        return;
    }
    LogManager::info(u"[MainView] Scene moved to background; saving resume data"_s, LogCategory::Ui);
    // Covers all the store's tasks, whatever the search or filter shows.
    store_.scheduleResumeDataCheckpoint(store_.tasks(), SaveTorrentResumeDataUseCase::Mode::Explicit);
}

void MainView::handleDownloadPathChange(const QString& path)
{
    if (path == downloadPath_)
        return;
    downloadPath_ = path;
    if (dependencies_.import.applyDownloadPath)
        dependencies_.import.applyDownloadPath(path);
    else if (dependencies_.importFlow)
        dependencies_.importFlow->applyDownloadPath(path);
}

// --- add sheet ----------------------------------------------------------------------------

void MainView::presentAddTorrentSheet(AddTorrentSheet::Mode mode)
{
    LogManager::debug(u"[AddTorrent][UI] presentAddTorrentSheet mode="_s + modeName(mode), LogCategory::Ui);
    breadcrumb(QStringLiteral("add_torrent_sheet_presented"), QStringLiteral("torrent.import"),
        { { QStringLiteral("mode"), modeName(mode) } });
    addTorrentSheetMode_ = mode;
    // The mode is set before the sheet is shown, and also when it is already open, in which case
    // the request only switches it.
    sheet_->setMode(mode);
    setShowingAddTorrentSheet(true);
}

void MainView::closeAddTorrentSheet()
{
    breadcrumb(QStringLiteral("add_torrent_sheet_close_requested"), QStringLiteral("ui.lifecycle"),
        { { QStringLiteral("mode"), modeName(addTorrentSheetMode_) } });
    setShowingAddTorrentSheet(false);
}

// Every opening and closing passes through here, so the work that follows a closing runs once per
// closing. A call that changes nothing returns at once. After Escape the dialog is already hidden
// when finished() arrives, so close() is skipped and only the clean-up runs.
void MainView::setShowingAddTorrentSheet(bool showing)
{
    if (showingAddTorrentSheet_ == showing)
        return;
    showingAddTorrentSheet_ = showing;
    if (showing) {
        if (!sheet_->isVisible())
            sheet_->open();
    } else if (sheet_->isVisible()) {
        const QSignalBlocker blocker(sheet_); // its finished() must not come back here
        sheet_->close();
    }
    handleAddTorrentSheetPresentationChange(showing);
}

void MainView::handleAddTorrentSheetPresentationChange(bool showing)
{
    if (showing)
        return;
    // Recorded before the resets below, which would otherwise make every dismissal report the
    // torrent mode.
    breadcrumb(QStringLiteral("add_torrent_sheet_dismissed"), QStringLiteral("ui.lifecycle"),
        { { QStringLiteral("mode"), modeName(addTorrentSheetMode_) },
            { QStringLiteral("had_pending_alert"), !alertQueue_.empty() && !currentAlert_ } });
    // presentAddTorrentSheet() sets the mode but not the link, so a link left here would turn up
    // in the next sheet.
    magnetLink_.clear();
    sheet_->setMagnetLink(QString());
    addTorrentSheetMode_ = AddTorrentSheet::Mode::Torrent;
    sheet_->setMode(AddTorrentSheet::Mode::Torrent);
    // Comes last, when the sheet is closed and its state reset, so that an alert which had to wait
    // can have its turn.
    scheduleNextMainAlert(true);
}

} // namespace vx
