/*
 * Opens one confirmation panel per window model, tracks it in a list and tears it down when it
 * closes. A call to present makes or reuses the panel, fills it with a sheet and turns on an
 * application-wide event filter; every close it asks for goes through the window's own close
 * event, which comes back to windowWillClose, where the bookkeeping is undone and the caller's
 * handler runs last. The two popups live in slots outside that list and are moved into a panel
 * while they show. Height requests from the sheets are collected by model and applied from a zero
 * timer.
 */
#include "Features/Torrents/Views/AddTorrent/AddTorrentConfirmationWindowPresenter.h"

#include "Features/Torrents/Views/AddTorrent/AddTorrentConfirmationWindow.h"
#include "Features/Torrents/Views/AddTorrent/GroupPickerPopupContent.h"
#include "Features/Torrents/Views/AddTorrent/PopupPlacement.h"
#include "Features/Torrents/Views/AddTorrent/TorrentStartModePickerPopupContent.h"
#include "Shared/CrashReporting/Breadcrumbs.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Windows/AppWindowHosting.h"
#include "Shared/UI/Windows/ApplicationOwnedInstance.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vx {

namespace {

    const QString logTag = QStringLiteral("[AddTorrent][Window]");
    const QSize initialContentSize(
        AddTorrentConfirmationWindow::contentWidth, AddTorrentConfirmationWindow::minimumContentHeight);

    void logDebug(const QString& text)
    {
        LogManager::debug(logTag + text, LogCategory::Ui);
    }

    QString boolText(bool value)
    {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    }

    QString titleOrNil(const QWidget* window)
    {
        return window ? window->windowTitle() : QStringLiteral("nil");
    }

    // The application's main window, when it has one among its top-level widgets.
    const QWidget* mainWindow()
    {
        // Only the visible state and the type are tested, so with several visible main windows the
        // first in Qt's list wins. The result is used for log text alone.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<QMainWindow*>(window) && window->isVisible())
                return window;
        return nullptr;
    }

    QString panelTitle()
    {
        return localizedText(QStringLiteral("Add New Task"));
    }

} // namespace

AddTorrentConfirmationWindowPresenter& AddTorrentConfirmationWindowPresenter::shared()
{
    return applicationOwnedInstance<AddTorrentConfirmationWindowPresenter>();
}

// An empty clock is replaced by the system's current time, so clock_ can be called without a check
// from here on.
AddTorrentConfirmationWindowPresenter::AddTorrentConfirmationWindowPresenter(Clock clock, QObject* parent)
    : QObject(parent)
    , clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
}

AddTorrentConfirmationWindowPresenter::~AddTorrentConfirmationWindowPresenter()
{
    // Comes off first, so that events sent while the panels are being deleted no longer pass
    // through this object.
    removeEscapeKeyMonitor();
    // The run is ending (or a test's presenter goes): the panels go without
    // their close handlers, whose sessions end with the run.
    for (Presentation& presentation : presentations_) {
        // A model destroyed during the teardown would otherwise look up its panel in the list that
        // this loop is walking.
        disconnect(presentation.modelGone);
        if (presentation.window) {
            // With the handler cleared, the deletion cannot reach windowWillClose, which erases
            // from this same list.
            presentation.window->onWillClose = nullptr;
            delete presentation.window.data();
        }
    }
    presentations_.clear();
    // A popup that was showing is a child of its panel and went with it, so its pointer already
    // reads null and the delete does nothing. One that was closed has no parent and is freed only
    // here, which is why the panels go first.
    delete startPicker_.popup.data();
    delete groupPicker_.popup.data();
}

TorrentStartModePickerPopupContent* AddTorrentConfirmationWindowPresenter::startPickerPopup() const
{
    // Null until the start picker is first shown; after that the same popup is returned whether it
    // is visible or not.
    return startPicker_.popup;
}

GroupPickerPopupContent* AddTorrentConfirmationWindowPresenter::groupPickerPopup() const
{
    return groupPicker_.popup;
}

template <typename Popup> QRect AddTorrentConfirmationWindowPresenter::PickerSlot<Popup>::currentAnchorRect() const
{
    // Without a panel there is nothing to follow, so the rectangle stands as it was given.
    if (!parentWindow)
        return anchorRect;
    // Only the corner is recomputed; the size stays. A field at (20, 300) in a panel at (100, 100)
    // is at (120, 400) on screen; once the panel has moved to (300, 150), it is at (320, 450).
    return QRect(parentWindow->mapToGlobal(anchorInParent), anchorRect.size());
}

// --- presentations -------------------------------------------------------------

AddTorrentConfirmationWindowPresenter::Presentation* AddTorrentConfirmationWindowPresenter::presentationFor(
    AddTorrentConfirmationWindowModel::ID id)
{
    const auto found = std::find_if(presentations_.begin(), presentations_.end(),
        [id](const Presentation& presentation) { return presentation.id == id; });
    // Points into the vector, so it holds only until the next presentation is added or erased.
    // Callers use it at once and look it up again later by id.
    return found == presentations_.end() ? nullptr : &*found;
}

const AddTorrentConfirmationWindowPresenter::Presentation* AddTorrentConfirmationWindowPresenter::presentationFor(
    AddTorrentConfirmationWindowModel::ID id) const
{
    // The cast is harmless because the other overload only searches and changes nothing.
    return const_cast<AddTorrentConfirmationWindowPresenter*>(this)->presentationFor(id);
}

void AddTorrentConfirmationWindowPresenter::present(
    AddTorrentConfirmationWindowModel* model, std::function<void()> onClose)
{
    // A null model leaves everything as it is, including an open popup and its handlers; onClose
    // is then dropped without being called.
    if (!model)
        return;
    logDebug(QStringLiteral(" present requested name=") + model->draft().displayName);
    // Makes this panel the one activePanel falls back to when no confirmation panel has the focus.
    latestModelID_ = model->id();
    closeStartPicker();
    closeGroupPicker();
    CrashReporting::breadcrumbs().addBreadcrumb(QStringLiteral("app_window_presentation_requested"),
        QStringLiteral("ui.lifecycle"), { { QStringLiteral("window_role"), QStringLiteral("import_confirmation") } },
        CrashReportLevel::Info);

    // Has to be read before makePanel, which adds the presentation and would make the answer true
    // in every case.
    const bool wasOpen = presentationFor(model->id()) != nullptr;
    // An open panel keeps its first close handler; the new one is dropped.
    AddTorrentConfirmationWindow* window = makePanel(model, std::move(onClose));
    installEscapeKeyMonitorIfNeeded();
    window->setWindowTitle(panelTitle());
    // A new panel already got its sheet in makePanel; one that was open gets a fresh sheet for the
    // same model in place of the old one.
    if (wasOpen)
        window->setSheet(makeRootView(model));

    logDebug(QStringLiteral(" current keyWindow=") + titleOrNil(QApplication::activeWindow())
        + QStringLiteral(" mainWindow=") + titleOrNil(mainWindow()) + QStringLiteral(" panelParent=")
        + titleOrNil(window->parentWidget()));
    AppWindowHosting::presentCentered(window, initialContentSize);
    logDebug(QStringLiteral(" panel visible=") + boolText(window->isVisible()) + QStringLiteral(" key=")
        + boolText(window->isActiveWindow()) + QStringLiteral(" main=") + boolText(window->isActiveWindow())
        + QStringLiteral(" level=floating"));
}

AddTorrentConfirmationWindow* AddTorrentConfirmationWindowPresenter::makePanel(
    AddTorrentConfirmationWindowModel* model, std::function<void()> onClose)
{
    const AddTorrentConfirmationWindowModel::ID id = model->id();
    if (Presentation* open = presentationFor(id); open && open->window)
        return open->window;

    // Has no parent, so no other widget frees it: that is left to windowWillClose, or to the
    // destructor for panels still open at the end.
    auto* window = new AddTorrentConfirmationWindow;
    window->setWindowTitle(panelTitle());
    window->setSheet(makeRootView(model));
    // The handler is stored in the window it refers to, so it holds a guarded pointer instead of
    // owning or trusting the raw one.
    const QPointer<AddTorrentConfirmationWindow> guard(window);
    window->onWillClose = [this, guard] {
        if (guard)
            windowWillClose(guard);
    };
    window->onLanguageChange = [this] { refreshPanelTitles(); };

    Presentation presentation { id, window, model, std::move(onClose), {} };
    // The flow holds its model while the panel is open; should it let go
    // anyway, the panel has nothing left to show and closes.
    presentation.modelGone = connect(model, &QObject::destroyed, this, [this, id] {
        if (Presentation* open = presentationFor(id); open && open->window)
            open->window->close();
    });
    // From here on the sheet's height requests find the panel; a request made earlier finds no
    // presentation and is dropped. Adding may also move the vector's elements, so pointers from
    // presentationFor taken before this are stale.
    presentations_.push_back(std::move(presentation));
    logDebug(QStringLiteral(" created panel"));
    return window;
}

AddTorrentConfirmationSheet* AddTorrentConfirmationWindowPresenter::makeRootView(
    AddTorrentConfirmationWindowModel* model)
{
    // Made without a parent; setSheet puts it in the panel's layout, which gives it one. It shares
    // the presenter's clock, so sheet and presenter agree on what "now" is.
    auto* sheet = new AddTorrentConfirmationSheet(model, nullptr, clock_);
    // A replaced sheet lives on until its deferred deletion, so the model is checked again when a
    // height is reported.
    sheet->onPreferredContentHeightChange = [this, guard = QPointer(model)](qreal height) {
        if (guard)
            scheduleContentHeightUpdate(guard, height);
    };
    return sheet;
}

void AddTorrentConfirmationWindowPresenter::close(AddTorrentConfirmationWindowModel* model)
{
    logDebug(QStringLiteral(" close requested for model"));
    if (!model)
        return;
    // A popup is closed only if it belongs to this model; one open in another panel stays.
    if (startPicker_.model == model)
        closeStartPicker();
    if (groupPicker_.model == model)
        closeGroupPicker();
    // The call ends in windowWillClose, which erases the presentation, so `open` must not be used
    // after it.
    if (Presentation* open = presentationFor(model->id()); open && open->window)
        open->window->close();
}

QWidget* AddTorrentConfirmationWindowPresenter::panel(const AddTorrentConfirmationWindowModel* model) const
{
    if (!model)
        return nullptr;
    const Presentation* open = presentationFor(model->id());
    return open ? open->window.data() : nullptr;
}

AddTorrentConfirmationWindow* AddTorrentConfirmationWindowPresenter::keyConfirmationPanel() const
{
    // Null while the application has no active window. Escape then finds no panel to close and is
    // passed on.
    QWidget* active = QApplication::activeWindow();
    if (!active)
        return nullptr;
    for (const Presentation& presentation : presentations_)
        if (presentation.window == active)
            return presentation.window;
    return nullptr;
}

QWidget* AddTorrentConfirmationWindowPresenter::activePanel() const
{
    // Three choices in order: the panel with the focus, the one presented last, then the earliest
    // presented that still has a window.
    if (AddTorrentConfirmationWindow* key = keyConfirmationPanel())
        return key;
    if (latestModelID_)
        if (const Presentation* latest = presentationFor(*latestModelID_); latest && latest->window)
            return latest->window;
    for (const Presentation& presentation : presentations_)
        if (presentation.window)
            return presentation.window;
    return nullptr;
}

void AddTorrentConfirmationWindowPresenter::refreshPanelTitles()
{
    // Looked up anew: the language may just have changed.
    const QString title = panelTitle();
    // Every open panel reports the same language change, so this runs once for each of them;
    // setting the same title again does no harm.
    for (const Presentation& presentation : presentations_)
        if (presentation.window)
            presentation.window->setWindowTitle(title);
}

void AddTorrentConfirmationWindowPresenter::windowWillClose(AddTorrentConfirmationWindow* window)
{
    logDebug(QStringLiteral(" windowWillClose"));
    // Matched by window, so a second call for a panel that has already been taken out of the list
    // ends here and its close handler runs no more than once.
    const auto found = std::find_if(presentations_.begin(), presentations_.end(),
        [window](const Presentation& presentation) { return presentation.window == window; });
    if (found == presentations_.end())
        return;
    // Moved out before the erase, because the close handler is still needed at the end and `found`
    // is not valid after it.
    Presentation presentation = std::move(*found);
    presentations_.erase(found);
    disconnect(presentation.modelGone);

    // The popups shut and their flags clear before the close handler runs.
    if (startPicker_.showing && startPicker_.parentWindow == window)
        closeStartPicker();
    // Besides hiding the popup this takes it out of the panel. Left inside, it would be destroyed
    // with the window and could not be reused.
    if (groupPicker_.showing && groupPicker_.parentWindow == window)
        closeGroupPicker();
    // A resize timer may still be queued; without its entry it does nothing.
    pendingContentHeights_.erase(presentation.id);
    // Falls back to the earliest panel still open. With A, B and C presented in that order,
    // closing C makes A the latest, while closing A leaves C as it was.
    if (latestModelID_ == presentation.id)
        latestModelID_ = presentations_.empty() ? std::nullopt : std::optional(presentations_.front().id);
    // The filter sees the whole application's events, so it stays only as long as there is a panel
    // to serve.
    if (presentations_.empty())
        removeEscapeKeyMonitor();
    // The window runs its handler through a copy, so clearing the original from inside that call
    // is fine.
    window->onWillClose = nullptr;
    window->onLanguageChange = nullptr;
    // Deferred because this runs inside the window's own close event, and the window does not
    // delete itself on close.
    window->deleteLater();
    // Kept for last: the handler may present another panel or ask for the active one, and finds
    // the list, the popups and the filter already settled.
    if (presentation.onClose)
        presentation.onClose();
}

// --- content height ------------------------------------------------------------

void AddTorrentConfirmationWindowPresenter::scheduleContentHeightUpdate(
    AddTorrentConfirmationWindowModel* model, qreal height)
{
    // NaN would pass through the clamp unchanged and reach the rounding in the resize, so it is
    // refused here along with infinities.
    if (!model || !std::isfinite(height))
        return;
    const AddTorrentConfirmationWindowModel::ID id = model->id();
    const Presentation* open = presentationFor(id);
    if (!open || !open->window)
        return;
    // A request for 500 becomes 620, one for 900 becomes 680, and 650 stays.
    const qreal clamped = std::clamp(height, qreal(AddTorrentConfirmationWindow::minimumContentHeight),
        qreal(AddTorrentConfirmationWindow::maximumContentHeight));
    // Only the number changes; the token stays, so the timer already queued still recognises the
    // entry as its own.
    if (const auto pending = pendingContentHeights_.find(id); pending != pendingContentHeights_.end()) {
        // The update already scheduled applies the newest height.
        pending->second.height = clamped;
        return;
    }
    // Ties the timer to this entry. If the panel closes and its model is presented again before
    // the timer fires, the new entry has another token and the old timer leaves it alone.
    const QUuid token = QUuid::createUuid();
    pendingContentHeights_[id] = PendingHeight { token, clamped };
    // Runs once control is back in the event loop. It captures the window and id, not `open`,
    // which the vector may have invalidated by then.
    QTimer::singleShot(
        0, this, [this, token, window = QPointer(open->window), id] { applyPendingContentHeight(token, window, id); });
}

void AddTorrentConfirmationWindowPresenter::applyPendingContentHeight(
    QUuid token, QPointer<AddTorrentConfirmationWindow> window, AddTorrentConfirmationWindowModel::ID id)
{
    if (!window)
        return;
    const auto pending = pendingContentHeights_.find(id);
    if (pending == pendingContentHeights_.end() || pending->second.token != token)
        return;
    const qreal height = pending->second.height;
    // Erased before the resize, so that a height reported in response to it schedules an update of
    // its own instead of being stored in an entry nobody will apply.
    pendingContentHeights_.erase(pending);
    const Presentation* open = presentationFor(id);
    // The model may meanwhile be shown in a different window, which this update was not meant for.
    if (!open || open->window != window)
        return;
    const QSize current = window->size();
    // Differences of up to half a pixel count as equal. At a height of 650, a request for 650.4
    // changes nothing, while 650.6 resizes to 651.
    if (std::abs(current.width() - AddTorrentConfirmationWindow::contentWidth) <= 0.5
        && std::abs(current.height() - height) <= 0.5)
        return;
    // A top-level keeps its top-left corner on resize: the panel grows or
    // shrinks at the bottom.
    window->resize(AddTorrentConfirmationWindow::contentWidth, qRound(height));
}

// --- popups --------------------------------------------------------------------

TorrentStartModePickerPopupContent* AddTorrentConfirmationWindowPresenter::makeStartPickerPanelIfNeeded()
{
    // Null on first use, or if the popup was destroyed along with a panel that held it; in both
    // cases a new one is made.
    if (!startPicker_.popup) {
        // The width and mode given here are only starting values; showStartPicker sets both before
        // the popup is shown.
        startPicker_.popup = new TorrentStartModePickerPopupContent(
            AddTorrentPopupMetrics::initialCardWidth, TorrentImportStartMode::StartNow, true, {});
        startPicker_.popup->setObjectName(QStringLiteral("startPickerPopup"));
    }
    return startPicker_.popup;
}

GroupPickerPopupContent* AddTorrentConfirmationWindowPresenter::makeGroupPickerPanelIfNeeded()
{
    if (!groupPicker_.popup) {
        groupPicker_.popup = new GroupPickerPopupContent(AddTorrentPopupMetrics::initialCardWidth, nullptr);
        groupPicker_.popup->setObjectName(QStringLiteral("groupPickerPopup"));
    }
    return groupPicker_.popup;
}

bool AddTorrentConfirmationWindowPresenter::placePopup(
    QWidget* popup, const QRect& anchorRectInScreen, AddTorrentConfirmationWindow* parent, int height, int gap)
{
    if (!parent) {
        // An overlay needs a panel to live in; without one nothing shows.
        popup->hide();
        if (popup->parentWidget())
            popup->setParent(nullptr);
        return false;
    }
    // Reparenting hides a widget and changes what its coordinates are relative to, so it is done
    // only when needed, and before the geometry is set and the popup shown.
    if (popup->parentWidget() != parent)
        popup->setParent(parent);
    // Placed in the panel's coordinates, the panel's content as the visible area.
    const QRect anchor(parent->mapFromGlobal(anchorRectInScreen.topLeft()), anchorRectInScreen.size());
    // For a panel at (300, 150), a field at (320, 450) on screen becomes (20, 300), the system the
    // frame is computed in.
    const QRect frame = addTorrentPopupFrame(anchor, height, gap, parent->rect());
    popup->setGeometry(frame);
    popup->raise();
    popup->show();
    return true;
}

void AddTorrentConfirmationWindowPresenter::showStartPicker(
    const QRect& anchorRectInScreen, AddTorrentConfirmationWindowModel* model)
{
    logDebug(QStringLiteral(" showStartPicker"));
    // Both close before the model is checked, so a call with a null model still leaves no popup
    // open.
    closeGroupPicker();
    closeStartPicker();
    if (!model)
        return;
    startPicker_.model = model;
    startPicker_.anchorRect = anchorRectInScreen;
    startPicker_.showing = true;
    model->setShowingStartPicker(true);

    TorrentStartModePickerPopupContent* popup = makeStartPickerPanelIfNeeded();
    popup->setCardWidth(anchorRectInScreen.width());
    popup->setShowsScheduleOption(true);
    // The popup is reused, so the selection and hover left from its last showing are overwritten.
    popup->setSelectedMode(model->draft().startMode);
    popup->setHoveredMode(std::nullopt);
    popup->setOnSelect([this, guard = QPointer(model)](TorrentImportStartMode mode) {
        if (guard)
            selectStartMode(guard, mode);
    });
    // Keeps the selection in step if the draft changes while the popup is open. The model is the
    // sender, so the raw pointer cannot outlive it here; closeStartPicker ends the connection
    // before the popup is used for another model.
    startPicker_.draftConnection = connect(model, &AddTorrentConfirmationWindowModel::draftChanged, popup,
        [popup, model] { popup->setSelectedMode(model->draft().startMode); });

    Presentation* open = presentationFor(model->id());
    startPicker_.parentWindow = open ? open->window : nullptr;
    // Remembered relative to the panel so that currentAnchorRect can still find the field after
    // the panel is dragged.
    if (startPicker_.parentWindow)
        startPicker_.anchorInParent = startPicker_.parentWindow->mapFromGlobal(anchorRectInScreen.topLeft());
    placePopup(popup, anchorRectInScreen, startPicker_.parentWindow, AddTorrentPopupMetrics::startModeHeight,
        AddTorrentPopupMetrics::startModeGap);
    logDebug(QStringLiteral(" start picker visible=") + boolText(popup->isVisible()));
}

void AddTorrentConfirmationWindowPresenter::showGroupPicker(
    const QRect& anchorRectInScreen, AddTorrentConfirmationWindowModel* model)
{
    logDebug(QStringLiteral(" showGroupPicker"));
    closeStartPicker();
    closeGroupPicker();
    if (!model)
        return;
    groupPicker_.model = model;
    groupPicker_.anchorRect = anchorRectInScreen;
    groupPicker_.showing = true;
    model->setShowingGroupPicker(true);

    GroupPickerPopupContent* popup = makeGroupPickerPanelIfNeeded();
    popup->setCardWidth(anchorRectInScreen.width());
    // The popup gets the model itself, so unlike the start picker it needs no selection handler or
    // draft connection here.
    popup->setModel(model);

    Presentation* open = presentationFor(model->id());
    groupPicker_.parentWindow = open ? open->window : nullptr;
    if (groupPicker_.parentWindow)
        groupPicker_.anchorInParent = groupPicker_.parentWindow->mapFromGlobal(anchorRectInScreen.topLeft());
    placePopup(popup, anchorRectInScreen, groupPicker_.parentWindow, AddTorrentPopupMetrics::groupHeight,
        AddTorrentPopupMetrics::groupGap);
    logDebug(QStringLiteral(" group picker visible=") + boolText(popup->isVisible()));
}

void AddTorrentConfirmationWindowPresenter::closeStartPicker()
{
    // May be called when nothing is open: the pointers are then null, the connection is empty and
    // each step does nothing. The model's own flag is cleared while the slot still knows the
    // model.
    if (startPicker_.model)
        startPicker_.model->setShowingStartPicker(false);
    disconnect(startPicker_.draftConnection);
    startPicker_.showing = false;
    if (TorrentStartModePickerPopupContent* popup = startPicker_.popup) {
        popup->hide();
        // Out of the panel, which may go while the popup waits for its next showing.
        if (popup->parentWidget())
            popup->setParent(nullptr);
        // The popup is kept for reuse, so the handler bound to the last model is dropped now
        // instead of waiting for the next showing to replace it.
        popup->setOnSelect({});
    }
    startPicker_.model = nullptr;
    startPicker_.parentWindow = nullptr;
}

void AddTorrentConfirmationWindowPresenter::closeGroupPicker()
{
    if (groupPicker_.model)
        groupPicker_.model->setShowingGroupPicker(false);
    groupPicker_.showing = false;
    if (GroupPickerPopupContent* popup = groupPicker_.popup) {
        popup->hide();
        if (popup->parentWidget())
            popup->setParent(nullptr);
        // The idle popup must not stay tied to a model whose session may end before the next
        // showing.
        popup->setModel(nullptr);
    }
    groupPicker_.model = nullptr;
    groupPicker_.parentWindow = nullptr;
}

void AddTorrentConfirmationWindowPresenter::selectStartMode(
    AddTorrentConfirmationWindowModel* model, TorrentImportStartMode mode)
{
    // Read once, so the test for a passed time and the new default are based on the same moment.
    const QDateTime now = clock_();
    model->updateDraft([&](TorrentImportDraft& draft) {
        // Choosing the schedule again once its time has passed starts over at
        // the next whole hour; coming from another mode keeps the stored time.
        if (mode == TorrentImportStartMode::ScheduleDownload
            && draft.startMode == TorrentImportStartMode::ScheduleDownload && !(draft.scheduledStartDate > now))
            draft.scheduledStartDate = TorrentImportDraft::defaultScheduledStartDate(now);
        // Set after the test above, which needs the previous mode. At 14:20, choosing the schedule
        // again with 13:00 stored moves it to 15:00; with 18:00 stored it stays, and a time equal
        // to now counts as passed.
        draft.startMode = mode;
    });
    // Hiding is requested through the model, and also when the chosen mode was already the current
    // one.
    model->requestHideStartPicker();
}

// --- application events ----------------------------------------------------------

void AddTorrentConfirmationWindowPresenter::installEscapeKeyMonitorIfNeeded()
{
    // The flag keeps a single registration however many panels are presented.
    if (filteringEvents_)
        return;
    qApp->installEventFilter(this);
    filteringEvents_ = true;
}

void AddTorrentConfirmationWindowPresenter::removeEscapeKeyMonitor()
{
    if (!filteringEvents_)
        return;
    // The application object may already be gone when the presenter is destroyed.
    if (qApp)
        qApp->removeEventFilter(this);
    filteringEvents_ = false;
}

bool AddTorrentConfirmationWindowPresenter::eventFilter(QObject* watched, QEvent* event)
{
    // Widgets only: the same input also passes through their QWindow first.
    if (!watched->isWidgetType())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends the second press of a double click as this type instead of a plain press, so
    // without it that press would not close a popup.
    case QEvent::MouseButtonDblClick:
        return handleMousePress(static_cast<QWidget*>(watched), event);
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
        return handleEscape(event);
    default:
        return false;
    }
}

bool AddTorrentConfirmationWindowPresenter::handleMousePress(QWidget* target, QEvent* event)
{
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Presses of other buttons, such as the middle one, leave the popups open.
    if (mouse->button() != Qt::LeftButton && mouse->button() != Qt::RightButton)
        return false;
    const QPoint at = mouse->globalPosition().toPoint();
    const auto keeps = [target, at](const QRect& anchor, const QWidget* popup, const QWidget* panel) {
        // A press in another window never keeps it: on Wayland every window
        // believes it sits at the screen's origin, so positions alone could match.
        if (panel && target->window() != panel)
            return false;
        // A press on the field that opened the popup does not close it here; the field receives
        // the press with its popup still showing.
        if (anchor.contains(at))
            return true;
        // The popup is a child of the panel, so its own geometry is in panel coordinates and has
        // to be mapped before it is compared with the screen position.
        return popup && popup->isVisible() && QRect(popup->mapToGlobal(QPoint(0, 0)), popup->size()).contains(at);
    };
    if (startPicker_.showing && !keeps(startPicker_.currentAnchorRect(), startPicker_.popup, startPicker_.parentWindow))
        closeStartPicker();
    if (groupPicker_.showing && !keeps(groupPicker_.currentAnchorRect(), groupPicker_.popup, groupPicker_.parentWindow))
        closeGroupPicker();
    // The press still reaches what it was aimed at.
    return false;
}

bool AddTorrentConfirmationWindowPresenter::handleEscape(QEvent* event)
{
    // The cast holds because eventFilter passes on only the two key event types.
    auto* key = static_cast<QKeyEvent*>(event);
    // Control+Escape is the sheet's Cancel, not a close.
    if (key->key() != Qt::Key_Escape || key->modifiers().testFlag(Qt::ControlModifier))
        return false;
    // A menu or the health popover closes itself first.
    if (QApplication::activePopupWidget())
        return false;
    // One Escape arrives twice, as a shortcut override and then as a press. Both are taken, but
    // only the press acts: closing a popup on the override would let the press that follows close
    // the panel too.
    const bool press = event->type() == QEvent::KeyPress;
    // The order gives one layer per key press: with the start picker open, the first Escape closes
    // it and the next one closes the panel.
    if (startPicker_.popup && startPicker_.popup->isVisible()) {
        if (press)
            closeStartPicker();
    } else if (groupPicker_.popup && groupPicker_.popup->isVisible()) {
        if (press)
            closeGroupPicker();
    } else if (AddTorrentConfirmationWindow* panel = keyConfirmationPanel()) {
        // Closing the last panel removes this event filter while it is still running, so nothing
        // below depends on the panel or the list.
        if (press)
            panel->close();
    } else {
        // No popup is visible and no confirmation panel has the focus, so the key belongs to some
        // other window.
        return false;
    }
    // Taken: no Escape shortcut elsewhere fires, no widget sees the key.
    event->accept();
    return true;
}

} // namespace vx
