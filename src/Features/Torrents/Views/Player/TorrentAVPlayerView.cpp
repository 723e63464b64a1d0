#include "Features/Torrents/Views/Player/TorrentAVPlayerView.h"

#include "Features/Torrents/Playback/Player/TorrentPlaybackWindowModel.h"

#include <QVideoFrame>
#include <QVideoSink>

namespace vx {

TorrentAVPlayerView::TorrentAVPlayerView(TorrentPlaybackWindowModel& model, QWidget* parent)
    : VideoFrameView(parent)
    , model_(model)
{
    setObjectName(QStringLiteral("playerVideoView"));
    connect(&model.videoSink(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        if (model_.player())
            setFrame(frame.toImage());
    });
    connect(&model, &TorrentPlaybackWindowModel::phaseChanged, this, [this] {
        if (!model_.player())
            clearFrame();
    });
}

} // namespace vx
