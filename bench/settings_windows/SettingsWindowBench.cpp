// The settings window: opening it until its first paint (goal: under 150 ms),
// with the desktop's state read back as each opening does, over settings and
// XDG folders of the run's own.

#include "Features/Settings/Views/SettingsWindowPresenter.h"
#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/Platform/Desktop/DefaultTorrentClientManager.h"
#include "Shared/Platform/Desktop/LaunchAtLoginManager.h"
#include "Shared/Platform/Files/DownloadPathManager.h"

#include "BenchSupport.h"
#include "SettingsWindowsBench.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

namespace vx::bench {

void settingsWindowFigures(const Arguments& args)
{
    const int runs = intArgument(args, "runs", 15);
    // Declared before the managers and the presenters, so the folder is removed only after they
    // are gone. Pointing the XDG paths into it keeps this run away from the user's own desktop
    // configuration.
    QTemporaryDir home;
    XdgPaths paths;
    paths.configHome = home.filePath(QStringLiteral("config"));
    paths.dataHome = home.filePath(QStringLiteral("data"));
    QDir().mkpath(paths.configHome);
    const std::shared_ptr<UserDefaults> defaults = AppRuntimeEnvironment::shared().userDefaults;
    const QString identifier = QStringLiteral("com.vendrel.bench");
    DefaultTorrentClientManager defaultClient(defaults, identifier, paths);
    LaunchAtLoginManager launchAtLogin(
        defaults, identifier, QStringLiteral("Vendrel"), QStringLiteral("/bin/true"), paths);
    DownloadPathManager downloadPaths(defaults, home.filePath(QStringLiteral("Downloads")), std::nullopt);

    SettingsView::Dependencies dependencies;
    dependencies.defaults = defaults;
    // The dependencies hold plain pointers to the three managers on this stack, which therefore
    // have to outlive every presenter made below.
    dependencies.defaultClient = &defaultClient;
    dependencies.launchAtLogin = &launchAtLogin;
    dependencies.downloadPaths = &downloadPaths;
    dependencies.displayName = QStringLiteral("Vendrel");

    std::vector<double> opening;
    for (int run = 0; run < runs; ++run) {
        SettingsWindowPresenter presenter(dependencies);
        // The presenter is built outside the timed part. Showing the window, one round of events
        // and a grab, which forces a full render, make up the figure.
        opening.push_back(timedMs([&] {
            presenter.present();
            QApplication::processEvents();
            (void)presenter.window()->grab();
        }));
        presenter.window()->close();
        // Works off events for 20 ms after closing, so that late clean-up is not charged to the
        // next opening.
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < 20)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    printFigure("settings window: opened and painted", opening, "< 150 ms");
}

} // namespace vx::bench
