/*
 * Runs an UpdateArchiveDownload with preparations whose course the tests control, and compares the
 * states, progress and outcome it publishes with full expected lists. A preparation works on
 * another thread and hands its reports over queued, so the tests wait for an atomic flag and then
 * spin the event loop before they look at what arrived. The first fixture uses scripted
 * preparations that need no network, which lets a test hold one halfway while it cancels, restarts
 * or releases the download. The second runs the default preparation against a local HTTPS server
 * and a signed archive. Both collect the callbacks in plain vectors that are read on the main
 * thread.
 */
#include "Shared/Updates/UpdateArchiveDownload.h"

#include "Shared/Concurrency/CancellableSleep.h"
#include "Shared/Concurrency/MainThread.h"
#include "UpdateDownloadTestSupport.h"
#include "support/UpdateArchiveFixtures.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QPointer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

using namespace vx;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using Server = test::LoopbackHttpServer;
using Kind = UpdateSettingsState::Kind;

namespace {

// The total defaults to 100 so that most cases name only the received count. downloading(0, 0) is
// the state expected directly after a start, before a preparation has reported a size.
UpdateSettingsState downloading(quint64 received, quint64 expected = 100)
{
    return UpdateSettingsState::downloading({ received, expected });
}

// What a scripted preparation does: sends its reports, then waits until it is
// released (or cancelled, unless it ignores that) and ends with `failure` or
// success, after sending `lateReports`.
struct Script {
    // Sent in this order before the wait. Like the other plain fields it is read on the
    // preparation's thread without a lock, so it has to be filled in before start().
    std::vector<UpdateSettingsState> reports;
    // Sent after the wait even when the preparation was cancelled, so that a test can show the
    // download ignoring reports from a run it has given up.
    std::vector<UpdateSettingsState> lateReports;
    // Empty means success. A cancelled script that heeds its token returns the cancellation error
    // instead and never looks at this.
    std::optional<UpdateError> failure;
    bool ignoresCancellation = false;

    // Atomic because two threads share them: the test writes released and the preparation reads
    // it, while the others go from the preparation to the test.
    std::atomic<bool> started { false };
    std::atomic<bool> reported { false };
    std::atomic<bool> released { false };
    std::atomic<bool> ended { false };
    std::atomic<bool> offMainThread { false };
    std::atomic<bool> sawCancellation { false };
};

QCoro::Task<UpdateResult<void>> runScript(
    std::shared_ptr<Script> script, UpdateArchiveDownload::ReportHandler report, CancellationToken token)
{
    // Stored before reported, so a test that has seen reported can rely on this value.
    script->offMainThread = !isMainThread();
    script->started = true;
    for (const UpdateSettingsState& state : script->reports)
        report(state);
    // Set once the last report has been handed over. It says nothing about delivery, which still
    // needs the main thread's event loop.
    script->reported = true;
    // Named: see Async.h on g++ 12 and temporaries inside co_await.
    const CancellationToken sleepToken = script->ignoresCancellation ? CancellationToken() : token;
    // Polls every 5 ms. A script released before its start skips the loop and ends at once. One
    // that ignores cancellation leaves only through released, so its test has to set that or the
    // preparation runs on without end.
    while (!script->released && (script->ignoresCancellation || !token.isCancelled()))
        co_await sleepFor(5ms, sleepToken);
    // Taken before ended is set, so a test that waits for ended reads the final value.
    script->sawCancellation = token.isCancelled();
    for (const UpdateSettingsState& state : script->lateReports)
        report(state);
    // Set before the co_return, so the outcome is still on its way when a test sees it. Tests that
    // expect silence therefore spin the event loop after waiting for this flag.
    script->ended = true;
    // Checked before failure, so a real cancellation wins over a scripted error. A script that
    // ignores cancellation passes on to its own ending, even success.
    if (token.isCancelled() && !script->ignoresCancellation)
        co_return UpdateError::cancellation();
    if (script->failure) {
        // A copy: g++ 12 moves from what co_return names.
        UpdateError failure = *script->failure;
        co_return failure;
    }
    co_return UpdateResult<void>();
}

UpdateArchiveDownload::Operation scripted(std::shared_ptr<Script> script)
{
    // The lambda is no coroutine itself: it passes the shared pointer by value into runScript,
    // whose frame then keeps the script alive however long the operation object or the test's own
    // pointer lasts.
    return [script](DownloadedUpdateArchive, UpdateArchiveDownload::ReportHandler report, CancellationToken token) {
        return runScript(script, std::move(report), std::move(token));
    };
}

// The fill byte goes into the 64 signature bytes, so archives made with 'a' and 'b' differ
// although their address, size and key are the same. The signature need not verify, as scripted
// preparations ignore the archive.
DownloadedUpdateArchive archiveNamed(const QString& folder, char fill)
{
    const auto made = DownloadedUpdateArchive::make(QUrl(u"https://downloads.vendrel.example/Vendrel-2.0.zip"_s),
        QByteArray(64, fill), 1000, folder, QByteArray(32, 'k'));
    // A fatal assertion cannot be used in a function that returns a value, so a failure is
    // recorded and the test goes on with an empty archive.
    EXPECT_TRUE(made);
    return made.value_or(DownloadedUpdateArchive {});
}

// Records what the download publishes.
class UpdateArchiveDownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        download = std::make_unique<UpdateArchiveDownload>();
        // Neither handler takes a lock. They rely on being called on the main thread, where the
        // tests also read the vectors.
        download->onStateChange = [this](const UpdateSettingsState& state) { states.push_back(state); };
        download->onCompletion = [this](const UpdateResult<QString>& outcome) { outcomes.push_back(outcome); };
    }

    // Lets the queued reports of a preparation that has sent them arrive.
    void settle(const Script& script)
    {
        // A fatal failure here leaves only this helper, and the test that called it continues.
        ASSERT_TRUE(test::waitUntil([&] { return script.reported.load(); }));
        test::spinEventLoop(50ms);
    }

    // Counts the outcomes since the vector was last cleared, so a test that runs the download
    // twice clears it in between or asks for a higher number.
    void waitForOutcomes(std::size_t count)
    {
        ASSERT_TRUE(test::waitUntil([&] { return outcomes.size() >= count; })) << outcomes.size() << " outcomes";
    }

    test::TestSandbox sandbox;
    // Initialised from sandbox, so it has to stay declared after it.
    const QString cache = sandbox.path("UpdateArchives/production");
    std::unique_ptr<UpdateArchiveDownload> download;
    std::vector<UpdateSettingsState> states;
    std::vector<UpdateResult<QString>> outcomes;
};

TEST_F(UpdateArchiveDownloadTest, StartsIdleWithoutAnArchive)
{
    EXPECT_EQ(download->state(), UpdateSettingsState::idle());
    EXPECT_EQ(download->progress(), UpdateDownloadProgress {});
    EXPECT_FALSE(download->archive());
    EXPECT_FALSE(download->isRunning());
}

// Reports arrive queued and may overtake each other: the count never goes
// back, and nothing replaces verifying but the end.
TEST_F(UpdateArchiveDownloadTest, ReportsArePublishedInOrderAndNeverBackwards)
{
    struct Case {
        const char* name;
        std::vector<UpdateSettingsState> reported;
        std::vector<UpdateSettingsState> published; // after downloading (0 of 0)
        // What progress() gives after the reports. It can lag behind the state: in the last case
        // the state is verifying while the progress still reads 10 of 100.
        UpdateDownloadProgress progress;
    };
    // In the first case 20 is below the 30 already taken and is dropped. In the second both counts
    // are 30, which is not a step back, so the new total of 200 gets through. In the third 90 and
    // 100 exceed 10 but come after verifying, so neither is published.
    const std::vector<Case> cases = {
        { "10, 30, 20", { downloading(10), downloading(30), downloading(20) }, { downloading(10), downloading(30) },
            { 30, 100 } },
        { "an equal count is taken", { downloading(30), downloading(30, 200) },
            { downloading(30), downloading(30, 200) }, { 30, 200 } },
        { "a late download report after verifying",
            { downloading(10), UpdateSettingsState::verifying(), downloading(90), downloading(100) },
            { downloading(10), UpdateSettingsState::verifying() }, { 10, 100 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one download object. The third begins at 10 after the second ended at
        // 30, so it passes only if a start sets the count back.
        states.clear();
        outcomes.clear();
        const auto script = std::make_shared<Script>();
        script->reports = c.reported;
        const DownloadedUpdateArchive archive = archiveNamed(cache, 'a');

        ASSERT_TRUE(download->start(archive, scripted(script)));
        // No event loop has run since start(), so the first state has to be published before
        // start() returns.
        ASSERT_EQ(states.size(), 1u);
        EXPECT_EQ(states[0], downloading(0, 0));
        EXPECT_EQ(download->archive(), archive);
        settle(*script);
        EXPECT_TRUE(script->offMainThread);

        std::vector<UpdateSettingsState> expected { downloading(0, 0) };
        expected.insert(expected.end(), c.published.begin(), c.published.end());
        EXPECT_EQ(states, expected);
        EXPECT_EQ(download->state(), expected.back());
        EXPECT_EQ(download->progress(), c.progress);

        // Until here the script was held in its wait, which is what made the state during the run
        // observable.
        script->released = true;
        waitForOutcomes(1);
        EXPECT_EQ(states.back(), UpdateSettingsState::updateAvailable());
        ASSERT_EQ(outcomes.size(), 1u);
        ASSERT_TRUE(outcomes[0].ok());
        // A success carries the path of the archive's file, which the scripted preparation itself
        // never returns.
        EXPECT_EQ(outcomes[0].value(), archive.file);
        EXPECT_FALSE(download->archive());
        EXPECT_FALSE(download->isRunning());
        // The progress stays until the next start sets it back.
        EXPECT_EQ(download->progress(), c.progress);
    }
}

TEST_F(UpdateArchiveDownloadTest, ASecondStartWhileOneRunsChangesNothing)
{
    const auto first = std::make_shared<Script>();
    first->reports = { downloading(40) };
    const DownloadedUpdateArchive archive = archiveNamed(cache, 'a');
    ASSERT_TRUE(download->start(archive, scripted(first)));
    settle(*first);

    const auto second = std::make_shared<Script>();
    // The refused call brings a different archive and its own script, so a replaced archive or a
    // second run would show in the checks below.
    EXPECT_FALSE(download->start(archiveNamed(cache, 'b'), scripted(second)));
    EXPECT_EQ(download->archive(), archive);
    EXPECT_EQ(download->state(), downloading(40));
    EXPECT_EQ(download->progress(), (UpdateDownloadProgress { 40, 100 }));
    // Gives a wrongly started second preparation time to set its flag. Checked directly, the flag
    // could be false merely because the thread had not got that far.
    test::spinEventLoop(50ms);
    EXPECT_FALSE(second->started);

    first->released = true;
    waitForOutcomes(1);
    EXPECT_EQ(outcomes.size(), 1u);
}

TEST_F(UpdateArchiveDownloadTest, AFailureEndsUnableWithItsError)
{
    const auto script = std::make_shared<Script>();
    script->failure = UpdateError::urlLoading(UpdateError::CannotDecodeContentData, u"does not verify"_s);
    // Released in advance, so the preparation goes straight through to its error.
    script->released = true;
    ASSERT_TRUE(download->start(archiveNamed(cache, 'a'), scripted(script)));
    waitForOutcomes(1);

    EXPECT_EQ(states, (std::vector { downloading(0, 0), UpdateSettingsState::unable() }));
    ASSERT_FALSE(outcomes[0].ok());
    EXPECT_EQ(outcomes[0].error(), *script->failure);
    EXPECT_FALSE(download->archive());
}

// A cancellation error raised inside the preparation is a failure like any other.
TEST_F(UpdateArchiveDownloadTest, ACancellationFromInsideIsAFailure)
{
    const auto script = std::make_shared<Script>();
    // The download's own token is not cancelled here. The error merely looks like a cancellation,
    // so the end is unable with an outcome, where cancel() gives idle and no outcome.
    script->failure = UpdateError::cancellation();
    script->released = true;
    ASSERT_TRUE(download->start(archiveNamed(cache, 'a'), scripted(script)));
    waitForOutcomes(1);
    EXPECT_EQ(states.back(), UpdateSettingsState::unable());
    ASSERT_FALSE(outcomes[0].ok());
    EXPECT_TRUE(outcomes[0].error().isCancellation());
}

TEST_F(UpdateArchiveDownloadTest, CancelPublishesIdleAndNothingOfThatPreparationFollows)
{
    const auto script = std::make_shared<Script>();
    script->reports = { downloading(10) };
    // Both would be published in a running download, since 50 is above 10 and verifying may follow
    // any count. Their absence shows that the whole run is cut off, not just filtered by count.
    script->lateReports = { downloading(50), UpdateSettingsState::verifying() };
    ASSERT_TRUE(download->start(archiveNamed(cache, 'a'), scripted(script)));
    settle(*script);

    download->cancel();
    // Idle is published inside cancel(), before the event loop runs again.
    EXPECT_EQ(states.back(), UpdateSettingsState::idle());
    EXPECT_EQ(download->state(), UpdateSettingsState::idle());
    EXPECT_FALSE(download->archive());
    EXPECT_FALSE(download->isRunning());
    // The progress keeps its value.
    EXPECT_EQ(download->progress(), (UpdateDownloadProgress { 10, 100 }));

    // The cancellation reaches the preparation, which ends with a failure.
    ASSERT_TRUE(test::waitUntil([&] { return script->ended.load(); }));
    EXPECT_TRUE(script->sawCancellation);
    // Time for the late reports and the preparation's own ending to arrive, if they were going to.
    test::spinEventLoop(100ms);
    EXPECT_EQ(states, (std::vector { downloading(0, 0), downloading(10), UpdateSettingsState::idle() }));
    EXPECT_TRUE(outcomes.empty());
}

TEST_F(UpdateArchiveDownloadTest, AStartAfterACancelDropsTheFirstPreparationsOutcome)
{
    // The first one goes on after the cancel and even succeeds.
    const auto first = std::make_shared<Script>();
    first->ignoresCancellation = true;
    // 999 is far above the 5 of the second run, so the rule against going backwards would not hold
    // it back. Only telling the two runs apart does.
    first->lateReports = { downloading(999), UpdateSettingsState::verifying() };
    const DownloadedUpdateArchive firstArchive = archiveNamed(cache, 'a');
    ASSERT_TRUE(download->start(firstArchive, scripted(first)));
    settle(*first);
    download->cancel();

    const auto second = std::make_shared<Script>();
    second->reports = { downloading(5) };
    const DownloadedUpdateArchive secondArchive = archiveNamed(cache, 'b');
    // Drops the first run's states, so the list compared below belongs to the second run alone.
    states.clear();
    ASSERT_TRUE(download->start(secondArchive, scripted(second)));
    settle(*second);

    // The second script is still waiting, so anything that arrives during the following spin can
    // only come from the first.
    first->released = true;
    ASSERT_TRUE(test::waitUntil([&] { return first->ended.load(); }));
    test::spinEventLoop(100ms);
    EXPECT_EQ(states, (std::vector { downloading(0, 0), downloading(5) }));
    EXPECT_TRUE(outcomes.empty());
    EXPECT_EQ(download->archive(), secondArchive);

    second->released = true;
    waitForOutcomes(1);
    EXPECT_EQ(states.back(), UpdateSettingsState::updateAvailable());
    ASSERT_EQ(outcomes.size(), 1u);
    ASSERT_TRUE(outcomes[0].ok());
    EXPECT_EQ(outcomes[0].value(), secondArchive.file);
}

// A preparation may finish its work on the main thread (the owner records
// the result there) and end there.
QCoro::Task<UpdateResult<void>> endOnTheMainThread(
    std::shared_ptr<std::atomic<int>> steps, UpdateArchiveDownload::ReportHandler report)
{
    // One step counts for being off the main thread here and one for being on it after the resume.
    // A correct run adds 2, so two runs give 4.
    if (!isMainThread())
        steps->fetch_add(1);
    report(UpdateSettingsState::verifying());
    co_await resumeOnMainThread();
    if (isMainThread())
        steps->fetch_add(1);
    co_return UpdateResult<void>();
}

TEST_F(UpdateArchiveDownloadTest, APreparationThatEndsOnTheMainThread)
{
    const auto steps = std::make_shared<std::atomic<int>>(0);
    UpdateArchiveDownload::Operation operation
        = [steps](DownloadedUpdateArchive, UpdateArchiveDownload::ReportHandler report, CancellationToken) {
              return endOnTheMainThread(steps, std::move(report));
          };
    const DownloadedUpdateArchive archive = archiveNamed(cache, 'a');
    ASSERT_TRUE(download->start(archive, operation));
    waitForOutcomes(1);
    EXPECT_EQ(steps->load(), 2);
    // The verifying report was queued from the other thread before the preparation moved to the
    // main one. The order here shows that the outcome does not overtake it.
    EXPECT_EQ(states,
        (std::vector { downloading(0, 0), UpdateSettingsState::verifying(), UpdateSettingsState::updateAvailable() }));
    ASSERT_TRUE(outcomes[0].ok());
    EXPECT_EQ(outcomes[0].value(), archive.file);

    // The next one starts as usual.
    outcomes.clear();
    // The same archive and operation are used again, which works because start() received copies.
    ASSERT_TRUE(download->start(archive, operation));
    waitForOutcomes(1);
    EXPECT_EQ(steps->load(), 4);
}

TEST_F(UpdateArchiveDownloadTest, ReleasingTheOwnerWhileItRunsCallsNothingAfterwards)
{
    const auto script = std::make_shared<Script>();
    script->lateReports = { downloading(50) };
    ASSERT_TRUE(download->start(archiveNamed(cache, 'a'), scripted(script)));
    settle(*script);
    // The handlers capture the fixture, which outlives the download, so a call made after this
    // point would still land in the vectors and be seen.
    download.reset();

    script->released = true;
    ASSERT_TRUE(test::waitUntil([&] { return script->ended.load(); }));
    test::spinEventLoop(100ms);
    // The preparation was not cancelled; its outcome found no one.
    EXPECT_FALSE(script->sawCancellation);
    EXPECT_EQ(states, (std::vector { downloading(0, 0) }));
    EXPECT_TRUE(outcomes.empty());
}

// The default preparation on the download's own thread, against a real archive.
class UpdateArchiveDownloadPrepareTest : public test::HttpsDownloadTest {
protected:
    void SetUp() override
    {
        test::HttpsDownloadTest::SetUp();
        const QString built = sandbox.path("built.zip");
        test::TestArchiveWriter(built).file("bin/vendrel", QByteArray(300 * 1024, 'v'), 0755);
        QFile file(built);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        bytes = file.readAll();
        // The handler reads bytes from the fixture at request time. Paths other than the archive's
        // get a 404, and a test may install another handler before it starts the download.
        server.setHandler([this](const Server::Request& request) {
            return request.path == "/Vendrel-2.0.zip" ? Server::reply(200, bytes) : Server::reply(404);
        });
        // Signature and size are taken from the very bytes the server sends, so both checks pass
        // for an undamaged transfer.
        const auto made = DownloadedUpdateArchive::make(
            server.url("/Vendrel-2.0.zip"), key.sign(bytes), bytes.size(), cache, key.publicKey());
        ASSERT_TRUE(made);
        archive = *made;

        // Counted, so that no test ends while a preparation still runs on its
        // thread (a released or cancelled one runs to its end).
        download.setPrepare([inner = UpdateArchiveDownload::defaultPrepare(trustingPolicy()), running = running](
                                DownloadedUpdateArchive archive, UpdateArchiveDownload::ReportHandler report,
                                CancellationToken token) {
            // Copies of inner and running go into the coroutine's frame, which can outlive a
            // download that is released while it runs.
            return counted(inner, running, std::move(archive), std::move(report), std::move(token));
        });
        download.onStateChange = [this](const UpdateSettingsState& state) { states.push_back(state); };
        download.onCompletion = [this](const UpdateResult<QString>& outcome) { outcomes.push_back(outcome); };
    }

    void TearDown() override
    {
        // The count drops shortly before the coroutine returns, so zero means that the work is
        // done but not yet that its thread has ended.
        EXPECT_TRUE(test::waitUntil([&] { return running->count.load() == 0; }, 60s));
        // Then the threads themselves end (QThread objects go on the main thread,
        // so none is deleted between the test and the wait).
        std::vector<QPointer<QThread>> threads;
        {
            // Copied under the lock and waited for without it, so the waits below do not block a
            // preparation that is adding its thread.
            const std::lock_guard lock(running->mutex);
            threads = running->threads;
        }
        for (const QPointer<QThread>& thread : threads) {
            // A QPointer turns null when its QThread is deleted, so threads already gone are
            // skipped.
            if (thread) {
                EXPECT_TRUE(thread->wait(QDeadlineTimer(60s)));
            }
        }
    }

    // The preparations running, and the threads they ran on.
    struct Running {
        std::atomic<int> count = 0;
        // Guards threads only, as the count is atomic.
        std::mutex mutex;
        std::vector<QPointer<QThread>> threads;
    };

    // Wraps the real preparation. The bookkeeping sits inside the coroutine so that
    // currentThread() is the thread the preparation runs on. It is static and takes everything by
    // value, so it does not depend on the fixture.
    static QCoro::Task<UpdateResult<void>> counted(UpdateArchiveDownload::Operation inner,
        std::shared_ptr<Running> running, DownloadedUpdateArchive archive, UpdateArchiveDownload::ReportHandler report,
        CancellationToken token)
    {
        ++running->count;
        {
            const std::lock_guard lock(running->mutex);
            running->threads.emplace_back(QThread::currentThread());
        }
        auto result = co_await inner(std::move(archive), std::move(report), std::move(token));
        --running->count;
        co_return result;
    }

    std::shared_ptr<Running> running = std::make_shared<Running>();
    test::Ed25519KeyPair key;
    QByteArray bytes;
    const QString cache = sandbox.path("UpdateArchives/production");
    DownloadedUpdateArchive archive;
    UpdateArchiveDownload download;
    std::vector<UpdateSettingsState> states;
    std::vector<UpdateResult<QString>> outcomes;
};

TEST_F(UpdateArchiveDownloadPrepareTest, DownloadsAndVerifiesOffTheMainThread)
{
    ASSERT_TRUE(download.start(archive));
    ASSERT_TRUE(test::waitUntil([&] { return !outcomes.empty(); }, 60s));
    ASSERT_TRUE(outcomes[0].ok()) << outcomes[0].error().logText().toStdString();
    EXPECT_EQ(outcomes[0].value(), archive.file);
    EXPECT_TRUE(archive.isValidFile(archive.file));

    // downloading (0 of 0), growing progress up to the whole, verifying, available.
    ASSERT_GE(states.size(), 4u);
    EXPECT_EQ(states.front(), downloading(0, 0));
    const quint64 size = quint64(bytes.size());
    // Indexed from the end because the number of progress reports in between depends on how the
    // data arrives, while the last three states are fixed.
    EXPECT_EQ(states[states.size() - 3], downloading(size, size));
    EXPECT_EQ(states[states.size() - 2], UpdateSettingsState::verifying());
    EXPECT_EQ(states.back(), UpdateSettingsState::updateAvailable());
    EXPECT_EQ(download.progress(), (UpdateDownloadProgress { size, size }));

    // Already there and valid: nothing between downloading (0 of 0) and available.
    states.clear();
    outcomes.clear();
    ASSERT_TRUE(download.start(archive));
    ASSERT_TRUE(test::waitUntil([&] { return !outcomes.empty(); }, 60s));
    EXPECT_TRUE(outcomes[0].ok());
    EXPECT_EQ(states, (std::vector { downloading(0, 0), UpdateSettingsState::updateAvailable() }));
    // One request over both starts: the second found the valid file in the cache and did not
    // contact the server.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(UpdateArchiveDownloadPrepareTest, CancelStopsTheDownload)
{
    // Replaces the handler from SetUp, so that the download is still running when the cancel
    // comes.
    server.setHandler([](const Server::Request&) { return Server::stalled(); });
    ASSERT_TRUE(download.start(archive));
    // Waits for the request to reach the server. Without this the cancel could come before the
    // transfer had begun and would test less.
    ASSERT_TRUE(test::waitUntil([&] { return server.requests().size() == 1; }, 60s));
    download.cancel();
    EXPECT_EQ(states.back(), UpdateSettingsState::idle());
    test::spinEventLoop(300ms);
    EXPECT_TRUE(outcomes.empty());
    EXPECT_FALSE(QFile::exists(archive.file));
    // Nothing at all is left in the cache folder, so a partial file under another name would fail
    // here too.
    EXPECT_EQ(test::folderEntries(cache), QStringList());
}

} // namespace
