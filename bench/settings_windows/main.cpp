// The settings windows: how long each takes to open, and how long the main
// thread is held up by what they load. One line per figure.
//
//   settings_windows [--runs=N] [--screenshots=<folder>]

#include "BenchSupport.h"
#include "SettingsWindowsBench.h"

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty() && qgetenv("DISPLAY").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir folder;
    vx::bench::keepRunDataIn(folder.path());
    QApplication app(argc, argv);
    const vx::bench::Arguments args = vx::bench::parseArguments(argc, argv);
    if (const auto screenshots = args.find("screenshots"); screenshots != args.end()) {
        vx::bench::openSourceLicensesWindowScreenshots(QString::fromStdString(screenshots->second));
        return 0;
    }
    using Figures = void (*)(const vx::bench::Arguments&);
    for (Figures figures : { &vx::bench::settingsWindowFigures, &vx::bench::openSourceLicensesWindowFigures })
        figures(args);
    return 0;
}
