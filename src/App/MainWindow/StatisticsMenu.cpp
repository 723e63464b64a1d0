/*
 * Builds the statistics button's popup menu and carries its choices to the torrent store. Each
 * presentation reads a fresh state, creates a handler and a menu from it, and shows the menu at
 * the cursor. A chosen item triggers a slot of the handler, which calls the matching command
 * function; for a speed limit the value travels in the action's data. The menu and its handler are
 * a pair made for one showing, and both are released with deleteLater() once the menu hides or
 * another one replaces it.
 */
#include "App/MainWindow/StatisticsMenu.h"
#include "App/TaskBatchAvailability.h"

#include "Features/Sidebar/Application/GlobalRateLimitOption.h"
#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Appearance/ImageResource.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QMenu>

namespace vx {

namespace {

    const QString kTag = QStringLiteral("[MainView]");

    // The menu's symbols in its text colour.
    QIcon menuSymbol(const QWidget* parent, const char* name)
    {
        return ImageResource::paletteIcon(QString::fromLatin1(name), QSize(16, 16), parent, QPalette::WindowText);
    }

    // The item's title doubles as the icon's accessible description.
    QAction* addCommand(QMenu* menu, const QString& title, const char* symbol, bool enabled)
    {
        QAction* action = menu->addAction(menuSymbol(menu, symbol), title);
        action->setEnabled(enabled);
        action->setIconText(title);
        return action;
    }

} // namespace

// --- handler ----------------------------------------------------------------------------

StatisticsMenuActionHandler::StatisticsMenuActionHandler(std::function<void()> onStartAll,
    std::function<void()> onStopAll, std::function<void()> onShowStatistics,
    std::function<void(qint64)> onSetDownloadRateLimit, std::function<void(qint64)> onSetUploadRateLimit,
    QObject* parent)
    : QObject(parent)
    , onStartAll_(std::move(onStartAll))
    , onStopAll_(std::move(onStopAll))
    , onShowStatistics_(std::move(onShowStatistics))
    , onSetDownloadRateLimit_(std::move(onSetDownloadRateLimit))
    , onSetUploadRateLimit_(std::move(onSetUploadRateLimit))
{
}

// The callbacks may be empty; the item then does nothing.
void StatisticsMenuActionHandler::startAllTasks()
{
    if (onStartAll_)
        onStartAll_();
}

void StatisticsMenuActionHandler::stopAllTasks()
{
    if (onStopAll_)
        onStopAll_();
}

void StatisticsMenuActionHandler::showStatistics()
{
    if (onShowStatistics_)
        onShowStatistics_();
}

namespace {
    // Accepts only the listed integer types. Without the check, an action with no data would be
    // read as 0 by toLongLong() and sent on as a real limit.
    std::optional<qint64> integerData(const QAction* sender)
    {
        if (!sender)
            return std::nullopt;
        const QVariant data = sender->data();
        const int type = data.typeId();
        if (type != QMetaType::LongLong && type != QMetaType::Int && type != QMetaType::UInt
            && type != QMetaType::ULongLong && type != QMetaType::Long)
            return std::nullopt;
        return data.toLongLong();
    }
} // namespace

// One slot serves all download options, since the action itself carries the bytes per second. A
// null action or one without an integer is ignored.
void StatisticsMenuActionHandler::setDownloadRateLimit(QAction* sender)
{
    if (const auto value = integerData(sender); value && onSetDownloadRateLimit_)
        onSetDownloadRateLimit_(*value);
}

void StatisticsMenuActionHandler::setUploadRateLimit(QAction* sender)
{
    if (const auto value = integerData(sender); value && onSetUploadRateLimit_)
        onSetUploadRateLimit_(*value);
}

// --- menu ---------------------------------------------------------------------------------

StatisticsMenu::StatisticsMenu(std::function<State()> state, Commands commands, QWidget* window, QObject* parent)
    : QObject(parent)
    , state_(std::move(state))
    , commands_(std::move(commands))
    , window_(window)
{
}

// Binds the menu to a store. The state function is called anew on each use, so it reports the
// tasks and limits of that moment.
std::unique_ptr<StatisticsMenu> StatisticsMenu::forStore(
    TorrentStore& store, std::function<void()> showStatistics, QWidget* window, QObject* parent)
{
    // The functions below can outlive the store. Once it is gone the state is a default State and
    // the store commands have no effect beyond their log lines.
    QPointer<TorrentStore> guarded(&store);
    auto state = [guarded] { return guarded ? State { guarded->tasks(), guarded->globalRateLimits() } : State {}; };
    Commands commands;
    commands.startAll = [guarded] {
        LogManager::info(kTag + QStringLiteral(" Start all tasks requested from statistics menu"), LogCategory::Ui);
        if (guarded) {
            auto mutation = guarded->performTaskMutation(TorrentAction::startAll());
            Q_UNUSED(mutation); // the menu does not wait; the coroutine frees itself
        }
    };
    commands.stopAll = [guarded] {
        LogManager::info(kTag + QStringLiteral(" Stop all tasks requested from statistics menu"), LogCategory::Ui);
        if (guarded) {
            auto mutation = guarded->performTaskMutation(TorrentAction::stopAll());
            Q_UNUSED(mutation);
        }
    };
    commands.showStatistics = [show = std::move(showStatistics)] {
        LogManager::info(
            kTag + QStringLiteral(" Show statistics window requested from statistics menu"), LogCategory::Ui);
        if (show)
            show();
    };
    // The kind tells the two limits apart, so both submenus share this one command.
    commands.setRateLimit = [guarded](TorrentRateLimitKind kind, qint64 bytesPerSecond) {
        if (guarded)
            guarded->dispatch(TorrentAction::setRateLimit(kind, bytesPerSecond));
    };
    return std::make_unique<StatisticsMenu>(std::move(state), std::move(commands), window, parent);
}

// Builds one submenu with a checkable item per option. The new menu belongs to the given parent,
// while the handler is only referenced and receives the clicks.
QMenu* StatisticsMenu::makeRateLimitMenu(
    TorrentRateLimitKind kind, qint64 currentLimit, StatisticsMenuActionHandler& handler, QWidget* parent)
{
    const bool download = kind == TorrentRateLimitKind::Download;
    auto* menu = new QMenu(
        localizedText(download ? QStringLiteral("Download Speed Limit") : QStringLiteral("Upload Speed Limit")),
        parent);
    menu->setIcon(menuSymbol(parent, download ? "symbol_arrow_down_to_line" : "symbol_arrow_up_to_line"));
    for (const GlobalRateLimitOption option : allGlobalRateLimitOptions()) {
        QAction* action = menu->addAction(title(option));
        const qint64 value = bytesPerSecond(option);
        // Stored as qint64, one of the types integerData() accepts; as text, the click would be
        // dropped without notice.
        action->setData(QVariant::fromValue<qint64>(value));
        action->setCheckable(true);
        // Marks the option equal to the limit in force. A limit that matches no option leaves
        // every item unchecked. The mark is not updated afterwards, because the next presentation
        // builds a new menu.
        action->setChecked(value == currentLimit);
        QPointer<StatisticsMenuActionHandler> target(&handler);
        // With the handler as context the connection ends when the handler is destroyed. The
        // action is the sender, so the captured pointer is valid during the call.
        QObject::connect(action, &QAction::triggered, &handler, [target, action, download] {
            if (!target)
                return;
            if (download)
                target->setDownloadRateLimit(action);
            else
                target->setUploadRateLimit(action);
        });
    }
    return menu;
}

// Whether the start and stop items are enabled is decided once from the given state; an open menu
// does not follow later task changes.
QMenu* StatisticsMenu::makeStatisticsMenu(const State& state, StatisticsMenuActionHandler& handler, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    QAction* startAll = addCommand(
        menu, localizedText(QStringLiteral("Start All Task")), "symbol_play_fill", canStartAllTasks(state.tasks));
    QObject::connect(startAll, &QAction::triggered, &handler, &StatisticsMenuActionHandler::startAllTasks);
    QAction* stopAll = addCommand(
        menu, localizedText(QStringLiteral("Stop All Task")), "symbol_pause_fill", canStopAllTasks(state.tasks));
    QObject::connect(stopAll, &QAction::triggered, &handler, &StatisticsMenuActionHandler::stopAllTasks);
    menu->addSeparator();
    QAction* statistics
        = addCommand(menu, localizedText(QStringLiteral("Show Statistics")), "symbol_gauge_with_dots_needle_50percent", true);
    QObject::connect(statistics, &QAction::triggered, &handler, &StatisticsMenuActionHandler::showStatistics);
    menu->addSeparator();
    // addMenu() does not take ownership, so the submenu gets the main menu as its parent and is
    // deleted together with it.
    menu->addMenu(makeRateLimitMenu(
        TorrentRateLimitKind::Download, state.globalRateLimits.downloadBytesPerSecond, handler, menu));
    menu->addMenu(
        makeRateLimitMenu(TorrentRateLimitKind::Upload, state.globalRateLimits.uploadBytesPerSecond, handler, menu));
    return menu;
}

void StatisticsMenu::presentStatisticsMenu()
{
    LogManager::debug(kTag + QStringLiteral(" Presenting statistics menu"), LogCategory::Ui);
    // The active window is preferred as the menu's parent, then the top-level window of the widget
    // given at construction. With neither, the method returns before it touches a menu that is
    // already open.
    QWidget* window = QApplication::activeWindow();
    if (!window && window_)
        window = window_->window();
    if (!window) {
        LogManager::warning(kTag + QStringLiteral(" Unable to present statistics menu because no window is available"),
            LogCategory::Ui);
        return;
    }

    // One menu at a time: a click while one is open replaces it.
    if (activeMenu_)
        activeMenu_->deleteLater();
    // The old menu's actions are connected to this handler, so the two are released together.
    if (activeHandler_)
        activeHandler_->deleteLater();

    const Commands& commands = commands_;
    // Created before the menu, which connects its actions to it. It holds its own copies of the
    // command functions, and this object is its parent.
    auto* handler = new StatisticsMenuActionHandler(
        commands.startAll, commands.stopAll, commands.showStatistics,
        [set = commands.setRateLimit](qint64 value) {
            // The handler's own check sees this wrapper, which is never empty, so the wrapped
            // function has to be tested here.
            if (set)
                set(TorrentRateLimitKind::Download, value);
        },
        [set = commands.setRateLimit](qint64 value) {
            if (set)
                set(TorrentRateLimitKind::Upload, value);
        },
        this);
    // The state is read once, at this moment, and both the enabled items and the check marks come
    // from it. With no state function a default State is used.
    QMenu* menu = makeStatisticsMenu(state_ ? state_() : State {}, *handler, window);
    // Closing must not delete the menu by itself; that is left to the deferred deletion below,
    // which waits for the chosen action.
    menu->setAttribute(Qt::WA_DeleteOnClose, false);
    activeHandler_ = handler;
    activeMenu_ = menu;

    // An item's action runs after the menu hid; deleting later keeps its
    // handler alive through that call.
    QObject::connect(menu, &QMenu::aboutToHide, this, [menu, handler] {
        QPointer<StatisticsMenuActionHandler> guardedHandler(handler);
        menu->deleteLater();
        if (guardedHandler)
            guardedHandler->deleteLater();
    });

    // Opens 8 px up and left of the cursor, which then lies just inside the menu: a cursor at
    // (500, 400) gives (492, 392).
    const QPoint position = QCursor::pos() - QPoint(8, 8);
    // A popup_ function, when set, receives the finished menu and position and takes over showing
    // it. QMenu::popup() returns at once, without waiting for a choice, which is why the cleanup
    // hangs on aboutToHide.
    if (popup_)
        popup_(menu, position);
    else
        menu->popup(position);
}

} // namespace vx
