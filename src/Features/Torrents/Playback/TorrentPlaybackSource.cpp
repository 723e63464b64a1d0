#include "Features/Torrents/Playback/TorrentPlaybackSource.h"

namespace vx {

QCoro::Task<> TorrentPlaybackSource::stop() const
{
    // Held here: the session that owns this source may be released meanwhile.
    const auto server = streamServer;
    const auto loader = resourceLoader;
    if (server)
        co_await server->stop();
    else if (loader)
        co_await loader->stop();
}

} // namespace vx
