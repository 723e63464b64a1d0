/*
 * Drives the engine client against a real libtorrent session on loopback, through the coroutine
 * interface its callers use. The helpers run each call to its end on the main thread's event loop,
 * while status changes are polled with a time limit. The fixture starts a session before each
 * test; the tests then add generated torrents and check moves, resume data, cancellation,
 * timeouts, checking and status snapshots. Payload files put in place beforehand let a torrent
 * finish without a peer.
 */
#include "Features/Torrents/Infrastructure/Engine/LibtorrentEngineClient.h"

#include "EngineBridge/LibtorrentWrapper.h"

#include "BridgeTestSupport.h"
#include "LoopbackSwarm.h"
#include "Shared/Concurrency/MainThread.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <filesystem>

using namespace vx;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Runs a coroutine to its end on the main thread's event loop.
template <class T> std::optional<T> runOnMainLoop(QCoro::Task<T> task)
{
    // The result stays empty if the task does not finish within 60 seconds. Where the task itself
    // returns an optional, callers therefore test two levels: the outer one says that the call
    // ended, the inner one holds the engine's answer.
    std::optional<T> result;
    bool done = false;
    auto driver = [&]() -> QCoro::Task<> {
        T value = co_await task;
        result = std::move(value);
        done = true;
    };
    // A QCoro task starts running as soon as it is called. The handle is kept in a variable while
    // the loop below carries the coroutine to its end.
    auto running = driver();
    EXPECT_TRUE(vx::test::waitUntil([&] { return done; }, 60s));
    return result;
}

// The variant for tasks without a value: false means that the task did not end in time.
bool runVoid(QCoro::Task<> task)
{
    bool done = false;
    auto driver = [&]() -> QCoro::Task<> {
        co_await task;
        done = true;
    };
    auto running = driver();
    return vx::test::waitUntil([&] { return done; }, 60s);
}

} // namespace

class EngineClient : public ::testing::Test {
protected:
    // Comparing the optional with true fails both on a timeout and on a refused start. A fatal
    // failure in SetUp keeps the test body from running without a session.
    void SetUp() override { ASSERT_EQ(runOnMainLoop(engine.startSession()), true); }

    vx::test::TestSandbox sandbox;
    fs::path work = sandbox.root().toStdString();
    vx::test::CapturedBridgeLog log;
    // Members are destroyed in reverse order, so the client goes before the wrapper it was built
    // with, and the wrapper before the log capture.
    LibtorrentWrapper wrapper { LibtorrentSessionProfile::loopbackTesting() };
    // The file-priority limit is far below the others because one test lets that call run into its
    // timeout.
    LibtorrentEngineClient client { wrapper, { .storageMove = 30, .savePathReset = 30, .filePriorities = 0.3, .resumeData = 5 } };
    TorrentEngineClient& engine = client; // the callers' view, with its default arguments
};

TEST_F(EngineClient, DrivesATorrentThroughTheBridgeFromTheMainThread)
{
    const auto torrent = vx::test::makeTorrent(work, { .name = "client", .files = { { "a.bin", 100'000 } } });
    // The complete payload is already at the save path, so the check finds all the data and the
    // torrent becomes finished without downloading.
    fs::copy(torrent.payloadRoot, work / "dl", fs::copy_options::recursive);
    const QString save = QString::fromStdString((work / "dl").string());

    const auto added = runOnMainLoop(engine.addTorrentFromFile(QString::fromStdString(torrent.torrentFile.string()), save));
    ASSERT_TRUE(added && *added);
    const TorrentTaskID id = (*added)->id;
    EXPECT_EQ(id.rawValue.toStdString(), torrent.nativeId);

    ASSERT_TRUE(runVoid(engine.resumeTorrent(id)));
    ASSERT_TRUE(vx::test::waitUntil([&] {
        const auto status = runOnMainLoop(engine.status(id));
        return status && *status && (*status)->isFinished;
    }, 30s));
    const auto all = runOnMainLoop(engine.statuses());
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 1);
    ASSERT_TRUE(runVoid(engine.pauseTorrent(id)));

    const QString target = QString::fromStdString((work / "moved").string());
    const auto moved = runOnMainLoop(engine.moveTorrentStorage(id, target));
    ASSERT_TRUE(moved);
    EXPECT_EQ(*moved, TorrentStorageMoveResult::completed(target));

    const auto data = runOnMainLoop(engine.resumeData(id));
    ASSERT_TRUE(data && *data);
    EXPECT_FALSE((*data)->isEmpty());

    // Cancelled before it starts: the bridge hears of it once and the caller
    // gets a failure at once. (Alerts held back, so libtorrent cannot answer
    // before the cancel arrives. A paused torrent unchanged since its last
    // capture would be answered from that capture: its priorities change first.)
    const auto reprioritized = runOnMainLoop(engine.setFilePriorities(id, QList<qint64>(torrent.info->num_files(), 1)));
    ASSERT_TRUE(reprioritized);
    EXPECT_TRUE(*reprioritized);
    wrapper.setAlertDrainingSuspendedForTesting(true);
    CancellationSource source;
    source.cancel();
    // The token is already cancelled when the call is made. The result is an empty inner optional:
    // the call ended, but without data.
    const auto cancelled = runOnMainLoop(engine.resumeData(id, source.token()));
    ASSERT_TRUE(cancelled);
    EXPECT_FALSE(*cancelled);
    EXPECT_EQ(log.count("Cancelled operation"), 1);

    // Still held back: the file-priority update times out.
    const auto timedOut = runOnMainLoop(engine.setFilePriorities(id, QList<qint64>(torrent.info->num_files(), 4)));
    // The call itself ends, so the outer optional is set. The same kind of call succeeded above
    // while alerts were flowing, so false here comes from the missing answer.
    ASSERT_TRUE(timedOut);
    EXPECT_FALSE(*timedOut);
    wrapper.setAlertDrainingSuspendedForTesting(false);

    EXPECT_EQ(runOnMainLoop(engine.removeTorrent(id, false)), true);
    // A removed torrent is no error: the call ends normally and its status is empty.
    const auto gone = runOnMainLoop(engine.status(id));
    ASSERT_TRUE(gone);
    EXPECT_FALSE(*gone);
    ASSERT_TRUE(runVoid(engine.stopSession()));
}

TEST_F(EngineClient, AResumeUntilCheckedLeavesTheCheckedTorrentPaused)
{
    const auto torrent = vx::test::makeTorrent(work, { .name = "checked", .files = { { "a.bin", 900'000 } } });
    fs::copy(torrent.payloadRoot, work / "dl", fs::copy_options::recursive);
    const auto added = runOnMainLoop(engine.addTorrentFromFile(
        QString::fromStdString(torrent.torrentFile.string()), QString::fromStdString((work / "dl").string())));
    ASSERT_TRUE(added && *added);
    const TorrentTaskID id = (*added)->id;
    // Waits until the check is under way, so that the request below arrives in the middle of it.
    ASSERT_TRUE(vx::test::waitUntil([&] {
        const auto status = runOnMainLoop(engine.status(id));
        return status && *status && (*status)->isChecking;
    }, 30s));

    ASSERT_TRUE(runVoid(engine.resumeTorrentUntilChecked(id)));
    // Holds the latest status seen. When the wait ends it is the first one that is no longer
    // checking, and the expectations below look at that one.
    std::optional<TorrentEngineStatus> checked;
    ASSERT_TRUE(vx::test::waitUntil([&] {
        const auto status = runOnMainLoop(engine.status(id));
        if (status && *status)
            checked = **status;
        return checked && !checked->isChecking;
    }, 30s));
    // The payload was complete, so the torrent is finished; being paused again, it is not seeding.
    EXPECT_TRUE(checked->isFinished);
    EXPECT_TRUE(checked->isPaused);
    EXPECT_FALSE(checked->isSeeding);
}

// A snapshot names the torrents whose status changed since the one before,
// and says nothing of the kind once a torrent came or went.
TEST_F(EngineClient, ASnapshotNamesTheStatusesThatChangedSinceThePreviousOne)
{
    // No payload is copied here, so the torrents have neither data nor peers and their statuses
    // can come to rest.
    const fs::path save = work / "snap";
    fs::create_directories(save);
    QList<TorrentTaskID> ids;
    for (const char* name : { "snap-a", "snap-b", "snap-c" }) {
        const auto torrent = vx::test::makeTorrent(work, { .name = name, .files = { { "a.bin", 40'000 } } });
        const auto added = runOnMainLoop(engine.addTorrentFromFile(
            QString::fromStdString(torrent.torrentFile.string()), QString::fromStdString(save.string())));
        ASSERT_TRUE(added && *added);
        ids.append((*added)->id);
        ASSERT_TRUE(runVoid(engine.resumeTorrent((*added)->id)));
    }
    const auto snapshot = [&] { return *runOnMainLoop(engine.statusSnapshot()); };
    // Settled: three snapshots in a row see nothing change (the first checks may still move them).
    TorrentEngineStatusSnapshot settled;
    int quiet = 0;
    ASSERT_TRUE(vx::test::waitUntil(
        [&] {
            settled = snapshot();
            // A snapshot with changes, or without a change set, puts the count back to 0: quiet,
            // quiet, changed gives 1, 2, 0. One quiet snapshot could fall between two steps of the
            // first checks.
            quiet = settled.changesSince && settled.changedIDs.isEmpty() ? quiet + 1 : 0;
            return quiet >= 3;
        },
        30s));
    ASSERT_EQ(settled.statuses.size(), 3);
    ASSERT_TRUE(settled.revision);
    // When nothing changed, the revision does not advance, so the snapshot's base and its own
    // revision are equal.
    EXPECT_EQ(*settled.changesSince, *settled.revision);
    // The index has to lead back to each status's place in the list. The default of -1 makes a
    // missing ID fail even at position 0.
    for (qsizetype i = 0; i < settled.statuses.size(); ++i)
        EXPECT_EQ(settled.indexByID.value(settled.statuses.at(i).id, -1), i);

    // One torrent paused: the next snapshots name it alone, against the revision before.
    ASSERT_TRUE(runVoid(engine.pauseTorrent(ids.at(1))));
    TorrentEngineStatusSnapshot changed;
    quint64 since = *settled.revision;
    QSet<TorrentTaskID> named;
    ASSERT_TRUE(vx::test::waitUntil(
        [&] {
            changed = snapshot();
            EXPECT_TRUE(changed.changesSince);
            // Ends the wait at once, because the lines below read the change set's base. The
            // failure has already been recorded.
            if (!changed.changesSince)
                return true;
            // Each snapshot starts where the one before ended, so no change can be lost between
            // two polls.
            EXPECT_EQ(*changed.changesSince, since);
            since = *changed.revision;
            // A pause may show up over several snapshots, so the names are collected. The set must
            // still hold only the paused torrent at the end.
            named.unite(changed.changedIDs);
            const auto index = changed.indexByID.constFind(ids.at(1));
            return index != changed.indexByID.cend() && changed.statuses.at(*index).isPaused;
        },
        30s));
    EXPECT_EQ(named, QSet<TorrentTaskID> { ids.at(1) });
    EXPECT_GT(*changed.revision, *settled.revision);

    // A torrent removed: the list changed otherwise, so no change set.
    EXPECT_EQ(runOnMainLoop(engine.removeTorrent(ids.at(2), false)), true);
    TorrentEngineStatusSnapshot shrunk;
    ASSERT_TRUE(vx::test::waitUntil(
        [&] {
            // The wait stops at the first snapshot with two torrents, which is the one that has to
            // come without a change set.
            shrunk = snapshot();
            return shrunk.statuses.size() == 2;
        },
        30s));
    EXPECT_FALSE(shrunk.changesSince);
    ASSERT_TRUE(runVoid(engine.stopSession()));
}
