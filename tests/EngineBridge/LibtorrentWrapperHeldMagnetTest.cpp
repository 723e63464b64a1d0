// A magnet link added before its file list is known: nothing may be written
// over what the save folder already holds once the list arrives. Real
// libtorrent on loopback: the bridge fetches the metadata from a seeder.

#include "BridgeSwarmFixture.h"

#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>

namespace vx::test {
namespace {

    namespace fs = std::filesystem;
    using namespace std::chrono_literals;

    // Reads the whole file in binary, so no byte is translated. A file that can't be opened gives
    // an empty string, which still fails the comparisons below because the texts they expect are
    // not empty.
    std::string contents(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        return buffer.str();
    }
    // Makes the parent folders first, so writing "Show/notes.txt" also creates the folder "Show"
    // and takes that name. The temporary stream closes at the end of its statement, so the text is
    // on disk before a torrent is added.
    void write(const fs::path& path, const std::string& text)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    class HeldMagnet : public BridgeSwarmFixture {
    protected:
        fs::path save() const { return work / "downloads"; }

        // Resumes the task and polls its status until the download is done. The caller gets the
        // very snapshot that met the condition; on a timeout the failure is recorded here and
        // nullopt is returned, so callers assert on the result before reading it.
        std::optional<TorrentStatus> resumeUntilFinished(const std::string& id)
        {
            wrapper.resumeTorrent(id);
            std::optional<TorrentStatus> status;
            const bool finished = pollUntil(
                [&] {
                    status = wrapper.getTorrentStatus(id);
                    // A status with no size yet, or one still checking, doesn't count as finished:
                    // the files and paths compared afterwards need the final file list.
                    return status && status->isFinished && !status->isChecking && status->totalSize > 0;
                },
                60s);
            EXPECT_TRUE(finished) << "never finished";
            return finished ? status : std::nullopt;
        }
    };

    TEST_F(HeldMagnet, ItemsAlreadyInTheFolderStayByteEqualAndTheTorrentCompletesBesideThem)
    {
        struct Case {
            const char* name;
            TorrentSpec spec;
            std::vector<std::pair<std::string, std::string>> userItems; // relative path, contents
            // Appended straight after the tracker parameter, so a value that isn't empty has to
            // bring its own "&".
            std::string linkSuffix;
            std::vector<std::string> expectedFiles; // where the torrent's files end up
            std::vector<std::string> absentFiles;
            // Compared with the path the task reports, so it's written with the new folder name.
            std::string onlySelected; // empty: every file is wanted
        };
        // Only the top-level name gets the suffix: "Show/e1.bin" goes to "Show (2)/e1.bin", while
        // a single file takes it before its extension. In the last case "so=1" counts from zero
        // and selects b.bin, yet the user's a.bin is enough to move the whole folder.
        const std::vector<Case> cases = {
            { "a single file whose name is taken",
                { .name = "clip.bin", .files = { { "clip.bin", 150'000 } }, .singleFile = true },
                { { "clip.bin", "mine" } }, "", { "clip (2).bin" }, {} },
            { "a folder whose name is taken",
                { .name = "Show", .files = { { "e1.bin", 120'000 }, { "e2.bin", 90'000 } } },
                { { "Show/notes.txt", "keep me" } }, "", { "Show (2)/e1.bin", "Show (2)/e2.bin" },
                { "Show/e1.bin", "Show/e2.bin" } },
            { "a hybrid with pads and nothing in the way",
                { .name = "free", .files = { { "a.bin", 70'000 }, { "b.bin", 90'000 } } }, {}, "",
                { "free/a.bin", "free/b.bin" }, {} },
            // Pieces of a v1 torrent straddle files, so a skipped file beside a
            // wanted one is written to as well: its name counts too.
            { "a selection from the link, a skipped file's name taken",
                { .name = "picked",
                    .files = { { "a.bin", 70'000 }, { "b.bin", 90'000 }, { "c.bin", 40'000 } },
                    .layout = TorrentLayout::v1 },
                { { "picked/a.bin", "user's own" } }, "&so=1", { "picked (2)/b.bin" }, { "picked/b.bin" },
                "picked (2)/b.bin" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // The wrapper serves every case, so the folder is emptied first; files left by an
            // earlier case would take names too. The user's items must be in place before the link
            // is added, since they are what the names are checked against.
            fs::remove_all(save());
            fs::create_directories(save());
            for (const auto& [path, text] : c.userItems)
                write(save() / path, text);
            const MadeTorrent torrent = makeSeeded(c.spec);
            const std::string link = torrent.magnetLink() + "&tr=" + tracker.announceURL() + c.linkSuffix;

            const auto id = wrapper.addMagnetKeepingSaveFolderItems(link, save().string());
            ASSERT_TRUE(id);
            EXPECT_EQ(*id, torrent.nativeId);
            const auto status = resumeUntilFinished(*id);
            ASSERT_TRUE(status);
            // Checked again after the download, because the id was first given when only the link
            // was known.
            EXPECT_EQ(status->infoHash, torrent.nativeId) << "the task changed its id";
            for (const auto& file : status->files) {
                const bool wanted = c.onlySelected.empty() || file.path == c.onlySelected;
                EXPECT_EQ(file.isSelected, wanted) << file.path << ": the link's selection was lost";
            }

            for (const auto& [path, text] : c.userItems)
                EXPECT_TRUE(contents(save() / path) == text) << path << " was written over";
            for (const std::string& path : c.expectedFiles) {
                // The made payload keeps the torrent's own names.
                std::string original = path;
                // Undoes the renaming to find the source file: in "Show (2)/e1.bin" the suffix
                // starts at 4, and erasing its four characters leaves "Show/e1.bin".
                const std::size_t renamed = original.find(" (2)");
                if (renamed != std::string::npos)
                    original.erase(renamed, 4);
                EXPECT_TRUE(filesEqual(torrent.payloadRoot / original, save() / path)) << path;
            }
            for (const std::string& path : c.absentFiles)
                EXPECT_FALSE(fs::exists(save() / path)) << path;
            wrapper.removeTorrent(*id, false);
        }
    }

    // The handler looks at the disk at the moment it is called, and the test compares what it
    // noted once the download has finished. Checking the disk only at the end would find the files
    // in either order.
    TEST_F(HeldMagnet, TheNamesItDecidesAreReportedPerRealFileBeforeAnythingIsWrittenUnderThem)
    {
        struct Report {
            std::string id;
            std::vector<std::string> renames;
            bool targetExisted = false;
        };
        // Guards reports, which the handler fills while the test body clears and reads it.
        std::mutex lock;
        std::vector<Report> reports;
        wrapper.setFileNamesDecidedHandler([&](const std::string& id, const std::vector<std::string>& renames) {
            bool existed = false;
            // An empty entry stands for a file that keeps its name. It must be skipped, as save()
            // / "" is the save folder itself, which exists and would make targetExisted true.
            for (const std::string& rename : renames)
                existed = existed || (!rename.empty() && fs::exists(save() / rename));
            std::lock_guard guard(lock);
            reports.push_back({ id, renames, existed });
        });

        struct Case {
            const char* name;
            TorrentSpec spec;
            std::vector<std::string> userItems;
            std::vector<std::string> expected; // one per real file, pads left out
        };
        const std::vector<Case> cases = {
            { "a single file whose name is taken",
                { .name = "clip.bin", .files = { { "clip.bin", 150'000 } }, .singleFile = true }, { "clip.bin" },
                { "clip (2).bin" } },
            { "a padded folder whose name is taken",
                { .name = "Show", .files = { { "e1.bin", 120'000 }, { "e2.bin", 90'000 } } }, { "Show/notes.txt" },
                { "Show (2)/e1.bin", "Show (2)/e2.bin" } },
            { "nothing in the way", { .name = "free", .files = { { "a.bin", 70'000 }, { "b.bin", 90'000 } } }, {},
                { "", "" } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            fs::remove_all(save());
            fs::create_directories(save());
            for (const std::string& path : c.userItems)
                write(save() / path, "mine");
            const MadeTorrent torrent = makeSeeded(c.spec);
            {
                // The lock is held for the clearing only. Held through the download, it would
                // block the handler that has to add the report.
                std::lock_guard guard(lock);
                reports.clear();
            }
            const auto id = wrapper.addMagnetKeepingSaveFolderItems(
                torrent.magnetLink() + "&tr=" + tracker.announceURL(), save().string());
            ASSERT_TRUE(id);
            ASSERT_TRUE(resumeUntilFinished(*id));
            std::lock_guard guard(lock);
            // One report is expected even when nothing is in the way; it then holds an empty name
            // for each file.
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_EQ(reports[0].id, *id);
            EXPECT_EQ(reports[0].renames, c.expected);
            EXPECT_FALSE(reports[0].targetExisted) << "reported after the files were written";
            wrapper.removeTorrent(*id, false);
        }
        // The handler refers to locals of this test, while the wrapper belongs to the fixture and
        // outlives them.
        wrapper.setFileNamesDecidedHandler({});
    }

    // Lists given with a link wait for its file list: a list built from the
    // files a task shows (no pads) lands on those files, as does one by engine
    // index; libtorrent alone would read either by index.
    TEST_F(HeldMagnet, ListsGivenWithTheLinkLandOnTheirFilesOfAPaddedTorrent)
    {
        std::atomic<int> reports = 0;
        wrapper.setFileNamesDecidedHandler([&](const std::string&, const std::vector<std::string>&) { ++reports; });
        struct Case {
            const char* name; // the torrent's too
            std::vector<std::int64_t> priorities;
            std::vector<std::string> renames;
        };
        // Both rows mean c.bin. Among the real files it is index 2; with a pad after each file the
        // order is a, pad, b, pad, c, pad, and it is index 4. Priority 0 skips a file.
        const std::vector<Case> cases = {
            { "real-files", { 0, 0, 4 }, { "", "", "real-files/renamed-c.bin" } },
            { "engine-index", { 0, 0, 0, 0, 4, 0 }, { "", "", "", "", "engine-index/renamed-c.bin", "" } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const std::string name = c.name;
            // No size is a multiple of the 32 KiB piece, so each file needs a pad: a.bin fills
            // nine pieces and 5,089 bytes of a tenth, leaving 27,679 to pad.
            const MadeTorrent torrent = makeSeeded({ .name = name,
                .files = { { "a.bin", 300'001 }, { "b.bin", 200'003 }, { "c.bin", 100'005 } },
                .pieceSize = 32 * 1024 });
            ASSERT_EQ(torrent.info->num_files(), 6) << "each file should be followed by a pad file";
            fs::remove_all(save());
            fs::create_directories(save());
            // Where c.bin would go unrenamed: a user's file left alone.
            write(save() / name / "c.bin", "mine");

            // With names given by the caller, the user's c.bin does not move the torrent to a
            // "(2)" folder.
            const auto id = wrapper.addTorrentFromMagnet(
                torrent.magnetLink() + "&tr=" + tracker.announceURL(), save().string(), c.priorities, c.renames);
            ASSERT_TRUE(id);
            const auto status = resumeUntilFinished(*id);
            ASSERT_TRUE(status);
            ASSERT_EQ(status->files.size(), 3u);
            EXPECT_FALSE(status->files[0].isSelected);
            EXPECT_FALSE(status->files[1].isSelected);
            EXPECT_TRUE(status->files[2].isSelected);
            EXPECT_EQ(status->files[2].path, name + "/renamed-c.bin");
            // Only the selected file counts towards the size, neither the skipped files nor the
            // pads.
            EXPECT_EQ(status->totalSize, 100'005);
            EXPECT_TRUE(filesEqual(torrent.payloadRoot / name / "c.bin", save() / name / "renamed-c.bin"));
            EXPECT_EQ(contents(save() / name / "c.bin"), "mine");
            // Pads start each file on a piece of its own, so fetching c.bin brings no bytes of its
            // neighbours, unlike the v1 selection in the first test.
            EXPECT_FALSE(fs::exists(save() / name / "a.bin"));
            EXPECT_FALSE(fs::exists(save() / name / "b.bin"));
            wrapper.removeTorrent(*id, false);
        }
        wrapper.setFileNamesDecidedHandler({});
        EXPECT_EQ(reports, 0) << "names the caller gave were reported as decided";
    }

} // namespace
} // namespace vx::test
