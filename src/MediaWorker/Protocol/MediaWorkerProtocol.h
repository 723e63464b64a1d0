#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSize>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

// What the client and its media worker say to each other. The worker is a
// process of its own that runs the demuxers and decoders (libVLC, Qt's media
// player); the client starts it with two descriptors: a SOCK_SEQPACKET socket
// (one message a packet, commands one way and events the other) and a memfd
// holding the frame ring. Pictures travel through the ring; the socket only
// names the slot they are in.
//
// A message is a type byte and fixed little-endian fields; texts are a 32-bit
// length and UTF-8 bytes. The client decodes what the worker sends as outside
// input: the worker reads whatever a torrent holds and may misbehave, so a
// message that does not decode whole, or names a slot or a size the ring
// cannot hold, ends the worker.
namespace vx::mediaworker {

// The descriptors the worker finds open at start.
inline constexpr int kSocketDescriptor = 3;
inline constexpr int kRingDescriptor = 4;

// The largest packet either side sends or accepts.
inline constexpr qsizetype kMaximumMessageSize = 16 * 1024;
inline constexpr qsizetype kMaximumUrlLength = 8 * 1024;
inline constexpr qsizetype kMaximumTextLength = 1024;
inline constexpr qsizetype kMaximumRanges = 64;

// --- Commands: client to worker --------------------------------------------------------------------

enum class PlayerKind : std::uint8_t {
    Vlc = 1, // libVLC, frames at up to the drawable's size
    System = 2, // Qt's media player (GStreamer) with sound
};

// Makes the worker's one player, on the media at `url` (a loopback URL of the
// client's range server); created, not started.
struct OpenPlayer {
    PlayerKind kind = PlayerKind::Vlc;
    QUrl url;
};
struct Play { };
struct Pause { };
// libVLC: the time in milliseconds. System player: an exact seek.
struct SetTime {
    std::int64_t milliseconds = 0;
};
// libVLC: 0...100. System player: 0...1.
struct SetVolume {
    double volume = 0;
};
// Where pictures go: none (`delivering` false) or to the client, tagged with
// `generation` and fitted into `largest`.
struct SetDelivery {
    bool delivering = false;
    std::uint64_t generation = 0;
    QSize largest;
};
// The client no longer shows the picture in `slot`.
struct ReleaseFrame {
    std::uint32_t slot = 0;
};
// System player: drops its item, shows and plays nothing any more.
struct DropItem { };
// libVLC's length of the media at `url` by parsing only, within `timeoutMilliseconds`.
struct ProbeDuration {
    std::uint64_t request = 0;
    QUrl url;
    std::int64_t timeoutMilliseconds = 0;
};
// The system player's duration and a still within `thumbnailSide` of the
// media at `url`, within `timeoutMilliseconds`.
struct ReadMetadata {
    std::uint64_t request = 0;
    QUrl url;
    std::int64_t timeoutMilliseconds = 0;
    std::int32_t thumbnailSide = 0;
};
struct Ping {
    std::uint64_t serial = 0;
};
// Makes ready what a player of `kind` needs (libVLC's instance and plugins,
// Qt's media back end), so that the OpenPlayer that follows starts at once.
struct WarmUp {
    PlayerKind kind = PlayerKind::Vlc;
};

using Command = std::variant<OpenPlayer, Play, Pause, SetTime, SetVolume, SetDelivery, ReleaseFrame, DropItem,
    ProbeDuration, ReadMetadata, Ping, WarmUp>;

// --- Events: worker to client ----------------------------------------------------------------------

// What libVLC's player reports, with the values of its getters at that moment.
struct VlcEvent {
    enum class Kind : std::uint8_t {
        Opening = 1,
        Buffering,
        Playing,
        Paused,
        Stopped,
        EndReached,
        EncounteredError,
        TimeChanged,
        // No event of libVLC's: fresher getter values (length, streams).
        Snapshot,
    };
    Kind kind = Kind::Snapshot;
    float cache = 0; // Buffering: the fill of libVLC's cache, 0...100
    // How many SetTime commands the worker had carried out when libVLC sent it.
    std::uint64_t seekSerial = 0;
    std::int64_t time = -1;
    std::int64_t length = 0;
    bool seekable = false;
    bool decodable = false;
    bool hasAudioOutput = false;
    friend bool operator==(const VlcEvent&, const VlcEvent&) = default;
};

// Qt's media player's media statuses and playback states, numbered as Qt
// numbers them.
enum class SystemMediaStatus : std::int32_t {
    NoMedia,
    LoadingMedia,
    LoadedMedia,
    StalledMedia,
    BufferingMedia,
    BufferedMedia,
    EndOfMedia,
    InvalidMedia,
};
enum class SystemPlaybackState : std::int32_t {
    Stopped,
    Playing,
    Paused,
};

// What Qt's media player reports, with its values at that moment.
struct SystemEvent {
    // Which of the player's signals this reports (any number).
    enum Change : std::uint32_t {
        MediaStatus = 1u << 0,
        Error = 1u << 1,
        PlaybackState = 1u << 2,
        Duration = 1u << 3,
        Position = 1u << 4,
        BufferProgress = 1u << 5,
    };
    std::uint32_t changes = 0;
    SystemMediaStatus mediaStatus = SystemMediaStatus::NoMedia;
    SystemPlaybackState playbackState = SystemPlaybackState::Stopped;
    // How many Play and Pause commands the worker had carried out.
    std::uint64_t stateSerial = 0;
    // QMediaPlayer::Error; 0 without one.
    std::int32_t error = 0;
    QString errorText;
    bool hasVideo = false;
    std::int64_t duration = 0; // milliseconds
    std::int64_t position = 0; // milliseconds
    QList<std::pair<std::int64_t, std::int64_t>> bufferedRanges; // milliseconds
    friend bool operator==(const SystemEvent&, const SystemEvent&) = default;
};

// A picture in `slot` of the ring: RGB32 rows of `bytesPerLine`.
struct Frame {
    std::uint32_t slot = 0;
    std::uint64_t generation = 0;
    QSize size;
    std::int32_t bytesPerLine = 0;
    friend bool operator==(const Frame&, const Frame&) = default;
};

struct DurationResult {
    std::uint64_t request = 0;
    std::optional<double> seconds;
    friend bool operator==(const DurationResult&, const DurationResult&) = default;
};

// The still, when there is one, waits in its slot until the client releases it.
struct MetadataResult {
    std::uint64_t request = 0;
    std::optional<double> duration;
    std::optional<Frame> thumbnail;
    friend bool operator==(const MetadataResult&, const MetadataResult&) = default;
};

struct Pong {
    std::uint64_t serial = 0;
    friend bool operator==(const Pong&, const Pong&) = default;
};

// The worker cannot serve what it was asked (no libVLC, a refused URL).
struct Failed {
    QString reason;
    friend bool operator==(const Failed&, const Failed&) = default;
};

using Event = std::variant<VlcEvent, SystemEvent, Frame, DurationResult, MetadataResult, Pong, Failed>;

QByteArray encode(const Command& command);
QByteArray encode(const Event& event);
// None for anything but one whole, well-formed message.
std::optional<Command> decodeCommand(QByteArrayView message);
std::optional<Event> decodeEvent(QByteArrayView message);

// --- The frame ring ---------------------------------------------------------------------------------

// The ring's shape: `slotCount` slots of `slotBytes` each, one after another.
struct RingLayout {
    std::uint32_t slotCount = 0;
    std::int64_t slotBytes = 0;

    std::int64_t totalBytes() const { return std::int64_t(slotCount) * slotBytes; }
    std::int64_t offsetOf(std::uint32_t slot) const { return std::int64_t(slot) * slotBytes; }
    // Whether a picture of `size` with rows of `bytesPerLine` fits a slot that exists.
    bool holds(const Frame& frame) const;
    // The most pixels a picture of a slot has (RGB32 rows padded to 32 bytes).
    std::int64_t pixelBudget() const;
};

// A player's ring: three slots, each taking a 3840 x 2160 picture.
RingLayout playerRingLayout();
// A metadata reader's ring: one slot for a still.
RingLayout metadataRingLayout();

// Rows of RGB32 pixels padded to 32 bytes.
int bytesPerLineFor(int width);
// The size a picture of `source` is made at: the source's, scaled down to fit
// within `largest` (when that is a size) and within `pixelBudget` pixels,
// never below one pixel; empty for an empty source.
QSize fittedFrameSize(QSize source, QSize largest, std::int64_t pixelBudget);

// Whether the worker may read `url`: http on the loopback host, nothing else.
bool isServedMediaUrl(const QUrl& url);

} // namespace vx::mediaworker
