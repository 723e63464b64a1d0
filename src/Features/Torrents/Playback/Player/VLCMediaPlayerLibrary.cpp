#include "Features/Torrents/Playback/Player/VLCMediaPlayer.h"

#include "Features/Torrents/Playback/Worker/MediaWorkerMetadata.h"
#include "Features/Torrents/Playback/Worker/MediaWorkerProcess.h"

#include <QPointer>

#include <algorithm>

namespace vx {

QString toString(VLCPlayerState state)
{
    switch (state) {
    case VLCPlayerState::NothingSpecial:
        return QStringLiteral("nothing special");
    case VLCPlayerState::Opening:
        return QStringLiteral("opening");
    case VLCPlayerState::Buffering:
        return QStringLiteral("buffering");
    case VLCPlayerState::Playing:
        return QStringLiteral("playing");
    case VLCPlayerState::Paused:
        return QStringLiteral("paused");
    case VLCPlayerState::Stopped:
        return QStringLiteral("stopped");
    case VLCPlayerState::Ended:
        return QStringLiteral("ended");
    case VLCPlayerState::Error:
        return QStringLiteral("error");
    }
    return QStringLiteral("unknown");
}

namespace {

    using namespace mediaworker;

    // The facade over one libVLC player in a media worker of its own. The
    // worker reports each of libVLC's events with the getters' values of that
    // moment, which the facade keeps; pictures arrive in the worker's frame
    // ring and are shown without a copy. Events and pictures are dropped once
    // events are detached or the picture belongs to an earlier drawable.
    class WorkerVLCMediaPlayer final : public VLCMediaPlayer {
    public:
        WorkerVLCMediaPlayer(std::unique_ptr<MediaWorkerProcess> worker, const QUrl& url)
            : worker_(std::move(worker))
        {
            connect(worker_.get(), &MediaWorkerProcess::eventReceived, this, &WorkerVLCMediaPlayer::handleEvent);
            connect(worker_.get(), &MediaWorkerProcess::ended, this, &WorkerVLCMediaPlayer::handleEnded);
            worker_->send(OpenPlayer { PlayerKind::Vlc, url });
            applyDelivery();
        }

        VLCPlayerState state() const override { return state_; }
        qint64 time() const override
        {
            if (!worker_)
                return -1;
            // libVLC gives the asked time from the moment it is asked, long
            // before its input got there; until the input reports a time
            // after the request, the time is where it played.
            if (timeBeforeSeek_)
                return *timeBeforeSeek_;
            return reported_.time;
        }
        qint64 mediaLength() const override { return worker_ ? reported_.length : 0; }
        bool isSeekable() const override { return worker_ && reported_.seekable; }
        bool hasDecodableStreams() const override { return worker_ && reported_.decodable; }
        bool hasAudioOutput() const override { return worker_ && reported_.hasAudioOutput; }
        void setAudioVolume(int volume) override { send(SetVolume { double(std::clamp(volume, 0, 100)) }); }
        void play() override
        {
            // The screen may have changed since the drawable was set.
            applyDelivery();
            send(Play {});
        }
        void pause() override { send(Pause {}); }
        void setTime(qint64 milliseconds) override
        {
            if (!worker_)
                return;
            if (!timeBeforeSeek_)
                timeBeforeSeek_ = reported_.time;
            send(SetTime { milliseconds });
            ++seekSerial_;
        }

        void setDrawable(PlaybackVideoOutput* output) override
        {
            if (drawable_)
                disconnect(drawable_, nullptr, this, nullptr);
            drawable_ = output;
            ++generation_;
            if (output)
                connect(output, &PlaybackVideoOutput::maximumFrameSizeChanged, this, [this] { applyDelivery(); });
            applyDelivery();
        }
        PlaybackVideoOutput* drawable() const override { return drawable_.data(); }

        void detachEvents() override { eventsAttached_ = false; }

        std::function<void()> nativeStop() override
        {
            // The worker holds nothing of this process's: ending it is the stop.
            return worker_ ? worker_->killSwitch() : std::function<void()>();
        }

        void releaseAfterStop() override
        {
            detachEvents();
            // The worker was ended by the stop: nothing more is sent to it.
            worker_.reset();
            setDrawable(nullptr);
        }

    private:
        void send(const Command& command)
        {
            if (worker_)
                worker_->send(command);
        }

        void applyDelivery()
        {
            send(
                SetDelivery { drawable_ != nullptr, generation_, drawable_ ? drawable_->maximumFrameSize() : QSize() });
        }

        void handleEvent(const Event& event)
        {
            if (const auto* frame = std::get_if<Frame>(&event)) {
                handleFrame(*frame);
                return;
            }
            if (const auto* failed = std::get_if<Failed>(&event)) {
                // It cannot play this media: nothing more will come from it.
                worker_->terminate(failed->reason);
                return;
            }
            const auto* reported = std::get_if<VlcEvent>(&event);
            if (!reported)
                return;
            reported_ = *reported;
            if (!eventsAttached_)
                return;
            switch (reported->kind) {
            case VlcEvent::Kind::Snapshot:
                return;
            case VlcEvent::Kind::TimeChanged:
                // The input's own report after the last request: its time counts again.
                if (reported->seekSerial == seekSerial_)
                    timeBeforeSeek_.reset();
                Q_EMIT timeChanged();
                return;
            case VlcEvent::Kind::Buffering:
                // libVLC reports the fill of its cache without a state of its
                // own: below full the player is buffering, at full it is back
                // in the state it had before.
                if (reported->cache < 100.0f) {
                    if (state_ == VLCPlayerState::Buffering)
                        return;
                    stateBeforeBuffering_ = state_;
                    state_ = VLCPlayerState::Buffering;
                } else {
                    if (state_ != VLCPlayerState::Buffering)
                        return;
                    state_ = stateBeforeBuffering_;
                }
                Q_EMIT stateChanged();
                return;
            default:
                state_ = stateOf(reported->kind);
                Q_EMIT stateChanged();
                return;
            }
        }

        void handleFrame(const Frame& frame)
        {
            if (frame.generation != generation_ || !drawable_ || !worker_) {
                if (worker_)
                    worker_->releaseFrame(frame.slot);
                return;
            }
            const QImage image = worker_->frameImage(frame);
            if (!image.isNull())
                drawable_->presentFrame(image);
        }

        void handleEnded()
        {
            if (eventsAttached_)
                Q_EMIT lost();
        }

        static VLCPlayerState stateOf(VlcEvent::Kind kind)
        {
            switch (kind) {
            case VlcEvent::Kind::Opening:
                return VLCPlayerState::Opening;
            case VlcEvent::Kind::Playing:
                return VLCPlayerState::Playing;
            case VlcEvent::Kind::Paused:
                return VLCPlayerState::Paused;
            case VlcEvent::Kind::Stopped:
                return VLCPlayerState::Stopped;
            case VlcEvent::Kind::EndReached:
                return VLCPlayerState::Ended;
            case VlcEvent::Kind::EncounteredError:
                return VLCPlayerState::Error;
            default:
                return VLCPlayerState::NothingSpecial;
            }
        }

        std::unique_ptr<MediaWorkerProcess> worker_;
        QPointer<PlaybackVideoOutput> drawable_;
        std::uint64_t generation_ = 0;
        bool eventsAttached_ = true;
        VlcEvent reported_;
        VLCPlayerState state_ = VLCPlayerState::NothingSpecial;
        VLCPlayerState stateBeforeBuffering_ = VLCPlayerState::NothingSpecial;
        // SetTime commands sent; the worker counts those it carried out.
        std::uint64_t seekSerial_ = 0;
        // The time before the last setTime() while its input has not reported since.
        std::optional<qint64> timeBeforeSeek_;
    };

    class WorkerVLCMediaPlayerLibrary final : public VLCMediaPlayerLibrary {
    public:
        std::unique_ptr<VLCMediaPlayer> makePlayer(const QUrl& url) override
        {
            if (!url.isValid() || url.isEmpty())
                return nullptr;
            std::unique_ptr<MediaWorkerProcess> worker
                = MediaWorkerProcess::startPlayer(PlayerKind::Vlc, QStringLiteral("libVLC playback"));
            if (!worker)
                return nullptr;
            return std::make_unique<WorkerVLCMediaPlayer>(std::move(worker), url);
        }

        QCoro::Task<std::optional<double>> probeDuration(QUrl location, std::chrono::milliseconds timeout) override
        {
            if (timeout <= std::chrono::milliseconds::zero())
                co_return std::nullopt;
            auto probing = MediaWorkerMetadata::shared().probeDuration(std::move(location), timeout);
            co_return co_await probing;
        }
    };

} // namespace

std::shared_ptr<VLCMediaPlayerLibrary> sharedVLCMediaPlayerLibrary()
{
    static auto* const library
        = new std::shared_ptr<VLCMediaPlayerLibrary>(std::make_shared<WorkerVLCMediaPlayerLibrary>());
    return *library;
}

} // namespace vx
