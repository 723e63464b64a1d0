// The task windows over a 10,000-file task: how long the edit-download window
// takes to show and to follow an edit, and how long the task-info window takes
// to draw one publication of the store. One line per figure.
//
//   task_windows [--runs=N] [--screenshots=<folder>]

#include "BenchSupport.h"
#include "TaskWindowsBench.h"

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
        vx::bench::takeEditDownloadWindowScreenshots(folder.path(), QString::fromStdString(screenshots->second));
        return 0;
    }
    const int runs = vx::bench::intArgument(args, "runs", 15);
    vx::bench::runEditDownloadWindowBench(runs, folder.path());
    vx::bench::taskInfoWindowFigures(args);
    return 0;
}
