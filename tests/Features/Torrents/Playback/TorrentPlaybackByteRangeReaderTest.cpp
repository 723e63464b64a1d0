// The byte-range reader against a real libtorrent swarm on loopback: what it
// hands out, what it asks of the engine, and how it fails.

#include "support/LogCapture.h"
#include "support/ReaderSwarmFixture.h"

#include <gtest/gtest.h>

#include <future>
#include <limits>
#include <thread>

using namespace vx;
using namespace vx::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Compared against the captured log, where the tests expect exactly one such line for each read
// that times out.
const QString kTimedOutLine = QStringLiteral("[Playback] Playback range timed out waiting for verified data");

// The tests drive the reader through begin, read and end. They check it from two sides:
// engine.calls holds the push and clear calls it made, while Access::piecePriorities shows what
// those calls left in the engine. finish() is used where a test needs only the outcome, and
// ReaderCall where it has to act while a call is still pending.
class ByteRangeReader : public ReaderSwarmFixture {
protected:
    // What the priority window of a request at `offset` with `length` bytes
    // looks like on top of the baseline: 7 for its first piece, 6 after it.
    std::vector<int> withWindow(std::vector<int> from, qint64 offset, qint64 length)
    {
        // Pieces are counted over the whole torrent, so the movie's own start is added before
        // dividing. An offset inside the movie alone would name the wrong piece whenever the movie
        // does not start the torrent.
        const auto first = static_cast<std::size_t>((fileOffset() + offset) / kPiece);
        // The -1 makes this the piece of the window's last byte. Without it, a window ending
        // exactly on a piece boundary would take in one piece too many.
        const auto last = static_cast<std::size_t>((fileOffset() + offset + length - 1) / kPiece);
        for (std::size_t piece = first; piece <= last; ++piece)
            from[piece] = piece == first ? 7 : 6;
        // The list came in by value, so the caller's baseline stays as it was and can be compared
        // again later.
        return from;
    }
};

} // namespace

TEST_F(ByteRangeReader, ServesOnlyVerifiedOriginalBytesFromAThrottledAndACorruptSeeder)
{
    // Larger than the default window (8650752 bytes), so its end shows.
    const qint64 size = 9 << 20;
    // The movie has 9437184 bytes, 786432 more than the window, so a window that wrongly ran to
    // the file end would show up in the priorities.
    const MadeTorrent torrent = makeMovie("throttled", size);
    LoopbackSeeder slow;
    slow.setUploadRateLimit(1'000'000);
    slow.seed(torrent);
    addAndOpen(torrent);
    // The middle of the movie comes wrong from the fast seeder first.
    const int middlePiece = int((fileOffset() + size / 2) / kPiece);
    LoopbackSeeder corrupt = LoopbackSeeder::onLoopbackIPv6();
    corrupt.seedWithCorruptedPiece(torrent, middlePiece, work / "corrupt");

    // Before any peer: the window is prioritised, nothing is handed out.
    const auto first = finish(reader->beginRequest(0, 262144));
    // A request that names no read-ahead gets 8 MiB of it: 262144 + 8388608 = 8650752 bytes, the
    // length expected in the next check.
    ASSERT_TRUE(first.value) << first.failure.toStdString();
    EXPECT_EQ(Access::piecePriorities(wrapper, id), withWindow(baseline, 0, 8650752));
    {
        LogCapture log;
        // No peer is connected yet, so no piece can be verified and the 300 ms must run out. The
        // log capture lives only in this block, which keeps later messages out of the count.
        const auto early = finish(reader->read(*first.value, 0, 262144, 300ms));
        EXPECT_EQ(early.failure, "timedOutWaitingForData");
        EXPECT_EQ(log.count(kTimedOutLine), 1);
    }
    // The second argument defers the cleanup: the priorities stay raised for a short while, so
    // that a request following closely can take over. With false they are cleared at once.
    runTask(reader->endRequest(*first.value, true));

    // The fast seeder alone first, so the middle piece comes wrong from it
    // before the throttled seeder, which sends it right, is there to send it.
    connectTo(corrupt, "::1");
    // libtorrent adds to total_failed_bytes when a piece fails its hash check, so a value above
    // zero proves that wrong data arrived and was turned away.
    ASSERT_TRUE(waitUntil([&] { return Access::handleOf(wrapper, id).status().total_failed_bytes > 0; }, 30s))
        << "the corrupt piece came and was refused";
    connectTo(slow);
    ASSERT_TRUE(waitUntil(
        [&] {
            // The connection is made towards the seeder's listen port, so that port tells the
            // throttled seeder apart from the corrupt one.
            for (const lt::peer_info& peer : Access::peers(wrapper, id)) {
                if (peer.ip.port() == slow.listenPort())
                    return true;
            }
            return false;
        },
        10s))
        << "the throttled seeder connected";
    struct Case {
        const char* what;
        qint64 offset;
        qint64 length;
    };
    const Case cases[] = {
        { "first byte", 0, 262144 },
        { "middle, in the piece the fast seeder sends corrupt", size / 2, 262144 },
        { "last byte", size - 1, 1000 },
    };
    // The order matters little to the reader but covers both ends and the damaged piece. A request
    // is ended before the next one begins, so one window at a time is open here.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const auto request = finish(reader->beginRequest(test.offset, test.length));
        ASSERT_TRUE(request.value) << request.failure.toStdString();
        const auto read = finish(reader->read(*request.value, test.offset, test.length));
        ASSERT_TRUE(read.value) << read.failure.toStdString();
        const QByteArray bytes = *read.value;
        ASSERT_GE(bytes.size(), 1);
        // A read may return fewer bytes than asked for, but not none. For the last byte the limit
        // is min(1000, 1) = 1, so together with the check above exactly one byte must come back.
        EXPECT_LE(bytes.size(), std::min<qint64>(test.length, size - test.offset));
        EXPECT_TRUE(bytes == original.mid(test.offset, bytes.size())) << "bytes differ from the original";
        EXPECT_TRUE(havePieces(test.offset, bytes.size())) << "handed out before the engine had the piece";
        runTask(reader->endRequest(*request.value, true));
    }
    // An id the reader does not know fails as cancelled, the same answer as for a request that has
    // already ended.
    EXPECT_EQ(finish(reader->read(QUuid::createUuid(), size - 1, 1)).failure, "cancelled");

    // A request 0.2 s after a deferred end keeps the pieces raised; 0.4 s
    // after the last deferred end they are back where the file selection puts
    // them (extras.bin's at 0).
    const int clearsBefore = engine.count("clear");
    const auto next = finish(reader->beginRequest(0, 1000, 0));
    ASSERT_TRUE(next.value);
    runTask(reader->endRequest(*next.value, true));
    spinEventLoop(200ms);
    const auto again = finish(reader->beginRequest(0, 1000, 0));
    ASSERT_TRUE(again.value);
    // By now some 600 ms have passed since the deferred end, more than the 400 ms delay. A cleanup
    // that had not been called off would have run and raised the count.
    spinEventLoop(400ms);
    EXPECT_EQ(engine.count("clear"), clearsBefore) << "the new request called the cleanup off";
    EXPECT_NE(Access::piecePriorities(wrapper, id), baseline);
    runTask(reader->endRequest(*again.value, true));
    const auto ended = std::chrono::steady_clock::now();
    // The wait sets the upper bound and the check after it the lower one: the priorities must
    // return to the baseline, but not sooner than 400 ms after the end.
    ASSERT_TRUE(waitUntil([&] { return Access::piecePriorities(wrapper, id) == baseline; }, 5s));
    EXPECT_GE(std::chrono::steady_clock::now() - ended, 400ms);
    EXPECT_EQ(engine.count("clear"), clearsBefore + 1);
    EXPECT_FALSE(reader->hasPendingCleanup());

    // The download has to complete after all requests are gone, and the file comparison then shows
    // that the refused piece was replaced by the right one.
    ASSERT_TRUE(waitFinished(id, 90s));
    EXPECT_TRUE(filesEqual(moviePath(), torrent.payloadRoot / torrent.name / "movie.bin"));
    EXPECT_GT(Access::handleOf(wrapper, id).status().total_failed_bytes, 0) << "the corrupt piece came and was refused";
}

TEST_F(ByteRangeReader, AReadTimesOutWithOneWarningOnceItsSeederStopped)
{
    const qint64 size = 4 << 20;
    // At the seeder's limited rate the movie cannot be complete by the time the first read
    // returns, which leaves pieces for the search below.
    const MadeTorrent torrent = makeMovie("stopped", size);
    LoopbackSeeder slow;
    slow.setUploadRateLimit(1'000'000);
    lt::torrent_handle seeding = slow.seed(torrent);
    addAndOpen(torrent);
    connectTo(slow);

    // A read-ahead of 0 raises just the pieces of the first 1000 bytes, so the far end of the
    // movie is not hurried along.
    const auto request = finish(reader->beginRequest(0, 1000, 0));
    ASSERT_TRUE(request.value);
    ASSERT_TRUE(finish(reader->read(*request.value, 0, 1000)).value);
    seeding.pause();
    // A piece the engine does not have once the seeder stopped.
    qint64 missing = -1;
    // Probes the movie from its last byte backwards, one piece length at a time, and stops at the
    // first gap. If no gap is found, missing stays -1 and the assertion below fails.
    for (qint64 offset = size - 1; offset >= 0 && missing < 0; offset -= kPiece) {
        if (!havePieces(offset, 1))
            missing = offset;
    }
    ASSERT_GE(missing, 0);

    LogCapture log;
    const auto waited = finish(reader->read(*request.value, missing, 1000, 500ms));
    EXPECT_EQ(waited.failure, "timedOutWaitingForData");
    EXPECT_EQ(log.count(kTimedOutLine), 1);
    // A time-out differs from a refused priority range, which closes the request: after a time-out
    // the caller can read again with the same id.
    EXPECT_EQ(reader->activeRequestCount(), 1) << "a timed-out request stays open";
}

TEST_F(ByteRangeReader, FileTroublesOnDisk)
{
    const qint64 size = 2 << 20;
    const MadeTorrent torrent = makeMovie("disk", size);
    seeder.seed(torrent);
    addAndOpen(torrent);
    connectTo(seeder);
    // With the whole torrent verified, the failures below can come only from the state of the file
    // on disk, not from absent pieces.
    ASSERT_TRUE(waitFinished(id));
    const fs::path movie = moviePath();
    const fs::path intact = work / "intact.bin";
    fs::copy_file(movie, intact);
    // remove_all is used because one case leaves a folder at this path. The removal has to come
    // first, since copy_file without options fails when its target exists.
    auto restore = [&] {
        fs::remove_all(movie);
        fs::copy_file(intact, movie);
    };

    struct Case {
        const char* what;
        std::function<void()> damage;
        const char* failure;
    };
    const Case cases[] = {
        { "deleted", [&] { fs::remove(movie); }, "fileMissing" },
        { "a folder in its place", [&] { fs::remove(movie), fs::create_directory(movie); }, "localFileUnavailable" },
        // Verified by the engine but shorter on disk: the read waits out its time.
        { "truncated before the offset", [&] { fs::resize_file(movie, size / 4); }, "timedOutWaitingForData" },
    };
    // One request serves all the cases. A failing disk read must therefore leave it open, or the
    // following case would get cancelled instead of its own failure.
    const auto request = finish(reader->beginRequest(size / 2, 1000));
    ASSERT_TRUE(request.value);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        test.damage();
        EXPECT_EQ(finish(reader->read(*request.value, size / 2, 1000, 500ms)).failure, test.failure);
        restore();
    }

    // A read waiting on a short file returns once the bytes are there.
    fs::resize_file(movie, size - 5000);
    // The file now ends 5000 bytes early, while the read starts 1000 bytes before the proper end,
    // so none of its bytes exist on disk yet. The 10 s limit outlasts the 5 s allowed after the
    // restore, so a time-out cannot pass for success.
    ReaderCall<QByteArray> waiting(reader->read(*request.value, size - 1000, 1000, 10s));
    spinEventLoop(300ms);
    EXPECT_FALSE(waiting.finished());
    restore();
    ASSERT_TRUE(waiting.await(5s));
    ASSERT_TRUE(waiting.outcome().value) << waiting.outcome().failure.toStdString();
    EXPECT_TRUE(*waiting.outcome().value == original.right(1000));

    // The local read on its own: a short read is its own failure.
    EXPECT_EQ(finish(TorrentPlaybackByteRangeReader::readLocalFile(descriptor.absolutePath, size - 10, 11)).failure,
        "unexpectedEndOfFile");
    // The range above asks for 11 bytes where 10 are left and fails as a whole instead of
    // returning the 10. A range inside the file returns exactly its bytes.
    EXPECT_TRUE(*finish(TorrentPlaybackByteRangeReader::readLocalFile(descriptor.absolutePath, 10, 20)).value
        == original.mid(10, 20));
}

TEST_F(ByteRangeReader, PriorityRangesFollowTheReadAheadAndTheFileEnd)
{
    const qint64 size = 3 << 20;
    addAndOpen(makeMovie("ranges", size));
    // Stands for leaving the argument out, which is not the same as passing 0: the former takes
    // the configured read-ahead, the latter turns it off. The negative case uses -5 so that it
    // does not collide with this marker.
    constexpr qint64 none = -1;
    struct Case {
        const char* what;
        qint64 offset;
        qint64 length;
        qint64 readAhead; // none: the configuration's
        QString push;
    };
    // The expected length is the request, capped at 262144, plus the read-ahead, with the sum cut
    // at the file end. In the first case 262144 + 8388608 exceeds the 3145728 bytes of the movie,
    // so the push covers 3145728. From offset 100 the largest possible read-ahead gives 3145728 -
    // 100 = 3145628 and must not wrap round to a negative length.
    const Case cases[] = {
        { "default read-ahead, cut at the file end", 0, 262144, none, QStringLiteral("push 0 %1").arg(size) },
        { "no read-ahead", 0, 100, 0, QStringLiteral("push 0 100") },
        { "a negative read-ahead counts as none", 7, 100, -5, QStringLiteral("push 7 100") },
        { "the length counts up to one read", 0, 1'000'000, 0, QStringLiteral("push 0 262144") },
        { "an overflowing read-ahead reaches the end", 100, 10, std::numeric_limits<qint64>::max(),
            QStringLiteral("push 100 %1").arg(size - 100) },
        { "last byte", size - 1, 1000, none, QStringLiteral("push %1 1").arg(size - 1) },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        engine.calls.clear();
        const auto request = finish(reader->beginRequest(
            test.offset, test.length, test.readAhead == none ? std::nullopt : std::optional(test.readAhead)));
        ASSERT_TRUE(request.value) << request.failure.toStdString();
        EXPECT_EQ(engine.calls, QStringList { test.push });
        // An end that is not deferred clears before the task completes, so the next case starts
        // from the baseline with no cleanup pending.
        runTask(reader->endRequest(*request.value, false));
        EXPECT_EQ(engine.calls, (QStringList { test.push, QStringLiteral("clear") }));
        EXPECT_EQ(Access::piecePriorities(wrapper, id), baseline);
    }
}

TEST_F(ByteRangeReader, BadRangesAndCallsOnEndedRequests)
{
    const qint64 size = 3 << 20;
    addAndOpen(makeMovie("bad", size));
    const auto open = finish(reader->beginRequest(0, 1000, 0));
    ASSERT_TRUE(open.value);
    const QUuid request = *open.value;
    // Drops the push made by the open request, so that the emptiness check after the cases sees
    // just what the cases caused.
    engine.calls.clear();

    struct Case {
        const char* what;
        std::function<QString()> call;
        const char* failure;
    };
    // The returned lambda outlives this call, so it copies the offset and length. References to
    // the parameters would dangle by the time the case runs.
    auto beginning = [this](qint64 offset, qint64 length) {
        return [=, this] { return finish(reader->beginRequest(offset, length)).failure; };
    };
    auto reading = [this](QUuid id, qint64 offset, qint64 length) {
        return [=, this] { return finish(reader->read(id, offset, length, 0ms)).failure; };
    };
    auto verified = [this](qint64 start, qint64 end) {
        return [=, this] {
            return finish(reader->readVerifiedRange({ start, end }, std::chrono::steady_clock::now() + 1s, {})).failure;
        };
    };
    // Begin and verified ranges report a bad range as invalidByteRange, but read answers cancelled
    // even for a bad range on an open request. The 2097153 bytes are one more than 2 MiB yet still
    // fit in the 3 MiB movie, so it is the size limit that refuses them.
    const Case cases[] = {
        { "begin before the file", beginning(-1, 10), "invalidByteRange" },
        { "begin with no length", beginning(0, 0), "invalidByteRange" },
        { "begin with a negative length", beginning(0, -5), "invalidByteRange" },
        { "begin at the file end", beginning(size, 10), "invalidByteRange" },
        { "begin for a cancelled caller",
            [this] {
                CancellationSource gone;
                gone.cancel();
                return finish(reader->beginRequest(0, 10, std::nullopt, gone.token())).failure;
            },
            "cancelled" },
        { "read an unknown request", reading(QUuid::createUuid(), 0, 10), "cancelled" },
        { "read at the file end", reading(request, size, 10), "cancelled" },
        { "read no bytes", reading(request, 0, 0), "cancelled" },
        { "verified range past 2 MiB", verified(0, 2097153), "invalidByteRange" },
        { "empty verified range", verified(5, 5), "invalidByteRange" },
        { "verified range past the file end", verified(size - 1, size + 1), "invalidByteRange" },
        { "verified range already due",
            [this] {
                return finish(reader->readVerifiedRange({ 0, 10 }, std::chrono::steady_clock::now(), {})).failure;
            },
            "timedOutWaitingForData" },
        { "prefetch past the file end",
            [this] {
                // Prefetch reports through a bool and not a failure text, so the expected false is
                // turned into an empty string to fit the table.
                return finish(reader->prefetch({ { size - 10, size + 10 } }, 8s)).value == false
                    ? QString()
                    : QStringLiteral("true");
            },
            "" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        EXPECT_EQ(test.call(), test.failure);
    }
    EXPECT_TRUE(engine.calls.isEmpty()) << "refused before the engine: " << engine.calls.join(", ").toStdString();
    // A prefetch of no ranges succeeds, as there is nothing left to fetch.
    EXPECT_EQ(finish(reader->prefetch({}, 8s)).value, true);

    // With nothing verified, a negative stall time-out gives up at the first
    // check; 2 MiB is a valid verified range that then runs out of time.
    EXPECT_EQ(finish(reader->read(request, 0, 10, -1s)).failure, "timedOutWaitingForData");
    // The time limit here is a fixed point in time for the whole range, not a stall time per read.
    EXPECT_EQ(finish(reader->readVerifiedRange({ 0, 2097152 }, std::chrono::steady_clock::now() + 200ms, {})).failure,
        "timedOutWaitingForData");
    EXPECT_TRUE(engine.calls.contains("push 0 262144")) << "a read asks for one chunk at a time";

    // Ending twice does nothing the second time.
    runTask(reader->endRequest(request, false));
    // The snapshot is taken after the first end. Neither a plain nor a deferred second end may add
    // a clear, and the deferred one may not schedule a cleanup either.
    const QStringList afterEnd = engine.calls;
    runTask(reader->endRequest(request, false));
    runTask(reader->endRequest(request, true));
    EXPECT_EQ(engine.calls, afterEnd);
    EXPECT_FALSE(reader->hasPendingCleanup());
    EXPECT_EQ(finish(reader->read(request, 0, 10)).failure, "cancelled");
}

TEST_F(ByteRangeReader, ARefusedRangeLeavesOnlyTheOtherRequestsPrioritised)
{
    addAndOpen(makeMovie("refused", 3 << 20));
    const auto kept = finish(reader->beginRequest(0, 100, 0));
    ASSERT_TRUE(kept.value);

    engine.calls.clear();
    engine.refusedOffset = 5000;
    EXPECT_EQ(finish(reader->beginRequest(5000, 100, 0)).failure, "prioritizationFailed");
    // A refusal is rolled back in two steps: clear drops every raised piece, then the windows of
    // the requests still open are pushed again. Without the second push the kept request would
    // lose its priority.
    EXPECT_EQ(engine.calls, (QStringList { "push 5000 100", "clear", "push 0 100" }));
    EXPECT_EQ(reader->activeRequestCount(), 1);

    engine.refusedOffset.reset();
    const auto moved = finish(reader->beginRequest(7000, 100, 0));
    ASSERT_TRUE(moved.value);
    engine.calls.clear();
    engine.refusedOffset = 9000;
    // Reading at 9000 moves the window of a request begun at 7000, so the refusal now strikes in
    // the middle of its life. The request is closed just as if its begin had failed, and only the
    // kept one remains.
    EXPECT_EQ(finish(reader->read(*moved.value, 9000, 100, 0ms)).failure, "prioritizationFailed");
    EXPECT_EQ(engine.calls, (QStringList { "push 9000 100", "clear", "push 0 100" }));
    EXPECT_EQ(reader->activeRequestCount(), 1);
    EXPECT_EQ(Access::piecePriorities(wrapper, id), withWindow(baseline, 0, 100));
}

TEST_F(ByteRangeReader, WaitingReadsEndOnEndAllRequestsAndOnTheirCallersCancellation)
{
    // A poll far longer than the waits below: only a wake ends them in time.
    addAndOpen(makeMovie("woken", 3 << 20), { .pollingInterval = 30s });
    // No seeder is connected in this test, so the reads below cannot end by getting their data.
    const auto request = finish(reader->beginRequest(0, 1000));
    ASSERT_TRUE(request.value);

    CancellationSource caller;
    ReaderCall<QByteArray> cancelled(reader->read(*request.value, 0, 1000, 60s, caller.token()));
    // Gives the read time to reach its wait, so that the cancellation has to wake it and is not
    // simply noticed at the start.
    spinEventLoop(200ms);
    caller.cancel();
    ASSERT_TRUE(cancelled.await(2s));
    EXPECT_EQ(cancelled.outcome().failure, "cancelled");
    EXPECT_EQ(reader->activeRequestCount(), 1) << "the caller's cancellation leaves the request open";

    ReaderCall<QByteArray> waiting(reader->read(*request.value, 0, 1000, 60s));
    spinEventLoop(200ms);
    engine.calls.clear();
    // Ending everything must wake the pending read and clear once. Since no request is left open,
    // no window is pushed again after the clear.
    runTask(reader->endAllRequests());
    ASSERT_TRUE(waiting.await(2s));
    EXPECT_EQ(waiting.outcome().failure, "cancelled");
    EXPECT_EQ(engine.calls, QStringList { "clear" });
    EXPECT_EQ(reader->activeRequestCount(), 0);
    EXPECT_EQ(Access::piecePriorities(wrapper, id), baseline);
}

TEST_F(ByteRangeReader, AFinishedPieceWakesAWaitingReadBeforeItsNextPoll)
{
    const qint64 size = 2 << 20;
    const MadeTorrent torrent = makeMovie("prompt", size);
    seeder.seed(torrent);
    addAndOpen(torrent, { .pollingInterval = 30s });
    const auto request = finish(reader->beginRequest(size / 2, 1000));
    ASSERT_TRUE(request.value);
    ReaderCall<QByteArray> waiting(reader->read(*request.value, size / 2, 1000, 60s));
    spinEventLoop(300ms);
    // The read must already be waiting when the seeder connects. Otherwise its success would say
    // nothing about being woken by a finished piece.
    ASSERT_FALSE(waiting.finished());

    connectTo(seeder);
    ASSERT_TRUE(waiting.await(15s)) << "only the 30 s poll would have woken it";
    ASSERT_TRUE(waiting.outcome().value) << waiting.outcome().failure.toStdString();
    // The read may return less than the 1000 bytes asked for, so the comparison takes its length
    // from the result.
    EXPECT_TRUE(*waiting.outcome().value == original.mid(size / 2, waiting.outcome().value->size()));
}

TEST_F(ByteRangeReader, PrefetchReadsItsRangesInChunksOfOneRequestEach)
{
    const MadeTorrent torrent = makeMovie("prefetch", 3 << 20);
    seeder.seed(torrent);
    addAndOpen(torrent);
    connectTo(seeder);
    ASSERT_TRUE(waitFinished(id));

    engine.calls.clear();
    EXPECT_EQ(finish(reader->prefetch({ { 0, 600000 } }, 8s)).value, true);
    QStringList pushes = engine.calls.filter("push");
    // A chunk's window may be pushed more than once while it is being served, so repeats are
    // dropped and only the distinct ranges are compared. The 600000 bytes split into 262144 +
    // 262144 + 75712.
    pushes.removeDuplicates();
    EXPECT_EQ(pushes, (QStringList { "push 0 262144", "push 262144 262144", "push 524288 75712" }));
    EXPECT_EQ(engine.count("clear"), 3) << "each chunk's request ends at once";
    EXPECT_EQ(reader->activeRequestCount(), 0);

    CancellationSource cancelled;
    cancelled.cancel();
    // All the data is on disk by now, so false here comes from the cancelled token alone, and in
    // the next check from the zero budget.
    EXPECT_EQ(finish(reader->prefetch({ { 0, 600000 } }, 8s, cancelled.token())).value, false);
    EXPECT_EQ(finish(reader->prefetch({ { 0, 600000 } }, 0s)).value, false) << "no budget";

    const auto whole
        = finish(reader->readVerifiedRange({ 1000, 1000 + 2097152 }, std::chrono::steady_clock::now() + 10s, {}));
    // Exactly 2 MiB from an uneven offset is allowed. Unlike a single read, which may return a
    // part, this call must deliver the complete range.
    ASSERT_TRUE(whole.value) << whole.failure.toStdString();
    EXPECT_TRUE(*whole.value == original.mid(1000, 2097152));
    EXPECT_EQ(reader->activeRequestCount(), 0);
}

TEST_F(ByteRangeReader, TheEngineReportsFinishedPiecesOnlyOfStreamedTorrents)
{
    QList<QList<TorrentTaskID>> reports;
    // The callback writes to reports by reference. The list is declared first, so it is destroyed
    // after the subscription and outlives it.
    TorrentEngineSubscription subscription = client.subscribeToStreamingPiecesFinished(
        [&reports](const QList<TorrentTaskID>& tasks) { reports.append(tasks); });

    const MadeTorrent plain = makeMovie("plain", 1 << 20);
    seeder.seed(plain);
    addAndOpen(plain);
    connectTo(seeder);
    ASSERT_TRUE(waitFinished(id));
    // Lets a late report arrive before the list is checked; an immediate check could pass merely
    // because the report was still on its way.
    spinEventLoop(200ms);
    EXPECT_TRUE(reports.isEmpty()) << "no streaming deadlines, no reports";

    const MadeTorrent streamed = makeMovie("streamed", 1 << 20);
    seeder.seed(streamed);
    addAndOpen(streamed);
    // The request begins before the seeder connects, so the pieces arrive with their window
    // already set. Its default read-ahead reaches past the end of this 1 MiB movie, which puts the
    // whole movie in the window.
    ASSERT_TRUE(finish(reader->beginRequest(0, 1000)).value);
    connectTo(seeder);
    ASSERT_TRUE(waitFinished(id));
    ASSERT_TRUE(waitUntil([&] { return !reports.isEmpty(); }, 5s));
    // Every report must name the streamed torrent alone, although the plain one was added to the
    // same engine earlier.
    for (const QList<TorrentTaskID>& report : std::as_const(reports))
        EXPECT_EQ(report, QList<TorrentTaskID> { task });
    runTask(reader->endAllRequests());
}

TEST_F(ByteRangeReader, ClearingPrioritiesWaitsForABusySessionQueueWithoutHoldingTheCaller)
{
    addAndOpen(makeMovie("busy", 1 << 20));
    const auto request = finish(reader->beginRequest(0, 1000));
    ASSERT_TRUE(request.value);
    // Makes sure that something was raised, since otherwise the final comparison with the baseline
    // would hold even if the clear did nothing.
    ASSERT_NE(Access::piecePriorities(wrapper, id), baseline);

    std::promise<void> holding;
    std::future<void> held = holding.get_future();
    // This job occupies the session queue for 500 ms and signals through the promise once it is
    // running there.
    std::thread busy([&] {
        Access::onSessionQueue(wrapper, [&](bridge_detail::WrapperState&) {
            holding.set_value();
            std::this_thread::sleep_for(500ms);
            return 0;
        });
    });
    // Without this wait the clear could reach the queue before the blocking job and finish at
    // once.
    held.wait();
    ReaderCall<void> clearing(client.clearStreamingPriorities(task));
    EXPECT_FALSE(clearing.finished()) << "the caller went on while the queue was busy";
    // Expected and not asserted, so that a failure still reaches the join below. Leaving the test
    // with the thread unjoined would terminate the whole program.
    EXPECT_TRUE(clearing.await(5s));
    busy.join();
    EXPECT_EQ(Access::piecePriorities(wrapper, id), baseline);
}
