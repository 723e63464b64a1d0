// The toolbar of the task column: sort and file-type filter menus, the
// search button or field, the add button, and the actions behind them.

#include "App/MainView.h"
#include "Features/Torrents/Views/TaskList/TorrentListView.h"
#include "App/MainViewSupport.h"
#include "App/MainWindow/StatisticsButton.h"
#include "App/ToolbarSearchField.h"
#include "Shared/Analytics/AnalyticsService.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/UI/Appearance/ColorResource.h"
#include "Shared/UI/Appearance/ImageResource.h"

#include <QActionGroup>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace vx {

// The file-type filter's menu button: highlighted while a filter other than
// "All" narrows the list, with the same three layers wherever it is drawn (a
// translucent fill, the "Primary-6" tint and a faint "Primary-400" outline).
class MainViewFilterButton final : public QToolButton {
public:
    using QToolButton::QToolButton;
    bool isHighlighted() const { return highlighted_; }
    // updateToolbar calls this on every pass, so an unchanged value returns early and costs no
    // repaint.
    void setHighlighted(bool highlighted)
    {
        if (highlighted_ == highlighted)
            return;
        highlighted_ = highlighted;
        update();
    }

protected:
    // Paints the highlight first and then lets QToolButton draw the icon, text and menu arrow over
    // it. The painter lives inside the block on purpose: it has to end before the base handler
    // opens its own painter on the same widget.
    void paintEvent(QPaintEvent* event) override
    {
        if (highlighted_) {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            // The theme is read from the palette itself: a window colour with a lightness below
            // 0.5 counts as dark and selects the dark variants of the tint and the outline.
            const bool dark = palette().color(QPalette::Window).lightnessF() < 0.5;
            QPainterPath shape;
            // The half-pixel inset puts the 1-pixel outline on whole pixels. For a button 30 wide
            // the path runs from 0.5 to 29.5, so the stroke covers 0 to 1 and 29 to 30 and is
            // neither blurred nor cut off at the edge.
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

using namespace main_view_detail;

namespace {

    using namespace std::chrono_literals;

    // The search text has to stay unchanged this long before it is reported.
    constexpr auto kSearchReportDelay = 600ms;

    // A toolbar symbol in the buttons' text colour.
    QIcon symbolIcon(const QWidget* widget, const char* name)
    {
        return ImageResource::paletteIcon(QString::fromLatin1(name), QSize(18, 18), widget, QPalette::ButtonText);
    }

} // namespace

// Creates the buttons once, in the order sort, filter, stretch, search, add. Both menus are still
// empty and the buttons have no icons afterwards: updateToolbar fills in the menus and titles, and
// updateToolbarIcons sets the icons, so both rely on this having run first.
void MainView::buildToolbar(QHBoxLayout* row)
{
    sortButton_ = new QToolButton(toolbar_);
    sortButton_->setObjectName(QStringLiteral("sortMenuButton"));
    sortButton_->setPopupMode(QToolButton::InstantPopup);
    sortButton_->setAutoRaise(true);
    sortButton_->setToolTip(main_view_detail::tr("Sort torrents"));
    sortMenu_ = new QMenu(sortButton_);
    sortButton_->setMenu(sortMenu_);
    row->addWidget(sortButton_);

    filterButton_ = new MainViewFilterButton(toolbar_);
    filterButton_->setObjectName(QStringLiteral("fileTypeFilterButton"));
    filterButton_->setPopupMode(QToolButton::InstantPopup);
    filterButton_->setAutoRaise(true);
    filterButton_->setToolTip(main_view_detail::tr("Filter by file type"));
    filterMenu_ = new QMenu(filterButton_);
    filterButton_->setMenu(filterMenu_);
    row->addWidget(filterButton_);

    row->addStretch(1);

    // The search control has a layout of its own inside the row, so that updateToolbar can put the
    // field where the button was without knowing its index among the other controls.
    searchSlot_ = new QHBoxLayout();
    searchSlot_->setContentsMargins(0, 0, 0, 0);
    searchButton_ = new QToolButton(toolbar_);
    searchButton_->setObjectName(QStringLiteral("torrentSearchButton"));
    searchButton_->setAutoRaise(true);
    searchButton_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    searchButton_->setText(main_view_detail::tr("Search torrents"));
    searchButton_->setToolTip(main_view_detail::tr("Search torrents"));
    searchButton_->setAccessibleName(main_view_detail::tr("Search torrents"));
    connect(searchButton_, &QToolButton::clicked, this, &MainView::expandSearchField);
    searchSlot_->addWidget(searchButton_);
    row->addLayout(searchSlot_);
    // With the window as its context the shortcut works wherever the focus is in this window. The
    // first press expands the search; while it is already expanded, a press only moves the focus
    // back into the field.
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
    addButton_->setText(main_view_detail::tr("Add"));
    addButton_->setToolTip(main_view_detail::tr("Add torrent file or magnet link"));
    addButton_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(
        addButton_, &QToolButton::clicked, this, [this] { presentAddTorrentSheet(AddTorrentSheet::Mode::Torrent); });
    row->addWidget(addButton_);
}

QToolButton* MainView::fileTypeFilterButton() const
{
    return filterButton_;
}

// The arrow shows the direction only for a dimension the user picked: up for ascending, down for
// descending. The default dimension gets none, in line with rebuildSortMenu, which disables the
// order choices for it.
QString MainView::sortMenuTitle() const
{
    const TorrentSortConfiguration configuration = currentSortConfiguration();
    QString title = localizedText(toString(configuration.dimension));
    if (configuration.dimension != TorrentSortDimension::Default)
        title += configuration.order == TorrentSortOrder::Ascending ? u" \u2191"_s : u" \u2193"_s;
    return title;
}

QString MainView::searchFieldPlaceholder() const
{
    return main_view_detail::tr("Search your files");
}

// Collects the measurements on which the toolbar's layout depends and leaves the decision to
// toolbarLayout. The titles are measured as they will be shown, translated and with the sort
// arrow, so a longer language or a different sort choice can change the outcome.
ToolbarLayout MainView::currentToolbarLayout() const
{
    const QFontMetricsF metrics(ToolbarSearchField::measuringFont());
    ToolbarLayoutInput input;
    input.contentWidth = toolbarContentWidth_.value();
    // These are the texts updateToolbar puts on the sort and filter buttons; a title changed there
    // has to change here too, or the layout is computed for the wrong width.
    input.menuTitleWidths = { metrics.horizontalAdvance(sortMenuTitle()),
        metrics.horizontalAdvance(localizedText(toString(selectedFileTypeFilter_))) };
    input.searchFieldWidth
        = searchFieldWidth(metrics.horizontalAdvance(searchFieldPlaceholder()), ToolbarSearchField::chromeWidth());
    input.isSearchExpanded = isTorrentSearchExpanded_;
    return toolbarLayout(input);
}

// Kept apart from updateToolbar, which does not touch icons. It uses all four buttons without a
// null check, so buildToolbar must have run.
void MainView::updateToolbarIcons()
{
    sortButton_->setIcon(symbolIcon(this, "symbol_arrow_up_arrow_down_circle"));
    filterButton_->setIcon(symbolIcon(this, "symbol_line_3_horizontal_decrease_circle"));
    searchButton_->setIcon(symbolIcon(this, "symbol_magnifyingglass"));
    addButton_->setIcon(symbolIcon(this, "symbol_plus"));
}
// Brings the toolbar in line with the view's current state and can be run any number of times.
// Besides titles, menus and highlight it keeps one rule: the search field exists exactly while the
// search is expanded, and the search button is hidden for that time.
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
        // The field is new each time the search expands, so it takes over the text held by the
        // view. Should setting the text come back as an edit, setTorrentSearchText stops at the
        // equal text.
        searchField_->setSearchText(torrentSearchText_);
        connect(searchField_, &ToolbarSearchField::searchTextEdited, this, &MainView::setTorrentSearchText);
        // Queued because the handler can lead back here, where the field is hidden and discarded.
        // The field finishes handling its own event first.
        connect(searchField_, &ToolbarSearchField::collapseRequested, this, &MainView::handleSearchCollapseRequest,
            Qt::QueuedConnection);
        searchSlot_->addWidget(searchField_);
        searchButton_->hide();
        searchField_->show();
        // The field grows out of the button's place unless the desktop asks for less motion.
        if (!reduceMotion_) {
            // Only the maximum width is animated, from the button's width up to the width the
            // layout allows. The animation is a child of the field and so goes away with it.
            auto* grow = new QPropertyAnimation(searchField_, "maximumWidth", searchField_);
            grow->setDuration(160);
            grow->setEasingCurve(QEasingCurve::InOutQuad);
            grow->setStartValue(searchButton_->sizeHint().width());
            grow->setEndValue(int(layout.searchFieldWidth));
            // Remembered before the width code below runs, so that this same pass already sees an
            // animation under way and does not fix the final width at once.
            searchFieldAnimation_ = grow;
            connect(grow, &QPropertyAnimation::finished, this, [this] {
                // The pointer is cleared before the update: with it still set, updateToolbar would
                // adjust the end of a finished animation instead of fixing the field's width.
                searchFieldAnimation_.clear();
                updateToolbar();
            });
            grow->start(QAbstractAnimation::DeleteWhenStopped);
        }
    } else if (!isTorrentSearchExpanded_ && searchField_) {
        // The member is emptied before the field is hidden, so code reached from hide() no longer
        // finds the old field. Deletion waits for the event loop, because events for the field may
        // still be on the stack.
        ToolbarSearchField* field = std::exchange(searchField_, nullptr);
        field->hide();
        field->deleteLater();
        searchButton_->show();
    }
    if (searchField_) {
        // Repeated on every pass, so a text or placeholder changed elsewhere also reaches a field
        // that is already open.
        searchField_->setSearchText(torrentSearchText_);
        searchField_->setPlaceholder(searchFieldPlaceholder());
        // While the field is growing, only the target moves, for instance when the window is
        // resized meanwhile. A fixed width set now would also set the maximum width that the
        // animation is driving.
        if (searchFieldAnimation_) {
            searchFieldAnimation_->setEndValue(int(layout.searchFieldWidth));
        } else {
            searchField_->setMinimumWidth(int(toolbar_metrics::kMinimumSearchField));
            searchField_->setFixedWidth(int(layout.searchFieldWidth));
        }
    }
}

void MainView::setReduceMotion(bool reduceMotion)
{
    if (reduceMotion_ == reduceMotion)
        return;
    reduceMotion_ = reduceMotion;
    // Either widget may not exist yet. The statistics button still gets the right value later,
    // since buildDeletionAndStatistics passes the stored setting to it on creation.
    if (statisticsButton_)
        statisticsButton_->setReduceMotion(reduceMotion_);
    if (listView_)
        listView_->setReduceMotion(reduceMotion_);
    if (reduceMotion_ && searchFieldAnimation_) {
        // Stopping short of the end emits no finished(): the width is set here.
        searchFieldAnimation_->stop();
        // Cleared first, so that updateToolbar takes the branch that fixes the width and the field
        // does not stay at the size where the animation stopped.
        searchFieldAnimation_.clear();
        updateToolbar();
    }
}

void MainView::rebuildSortMenu()
{
    // Publications arrive every second; an open menu is left alone unless its choices changed.
    const TorrentSortConfiguration current = currentSortConfiguration();
    if (builtSortMenuFor_ == current)
        return;
    // Recorded before rebuilding, so the next pass with the same configuration returns above and
    // leaves the menu's actions in place.
    builtSortMenuFor_ = current;
    sortMenu_->clear();
    sortMenu_->addSection(main_view_detail::tr("Sort By"));
    // An action group is exclusive by default, which gives the dimensions a single check mark. The
    // orders get a second group, so that checking an order does not uncheck the dimension.
    auto* dimensions = new QActionGroup(sortMenu_);
    for (TorrentSortDimension dimension : allTorrentSortDimensions()) {
        QAction* action = sortMenu_->addAction(localizedText(toString(dimension)));
        action->setCheckable(true);
        action->setChecked(dimension == current.dimension);
        // The action carries the untranslated value beside its translated title, so it can be
        // identified whatever the language.
        action->setData(toString(dimension));
        dimensions->addAction(action);
        // The loop variable is captured by value; a reference would dangle by the time the user
        // picks an entry.
        connect(action, &QAction::triggered, this, [this, dimension] { updateSortDimension(dimension); });
    }
    sortMenu_->addSection(main_view_detail::tr("Order"));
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

// Works like rebuildSortMenu: the menu is rebuilt only when the chosen filter differs from the one
// it was built for, so routine updates do not disturb an open menu.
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
    // Equal text stops here, so an echo from the field neither restarts the report delay nor
    // refreshes the list.
    if (text == torrentSearchText_)
        return;
    // The old text is kept for the next call, which acts on the step from blank to non-blank. That
    // call comes before refresh(), so the refreshed list already uses the filters it resets.
    const QString previous = std::exchange(torrentSearchText_, text);
    handleTorrentSearchTextChange(previous, text);
    scheduleSearchReport();
    refresh();
}

void MainView::handleTorrentSearchTextChange(const QString& from, const QString& to)
{
    // Passes only when a search begins, that is, when the text goes from blank to non-blank. Going
    // from "" to "u" resets the filters; "u" to "ub", clearing the text or typing just spaces does
    // not. A filter picked during a search therefore survives further typing.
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
    // The generation was already raised above, so clearing the text also cancels a report that is
    // still waiting.
    if (torrentSearchText_.trimmed().isEmpty())
        return;
    QPointer<MainView> self(this);
    // Suppose "a" is typed at 0 ms as generation 1 and "ab" at 200 ms as generation 2. The first
    // call at 600 ms finds 2 instead of 1 and does nothing; the second reports at 800 ms. The
    // guarded pointer covers a call that arrives after the view is gone.
    auto fire = [self, generation] {
        if (self && self->searchReportGeneration_ == generation)
            self->reportSearchSubmitted();
    };
    if (dependencies_.delayScheduler)
        dependencies_.delayScheduler(this, kSearchReportDelay, std::move(fire));
    else
        QTimer::singleShot(kSearchReportDelay, this, std::move(fire));
}

// Runs after the delay and reads the state of that moment. Only the length of the trimmed query
// and the number of visible tasks are reported, not the text itself.
void MainView::reportSearchSubmitted()
{
    const QString query = torrentSearchText_.trimmed();
    if (query.isEmpty() || !dependencies_.analytics)
        return;
    dependencies_.analytics->logTaskSearchSubmitted(
        query.size(), visibleTorrents().size(), QStringLiteral("task_and_file_names"));
}

// Only sets the flag and refreshes; the field itself is created in updateToolbar. Callers should
// check the flag first, as the shortcut does, because each call logs another opening.
void MainView::expandSearchField()
{
    if (dependencies_.analytics) {
        dependencies_.analytics->logEvent(AnalyticsEvent::TaskSearchOpened,
            { { QStringLiteral("current_filter"), toString(selection_.value_or(SidebarItem::All)) } });
    }
    isTorrentSearchExpanded_ = true;
    refresh();
}

void MainView::handleSearchCollapseRequest()
{
    // The request arrives queued, so the conditions are checked now and not when it was sent. An
    // active search keeps the field open, and a second request finds the search already collapsed.
    if (isSearchActive() || !isTorrentSearchExpanded_)
        return;
    isTorrentSearchExpanded_ = false;
    refresh();
}

// Reports the choice twice, as a general list control change together with the sidebar item and as
// an event of its own. There is no test for an unchanged value, so picking the current filter
// again is logged too.
void MainView::selectFileTypeFilter(TorrentFileTypeFilter filter)
{
    const QString value = toString(filter);
    LogManager::info(u"[MainView] Updated file type filter value="_s + value, LogCategory::Ui);
    if (dependencies_.analytics) {
        dependencies_.analytics->logListControlChanged(
            QStringLiteral("file_type_filter"), value, toString(selection_.value_or(SidebarItem::All)));
        dependencies_.analytics->logEvent(
            AnalyticsEvent::TaskFileFilterChanged, { { QStringLiteral("filter_type"), value } });
    }
    selectedFileTypeFilter_ = filter;
    refresh();
}

// Sorting is stored per sidebar item, so a change here leaves the other items' sorting alone. The
// current order is carried over: a descending list stays descending under the new dimension.
void MainView::updateSortDimension(TorrentSortDimension dimension)
{
    const SidebarItem item = effectiveSidebarItem();
    const TorrentSortConfiguration current = currentSortConfiguration();
    sortConfigurations_[item] = { dimension, current.order };
    LogManager::info(
        u"[MainView] Updated sort dimension sidebar="_s + toString(item) + u" dimension="_s + toString(dimension),
        LogCategory::Ui);
    if (dependencies_.analytics) {
        dependencies_.analytics->logListControlChanged(
            QStringLiteral("sort_dimension"), toString(dimension), toString(item));
    }
    refresh();
}

// Counterpart of updateSortDimension: it replaces the order and keeps the dimension. The menu
// offers it only while a dimension other than the default is active.
void MainView::updateSortOrder(TorrentSortOrder order)
{
    const SidebarItem item = effectiveSidebarItem();
    const TorrentSortConfiguration current = currentSortConfiguration();
    sortConfigurations_[item] = { current.dimension, order };
    LogManager::info(u"[MainView] Updated sort order sidebar="_s + toString(item) + u" order="_s + toString(order),
        LogCategory::Ui);
    if (dependencies_.analytics)
        dependencies_.analytics->logListControlChanged(
            QStringLiteral("sort_order"), toString(order), toString(item));
    refresh();
}

// No selection counts as "All" when deciding whether the item really changed, so going from none
// to All keeps the selected tasks. The value is still stored as given, which is why readers apply
// value_or themselves.
void MainView::handleSidebarSelectionChanged(std::optional<SidebarItem> item)
{
    const SidebarItem old = selection_.value_or(SidebarItem::All);
    selection_ = item;
    const SidebarItem now = item.value_or(SidebarItem::All);
    // A focused task outside the bulk selection is enough to require clearing, so the count logged
    // below can be 0.
    if (now != old && (!multiSelection_.selectedIDs.isEmpty() || multiSelection_.focusedNonBulkID)) {
        LogManager::info(u"[MainView] Clearing selected torrent tasks on tab switch from="_s + toString(old)
                + u" to="_s + toString(now) + u" count="_s + QString::number(multiSelection_.selectedIDs.size()),
            LogCategory::Ui);
        multiSelection_ = {};
    }
    refresh();
}

} // namespace vx
