#pragma once

#include "Features/Torrents/Views/Player/VideoFrameView.h"

namespace vx {

class TorrentPlaybackWindowModel;

// The system player's picture: the frames of the model's video sink, painted
// to fit on black. Without a system player it shows black, so a new file
// never starts on the last picture of the one before.
class TorrentAVPlayerView final : public VideoFrameView {
    Q_OBJECT
public:
    explicit TorrentAVPlayerView(TorrentPlaybackWindowModel& model, QWidget* parent = nullptr);

private:
    TorrentPlaybackWindowModel& model_;
};

} // namespace vx
