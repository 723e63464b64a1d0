#include "Shared/Config/AppBrand.h"
#include "Shared/Config/AppEnvironment.h"
#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/Config/InfoBundle.h"
#include "Shared/Logging/LogManager.h"

#include <QApplication>
#include <QMainWindow>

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

    const vx::AppRuntimeEnvironment& environment = vx::AppRuntimeEnvironment::shared();

    vx::LogManager& log = vx::LogManager::shared();
    log.configure(vx::LogConfig {});
    vx::LogManager::info(QStringLiteral("[App] Application launching"), vx::LogCategory::App);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&log] { log.flush(); });

    // A build with a broken feed or experiment host stops here, not later.
    const auto endpoints
        = vx::AppServiceEndpoints::make(bundle, vx::currentAppEnvironment(*environment.userDefaults));
    Q_UNUSED(endpoints);

    QMainWindow window;
    window.setWindowTitle(vx::AppBrand::displayName());
    window.resize(1100, 700);
    window.show();
    return app.exec();
}
