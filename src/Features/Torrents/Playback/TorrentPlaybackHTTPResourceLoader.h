#pragma once

#include "Features/Torrents/Model/TorrentStreamValues.h"
#include "Features/Torrents/Playback/TorrentPlaybackFailure.h"
#include "Features/Torrents/Playback/TorrentPlaybackSource.h"

#include <QCoro/QCoroTask>
#include <QUrl>

#include <memory>
#include <optional>

namespace vx {

class TorrentPlaybackByteRangeReader;
class TorrentPlaybackHTTPServer;

// Feeds the system player (QMediaPlayer on GStreamer) through a private
// loopback range server on the session's reader: the player opens the
// server's URL and reads only verified bytes, with the reader's default
// read-ahead and a deferred priority cleanup when a response ends.
//
// Why not a QIODevice handed to QMediaPlayer::setSourceDevice: Qt's GStreamer
// source takes a read that finds no bytes yet for the end of the stream, so a
// file whose index sits behind unverified pieces fails at once ("no playable
// streams") instead of waiting. Over HTTP the player waits for a slow
// response; GStreamer's HTTP source gives up on a silent response after 15 s
// and asks again from where it stopped, and reports an error to the player
// after four such silences in a row (about 75 s). It reads an mp4 from the
// front without seeking ahead to an index at its end, so such a file starts
// only once all of it is verified; with the index in front it starts as soon
// as the first frames are there.
//
// Lives on the main thread, like its server and reader.
class TorrentPlaybackHTTPResourceLoader final : public TorrentPlaybackResourceLoader,
                                                public std::enable_shared_from_this<TorrentPlaybackHTTPResourceLoader> {
public:
    TorrentPlaybackHTTPResourceLoader(
        std::shared_ptr<TorrentPlaybackByteRangeReader> reader, TorrentStreamFileDescriptor descriptor);

    const TorrentStreamFileDescriptor& descriptor() const { return descriptor_; }

    // Starts the server (once; later calls give the same URL). A failed start
    // is recorded and thrown; after stop() this throws TorrentPlaybackCancelled.
    QCoro::Task<QUrl> makeSource() override;
    // The failed start, else the server's first failure (a read that timed
    // out waiting for verified data, a file error).
    std::optional<TorrentPlaybackFailureReason> recordedFailureReason() const override;
    // Stops the server, which ends its responses, and ends every request of
    // the reader, clearing the torrent's streaming priorities.
    QCoro::Task<> stop() override;

private:
    std::shared_ptr<TorrentPlaybackByteRangeReader> reader_;
    TorrentStreamFileDescriptor descriptor_;
    std::shared_ptr<TorrentPlaybackHTTPServer> server_;
    bool stopped_ = false;
    std::optional<TorrentPlaybackFailureReason> startFailureReason_;
};

} // namespace vx
