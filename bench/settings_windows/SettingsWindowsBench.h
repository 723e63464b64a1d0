#pragma once

#include "BenchSupport.h"

#include <QString>

#include <cstdio>
#include <vector>

namespace vx::bench {

// One window's figures, printed one line per figure. A new window adds its
// function here and to the list in main.cpp.
void openSourceLicensesWindowFigures(const Arguments& args);
void settingsWindowFigures(const Arguments& args);
// Grabs the licences window in the looks worth checking into `output`.
void openSourceLicensesWindowScreenshots(const QString& output);

inline void printFigure(const char* name, const std::vector<double>& ms, const char* goal)
{
    std::printf("%-56s median %8.3f ms   max %8.3f ms   (%zu runs)   goal %s\n", name, median(ms), spreadOf(ms).max,
        ms.size(), goal);
}

} // namespace vx::bench
