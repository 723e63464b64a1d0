/*
 * Provokes real disk failures (a deleted file, a read-only mount, a folder without write
 * permission, a full tmpfs) and checks how the torrent status names them: a kind, an errno value
 * and, except in the permission test, a file index. Apart from the deleted-file test, each one
 * seeds a torrent on loopback, prepares a folder that cannot take the data, adds the torrent with
 * that folder as its save path and resumes it, so that arriving pieces make the writes fail. Where
 * the mount cannot be made, or the test runs as root, it skips instead of failing.
 */
#include "EngineBridge/LibtorrentWrapper.h"
#include "EngineBridge/StorageErrorKind.h"

#include "BridgeSwarmFixture.h"
#include "ScopedMount.h"
#include "WrapperTestAccess.h"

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

class BridgeStorageErrors : public vx::test::BridgeSwarmFixture {
protected:
    // A single-file v1 torrent of `size` bytes, seeded on loopback.
    MadeTorrent makeSeeded(const std::string& name, std::int64_t size)
    {
        // The qualified name is needed: this overload hides the base class's makeSeeded, so an
        // unqualified call would not find the one that takes a spec.
        return BridgeSwarmFixture::makeSeeded(
            { .name = name, .files = { { name, size } }, .singleFile = true, .layout = TorrentLayout::v1 });
    }
};

TEST_F(BridgeStorageErrors, ADeletedPayloadFileIsAMissingFileAtItsIndex)
{
    const LostFile lost = seedAloneAndLoseAFile();
    ASSERT_FALSE(lost.id.empty());

    const auto status = waitForStorageError(lost.id, StorageErrorKind::missingFile);
    ASSERT_TRUE(status);
    // The status carries the kind as a plain 64-bit integer, hence the cast of the enum on the
    // expected side.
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

// Nothing reaches a read-only volume, so any read of the payload (a hash check,
// a peer's request) fails with ENOENT, and libtorrent makes that the torrent's
// own error. The volume is the condition to report: as a missing file it would
// pass for something a recheck mends.
TEST_F(BridgeStorageErrors, AFailedReadOfAFileTheReadOnlyVolumeNeverTookIsStillAReadOnlyVolume)
{
    const MadeTorrent torrent = makeSeeded("never-written.bin", 1'000'000);
    const fs::path folder = work / "readonly";
    std::string failure;
    const auto mount = ScopedMount::readOnlyBind(folder, failure);
    if (!mount)
        GTEST_SKIP() << "A read-only folder needs a read-only mount here (" << failure << ")";
    const auto id = wrapper.addTorrentFromFile(torrent.torrentFile.string(), folder.string());
    ASSERT_TRUE(id);
    wrapper.resumeTorrent(*id);
    // The write failure has to be on record before the read is forced, because the test is about
    // EROFS outliving a later ENOENT.
    ASSERT_TRUE(waitForStorageError(*id, StorageErrorKind::readOnlyVolume));

    const lt::torrent_handle handle = LibtorrentWrapperTestAccess::handleOf(wrapper, *id);
    handle.read_piece(lt::piece_index_t(0));
    // Polls libtorrent's own status, not the wrapper's, to prove that the torrent's error really
    // has become ENOENT before the wrapper is asked for its view.
    ASSERT_TRUE(vx::test::pollUntil([&] { return handle.status().errc == boost::system::errc::no_such_file_or_directory; }))
        << "the read was meant to fail on the file that was never written";

    const auto status = wrapper.getTorrentStatus(*id);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->storageErrorKind, static_cast<std::int64_t>(StorageErrorKind::readOnlyVolume));
    EXPECT_EQ(status->storageErrorCode, EROFS);
    EXPECT_EQ(status->storageErrorFileIndex, 0);
    EXPECT_FALSE(wrapper.clearRecoverableStorageErrorForTorrent(*id)) << "a read-only volume is not mended by clearing";
}

TEST_F(BridgeStorageErrors, AFolderWithoutWritePermissionIsPermissionDenied)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root ignores permission bits, so a folder cannot deny it writing";
    const MadeTorrent torrent = makeSeeded("denied.bin", 1'000'000);
    const fs::path folder = work / "denied";
    fs::create_directories(folder);
    // Read and execute stay set, so the folder can still be listed and entered; creating the
    // payload file in it is what gets EACCES.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);

    const auto id = wrapper.addTorrentFromFile(torrent.torrentFile.string(), folder.string());
    ASSERT_TRUE(id);
    wrapper.resumeTorrent(*id);
    const auto status = waitForStorageError(*id, StorageErrorKind::permissionDenied);
    // Write permission comes back before the assertion below, since a failed ASSERT returns at
    // once and would leave a folder whose contents cannot be deleted.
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
    // The tmpfs holds 1 MiB (1,048,576 bytes) against a payload of 3,000,000, so the writes run
    // out of room partway through the one file, index 0.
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
    // Either state is accepted: what matters here is that the torrent has stopped writing.
    EXPECT_TRUE(status->isUploadMode || status->isPaused);
}
