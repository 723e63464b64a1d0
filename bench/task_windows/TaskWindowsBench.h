#pragma once

#include "BenchSupport.h"

#include <QString>

namespace vx::bench {

// Each window's figures, printed one line per figure; `folder` is the run's
// scratch folder (settings, database).
void runEditDownloadWindowBench(int runs, const QString& folder);
// Grabs the edit-download window in the looks worth checking into `output`.
void takeEditDownloadWindowScreenshots(const QString& folder, const QString& output);
// One publication of the store drawn by the open task-info window (its own
// --runs, 41 by default).
void taskInfoWindowFigures(const Arguments& args);

} // namespace vx::bench
