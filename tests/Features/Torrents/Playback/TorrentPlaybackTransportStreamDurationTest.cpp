// A transport stream's duration from the clock at both ends of the file:
// streams made by ffmpeg against ffprobe, byte-exact streams built here for
// every rule of the clock parsers, and the probe over a buffer source whose
// bytes become verified while it waits.

#include "Features/Torrents/Playback/TorrentPlaybackTransportStreamDuration.h"

#include "Features/Torrents/Playback/TorrentPlaybackFailure.h"
#include "Shared/Concurrency/CancellableSleep.h"
#include "support/ProbeProcess.h"
#include "support/TestSandbox.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace vx::test {
namespace {

    namespace Ts = TorrentPlaybackTransportStreamDuration;
    using namespace std::chrono_literals;
    using Clock = std::chrono::steady_clock;

    // The PCR base is a 33-bit count at 90 kHz, so it starts again from 0 after 8589934592 ticks,
    // about 26.5 hours. The builder reduces each clock by this value before writing it.
    constexpr std::uint64_t wrap = std::uint64_t(1) << 33;
    constexpr std::uint16_t clockPID = 0x100;

    // One transport packet as the builder writes it.
    struct Packet {
        // The default is a stream other than clockPID, so a packet that carries no clock counts as
        // foreign data unless a generator moves it. That is why a discontinuity on packet 501 of
        // an even stream leaves the clock stream alone while one on packet 500 hits it.
        std::uint16_t pid = 0x101;
        std::optional<std::uint64_t> clock; // PCR base; written with an adaptation field
        bool discontinuity = false;
        bool sync = true;
    };

    // `count` packets of `packetSize` bytes: 192-byte packets carry a 4-byte
    // prefix, 204-byte ones 16 bytes of parity after the packet.
    QByteArray transportStream(int packetSize, int count, const std::function<Packet(int)>& packetAt)
    {
        // Only the 192-byte form moves the sync byte away from the packet's start. The 16 trailing
        // bytes of the 204-byte form need no code, because the buffer starts out zeroed and the
        // loop writes 188 bytes per packet.
        const int prefix = packetSize == 192 ? 4 : 0;
        QByteArray out(qsizetype(packetSize) * count, '\0');
        for (int index = 0; index < count; ++index) {
            const Packet p = packetAt(index);
            auto* b = reinterpret_cast<std::uint8_t*>(out.data()) + qsizetype(index) * packetSize + prefix;
            std::fill(b, b + 188, 0xFF);
            b[0] = p.sync ? 0x47 : 0x46;
            // The upper three bits stay clear, so a built packet never carries the transport error
            // flag; a test that wants it patches this byte afterwards.
            b[1] = std::uint8_t((p.pid >> 8) & 0x1F);
            b[2] = std::uint8_t(p.pid & 0xFF);
            const bool adaptation = p.clock || p.discontinuity;
            // 0x30 announces an adaptation field followed by payload, 0x10 payload alone. The low
            // four bits are the continuity counter, taken from the packet's index.
            b[3] = std::uint8_t((adaptation ? 0x30 : 0x10) | (index & 0x0F));
            if (!adaptation)
                continue;
            // The length byte does not count itself: one flags byte plus six clock bytes make 7,
            // and a discontinuity flag without a clock needs the flags byte alone.
            b[4] = p.clock ? 7 : 1;
            b[5] = std::uint8_t((p.discontinuity ? 0x80 : 0) | (p.clock ? 0x10 : 0));
            if (p.clock) {
                // Reducing here lets generators count straight past the wrap: a clock given as
                // 5000 + wrap is written as 5000.
                const std::uint64_t base = *p.clock % wrap;
                // The extension counts 0 to 299 within one base tick and varies by packet so that
                // it cannot pass unnoticed. Packet 5999 carries 299, about 0.000011 s, yet the
                // expected durations hold to 1e-9 s, so the probe has to work from the base alone.
                const int extension = index % 300;
                b[6] = std::uint8_t(base >> 25);
                b[7] = std::uint8_t(base >> 17);
                b[8] = std::uint8_t(base >> 9);
                b[9] = std::uint8_t(base >> 1);
                // This byte holds three things: the lowest bit of the base on top, six reserved
                // bits set to one, and the ninth bit of the extension at the bottom. Extension 299
                // therefore puts a 1 here and 43 in the next byte.
                b[10] = std::uint8_t(((base & 1) << 7) | 0x7E | (extension >> 8));
                b[11] = std::uint8_t(extension & 0xFF);
            }
        }
        return out;
    }

    // A clock reference every `every` packets and on the last one, running
    // evenly from `first` to `last` (modulo 2^33, so `last` may have wrapped).
    std::function<Packet(int)> evenClock(int count, std::uint64_t first, std::uint64_t last, int every = 50)
    {
        // The unsigned subtraction may run below zero, which does no harm because 2^64 is a
        // multiple of 2^33. From wrap - 90000 to 89999 the span comes out as 179999 ticks, one
        // tick short of 2 s.
        const std::uint64_t span = (last - first) % wrap;
        return [=](int index) {
            Packet p;
            // The last packet gets a clock whatever its index, so the final sample is exactly
            // `last` and a test can state its duration without working out where the last regular
            // clock fell.
            if (index % every == 0 || index == count - 1) {
                p.pid = clockPID;
                // Over 6000 packets and 60 s, neighbouring clocks lie about 45007 ticks apart,
                // roughly half a second and far below the 10 s step the parser still accepts. At
                // the last index the quotient is the whole span, so rounding cannot shift the end.
                p.clock = (first + std::uint64_t((long double)span * index / (count - 1))) % wrap;
            }
            return p;
        };
    }

    // A clock reference every 50 packets, each `step` ticks after the one
    // before, plus `extra` ticks from packet `from` on.
    std::function<Packet(int)> steppedClock(std::uint64_t step, int from = 0, std::uint64_t extra = 0)
    {
        // The extra ticks lengthen a single step. With step 900000, from 1000 and extra 1, packet
        // 950 carries 17100000 and packet 1000 carries 18000001, a step of 900001; later steps are
        // 900000 again. Over 6000 packets the last clock sits on packet 5950, which is 119 steps
        // or 1190 s.
        return [=](int index) {
            Packet p;
            if (index % 50 == 0) {
                p.pid = clockPID;
                p.clock = std::uint64_t(index / 50) * step + (index >= from ? extra : 0);
            }
            return p;
        };
    }

    QByteArray evenStream(int packetSize, int count, std::uint64_t first, std::uint64_t last)
    {
        return transportStream(packetSize, count, evenClock(count, first, last));
    }

    Ts::ByteWindow bytesOf(const QByteArray& data)
    {
        // The window is built from the array's own pointer and length, so the array has to live
        // for as long as the window is in use. A temporary passed within a single call expression
        // lasts long enough.
        return { reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size()) };
    }

    // A file held in memory, verified in the ranges the test opens. A read
    // waits (polling on the steady clock) until its whole range is verified,
    // the deadline passes or the token is cancelled, as the byte-range reader
    // does; `failure` makes the n-th read throw instead.
    class BufferSource : public TorrentPlaybackVerifiedRangeSource {
    public:
        struct Read {
            TorrentStreamByteRange range;
            Clock::time_point deadline;
        };

        explicit BufferSource(QByteArray data, bool verified = true)
            : data_(std::move(data))
        {
            if (verified)
                verify({ 0, data_.size() });
        }

        // Ranges are kept as given and are not merged. A read that spans two adjoining ranges
        // would go on waiting, so a test has to open one range that covers the whole read.
        void verify(TorrentStreamByteRange range) { verified_.append(range); }
        const QList<Read>& reads() const { return reads_; }
        std::function<void(int readIndex)> onRead; // may throw

        QCoro::Task<QByteArray> readVerifiedRange(
            TorrentStreamByteRange range, Clock::time_point deadline, CancellationToken cancellation) override
        {
            // The read is recorded before anything below can throw, so a refused, failed or
            // timed-out read still counts in reads(). The tests rely on this to tell how far the
            // probe got.
            reads_.append({ range, deadline });
            // The hook gets the zero-based index of the read just recorded: 0 is the head and 1
            // the tail. What it throws leaves through this coroutine and reaches the probe at its
            // await.
            if (onRead)
                onRead(int(reads_.size()) - 1);
            // An empty range is refused as well as one outside the data, so a probe that asks for
            // zero bytes shows up as an error and not as an empty answer.
            if (range.start < 0 || range.end > data_.size() || range.start >= range.end)
                throw TorrentPlaybackException(TorrentPlaybackError::InvalidByteRange);
            // The range is checked ahead of the deadline and the token, so verified bytes are
            // handed over even when the time is up or the caller has cancelled.
            // CancellationDuringTheLastReadEndsTheProbe depends on that order.
            while (!isVerified(range)) {
                if (Clock::now() >= deadline)
                    throw TorrentPlaybackException(TorrentPlaybackError::TimedOutWaitingForData);
                // Sleeping in a coroutine leaves the event loop free, so a test can call verify()
                // on the same thread while the read is waiting.
                co_await sleepFor(10ms, cancellation);
                if (cancellation.isCancelled())
                    throw TorrentPlaybackCancelled();
            }
            co_return data_.mid(range.start, range.end - range.start);
        }

    private:
        bool isVerified(TorrentStreamByteRange range) const
        {
            // One single range has to enclose the request; touching its edges is enough, since
            // ends are exclusive.
            return std::any_of(verified_.cbegin(), verified_.cend(),
                [&](const TorrentStreamByteRange& v) { return v.start <= range.start && range.end <= v.end; });
        }

        QByteArray data_;
        QList<TorrentStreamByteRange> verified_;
        QList<Read> reads_;
    };

    // What a probe ended with: a duration (absent or not) or the exception.
    struct Outcome {
        // Tells a finished probe without a duration from one still running, as both leave
        // `seconds` and `failure` empty.
        bool done = false;
        std::optional<double> seconds;
        std::exception_ptr failure;
    };

    // The probe runs on its own while the test spins the event loop, so `source` and `outcome`,
    // both taken by reference, must stay alive until `done` is set.
    QCoro::Task<> runProbe(BufferSource& source, qint64 fileSize, std::chrono::duration<double> timeout,
        CancellationToken token, Outcome& outcome)
    {
        try {
            outcome.seconds = co_await Ts::duration(source, fileSize, timeout, std::move(token));
        } catch (...) {
            // Callers drop the task without awaiting it, so an exception has to be stored here or
            // no test would see it.
            outcome.failure = std::current_exception();
        }
        // Set last and on both paths, so whoever sees `done` also sees the final result or
        // failure.
        outcome.done = true;
    }

    Outcome probeOutcome(
        BufferSource& source, qint64 fileSize, std::chrono::duration<double> timeout, CancellationToken token = {})
    {
        Outcome outcome;
        // A QCoro task starts at once and goes on after its handle is dropped. With a fully
        // verified source it may be finished before this call returns; otherwise the wait below
        // drives it.
        runProbe(source, fileSize, timeout, std::move(token), outcome);
        EXPECT_TRUE(waitUntil([&] { return outcome.done; }, 30s));
        return outcome;
    }

    std::optional<double> probe(BufferSource& source, qint64 fileSize, std::chrono::duration<double> timeout = 5s)
    {
        const Outcome outcome = probeOutcome(source, fileSize, timeout);
        // For tests where an absent duration is a legitimate answer but an exception is not. Those
        // that expect an exception go through failureOf() instead.
        EXPECT_FALSE(outcome.failure) << "the probe failed";
        return outcome.seconds;
    }

    std::string text(const std::optional<double>& seconds)
    {
        return seconds ? std::to_string(*seconds) : std::string("absent");
    }

    // ---- The clock rules, through the probe over whole files -------------

    TEST(TransportStreamDurationTest, FilesThroughTheProbe)
    {
        const std::uint64_t second = 90000;
        const auto concat = [](QByteArray a, const QByteArray& b) { return a + b; };
        // Ticks that jump in the middle of the file, where neither window looks.
        const auto jumpInMiddle = [&](int count, std::uint64_t headFirst, std::uint64_t tailLast) {
            // The first half counts up from `headFirst` and the second half back from `tailLast`,
            // 900 ticks a packet. With 9000 packets the jump falls at byte 846000, past the head's
            // end at 524288 and before the tail, which starts beyond 1167000. Each window looks
            // steady by itself, and a long duration needs no huge file.
            return transportStream(188, count, [=](int index) {
                Packet p;
                if (index % 50 == 0 || index == count - 1) {
                    p.pid = clockPID;
                    p.clock = index < count / 2 ? headFirst + std::uint64_t(index) * 900
                                                : tailLast - std::uint64_t(count - 1 - index) * 900;
                }
                return p;
            });
        };
        // 60 s of 188-byte packets, changed packet by packet.
        const auto sixty = [&](std::function<void(int, Packet&)> change) {
            // The change sees each packet after its clock is set and before it is written, so it
            // can move, drop or flag it. The file is 1128000 bytes long, large enough for a tail
            // window apart from the head.
            const auto clock = evenClock(6000, 0, 60 * second);
            return transportStream(188, 6000, [&](int i) {
                Packet p = clock(i);
                change(i, p);
                return p;
            });
        };
        struct Case {
            const char* label;
            QByteArray file;
            std::optional<double> seconds;
            // How many reads the probe should make, which shows where it decided. One read means
            // the head already ruled out an answer or held the whole file; two mean the tail was
            // needed.
            int reads;
        };
        // Sizes sit right at the limits. 2127 packets and 124 bytes of filler give 400000 bytes,
        // which fit the head window. 2788 packets and 156 bytes give 524300, just 12 bytes more
        // than the head, where the probe gives up without a second read. 86400 s is 7776000000
        // ticks, still below the wrap, so the 24-hour limit is tested without wrapping.
        const Case cases[] = {
            { "188-byte packets, 900 to 900 + 60 s", evenStream(188, 6000, 900, 900 + 60 * second), 60.0, 2 },
            { "the clock wraps once between head and tail", evenStream(188, 6000, wrap - second, second - 1),
                (2.0 * second - 1) / second, 2 },
            { "192-byte packets", evenStream(192, 6000, 0, 60 * second), 60.0, 2 },
            { "204-byte packets", evenStream(204, 6000, 0, 60 * second), 60.0, 2 },
            { "steps of exactly 10 s are steady", transportStream(188, 6000, steppedClock(900000)), 1190.0, 2 },
            { "one head step of 900001 ticks", transportStream(188, 6000, steppedClock(900000, 1000, 1)), std::nullopt,
                1 },
            { "a 400000-byte file: the head is the tail, one read",
                evenStream(188, 2127, 0, 8 * second) + QByteArray(124, '\xFF'), 8.0, 1 },
            { "524300 bytes of 188-byte packets: tail start 0, absent after one read",
                evenStream(188, 2788, 0, 8 * second) + QByteArray(524300 - 2788 * 188, '\xFF'), std::nullopt, 1 },
            { "head first and tail last on one tick value", jumpInMiddle(9000, 5000, 5000 + wrap), std::nullopt, 2 },
            { "exactly 24 hours", jumpInMiddle(9000, 0, 86400 * second), 86400.0, 2 },
            { "one tick more than 24 hours", jumpInMiddle(9000, 0, 86400 * second + 1), std::nullopt, 2 },
            { "no sync byte anywhere", QByteArray(700000, '\x11'), std::nullopt, 1 },
            { "a missing sync byte in the head", sixty([](int i, Packet& p) { p.sync = i != 100; }), std::nullopt, 1 },
            { "a missing sync byte in the tail", sixty([](int i, Packet& p) { p.sync = i != 5900; }), std::nullopt, 2 },
            { "clocks on two streams", sixty([](int i, Packet& p) {
                 // Clocks on packets 0, 100, 200 go to the second stream while 50, 150, 250 stay
                 // on the first. Each series would be steady alone; having two in the head is what
                 // leaves the duration absent.
                 if (p.clock && i % 100 == 0)
                     p.pid = 0x200;
             }),
                std::nullopt, 1 },
            { "one discontinuity on the clock stream", sixty([](int i, Packet& p) { p.discontinuity = i == 500; }),
                std::nullopt, 1 },
            { "a discontinuity on another stream does not matter",
                sixty([](int i, Packet& p) { p.discontinuity = i == 501; }), 60.0, 2 },
            { "two head samples only", sixty([](int i, Packet& p) {
                 // The head holds packets 0 to 2787 whole, as 2788 times 188 is 524144. Keeping
                 // the clocks on 0 and 1000 leaves two samples, one fewer than a steady series
                 // needs, while the tail keeps all of its own.
                 if (i < 2788 && i != 0 && i != 1000)
                     p.clock.reset();
             }),
                std::nullopt, 1 },
            { "the tail's clock on another stream", sixty([](int i, Packet& p) {
                 // Packet 3000 lies between the two windows, so the head has its clock on one
                 // stream and the tail on another, each series intact.
                 if (p.clock && i > 3000)
                     p.pid = 0x200;
             }),
                std::nullopt, 2 },
            { "188-byte head, 192-byte tail",
                concat(evenStream(188, 3000, 0, 30 * second), evenStream(192, 3000, 30 * second, 60 * second)),
                std::nullopt, 2 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            BufferSource source(c.file);
            const auto seconds = probe(source, c.file.size());
            if (c.seconds) {
                ASSERT_TRUE(seconds.has_value());
                // A single tick is about 0.000011 s, so this tolerance absorbs floating-point
                // rounding but not an answer that is one tick off.
                EXPECT_NEAR(*seconds, *c.seconds, 1e-9);
            } else {
                EXPECT_FALSE(seconds.has_value()) << text(seconds);
            }
            // Fatal on a mismatch, because the lines below index into the recorded reads.
            ASSERT_EQ(source.reads().size(), c.reads);
            EXPECT_EQ(source.reads()[0].range, (TorrentStreamByteRange { 0, std::min<qint64>(c.file.size(), 524288) }));
            if (c.reads == 2) {
                // The tail's start depends on the packet size, so the layout is found again from
                // the same head bytes the probe was given. Every case with two reads has a head
                // whose layout can be detected, which the dereference needs.
                const int packetSize = Ts::detectPacketLayout(bytesOf(c.file.left(524288)))->packetSize;
                EXPECT_EQ(source.reads()[1].range,
                    (TorrentStreamByteRange { Ts::tailWindowStart(c.file.size(), packetSize), c.file.size() }));
                EXPECT_LE(source.reads()[1].range.end - source.reads()[1].range.start, Ts::largestTailBytes);
                // The tail gets what is left of the one time-out and not a fresh one.
                EXPECT_EQ(source.reads()[1].deadline, source.reads()[0].deadline);
            }
        }
    }

    // ---- The pure functions on their own ---------------------------------

    // Byte `at` of packet `index` in a stream of 188-byte packets.
    void patch(QByteArray& stream, int index, int at, std::uint8_t value)
    {
        // Counts from the sync byte as byte 0 and fits streams without a prefix only: the PID is
        // in bytes 1 and 2, the adaptation length in 4, its flags in 5 and the clock in 6 to 11.
        stream[qsizetype(index) * 188 + at] = char(value);
    }

    TEST(TransportStreamDurationTest, PacketLayoutDetection)
    {
        const QByteArray plain = evenStream(188, 20, 0, 90000);
        struct Case {
            const char* label;
            QByteArray window;
            std::optional<Ts::PacketLayout> layout;
        };
        // Eight sync bytes at equal distance settle a layout, and the second number is where the
        // first of them stands. In 7 * 188 + 1 = 1317 bytes the eighth is the final byte, at 1316;
        // one byte less leaves seven and no layout.
        const Case cases[] = {
            { "188 from the first byte", plain, Ts::PacketLayout { 188, 0 } },
            { "192: the sync byte behind the 4-byte prefix", evenStream(192, 20, 0, 90000),
                Ts::PacketLayout { 192, 4 } },
            { "204", evenStream(204, 20, 0, 90000), Ts::PacketLayout { 204, 0 } },
            { "188 behind 5 bytes of junk", QByteArray(5, '\x00') + plain, Ts::PacketLayout { 188, 5 } },
            { "eighth sync byte is the window's last byte", plain.left(7 * 188 + 1), Ts::PacketLayout { 188, 0 } },
            { "seven packets' worth only", plain.left(7 * 188), std::nullopt },
            { "empty", QByteArray(), std::nullopt },
            { "no sync byte", QByteArray(4000, '\x47' + 1), std::nullopt },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            EXPECT_EQ(Ts::detectPacketLayout(bytesOf(c.window)), c.layout);
        }
    }

    TEST(TransportStreamDurationTest, ClockSampleCollection)
    {
        // Ten packets, a clock reference on 0, 3 and 6 (ticks 0, 3000, 6000)
        // on the clock stream.
        const auto base = [] {
            return transportStream(188, 10, [](int index) {
                Packet p;
                // Packet 9 stays without a clock on purpose: the case that breaks its sync byte
                // shows that a packet with no sample to give can still condemn the window.
                if (index % 3 == 0 && index < 9) {
                    p.pid = clockPID;
                    p.clock = std::uint64_t(index) * 1000;
                }
                return p;
            });
        };
        const auto samples = [](std::initializer_list<int> packets) {
            std::vector<Ts::ClockSample> out;
            // The offset is counted in the file and not in the window: with the window placed at
            // 1000, packet 3 is expected at 1564 with tick 3000.
            for (const int index : packets)
                out.push_back({ 1000 + index * 188, std::uint64_t(index) * 1000 });
            return Ts::ClockSamples { { clockPID, out } };
        };
        struct Case {
            const char* label;
            std::function<void(QByteArray&)> change;
            std::optional<Ts::ClockSamples> result;
        };
        // Three outcomes must stay apart. A packet that is well formed but of no use loses its own
        // sample, damage makes the whole result absent, and a discontinuity removes its stream,
        // leaving an empty set. The length limit follows from the packet: 4 header bytes, the
        // length byte and 183 more fill 188, so 184 would run past the end.
        const Case cases[] = {
            { "offsets counted from the window's place in the file", [](QByteArray&) {}, samples({ 0, 3, 6 }) },
            { "a transport error skips the packet", [](QByteArray& s) { patch(s, 3, 1, 0x80 | 0x01); },
                samples({ 0, 6 }) },
            { "the null stream is skipped", [](QByteArray& s) { patch(s, 3, 1, 0x1F), patch(s, 3, 2, 0xFF); },
                samples({ 0, 6 }) },
            { "no adaptation field, no sample", [](QByteArray& s) { patch(s, 3, 3, 0x10); }, samples({ 0, 6 }) },
            { "an empty adaptation field is skipped", [](QByteArray& s) { patch(s, 3, 4, 0); }, samples({ 0, 6 }) },
            { "an adaptation field too short for a clock", [](QByteArray& s) { patch(s, 3, 4, 6); },
                samples({ 0, 6 }) },
            { "adaptation field of 183 bytes", [](QByteArray& s) { patch(s, 3, 4, 183); }, samples({ 0, 3, 6 }) },
            { "adaptation field of 184 bytes: damaged", [](QByteArray& s) { patch(s, 3, 4, 184); }, std::nullopt },
            { "clock extension 299", [](QByteArray& s) { patch(s, 3, 10, 0x7F), patch(s, 3, 11, 299 - 256); },
                samples({ 0, 3, 6 }) },
            { "clock extension 300: damaged", [](QByteArray& s) { patch(s, 3, 10, 0x7F), patch(s, 3, 11, 300 - 256); },
                std::nullopt },
            { "a missing sync byte: damaged", [](QByteArray& s) { patch(s, 9, 0, 0x48); }, std::nullopt },
            { "a rest shorter than a packet is not read", [](QByteArray& s) { s.append(QByteArray(187, '\x00')); },
                samples({ 0, 3, 6 }) },
            { "a discontinuity drops the whole stream", [](QByteArray& s) { patch(s, 6, 5, 0x80 | 0x10); },
                Ts::ClockSamples {} },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            QByteArray window = base();
            c.change(window);
            EXPECT_EQ(Ts::collectClockSamples(bytesOf(window), 1000, 188, 0), c.result);
        }

        // The whole 33-bit base, and a discontinuity on one stream sparing another.
        QByteArray two = transportStream(188, 4, [](int index) {
            Packet p;
            p.pid = index < 2 ? 0x100 : 0x200;
            // Packet 0 carries 2^33 - 1, with all 33 bits set, so a parser that drops the top or
            // the bottom bit of the base gives a wrong tick here.
            p.clock = (std::uint64_t(1) << 33) - 1 - std::uint64_t(index);
            // The flag is on packet 3, so stream 0x200 also loses the sample of packet 2, which
            // came before it, while stream 0x100 keeps both of its own.
            p.discontinuity = index == 3;
            return p;
        });
        EXPECT_EQ(Ts::collectClockSamples(bytesOf(two), 0, 188, 0),
            (Ts::ClockSamples { { 0x100, { { 0, wrap - 1 }, { 188, wrap - 2 } } } }));
        // Starting at the second packet leaves out the first sample, but the remaining offset is
        // still 188, counted from the window's start.
        EXPECT_EQ(Ts::collectClockSamples(bytesOf(two), 0, 188, 188),
            (Ts::ClockSamples { { 0x100, { { 188, wrap - 2 } } } }));
        // A negative start and a packet size other than the known ones are refused with an absent
        // result, which differs from an empty set of samples.
        EXPECT_EQ(Ts::collectClockSamples(bytesOf(two), 0, 188, -1), std::nullopt);
        EXPECT_EQ(Ts::collectClockSamples(bytesOf(two), 0, 187, 0), std::nullopt);
    }

    TEST(TransportStreamDurationTest, SteadySeries)
    {
        struct Case {
            const char* label;
            std::vector<std::uint64_t> ticks;
            bool steady;
        };
        // Steps are taken modulo 2^33. From wrap - 2 over wrap - 1 and 0 to 100 they are 1, 1 and
        // 100, so the wrap is harmless. From 200 back to 150 the step becomes 2^33 - 50, far above
        // the 900000 allowed. At least three samples are needed and some time has to pass between
        // them.
        const Case cases[] = {
            { "empty", {}, false },
            { "two samples", { 0, 100 }, false },
            { "three samples, steps of 10 s", { 0, 900000, 1800000 }, true },
            { "one step of 900001", { 0, 900000, 1800001 }, false },
            { "no time passes", { 7, 7, 7 }, false },
            { "across the wrap", { wrap - 2, wrap - 1, 0, 100 }, true },
            { "a step back is a long step forward", { 100, 200, 150 }, false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            std::vector<Ts::ClockSample> series;
            for (const std::uint64_t t : c.ticks)
                series.push_back({ std::int64_t(series.size()) * 188, t });
            EXPECT_EQ(Ts::isSteadyClockSeries(series), c.steady);
        }
    }

    TEST(TransportStreamDurationTest, WindowsMustSitWhereTheProbeReadsThem)
    {
        const QByteArray file = evenStream(188, 6000, 0, 60 * 90000);
        const qint64 size = file.size();
        const qint64 tailStart = Ts::tailWindowStart(size, 188);
        const QByteArray head = file.left(524288);
        const QByteArray tail = file.mid(tailStart);
        struct Case {
            const char* label;
            QByteArray head;
            QByteArray tail;
            qint64 tailOffset;
            qint64 fileSize;
            bool answers;
        };
        // The longest tail accepted is 524492 bytes, 204 more than the head's limit. That tail
        // begins inside a packet, with 160 bytes before its first sync byte, and still gives an
        // answer, so a tail need not start on a packet boundary. In the negative-offset case the
        // file size is chosen so that offset plus tail length still match it, which leaves the
        // sign as the thing refused.
        const Case cases[] = {
            { "as read", head, tail, tailStart, size, true },
            { "a head one byte too long", file.left(524289), tail, tailStart, size, false },
            { "a tail of 524492 bytes", head, file.right(524492), size - 524492, size, true },
            { "a tail of 524493 bytes", head, file.right(524493), size - 524493, size, false },
            { "a tail that stops short of the end", head, tail, tailStart, size + 1, false },
            { "a tail offset past the end", head, QByteArray(), size + 1, size, false },
            { "a negative tail offset", head, tail, -1, size - tailStart - 1, false },
            { "a head longer than the file", file.left(1000), file.left(999), 0, 999, false },
            { "an empty file", QByteArray(), QByteArray(), 0, 0, false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            // This overload works on two windows already in memory and reads nothing, so it has to
            // check their places and lengths against the file size by itself.
            const auto seconds = Ts::duration(bytesOf(c.head), bytesOf(c.tail), c.tailOffset, c.fileSize);
            EXPECT_EQ(seconds.has_value(), c.answers) << text(seconds);
        }
    }

    // ---- The probe: reads, deadline, waiting and failures ----------------

    const QByteArray& sixtySeconds()
    {
        // Built once on first use and shared by the tests below. The reference stays valid for the
        // whole run.
        static const QByteArray file = evenStream(188, 6000, 0, 60 * 90000);
        return file;
    }

    TEST(TransportStreamDurationTest, NothingToReadOrNoTimeGivesNoDurationWithoutAnyRead)
    {
        const double infinity = std::numeric_limits<double>::infinity();
        const double notANumber = std::numeric_limits<double>::quiet_NaN();
        struct Case {
            const char* label;
            qint64 fileSize;
            double timeout;
        };
        const Case cases[] = {
            { "time-out 0", sixtySeconds().size(), 0 },
            { "negative time-out", sixtySeconds().size(), -1 },
            { "infinite time-out", sixtySeconds().size(), infinity },
            { "time-out not a number", sixtySeconds().size(), notANumber },
            { "empty file", 0, 5 },
            { "negative size", -1, 5 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            // The source always holds a complete, verified file, so an absent duration can come
            // only from the size or the time-out passed in. The empty read list shows that these
            // are checked before the source is touched.
            BufferSource source(sixtySeconds());
            EXPECT_EQ(probe(source, c.fileSize, std::chrono::duration<double>(c.timeout)), std::nullopt);
            EXPECT_TRUE(source.reads().isEmpty());
        }
    }

    TEST(TransportStreamDurationTest, BothReadsShareOneDeadlineOnTheSteadyClock)
    {
        BufferSource source(sixtySeconds());
        const Clock::time_point before = Clock::now();
        EXPECT_EQ(probe(source, sixtySeconds().size(), 30s), 60.0);
        const Clock::time_point after = Clock::now();
        ASSERT_EQ(source.reads().size(), 2);
        EXPECT_EQ(source.reads()[0].deadline, source.reads()[1].deadline);
        // The probe takes its start time somewhere between `before` and `after`, so the deadline
        // has to lie between those two plus 30 s.
        EXPECT_GE(source.reads()[0].deadline, before + 30s);
        EXPECT_LE(source.reads()[0].deadline, after + 30s);

        // A time-out too long to add to the clock waits without end.
        BufferSource endless(sixtySeconds());
        // Unlike an infinite time-out, which is refused, a finite one beyond the clock's range is
        // accepted and becomes the latest time point the clock can hold. Converting 1e300 s to
        // clock ticks directly would overflow.
        EXPECT_EQ(probe(endless, sixtySeconds().size(), std::chrono::duration<double>(1e300)), 60.0);
        EXPECT_EQ(endless.reads()[0].deadline, Clock::time_point::max());
    }

    TEST(TransportStreamDurationTest, WaitsForTheTailToBeVerifiedThenAnswers)
    {
        BufferSource source(sixtySeconds(), false);
        source.verify({ 0, 524288 });
        Outcome outcome;
        runProbe(source, sixtySeconds().size(), 20s, {}, outcome);
        // The tail read is recorded before it starts waiting, so two recorded reads mean that the
        // head is done and the probe now hangs on the tail.
        ASSERT_TRUE(waitUntil([&] { return source.reads().size() == 2; }));
        // The source looks again every 10 ms, so this gives a wrong early answer ample time to
        // appear.
        spinEventLoop(150ms);
        EXPECT_FALSE(outcome.done) << "answered before the tail was verified";

        // One range from the head's end to the file's end encloses the tail window, which starts
        // later, so the waiting read is satisfied at its next look.
        source.verify({ 524288, sixtySeconds().size() });
        ASSERT_TRUE(waitUntil([&] { return outcome.done; }));
        EXPECT_FALSE(outcome.failure);
        EXPECT_EQ(outcome.seconds, 60.0);
    }

    std::exception_ptr failureOf(
        BufferSource& source, qint64 fileSize, std::chrono::duration<double> timeout, CancellationToken token = {})
    {
        return probeOutcome(source, fileSize, timeout, std::move(token)).failure;
    }

    // Gives the playback error carried by a failure, or nothing for an exception of another kind.
    // The pointer must not be null, since rethrowing a null one is undefined; the tests assert
    // that first.
    std::optional<TorrentPlaybackError> playbackError(const std::exception_ptr& failure)
    {
        try {
            std::rethrow_exception(failure);
        } catch (const TorrentPlaybackException& e) {
            return e.error();
        } catch (...) {
        }
        return std::nullopt;
    }

    bool isCancellation(const std::exception_ptr& failure)
    {
        try {
            std::rethrow_exception(failure);
        } catch (const TorrentPlaybackCancelled&) {
            return true;
        } catch (...) {
        }
        return false;
    }

    TEST(TransportStreamDurationTest, TheTailNeverVerifiedTimesOut)
    {
        BufferSource source(sixtySeconds(), false);
        source.verify({ 0, 524288 });
        // The head is verified and returns at once, so the 300 ms run out in the tail read, and
        // the source's own exception is what the caller gets.
        const std::exception_ptr failure = failureOf(source, sixtySeconds().size(), 300ms);
        ASSERT_TRUE(failure);
        EXPECT_EQ(playbackError(failure), TorrentPlaybackError::TimedOutWaitingForData);
        EXPECT_EQ(source.reads().size(), 2);
    }

    TEST(TransportStreamDurationTest, FailuresOfTheSourcePassThroughUnchanged)
    {
        struct Case {
            const char* label;
            // Counts from 0, so 0 fails the head and 1 lets the head through and fails the tail.
            int failingRead;
            std::function<void()> raise;
            std::function<void(const std::exception_ptr&)> check;
        };
        const auto expectError = [](TorrentPlaybackError error) {
            return [error](const std::exception_ptr& e) { EXPECT_EQ(playbackError(e), error); };
        };
        const Case cases[] = {
            { "file missing on the head", 0, [] { throw TorrentPlaybackException(TorrentPlaybackError::FileMissing); },
                expectError(TorrentPlaybackError::FileMissing) },
            { "local file unavailable on the tail", 1,
                [] { throw TorrentPlaybackException(TorrentPlaybackError::LocalFileUnavailable); },
                expectError(TorrentPlaybackError::LocalFileUnavailable) },
            { "invalid range on the tail", 1,
                [] { throw TorrentPlaybackException(TorrentPlaybackError::InvalidByteRange); },
                expectError(TorrentPlaybackError::InvalidByteRange) },
            { "a file-system error on the tail", 1,
                [] { throw std::system_error(std::make_error_code(std::errc::io_error), "read"); },
                [](const std::exception_ptr& e) {
                    try {
                        std::rethrow_exception(e);
                    } catch (const std::system_error& error) {
                        EXPECT_EQ(error.code(), std::make_error_code(std::errc::io_error));
                    } catch (...) {
                        ADD_FAILURE() << "not the system error";
                    }
                } },
            { "cancelled on the head", 0, [] { throw TorrentPlaybackCancelled(); },
                [](const std::exception_ptr& e) { EXPECT_TRUE(isCancellation(e)); } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            BufferSource source(sixtySeconds());
            source.onRead = [&](int index) {
                if (index == c.failingRead)
                    c.raise();
            };
            const std::exception_ptr failure = failureOf(source, sixtySeconds().size(), 5s);
            ASSERT_TRUE(failure);
            c.check(failure);
            // Nothing is read after the failure and the failed read is not tried again: a failing
            // head leaves one read, a failing tail two.
            EXPECT_EQ(source.reads().size(), c.failingRead + 1);
        }
    }

    TEST(TransportStreamDurationTest, CancellationDuringTheLastReadEndsTheProbe)
    {
        // The source hands its bytes over although the caller went away
        // meanwhile: the probe still ends as cancelled, for a file read in two
        // windows and for one read in one.
        const QByteArray small = evenStream(188, 2000, 0, 8 * 90000);
        // The small file has 376000 bytes and fits the head window, so its first read is also its
        // last; the other file needs two.
        for (const QByteArray& file : { sixtySeconds(), small }) {
            CancellationSource cancellation;
            BufferSource source(file);
            const int lastRead = file.size() > 524288 ? 1 : 0;
            source.onRead = [&](int index) {
                // The token is cancelled inside the read, but the range is verified, so the source
                // returns the bytes without looking at the token. The probe has to check it once
                // more after its last read, or it would answer with a duration.
                if (index == lastRead)
                    cancellation.cancel();
            };
            const std::exception_ptr failure = failureOf(source, file.size(), 5s, cancellation.token());
            EXPECT_TRUE(isCancellation(failure));
            EXPECT_EQ(source.reads().size(), lastRead + 1);
        }
    }

    // ---- Streams made by ffmpeg -------------------------------------------

    TEST(TransportStreamDurationTest, StreamsMadeByFfmpegMatchFfprobe)
    {
        const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
        const QString ffprobe = QStandardPaths::findExecutable("ffprobe");
        if (ffmpeg.isEmpty() || ffprobe.isEmpty())
            GTEST_SKIP() << "ffmpeg or ffprobe is not installed";
        TestSandbox sandbox;
        const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // An ".m2ts" name makes ffmpeg write 192-byte packets. The clock spans
        // the stream less its last clock period and frame, so a clock every
        // 20 ms keeps the two answers well within 0.1 s of each other.
        for (const QString& extension : { QStringLiteral("ts"), QStringLiteral("m2ts") }) {
            SCOPED_TRACE(extension.toStdString());
            const QString path = sandbox.path("clip." + extension);
            const ProbeResult made = runProbeProcess(ffmpeg,
                { "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    "testsrc=duration=20:size=160x120:rate=25", "-f", "lavfi", "-i", "sine=duration=20", "-c:v",
                    "mpeg2video", "-b:v", "800k", "-c:a", "mp2", "-pcr_period", "20", path },
                environment);
            ASSERT_EQ(made.exitCode, 0) << made.standardError.toStdString();
            const ProbeResult probed = runProbeProcess(
                ffprobe, { "-v", "error", "-show_entries", "format=duration", "-of", "json", path }, environment);
            ASSERT_EQ(probed.exitCode, 0) << probed.standardError.toStdString();
            bool ok = false;
            // ffprobe writes the duration in its JSON as a string, hence the detour over
            // toString(). A missing field becomes an empty string, fails to convert and stops the
            // test at the next line.
            const double expected = probed.output["format"].toObject()["duration"].toString().toDouble(&ok);
            ASSERT_TRUE(ok) << probed.standardError.toStdString();

            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            // Above 1048576 bytes the file is larger than two head windows. At 800 kbit/s, 20 s of
            // video alone come to about 2 MB, so a smaller file means that the clip was not made
            // as asked.
            ASSERT_GT(bytes.size(), 2 * 524288) << "too small for a tail apart from the head";
            EXPECT_EQ(Ts::detectPacketLayout(bytesOf(bytes))->packetSize, extension == "ts" ? 188 : 192);
            BufferSource source(bytes);
            const auto seconds = probe(source, bytes.size());
            ASSERT_TRUE(seconds.has_value());
            EXPECT_NEAR(*seconds, expected, 0.1);
            EXPECT_EQ(source.reads().size(), 2);
        }
    }
}
} // namespace vx::test
