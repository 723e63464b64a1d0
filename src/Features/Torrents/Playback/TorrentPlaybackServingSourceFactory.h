#pragma once

#include "Features/Torrents/Playback/TorrentPlaybackSource.h"

namespace vx {

// The application's sources: the loopback range server for libVLC, the
// resource loader (over a private range server) for the system player, and
// the Matroska index analyzer.
class ServingTorrentPlaybackSourceFactory final : public TorrentPlaybackSourceFactory {
public:
    std::shared_ptr<TorrentPlaybackRangeServer> makeRangeServer(
        std::shared_ptr<TorrentPlaybackByteRangeReader> reader, TorrentStreamFileDescriptor descriptor) override;
    std::shared_ptr<TorrentPlaybackResourceLoader> makeResourceLoader(
        std::shared_ptr<TorrentPlaybackByteRangeReader> reader, TorrentStreamFileDescriptor descriptor) override;
    std::shared_ptr<TorrentPlaybackMatroskaIndexAnalyzer> makeContainerIndexAnalyzer(
        QString filePath, qint64 fileSize) override;
};

} // namespace vx
