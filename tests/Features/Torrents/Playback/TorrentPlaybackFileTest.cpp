// Which files of a task can be played, by which player, and which of them
// have to be found on disk first.

#include "Features/Torrents/Playback/TorrentPlaybackFile.h"
#include "Features/Torrents/Playback/TorrentPlaybackFailure.h"
#include "Features/Torrents/Playback/TorrentPlaybackFileAvailability.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

namespace vx::test {
namespace {

    using Kind = TorrentPlaybackEngineKind;

    // The text after the last dot of the last path component is lower-cased before the lookup, so
    // "Season 1/Episode.MKV" is read as mkv and goes to Vlc. For "movie.mkv.part" that text is
    // part, which has no player. A name without a dot, or with nothing after it, gives nullopt and
    // not a default player.
    TEST(TorrentPlaybackFileTest, PlayerFollowsTheLowerCasedExtensionOfTheLastComponent)
    {
        struct Case {
            const char* path;
            std::optional<Kind> kind;
        };
        const Case cases[] = {
            { "Season 1/Episode.MKV", Kind::Vlc },
            { "clip.Mp4", Kind::Native },
            { "/abs/path/trailer.mov", Kind::Native },
            { "a.m4v", Kind::Native },
            { "b.webm", Kind::Vlc },
            { "c.ts", Kind::Vlc },
            { "d.wmv", Kind::Vlc },
            { "e.mpeg", Kind::Vlc },
            { "movie.mkv.part", std::nullopt }, // still being written by another client
            { "README", std::nullopt },
            { "notes.txt", std::nullopt },
            { "video.mp4/readme", std::nullopt }, // the dot belongs to a folder
            { "trailing.", std::nullopt },
            { "", std::nullopt },
        };
        for (const Case& c : cases)
            EXPECT_EQ(playbackEngineKind(QString::fromUtf8(c.path)), c.kind) << c.path;
        // Membership in this set is a separate question from which player is chosen: mkv belongs
        // to it and avi does not.
        EXPECT_TRUE(containerIndexPlaybackExtensions().contains("mkv"));
        EXPECT_FALSE(containerIndexPlaybackExtensions().contains("avi"));
    }

    TEST(TorrentPlaybackFileTest, PlayableFilesKeepOrderAndNeedTheDiskOnlyWhenComplete)
    {
        // The fields run path, name, size, bytes present and selected. An entry is complete once
        // the bytes present reach the size, which is why 0 of 0 counts.
        const TorrentImportFileEntries entries {
            { "Show/b.mkv", "b.mkv", 100, 40, true }, // downloading: streams
            { "Show/a.MP4", "a.MP4", 100, 100, true }, // complete, found on disk
            { "Show/gone.mp4", "gone.mp4", 100, 100, true }, // complete, not found
            { "Show/empty.mp4", "empty.mp4", 0, 0, true }, // size 0 counts as complete
            { "Show/skipped.mkv", "skipped.mkv", 100, 0, false }, // not selected
            { "Show/cover.jpg", "cover.jpg", 10, 10, true },
        };
        // The second argument names the complete files found on disk, here one of three.
        // Show/b.mkv is not in it and still comes out available, because with 40 of 100 bytes it
        // is streamed and not read from disk.
        const QList<TorrentPlaybackFile> files = TorrentPlaybackFile::playableFiles(entries, { "Show/a.MP4" });
        // The last field no longer says selected, as in the entries, but whether the file is
        // available. Files missing on disk stay in the list with false; skipped.mkv drops out as
        // unselected and cover.jpg for its type.
        const QList<TorrentPlaybackFile> expected {
            { "Show/b.mkv", "b.mkv", 100, 40, true },
            { "Show/a.MP4", "a.MP4", 100, 100, true },
            { "Show/gone.mp4", "gone.mp4", 100, 100, false },
            { "Show/empty.mp4", "empty.mp4", 0, 0, false },
        };
        EXPECT_EQ(files, expected);

        // The disk check covers exactly the selected, complete, playable files.
        const TorrentPlaybackFileAvailabilityRequest request("/downloads", entries);
        EXPECT_EQ(request.savePath, "/downloads");
        EXPECT_EQ(request.completedPaths, QStringList({ "Show/a.MP4", "Show/gone.mp4", "Show/empty.mp4" }));
    }

    TEST(TorrentPlaybackFileTest, DurationTextCountsWholeSecondsAndRefusesWhatIsNoDuration)
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double infinity = std::numeric_limits<double>::infinity();
        struct Case {
            std::optional<double> seconds;
            const char* text;
        };
        // Zero is refused, while 0.4 is accepted and cut to 0 whole seconds. Fractions are
        // dropped, not rounded, so 59.99 gives 59, and 3661.5 becomes 3661 = 3600 + 60 + 1. The
        // 2^63 row is the first value beyond a signed 64-bit integer, where a cast from double
        // would be undefined.
        const Case cases[] = {
            { std::nullopt, "--:--:--" }, { nan, "--:--:--" }, { infinity, "--:--:--" }, { 0.0, "--:--:--" },
            { -3.0, "--:--:--" }, { 9223372036854775808.0, "--:--:--" }, // 2^63 s
            { 0.4, "00:00:00" }, { 59.99, "00:00:59" }, { 3661.5, "01:01:01" },
            { 100.0 * 3600 + 5, "100:00:05" }, // hours are not cut to two digits
        };
        // An absent duration is printed as -1, since an empty optional must not be dereferenced
        // for the message.
        for (const Case& c : cases)
            EXPECT_EQ(playbackDurationText(c.seconds), c.text) << (c.seconds ? *c.seconds : -1.0);
    }

    TEST(TorrentPlaybackFileTest, FailureReasonOfEveryKindOfError)
    {
        using E = TorrentPlaybackError;
        using R = TorrentPlaybackFailureReason;
        // Ten kinds of error fold into three reasons. A new kind needs its own row, because the
        // loop does not notice one that is absent.
        const std::pair<E, R> table[] = {
            { E::UnsupportedFileType, R::UnsupportedFormat },
            { E::StreamFileUnavailable, R::Unavailable },
            { E::InvalidByteRange, R::Unavailable },
            { E::PrioritizationFailed, R::Unavailable },
            { E::TimedOutWaitingForData, R::Unavailable },
            { E::LocalFileUnavailable, R::Unavailable },
            { E::UnexpectedEndOfFile, R::Unavailable },
            { E::FileMissing, R::FileMissing },
            { E::VlcInitializationFailed, R::UnsupportedFormat },
            { E::DurationUnavailable, R::Unavailable },
        };
        for (const auto& [error, reason] : table) {
            EXPECT_EQ(playbackFailureReason(error), reason) << playbackErrorName(error).toStdString();
            // The same error wrapped in an exception must give the same reason, so the pointer
            // form has to recover the kind from the exception it holds.
            EXPECT_EQ(playbackFailureReason(std::make_exception_ptr(TorrentPlaybackException(error))), reason);
        }
        EXPECT_STREQ(TorrentPlaybackException(E::TimedOutWaitingForData).what(), "timedOutWaitingForData");

        // Errors from elsewhere: a missing file from the file system, else unavailable.
        const auto missing = std::make_exception_ptr(
            std::filesystem::filesystem_error("open", std::make_error_code(std::errc::no_such_file_or_directory)));
        // The error code decides here: no_such_file_or_directory becomes FileMissing, while the
        // permission error below, also a system_error, does not.
        EXPECT_EQ(playbackFailureReason(missing), R::FileMissing);
        const auto denied
            = std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::permission_denied)));
        EXPECT_EQ(playbackFailureReason(denied), R::Unavailable);
        EXPECT_EQ(playbackFailureReason(std::make_exception_ptr(std::runtime_error("cancelled"))), R::Unavailable);
        // An empty pointer needs its own answer, because std::rethrow_exception requires a
        // non-null one.
        EXPECT_EQ(playbackFailureReason(std::exception_ptr()), R::Unavailable);
    }

} // namespace
} // namespace vx::test
