#include "MediaWorker/WorkerFrameRing.h"
#include "MediaWorker/WorkerPlayer.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <vlc/vlc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace vx::mediaworker {

namespace {

    template <class Work> void postToMainThread(Work&& work)
    {
        if (QCoreApplication* application = QCoreApplication::instance())
            QMetaObject::invokeMethod(application, std::forward<Work>(work), Qt::QueuedConnection);
    }

    // The worker's libVLC instance, made on first use and kept to the end.
    libvlc_instance_t* vlcInstance()
    {
        static libvlc_instance_t* const instance = [] {
            // No volume written to the user's files; no other file of the
            // media's folder opened (there is none: the media is a URL).
            const char* const arguments[] = { "--no-volume-save", "--no-mkv-preload-local-dir" };
            return libvlc_new(int(std::size(arguments)), arguments);
        }();
        return instance;
    }

    // Where libVLC's video output renders: the ring's slots. libVLC copies each
    // decoded picture into a slot it locks; a displayed picture goes to the
    // client, and its slot stays shown until the client releases it. When
    // every slot is written or shown, the picture goes into a buffer of the
    // worker's own that nobody sees. The callbacks run on libVLC's video
    // thread and never wait for the client: the mutex is only held for
    // bookkeeping.
    class RingFrameSink {
    public:
        RingFrameSink(WorkerFrameRing& ring, libvlc_media_t* media)
            : ring_(ring)
            , media_(media)
        {
        }

        void install(libvlc_media_player_t* player)
        {
            libvlc_video_set_format_callbacks(player, &RingFrameSink::formatCallback, &RingFrameSink::cleanupCallback);
            libvlc_video_set_callbacks(player, &RingFrameSink::lockCallback, &RingFrameSink::unlockCallback,
                &RingFrameSink::displayCallback, this);
        }

        // Main thread: where pictures go from now on, the largest worth
        // making, and what a shown picture is handed to.
        void setDelivery(const SetDelivery& delivery, std::function<void(const Frame&)> present)
        {
            std::lock_guard lock(mutex_);
            delivering_ = delivery.delivering;
            generation_ = delivery.generation;
            if (delivery.delivering)
                largest_ = delivery.largest;
            present_ = std::move(present);
        }

    private:
        // A picture that is not in a slot.
        static constexpr std::uintptr_t kDiscard = std::numeric_limits<std::uint32_t>::max();

        static unsigned formatCallback(
            void** opaque, char* chroma, unsigned* width, unsigned* height, unsigned* pitches, unsigned* lines)
        {
            return static_cast<RingFrameSink*>(*opaque)->format(chroma, width, height, pitches, lines);
        }
        static void cleanupCallback(void*) { }
        static void* lockCallback(void* opaque, void** planes)
        {
            return static_cast<RingFrameSink*>(opaque)->lock(planes);
        }
        static void unlockCallback(void* opaque, void* picture, void* const*)
        {
            static_cast<RingFrameSink*>(opaque)->unlock(picture);
        }
        static void displayCallback(void* opaque, void* picture)
        {
            static_cast<RingFrameSink*>(opaque)->display(picture);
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
            const QSize size
                = fittedFrameSize(shown.isEmpty() ? source : shown, largest_, ring_.layout().pixelBudget());
            if (size.isEmpty())
                return 0;
            size_ = size;
            bytesPerLine_ = bytesPerLineFor(size.width());
            // Room past the last row for decoders' vector stores.
            discard_.assign(std::size_t(bytesPerLine_) * std::size_t(size.height()) + 128, 0);
            std::memcpy(chroma, "RV32", 4);
            *width = unsigned(size.width());
            *height = unsigned(size.height());
            pitches[0] = unsigned(bytesPerLine_);
            lines[0] = unsigned(size.height());
            // One picture at a time: libVLC copies each decoded picture into
            // it, so a slot is only touched between lock and display.
            return 1;
        }

        void* lock(void** planes)
        {
            std::lock_guard lock(mutex_);
            const std::optional<std::uint32_t> slot = ring_.acquire(lastPresented_);
            if (!slot) {
                planes[0] = discard_.data();
                return reinterpret_cast<void*>(kDiscard);
            }
            planes[0] = ring_.slotMemory(*slot);
            return reinterpret_cast<void*>(std::uintptr_t(*slot));
        }

        void unlock(void*) { }

        void display(void* picture)
        {
            const auto token = reinterpret_cast<std::uintptr_t>(picture);
            if (token == kDiscard)
                return;
            const auto slot = std::uint32_t(token);
            Frame frame;
            std::function<void(const Frame&)> present;
            {
                std::lock_guard lock(mutex_);
                if (!delivering_ || !present_) {
                    ring_.giveBack(slot);
                    return;
                }
                ring_.markPresented(slot);
                lastPresented_ = slot;
                frame = Frame { slot, generation_, size_, bytesPerLine_ };
                present = present_;
            }
            present(frame);
        }

        // The size a picture of `decoded` shows, with its pixels' aspect: the
        // first video track of the media that fits in it; none without one.
        QSize shownSize(QSize decoded) const
        {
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

        WorkerFrameRing& ring_;
        libvlc_media_t* const media_;
        std::mutex mutex_;
        QSize largest_;
        QSize size_;
        int bytesPerLine_ = 0;
        bool delivering_ = false;
        std::uint64_t generation_ = 0;
        std::optional<std::uint32_t> lastPresented_;
        std::vector<uchar> discard_;
        std::function<void(const Frame&)> present_;
    };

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

    // Set on the thread inside libvlc_media_player_set_time(): libVLC
    // announces the asked time there as if the player had reached it.
    thread_local bool settingTime = false;

    class VlcPlayer final : public QObject, public WorkerPlayer {
    public:
        VlcPlayer(libvlc_media_player_t* player, libvlc_media_t* media, WorkerFrameRing& ring, EventSender send)
            : player_(player)
            , media_(media)
            , sink_(ring, media)
            , send_(std::move(send))
        {
            sink_.install(player_);
            libvlc_event_manager_t* events = libvlc_media_player_event_manager(player_);
            for (const libvlc_event_type_t type : kPlayerEvents)
                libvlc_event_attach(events, type, &VlcPlayer::eventCallback, this);
            // Lengths, streams and the decoders' counts change without an event.
            snapshots_.setInterval(500);
            QObject::connect(&snapshots_, &QTimer::timeout, this, [this] {
                const VlcEvent now = snapshot(VlcEvent::Kind::Snapshot);
                if (!(now == lastSent_))
                    sendEvent(now);
            });
            snapshots_.start();
        }

        ~VlcPlayer() override
        {
            // The worker ends with its player: nothing is stopped gracefully.
            libvlc_event_manager_t* events = libvlc_media_player_event_manager(player_);
            for (const libvlc_event_type_t type : kPlayerEvents)
                libvlc_event_detach(events, type, &VlcPlayer::eventCallback, this);
        }

        void play() override
        {
            if (hasEnded()) {
                // libVLC keeps the input of a media that played to its end and
                // plays nothing more on it, nor seeks it: it is stopped first
                // (its reading is over, so the stop does not wait on the
                // network) and a new input starts from the beginning, then
                // goes to the time asked meanwhile.
                const std::optional<std::int64_t> asked = std::exchange(timeAskedAfterEnd_, std::nullopt);
                libvlc_media_player_stop(player_);
                libvlc_media_player_play(player_);
                if (asked && *asked > 0)
                    setTime(*asked);
                return;
            }
            libvlc_media_player_play(player_);
        }
        void pause() override { libvlc_media_player_set_pause(player_, 1); }
        void setTime(std::int64_t milliseconds) override
        {
            if (hasEnded())
                timeAskedAfterEnd_ = milliseconds;
            settingTime = true;
            libvlc_media_player_set_time(player_, libvlc_time_t(std::max<std::int64_t>(0, milliseconds)));
            settingTime = false;
            ++seekSerial_;
        }
        void setVolume(double volume) override
        {
            libvlc_audio_set_volume(player_, int(std::clamp(volume, 0.0, 100.0)));
        }
        void setDelivery(const SetDelivery& delivery) override
        {
            QPointer<VlcPlayer> self(this);
            sink_.setDelivery(delivery, [self](const Frame& frame) {
                postToMainThread([self, frame] {
                    if (self)
                        self->sendEvent(frame);
                });
            });
        }
        void dropItem() override { }

    private:
        bool hasEnded() const { return libvlc_media_player_get_state(player_) == libvlc_Ended; }

        static VlcEvent::Kind kindOf(libvlc_event_type_t type)
        {
            switch (type) {
            case libvlc_MediaPlayerOpening:
                return VlcEvent::Kind::Opening;
            case libvlc_MediaPlayerBuffering:
                return VlcEvent::Kind::Buffering;
            case libvlc_MediaPlayerPlaying:
                return VlcEvent::Kind::Playing;
            case libvlc_MediaPlayerPaused:
                return VlcEvent::Kind::Paused;
            case libvlc_MediaPlayerStopped:
                return VlcEvent::Kind::Stopped;
            case libvlc_MediaPlayerEndReached:
                return VlcEvent::Kind::EndReached;
            case libvlc_MediaPlayerEncounteredError:
                return VlcEvent::Kind::EncounteredError;
            case libvlc_MediaPlayerTimeChanged:
                return VlcEvent::Kind::TimeChanged;
            default:
                return VlcEvent::Kind::Snapshot;
            }
        }

        static void eventCallback(const libvlc_event_t* event, void* data)
        {
            auto* self = static_cast<VlcPlayer*>(data);
            // The announcement of an asked time is no report of the player's.
            if (settingTime && event->type == libvlc_MediaPlayerTimeChanged)
                return;
            const VlcEvent::Kind kind = kindOf(event->type);
            const float cache
                = event->type == libvlc_MediaPlayerBuffering ? event->u.media_player_buffering.new_cache : 0;
            const std::uint64_t serial = self->seekSerial_.load();
            QPointer<VlcPlayer> guarded(self);
            postToMainThread([guarded, kind, cache, serial] {
                if (!guarded)
                    return;
                VlcEvent sent = guarded->snapshot(kind);
                sent.cache = cache;
                sent.seekSerial = serial;
                guarded->sendEvent(sent);
            });
        }

        // The getters' values now.
        VlcEvent snapshot(VlcEvent::Kind kind) const
        {
            VlcEvent event;
            event.kind = kind;
            event.seekSerial = seekSerial_.load();
            event.time = libvlc_media_player_get_time(player_);
            // The player's length once it plays; the media's (from parsing or
            // an earlier input) before.
            event.length
                = std::max<std::int64_t>(libvlc_media_player_get_length(player_), libvlc_media_get_duration(media_));
            event.seekable = libvlc_media_player_is_seekable(player_) != 0;
            event.decodable = hasDecodableStreams();
            // libVLC reports a volume of -1 only without an audio output.
            event.hasAudioOutput = libvlc_audio_get_volume(player_) != -1;
            return event;
        }

        // Whether libVLC found anything to decode: a stream of a codec it
        // knows, or output of its decoders. A track whose codec it does not
        // know ("undf", as a Matroska CodecID it has never heard of) is no
        // stream to decode.
        bool hasDecodableStreams() const
        {
            constexpr std::uint32_t kUnknownCodec = 'u' | ('n' << 8) | ('d' << 16) | (std::uint32_t('f') << 24);
            libvlc_media_track_t** tracks = nullptr;
            const unsigned count = libvlc_media_tracks_get(media_, &tracks);
            bool known = false;
            for (unsigned index = 0; index < count; ++index)
                known = known || (tracks[index]->i_codec != 0 && tracks[index]->i_codec != kUnknownCodec);
            if (tracks)
                libvlc_media_tracks_release(tracks, count);
            if (known)
                return true;
            libvlc_media_stats_t stats {};
            return libvlc_media_get_stats(media_, &stats) && (stats.i_decoded_audio > 0 || stats.i_decoded_video > 0);
        }

        void sendEvent(const Event& event)
        {
            if (const auto* vlc = std::get_if<VlcEvent>(&event))
                lastSent_ = *vlc;
            send_(event);
        }

        libvlc_media_player_t* const player_;
        libvlc_media_t* const media_;
        RingFrameSink sink_;
        EventSender send_;
        QTimer snapshots_;
        VlcEvent lastSent_;
        std::atomic<std::uint64_t> seekSerial_ { 0 };
        std::optional<std::int64_t> timeAskedAfterEnd_;
    };

    // Wakes a probe when its media's parse or length changes.
    struct ProbeWaiter {
        std::mutex mutex;
        std::condition_variable changed;
        bool signalled = false;

        static void callback(const libvlc_event_t*, void* data)
        {
            auto* waiter = static_cast<ProbeWaiter*>(data);
            {
                std::lock_guard lock(waiter->mutex);
                waiter->signalled = true;
            }
            waiter->changed.notify_all();
        }
    };

    std::optional<double> probe(const QUrl& url, std::chrono::milliseconds timeout)
    {
        using namespace std::chrono;
        libvlc_instance_t* library = vlcInstance();
        if (!library || timeout <= milliseconds::zero())
            return std::nullopt;
        libvlc_media_t* media = libvlc_media_new_location(library, url.toEncoded().constData());
        if (!media)
            return std::nullopt;

        ProbeWaiter waiter;
        libvlc_event_manager_t* events = libvlc_media_event_manager(media);
        libvlc_event_attach(events, libvlc_MediaParsedChanged, &ProbeWaiter::callback, &waiter);
        libvlc_event_attach(events, libvlc_MediaDurationChanged, &ProbeWaiter::callback, &waiter);

        // libVLC takes the parse's time-out in 32-bit milliseconds and
        // turns it into microseconds in 32 bits too: anything above
        // 2147483 ms overflows into a parse that times out at once.
        constexpr milliseconds kLongestParse { std::numeric_limits<std::int32_t>::max() / 1000 };
        constexpr milliseconds kLongestWait { std::numeric_limits<std::int32_t>::max() };
        const milliseconds bounded = std::min(timeout, kLongestWait);
        const int parseTimeout = int(std::min(timeout, kLongestParse).count());
        libvlc_time_t length = -1;
        // The media is a loopback URL: a parse of the network kind reads it.
        if (libvlc_media_parse_with_options(media, libvlc_media_parse_network, parseTimeout) == 0) {
            const auto deadline = steady_clock::now() + bounded;
            for (;;) {
                // libVLC gives the length once the parse finished; a finished
                // parse (done, failed, timed out, skipped) brings none later.
                const bool parsed = libvlc_media_get_parsed_status(media) != 0;
                length = libvlc_media_get_duration(media);
                if (length > 0 || parsed)
                    break;
                std::unique_lock lock(waiter.mutex);
                if (!waiter.changed.wait_until(lock, deadline, [&] { return std::exchange(waiter.signalled, false); }))
                    break;
            }
            libvlc_media_parse_stop(media);
        }
        libvlc_event_detach(events, libvlc_MediaParsedChanged, &ProbeWaiter::callback, &waiter);
        libvlc_event_detach(events, libvlc_MediaDurationChanged, &ProbeWaiter::callback, &waiter);
        libvlc_media_release(media);
        if (length <= 0)
            return std::nullopt;
        return double(length) / 1000.0;
    }

} // namespace

void warmUpVlc()
{
    vlcInstance();
}

std::unique_ptr<WorkerPlayer> makeVlcPlayer(const QUrl& url, WorkerFrameRing& ring, EventSender send)
{
    libvlc_instance_t* library = vlcInstance();
    if (!library)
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
    // Never released: the worker ends with its player, and a release would
    // stop the input and wait for its reads first.
    return std::make_unique<VlcPlayer>(player, media, ring, std::move(send));
}

void probeVlcDuration(const ProbeDuration& request, EventSender send)
{
    // The parse waits: on a thread of its own, so that the worker keeps answering.
    std::thread([request, send = std::move(send)] {
        const std::optional<double> seconds
            = probe(request.url, std::chrono::milliseconds(request.timeoutMilliseconds));
        postToMainThread([send, answer = DurationResult { request.request, seconds }] { send(answer); });
    }).detach();
}

} // namespace vx::mediaworker
