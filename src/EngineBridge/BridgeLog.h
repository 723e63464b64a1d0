#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vx {

// The engine bridge's own log channel (category "bridge"). The bridge links no
// Qt, so it hands finished lines to a sink that the application routes into its
// logging; until a sink is set, lines go to stderr.
//
// Levels: Default for skipped or refused work, Info for successful steps, Error
// for failures (with libtorrent's message), Debug for operation tracing.
enum class BridgeLogLevel { Debug, Default, Info, Error };

inline constexpr std::string_view kBridgeLogCategory = "bridge";
inline constexpr std::string_view kBridgeLogPrefix = "[Bridge][LibtorrentWrapper] ";

using BridgeLogSink = std::function<void(BridgeLogLevel level, const std::string& line)>;

// Replaces the sink; an empty function restores the stderr sink. Safe from any
// thread. The sink may be called from any thread, one line at a time.
void setBridgeLogSink(BridgeLogSink sink);

// Writes "[Bridge][LibtorrentWrapper] " followed by `message`.
void bridgeLog(BridgeLogLevel level, std::string_view message);

const char* toString(BridgeLogLevel level); // "debug", "default", "info", "error"

} // namespace vx
