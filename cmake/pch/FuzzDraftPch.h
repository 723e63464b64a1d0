// Precompiled for the torrent_draft fuzz target (clang, its own flags).
#pragma once

#include "QtCorePch.h"

#include <libtorrent/torrent_info.hpp>
