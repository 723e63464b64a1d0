#include "Features/Torrents/Infrastructure/Engine/EngineStartup.h"
#include "Shared/Config/AppBrand.h"
#include "Shared/Config/AppEnvironment.h"
#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/Config/InfoBundle.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Persistence/PersistenceController.h"
#include "Shared/Platform/Localization/LocalizationTranslator.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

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

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Before any text is built: the task model's texts take the chosen language through it.
    vx::installLocalizationTranslator();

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
