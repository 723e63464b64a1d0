// The values the player window sends with its analytics events.

#include "Features/Torrents/Playback/Player/TorrentPlaybackAnalytics.h"
#include "Features/Torrents/Model/TorrentState.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <utility>

namespace vx::test {
namespace {

    TEST(TorrentPlaybackAnalyticsTest, TaskStateIsTheStateRawValue)
    {
        // The expected strings are written out, so renaming a state's text fails here instead of
        // silently changing what is sent.
        const std::pair<TorrentState, const char*> cases[] = {
            { TorrentState::Downloading, "Downloading" },
            { TorrentState::Checking, "Checking" },
            { TorrentState::Seeding, "Seeding" },
            { TorrentState::Paused, "Paused" },
            { TorrentState::Completed, "Completed" },
            { TorrentState::Unknown, "Unknown" },
        };
        // A state added to allTorrentStates() but not to this table makes the sizes differ and
        // fails the test.
        ASSERT_EQ(std::size(cases), allTorrentStates().size());
        for (const auto& [state, value] : cases)
            EXPECT_EQ(toString(state), QString::fromUtf8(value));
    }

    // The extension decides first: a complete notes.txt is still "unsupported". For a playable
    // file, a known size that is reached or exceeded means "downloaded", any other positive amount
    // "streaming", and zero or less "not_buffered".
    TEST(TorrentPlaybackAnalyticsTest, PlayableStateFollowsThePlayerThenTheDownloadedShare)
    {
        struct Case {
            const char* path;
            qint64 size;
            qint64 downloaded;
            const char* expected;
        };
        // The extension is matched without regard to case and taken from the last path component,
        // so "video.mp4/readme" has none and "movie.mkv.part" counts as "part".
        const Case cases[] = {
            { "Show/Episode.MKV", 1000, 1000, "downloaded" },
            { "movie.mkv", 1000, 1500, "downloaded" },
            { "clip.mp4", 1000, 999, "streaming" },
            { "clip.mp4", 1000, 1, "streaming" },
            { "clip.mp4", 1000, 0, "not_buffered" },
            { "clip.mp4", 0, 5, "streaming" }, // unknown size: never downloaded
            { "clip.mp4", 0, 0, "not_buffered" },
            { "clip.mp4", -1, 0, "not_buffered" },
            { "clip.mp4", 1000, -5, "not_buffered" },
            { "notes.txt", 1000, 1000, "unsupported" },
            { "archive.zip", 0, 0, "unsupported" },
            { "README", 10, 5, "unsupported" },
            { "movie.mkv.part", 1000, 10, "unsupported" },
            { "video.mp4/readme", 1000, 10, "unsupported" },
        };
        for (const Case& c : cases) {
            // The second member stays empty, so the result has to come from the path.
            const TorrentPlaybackFile file { QString::fromUtf8(c.path), {}, c.size, c.downloaded, true };
            EXPECT_EQ(file.analyticsPlayableState(), QString::fromUtf8(c.expected))
                << c.path << " " << c.downloaded << "/" << c.size;
        }
    }

    // The share is cut off, not rounded: 25 of 1000 is 2.5 and gives 2, and 999 of 1000 gives 99,
    // so 100 appears only once the whole size is there. A missing file, a size of zero or less and
    // a negative amount all give 0.
    TEST(TorrentPlaybackAnalyticsTest, BufferPercentIsTheTruncatedDownloadedShare)
    {
        struct Case {
            const char* name;
            std::optional<TorrentPlaybackFile> file;
            int expected;
        };
        const auto file = [](qint64 size, qint64 downloaded) {
            return std::optional(TorrentPlaybackFile { "clip.mp4", "clip.mp4", size, downloaded, true });
        };
        // 29 of 100 and 57 of 100 catch floating-point arithmetic: 0.29 * 100 is slightly below 29
        // as a double and would be cut to 28. The large file has sizes beyond 32 bits, and the
        // cast comes before the shift because 50 << 30 would overflow an int.
        const Case cases[] = {
            { "no_current_file", std::nullopt, 0 },
            { "two_and_a_half_percent", file(1000, 25), 2 },
            { "just_under_one_percent", file(1000, 9), 0 },
            { "just_under_complete", file(1000, 999), 99 },
            { "a_share_doubles_round_below", file(100, 29), 29 },
            { "another_share_doubles_round_below", file(100, 57), 57 },
            { "complete", file(1000, 1000), 100 },
            { "more_than_the_size", file(1000, 1500), 100 },
            { "nothing_downloaded", file(1000, 0), 0 },
            { "negative_downloaded", file(1000, -5), 0 },
            { "zero_size", file(0, 5), 0 },
            { "negative_size", file(-1, 5), 0 },
            { "large_file", file(qint64(50) << 30, qint64(25) << 30), 50 },
            { "unsupported_file_counts_too", TorrentPlaybackFile { "notes.txt", "notes.txt", 200, 100, true }, 50 },
        };
        for (const Case& c : cases)
            EXPECT_EQ(analyticsBufferPercent(c.file), c.expected) << c.name;
    }

    // Only what follows the last dot of the last path component counts: "archive.tar.GZ" gives
    // "gz", while the dot in "folder.d/file" belongs to the folder. With nothing after the dot, or
    // no dot at all, the type is "unknown" and never empty.
    TEST(TorrentPlaybackAnalyticsTest, FileTypeIsTheLowerCasedExtension)
    {
        const std::pair<const char*, const char*> cases[] = {
            { "Show/Episode.MKV", "mkv" },
            { "clip.Mp4", "mp4" },
            { "notes.txt", "txt" },
            { "archive.tar.GZ", "gz" },
            { "README", "unknown" },
            { "trailing.", "unknown" },
            { "folder.d/file", "unknown" },
            { "", "unknown" },
        };
        for (const auto& [path, expected] : cases)
            EXPECT_EQ(analyticsFileType(QString::fromUtf8(path)), QString::fromUtf8(expected)) << path;
    }

} // namespace
} // namespace vx::test
