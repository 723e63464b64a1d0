#pragma once

#include "EngineBridge/BridgeLog.h"
#include "EngineBridge/LibtorrentSessionProfile.h"
#include "Shared/Config/InfoBundle.h"
#include "Shared/Logging/LogManager.h"

#include <vector>

namespace vx {

// The engine bridge links no Qt, so it cannot read the brand or write to the
// application's log by itself. This is where the application hands both over,
// once, before anything uses the engine.

// The DHT bootstrap routers of the Info entry "VXDHTBootstrapRouters": a list of
// "host:port" texts, handed to the DHT in list order. A missing entry, one
// that is not a list of such texts, or a text holding an unexpanded "$(" build
// setting is a fault of the build and stops the process.
std::vector<LibtorrentSessionProfile::DhtRouter> dhtBootstrapRoutersFromInfo(const InfoBundle& bundle);

// `base` with the brand's entries laid over it: the user agent's name and
// version ("VXHTTPUserAgentName", "CFBundleShortVersionString", judged by the
// bridge, which falls back to libtorrent's own agent) and, when `base` runs the
// DHT, the routers above. A profile without DHT (the loopback profile of tests)
// keeps having no routers.
LibtorrentSessionProfile brandedSessionProfile(LibtorrentSessionProfile base, const InfoBundle& bundle);

// The level a bridge line is written at: debug stays debug (so it shows only
// while debug logging is on), the bridge's default and info levels are info,
// error is error.
LogLevel logLevelForBridgeLine(BridgeLogLevel level);

// Sends every bridge line to the system log of `log` (the journal or stderr)
// under the category "bridge", filtered by the log's level like any other
// line, and never into the log's files. `log` must outlive the bridge's
// logging (LogManager::shared() does).
void routeBridgeLogInto(LogManager& log);

// The application's start-up call: gives LibtorrentWrapper::shared() the
// profile the process environment selects (loopbackTesting() when
// "VENDREL_UI_TESTING" is "1") branded from `bundle`, and routes the bridge's
// lines to the system log of LogManager::shared(). Call it once from main,
// after logging is configured and before the engine is used.
void configureSharedEngine(const InfoBundle& bundle = InfoBundle::main());

} // namespace vx
