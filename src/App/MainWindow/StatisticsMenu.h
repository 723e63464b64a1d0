#pragma once

#include "Features/Torrents/Model/TorrentRateLimits.h"
#include "Features/Torrents/Model/TorrentTaskViewState.h"

#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QWidget;

namespace vx {

class TorrentStore;

// The target of the statistics menu's items. It lives only while its menu is
// open (StatisticsMenu keeps it), so a closure never outlives the click that
// built it.
class StatisticsMenuActionHandler final : public QObject {
    Q_OBJECT
public:
    StatisticsMenuActionHandler(std::function<void()> onStartAll, std::function<void()> onStopAll,
        std::function<void()> onShowStatistics, std::function<void(qint64)> onSetDownloadRateLimit,
        std::function<void(qint64)> onSetUploadRateLimit, QObject* parent = nullptr);

public Q_SLOTS:
    void startAllTasks();
    void stopAllTasks();
    void showStatistics();
    // Read the item's data: bytes per second as an integer, or nothing happens.
    void setDownloadRateLimit(QAction* sender);
    void setUploadRateLimit(QAction* sender);

private:
    std::function<void()> onStartAll_;
    std::function<void()> onStopAll_;
    std::function<void()> onShowStatistics_;
    std::function<void(qint64)> onSetDownloadRateLimit_;
    std::function<void(qint64)> onSetUploadRateLimit_;
};

// The pop-up of the statistics button: start all, stop all, show statistics
// and the two global rate-limit submenus. Rebuilt on every click from the
// state at that moment; enabled states and check marks do not follow changes
// while it is open. Main thread only.
class StatisticsMenu final : public QObject {
    Q_OBJECT
public:
    struct State {
        TorrentTaskViewStates tasks;
        TorrentRateLimits globalRateLimits;
    };
    struct Commands {
        std::function<void()> startAll;
        std::function<void()> stopAll;
        std::function<void()> showStatistics;
        std::function<void(TorrentRateLimitKind kind, qint64 bytesPerSecond)> setRateLimit;
    };
    // Pops a built menu up at a global position; QMenu::popup() when empty.
    using Popup = std::function<void(QMenu* menu, QPoint globalPosition)>;

    StatisticsMenu(std::function<State()> state, Commands commands, QWidget* window, QObject* parent = nullptr);
    // The menu over the store: start and stop all run as task mutations, limits
    // go through dispatch; "Show Statistics" calls `showStatistics`.
    static std::unique_ptr<StatisticsMenu> forStore(
        TorrentStore& store, std::function<void()> showStatistics, QWidget* window, QObject* parent = nullptr);

    void setPopup(Popup popup) { popup_ = std::move(popup); }

    // The button's action: builds a handler and the menu and pops it up at the
    // mouse, 8 pixels up and left. Without a window: a warning, nothing shown.
    void presentStatisticsMenu();
    // The handler of the menu on screen, none once it has closed.
    StatisticsMenuActionHandler* activeHandler() const { return activeHandler_; }
    QMenu* activeMenu() const { return activeMenu_; }

    static QMenu* makeStatisticsMenu(const State& state, StatisticsMenuActionHandler& handler, QWidget* parent);
    static QMenu* makeRateLimitMenu(
        TorrentRateLimitKind kind, qint64 currentLimit, StatisticsMenuActionHandler& handler, QWidget* parent);

private:
    std::function<State()> state_;
    Commands commands_;
    QPointer<QWidget> window_;
    Popup popup_;
    QPointer<StatisticsMenuActionHandler> activeHandler_;
    QPointer<QMenu> activeMenu_;
};

} // namespace vx
