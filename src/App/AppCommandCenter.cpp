/*
 * Holds the main window as a weak pointer and routes whatever needs it through a command queue, an
 * open handler, a pending-request flag and a map of suspended coroutines. perform() fills the
 * queue and asks for the window; while none is registered, showMainWindow() raises the flag and
 * calls the handler, and registerMainWindow() later resumes the waiters and settles the flag.
 * Registering a window also installs the application-wide event filter, through which Ctrl+V
 * becomes an import. Analytics, breadcrumbs, notifications, activation, clipboard text and link
 * extraction go through replaceable functions.
 */
#include "App/AppCommandCenter.h"

#include "App/AppNotificationHub.h"
#include "Features/Torrents/Model/MagnetLinks/MagnetLinks.h"
#include "Shared/Analytics/AnalyticsEvent.h"
#include "Shared/Analytics/AnalyticsService.h"
#include "Shared/CrashReporting/Breadcrumbs.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Platform/AppNotificationNames.h"
#include "Shared/UI/Windows/WindowInspection.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QWidget>

namespace vx {

namespace {

    const QString kTag = QStringLiteral("[App]");

    // Fills the empty functions that the class calls without a check, so a caller need supply just
    // what it replaces. importCoordinator and suppressClipboardText stay as given: a missing
    // coordinator means a paste is not taken, a missing suppressor that its step is skipped.
    AppCommandCenter::Dependencies withDefaults(AppCommandCenter::Dependencies deps)
    {
        if (!deps.reportCommand) {
            deps.reportCommand = [](const QString& command) {
                AnalyticsService::shared().logEvent(
                    AnalyticsEvent::AppCommand, { { QStringLiteral("command"), command } });
            };
        }
        if (!deps.lifecycleBreadcrumb) {
            deps.lifecycleBreadcrumb = [](const QString& message, const QVariantMap& data) {
                CrashReporting::breadcrumbs().addBreadcrumb(
                    message, QStringLiteral("ui.lifecycle"), data, CrashReportLevel::Info);
            };
        }
        if (!deps.postNotification)
            deps.postNotification = [](const QString& name) { AppNotificationHub::shared().post(name); };
        if (!deps.activateApplication) {
            deps.activateApplication = [](QWidget* window) {
                if (window)
                    window->activateWindow();
            };
        }
        if (!deps.pasteboardText) {
            deps.pasteboardText = []() -> std::optional<QString> {
                const QMimeData* data = QGuiApplication::clipboard()->mimeData();
                if (!data || !data->hasText())
                    return std::nullopt;
                return data->text();
            };
        }
        if (!deps.extractMagnetLinks)
            deps.extractMagnetLinks = &extractMagnetLinks;
        return deps;
    }

    void restore(QWidget* window)
    {
        // Clearing just the minimized bit keeps the others, so a window that was maximized before
        // it was minimized comes back maximized.
        if (window->isMinimized())
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
    }

} // namespace

QString AppCommandCenter::analyticsName(Command command)
{
    switch (command) {
    case Command::AddTorrent:
        return QStringLiteral("add_torrent");
    case Command::AddMagnet:
        return QStringLiteral("add_magnet");
    }
    return {};
}

// Built once, with default dependencies, under the application object that exists at that moment;
// a first call before QApplication is constructed would leave it without a parent.
AppCommandCenter& AppCommandCenter::shared()
{
    // Lives for the whole run: the paste filter and the menus hold it.
    static AppCommandCenter* const center = new AppCommandCenter({}, QCoreApplication::instance());
    return *center;
}

void AppCommandCenter::configureShared(Dependencies dependencies)
{
    shared().setDependencies(std::move(dependencies));
}

AppCommandCenter::AppCommandCenter(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , deps_(withDefaults(std::move(dependencies)))
{
}

AppCommandCenter::~AppCommandCenter()
{
    // instance() is null once the application object is being destroyed, as when it deletes this
    // object as its child, so it has to be tested before the call through it.
    if (pasteMonitorInstalled_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

// Replaces the whole set instead of merging: a function left empty here falls back to its default,
// not to the one installed before.
void AppCommandCenter::setDependencies(Dependencies dependencies)
{
    deps_ = withDefaults(std::move(dependencies));
}

void AppCommandCenter::perform(Command command)
{
    // Queued before the window is asked for and the notification goes out, because either may run
    // code that drains the queue at once and has to find the command there.
    pendingCommands_.append(command);
    LogManager::info(kTag + QStringLiteral(" App command queued command=") + analyticsName(command), LogCategory::App);
    deps_.reportCommand(analyticsName(command));
    showMainWindow();
    deps_.postNotification(AppNotificationNames::appCommandQueueDidChange());
}

QList<AppCommandCenter::Command> AppCommandCenter::takePendingCommands()
{
    // The queue is emptied in the same step, so a command is handed out once; one queued while the
    // caller works through the result waits for the next drain.
    return std::exchange(pendingCommands_, {});
}

void AppCommandCenter::bringForward(QWidget* window)
{
    restore(window);
    deps_.activateApplication(window);
}

void AppCommandCenter::showMainWindow()
{
    if (QWidget* window = mainWindow_.data()) {
        pendingMainWindowRequest_ = false;
        bringForward(window);
        return;
    }
    // Raised before the handler runs: a handler that creates and registers the window
    // synchronously lets registerMainWindow() see the request, clear it and bring the window
    // forward.
    pendingMainWindowRequest_ = true;
    if (openMainWindowHandler_) {
        LogManager::debug(kTag + QStringLiteral(" Opening main window through registered handler"), LogCategory::App);
        // A copy: the handler may install a new handler while it runs.
        const auto handler = openMainWindowHandler_;
        handler();
    } else {
        LogManager::debug(
            kTag + QStringLiteral(" Main window requested before open handler registration"), LogCategory::App);
    }
    // The pointer is read again because the handler may have registered a window meanwhile; if it
    // has not, the function receives null.
    deps_.activateApplication(mainWindow_.data());
}

// A minimized main window is restored whatever hasVisibleWindows says. Otherwise the window is
// opened only if nothing is visible: false with a hidden main window opens it, true with a hidden
// one changes nothing.
void AppCommandCenter::showMainWindowForReopen(bool hasVisibleWindows)
{
    QWidget* window = mainWindow_.data();
    if (window && window->isMinimized()) {
        LogManager::debug(
            kTag + QStringLiteral(" Restoring miniaturized main window after app reopen"), LogCategory::App);
        pendingMainWindowRequest_ = false;
        bringForward(window);
        return;
    }
    if (!hasVisibleWindows && (!window || !window->isVisible())) {
        LogManager::debug(kTag + QStringLiteral(" Opening main window after app reopen"), LogCategory::App);
        showMainWindow();
        return;
    }
    LogManager::debug(
        kTag + QStringLiteral(" Main window reopen skipped because a window is already visible"), LogCategory::App);
}

void AppCommandCenter::registerOpenMainWindowHandler(std::function<void()> handler)
{
    openMainWindowHandler_ = std::move(handler);
    // The flag stays raised here and is cleared when a window registers, so a handler that opens
    // nothing leaves the request for the next handler.
    if (pendingMainWindowRequest_ && !mainWindow_ && openMainWindowHandler_) {
        LogManager::debug(
            kTag + QStringLiteral(" Replaying pending main window request after open handler registration"),
            LogCategory::App);
        const auto replay = openMainWindowHandler_;
        replay();
    }
}

// May be called again with the same window: the log line and breadcrumb are then skipped, but
// waiters and a pending request are still served.
void AppCommandCenter::registerMainWindow(QWidget* window)
{
    if (!window)
        return;
    // Read up front because the resumed coroutines below may change the flag, for example by
    // calling showMainWindow(), which clears it now that a window is set.
    const bool requestWasPending = pendingMainWindowRequest_;
    if (mainWindow_.data() != window) {
        mainWindow_ = window;
        installPasteMonitorIfNeeded();
        LogManager::debug(kTag + QStringLiteral(" Registered main window for app commands"), LogCategory::App);
        deps_.lifecycleBreadcrumb(
            QStringLiteral("app_window_registered"), { { QStringLiteral("window_role"), QStringLiteral("main") } });
    }
    if (!mainWindowWaiters_.isEmpty()) {
        // The map is emptied before the first resumption: a resumed coroutine may start another
        // wait, and inserting into the hash during iteration would invalidate the iterators.
        const auto waiters = std::exchange(mainWindowWaiters_, {});
        for (const auto& resume : waiters)
            resume(window);
    }
    if (requestWasPending) {
        pendingMainWindowRequest_ = false;
        bringForward(window);
    }
}

void AppCommandCenter::resumeWaiter(const QUuid& id, QWidget* window)
{
    // Whoever takes the entry out of the map resumes it.
    const auto resume = mainWindowWaiters_.take(id);
    if (resume)
        resume(window);
}

AppCommandCenter::MainWindowAwaiter::MainWindowAwaiter(AppCommandCenter* center, CancellationToken token)
    : center_(center)
    , token_(std::move(token))
{
}

bool AppCommandCenter::MainWindowAwaiter::await_ready() const
{
    // No suspension when the center is gone, the window is there or the token is cancelled. state_
    // then stays null, which tells await_resume() to ask the center directly.
    return !center_ || center_->mainWindow() || token_.isCancelled();
}

void AppCommandCenter::MainWindowAwaiter::await_suspend(std::coroutine_handle<> handle)
{
    // Shared by the awaiter and the closure in the map, so the closure still has valid state to
    // write to if the awaiter goes first.
    auto state = std::make_shared<State>();
    state->resumption = detail::Resumption::create(handle);
    state_ = state;
    const QUuid id = QUuid::createUuid();
    center_->mainWindowWaiters_.insert(
        id, [state](QWidget* window) { state->resumption->complete([&] { state->window = window; }); });
    // The cancelling thread may be any thread: the map is only touched on the
    // main thread, in a queued step.
    QPointer<AppCommandCenter> center = center_;
    // Posted to the application object, since the cancelling thread cannot rely on the center
    // still being there; the weak pointer is tested inside the queued step.
    registration_ = token_.onCancel([center, id] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [center, id] {
                if (center)
                    center->resumeWaiter(id, nullptr);
            },
            Qt::QueuedConnection);
    });
}

QWidget* AppCommandCenter::MainWindowAwaiter::await_resume() const
{
    // The weak pointer turns a window destroyed before the coroutine continues into null, so a
    // null result does not prove a cancellation.
    if (state_)
        return state_->window.data();
    return center_ ? center_->mainWindow() : nullptr;
}

void AppCommandCenter::installPasteMonitorIfNeeded()
{
    // One filter serves successive main windows, because handlePasteKeyEvent() compares with the
    // current one. Without an application object the flag stays false and a later registration of
    // another window tries again.
    if (pasteMonitorInstalled_ || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(this);
    pasteMonitorInstalled_ = true;
}

bool AppCommandCenter::eventFilter(QObject* watched, QEvent* event)
{
    // Key events reach the window handle first and then the focus widget; the
    // widget's turn is the one to judge.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!handlePasteKeyEvent(*static_cast<QKeyEvent*>(event), widget->window()))
        return false;
    // An unaccepted key press travels on to the parent widgets, which would
    // hand the same links over again.
    event->accept();
    return true;
}

// Each refusal returns false, so the key press goes on to its widget. The clipboard is read only
// after the key, window, focus and coordinator checks have passed.
bool AppCommandCenter::handlePasteKeyEvent(const QKeyEvent& event, QWidget* eventWindow)
{
    if (event.key() != Qt::Key_V)
        return false;
    // Masking drops bits such as the keypad flag, so they do not spoil the comparison, while
    // Ctrl+Shift+V still differs from plain Ctrl and is refused.
    const Qt::KeyboardModifiers considered
        = event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (considered != Qt::ControlModifier)
        return false;
    QWidget* window = mainWindow_.data();
    if (!window || (eventWindow != window && QApplication::activeWindow() != window))
        return false;
    if (hasAttachedSheet(window) || isTextInputFirstResponder(window))
        return false;
    if (!deps_.importCoordinator)
        return false;
    const std::optional<QString> text = deps_.pasteboardText();
    if (!text)
        return false;
    const MagnetLinkExtraction extraction = deps_.extractMagnetLinks(*text, kPasteLinkLimit);
    QList<QUrl> urls;
    for (const QString& link : extraction.links) {
        const QUrl url(link, QUrl::StrictMode);
        // Strict parsing leaves a malformed link invalid instead of repairing it. Such links are
        // dropped, and if none remains the key press is not taken.
        if (url.isValid() && !url.scheme().isEmpty())
            urls.append(url);
    }
    // Refused lines are said with their count, the text with its length and
    // hash only: it may hold a tracker pass key.
    if (extraction.invalidLineCount > 0) {
        LogManager::info(kTag + QStringLiteral(" Pasted lines refused as no magnet link or hash lines=")
                + QString::number(extraction.invalidLineCount) + u' ' + magnetLinkLogSummary(*text),
            LogCategory::App);
    }
    if (urls.isEmpty())
        return false;

    // With an overflowCount of 0 the import starts at once. With 2, the coordinator gets a
    // callback that imports the links in urls, and the key press is swallowed now, whether or not
    // that callback ever runs.
    if (extraction.overflowCount == 0) {
        importPastedLinks(*text, urls);
        return true;
    }
    LogManager::info(
        kTag + QStringLiteral(" Pasted magnet import limited because the batch exceeds the limit"), LogCategory::App);
    QPointer<AppCommandCenter> self = this;
    const QString pasted = *text;
    // The closure owns copies of the text and links, because it may run after this call has
    // returned and the clipboard has changed.
    deps_.importCoordinator->presentImportLimitConfirmation([self, pasted, urls] {
        if (self)
            self->importPastedLinks(pasted, urls);
    });
    return true;
}

void AppCommandCenter::importPastedLinks(const QString& text, const QList<QUrl>& urls)
{
    // The full pasted text is suppressed, not the single links, and before the import starts, so
    // the clipboard monitor already knows it by then.
    if (deps_.suppressClipboardText)
        deps_.suppressClipboardText(text);
    LogManager::info(
        kTag + QStringLiteral(" Handling pasted magnet links from main window count=") + QString::number(urls.size()),
        LogCategory::App);
    deps_.importCoordinator->handle(urls);
}

} // namespace vx
