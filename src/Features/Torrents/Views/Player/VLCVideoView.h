#pragma once

#include "Features/Torrents/Playback/Player/VLCMediaPlayer.h"
#include "Features/Torrents/Views/Player/VideoFrameView.h"

#include <QPointer>

namespace vx {

class VLCPlaybackControlling;

// The libVLC player's picture: the frames its player renders, painted to fit
// on black like the system player's. Once shown, and whenever its controller
// publishes, it asks a controller that has no native player yet (and is not
// stopped) to make one drawing into this view; afterwards it only paints. A
// stopped controller's view is black.
class VLCVideoView : public VideoFrameView {
    Q_OBJECT
public:
    explicit VLCVideoView(QWidget* parent = nullptr);
    ~VLCVideoView() override;

    void setController(VLCPlaybackControlling* controller);
    VLCPlaybackControlling* controller() const;
    // What the player draws into.
    PlaybackVideoOutput* output() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    class Output;

    void attachPlayerIfNeeded();
    void showPlayerFrame(const QImage& frame);

    QPointer<VLCPlaybackControlling> controller_;
    QList<QMetaObject::Connection> connections_;
    Output* output_ = nullptr;
    bool attaching_ = false;
};

} // namespace vx
