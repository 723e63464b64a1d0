// The task windows with a 10,000-file task, offscreen, one line per figure
// (median and 99th percentile of the runs, with its goal):
// - task info: one publication of the store drawn by the open window.
//
//   task_windows [--runs=41]

#include "BenchSupport.h"

#include <QApplication>

namespace vx::bench {
void taskInfoWindowFigures(const Arguments& args);
} // namespace vx::bench

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const vx::bench::Arguments args = vx::bench::parseArguments(argc, argv);
    vx::bench::taskInfoWindowFigures(args);
    return 0;
}
