#pragma once

#include "Shared/Concurrency/Core/Cancellation.h"
#include "Shared/Concurrency/Resumption.h"
#include "Shared/Platform/Neighbours/ExternalImportInterfaces.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QVariantMap>
#include <QWidget>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;
class QWidget;

namespace vx {

// The one way the rest of the application reaches the main window: it queues
// the commands the menus send while no main window may exist, brings the window
// forward or has the scene open one (remembering the request until the window
// registers), lets coroutines wait for the window, and takes Ctrl+V over in the
// main window to import the magnet links on the clipboard.
//
// Main thread only. The main window drains the queue (takePendingCommands())
// when it comes on screen and whenever the hub posts
// AppNotificationNames::appCommandQueueDidChange().
class AppCommandCenter final : public QObject {
    Q_OBJECT
public:
    enum class Command { AddTorrent, AddMagnet };
    // "add_torrent" / "add_magnet", for logs and analytics.
    static QString analyticsName(Command command);

    struct Dependencies {
        // Reports "app_command" with its "command" parameter.
        std::function<void(const QString& command)> reportCommand;
        // "app_window_registered" and its kin, category "ui.lifecycle".
        std::function<void(const QString& message, const QVariantMap& data)> lifecycleBreadcrumb;
        // Posts an in-process notification (AppNotificationHub by default).
        std::function<void(const QString& name)> postNotification;
        // Brings the application forward (activates the window given, if any).
        std::function<void(QWidget* window)> activateApplication;
        // The clipboard's plain text; none when it holds no text.
        std::function<std::optional<QString>()> pasteboardText;
        MagnetLinkExtractor extractMagnetLinks;
        // Takes the pasted links over; none: a paste is never taken.
        ExternalImportHandling* importCoordinator = nullptr;
        // Tells the clipboard monitor not to offer this text again.
        std::function<void(const QString& text)> suppressClipboardText;
    };

    static constexpr int kPasteLinkLimit = 10;

    // The process's command center over the shared services; created on first use.
    static AppCommandCenter& shared();
    // Installs the shared instance's dependencies (the composition root does,
    // before any window exists).
    static void configureShared(Dependencies dependencies);

    explicit AppCommandCenter(Dependencies dependencies, QObject* parent = nullptr);
    ~AppCommandCenter() override;

    void setDependencies(Dependencies dependencies);

    // Queues the command, reports it and shows the main window.
    void perform(Command command);
    const QList<Command>& pendingCommands() const { return pendingCommands_; }
    // The whole queue, oldest first, leaving it empty.
    QList<Command> takePendingCommands();

    void showMainWindow();
    void showMainWindowForReopen(bool hasVisibleWindows);
    void registerOpenMainWindowHandler(std::function<void()> handler);
    void registerMainWindow(QWidget* window);
    QWidget* mainWindow() const { return mainWindow_.data(); }
    bool hasPendingMainWindowRequest() const { return pendingMainWindowRequest_; }
    int mainWindowWaiterCount() const { return int(mainWindowWaiters_.size()); }

    // True when the event was a magnet paste into the main window, which is
    // then handed to the import coordinator and must be swallowed.
    // `eventWindow` is the window the event was sent to.
    bool handlePasteKeyEvent(const QKeyEvent& event, QWidget* eventWindow);
    bool isPasteMonitorInstalled() const { return pasteMonitorInstalled_; }

    // co_await gives the main window once one is registered, or null when the
    // token is cancelled first. Each waiter is resumed exactly once.
    class MainWindowAwaiter {
    public:
        MainWindowAwaiter(AppCommandCenter* center, CancellationToken token);
        bool await_ready() const;
        void await_suspend(std::coroutine_handle<> handle);
        QWidget* await_resume() const;

    private:
        struct State {
            std::shared_ptr<detail::Resumption> resumption;
            QPointer<QWidget> window;
        };
        QPointer<AppCommandCenter> center_;
        CancellationToken token_;
        std::shared_ptr<State> state_;
        CancellationRegistration registration_;
    };
    MainWindowAwaiter waitForMainWindow(CancellationToken token = {}) { return MainWindowAwaiter(this, token); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void installPasteMonitorIfNeeded();
    void bringForward(QWidget* window);
    void importPastedLinks(const QString& text, const QList<QUrl>& urls);
    void resumeWaiter(const QUuid& id, QWidget* window);

    Dependencies deps_;
    QList<Command> pendingCommands_;
    std::function<void()> openMainWindowHandler_;
    QPointer<QWidget> mainWindow_;
    QHash<QUuid, std::function<void(QWidget*)>> mainWindowWaiters_;
    bool pendingMainWindowRequest_ = false;
    bool pasteMonitorInstalled_ = false;
};

} // namespace vx
