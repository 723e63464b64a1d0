// The reveal as the application wires it: the file manager's own default
// revealer on the session bus. For this suite the session bus is a private
// one, started before any test and named by DBUS_SESSION_BUS_ADDRESS, with
// the recording file manager on it, so no test here can reach the user's
// desktop.

#include "TaskListStoreWindow.h"

#include <QDBusConnectionInterface>

#include <gtest/gtest.h>

namespace vx::test {
namespace {

    class PrivateSessionBusEnvironment : public ::testing::Environment {
    public:
        void SetUp() override
        {
            sandbox = std::make_unique<TestSandbox>();
            bus = std::make_unique<PrivateSessionBus>(*sandbox, QStringLiteral("vx-session-bus"));
            ASSERT_TRUE(bus->isConnected()) << "no private message bus (is dbus-daemon installed?)";
            qputenv("DBUS_SESSION_BUS_ADDRESS", bus->address().toUtf8());
            ASSERT_TRUE(bus->registerFileManager(fileManager));
        }
        void TearDown() override
        {
            bus.reset();
            sandbox.reset();
        }

        std::unique_ptr<TestSandbox> sandbox;
        std::unique_ptr<PrivateSessionBus> bus;
        FakeFileManager fileManager;
    };

    PrivateSessionBusEnvironment* const sessionBus = static_cast<PrivateSessionBusEnvironment*>(
        ::testing::AddGlobalTestEnvironment(new PrivateSessionBusEnvironment));

    class TaskListRevealOnTheSessionBus : public TaskListStoreWindow {
    protected:
        TaskListRevealOnTheSessionBus()
        {
            // No opener and no revealer given: the file manager makes its own,
            // as it does in the application.
            useDesktopHooks({}, {});
        }
    };

    TEST_F(TaskListRevealOnTheSessionBus, ADoubleClickReachesTheDesktopsFileManager)
    {
        // The application's session bus is the private one.
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
        ASSERT_TRUE(QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("org.freedesktop.FileManager1")));

        const auto [id, file] = storeFinishedFile("episode.bin");
        auto store = startedStoreSeeding({ id });
        auto list = makeList(*store);
        ASSERT_EQ(list->tasks().size(), 1);
        sessionBus->fileManager.calls.clear();

        doubleClick(*list, cardPoint(*list, id.rawValue));
        settle(*store);
        ASSERT_TRUE(waitUntil([] { return !sessionBus->fileManager.calls.isEmpty(); }));
        ASSERT_EQ(sessionBus->fileManager.calls.size(), 1);
        EXPECT_EQ(sessionBus->fileManager.calls[0].first, QStringLiteral("ShowItems"));
        EXPECT_EQ(sessionBus->fileManager.calls[0].second,
            QStringList { QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) });
        EXPECT_TRUE(fileManagerOnBus.calls.isEmpty()) << "the test's own bus was used";
    }

} // namespace
} // namespace vx::test
