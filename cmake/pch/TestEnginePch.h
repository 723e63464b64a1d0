// Precompiled for the test suites over the engine bridge's loopback swarm:
// libtorrent's session headers on top of the suites' usual ones.
#pragma once

#include "TestCorePch.h"

#include <libtorrent/add_torrent_params.hpp>
#include <libtorrent/alert_types.hpp>
#include <libtorrent/session.hpp>
#include <libtorrent/settings_pack.hpp>
#include <libtorrent/torrent_handle.hpp>
#include <libtorrent/torrent_info.hpp>
#include <libtorrent/torrent_status.hpp>
