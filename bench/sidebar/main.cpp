// Figures of the sidebar, one line per figure.
//
//   sidebar [--runs=N]

#include "BenchSupport.h"
#include "SidebarCardBench.h"
#include "SidebarRecountBench.h"

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    // QApplication reads the platform at construction, so the offscreen fallback is set first; a
    // platform or display already named is kept.
    if (qgetenv("QT_QPA_PLATFORM").isEmpty() && qgetenv("DISPLAY").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared before the application, so the folder is removed only after it is destroyed.
    QTemporaryDir folder;
    vx::bench::keepRunDataIn(folder.path());
    QApplication app(argc, argv);
    const vx::bench::Arguments args = vx::bench::parseArguments(argc, argv);
    using Figures = void (*)(const vx::bench::Arguments&);
    for (Figures figures : { &vx::bench::sidebarRecountFigures, &vx::bench::sidebarCardImageFigures })
        figures(args);
    return 0;
}
