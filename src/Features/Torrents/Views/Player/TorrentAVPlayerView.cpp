#include "Features/Torrents/Views/Player/TorrentAVPlayerView.h"

#include "Features/Torrents/Playback/Player/TorrentPlaybackWindowModel.h"
#include "Features/Torrents/Views/Player/VideoFrameConversion.h"

#include <QVideoFrame>
#include <QVideoSink>

namespace vx {

TorrentAVPlayerView::TorrentAVPlayerView(TorrentPlaybackWindowModel& model, QWidget* parent)
    : VideoFrameView(parent)
    , model_(model)
{
    setObjectName(QStringLiteral("playerVideoView"));
    connect(&model.videoSink(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        if (!model_.player())
            return;
        newest_ = frame;
        if (std::exchange(conversionQueued_, true))
            return;
        QMetaObject::invokeMethod(this, &TorrentAVPlayerView::showNewestFrame, Qt::QueuedConnection);
    });
    connect(&model, &TorrentPlaybackWindowModel::phaseChanged, this, [this] {
        if (!model_.player()) {
            newest_ = {};
            clearFrame();
        }
    });
}

void TorrentAVPlayerView::showNewestFrame()
{
    conversionQueued_ = false;
    const QVideoFrame frame = std::exchange(newest_, {});
    if (frame.isValid() && model_.player())
        setFrame(videoFramePicture(frame, size() * devicePixelRatioF()));
}

} // namespace vx
