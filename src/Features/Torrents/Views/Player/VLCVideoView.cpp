#include "Features/Torrents/Views/Player/VLCVideoView.h"

#include "Features/Torrents/Playback/Player/VLCPlaybackControlling.h"

#include <QScreen>

namespace vx {

// The view as the player's drawable: frames go to the view, the largest worth
// making is its screen in device pixels.
class VLCVideoView::Output final : public PlaybackVideoOutput {
public:
    explicit Output(VLCVideoView* view)
        : PlaybackVideoOutput(view)
        , view_(view)
    {
    }

    QSize maximumFrameSize() const override
    {
        const QScreen* screen = view_->screen();
        if (!screen)
            return {};
        return (QSizeF(screen->size()) * screen->devicePixelRatio()).toSize();
    }
    void presentFrame(const QImage& frame) override { view_->showPlayerFrame(frame); }

private:
    VLCVideoView* const view_;
};

VLCVideoView::VLCVideoView(QWidget* parent)
    : VideoFrameView(parent)
    , output_(new Output(this))
{
}

VLCVideoView::~VLCVideoView() = default;

VLCPlaybackControlling* VLCVideoView::controller() const
{
    return controller_.data();
}

PlaybackVideoOutput* VLCVideoView::output() const
{
    return output_;
}

void VLCVideoView::setController(VLCPlaybackControlling* controller)
{
    if (controller_ == controller)
        return;
    for (const QMetaObject::Connection& connection : std::as_const(connections_))
        disconnect(connection);
    connections_.clear();
    controller_ = controller;
    // Another controller's picture is not this one's.
    clearFrame();
    if (controller) {
        const auto published = [this] { attachPlayerIfNeeded(); };
        connections_ = {
            connect(controller, &VLCPlaybackControlling::positionChanged, this, published),
            connect(controller, &VLCPlaybackControlling::durationChanged, this, published),
            connect(controller, &VLCPlaybackControlling::pausedChanged, this, published),
            connect(controller, &VLCPlaybackControlling::bufferingChanged, this, published),
        };
    }
    attachPlayerIfNeeded();
}

void VLCVideoView::showEvent(QShowEvent* event)
{
    VideoFrameView::showEvent(event);
    attachPlayerIfNeeded();
}

void VLCVideoView::attachPlayerIfNeeded()
{
    VLCPlaybackControlling* controller = controller_.data();
    if (!controller)
        return;
    if (controller->isStopped()) {
        clearFrame();
        return;
    }
    // The player is made once the view is on screen, and only once. What the
    // controller publishes while it makes one (it waits) asks for no second.
    if (!isVisible() || attaching_ || controller->hasMediaPlayer())
        return;
    attaching_ = true;
    controller->attachPlayer(output_);
    attaching_ = false;
}

void VLCVideoView::showPlayerFrame(const QImage& frame)
{
    if (!controller_ || controller_->isStopped())
        return;
    setFrame(frame);
}

} // namespace vx
