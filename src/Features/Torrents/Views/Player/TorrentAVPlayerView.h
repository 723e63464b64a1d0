#pragma once

#include "Features/Torrents/Views/Player/VideoFrameView.h"

namespace vx {

class TorrentPlaybackWindowModel;

// The system player's picture: the frames the model's video output relays,
// painted to fit on black. The player's worker makes them at most as large as
// this view in device pixels. Without a system player it shows black, so a
// new file never starts on the last picture of the one before.
class TorrentAVPlayerView final : public VideoFrameView {
    Q_OBJECT
public:
    explicit TorrentAVPlayerView(TorrentPlaybackWindowModel& model, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void publishSize();

    TorrentPlaybackWindowModel& model_;
};

} // namespace vx
