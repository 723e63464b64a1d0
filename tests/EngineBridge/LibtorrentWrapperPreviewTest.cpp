#include "EngineBridge/LibtorrentWrapper.h"

#include "BridgeTestSupport.h"
#include "LoopbackSwarm.h"
#include "LoopbackTracker.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

using namespace vx;
using vx::test::MadeTorrent;
using vx::test::TorrentLayout;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Previews run sessions of their own; the bridge's session is never started
// here. Completions come back through the Qt event loop like in the app.
class BridgePreview : public ::testing::Test {
protected:
    BridgePreview() { wrapper.setMainQueueExecutor(vx::test::postToQtMainThread); }

    // Collects one preview answer and checks the completion's contract. The
    // state is shared with the completion, which may outlive a failed test.
    struct Answer {
        struct State {
            std::atomic<int> calls { 0 };
            std::atomic<bool> onMainThread { false };
            std::optional<TorrentPreview> preview;
        };
        std::shared_ptr<State> state = std::make_shared<State>();

        LibtorrentWrapper::PreviewCompletion completion()
        {
            return [state = state](std::optional<TorrentPreview> received) {
                state->onMainThread = vx::test::isOnQtMainThread();
                state->preview = std::move(received);
                ++state->calls;
            };
        }
        // Waits for the answer, then a little longer to catch a second call.
        bool await(std::chrono::milliseconds timeout = 30s)
        {
            const bool answered = vx::test::waitUntil([&] { return state->calls > 0; }, timeout);
            vx::test::spinEventLoop(600ms);
            return answered;
        }
        int calls() const { return state->calls; }
        bool onMainThread() const { return state->onMainThread; }
        const std::optional<TorrentPreview>& preview() const { return state->preview; }
    };

    MadeTorrent makeSeeded(const std::string& name)
    {
        MadeTorrent torrent = vx::test::makeTorrent(work,
            { .name = name,
                .files = { { "a.bin", 300'001 }, { "b.bin", 200'003 } },
                .layout = TorrentLayout::hybrid,
                .trackers = { tracker.announceURL() },
                .pieceSize = 32 * 1024 });
        seeder.seed(torrent);
        EXPECT_TRUE(vx::test::pollUntil(
            [&] { return tracker.peerCount(torrent.v1Hex) + tracker.peerCount(torrent.v2TruncatedHex) > 0; }));
        return torrent;
    }

    vx::test::TestSandbox sandbox;
    fs::path work = sandbox.root().toStdString();
    vx::test::CapturedBridgeLog log;
    vx::test::LoopbackTracker tracker;
    vx::test::LoopbackSeeder seeder;
    LibtorrentWrapper wrapper { LibtorrentSessionProfile::loopbackTesting() };
};

TEST_F(BridgePreview, AFilePreviewListsEveryFileWithPadsAndBothHashesOfAHybrid)
{
    const MadeTorrent torrent = vx::test::makeTorrent(
        work, { .name = "preview", .files = { { "a.bin", 70'001 }, { "b/b.bin", 50'003 } }, .pieceSize = 16 * 1024 });
    const auto preview = wrapper.previewTorrentAtFilePath(torrent.torrentFile.string());
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->name, "preview");
    EXPECT_EQ(preview->infoHashes, (std::vector<std::string> { torrent.v1Hex, torrent.v2TruncatedHex }));
    EXPECT_EQ(preview->infoHash, preview->infoHashes.at(1));
    EXPECT_EQ(preview->fileCount, torrent.info->num_files());
    EXPECT_EQ(preview->totalSize, torrent.info->total_size());
    EXPECT_EQ(preview->numPeers, 0);
    EXPECT_EQ(preview->numSeeds, 0);

    const lt::file_storage& files = torrent.info->files();
    ASSERT_EQ(preview->files.size(), static_cast<std::size_t>(files.num_files()));
    int pads = 0;
    for (std::size_t i = 0; i < preview->files.size(); ++i) {
        const TorrentPreviewFile& file = preview->files[i];
        const lt::file_index_t index(static_cast<int>(i));
        EXPECT_EQ(file.fileIndex, static_cast<std::int64_t>(i));
        EXPECT_EQ(file.path, files.file_path(index));
        EXPECT_EQ(file.size, files.file_size(index));
        EXPECT_EQ(file.isPadFile, files.pad_file_at(index));
        EXPECT_TRUE(file.isSelected);
        EXPECT_EQ(file.downloadedBytes, 0);
        pads += file.isPadFile;
    }
    EXPECT_GT(pads, 0);

    const MadeTorrent v1 = vx::test::makeTorrent(
        work, { .name = "v1.bin", .files = { { "v1.bin", 10'000 } }, .singleFile = true, .layout = TorrentLayout::v1 });
    const auto v1Preview = wrapper.previewTorrentAtFilePath(v1.torrentFile.string());
    ASSERT_TRUE(v1Preview);
    EXPECT_EQ(v1Preview->infoHashes, (std::vector<std::string> { v1.v1Hex }));
    EXPECT_EQ(v1Preview->infoHash, v1.v1Hex);
}

TEST_F(BridgePreview, AnUnreadableFileGivesNone)
{
    EXPECT_FALSE(wrapper.previewTorrentAtFilePath((work / "missing.torrent").string()));
    EXPECT_TRUE(log.contains(BridgeLogLevel::Error, "Failed to preview torrent file error="));
}

TEST_F(BridgePreview, ASwarmPreviewCountsTheLoopbackSeeder)
{
    const MadeTorrent torrent = makeSeeded("swarm");
    Answer answer;
    wrapper.previewTorrentSwarmAtFilePath(torrent.torrentFile.string(), 30.0, answer.completion());
    ASSERT_TRUE(answer.await());
    EXPECT_EQ(answer.calls(), 1);
    EXPECT_TRUE(answer.onMainThread());
    ASSERT_TRUE(answer.preview());
    EXPECT_GT(answer.preview()->numPeers + answer.preview()->numSeeds, 0);
    EXPECT_EQ(answer.preview()->name, "swarm");
    EXPECT_EQ(answer.preview()->fileCount, torrent.info->num_files());
    // Nothing of the payload was requested.
    EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "swarm" / "a.bin"));
}

TEST_F(BridgePreview, AMagnetPreviewFetchesMetadataFromTheSwarm)
{
    const MadeTorrent torrent = makeSeeded("magnet-preview");
    Answer answer;
    wrapper.previewMagnetLink(torrent.magnetLink() + "&tr=" + tracker.announceURL(), 30.0, answer.completion());
    ASSERT_TRUE(answer.await());
    EXPECT_EQ(answer.calls(), 1);
    EXPECT_TRUE(answer.onMainThread());
    ASSERT_TRUE(answer.preview());
    EXPECT_EQ(answer.preview()->name, "magnet-preview");
    EXPECT_EQ(answer.preview()->infoHash, torrent.nativeId);
    EXPECT_EQ(answer.preview()->totalSize, torrent.info->total_size());
    ASSERT_EQ(answer.preview()->files.size(), static_cast<std::size_t>(torrent.info->num_files()));
    EXPECT_GT(answer.preview()->numPeers + answer.preview()->numSeeds, 0);
}

TEST_F(BridgePreview, AMagnetWithoutPeersAnswersNoneOnceAtItsTimeOut)
{
    Answer answer;
    wrapper.previewMagnetLink("magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567", 1.0, answer.completion());
    ASSERT_TRUE(answer.await());
    EXPECT_EQ(answer.calls(), 1);
    EXPECT_TRUE(answer.onMainThread());
    EXPECT_FALSE(answer.preview());
    EXPECT_EQ(log.count("Failed to preview magnet link"), 0) << "a time-out is not a failure";

    Answer immediate;
    wrapper.previewMagnetLink(
        "magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234568", 0, immediate.completion());
    ASSERT_TRUE(immediate.await());
    EXPECT_EQ(immediate.calls(), 1);
    EXPECT_FALSE(immediate.preview());
}

TEST_F(BridgePreview, ASwarmPreviewWithoutTimeReportsTheMomentsCounts)
{
    const MadeTorrent lonely = vx::test::makeTorrent(
        work, { .name = "lonely.bin", .files = { { "lonely.bin", 10'000 } }, .singleFile = true });
    Answer answer;
    wrapper.previewTorrentSwarmAtFilePath(lonely.torrentFile.string(), 0, answer.completion());
    ASSERT_TRUE(answer.await());
    ASSERT_TRUE(answer.preview());
    EXPECT_EQ(answer.preview()->numPeers, 0);
    EXPECT_EQ(answer.preview()->numSeeds, 0);
    EXPECT_EQ(answer.preview()->name, "lonely.bin");
}

TEST_F(BridgePreview, UnusableSourcesAnswerNoneWithTheirFailure)
{
    Answer badLink;
    wrapper.previewMagnetLink("magnet:?dn=nothing", 5.0, badLink.completion());
    Answer missingFile;
    wrapper.previewTorrentSwarmAtFilePath((work / "missing.torrent").string(), 5.0, missingFile.completion());
    ASSERT_TRUE(badLink.await());
    ASSERT_TRUE(missingFile.await());
    EXPECT_EQ(badLink.calls(), 1);
    EXPECT_EQ(missingFile.calls(), 1);
    EXPECT_FALSE(badLink.preview());
    EXPECT_FALSE(missingFile.preview());
    EXPECT_TRUE(log.contains(BridgeLogLevel::Error, "Failed to preview magnet link error="));
    EXPECT_TRUE(log.contains(BridgeLogLevel::Error, "Failed to preview torrent swarm error="));
}

TEST_F(BridgePreview, AMagnetPreviewTakesTheLinkAsAnAddDoes)
{
    const std::string hash = "0123456789abcdef0123456789abcdef01234567";
    Answer damaged;
    wrapper.previewMagnetLink(
        "magnet:?xt=urn:btih:" + hash.substr(0, 20) + " " + hash.substr(21), 5.0, damaged.completion());

    // With all ten thousand trackers the preview answered seconds after its
    // time-out; with the first 200 it keeps it (bench/magnet_links has the times).
    std::string crowdedLink = "magnet:?xt=urn:btih:" + hash;
    for (int i = 0; i < 10'000; ++i)
        crowdedLink += "&tr=http://127.0.0.1:1/announce/" + std::to_string(i);
    Answer crowded;
    wrapper.previewMagnetLink(crowdedLink, 1.0, crowded.completion());

    ASSERT_TRUE(damaged.await());
    ASSERT_TRUE(crowded.await(60s));
    EXPECT_EQ(damaged.calls(), 1);
    EXPECT_FALSE(damaged.preview());
    EXPECT_TRUE(log.contains(BridgeLogLevel::Error, "Failed to preview magnet link error=invalid magnet link: "));
    EXPECT_EQ(crowded.calls(), 1);
    EXPECT_TRUE(crowded.onMainThread());
    EXPECT_FALSE(crowded.preview()) << "no swarm, no metadata";
    EXPECT_TRUE(log.contains(
        BridgeLogLevel::Default, "Dropped duplicate and surplus magnet link entries trackers=9800 peers=0 dhtNodes=0 limit=200"));
    EXPECT_EQ(log.count("Failed to preview magnet link"), 1) << "a time-out is not a failure";
}
