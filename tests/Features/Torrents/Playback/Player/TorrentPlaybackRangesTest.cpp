// The player's range arithmetic: time ranges normalised against a duration,
// verified bytes mapped onto time, and verified byte ranges normalised.

#include "Features/Torrents/Playback/Player/TorrentPlaybackRanges.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace vx {

// GoogleTest finds a PrintTo by argument-dependent lookup, so this overload stands in vx beside
// the range type and not in the nested test namespace. It makes a failed comparison of whole lists
// readable, element by element.
void PrintTo(const TorrentPlaybackBufferedRange& range, std::ostream* os)
{
    *os << '[' << range.start << ", " << range.end << ']';
}

// The closing round bracket marks the end as exclusive: [0, 10) and [10, 20) touch without sharing
// a byte, and that is why the byte tests below expect such a pair to merge.
void PrintTo(const TorrentStreamByteRange& range, std::ostream* os)
{
    *os << '[' << range.start << ", " << range.end << ')';
}

namespace test {
    namespace {

        using Ranges = QList<TorrentPlaybackBufferedRange>;
        using Bytes = QList<TorrentStreamByteRange>;

        // NaN compares false with everything, itself included, so a range holding it can pass an
        // ordering check that is written the wrong way round. The tables put it in starts, ends
        // and durations for that reason.
        constexpr double nan = std::numeric_limits<double>::quiet_NaN();
        constexpr double inf = std::numeric_limits<double>::infinity();
        // The largest finite double is the counterpart of infinity: with no duration to clamp
        // against, a range ending here is kept, while one ending at infinity is dropped.
        constexpr double largest = std::numeric_limits<double>::max();

        // Element by element within a few units in the last place: the
        // proportional mapping divides before it multiplies.
        void expectRanges(const Ranges& actual, const Ranges& expected)
        {
            // The sizes have to agree before the loop indexes both lists by the same number. An
            // ASSERT leaves this helper only, so a table loop calling it goes on with its next
            // row.
            ASSERT_EQ(actual.size(), expected.size()) << ::testing::PrintToString(actual);
            for (qsizetype i = 0; i < actual.size(); ++i) {
                EXPECT_DOUBLE_EQ(actual[i].start, expected[i].start) << "range " << i;
                EXPECT_DOUBLE_EQ(actual[i].end, expected[i].end) << "range " << i;
            }
        }

        TEST(NormalizedPlaybackRangesTest, ClampsDropsSortsAndMerges)
        {
            // Each row is one call. The name goes into the trace, as the failure text alone would
            // not tell which row broke.
            struct Case {
                const char* name;
                Ranges ranges;
                // An absent, zero, negative, NaN or infinite duration sets no upper bound; only a
                // finite positive one clamps.
                std::optional<double> duration;
                Ranges expected;
            };
            // Non-finite ranges are dropped before any clamping, so { 1, inf } against 10 gives
            // nothing and not { 1, 10 }. The rest are clamped, emptied ranges go, and what remains
            // is sorted and merged. In "unsorted", { 6, 8 }, { 1, 3 }, { 0, 2 } become { 0, 3 }
            // and { 6, 8 }. In "clamped_to_nothing", the first two have no length left below 10
            // and only { 9, 10 } stays.
            const Case cases[] = {
                { "empty", {}, 10, {} },
                { "end_before_start", { { 5, 3 } }, 10, {} },
                { "empty_range", { { 4, 4 } }, 10, {} },
                { "negative_start_clamped", { { -2, 4 } }, 10, { { 0, 4 } } },
                { "wholly_negative", { { -5, -1 } }, 10, {} },
                { "negative_zero_start", { { -0.0, 1 } }, 10, { { 0, 1 } } },
                { "touching_merge", { { 0, 4 }, { 4, 6 } }, 10, { { 0, 6 } } },
                { "contained_merge", { { 0, 5 }, { 3, 4 } }, 10, { { 0, 5 } } },
                { "gap_kept", { { 0, 1 }, { 1.5, 2 } }, 10, { { 0, 1 }, { 1.5, 2 } } },
                { "unsorted", { { 6, 8 }, { 1, 3 }, { 0, 2 } }, 10, { { 0, 3 }, { 6, 8 } } },
                { "equal_starts", { { 2, 5 }, { 2, 3 }, { 5, 7 } }, 10, { { 2, 7 } } },
                // Ordered by start with the longer of two equal starts first:
                // the following range still joins the longer one.
                { "ordered_equal_starts_longer_first", { { 0, 1 }, { 2, 6 }, { 2, 3 }, { 6, 8 } }, 10,
                    { { 0, 1 }, { 2, 8 } } },
                { "ordered_equal_starts_shorter_first", { { 2, 3 }, { 2, 5 }, { 5, 7 } }, 10, { { 2, 7 } } },
                { "unsorted_touching_chain", { { 4, 6 }, { 0, 2 }, { 2, 4 } }, 10, { { 0, 6 } } },
                { "nan_end", { { 1, nan }, { 2, 3 } }, 10, { { 2, 3 } } },
                { "nan_start", { { nan, 3 } }, 10, {} },
                { "infinite_end_not_clamped", { { 1, inf } }, 10, {} },
                { "negative_infinite_start_not_clamped", { { -inf, 3 } }, 10, {} },
                { "infinite_without_duration", { { 1, inf } }, std::nullopt, {} },
                { "end_clamped_to_duration", { { 8, 12 } }, 10, { { 8, 10 } } },
                { "past_duration", { { 12, 15 } }, 10, {} },
                { "starting_at_duration", { { 10, 12 } }, 10, {} },
                { "clamped_to_nothing", { { 10, 12 }, { 11, 13 }, { 9, 10 } }, 10, { { 9, 10 } } },
                { "no_duration_keeps_large", { { 8, 12 }, { 1e300, largest } }, std::nullopt,
                    { { 8, 12 }, { 1e300, largest } } },
                { "zero_duration_is_no_bound", { { 8, 12 } }, 0, { { 8, 12 } } },
                { "negative_duration_is_no_bound", { { 8, 12 } }, -1, { { 8, 12 } } },
                { "nan_duration_is_no_bound", { { 8, 12 } }, nan, { { 8, 12 } } },
                { "infinite_duration_is_no_bound", { { 8, 12 } }, inf, { { 8, 12 } } },
                { "fractional_duration", { { 0, 2 } }, 1.5, { { 0, 1.5 } } },
            };
            for (const Case& c : cases) {
                SCOPED_TRACE(c.name);
                // Exact equality is fair here, because clamping and merging only pick among the
                // numbers given and compute no new ones.
                EXPECT_EQ(normalizedPlaybackRanges(c.ranges, c.duration), c.expected);
            }
        }

        TEST(NormalizedPlaybackRangesTest, NormalisedListsStayAsTheyAre)
        {
            // The input needs each step at once: { -1, 2 } is cut to { 0, 2 } and joins { 2, 3 },
            // while { 8.5, 20 } is cut to { 8.5, 10 } and joins { 7, 9 }, which leaves { 0, 3 }
            // and { 7, 10 }.
            const Ranges normalised = normalizedPlaybackRanges({ { 7, 9 }, { -1, 2 }, { 2, 3 }, { 8.5, 20 } }, 10);
            EXPECT_EQ(normalised, (Ranges { { 0, 3 }, { 7, 10 } }));
            // Normalising twice must equal normalising once, so a caller may pass on a list
            // without knowing whether it was normalised before.
            EXPECT_EQ(normalizedPlaybackRanges(normalised, 10), normalised);
            // A later, longer duration does not bring back what a shorter one cut.
            EXPECT_EQ(normalizedPlaybackRanges(normalised, 30), normalised);
        }

        TEST(EstimatedPlayableRangesTest, MapsVerifiedBytesOntoTheDuration)
        {
            // Unlike the optional bound above, size and duration are both divisors or factors
            // here: a size or duration that is zero or negative, or a duration that is not finite,
            // gives no ranges at all.
            struct Case {
                const char* name;
                Bytes verified;
                qint64 fileSize;
                double duration;
                Ranges expected;
            };
            // A byte offset maps to offset / size * duration after it is cut to the file: 250 of
            // 1000 bytes over 100 s is 25 s, and { 900, 1200 } is cut to { 900, 1000 }, giving 90
            // to 100 s. Touching runs come out as one range, so 0 to 600 in three unsorted pieces
            // is { 0, 60 }.
            const Case cases[] = {
                { "first_quarter", { { 0, 250 } }, 1000, 100, { { 0, 25 } } },
                { "past_the_size", { { 900, 1200 } }, 1000, 100, { { 90, 100 } } },
                { "starting_at_the_size", { { 1000, 1100 } }, 1000, 100, {} },
                { "before_zero", { { -50, 100 } }, 1000, 100, { { 0, 10 } } },
                { "ending_at_zero", { { -50, 0 } }, 1000, 100, {} },
                { "wholly_before_zero", { { -50, -10 } }, 1000, 100, {} },
                { "empty", { { 300, 300 } }, 1000, 100, {} },
                { "reversed", { { 400, 300 } }, 1000, 100, {} },
                { "whole_file", { { 0, 1000 } }, 1000, 100, { { 0, 100 } } },
                { "gap_kept", { { 0, 100 }, { 200, 300 } }, 1000, 100, { { 0, 10 }, { 20, 30 } } },
                { "unsorted_touching", { { 500, 600 }, { 0, 250 }, { 250, 500 } }, 1000, 100, { { 0, 60 } } },
                { "one_byte", { { 999, 1000 } }, 1000, 100, { { 99.9, 100 } } },
                { "odd_proportion", { { 1, 2 } }, 3, 7, { { 7.0 / 3, 14.0 / 3 } } },
                { "nothing_verified", {}, 1000, 100, {} },
                { "zero_size", { { 0, 10 } }, 0, 100, {} },
                { "negative_size", { { 0, 10 } }, -1, 100, {} },
                { "zero_duration", { { 0, 250 } }, 1000, 0, {} },
                { "negative_duration", { { 0, 250 } }, 1000, -3, {} },
                { "nan_duration", { { 0, 250 } }, 1000, nan, {} },
                { "infinite_duration", { { 0, 250 } }, 1000, inf, {} },
            };
            for (const Case& c : cases) {
                SCOPED_TRACE(c.name);
                // Quotients such as 999 / 1000 or 1 / 3 have no exact double, so these rows go
                // through the tolerant helper.
                expectRanges(estimatedPlayableRanges(c.verified, c.fileSize, c.duration), c.expected);
            }
        }

        TEST(EstimatedPlayableRangesTest, LargeFilesKeepTheirProportions)
        {
            // 40 GiB, two hours: offsets far beyond 32 bits.
            constexpr qint64 size = qint64(40) << 30;
            // The range runs from one half to three quarters of the file, so it must map to 3600
            // and 5400 of the 7200 seconds.
            const Ranges ranges = estimatedPlayableRanges({ { size / 2, size / 2 + size / 4 } }, size, 7200);
            expectRanges(ranges, { { 3600, 5400 } });
        }

        TEST(NormalizedByteRangesTest, SortsDropsEmptyAndMergesTouching)
        {
            struct Case {
                const char* name;
                Bytes ranges;
                Bytes expected;
            };
            // Ends are exclusive, so { 0, 10 } and { 10, 20 } merge, while { 0, 10 } and { 11, 20
            // } stay apart because byte 10 is missing. In "chain", four unsorted pieces sort to 0,
            // 10, 20, 30 and collapse into { 0, 40 }.
            const Case cases[] = {
                { "empty_list", {}, {} },
                { "adjacent", { { 0, 10 }, { 10, 20 } }, { { 0, 20 } } },
                { "adjacent_unsorted", { { 10, 20 }, { 0, 10 } }, { { 0, 20 } } },
                { "overlapping", { { 0, 15 }, { 5, 25 } }, { { 0, 25 } } },
                { "contained", { { 0, 15 }, { 5, 10 } }, { { 0, 15 } } },
                { "duplicate", { { 0, 10 }, { 0, 10 } }, { { 0, 10 } } },
                { "equal_starts", { { 4, 9 }, { 4, 6 } }, { { 4, 9 } } },
                { "gap_kept", { { 11, 20 }, { 0, 10 } }, { { 0, 10 }, { 11, 20 } } },
                { "empty_dropped", { { 5, 5 }, { 0, 3 } }, { { 0, 3 } } },
                { "reversed_dropped", { { 9, 3 } }, {} },
                { "empty_between_gaps_dropped", { { 0, 10 }, { 12, 12 }, { 14, 20 } }, { { 0, 10 }, { 14, 20 } } },
                { "chain", { { 30, 40 }, { 10, 20 }, { 0, 10 }, { 20, 30 } }, { { 0, 40 } } },
            };
            for (const Case& c : cases) {
                SCOPED_TRACE(c.name);
                EXPECT_EQ(normalizedByteRanges(c.ranges), c.expected);
            }
        }

        TEST(NormalizedByteRangesTest, AFileVerifiedInAdjacentPiecesIsOneWholeRange)
        {
            // The engine may list a verified file as several adjacent runs
            // rather than one [0, size); completeness looks for exactly one
            // range covering the file, so it has to see the normalised form.
            constexpr qint64 size = 10000;
            const Bytes reported { { 8192, size }, { 0, 4096 }, { 4096, 8192 } };
            // The raw list must really hold several pieces, or the test would pass without any
            // merging.
            ASSERT_NE(reported.size(), 1);
            const Bytes normalised = normalizedByteRanges(reported);
            // A hard stop, since first() may not be called on an empty list.
            ASSERT_EQ(normalised.size(), 1);
            EXPECT_LE(normalised.first().start, 0);
            EXPECT_GE(normalised.first().end, size);

            // One missing byte keeps it incomplete.
            EXPECT_EQ(normalizedByteRanges({ { 8192, size }, { 0, 4096 }, { 4097, 8192 } }).size(), 2);
        }

    } // namespace
} // namespace test
} // namespace vx
