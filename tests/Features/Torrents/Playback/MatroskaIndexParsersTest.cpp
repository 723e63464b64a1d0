// The Matroska index parsers over byte-exact files built in memory: the
// verified reader (snapshot, window, budgets, header decoding), the segment
// layout and SeekHeads, the index elements and block heads, and the whole
// walk, hostile inputs included.

#include "Features/Torrents/Playback/Parsers/MatroskaIndexWalk.h"
#include "Features/Torrents/Playback/Parsers/MatroskaNestingCheck.h"

#include "support/EbmlBuilder.h"
#include "support/OrdinaryMatroska.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vx::test {
namespace {

    using namespace TorrentPlaybackMatroskaIndex;
    using namespace ebml;

    // Counts the reads that reach the bytes, and fails the test for any that
    // touches a byte outside the verified ranges.
    class CountingSource final : public ByteSource {
    public:
        // The two counters are borrowed and belong to the Memory that made this source, so that
        // object has to outlive the source and stay at its address.
        CountingSource(const Bytes& bytes, VerifiedSnapshot snapshot, std::int64_t* reads, std::int64_t* volume)
            : inner_(bytes)
            , snapshot_(std::move(snapshot))
            , reads_(reads)
            , volume_(volume)
        {
        }
        std::int64_t readAt(std::int64_t offset, std::uint8_t* into, std::int64_t length) override
        {
            // The span is half-open, so a read of 10 bytes at 0 needs the range 0 to 10. The
            // expectation records a failure without stopping, and the read still goes ahead, so
            // the reader's own result can be seen too.
            EXPECT_TRUE(snapshot_.coveringRange(offset, offset + length))
                << "read of unverified bytes at " << offset << " (" << length << ")";
            // Counted before the read and with the length asked for, so a read that comes back
            // short still adds its full length to the volume.
            ++*reads_;
            *volume_ += length;
            return inner_.readAt(offset, into, length);
        }

    private:
        MemoryByteSource inner_;
        // A separate snapshot from the one the reader holds, so a reader that goes wrong with its
        // own ranges is still caught here.
        VerifiedSnapshot snapshot_;
        std::int64_t* reads_;
        std::int64_t* volume_;
    };

    // A file held in memory, the ranges of it that count as verified, and counters of what was
    // read from it. Readers and analyses made from it write to those counters by address, so it
    // must not move or die while one of them is in use.
    struct Memory {
        Bytes bytes;
        // May be unsorted, overlapping or touching, because the snapshot sorts and merges. Tests
        // append to it between analyses to play a download that has moved on; a reader made
        // earlier keeps the ranges it was given.
        std::vector<ByteRange> verified;
        // Both counters add up over all the readers made from this object and are not reset, so
        // tests that make several compare against a value taken before.
        std::int64_t reads = 0;
        std::int64_t volume = 0;
        // Raised only by the opener in analyze, not by reader(), so it tells whether an analysis
        // opened the file at all.
        int opened = 0;
        std::int64_t size() const { return std::int64_t(bytes.size()); }

        // Dereferenced without a check, so the file must have a size that makeVerifiedSnapshot
        // accepts: at least 1 byte and at most 2^44. An empty list of ranges is fine and gives an
        // empty snapshot.
        VerifiedSnapshot snapshot() const { return *makeVerifiedSnapshot(verified, size()); }
        std::unique_ptr<VerifiedReader> reader()
        {
            // The snapshot is made twice, once for the source that checks the reads and once for
            // the reader that has to obey it.
            return VerifiedReader::make(
                std::make_unique<CountingSource>(bytes, snapshot(), &reads, &volume), size(), snapshot());
        }
        IndexResult analyze(std::stop_token stop = {})
        {
            // The analysis gets a way to open the bytes and not the bytes themselves, so a test
            // can see that some outcomes are reached without opening anything. The lambda captures
            // this object and is used only during the call below.
            const ByteSourceOpener open = [this]() -> std::unique_ptr<ByteSource> {
                ++opened;
                return std::make_unique<CountingSource>(bytes, snapshot(), &reads, &volume);
            };
            return analyzeIndex(open, size(), std::span<const ByteRange>(verified), stop);
        }
    };

    Memory wholly(Bytes bytes)
    {
        // Taken before the bytes are moved away in the next statement, after which their size
        // could no longer be relied on.
        const auto size = std::int64_t(bytes.size());
        return { std::move(bytes), { { 0, size } } };
    }

    // "ok", a failure's name, or "missing <start>-<end>".
    std::string outcomeOf(const std::function<void()>& run)
    {
        // The reader reports trouble by throwing, in two forms: a Failure value, or the span of
        // bytes that has to be verified first. Turning both into text lets a table of cases hold
        // success and failure side by side. An exception of another type passes through and fails
        // the test.
        try {
            run();
            return "ok";
        } catch (Failure failure) {
            return toString(failure);
        } catch (const MissingVerifiedBytes& missing) {
            return "missing " + std::to_string(missing.range.start) + "-" + std::to_string(missing.range.end);
        }
    }

    std::string describe(const IndexResult& result)
    {
        // Times go through std::to_string, which prints six decimals, so a range from 0 to 4
        // seconds reads "[0.000000,4.000000)". Byte ranges follow the times, as in
        // "needsIndexBytes bytes 100-116". The expected texts in the tests depend on this exact
        // form.
        std::string text = toString(result.status);
        for (const TimeRange& range : result.playableRanges)
            text += " [" + std::to_string(range.start) + "," + std::to_string(range.end) + ")";
        for (const ByteRange& range : result.neededRanges)
            text += " bytes " + std::to_string(range.start) + "-" + std::to_string(range.end);
        return text;
    }

    // ---- Verified reader -------------------------------------------------

    TEST(MatroskaVerifiedReader, SnapshotsClampSortAndMergeTheirRanges)
    {
        struct Case {
            const char* name;
            std::vector<ByteRange> given;
            std::int64_t size;
            // No value means that no snapshot may be made, which differs from a snapshot that
            // holds no ranges.
            std::optional<std::vector<ByteRange>> expected;
        };
        // One past the largest size accepted. The last two cases stand on either side of the
        // limit.
        const std::int64_t tooLarge = (std::int64_t(1) << 44) + 1;
        const std::vector<Case> cases {
            { "touching ranges merge", { { 10, 20 }, { 0, 10 } }, 100, std::vector<ByteRange> { { 0, 20 } } },
            { "a gap stays", { { 0, 10 }, { 11, 20 } }, 100, std::vector<ByteRange> { { 0, 10 }, { 11, 20 } } },
            { "overlaps merge to the larger end", { { 0, 50 }, { 10, 20 }, { 40, 60 } }, 100,
                std::vector<ByteRange> { { 0, 60 } } },
            { "clamped to the file", { { -5, 10 }, { 90, 200 } }, 100,
                std::vector<ByteRange> { { 0, 10 }, { 90, 100 } } },
            { "empty after clamping", { { 120, 130 }, { 5, 5 }, { -9, -1 } }, 100, std::vector<ByteRange> {} },
            { "size 0", { { 0, 1 } }, 0, std::nullopt },
            { "size 2^44 + 1", { { 0, 1 } }, tooLarge, std::nullopt },
            { "size 2^44", { { 0, 1 } }, tooLarge - 1, std::vector<ByteRange> { { 0, 1 } } },
        };
        for (const Case& c : cases) {
            const auto snapshot = makeVerifiedSnapshot(c.given, c.size);
            // An assertion, because the comparison below dereferences the expected value whenever
            // a snapshot exists.
            ASSERT_EQ(snapshot.has_value(), c.expected.has_value()) << c.name;
            if (snapshot)
                EXPECT_EQ(snapshot->ranges, *c.expected) << c.name;
        }
        // The limit applies to the ranges given, before merging: these are 65537 copies of one
        // range that would merge into a single one, and they are still refused. One copy fewer is
        // accepted.
        EXPECT_FALSE(makeVerifiedSnapshot(std::vector<ByteRange>(65537, ByteRange { 0, 1 }), 100));
        EXPECT_TRUE(makeVerifiedSnapshot(std::vector<ByteRange>(65536, ByteRange { 0, 1 }), 100));

        // Byte 10 is the only one missing between the ranges. The span 9 to 12 needs bytes 9, 10
        // and 11, so neither range holds it. The last two checks cover a negative start and an end
        // before the start.
        const VerifiedSnapshot gap = *makeVerifiedSnapshot(std::vector<ByteRange> { { 0, 10 }, { 11, 20 } }, 100);
        EXPECT_FALSE(gap.coveringRange(9, 12)) << "a span is never assembled from two ranges";
        EXPECT_EQ(gap.coveringRange(11, 20), (ByteRange { 11, 20 }));
        EXPECT_FALSE(gap.coveringRange(-1, 5));
        EXPECT_FALSE(gap.coveringRange(5, 4));
    }

    TEST(MatroskaVerifiedReader, ReadsOnlyWhatOneVerifiedRangeHolds)
    {
        // Byte 1000 is the whole gap. A read of two bytes at 999 takes in 999 and 1000 and so
        // fails, although its first byte is verified.
        Memory memory { Bytes(3000, 0x11), { { 0, 1000 }, { 1001, 2000 } } };
        struct Case {
            std::int64_t offset;
            std::int64_t length;
            const char* expected;
        };
        // An empty read is refused like an unverified one. The end of the last case does not fit
        // in 64 bits, so it must be refused and not wrapped round to a negative end.
        const std::vector<Case> cases {
            { 5, 15, "ok" },
            { 999, 2, "unverified" }, // across the gap
            { 1000, 1, "unverified" }, // the gap itself
            { -1, 1, "unverified" },
            { 0, 0, "unverified" },
            { 0, 1048577, "unverified" },
            { 2500, 1, "unverified" }, // past every range
            { 2999, 2, "unverified" }, // past the file size
            { std::numeric_limits<std::int64_t>::max(), 1, "unverified" },
        };
        for (const Case& c : cases) {
            // A new reader for each case, so that no window filled by an earlier case can answer
            // this one.
            auto reader = memory.reader();
            EXPECT_EQ(outcomeOf([&] { reader->read(c.offset, c.length); }), c.expected) << c.offset << "+" << c.length;
        }
        auto closed = memory.reader();
        // Closing twice must do no harm, and afterwards even a verified byte is refused.
        closed->close();
        closed->close();
        EXPECT_EQ(outcomeOf([&] { closed->read(0, 1); }), "unverified");
    }

    TEST(MatroskaVerifiedReader, SmallReadsFillOneWindowThatLaterReadsReuse)
    {
        Bytes bytes(20000);
        // Seven is odd, so the values repeat only after 256 bytes. A read that is off by a few
        // bytes therefore gives different data.
        for (std::size_t k = 0; k < bytes.size(); ++k)
            bytes[k] = std::uint8_t(k * 7);
        Memory memory { bytes, { { 0, 1000 }, { 2000, 20000 } } };
        auto reader = memory.reader();
        // One byte is asked for and a window of up to 4096 is read, cut off where the verified
        // range ends: 1000 - 100 = 900 bytes. Reading on to byte 1000 would touch the gap and fail
        // in the source.
        EXPECT_EQ(reader->read(100, 1)[0], bytes[100]);
        EXPECT_EQ(memory.volume, 900) << "widened to the end of the verified range";
        const auto three = reader->read(200, 3);
        EXPECT_EQ(Bytes(three.begin(), three.end()), Bytes(bytes.begin() + 200, bytes.begin() + 203));
        EXPECT_EQ(memory.reads, 1) << "served from the window";
        // Outside the window, so a new one is filled. The verified range now reaches far enough
        // for the full 4096 bytes.
        reader->read(2000, 1);
        EXPECT_EQ(memory.volume, 900 + 4096);
        // 5000 bytes are more than a window holds, so the read is not widened.
        reader->read(3000, 5000);
        EXPECT_EQ(memory.volume, 900 + 4096 + 5000) << "a large read is made at its own size";
        // The reader's own count has to agree with the reads seen below it: two windows and one
        // large read.
        EXPECT_EQ(reader->physicalReadCount(), 3);
    }

    TEST(MatroskaVerifiedReader, HeadReadsFetchSmallWindowsThatLaterReadsFind)
    {
        Bytes bytes(20000);
        for (std::size_t k = 0; k < bytes.size(); ++k)
            bytes[k] = std::uint8_t(k * 7);
        Memory memory { bytes, { { 0, 1000 }, { 2000, 20000 } } };
        auto reader = memory.reader();
        // Compares what was read with the file's bytes at the given offset. The length comes from
        // the span itself, so a span that is too short would not be noticed here.
        const auto same = [&](std::span<const std::uint8_t> got, std::int64_t at) {
            return Bytes(got.begin(), got.end())
                == Bytes(bytes.begin() + at, bytes.begin() + at + std::int64_t(got.size()));
        };
        {
            // Switches the reader to small windows for as long as this object lives. The enclosing
            // block ends before the later reads, which must run in the ordinary mode again.
            const VerifiedReader::HeadReads heads(*reader);
            EXPECT_TRUE(same(reader->read(100, 1), 100));
            EXPECT_EQ(memory.volume, headWindowBytes);
            // Only 50 bytes remain before the verified range ends at 1000, so the window shrinks
            // to that.
            EXPECT_TRUE(same(reader->read(950, 2), 950));
            EXPECT_EQ(memory.volume, headWindowBytes + 50) << "never past the verified range";
            // Fills the window from 5000 to 5000 + headWindowBytes. The next read starts four
            // bytes before its end and needs eight, so it cannot be served from there and starts a
            // window of its own.
            EXPECT_TRUE(same(reader->read(5000, 4), 5000));
            EXPECT_TRUE(same(reader->read(5000 + headWindowBytes - 4, 8), 5000 + headWindowBytes - 4))
                << "a head running past its window";
            EXPECT_TRUE(same(reader->read(8000, 300), 8000)) << "longer than a head window: read as asked";
            EXPECT_TRUE(same(reader->read(60, 1), 60)) << "behind the last kept window: read, not kept";
            // One read for each of the six requests above: four windows that are kept, the long
            // read, and the read behind the last window.
            EXPECT_EQ(memory.reads, 6);
        }
        // The kept windows serve any later read they hold.
        const std::int64_t readsBefore = memory.reads;
        // All three come from kept windows: the one at 100, the one at 5000, and the one begun
        // four bytes before the end of the latter. Several windows are therefore held at once, not
        // just the newest.
        EXPECT_TRUE(same(reader->read(120, 100), 120));
        EXPECT_TRUE(same(reader->read(5010, 20), 5010));
        EXPECT_TRUE(same(reader->read(5000 + headWindowBytes, 4), 5000 + headWindowBytes));
        EXPECT_EQ(memory.reads, readsBefore);
        // What no kept window holds is read through a full window again.
        const std::int64_t volumeBefore = memory.volume;
        EXPECT_TRUE(same(reader->read(8000, 4), 8000)) << "a longer read is not kept";
        EXPECT_TRUE(same(reader->read(60, 1), 60));
        EXPECT_EQ(memory.reads, readsBefore + 2);
        // The read at 8000 has room for all 4096 bytes, while the one at 60 is cut off at 1000 and
        // takes 940.
        EXPECT_EQ(memory.volume, volumeBefore + 4096 + 940);
    }

    TEST(MatroskaVerifiedReader, AFileShorterThanItsSizeIsAnIoFailure)
    {
        const Bytes bytes(100, 0xEC);
        // The source holds 100 bytes while size and snapshot claim 200, as when a file on disk has
        // been cut. The range counts as verified, so the failure must be "io" and not
        // "unverified".
        auto reader = VerifiedReader::make(std::make_unique<MemoryByteSource>(bytes), 200,
            *makeVerifiedSnapshot(std::vector<ByteRange> { { 0, 200 } }, 200));
        EXPECT_EQ(outcomeOf([&] { reader->read(150, 10); }), "io");
        // Bytes 10 to 19 exist, but the read is widened to the end of the range at 200 and comes
        // back short. A short window is a failure even when the bytes wanted were delivered.
        EXPECT_EQ(outcomeOf([&] { reader->read(10, 10); }), "io") << "its window reaches past the data";
    }

    TEST(MatroskaVerifiedReader, DecodesElementHeaders)
    {
        struct Case {
            const char* name;
            Bytes bytes;
            // The end of the enclosing element. A header and its payload must fit before it.
            std::int64_t limit; // 0: the whole buffer
            std::string expected; // "id dataStart size" or a failure
        };
        // The leading bit of the first byte gives the width of an ID or a size. An ID keeps that
        // bit and a size drops it: 0xEC is 236 as it stands, 0x81 is a size of 1, and the payload
        // starts at 2. Value bits that are all ones mean an unknown size, whether in one byte or
        // in eight. With a limit of 2 the two-byte ID fills the space and leaves nothing for the
        // size.
        const std::vector<Case> cases {
            { "one-byte size", { 0xEC, 0x81, 0x00 }, 0, "236 2 1" },
            { "four-byte ID", { 0x1A, 0x45, 0xDF, 0xA3, 0x80 }, 0, "440786851 5 0" },
            { "unknown size 0xFF", { 0x1F, 0x43, 0xB6, 0x75, 0xFF }, 0, "524531317 5 unknown" },
            { "unknown 8-byte size", { 0xA3, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }, 0, "163 9 unknown" },
            { "a 5-byte ID", { 0x08, 0x81, 0x00, 0x00, 0x00, 0x00 }, 0, "malformed" },
            { "a zero ID byte", { 0x00, 0x81 }, 0, "malformed" },
            { "a zero size byte", { 0xEC, 0x00, 0x00 }, 0, "malformed" },
            { "no room for a size", { 0x42, 0x86, 0x81 }, 2, "malformed" },
            { "size past the parent", { 0xEC, 0x85, 0, 0 }, 0, "malformed" },
            { "size 2^44 + 1", Bytes { 0xEC, 0x01, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x01 }, 0, "malformed" },
        };
        for (const Case& c : cases) {
            Memory memory = wholly(c.bytes);
            auto reader = memory.reader();
            std::string got;
            const std::string outcome = outcomeOf([&] {
                const ElementHeader h = reader->readElementHeader(0, c.limit ? c.limit : memory.size());
                got = std::to_string(h.id) + " " + std::to_string(h.dataStart) + " "
                    + (h.dataSize ? std::to_string(*h.dataSize) : "unknown");
                // An element of unknown size must have no end, so that callers cannot take a
                // made-up end for a real one.
                EXPECT_EQ(h.end.has_value(), h.dataSize.has_value());
            });
            // The text of the header counts only if decoding succeeded; otherwise the failure
            // itself is compared.
            EXPECT_EQ(outcome == "ok" ? got : outcome, c.expected) << c.name;
        }
    }

    TEST(MatroskaVerifiedReader, CountsEveryHeaderAgainstItsBudget)
    {
        // A two-byte header with an empty payload. The same header is decoded again and again, so
        // only the count grows.
        Memory memory = wholly(Bytes { 0xEC, 0x80, 0x00 });
        auto reader = memory.reader();
        for (int k = 0; k < 500000; ++k)
            reader->readElementHeader(0, 3);
        EXPECT_EQ(outcomeOf([&] { reader->readElementHeader(0, 3); }), "limitExceeded") << "the 500001st";
        // The budget counts decoded headers and not physical reads: all of them came from one
        // window, yet the last one was refused.
        EXPECT_EQ(memory.reads, 1);
    }

    TEST(MatroskaVerifiedReader, DecodesIdsIntegersAndVarInts)
    {
        // An ID keeps its length bits as part of its value, so the four bytes are simply read as
        // one big-endian number.
        EXPECT_EQ(decodeElementID(Bytes { 0x1C, 0x53, 0xBB, 0x6B }), 0x1C53BB6Bu);
        EXPECT_EQ(decodeElementID(Bytes { 0xEC }), 0xECu);
        // No bytes at all, a first byte that would need five bytes, an ID cut short, and a byte
        // left over after a complete ID. The length must match exactly, not merely suffice.
        for (const Bytes& bad : { Bytes {}, Bytes { 0x08 }, Bytes { 0x1C, 0x53 }, Bytes { 0xEC, 0x00 } })
            EXPECT_EQ(outcomeOf([&] { decodeElementID(bad); }), "malformed");
        // An integer without bytes is zero, as EBML defines it, and eight bytes is the longest one
        // tried. The first byte is the most significant, so a 1 followed by seven zeros is 2^56.
        EXPECT_EQ(decodeUnsigned(Bytes {}), 0u);
        EXPECT_EQ(decodeUnsigned(Bytes { 1, 0, 0, 0, 0, 0, 0, 0 }), std::uint64_t(1) << 56);

        Memory memory = wholly(Bytes { 0x40, 0x02, 0x81, 0x00 });
        auto reader = memory.reader();
        // 0x40 announces two bytes and its marker bit is removed, so 0x4002 becomes 2. With a
        // limit of 1 the second byte lies outside. At offset 3 the byte is zero and has no marker
        // bit.
        const VarInt two = reader->readVarInt(0, 4);
        EXPECT_EQ(two.value, 2u);
        EXPECT_EQ(two.length, 2);
        EXPECT_EQ(outcomeOf([&] { reader->readVarInt(0, 1); }), "malformed");
        EXPECT_EQ(outcomeOf([&] { reader->readVarInt(3, 4); }), "malformed");
    }

    TEST(MatroskaVerifiedReader, NoticesCancellationAtEveryReadAndHeader)
    {
        Memory memory = wholly(Bytes { 0xEC, 0x80 });
        std::stop_source stop;
        auto reader = VerifiedReader::make(
            std::make_unique<MemoryByteSource>(memory.bytes), 2, memory.snapshot(), stop.get_token());
        // Fills a window with the whole two-byte file. The same read fails once stop is requested,
        // so cancellation is checked before the window may answer.
        reader->read(0, 1);
        stop.request_stop();
        EXPECT_EQ(outcomeOf([&] { reader->read(0, 1); }), "cancelled");
        EXPECT_EQ(outcomeOf([&] { reader->readElementHeader(0, 2); }), "cancelled");
    }

    // ---- Segment layout ---------------------------------------------------

    Bytes segmentWith(const Bytes& payload)
    {
        return element(Id::segment, payload);
    }

    TEST(MatroskaSegmentLayout, ChecksTheEbmlHeaderAndFindsTheSegment)
    {
        // Each case varies the children of the EBML header, or what stands between it and the
        // Segment, and leaves the rest well formed.
        auto header = [](const Bytes& children) { return element(Id::ebml, children); };
        const Bytes docType = textElement(Id::docType, "matroska");
        const Bytes segment = segmentWith(element(Id::voidElement, Bytes(4)));
        struct Case {
            const char* name;
            Bytes bytes;
            std::string expected;
        };
        // DocType is compared without regard to case, so two entries that differ only in case
        // agree. The EBML header sets limits on what the reader must support, and some are
        // refused: read version 2 and IDs of up to 8 bytes, while sizes of up to 8 bytes are fine.
        // Between header and Segment a Void may stand, but Tags may not. The MP4 box fails at its
        // first byte, since a zero byte starts no ID.
        const std::vector<Case> cases {
            { "matroska", cat({ header(docType), segment }), "ok" },
            { "WebM in mixed case", cat({ header(textElement(Id::docType, "WebM")), segment }), "ok" },
            { "DocType mkv", cat({ header(textElement(Id::docType, "mkv")), segment }), "malformed" },
            { "no DocType", cat({ header(unsignedElement(0x4286, 1)), segment }), "malformed" },
            { "DocType not UTF-8", cat({ header(element(Id::docType, Bytes { 0xC3, 0x28 })), segment }), "malformed" },
            { "two DocTypes that agree",
                cat({ header(cat({ docType, textElement(Id::docType, "Matroska") })), segment }), "ok" },
            { "EBMLReadVersion 2", cat({ header(cat({ docType, unsignedElement(Id::ebmlReadVersion, 2) })), segment }),
                "malformed" },
            { "EBMLMaxIDLength 8", cat({ header(cat({ docType, unsignedElement(Id::ebmlMaxIDLength, 8) })), segment }),
                "malformed" },
            { "EBMLMaxSizeLength 8",
                cat({ header(cat({ docType, unsignedElement(Id::ebmlMaxSizeLength, 8) })), segment }), "ok" },
            { "empty EBML header", cat({ header({}), segment }), "malformed" },
            { "not EBML (an mp4 box)", Bytes { 0, 0, 0, 0x20, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm' }, "malformed" },
            { "Void before the Segment", cat({ header(docType), element(Id::voidElement, Bytes(3)), segment }), "ok" },
            { "Tags before the Segment", cat({ header(docType), element(Id::tags, Bytes(3)), segment }), "malformed" },
            { "no Segment", cat({ header(docType), element(Id::voidElement, Bytes(3)) }), "malformed" },
        };
        for (const Case& c : cases) {
            Memory memory = wholly(c.bytes);
            auto reader = memory.reader();
            EXPECT_EQ(outcomeOf([&] { locateSegment(*reader); }), c.expected) << c.name;
        }

        // Verified bytes that end inside the EBML header, and a Segment head
        // that is not verified up to its payload.
        const Bytes file = cat({ header(docType), segment });
        // Ten bytes are not enough for the EBML header. This counts as malformed, whereas the hole
        // in the Segment's own header further down counts as unverified.
        Memory inside { file, { { 0, 10 } } };
        auto insideReader = inside.reader();
        EXPECT_EQ(outcomeOf([&] { locateSegment(*insideReader); }), "malformed");
        const std::int64_t segmentStart = std::int64_t(header(docType).size());
        // The hole is one byte, the second of the Segment's four ID bytes. Everything before and
        // after it is verified, so the failure can only come from that byte.
        Memory head { file, { { 0, segmentStart + 1 }, { segmentStart + 2, std::int64_t(file.size()) } } };
        auto headReader = head.reader();
        EXPECT_EQ(outcomeOf([&] { locateSegment(*headReader); }), "unverified");

        // A Segment of unknown size ends at the end of the file.
        const Bytes open
            = cat({ header(docType), idBytes(Id::segment), unknownSize, element(Id::voidElement, Bytes(5)) });
        Memory live = wholly(open);
        auto liveReader = live.reader();
        const SegmentLocation location = locateSegment(*liveReader);
        EXPECT_EQ(location.start, segmentStart);
        // Four ID bytes and one size byte, so the payload starts five bytes after the Segment.
        EXPECT_EQ(location.dataStart, segmentStart + 5);
        EXPECT_EQ(location.end, live.size());
    }

    TEST(MatroskaSegmentLayout, TheScanStopsAtTheFirstUnprovenHeader)
    {
        const MadeFile made = makeFile();
        Memory memory = wholly(made.bytes);
        auto reader = memory.reader();
        const SegmentLocation segment = locateSegment(*reader);
        // The scan steps from each child to the next by its size, so it needs the headers and not
        // the payloads.
        const SegmentScan full = scanSegmentChildren(*reader, segment);
        EXPECT_EQ(full.proven.headersByStart.size(), 6u); // Info, Tracks, three Clusters, Cues
        EXPECT_EQ(full.candidates.cuesPositions, std::vector<std::int64_t> { made.cuesStart });

        // The second Cluster's header unverified: it and all after it stay unproven.
        Memory partial { made.bytes, { { 0, made.clusterStarts[1] }, { made.clusterStarts[1] + 8, memory.size() } } };
        // The hole covers the eight bytes of the second Cluster's header. Without its size the
        // start of the next child is unknown, so only Info, Tracks and the first Cluster are
        // proven, and the Cues at the end are not found although their bytes are verified.
        auto partialReader = partial.reader();
        const SegmentScan scan = scanSegmentChildren(*partialReader, locateSegment(*partialReader));
        EXPECT_EQ(scan.proven.headersByStart.size(), 3u);
        EXPECT_TRUE(scan.candidates.cuesPositions.empty());
        // A hole is an ordinary end of the scan in a partial download and must not be mistaken for
        // a read failure.
        EXPECT_FALSE(scan.candidates.ioFailed);

        // A live-written Cluster of unknown size stops the scan.
        const Bytes live = cat({ ebmlHeader(),
            segmentWith(cat({ idBytes(Id::cluster), unknownSize, element(Id::timestamp, Bytes { 0 }),
                element(Id::cues, Bytes {}) })) });
        Memory liveMemory = wholly(live);
        auto liveReader = liveMemory.reader();
        const SegmentScan liveScan = scanSegmentChildren(*liveReader, locateSegment(*liveReader));
        // The Cluster is not listed either: a proven child needs a known end, and this one has
        // none.
        EXPECT_TRUE(liveScan.proven.headersByStart.empty());
    }

    TEST(MatroskaSegmentLayout, ParsesSeekHeads)
    {
        // Builds one Seek entry. The target's ID is stored as raw ID bytes in SeekID, not as a
        // number element.
        auto seek = [](std::uint64_t id, std::uint64_t position) {
            return element(
                Id::seek, cat({ element(Id::seekID, idBytes(id)), unsignedElement(Id::seekPosition, position) }));
        };
        struct Case {
            const char* name;
            Bytes children;
            std::string expected; // entry count or failure
        };
        // A repeated target is tolerated when it gives the same position and is then stored once.
        // A different position for the same ID leaves it open which one is right, so the whole
        // SeekHead is refused. An entry must have both a position and a readable ID.
        const std::vector<Case> cases {
            { "empty", {}, "0" },
            { "two targets", cat({ seek(Id::info, 10), seek(Id::cues, 99) }), "2" },
            { "a repeat with the same position", cat({ seek(Id::cues, 99), seek(Id::cues, 99) }), "1" },
            { "a repeat elsewhere", cat({ seek(Id::cues, 99), seek(Id::cues, 98) }), "malformed" },
            { "no SeekPosition", element(Id::seek, element(Id::seekID, idBytes(Id::cues))), "malformed" },
            { "a SeekID that is no ID",
                element(Id::seek, cat({ element(Id::seekID, Bytes { 0x08 }), unsignedElement(Id::seekPosition, 1) })),
                "malformed" },
            { "an unknown child is skipped", cat({ element(Id::voidElement, Bytes(2)), seek(Id::tracks, 5) }), "1" },
        };
        for (const Case& c : cases) {
            const Bytes seekHead = element(Id::seekHead, c.children);
            // The SeekHead is the Segment's first child, so it can be parsed at the start of the
            // payload.
            Memory memory = wholly(cat({ ebmlHeader(), segmentWith(seekHead) }));
            auto reader = memory.reader();
            const SegmentLocation segment = locateSegment(*reader);
            std::size_t entries = 0;
            const std::string outcome
                = outcomeOf([&] { entries = parseSeekHead(*reader, segment, segment.dataStart).entries.size(); });
            EXPECT_EQ(outcome == "ok" ? std::to_string(entries) : outcome, c.expected) << c.name;
        }
    }

    TEST(MatroskaSegmentLayout, ResolvesSeekTargets)
    {
        const MadeFile made = makeFile({ .withSeekHead = true });
        const std::int64_t size = std::int64_t(made.bytes.size());
        // Positions in a SeekHead count from the start of the Segment's payload and not from the
        // start of the file.
        const std::int64_t cuesPosition = made.cuesStart - made.segmentDataStart;

        // Cues not verified: exactly its first 16 bytes are asked for.
        Memory front { made.bytes, { { 0, made.cuesStart } } };
        auto reader = front.reader();
        const SegmentLocation segment = locateSegment(*reader);
        SegmentScan scan = scanSegmentChildren(*reader, segment);
        // The scan stops where the verified bytes end, just before the Cues. The SeekHead supplies
        // their position, so following it yields the range to fetch next.
        SeekHeadFollowing following = followSeekHeads(*reader, segment, scan.proven, scan.candidates);
        EXPECT_TRUE(following.cuesTargeted);
        EXPECT_EQ(following.rangesToFetch, (std::vector<ByteRange> { { made.cuesStart, made.cuesStart + 16 } }));
        EXPECT_EQ(scan.candidates.infoPositions.size(), 1u);

        // A Cues element read directly, counted from the Segment's payload
        // or from its ID, whichever holds it.
        Memory whole = wholly(made.bytes);
        auto wholeReader = whole.reader();
        const SegmentLocation wholeSegment = locateSegment(*wholeReader);
        // With no proven children the resolver cannot recognize the target from the scan and has
        // to read its header directly.
        ProvenSegmentChildren none;
        for (const std::uint64_t position :
            { std::uint64_t(cuesPosition), std::uint64_t(made.cuesStart - (made.segmentDataStart - 12)) }) {
            // Some files count positions from the Segment's ID. The header built here is 12 bytes
            // long, 4 for the ID and 8 for the size, so the second position is larger by 12. Both
            // must lead to the same Cues.
            const SeekTargetResolution found
                = resolveSeekTarget(*wholeReader, wholeSegment, none, { Id::cues, position });
            ASSERT_EQ(found.headers.size(), 1u) << position;
            EXPECT_EQ(found.headers.front().start, made.cuesStart);
            EXPECT_TRUE(found.directCuesPositions.contains(made.cuesStart));
        }

        // Near the Segment's end fewer than 16 bytes are asked for.
        Memory tail { made.bytes, { { 0, made.clusterStarts[0] } } };
        auto tailReader = tail.reader();
        // The target lies five bytes before the end of the file, so the usual request of 16 bytes
        // is cut down to 5. Asking for bytes past the end could never be satisfied.
        const SeekTargetResolution nearEnd = resolveSeekTarget(*tailReader, locateSegment(*tailReader), none,
            { Id::cues, std::uint64_t(size - 5 - made.segmentDataStart) });
        EXPECT_EQ(nearEnd.rangesToFetch, (std::vector<ByteRange> { { size - 5, size } }));

        // Into the middle of a proven Cluster: nothing.
        const SegmentScan wholeScan = scanSegmentChildren(*wholeReader, wholeSegment);
        // Three bytes into the second Cluster. The scan has already proven that the Cluster
        // occupies these bytes, so no child can start there and there is nothing worth fetching.
        const SeekTargetResolution inside = resolveSeekTarget(*wholeReader, wholeSegment, wholeScan.proven,
            { Id::cues, std::uint64_t(made.clusterStarts[1] + 3 - made.segmentDataStart) });
        EXPECT_TRUE(inside.headers.empty());
        EXPECT_TRUE(inside.rangesToFetch.empty());
    }

    TEST(MatroskaSegmentLayout, ConfirmsWhatFollowsADirectlyReadCues)
    {
        struct Case {
            const char* name;
            Bytes trailing;
            bool reachedEnd;
        };
        // Only these kinds of element may follow the Cues. A Cluster behind them ends the check
        // without reaching the end of the Segment.
        const std::vector<Case> cases {
            { "nothing", {}, true },
            { "Tags", element(Id::tags, Bytes(10)), true },
            { "Void, CRC-32, Chapters, Attachments",
                cat({ element(Id::voidElement, Bytes(1)), element(Id::crc32, Bytes(4)), element(Id::chapters, Bytes(2)),
                    element(Id::attachments, Bytes(2)) }),
                true },
            { "a Cluster", element(Id::cluster, Bytes(4)), false },
        };
        for (const Case& c : cases) {
            const MadeFile made = makeFile({ .trailing = c.trailing });
            Memory memory = wholly(made.bytes);
            auto reader = memory.reader();
            const TrailingConfirmation confirmed
                = confirmTrailingElements(*reader, locateSegment(*reader), made.cuesEnd);
            EXPECT_EQ(confirmed.reachedEnd, c.reachedEnd) << c.name;
            // With every byte verified a negative answer is final. An empty list tells it apart
            // from one that merely lacks bytes, as in the case below the loop.
            EXPECT_TRUE(confirmed.rangesToFetch.empty()) << c.name;
        }
        const MadeFile made = makeFile({ .trailing = element(Id::tags, Bytes(40)) });
        Memory gap { made.bytes, { { 0, made.cuesEnd } } };
        auto reader = gap.reader();
        const TrailingConfirmation confirmed = confirmTrailingElements(*reader, locateSegment(*reader), made.cuesEnd);
        EXPECT_FALSE(confirmed.reachedEnd);
        // The Tags element is longer than 16 bytes, but its header is enough to step over it, so
        // only the first 16 are asked for.
        EXPECT_EQ(confirmed.rangesToFetch, (std::vector<ByteRange> { { made.cuesEnd, made.cuesEnd + 16 } }));
    }

    // ---- Index elements ----------------------------------------------------

    // Parses `element` as the Segment's only child.
    template <class F> std::string parseAlone(const Bytes& child, F parse)
    {
        // The child gets a valid EBML header and Segment around it, so a failure comes from the
        // child. Its offset is the start of the Segment's payload, which is what the callers parse
        // at.
        Memory memory = wholly(cat({ ebmlHeader(), segmentWith(child) }));
        auto reader = memory.reader();
        const SegmentLocation segment = locateSegment(*reader);
        std::string value;
        // If parsing throws, the value stays empty and the name of the failure is returned in its
        // place.
        const std::string outcome = outcomeOf([&] { value = parse(*reader, segment); });
        return outcome == "ok" ? value : outcome;
    }

    TEST(MatroskaIndexElements, Info)
    {
        auto scale = [](const Bytes& children) {
            return parseAlone(element(Id::info, children), [](VerifiedReader& reader, const SegmentLocation& segment) {
                return std::to_string(parseInfo(reader, segment, segment.dataStart).timestampScaleNanoseconds);
            });
        };
        // A missing scale falls back to 1000000 nanoseconds, so one tick is a millisecond.
        EXPECT_EQ(scale({}), "1000000") << "an empty Info is valid";
        EXPECT_EQ(scale(unsignedElement(Id::timestampScale, 500)), "500");
        EXPECT_EQ(scale(unsignedElement(Id::timestampScale, 0)), "malformed");
        // Two scales that differ cannot both be right, so neither wins.
        EXPECT_EQ(scale(cat({ unsignedElement(Id::timestampScale, 5), unsignedElement(Id::timestampScale, 6) })),
            "malformed");
        // Nine bytes do not fit into a 64-bit integer, whatever their value.
        EXPECT_EQ(scale(element(Id::timestampScale, Bytes(9, 1))), "malformed");
        EXPECT_EQ(scale(cat({ unsignedElement(0x4489, 7), element(Id::voidElement, Bytes(3)) })), "1000000");
    }

    TEST(MatroskaIndexElements, TracksSelectTheOneEnabledVideoTrack)
    {
        auto select = [](const Bytes& children) {
            return parseAlone(
                element(Id::tracks, children), [](VerifiedReader& reader, const SegmentLocation& segment) {
                    const auto track = parseTracks(reader, segment, segment.dataStart).selectedVideoTrack;
                    return track ? std::to_string(*track) : std::string("none");
                });
        };
        // The arguments are the track number, the type (1 for video, 2 for audio) and optionally
        // the enabled flag. The result is the track's number and not its place in the list.
        EXPECT_EQ(select(cat({ trackEntry(2, 2), trackEntry(1, 1) })), "1");
        // With two enabled video tracks there is no telling which one the Cues should be read for,
        // so none is selected. Disabling the first leaves one candidate. The flag may be 0 or 1,
        // and 2 is refused.
        EXPECT_EQ(select(cat({ trackEntry(1, 1), trackEntry(2, 1) })), "none");
        EXPECT_EQ(select(cat({ trackEntry(1, 1, 0), trackEntry(2, 1) })), "2");
        EXPECT_EQ(select(cat({ trackEntry(1, 1, 2) })), "malformed");
        EXPECT_EQ(select(trackEntry(1, 2)), "none");
        EXPECT_EQ(select(element(Id::trackEntry, unsignedElement(Id::trackNumber, 1))), "malformed") << "no TrackType";
        EXPECT_EQ(select(element(Id::trackEntry, {})), "malformed") << "an empty entry";
        // Cues and blocks refer to tracks by number, so a number used twice would be ambiguous
        // even when the types differ. Number 0 is refused as well.
        EXPECT_EQ(select(cat({ trackEntry(1, 1), trackEntry(1, 2) })), "malformed") << "a number seen before";
        EXPECT_EQ(select(cat({ trackEntry(0, 1) })), "malformed");
        // Exactly 256 entries are accepted, of which the first is the only video track. The next
        // statement adds one more and exceeds the limit.
        Bytes many;
        for (int k = 1; k <= 256; ++k)
            many = cat({ many, trackEntry(std::uint64_t(k), k == 1 ? 1 : 2) });
        EXPECT_EQ(select(many), "1");
        EXPECT_EQ(select(cat({ many, trackEntry(257, 2) })), "limitExceeded");
    }

    TEST(MatroskaIndexElements, CuesGiveSortedRecordsOfTheVideoTrack)
    {
        // Builds the target of a cue point: track, Cluster position and whatever optional fields a
        // case adds.
        auto positions = [](std::uint64_t track, std::uint64_t cluster, const Bytes& more = {}) {
            return element(Id::cueTrackPositions,
                cat({ unsignedElement(Id::cueTrack, track), unsignedElement(Id::cueClusterPosition, cluster), more }));
        };
        auto point = [](std::uint64_t time, const Bytes& positions) {
            return element(Id::cuePoint, cat({ unsignedElement(Id::cueTime, time), positions }));
        };
        auto records = [](const Bytes& children) {
            return parseAlone(element(Id::cues, children), [](VerifiedReader& reader, const SegmentLocation& segment) {
                std::string text;
                // The last argument selects video track 1. Each record becomes
                // "time@cluster#block", followed by "+relative" if there is one, so "5@7#2+3 " is
                // time 5, Cluster position 7, second block, relative position 3.
                for (const CueRecord& r : parseCues(reader, segment, segment.dataStart, 1).records)
                    text += std::to_string(r.time) + "@" + std::to_string(r.clusterPosition) + "#"
                        + std::to_string(r.blockNumber)
                        + (r.relativePosition ? "+" + std::to_string(*r.relativePosition) : "") + " ";
                return text;
            });
        };
        struct Case {
            const char* name;
            Bytes children;
            std::string expected;
        };
        // A cue without a block number means block 1. Identical cue points collapse into one
        // record, but one time with two targets is refused, whether they stand in two points or in
        // one. Block numbers run from 1 to 100000, and numbers outside that count as an exceeded
        // limit and not as bad syntax. A codec state other than 0 is refused. Points for the audio
        // track are valid and give no record.
        const std::vector<Case> cases {
            { "empty", {}, "" },
            { "sorted by time", cat({ point(20, positions(1, 200)), point(10, positions(1, 100)) }),
                "10@100#1 20@200#1 " },
            { "audio only gives no record", point(10, positions(2, 100)), "" },
            { "relative position and block number",
                point(5,
                    positions(1, 7,
                        cat({ unsignedElement(Id::cueRelativePosition, 3), unsignedElement(Id::cueBlockNumber, 2) }))),
                "5@7#2+3 " },
            { "one record for the same time and target",
                cat({ point(10, positions(1, 100)), point(10, positions(1, 100)) }), "10@100#1 " },
            { "the same time elsewhere", cat({ point(10, positions(1, 100)), point(10, positions(1, 200)) }),
                "malformed" },
            { "two video positions that disagree", point(10, cat({ positions(1, 100), positions(1, 200) })),
                "malformed" },
            { "block number 0", point(1, positions(1, 1, unsignedElement(Id::cueBlockNumber, 0))), "limitExceeded" },
            { "block number 100001", point(1, positions(1, 1, unsignedElement(Id::cueBlockNumber, 100001))),
                "limitExceeded" },
            { "codec state 5", point(1, positions(1, 1, unsignedElement(Id::cueCodecState, 5))), "malformed" },
            { "codec state 0", point(1, positions(1, 1, unsignedElement(Id::cueCodecState, 0))), "1@1#1 " },
            { "no cluster position", point(1, element(Id::cueTrackPositions, unsignedElement(Id::cueTrack, 1))),
                "malformed" },
            { "no CueTime", element(Id::cuePoint, positions(1, 1)), "malformed" },
            { "other children skipped", cat({ element(Id::voidElement, Bytes(2)), point(3, positions(1, 4)) }),
                "3@4#1 " },
        };
        for (const Case& c : cases)
            EXPECT_EQ(records(c.children), c.expected) << c.name;

        Bytes many;
        for (int k = 0; k < 50001; ++k) {
            // These points belong to audio track 2 and give no records, which shows that the limit
            // counts the cue points read and not the records kept.
            const Bytes next = point(std::uint64_t(k), positions(2, 1));
            many.insert(many.end(), next.begin(), next.end());
        }
        EXPECT_EQ(records(many), "limitExceeded") << "the 50001st CuePoint";
    }

    TEST(MatroskaIndexElements, IndexElementsMustBeWhollyVerified)
    {
        const MadeFile made = makeFile();
        // Only the last byte of the Cues is missing.
        Memory memory { made.bytes, { { 0, made.cuesEnd - 1 } } };
        auto reader = memory.reader();
        const SegmentLocation segment = locateSegment(*reader);
        // The exception asks for the whole element, header included, and not just for the missing
        // byte. The caller can fetch that one range and parse again.
        EXPECT_EQ(outcomeOf([&] { parseCues(*reader, segment, made.cuesStart, 1); }),
            "missing " + std::to_string(made.cuesStart) + "-" + std::to_string(made.cuesEnd));
        // The ID is checked at the given offset, so a Cluster found there is malformed input and
        // not a request for more bytes. Offset 2 lies in the EBML header, outside the Segment.
        EXPECT_EQ(outcomeOf([&] { parseCues(*reader, segment, made.clusterStarts[0], 1); }), "malformed")
            << "another element at the offset";
        EXPECT_EQ(outcomeOf([&] { parseInfo(*reader, segment, 2); }), "malformed") << "before the Segment's payload";
    }

    TEST(MatroskaIndexElements, BlockHeads)
    {
        auto head = [](const Bytes& bytes, std::vector<ByteRange> verified = {}) {
            // Without ranges the whole block counts as verified.
            Memory memory { bytes,
                verified.empty() ? std::vector<ByteRange> { { 0, std::int64_t(bytes.size()) } } : verified };
            auto reader = memory.reader();
            std::string text;
            const std::string outcome = outcomeOf([&] {
                const ElementHeader h = reader->readElementHeader(0, memory.size());
                // The header decides which parser applies: a SimpleBlock carries its keyframe flag
                // itself, while a BlockGroup wraps a Block and tells by its other children.
                const BlockHead b = h.id == Id::blockGroup ? parseBlockGroup(*reader, h) : parseBlockHeader(*reader, h);
                // The text is track, relative timecode, "key" for a keyframe, and the offset where
                // the head ends.
                text = std::to_string(b.trackNumber) + " " + std::to_string(b.relativeTimecode) + " "
                    + (b.isKeyframe ? "key " : "") + std::to_string(b.headEnd);
            });
            return outcome == "ok" ? text : outcome;
        };
        // 0x81 is track 1, and 0xFFFE read as a signed 16-bit number is -2. With its ID and size
        // the element is 7 bytes long.
        const Bytes block = element(Id::block, Bytes { 0x81, 0xFF, 0xFE, 0x80, 9 });
        const Bytes reference = unsignedElement(Id::referenceBlock, 1);
        // The head ends at 6: ID, size, track number, two bytes of timecode and the flags. The
        // payload does not matter, so the next case ends at 6 too despite its four payload bytes.
        EXPECT_EQ(head(simpleBlock(1, 5, 0x80, 0)), "1 5 key 6");
        EXPECT_EQ(head(simpleBlock(2, -3, 0x00, 4)), "2 -3 6");
        EXPECT_EQ(head(element(Id::simpleBlock, Bytes { 0x81, 0, 0 })), "malformed") << "3 bytes";
        EXPECT_EQ(head(element(Id::simpleBlock, Bytes { 0x80, 0, 0, 0x80 })), "malformed") << "track 0";
        // The track number takes two bytes here, which leaves two for the timecode and none for
        // the flags.
        EXPECT_EQ(head(element(Id::simpleBlock, Bytes { 0x40, 0x01, 0, 0 })), "malformed") << "no flags byte";
        // A group without a ReferenceBlock is a keyframe. That can be told only after its last
        // child, so its head ends where the group ends: 2 + 7 = 9, or 12 with the 3 bytes of the
        // reference.
        EXPECT_EQ(head(element(Id::blockGroup, block)), "1 -2 key 9") << "no ReferenceBlock";
        EXPECT_EQ(head(element(Id::blockGroup, cat({ block, reference }))), "1 -2 12");
        EXPECT_EQ(head(element(Id::blockGroup, reference)), "malformed") << "no Block";
        EXPECT_EQ(head(element(Id::blockGroup, {})), "malformed");
        const Bytes group = element(Id::blockGroup, cat({ block, reference }));
        // The missing byte belongs to the ReferenceBlock and not to the Block, yet the group is
        // refused, because its keyframe state depends on all its children.
        EXPECT_EQ(head(group, { { 0, 11 } }), "unverified") << "its last byte unverified";
    }

    // ---- The walk ------------------------------------------------------------

    TEST(MatroskaIndexWalk, PlayableRangesFollowAnchoredVerifiedClusters)
    {
        const auto fileWith = [](FileShape shape) { return makeFile(shape); };
        const MadeFile plain = fileWith({});
        const std::int64_t size = std::int64_t(plain.bytes.size());
        struct Case {
            const char* name;
            MadeFile made;
            std::vector<ByteRange> verified;
            std::string expected;
        };
        // Each variant spoils one thing about the default file, whose cue points lie at 0, 2 and 4
        // seconds.
        const MadeFile notKey = fileWith({ .blockFlags = { 0x80, 0x00, 0x80 } });
        const MadeFile audio = fileWith({ .blockTracks = { 1, 2, 1 } });
        const MadeFile oneCue = fileWith({ .cueTimes = { 0 } });
        const MadeFile far = fileWith({ .cueTimes = { 0, 3155760000001ull } });
        // A range runs between two neighbouring cue points and needs an anchor at both, plus
        // verified bytes from the first Cluster to the head of the second block. A gap after the
        // second head costs only the range from 2 to 4, as does one missing byte in the third
        // head. A middle cue that is no video keyframe costs both ranges, since both end at it.
        // Tick 3155760000001 is one millisecond beyond 100 years of 365.25 days. Missing bytes
        // still count as analyzed, while a broken header is unsupported.
        const std::vector<Case> cases {
            { "all verified", plain, { { 0, size } }, "analyzed [0.000000,4.000000)" },
            { "a gap after the second block's head", plain,
                { { 0, plain.blockHeadEnds[1] }, { plain.blockHeadEnds[1] + 10, size } },
                "analyzed [0.000000,2.000000)" },
            { "a gap inside the third block's head", plain,
                { { 0, plain.blockHeadEnds[2] - 1 }, { plain.blockHeadEnds[2], size } },
                "analyzed [0.000000,2.000000)" },
            { "the middle cue is no keyframe", notKey, { { 0, std::int64_t(notKey.bytes.size()) } }, "analyzed" },
            { "the middle cue is on the audio track", audio, { { 0, std::int64_t(audio.bytes.size()) } }, "analyzed" },
            { "one cue point", oneCue, { { 0, std::int64_t(oneCue.bytes.size()) } }, "analyzed" },
            { "beyond 100 years", far, { { 0, std::int64_t(far.bytes.size()) } }, "analyzed" },
            { "nothing verified", plain, {}, "analyzed" },
            { "the first bytes unverified", plain, { { 10, size } }, "analyzed" },
            { "ends inside the EBML header", plain, { { 0, 10 } }, "unsupported" },
        };
        for (const Case& c : cases) {
            // A new object per case, so the verified ranges of one case do not reach another.
            Memory memory { c.made.bytes, c.verified };
            EXPECT_EQ(describe(memory.analyze()), c.expected) << c.name;
        }

        Memory none { plain.bytes, {} };
        none.analyze();
        EXPECT_EQ(none.opened, 0) << "nothing verified: the file is not opened";
        // Checked ahead of the snapshot: a size of 0 is refused even though a verified range was
        // passed in.
        Memory zero { {}, { { 0, 1 } } };
        EXPECT_EQ(describe(zero.analyze()), "unsupported") << "a file size of 0";
    }

    TEST(MatroskaIndexWalk, AnchorsFindTheCueBlockInItsCluster)
    {
        // Audio first, then the video keyframe, as muxers interleave them.
        const Bytes timestamp = unsignedElement(Id::timestamp, 1000);
        // The last argument is the number of payload bytes after the block's head, and the second
        // is the timecode relative to the Cluster's 1000.
        const Bytes audio = simpleBlock(2, 0, 0x80, 10);
        const Bytes video = simpleBlock(1, 5, 0x80, 10);
        // The size field is forced to 4 bytes, which makes the Cluster's header 8 bytes long. The
        // offsets below count on that.
        const Bytes cluster = element(Id::cluster, cat({ timestamp, audio, video }), 4);
        Memory memory = wholly(cat({ ebmlHeader(), segmentWith(cluster) }));
        auto reader = memory.reader();
        const SegmentLocation segment = locateSegment(*reader);
        const SegmentScan scan = scanSegmentChildren(*reader, segment);
        const std::int64_t clusterStart = segment.dataStart;
        // A relative position counts from the start of the Cluster's payload, so it leaves out the
        // 8 header bytes that the next statement adds back. The final 6 are the block's own head:
        // ID, size, track, two bytes of timecode and flags.
        const auto videoAt = std::uint64_t(timestamp.size() + audio.size());
        const std::int64_t videoHeadEnd = clusterStart + 8 + std::int64_t(videoAt) + 6;
        struct Case {
            const char* name;
            CueRecord record;
            std::optional<ClusterAnchor> expected;
        };
        // A record holds time, Cluster position, relative position and block number. A relative
        // position wins over the number, so the first case works although the video is the second
        // block. Numbers count the blocks of all tracks, so number 1 is the audio block and gives
        // no anchor. The time must equal the Cluster's plus the block's, 1000 + 5 = 1005. A cue
        // that does not fit gives no anchor and does not make the file fail.
        const std::vector<Case> cases {
            { "the block at the relative position, its number left at 1", { 1005, 0, videoAt, 1 },
                ClusterAnchor { clusterStart, videoHeadEnd, 1005 } },
            { "the second block by number", { 1005, 0, {}, 2 }, ClusterAnchor { clusterStart, videoHeadEnd, 1005 } },
            { "the first block by number is audio", { 1005, 0, {}, 1 }, std::nullopt },
            { "past the last block", { 1005, 0, {}, 3 }, std::nullopt },
            { "the time does not add up", { 1000, 0, videoAt, 1 }, std::nullopt },
            { "the relative position names the Timestamp", { 1005, 0, 0, 1 }, std::nullopt },
            { "the relative position is past the Cluster", { 1005, 0, 4096, 1 }, std::nullopt },
            { "no Cluster at the position", { 1005, 3, {}, 2 }, std::nullopt },
        };
        for (const Case& c : cases)
            EXPECT_EQ(resolveClusterAnchor(*reader, segment, scan.proven, c.record, 1), c.expected) << c.name;
    }

    TEST(MatroskaIndexWalk, AnchorsReachBlockHeadsPastTheClusterHeadTheScanKept)
    {
        // Blocks far into their Cluster, and heads that run past a head
        // window: a Void ends where the video block's 8-byte size straddles the
        // end of the window that starts at the Cluster.
        const Bytes timestamp = unsignedElement(Id::timestamp, 1000);
        // 600 payload bytes push the video block well past the window kept for the Cluster's head,
        // so its head has to be read anew.
        const Bytes audio = simpleBlock(2, 0, 0x80, 600);
        // The size is written in 8 bytes although 14 would fit in one. That makes the head 1 + 8 +
        // 4 = 13 bytes long, the number added in the expected anchors. The payload is those 4 head
        // bytes and 10 of data.
        const Bytes video
            = cat({ idBytes(Id::simpleBlock), sizeField(14, 8), Bytes { 0x81, 0x00, 0x05, 0x80 }, Bytes(10, 0x55) });
        const auto clusterWith = [&](const Bytes& before) {
            return element(Id::cluster, cat({ timestamp, before, video }), 4);
        };
        // Its length is derived from headWindowBytes, so the layout follows if that constant
        // changes.
        const Bytes straddle = element(Id::voidElement, Bytes(std::size_t(headWindowBytes - 20)));
        const Bytes far = clusterWith(audio);
        const Bytes near = clusterWith(straddle);
        // Guards the layout itself: the video block must start 6 bytes before the window ends, so
        // that its ID and five of its eight size bytes lie inside and the other three outside. If
        // an element's length changed, the case would still pass without testing the boundary.
        ASSERT_EQ(std::int64_t(8 + timestamp.size() + straddle.size()) + 4, headWindowBytes - 2);
        // Longer than a full window of 4096 bytes, so the Clusters lie outside the window that was
        // read for the start of the file.
        const Bytes filler = element(Id::voidElement, Bytes(5000));
        Memory memory = wholly(cat({ ebmlHeader(), segmentWith(cat({ filler, far, near })) }));
        auto reader = memory.reader();
        const SegmentLocation segment = locateSegment(*reader);
        const SegmentScan scan = scanSegmentChildren(*reader, segment);
        const std::int64_t farStart = segment.dataStart + std::int64_t(filler.size());
        const std::int64_t nearStart = farStart + std::int64_t(far.size());
        const auto farVideo = std::uint64_t(timestamp.size() + audio.size());
        const auto nearVideo = std::uint64_t(timestamp.size() + straddle.size());
        // Cue positions count from the start of the Segment's payload.
        const auto position = [&](std::int64_t start) { return std::uint64_t(start - segment.dataStart); };
        struct Case {
            const char* name;
            CueRecord record;
            std::optional<ClusterAnchor> expected;
        };
        // The last case repeats the one before it with the time changed from 1005 to 1004. It
        // shows that the timecode is really read from the bytes across the window's end.
        const std::vector<Case> cases {
            { "past an audio block, by relative position", { 1005, position(farStart), farVideo, 1 },
                ClusterAnchor { farStart, farStart + 8 + std::int64_t(farVideo) + 13, 1005 } },
            { "past an audio block, by number", { 1005, position(farStart), {}, 2 },
                ClusterAnchor { farStart, farStart + 8 + std::int64_t(farVideo) + 13, 1005 } },
            { "a head across the window's end", { 1005, position(nearStart), nearVideo, 1 },
                ClusterAnchor { nearStart, nearStart + 8 + std::int64_t(nearVideo) + 13, 1005 } },
            { "the same, its time off by one", { 1004, position(nearStart), nearVideo, 1 }, std::nullopt },
        };
        for (const Case& c : cases)
            EXPECT_EQ(resolveClusterAnchor(*reader, segment, scan.proven, c.record, 1), c.expected) << c.name;
    }

    TEST(MatroskaIndexWalk, AnchorsReadNoClusterHeadTheScanReadBefore)
    {
        // Clusters further apart than a full window, the first one past the
        // window that holds the Segment's head; the whole file verified.
        const MadeFile made = makeFile({ .cueTimes = { 0, 2000, 4000, 6000 },
            .tracks
            = element(Id::tracks, cat({ trackEntry(1, 1), trackEntry(2, 2), element(Id::voidElement, Bytes(5000)) })),
            .blockPayload = 6000 });
        // The layout above is needed for the exact count: the Void in Tracks keeps the first
        // Cluster out of the first window, and payloads of 6000 bytes keep two Clusters from
        // sharing one.
        Memory memory = wholly(made.bytes);
        auto reader = memory.reader();
        const SegmentLocation segment = locateSegment(*reader);
        const SegmentScan scan = scanSegmentChildren(*reader, segment);
        // The window for the Cues may be cut off by the end of the file, hence the minimum. A
        // larger total would mean that the scan reads payloads it could step over.
        EXPECT_EQ(memory.volume,
            readWindowBytes + 4 * headWindowBytes + std::min(headWindowBytes, memory.size() - made.cuesStart))
            << "one full window for the Segment's head, then a head window per Cluster and for the Cues";
        const ParsedCues cues = parseCues(*reader, segment, made.cuesStart, 1);
        ASSERT_EQ(cues.records.size(), 4u);
        // Taken after the Cues were parsed, since that costs reads of its own.
        const std::int64_t readsBefore = memory.reads;
        for (std::size_t k = 0; k < cues.records.size(); ++k) {
            // Each anchor needs the Cluster's header, its Timestamp and the first block's head,
            // which lie close enough together to fit in the head window kept by the scan.
            EXPECT_EQ(resolveClusterAnchor(*reader, segment, scan.proven, cues.records[k], 1),
                (ClusterAnchor { made.clusterStarts[k], made.blockHeadEnds[k], cues.records[k].time }));
        }
        EXPECT_EQ(memory.reads, readsBefore) << "every Cluster's head was kept by the scan";
        EXPECT_EQ(describe(memory.analyze()), "analyzed [0.000000,6.000000)");
    }

    TEST(MatroskaIndexWalk, TwoCuePointsInOneClusterGiveNoRange)
    {
        // An anchor holds the Cluster's start, the end of the block's head and the time. The first
        // two share the Cluster at 100.
        const std::vector<std::optional<ClusterAnchor>> anchors { ClusterAnchor { 100, 120, 0 },
            ClusterAnchor { 100, 140, 1000 }, ClusterAnchor { 200, 230, 2000 } };
        const std::vector<CueRecord> records { { 0, 0, {}, 1 }, { 1000, 0, {}, 2 }, { 2000, 100, {}, 1 } };
        const VerifiedSnapshot all = *makeVerifiedSnapshot(std::vector<ByteRange> { { 0, 1000 } }, 1000);
        // From 0 to 1000 both cue points lie in the same Cluster, so that piece is dropped. From
        // 1000 to 2000 the Clusters differ, and at 1000000 nanoseconds per tick this is 1 to 2
        // seconds.
        EXPECT_EQ(playableTimeRanges(records, anchors, 1000000, all), (std::vector<TimeRange> { { 1.0, 2.0 } }));
        // Times are unsigned, so a sum below zero or above the largest value gives nothing instead
        // of wrapping round. A sum of exactly zero is still valid.
        EXPECT_EQ(addRelativeTimecode(5, -6), std::nullopt);
        EXPECT_EQ(addRelativeTimecode(5, -5), 0u);
        EXPECT_EQ(addRelativeTimecode(std::numeric_limits<std::uint64_t>::max(), 1), std::nullopt);
        // Unsorted touching ranges merge into one. The empty range and the one with a negative
        // start are dropped, not clamped: a clamped one would have stretched the result to 4.
        EXPECT_EQ(normalizePlayableRanges({ { 2, 3 }, { 0, 1 }, { 1, 2 }, { 5, 5 }, { -1, 4 } }),
            (std::vector<TimeRange> { { 0, 3 } }));
    }

    TEST(MatroskaIndexWalk, AsksForTheCuesHeadThenTheCuesThenWhatFollows)
    {
        const MadeFile made = makeFile({ .withSeekHead = true, .trailing = element(Id::tags, Bytes(30)) });
        const std::int64_t size = std::int64_t(made.bytes.size());
        // Info, Tracks, the SeekHead and the first Cluster are there, while the Cues can be found
        // only through the SeekHead.
        Memory memory { made.bytes, { { 0, made.clusterStarts[1] } } };

        IndexResult result = memory.analyze();
        ASSERT_EQ(describe(result),
            "needsIndexBytes bytes " + std::to_string(made.cuesStart) + "-" + std::to_string(made.cuesStart + 16));
        // Plays the caller: what was asked for is now verified, and the analysis starts over from
        // the beginning, since it carries nothing from one call to the next.
        memory.verified.push_back(result.neededRanges.front());

        // With the header verified the size of the Cues is known, so now the whole element is
        // requested, including the 16 bytes already there.
        result = memory.analyze();
        ASSERT_EQ(describe(result),
            "needsIndexBytes bytes " + std::to_string(made.cuesStart) + "-" + std::to_string(made.cuesEnd));
        memory.verified.push_back(result.neededRanges.front());

        // Cues found through the SeekHead were not reached by the scan, so what follows them has
        // to be confirmed before they are used.
        result = memory.analyze();
        ASSERT_EQ(describe(result),
            "needsIndexBytes bytes " + std::to_string(made.cuesEnd) + "-" + std::to_string(made.cuesEnd + 16));
        memory.verified.push_back(result.neededRanges.front());

        // The Clusters after the first are not proven yet.
        EXPECT_EQ(describe(memory.analyze()), "analyzed");
        // With the whole file verified the scan proves the remaining Clusters, and the same Cues
        // now give ranges.
        memory.verified = { { 0, size } };
        EXPECT_EQ(describe(memory.analyze()), "analyzed [0.000000,4.000000)");

        // A Cluster after a directly read Cues: not a layout this analysis uses.
        const MadeFile clusterAfter = makeFile({ .withSeekHead = true, .trailing = element(Id::cluster, Bytes(8)) });
        // The middle of the file is missing, so the Cues are again reached only through the
        // SeekHead. Everything behind them is verified, which makes the answer final and not a
        // request for bytes.
        Memory after { clusterAfter.bytes,
            { { 0, clusterAfter.clusterStarts[1] },
                { clusterAfter.cuesStart, std::int64_t(clusterAfter.bytes.size()) } } };
        EXPECT_EQ(describe(after.analyze()), "unsupported");
    }

    TEST(MatroskaIndexWalk, WholeFileStatuses)
    {
        // A file without an index is understood, it merely offers no ranges. That differs from
        // unsupported, the answer for layouts that cannot be interpreted.
        const MadeFile noCues = makeFile({ .withCues = false });
        Memory none = wholly(noCues.bytes);
        EXPECT_EQ(describe(none.analyze()), "analyzed") << "no Cues and no Seek entry for them";

        const MadeFile twoVideo
            = makeFile({ .tracks = element(Id::tracks, cat({ trackEntry(1, 1), trackEntry(2, 1) })) });
        Memory two = wholly(twoVideo.bytes);
        EXPECT_EQ(describe(two.analyze()), "unsupported") << "two enabled video tracks";

        // The second Cues element is empty, but its presence alone leaves it open which one
        // counts.
        const MadeFile twoCues = makeFile({ .trailing = element(Id::cues, Bytes {}) });
        Memory cues = wholly(twoCues.bytes);
        EXPECT_EQ(describe(cues.analyze()), "unsupported") << "two Cues elements";

        // A cancelled analysis reads nothing.
        Memory cancelled = wholly(makeFile().bytes);
        std::stop_source stop;
        // Requested before the analysis starts, so the very first check must notice it.
        stop.request_stop();
        EXPECT_EQ(describe(cancelled.analyze(stop.get_token())), "unavailable");
        EXPECT_EQ(cancelled.reads, 0);

        // No reader: the file is gone.
        const std::vector<ByteRange> all { { 0, 100 } };
        // An empty opener must be tolerated and not called.
        EXPECT_EQ(describe(analyzeIndex(ByteSourceOpener {}, 100, std::span<const ByteRange>(all))), "unavailable");
    }

    TEST(MatroskaIndexWalk, NeededRangesStayWithinEightRangesAndFourMebibytes)
    {
        // The file is given as 2^30 bytes without existing: only the ranges matter here.
        const VerifiedSnapshot snapshot = *makeVerifiedSnapshot(std::vector<ByteRange> { { 0, 100 } }, 1 << 30);
        // The first range lies inside the verified 0 to 100 and is dropped. The other three
        // overlap or touch and become 200 to 320.
        const IndexResult few
            = needsBytesResult({ { 50, 60 }, { 200, 300 }, { 290, 310 }, { 310, 320 } }, snapshot, 1 << 30);
        EXPECT_EQ(few.neededRanges, (std::vector<ByteRange> { { 200, 320 } })) << "verified dropped, touching merged";

        std::vector<ByteRange> many;
        // Ranges of 10 bytes with 90 bytes between them, so none of them merge and the limit on
        // their number takes effect.
        for (int k = 0; k < 20; ++k)
            many.push_back({ 1000 + k * 100, 1010 + k * 100 });
        EXPECT_EQ(needsBytesResult(many, snapshot, 1 << 30).neededRanges.size(), 8u);

        // The first range alone is 5 MiB and over the limit. It is left out and the search goes
        // on, so the short range behind it is still requested.
        const IndexResult large
            = needsBytesResult({ { 1000, 1000 + 5 * 1048576 }, { 9000000, 9000016 } }, snapshot, 1 << 30);
        EXPECT_EQ(large.neededRanges, (std::vector<ByteRange> { { 9000000, 9000016 } })) << "a later short one fits";
        // If nothing can be requested the answer is unsupported. A request for bytes without any
        // range would leave the caller waiting with nothing to fetch. The same holds below, where
        // the one range is verified already.
        EXPECT_EQ(describe(needsBytesResult({ { 1000, 1000 + 5 * 1048576 } }, snapshot, 1 << 30)), "unsupported");
        EXPECT_EQ(describe(needsBytesResult({ { 10, 20 } }, snapshot, 1 << 30)), "unsupported");
    }

    // ---- Hostile input ---------------------------------------------------------

    TEST(MatroskaIndexWalk, HostileFilesEndWithinTheBudgets)
    {
        struct Case {
            const char* name;
            Bytes bytes;
            // An empty list stands for the whole file here, unlike in the tests above, where it
            // means that nothing is verified.
            std::vector<ByteRange> verified; // empty: all
            std::string expected;
        };
        const Bytes header = ebmlHeader();
        // A Segment whose first child claims 2^44 + 1 bytes.
        const Bytes huge = cat({ header, idBytes(Id::segment), unknownSize, idBytes(Id::info),
            Bytes { 0x01, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x01 } });
        // Elements of unknown size nested a thousand deep.
        Bytes nested = cat({ header, idBytes(Id::segment), unknownSize });
        // Each Cluster is the child of the one before, and none has an end that a scan could jump
        // to. A parser that descended by recursion would go a thousand levels deep.
        for (int k = 0; k < 1000; ++k)
            nested = cat({ nested, idBytes(Id::cluster), unknownSize });
        // A Cues element of 500001 two-byte Void children.
        const MadeFile voids = makeFile({ .cuesExtra = [] {
            Bytes out;
            out.reserve(1000002);
            // Every Void is two bytes, ID and a size of zero, so one header more than the budget
            // of 500000 fits into about 1 MB.
            for (int k = 0; k < 500001; ++k) {
                out.push_back(0xEC);
                out.push_back(0x80);
            }
            return out;
        }() });
        // A Cues element of 5 MiB, not verified.
        const MadeFile large
            = makeFile({ .withSeekHead = true, .cuesExtra = element(Id::voidElement, Bytes(5 << 20)) });
        // In the last case the header of the Cues is verified, so their size is known, and
        // fetching them whole would exceed the 4 MiB that one result may ask for.
        const std::vector<Case> cases {
            { "a size of 2^44 + 1", huge, {}, "unsupported" },
            { "unknown sizes nested", nested, {}, "unsupported" },
            { "500001 headers in the Cues", voids.bytes, {}, "unsupported" },
            { "a 5 MiB Cues not verified", large.bytes,
                { { 0, large.clusterStarts[1] }, { large.cuesStart, large.cuesStart + 16 } }, "unsupported" },
        };
        for (const Case& c : cases) {
            Memory memory { c.bytes, c.verified };
            if (memory.verified.empty())
                memory.verified = { { 0, memory.size() } };
            EXPECT_EQ(describe(memory.analyze()), c.expected) << c.name;
            // The outcome alone does not show what it cost, so the reads and bytes counted by the
            // source are held against the reader's budgets.
            EXPECT_LE(memory.reads, physicalReadCountBudget) << c.name;
            EXPECT_LE(memory.volume, physicalReadBytesBudget) << c.name;
        }
    }

    // --- nesting of Chapters and Tags --------------------------------------------------------

    // A Segment (8-byte size field) of Info then `rest`, behind the EBML header.
    Bytes matroskaWith(const Bytes& rest)
    {
        const Bytes info = element(Id::info, unsignedElement(Id::timestampScale, 1000000));
        return cat({ ebmlHeader(), element(Id::segment, cat({ info, rest }), 8) });
    }

    Bytes smallCluster()
    {
        // The smallest useful Cluster: a Timestamp of 0 and one keyframe of track 1.
        return element(Id::cluster, cat({ unsignedElement(Id::timestamp, 0), simpleBlock(1, 0, 0x80) }));
    }

    // Whole files, every byte verified: what may reach a demuxer and what not.
    TEST(MatroskaNestingCheck, RefusesChaptersAndTagsNestedPastTheLimitWhereverTheyStand)
    {
        const Bytes deepChapters = nestedChapters(3000);
        // Chapters after a Cluster, found only through the SeekHead in front.
        auto behindCluster = [](const Bytes& nested) {
            const Bytes info = element(Id::info, unsignedElement(Id::timestampScale, 1000000));
            // Measures how long the real SeekHead will be. Its length must be known before the
            // position it contains can be computed, and this works as long as the entry's length
            // does not depend on the position.
            const Bytes probe = element(Id::seekHead, seekEntry(Id::chapters, 0));
            // Counted from the Segment's payload: the SeekHead itself, Info and one Cluster stand
            // in front of the nested element.
            const Bytes head
                = element(Id::seekHead, seekEntry(Id::chapters, probe.size() + info.size() + smallCluster().size()));
            return cat({ ebmlHeader(), element(Id::segment, cat({ head, info, smallCluster(), nested }), 8) });
        };
        // For chapters and tags alike the table has the deepest file that passes and one level
        // more, so a shift of the limit in either direction fails. An atom of unknown size is
        // refused because its end cannot be found. In the case after it the atom claims 3 bytes
        // and its child takes 4, so the child runs out of its parent. A document type that is
        // neither Matroska nor WebM is still checked if a Segment follows, but not without one.
        const struct {
            const char* name;
            Bytes bytes;
            NestingVerdict expected;
        } cases[] = {
            { "3000 chapter atoms", matroskaWith(deepChapters), NestingVerdict::refused },
            { "the deepest allowed", matroskaWith(nestedChapters(largestNestingDepth - 2)), NestingVerdict::safe },
            { "one level more", matroskaWith(nestedChapters(largestNestingDepth - 1)), NestingVerdict::refused },
            { "3000 simple tags", matroskaWith(nestedTags(3000)), NestingVerdict::refused },
            { "tags one level past", matroskaWith(nestedTags(largestNestingDepth - 1)), NestingVerdict::refused },
            { "tags at the limit", matroskaWith(nestedTags(largestNestingDepth - 2)), NestingVerdict::safe },
            { "deep chapters behind a cluster, named by the SeekHead", behindCluster(deepChapters),
                NestingVerdict::refused },
            { "shallow chapters behind a cluster", behindCluster(nestedChapters(3)), NestingVerdict::safe },
            { "deep chapters in front of the clusters",
                matroskaWith(cat({ nestedChapters(200), smallCluster(), smallCluster() })), NestingVerdict::refused },
            { "deep chapters after the clusters, linked from nowhere but in reach",
                matroskaWith(cat({ smallCluster(), nestedChapters(200) })), NestingVerdict::refused },
            { "a chapter atom of unknown size",
                matroskaWith(element(
                    Id::chapters, element(0x45B9, cat({ Bytes { 0xB6 }, unknownSize, unsignedElement(0x73C4, 1) })))),
                NestingVerdict::refused },
            { "a child larger than its atom",
                matroskaWith(element(Id::chapters,
                    element(0x45B9, cat({ Bytes { 0xB6, 0x83 }, unsignedElement(0x73C4, 1), Bytes { 0x00 } })))),
                NestingVerdict::refused },
            { "an index file with its cues", makeFile({ .withSeekHead = true }).bytes, NestingVerdict::safe },
            { "webm with flat chapters and tags",
                cat({ ebmlHeader("webm"), element(Id::segment, cat({ nestedChapters(1), nestedTags(2) }), 8) }),
                NestingVerdict::safe },
            { "not Matroska", Bytes { 0, 0, 0, 0x20, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm' }, NestingVerdict::safe },
            // A demuxer may take a document type it does not name.
            { "another document type", cat({ ebmlHeader("other"), element(Id::segment, nestedChapters(200)) }),
                NestingVerdict::refused },
            { "an EBML header without a Segment", cat({ ebmlHeader("other"), nestedChapters(200) }),
                NestingVerdict::safe },
        };
        // The trace adds the name of the case to each failure below, including the assertion that
        // ends the test.
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            Memory memory = wholly(c.bytes);
            const auto reader = memory.reader();
            ASSERT_TRUE(reader);
            const NestingCheck result = checkNesting(*reader);
            // Compared by name, so a failure prints the verdicts as words.
            EXPECT_STREQ(toString(result.verdict), toString(c.expected));
            // With every byte verified there is nothing left to ask for, whichever way the verdict
            // went.
            EXPECT_TRUE(result.neededRanges.empty());
        }
    }

    // Partly verified: the check asks for the head, then for the elements it
    // must read whole, and decides once they are there.
    TEST(MatroskaNestingCheck, AsksForTheBytesItMustReadAndDecidesOnceVerified)
    {
        const Bytes info = element(Id::info, unsignedElement(Id::timestampScale, 1000000));
        const Bytes chapters = nestedChapters(500);
        const Bytes probe = element(Id::seekHead, seekEntry(Id::chapters, 0));
        Bytes clusters;
        // Forty Clusters put the Chapters beyond the 400 bytes verified below, so they can be
        // reached only through the SeekHead.
        for (int k = 0; k < 40; ++k)
            clusters = cat({ clusters, smallCluster() });
        const std::uint64_t chaptersPosition = probe.size() + info.size() + clusters.size();
        const Bytes file = cat({ ebmlHeader(),
            element(Id::segment,
                cat({ element(Id::seekHead, seekEntry(Id::chapters, chaptersPosition)), info, clusters, chapters }),
                8) });
        const auto size = std::int64_t(file.size());
        // The Chapters are the last element, so their start follows from the end of the file.
        const std::int64_t chaptersStart = size - std::int64_t(chapters.size());

        // Nothing verified: the head first.
        Memory none { file, {} };
        // The last ten bytes are verified but useless as long as the head is missing, so the check
        // has to start from the front.
        none.verified = { { size - 10, size } };
        NestingCheck result = checkNesting(*none.reader());
        ASSERT_EQ(result.verdict, NestingVerdict::needsBytes);
        EXPECT_EQ(
            result.neededRanges, (std::vector<ByteRange> { { 0, std::min<std::int64_t>(nestingHeadBytes, size) } }));

        // The front up to the first Cluster: the Chapters the SeekHead names.
        Memory front { file, { { 0, 400 } } };
        result = checkNesting(*front.reader());
        ASSERT_EQ(result.verdict, NestingVerdict::needsBytes);
        ASSERT_EQ(result.neededRanges.size(), 1u);
        // Only the start is fixed here. How much the check asks for while the size is still
        // unknown is left open.
        EXPECT_EQ(result.neededRanges[0].start, chaptersStart);

        // Their header only: the whole element.
        Memory header { file, { { 0, 400 }, { chaptersStart, chaptersStart + 20 } } };
        result = checkNesting(*header.reader());
        ASSERT_EQ(result.verdict, NestingVerdict::needsBytes);
        // The size is now known from the header, so the request covers the whole element,
        // including the 20 bytes already there.
        EXPECT_EQ(result.neededRanges, (std::vector<ByteRange> { { chaptersStart, size } }));

        // All of them: refused, without reading a byte between.
        Memory both { file, { { 0, 400 }, { chaptersStart, size } } };
        // The Clusters between the two ranges remain unverified. A read there would fail in the
        // counting source, so this also shows that the check jumps straight to the Chapters.
        result = checkNesting(*both.reader());
        EXPECT_EQ(result.verdict, NestingVerdict::refused);

        // The same layout with shallow chapters plays.
        const Bytes shallow = nestedChapters(4);
        // The position computed above still holds, because the Chapters come last and everything
        // in front of them keeps its length.
        const Bytes good = cat({ ebmlHeader(),
            element(Id::segment,
                cat({ element(Id::seekHead, seekEntry(Id::chapters, chaptersPosition)), info, clusters, shallow }),
                8) });
        const auto goodSize = std::int64_t(good.size());
        Memory goodBoth { good, { { 0, 400 }, { goodSize - std::int64_t(shallow.size()), goodSize } } };
        EXPECT_EQ(checkNesting(*goodBoth.reader()).verdict, NestingVerdict::safe);
    }

    // What the check answers as the player's gate gets there: from nothing
    // verified, each round verifying what the last one asked for, a file still
    // asking after 64 rounds refused.
    NestingVerdict settle(const Bytes& bytes)
    {
        Memory memory { bytes, {} };
        // The bound ends the loop even if the check keeps asking for bytes it already has.
        for (int round = 0; round < 64; ++round) {
            const NestingCheck result = checkNesting(*memory.reader());
            if (result.verdict != NestingVerdict::needsBytes)
                return result.verdict;
            // Added as they come, since the snapshot made for the next round sorts and merges
            // them.
            memory.verified.insert(memory.verified.end(), result.neededRanges.begin(), result.neededRanges.end());
        }
        return NestingVerdict::refused;
    }

    // Over every part of `bytes` a download may have verified (a prefix, or
    // the first 4 KiB and everything from some point on) the check never gives
    // the verdict opposite to `expected`; over all of them, and as the gate
    // gets there, it gives `expected`.
    void expectOnEveryPart(const Bytes& bytes, NestingVerdict expected)
    {
        // A partial file may also give needsBytes. What must not happen is a verdict that the full
        // file would overturn.
        const NestingVerdict opposite
            = expected == NestingVerdict::safe ? NestingVerdict::refused : NestingVerdict::safe;
        const auto size = std::int64_t(bytes.size());
        // About 64 cuts for large files, and steps of 97 bytes for small ones: a file of 10000
        // bytes is cut every 156 bytes, one of 1000 every 97. A large file is therefore sampled
        // and not cut at each byte.
        const std::int64_t step = std::max<std::int64_t>(size / 64, 97);
        for (std::int64_t at = 1; at < size; at += step) {
            // Up to a cut at 4096 the two ranges of the second part touch and cover the whole
            // file. Beyond that they leave a gap in the middle, as when a player has fetched the
            // head and then jumped ahead.
            const struct {
                const char* what;
                std::vector<ByteRange> verified;
            } parts[] = {
                { "verified up to ", { { 0, at } } },
                { "verified: the first 4 KiB and from ", { { 0, std::min<std::int64_t>(4096, at) }, { at, size } } },
            };
            for (const auto& part : parts) {
                Memory memory { bytes, part.verified };
                const NestingCheck result = checkNesting(*memory.reader());
                EXPECT_STRNE(toString(result.verdict), toString(opposite)) << part.what << at;
                // One wrong verdict is enough. Going on would repeat the same failure for many
                // more cuts.
                if (result.verdict == opposite)
                    return;
            }
        }
        Memory whole = wholly(bytes);
        // Partial files may leave the check undecided, so the expected verdict is demanded here,
        // where no byte is missing, and once more through the rounds of fetching.
        EXPECT_STREQ(toString(checkNesting(*whole.reader()).verdict), toString(expected)) << "every byte verified";
        EXPECT_STREQ(toString(settle(bytes)), toString(expected)) << "as the gate fetches";
    }

    // Each layout a demuxer reads on where the check cannot follow, refused
    // however much of it is verified; the same pieces where demuxers do not
    // read on pass.
    TEST(MatroskaNestingCheck, RefusesWhatADemuxerReadsAndItCannotFollowOnEveryPartVerified)
    {
        for (const NamedFile& layout : unfollowableLayouts()) {
            SCOPED_TRACE(layout.name);
            expectOnEveryPart(layout.bytes, NestingVerdict::refused);
        }

        const Bytes info = element(Id::info, unsignedElement(Id::timestampScale, 1000000));
        const Bytes tracks = element(Id::tracks, cat({ trackEntry(1, 1), trackEntry(2, 2) }));
        const Bytes clusters = cat({ smallCluster(), smallCluster(), smallCluster() });
        const Bytes chapters = nestedChapters(3);
        const Bytes tags = nestedTags(2);
        auto segment = [](const Bytes& payload) { return cat({ ebmlHeader(), element(Id::segment, payload, 8) }); };

        // As mkvmerge lays a file out: a SeekHead naming Chapters and Tags
        // behind the Clusters and Cues, room after it, attachments in front;
        // a CRC-32 of the Segment's children first.
        const Bytes attachments = element(Id::attachments,
            element(0x61A7,
                cat({ textElement(0x466E, "cover.jpg"), textElement(0x4660, "image/jpeg"),
                    element(0x465C, Bytes(300, 0xD8)), unsignedElement(0x46AE, 7) })));
        const Bytes crc = element(Id::crc32, Bytes { 1, 2, 3, 4 });
        // Built with zero positions just to learn its length, which the offsets below need before
        // the real SeekHead can be written.
        const std::size_t seekHeadLength = element(Id::seekHead,
            cat({ seekEntry(Id::info, 0), seekEntry(Id::tracks, 0), seekEntry(Id::cues, 0),
                seekEntry(Id::chapters, 0), seekEntry(Id::tags, 0) }))
                                               .size();
        const Bytes room = voidOfLength(40);
        // From here on each offset is the one before plus the length of what stands there, all
        // counted from the Segment's payload. The order has to match the one in which the pieces
        // are joined below, or the SeekHead would name the wrong places.
        const std::size_t infoAt = crc.size() + seekHeadLength + room.size();
        const std::size_t tracksAt = infoAt + info.size();
        const std::size_t cuesAt = tracksAt + tracks.size() + attachments.size() + clusters.size();
        // The cue point names the first Cluster, which stands directly after the attachments.
        const Bytes cues = element(Id::cues, cuePoint(0, 1, tracksAt + tracks.size() + attachments.size()));
        const std::size_t chaptersAt = cuesAt + cues.size();
        const Bytes mkvmergeLike = segment(cat({ crc,
            element(Id::seekHead,
                cat({ seekEntry(Id::info, infoAt), seekEntry(Id::tracks, tracksAt), seekEntry(Id::cues, cuesAt),
                    seekEntry(Id::chapters, chaptersAt), seekEntry(Id::tags, chaptersAt + chapters.size()) })),
            room, info, tracks, attachments, clusters, cues, chapters, tags }));

        Bytes voids;
        // Two bytes each, so 39980 bytes of empty elements lie between Tracks and Chapters and
        // have to be stepped over one by one.
        for (int k = 0; k < 19990; ++k)
            voids.insert(voids.end(), { std::uint8_t(Id::voidElement), 0x80 });
        // The SeekHead has two entries here, so its length is measured with two. Info and Tracks
        // follow it, and then come the Chapters.
        const std::size_t chaptersNamedAt = element(Id::seekHead, cat({ seekEntry(Id::chapters, 0),
                                                                      seekEntry(Id::chapters, 0) }))
                                                .size()
            + info.size() + tracks.size();
        // The Cues are named at 1 MiB and the Segment will claim 2 MiB more than there is. The
        // target therefore lies inside the Segment by its own size but past the end of the file,
        // as in a download cut short.
        const Bytes cutPayload
            = cat({ element(Id::seekHead, seekEntry(Id::cues, 1 << 20)), info, tracks, chapters, clusters });
        // Odd pieces that must not lead to a refusal where they stand, such as a stray byte or an
        // unknown ID after the first Cluster. The same Chapters named twice are one target. In the
        // live recording neither the Segment nor its Clusters have an end, and it holds no
        // Chapters or Tags.
        const struct {
            const char* name;
            Bytes bytes;
        } passing[] = {
            { "laid out as mkvmerge does", mkvmergeLike },
            { "19,990 Voids ahead of the first Cluster", segment(cat({ info, tracks, voids, chapters, clusters })) },
            { "a stray byte after the first Cluster",
                segment(cat({ info, tracks, smallCluster(), Bytes { 0x00 }, clusters })) },
            { "an element of unknown ID after the first Cluster",
                segment(cat({ info, tracks, smallCluster(), element(0x12345678, Bytes(64)), clusters })) },
            { "the same Chapters named twice",
                segment(cat({ element(Id::seekHead,
                                  cat({ seekEntry(Id::chapters, chaptersNamedAt),
                                      seekEntry(Id::chapters, chaptersNamedAt) })),
                    info, tracks, chapters, clusters })) },
            { "a cut file, its Cues named past its end",
                cat({ ebmlHeader(), idBytes(Id::segment), sizeField(cutPayload.size() + (2 << 20), 8), cutPayload }) },
            { "zeros after the Segment", cat({ segment(cat({ info, tracks, clusters })), Bytes(300) }) },
            { "a live recording: Segment and Clusters of unknown size",
                cat({ ebmlHeader(), idBytes(Id::segment), unknownSize, info, tracks, idBytes(Id::cluster), unknownSize,
                    unsignedElement(Id::timestamp, 0), simpleBlock(1, 0, 0x80), idBytes(Id::cluster), unknownSize,
                    unsignedElement(Id::timestamp, 40), simpleBlock(1, 0, 0x80) }) },
        };
        // The trace names the layout, because the shared helper reports only the cut at which a
        // check failed.
        for (const auto& c : passing) {
            SCOPED_TRACE(c.name);
            expectOnEveryPart(c.bytes, NestingVerdict::safe);
        }
    }

    // Files as ffmpeg writes them pass, on every part verified too.
    TEST(MatroskaNestingCheck, PassesFilesAsFfmpegWritesThemOnEveryPartVerified)
    {
        TestSandbox sandbox;
        const std::vector<NamedFile> files = makeOrdinaryMatroskaFiles(sandbox.root());
        // Without a fixed number, files missing from the list would go unnoticed, since the loop
        // would just run over fewer of them.
        ASSERT_EQ(files.size(), 4u);
        for (const NamedFile& file : files) {
            SCOPED_TRACE(file.name);
            expectOnEveryPart(file.bytes, NestingVerdict::safe);
        }
    }

} // namespace
} // namespace vx::test
