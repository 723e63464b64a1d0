#include "Shared/Persistence/StoreConnection.h"

#include "support/TestSandbox.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace vx;

namespace {

// The order in which turns were entered and left, written from two threads.
class TurnLog {
public:
    void note(const QString& event)
    {
        {
            std::lock_guard lock(mutex_);
            events_ << event;
        }
        changed_.notify_all();
    }
    void waitFor(const QString& event)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return events_.contains(event); });
    }
    QStringList events()
    {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    QStringList events_;
};

// A background job that runs `count` short steps back to back, each in its
// own background turn, on its own thread and connection.
std::thread backgroundSteps(const QString& path, TurnLog& log, int count)
{
    return std::thread([path, &log, count] {
        auto connection = StoreConnection::open(path, StoreConnection::Mode::ReadWrite);
        ASSERT_TRUE(connection.ok());
        for (int step = 1; step <= count; ++step) {
            WriteTurn turn((*connection)->database(), WriteTurn::Kind::Background);
            log.note(QStringLiteral("B%1 in").arg(step));
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            log.note(QStringLiteral("B%1 out").arg(step));
        }
    });
}

// A foreground writer that arrives while a background step runs goes next:
// the background job does not take the store again ahead of it.
TEST(WriteTurns, AForegroundWriterGoesRightAfterTheBackgroundStepItWaitedFor)
{
    test::TestSandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("store.sqlite"));
    auto connection = StoreConnection::open(path, StoreConnection::Mode::ReadWrite);
    ASSERT_TRUE(connection.ok());
    TurnLog log;
    std::thread background = backgroundSteps(path, log, 3);
    log.waitFor(QStringLiteral("B1 in"));
    {
        WriteTurn turn((*connection)->database(), WriteTurn::Kind::Foreground);
        log.note(QStringLiteral("F in"));
    }
    background.join();
    const QStringList events = log.events();
    EXPECT_EQ(events.indexOf(QStringLiteral("F in")), events.indexOf(QStringLiteral("B1 out")) + 1)
        << qPrintable(events.join(QStringLiteral(", ")));
}

// Foreground turns nest, and a background step that waited for them gets the
// store before the next foreground writer.
TEST(WriteTurns, ForegroundTurnsNestAndAWaitingBackgroundStepIsServedNext)
{
    test::TestSandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("store.sqlite"));
    auto connection = StoreConnection::open(path, StoreConnection::Mode::ReadWrite);
    ASSERT_TRUE(connection.ok());
    TurnLog log;
    std::thread background;
    {
        WriteTurn outer((*connection)->database(), WriteTurn::Kind::Foreground);
        {
            WriteTurn inner((*connection)->database(), WriteTurn::Kind::Foreground); // would deadlock if it waited
        }
        background = backgroundSteps(path, log, 1);
        // Gives the background job time to start waiting; the order below
        // holds however long it takes.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        log.note(QStringLiteral("F1 out"));
    }
    log.waitFor(QStringLiteral("B1 in"));
    {
        WriteTurn next((*connection)->database(), WriteTurn::Kind::Foreground);
        log.note(QStringLiteral("F2 in"));
    }
    background.join();
    EXPECT_EQ(log.events(),
        (QStringList { QStringLiteral("F1 out"), QStringLiteral("B1 in"), QStringLiteral("B1 out"),
            QStringLiteral("F2 in") }));
}

} // namespace
