#include "MediaWorker/VideoFrameConversion.h"
#include "MediaWorker/WorkerFrameRing.h"
#include "MediaWorker/WorkerPlayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QMediaTimeRange>
#include <QVideoFrame>
#include <QVideoSink>

#include <dlfcn.h>

#include <algorithm>

namespace vx::mediaworker {

namespace {

    SystemMediaStatus mediaStatusOf(QMediaPlayer::MediaStatus status)
    {
        switch (status) {
        case QMediaPlayer::NoMedia:
            return SystemMediaStatus::NoMedia;
        case QMediaPlayer::LoadingMedia:
            return SystemMediaStatus::LoadingMedia;
        case QMediaPlayer::LoadedMedia:
            return SystemMediaStatus::LoadedMedia;
        case QMediaPlayer::StalledMedia:
            return SystemMediaStatus::StalledMedia;
        case QMediaPlayer::BufferingMedia:
            return SystemMediaStatus::BufferingMedia;
        case QMediaPlayer::BufferedMedia:
            return SystemMediaStatus::BufferedMedia;
        case QMediaPlayer::EndOfMedia:
            return SystemMediaStatus::EndOfMedia;
        case QMediaPlayer::InvalidMedia:
            return SystemMediaStatus::InvalidMedia;
        }
        return SystemMediaStatus::InvalidMedia;
    }

    SystemPlaybackState playbackStateOf(QMediaPlayer::PlaybackState state)
    {
        switch (state) {
        case QMediaPlayer::StoppedState:
            return SystemPlaybackState::Stopped;
        case QMediaPlayer::PlayingState:
            return SystemPlaybackState::Playing;
        case QMediaPlayer::PausedState:
            return SystemPlaybackState::Paused;
        }
        return SystemPlaybackState::Stopped;
    }

    // Qt's media player (GStreamer). Every signal of the player goes to the
    // client as a SystemEvent with the player's values at that moment; the
    // newest picture is converted into a free slot of the ring at the size
    // the client asked for, one at a time, and older ones still waiting are
    // dropped.
    class SystemPlayer final : public QObject, public WorkerPlayer {
    public:
        SystemPlayer(const QUrl& url, WorkerFrameRing& ring, EventSender send)
            : ring_(ring)
            , send_(std::move(send))
        {
            // Its outputs are in place before it opens the URL: GStreamer
            // relinks a pipeline that gets its video sink while it prerolls.
            player_.setVideoSink(&sink_);
            // Without a sound device GStreamer's audio sink fails the whole item.
            if (!QMediaDevices::audioOutputs().isEmpty()) {
                audio_ = std::make_unique<QAudioOutput>();
                player_.setAudioOutput(audio_.get());
            }
            using Change = SystemEvent::Change;
            connect(&player_, &QMediaPlayer::mediaStatusChanged, this, [this] { report(Change::MediaStatus); });
            connect(&player_, &QMediaPlayer::errorOccurred, this, [this] { report(Change::Error); });
            connect(&player_, &QMediaPlayer::playbackStateChanged, this, [this] { report(Change::PlaybackState); });
            connect(&player_, &QMediaPlayer::durationChanged, this, [this] { report(Change::Duration); });
            connect(&player_, &QMediaPlayer::positionChanged, this, [this] { report(Change::Position); });
            connect(&player_, &QMediaPlayer::bufferProgressChanged, this, [this] { report(Change::BufferProgress); });
            connect(&sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
                if (!frame.isValid() || !delivery_.delivering)
                    return;
                newest_ = frame;
                if (std::exchange(conversionQueued_, true))
                    return;
                QMetaObject::invokeMethod(this, &SystemPlayer::presentNewest, Qt::QueuedConnection);
            });
            player_.setSource(url);
        }

        void play() override
        {
            ++stateSerial_;
            player_.play();
        }
        void pause() override
        {
            ++stateSerial_;
            player_.pause();
        }
        void setTime(std::int64_t milliseconds) override
        {
            player_.setPosition(std::max<std::int64_t>(0, milliseconds));
        }
        void setVolume(double volume) override
        {
            if (audio_)
                audio_->setVolume(float(std::clamp(volume, 0.0, 1.0)));
        }
        void setDelivery(const SetDelivery& delivery) override
        {
            delivery_ = delivery;
            if (!delivery.delivering)
                newest_ = {};
        }
        void dropItem() override
        {
            // No setSource({}): stopping a pipeline that never filled blocks
            // for a second on this Qt; the worker is ended instead.
            if (audio_)
                audio_->setMuted(true);
            delivery_.delivering = false;
            newest_ = {};
            player_.setVideoSink(nullptr);
            player_.pause();
        }

    private:
        void report(std::uint32_t change)
        {
            SystemEvent event;
            event.changes = change;
            event.mediaStatus = mediaStatusOf(player_.mediaStatus());
            event.playbackState = playbackStateOf(player_.playbackState());
            event.hasVideo = player_.hasVideo();
            event.stateSerial = stateSerial_;
            event.error = int(player_.error());
            if (change == SystemEvent::Error)
                event.errorText = player_.errorString();
            event.duration = player_.duration();
            event.position = player_.position();
            for (const QMediaTimeRange::Interval& interval : player_.bufferedTimeRange().intervals())
                event.bufferedRanges.append({ interval.start(), interval.end() });
            send_(event);
        }

        void presentNewest()
        {
            conversionQueued_ = false;
            const QVideoFrame frame = std::exchange(newest_, {});
            if (!frame.isValid() || !delivery_.delivering)
                return;
            const QSize size
                = fittedFrameSize(videoFramePictureSize(frame, delivery_.largest), {}, ring_.layout().pixelBudget());
            const std::optional<std::uint32_t> slot = ring_.acquire(lastPresented_);
            // Both pictures still shown: this one is dropped, as a late frame.
            if (size.isEmpty() || !slot) {
                if (slot)
                    ring_.giveBack(*slot);
                return;
            }
            const int bytesPerLine = bytesPerLineFor(size.width());
            QImage target = ring_.image(*slot, size, bytesPerLine);
            if (target.isNull() || !renderVideoFrame(frame, target)) {
                ring_.giveBack(*slot);
                return;
            }
            ring_.markPresented(*slot);
            lastPresented_ = *slot;
            send_(Frame { *slot, delivery_.generation, size, bytesPerLine });
        }

        WorkerFrameRing& ring_;
        EventSender send_;
        QVideoSink sink_;
        std::unique_ptr<QAudioOutput> audio_;
        QMediaPlayer player_;
        SetDelivery delivery_;
        QVideoFrame newest_;
        bool conversionQueued_ = false;
        std::optional<std::uint32_t> lastPresented_;
        std::uint64_t stateSerial_ = 0;
    };

} // namespace

void warmUpSystem()
{
    // The first player and the device list bring up Qt's back end and
    // GStreamer's registry.
    QMediaDevices::audioOutputs();
    QMediaPlayer player;
    // The elements a served H.264/AAC mp4 plays through, so that their
    // plugins are loaded before the playback needs them (a fresh worker
    // would load them while the user waits). GStreamer is in the process
    // already, through Qt's back end.
    void* gstreamer = dlopen("libgstreamer-1.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!gstreamer)
        return;
    using Make = void* (*)(const char*, const char*);
    using Unref = void (*)(void*);
    const auto make = reinterpret_cast<Make>(dlsym(gstreamer, "gst_element_factory_make"));
    const auto unref = reinterpret_cast<Unref>(dlsym(gstreamer, "gst_object_unref"));
    if (make && unref) {
        for (const char* element : { "souphttpsrc", "typefind", "queue2", "qtdemux", "h264parse", "avdec_h264",
                 "aacparse", "avdec_aac", "videoconvert", "audioconvert" }) {
            if (void* made = make(element, nullptr))
                unref(made);
        }
    }
    dlclose(gstreamer);
}

std::unique_ptr<WorkerPlayer> makeSystemPlayer(const QUrl& url, WorkerFrameRing& ring, EventSender send)
{
    return std::make_unique<SystemPlayer>(url, ring, std::move(send));
}

} // namespace vx::mediaworker
