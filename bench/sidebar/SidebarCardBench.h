#pragma once

#include "BenchSupport.h"

namespace vx::bench {

// The image card given a 4000 x 2000 JPEG over loopback HTTP: the longest the
// main thread is held up while the picture is fetched, decoded, downsampled,
// stored and painted, and again when a second card reads it from the cache.
void sidebarCardImageFigures(const Arguments& args);

} // namespace vx::bench
