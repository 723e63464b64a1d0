/*
 * Checks the coroutine helpers for sleeping, waiting for a network reply, running work on a queue,
 * sharing one run among callers and returning to the main thread, along with the cancellation they
 * build on. A test typically starts a task, spins the event loop through finishes() until it is
 * ready, and then takes the result with QCoro::waitFor. Cancellation flows from a source through
 * its token into the awaited operation. The coroutine lambdas capture nothing and take what they
 * need as parameters, because parameters live in the coroutine frame while a temporary closure is
 * gone after the call.
 */
#include "Shared/Concurrency/Async.h"
#include "support/TestSandbox.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <latch>

using namespace std::chrono_literals;

namespace {

// Runs `task` on the event loop until it ends (or the time-out passes).
template <class T> bool finishes(QCoro::Task<T>& task, std::chrono::milliseconds timeout = 10s)
{
    // Only polls the task, so its result or exception is still there for QCoro::waitFor. On a
    // time-out it returns false and leaves the task running, which turns a hang into a failed
    // assertion.
    return vx::test::waitUntil([&] { return task.isReady(); }, timeout);
}

} // namespace

TEST(CancellableSleep, SleepsTheWholeTimeWithoutCancellation)
{
    QElapsedTimer clock;
    clock.start();
    auto task = []() -> QCoro::Task<bool> { co_return co_await vx::sleepFor(50ms); }();
    ASSERT_TRUE(finishes(task));
    // True means that the sleep ran its full length; a cancelled one gives false.
    EXPECT_TRUE(QCoro::waitFor(task));
    EXPECT_GE(clock.elapsed(), 50);
}

TEST(CancellableSleep, CancellationEndsItEarly)
{
    // Copies of a source share one state: the thread below cancels its own copy, and the token
    // taken from this one sees it.
    vx::CancellationSource source;
    QElapsedTimer clock;
    clock.start();
    auto task = [](vx::CancellationToken token) -> QCoro::Task<bool> { co_return co_await vx::sleepFor(60s, token); }(
                                                    source.token());
    // Gives the sleep time to begin, so that the cancellation meets a suspended coroutine.
    vx::test::spinEventLoop(20ms);
    EXPECT_FALSE(task.isReady());
    // From another thread, as a shutdown would.
    std::thread([source]() mutable { source.cancel(); }).join();
    // Both this time-out and the 30 second bound below are shorter than the 60 second sleep, so a
    // sleep that simply ran out could not pass.
    ASSERT_TRUE(finishes(task, 20s));
    EXPECT_FALSE(QCoro::waitFor(task));
    EXPECT_LT(clock.elapsed(), 30'000);
}

TEST(CancellableSleep, AnAlreadyCancelledTokenDoesNotSleep)
{
    vx::CancellationSource source;
    source.cancel();
    auto task = [](vx::CancellationToken token) -> QCoro::Task<bool> { co_return co_await vx::sleepFor(60s, token); }(
                                                    source.token());
    // Checked without spinning the event loop: the coroutine has to finish within the call that
    // started it.
    EXPECT_TRUE(task.isReady());
    EXPECT_FALSE(QCoro::waitFor(task));
}

namespace {

// A loopback HTTP server that answers only when told to.
class SilentServer {
public:
    SilentServer()
    {
        // Port 0 lets the system pick a free port, which url() then reads back. gtest's ASSERT
        // macros cannot be used in a constructor, hence EXPECT.
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            // One signal may stand for several waiting connections, so they are taken until none
            // is left. The sockets stay owned by the server, and the list only points to them.
            while (QTcpSocket* s = server.nextPendingConnection())
                sockets.append(s);
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/feed").arg(server.serverPort())); }
    // Writes to the connections accepted so far, so a test first waits until there is one. The
    // length header matches the body, which lets the client finish without waiting for the
    // connection to close.
    void answer(const QByteArray& body)
    {
        for (QTcpSocket* s : std::as_const(sockets)) {
            s->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size())
                + "\r\nConnection: close\r\n\r\n" + body);
            s->flush();
        }
    }
    QTcpServer server;
    QList<QTcpSocket*> sockets;
};

} // namespace

TEST(CancellableReply, CancellingAbortsAPendingRequest)
{
    SilentServer server;
    QNetworkAccessManager manager;
    vx::CancellationSource source;
    QNetworkReply* reply = manager.get(QNetworkRequest(server.url()));
    auto task = vx::waitForReply(reply, source.token());
    // Waits until the request has reached the server, so that the cancellation hits one that is
    // really under way.
    ASSERT_TRUE(vx::test::waitUntil([&] { return !server.sockets.isEmpty(); }));
    vx::test::spinEventLoop(20ms);
    EXPECT_FALSE(task.isReady());
    source.cancel();
    ASSERT_TRUE(finishes(task));
    QNetworkReply* finished = QCoro::waitFor(task);
    // The awaited value is the caller's own reply. It still exists after the abort, and the caller
    // has to delete it.
    ASSERT_EQ(finished, reply);
    EXPECT_EQ(reply->error(), QNetworkReply::OperationCanceledError);
    reply->deleteLater();
}

TEST(CancellableReply, AnsweredRequestsAreUntouchedByTheToken)
{
    SilentServer server;
    QNetworkAccessManager manager;
    vx::CancellationSource source;
    QNetworkReply* reply = manager.get(QNetworkRequest(server.url()));
    auto task = vx::waitForReply(reply, source.token());
    ASSERT_TRUE(vx::test::waitUntil([&] { return !server.sockets.isEmpty(); }));
    server.answer("<rss/>");
    ASSERT_TRUE(finishes(task));
    EXPECT_EQ(reply->error(), QNetworkReply::NoError);
    // The whole body is still unread, so waiting for the reply does not consume it.
    EXPECT_EQ(reply->readAll(), QByteArray("<rss/>"));
    source.cancel(); // too late to matter, and harmless
    // Lets an abort that might have been queued run before the error is checked again.
    vx::test::spinEventLoop(20ms);
    EXPECT_EQ(reply->error(), QNetworkReply::NoError);
    reply->deleteLater();
}

TEST(CancellableReply, AnAlreadyCancelledTokenAbortsAtOnce)
{
    SilentServer server;
    QNetworkAccessManager manager;
    vx::CancellationSource source;
    source.cancel();
    QNetworkReply* reply = manager.get(QNetworkRequest(server.url()));
    auto task = vx::waitForReply(reply, source.token());
    // The server sends no answer in this test, so only the token can end the wait.
    ASSERT_TRUE(finishes(task));
    EXPECT_EQ(reply->error(), QNetworkReply::OperationCanceledError);
    reply->deleteLater();
}

TEST(QueueAwait, RunsOnTheQueueAndResumesOnTheAwaitingThread)
{
    vx::SerialQueue queue("com.vendrel.test.await");
    auto task = [](vx::SerialQueue& q) -> QCoro::Task<std::pair<bool, bool>> {
        const auto whoRuns = [] { return std::this_thread::get_id(); };
        // The result is empty if the work was skipped, so it is tested before it is read.
        const auto worker = co_await vx::runOn(q, whoRuns);
        // Evaluated after the resume: had the coroutine continued on the queue's thread, both IDs
        // would be equal and this would be false.
        const bool ranElsewhere = worker && *worker != std::this_thread::get_id();
        co_return std::pair { ranElsewhere, vx::isMainThread() };
    }(queue);
    ASSERT_TRUE(finishes(task));
    const auto [ranElsewhere, backOnMain] = QCoro::waitFor(task);
    EXPECT_TRUE(ranElsewhere);
    EXPECT_TRUE(backOnMain);
}

TEST(QueueAwait, CancelledWorkIsSkippedAndTheCallerResumesAtOnce)
{
    vx::SerialQueue queue("com.vendrel.test.cancel");
    std::latch release(1);
    queue.async([&release] { release.wait(); }); // keeps the queue busy
    vx::CancellationSource source;
    // Shared ownership keeps the flag alive for the work item, whenever the queue gets to it or
    // drops it.
    auto ran = std::make_shared<std::atomic<bool>>(false);
    auto task = [](vx::SerialQueue& q, vx::CancellationToken token,
                    std::shared_ptr<std::atomic<bool>> ran) -> QCoro::Task<bool> {
        auto work = [ran] { *ran = true; };
        co_return co_await vx::runOn(q, work, token);
    }(queue, source.token(), ran);
    // The work is stuck behind the blocked item, so the task is still waiting when it is
    // cancelled.
    vx::test::spinEventLoop(20ms);
    EXPECT_FALSE(task.isReady());
    source.cancel();
    ASSERT_TRUE(finishes(task)); // while the queue is still blocked
    EXPECT_FALSE(QCoro::waitFor(task));
    release.count_down();
    // Lets the queue pass the point where the cancelled item would have had its turn. Without
    // this, the flag could be false merely because the work was late.
    queue.drain();
    EXPECT_FALSE(*ran);
}

TEST(QueueAwait, ErrorsOfTheWorkReachTheCoroutine)
{
    vx::SerialQueue queue("com.vendrel.test.error");
    auto task = [](vx::SerialQueue& q) -> QCoro::Task<QString> {
        try {
            auto failing = []() -> int { throw std::runtime_error("disk gone"); };
            // The exception is thrown on the queue's thread and comes out of this co_await, where
            // an ordinary catch can handle it.
            co_await vx::runOn(q, failing);
        } catch (const std::runtime_error& e) {
            co_return QString::fromLatin1(e.what());
        }
        co_return QString();
    }(queue);
    ASSERT_TRUE(finishes(task));
    EXPECT_EQ(QCoro::waitFor(task), QStringLiteral("disk gone"));
}

TEST(SharedTask, SeveralCallersAwaitOneRun)
{
    int runs = 0;
    auto work = [](int* runs) -> QCoro::Task<int> {
        // Counts before the first suspension, so a second run would show even if it did not
        // finish.
        ++*runs;
        co_await vx::sleepFor(30ms);
        co_return 42;
    };
    vx::SharedTask<int> shared(work(&runs));
    // Takes the shared task by value: each caller awaits its own copy, and the copies stand for
    // the same run.
    auto caller = [](vx::SharedTask<int> t) -> QCoro::Task<int> { co_return co_await t; };
    auto a = caller(shared);
    auto b = caller(shared);
    EXPECT_FALSE(shared.isFinished());
    ASSERT_TRUE(finishes(a));
    ASSERT_TRUE(finishes(b));
    EXPECT_EQ(QCoro::waitFor(a), 42);
    EXPECT_EQ(QCoro::waitFor(b), 42);
    EXPECT_EQ(runs, 1);
    auto late = caller(shared); // finished: answers at once
    EXPECT_TRUE(late.isReady());
    EXPECT_EQ(QCoro::waitFor(late), 42);
}

TEST(SharedTask, CancelReachesTheWorkAndErrorsReachEveryCaller)
{
    vx::CancellationSource source;
    auto work = [](vx::CancellationToken token) -> QCoro::Task<void> {
        if (!co_await vx::sleepFor(60s, token))
            throw std::runtime_error("cancelled");
    };
    // The source goes in as well as its token, so that shared.cancel() reaches the sleep inside
    // the work. The sleep then returns false, the work throws, and both callers catch the same
    // error.
    vx::SharedTask<void> shared(work(source.token()), source);
    auto caller = [](vx::SharedTask<void> t) -> QCoro::Task<bool> {
        try {
            co_await t;
        } catch (const std::runtime_error&) {
            co_return false;
        }
        co_return true;
    };
    auto a = caller(shared);
    auto b = caller(shared);
    shared.cancel();
    ASSERT_TRUE(finishes(a));
    ASSERT_TRUE(finishes(b));
    EXPECT_FALSE(QCoro::waitFor(a));
    EXPECT_FALSE(QCoro::waitFor(b));
}

TEST(MainThreadHop, ComesBackFromAWorkerThread)
{
    QThread worker;
    worker.start();
    QObject anchor;
    // Calls invoked on this object now run in the worker's event loop, which puts the start of the
    // coroutine off the main thread.
    anchor.moveToThread(&worker);
    std::atomic<bool> startedOnWorker { false };
    std::atomic<bool> endedOnMain { false };
    std::atomic<bool> done { false };
    QMetaObject::invokeMethod(&anchor, [&] {
        // The returned task is dropped and the coroutine goes on by itself, so the test can follow
        // it only through the flags. The last one is set after the other two, which makes them
        // final once it is seen.
        [](std::atomic<bool>* a, std::atomic<bool>* b, std::atomic<bool>* d) -> QCoro::Task<> {
            *a = !vx::isMainThread();
            co_await vx::resumeOnMainThread();
            *b = vx::isMainThread();
            *d = true;
        }(&startedOnWorker, &endedOnMain, &done);
    });
    // Spinning the main event loop is also what lets the coroutine resume there.
    EXPECT_TRUE(vx::test::waitUntil([&] { return done.load(); }));
    EXPECT_TRUE(startedOnWorker);
    EXPECT_TRUE(endedOnMain);
    worker.quit();
    // A QThread must not be destroyed while it is still running.
    worker.wait();
}

TEST(Cancellation, CallbacksRunOnceAndStopWhenUnregistered)
{
    vx::CancellationSource source;
    int calls = 0;
    // The returned registration has to be kept: the callback counts only while it lives. The one
    // in the block below ends before the cancellation, so its callback is not run.
    auto kept = source.token().onCancel([&] { ++calls; });
    int droppedCalls = 0;
    {
        auto dropped = source.token().onCancel([&] { ++droppedCalls; });
    }
    EXPECT_FALSE(source.token().isCancelled());
    source.cancel();
    source.cancel();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(droppedCalls, 0);
    EXPECT_TRUE(source.token().isCancelled());
    int late = 0;
    // On a token that is already cancelled the callback runs inside onCancel itself, before the
    // registration is returned.
    auto afterwards = source.token().onCancel([&] { ++late; }); // runs right away
    EXPECT_EQ(late, 1);
    // A token made without a source has nothing that could cancel it.
    EXPECT_FALSE(vx::CancellationToken().canBeCancelled());
}
