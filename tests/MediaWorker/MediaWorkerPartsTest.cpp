// The media worker's own parts, in this process: the protocol both ends
// speak (every message round trip, and what the client refuses of a worker
// that misbehaves), the frame ring's shape, and the conversion of decoders'
// pictures into the ring's RGB32.

#include "MediaWorker/Protocol/MediaWorkerProtocol.h"
#include "MediaWorker/VideoFrameConversion.h"
#include "MediaWorker/WorkerFrameRing.h"

#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <limits>

#include <gtest/gtest.h>

namespace vx::mediaworker {
namespace {

    // A 4:2:0 frame of one colour in `format`, the colour given as Y', Cb, Cr.
    QVideoFrame solidFrame(QVideoFrameFormat::PixelFormat pixelFormat, QSize size, int y, int cb, int cr,
        QVideoFrameFormat::ColorSpace space, QVideoFrameFormat::ColorRange range)
    {
        // Colour space and range go into the format first, because the frame is constructed from
        // it.
        QVideoFrameFormat format(size, pixelFormat);
        format.setColorSpace(space);
        format.setColorRange(range);
        QVideoFrame frame(format);
        // The planes can be reached only while the frame is mapped. EXPECT is used since ASSERT
        // returns without a value and cannot stand in a function that returns a frame.
        EXPECT_TRUE(frame.map(QVideoFrame::WriteOnly));
        const int rows = size.height();
        // Whole lines are filled, padding included, so the line length may exceed the picture's
        // width.
        std::memset(frame.bits(0), y, size_t(frame.bytesPerLine(0)) * size_t(rows));
        // YV12 stores the Cr plane before the Cb plane, and NV21 puts Cr first in each pair; the
        // other two layouts have Cb first.
        const bool swapped
            = pixelFormat == QVideoFrameFormat::Format_YV12 || pixelFormat == QVideoFrameFormat::Format_NV21;
        // Three planes mean separate Cb and Cr planes, each with half the rows. Otherwise the
        // second plane holds both as byte pairs. Halving the rows expects an even height, such as
        // the 36 and 1080 used here.
        if (frame.planeCount() == 3) {
            std::memset(frame.bits(1), swapped ? cr : cb, size_t(frame.bytesPerLine(1)) * size_t(rows / 2));
            std::memset(frame.bits(2), swapped ? cb : cr, size_t(frame.bytesPerLine(2)) * size_t(rows / 2));
        } else {
            uchar* pairs = frame.bits(1);
            for (int i = 0; i < frame.bytesPerLine(1) * rows / 2; i += 2) {
                pairs[i] = uchar(swapped ? cr : cb);
                pairs[i + 1] = uchar(swapped ? cb : cr);
            }
        }
        // The write mapping has to end before the conversion can map the frame for reading.
        frame.unmap();
        return frame;
    }

    // Runs six colours through four plane layouts. A conversion that mixed up Cb and Cr for one
    // layout would turn its red rows bluish, and the message names the row and the format.
    TEST(VideoFramePicture, ConvertsTheDecodersLayoutsWithTheirColourSpaceAndRange)
    {
        using F = QVideoFrameFormat;
        struct Case {
            const char* name;
            int y, cb, cr;
            F::ColorSpace space;
            F::ColorRange range;
            QRgb expected;
        };
        // The inputs follow from the standard's weights. BT.709 red has Y' = 16 + 219 × 0.2126,
        // about 63, while BT.601 weighs red with 0.299 and gives 81, so using the wrong matrix
        // shows. White at 235 read as full range would stay 235 and miss 255 by far more than the
        // tolerance.
        const Case cases[] = {
            { "video-range white", 235, 128, 128, F::ColorSpace_BT709, F::ColorRange_Video, qRgb(255, 255, 255) },
            { "video-range black", 16, 128, 128, F::ColorSpace_BT709, F::ColorRange_Video, qRgb(0, 0, 0) },
            { "BT.709 red", 63, 102, 240, F::ColorSpace_BT709, F::ColorRange_Video, qRgb(255, 0, 0) },
            { "BT.601 red", 81, 90, 240, F::ColorSpace_BT601, F::ColorRange_Video, qRgb(255, 0, 0) },
            { "BT.601 blue", 41, 240, 110, F::ColorSpace_BT601, F::ColorRange_Video, qRgb(0, 0, 255) },
            { "full-range mid grey", 128, 128, 128, F::ColorSpace_BT601, F::ColorRange_Full, qRgb(128, 128, 128) },
        };
        for (const auto pixelFormat : { F::Format_YUV420P, F::Format_YV12, F::Format_NV12, F::Format_NV21 }) {
            for (const Case& row : cases) {
                // The empty size sets no limit, so the picture must keep the frame's own 64 by 36.
                const QImage picture = vx::videoFramePicture(
                    solidFrame(pixelFormat, QSize(64, 36), row.y, row.cb, row.cr, row.space, row.range), {});
                ASSERT_EQ(picture.size(), QSize(64, 36)) << row.name;
                const QRgb got = picture.pixel(10, 10);
                // The inputs are rounded to whole bytes, so the result may be off by a few steps;
                // three per channel are allowed.
                EXPECT_NEAR(qRed(got), qRed(row.expected), 3) << row.name << " format " << int(pixelFormat);
                EXPECT_NEAR(qGreen(got), qGreen(row.expected), 3) << row.name << " format " << int(pixelFormat);
                EXPECT_NEAR(qBlue(got), qBlue(row.expected), 3) << row.name << " format " << int(pixelFormat);
            }
        }

        // Fitted into the size asked for, aspect kept, never enlarged.
        const QVideoFrame wide
            = solidFrame(F::Format_NV12, QSize(1920, 1080), 235, 128, 128, F::ColorSpace_BT709, F::ColorRange_Video);
        // The width allows a factor of 0.5 and the height 0.88; the smaller one applies to both
        // sides, giving 960 by 540.
        EXPECT_EQ(vx::videoFramePicture(wide, QSize(960, 960)).size(), QSize(960, 540));
        EXPECT_EQ(vx::videoFramePicture(wide, QSize(4000, 4000)).size(), QSize(1920, 1080));
        EXPECT_TRUE(vx::videoFramePicture(QVideoFrame(), QSize(10, 10)).isNull());
    }

    // --- The protocol ------------------------------------------------------------------------------

    const QUrl kServed(QStringLiteral("http://127.0.0.1:4321/media-0123.mkv"));

    // Commands are compared by their index and by encoding them again, events with their own ==.
    // Each message is also given to the other direction's decoder, which must refuse it, so the
    // two sets cannot be confused.
    TEST(MediaWorkerProtocol, EveryMessageComesBackAsItWasSent)
    {
        // Includes values at the edges: a negative time, the largest 64-bit time, and a default
        // QSize, whose sides are -1.
        const Command commands[] = {
            OpenPlayer { PlayerKind::Vlc, kServed },
            OpenPlayer { PlayerKind::System, kServed },
            Play {},
            Pause {},
            SetTime { -5 },
            SetTime { std::numeric_limits<std::int64_t>::max() },
            SetVolume { 0.25 },
            SetDelivery { true, 7, QSize(1920, 1080) },
            SetDelivery { false, 0, QSize() },
            ReleaseFrame { 2 },
            DropItem {},
            ProbeDuration { 9, kServed, 5000 },
            ReadMetadata { 10, kServed, 5000, 176 },
            Ping { 3 },
            WarmUp { PlayerKind::System },
        };
        for (const Command& command : commands) {
            const QByteArray bytes = encode(command);
            const std::optional<Command> decoded = decodeCommand(bytes);
            ASSERT_TRUE(decoded) << "command " << command.index();
            EXPECT_EQ(decoded->index(), command.index());
            EXPECT_EQ(encode(*decoded), bytes) << "command " << command.index();
            EXPECT_FALSE(decodeEvent(bytes)) << "a command is no event: " << command.index();
        }

        // Only two change flags are set, but the other fields are filled as well, so that they
        // have something to carry. The tick in the text takes three bytes in UTF-8, which makes
        // its byte length differ from its character count.
        SystemEvent system;
        system.changes = SystemEvent::MediaStatus | SystemEvent::Error;
        system.mediaStatus = SystemMediaStatus::BufferedMedia;
        system.playbackState = SystemPlaybackState::Playing;
    system.stateSerial = 4;
        system.error = 3;
        system.errorText = QStringLiteral("Internal data stream error ✓");
        system.hasVideo = true;
        system.duration = 30000;
        system.position = 1500;
        system.bufferedRanges = { { 0, 1000 }, { 2000, 4000 } };
        // Results with optional parts appear both with and without them, as presence has to
        // survive the trip too.
        const Event events[] = {
            VlcEvent { VlcEvent::Kind::Buffering, 42.5f, 3, 1200, 30000, true, true, false },
            VlcEvent { VlcEvent::Kind::Snapshot, 0, 0, -1, 0, false, false, true },
            system,
            Frame { 2, 9, QSize(640, 360), 2560 },
            DurationResult { 4, 12.5 },
            DurationResult { 5, std::nullopt },
            MetadataResult { 6, 3.0, Frame { 0, 0, QSize(176, 99), 704 } },
            MetadataResult { 7, std::nullopt, std::nullopt },
            Pong { 8 },
            Failed { QStringLiteral("no player") },
        };
        for (const Event& event : events) {
            const QByteArray bytes = encode(event);
            const std::optional<Event> decoded = decodeEvent(bytes);
            ASSERT_TRUE(decoded) << "event " << event.index();
            EXPECT_EQ(*decoded, event) << "event " << event.index();
            EXPECT_FALSE(decodeCommand(bytes)) << "an event is no command: " << event.index();
        }

        // A text longer than a message takes is cut at a character's start.
        const std::optional<Event> cut = decodeEvent(encode(Failed { QString(2000, QChar(0x2713)) }));
        // The 2000 ticks take 6000 bytes in UTF-8. Only whole three-byte characters may remain,
        // hence the limit divided by three and rounded down; cutting inside a character would
        // leave text that the decoder refuses.
        ASSERT_TRUE(cut);
        EXPECT_EQ(std::get<Failed>(*cut).reason, QString(kMaximumTextLength / 3, QChar(0x2713)));
    }

    // What a worker sends is read as outside input: anything but one whole,
    // well-formed message is refused, and so the worker is ended.
    TEST(MediaWorkerProtocol, RefusesWhatIsNotOneWholeWellFormedMessage)
    {
        // These valid messages are the starting points; each broken copy below changes one thing,
        // so that a refusal can be put down to that change. The offsets rely on the type taking
        // byte 0 and must move with the encoding.
        const QByteArray frame = encode(Frame { 1, 2, QSize(4, 4), 16 });
        const QByteArray vlc = encode(VlcEvent {});
        const QByteArray failed = encode(Failed { QStringLiteral("x") });
        SystemEvent ranges;
        ranges.bufferedRanges = QList<std::pair<std::int64_t, std::int64_t>>(3, { 0, 1 });
        QByteArray tooManyRanges = encode(ranges);
        // The count of ranges sits before the pairs, after the fixed fields and the text.
        const qsizetype countAt = tooManyRanges.size() - 3 * 16 - 4;
        tooManyRanges[countAt] = char(65);
        QByteArray longText = failed;
        // Raises the stated text length far beyond the single byte that follows.
        longText[1] = char(0xff);
        longText[2] = char(0xff);
        QByteArray badBool = vlc;
        // The message ends with a flag, so its last byte is a bool.
        badBool[badBool.size() - 1] = char(2);
        QByteArray badKind = vlc;
        badKind[1] = char(0);
        QByteArray brokenText = failed;
        // 0xC3 opens a two-byte UTF-8 character, and nothing follows it. The length stays right,
        // so only the text's encoding is wrong.
        brokenText[brokenText.size() - 1] = char(0xC3);
        // Eight bytes of 0xff make a double that is NaN in either byte order.
        QByteArray nanCache = vlc;
        for (int index = 0; index < 8; ++index)
            nanCache[2 + index] = char(0xff);

        const struct {
            const char* name;
            QByteArray bytes;
        } cases[] = {
            { "empty", {} },
            { "an unknown type", QByteArray(1, char(200)) },
            { "a frame cut short", frame.left(frame.size() - 1) },
            { "a frame with a byte more", frame + '\0' },
            { "a text longer than it may be", longText },
            { "a text that is not UTF-8", brokenText },
            { "a flag that is neither 0 nor 1", badBool },
            { "a kind out of range", badKind },
            { "a cache that is no number", nanCache },
            { "more ranges than a message holds", tooManyRanges },
            { "a message longer than any", QByteArray(kMaximumMessageSize + 1, char(101)) },
        };
        // Uses EXPECT so that one accepted message does not hide the rows after it.
        for (const auto& c : cases)
            EXPECT_FALSE(decodeEvent(c.bytes)) << c.name;
        // Every cut of every message is refused.
        for (const QByteArray& whole : { frame, vlc, failed, encode(MetadataResult { 1, 2.0, Frame {} }) }) {
            // Goes from the empty message up to one byte short of the whole. The metadata result
            // has both optional parts present, so cuts fall inside those as well.
            for (qsizetype length = 0; length < whole.size(); ++length)
                EXPECT_FALSE(decodeEvent(whole.left(length))) << "cut at " << length;
        }
        // The volume is a double right after the type byte, so bytes 1 to 8 are overwritten to
        // make it NaN.
        QByteArray badVolume = encode(SetVolume { 1 });
        for (int index = 0; index < 8; ++index)
            badVolume[1 + index] = char(0xff);
        EXPECT_FALSE(decodeCommand(badVolume)) << "a volume that is no number";
        QByteArray badPlayer = encode(OpenPlayer { PlayerKind::Vlc, kServed });
        // Byte 1 holds the player kind.
        badPlayer[1] = char(9);
        EXPECT_FALSE(decodeCommand(badPlayer)) << "a player kind that does not exist";
    }

    // Checks the bounds a frame message must meet before its slot is read: a slot index within the
    // ring, positive sides, rows long enough and made of whole 4-byte pixels, and all rows fitting
    // the slot.
    TEST(MediaWorkerProtocol, ARingHoldsOnlyPicturesThatFitASlotOfIt)
    {
        // A slot of 4096 bytes takes exactly 32 rows of 128 bytes, or 32 pixels each; a 33rd row
        // would need 4224. Valid slots are 0 to 2. In the last row of the table, 2^30 pixels of 4
        // bytes would wrap to 0 in 32 bits, so the sizes have to be worked out in a wider type.
        const RingLayout ring { 3, 4096 };
        const struct {
            const char* name;
            Frame frame;
            bool held;
        } cases[] = {
            { "a picture filling a slot", { 2, 0, QSize(32, 32), 128 }, true },
            { "rows padded", { 0, 0, QSize(30, 32), 128 }, true },
            { "one row too many", { 0, 0, QSize(32, 33), 128 }, false },
            { "a slot past the last", { 3, 0, QSize(1, 1), 4 }, false },
            { "no width", { 0, 0, QSize(0, 1), 4 }, false },
            { "a negative height", { 0, 0, QSize(1, -1), 4 }, false },
            { "rows shorter than their pixels", { 0, 0, QSize(8, 1), 28 }, false },
            { "rows not of whole pixels", { 0, 0, QSize(1, 1), 6 }, false },
            { "rows of no length", { 0, 0, QSize(1, 1), 0 }, false },
            { "sizes that overflow", { 0, 0, QSize(1 << 30, 1 << 30), std::numeric_limits<std::int32_t>::max() - 3 },
                false },
        };
        for (const auto& c : cases)
            EXPECT_EQ(ring.holds(c.frame), c.held) << c.name;

        // What a player's slot takes: a 4K picture, and any fitted picture.
        const RingLayout player = playerRingLayout();
        // A 4K picture has at least 15,360 bytes a row and 33,177,600 in all, here placed in slot
        // 2.
        EXPECT_TRUE(player.holds({ 2, 0, QSize(3840, 2160), bytesPerLineFor(3840) }));
        // Very large and very narrow sources. The budget counts pixels but the slot counts bytes,
        // so the fitted size is checked with its real row length.
        for (const QSize source : { QSize(7680, 4320), QSize(16384, 16384), QSize(16384, 2), QSize(5, 16384) }) {
            const QSize fitted = fittedFrameSize(source, {}, player.pixelBudget());
            EXPECT_TRUE(player.holds({ 0, 0, fitted, bytesPerLineFor(fitted.width()) }))
                << source.width() << "x" << source.height();
        }
    }

    // An empty largest size and a budget of 0 each mean no limit, and a source smaller than the
    // limits is left as it is.
    TEST(MediaWorkerProtocol, PicturesAreFittedIntoTheLargestSizeAndTheBudget)
    {
        // The budget limits the area, so each side shrinks by the square root: a quarter of the
        // pixels, 518,400, gives half of each side, 960 by 540. Fitting 4 by 3 into 1 by 1 would
        // leave a height of 0.75, and a side must not drop to 0. An invalid source stays invalid.
        const struct {
            QSize source;
            QSize largest;
            std::int64_t budget;
            QSize expected;
        } cases[] = {
            { QSize(640, 360), QSize(), 0, QSize(640, 360) },
            { QSize(640, 360), QSize(1920, 1080), 0, QSize(640, 360) },
            { QSize(1920, 1080), QSize(960, 960), 0, QSize(960, 540) },
            { QSize(1920, 1080), QSize(), 1920 * 1080 / 4, QSize(960, 540) },
            { QSize(4, 3), QSize(1, 1), 0, QSize(1, 1) },
            { QSize(), QSize(10, 10), 0, QSize() },
        };
        for (const auto& c : cases)
            EXPECT_EQ(fittedFrameSize(c.source, c.largest, c.budget), c.expected)
                << c.source.width() << "x" << c.source.height();
    }

    // Accepted is plain http to a numeric loopback address with an explicit port and no user name.
    // The name localhost is refused too, since what it points to depends on name resolution.
    TEST(MediaWorkerProtocol, TheWorkerReadsOnlyLoopbackHttp)
    {
        const struct {
            const char* url;
            bool served;
        } cases[] = {
            { "http://127.0.0.1:4321/media-1.mkv", true },
            { "http://[::1]:4321/media-1.mkv", true },
            { "http://127.0.0.1/media-1.mkv", false },
            { "https://127.0.0.1:4321/media-1.mkv", false },
            { "http://localhost:4321/media-1.mkv", false },
            { "http://10.0.0.2:4321/media-1.mkv", false },
            { "http://user@127.0.0.1:4321/media-1.mkv", false },
            { "file:///home/user/Downloads/movie.mkv", false },
            { "", false },
        };
        for (const auto& c : cases)
            EXPECT_EQ(isServedMediaUrl(QUrl(QString::fromLatin1(c.url))), c.served) << c.url;
    }

    // Follows slots through three states: free, being written after acquire(), and shown after
    // markPresented(). The argument of acquire() is the slot shown last, and the search starts at
    // the one after it.
    TEST(WorkerFrameRingTest, SlotsAlternateAndAShownSlotWaitsForItsRelease)
    {
        const RingLayout layout { 3, 4096 };
        const int descriptor = ::memfd_create("ring-test", MFD_CLOEXEC);
        ASSERT_GE(descriptor, 0);
        // One byte short of the layout. Touching mapped memory beyond the end of the file would
        // raise SIGBUS, so map() has to check the size beforehand.
        ASSERT_EQ(::ftruncate(descriptor, layout.totalBytes() - 1), 0);
        EXPECT_FALSE(WorkerFrameRing::map(descriptor, layout)) << "a ring shorter than its layout";
        ASSERT_EQ(::ftruncate(descriptor, layout.totalBytes()), 0);
        // The descriptor can be closed right after this, because a mapping outlives the descriptor
        // it was made from.
        const std::unique_ptr<WorkerFrameRing> ring = WorkerFrameRing::map(descriptor, layout);
        ::close(descriptor);
        ASSERT_TRUE(ring);

        EXPECT_EQ(ring->acquire(), 0u);
        ring->markPresented(0);
        EXPECT_EQ(ring->acquire(0u), 1u) << "the one after the last shown";
        ring->markPresented(1);
        // Slots 0 and 1 are now shown and 2 is being written, so the next request finds nothing.
        EXPECT_EQ(ring->acquire(1u), 2u);
        EXPECT_EQ(ring->acquire(2u), std::nullopt) << "every slot written or shown";
        ring->releasePresented(2);
        EXPECT_EQ(ring->acquire(2u), std::nullopt) << "a slot being written is not the client's to release";
        // Frees a slot that was acquired but not shown, which releasePresented() just declined to
        // do.
        ring->giveBack(2);
        ring->releasePresented(0);
        // Slots 0 and 2 are free and 1 is shown. Starting after 1 gives 2; starting after 2 wraps
        // round to 0.
        EXPECT_EQ(ring->acquire(1u), 2u);
        EXPECT_EQ(ring->acquire(2u), 0u);

        // The image takes up the whole of slot 0, 32 rows of 128 bytes, and must use the slot's
        // memory directly. Had it been a copy, the fill would not appear in slotMemory(). One row
        // more exceeds the slot and yields a null image.
        QImage picture = ring->image(0, QSize(32, 32), 128);
        ASSERT_FALSE(picture.isNull());
        picture.fill(Qt::red);
        EXPECT_EQ(reinterpret_cast<const QRgb*>(ring->slotMemory(0))[0], qRgb(255, 0, 0)) << "drawn in place";
        EXPECT_TRUE(ring->image(0, QSize(32, 33), 128).isNull());
    }

} // namespace
} // namespace vx::mediaworker
