#pragma once

#include "Features/Torrents/Model/TorrentStreamValues.h"
#include "Features/Torrents/Playback/TorrentPlaybackFailure.h"
#include "Features/Torrents/Playback/TorrentPlaybackFile.h"

#include <QCoro/QCoroTask>
#include <QUrl>

#include <memory>
#include <optional>

namespace vx {

class TorrentPlaybackByteRangeReader;
class TorrentPlaybackMatroskaIndexAnalyzer;

// The libVLC path: a loopback HTTP server that answers the player's range
// requests with verified bytes from the session's reader.
class TorrentPlaybackRangeServer {
public:
    virtual ~TorrentPlaybackRangeServer() = default;
    // Starts listening; the URL the player opens. Throws when it cannot serve.
    virtual QCoro::Task<QUrl> start() = 0;
    // Closes the server and its connections and ends the reader's requests.
    // Safe before, during and after a start; once is enough.
    virtual QCoro::Task<> stop() = 0;
};

// The system player's path: what feeds the system media framework from the
// session's reader.
class TorrentPlaybackResourceLoader {
public:
    virtual ~TorrentPlaybackResourceLoader() = default;
    // Starts serving and returns the URL the system player opens; only
    // verified bytes are behind it. Throws when the file cannot be served (the
    // reason is then recorded too).
    virtual QCoro::Task<QUrl> makeSource() = 0;
    // Why the last load failed, for the player's error; none while nothing
    // failed. Never cleared. Safe from any thread.
    virtual std::optional<TorrentPlaybackFailureReason> recordedFailureReason() const = 0;
    // Ends the loads in progress and the reader's requests.
    virtual QCoro::Task<> stop() = 0;
};

// How the player of one session is fed: exactly one of the two is set.
struct TorrentPlaybackSource {
    // libVLC path: the server's URL and the server.
    QUrl mediaURL;
    std::shared_ptr<TorrentPlaybackRangeServer> streamServer;
    // System-player path.
    std::shared_ptr<TorrentPlaybackResourceLoader> resourceLoader;

    TorrentPlaybackEngineKind engineKind() const
    {
        return streamServer ? TorrentPlaybackEngineKind::Vlc : TorrentPlaybackEngineKind::Native;
    }
    // Tears down whichever feeds the player and waits for it.
    QCoro::Task<> stop() const;
};

// Makes the parts of a session around its reader. The server and the loader
// keep the reader for as long as they serve; nothing is started here.
class TorrentPlaybackSourceFactory {
public:
    virtual ~TorrentPlaybackSourceFactory() = default;
    // May throw a TorrentPlaybackException when no source can be made.
    virtual std::shared_ptr<TorrentPlaybackRangeServer> makeRangeServer(
        std::shared_ptr<TorrentPlaybackByteRangeReader> reader, TorrentStreamFileDescriptor descriptor)
        = 0;
    virtual std::shared_ptr<TorrentPlaybackResourceLoader> makeResourceLoader(
        std::shared_ptr<TorrentPlaybackByteRangeReader> reader, TorrentStreamFileDescriptor descriptor)
        = 0;
    virtual std::shared_ptr<TorrentPlaybackMatroskaIndexAnalyzer> makeContainerIndexAnalyzer(
        QString filePath, qint64 fileSize)
        = 0;
};

} // namespace vx
