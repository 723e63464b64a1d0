#pragma once

#include "BenchSupport.h"

namespace vx::bench {

// The sidebar's recount of its filters at each publication of 10,000 tasks (--runs=N, 41 by default).
void sidebarRecountFigures(const Arguments& args);

} // namespace vx::bench
