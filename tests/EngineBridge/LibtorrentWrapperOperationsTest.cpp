#include "EngineBridge/LibtorrentWrapper.h"

#include "BridgeSwarmFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

using namespace vx;
using vx::test::MadeTorrent;
using vx::test::TorrentSpec;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

using vx::test::Answers;
using vx::test::MoveAnswer;

class BridgeOperations : public vx::test::BridgeSwarmFixture { };

TEST_F(BridgeOperations, MovingAFinishedTorrentCompletesAtTheTarget)
{
    const MadeTorrent torrent = vx::test::makeTorrent(
        work, { .name = "finished-move", .files = { { "a.bin", 200'000 }, { "b.bin", 70'000 } } });
    const std::string id = addFinished(torrent, work / "first");

    const MoveAnswer answer = move(id, work / "second");
    EXPECT_EQ(answer.code, 2);
    EXPECT_EQ(answer.path, (work / "second").string());
    for (const auto& file : torrent.realFiles()) {
        EXPECT_TRUE(fs::exists(work / "second" / file)) << file;
        EXPECT_FALSE(fs::exists(work / "first" / file)) << file;
    }
}

TEST_F(BridgeOperations, AFileAlreadyAtTheTargetStopsTheMoveAndIsNotOverwritten)
{
    const MadeTorrent torrent = vx::test::makeTorrent(work, { .name = "occupied", .files = { { "a.bin", 100'000 } } });
    const std::string id = addFinished(torrent, work / "first");
    const fs::path occupied = work / "second" / torrent.realFiles().front();
    fs::create_directories(occupied.parent_path());
    std::ofstream(occupied) << "keep me";

    const MoveAnswer answer = move(id, work / "second");
    EXPECT_EQ(answer.code, 0);
    std::ifstream in(occupied);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "keep me");
    EXPECT_TRUE(fs::exists(work / "first" / torrent.realFiles().front()));
}

TEST_F(BridgeOperations, MovingAnUnfinishedTorrentRechecksAndRebuildsUnderTheSameTask)
{
    const MadeTorrent torrent
        = makeSeeded({ .name = "unfinished-move", .files = { { "a.bin", 1'500'000 } }, .pieceSize = 16 * 1024 });
    const auto id = wrapper.addTorrentFromFile(torrent.torrentFile.string(), (work / "first").string());
    ASSERT_TRUE(id);
    wrapper.setTorrentDownloadRateLimit(*id, 300'000);
    wrapper.resumeTorrent(*id);
    ASSERT_TRUE(vx::test::pollUntil([&] { return wrapper.getTorrentStatus(*id)->totalDownloaded > 100'000; }));
    wrapper.pauseTorrent(*id);

    const MoveAnswer answer = move(*id, work / "second");
    EXPECT_EQ(answer.code, 2);
    EXPECT_TRUE(log.contains(BridgeLogLevel::Info, "Started recheck after moving incomplete torrent storage"));
    EXPECT_TRUE(log.contains(BridgeLogLevel::Info, "Rebuilt torrent after storage recovery infoHash=" + *id));
    const auto status = wrapper.getTorrentStatus(*id);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->infoHash, *id);
    EXPECT_TRUE(status->isPaused) << "a paused task stays paused after the rebuild";
    EXPECT_TRUE(vx::test::pollUntil([&] { return wrapper.getTorrentStatus(*id)->totalDownloaded > 0; }, 10s))
        << "the recheck found the moved pieces";
    EXPECT_TRUE(fs::exists(work / "second" / torrent.realFiles().front()));
}

TEST_F(BridgeOperations, SavePathResetFindsMovedFilesByRecheck)
{
    const MadeTorrent torrent
        = vx::test::makeTorrent(work, { .name = "reset", .files = { { "a.bin", 300'000 }, { "b.bin", 20'000 } } });
    const std::string id = addFinished(torrent, work / "first");
    wrapper.pauseTorrent(id);
    // The user moved the files by hand.
    fs::create_directories(work / "elsewhere");
    fs::rename(work / "first" / torrent.name, work / "elsewhere" / torrent.name);

    std::promise<bool> answer;
    wrapper.resetTorrentSavePathForRecheck(
        id, (work / "elsewhere").string(), 30, [&](bool ok) { answer.set_value(ok); });
    auto future = answer.get_future();
    ASSERT_EQ(future.wait_for(30s), std::future_status::ready);
    EXPECT_TRUE(future.get());

    ASSERT_TRUE(vx::test::pollUntil(
        [&] { return log.contains(BridgeLogLevel::Info, "Rebuilt torrent after storage recovery infoHash=" + id); }));
    const auto status = wrapper.getTorrentStatus(id);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->isFinished);
    EXPECT_TRUE(status->isPaused);
    EXPECT_EQ(status->totalDownloaded, status->totalSize);
    EXPECT_EQ(wrapper.downloadFilePathsForTorrent(id).front().rfind((work / "elsewhere").string(), 0), 0u);
}

TEST_F(BridgeOperations, HeldBackAlertsTimeOutOnceAndKeepTheNextRequestQueued)
{
    const MadeTorrent torrent
        = vx::test::makeTorrent(work, { .name = "queued", .files = { { "a.bin", 50'000 }, { "b.bin", 50'000 } } });
    const std::string id = addFinished(torrent, work / "dl");
    wrapper.setAlertDrainingSuspendedForTesting(true);

    Answers<bool> first;
    Answers<bool> second;
    // One priority per file of the metadata, pad files included.
    const std::vector<std::int64_t> priorities(static_cast<std::size_t>(torrent.info->num_files()), 4);
    wrapper.setFilePrioritiesForTorrent(id, priorities, 0.3, [&](bool ok) { first.add(ok); });
    wrapper.setFilePrioritiesForTorrent(id, priorities, 30, [&](bool ok) { second.add(ok); });
    ASSERT_TRUE(vx::test::pollUntil([&] { return first.count() == 1; }, 10s));
    EXPECT_FALSE(first.first());
    EXPECT_TRUE(log.contains(BridgeLogLevel::Default, "Timed out waiting for file priority update infoHash=" + id));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(second.count(), 0u) << "the second update waits for libtorrent's answer to the first";
    EXPECT_EQ(log.count("Started queued operation infoHash=" + id + " kind=2"), 1);

    wrapper.setAlertDrainingSuspendedForTesting(false);
    wrapper.drainAlertsForTesting();
    ASSERT_TRUE(vx::test::pollUntil([&] { return second.count() == 1; }, 10s));
    EXPECT_TRUE(second.first());
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(first.count(), 1u);
    EXPECT_EQ(second.count(), 1u);
}

TEST_F(BridgeOperations, CancelAnswersAtOnceAndStopAnswersEveryWaitingCaller)
{
    const MadeTorrent torrent = vx::test::makeTorrent(work, { .name = "cancel", .files = { { "a.bin", 50'000 } } });
    const std::string id = addFinished(torrent, work / "dl");
    wrapper.setAlertDrainingSuspendedForTesting(true);

    Answers<std::optional<LibtorrentWrapper::Bytes>> cancelled;
    const std::string operation = wrapper.getResumeData(id, 60, [&](auto data) { cancelled.add(std::move(data)); });
    wrapper.cancelOperation(operation);
    wrapper.cancelOperation(operation);
    ASSERT_TRUE(vx::test::pollUntil([&] { return cancelled.count() == 1; }, 5s));
    EXPECT_FALSE(cancelled.first());
    EXPECT_EQ(log.count("Cancelled operation infoHash=" + id), 1);

    Answers<bool> priorities;
    Answers<MoveAnswer> moves;
    wrapper.setFilePrioritiesForTorrent(id, { 4 }, 60, [&](bool ok) { priorities.add(ok); });
    wrapper.moveTorrentToSavePath(id, (work / "other").string(), 60, [&](int code, std::optional<std::string> path) {
        moves.add({ code, path });
    });
    std::this_thread::sleep_for(200ms);
    wrapper.stopSession();
    ASSERT_TRUE(vx::test::pollUntil([&] { return priorities.count() == 1 && moves.count() == 1; }, 5s));
    EXPECT_FALSE(priorities.first());
    EXPECT_EQ(moves.first().code, 0);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(priorities.count(), 1u);
    EXPECT_EQ(moves.count(), 1u);
    EXPECT_EQ(cancelled.count(), 1u);
}

TEST_F(BridgeOperations, ResumeDataReAddsAfterRestartWithoutDownloading)
{
    const MadeTorrent torrent = vx::test::makeTorrent(work, { .name = "resume", .files = { { "a.bin", 120'000 } } });
    const std::string id = addFinished(torrent, work / "dl");
    std::promise<std::optional<LibtorrentWrapper::Bytes>> answer;
    wrapper.getResumeData(id, 5, [&](auto data) { answer.set_value(std::move(data)); });
    auto data = answer.get_future().get();
    ASSERT_TRUE(data);
    ASSERT_FALSE(data->empty());

    wrapper.stopSession();
    ASSERT_TRUE(wrapper.startSession());
    const auto restored = wrapper.addTorrentWithResumeData(*data, std::nullopt, id);
    ASSERT_EQ(restored, id);
    wrapper.resumeTorrent(id);
    EXPECT_TRUE(waitFinished(id));
    EXPECT_EQ(wrapper.getTorrentStatus(id)->sessionPayloadDownloadBytes, 0) << "nothing downloaded again";
}

// A periodic checkpoint asks for the resume data of every unfinished task.
// While nothing about a paused torrent changed, the bridge answers from its
// last capture without asking libtorrent; any change makes the next answer a
// fresh capture, and the one after that is kept again.
TEST_F(BridgeOperations, APausedTorrentsUnchangedResumeDataComesFromItsLastCapture)
{
    const MadeTorrent torrent
        = vx::test::makeTorrent(work, { .name = "kept", .files = { { "a.bin", 120'000 }, { "b.bin", 40'000 } } });
    const std::string id = addFinished(torrent, work / "dl");
    const auto pauseAndWait = [&] {
        wrapper.pauseTorrent(id);
        ASSERT_TRUE(vx::test::pollUntil([&] { return wrapper.getTorrentStatus(id)->isPaused; }));
    };
    pauseAndWait();
    const auto capture = [&] {
        std::promise<std::optional<LibtorrentWrapper::Bytes>> answer;
        wrapper.getResumeData(id, 10, [&](auto data) { answer.set_value(std::move(data)); });
        auto data = answer.get_future().get();
        EXPECT_TRUE(data && !data->empty());
        return data.value_or(LibtorrentWrapper::Bytes {});
    };
    const auto fresh = [&] { return log.count(BridgeLogLevel::Debug, "Captured resume data infoHash=" + id); };
    const auto kept
        = [&] { return log.count(BridgeLogLevel::Debug, "Reused resume data of a paused torrent infoHash=" + id); };

    const LibtorrentWrapper::Bytes first = capture();
    EXPECT_EQ(fresh(), 1);
    EXPECT_EQ(capture(), first) << "the same bytes as libtorrent's own capture";
    EXPECT_EQ(fresh(), 1);
    EXPECT_EQ(kept(), 1);

    struct Change {
        const char* name;
        std::function<void()> make;
    };
    const std::vector<Change> changes {
        { "file priorities",
            [&] {
                std::promise<bool> done;
                const std::vector<std::int64_t> lowered(std::size_t(torrent.info->num_files()), 1);
                wrapper.setFilePrioritiesForTorrent(id, lowered, 10, [&](bool ok) { done.set_value(ok); });
                EXPECT_TRUE(done.get_future().get());
            } },
        { "move", [&] { EXPECT_EQ(move(id, work / "moved").code, 2); } },
        { "resume",
            [&] {
                wrapper.resumeTorrent(id);
                ASSERT_TRUE(vx::test::pollUntil([&] { return !wrapper.getTorrentStatus(id)->isPaused; }));
            } },
    };
    for (const Change& change : changes) {
        const int freshBefore = fresh();
        change.make();
        pauseAndWait();
        const LibtorrentWrapper::Bytes changed = capture();
        EXPECT_EQ(fresh(), freshBefore + 1) << change.name;
        EXPECT_EQ(capture(), changed) << change.name;
        EXPECT_EQ(fresh(), freshBefore + 1) << change.name << ": unchanged again, kept again";
    }
}

// A checkpoint asks for a batch of torrents at once: one answer, in the order
// asked, each as its own request would give it; a paused torrent's kept capture
// still answers for it, and a torrent the session does not hold gets none.
TEST_F(BridgeOperations, ABatchOfResumeDataRequestsAnswersOnceInTheOrderAsked)
{
    const MadeTorrent pausedTorrent
        = vx::test::makeTorrent(work, { .name = "batch-paused", .files = { { "a.bin", 50'000 } } });
    const MadeTorrent runningTorrent
        = vx::test::makeTorrent(work, { .name = "batch-running", .files = { { "b.bin", 50'000 } } });
    const std::string paused = addFinished(pausedTorrent, work / "dl");
    const std::string running = addFinished(runningTorrent, work / "dl");
    wrapper.pauseTorrent(paused);
    ASSERT_TRUE(vx::test::pollUntil([&] { return wrapper.getTorrentStatus(paused)->isPaused; }));
    const auto batch = [&](const std::vector<std::string>& hashes) {
        std::promise<std::vector<std::optional<LibtorrentWrapper::Bytes>>> answer;
        int calls = 0;
        const auto identifiers = wrapper.getResumeDataForTorrents(hashes, 10, [&](auto all) {
            ++calls;
            answer.set_value(std::move(all));
        });
        EXPECT_EQ(identifiers.size(), hashes.size());
        auto all = answer.get_future().get();
        EXPECT_EQ(calls, 1);
        return all;
    };
    const auto kept
        = [&] { return log.count(BridgeLogLevel::Debug, "Reused resume data of a paused torrent infoHash=" + paused); };

    EXPECT_TRUE(batch({}).empty());
    const std::string unknown(40, 'e');
    const auto first = batch({ paused, unknown, running });
    ASSERT_EQ(first.size(), 3u);
    ASSERT_TRUE(first[0] && !first[0]->empty());
    EXPECT_FALSE(first[1]);
    ASSERT_TRUE(first[2] && !first[2]->empty());
    EXPECT_NE(*first[0], *first[2]);
    EXPECT_EQ(kept(), 0);

    const auto second = batch({ running, paused });
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[1], first[0]) << "the paused torrent's kept capture answers for it";
    EXPECT_EQ(kept(), 1);
    ASSERT_TRUE(second[0]);
    EXPECT_FALSE(second[0]->empty());
}

TEST_F(BridgeOperations, DeletedPayloadFileIsRecoveredAndDownloadedAgain)
{
    const MadeTorrent torrent
        = makeSeeded({ .name = "recover", .files = { { "a.bin", 200'000 }, { "b.bin", 60'000 } } });
    const auto id = wrapper.addTorrentFromFile(torrent.torrentFile.string(), (work / "dl").string());
    ASSERT_TRUE(id);
    wrapper.resumeTorrent(*id);
    ASSERT_TRUE(waitFinished(*id));
    fs::remove(work / "dl" / torrent.realFiles().front());

    EXPECT_TRUE(wrapper.forceRecheckTorrent(*id));
    EXPECT_TRUE(waitFinished(*id));
    EXPECT_TRUE(vx::test::filesEqual(
        torrent.payloadRoot / torrent.realFiles().front(), work / "dl" / torrent.realFiles().front()));
    EXPECT_TRUE(wrapper.clearRecoverableStorageErrorForTorrent(*id)) << "no error left: nothing to refuse";
    EXPECT_TRUE(wrapper.retryConnectionForTorrent(*id));
    EXPECT_FALSE(wrapper.forceRecheckTorrent("0000000000000000000000000000000000000000"));
}

// A magnet link nobody can answer has no file list: libtorrent would ignore
// the recheck, so none is reported as started.
TEST_F(BridgeOperations, AMagnetWithoutMetadataHasNoRecheckToStart)
{
    const MadeTorrent torrent
        = vx::test::makeTorrent(work, { .name = "no-metadata", .files = { { "a.bin", 60'000 } } });
    const auto id = wrapper.addTorrentFromMagnet(torrent.magnetLink(), (work / "magnet").string());
    ASSERT_TRUE(id);
    wrapper.resumeTorrent(*id);
    EXPECT_FALSE(wrapper.forceRecheckTorrent(*id));
    EXPECT_FALSE(wrapper.getTorrentStatus(*id)->isChecking);
}

TEST_F(BridgeOperations, StreamingPrioritiesAgreeWithVerifiedPieces)
{
    constexpr int kPiece = 16 * 1024;
    const MadeTorrent torrent = makeSeeded({ .name = "stream.bin",
        .files = { { "stream.bin", 40 * kPiece + 100 } },
        .singleFile = true,
        .pieceSize = kPiece });
    const auto id = wrapper.addTorrentFromFile(torrent.torrentFile.string(), (work / "dl").string());
    ASSERT_TRUE(id);
    const auto descriptor = wrapper.streamFileDescriptorForTorrent(*id, "stream.bin");
    ASSERT_TRUE(descriptor);
    EXPECT_EQ(descriptor->size, 40 * kPiece + 100);
    EXPECT_EQ(descriptor->absolutePath, (work / "dl" / "stream.bin").string());

    EXPECT_FALSE(wrapper.prioritizeStreamingRangeForTorrent(*id, 0, descriptor->size, 10));
    EXPECT_FALSE(wrapper.prioritizeStreamingRangeForTorrent(*id, 0, -1, 10));
    EXPECT_FALSE(wrapper.prioritizeStreamingRangeForTorrent(*id, 0, 0, 0));
    EXPECT_EQ(wrapper.contiguousStreamingBytesAvailableForTorrent(*id, 0, 0, descriptor->size), 0);

    // Only the middle is wanted: everything else stays at priority 0.
    std::promise<bool> set;
    wrapper.setFilePrioritiesForTorrent(*id,
        std::vector<std::int64_t>(static_cast<std::size_t>(torrent.info->num_files()), 4), 10,
        [&](bool ok) { set.set_value(ok); });
    ASSERT_TRUE(set.get_future().get());
    ASSERT_TRUE(wrapper.prioritizeStreamingRangeForTorrent(*id, 0, 10 * kPiece + 5, 5 * kPiece));
    wrapper.resumeTorrent(*id);
    ASSERT_TRUE(vx::test::pollUntil([&] {
        return wrapper.contiguousStreamingBytesAvailableForTorrent(*id, 0, 10 * kPiece + 5, 5 * kPiece) == 5 * kPiece;
    }));
    wrapper.pauseTorrent(*id);

    const auto ranges = wrapper.downloadedStreamingRangesForTorrent(*id, 0);
    ASSERT_FALSE(ranges.empty());
    std::int64_t previousEnd = -1;
    for (const auto& range : ranges) {
        EXPECT_LT(previousEnd, range.start) << "sorted and merged";
        EXPECT_LT(range.start, range.end);
        previousEnd = range.end;
        // Every byte reported is in a piece the torrent has.
        for (std::int64_t byte = range.start; byte < range.end; byte += kPiece)
            EXPECT_GT(wrapper.contiguousStreamingBytesAvailableForTorrent(*id, 0, byte, 1), 0) << byte;
    }
    EXPECT_LE(ranges.front().start, 10 * kPiece + 5);
    wrapper.clearStreamingPrioritiesForTorrent(*id);
    EXPECT_TRUE(wrapper.getTorrentStatus(*id));
}
