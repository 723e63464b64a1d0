/*
 * Builds the tray item and its menu, and keeps the speed rows and the start/stop items in step
 * with the store. Refreshes come from three places that meet in refreshTrackedMenus(): the store's
 * tasksChanged signal, the opening of a menu, and a timer that runs while a menu is open. The
 * menus are held as weak pointers, so one deleted elsewhere drops out of the list. Rows are found
 * again by the tag in their action data, not by stored pointers, because each rebuild replaces the
 * actions. The item callbacks pass the work on to the command center, the store or the injected
 * hooks.
 */
#include "App/AppQuickMenuController.h"

#include "App/AppCommandCenter.h"
#include "App/TaskBatchAvailability.h"
#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Features/Torrents/Model/TorrentDisplayFormat.h"
#include "Shared/Analytics/AnalyticsEvent.h"
#include "Shared/Analytics/AnalyticsService.h"
#include "Shared/Config/AppBrand.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Appearance/AppearanceManager.h"
#include "Shared/UI/Appearance/ImageResource.h"

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPalette>
#include <QSystemTrayIcon>
#include <QTimer>

namespace vx {

namespace {

    const QString kTag = QStringLiteral("[App]");

    int tagOf(const QAction* action)
    {
        // Separators carry no data and read as 0, the tag that "New Task" and "Quit" share, so 0
        // identifies no single row.
        return action->data().isValid() ? action->data().toInt() : 0;
    }

    QAction* actionTagged(QMenu* menu, int tag)
    {
        // The first match wins, which is enough because each refreshed row has a tag of its own
        // within a menu.
        for (QAction* action : menu->actions()) {
            if (tagOf(action) == tag)
                return action;
        }
        return nullptr;
    }

    constexpr auto kThemeIconProperty = "vxThemeIcon";

    // The item's icon is named here and looked up when its menu opens: a theme
    // lookup reads every folder of the icon theme for each name and its
    // shorter fallbacks, which cost the start more than any other part of the
    // menu, for a menu that may never open (or has no tray host to open from).
    QAction* addItem(QMenu* menu, const QString& title, const char* themeIcon, int tag)
    {
        QAction* action = menu->addAction(title);
        action->setProperty(kThemeIconProperty, QString::fromLatin1(themeIcon));
        action->setData(tag);
        action->setToolTip(title);
        return action;
    }

    void applyThemeIcons(QMenu* menu)
    {
        // Items that already have an icon are skipped, so opening a menu again without a rebuild
        // repeats no successful lookup. Separators have no icon name and are passed over.
        for (QAction* action : menu->actions()) {
            const QString name = action->property(kThemeIconProperty).toString();
            if (!name.isEmpty() && action->icon().isNull())
                action->setIcon(QIcon::fromTheme(name));
        }
    }

} // namespace

AppQuickMenuController::AppQuickMenuController(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , deps_(std::move(dependencies))
{
}

AppQuickMenuController::~AppQuickMenuController()
{
    // The menu has no parent, since a QMenu can only be owned by a widget, and the tray item does
    // not take ownership of its context menu. The tray item itself is a child of this object.
    delete statusMenu_;
}

AppCommandCenter& AppQuickMenuController::commandCenter() const
{
    return deps_.commandCenter ? *deps_.commandCenter : AppCommandCenter::shared();
}

TorrentTaskViewStates AppQuickMenuController::tasks() const
{
    return deps_.store ? deps_.store->tasks() : TorrentTaskViewStates {};
}

QString AppQuickMenuController::speedRowTitle(const QString& label, qint64 bytesPerSecond)
{
    // The fallback applies when the formatter gives no value: the label "Upload" then becomes
    // "Upload: 0.0 KB/s".
    return label + QStringLiteral(": ") + formatTransferRate(bytesPerSecond).value_or(QStringLiteral("0.0 KB/s"));
}

void AppQuickMenuController::configureStatusItem()
{
    if (statusItem_)
        return;
    statusItem_ = new QSystemTrayIcon(this);
    tintStatusIcon();
    // A template image: drawn in the text colour of the palette in force.
    connect(&AppearanceManager::instance(), &AppearanceManager::appearanceChanged, this,
        &AppQuickMenuController::tintStatusIcon);
    statusItem_->setToolTip(AppBrand::displayName());

    statusMenu_ = new QMenu;
    // The rebuild comes first because it deletes the old actions: icons that menuWillOpen() sets
    // would be lost if the order were reversed.
    connect(statusMenu_, &QMenu::aboutToShow, this, [this] {
        populateQuickMenu(statusMenu_);
        menuWillOpen(statusMenu_);
    });
    connect(statusMenu_, &QMenu::aboutToHide, this, &AppQuickMenuController::menuDidClose);
    statusItem_->setContextMenu(statusMenu_);
    // The menu is still empty here. Tracking it lets the refreshTrackedMenus() call below find no
    // speed rows and fill it for the first time.
    track(statusMenu_);
    connect(statusItem_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && deps_.reopen)
            deps_.reopen();
    });

    if (deps_.store && !subscribed_) {
        subscribed_ = true;
        QPointer<AppQuickMenuController> self(this);
        connect(deps_.store, &TorrentStore::tasksChanged, this, [self] {
            // Puts the refresh off to the next event-loop turn, so no menu is rebuilt while the
            // store is still emitting its signal. With the controller as the timer's context,
            // nothing runs once it is gone.
            QTimer::singleShot(0, self, [self] {
                if (self)
                    self->refreshTrackedMenus();
            });
        });
    }
    refreshTrackedMenus();
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        LogManager::warning(
            kTag + QStringLiteral(" Menu bar status item has no tray host to show it"), LogCategory::App);
    // Shown even without a tray host: Qt adds a visible icon by itself when a tray appears later.
    statusItem_->show();
    LogManager::info(kTag + QStringLiteral(" Menu bar status item configured"), LogCategory::App);
}

void AppQuickMenuController::tintStatusIcon()
{
    if (!statusItem_)
        return;
    const QColor tint = QApplication::palette().color(QPalette::WindowText);
    // The size is in logical pixels; the device pixel ratio is passed along for high-density
    // screens.
    const QPixmap image
        = ImageResource::render(QStringLiteral("menu_icon"), QSize(18, 18), tint, qApp->devicePixelRatio());
    statusItem_->setIcon(QIcon(image));
}

void AppQuickMenuController::track(QMenu* menu)
{
    // A QPointer turns null when its menu is deleted, so removing the null entries drops the dead
    // menus.
    trackedMenus_.removeAll(QPointer<QMenu>());
    if (!trackedMenus_.contains(menu))
        trackedMenus_.append(menu);
}

void AppQuickMenuController::populateQuickMenu(QMenu* menu)
{
    // Deletes the actions the menu owns, along with their connections. An action pointer obtained
    // before this call must not be used after it.
    menu->clear();
    const TorrentTaskViewStates current = tasks();
    QAction* newTask = addItem(menu, localizedText(QStringLiteral("New Task")), "list-add", 0);
    connect(newTask, &QAction::triggered, this, &AppQuickMenuController::newTask);
    menu->addSeparator();
    const qint64 down = deps_.store ? deps_.store->totalDownloadRate() : 0;
    const qint64 up = deps_.store ? deps_.store->totalUploadRate() : 0;
    // The speed rows only show figures, so they are disabled and cannot be clicked.
    addItem(menu, speedRowTitle(localizedText(QStringLiteral("Download")), down), "go-down", kDownloadRowTag)
        ->setEnabled(false);
    addItem(menu, speedRowTitle(localizedText(QStringLiteral("Upload")), up), "go-up", kUploadRowTag)
        ->setEnabled(false);
    menu->addSeparator();
    QAction* startAll
        = addItem(menu, localizedText(QStringLiteral("Start All Tasks")), "media-playback-start", kStartAllTag);
    startAll->setEnabled(canStartAllTasks(current));
    connect(startAll, &QAction::triggered, this, &AppQuickMenuController::startAllTasks);
    QAction* stopAll
        = addItem(menu, localizedText(QStringLiteral("Stop All Tasks")), "media-playback-pause", kStopAllTag);
    stopAll->setEnabled(canStopAllTasks(current));
    connect(stopAll, &QAction::triggered, this, &AppQuickMenuController::stopAllTasks);
    menu->addSeparator();
    QAction* quit
        = addItem(menu, localizedFormat(QStringLiteral("Quit %@"), { AppBrand::displayName() }), "application-exit", 0);
    connect(quit, &QAction::triggered, this, &AppQuickMenuController::quit);
    track(menu);
}

void AppQuickMenuController::refreshTrackedMenus()
{
    const TorrentTaskViewStates current = tasks();
    const qint64 down = deps_.store ? deps_.store->totalDownloadRate() : 0;
    const qint64 up = deps_.store ? deps_.store->totalUploadRate() : 0;
    // Loops over a copy because populateQuickMenu() calls track(), which changes trackedMenus_
    // during the loop.
    for (const QPointer<QMenu>& tracked : QList<QPointer<QMenu>>(trackedMenus_)) {
        QMenu* menu = tracked.data();
        if (!menu)
            continue;
        QAction* downRow = actionTagged(menu, kDownloadRowTag);
        QAction* upRow = actionTagged(menu, kUploadRowTag);
        // Changing the texts in place leaves the actions of an open menu alone. A menu lacking
        // either row is not filled yet and is built in full.
        if (downRow && upRow) {
            downRow->setText(speedRowTitle(localizedText(QStringLiteral("Download")), down));
            upRow->setText(speedRowTitle(localizedText(QStringLiteral("Upload")), up));
        } else {
            populateQuickMenu(menu);
        }
        // Looked up after the possible rebuild, so that the action found is the one now in the
        // menu.
        if (QAction* startAll = actionTagged(menu, kStartAllTag))
            startAll->setEnabled(canStartAllTasks(current));
        if (QAction* stopAll = actionTagged(menu, kStopAllTag))
            stopAll->setEnabled(canStopAllTasks(current));
        menu->update();
    }
    trackedMenus_.removeAll(QPointer<QMenu>());
}

void AppQuickMenuController::requestRefresh()
{
    if (deps_.store)
        deps_.store->requestStatusRefresh({ TorrentStatusRefreshScope::Maintenance, true, false }, false);
}

void AppQuickMenuController::menuWillOpen(QMenu* menu)
{
    track(menu);
    // Ends the timer of an earlier opening whose close was never reported; otherwise two timers
    // would refresh side by side.
    menuDidClose();
    requestRefresh();
    refreshTrackedMenus();
    // Has to follow the refresh, which may have built the menu anew with items that have no icons
    // yet.
    applyThemeIcons(menu);
    quickMenuUpdateTimer_ = new QTimer(this);
    quickMenuUpdateTimer_->setInterval(deps_.refreshInterval);
    timerTicks_ = 0;
    // With the defaults this is 60000 / 1000 = 60 ticks. The lower bound of 1 avoids a division by
    // zero for a zero interval.
    const int longest = int(deps_.longestOpenRefresh.count() / std::max<qint64>(1, deps_.refreshInterval.count()));
    QPointer<AppQuickMenuController> self(this);
    connect(quickMenuUpdateTimer_, &QTimer::timeout, this, [self, longest] {
        if (!self)
            return;
        // With a limit of 60, ticks 1 to 59 refresh and tick 60 only stops the timer.
        if (++self->timerTicks_ >= longest) {
            self->menuDidClose();
            return;
        }
        self->requestRefresh();
        self->refreshTrackedMenus();
    });
    quickMenuUpdateTimer_->start();
}

void AppQuickMenuController::menuDidClose()
{
    if (quickMenuUpdateTimer_) {
        quickMenuUpdateTimer_->stop();
        // Deleted later because this method is also called from the timer's own timeout, where
        // deleting the sender at once would be invalid.
        quickMenuUpdateTimer_->deleteLater();
        quickMenuUpdateTimer_ = nullptr;
    }
}

bool AppQuickMenuController::isRefreshTimerActive() const
{
    return quickMenuUpdateTimer_ && quickMenuUpdateTimer_->isActive();
}

void AppQuickMenuController::newTask()
{
    LogManager::info(kTag + QStringLiteral(" New task requested from quick menu"), LogCategory::App);
    commandCenter().perform(AppCommandCenter::Command::AddTorrent);
}

void AppQuickMenuController::startAllTasks()
{
    LogManager::info(kTag + QStringLiteral(" Start all tasks requested from quick menu"), LogCategory::App);
    if (deps_.store)
        deps_.store->performTaskMutation(TorrentAction::startAll());
}

void AppQuickMenuController::stopAllTasks()
{
    LogManager::info(kTag + QStringLiteral(" Stop all tasks requested from quick menu"), LogCategory::App);
    if (deps_.store)
        deps_.store->performTaskMutation(TorrentAction::stopAll());
}

void AppQuickMenuController::quit()
{
    LogManager::info(kTag + QStringLiteral(" Quit requested from quick menu"), LogCategory::App);
    // The injected hook replaces the analytics call, so a quit is reported once. It is reported
    // before termination is requested, while the application is still running normally.
    if (deps_.reportCommand)
        deps_.reportCommand(QStringLiteral("quit"));
    else
        AnalyticsService::shared().logEvent(
            AnalyticsEvent::AppCommand, { { QStringLiteral("command"), QStringLiteral("quit") } });
    if (deps_.requestTermination)
        deps_.requestTermination();
}

} // namespace vx
