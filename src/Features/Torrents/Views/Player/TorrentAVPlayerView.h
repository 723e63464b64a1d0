#pragma once

#include "Features/Torrents/Views/Player/VideoFrameView.h"

#include <QVideoFrame>

namespace vx {

class TorrentPlaybackWindowModel;

// The system player's picture: the frames of the model's video sink, painted
// to fit on black. Without a system player it shows black, so a new file
// never starts on the last picture of the one before.
//
// A frame is turned into a picture on a later turn of the event loop, never
// while the sink hands it over: on X11, Qt's GStreamer sink delivers the
// frame while its streaming thread waits, and converting it there (which
// sets up a GPU context) fails the stream with "Internal data stream error".
// Only the newest frame of a turn is converted.
class TorrentAVPlayerView final : public VideoFrameView {
    Q_OBJECT
public:
    explicit TorrentAVPlayerView(TorrentPlaybackWindowModel& model, QWidget* parent = nullptr);

private:
    void showNewestFrame();

    TorrentPlaybackWindowModel& model_;
    QVideoFrame newest_;
    bool conversionQueued_ = false;
};

} // namespace vx
