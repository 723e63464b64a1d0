#pragma once

#include "App/DeferredToolbarWidth.h"
#include "App/ToolbarLayout.h"
#include "Features/Torrents/Application/UseCases/TorrentAction.h"
#include "Features/Torrents/Application/UseCases/TorrentRemoveResult.h"
#include "Features/Torrents/Model/SidebarItem.h"
#include "Features/Torrents/Model/TorrentMultiSelectionState.h"
#include "Features/Torrents/Model/TorrentTaskID.h"
#include "Features/Torrents/Model/TorrentTaskListFilter.h"
#include "Features/Torrents/Model/TorrentTaskViewState.h"
#include "Features/Torrents/Views/AddTorrent/AddTorrentSheet.h"
#include "Features/Torrents/Views/TaskList/TorrentListScrollRequest.h"
#include "Features/Torrents/Views/TorrentSecurityScanAlert.h"
#include "Shared/Concurrency/Core/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QLabel;
class QMenu;
class QPropertyAnimation;
class QMessageBox;
class QMimeData;
class QStackedWidget;
class QTimer;
class QToolButton;
class QHBoxLayout;

namespace vx {

class AnalyticsService;
class InsufficientDiskSpaceBanner;
class ToastPresenter;
class ToolbarSearchField;
class TorrentEmptyView;
class TorrentListView;
class TorrentStore;
class MainViewFilterButton;
class SelectedTaskDeletion;
class StatisticsButton;
class StatisticsMenu;
class TorrentDropImport;
class TorrentSecurityScanCoordinator;
class TorrentImportFlowController;
class TorrentImportPreparationResult;
struct TorrentImportDraft;

// One main-window alert: texts already localized, an optional cancel button,
// the task an alert about a duplicate refers to, and the buttons' actions.
struct MainAlertContent {
    QString title;
    QString message;
    QString buttonTitle;
    std::optional<QString> cancelButtonTitle; // none: a single button
    std::optional<QString> duplicateTorrentID;
    std::function<void()> onConfirm;
    std::function<void()> onCancel;

    bool hasActions() const { return bool(onConfirm) || bool(onCancel); }
    // Same texts, buttons and duplicate task; actions are not compared.
    bool sameAppearance(const MainAlertContent& other) const;
};

// The content of the main window: the sidebar beside the task column, whose
// toolbar (sort, file-type filter, search, add) decides which of the store's
// tasks the list shows. It owns the window's view state - sidebar item,
// selection, search, filter, sort per sidebar item, the add sheet and the
// main alert - and installs the window's hooks: the selection keys, the
// appear and background handlers and the add sheet's bindings.
//
// What it needs from the rest of the application comes in through
// Dependencies, so the shell and the import flow are wired by the composition
// root. Main thread only.
class MainView final : public QWidget {
    Q_OBJECT
public:
    // The import flow's entries. The window has already cut every batch to 10
    // items, asked the import-limit question and written dropped torrent data
    // to a file; `deferred` asks for the draft's window on a later turn.
    struct ImportHooks {
        // A `.torrent` file to prepare: chosen in the sheet, dropped in place or a dropped copy.
        std::function<void(const QString& path, bool deferred)> enqueueFilePreparation;
        // One magnet link or info-hash: from the sheet, a drop or the empty list's field.
        std::function<void(const QString& link, bool deferred)> importLink;
        std::function<void(const QString&)> applyDownloadPath;
        // The window went away: pending file preparations end.
        std::function<void()> cancelFilePreparations;
        // Run at every appearance, after the session start was considered.
        std::function<void()> afterAppear;
    };

    struct Dependencies {
        TorrentStore* store = nullptr; // required
        AnalyticsService* analytics = nullptr; // none: no usage events
        // Takes the queued add commands (true = magnet) and empties the queue.
        std::function<QList<AddTorrentSheet::Mode>()> takePendingAppCommands;
        ImportHooks import;
        // The import flow the window hands its files and links to; an import
        // hook, when set, takes its part instead. None: imports are only logged.
        TorrentImportFlowController* importFlow = nullptr;
        // Every task action of the window; none: the store's dispatch.
        std::function<void(const TorrentAction&)> dispatch;
        // Removals for the delete commands; none: the store's.
        std::function<QCoro::Task<TorrentRemoveResult>(TorrentTaskID id, bool deleteFiles)> removeTorrent;
        // Told about duplicate imports so their automatic scan results stay
        // quiet; none: not told.
        TorrentSecurityScanCoordinator* securityScanCoordinator = nullptr;
        // The statistics menu's "Show Statistics"; none: only logged.
        std::function<void()> showStatistics;
        // Where dropped torrent data is copied ("<data root>/ImportedTorrents");
        // none: the application's local data folder.
        QString dataRootPath;
        // The sidebar column; none: an empty column.
        std::function<QWidget*(MainView& view, QWidget* parent)> makeSidebar;
        // Runs `callback` once after `delay` on the main thread unless `context`
        // is gone; none: a single-shot QTimer.
        std::function<void(QObject* context, std::chrono::milliseconds delay, std::function<void()> callback)>
            delayScheduler;
        bool disablesTorrentSession = false;
        QString downloadPath;
        // The desktop asks for less motion (DesktopMotionPreference) when the
        // window is made; setReduceMotion() follows its changes.
        bool reduceMotion = false;
    };

    explicit MainView(Dependencies dependencies, QWidget* parent = nullptr);
    ~MainView() override;

    // --- state ------------------------------------------------------------------------
    std::optional<SidebarItem> selection() const { return selection_; }
    const TorrentMultiSelectionState& multiSelection() const { return multiSelection_; }
    const QString& torrentSearchText() const { return torrentSearchText_; }
    bool isTorrentSearchExpanded() const { return isTorrentSearchExpanded_; }
    TorrentFileTypeFilter selectedFileTypeFilter() const { return selectedFileTypeFilter_; }
    const std::map<SidebarItem, TorrentSortConfiguration>& sortConfigurations() const { return sortConfigurations_; }
    bool isShowingAddTorrentSheet() const { return showingAddTorrentSheet_; }
    AddTorrentSheet::Mode addTorrentSheetMode() const { return addTorrentSheetMode_; }
    const QString& magnetLink() const { return magnetLink_; }
    const std::optional<TorrentListScrollRequest>& scrollRequest() const { return scrollRequest_; }
    bool didScheduleInitialSessionInitialization() const { return didScheduleInitialSessionInitialization_; }
    const QString& downloadPath() const { return downloadPath_; }
    // With less motion the search field takes its width at once and the
    // statistics button moves without gliding.
    bool reduceMotion() const { return reduceMotion_; }

    // --- derived ------------------------------------------------------------------------
    bool isSearchActive() const;
    SidebarItem effectiveSidebarItem() const;
    TorrentSortConfiguration currentSortConfiguration() const;
    TorrentTaskViewStates visibleTorrents() const;
    TorrentTaskViewStates bulkSelectableVisibleTorrents() const;
    TorrentSelectionItems selectionItems() const;
    TorrentTaskViewStates selectedTorrents() const;
    // The ids of the tasks whose file lists filtering or searching needs; none
    // while neither is active.
    std::optional<QStringList> fileDetailsPreparationRequest() const;
    QString sortMenuTitle() const;
    QString searchFieldPlaceholder() const;
    ToolbarLayout currentToolbarLayout() const;

    // --- toolbar, search, sort, filter, sidebar -----------------------------------------
    void setTorrentSearchText(const QString& text);
    void expandSearchField();
    void handleSearchCollapseRequest();
    void selectFileTypeFilter(TorrentFileTypeFilter filter);
    void updateSortDimension(TorrentSortDimension dimension);
    void updateSortOrder(TorrentSortOrder order);
    void handleSidebarSelectionChanged(std::optional<SidebarItem> item);

    // --- selection and batch actions -----------------------------------------------------
    void setMultiSelection(const TorrentMultiSelectionState& selection);
    void selectAllVisibleTorrents();
    bool cancelTorrentSelectionIfNeeded();
    void startSelectedTorrents();
    void stopSelectedTorrents();
    void reconcileTorrentSelection();

    // --- appearance, background, notifications ------------------------------------------
    void handleAppear();
    void drainPendingAppCommands();
    // The in-process notifications the window listens to (AppNotificationNames):
    // the two add requests open the sheet, a queue change drains the app commands.
    void handleAppNotification(const QString& name);
    void handleBackgroundPhase();
    void handleDownloadPathChange(const QString& path);
    // The desktop's Reduce Motion choice changed; a search field still growing
    // takes its width at once.
    void setReduceMotion(bool reduceMotion);

    // --- add sheet ----------------------------------------------------------------------
    void presentAddTorrentSheet(AddTorrentSheet::Mode mode);
    void closeAddTorrentSheet();
    AddTorrentSheet* addTorrentSheet() const { return sheet_; }

    // --- imports ------------------------------------------------------------------------
    static constexpr int importBatchLimit = 10;
    // The add sheet's file callback: the `.torrent` files among `urls`, 11 or
    // more behind the import-limit question.
    void handleTorrentFilesSelectedFromSheet(const QList<QUrl>& urls);
    void submitTorrentFilesFromSheet(const QList<QUrl>& urls, int originalCount, bool forceDeferredPresentation);
    // The add sheet's link callback: the first 10 links, no question asked.
    void addMagnetLinksFromSheet(const QStringList& links);
    // The empty list's link field.
    void addLinkFromEmptyState(const QString& link);
    void submitLink(const QString& link, bool forceDeferredPresentation);
    // Drops on the window and on the sheet's drop zone; always accepted.
    bool handleDrop(const QMimeData& mimeData);
    TorrentDropImport& dropImport() const { return *dropImport_; }
    // One prepared file or link: the duplicate or the unreadable-file alert, or
    // the draft's confirmation. A dropped copy that gave no draft is deleted.
    void handleFilePreparationResult(
        const TorrentImportPreparationResult& result, bool forceDeferredPresentation, const QString& sourcePath = {});
    // Closes the add sheet and opens the draft's confirmation from the main
    // window, on a later turn when asked to or when the sheet was open.
    void presentImportDraft(const TorrentImportDraft& draft, bool forceDeferredPresentation);

    // --- deletion ------------------------------------------------------------------------
    // The list's delete commands: the confirmation for the selected tasks.
    void requestDeleteSelectedTasks(bool deleteFiles);
    SelectedTaskDeletion& taskDeletion() const { return *taskDeletion_; }

    // --- statistics ----------------------------------------------------------------------
    StatisticsButton* statisticsButton() const { return statisticsButton_; }
    StatisticsMenu& statisticsMenu() const { return *statisticsMenu_; }
    void presentStatisticsMenu();

    // --- security-scan results ------------------------------------------------------------
    // Takes the coordinator's finished scans one after another: a gone task's
    // is dropped, a safe one becomes a toast, any other opens the result alert
    // and waits for it to close.
    void presentNextSecurityScanOutcome();
    // The result alert on screen, if any.
    QMessageBox* securityScanAlertBox() const;
    void handleSecurityScanAlertAction(TorrentSecurityScanAlert::Action action);
    const std::optional<TorrentSecurityScanAlert>& securityScanAlert() const { return securityScanAlert_; }

    // --- main alert -----------------------------------------------------------------------
    // Alerts are shown one after another in the order requested; while the add
    // sheet is open the sheet is closed first and the alert follows one turn later.
    void presentMainAlert(MainAlertContent content);
    void presentImportLimitAlert(std::function<void()> onConfirm);
    void presentDuplicateTorrentAlert(const TorrentTaskViewState& task);
    void focusTorrentInAllTab(const QString& id);
    void presentUnsupportedFileAlert();
    void presentUnreadableTorrentAlert();
    // "Invalid magnet link or hash" unless the import flow reports its own text.
    void presentInvalidLinkAlert(const std::optional<QString>& message = std::nullopt);
    void confirmMainAlert();
    void cancelMainAlert();
    // The alert on screen, if any.
    QMessageBox* mainAlert() const;
    int waitingMainAlertCount() const { return int(alertQueue_.size()); }

    // --- parts, for the window and its tests ------------------------------------------------
    DeferredToolbarWidth& toolbarContentWidth() { return toolbarContentWidth_; }
    ToastPresenter& toastPresenter() const { return *toastPresenter_; }
    TorrentListView* listView() const { return listView_; }
    TorrentEmptyView* emptyView() const { return emptyView_; }
    QLabel* searchEmptyState() const { return searchEmptyLabel_; }
    QWidget* currentTaskAreaContent() const;
    QWidget* diskSpaceBanner() const;
    ToolbarSearchField* searchField() const { return searchField_; }
    QToolButton* searchButton() const { return searchButton_; }
    QToolButton* sortButton() const { return sortButton_; }
    QToolButton* addButton() const { return addButton_; }
    QToolButton* fileTypeFilterButton() const;
    // An empty container at the bottom of the task area for the statistics layer.
    QWidget* bottomSlot() const { return bottomSlot_; }
    // Recomputes the list and the toolbar from the state; runs after every
    // change of the state and every publication of the store.
    void refresh();

Q_SIGNALS:
    void stateChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildLayout();
    void buildToolbar(QHBoxLayout* row);
    void updateToolbar();
    void updateToolbarIcons();
    void rebuildSortMenu();
    void rebuildFilterMenu();
    void updateTaskArea(const TorrentTaskViewStates& visible);
    void updateFileDetailsPreparation();
    QCoro::Task<> prepareFileDetails(QStringList ids, CancellationToken cancellation);
    void handleTorrentSearchTextChange(const QString& from, const QString& to);
    void scheduleSearchReport();
    void reportSearchSubmitted();
    void clearSelectionAnimated();
    void showBatchResultToast(int updated, int skipped);
    void send(const TorrentAction& action);
    void setShowingAddTorrentSheet(bool showing);
    void handleAddTorrentSheetPresentationChange(bool showing);
    void resignMainWindowFirstResponder();
    bool handleSelectionKey(QObject* watched, QKeyEvent* event, bool perform);
    bool mainWindowHasSheet() const;
    void watchWindow();

    void enqueueMainAlert(MainAlertContent content);
    void scheduleNextMainAlert(bool afterSheet);
    void showMainAlert(MainAlertContent content);
    void finishMainAlert(bool confirmed);

    void showSecurityScanAlert();
    void finishSecurityScanAlert();

    void buildImport();
    void buildDeletionAndStatistics();
    void placeStatisticsButton(bool animated);
    void sweepStaleImportCopiesOnce();
    void enqueueFilePreparation(const QString& path, bool deferred);
    void importLink(const QString& link, bool deferred);

    Dependencies dependencies_;
    TorrentStore& store_;

    // Window state.
    std::optional<SidebarItem> selection_ = SidebarItem::All;
    TorrentMultiSelectionState multiSelection_;
    bool showingAddTorrentSheet_ = false;
    AddTorrentSheet::Mode addTorrentSheetMode_ = AddTorrentSheet::Mode::Torrent;
    QString magnetLink_;
    QString torrentSearchText_;
    bool isTorrentSearchExpanded_ = false;
    TorrentFileTypeFilter selectedFileTypeFilter_ = TorrentFileTypeFilter::AllTypes;
    std::map<SidebarItem, TorrentSortConfiguration> sortConfigurations_;
    std::optional<TorrentListScrollRequest> scrollRequest_;
    bool didScheduleInitialSessionInitialization_ = false;
    QString downloadPath_;
    bool reduceMotion_ = false;

    // The main alert: the one on screen and those waiting behind it.
    std::optional<MainAlertContent> currentAlert_;
    std::deque<MainAlertContent> alertQueue_;
    bool isAlertHandOverScheduled_ = false;
    QPointer<QMessageBox> mainAlertBox_;

    // Keyed background work.
    std::optional<QStringList> fileDetailsRequest_;
    CancellationSource fileDetailsCancellation_;
    quint64 searchReportGeneration_ = 0;

    DeferredToolbarWidth toolbarContentWidth_;
    ToastPresenter* toastPresenter_ = nullptr;
    QPointer<QWidget> watchedWindow_;
    bool isUpdating_ = false;

    // Widgets.
    QWidget* sidebar_ = nullptr;
    QWidget* detailColumn_ = nullptr;
    QWidget* toolbar_ = nullptr;
    QToolButton* sortButton_ = nullptr;
    QMenu* sortMenu_ = nullptr;
    std::optional<TorrentSortConfiguration> builtSortMenuFor_;
    MainViewFilterButton* filterButton_ = nullptr;
    QMenu* filterMenu_ = nullptr;
    std::optional<TorrentFileTypeFilter> builtFilterMenuFor_;
    QToolButton* searchButton_ = nullptr;
    ToolbarSearchField* searchField_ = nullptr;
    QPointer<QPropertyAnimation> searchFieldAnimation_;
    QHBoxLayout* searchSlot_ = nullptr;
    QToolButton* addButton_ = nullptr;
    QStackedWidget* taskArea_ = nullptr;
    TorrentListView* listView_ = nullptr;
    TorrentEmptyView* emptyView_ = nullptr;
    QLabel* searchEmptyLabel_ = nullptr;
    QWidget* bottomSlot_ = nullptr;
    QWidget* bannerRow_ = nullptr;
    InsufficientDiskSpaceBanner* banner_ = nullptr;
    AddTorrentSheet* sheet_ = nullptr;
    QWidget* taskAreaContainer_ = nullptr;
    StatisticsButton* statisticsButton_ = nullptr;
    bool statisticsButtonInsetShown_ = false;

    // The scan result on screen: its case and task.
    std::optional<TorrentSecurityScanAlert> securityScanAlert_;
    std::optional<TorrentTaskViewState> securityScanAlertTask_;
    QPointer<QMessageBox> securityScanBox_;
    bool isDrainingScanOutcomes_ = false;

    // The window's helpers for drops, deletions and the statistics menu.
    std::unique_ptr<TorrentDropImport> dropImport_;
    bool didSweepImportCopies_ = false;
    SelectedTaskDeletion* taskDeletion_ = nullptr;
    std::unique_ptr<StatisticsMenu> statisticsMenu_;
};

} // namespace vx
