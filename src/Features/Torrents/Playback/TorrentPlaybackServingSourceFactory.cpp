/*
 * Builds the concrete server, loader and analyzer of a playback behind the factory interface, so
 * callers see only the base types. Each call makes a new object and hands over shared ownership;
 * nothing is cached or started here.
 */
#include "Features/Torrents/Playback/TorrentPlaybackServingSourceFactory.h"

#include "Features/Torrents/Playback/TorrentPlaybackHTTPResourceLoader.h"
#include "Features/Torrents/Playback/TorrentPlaybackHTTPServer.h"
#include "Features/Torrents/Playback/TorrentPlaybackMatroskaIndexAnalyzer.h"

namespace vx {

std::shared_ptr<TorrentPlaybackRangeServer> ServingTorrentPlaybackSourceFactory::makeRangeServer(
    std::shared_ptr<TorrentPlaybackByteRangeReader> reader, TorrentStreamFileDescriptor descriptor)
{
    // The reader is moved in, so the server shares ownership of it and can go on reading after the
    // caller drops its own pointer.
    return std::make_shared<TorrentPlaybackHTTPServer>(std::move(reader), std::move(descriptor));
}

std::shared_ptr<TorrentPlaybackResourceLoader> ServingTorrentPlaybackSourceFactory::makeResourceLoader(
    std::shared_ptr<TorrentPlaybackByteRangeReader> reader, TorrentStreamFileDescriptor descriptor)
{
    return std::make_shared<TorrentPlaybackHTTPResourceLoader>(std::move(reader), std::move(descriptor));
}

std::shared_ptr<TorrentPlaybackMatroskaIndexAnalyzer> ServingTorrentPlaybackSourceFactory::makeContainerIndexAnalyzer(
    QString filePath, qint64 fileSize)
{
    return std::make_shared<TorrentPlaybackMatroskaIndexAnalyzer>(std::move(filePath), fileSize);
}

} // namespace vx
