#include "App/MainView.h"

#include "App/ToolbarSearchField.h"
#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Features/Torrents/Views/TaskList/TorrentEmptyView.h"
#include "Features/Torrents/Views/TaskList/TorrentListView.h"
#include "Shared/Analytics/AnalyticsService.h"
#include "Shared/CrashReporting/Breadcrumbs.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Platform/AppNotificationNames.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Appearance/ColorResource.h"
#include "Shared/UI/Appearance/ImageResource.h"
#include "Shared/UI/Indicators/InsufficientDiskSpaceBanner.h"
#include "Shared/UI/Toasts/ToastHost.h"
#include "Shared/UI/Toasts/ToastPresenter.h"

#include <QActionGroup>
#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QShowEvent>
#include <QHideEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <chrono>

using namespace Qt::Literals::StringLiterals;

namespace vx {

// The file-type filter's menu button: highlighted while a filter other than
// "All" narrows the list, with the same three layers wherever it is drawn (a
// translucent fill, the "Primary-6" tint and a faint "Primary-400" outline).
class MainViewFilterButton final : public QToolButton {
public:
    using QToolButton::QToolButton;
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted)
    {
        if (highlighted_ == highlighted)
            return;
        highlighted_ = highlighted;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (highlighted_) {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            const bool dark = palette().color(QPalette::Window).lightnessF() < 0.5;
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
            QColor material = palette().color(QPalette::Base);
            material.setAlphaF(0.6);
            painter.fillPath(shape, material);
            QColor tint = colorValue(ColorResource::Primary6, dark);
            tint.setAlphaF(0.72);
            painter.fillPath(shape, tint);
            QColor outline = colorValue(ColorResource::Primary400, dark);
            outline.setAlphaF(0.16);
            painter.setPen(QPen(outline, 1));
            painter.drawPath(shape);
        }
        QToolButton::paintEvent(event);
    }

private:
    bool highlighted_ = false;
};

namespace {

    using namespace std::chrono_literals;

    constexpr auto kSearchReportDelay = 600ms;
    constexpr int kBatchToastSymbolSize = 20;
    constexpr int kBatchToastContainerSize = 40;
    constexpr double kBatchToastDuration = 1.0;

    QString tr(const char* english) { return localizedText(QString::fromUtf8(english)); }

    QString modeName(AddTorrentSheet::Mode mode)
    {
        return mode == AddTorrentSheet::Mode::Magnet ? QStringLiteral("magnet") : QStringLiteral("torrent");
    }

    void breadcrumb(const QString& message, const QString& category, const QVariantMap& data = {})
    {
        CrashReporting::breadcrumbs().addBreadcrumb(message, category, data, CrashReportLevel::Info);
    }

    // A toolbar symbol drawn in the palette's text colour, sharp on high-density screens.
    QIcon symbolIcon(const QWidget* widget, const char* name)
    {
        const qreal ratio = widget->devicePixelRatioF();
        return QIcon(ImageResource::render(QString::fromLatin1(name), QSize(18, 18),
            widget->palette().color(QPalette::ButtonText), ratio));
    }

    QSet<QString> idsOf(const TorrentTaskViewStates& tasks)
    {
        QSet<QString> ids;
        ids.reserve(tasks.size());
        for (const TorrentTaskViewState& task : tasks)
            ids.insert(task.id);
        return ids;
    }

    // The sidebar until its own view lands: the five items, one selected.
    QWidget* makeSidebarPlaceholder(MainView& view, QWidget* parent)
    {
        auto* list = new QListWidget(parent);
        list->setObjectName(QStringLiteral("sidebarPlaceholder"));
        list->setFrameShape(QFrame::NoFrame);
        list->setStyleSheet(QStringLiteral("QListWidget::item { padding: 6px 10px; }"));
        for (SidebarItem item : allSidebarItems()) {
            auto* row = new QListWidgetItem(localizedTitle(item), list);
            row->setData(Qt::UserRole, int(item));
        }
        auto sync = [list, &view] {
            const SidebarItem shown = view.selection().value_or(SidebarItem::All);
            const QSignalBlocker blocker(list);
            list->setCurrentRow(int(shown));
        };
        sync();
        QObject::connect(&view, &MainView::stateChanged, list, sync);
        QObject::connect(list, &QListWidget::currentRowChanged, list, [&view, list](int row) {
            if (row < 0)
                return;
            view.handleSidebarSelectionChanged(SidebarItem(list->item(row)->data(Qt::UserRole).toInt()));
        });
        list->setMinimumWidth(180);
        list->setMaximumWidth(260);
        return list;
    }

} // namespace

bool MainAlertContent::sameAppearance(const MainAlertContent& other) const
{
    return title == other.title && message == other.message && buttonTitle == other.buttonTitle
        && cancelButtonTitle == other.cancelButtonTitle && duplicateTorrentID == other.duplicateTorrentID;
}

MainView::MainView(Dependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , dependencies_(std::move(dependencies))
    , store_(*dependencies_.store)
    , sortConfigurations_(TorrentSortConfiguration::defaultsBySidebarItem())
    , downloadPath_(dependencies_.downloadPath)
{
    setObjectName(QStringLiteral("mainView"));
    toastPresenter_ = new ToastPresenter(this);

    buildLayout();
    ToastHost::install(this, toastPresenter_);

    connect(&toolbarContentWidth_, &DeferredToolbarWidth::valueChanged, this, &MainView::updateToolbar);
    connect(&store_, &TorrentStore::tasksChanged, this, &MainView::refresh);
    connect(&store_, &TorrentStore::hasInsufficientDiskSpaceChanged, this, &MainView::refresh);

    // Keys, the task column's resizes (the width probe) and the window's state.
    qApp->installEventFilter(this);
    refresh();
}

MainView::~MainView()
{
    fileDetailsCancellation_.cancel();
    if (mainAlertBox_)
        mainAlertBox_->disconnect(this);
}

// --- layout ------------------------------------------------------------------------------

void MainView::buildLayout()
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    outer->addWidget(splitter);

    sidebar_ = dependencies_.makeSidebar ? dependencies_.makeSidebar(*this, splitter)
                                         : makeSidebarPlaceholder(*this, splitter);
    splitter->addWidget(sidebar_);

    detailColumn_ = new QWidget(splitter);
    detailColumn_->setObjectName(QStringLiteral("taskColumn"));
    detailColumn_->setMinimumSize(450, 400);
    splitter->addWidget(detailColumn_);
    splitter->setStretchFactor(0, 0);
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
    auto* areaLayout = new QGridLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    taskArea_ = new QStackedWidget(area);
    listView_ = new TorrentListView(store_,
        TorrentListView::Callbacks {
            .onBackgroundTap = [this] { resignMainWindowFirstResponder(); },
            .onStartSelectedTorrents = [this] { startSelectedTorrents(); },
            .onStopSelectedTorrents = [this] { stopSelectedTorrents(); },
            .onDeleteSelectedTasks =
                [this] {
                    if (dependencies_.requestDeleteSelectedTasks)
                        dependencies_.requestDeleteSelectedTasks(false);
                },
            .onDeleteSelectedTasksAndFiles =
                [this] {
                    if (dependencies_.requestDeleteSelectedTasks)
                        dependencies_.requestDeleteSelectedTasks(true);
                },
        },
        taskArea_);
    connect(listView_, &TorrentListView::selectionEdited, this, &MainView::setMultiSelection);
    emptyView_ = new TorrentEmptyView(
        TorrentEmptyView::Callbacks {
            .onAddTorrent = [this] { presentAddTorrentSheet(AddTorrentSheet::Mode::Torrent); },
            .onSubmitLink =
                [this](const QString& link) {
                    LogManager::debug(u"[AddTorrent][UI] addLinkFromEmptyState link="_s + link.left(80),
                        LogCategory::Torrent);
                    if (dependencies_.import.addLinkFromEmptyState)
                        dependencies_.import.addLinkFromEmptyState(link);
                },
        },
        taskArea_);
    searchEmptyLabel_ = new QLabel(taskArea_);
    searchEmptyLabel_->setObjectName(QStringLiteral("torrentSearchEmptyState"));
    searchEmptyLabel_->setAccessibleName(QStringLiteral("torrentSearchEmptyState"));
    searchEmptyLabel_->setAlignment(Qt::AlignCenter);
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
            .onChooseTorrentFiles =
                [this](const QList<QUrl>& urls) {
                    if (dependencies_.import.chooseTorrentFiles)
                        dependencies_.import.chooseTorrentFiles(urls);
                },
            .onAddMagnet =
                [this](const QStringList& links) {
                    if (dependencies_.import.addMagnetLinks)
                        dependencies_.import.addMagnetLinks(links);
                },
            .onDropTorrentProviders =
                [this](const QMimeData& data) {
                    return dependencies_.import.dropTorrentProviders ? dependencies_.import.dropTorrentProviders(data)
                                                                     : true;
                },
            .onBatchLimitExceeded = [this](std::function<void()> onConfirm) {
                presentImportLimitAlert(std::move(onConfirm));
            },
            .onCancel = [this] { closeAddTorrentSheet(); },
        },
        this);
    sheet_->setWindowModality(Qt::WindowModal);
    connect(sheet_, &AddTorrentSheet::modeChanged, this, [this](AddTorrentSheet::Mode mode) {
        addTorrentSheetMode_ = mode;
    });
    connect(sheet_, &AddTorrentSheet::magnetLinkChanged, this, [this](const QString& text) { magnetLink_ = text; });
    // The sheet closing itself (Escape, the window manager) clears the binding too.
    connect(sheet_, &QDialog::finished, this, [this] { setShowingAddTorrentSheet(false); });
}

void MainView::buildToolbar(QHBoxLayout* row)
{
    sortButton_ = new QToolButton(toolbar_);
    sortButton_->setObjectName(QStringLiteral("sortMenuButton"));
    sortButton_->setPopupMode(QToolButton::InstantPopup);
    sortButton_->setAutoRaise(true);
    sortButton_->setToolTip(tr("Sort torrents"));
    sortMenu_ = new QMenu(sortButton_);
    sortButton_->setMenu(sortMenu_);
    row->addWidget(sortButton_);

    filterButton_ = new MainViewFilterButton(toolbar_);
    filterButton_->setObjectName(QStringLiteral("fileTypeFilterButton"));
    filterButton_->setPopupMode(QToolButton::InstantPopup);
    filterButton_->setAutoRaise(true);
    filterButton_->setToolTip(tr("Filter by file type"));
    filterMenu_ = new QMenu(filterButton_);
    filterButton_->setMenu(filterMenu_);
    row->addWidget(filterButton_);

    row->addStretch(1);

    searchSlot_ = new QHBoxLayout();
    searchSlot_->setContentsMargins(0, 0, 0, 0);
    searchButton_ = new QToolButton(toolbar_);
    searchButton_->setObjectName(QStringLiteral("torrentSearchButton"));
    searchButton_->setAutoRaise(true);
    searchButton_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    searchButton_->setText(tr("Search torrents"));
    searchButton_->setToolTip(tr("Search torrents"));
    searchButton_->setAccessibleName(tr("Search torrents"));
    connect(searchButton_, &QToolButton::clicked, this, &MainView::expandSearchField);
    searchSlot_->addWidget(searchButton_);
    row->addLayout(searchSlot_);
    auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    find->setContext(Qt::WindowShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        if (!isTorrentSearchExpanded_)
            expandSearchField();
        else if (searchField_)
            searchField_->setFocus(Qt::ShortcutFocusReason);
    });

    addButton_ = new QToolButton(toolbar_);
    addButton_->setObjectName(QStringLiteral("addTorrentButton"));
    addButton_->setAutoRaise(true);
    addButton_->setText(tr("Add"));
    addButton_->setToolTip(tr("Add torrent file or magnet link"));
    addButton_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(addButton_, &QToolButton::clicked, this,
        [this] { presentAddTorrentSheet(AddTorrentSheet::Mode::Torrent); });
    row->addWidget(addButton_);
}

QToolButton* MainView::fileTypeFilterButton() const { return filterButton_; }

QWidget* MainView::currentTaskAreaContent() const { return taskArea_->currentWidget(); }

QWidget* MainView::diskSpaceBanner() const { return bannerRow_->isVisible() ? banner_ : nullptr; }

// --- derived state -------------------------------------------------------------------------

bool MainView::isSearchActive() const { return !torrentSearchText_.trimmed().isEmpty(); }

SidebarItem MainView::effectiveSidebarItem() const
{
    return isSearchActive() ? SidebarItem::All : selection_.value_or(SidebarItem::All);
}

TorrentSortConfiguration MainView::currentSortConfiguration() const
{
    const auto entry = sortConfigurations_.find(effectiveSidebarItem());
    return entry == sortConfigurations_.end() ? TorrentSortConfiguration {} : entry->second;
}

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

TorrentSelectionItems MainView::selectionItems() const
{
    TorrentSelectionItems items;
    for (const TorrentTaskViewState& task : visibleTorrents())
        items.append({ task.id, task.state != TorrentState::Checking });
    return items;
}

TorrentTaskViewStates MainView::selectedTorrents() const
{
    TorrentTaskViewStates selected;
    for (const TorrentTaskViewState& task : bulkSelectableVisibleTorrents()) {
        if (multiSelection_.selectedIDs.contains(task.id))
            selected.append(task);
    }
    return selected;
}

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

QString MainView::sortMenuTitle() const
{
    const TorrentSortConfiguration configuration = currentSortConfiguration();
    QString title = localizedText(toString(configuration.dimension));
    if (configuration.dimension != TorrentSortDimension::Default)
        title += configuration.order == TorrentSortOrder::Ascending ? u" \u2191"_s : u" \u2193"_s;
    return title;
}

QString MainView::searchFieldPlaceholder() const { return tr("Search your files"); }

ToolbarLayout MainView::currentToolbarLayout() const
{
    const QFontMetricsF metrics(ToolbarSearchField::measuringFont());
    ToolbarLayoutInput input;
    input.contentWidth = toolbarContentWidth_.value();
    input.menuTitleWidths = { metrics.horizontalAdvance(sortMenuTitle()),
        metrics.horizontalAdvance(localizedText(toString(selectedFileTypeFilter_))) };
    input.searchFieldWidth = searchFieldWidth(
        metrics.horizontalAdvance(searchFieldPlaceholder()), ToolbarSearchField::chromeWidth());
    input.isSearchExpanded = isTorrentSearchExpanded_;
    return toolbarLayout(input);
}

// --- updates -------------------------------------------------------------------------------

void MainView::refresh()
{
    if (isUpdating_)
        return;
    isUpdating_ = true;
    reconcileTorrentSelection();
    updateTaskArea(visibleTorrents());
    updateToolbar();
    updateFileDetailsPreparation();
    isUpdating_ = false;
    Q_EMIT stateChanged();
}

void MainView::updateTaskArea(const TorrentTaskViewStates& visible)
{
    if (isSearchActive() && visible.isEmpty()) {
        searchEmptyLabel_->setText(noMatchingTasksMessage());
        QPalette palette = searchEmptyLabel_->palette();
        palette.setColor(QPalette::WindowText,
            colorValue(ColorResource::Gray50, this->palette().color(QPalette::Window).lightnessF() < 0.5));
        searchEmptyLabel_->setPalette(palette);
        taskArea_->setCurrentWidget(searchEmptyLabel_);
    } else if (!visible.isEmpty()) {
        listView_->setTasks(visible);
        listView_->setSelection(multiSelection_);
        listView_->setScrollRequest(scrollRequest_);
        taskArea_->setCurrentWidget(listView_);
    } else {
        taskArea_->setCurrentWidget(emptyView_);
    }
    bannerRow_->setVisible(store_.hasInsufficientDiskSpace());
}

void MainView::updateToolbarIcons()
{
    sortButton_->setIcon(symbolIcon(this, "symbol_arrow_up_arrow_down_circle"));
    filterButton_->setIcon(symbolIcon(this, "symbol_line_3_horizontal_decrease_circle"));
    searchButton_->setIcon(symbolIcon(this, "symbol_magnifyingglass"));
    addButton_->setIcon(symbolIcon(this, "symbol_plus"));
}

void MainView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateToolbarIcons();
    if (event->type() == QEvent::LanguageChange) {
        builtSortMenuFor_.reset();
        builtFilterMenuFor_.reset();
        refresh();
    }
}

void MainView::updateToolbar()
{
    const ToolbarLayout layout = currentToolbarLayout();
    const Qt::ToolButtonStyle style = layout.showsMenuTitles ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly;

    sortButton_->setText(sortMenuTitle());
    sortButton_->setToolButtonStyle(style);
    rebuildSortMenu();

    filterButton_->setText(localizedText(toString(selectedFileTypeFilter_)));
    filterButton_->setToolButtonStyle(style);
    filterButton_->setHighlighted(selectedFileTypeFilter_ != TorrentFileTypeFilter::AllTypes);
    rebuildFilterMenu();

    if (isTorrentSearchExpanded_ && !searchField_) {
        searchField_ = new ToolbarSearchField(searchFieldPlaceholder(), toolbar_);
        searchField_->setSearchText(torrentSearchText_);
        connect(searchField_, &ToolbarSearchField::searchTextEdited, this, &MainView::setTorrentSearchText);
        connect(searchField_, &ToolbarSearchField::collapseRequested, this, &MainView::handleSearchCollapseRequest,
            Qt::QueuedConnection);
        searchSlot_->addWidget(searchField_);
        searchButton_->hide();
        searchField_->show();
        // The field grows out of the button's place unless the desktop asks for less motion.
        if (!dependencies_.reduceMotion) {
            auto* grow = new QPropertyAnimation(searchField_, "maximumWidth", searchField_);
            grow->setDuration(160);
            grow->setEasingCurve(QEasingCurve::InOutQuad);
            grow->setStartValue(searchButton_->sizeHint().width());
            grow->setEndValue(int(layout.searchFieldWidth));
            searchFieldAnimation_ = grow;
            connect(grow, &QPropertyAnimation::finished, this, [this] {
                searchFieldAnimation_.clear();
                updateToolbar();
            });
            grow->start(QAbstractAnimation::DeleteWhenStopped);
        }
    } else if (!isTorrentSearchExpanded_ && searchField_) {
        ToolbarSearchField* field = std::exchange(searchField_, nullptr);
        field->hide();
        field->deleteLater();
        searchButton_->show();
    }
    if (searchField_) {
        searchField_->setSearchText(torrentSearchText_);
        searchField_->setPlaceholder(searchFieldPlaceholder());
        if (searchFieldAnimation_) {
            searchFieldAnimation_->setEndValue(int(layout.searchFieldWidth));
        } else {
            searchField_->setMinimumWidth(int(toolbar_metrics::kMinimumSearchField));
            searchField_->setFixedWidth(int(layout.searchFieldWidth));
        }
    }
}

void MainView::rebuildSortMenu()
{
    // Publications arrive every second; an open menu is left alone unless its choices changed.
    const TorrentSortConfiguration current = currentSortConfiguration();
    if (builtSortMenuFor_ == current)
        return;
    builtSortMenuFor_ = current;
    sortMenu_->clear();
    sortMenu_->addSection(tr("Sort By"));
    auto* dimensions = new QActionGroup(sortMenu_);
    for (TorrentSortDimension dimension : allTorrentSortDimensions()) {
        QAction* action = sortMenu_->addAction(localizedText(toString(dimension)));
        action->setCheckable(true);
        action->setChecked(dimension == current.dimension);
        action->setData(toString(dimension));
        dimensions->addAction(action);
        connect(action, &QAction::triggered, this, [this, dimension] { updateSortDimension(dimension); });
    }
    sortMenu_->addSection(tr("Order"));
    auto* orders = new QActionGroup(sortMenu_);
    for (TorrentSortOrder order : allTorrentSortOrders()) {
        QAction* action = sortMenu_->addAction(localizedText(toString(order)));
        action->setCheckable(true);
        action->setChecked(order == current.order);
        action->setData(toString(order));
        // The default dimension has an order of its own per sidebar item.
        action->setEnabled(current.dimension != TorrentSortDimension::Default);
        orders->addAction(action);
        connect(action, &QAction::triggered, this, [this, order] { updateSortOrder(order); });
    }
}

void MainView::rebuildFilterMenu()
{
    if (builtFilterMenuFor_ == selectedFileTypeFilter_)
        return;
    builtFilterMenuFor_ = selectedFileTypeFilter_;
    filterMenu_->clear();
    auto* filters = new QActionGroup(filterMenu_);
    for (TorrentFileTypeFilter filter : allTorrentFileTypeFilters()) {
        QAction* action = filterMenu_->addAction(localizedText(toString(filter)));
        action->setCheckable(true);
        action->setChecked(filter == selectedFileTypeFilter_);
        action->setData(toString(filter));
        filters->addAction(action);
        connect(action, &QAction::triggered, this, [this, filter] { selectFileTypeFilter(filter); });
    }
}

// --- toolbar actions ---------------------------------------------------------------------

void MainView::setTorrentSearchText(const QString& text)
{
    if (text == torrentSearchText_)
        return;
    const QString previous = std::exchange(torrentSearchText_, text);
    handleTorrentSearchTextChange(previous, text);
    scheduleSearchReport();
    refresh();
}

void MainView::handleTorrentSearchTextChange(const QString& from, const QString& to)
{
    if (!from.trimmed().isEmpty() || to.trimmed().isEmpty())
        return;
    selection_ = SidebarItem::All;
    selectedFileTypeFilter_ = TorrentFileTypeFilter::AllTypes;
    cancelTorrentSelectionIfNeeded();
}

void MainView::scheduleSearchReport()
{
    // The report waits for the text to stay unchanged; every change makes the
    // waiting one stale, so only the last text of a burst is reported.
    const quint64 generation = ++searchReportGeneration_;
    if (torrentSearchText_.trimmed().isEmpty())
        return;
    QPointer<MainView> self(this);
    auto fire = [self, generation] {
        if (self && self->searchReportGeneration_ == generation)
            self->reportSearchSubmitted();
    };
    if (dependencies_.delayScheduler)
        dependencies_.delayScheduler(this, kSearchReportDelay, std::move(fire));
    else
        QTimer::singleShot(kSearchReportDelay, this, std::move(fire));
}

void MainView::reportSearchSubmitted()
{
    const QString query = torrentSearchText_.trimmed();
    if (query.isEmpty() || !dependencies_.analytics)
        return;
    dependencies_.analytics->logTaskSearchSubmitted(
        query.size(), visibleTorrents().size(), QStringLiteral("task_and_file_names"));
}

void MainView::expandSearchField()
{
    if (dependencies_.analytics) {
        dependencies_.analytics->logEvent(AnalyticsEvent::TaskSearchOpened,
            { { QStringLiteral("current_filter"), englishTitle(selection_.value_or(SidebarItem::All)) } });
    }
    isTorrentSearchExpanded_ = true;
    refresh();
}

void MainView::handleSearchCollapseRequest()
{
    if (isSearchActive() || !isTorrentSearchExpanded_)
        return;
    isTorrentSearchExpanded_ = false;
    refresh();
}

void MainView::selectFileTypeFilter(TorrentFileTypeFilter filter)
{
    const QString value = toString(filter);
    LogManager::info(u"[MainView] Updated file type filter value="_s + value, LogCategory::Ui);
    if (dependencies_.analytics) {
        dependencies_.analytics->logListControlChanged(
            QStringLiteral("file_type_filter"), value, englishTitle(selection_.value_or(SidebarItem::All)));
        dependencies_.analytics->logEvent(
            AnalyticsEvent::TaskFileFilterChanged, { { QStringLiteral("filter_type"), value } });
    }
    selectedFileTypeFilter_ = filter;
    refresh();
}

void MainView::updateSortDimension(TorrentSortDimension dimension)
{
    const SidebarItem item = effectiveSidebarItem();
    const TorrentSortConfiguration current = currentSortConfiguration();
    sortConfigurations_[item] = { dimension, current.order };
    LogManager::info(u"[MainView] Updated sort dimension sidebar="_s + englishTitle(item) + u" dimension="_s
            + toString(dimension),
        LogCategory::Ui);
    if (dependencies_.analytics) {
        dependencies_.analytics->logListControlChanged(
            QStringLiteral("sort_dimension"), toString(dimension), englishTitle(item));
    }
    refresh();
}

void MainView::updateSortOrder(TorrentSortOrder order)
{
    const SidebarItem item = effectiveSidebarItem();
    const TorrentSortConfiguration current = currentSortConfiguration();
    sortConfigurations_[item] = { current.dimension, order };
    LogManager::info(
        u"[MainView] Updated sort order sidebar="_s + englishTitle(item) + u" order="_s + toString(order),
        LogCategory::Ui);
    if (dependencies_.analytics)
        dependencies_.analytics->logListControlChanged(QStringLiteral("sort_order"), toString(order), englishTitle(item));
    refresh();
}

void MainView::handleSidebarSelectionChanged(std::optional<SidebarItem> item)
{
    const SidebarItem old = selection_.value_or(SidebarItem::All);
    selection_ = item;
    const SidebarItem now = item.value_or(SidebarItem::All);
    if (now != old && (!multiSelection_.selectedIDs.isEmpty() || multiSelection_.focusedNonBulkID)) {
        LogManager::info(u"[MainView] Clearing selected torrent tasks on tab switch from="_s + englishTitle(old)
                + u" to="_s + englishTitle(now) + u" count="_s
                + QString::number(multiSelection_.selectedIDs.size()),
            LogCategory::Ui);
        multiSelection_ = {};
    }
    refresh();
}

// --- selection and batch actions -------------------------------------------------------------

void MainView::setMultiSelection(const TorrentMultiSelectionState& selection)
{
    if (multiSelection_ == selection)
        return;
    multiSelection_ = selection;
    refresh();
}

void MainView::reconcileTorrentSelection()
{
    if (multiSelection_.selectedIDs.isEmpty() && !multiSelection_.focusedNonBulkID)
        return;
    const TorrentTaskViewStates visible = visibleTorrents();
    TorrentSelectionItems items;
    QSet<QString> visibleIDs;
    QSet<QString> selectableIDs;
    for (const TorrentTaskViewState& task : visible) {
        const bool selectable = task.state != TorrentState::Checking;
        items.append({ task.id, selectable });
        visibleIDs.insert(task.id);
        if (selectable)
            selectableIDs.insert(task.id);
    }
    multiSelection_.reconcile(visibleIDs, selectableIDs, items);
}

void MainView::clearSelectionAnimated()
{
    // Selection changes apply at once: the list has no animated selection.
    multiSelection_ = {};
}

void MainView::selectAllVisibleTorrents()
{
    const TorrentTaskViewStates selectable = bulkSelectableVisibleTorrents();
    if (selectable.isEmpty()) {
        clearSelectionAnimated();
        refresh();
        return;
    }
    LogManager::info(
        u"[MainView] Selecting all visible torrent tasks count="_s + QString::number(selectable.size()),
        LogCategory::Ui);
    TorrentMultiSelectionState selection;
    selection.selectedIDs = idsOf(selectable);
    selection.anchorID = selectable.first().id;
    multiSelection_ = selection;
    refresh();
}

bool MainView::cancelTorrentSelectionIfNeeded()
{
    const bool hasSomething = !multiSelection_.selectedIDs.isEmpty() || multiSelection_.focusedNonBulkID;
    if (!hasSomething)
        return false;
    LogManager::info(u"[MainView] Cancelling selected torrent tasks count="_s
            + QString::number(multiSelection_.selectedIDs.size()),
        LogCategory::Ui);
    clearSelectionAnimated();
    refresh();
    return true;
}

void MainView::send(const TorrentAction& action)
{
    if (dependencies_.dispatch)
        dependencies_.dispatch(action);
    else
        store_.dispatch(action);
}

void MainView::startSelectedTorrents()
{
    const TorrentTaskViewStates selected = selectedTorrents();
    const int n = int(selected.size());
    TorrentTaskViewStates eligible;
    for (const TorrentTaskViewState& task : selected) {
        if (task.state == TorrentState::Paused || (task.state == TorrentState::Completed && task.isPaused))
            eligible.append(task);
    }
    if (n > 1 && dependencies_.analytics)
        dependencies_.analytics->logBatchActionStarted(QStringLiteral("start"), n);
    LogManager::info(
        u"[MainView] Starting selected tasks count="_s + QString::number(eligible.size()), LogCategory::Ui);
    for (const TorrentTaskViewState& task : eligible)
        send(TorrentAction::resume(TorrentTaskID(task.id)));
    if (n > 1 && dependencies_.analytics) {
        dependencies_.analytics->logBatchActionCompleted(
            QStringLiteral("start"), eligible.size(), n - eligible.size());
    }
    clearSelectionAnimated();
    showBatchResultToast(int(eligible.size()), n - int(eligible.size()));
    refresh();
}

void MainView::stopSelectedTorrents()
{
    const TorrentTaskViewStates selected = selectedTorrents();
    const int n = int(selected.size());
    TorrentTaskViewStates eligible;
    for (const TorrentTaskViewState& task : selected) {
        if (!task.scheduledStartDate
            && (task.state == TorrentState::Downloading || task.state == TorrentState::Seeding))
            eligible.append(task);
    }
    if (n > 1 && dependencies_.analytics)
        dependencies_.analytics->logBatchActionStarted(QStringLiteral("pause"), n);
    LogManager::info(
        u"[MainView] Stopping selected tasks count="_s + QString::number(eligible.size()), LogCategory::Ui);
    for (const TorrentTaskViewState& task : eligible) {
        const TorrentTaskID id(task.id);
        send(task.state == TorrentState::Seeding ? TorrentAction::stopSeeding(id) : TorrentAction::pause(id));
    }
    if (n > 1 && dependencies_.analytics) {
        dependencies_.analytics->logBatchActionCompleted(
            QStringLiteral("pause"), eligible.size(), n - eligible.size());
    }
    clearSelectionAnimated();
    showBatchResultToast(int(eligible.size()), n - int(eligible.size()));
    refresh();
}

void MainView::showBatchResultToast(int updated, int skipped)
{
    if (updated > 0) {
        toastPresenter_->show(ToastConfiguration(ToastConfiguration::batchUpdateMessage(updated, skipped),
            ToastIcon::symbol(QStringLiteral("checkmark"), ColorResource::White100, ColorResource::PaletteSystemGreen,
                kBatchToastSymbolSize, kBatchToastContainerSize),
            kBatchToastDuration));
        return;
    }
    toastPresenter_->show(ToastConfiguration(tr("No tasks updated."),
        ToastIcon::symbol(QStringLiteral("xmark"), ColorResource::White100, ColorResource::PaletteSystemRed,
            kBatchToastSymbolSize, kBatchToastContainerSize),
        kBatchToastDuration));
}

void MainView::resignMainWindowFirstResponder()
{
    if (QWidget* active = QApplication::activeWindow(); active && active->focusWidget())
        active->focusWidget()->clearFocus();
}

// --- file lists for filtering and search ---------------------------------------------------

void MainView::updateFileDetailsPreparation()
{
    std::optional<QStringList> request = fileDetailsPreparationRequest();
    if (request == fileDetailsRequest_)
        return;
    fileDetailsCancellation_.cancel();
    fileDetailsCancellation_ = CancellationSource();
    fileDetailsRequest_ = std::move(request);
    if (!fileDetailsRequest_ || fileDetailsRequest_->isEmpty())
        return;
    auto work = prepareFileDetails(*fileDetailsRequest_, fileDetailsCancellation_.token());
    Q_UNUSED(work); // runs on; the coroutine frees itself at its end
}

QCoro::Task<> MainView::prepareFileDetails(QStringList ids, CancellationToken cancellation)
{
    QPointer<TorrentStore> store(&store_);
    for (const QString& id : ids) {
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
    if (!event->spontaneous())
        handleAppear();
}

void MainView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    if (dependencies_.import.cancelFilePreparations)
        dependencies_.import.cancelFilePreparations();
}

void MainView::watchWindow()
{
    QWidget* top = window();
    if (top == watchedWindow_)
        return;
    // The application-wide filter sees its state changes and its closing.
    watchedWindow_ = top;
}

void MainView::handleAppear()
{
    LogManager::info(u"[MainView] Main view appeared; preparing initial session"_s, LogCategory::Ui);
    drainPendingAppCommands();
    if (!didScheduleInitialSessionInitialization_) {
        didScheduleInitialSessionInitialization_ = true;
        if (dependencies_.disablesTorrentSession) {
            LogManager::info(u"[MainView] Torrent session disabled for test environment"_s, LogCategory::Ui);
        } else {
            // After the first frame: the window shows before the engine starts.
            QPointer<TorrentStore> store(&store_);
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
    if (dependencies_.import.afterAppear)
        dependencies_.import.afterAppear();
}

void MainView::drainPendingAppCommands()
{
    if (!dependencies_.takePendingAppCommands)
        return;
    const QList<AddTorrentSheet::Mode> commands = dependencies_.takePendingAppCommands();
    for (AddTorrentSheet::Mode mode : commands)
        presentAddTorrentSheet(mode);
}

void MainView::handleAppNotification(const QString& name)
{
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
    store_.scheduleResumeDataCheckpoint(store_.tasks(), SaveTorrentResumeDataUseCase::Mode::Explicit);
}

void MainView::handleDownloadPathChange(const QString& path)
{
    if (path == downloadPath_)
        return;
    downloadPath_ = path;
    if (dependencies_.import.applyDownloadPath)
        dependencies_.import.applyDownloadPath(path);
}

// --- add sheet ----------------------------------------------------------------------------

void MainView::presentAddTorrentSheet(AddTorrentSheet::Mode mode)
{
    LogManager::debug(u"[AddTorrent][UI] presentAddTorrentSheet mode="_s + modeName(mode), LogCategory::Ui);
    breadcrumb(QStringLiteral("add_torrent_sheet_presented"), QStringLiteral("torrent.import"),
        { { QStringLiteral("mode"), modeName(mode) } });
    addTorrentSheetMode_ = mode;
    sheet_->setMode(mode);
    setShowingAddTorrentSheet(true);
}

void MainView::closeAddTorrentSheet()
{
    breadcrumb(QStringLiteral("add_torrent_sheet_close_requested"), QStringLiteral("ui.lifecycle"),
        { { QStringLiteral("mode"), modeName(addTorrentSheetMode_) } });
    setShowingAddTorrentSheet(false);
}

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
    breadcrumb(QStringLiteral("add_torrent_sheet_dismissed"), QStringLiteral("ui.lifecycle"),
        { { QStringLiteral("mode"), modeName(addTorrentSheetMode_) },
            { QStringLiteral("had_pending_alert"), !alertQueue_.empty() && !currentAlert_ } });
    magnetLink_.clear();
    sheet_->setMagnetLink(QString());
    addTorrentSheetMode_ = AddTorrentSheet::Mode::Torrent;
    sheet_->setMode(AddTorrentSheet::Mode::Torrent);
    scheduleNextMainAlert(true);
}

} // namespace vx
