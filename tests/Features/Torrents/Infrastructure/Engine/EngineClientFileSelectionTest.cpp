/*
 * Checks that a file selection given as one value per listed file reaches the matching engine
 * files of a padded torrent. A list taken from a status or a preview is turned into priorities and
 * handed to the client by a priority update or an add; the torrent is then resumed and run to its
 * finish against a loopback seeder. What lies on disk afterwards decides the result, backed in two
 * tests by the priorities read from the wrapper. The list has to be fetched before the selection
 * is built, and the selection is in place before the resume.
 */
#include "Features/Torrents/Infrastructure/Engine/LibtorrentEngineClient.h"

#include "EngineBridge/LibtorrentWrapper.h"

#include "BridgeSwarmFixture.h"
#include "EngineClientTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vx;
using vx::test::MadeTorrent;
using vx::test::runOnMainLoop;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// File selections made the way the task layer makes them: from the file list
// the client itself reported, one value per listed file. The torrents are
// hybrid, so libtorrent pads every file, the last one too, and the engine's
// file indexes are not the list's positions.
class EngineClientFileSelection : public vx::test::BridgeSwarmFixture {
protected:
    MadeTorrent makeSeeded(const std::string& name)
    {
        // At 32768 bytes a piece, a.bin takes 10 pieces, b.bin 7 and c.bin 4, none of them filling
        // its last piece. The pads make up the rest, so no piece holds bytes of two real files,
        // and a test can demand exactly 0 bytes for the unselected ones.
        MadeTorrent torrent = BridgeSwarmFixture::makeSeeded({ .name = name,
            .files = { { "a.bin", 300'001 }, { "b.bin", 200'003 }, { "c.bin", 100'005 } },
            .pieceSize = 32 * 1024 });
        EXPECT_EQ(torrent.info->num_files(), 6) << "each file should be followed by a pad file";
        return torrent;
    }

    // Only the file whose path ends in `leaf` wanted.
    static QList<qint64> only(const TorrentImportFileEntries& files, const QString& leaf)
    {
        // Asking for b.bin gives { 0, 4, 0 }: 0 leaves a file out and 4 is libtorrent's default
        // priority. A leaf that matches no name gives only zeros.
        QList<qint64> priorities;
        for (const TorrentImportFileEntry& file : files)
            priorities.append(file.name == leaf ? 4 : 0);
        return priorities;
    }

    // The selected file arrived whole, the others never reached the disk.
    void expectOnly(
        const MadeTorrent& torrent, const fs::path& saved, const std::string& leaf, const fs::path& savedAs = {})
    {
        for (const std::string& file : torrent.realFiles()) {
            const bool wanted = fs::path(file).filename() == leaf;
            // savedAs is relative to the save folder and applies to the wanted file alone; the
            // others are looked for under their own torrent paths.
            const fs::path at = wanted && !savedAs.empty() ? saved / savedAs : saved / file;
            if (wanted)
                EXPECT_TRUE(vx::test::filesEqual(at, torrent.payloadRoot / file)) << file;
            else
                EXPECT_FALSE(fs::exists(at)) << file;
        }
    }

    static QString path(const fs::path& p) { return QString::fromStdString(p.string()); }

    // The wrapper belongs to the base fixture, so it is built before the client that refers to it
    // and destroyed after it.
    LibtorrentEngineClient client { wrapper };
    TorrentEngineClient& engine = client; // the callers' view, with its default arguments
};

TEST_F(EngineClientFileSelection, PrioritiesFromTheTasksOwnFileListAreAcceptedAndOnlyThatFileIsDownloaded)
{
    const MadeTorrent torrent = makeSeeded("own-list");
    const fs::path saved = work / "saved";
    const auto added = runOnMainLoop(engine.addTorrentFromFile(path(torrent.torrentFile), path(saved)));
    // The outer optional is empty when the call did not answer in time, the inner one when the
    // client answered with nothing.
    ASSERT_TRUE(added && *added);
    const TorrentTaskID id = (*added)->id;

    const auto status = runOnMainLoop(engine.status(id));
    ASSERT_TRUE(status && *status);
    const TorrentImportFileEntries files = (*status)->files;
    ASSERT_EQ(files.size(), 3) << "the task's list holds no pad file";
    EXPECT_EQ(
        (QList<qint64> { files[0].fileIndex, files[1].fileIndex, files[2].fileIndex }), (QList<qint64> { 0, 2, 4 }));

    // Three values go in while the engine holds six files, so the client has to spread them: the 4
    // at list position 1 belongs at engine index 2.
    const auto accepted = runOnMainLoop(engine.setFilePriorities(id, only(files, "b.bin")));
    ASSERT_TRUE(accepted);
    EXPECT_TRUE(*accepted);
    EXPECT_EQ(log.count("priority count is invalid"), 0);
    // (libtorrent itself keeps pad files at 0 once priorities are set.)
    const std::vector<std::int64_t> after = wrapper.filePrioritiesForTorrent(id.rawValue.toStdString());
    // Stops the test before the indexing below could run past the end; 0, 2 and 4 are the real
    // files, the odd indexes their pads.
    ASSERT_EQ(after.size(), 6u);
    EXPECT_EQ(after[0], 0);
    EXPECT_EQ(after[2], 4);
    EXPECT_EQ(after[4], 0);

    wrapper.resumeTorrent(id.rawValue.toStdString());
    ASSERT_TRUE(waitFinished(id.rawValue.toStdString()));
    const auto finished = runOnMainLoop(engine.status(id));
    ASSERT_TRUE(finished && *finished);
    ASSERT_EQ((*finished)->files.size(), 3);
    EXPECT_EQ((*finished)->files[0].downloadedBytes, 0);
    EXPECT_EQ((*finished)->files[1].downloadedBytes, 200'003);
    EXPECT_EQ((*finished)->files[2].downloadedBytes, 0);
    // The total follows the selection: b.bin's bytes alone, not the 600'009 of all three files.
    EXPECT_EQ((*finished)->totalSize, 200'003);
    expectOnly(torrent, saved, "b.bin");
}

TEST_F(EngineClientFileSelection, AnAddWithTheListsOfItsFilePreviewSelectsAndRenamesTheRightFile)
{
    const MadeTorrent torrent = makeSeeded("file-add");
    const auto preview = runOnMainLoop(engine.previewTorrentFile(path(torrent.torrentFile)));
    ASSERT_TRUE(preview && *preview);
    const TorrentImportFileEntries files = (*preview)->files;
    ASSERT_EQ(files.size(), 3);
    // The last listed file sits at engine index 4, behind two pads.
    QStringList renames(files.size());
    // The new name is a path below the save folder, so it repeats the torrent's root folder. The
    // two entries left empty ask for no rename.
    renames.last() = QStringLiteral("file-add/renamed.bin");

    const fs::path saved = work / "saved";
    const auto added = runOnMainLoop(
        engine.addTorrentFromFile(path(torrent.torrentFile), path(saved), only(files, "c.bin"), renames));
    ASSERT_TRUE(added && *added);
    const std::string id = (*added)->id.rawValue.toStdString();
    wrapper.resumeTorrent(id);
    ASSERT_TRUE(waitFinished(id));
    expectOnly(torrent, saved, "c.bin", "file-add/renamed.bin");
    // With a new name given, expectOnly looks for c.bin only there, so its old place needs a check
    // of its own.
    EXPECT_FALSE(fs::exists(saved / "file-add" / "c.bin"));
}

TEST_F(EngineClientFileSelection, AMagnetAddWithTheListOfItsPreviewDownloadsOnlyTheSelectedFile)
{
    const MadeTorrent torrent = makeSeeded("magnet-add");
    // A magnet link brings no file list; the tracker leads to the seeder from which the metadata
    // can be fetched.
    const QString link = QString::fromStdString(torrent.magnetLink() + "&tr=" + tracker.announceURL());
    const auto preview = runOnMainLoop(engine.previewMagnetLink(link, 30.0));
    ASSERT_TRUE(preview && *preview);
    const TorrentImportFileEntries files = (*preview)->files;
    ASSERT_EQ(files.size(), 3);

    // The add's link names the torrent by hash like the previewed one, with
    // other parameters: the selection still finds its files.
    const QString addedLink = link + QStringLiteral("&dn=another");
    const fs::path saved = work / "saved";
    const auto added = runOnMainLoop(engine.addTorrentFromMagnet(addedLink, path(saved), only(files, "c.bin")));
    ASSERT_TRUE(added && *added);
    const std::string id = (*added)->id.rawValue.toStdString();
    wrapper.resumeTorrent(id);
    ASSERT_TRUE(waitFinished(id));
    expectOnly(torrent, saved, "c.bin");
}

TEST_F(EngineClientFileSelection, AMagnetAddWithTheTasksStoredListsAndNoPreviewInThisRunSelectsAndRenamesTheRightFile)
{
    // The lists a task stored in an earlier run; this client never previewed the link.
    const MadeTorrent torrent = makeSeeded("stored-lists");
    const auto preview = runOnMainLoop(engine.previewTorrentFile(path(torrent.torrentFile)));
    ASSERT_TRUE(preview && *preview);
    const TorrentImportFileEntries files = (*preview)->files;
    ASSERT_EQ(files.size(), 3);
    QStringList renames(files.size());
    renames.last() = QStringLiteral("stored-lists/renamed-c.bin");

    const QString link = QString::fromStdString(torrent.magnetLink() + "&tr=" + tracker.announceURL());
    const fs::path saved = work / "saved";
    // The link alone does not tell which files the lists mean, so the three stored entries have to
    // be matched to the six engine files once the metadata is known.
    const auto added = runOnMainLoop(engine.addTorrentFromMagnet(link, path(saved), only(files, "c.bin"), renames));
    ASSERT_TRUE(added && *added);
    const std::string id = (*added)->id.rawValue.toStdString();
    wrapper.resumeTorrent(id);
    ASSERT_TRUE(waitFinished(id));
    expectOnly(torrent, saved, "c.bin", "stored-lists/renamed-c.bin");
    EXPECT_FALSE(fs::exists(saved / "stored-lists" / "c.bin"));
    // Taken as engine indexes, { 0, 0, 4 } would put the 4 on index 2, which is b.bin. Matched to
    // the real files it lands on index 4, c.bin.
    const std::vector<std::int64_t> priorities = wrapper.filePrioritiesForTorrent(id);
    ASSERT_EQ(priorities.size(), 6u);
    EXPECT_EQ(priorities[2], 0) << "b.bin is wanted";
    EXPECT_EQ(priorities[4], 4);
}
