/*
 * Runs a table of Range header values and file sizes through resolveHTTPByteRange and compares the
 * outcome with the expected one. The outcome is a variant: either a resolved range with a flag for
 * partial content, or an error that is Invalid or Unsatisfiable. Each row becomes a test of its
 * own, named after the row. The test body looks at which alternative the row expects, and then
 * checks that the result holds the same one before comparing its contents.
 */
#include "Features/Torrents/Playback/TorrentPlaybackHTTPByteRange.h"

#include <gtest/gtest.h>

using namespace vx;

namespace {

struct RangeCase {
    // Becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores, and must be unique in the table.
    const char* name;
    // An absent value means the request had no Range header, which is different from a header that
    // is empty or malformed.
    std::optional<QString> header;
    qint64 fileSize;
    TorrentPlaybackHTTPRangeResult expected;
};

// Takes an exclusive end, one more than the last byte in the header: "bytes=0-499" is written
// partial(0, 500).
TorrentPlaybackHTTPRangeResult partial(qint64 start, qint64 endExclusive)
{
    return TorrentPlaybackHTTPRangeResolution { { start, endExclusive }, true };
}

constexpr auto invalid = TorrentPlaybackHTTPRangeError::Invalid;
constexpr auto unsatisfiable = TorrentPlaybackHTTPRangeError::Unsatisfiable;

class RangeTable : public ::testing::TestWithParam<RangeCase> { };

TEST_P(RangeTable, Resolves)
{
    const RangeCase& c = GetParam();
    const TorrentPlaybackHTTPRangeResult result = resolveHTTPByteRange(c.header, c.fileSize);
    if (const auto* resolution = std::get_if<TorrentPlaybackHTTPRangeResolution>(&c.expected)) {
        const auto* got = std::get_if<TorrentPlaybackHTTPRangeResolution>(&result);
        // Stops here on a mismatch, since the lines below dereference the pointer. The std::get in
        // the message runs only on failure, when the result holds the error.
        ASSERT_NE(got, nullptr) << "rejected with " << int(std::get<TorrentPlaybackHTTPRangeError>(result));
        EXPECT_EQ(got->range.start, resolution->range.start);
        EXPECT_EQ(got->range.endExclusive, resolution->range.endExclusive);
        EXPECT_EQ(got->isPartial, resolution->isPartial);
    } else {
        const auto* error = std::get_if<TorrentPlaybackHTTPRangeError>(&result);
        ASSERT_NE(error, nullptr) << "accepted";
        EXPECT_EQ(*error, std::get<TorrentPlaybackHTTPRangeError>(c.expected));
    }
}

// An empty file is unsatisfiable before the header is even judged, so "junk" with size 0 is not
// invalid. Ends are clamped: 500-2000 of 1000 bytes gives 500 to 1000. The largest 64-bit end has
// to be clamped without first adding one, which would overflow. A suffix counts from the end, so
// -100 starts at 900, and -5000 starts at 0.
INSTANTIATE_TEST_SUITE_P(Table, RangeTable,
    ::testing::Values(
        RangeCase { "none", std::nullopt, 1000, TorrentPlaybackHTTPRangeResolution { { 0, 1000 }, false } },
        RangeCase { "open_from_zero_is_partial", "bytes=0-", 1000, partial(0, 1000) },
        RangeCase { "closed", "bytes=0-499", 1000, partial(0, 500) },
        RangeCase { "end_clamped", "bytes=500-2000", 1000, partial(500, 1000) },
        RangeCase { "last_byte", "bytes=999-999", 1000, partial(999, 1000) },
        RangeCase { "suffix", "bytes=-100", 1000, partial(900, 1000) },
        RangeCase { "suffix_longer_than_file", "bytes=-5000", 1000, partial(0, 1000) },
        RangeCase { "upper_case_prefix", "BYTES=0-9", 1000, partial(0, 10) },
        RangeCase { "blanks_around_numbers", "bytes= 10 - 20 ", 1000, partial(10, 21) },
        RangeCase { "blanks_around_header", "  \tbytes=1-2\t ", 1000, partial(1, 3) },
        RangeCase { "plus_signs", "bytes=+5-+9", 1000, partial(5, 10) },
        RangeCase { "suffix_with_plus", "bytes=-+5", 1000, partial(995, 1000) },
        RangeCase { "largest_end", "bytes=0-9223372036854775807", 1000, partial(0, 1000) },
        RangeCase { "start_at_end", "bytes=1000-", 1000, unsatisfiable },
        RangeCase { "start_past_end", "bytes=1000-1001", 1000, unsatisfiable },
        RangeCase { "empty_file", "bytes=0-", 0, unsatisfiable },
        RangeCase { "empty_file_without_header", std::nullopt, 0, unsatisfiable },
        RangeCase { "empty_file_with_bad_header", "junk", 0, unsatisfiable },
        RangeCase { "blank_before_equals", "bytes =0-1", 1000, invalid },
        RangeCase { "end_before_start", "bytes=500-400", 1000, invalid },
        RangeCase { "zero_suffix", "bytes=-0", 1000, invalid }, RangeCase { "hyphen_alone", "bytes=-", 1000, invalid },
        RangeCase { "letters", "bytes=abc-", 1000, invalid },
        RangeCase { "two_ranges", "bytes=0-1,5-6", 1000, invalid },
        RangeCase { "two_hyphens", "bytes=-1-2", 1000, invalid },
        RangeCase { "other_unit", "items=0-1", 1000, invalid }, RangeCase { "no_hyphen", "bytes=5", 1000, invalid },
        RangeCase { "start_over_64_bits", "bytes=99999999999999999999-", 1000, invalid },
        RangeCase { "end_over_64_bits", "bytes=0-99999999999999999999", 1000, invalid },
        RangeCase { "sign_alone", "bytes=+-5", 1000, invalid },
        RangeCase { "double_sign", "bytes=++5-", 1000, invalid },
        RangeCase { "non_ascii_digits", QString::fromUtf8("bytes=\xd9\xa1-"), 1000, invalid },
        RangeCase { "newline_inside", "bytes=1\n-2", 1000, invalid }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
