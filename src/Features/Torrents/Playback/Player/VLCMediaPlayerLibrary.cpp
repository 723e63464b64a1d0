#include "Features/Torrents/Playback/Player/VLCMediaPlayer.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QPointer>

#include <vlc/vlc.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <utility>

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

    class LibVLCMediaPlayer;

    // Hands `work` to the main thread's event loop; dropped when there is no
    // application (any more).
    template <class Work> void postToMainThread(Work&& work)
    {
        if (QCoreApplication* application = QCoreApplication::instance())
            QMetaObject::invokeMethod(application, std::forward<Work>(work), Qt::QueuedConnection);
    }

    // One picture's memory: RV32 rows of `bytesPerLine`, 64-byte aligned.
    struct VLCFrameBuffer {
        VLCFrameBuffer(QSize size, int bytesPerLine)
            : size(size)
            , bytesPerLine(bytesPerLine)
        {
            const std::size_t length = std::size_t(bytesPerLine) * std::size_t(size.height());
            // Room past the last row for decoders' vector stores; a multiple
            // of the alignment, as aligned_alloc wants.
            const std::size_t padded = (length + 128 + 63) / 64 * 64;
            pixels = static_cast<uchar*>(std::aligned_alloc(64, padded));
            if (pixels)
                std::memset(pixels, 0, padded);
        }
        ~VLCFrameBuffer() { std::free(pixels); }
        VLCFrameBuffer(const VLCFrameBuffer&) = delete;
        VLCFrameBuffer& operator=(const VLCFrameBuffer&) = delete;

        const QSize size;
        const int bytesPerLine;
        uchar* pixels = nullptr;
        // Between libVLC's lock and unlock of it.
        bool locked = false;
        // From its display until the last QImage over it is gone.
        bool presented = false;
    };

    // Where libVLC's video output renders: two buffers taken in turn, so that
    // libVLC writes one while the main thread shows the other, and a third
    // that takes a picture nobody will see when both are still held (the
    // main thread has not taken the last one yet). The callbacks run on
    // libVLC's video thread and never wait for the main thread: the mutex is
    // only held for bookkeeping, on either side. Each finished picture goes to
    // the main thread as a QImage over its buffer, with the player's frame
    // generation; the buffer is free again once that QImage and its copies
    // are gone. The buffers live as long as the sink, and shown pictures keep
    // theirs on their own.
    class VLCFrameSink final : public std::enable_shared_from_this<VLCFrameSink> {
    public:
        explicit VLCFrameSink(QPointer<LibVLCMediaPlayer> owner)
            : owner_(std::move(owner))
        {
        }

        // `media` (the player's) outlives the player's rendering.
        void install(libvlc_media_player_t* player, libvlc_media_t* media)
        {
            media_ = media;
            libvlc_video_set_format_callbacks(player, &VLCFrameSink::formatCallback, &VLCFrameSink::cleanupCallback);
            libvlc_video_set_callbacks(player, &VLCFrameSink::lockCallback, &VLCFrameSink::unlockCallback,
                &VLCFrameSink::displayCallback, this);
        }

        // Main thread: where pictures go from now on (none: nowhere), and the
        // largest worth making; a picture made for another generation is
        // dropped on arrival.
        void setDelivery(bool delivering, quint64 generation, QSize maximumSize)
        {
            std::lock_guard lock(mutex_);
            delivering_ = delivering;
            generation_ = generation;
            if (delivering)
                maximumSize_ = maximumSize;
        }

        // The size of the pictures libVLC makes from a source of `source`:
        // the source's, scaled down to fit within `maximum` (when that is a
        // size), never below one pixel.
        static QSize frameSize(QSize source, QSize maximum)
        {
            if (source.isEmpty())
                return {};
            if (maximum.isEmpty() || (source.width() <= maximum.width() && source.height() <= maximum.height()))
                return source;
            const QSize fitted = source.scaled(maximum, Qt::KeepAspectRatio);
            return { std::max(1, fitted.width()), std::max(1, fitted.height()) };
        }

    private:
        static constexpr int kDiscard = 2;

        struct ImageRelease {
            std::shared_ptr<VLCFrameSink> sink;
            std::shared_ptr<VLCFrameBuffer> buffer;
        };

        static unsigned formatCallback(
            void** opaque, char* chroma, unsigned* width, unsigned* height, unsigned* pitches, unsigned* lines)
        {
            return static_cast<VLCFrameSink*>(*opaque)->format(chroma, width, height, pitches, lines);
        }
        static void cleanupCallback(void* opaque) { static_cast<VLCFrameSink*>(opaque)->cleanup(); }
        static void* lockCallback(void* opaque, void** planes)
        {
            return static_cast<VLCFrameSink*>(opaque)->lock(planes);
        }
        static void unlockCallback(void* opaque, void* picture, void* const*)
        {
            static_cast<VLCFrameSink*>(opaque)->unlock(picture);
        }
        static void displayCallback(void* opaque, void* picture)
        {
            static_cast<VLCFrameSink*>(opaque)->display(picture);
        }

        unsigned format(char* chroma, unsigned* width, unsigned* height, unsigned* pitches, unsigned* lines)
        {
            // Pictures of a hardware decoder (VA-API, VDPAU) stay on the GPU
            // and cannot be converted here: refusing them at once lets libVLC
            // decode in software without trying every converter first.
            if (std::memcmp(chroma, "VA", 2) == 0 || std::memcmp(chroma, "VD", 2) == 0)
                return 0;
            constexpr unsigned kLargest = 16384;
            const QSize source(int(std::min(*width, kLargest)), int(std::min(*height, kLargest)));
            // The decoder's pictures may be taller or wider than what they
            // show (rows of alignment); the media's track says what is shown.
            const QSize shown = shownSize(source);
            std::lock_guard lock(mutex_);
            const QSize size = frameSize(shown.isEmpty() ? source : shown, maximumSize_);
            if (size.isEmpty())
                return 0;
            // Rows on 32-byte boundaries suit libVLC's converters; QImage
            // takes any multiple of 4.
            const int bytesPerLine = (size.width() * 4 + 31) / 32 * 32;
            for (auto& buffer : buffers_) {
                // A buffer still shown keeps its memory through its QImage.
                buffer = std::make_shared<VLCFrameBuffer>(size, bytesPerLine);
                if (!buffer->pixels)
                    return 0;
            }
            std::memcpy(chroma, "RV32", 4);
            *width = unsigned(size.width());
            *height = unsigned(size.height());
            pitches[0] = unsigned(bytesPerLine);
            lines[0] = unsigned(size.height());
            // One picture at a time: libVLC copies each decoded picture into
            // it, so the buffers are only touched between lock and display.
            return 1;
        }

        void cleanup()
        {
            std::lock_guard lock(mutex_);
            for (auto& buffer : buffers_) {
                if (buffer)
                    buffer->locked = false;
            }
        }

        void* lock(void** planes)
        {
            std::lock_guard lock(mutex_);
            int chosen = kDiscard;
            // The one after the last presented first, so the two alternate.
            for (int offset = 1; offset <= 2; ++offset) {
                const int index = (lastPresented_ + offset) % 2;
                const auto& buffer = buffers_[std::size_t(index)];
                if (buffer && !buffer->locked && !buffer->presented) {
                    chosen = index;
                    break;
                }
            }
            const auto& buffer = buffers_[std::size_t(chosen)];
            if (!buffer) {
                // Not configured: no format was agreed. Cannot happen, but a
                // plane must be given.
                static uchar scratch[64];
                planes[0] = scratch;
                return nullptr;
            }
            buffer->locked = true;
            planes[0] = buffer->pixels;
            return reinterpret_cast<void*>(std::uintptr_t(chosen) + 1);
        }

        void unlock(void* picture)
        {
            std::lock_guard lock(mutex_);
            if (const auto& buffer = bufferOf(picture))
                buffer->locked = false;
        }

        void display(void* picture)
        {
            std::shared_ptr<VLCFrameBuffer> buffer;
            quint64 generation = 0;
            {
                std::lock_guard lock(mutex_);
                const int index = indexOf(picture);
                if (index < 0 || index == kDiscard || !delivering_)
                    return;
                buffer = buffers_[std::size_t(index)];
                if (!buffer || buffer->presented)
                    return;
                buffer->presented = true;
                lastPresented_ = index;
                generation = generation_;
            }
            auto* release = new ImageRelease { shared_from_this(), buffer };
            QImage image(buffer->pixels, buffer->size.width(), buffer->size.height(), buffer->bytesPerLine,
                QImage::Format_RGB32, &VLCFrameSink::releaseImage, release);
            postToMainThread([owner = owner_, generation, image = std::move(image)] {
                if (owner)
                    deliver(owner.data(), generation, image);
            });
        }

        // Main thread (or wherever the last copy of a presented picture goes).
        static void releaseImage(void* info)
        {
            auto* release = static_cast<ImageRelease*>(info);
            {
                std::lock_guard lock(release->sink->mutex_);
                release->buffer->presented = false;
            }
            delete release;
        }

        static void deliver(LibVLCMediaPlayer* owner, quint64 generation, const QImage& image);

        int indexOf(void* picture) const
        {
            const auto index = std::intptr_t(reinterpret_cast<std::uintptr_t>(picture)) - 1;
            return index >= 0 && index <= kDiscard ? int(index) : -1;
        }
        const std::shared_ptr<VLCFrameBuffer>& bufferOf(void* picture) const
        {
            static const std::shared_ptr<VLCFrameBuffer> none;
            const int index = indexOf(picture);
            return index < 0 ? none : buffers_[std::size_t(index)];
        }

        // The size a picture of `decoded` shows, with its pixels' aspect: the
        // first video track of the media that fits in it; none without one.
        QSize shownSize(QSize decoded) const
        {
            if (!media_)
                return {};
            libvlc_media_track_t** tracks = nullptr;
            const unsigned count = libvlc_media_tracks_get(media_, &tracks);
            QSize shown;
            for (unsigned index = 0; index < count && shown.isEmpty(); ++index) {
                const libvlc_media_track_t* track = tracks[index];
                if (track->i_type != libvlc_track_video || !track->video)
                    continue;
                const libvlc_video_track_t& video = *track->video;
                if (video.i_width == 0 || video.i_height == 0 || int(video.i_width) > decoded.width()
                    || int(video.i_height) > decoded.height())
                    continue;
                double width = video.i_width;
                if (video.i_sar_num > 0 && video.i_sar_den > 0)
                    width = width * video.i_sar_num / video.i_sar_den;
                shown = QSize(int(std::clamp(std::lround(width), 1L, 16384L)), int(video.i_height));
            }
            if (count > 0)
                libvlc_media_tracks_release(tracks, count);
            return shown;
        }

        libvlc_media_t* media_ = nullptr;
        const QPointer<LibVLCMediaPlayer> owner_;
        std::mutex mutex_;
        QSize maximumSize_;
        bool delivering_ = false;
        quint64 generation_ = 0;
        int lastPresented_ = 1;
        std::array<std::shared_ptr<VLCFrameBuffer>, 3> buffers_;
    };

    // What a state or time event of libVLC says, as handed to the main thread.
    struct VLCPlayerEvent {
        libvlc_event_type_t type = 0;
        float cache = 0;
        // The player's count of finished setTime() calls when libVLC sent it.
        quint64 seekSerial = 0;
    };

    // Set on the thread inside libvlc_media_player_set_time(): libVLC
    // announces the asked time there as if the player had reached it.
    thread_local bool settingTime = false;

    constexpr libvlc_event_type_t kPlayerEvents[] = {
        libvlc_MediaPlayerOpening,
        libvlc_MediaPlayerBuffering,
        libvlc_MediaPlayerPlaying,
        libvlc_MediaPlayerPaused,
        libvlc_MediaPlayerStopped,
        libvlc_MediaPlayerEndReached,
        libvlc_MediaPlayerEncounteredError,
        libvlc_MediaPlayerTimeChanged,
    };

    // The native player with its media and the sink it renders into, shared by
    // the facade and its stop: whoever lets go last releases the player first,
    // then the sink, so libVLC never renders into freed memory.
    struct VLCNativePlayer {
        VLCNativePlayer(libvlc_media_player_t* player, libvlc_media_t* media, QPointer<LibVLCMediaPlayer> owner)
            : player(player)
            , media(media)
            , owner(owner)
            , sink(std::make_shared<VLCFrameSink>(owner))
        {
            sink->install(player, media);
        }
        ~VLCNativePlayer()
        {
            detachEvents();
            libvlc_media_player_release(player);
            if (media)
                libvlc_media_release(media);
        }
        VLCNativePlayer(const VLCNativePlayer&) = delete;
        VLCNativePlayer& operator=(const VLCNativePlayer&) = delete;

        void attachEvents()
        {
            libvlc_event_manager_t* events = libvlc_media_player_event_manager(player);
            for (libvlc_event_type_t type : kPlayerEvents)
                libvlc_event_attach(events, type, &VLCNativePlayer::eventCallback, this);
            eventsAttached = true;
        }
        // Once it returns, no callback runs or will run for these events.
        void detachEvents()
        {
            if (!eventsAttached)
                return;
            eventsAttached = false;
            libvlc_event_manager_t* events = libvlc_media_player_event_manager(player);
            for (libvlc_event_type_t type : kPlayerEvents)
                libvlc_event_detach(events, type, &VLCNativePlayer::eventCallback, this);
        }

        static void eventCallback(const libvlc_event_t* event, void* data);

        libvlc_media_player_t* const player;
        libvlc_media_t* media;
        const QPointer<LibVLCMediaPlayer> owner;
        const std::shared_ptr<VLCFrameSink> sink;
        bool eventsAttached = false;
        std::atomic<bool> stopped = false;
        std::atomic<quint64> seekSerial = 0;
    };

    // The facade over one libVLC media player. libVLC's events and pictures
    // come on its threads and are posted to the main thread, where they are
    // dropped once events are detached or the picture belongs to an earlier
    // drawable.
    class LibVLCMediaPlayer final : public VLCMediaPlayer {
    public:
        LibVLCMediaPlayer(libvlc_media_player_t* player, libvlc_media_t* media)
            : native_(std::make_shared<VLCNativePlayer>(player, media, QPointer<LibVLCMediaPlayer>(this)))
        {
            native_->attachEvents();
            applyDelivery();
        }
        ~LibVLCMediaPlayer() override
        {
            // Without a stop first the release below stops the player here.
            if (native_)
                native_->detachEvents();
        }

        VLCPlayerState state() const override { return state_; }
        qint64 time() const override
        {
            if (!native_)
                return -1;
            // libVLC gives the asked time from the moment it is asked, long
            // before its input got there; until the input reports a time
            // after the request, the time is where it played.
            if (timeBeforeSeek_)
                return *timeBeforeSeek_;
            return libvlc_media_player_get_time(native_->player);
        }
        qint64 mediaLength() const override
        {
            if (!native_)
                return 0;
            // The player's length once it plays; the media's (from parsing or
            // an earlier input) before.
            const libvlc_time_t playing = libvlc_media_player_get_length(native_->player);
            const libvlc_time_t parsed = native_->media ? libvlc_media_get_duration(native_->media) : -1;
            return std::max<qint64>(playing, parsed);
        }
        bool isSeekable() const override { return native_ && libvlc_media_player_is_seekable(native_->player) != 0; }
        bool hasDecodableStreams() const override
        {
            if (!native_ || !native_->media)
                return false;
            // The media keeps the streams its input found; the statistics
            // follow the decoders about once a second.
            libvlc_media_track_t** tracks = nullptr;
            const unsigned count = libvlc_media_tracks_get(native_->media, &tracks);
            if (tracks)
                libvlc_media_tracks_release(tracks, count);
            if (count > 0)
                return true;
            libvlc_media_stats_t stats {};
            return libvlc_media_get_stats(native_->media, &stats)
                && (stats.i_decoded_audio > 0 || stats.i_decoded_video > 0);
        }
        // libVLC reports a volume of -1 only without an audio output.
        bool hasAudioOutput() const override { return native_ && libvlc_audio_get_volume(native_->player) != -1; }
        void setAudioVolume(int volume) override
        {
            if (native_)
                libvlc_audio_set_volume(native_->player, std::clamp(volume, 0, 100));
        }
        void play() override
        {
            if (!native_)
                return;
            // The screen may have changed since the drawable was set.
            applyDelivery();
            if (hasEnded()) {
                // libVLC keeps the input of a media that played to its end and
                // plays nothing more on it, nor seeks it: it is stopped first
                // (its reading is over, so the stop does not wait on the
                // network) and a new input starts from the beginning, then
                // goes to the time asked meanwhile.
                const std::optional<qint64> asked = std::exchange(timeAskedAfterEnd_, std::nullopt);
                libvlc_media_player_stop(native_->player);
                libvlc_media_player_play(native_->player);
                if (asked && *asked > 0)
                    setTime(*asked);
                return;
            }
            libvlc_media_player_play(native_->player);
        }
        // The native state: libVLC reports a stop after the end of a media
        // while it stays ended.
        bool hasEnded() const { return native_ && libvlc_media_player_get_state(native_->player) == libvlc_Ended; }
        void pause() override
        {
            if (native_)
                libvlc_media_player_set_pause(native_->player, 1);
        }
        void setTime(qint64 milliseconds) override
        {
            if (!native_)
                return;
            if (hasEnded())
                timeAskedAfterEnd_ = milliseconds;
            if (!timeBeforeSeek_)
                timeBeforeSeek_ = libvlc_media_player_get_time(native_->player);
            settingTime = true;
            libvlc_media_player_set_time(native_->player, libvlc_time_t(std::max<qint64>(0, milliseconds)));
            settingTime = false;
            ++native_->seekSerial;
        }

        void setDrawable(VLCVideoOutput* output) override
        {
            drawable_ = output;
            ++generation_;
            applyDelivery();
        }
        VLCVideoOutput* drawable() const override { return drawable_.data(); }

        void detachEvents() override
        {
            eventsAttached_ = false;
            if (native_)
                native_->detachEvents();
        }

        std::function<void()> nativeStop() override
        {
            return [native = native_] {
                if (native && !native->stopped.exchange(true))
                    libvlc_media_player_stop(native->player);
            };
        }

        void releaseAfterStop() override
        {
            detachEvents();
            setDrawable(nullptr);
            if (!native_)
                return;
            libvlc_media_player_set_media(native_->player, nullptr);
            // The player goes now, then its buffers, unless a stop that has
            // not run yet still holds them.
            native_.reset();
        }

        // Main thread.
        void handleEvent(const VLCPlayerEvent& event)
        {
            if (!eventsAttached_)
                return;
            if (event.type == libvlc_MediaPlayerTimeChanged) {
                // The input's own report after the last request: its time counts again.
                if (native_ && event.seekSerial == native_->seekSerial.load())
                    timeBeforeSeek_.reset();
                Q_EMIT timeChanged();
                return;
            }
            if (event.type == libvlc_MediaPlayerBuffering) {
                // libVLC reports the fill of its cache without a state of its
                // own: below full the player is buffering, at full it is back
                // in the state it had before.
                if (event.cache < 100.0f) {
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
            }
            state_ = stateOf(event.type);
            Q_EMIT stateChanged();
        }

        void handleFrame(quint64 generation, const QImage& image)
        {
            if (generation != generation_ || !drawable_)
                return;
            drawable_->presentFrame(image);
        }

    private:
        static VLCPlayerState stateOf(libvlc_event_type_t type)
        {
            switch (type) {
            case libvlc_MediaPlayerOpening:
                return VLCPlayerState::Opening;
            case libvlc_MediaPlayerPlaying:
                return VLCPlayerState::Playing;
            case libvlc_MediaPlayerPaused:
                return VLCPlayerState::Paused;
            case libvlc_MediaPlayerStopped:
                return VLCPlayerState::Stopped;
            case libvlc_MediaPlayerEndReached:
                return VLCPlayerState::Ended;
            case libvlc_MediaPlayerEncounteredError:
                return VLCPlayerState::Error;
            default:
                return VLCPlayerState::NothingSpecial;
            }
        }

        void applyDelivery()
        {
            if (native_)
                native_->sink->setDelivery(
                    drawable_ != nullptr, generation_, drawable_ ? drawable_->maximumFrameSize() : QSize());
        }

        std::shared_ptr<VLCNativePlayer> native_;
        QPointer<VLCVideoOutput> drawable_;
        quint64 generation_ = 0;
        bool eventsAttached_ = true;
        VLCPlayerState state_ = VLCPlayerState::NothingSpecial;
        VLCPlayerState stateBeforeBuffering_ = VLCPlayerState::NothingSpecial;
        // The time before the last setTime() while its input has not reported since.
        std::optional<qint64> timeBeforeSeek_;
        // A time asked of a player that played to its end, for its restart.
        std::optional<qint64> timeAskedAfterEnd_;
    };

    void VLCFrameSink::deliver(LibVLCMediaPlayer* owner, quint64 generation, const QImage& image)
    {
        owner->handleFrame(generation, image);
    }

    void VLCNativePlayer::eventCallback(const libvlc_event_t* event, void* data)
    {
        auto* native = static_cast<VLCNativePlayer*>(data);
        // The announcement of an asked time is no report of the player's.
        if (settingTime && event->type == libvlc_MediaPlayerTimeChanged)
            return;
        VLCPlayerEvent posted { event->type };
        posted.seekSerial = native->seekSerial.load();
        if (event->type == libvlc_MediaPlayerBuffering)
            posted.cache = event->u.media_player_buffering.new_cache;
        postToMainThread([owner = native->owner, posted] {
            if (owner)
                owner->handleEvent(posted);
        });
    }

    // Wakes a probe when its media's parse or length changes.
    struct VLCProbeWaiter {
        std::mutex mutex;
        std::condition_variable changed;
        bool signalled = false;

        static void callback(const libvlc_event_t*, void* data)
        {
            auto* waiter = static_cast<VLCProbeWaiter*>(data);
            {
                std::lock_guard lock(waiter->mutex);
                waiter->signalled = true;
            }
            waiter->changed.notify_all();
        }
    };

    // The process's libVLC instance, made with its one option on first use
    // (a time-out of 0 asks for no probe and makes none).
    class LibVLCMediaPlayerLibrary final : public VLCMediaPlayerLibrary {
    public:
        std::unique_ptr<VLCMediaPlayer> makePlayer(const QUrl& url) override
        {
            libvlc_instance_t* library = instance();
            if (!library || !url.isValid() || url.isEmpty())
                return nullptr;
            libvlc_media_t* media = libvlc_media_new_location(library, url.toEncoded().constData());
            if (!media)
                return nullptr;
            libvlc_media_player_t* player = libvlc_media_player_new(library);
            if (!player) {
                libvlc_media_release(media);
                return nullptr;
            }
            libvlc_media_player_set_media(player, media);
            // Tests on machines without sound name libVLC's silent output.
            if (const QByteArray output = qgetenv("VENDREL_VLC_AUDIO_OUTPUT"); !output.isEmpty())
                libvlc_audio_output_set(player, output.constData());
            return std::make_unique<LibVLCMediaPlayer>(player, media);
        }

        std::optional<double> probeDuration(const QString& path, std::chrono::milliseconds timeout) override
        {
            using namespace std::chrono;
            if (timeout <= milliseconds::zero())
                return std::nullopt;
            libvlc_instance_t* library = instance();
            if (!library)
                return std::nullopt;
            libvlc_media_t* media = libvlc_media_new_path(library, QFile::encodeName(path).constData());
            if (!media)
                return std::nullopt;

            VLCProbeWaiter waiter;
            libvlc_event_manager_t* events = libvlc_media_event_manager(media);
            libvlc_event_attach(events, libvlc_MediaParsedChanged, &VLCProbeWaiter::callback, &waiter);
            libvlc_event_attach(events, libvlc_MediaDurationChanged, &VLCProbeWaiter::callback, &waiter);

            // libVLC takes the parse's time-out in 32-bit milliseconds and
            // turns it into microseconds in 32 bits too: anything above
            // 2147483 ms overflows into a parse that times out at once.
            constexpr milliseconds kLongestParse { std::numeric_limits<std::int32_t>::max() / 1000 };
            constexpr milliseconds kLongestWait { std::numeric_limits<std::int32_t>::max() };
            const milliseconds bounded = std::min(timeout, kLongestWait);
            const int parseTimeout = int(std::min(timeout, kLongestParse).count());
            libvlc_time_t length = -1;
            if (libvlc_media_parse_with_options(media, libvlc_media_parse_local, parseTimeout) == 0) {
                const auto deadline = steady_clock::now() + bounded;
                for (;;) {
                    // libVLC gives the length once the parse finished; a
                    // finished parse (done, failed, timed out, skipped)
                    // brings none later.
                    const bool parsed = libvlc_media_get_parsed_status(media) != 0;
                    length = libvlc_media_get_duration(media);
                    if (length > 0 || parsed)
                        break;
                    std::unique_lock lock(waiter.mutex);
                    if (!waiter.changed.wait_until(
                            lock, deadline, [&] { return std::exchange(waiter.signalled, false); }))
                        break;
                }
                libvlc_media_parse_stop(media);
            }
            libvlc_event_detach(events, libvlc_MediaParsedChanged, &VLCProbeWaiter::callback, &waiter);
            libvlc_event_detach(events, libvlc_MediaDurationChanged, &VLCProbeWaiter::callback, &waiter);
            libvlc_media_release(media);
            if (length <= 0)
                return std::nullopt;
            return double(length) / 1000.0;
        }

    private:
        libvlc_instance_t* instance()
        {
            std::call_once(created_, [this] {
                const char* const arguments[] = { "--no-volume-save" };
                instance_ = libvlc_new(int(std::size(arguments)), arguments);
            });
            return instance_;
        }

        std::once_flag created_;
        // Kept for the whole run: players released late, on any thread,
        // still need it.
        libvlc_instance_t* instance_ = nullptr;
    };

} // namespace

std::shared_ptr<VLCMediaPlayerLibrary> sharedVLCMediaPlayerLibrary()
{
    // Never destroyed: libVLC is not torn down while the process exits.
    static auto* const library
        = new std::shared_ptr<VLCMediaPlayerLibrary>(std::make_shared<LibVLCMediaPlayerLibrary>());
    return *library;
}

} // namespace vx
