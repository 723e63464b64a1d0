#include "App/VendrelApp.h"

#include "App/ActiveOpenTracking.h"
#include "App/AppCommandCenter.h"
#include "App/AppQuickMenuController.h"
#include "App/AppScene.h"
#include "App/ApplicationWindows.h"
#include "App/DatabaseFailureAlert.h"
#include "App/MainWindowComposition.h"
#include "App/TerminationSignals.h"
#include "App/UpdaterDelegate.h"
#include "App/UserDesktopEntry.h"
#include "Features/Onboarding/UserAgreementWindowPresenter.h"
#include "Features/Settings/Views/OpenSourceLicensesWindow.h"
#include "Features/Settings/Views/SettingsWindowPresenter.h"
#include "Features/Sidebar/Application/SidebarActivityViewModel.h"
#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Features/Torrents/Import/ExternalImportCoordinator.h"
#include "Features/Torrents/Infrastructure/Engine/EngineStartup.h"
#include "Features/Torrents/Infrastructure/Engine/LibtorrentEngineClient.h"
#include "Features/Torrents/Model/MagnetLinks/MagnetLinks.h"
#include "Features/Torrents/Playback/Player/VLCMediaPlayer.h"
#include "Features/Torrents/Playback/Player/VLCPlaybackController.h"
#include "Features/Torrents/Playback/TorrentPlaybackCoordinator.h"
#include "Features/Torrents/Playback/TorrentPlaybackServingSourceFactory.h"
#include "Features/Torrents/Playback/Worker/MediaWorkerProcess.h"
#include "Features/Torrents/Views/AddTorrent/AddTorrentConfirmationWindowPresenter.h"
#include "Features/Torrents/Views/Alerts/TorrentAlertWindowPresenter.h"
#include "Features/Torrents/Views/Import/DownloadFolderChooser.h"
#include "Features/Torrents/Views/Import/ImportAlertMessageBoxPresenter.h"
#include "Features/Torrents/Views/Player/TorrentPlaybackWindowPresenter.h"
#include "Shared/Analytics/AnalyticsService.h"
#include "Shared/Config/AppBrand.h"
#include "Shared/Config/AppEnvironment.h"
#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/Config/InfoBundle.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Persistence/PersistenceController.h"
#include "Shared/Platform/Appearance/DesktopMotionPreference.h"
#include "Shared/Platform/Clipboard/ClipboardMonitor.h"
#include "Shared/Platform/Desktop/DefaultTorrentClientManager.h"
#include "Shared/Platform/Desktop/LaunchAtLoginManager.h"
#include "Shared/Platform/Files/DownloadPathManager.h"
#include "Shared/Platform/Input/KeyboardActivityMonitor.h"
#include "Shared/Platform/Localization/AppLanguagePreference.h"
#include "Shared/Platform/Localization/LocalizationTranslator.h"
#include "Shared/Platform/Notifications/SystemNotificationManager.h"
#include "Shared/Platform/Process/ChildProcessDescriptors.h"
#include "Shared/UI/QtClipboardPasteboard.h"
#include "Shared/UI/Updates/StandardUpdateUserDriver.h"
#include "Shared/Updates/AppcastUpdater.h"
#include "Shared/Updates/UpdateFileDownload.h"
#include "Shared/Updates/UpdateSettingsStore.h"
#include "Shared/Updates/UpdateUserDriver.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QPointer>
#include <QSystemTrayIcon>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace vx {

namespace {

    const QString kTag = QStringLiteral("[App]");

    std::optional<QString>& failureMessageStorage()
    {
        static std::optional<QString> message;
        return message;
    }

    // What settling the single instance had to say beyond a plain start; it is
    // written to stderr at once and to the log once logging runs.
    QStringList& singleInstanceNotes()
    {
        static QStringList notes;
        return notes;
    }

    void noteSingleInstance(const QString& note)
    {
        std::fprintf(stderr, "[App] %s\n", qPrintable(note));
        singleInstanceNotes().append(note);
    }

} // namespace

const std::optional<QString>& startupDatabaseFailureMessage()
{
    return failureMessageStorage();
}

void setStartupDatabaseFailureMessage(std::optional<QString> message)
{
    failureMessageStorage() = std::move(message);
}

QDateTime appLaunchReferenceDate()
{
    static const QDateTime reference = QDateTime::currentDateTimeUtc();
    return reference;
}

QIcon VendrelApp::applicationIcon()
{
    QIcon icon;
    for (const int size : kApplicationIconSizes)
        icon.addFile(QString::fromLatin1(UserDesktopEntry::kBuiltInIconFolder) + QStringLiteral("/%1.png").arg(size),
            QSize(size, size));
    return icon;
}

QIcon VendrelApp::windowIconOf(const QIcon& icon)
{
    // An X window carries its icon as the pixels of every size the icon has
    // (_NET_WM_ICON), decoded and sent when each window is made. Window lists
    // and switchers show far less than the largest drawing, which alone is a
    // megabyte of them.
    QIcon kept;
    for (const QSize& size : icon.availableSizes()) {
        if (size.width() <= kLargestWindowIconSize && size.height() <= kLargestWindowIconSize)
            kept.addPixmap(icon.pixmap(size, 1.0));
    }
    return kept.isNull() ? icon : kept;
}

void VendrelApp::prepareApplicationIdentity()
{
    // Qt's own folder lookups (AppDataLocation, CacheLocation) then name the
    // same folders as the runtime environment: ~/.local/share/<bundle id>/...
    const InfoBundle& bundle = InfoBundle::main();
    const QString bundleIdentifier = bundle.bundleIdentifier().value_or(QString());
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(bundleIdentifier);
    QCoreApplication::setApplicationVersion(
        bundle.string(QStringLiteral("CFBundleShortVersionString")).value_or(QString()));
    QGuiApplication::setApplicationDisplayName(AppBrand::displayName());
    QGuiApplication::setDesktopFileName(bundleIdentifier);
    // The brand's icon, the same drawing the desktop entry names: the theme's
    // copy when one is installed, else the one built into the binary.
    QGuiApplication::setWindowIcon(windowIconOf(QIcon::fromTheme(bundleIdentifier, applicationIcon())));
    // Closing the main window leaves the application running with its tray
    // item; without a tray host the scene's close handler quits instead.
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

std::optional<int> VendrelApp::settleSingleInstance(SingleInstance*& instance, const QStringList& arguments)
{
    const QString bundleIdentifier = InfoBundle::main().bundleIdentifier().value_or(QString());
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Read without building the runtime environment, which would empty a test
    // run's settings under the running instance.
    std::optional<QString> dataRoot = AppRuntimeEnvironment::dataRootPathBeforeStart(environment, InfoBundle::main());
    if (!dataRoot) // a root of its own for every process: nobody to forward to
        dataRoot = AppRuntimeEnvironment::shared().dataRootPath.value_or(QString());
    const QString preferred = SingleInstance::folderPath(bundleIdentifier, environment);
    // A runtime folder too deep for a socket address must not keep the
    // application from starting: a short folder named by its hash takes the
    // socket, and when none fits (or that folder is unfit) the application
    // runs without forwarding.
    const std::optional<QString> folder = SingleInstance::socketFolderPath(preferred, *dataRoot);
    const QString limit = QString::number(SingleInstance::kMaxSocketPathBytes);
    if (!folder) {
        noteSingleInstance(QStringLiteral("Single instance: no socket path of at most ") + limit
            + QStringLiteral(" bytes fits under ") + QDir::tempPath() + QStringLiteral("; running without forwarding"));
        return std::nullopt;
    }
    if (*folder != preferred)
        noteSingleInstance(QStringLiteral("Single instance: the socket path under ") + preferred
            + QStringLiteral(" exceeds ") + limit + QStringLiteral(" bytes; using ") + *folder);
    if (const auto fault = SingleInstance::prepareFolder(*folder)) {
        if (*folder == preferred) {
            std::fprintf(stderr, "[App] Single instance: %s\n", qPrintable(*fault));
            return 1;
        }
        noteSingleInstance(
            QStringLiteral("Single instance: ") + *fault + QStringLiteral("; running without forwarding"));
        return std::nullopt;
    }
    instance = new SingleInstance(*folder, *dataRoot, qApp);
    switch (instance->claimOrForward(ForwardedLaunch { arguments, QDir::currentPath() })) {
    case SingleInstance::Role::Running:
        return std::nullopt;
    case SingleInstance::Role::Forwarded:
        return 0;
    case SingleInstance::Role::Failed:
        break;
    }
    std::fprintf(stderr, "[App] Single instance: %s\n", qPrintable(instance->errorString()));
    return 1;
}

namespace {
    // Files and links opened with the application, pasted or found on the
    // clipboard go through one coordinator with its own flow controller; its
    // panels and alerts are the desktop's.
    ExternalImportHandling* installExternalImportCoordinator(TorrentStore& store)
    {
        if (!ExternalImportCoordinator::hasShared()) {
            AddTorrentConfirmationWindowPresenter& panels = AddTorrentConfirmationWindowPresenter::shared();
            static ImportAlertMessageBoxPresenter alerts(
                { &panels, [] { return AppCommandCenter::shared().mainWindow(); } });
            ExternalImportCoordinator::Dependencies dependencies;
            dependencies.alerts = &alerts;
            dependencies.showMainWindow = [] { AppCommandCenter::shared().showMainWindow(); };
            dependencies.flow.presenter = &panels;
            dependencies.flow.showMainWindow = dependencies.showMainWindow;
            dependencies.flow.chooseDownloadFolder = &chooseDownloadFolder;
            ExternalImportCoordinator::installShared(store, std::move(dependencies));
        }
        return &ExternalImportCoordinator::shared();
    }

    // The update framework's name in the start-up log.
    const QString kUpdateFrameworkName = QStringLiteral("AppcastUpdater");

    // The user driver's offline fallback, holding the delegate weakly: no
    // delegate, no cached update to offer.
    QCoro::Task<bool> offerCachedUpdateInstead(QPointer<UpdaterDelegate> delegate, UpdateError error)
    {
        if (!delegate)
            co_return false;
        // Named first: the error is an aggregate (see Async.h on g++ 12).
        auto offering = delegate->prepareOfflineFallback(std::move(error));
        co_return co_await std::move(offering);
    }

    // Once the updater runs, the update an earlier run recorded is served again.
    QCoro::Task<> awaitCachedUpdateRestore(QPointer<UpdaterDelegate> delegate)
    {
        if (!delegate)
            co_return;
        co_await delegate->awaitCachedUpdateRestore();
    }
} // namespace

VendrelApp::VendrelApp(Options options)
    : options_(std::move(options))
{
    const InfoBundle& bundle = InfoBundle::main();
    // Before any text is built: the task model's texts take the chosen language through it.
    installLocalizationTranslator();

    // 1-2: the settings the scenes read, and the moment launch times count from.
    const AppRuntimeEnvironment& environment = AppRuntimeEnvironment::shared();
    languagePreferenceRawValue_
        = environment.userDefaults
              ->value(QString::fromLatin1(AppLanguagePreference::settingsKey), QStringLiteral("follow_system"))
              .toString();
    appLaunchReferenceDate();

    // 3-8: the update machinery.
    makeUpdateMachinery(bundle, environment);

    // 9: logging.
    LogManager& log = LogManager::shared();
    log.configure(LogConfig {});
    LogManager::info(kTag + QStringLiteral(" Application launching"), LogCategory::App);
    for (const QString& note : std::exchange(singleInstanceNotes(), {}))
        LogManager::warning(kTag + QLatin1Char(' ') + note, LogCategory::App);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { LogManager::shared().flush(); });

    // 10: the download folder.
    const QString downloadPath = DownloadPathManager::shared().prepareStoredDownloadPath();
    LogManager::info(kTag + QStringLiteral(" Active download path prepared path=") + downloadPath, LogCategory::App);

    // 11: before anything creates the analytics service.
    SidebarActivityViewModel::recordFirstUseDateIfNeeded(
        *environment.userDefaults, environment, QDateTime::currentDateTimeUtc());

    // 12: analytics and notifications.
    if (environment.disablesExternalServices) {
        LogManager::info(kTag + QStringLiteral(" External services disabled for test environment"), LogCategory::App);
    } else {
        AnalyticsService::shared().refreshSessionID();
        AnalyticsService::shared().recordLaunchAndReportUncleanExit();
        SystemNotificationManager::shared().configureIfNeeded();
    }

    // 13: a build with a broken feed or experiment host stops here, not later.
    const AppEnvironment serviceEnvironment = currentAppEnvironment(*environment.userDefaults);
    const auto endpoints = AppServiceEndpoints::make(bundle, serviceEnvironment);
    LogManager::info(kTag + QLatin1Char(' ') + kUpdateFrameworkName + QStringLiteral(" update environment=")
            + toString(serviceEnvironment) + QStringLiteral(" feedURL=")
            + endpoints.updateFeedURL.toString(QUrl::FullyEncoded),
        LogCategory::App);
    LogManager::info(kTag + QStringLiteral(" Application service configuration completed"), LogCategory::App);
    LogManager::info(
        kTag + QLatin1Char(' ') + kUpdateFrameworkName + QStringLiteral(" updater initialized"), LogCategory::App);
    // The engine's brand, routers and log before anything can reach the engine.
    configureSharedEngine(bundle);

    // The one playback coordinator, built before the task store that stops
    // playback through it: loopback range servers for libVLC, the resource
    // loader for the system player.
    playbackCoordinator_ = std::make_shared<TorrentPlaybackCoordinator>(
        LibtorrentEngineClient::shared(), std::make_shared<ServingTorrentPlaybackSourceFactory>());
    TorrentStore::setSharedPlayback(playbackCoordinator_);
    motionPreference_ = std::make_unique<DesktopMotionPreference>(QDBusConnection::sessionBus());
    if (!environment.disablesExternalServices)
        motionPreference_->start();
    TorrentPlaybackWindowPresenter::Dependencies player;
    player.playback = playbackCoordinator_;
    player.motionPreference = motionPreference_.get();
    const std::shared_ptr<VLCMediaPlayerLibrary> vlc = sharedVLCMediaPlayerLibrary();
    player.vlcControllers = makeVLCPlaybackControllerFactory(vlc);
    player.durationProbe = [vlc](QUrl location, double timeoutSeconds) {
        return VLCPlaybackController::probeDuration(vlc, std::move(location), timeoutSeconds);
    };
    player.playerWarmUp = &warmUpPlayerWorker;
    playbackPresenter_ = std::make_unique<TorrentPlaybackWindowPresenter>(std::move(player));

    // 14-16: the task database, opened only when this build may.
    PersistenceController::setFailureAlertPresenter(&showDatabaseFailureAlert);
    PersistenceController::migrateLegacyStoreIfNeeded();
    databaseStartupFailureMessage_ = PersistenceController::startupCompatibilityFailureMessage();
    setStartupDatabaseFailureMessage(databaseStartupFailureMessage_);
    if (!databaseStartupFailureMessage_) {
        dependencies_ = AppDependencies { &PersistenceController::shared(), &TorrentStore::shared() };
        dependencies_->torrentStore->setAlertPresenter(std::make_shared<TorrentAlertWindowPresenter>());
        if (!options_.importCoordinator)
            options_.importCoordinator = installExternalImportCoordinator(*dependencies_->torrentStore);
    }

    // Wiring of what the delegate and the scene use.
    if (options_.importCoordinator && dependencies_ && !ClipboardMonitor::hasShared()) {
        ClipboardMonitor::installShared({ environment.userDefaults, std::make_shared<QtClipboardPasteboard>(),
            &extractMagnetLinks, options_.importCoordinator });
    }
    AppCommandCenter::Dependencies center;
    center.importCoordinator = dependencies_ ? options_.importCoordinator : nullptr;
    center.suppressClipboardText = [](const QString& text) {
        if (ClipboardMonitor::hasShared())
            ClipboardMonitor::shared().suppressNextClipboardMagnetLink(text);
    };
    AppCommandCenter::configureShared(std::move(center));

    AppDelegate::Dependencies delegate;
    delegate.store = dependencies_ ? dependencies_->torrentStore : nullptr;
    delegate.importCoordinator = options_.importCoordinator;
    delegate.bundleIdentifier = bundle.bundleIdentifier().value_or(QString());
    delegate.isTesting = environment.isTesting;
    delegate.disablesExternalServices = environment.disablesExternalServices;
    delegate.arguments = options_.arguments;
    delegate.environment = QProcessEnvironment::systemEnvironment();
    makeActiveOpenTracking(delegate, environment.disablesExternalServices);
    if (dependencies_) {
        TorrentStore* store = dependencies_->torrentStore;
        delegate.prepareStoreForTermination = [store] { return store->prepareForApplicationTermination(); };
        AppQuickMenuController::Dependencies quickMenu;
        quickMenu.store = store;
        quickMenu.requestTermination = [this] { delegate_->requestTermination(); };
        quickMenu.reopen = [this] { delegate_->reopen(); };
        quickMenu_ = std::make_unique<AppQuickMenuController>(std::move(quickMenu));
        AppQuickMenuController* controller = quickMenu_.get();
        delegate.configureStatusItem = [controller] { controller->configureStatusItem(); };
        delegate.ensureDesktopEntry = [identifier = delegate.bundleIdentifier] {
            UserDesktopEntry::writeIfMissing(
                identifier, AppBrand::displayName(), QCoreApplication::applicationFilePath(), XdgPaths::system());
        };
        // The user agreement sheet hangs off the main window once it registers.
        UserAgreementWindowPresenter::Dependencies agreement;
        agreement.defaults = environment.userDefaults;
        agreement.hostWindowProvider = [](CancellationToken token) -> QCoro::Task<QWidget*> {
            co_return co_await AppCommandCenter::shared().waitForMainWindow(std::move(token));
        };
        userAgreement_ = std::make_unique<UserAgreementWindowPresenter>(std::move(agreement));
        UserAgreementWindowPresenter* presenter = userAgreement_.get();
        delegate.presentUserAgreement
            = [presenter](CancellationToken token) { return presenter->presentIfNeeded(false, std::move(token)); };
        delegate.closeUserAgreement
            = [presenter] { presenter->closeWindow(UserAgreementWindowPresenter::abortReturnCode); };
    }
    delegate.exitProcess = [this](int status) { exitProcess(status); };
    delegate_ = std::make_unique<AppDelegate>(std::move(delegate));

    AppDelegate* appDelegate = delegate_.get();
    if (options_.instance)
        options_.instance->setLaunchHandler(
            [appDelegate, tracking = activeOpenTracking_.get()](const ForwardedLaunch& launch) {
                // The activation that follows is this launch's, reported as its open.
                tracking->noteForwardedLaunch();
                appDelegate->receiveForwardedLaunch(launch);
            });
    terminationSignals_ = std::make_unique<TerminationSignals>([appDelegate] { appDelegate->requestTermination(); });

    if (dependencies_)
        makeSettingsPresenter(environment);

    AppScene::Options scene;
    scene.hasDependencies = dependencies_.has_value();
    scene.databaseFailureMessage = databaseStartupFailureMessage_;
    scene.mainContent = options_.mainContent;
    if (!scene.mainContent && dependencies_) {
        scene.mainContent = makeMainWindowContent(
            { dependencies_->torrentStore, downloadPath, environment.dataRootPath.value_or(QString()),
                environment.disablesExternalServices, environment.disablesTorrentSession, motionPreference_.get(),
                playbackPresenter_.get(), updateStore_.get(), settingsPresenter_.get() });
    }
    scene.requestTermination = [appDelegate] { appDelegate->requestTermination(); };
    // The tray item is what brings a closed window back; without a tray host
    // to show it, a closed window would leave the client running unseen.
    scene.mainWindowClosed = [appDelegate] {
        if (QSystemTrayIcon::isSystemTrayAvailable())
            return;
        LogManager::info(kTag + QStringLiteral(" Main window closed without a tray host; quitting"), LogCategory::App);
        appDelegate->requestTermination();
    };
    scene.updateStore = updateStore_.get();
    if (SettingsWindowPresenter* settings = settingsPresenter_.get())
        scene.presentSettings = [settings] { settings->present(); };
    scene_ = std::make_unique<AppScene>(std::move(scene));
}

VendrelApp::~VendrelApp() = default;

void VendrelApp::makeSettingsPresenter(const AppRuntimeEnvironment& environment)
{
    SettingsView::Dependencies settings;
    settings.defaults = environment.userDefaults;
    settings.updateStore = updateStore_.get();
    settings.analytics = environment.disablesExternalServices ? nullptr : &AnalyticsService::shared();
    settings.defaultClient = &DefaultTorrentClientManager::shared();
    settings.launchAtLogin = &LaunchAtLoginManager::shared();
    settings.clipboard = ClipboardMonitor::hasShared() ? &ClipboardMonitor::shared() : nullptr;
    settings.notifications = &SystemNotificationManager::shared();
    settings.downloadPaths = &DownloadPathManager::shared();
    settings.displayName = AppBrand::displayName();
    settings.openLicenses = [] { OpenSourceLicensesWindow::show(); };
    settingsPresenter_ = std::make_unique<SettingsWindowPresenter>(std::move(settings));
}

void VendrelApp::makeUpdateMachinery(const InfoBundle& bundle, const AppRuntimeEnvironment& environment)
{
    const DatabaseAppVersion hostVersion = DatabaseAppVersion::current(bundle);
    // The verified update archives the application keeps itself, beside the logs.
    const QString archiveDirectory
        = QDir::cleanPath(QFileInfo(environment.logDirectoryPath).absolutePath() + QStringLiteral("/UpdateArchives"));
    // Archive downloads cut off by the end of an earlier run, in each environment's folder.
    for (const QString& folder : QDir(archiveDirectory).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        removeStaleUpdateDownloads(QDir(archiveDirectory).filePath(folder));
    UpdaterDelegateOptions delegateOptions;
    delegateOptions.bundle = bundle;
    updateDelegate_ = std::make_unique<UpdaterDelegate>(
        environment.userDefaults, archiveDirectory, std::nullopt, hostVersion, std::move(delegateOptions));
    QPointer<UpdaterDelegate> delegate(updateDelegate_.get());
    updateDriver_ = std::make_unique<UpdateUserDriver>(
        std::make_unique<StandardUpdateUserDriver>(), hostVersion, environment.userDefaults);
    updateDriver_->setPrepareOfflineFallback(
        [delegate](UpdateError error) { return offerCachedUpdateInstead(delegate, std::move(error)); });

    const AppEnvironment updateEnvironment = currentAppEnvironment(*environment.userDefaults);
    AppcastUpdaterConfiguration updater;
    updater.feedURL = AppServiceEndpoints::make(bundle, updateEnvironment).updateFeedURL;
    updater.publicKey
        = AppcastUpdater::publicKeyFromInfo(bundle.string(QStringLiteral("VXUpdatePublicEDKey")).value_or(QString()));
    updater.hostVersion = hostVersion;
    updater.installLocation = UpdateInstallLocation::detect(
        QCoreApplication::applicationFilePath(), bundle.bundleIdentifier().value_or(QString()));
    updater.cacheDirectory = QDir::cleanPath(environment.logDirectoryPath + QStringLiteral("/../Updates"));
    updater.defaults = environment.userDefaults.get();
    updater.userDriver = updateDriver_.get();
    updater.delegate = updateDelegate_.get();
    // An installed update ends this process the normal way; its end then runs the new build.
    updater.relaunch = [this](QString executable, QStringList arguments) {
        pendingRelaunch_ = Relaunch { std::move(executable), std::move(arguments) };
        if (delegate_)
            delegate_->requestTermination();
    };
    updater_ = std::make_unique<AppcastUpdater>(std::move(updater));
    // A check asked for while the delegate's own download runs shows that download.
    updateStore_ = std::make_unique<UpdateSettingsStore>(
        *updater_, environment.userDefaults, [delegate] { return delegate && delegate->showBackgroundDownload(); });

    if (!environment.disablesExternalServices) {
        const UpdateResult<void> started = updateStore_->startUpdaterIfNeeded();
        if (!started) {
            LogManager::error(
                kTag + QStringLiteral(" Unable to start updater: ") + started.error().description, LogCategory::App);
            UpdateSettingsStore::postStateChange(UpdateSettingsState::unable());
        } else {
            awaitCachedUpdateRestore(delegate);
        }
    } else {
        updateStore_->turnChecksOff();
    }
    LogManager::info(kTag + QStringLiteral(" Updater configured environment=") + toString(updateEnvironment)
            + QStringLiteral(" feedURL=")
            + AppServiceEndpoints::make(bundle, updateEnvironment).updateFeedURL.toString()
            + QStringLiteral(" installable=")
            + (updater_->isNotifyOnly() ? QStringLiteral("false") : QStringLiteral("true")),
        LogCategory::App);
}

void VendrelApp::exitProcess(int status)
{
    // "Later" on a downloaded update installs it now, for the next start.
    if (updater_ && updater_->hasPendingInstall() && !pendingRelaunch_)
        updater_->installPendingUpdateOnQuit();
    // A normal end takes the instance's socket with it; a second launch then
    // finds no stale file. (Saving is over by then, so no second instance can
    // start on the data while this one still writes it.)
    if (options_.instance)
        options_.instance->stopListening();
    if (pendingRelaunch_) {
        LogManager::info(
            kTag + QStringLiteral(" Relaunching the updated application path=") + pendingRelaunch_->executable,
            LogCategory::App);
        LogManager::shared().flush();
        const QByteArray executable = QFile::encodeName(pendingRelaunch_->executable);
        QList<QByteArray> arguments { executable };
        for (const QString& argument : std::as_const(pendingRelaunch_->arguments))
            arguments.append(argument.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        // The new build opens its own engine and files; ours would stay open
        // in it for good (the port bound twice, deleted payloads held).
        markDescriptorsCloseOnExec();
        ::execv(executable.constData(), argv.data());
        // Still here: the new build could not be run; it starts next time.
        LogManager::error(kTag + QStringLiteral(" Relaunch failed: ") + QString::fromLocal8Bit(std::strerror(errno)),
            LogCategory::App);
        LogManager::shared().flush();
    }
    ::_exit(status);
}

void VendrelApp::makeActiveOpenTracking(AppDelegate::Dependencies& delegate, bool disablesExternalServices)
{
    ActiveOpenTracking::Environment environment;
    environment.disablesExternalServices = disablesExternalServices;
    environment.logActiveOpen = [](AppLaunchSource source) {
        LogManager::info(kTag + QStringLiteral(" Active open source=") + toString(source), LogCategory::App);
        AnalyticsService::shared().logAppActiveOpen(source);
    };
    environment.logForegroundReturn = [](const QDateTime& at) {
        LogManager::info(kTag + QStringLiteral(" Foreground return"), LogCategory::App);
        AnalyticsService::shared().logForegroundReturn(at);
    };
    environment.hasVisibleWindow = &hasShownApplicationWindow;
    // Only an X session tells keys apart from the pointer across the desktop;
    // on Wayland a keyboard switch counts as a plain foreground return.
    if (!disablesExternalServices && QGuiApplication::platformName() == QLatin1String("xcb")) {
        keyboardActivity_ = std::make_unique<KeyboardActivityMonitor>();
        const bool listening = keyboardActivity_->start();
        LogManager::info(kTag + QStringLiteral(" Keyboard activity source=")
                + (listening ? QStringLiteral("xinput2") : QStringLiteral("none")),
            LogCategory::App);
        if (listening) {
            KeyboardActivityMonitor* monitor = keyboardActivity_.get();
            environment.secondsSinceLastKeyboardEvent = [monitor] { return monitor->secondsSinceLastKeyboardEvent(); };
        } else {
            keyboardActivity_.reset();
        }
    }
    activeOpenTracking_ = std::make_unique<ActiveOpenTracking>(std::move(environment));

    ActiveOpenTracking* tracking = activeOpenTracking_.get();
    delegate.reportActiveOpen = [tracking](AppLaunchSource source) { tracking->reportActiveOpen(source); };
    delegate.armForegroundLaunchDeadline
        = [tracking](const QDateTime& deadline) { tracking->setForegroundLaunchDeadline(deadline); };
    delegate.installActiveOpenTracking = [tracking] {
        tracking->setForegroundInferenceAllowedAt(
            QDateTime::currentDateTimeUtc().addMSecs(ActiveOpenTracking::kInferencePauseMs));
        tracking->install();
    };
    delegate.removeActiveOpenTracking = [tracking] { tracking->uninstall(); };
}

int VendrelApp::exec()
{
    const LaunchRequest request = LaunchRequest::fromArguments(options_.arguments, false, qApp->isSessionRestored());
    delegate_->applicationWillFinishLaunching(request);
    delegate_->setInitialLaunch(ForwardedLaunch { options_.arguments, QDir::currentPath() });
    scene_->build();
    delegate_->applicationDidFinishLaunching();
    return QApplication::exec();
}

} // namespace vx
