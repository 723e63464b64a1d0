/*
 * Checks that a request whose answer libtorrent withholds is ended by a time-out or a cancel, with
 * its failure value and only once. Four operations are wrapped as coroutines of one signature and
 * run through the same parameterised test. Each case gets a finished torrent of its own; alert
 * draining is then suspended, and the client's answers are compared with the lines the bridge
 * logged for that torrent's hash. The torrents must be finished before the suspension, and
 * TearDown lifts it again.
 */
#include "Features/Torrents/Infrastructure/Engine/LibtorrentEngineClient.h"

#include "EngineBridge/LibtorrentWrapper.h"

#include "BridgeTestSupport.h"
#include "EngineClientTestSupport.h"
#include "LoopbackSwarm.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

using namespace vx;
using vx::test::MadeTorrent;
using vx::test::PendingCall;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// One of the four requests that libtorrent answers later. `call` issues it
// and tells whether the answer was the operation's failure value (false,
// notMoved or none).
struct TimedOperation {
    const char* name;
    int kind; // the bridge's operation kind, as its log lines show it
    const char* timeOutLine;
    // One signature serves all four, so each function ignores what it has no use for. The id,
    // target and token are passed by value and live in the coroutine's frame across its
    // suspension; the engine is a reference and must outlive the call.
    QCoro::Task<bool> (*call)(TorrentEngineClient&, TorrentTaskID, QString target, qint64 fileCount,
        std::optional<CancellationToken>);
};

// The engine client through its port, with or without a token, as callers use it.
QCoro::Task<bool> resetFails(TorrentEngineClient& engine, TorrentTaskID id, QString target, qint64,
    std::optional<CancellationToken> token)
{
    // Without a token the argument is left out altogether, so that the port's default is exercised
    // too.
    auto call = token ? engine.resetSavePathForRecheck(id, target, *token) : engine.resetSavePathForRecheck(id, target);
    const bool reset = co_await call;
    // Inverted, so that true stands for failure, as in the other three functions.
    co_return !reset;
}

QCoro::Task<bool> moveFails(TorrentEngineClient& engine, TorrentTaskID id, QString target, qint64,
    std::optional<CancellationToken> token)
{
    auto call = token ? engine.moveTorrentStorage(id, target, *token) : engine.moveTorrentStorage(id, target);
    const TorrentStorageMoveResult result = co_await call;
    co_return result == TorrentStorageMoveResult::notMoved();
}

QCoro::Task<bool> prioritiesFail(TorrentEngineClient& engine, TorrentTaskID id, QString, qint64 fileCount,
    std::optional<CancellationToken> token)
{
    // fileCount is the metadata's number of files, pads included. A list the client refused would
    // also count as failure, which is why the test checks that the request was issued.
    const QList<qint64> priorities(fileCount, 4);
    auto call = token ? engine.setFilePriorities(id, priorities, *token) : engine.setFilePriorities(id, priorities);
    const bool updated = co_await call;
    co_return !updated;
}

QCoro::Task<bool> resumeDataFails(TorrentEngineClient& engine, TorrentTaskID id, QString, qint64,
    std::optional<CancellationToken> token)
{
    auto call = token ? engine.resumeData(id, *token) : engine.resumeData(id);
    const std::optional<QByteArray> data = co_await call;
    co_return !data;
}

const TimedOperation kOperations[] = {
    { "SavePathReset", 0, "Timed out waiting for save path reset", resetFails },
    { "StorageMove", 1, "Timed out waiting for storage move", moveFails },
    { "FilePriorities", 2, "Timed out waiting for file priority update", prioritiesFail },
    { "ResumeData", 3, "Timed out while waiting for resume data", resumeDataFails },
};

// GoogleTest finds this by argument-dependent lookup and shows the name in its messages instead of
// the raw bytes of the struct.
void PrintTo(const TimedOperation& operation, std::ostream* out)
{
    *out << operation.name;
}

// Sets all four limits alike, so the test need not know which one its operation obeys.
LibtorrentEngineClient::Timeouts allTimeouts(double seconds)
{
    return { .storageMove = seconds, .savePathReset = seconds, .filePriorities = seconds, .resumeData = seconds };
}

} // namespace

// Each request goes to a finished torrent of its own while the bridge holds
// libtorrent's answers back, so only a time-out or a cancel can answer it.
class EngineClientTimedCall : public ::testing::TestWithParam<TimedOperation> {
protected:
    void SetUp() override { ASSERT_TRUE(wrapper.startSession()); }
    // Runs after a failed assertion too, so draining is on again before the wrapper is destroyed.
    void TearDown() override { wrapper.setAlertDrainingSuspendedForTesting(false); }

    struct Finished {
        TorrentTaskID id;
        qint64 fileCount = 0;
    };

    Finished addFinished(const std::string& name)
    {
        const MadeTorrent torrent = vx::test::makeTorrent(work, { .name = name, .files = { { "a.bin", 50'000 } } });
        const fs::path save = work / ("dl-" + name);
        fs::create_directories(save);
        // The resume data describes a complete payload in this folder, so the files have to be
        // there before the torrent is added.
        fs::copy(torrent.payloadRoot, save, fs::copy_options::recursive);
        const auto id = wrapper.addTorrentWithResumeData(
            vx::test::resumeDataForCompletePayload(torrent, save), save.string(), torrent.nativeId);
        EXPECT_TRUE(id);
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // and an empty result handed back.
        if (!id)
            return {};
        wrapper.resumeTorrent(*id);
        // Waits out the checking as well, so that the torrent has settled before the test holds
        // the answers back.
        EXPECT_TRUE(vx::test::pollUntil([&] {
            const auto status = wrapper.getTorrentStatus(*id);
            return status && status->isFinished && !status->isChecking;
        }));
        return { TorrentTaskID(QString::fromStdString(*id)), torrent.info->num_files() };
    }

    PendingCall<bool> start(LibtorrentEngineClient& client, const Finished& torrent,
        std::optional<CancellationToken> token = std::nullopt)
    {
        // Named after the torrent's id, so no two requests share a target folder.
        const QString target = QString::fromStdString((work / ("target-" + torrent.id.rawValue.toStdString())).string());
        return PendingCall<bool>(GetParam().call(client, torrent.id, target, torrent.fileCount, std::move(token)));
    }

    std::string issuedLine(const Finished& torrent) const
    {
        // The space at the end closes the number: kind=1 would otherwise match a kind=10 as well.
        return "Started queued operation infoHash=" + torrent.id.rawValue.toStdString()
            + " kind=" + std::to_string(GetParam().kind) + " ";
    }
    static std::string forTorrent(const std::string& line, const Finished& torrent)
    {
        return line + " infoHash=" + torrent.id.rawValue.toStdString();
    }

    // Destroyed in reverse order: the wrapper goes first, while the log and the folder it works
    // with still exist.
    vx::test::TestSandbox sandbox;
    fs::path work = sandbox.root().toStdString();
    vx::test::CapturedBridgeLog log;
    LibtorrentWrapper wrapper { LibtorrentSessionProfile::loopbackTesting() };
};

TEST_P(EngineClientTimedCall, TimeOutCancelInFlightAndCancelBeforehandEachAnswerFailureOnce)
{
    const std::string op = GetParam().name;
    // Different names give different info hashes, so the log lines of the three cases can be
    // counted apart.
    const Finished timingOut = addFinished(op + "-timeout");
    const Finished cancelledInFlight = addFinished(op + "-in-flight");
    const Finished cancelledBefore = addFinished(op + "-before");
    wrapper.setAlertDrainingSuspendedForTesting(true);

    // The time-out answers with failure, once.
    LibtorrentEngineClient quick(wrapper, allTimeouts(0.5));
    PendingCall<bool> timedOut = start(quick, timingOut);
    ASSERT_TRUE(timedOut.await(30s));
    // The value is an optional, so a call without an answer would not equal true either.
    EXPECT_EQ(timedOut.value(), true) << "failure value";
    EXPECT_TRUE(timedOut.resumedOnMainThread());
    EXPECT_EQ(log.count(issuedLine(timingOut)), 1);
    EXPECT_EQ(log.count(forTorrent(GetParam().timeOutLine, timingOut)), 1);

    // With time-outs far away only the cancel can answer: once the bridge
    // works on the request, cancelling answers with failure and withdraws it
    // exactly once.
    LibtorrentEngineClient patient(wrapper, allTimeouts(600));
    CancellationSource inFlight;
    PendingCall<bool> cancelled = start(patient, cancelledInFlight, inFlight.token());
    // The issued line shows that the request has reached the bridge; a cancel sent earlier would
    // test the last case instead.
    ASSERT_TRUE(vx::test::waitUntil([&] { return log.count(issuedLine(cancelledInFlight)) == 1; }, 20s));
    // Still open although the request was issued, which shows that the suspension really holds the
    // answer back.
    EXPECT_FALSE(cancelled.isAnswered());
    inFlight.cancel();
    ASSERT_TRUE(cancelled.await(30s));
    EXPECT_EQ(cancelled.value(), true) << "failure value";
    EXPECT_TRUE(cancelled.resumedOnMainThread());

    // Cancelled before the call: the request still reaches the bridge, which
    // then withdraws it exactly once.
    CancellationSource beforehand;
    beforehand.cancel();
    PendingCall<bool> alreadyCancelled = start(patient, cancelledBefore, beforehand.token());
    ASSERT_TRUE(alreadyCancelled.await(30s));
    EXPECT_EQ(alreadyCancelled.value(), true) << "failure value";

    vx::test::spinEventLoop(300ms); // room for a second answer or a second cancel
    EXPECT_EQ(timedOut.answers(), 1);
    EXPECT_EQ(cancelled.answers(), 1);
    EXPECT_EQ(alreadyCancelled.answers(), 1);
    // A time-out logs its own line and must not be recorded as a cancel.
    EXPECT_EQ(log.count(forTorrent("Cancelled operation", timingOut)), 0);
    EXPECT_EQ(log.count(forTorrent("Cancelled operation", cancelledInFlight)), 1);
    // The bridge keeps the withdrawn operation on its books, because libtorrent's final alert for
    // it is still to come.
    EXPECT_EQ(log.count(forTorrent("Retained retired operation until terminal alert", cancelledInFlight)), 1);
    EXPECT_EQ(log.count(issuedLine(cancelledBefore)), 1);
    EXPECT_EQ(log.count(forTorrent("Cancelled operation", cancelledBefore)), 1);
    // Even the token cancelled beforehand must not overtake the registration: the request is
    // registered first and withdrawn afterwards.
    EXPECT_EQ(log.count("Cancelled operation before it was registered"), 0);
}

// The operation's name becomes the end of the test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(AllFour, EngineClientTimedCall, ::testing::ValuesIn(kOperations),
    [](const ::testing::TestParamInfo<TimedOperation>& info) { return std::string(info.param.name); });
