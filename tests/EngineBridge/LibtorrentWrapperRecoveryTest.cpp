/*
 * Drives the wrapper through storage errors and the recoveries after them: which errors a recheck
 * or a clear refuses, how a move or a save-path reset rechecks and rebuilds a torrent, and what is
 * left when a recovery stalls or a rebuild is refused. Results are read from the wrapper's status,
 * its callbacks and its captured log lines, so the log wording is part of what is asserted. Timing
 * is steered by polling, by suspending the alert drain and stepping it by hand, and by running
 * work on the session queue. The recovery deadline is set through a static call, so the fixture
 * puts it back after each test.
 */
#include "EngineBridge/LibtorrentWrapper.h"
#include "EngineBridge/StorageErrorKind.h"

#include "BridgeSwarmFixture.h"
#include "ScopedMount.h"
#include "WrapperTestAccess.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <libtorrent/address.hpp>
#include <libtorrent/alert_types.hpp>
#include <libtorrent/peer_info.hpp>
#include <libtorrent/settings_pack.hpp>
#include <libtorrent/torrent_status.hpp>
#include <libtorrent/torrent_flags.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <future>
#include <mutex>

using namespace vx;
using vx::test::Answers;
using vx::test::MadeTorrent;
using vx::test::MoveAnswer;
using vx::test::ScopedMount;
using vx::test::TorrentLayout;
using vx::test::TorrentSpec;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Ten minutes, far above the 1.0 second that the deadline test sets, so the other tests are not
// cut short by a recovery being retired.
constexpr double kDefaultRecoveryDeadlineSeconds = 600;

// A TCP port on 127.0.0.1 whose accept queue is full (one connection queued,
// never accepted), so a connection to it stays in its SYN phase.
class StalledListener {
public:
    // Each step depends on the one before, and a failure at any of them leaves ready_ false. The
    // descriptors opened so far stay in their members for the destructor to close.
    StalledListener()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // sin_port is still zero from the value initialisation, so bind lets the kernel pick a
        // free port. getsockname then writes the chosen port back into address, and both port_ and
        // the connect below need it there. On Linux a backlog of 0 still leaves room for one
        // finished connection, the one filler_ takes.
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(listener_, 0) != 0
            || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        filler_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The kernel completes this handshake without an accept, so when the blocking connect
        // returns the only place in the queue is taken. Setting ready_ any earlier could let the
        // connection under test get in first.
        if (filler_ >= 0 && ::connect(filler_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            ready_ = true;
    }
    // The object has to outlive the attempt it stalls: once listener_ is closed the port answers
    // with a reset and the attempt ends. A descriptor of -1 was never opened and is skipped.
    ~StalledListener()
    {
        if (filler_ >= 0)
            ::close(filler_);
        if (listener_ >= 0)
            ::close(listener_);
    }
    // A copy would hold the same descriptors and close them a second time, by then perhaps closing
    // a descriptor reused elsewhere.
    StalledListener(const StalledListener&) = delete;
    StalledListener& operator=(const StalledListener&) = delete;

    // To be checked before port() is used, since port() stays 0 when the listener could not be set
    // up.
    bool ready() const { return ready_; }
    int port() const { return port_; }

private:
    int listener_ = -1;
    int filler_ = -1;
    int port_ = 0;
    bool ready_ = false;
};

} // namespace

// Adds to the swarm fixture what the recovery tests share: torrents that stay unfinished, small
// local payloads, hand-stepped alerts and a way to compare the order of log lines.
class BridgeRecovery : public vx::test::BridgeSwarmFixture {
protected:
    // Runs even when a test stopped at a failed ASSERT, so a shortened deadline cannot retire
    // recoveries in a later test of the same process.
    void TearDown() override { LibtorrentWrapper::setStorageRecoveryDeadlineForTesting(kDefaultRecoveryDeadlineSeconds); }

    // The first payload file alone, checked and running, with no swarm to
    // complete it: an unfinished torrent that stays as it is.
    std::string addPartial(const MadeTorrent& torrent, const fs::path& savePath)
    {
        // The file has to be in place before the torrent is added, since the check that follows is
        // the only source of progress here: no peer will send the rest.
        const std::string first = torrent.realFiles().front();
        fs::create_directories((savePath / first).parent_path());
        fs::copy_file(torrent.payloadRoot / first, savePath / first);
        const auto id = wrapper.addTorrentFromFile(torrent.torrentFile.string(), savePath.string());
        EXPECT_TRUE(id);
        wrapper.resumeTorrent(*id);
        // Waiting for progress as well as for the end of the check matters because a torrent whose
        // check has not begun also reports isChecking false. Callers take totalDownloaded as their
        // baseline right after this returns.
        EXPECT_TRUE(vx::test::pollUntil([&] {
            const auto status = wrapper.getTorrentStatus(*id);
            return status && !status->isChecking && status->totalDownloaded > 0;
        }));
        EXPECT_FALSE(wrapper.getTorrentStatus(*id)->isFinished);
        return *id;
    }

    MadeTorrent makeLocal(const std::string& name)
    {
        // The sizes keep the files apart: 256 KiB over 16 KiB pieces is exactly 16 pieces per
        // file, so no piece spans both. With only the first file on disk its 16 pieces verify
        // whole and the other 16 are missing, which is what addPartial builds on.
        return vx::test::makeTorrent(work,
            { .name = name,
                .files = { { "a.bin", 256 * 1024 }, { "b.bin", 256 * 1024 } },
                .layout = TorrentLayout::v1,
                .pieceSize = 16 * 1024 });
    }

    // With draining suspended: drains by hand, one batch at a time, until
    // `done` holds, so a test can stop right after a chosen step.
    bool stepAlertsUntil(const std::function<bool()>& done)
    {
        return vx::test::pollUntil([&] {
            // Draining comes before the condition is tested, so a log line written by this batch
            // is seen before another batch is taken.
            wrapper.drainAlertsForTesting();
            return done();
        });
    }

    // Index of the first captured line holding `fragment`, or -1.
    int lineIndex(std::string_view fragment) const
    {
        // Works on one snapshot of the log and finds only the first match. Two results can be
        // compared for order as long as the log is not cleared between the calls. The -1 for an
        // absent line sorts below every real index, so a caller makes sure both lines exist before
        // comparing them.
        const auto lines = log.lines();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].second.find(fragment) != std::string::npos)
                return static_cast<int>(i);
        }
        return -1;
    }
};

// --- refusing what clearing and rechecking cannot mend ------------------------------

struct NonRecoverableCase {
    // Used for the payload file's name and as the test's suffix, so it has to be unique among the
    // cases and made of characters that googletest accepts in a test name.
    const char* name;
    StorageErrorKind kind;
    // The POSIX errno the status must report next to the kind, and the number expected in the
    // refusal's log line.
    int errorCode;
};

class NonRecoverableStorageErrors : public BridgeRecovery, public ::testing::WithParamInterface<NonRecoverableCase> {
};

// Provokes each error for real by letting a seeded download write into a folder that cannot take
// it, then takes the status as a baseline and checks that three refused calls leave it as it was.
// A case whose conditions this machine cannot provide is skipped, not failed.
TEST_P(NonRecoverableStorageErrors, RecheckAndBothClearsAreRefusedAndChangeNothing)
{
    const NonRecoverableCase& c = GetParam();
    const fs::path folder = work / "target";
    // Declared outside the switch so that the mount made for a case is held until the test
    // returns, past the last status check.
    std::unique_ptr<ScopedMount> mount;
    std::string failure;
    std::int64_t size = 1'000'000;
    switch (c.kind) {
    case StorageErrorKind::readOnlyVolume:
        mount = ScopedMount::readOnlyBind(folder, failure);
        if (!mount)
            GTEST_SKIP() << "A read-only folder needs a read-only mount here (" << failure << ")";
        break;
    case StorageErrorKind::diskFull:
        mount = ScopedMount::tmpfs(folder, "size=1m", failure);
        if (!mount)
            GTEST_SKIP() << "A full disk needs a small tmpfs here (" << failure << ")";
        // The tmpfs holds 1 MiB, 1,048,576 bytes, so a payload of 3,000,000 bytes runs out of
        // space after about a third of it. The default of 1,000,000 would have fitted by its size
        // alone.
        size = 3'000'000;
        break;
    case StorageErrorKind::permissionDenied:
        if (::geteuid() == 0)
            GTEST_SKIP() << "root ignores permission bits, so a folder cannot deny it writing";
        fs::create_directories(folder);
        // Read and execute still let the folder be listed and entered, so the failure comes from
        // creating the payload file, with EACCES, and not from looking the folder up.
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        break;
    default:
        FAIL() << "no set-up for this kind";
    }
    const MadeTorrent torrent = makeSeeded(
        { .name = std::string(c.name) + ".bin", .files = { { std::string(c.name) + ".bin", size } }, .singleFile = true });
    const auto id = wrapper.addTorrentFromFile(torrent.torrentFile.string(), folder.string());
    ASSERT_TRUE(id);
    wrapper.resumeTorrent(*id);
    const auto before = waitForStorageError(*id, c.kind);
    // These are ASSERTs because the rest compares against this snapshot: without the expected
    // error in place, a later "unchanged" would prove nothing.
    ASSERT_TRUE(before);
    ASSERT_EQ(before->storageErrorKind, static_cast<std::int64_t>(c.kind));
    ASSERT_EQ(before->storageErrorCode, c.errorCode);

    EXPECT_FALSE(wrapper.forceRecheckTorrent(*id));
    EXPECT_FALSE(wrapper.clearRecoverableStorageErrorForTorrent(*id));
    EXPECT_FALSE(wrapper.clearStorageErrorAfterVolumeReconnectForTorrent(*id));

    EXPECT_TRUE(log.contains(BridgeLogLevel::Default,
        "Force recheck refused for non-recoverable storage error infoHash=" + *id
            + " errorCode=" + std::to_string(c.errorCode)));
    // Two lines, one for each kind of clear; the refused recheck logs its own message, checked
    // above. The two zero counts below show that no recheck began and no clear went through under
    // either of its log wordings.
    EXPECT_EQ(log.count(BridgeLogLevel::Default, "Storage error recovery refused infoHash=" + *id), 2);
    EXPECT_EQ(log.count("Started force recheck infoHash=" + *id), 0);
    EXPECT_EQ(log.count("Cleared"), 0);
    const auto after = wrapper.getTorrentStatus(*id);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->storageErrorKind, before->storageErrorKind);
    EXPECT_EQ(after->storageErrorCode, before->storageErrorCode);
    EXPECT_EQ(after->isUploadMode, before->isUploadMode);
    EXPECT_EQ(after->isPaused, before->isPaused);
    EXPECT_FALSE(after->isChecking);

    // Gives the write bit back, without which a user other than root could not delete what is
    // inside the folder.
    if (c.kind == StorageErrorKind::permissionDenied)
        fs::permissions(folder, fs::perms::owner_all);
}

INSTANTIATE_TEST_SUITE_P(Kinds, NonRecoverableStorageErrors,
    ::testing::Values(NonRecoverableCase { "readonly", StorageErrorKind::readOnlyVolume, EROFS },
        NonRecoverableCase { "denied", StorageErrorKind::permissionDenied, EACCES },
        NonRecoverableCase { "full", StorageErrorKind::diskFull, ENOSPC }),
    [](const auto& info) { return std::string(info.param.name); });

// --- clearing what can be mended ------------------------------------------------------

class MissingFileClearing : public BridgeRecovery, public ::testing::WithParamInterface<bool> {
};

// The parameter picks which of the two clearing calls is used. A missing file is an error both may
// clear, unlike the volume and I/O errors further down, so both variants must end in the same
// state.
TEST_P(MissingFileClearing, EitherVariantClearsTheErrorAndUploadMode)
{
    const bool afterVolumeReconnect = GetParam();
    LostFile lost = seedAloneAndLoseAFile();
    ASSERT_FALSE(lost.id.empty());
    const std::string id = lost.id;
    ASSERT_TRUE(waitForStorageError(id, StorageErrorKind::missingFile));
    // The leecher goes before the error is cleared, so no request of its own
    // reports the file missing afresh.
    wrapper.pauseTorrent(id);
    lost.leecher.reset();
    // Handles the failure alerts still queued from before the leecher went. Left in the queue,
    // they could be drained after the clear and record the error again.
    wrapper.drainAlertsForTesting();

    const bool cleared = afterVolumeReconnect ? wrapper.clearStorageErrorAfterVolumeReconnectForTorrent(id)
                                              : wrapper.clearRecoverableStorageErrorForTorrent(id);
    EXPECT_TRUE(cleared);
    EXPECT_TRUE(log.contains(BridgeLogLevel::Info, "Cleared recoverable storage error and upload mode infoHash=" + id));
    const auto status = wrapper.getTorrentStatus(id);
    ASSERT_TRUE(status);
    // Zero stands for no error in both the kind and the code, so the two are checked together with
    // the upload mode that the error had brought on.
    EXPECT_EQ(status->storageErrorKind, 0);
    EXPECT_EQ(status->storageErrorCode, 0);
    EXPECT_FALSE(status->isUploadMode);
}

INSTANTIATE_TEST_SUITE_P(Variants, MissingFileClearing, ::testing::Bool(),
    [](const auto& info) { return info.param ? "AfterVolumeReconnect" : "Plain"; });

TEST_F(BridgeRecovery, ClearingWithoutAnErrorSucceedsAndDropsAStaleUploadMode)
{
    const MadeTorrent torrent = makeLocal("clean");
    const std::string id = addFinished(torrent, work / "dl");

    for (const bool afterVolumeReconnect : { false, true }) {
        SCOPED_TRACE(afterVolumeReconnect ? "after volume reconnect" : "plain");
        log.clear();
        // Set straight on libtorrent's handle, past the wrapper, so that the torrent is in upload
        // mode with no storage error recorded to explain it.
        LibtorrentWrapperTestAccess::handleOf(wrapper, id).set_flags(lt::torrent_flags::upload_mode);
        ASSERT_TRUE(wrapper.getTorrentStatus(id)->isUploadMode);

        EXPECT_TRUE(afterVolumeReconnect ? wrapper.clearStorageErrorAfterVolumeReconnectForTorrent(id)
                                         : wrapper.clearRecoverableStorageErrorForTorrent(id));
        EXPECT_TRUE(log.contains(BridgeLogLevel::Info, "Cleared stale upload mode without a current storage error infoHash=" + id));
        EXPECT_FALSE(wrapper.getTorrentStatus(id)->isUploadMode);

        // Nothing stale left: still true, nothing more logged.
        log.clear();
        // The calls are idempotent: the result tells whether the torrent is free of an error, not
        // whether anything had to be changed.
        EXPECT_TRUE(afterVolumeReconnect ? wrapper.clearStorageErrorAfterVolumeReconnectForTorrent(id)
                                         : wrapper.clearRecoverableStorageErrorForTorrent(id));
        EXPECT_EQ(log.count("Cleared"), 0);
    }
}

// A volume that went away (ENODEV) or failed (EIO) cannot be produced from a
// folder here, so the failure is recorded as the alert drain records a failed
// read; everything after that is the bridge's own handling.
TEST_F(BridgeRecovery, VolumeAndIOErrorsClearOnlyAfterAVolumeReconnect)
{
    const MadeTorrent torrent = makeLocal("volume");
    const std::string id = addFinished(torrent, work / "dl");

    // Both errors use the same torrent, which works because each pass ends with the error cleared.
    // The second failure therefore starts from a clean state and its kind cannot be left over from
    // the first.
    for (const auto& [posixError, kind] : { std::pair { ENODEV, StorageErrorKind::volumeUnavailable },
             std::pair { EIO, StorageErrorKind::ioFailure } }) {
        SCOPED_TRACE(posixError);
        LibtorrentWrapperTestAccess::recordReadFailure(wrapper, id, posixError, 1);
        ASSERT_EQ(wrapper.getTorrentStatus(id)->storageErrorKind, static_cast<std::int64_t>(kind));

        log.clear();
        // The order carries the meaning: the plain clear and the recheck are refused first and
        // must leave the error standing, so that the success further down can only come from the
        // reconnect variant.
        EXPECT_FALSE(wrapper.clearRecoverableStorageErrorForTorrent(id));
        EXPECT_TRUE(log.contains(BridgeLogLevel::Default,
            "Storage error recovery refused infoHash=" + id + " errorCode=" + std::to_string(posixError)));
        EXPECT_FALSE(wrapper.forceRecheckTorrent(id));
        EXPECT_TRUE(log.contains(BridgeLogLevel::Default, "Force recheck refused for non-recoverable storage error infoHash=" + id));
        EXPECT_EQ(wrapper.getTorrentStatus(id)->storageErrorKind, static_cast<std::int64_t>(kind));

        EXPECT_TRUE(wrapper.clearStorageErrorAfterVolumeReconnectForTorrent(id));
        EXPECT_TRUE(log.contains(BridgeLogLevel::Info, "Cleared recoverable storage error and upload mode infoHash=" + id));
        const auto status = wrapper.getTorrentStatus(id);
        ASSERT_TRUE(status);
        EXPECT_EQ(status->storageErrorKind, 0);
        EXPECT_FALSE(status->isUploadMode);
    }
}

// A missing file libtorrent reported by a failed read is recorded beside the
// torrent's own state; clearing the error before the recheck must forget it too,
// or the recheck's result is taken for the old error and the rebuild is skipped.
TEST_F(BridgeRecovery, AMoveRecoversATorrentWhoseMissingFileWasReportedByAFailedRead)
{
    const MadeTorrent torrent = makeLocal("reported-missing");
    // The torrent has to be unfinished, since it is the move of an incomplete torrent that starts
    // a recheck and then a rebuild.
    const std::string id = addPartial(torrent, work / "first");
    LibtorrentWrapperTestAccess::recordReadFailure(wrapper, id, ENOENT, 1);
    ASSERT_EQ(wrapper.getTorrentStatus(id)->storageErrorKind, static_cast<std::int64_t>(StorageErrorKind::missingFile));

    const MoveAnswer answer = move(id, work / "second");
    // In these tests code 2 comes with a finished recovery and a rebuilt torrent, while code 1
    // means that the storage moved but its recovery did not complete.
    EXPECT_EQ(answer.code, 2);
    EXPECT_TRUE(log.contains(BridgeLogLevel::Info, "Rebuilt torrent after storage recovery infoHash=" + id));
    const auto status = wrapper.getTorrentStatus(id);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->storageErrorKind, 0);
}

// --- moving an unfinished torrent -----------------------------------------------------

class UnfinishedMove : public BridgeRecovery, public ::testing::WithParamInterface<bool> {
};

// Interrupts a real download with a move and follows it to the end: recheck at the new path,
// rebuild from what was found, then the remaining pieces from the seeder. Run once with the
// torrent running and once paused, because the rebuild has to carry that state over.
TEST_P(UnfinishedMove, RechecksRebuildsAndDownloadsTheRestAtTheNewPath)
{
    const bool pausedDuringMove = GetParam();
    const MadeTorrent torrent = makeSeeded({ .name = pausedDuringMove ? "move-paused" : "move-running",
        .files = { { "a.bin", 1'200'000 }, { "b.bin", 500'000 } },
        .pieceSize = 16 * 1024 });
    const fs::path first = work / "first";
    const fs::path second = work / "second";
    const auto id = wrapper.addTorrentFromFile(torrent.torrentFile.string(), first.string());
    ASSERT_TRUE(id);
    // Slow enough that the move finds the torrent half done.
    wrapper.setTorrentDownloadRateLimit(*id, 250'000);
    wrapper.resumeTorrent(*id);
    // The payload is 1,700,000 bytes in all, so a move begun just past 200,000 leaves most of it
    // to be fetched afterwards. Had the torrent finished first, no recheck or rebuild would
    // follow; the isFinished check after the move guards against that.
    ASSERT_TRUE(vx::test::pollUntil([&] { return wrapper.getTorrentStatus(*id)->totalDownloaded > 200'000; }));
    if (pausedDuringMove)
        wrapper.pauseTorrent(*id);

    const MoveAnswer answer = move(*id, second);
    ASSERT_EQ(answer.code, 2);
    EXPECT_EQ(answer.path, second.string());
    EXPECT_TRUE(log.contains(BridgeLogLevel::Info, "Started recheck after moving incomplete torrent storage infoHash=" + *id));
    EXPECT_TRUE(log.contains(BridgeLogLevel::Info, "Rebuilt torrent after storage recovery infoHash=" + *id));
    const auto rebuilt = wrapper.getTorrentStatus(*id);
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->infoHash, *id);
    EXPECT_EQ(rebuilt->isPaused, pausedDuringMove);
    EXPECT_FALSE(rebuilt->isFinished) << "the move was meant to find the torrent unfinished";

    // A paused torrent would never fetch the rest, so it is resumed only now, after the check that
    // the rebuild left it paused.
    if (pausedDuringMove)
        wrapper.resumeTorrent(*id);
    // The cap has done its work once the rebuilt torrent was seen to be unfinished; from here it
    // would only slow the test.
    wrapper.setTorrentDownloadRateLimit(*id, 0);
    ASSERT_TRUE(waitFinished(*id)) << "the rest of the payload never arrived at the new path";
    for (const auto& file : torrent.realFiles()) {
        // Comparing bytes with the source covers both the pieces moved along and those fetched
        // after the rebuild. The old path must be empty too, or the files would have been copied
        // or written there again.
        EXPECT_TRUE(vx::test::filesEqual(torrent.payloadRoot / file, second / file)) << file;
        EXPECT_FALSE(fs::exists(first / file)) << file;
    }
    // A recovery occupies the torrent's queue until it ends, so zero shows that the move and all
    // its follow-up steps have let go.
    EXPECT_EQ(LibtorrentWrapperTestAccess::pendingOperationCount(wrapper), 0u);
}

INSTANTIATE_TEST_SUITE_P(States, UnfinishedMove, ::testing::Bool(),
    [](const auto& info) { return info.param ? "Paused" : "Running"; });

TEST_F(BridgeRecovery, ARebuiltTorrentThatDropsItsFirstConnectionReconnectsWithoutWaitingOutTheDelay)
{
    const MadeTorrent torrent = makeSeeded({ .name = "dropped",
        .files = { { "a.bin", 1'200'000 }, { "b.bin", 300'000 } },
        .pieceSize = 16 * 1024 });
    lt::torrent_handle seeding = seeder.session().get_torrents().front();
    // Slow enough that the rebuilt torrent is still downloading when dropped.
    seeding.set_upload_limit(200'000);
    const fs::path second = work / "second";
    const auto id = wrapper.addTorrentFromFile(torrent.torrentFile.string(), (work / "first").string());
    ASSERT_TRUE(id);
    wrapper.resumeTorrent(*id);
    ASSERT_TRUE(vx::test::pollUntil([&] { return wrapper.getTorrentStatus(*id)->totalDownloaded > 200'000; }));

    const MoveAnswer answer = move(*id, second);
    ASSERT_EQ(answer.code, 2);
    // Looks the handle up afresh on every call, because the rebuild adds a new torrent under the
    // same info hash and a handle kept from before the move would refer to the one it replaced.
    const auto connectedPeers = [&] { return LibtorrentWrapperTestAccess::handleOf(wrapper, *id).status().num_peers; };
    ASSERT_TRUE(vx::test::pollUntil([&] { return connectedPeers() > 0; }));
    // The rebuilt torrent's own side closes its first connection, as it does
    // when it loses a race of two peers connecting to each other at once.
    // libtorrent keeps a peer it disconnected on a reconnect delay of a
    // minute, which neither connect_peer nor an announce shortens.
    LibtorrentWrapperTestAccess::onSessionQueue(wrapper, [&](bridge_detail::WrapperState& state) {
        const lt::torrent_handle handle = state.findTorrentByHash(*id);
        // Pausing makes libtorrent disconnect the torrent's peers, and resuming at once leaves it
        // running but without a connection. That puts the closing on this side, the case in which
        // the delay applies.
        handle.pause();
        handle.resume();
    });
    ASSERT_TRUE(vx::test::pollUntil([&] { return connectedPeers() == 0; }));
    // Zero means unlimited to libtorrent. It is lifted only after the drop, so that the remaining
    // time is spent on reconnecting and not on the transfer.
    seeding.set_upload_limit(0);

    // The limit of 45 seconds lies below the one-minute delay on purpose: a torrent that merely
    // waited the delay out could not finish in time.
    ASSERT_TRUE(waitFinished(*id, 45s)) << "the rebuilt torrent sat out libtorrent's reconnect delay";
    for (const auto& file : torrent.realFiles())
        EXPECT_TRUE(vx::test::filesEqual(torrent.payloadRoot / file, second / file)) << file;
}

// A connection still being set up is progress: the delayed rediscovery after a
// check must not tear it down (and with it what libtorrent learned from the
// attempts before, such as a peer not answering uTP) to start over.
TEST_F(BridgeRecovery, RediscoveryLeavesAConnectionBeingSetUpAlone)
{
    const MadeTorrent torrent = makeLocal("half-open");
    const auto id = wrapper.addTorrentFromFile(torrent.torrentFile.string(), (work / "dl").string());
    ASSERT_TRUE(id);
    wrapper.resumeTorrent(*id);
    ASSERT_TRUE(vx::test::pollUntil([&] {
        const auto status = wrapper.getTorrentStatus(*id);
        return status && !status->isChecking;
    }));
    // TCP only, towards a port whose accept queue is full: the connection
    // stays in its SYN phase for as long as the test needs.
    LibtorrentWrapperTestAccess::onSessionQueue(wrapper, [](bridge_detail::WrapperState& state) {
        // With uTP left on, libtorrent could try that first and the TCP listener would never see
        // the attempt.
        lt::settings_pack pack;
        pack.set_bool(lt::settings_pack::enable_outgoing_utp, false);
        state.session->apply_settings(pack);
        return 0;
    });
    const StalledListener stalled;
    ASSERT_TRUE(stalled.ready());
    const lt::tcp::endpoint target(lt::make_address("127.0.0.1"), static_cast<std::uint16_t>(stalled.port()));
    LibtorrentWrapperTestAccess::connectPeer(wrapper, *id, target);
    // Returns the local endpoint of the attempt as its identity. Each new socket gets a local port
    // of its own, so an equal endpoint later means the same attempt is still going. A port of 0
    // belongs to a socket not yet bound and is passed over, as it could not tell two attempts
    // apart.
    const auto halfOpen = [&]() -> std::optional<lt::tcp::endpoint> {
        for (const auto& peer : LibtorrentWrapperTestAccess::peers(wrapper, *id)) {
            if (peer.ip == target && (peer.flags & lt::peer_info::connecting) && peer.local_endpoint.port() != 0)
                return peer.local_endpoint;
        }
        return std::nullopt;
    };
    std::optional<lt::tcp::endpoint> attempt;
    ASSERT_TRUE(vx::test::pollUntil([&] { return (attempt = halfOpen()).has_value(); }, 10s));

    LibtorrentWrapperTestAccess::onSessionQueue(wrapper, [&](bridge_detail::WrapperState& state) {
        // A delay of 0.0 makes the rediscovery due at once. The wait below then gives it its turn,
        // without which the comparison could succeed merely because nothing had run yet.
        bridge_detail::schedulePeerRediscoveryAfterVerification(state, *id, 0.0);
        return 0;
    });
    LibtorrentWrapperTestAccess::waitForDelayedWork(wrapper, 10ms);

    // Fails both ways the attempt can be lost: an empty value if it was dropped, another endpoint
    // if it was started anew. The missing log line shows that the rediscovery held back and did
    // not retry without effect.
    EXPECT_EQ(halfOpen(), attempt) << "the attempt in progress was dropped";
    EXPECT_EQ(log.count("Retried peer discovery after file verification infoHash=" + *id), 0);
}

// A paused task pointed at another folder is checked there without running:
// it neither announces nor connects, between its check and its rebuild or after.
TEST_F(BridgeRecovery, APausedTaskResetAndRecheckedNeverConnectsToAPeer)
{
    // The first file ends on a piece boundary, so its pieces are whole.
    const MadeTorrent torrent = makeSeeded({ .name = "paused-reset",
        .files = { { "a.bin", 40 * 16 * 1024 }, { "b.bin", 300'000 } },
        .layout = TorrentLayout::v1,
        .pieceSize = 16 * 1024 });
    const lt::torrent_handle seeding = seeder.session().get_torrents().front();
    // The task never ran; half the payload waits in the folder it is pointed at.
    const fs::path elsewhere = work / "elsewhere";
    const std::string first = torrent.realFiles().front();
    fs::create_directories((elsewhere / first).parent_path());
    fs::copy_file(torrent.payloadRoot / first, elsewhere / first);
    const auto id = wrapper.addTorrentFromFile(torrent.torrentFile.string(), (work / "first").string());
    ASSERT_TRUE(id);
    ASSERT_TRUE(wrapper.getTorrentStatus(*id)->isPaused);
    // Taken after the torrent is added, so announces made until now, such as the seeder's own, do
    // not count against it.
    const int announcesBefore = tracker.announceCount();
    // Any one of three signs is enough: the tracker heard another announce, the seeder holds a
    // connection, or the wrapper has learned of a peer. Together they catch contact from either
    // side.
    const auto reachedTheSwarm = [&] {
        return tracker.announceCount() != announcesBefore || seeding.status().num_connections > 0
            || LibtorrentWrapperTestAccess::knownPeerEndpoints(wrapper, *id).has_value();
    };

    // Alerts are held back once the torrent is re-added at the new folder, so
    // whatever it does after its check, the bridge's rebuild does not cut short.
    wrapper.setAlertDrainingSuspendedForTesting(true);
    Answers<bool> reset;
    wrapper.resetTorrentSavePathForRecheck(*id, elsewhere.string(), 60, [&](bool ok) { reset.add(ok); });
    ASSERT_TRUE(stepAlertsUntil([&] {
        return log.contains(BridgeLogLevel::Info, "Reset save path and cleared upload mode for recheck infoHash=" + *id);
    }));
    ASSERT_TRUE(vx::test::pollUntil([&] {
        // Asks libtorrent directly, as the end of the check has not reached the bridge while its
        // alerts are held back. The two checking states alone would not do: a torrent whose check
        // has not started is in neither, but it has no verified bytes yet.
        const lt::torrent_status status = LibtorrentWrapperTestAccess::handleOf(wrapper, *id).status();
        return status.state != lt::torrent_status::checking_files
            && status.state != lt::torrent_status::checking_resume_data && status.total_wanted_done > 0;
    })) << "the recheck never found the file at the new folder";
    // A running torrent announces and connects within moments of its check.
    EXPECT_FALSE(vx::test::pollUntil(reachedTheSwarm, 3s)) << "the paused task ran after its recheck";

    // Lets the bridge see the finished check and go on to its rebuild. The drain by hand takes the
    // alerts that piled up meanwhile.
    wrapper.setAlertDrainingSuspendedForTesting(false);
    wrapper.drainAlertsForTesting();
    ASSERT_TRUE(vx::test::pollUntil(
        [&] { return log.contains(BridgeLogLevel::Info, "Rebuilt torrent after storage recovery infoHash=" + *id); }));
    ASSERT_EQ(reset.count(), 1u);
    EXPECT_TRUE(reset.first());
    const auto status = wrapper.getTorrentStatus(*id);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->isPaused);
    // The first file is exactly 40 pieces of 16,384 bytes, so 655,360 bytes must survive the
    // rebuild. Equality also rules out contact with the seeder, since anything fetched from the
    // second file would raise the total.
    EXPECT_TRUE(vx::test::pollUntil([&] {
        const auto current = wrapper.getTorrentStatus(*id);
        return current && !current->isChecking && current->totalDownloaded == 40 * 16 * 1024;
    })) << "the rebuilt torrent keeps what the recheck found";
    EXPECT_FALSE(vx::test::pollUntil(reachedTheSwarm, 1s)) << "the rebuilt task ran";
}

// --- recoveries that do not end -------------------------------------------------------

TEST_F(BridgeRecovery, ARecoveryThatNeverEndsIsRetiredAndFreesTheTorrentsQueue)
{
    // Shortened before the recovery begins, so that the test sees it expire without waiting ten
    // minutes.
    LibtorrentWrapper::setStorageRecoveryDeadlineForTesting(1.0);
    const MadeTorrent torrent = makeLocal("deadline");
    const std::string id = addFinished(torrent, work / "first");
    fs::create_directories(work / "elsewhere");
    // The payload is renamed into the new folder by hand, since a reset only points the torrent
    // elsewhere; here it is not asked to move files.
    fs::rename(work / "first" / torrent.name, work / "elsewhere" / torrent.name);

    // Held back from here on: the recheck's and the rebuild's alerts never come.
    wrapper.setAlertDrainingSuspendedForTesting(true);
    Answers<bool> reset;
    wrapper.resetTorrentSavePathForRecheck(id, (work / "elsewhere").string(), 60, [&](bool ok) { reset.add(ok); });
    ASSERT_TRUE(stepAlertsUntil(
        [&] { return log.contains(BridgeLogLevel::Info, "Reset save path and cleared upload mode for recheck infoHash=" + id); }));
    ASSERT_TRUE(vx::test::pollUntil([&] { return reset.count() == 1; }, 10s));
    EXPECT_TRUE(reset.first()) << "a reset answers once the torrent stands at the new path";

    Answers<bool> priorities;
    Answers<std::optional<LibtorrentWrapper::Bytes>> resumeData;
    // One entry for each file in the torrent's metadata; 4 is libtorrent's default download
    // priority.
    const std::vector<std::int64_t> wanted(static_cast<std::size_t>(torrent.info->num_files()), 4);
    // Both requests concern the torrent whose recovery is stuck, so they wait in its queue. The
    // references captured here stay valid because the test holds the answers until both have
    // arrived.
    wrapper.setFilePrioritiesForTorrent(id, wanted, 60, [&](bool ok) { priorities.add(ok); });
    wrapper.getResumeData(id, 60, [&](auto data) { resumeData.add(std::move(data)); });

    const std::string retired = "Storage recovery did not finish in time; retired operation infoHash=" + id;
    ASSERT_TRUE(vx::test::pollUntil([&] { return log.contains(BridgeLogLevel::Error, retired); }, 30s));
    // The alert drain is still suspended, so no late alert can have freed the queue: the
    // retirement alone starts these two. Their answers need alerts, which is why they are awaited
    // only after draining resumes.
    ASSERT_TRUE(vx::test::pollUntil([&] {
        return log.count("Started queued operation infoHash=" + id + " kind=2") == 1
            && log.count("Started queued operation infoHash=" + id + " kind=3") == 1;
    }, 10s));
    EXPECT_LT(lineIndex(retired), lineIndex("Started queued operation infoHash=" + id + " kind=2"))
        << "the waiting requests start only once the stuck recovery is retired";

    wrapper.setAlertDrainingSuspendedForTesting(false);
    wrapper.drainAlertsForTesting();
    ASSERT_TRUE(vx::test::pollUntil([&] { return priorities.count() == 1 && resumeData.count() == 1; }, 20s));
    EXPECT_TRUE(priorities.first());
    ASSERT_TRUE(resumeData.first());
    EXPECT_FALSE(resumeData.first()->empty());
    EXPECT_EQ(reset.count(), 1u) << "the retirement answers nobody a second time";
    EXPECT_TRUE(wrapper.getTorrentStatus(id));
}

TEST_F(BridgeRecovery, RebuildResumeDataThatNeverArrivesGivesUpAndKeepsTheTorrent)
{
    const MadeTorrent torrent = makeLocal("no-resume");
    const std::string id = addPartial(torrent, work / "first");
    const std::int64_t have = wrapper.getTorrentStatus(id)->totalDownloaded;

    wrapper.setAlertDrainingSuspendedForTesting(true);
    // Started without waiting for its answer, because this thread has to step the alerts that
    // carry the move forward. A blocking move would leave nobody to drain them.
    auto answer = startMove(id, work / "second");
    ASSERT_TRUE(stepAlertsUntil([&] {
        return log.contains(BridgeLogLevel::Info, "Requested resume data for storage recovery torrent rebuild infoHash=" + id);
    }));
    // From here the rebuild's resume data stays queued in libtorrent.
    ASSERT_EQ(answer.wait_for(30s), std::future_status::ready);
    const MoveAnswer moved = answer.get();
    EXPECT_EQ(moved.code, 1) << "moved, but the recovery did not complete";
    EXPECT_EQ(moved.path, (work / "second").string());
    EXPECT_TRUE(log.contains(
        BridgeLogLevel::Default, "Timed out waiting for storage recovery torrent rebuild resume data infoHash=" + id));

    // The late answer changes nothing.
    wrapper.setAlertDrainingSuspendedForTesting(false);
    wrapper.drainAlertsForTesting();
    const auto status = wrapper.getTorrentStatus(id);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->infoHash, id);
    // The same amount as before the move, together with no rebuild line in the log, shows that the
    // late resume data did not replace the torrent.
    EXPECT_EQ(status->totalDownloaded, have);
    EXPECT_EQ(log.count("Rebuilt torrent after storage recovery"), 0);
    // rfind with position 0 matches only at the start of the string, so a result of 0 means that
    // the path begins with the new folder. The torrent stays where its files went even though the
    // recovery gave up.
    EXPECT_EQ(wrapper.downloadFilePathsForTorrent(id).front().rfind((work / "second").string(), 0), 0u);
    EXPECT_EQ(LibtorrentWrapperTestAccess::pendingOperationCount(wrapper), 0u);
}

// --- the rebuild's rollback -----------------------------------------------------------

struct RollbackCase {
    const char* name;
    int refusedAdds; // the new torrent, then its rollback
    // Whether the wrapper still has a torrent for the task afterwards; the test checks a different
    // outcome for each value.
    bool torrentKept;
};

class RebuildRollback : public BridgeRecovery, public ::testing::WithParamInterface<RollbackCase> {
};

TEST_P(RebuildRollback, ARefusedAddPutsTheTorrentBackUnderItsTask)
{
    const RollbackCase& c = GetParam();
    const MadeTorrent torrent = makeLocal(std::string("rollback-") + c.name);
    const std::string id = addPartial(torrent, work / "first");
    const std::int64_t have = wrapper.getTorrentStatus(id)->totalDownloaded;

    // Armed between the first add and the move, so the refusals fall on the adds the rebuild
    // makes. With 1 the new torrent is refused and the rollback goes through; with 2 the rollback
    // is refused as well and the wrapper is left without a torrent.
    LibtorrentWrapperTestAccess::failRecoveryRebuildAdds(wrapper, c.refusedAdds);
    const MoveAnswer answer = move(id, work / "second");
    EXPECT_EQ(answer.code, 1) << "the storage moved, the rebuild failed";
    EXPECT_EQ(answer.path, (work / "second").string());
    EXPECT_TRUE(log.contains(BridgeLogLevel::Error,
        "Failed to add rebuilt storage recovery torrent; attempting rollback infoHash=" + id));
    EXPECT_EQ(log.count("Rebuilt torrent after storage recovery"), 0);

    const auto status = wrapper.getTorrentStatus(id);
    if (!c.torrentKept) {
        EXPECT_TRUE(log.contains(BridgeLogLevel::Error,
            "Failed to roll back storage recovery torrent after rebuild failure infoHash=" + id));
        // With neither add accepted there is no status to report, but the moved payload is still
        // on disk at the new folder.
        EXPECT_FALSE(status);
        EXPECT_TRUE(fs::exists(work / "second" / torrent.realFiles().front())) << "files are never deleted";
        return;
    }
    EXPECT_TRUE(log.contains(BridgeLogLevel::Default,
        "Storage recovery torrent rebuild failed; retained active torrent and restarted peer discovery infoHash=" + id));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->infoHash, id);
    // The torrent was running before the move, so the rollback has to bring it back running.
    EXPECT_FALSE(status->isPaused);
    // Put back from the captured state: once its resume data is checked it has
    // what it had before.
    EXPECT_TRUE(vx::test::pollUntil([&] {
        const auto current = wrapper.getTorrentStatus(id);
        return current && !current->isChecking && current->totalDownloaded == have;
    }));
    // The rollback puts back the torrent, not the old location: the files have already moved, so
    // it must point at the new folder.
    EXPECT_EQ(wrapper.downloadFilePathsForTorrent(id).front().rfind((work / "second").string(), 0), 0u);

    // The torrent put back answers requests like any other.
    std::promise<std::optional<LibtorrentWrapper::Bytes>> data;
    // A promise takes one value and throws on a second, so this also relies on the request being
    // answered just once.
    wrapper.getResumeData(id, 10, [&](auto bytes) { data.set_value(std::move(bytes)); });
    auto future = data.get_future();
    ASSERT_EQ(future.wait_for(20s), std::future_status::ready);
    EXPECT_TRUE(future.get());
}

// One refusal exercises the rollback and two exercise its failure, the two ways a refused rebuild
// can end.
INSTANTIATE_TEST_SUITE_P(Refusals, RebuildRollback,
    ::testing::Values(RollbackCase { "NewTorrentRefused", 1, true }, RollbackCase { "RollbackRefusedToo", 2, false }),
    [](const auto& info) { return std::string(info.param.name); });
