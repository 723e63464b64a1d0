/*
 * Creates the main window with its menus and owns the application's single Quit action. build()
 * registers a handler with the shared command center and opens the window; later requests show the
 * living window or build a new one after a close. The hasDependencies option splits the flow: with
 * it the window gets the real content and full menus, without it a tiny view that raises the
 * database alert and a File menu holding only Quit. Windows delete themselves on close, so the
 * scene refers to its window through a weak pointer. Menu actions lead to the command center, the
 * option callbacks or the shared services.
 */
#include "App/AppScene.h"

#include "App/AppCommandCenter.h"
#include "App/AppDelegate.h"
#include "App/ApplicationWindows.h"
#include "Shared/Analytics/AnalyticsEvent.h"
#include "Shared/Analytics/AnalyticsService.h"
#include "Shared/Config/AppBrand.h"
#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/HelpLinkOpening.h"
#include "Shared/UI/LogExport/LogExportService.h"
#include "Shared/UI/Updates/CheckForUpdatesAction.h"
#include "Shared/UI/Windows/PlainTextMessageBox.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

namespace vx {

namespace {

    const QString kTag = QStringLiteral("[App]");

    // Menu items whose texts follow the system's language rather than the in-app one.
    QString systemLanguageText(const char* key)
    {
        return localizedText(QString::fromLatin1(key), AppLocale::system());
    }

    // The content of the failure case: nothing to see; coming on screen shows
    // the database alert (once per process, shared with the delegate's call).
    class DatabaseFailureView final : public QWidget {
    public:
        DatabaseFailureView(QString message, QWidget* parent)
            : QWidget(parent)
            , message_(std::move(message))
        {
            setFixedSize(1, 1);
        }

    protected:
        void showEvent(QShowEvent* event) override
        {
            QWidget::showEvent(event);
            // Called from the show event, so the alert is tied to the window being shown and not
            // to its construction. The method is static and needs no delegate object.
            AppDelegate::presentDatabaseStartupFailureAlert(message_);
        }

    private:
        QString message_;
    };

    // Notes once per process when the first main window reached the screen:
    // the figure launch times are judged by.
    class FirstExposeLog final : public QObject {
    public:
        using QObject::QObject;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // Qt also sends an expose event when a window stops being visible, hence the check of
            // isExposed(). The cast is valid because logFirstExpose() installs this filter on a
            // QWindow only.
            if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
                LogManager::info(kTag + QStringLiteral(" Main window first exposed"), LogCategory::App);
                watched->removeEventFilter(this);
                // The filter is still running at this point, so it is deleted from the event loop
                // and not on the spot.
                deleteLater();
            }
            // Returning false lets the window handle the event as usual; the filter only observes.
            return false;
        }
    };

    // The main window, telling the scene when a close went ahead.
    class SceneMainWindow final : public QMainWindow {
    public:
        explicit SceneMainWindow(std::function<void()> closed)
            : closed_(std::move(closed))
        {
        }

    protected:
        void closeEvent(QCloseEvent* event) override
        {
            QMainWindow::closeEvent(event);
            // A close can be refused by ignoring the event, in which case the callback must not
            // run. When it does run, the window object still exists, as its deletion follows
            // later.
            if (event->isAccepted() && closed_)
                closed_();
        }

    private:
        std::function<void()> closed_;
    };

    void logFirstExpose(QMainWindow* window)
    {
        static bool logged = false;
        // A widget has no window handle before its native window is created, so this is called
        // after show(). Without a handle the flag stays unset and a later window can still be
        // logged.
        if (logged || !window->windowHandle())
            return;
        logged = true;
        // Owned by the window, so the filter goes away with it even if no expose event ever
        // arrives.
        window->windowHandle()->installEventFilter(new FirstExposeLog(window));
    }

} // namespace

AppScene::AppScene(Options options, QObject* parent)
    : QObject(parent)
    , options_(std::move(options))
    , quitAction_(new QAction(this))
{
    // Quit belongs to the application, not to the main window that shows it
    // in its menu: Ctrl+Q quits from every window (settings, task info, the
    // player, the agreement sheet and the window it blocks), also once the
    // main window is closed.
    quitAction_->setObjectName(QStringLiteral("quitAction"));
    quitAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quitAction_->setShortcutContext(Qt::ApplicationShortcut);
    quitAction_->setMenuRole(QAction::QuitRole);
    connect(quitAction_, &QAction::triggered, this, [this] {
        if (options_.requestTermination)
            options_.requestTermination();
    });
    new ApplicationWideAction(quitAction_, this);
}

AppScene::~AppScene()
{
    // The window has no parent, so the scene deletes it. If it already deleted itself after a
    // close, the pointer is null and this does nothing.
    delete mainWindow_.data();
}

void AppScene::build()
{
    QPointer<AppScene> self(this);
    // The handler is held by the shared command center, so it captures a weak pointer and does
    // nothing once the scene is gone.
    AppCommandCenter::shared().registerOpenMainWindowHandler([self] {
        if (self)
            self->openMainWindow();
    });
    openMainWindow();
}

QMainWindow* AppScene::openMainWindow()
{
    // One main window at a time: while it lives it is shown again with its content and menus as
    // they are.
    if (QMainWindow* window = mainWindow_.data()) {
        window->show();
        return window;
    }
    QPointer<AppScene> self(this);
    auto* window = new SceneMainWindow([self] {
        if (self && self->options_.mainWindowClosed)
            self->options_.mainWindowClosed();
    });
    window->setObjectName(QString::fromLatin1(mainWindowIdentifier));
    // Once the closed window is deleted, mainWindow_ turns null and the next openMainWindow()
    // builds a fresh one.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(AppBrand::displayName());
    window->resize(1000, 700);
    buildMenus(window->menuBar());
    if (options_.hasDependencies) {
        // Without a content factory, or when it returns null, an empty widget takes the place of
        // the content.
        QWidget* content = options_.mainContent ? options_.mainContent(window) : nullptr;
        window->setCentralWidget(content ? content : new QWidget(window));
    } else {
        window->setCentralWidget(new DatabaseFailureView(
            options_.databaseFailureMessage.value_or(QString::fromLatin1(defaultDatabaseFailureMessage)), window));
    }
    // Set before show(), whose event handlers may run other code: a nested openMainWindow() then
    // finds this window instead of building a second one.
    mainWindow_ = window;
    window->show();
    logFirstExpose(window);
    if (options_.hasDependencies) {
        // Registered once it is on screen, one turn later, as the command center expects.
        QPointer<QMainWindow> shown(window);
        // The window is the timer's context, so if it is deleted before the next turn, it is not
        // registered.
        QTimer::singleShot(0, window, [shown] {
            if (shown)
                AppCommandCenter::shared().registerMainWindow(shown);
        });
    }
    return window;
}

void AppScene::buildMenus(QMenuBar* bar)
{
    QMenu* file = bar->addMenu(localizedText(QStringLiteral("File")));
    file->setObjectName(QStringLiteral("fileMenu"));
    // In the failure case these items are left out, as there is nothing behind them to add
    // torrents to or to configure.
    if (options_.hasDependencies) {
        QAction* addTorrent = file->addAction(systemLanguageText("Add Torrent..."));
        addTorrent->setObjectName(QStringLiteral("addTorrentAction"));
        addTorrent->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
        connect(addTorrent, &QAction::triggered, this,
            [] { AppCommandCenter::shared().perform(AppCommandCenter::Command::AddTorrent); });
        QAction* addMagnet = file->addAction(systemLanguageText("Add Magnet Link..."));
        addMagnet->setObjectName(QStringLiteral("addMagnetAction"));
        addMagnet->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
        connect(addMagnet, &QAction::triggered, this,
            [] { AppCommandCenter::shared().perform(AppCommandCenter::Command::AddMagnet); });
        file->addSeparator();
        QAction* settings = file->addAction(systemLanguageText("Settings..."));
        settings->setObjectName(QStringLiteral("settingsAction"));
        settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
        settings->setMenuRole(QAction::PreferencesRole);
        connect(settings, &QAction::triggered, this, [this] {
            if (options_.presentSettings)
                options_.presentSettings();
        });
        file->addSeparator();
    }
    // The application's one Quit, shown in each main window's menu.
    quitAction_->setText(localizedFormat(QStringLiteral("Quit %@"), { AppBrand::displayName() }));
    // Adding an existing action does not transfer ownership: closing the window destroys the menu
    // but leaves the action to the scene, ready for the next window's menu.
    file->addAction(quitAction_);

    if (!options_.hasDependencies)
        return;
    QMenu* help = bar->addMenu(localizedText(QStringLiteral("Help")));
    help->setObjectName(QStringLiteral("helpMenu"));
    // The texts are localization keys, translated in the loop below. The object names come from
    // helpLinkName() instead, so they do not change with the language.
    const std::pair<const char*, HelpLink> links[] = {
        { "FAQ", HelpLink::Faq },
        { "Release Notes", HelpLink::ReleaseNotes },
        { "Share Feedback", HelpLink::ShareFeedback },
    };
    for (const auto& [title, link] : links) {
        QAction* action = help->addAction(localizedText(QString::fromLatin1(title)));
        action->setObjectName(helpLinkName(link) + QStringLiteral("Action"));
        // Inside this class the name means AppScene::openHelpLink(), which also logs the outcome.
        connect(action, &QAction::triggered, this, [link] { openHelpLink(link); });
    }
    QAction* exportLogs = help->addAction(systemLanguageText("Export Logs..."));
    exportLogs->setObjectName(QStringLiteral("exportLogsAction"));
    connect(exportLogs, &QAction::triggered, this, [] {
        AnalyticsService::shared().logEvent(
            AnalyticsEvent::AppCommand, { { QStringLiteral("command"), QStringLiteral("export_logs") } });
        LogExportService::shared().exportLogs();
    });
    help->addSeparator();
    QAction* about = help->addAction(localizedFormat(QStringLiteral("About %@"), { AppBrand::displayName() }));
    about->setObjectName(QStringLiteral("aboutAction"));
    about->setMenuRole(QAction::AboutRole);
    QPointer<AppScene> self(this);
    // The scene is checked on the click; without it the panel opens with no parent.
    connect(about, &QAction::triggered, this, [self] { showAboutPanel(self ? self->mainWindow() : nullptr); });
    if (options_.updateStore) {
        // Present only when an update store was supplied. The Help menu is its parent, so it is
        // destroyed with the window's menus.
        auto* checkForUpdates = new CheckForUpdatesAction(*options_.updateStore, help);
        checkForUpdates->setObjectName(QStringLiteral("checkForUpdatesAction"));
        help->addAction(checkForUpdates);
    }
}

AppScene::AboutTexts AppScene::aboutTexts(const InfoBundle& bundle, AppEnvironment environment)
{
    // A missing bundle entry reads as "0". With version "1.2" and build "45" in staging, the
    // English texts are "1.2 (staging)" and "Build 45"; other environments show plain "1.2".
    QString version = bundle.string(QStringLiteral("CFBundleShortVersionString")).value_or(QStringLiteral("0"));
    const QString build = bundle.string(QStringLiteral("CFBundleVersion")).value_or(QStringLiteral("0"));
    if (environment == AppEnvironment::Staging)
        version += QStringLiteral(" (staging)");
    return { AppBrand::displayName(bundle), version, localizedFormat(QStringLiteral("Build %@"), { build }) };
}

void AppScene::showAboutPanel(QWidget* parent)
{
    const AboutTexts texts
        = aboutTexts(InfoBundle::main(), currentAppEnvironment(*AppRuntimeEnvironment::shared().userDefaults));
    // Created on the heap because show() returns at once; the box outlives this method and deletes
    // itself when closed.
    auto* box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("aboutPanel"));
    box->setWindowTitle(localizedFormat(QStringLiteral("About %@"), { texts.applicationName }));
    setPlainMessageBoxText(*box, texts.applicationName, texts.applicationVersion + u'\n' + texts.version);
    box->setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
    box->setStandardButtons(QMessageBox::Ok);
    // Non-modal even with a parent, so the main window stays usable while the panel is open.
    box->setWindowModality(Qt::NonModal);
    box->show();
}

void AppScene::openHelpLink(HelpLink link)
{
    // The qualifier selects the free function in the namespace; without it the method would call
    // itself without end.
    if (vx::openHelpLink(link))
        LogManager::info(kTag + QStringLiteral(" Help link opened link=") + helpLinkName(link), LogCategory::App);
    else
        LogManager::warning(
            kTag + QStringLiteral(" Help link open failed link=") + helpLinkName(link), LogCategory::App);
}

} // namespace vx
