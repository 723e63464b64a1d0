#include "Features/Torrents/Playback/TorrentPlaybackSource.h"

#include "Features/Torrents/Playback/TorrentPlaybackFailure.h"
#include "Features/Torrents/Playback/TorrentPlaybackMatroskaIndexAnalyzer.h"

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

std::shared_ptr<TorrentPlaybackRangeServer> UnavailableTorrentPlaybackSourceFactory::makeRangeServer(
    std::shared_ptr<TorrentPlaybackByteRangeReader>, TorrentStreamFileDescriptor)
{
    throw TorrentPlaybackException(TorrentPlaybackError::StreamFileUnavailable);
}

std::shared_ptr<TorrentPlaybackResourceLoader> UnavailableTorrentPlaybackSourceFactory::makeResourceLoader(
    std::shared_ptr<TorrentPlaybackByteRangeReader>, TorrentStreamFileDescriptor)
{
    throw TorrentPlaybackException(TorrentPlaybackError::StreamFileUnavailable);
}

std::shared_ptr<TorrentPlaybackMatroskaIndexAnalyzer>
UnavailableTorrentPlaybackSourceFactory::makeContainerIndexAnalyzer(QString filePath, qint64 fileSize)
{
    return std::make_shared<TorrentPlaybackMatroskaIndexAnalyzer>(std::move(filePath), fileSize);
}

} // namespace vx
