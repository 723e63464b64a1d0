/*
 * Turns the media worker's commands and events into byte messages and back, and works out how
 * video frames fit their memory slots. A message is one type byte followed by its fields in a
 * fixed order, without names or padding, so each encode() branch and its decode case must change
 * together. Decoders read all fields through a Reader that remembers the first failure, and
 * finished() yields a value only if nothing failed and no byte is left. The layout functions give
 * slot sizes and pixel budgets, fittedFrameSize() shrinks a picture to such a budget, and
 * RingLayout::holds() checks a frame against its slot.
 */
#include "MediaWorker/Protocol/MediaWorkerProtocol.h"

#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace vx::mediaworker {

namespace {

    // Type bytes. Commands and events have ranges of their own, so a message
    // sent the wrong way never decodes.
    enum class CommandType : std::uint8_t {
        // These numbers are the bytes sent, counting up from 1 to 12 for WarmUp. Inserting a name
        // in the middle renumbers those after it, so both ends must be built from the same list.
        OpenPlayer = 1,
        Play,
        Pause,
        SetTime,
        SetVolume,
        SetDelivery,
        ReleaseFrame,
        DropItem,
        ProbeDuration,
        ReadMetadata,
        Ping,
        WarmUp,
    };
    enum class EventType : std::uint8_t {
        // Counts up from 101 to 107 for Failed, clear of the command range.
        VlcEvent = 101,
        SystemEvent,
        Frame,
        DurationResult,
        MetadataResult,
        Pong,
        Failed,
    };

    // Appends fields to one byte array. Where integer() is called without an explicit type, the
    // width comes from the argument, so changing a member's type in a message struct changes the
    // message too.
    class Writer {
    public:
        // Lowest byte first, whatever the machine's own order: the 32-bit value 0x01020304 is sent
        // as 04 03 02 01.
        template <class Integer> void integer(Integer value)
        {
            static_assert(std::is_integral_v<Integer>);
            using Unsigned = std::make_unsigned_t<Integer>;
            // Shifting is done on the unsigned type, so negative numbers go out as two's
            // complement: -1 in 32 bits becomes four ff bytes.
            auto bits = static_cast<Unsigned>(value);
            for (std::size_t index = 0; index < sizeof(Integer); ++index) {
                bytes_.append(char(bits & 0xff));
                bits = Unsigned(bits >> 8);
            }
        }
        void boolean(bool value) { integer<std::uint8_t>(value ? 1 : 0); }
        void real(double value)
        {
            // Sends the exact bit pattern, so nothing is rounded. NaN and infinities also pass;
            // the decoder refuses them where they make no sense.
            std::uint64_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            integer(bits);
        }
        void size(QSize value)
        {
            integer<std::int32_t>(value.width());
            integer<std::int32_t>(value.height());
        }
        // A 32-bit length, then the bytes. Cutting to the limit keeps the length within what
        // Reader::bytes() accepts for the same limit.
        void bytes(const QByteArray& value, qsizetype limit)
        {
            const QByteArray cut = value.left(limit);
            integer<std::uint32_t>(std::uint32_t(cut.size()));
            bytes_.append(cut);
        }
        // Cut to the limit at a character's start, so that what is sent is
        // always whole UTF-8.
        void text(const QString& value)
        {
            QByteArray utf8 = value.toUtf8();
            if (utf8.size() > kMaximumTextLength) {
                // Bytes of the form 10xxxxxx continue a character. If the limit falls on the third
                // byte of a three-byte character, end steps back two places to its first byte, and
                // the whole character is dropped.
                qsizetype end = kMaximumTextLength;
                while (end > 0 && (std::uint8_t(utf8[end]) & 0xC0) == 0x80)
                    --end;
                utf8.truncate(end);
            }
            bytes(utf8, kMaximumTextLength);
        }
        void url(const QUrl& value) { bytes(value.toEncoded(), kMaximumUrlLength); }
        // The number is sent even when absent, as 0, so the field is 9 bytes long either way.
        void optionalReal(const std::optional<double>& value)
        {
            boolean(value.has_value());
            real(value.value_or(0));
        }
        // The widths come from the members' types and must match those named in Reader::frame().
        void frame(const Frame& value)
        {
            integer(value.slot);
            integer(value.generation);
            size(value.size);
            integer(value.bytesPerLine);
        }

        // Moves the bytes out, so the writer is finished after this call.
        QByteArray take() { return std::move(bytes_); }

    private:
        QByteArray bytes_;
    };

    // Reads fields in order; any read past the end, or a value out of its
    // range, spoils the reader, and then every later read gives zeros.
    class Reader {
    public:
        explicit Reader(QByteArrayView message)
            : data_(message)
        {
        }

        template <class Integer> Integer integer()
        {
            static_assert(std::is_integral_v<Integer>);
            using Unsigned = std::make_unsigned_t<Integer>;
            // take() has already moved position_ past the field, so the loop below reads the bytes
            // just behind it.
            if (!take(sizeof(Integer)))
                return 0;
            Unsigned bits = 0;
            // The first byte is the lowest: 2c 01 read as 16 bits gives 44 + 256 = 300.
            for (std::size_t index = 0; index < sizeof(Integer); ++index)
                bits |= Unsigned(Unsigned(std::uint8_t(data_[position_ - sizeof(Integer) + index])) << (8 * index));
            return static_cast<Integer>(bits);
        }
        bool boolean()
        {
            const auto value = integer<std::uint8_t>();
            // Only 0 and 1 are accepted, so a shifted or damaged message is more likely to be
            // noticed.
            if (value > 1)
                ok_ = false;
            return value == 1;
        }
        double real()
        {
            // Not checked for NaN or infinity here; callers that need a finite number test it and
            // spoil the reader.
            const auto bits = integer<std::uint64_t>();
            double value = 0;
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
        QSize size()
        {
            const auto width = integer<std::int32_t>();
            const auto height = integer<std::int32_t>();
            return { width, height };
        }
        QByteArray bytes(qsizetype limit)
        {
            const auto length = integer<std::uint32_t>();
            // The announced length is checked against the limit and the bytes left before anything
            // is copied. The result is a copy, so it outlives the message.
            if (!ok_ || qsizetype(length) > limit || !take(length))
                return {};
            return data_.sliced(position_ - qsizetype(length), qsizetype(length)).toByteArray();
        }
        // Whole UTF-8 only.
        QString text()
        {
            const QByteArray raw = bytes(kMaximumTextLength);
            // Stateless makes a character cut off at the end count as an error instead of being
            // kept for a further call.
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            QString value = decoder(raw);
            if (decoder.hasError())
                ok_ = false;
            return value;
        }
        QUrl url()
        {
            const QByteArray raw = bytes(kMaximumUrlLength);
            // An empty address is allowed and gives an empty QUrl without spoiling the reader;
            // only a non-empty one must parse strictly.
            if (!ok_ || raw.isEmpty())
                return {};
            QUrl value = QUrl::fromEncoded(raw, QUrl::StrictMode);
            if (!value.isValid())
                ok_ = false;
            return value;
        }
        std::optional<double> optionalReal()
        {
            const bool present = boolean();
            // Read even when absent, since the writer always sends it; skipping it would shift all
            // later fields. The finite check applies only to a present value.
            const double value = real();
            if (!present)
                return std::nullopt;
            if (!std::isfinite(value))
                ok_ = false;
            return value;
        }
        // Only reads the numbers. Whether the frame fits its slot is for RingLayout::holds() to
        // decide.
        Frame frame()
        {
            Frame value;
            value.slot = integer<std::uint32_t>();
            value.generation = integer<std::uint64_t>();
            value.size = size();
            value.bytesPerLine = integer<std::int32_t>();
            return value;
        }
        // A value outside what the field may hold.
        void spoil() { ok_ = false; }
        bool ok() const { return ok_; }
        // Everything read, nothing left over.
        bool finished() const { return ok_ && position_ == data_.size(); }

    private:
        bool take(qsizetype length)
        {
            // Compares with the bytes left and does not move on failure, so position_ never passes
            // the end of data_.
            if (!ok_ || length > data_.size() - position_) {
                ok_ = false;
                return false;
            }
            position_ += length;
            return true;
        }

        // A view, not a copy: the message must stay alive as long as the reader.
        QByteArrayView data_;
        qsizetype position_ = 0;
        // Once false it is never set back, so decoders can read all fields in a row and check once
        // at the end.
        bool ok_ = true;
    };

    // Joins the lambdas into one visitor for std::visit. There is no catch-all, so a message type
    // added to the variant without a lambda here fails to compile.
    template <class... Ts> struct Overloaded : Ts... {
        using Ts::operator()...;
    };
    template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

    // The value argument is evaluated before the body runs, so reads written inside the call are
    // already counted when the reader is checked.
    template <class Value> std::optional<Value> finished(Reader& reader, Value value)
    {
        if (!reader.finished())
            return std::nullopt;
        return value;
    }

} // namespace

// The order of the writes in each branch is the message format; decodeCommand() reads the fields
// in the same order.
QByteArray encode(const Command& command)
{
    Writer out;
    std::visit(Overloaded {
                   [&](const OpenPlayer& value) {
                       out.integer(std::uint8_t(CommandType::OpenPlayer));
                       out.integer(std::uint8_t(value.kind));
                       out.url(value.url);
                   },
                   [&](const Play&) { out.integer(std::uint8_t(CommandType::Play)); },
                   [&](const Pause&) { out.integer(std::uint8_t(CommandType::Pause)); },
                   [&](const SetTime& value) {
                       out.integer(std::uint8_t(CommandType::SetTime));
                       out.integer(value.milliseconds);
                   },
                   [&](const SetVolume& value) {
                       out.integer(std::uint8_t(CommandType::SetVolume));
                       out.real(value.volume);
                   },
                   [&](const SetDelivery& value) {
                       out.integer(std::uint8_t(CommandType::SetDelivery));
                       out.boolean(value.delivering);
                       out.integer(value.generation);
                       out.size(value.largest);
                   },
                   [&](const ReleaseFrame& value) {
                       out.integer(std::uint8_t(CommandType::ReleaseFrame));
                       out.integer(value.slot);
                   },
                   [&](const DropItem&) { out.integer(std::uint8_t(CommandType::DropItem)); },
                   [&](const ProbeDuration& value) {
                       out.integer(std::uint8_t(CommandType::ProbeDuration));
                       out.integer(value.request);
                       out.url(value.url);
                       out.integer(value.timeoutMilliseconds);
                   },
                   [&](const ReadMetadata& value) {
                       out.integer(std::uint8_t(CommandType::ReadMetadata));
                       out.integer(value.request);
                       out.url(value.url);
                       out.integer(value.timeoutMilliseconds);
                       out.integer(value.thumbnailSide);
                   },
                   [&](const Ping& value) {
                       out.integer(std::uint8_t(CommandType::Ping));
                       out.integer(value.serial);
                   },
                   [&](const WarmUp& value) {
                       out.integer(std::uint8_t(CommandType::WarmUp));
                       out.integer(std::uint8_t(value.kind));
                   },
               },
        command);
    return out.take();
}

QByteArray encode(const Event& event)
{
    Writer out;
    std::visit(Overloaded {
                   [&](const VlcEvent& value) {
                       out.integer(std::uint8_t(EventType::VlcEvent));
                       out.integer(std::uint8_t(value.kind));
                       // Widened because real() takes a double; every float fits exactly, and the
                       // decoder narrows it again.
                       out.real(double(value.cache));
                       out.integer(value.seekSerial);
                       out.integer(value.time);
                       out.integer(value.length);
                       out.boolean(value.seekable);
                       out.boolean(value.decodable);
                       out.boolean(value.hasAudioOutput);
                   },
                   [&](const SystemEvent& value) {
                       out.integer(std::uint8_t(EventType::SystemEvent));
                       out.integer(value.changes);
                       out.integer(std::int32_t(value.mediaStatus));
                       out.integer(std::int32_t(value.playbackState));
                       out.integer(value.stateSerial);
                       out.integer(value.error);
                       out.text(value.errorText);
                       out.boolean(value.hasVideo);
                       out.integer(value.duration);
                       out.integer(value.position);
                       // Ranges past the limit are left out, because the decoder refuses a message
                       // that announces more. The count sent is the reduced one.
                       const qsizetype count = std::min(value.bufferedRanges.size(), kMaximumRanges);
                       out.integer(std::uint32_t(count));
                       for (qsizetype index = 0; index < count; ++index) {
                           out.integer(value.bufferedRanges[index].first);
                           out.integer(value.bufferedRanges[index].second);
                       }
                   },
                   [&](const Frame& value) {
                       out.integer(std::uint8_t(EventType::Frame));
                       out.frame(value);
                   },
                   [&](const DurationResult& value) {
                       out.integer(std::uint8_t(EventType::DurationResult));
                       out.integer(value.request);
                       out.optionalReal(value.seconds);
                   },
                   [&](const MetadataResult& value) {
                       out.integer(std::uint8_t(EventType::MetadataResult));
                       out.integer(value.request);
                       out.optionalReal(value.duration);
                       out.boolean(value.thumbnail.has_value());
                       // An absent thumbnail still sends a default frame, so the message has the
                       // same length in both cases.
                       out.frame(value.thumbnail.value_or(Frame {}));
                   },
                   [&](const Pong& value) {
                       out.integer(std::uint8_t(EventType::Pong));
                       out.integer(value.serial);
                   },
                   [&](const Failed& value) {
                       out.integer(std::uint8_t(EventType::Failed));
                       out.text(value.reason);
                   },
               },
        event);
    return out.take();
}

// Gives nothing for an empty or oversized message, an unknown type byte, a bad field, or missing
// or extra bytes. A caller never gets a half-read command.
std::optional<Command> decodeCommand(QByteArrayView message)
{
    if (message.isEmpty() || message.size() > kMaximumMessageSize)
        return std::nullopt;
    Reader in(message);
    switch (CommandType(in.integer<std::uint8_t>())) {
    case CommandType::OpenPlayer: {
        OpenPlayer value;
        const auto kind = in.integer<std::uint8_t>();
        // The cast below may then hold a value outside the enum, but the spoiled reader makes
        // finished() drop it.
        if (kind != std::uint8_t(PlayerKind::Vlc) && kind != std::uint8_t(PlayerKind::System))
            in.spoil();
        value.kind = PlayerKind(kind);
        value.url = in.url();
        return finished<Command>(in, value);
    }
    case CommandType::Play:
        return finished<Command>(in, Play {});
    case CommandType::Pause:
        return finished<Command>(in, Pause {});
    case CommandType::SetTime:
        return finished<Command>(in, SetTime { in.integer<std::int64_t>() });
    case CommandType::SetVolume: {
        const double volume = in.real();
        // Only finiteness is required here; the volume's range is not checked.
        if (!std::isfinite(volume))
            in.spoil();
        return finished<Command>(in, SetVolume { volume });
    }
    case CommandType::SetDelivery: {
        SetDelivery value;
        value.delivering = in.boolean();
        value.generation = in.integer<std::uint64_t>();
        value.largest = in.size();
        return finished<Command>(in, value);
    }
    case CommandType::ReleaseFrame:
        return finished<Command>(in, ReleaseFrame { in.integer<std::uint32_t>() });
    case CommandType::DropItem:
        return finished<Command>(in, DropItem {});
    case CommandType::ProbeDuration: {
        ProbeDuration value;
        value.request = in.integer<std::uint64_t>();
        value.url = in.url();
        value.timeoutMilliseconds = in.integer<std::int64_t>();
        return finished<Command>(in, value);
    }
    case CommandType::ReadMetadata: {
        ReadMetadata value;
        value.request = in.integer<std::uint64_t>();
        value.url = in.url();
        value.timeoutMilliseconds = in.integer<std::int64_t>();
        value.thumbnailSide = in.integer<std::int32_t>();
        return finished<Command>(in, value);
    }
    case CommandType::Ping:
        return finished<Command>(in, Ping { in.integer<std::uint64_t>() });
    case CommandType::WarmUp: {
        const auto kind = in.integer<std::uint8_t>();
        if (kind != std::uint8_t(PlayerKind::Vlc) && kind != std::uint8_t(PlayerKind::System))
            in.spoil();
        return finished<Command>(in, WarmUp { PlayerKind(kind) });
    }
    }
    // Reached by a type byte that is no command, including those of events.
    return std::nullopt;
}

// Follows the same rules as decodeCommand(), for the event type bytes.
std::optional<Event> decodeEvent(QByteArrayView message)
{
    if (message.isEmpty() || message.size() > kMaximumMessageSize)
        return std::nullopt;
    Reader in(message);
    switch (EventType(in.integer<std::uint8_t>())) {
    case EventType::VlcEvent: {
        VlcEvent value;
        const auto kind = in.integer<std::uint8_t>();
        // Relies on Opening being the first kind and Snapshot the last; a kind added outside these
        // two would be refused.
        if (kind < std::uint8_t(VlcEvent::Kind::Opening) || kind > std::uint8_t(VlcEvent::Kind::Snapshot))
            in.spoil();
        value.kind = VlcEvent::Kind(kind);
        const double cache = in.real();
        // A non-finite number rejects the event, while a finite one out of range is only pulled
        // in: 130 becomes 100 and the event is kept.
        if (!std::isfinite(cache))
            in.spoil();
        value.cache = float(std::clamp(cache, 0.0, 100.0));
        value.seekSerial = in.integer<std::uint64_t>();
        value.time = in.integer<std::int64_t>();
        value.length = in.integer<std::int64_t>();
        value.seekable = in.boolean();
        value.decodable = in.boolean();
        value.hasAudioOutput = in.boolean();
        return finished<Event>(in, value);
    }
    case EventType::SystemEvent: {
        SystemEvent value;
        value.changes = in.integer<std::uint32_t>();
        const auto status = in.integer<std::int32_t>();
        // InvalidMedia must stay the last status, and Paused the last state in the check further
        // down, or newer values would be refused.
        if (status < 0 || status > std::int32_t(SystemMediaStatus::InvalidMedia))
            in.spoil();
        value.mediaStatus = SystemMediaStatus(status);
        const auto state = in.integer<std::int32_t>();
        if (state < 0 || state > std::int32_t(SystemPlaybackState::Paused))
            in.spoil();
        value.playbackState = SystemPlaybackState(state);
        value.stateSerial = in.integer<std::uint64_t>();
        value.error = in.integer<std::int32_t>();
        value.errorText = in.text();
        value.hasVideo = in.boolean();
        value.duration = in.integer<std::int64_t>();
        value.position = in.integer<std::int64_t>();
        const auto count = in.integer<std::uint32_t>();
        if (qsizetype(count) > kMaximumRanges)
            in.spoil();
        // Testing ok() ends the loop as soon as the data runs out, and a count over the limit
        // never enters it.
        for (std::uint32_t index = 0; index < count && in.ok(); ++index) {
            const auto start = in.integer<std::int64_t>();
            const auto end = in.integer<std::int64_t>();
            value.bufferedRanges.append({ start, end });
        }
        return finished<Event>(in, value);
    }
    case EventType::Frame:
        return finished<Event>(in, in.frame());
    case EventType::DurationResult: {
        DurationResult value;
        value.request = in.integer<std::uint64_t>();
        value.seconds = in.optionalReal();
        return finished<Event>(in, value);
    }
    case EventType::MetadataResult: {
        MetadataResult value;
        value.request = in.integer<std::uint64_t>();
        value.duration = in.optionalReal();
        const bool hasThumbnail = in.boolean();
        // Read whether or not it is present, because encode() always sends it; the flag only
        // decides if it is kept.
        const Frame thumbnail = in.frame();
        if (hasThumbnail)
            value.thumbnail = thumbnail;
        return finished<Event>(in, value);
    }
    case EventType::Pong:
        return finished<Event>(in, Pong { in.integer<std::uint64_t>() });
    case EventType::Failed:
        return finished<Event>(in, Failed { in.text() });
    }
    return std::nullopt;
}

// Tells whether a frame's pixels, at 4 bytes each, lie wholly inside one slot. Use it before
// reading memory by a received frame's numbers, since decoding does not check them.
bool RingLayout::holds(const Frame& frame) const
{
    if (frame.slot >= slotCount || frame.size.width() <= 0 || frame.size.height() <= 0)
        return false;
    // Widened to 64 bits so that width * 4 cannot overflow.
    const std::int64_t width = frame.size.width();
    const std::int64_t height = frame.size.height();
    const std::int64_t bytesPerLine = frame.bytesPerLine;
    // The first test makes bytesPerLine at least 4, so the division is never by zero. With a slot
    // of 1,048,576 bytes and rows of 7,680, at most 136 rows fit.
    return bytesPerLine >= width * 4 && bytesPerLine % 4 == 0 && height <= slotBytes / bytesPerLine;
}

// The number of pixels a picture may have and still fit once its rows are padded. A slot of 1 MiB
// has room for 262,144 pixels, less 131,072 set aside, which leaves 131,072.
std::int64_t RingLayout::pixelBudget() const
{
    // Padding of each row to 32 bytes costs at most 7 pixels a row; a row of
    // 16,384 pixels at most, as libVLC's largest picture.
    return std::max<std::int64_t>(0, slotBytes / 4 - 8 * 16384);
}

// Each slot takes a 3840 by 2160 picture: 33,177,600 bytes plus 524,288 for padding make
// 33,701,888, which is exactly 8,228 pages. pixelBudget() then gives back 8,294,400, which is 3840
// times 2160.
RingLayout playerRingLayout()
{
    constexpr std::int64_t picture = std::int64_t(3840) * 2160 * 4;
    constexpr std::int64_t page = 4096;
    // The budget's allowance for row padding rides on top of the picture.
    constexpr std::int64_t slot = (picture + 8 * 16384 * 4 + page - 1) / page * page;
    return { 3, slot };
}

RingLayout metadataRingLayout()
{
    // One slot of 1 MiB, with a budget of 131,072 pixels, enough for a 362 by 362 thumbnail.
    return { 1, 1024 * 1024 };
}

int bytesPerLineFor(int width)
{
    // Rounds 4 bytes per pixel up to a multiple of 32: a width of 101 needs 404 bytes and gets
    // 416. A negative width counts as 0 and gives 0. For a positive width the result passes the
    // row tests in RingLayout::holds().
    return (std::max(width, 0) * 4 + 31) / 32 * 32;
}

// Keeps the picture's shape and only ever shrinks it, first to the largest size and then to the
// pixel budget. An empty largest size or a budget of 0 or less means that limit does not apply.
QSize fittedFrameSize(QSize source, QSize largest, std::int64_t pixelBudget)
{
    // A source without area gives an invalid size, not the 1 by 1 minimum below.
    if (source.isEmpty())
        return {};
    QSize size = source;
    // Bounding 1920 by 1080 to 1280 by 1280 gives 1280 by 720.
    if (!largest.isEmpty() && (size.width() > largest.width() || size.height() > largest.height()))
        size = size.scaled(largest, Qt::KeepAspectRatio);
    // Multiplied in 64 bits, since the product of two int sides can overflow.
    const std::int64_t pixels = std::int64_t(size.width()) * size.height();
    if (pixelBudget > 0 && pixels > pixelBudget) {
        // The root is taken because the factor applies to both sides. At 4000 by 1000 with a
        // budget of 1,000,000 it is 0.5, giving 2000 by 500. Rounding down keeps the result within
        // the budget.
        const double factor = std::sqrt(double(pixelBudget) / double(pixels));
        size = QSize(int(std::floor(size.width() * factor)), int(std::floor(size.height() * factor)));
    }
    // Very thin pictures can shrink to nothing on one side: 10000 by 1 within 100 by 100 becomes
    // 100 by 0, and is raised to 100 by 1.
    return size.expandedTo(QSize(1, 1));
}

// Accepts only plain http addresses on the local machine, with an explicit port and no user name
// or password.
bool isServedMediaUrl(const QUrl& url)
{
    // QUrl::port() gives -1 when the address names no port, so the usual http port is not assumed.
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.port() <= 0 || !url.userInfo().isEmpty())
        return false;
    // The range server listens on these only.
    const QString host = url.host();
    // The host is compared as text and no name is looked up, so localhost is refused. QUrl returns
    // an IPv6 host without its brackets.
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("::1");
}

} // namespace vx::mediaworker
