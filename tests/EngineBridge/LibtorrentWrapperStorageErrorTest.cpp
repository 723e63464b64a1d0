#include "EngineBridge/LibtorrentWrapper.h"
#include "EngineBridge/StorageErrorKind.h"

#include "BridgeTestSupport.h"
#include "LoopbackSwarm.h"
#include "LoopbackTracker.h"
#include "ScopedMount.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

using namespace vx;
using vx::test::MadeTorrent;
using vx::test::ScopedMount;
using vx::test::TorrentLayout;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

class BridgeStorageErrors : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(wrapper.startSession()); }

    MadeTorrent makeSeeded(const std::string& name, std::int64_t size)
    {
        MadeTorrent torrent = vx::test::makeTorrent(work,
            { .name = name,
                .files = { { name, size } },
                .singleFile = true,
                .layout = TorrentLayout::v1,
                .trackers = { tracker.announceURL() } });
        seeder.seed(torrent);
        EXPECT_TRUE(vx::test::pollUntil([&] { return tracker.peerCount(torrent.v1Hex) > 0; }));
        return torrent;
    }

    // Waits for the torrent to report the expected kind of storage error; a
    // failure's consequences may be reported first while its alert is drained.
    std::optional<TorrentStatus> waitForStorageError(const std::string& id, StorageErrorKind expected)
    {
        std::optional<TorrentStatus> status;
        vx::test::pollUntil([&] {
            status = wrapper.getTorrentStatus(id);
            return status && status->storageErrorKind == static_cast<std::int64_t>(expected);
        });
        return status;
    }

    vx::test::TestSandbox sandbox;
    fs::path work = sandbox.root().toStdString();
    vx::test::CapturedBridgeLog log;
    vx::test::LoopbackTracker tracker;
    vx::test::LoopbackSeeder seeder;
    LibtorrentWrapper wrapper { LibtorrentSessionProfile::loopbackTesting() };
};

TEST_F(BridgeStorageErrors, ADeletedPayloadFileIsAMissingFileAtItsIndex)
{
    MadeTorrent torrent = vx::test::makeTorrent(work,
        { .name = "missing",
            .files = { { "first.bin", 200'000 }, { "second.bin", 300'000 } },
            .layout = TorrentLayout::v1,
            .trackers = { tracker.announceURL() } });
    seeder.seed(torrent);
    ASSERT_TRUE(vx::test::pollUntil([&] { return tracker.peerCount(torrent.v1Hex) > 0; }));
    const fs::path saved = work / "saved";
    const auto id = wrapper.addTorrentFromFile(torrent.torrentFile.string(), saved.string());
    ASSERT_TRUE(id);
    wrapper.resumeTorrent(*id);
    ASSERT_TRUE(vx::test::pollUntil([&] { return wrapper.getTorrentStatus(*id)->isSeeding; }));

    // The bridge is now the only seed, and one of its files goes away. libtorrent
    // notices when a peer asks for that file's pieces.
    for (const auto& handle : seeder.session().get_torrents())
        seeder.session().remove_torrent(handle);
    fs::remove(saved / "missing" / "second.bin");
    lt::settings_pack settings = vx::test::loopbackSettings();
    settings.set_bool(lt::settings_pack::allow_multiple_connections_per_ip, true);
    lt::session leecher(settings);
    lt::add_torrent_params params;
    params.ti = std::make_shared<lt::torrent_info>(*torrent.info);
    params.save_path = (work / "leecher").string();
    params.flags &= ~(lt::torrent_flags::paused | lt::torrent_flags::auto_managed);
    leecher.add_torrent(params);

    const auto status = waitForStorageError(*id, StorageErrorKind::missingFile);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->storageErrorKind, static_cast<std::int64_t>(StorageErrorKind::missingFile));
    EXPECT_EQ(status->storageErrorCode, ENOENT);
    EXPECT_EQ(status->storageErrorFileIndex, 1);
}

TEST_F(BridgeStorageErrors, AReadOnlyFolderIsAReadOnlyVolume)
{
    const MadeTorrent torrent = makeSeeded("readonly.bin", 1'000'000);
    const fs::path folder = work / "readonly";
    std::string failure;
    const auto mount = ScopedMount::readOnlyBind(folder, failure);
    if (!mount)
        GTEST_SKIP() << "A read-only folder needs a read-only mount here (" << failure << ")";

    const auto id = wrapper.addTorrentFromFile(torrent.torrentFile.string(), folder.string());
    ASSERT_TRUE(id);
    wrapper.resumeTorrent(*id);
    const auto status = waitForStorageError(*id, StorageErrorKind::readOnlyVolume);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->storageErrorKind, static_cast<std::int64_t>(StorageErrorKind::readOnlyVolume));
    EXPECT_EQ(status->storageErrorCode, EROFS);
    EXPECT_EQ(status->storageErrorFileIndex, 0);
    EXPECT_TRUE(status->isUploadMode) << "libtorrent answers failed writes with upload mode";
}

TEST_F(BridgeStorageErrors, AFolderWithoutWritePermissionIsPermissionDenied)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root ignores permission bits, so a folder cannot deny it writing";
    const MadeTorrent torrent = makeSeeded("denied.bin", 1'000'000);
    const fs::path folder = work / "denied";
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);

    const auto id = wrapper.addTorrentFromFile(torrent.torrentFile.string(), folder.string());
    ASSERT_TRUE(id);
    wrapper.resumeTorrent(*id);
    const auto status = waitForStorageError(*id, StorageErrorKind::permissionDenied);
    fs::permissions(folder, fs::perms::owner_all);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->storageErrorKind, static_cast<std::int64_t>(StorageErrorKind::permissionDenied));
    EXPECT_EQ(status->storageErrorCode, EACCES);
}

TEST_F(BridgeStorageErrors, AFullDiskIsDiskFull)
{
    const MadeTorrent torrent = makeSeeded("toolarge.bin", 3'000'000);
    const fs::path folder = work / "small-disk";
    std::string failure;
    const auto mount = ScopedMount::tmpfs(folder, "size=1m", failure);
    if (!mount)
        GTEST_SKIP() << "A full disk needs a small tmpfs here (" << failure << ")";

    const auto id = wrapper.addTorrentFromFile(torrent.torrentFile.string(), folder.string());
    ASSERT_TRUE(id);
    wrapper.resumeTorrent(*id);
    const auto status = waitForStorageError(*id, StorageErrorKind::diskFull);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->storageErrorKind, static_cast<std::int64_t>(StorageErrorKind::diskFull));
    EXPECT_EQ(status->storageErrorCode, ENOSPC);
    EXPECT_EQ(status->storageErrorFileIndex, 0);
    EXPECT_TRUE(status->isUploadMode || status->isPaused);
}
