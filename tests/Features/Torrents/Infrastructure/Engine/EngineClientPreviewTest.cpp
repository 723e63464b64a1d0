/*
 * Checks what the client reports about a torrent before it is added, from a torrent file, a magnet
 * link or a swarm. Expected values are computed from the metadata of a torrent made on the spot,
 * with pad files left out, and compared with the client's answer. Calls run on the main thread's
 * event loop, through PendingCall where a test must act during the call or check its thread and
 * number of answers. Failure, cancellation and time-out share one shape: the call does answer, but
 * with an empty optional.
 */
#include "Features/Torrents/Infrastructure/Engine/LibtorrentEngineClient.h"

#include "EngineBridge/LibtorrentWrapper.h"

#include "BridgeSwarmFixture.h"
#include "EngineClientTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace vx;
using vx::test::MadeTorrent;
using vx::test::PendingCall;
using vx::test::runOnMainLoop;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Previews need no engine session; the swarm previews run sessions of their
// own against a loopback tracker and seeder.
class EngineClientPreview : public vx::test::BridgeSwarmFixture {
protected:
    // Replaces the base fixture's SetUp, so nothing it would prepare is there; a test that needs
    // more has to set it up itself.
    void SetUp() override { }

    // One file sits in a subfolder so that its path and its name differ in the lists being
    // compared.
    MadeTorrent makeSeeded(const std::string& name)
    {
        return BridgeSwarmFixture::makeSeeded(
            { .name = name, .files = { { "a.bin", 300'001 }, { "sub/b.bin", 200'003 } }, .pieceSize = 32 * 1024 });
    }

    // The files of a torrent as every preview of it lists them: the
    // metadata's files in index order with their indexes, pad files left
    // out, nothing downloaded.
    static TorrentImportFileEntries expectedFiles(const MadeTorrent& torrent)
    {
        TorrentImportFileEntries files;
        const lt::file_storage& storage = torrent.info->files();
        // Skipped pads leave gaps in fileIndex: with a pad after the first file, the two entries
        // carry 0 and 2, not 0 and 1.
        for (const lt::file_index_t index : storage.file_range()) {
            if (storage.pad_file_at(index))
                continue;
            const QString path = QString::fromStdString(storage.file_path(index));
            files.append({ .path = path,
                .name = TorrentImportFileEntry::nameForPath(path),
                .size = storage.file_size(index),
                .downloadedBytes = 0,
                .isSelected = true,
                .fileIndex = static_cast<int>(index) });
        }
        return files;
    }

    // What a user sees of the torrent: its real files and their bytes.
    static qint64 userFileCount(const MadeTorrent& torrent) { return qint64(torrent.realFiles().size()); }
    // The storage's own total would count the pads as well. For a torrent of makeSeeded above this
    // gives 300'001 + 200'003 = 500'004.
    static qint64 userSize(const MadeTorrent& torrent)
    {
        const lt::file_storage& storage = torrent.info->files();
        qint64 size = 0;
        for (const lt::file_index_t index : storage.file_range())
            size += storage.pad_file_at(index) ? 0 : storage.file_size(index);
        return size;
    }

    static QString path(const fs::path& p) { return QString::fromStdString(p.string()); }

    LibtorrentEngineClient client { wrapper };
    TorrentEngineClient& engine = client; // the callers' view, with its default arguments
};

TEST_F(EngineClientPreview, AFilePreviewReadsHashesAndEveryFileOfARealTorrent)
{
    // The torrent is only made, not seeded: a file preview has to get by with what is on disk.
    const MadeTorrent torrent = vx::test::makeTorrent(
        work, { .name = "preview", .files = { { "a.bin", 70'001 }, { "b/c.bin", 50'003 } }, .pieceSize = 16 * 1024 });
    const auto preview = runOnMainLoop(engine.previewTorrentFile(path(torrent.torrentFile)));
    ASSERT_TRUE(preview && *preview);
    const TorrentFilePreview& read = **preview;
    EXPECT_EQ(read.name, "preview");
    EXPECT_EQ(read.infoHash.toStdString(), torrent.nativeId);
    // Comparing whole lists fixes the order too: the v1 hash first, then the truncated v2 one.
    EXPECT_EQ(read.infoHashes,
        (QStringList { QString::fromStdString(torrent.v1Hex), QString::fromStdString(torrent.v2TruncatedHex) }));
    // Without pads in the metadata, the counts below would pass even if the client listed them.
    ASSERT_GT(torrent.info->num_files(), 2) << "the hybrid layout should hold pad files";
    EXPECT_EQ(read.fileCount, 2);
    EXPECT_EQ(read.totalSize, 120'004);
    EXPECT_EQ(read.files, expectedFiles(torrent));
    ASSERT_EQ(read.files.size(), 2) << "the hybrid torrent's pad files are nobody's files";
    EXPECT_EQ(read.files.at(0).name, "a.bin");
    EXPECT_EQ(read.files.at(1).name, "c.bin");

    fs::create_directories(work / "junk");
    // The text is well-formed bencoding, a dictionary whose info is the number 3, so parsing gets
    // past the syntax and fails on the content. The loop adds a path that does not exist and one
    // that is a folder.
    std::ofstream(work / "junk" / "not.torrent") << "d4:infoi3ee";
    for (const fs::path& unreadable : { work / "missing.torrent", work / "junk" / "not.torrent", work / "junk" }) {
        const auto none = runOnMainLoop(engine.previewTorrentFile(path(unreadable)));
        ASSERT_TRUE(none);
        EXPECT_FALSE(*none) << unreadable;
    }
    // One error line for each of the three paths; the successful preview above added none.
    EXPECT_EQ(log.count(BridgeLogLevel::Error, "Failed to preview torrent file error="), 3);
}

TEST_F(EngineClientPreview, ACancelledCallerGetsNoFilePreview)
{
    // The fields are atomic because the reader works on another thread while the test watches and
    // steers it from the main one. release starts true so that the first read does not wait.
    struct Reader {
        std::atomic<int> calls { 0 };
        std::atomic<bool> entered { false };
        std::atomic<bool> release { true };
    };
    auto reader = std::make_shared<Reader>();
    const TorrentFilePreview canned { .infoHash = "00", .infoHashes = { "00" }, .name = "canned", .fileCount = 0, .files = {} };
    // The third argument takes the place of the real file reader. The lambda shares ownership of
    // the state, so it stays valid for as long as the reader may run.
    LibtorrentEngineClient injected(wrapper, {}, [reader, canned](const QString&) -> std::optional<TorrentFilePreview> {
        ++reader->calls;
        reader->entered = true;
        while (!reader->release)
            std::this_thread::sleep_for(5ms);
        return canned;
    });
    TorrentEngineClient& injectedEngine = injected;

    // Cancelled before the call: the reader is never asked.
    CancellationSource before;
    before.cancel();
    const auto skipped = runOnMainLoop(injected.previewTorrentFile(QStringLiteral("/any.torrent"), before.token()));
    // Cancelling does not leave the caller hanging: the call answers, with an empty value inside.
    ASSERT_TRUE(skipped);
    EXPECT_FALSE(*skipped);
    EXPECT_EQ(reader->calls, 0);

    // Not cancelled: the reader's value comes back on the main thread.
    PendingCall<std::optional<TorrentFilePreview>> plain(injectedEngine.previewTorrentFile(QStringLiteral("/any.torrent")));
    ASSERT_TRUE(plain.await());
    ASSERT_TRUE(plain.value() && *plain.value());
    EXPECT_EQ(**plain.value(), canned);
    EXPECT_TRUE(plain.resumedOnMainThread());
    EXPECT_EQ(reader->calls, 1);

    // Cancelled while the reader runs: its value is dropped.
    reader->entered = false;
    // Closed before the call starts, so the reader stays in its loop until the test lets it go.
    reader->release = false;
    CancellationSource during;
    PendingCall<std::optional<TorrentFilePreview>> dropped(
        injected.previewTorrentFile(QStringLiteral("/any.torrent"), during.token()));
    // Without this wait the cancel could come before the read began, which would only repeat the
    // first case.
    ASSERT_TRUE(vx::test::waitUntil([&] { return reader->entered.load(); }));
    during.cancel();
    // Released only after the cancel, so the reader returns its value to a call that is already
    // cancelled.
    reader->release = true;
    ASSERT_TRUE(dropped.await());
    ASSERT_TRUE(dropped.value());
    EXPECT_FALSE(*dropped.value());
    // The count runs over the whole test: the second read did take place, only its result was
    // withheld.
    EXPECT_EQ(reader->calls, 2);
}

TEST_F(EngineClientPreview, AMagnetPreviewFetchesTheTorrentFromTheLoopbackSeeder)
{
    // No main-queue executor: the bridge answers on its preview thread and the
    // client still brings the caller back to the main thread.
    const MadeTorrent torrent = makeSeeded("magnet-preview");
    const QString link = QString::fromStdString(torrent.magnetLink() + "&tr=" + tracker.announceURL());
    // PendingCall instead of runOnMainLoop, because the thread and the number of answers are
    // checked as well.
    PendingCall<std::optional<TorrentPreviewDetails>> call(engine.previewMagnetLink(link, 30.0));
    ASSERT_TRUE(call.await());
    EXPECT_TRUE(call.resumedOnMainThread());
    ASSERT_TRUE(call.value() && *call.value());
    const TorrentPreviewDetails& details = **call.value();
    EXPECT_EQ(details.displayName, "magnet-preview");
    EXPECT_EQ(details.infoHash.toStdString(), torrent.nativeId);
    EXPECT_TRUE(details.infoHashes.contains(QString::fromStdString(torrent.v1Hex)));
    EXPECT_EQ(details.fileCount, userFileCount(torrent));
    EXPECT_EQ(details.totalSize, userSize(torrent));
    EXPECT_EQ(details.files, expectedFiles(torrent));
    EXPECT_EQ(details.files.size(), 2) << "no pad file";
    // The sum is tested because the loopback seeder may be counted in either number.
    EXPECT_GT(details.peers + details.seeds, 0);
    EXPECT_EQ(details.healthText, LibtorrentEngineClient::swarmHealthText(details.seeds, details.peers));
    EXPECT_NE(details.healthText, "Dead");
    // Keeps the loop running after the answer, so that a second one would show up in answers().
    vx::test::spinEventLoop(300ms);
    EXPECT_EQ(call.answers(), 1);
}

TEST_F(EngineClientPreview, ASwarmPreviewCountsTheLoopbackSeeder)
{
    // As in the application: the bridge answers on the main thread.
    wrapper.setMainQueueExecutor(vx::test::postToQtMainThread);
    const MadeTorrent torrent = makeSeeded("swarm-preview");
    PendingCall<std::optional<TorrentSwarmDetails>> call(engine.previewTorrentSwarm(path(torrent.torrentFile), 30.0));
    ASSERT_TRUE(call.await());
    EXPECT_TRUE(call.resumedOnMainThread());
    ASSERT_TRUE(call.value() && *call.value());
    const TorrentSwarmDetails& details = **call.value();
    EXPECT_GT(details.peers + details.seeds, 0);
    EXPECT_EQ(details.healthText, LibtorrentEngineClient::swarmHealthText(details.seeds, details.peers));
    EXPECT_NE(details.healthText, "Dead");

    // A file that cannot be read gives an answered call without details, just as in the file
    // preview.
    const auto missing = runOnMainLoop(engine.previewTorrentSwarm(path(work / "missing.torrent"), 5.0));
    ASSERT_TRUE(missing);
    EXPECT_FALSE(*missing);
}

TEST_F(EngineClientPreview, AMagnetWithoutPeersGivesNoneOnceAtItsTimeOut)
{
    PendingCall<std::optional<TorrentPreviewDetails>> call(
        engine.previewMagnetLink(QStringLiteral("magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567"), 1.0));
    // The link names no tracker, so nobody supplies the metadata and the call's own limit of 1.0
    // has to end it. The 30 seconds here only keep a hanging call from blocking the test.
    ASSERT_TRUE(call.await(30s));
    EXPECT_TRUE(call.resumedOnMainThread());
    ASSERT_TRUE(call.value());
    EXPECT_FALSE(*call.value());
    vx::test::spinEventLoop(300ms);
    EXPECT_EQ(call.answers(), 1);
    EXPECT_EQ(log.count("Failed to preview magnet link"), 0) << "a time-out is not a failure";
}
