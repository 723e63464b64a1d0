/*
 * Passes frames from the model's video output to the base view while a player exists, and tells
 * that output how large a frame is worth making.
 */
#include "Features/Torrents/Views/Player/TorrentAVPlayerView.h"

#include "Features/Torrents/Playback/Player/TorrentPlaybackWindowModel.h"

namespace vx {

TorrentAVPlayerView::TorrentAVPlayerView(TorrentPlaybackWindowModel& model, QWidget* parent)
    : VideoFrameView(parent)
    , model_(model)
{
    setObjectName(QStringLiteral("playerVideoView"));
    connect(&model.systemVideoOutput(), &PlaybackFrameRelay::frameReady, this, [this](const QImage& frame) {
        // A frame that arrives after the player has gone is dropped, or it would paint over the
        // cleared view.
        if (model_.player())
            setFrame(frame);
    });
    connect(&model, &TorrentPlaybackWindowModel::phaseChanged, this, [this] {
        if (!model_.player())
            clearFrame();
    });
    publishSize();
}

void TorrentAVPlayerView::resizeEvent(QResizeEvent* event)
{
    VideoFrameView::resizeEvent(event);
    publishSize();
}

void TorrentAVPlayerView::showEvent(QShowEvent* event)
{
    VideoFrameView::showEvent(event);
    // The pixel ratio can differ once the view is on a screen, so the size is published again.
    publishSize();
}

void TorrentAVPlayerView::publishSize()
{
    // The limit is in device pixels: a view of 400 x 300 at a ratio of 1.5 asks for at most 600 x
    // 450.
    model_.systemVideoOutput().setMaximumFrameSize((QSizeF(size()) * devicePixelRatioF()).toSize());
}

} // namespace vx
