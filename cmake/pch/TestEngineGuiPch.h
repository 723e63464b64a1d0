// Precompiled for the widget suites over the engine bridge's loopback swarm
// (the main window's, the application's): libtorrent's session headers on top
// of the widget suites' usual ones.
#pragma once

#include "TestGuiPch.h"

#include "LibtorrentSessionPch.h"
