// Which files of a task can be played, by which player, and which of them
// have to be found on disk first.

#include "Features/Torrents/Playback/TorrentPlaybackFile.h"
#include "Features/Torrents/Playback/TorrentPlaybackFileAvailability.h"

#include <gtest/gtest.h>

namespace vx::test {
namespace {

    using Kind = TorrentPlaybackEngineKind;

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
        EXPECT_TRUE(containerIndexPlaybackExtensions().contains("mkv"));
        EXPECT_FALSE(containerIndexPlaybackExtensions().contains("avi"));
    }

    TEST(TorrentPlaybackFileTest, PlayableFilesKeepOrderAndNeedTheDiskOnlyWhenComplete)
    {
        const TorrentImportFileEntries entries {
            { "Show/b.mkv", "b.mkv", 100, 40, true }, // downloading: streams
            { "Show/a.MP4", "a.MP4", 100, 100, true }, // complete, found on disk
            { "Show/gone.mp4", "gone.mp4", 100, 100, true }, // complete, not found
            { "Show/empty.mp4", "empty.mp4", 0, 0, true }, // size 0 counts as complete
            { "Show/skipped.mkv", "skipped.mkv", 100, 0, false }, // not selected
            { "Show/cover.jpg", "cover.jpg", 10, 10, true },
        };
        const QList<TorrentPlaybackFile> files = TorrentPlaybackFile::playableFiles(entries, { "Show/a.MP4" });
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

} // namespace
} // namespace vx::test
