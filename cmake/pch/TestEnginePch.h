// Precompiled for the test suites over the engine bridge's loopback swarm:
// libtorrent's session headers on top of the suites' usual ones.
#pragma once

#include "TestCorePch.h"

#include "LibtorrentSessionPch.h"
