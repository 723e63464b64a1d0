#include "Features/Torrents/Views/TaskList/TorrentListView.h"

#include "Features/Torrents/Application/Security/TorrentSecurityScanCoordinator.h"
#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Features/Torrents/Infrastructure/Security/TorrentSecurityScanResultStore.h"
#include "Features/Torrents/Views/TaskList/TorrentListAccessibility.h"
#include "Features/Torrents/Views/TaskList/TorrentListModel.h"
#include "Features/Torrents/Views/TaskList/TorrentListSelectionGestureDriver.h"
#include "Features/Torrents/Views/TaskList/TorrentRowController.h"
#include "Features/Torrents/Views/TaskList/TorrentRowDelegate.h"
#include "Features/Torrents/Views/TaskList/TorrentRowPlayback.h"
#include "Shared/UI/Appearance/AppearanceManager.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVariantAnimation>

#include <algorithm>

namespace vx {

namespace {
    // Shadows reach this far beyond a card (blur 14 × 1.5 plus the 4 offset).
    constexpr int shadowBleed = 26;
    // One sweep: a 0.18 s rest at the start, then 3.8 s across.
    constexpr qint64 sweepRestMs = 180;
    constexpr qint64 sweepTravelMs = 3800;
    constexpr int scrollRequestAnimationMs = 250;
} // namespace

TorrentListView::TorrentListView(TorrentStore& store, Callbacks callbacks, QWidget* parent)
    : QListView(parent)
    , store_(store)
    , callbacks_(std::move(callbacks))
    , model_(new TorrentListModel(this))
    , delegate_(new TorrentRowDelegate(this))
    , dark_(AppearanceManager::isDark())
    , rowEnvironment_(std::make_unique<TorrentRowEnvironment>())
{
    rowEnvironment_->showToast = ShowToastAction::forWidget(this);
    rowEnvironment_->alertWindow = [this] { return window(); };
    TorrentListAccessibility::install();
    setModel(model_);
    setItemDelegate(delegate_);
    delegate_->setStateProvider([this](const TorrentTaskViewState& task) { return paintState(task); });
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(false);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus); // the window owns the keyboard shortcuts
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(24);
    // The selection gesture scrolls a marquee itself; Qt's drag auto-scroll
    // would fight it.
    setAutoScroll(false);
    verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);

    scrollAnimation_ = new QVariantAnimation(this);
    scrollAnimation_->setDuration(scrollRequestAnimationMs);
    scrollAnimation_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(scrollAnimation_, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& value) { verticalScrollBar()->setValue(qRound(value.toReal())); });

    TorrentListSelectionGestureDriver::Hooks hooks;
    hooks.selection = [this] { return selection_; };
    hooks.editSelection = [this](const TorrentMultiSelectionState& next) { applySelectionEdit(next); };
    hooks.backgroundTap = [this] {
        if (callbacks_.onBackgroundTap)
            callbacks_.onBackgroundTap();
    };
    hooks.reveal = [this](const QString& id) { revealTaskIfAllowed(id); };
    hooks.marqueeBegan = [this] {
        setHovered(std::nullopt);
        scrollAnimation_->stop(); // the marquee's auto-scroll owns the offset now
    };
    hooks.rowTakesPress = [this](const QPointF& point) { return rowTakesPress(point.toPoint()); };
    driver_ = new TorrentListSelectionGestureDriver(
        *this, [this](qsizetype row) { return contentCardRect(row); }, std::move(hooks));

    connect(&AppearanceManager::instance(), &AppearanceManager::appearanceChanged, this, [this](bool dark) {
        dark_ = dark;
        viewport()->update();
    });
    hoverTimer_.setInterval(16);
    connect(&hoverTimer_, &QTimer::timeout, this, &TorrentListView::stepHoverFades);
    sweepTimer_.setInterval(16);
    connect(&sweepTimer_, &QTimer::timeout, this, [this] {
        // Sixty times a second: only the rows in sight, not every checking task.
        const auto [first, last] = rowsInSight();
        for (int row = first; row <= last; ++row)
            if (model_->task(row).state == TorrentState::Checking)
                updateRow(model_->task(row).id);
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateLiveRows(); });
    // Store changes that rows show without a new task list: overrides (ratio item).
    connect(&store_, &TorrentStore::tasksChanged, this, [this] {
        storedRatioOverrides_.reset();
        viewport()->update();
    });
}

TorrentListView::~TorrentListView()
{
    qDeleteAll(playbackWork_);
    qDeleteAll(controllers_);
    // Here, not as a child: the list's base destructors still send events the
    // driver watches, and the list is no longer whole by then.
    delete std::exchange(driver_, nullptr);
}

TorrentRowPaintState TorrentListView::paintState(const TorrentTaskViewState& task) const
{
    TorrentRowPaintState state;
    state.selected = selection_.selectedIDs.contains(task.id) || selection_.focusedNonBulkID == task.id;
    state.multiSelectMode = selection_.selectedIDs.size() > 1;
    state.hovered = hoveredID_ == task.id;
    if (const auto fade = hoverFades_.constFind(task.id); fade != hoverFades_.cend()) {
        const qreal t = *fade; // eased in and out
        state.hoverAmount = t * t * (3 - 2 * t);
    }
    state.dark = dark_;
    if (task.state == TorrentState::Checking && !reduceMotion_ && sweepClock_.isValid()) {
        const qint64 t = sweepClock_.elapsed() % (sweepRestMs + sweepTravelMs);
        state.sweepPhase = t < sweepRestMs ? 0.0 : qreal(t - sweepRestMs) / qreal(sweepTravelMs);
    }
    // Every painted row asks; a search of the store's list per row would
    // cost more than painting it. The store publishes every change of its
    // list with tasksChanged, which drops these.
    if (!storedRatioOverrides_) {
        storedRatioOverrides_.emplace();
        storedRatioOverrides_->reserve(store_.tasks().size());
        for (const TorrentTaskViewState& stored : store_.tasks())
            if (!storedRatioOverrides_->contains(stored.id)) // the first of an id, as the store finds it
                storedRatioOverrides_->insert(stored.id, stored.stopSeedingRatioOverride);
    }
    const auto stored = storedRatioOverrides_->constFind(task.id);
    state.facts.storedTaskExists = stored != storedRatioOverrides_->cend();
    if (state.facts.storedTaskExists)
        state.facts.storedStopSeedingRatioOverride = *stored;
    if (scanServices_.coordinator)
        if (const auto hash = TorrentSecurityScanCoordinator::normalizedInfoHash(task.id))
            state.facts.scanInProgress = scanServices_.coordinator->inProgressInfoHashes().contains(*hash);
    if (scanServices_.results) {
        const auto& levels = scanServices_.results->levelsByInfoHash();
        const auto found = levels.constFind(task.id.toLower());
        if (found != levels.constEnd())
            state.facts.riskLevel = *found;
    }
    state.clock.now = QDateTime::currentDateTime();
    state.clock.timeZone = QTimeZone::systemTimeZone();
    if (playback_) {
        state.playNow = TorrentRowPlayback::playNowAvailability(
            task.files, offeredPlaybackFiles(task.id), state.multiSelectMode);
        state.playPlaceholder = TorrentRowPlayback::showsPlaceholder(task.files, state.multiSelectMode);
        state.playback = TorrentRowPlaybackState::from(task.id, playback_->listActivity());
    }
    return state;
}

void TorrentListView::setTasks(const TorrentTaskViewStates& tasks)
{
    const TorrentTaskViewStates previous = tasks_;
    tasks_ = tasks;
    const QList<int> changed = model_->setTasks(tasks);
    // Rows changed in place are laid out again only when one of them changed
    // its height (see dataChanged): a row that gained or lost its bar or
    // warning asks for it. Read through const: a write access would copy
    // the whole list.
    const TorrentTaskViewStates& current = std::as_const(tasks_);
    for (const int row : changed) {
        const bool first = row == 0;
        const bool last = row == current.size() - 1;
        if (delegate_->itemHeight(previous[row], first, last) != delegate_->itemHeight(current[row], first, last))
            Q_EMIT delegate_->sizeHintChanged(model_->index(row));
    }
    if (hoveredID_ && model_->rowOf(*hoveredID_) < 0)
        hoveredID_.reset();
    updateSweep();
    updateSelectionItems();
    // A marquee held still over rows that moved takes their new frames once
    // the list has laid them out.
    if (driver_->gesture().isMarqueeActive())
        QTimer::singleShot(0, driver_, [driver = driver_] { driver->rowsMoved(); });
    syncPlaybackWork();
    if (changed.isEmpty()) {
        dropIdleControllers();
        honourScrollRequest();
        // Rows are laid out on the next turn; see which exist then.
        QTimer::singleShot(0, this, [this] { updateLiveRows(); });
    }
}

void TorrentListView::updateSelectionItems()
{
    // The window reconciles its selection with the tasks it shows before it
    // hands both over; the list only tells the gesture about the new rows.
    TorrentSelectionItems items;
    items.reserve(tasks_.size());
    for (const TorrentTaskViewState& task : std::as_const(tasks_))
        items.append({ task.id, task.state != TorrentState::Checking });
    if (items != driver_->gesture().items())
        driver_->setItems(items);
}

void TorrentListView::applySelectionEdit(const TorrentMultiSelectionState& selection)
{
    if (selection_ == selection)
        return;
    const TorrentMultiSelectionState before = std::exchange(selection_, selection);
    TorrentListAccessibility::selectionChanged(*this, before, selection_);
    viewport()->update();
    Q_EMIT selectionEdited(selection_);
}

void TorrentListView::setSelection(const TorrentMultiSelectionState& selection)
{
    driver_->gesture().selectionDidChange(selection);
    if (selection_ == selection)
        return;
    const TorrentMultiSelectionState before = std::exchange(selection_, selection);
    TorrentListAccessibility::selectionChanged(*this, before, selection_);
    viewport()->update();
}

void TorrentListView::setScrollRequest(const std::optional<TorrentListScrollRequest>& request)
{
    scrollRequest_ = request;
    honourScrollRequest();
}

bool TorrentListView::isScrollingToRequest() const
{
    return scrollAnimation_->state() == QAbstractAnimation::Running;
}

void TorrentListView::setSecurityScanServices(SecurityScanServices services)
{
    for (const auto& connection : scanConnections_)
        disconnect(connection);
    scanConnections_.clear();
    scanServices_ = services;
    if (services.coordinator)
        scanConnections_.append(connect(services.coordinator,
            &TorrentSecurityScanCoordinator::inProgressInfoHashesChanged, viewport(), qOverload<>(&QWidget::update)));
    if (services.results)
        scanConnections_.append(connect(services.results, &TorrentSecurityScanResultStore::levelsByInfoHashChanged,
            viewport(), qOverload<>(&QWidget::update)));
    viewport()->update();
}

void TorrentListView::setReduceMotion(bool reduceMotion)
{
    reduceMotion_ = reduceMotion;
    updateSweep();
    viewport()->update();
}

void TorrentListView::honourScrollRequest()
{
    if (!scrollRequest_ || scrollRequest_->token == honouredScrollToken_ || !isVisible())
        return;
    // On the next turn, once the list has laid the rows out. A request for a
    // task not shown waits for the rows to change; one already scrolled to
    // stays put, so later adds and removals leave the user's scrolling alone.
    const QUuid token = scrollRequest_->token;
    QTimer::singleShot(0, this, [this, token] {
        if (!scrollRequest_ || scrollRequest_->token != token || honouredScrollToken_ == token)
            return;
        const int row = model_->rowOf(scrollRequest_->id.rawValue);
        if (row < 0)
            return;
        honouredScrollToken_ = token;
        const qreal centreY = cardRect(scrollRequest_->id.rawValue).center().y();
        QScrollBar* bar = verticalScrollBar();
        const int target
            = std::clamp(bar->value() + qRound(centreY - viewport()->height() / 2.0), bar->minimum(), bar->maximum());
        scrollAnimation_->stop();
        if (target == bar->value())
            return;
        scrollAnimation_->setStartValue(qreal(bar->value()));
        scrollAnimation_->setEndValue(qreal(target));
        scrollAnimation_->start();
    });
}

void TorrentListView::updateLiveRows()
{
    if (!isVisible() || model_->rowCount() == 0) {
        liveIDs_.clear();
        return;
    }
    const int height = viewport()->height();
    const QRect range(0, -height, viewport()->width(), 3 * height);
    QSet<QString> live;
    // Rows run top to bottom: find the first one that reaches the range by bisection.
    int low = 0;
    int high = model_->rowCount();
    while (low < high) {
        const int middle = (low + high) / 2;
        if (visualRect(model_->index(middle)).bottom() < range.top())
            low = middle + 1;
        else
            high = middle;
    }
    for (int row = low; row < model_->rowCount(); ++row) {
        const QRect rect = visualRect(model_->index(row));
        if (rect.bottom() < range.top())
            continue;
        if (rect.top() > range.bottom())
            break;
        live.insert(model_->task(row).id);
    }
    for (const QString& id : std::as_const(live))
        if (!liveIDs_.contains(id)) {
            // Reuses a load in flight; loads only when the task has no file list yet.
            auto load = store_.loadFileDetails(TorrentTaskID(id), false);
            Q_UNUSED(load);
        }
    liveIDs_ = std::move(live);
    syncPlaybackWork();
}

void TorrentListView::syncPlaybackWork()
{
    // Only rows that exist keep their availability fresh.
    for (auto it = playbackWork_.begin(); it != playbackWork_.end();) {
        if (!playback_ || !liveIDs_.contains(it.key()) || model_->rowOf(it.key()) < 0) {
            delete it.value();
            it = playbackWork_.erase(it);
        } else {
            ++it;
        }
    }
    if (!playback_)
        return;
    for (const QString& id : std::as_const(liveIDs_)) {
        const int row = model_->rowOf(id);
        if (row < 0)
            continue;
        TorrentRowPlaybackWork*& work = playbackWork_[id];
        if (!work) {
            work = new TorrentRowPlaybackWork(this);
            connect(work, &TorrentRowPlaybackWork::changed, this, [this, id] { updateRow(id); });
        }
        work->follow(model_->task(row));
    }
}

void TorrentListView::setPlaybackPresenter(TorrentPlaybackPresenting* presenter)
{
    if (playback_ == presenter)
        return;
    disconnect(playbackConnection_);
    playback_ = presenter;
    if (presenter)
        playbackConnection_ = connect(presenter, &TorrentPlaybackPresenting::listActivityChanged, viewport(),
            qOverload<>(&QWidget::update));
    rowEnvironment_->playback = presenter;
    for (TorrentRowController* controller : std::as_const(controllers_))
        controller->setPlaybackPresenter(presenter);
    // Rows with video gain or lose the control's line height.
    delegate_->setOffersPlayback(presenter != nullptr);
    for (int row = 0; row < model_->rowCount(); ++row)
        if (TorrentRowPlayback::hasPlayableEntry(model_->task(row).files))
            Q_EMIT delegate_->sizeHintChanged(model_->index(row));
    syncPlaybackWork();
    viewport()->update();
}

TorrentPlaybackFiles TorrentListView::offeredPlaybackFiles(const QString& id) const
{
    const int row = model_->rowOf(id);
    if (!playback_ || row < 0)
        return {};
    const TorrentTaskViewState& task = model_->task(row);
    QSet<QString> available;
    if (const TorrentRowPlaybackWork* work = playbackWork_.value(id, nullptr))
        available = work->availability().availablePaths(TorrentPlaybackFileAvailabilityRequest(task.savePath, task.files));
    return TorrentRowPlayback::offeredFiles(task.files, available);
}

void TorrentListView::activatePlayControl(const QString& id)
{
    const int row = model_->rowOf(id);
    TorrentRowController* controller = rowController(id);
    if (!playback_ || row < 0 || !controller)
        return;
    const TorrentRowPaintState state = paintState(model_->task(row));
    if (!state.playNow || state.playNow->kind != TorrentPlayNowAvailability::Kind::Files)
        return; // disabled: does nothing
    if (state.playback.kind != TorrentRowPlaybackState::Kind::Idle)
        playback_->togglePlayback(TorrentTaskID(id));
    else
        controller->startPlayback(state.playNow->files.first());
}

void TorrentListView::updateSweep()
{
    const bool anyChecking = std::any_of(tasks_.cbegin(), tasks_.cend(),
        [](const TorrentTaskViewState& task) { return task.state == TorrentState::Checking; });
    const bool run = anyChecking && !reduceMotion_ && isVisible();
    if (run && !sweepTimer_.isActive()) {
        sweepClock_.start();
        sweepTimer_.start();
    } else if (!run && sweepTimer_.isActive()) {
        sweepTimer_.stop();
        sweepClock_.invalidate();
    }
}

std::optional<QString> TorrentListView::taskIDAt(const QPoint& viewportPoint) const
{
    const QModelIndex index = indexAt(viewportPoint);
    if (!index.isValid())
        return std::nullopt;
    const TorrentTaskViewState& task = model_->task(index.row());
    const QRectF card = delegate_->cardRectFor(visualRect(index), task, index.row() == 0);
    if (!TorrentRowLayout(card, {}).cardContains(viewportPoint))
        return std::nullopt;
    return task.id;
}

QRectF TorrentListView::cardRect(const QString& id) const
{
    const int row = model_->rowOf(id);
    if (row < 0)
        return {};
    return contentCardRect(row).translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
}

QRectF TorrentListView::contentCardRect(qsizetype row) const
{
    if (row < 0 || row >= model_->rowCount())
        return {};
    // A marquee asks for thousands of frames per move, and the list answers
    // each visualRect with a fresh style option and size hint; frames are
    // kept until the next layout (which a pending one runs first).
    const_cast<TorrentListView*>(this)->executeDelayedItemsLayout();
    if (contentCards_.size() != size_t(model_->rowCount()))
        contentCards_.assign(size_t(model_->rowCount()), QRectF());
    QRectF& kept = contentCards_[size_t(row)];
    if (kept.isNull()) {
        const QRectF card
            = delegate_->cardRectFor(visualRect(model_->index(int(row))), model_->task(int(row)), row == 0);
        kept = card.translated(horizontalScrollBar()->value(), verticalScrollBar()->value());
    }
    return kept;
}

void TorrentListView::doItemsLayout()
{
    contentCards_.clear();
    QListView::doItemsLayout();
    // The scroll range moved during the layout may have asked for frames.
    contentCards_.clear();
}

void TorrentListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // QListView lays every row out again on any dataChanged, which costs a
    // size hint per row on each refresh tick; heights change only where
    // setTasks says so (sizeHintChanged), so the rows are just repainted.
    // A tick changes rows all over the list: those out of sight are skipped
    // here, without a visualRect each (assistive technology, when active,
    // still hears of every change).
    if (QAccessible::isActive() || rowsMayShow(topLeft.row(), bottomRight.row()))
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

bool TorrentListView::rowsMayShow(int first, int last) const
{
    const auto [shownFirst, shownLast] = rowsInSight();
    return std::max(first, shownFirst) <= std::min(last, shownLast);
}

std::pair<int, int> TorrentListView::rowsInSight() const
{
    const int count = model_->rowCount();
    // Content coordinates of the viewport, widened by what a card paints
    // around itself (shadow, the gap to its neighbour).
    const qreal reach = shadowBleed + TorrentRowDelegate::rowSpacing;
    const qreal top = verticalScrollBar()->value() - reach;
    const qreal bottom = verticalScrollBar()->value() + viewport()->height() + reach;
    // Rows run top to bottom: the first reaching below `top`, then the first
    // starting below `bottom`, by bisection.
    const auto firstRow = [&](auto isBefore) {
        int low = 0;
        int high = count;
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (isBefore(contentCardRect(middle)))
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    };
    const int first = firstRow([top](const QRectF& card) { return card.bottom() < top; });
    const int end = firstRow([bottom](const QRectF& card) { return card.top() <= bottom; });
    return { first, end - 1 };
}

bool TorrentListView::rowTakesPress(const QPoint& viewportPoint) const
{
    switch (elementAt(viewportPoint)) {
    case TorrentRowElement::PrimaryButton:
    case TorrentRowElement::ShareButton:
    case TorrentRowElement::RemoveButton:
    case TorrentRowElement::RiskTag:
    case TorrentRowElement::PlayControl:
        return true;
    case TorrentRowElement::Card:
    case TorrentRowElement::None:
        return false;
    }
    return false;
}

void TorrentListView::selectTaskAlone(const QString& id)
{
    const int row = model_->rowOf(id);
    if (row < 0)
        return;
    TorrentMultiSelectionState next;
    if (model_->task(row).state == TorrentState::Checking) {
        next.focusedNonBulkID = id;
    } else {
        next.selectedIDs = { id };
        next.anchorID = id;
    }
    applySelectionEdit(next);
}

void TorrentListView::revealTaskIfAllowed(const QString& id)
{
    // The store's own copy decides: the shown list may lag a state change.
    const std::optional<TorrentTaskViewState> task = store_.findTask(TorrentTaskID(id));
    if (!task || task->state == TorrentState::Checking || task->state == TorrentState::Unknown)
        return;
    store_.dispatch(TorrentAction::revealInFinder(TorrentTaskID(id)));
}

TorrentRowElement TorrentListView::elementAt(const QPoint& viewportPoint) const
{
    const auto id = taskIDAt(viewportPoint);
    if (!id)
        return TorrentRowElement::None;
    const TorrentTaskViewState& task = model_->task(model_->rowOf(*id));
    return delegate_->layout(cardRect(*id), task, paintState(task)).hitTest(viewportPoint);
}

void TorrentListView::performPrimaryAction(const QString& id)
{
    if (TorrentRowController* controller = rowController(id))
        controller->performPrimaryAction();
}

void TorrentListView::setRowEnvironment(const TorrentRowEnvironment& environment)
{
    *rowEnvironment_ = environment;
    if (!rowEnvironment_->showToast.handler)
        rowEnvironment_->showToast = ShowToastAction::forWidget(this);
    if (!rowEnvironment_->alertWindow)
        rowEnvironment_->alertWindow = [this] { return window(); };
    qDeleteAll(controllers_);
    controllers_.clear();
}

TorrentRowController* TorrentListView::rowController(const QString& id)
{
    if (model_->rowOf(id) < 0)
        return controllers_.value(id, nullptr);
    if (TorrentRowController* existing = controllers_.value(id, nullptr))
        return existing;
    TorrentRowEnvironment environment = *rowEnvironment_;
    environment.store = &store_;
    environment.scanCoordinator = scanServices_.coordinator;
    environment.selectedIDs = [this] { return selection_.selectedIDs; };
    environment.shownTask = [this](const QString& taskID) -> std::optional<TorrentTaskViewState> {
        const int row = model_->rowOf(taskID);
        if (row < 0)
            return std::nullopt;
        return model_->task(row);
    };
    environment.playback = playback_;
    environment.playbackAvailability = [this](const QString& taskID) -> TorrentPlaybackFileAvailability* {
        TorrentRowPlaybackWork* work = playbackWork_.value(taskID, nullptr);
        return work ? &work->availability() : nullptr;
    };
    environment.onStartSelectedTorrents = callbacks_.onStartSelectedTorrents;
    environment.onStopSelectedTorrents = callbacks_.onStopSelectedTorrents;
    environment.onDeleteSelectedTasks = callbacks_.onDeleteSelectedTasks;
    environment.onDeleteSelectedTasksAndFiles = callbacks_.onDeleteSelectedTasksAndFiles;
    auto* controller = new TorrentRowController(id, std::move(environment), this);
    controllers_.insert(id, controller);
    return controller;
}

void TorrentListView::dropIdleControllers()
{
    for (auto it = controllers_.begin(); it != controllers_.end();) {
        if (model_->rowOf(it.key()) < 0 && !it.value()->isBusy()) {
            it.value()->deleteLater();
            it = controllers_.erase(it);
        } else {
            ++it;
        }
    }
}

void TorrentListView::activateElement(const QString& id, TorrentRowElement element)
{
    TorrentRowController* controller = rowController(id);
    if (!controller)
        return;
    switch (element) {
    case TorrentRowElement::ShareButton:
        controller->share();
        break;
    case TorrentRowElement::PrimaryButton:
        controller->performPrimaryAction();
        break;
    case TorrentRowElement::RemoveButton:
        controller->requestDeleteTask();
        break;
    case TorrentRowElement::RiskTag: {
        const TorrentTaskViewState& task = model_->task(model_->rowOf(id));
        const auto level = paintState(task).facts.riskLevel;
        // A safe tag is a plain image.
        if (const auto alert = level ? TorrentSecurityScanAlert::fromLevel(*level) : std::nullopt)
            controller->handleRiskTagSelection(*alert);
        break;
    }
    case TorrentRowElement::PlayControl:
        activatePlayControl(id);
        break;
    case TorrentRowElement::Card:
    case TorrentRowElement::None:
        break;
    }
    Q_EMIT rowElementActivated(id, element);
}

QMenu* TorrentListView::makeContextMenu(const QString& id)
{
    TorrentRowController* controller = rowController(id);
    return controller ? controller->makeContextMenu(this, offeredPlaybackFiles(id)) : nullptr;
}

void TorrentListView::contextMenuEvent(QContextMenuEvent* event)
{
    // The right press before it already tapped the background and selected
    // the row (the selection gesture); the menu opens on that selection.
    // Scroll areas receive the viewport's event: its position is the viewport's.
    event->accept();
    const auto id = taskIDAt(event->pos());
    if (!id)
        return;
    if (QMenu* menu = makeContextMenu(*id))
        menu->popup(event->globalPos());
}

void TorrentListView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    if (const std::optional<QRectF> marquee = driver_->viewportMarqueeRect()) {
        QPainter painter(viewport());
        // A marquee over thousands of rows reaches far beyond the viewport:
        // only the part near it is filled, its far edges and corners stay
        // out of sight.
        constexpr qreal outside = 8;
        const QRectF near = QRectF(viewport()->rect()).adjusted(-outside, -outside, outside, outside);
        TorrentListSelectionGestureDriver::paintMarquee(painter, marquee->intersected(near), dark_);
    }
}

// Selection, marquee and reveal live with the selection gesture, which sees
// every viewport event first; the list acts only on its rows' controls.
void TorrentListView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    const auto id = taskIDAt(point);
    if (id && rowTakesPress(point))
        activateElement(*id, elementAt(point));
}

void TorrentListView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void TorrentListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt delivers a second press within the double-click interval as this
    // event instead of a press: a row's control takes it as the press it is.
    // On the rest of the row the selection gesture has already seen it (the
    // double-click reveal).
    mousePressEvent(event);
}

void TorrentListView::mouseMoveEvent(QMouseEvent* event)
{
    // Rows show no hover under a marquee; hover resumes with the next move after it.
    if (!driver_->gesture().isMarqueeActive())
        setHovered(taskIDAt(event->position().toPoint()));
    QListView::mouseMoveEvent(event);
}

void TorrentListView::leaveEvent(QEvent* event)
{
    setHovered(std::nullopt);
    QListView::leaveEvent(event);
}

void TorrentListView::resizeEvent(QResizeEvent* event)
{
    delegate_->setRowWidth(viewport()->width());
    QListView::resizeEvent(event);
    delegate_->setRowWidth(viewport()->width());
    scheduleDelayedItemsLayout();
    QTimer::singleShot(0, this, [this] { updateLiveRows(); });
}

void TorrentListView::showEvent(QShowEvent* event)
{
    QListView::showEvent(event);
    delegate_->setRowWidth(viewport()->width());
    updateSweep();
    honourScrollRequest();
    QTimer::singleShot(0, this, [this] { updateLiveRows(); });
}

void TorrentListView::hideEvent(QHideEvent* event)
{
    QListView::hideEvent(event);
    scrollAnimation_->stop();
    updateSweep();
    // A hidden list has no rows to keep truthful: no disk checks until shown again.
    qDeleteAll(playbackWork_);
    playbackWork_.clear();
}

void TorrentListView::setHovered(std::optional<QString> id)
{
    if (hoveredID_ == id)
        return;
    const auto previous = std::exchange(hoveredID_, std::move(id));
    // Both rows fade over 0.18 s from where they are now.
    if (previous && !hoverFades_.contains(*previous))
        hoverFades_.insert(*previous, 1.0);
    if (hoveredID_ && !hoverFades_.contains(*hoveredID_))
        hoverFades_.insert(*hoveredID_, 0.0);
    if (!hoverTimer_.isActive()) {
        hoverClock_.start();
        hoverTimer_.start();
    }
    if (previous)
        updateRow(*previous);
    if (hoveredID_) {
        updateRow(*hoveredID_);
        // A hover asks for the task's file list again (not forced).
        auto load = store_.loadFileDetails(TorrentTaskID(*hoveredID_), false);
        Q_UNUSED(load); // runs on; the store publishes the list into the task
    }
}

void TorrentListView::stepHoverFades()
{
    constexpr qreal duration = 180; // ms
    const qreal step = qreal(hoverClock_.restart()) / duration;
    for (auto it = hoverFades_.begin(); it != hoverFades_.end();) {
        const QString id = it.key();
        const qreal target = hoveredID_ == id ? 1.0 : 0.0;
        const qreal next
            = target > it.value() ? std::min(target, it.value() + step) : std::max(target, it.value() - step);
        updateRow(id);
        if (next == target) {
            it = hoverFades_.erase(it);
        } else {
            it.value() = next;
            ++it;
        }
    }
    if (hoverFades_.isEmpty())
        hoverTimer_.stop();
}

void TorrentListView::updateRow(const QString& id)
{
    const int row = model_->rowOf(id);
    if (row < 0)
        return;
    viewport()->update(visualRect(model_->index(row)).adjusted(0, -shadowBleed, 0, shadowBleed));
}

} // namespace vx
