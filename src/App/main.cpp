#include "App/SingleInstance.h"
#include "App/TerminationSignals.h"
#include "Features/Torrents/Infrastructure/Engine/EngineStartup.h"
#include "Features/Torrents/Model/MagnetLinks/MagnetLinks.h"
#include "Shared/Analytics/AppLaunchSource.h"
#include "Shared/Config/AppBrand.h"
#include "Shared/Config/AppEnvironment.h"
#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/Config/InfoBundle.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Persistence/PersistenceController.h"
#include "Shared/Platform/Localization/LocalizationTranslator.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <unistd.h>

namespace {

// The fatal database alert, application-modal before any window exists. Under
// test, "VENDREL_TEST_ANSWER_ALERTS"=1 answers it with its button once it shows
// and echoes its texts to stderr.
void showDatabaseFailureAlert(const vx::PersistenceController::FailureAlert& alert)
{
    QMessageBox box(QMessageBox::Critical, vx::AppBrand::displayName(), alert.messageText, QMessageBox::NoButton);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(alert.informativeText);
    // The message quotes version strings read from the database file.
    if (auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    QPushButton* quit = box.addButton(alert.buttonTitle, QMessageBox::AcceptRole);
    box.setDefaultButton(quit);
    if (vx::AppRuntimeEnvironment::shared().isTesting
        && qEnvironmentVariable("VENDREL_TEST_ANSWER_ALERTS") == QLatin1String("1")) {
        QTimer::singleShot(0, &box, [&box, quit] {
            std::fprintf(stderr, "[TestSeam] alert answered: %s\n%s\n", qPrintable(box.text()),
                         qPrintable(box.informativeText()));
            quit->click();
        });
    }
    box.exec();
}

// Decides whether this process is the one instance on its data root. A second
// launch hands its arguments to the running instance and ends with status 0;
// when neither works it ends with status 1, never opening the database twice.
// Runs before logging is configured, so it reports to stderr.
std::optional<int> settleSingleInstance(
    vx::SingleInstance*& instance, const QString& bundleIdentifier, const QStringList& arguments)
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Read without building the runtime environment, which would empty a test
    // run's settings under the running instance.
    std::optional<QString> dataRoot
        = vx::AppRuntimeEnvironment::dataRootPathBeforeStart(environment, vx::InfoBundle::main());
    if (!dataRoot) // a root of its own for every process: nobody to forward to
        dataRoot = vx::AppRuntimeEnvironment::shared().dataRootPath.value_or(QString());
    const QString folder = vx::SingleInstance::folderPath(bundleIdentifier, environment);
    if (const auto fault = vx::SingleInstance::prepareFolder(folder)) {
        std::fprintf(stderr, "[App] Single instance: %s\n", qPrintable(*fault));
        return 1;
    }
    instance = new vx::SingleInstance(folder, *dataRoot, qApp);
    switch (instance->claimOrForward(vx::ForwardedLaunch { arguments, QDir::currentPath() })) {
    case vx::SingleInstance::Role::Running:
        return std::nullopt;
    case vx::SingleInstance::Role::Forwarded:
        return 0;
    case vx::SingleInstance::Role::Failed:
        break;
    }
    std::fprintf(stderr, "[App] Single instance: %s\n", qPrintable(instance->errorString()));
    return 1;
}

// Routes a launch that a second start forwarded here.
void receiveForwardedLaunch(const vx::ForwardedLaunch& launch)
{
    const vx::LaunchRequest request
        = vx::LaunchRequest::fromArguments(launch.arguments, /*forwardedBySecondLaunch=*/true, false);
    // Links can carry tracker passkeys: a magnet link is logged as its summary,
    // any other URL as its scheme and host; local paths as they are.
    QStringList shown;
    for (const QString& target : request.openTargets) {
        const QUrl url(target);
        if (target.startsWith(QStringLiteral("magnet:"), Qt::CaseInsensitive))
            shown.append(vx::magnetLinkLogSummary(target));
        else if (url.isValid() && !url.scheme().isEmpty() && !url.isLocalFile() && !target.startsWith(u'/'))
            shown.append(url.scheme() + QStringLiteral("://") + url.host());
        else
            shown.append(target);
    }
    const QByteArray targets = QJsonDocument(QJsonArray::fromStringList(shown)).toJson(QJsonDocument::Compact);
    vx::LogManager::info(QStringLiteral("[App] Forwarded launch source=") + vx::toString(vx::classifyLaunch(request))
            + QStringLiteral(" targets=") + QString::fromUtf8(targets),
        vx::LogCategory::App);
}

// The one way out of the process for every quit request. Leaves through
// _exit: static destructors would race the engine's threads.
void requestTermination()
{
    static bool requested = false;
    if (requested)
        return;
    requested = true;
    vx::LogManager::info(QStringLiteral("[App] Application will terminate"), vx::LogCategory::App);
    vx::LogManager::shared().flush();
    ::_exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);

    // Qt's own folder lookups (AppDataLocation, CacheLocation) then name the
    // same folders as the runtime environment: ~/.local/share/<bundle id>/...
    const vx::InfoBundle& bundle = vx::InfoBundle::main();
    const QString bundleIdentifier = bundle.bundleIdentifier().value_or(QString());
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(bundleIdentifier);
    QCoreApplication::setApplicationVersion(bundle.string(QStringLiteral("CFBundleShortVersionString")).value_or(QString()));
    QGuiApplication::setApplicationDisplayName(vx::AppBrand::displayName());
    QGuiApplication::setDesktopFileName(bundleIdentifier);

    vx::SingleInstance* instance = nullptr;
    if (const std::optional<int> status = settleSingleInstance(instance, bundleIdentifier, app.arguments().mid(1)))
        return *status;
    instance->setLaunchHandler(&receiveForwardedLaunch);
    vx::TerminationSignals terminationSignals(&requestTermination);

    // Before any text is built: the task model's texts take the chosen language through it.
    vx::installLocalizationTranslator();

    const vx::AppRuntimeEnvironment& environment = vx::AppRuntimeEnvironment::shared();

    vx::LogManager& log = vx::LogManager::shared();
    log.configure(vx::LogConfig {});
    vx::LogManager::info(QStringLiteral("[App] Application launching"), vx::LogCategory::App);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&log] { log.flush(); });

    // The engine's brand, routers and log before anything can reach the engine.
    vx::configureSharedEngine(bundle);

    // A build with a broken feed or experiment host stops here, not later.
    const auto endpoints
        = vx::AppServiceEndpoints::make(bundle, vx::currentAppEnvironment(*environment.userDefaults));
    Q_UNUSED(endpoints);

    // The task database; a store this build must not or cannot open ends the
    // process here, behind the alert.
    vx::PersistenceController::setFailureAlertPresenter(&showDatabaseFailureAlert);
    vx::PersistenceController::openSharedStoreAtStartup();

    QMainWindow window;
    window.setWindowTitle(vx::AppBrand::displayName());
    window.resize(1100, 700);
    window.show();
    return app.exec();
}
