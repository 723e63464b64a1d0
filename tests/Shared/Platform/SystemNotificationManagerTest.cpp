/*
 * Posts notifications through the manager and checks what reaches a fake server over a private
 * D-Bus. The fixture links server and client to that bus with separate connections and builds a
 * new manager for each test. A test posts, waits until the fake has recorded the calls, then reads
 * the recorded fields, the manager's postFinished signal or the captured log. The last test does
 * without the fixture and gives the manager an unconnected bus.
 */
#include "PlatformTestSupport.h"

#include "Shared/Config/UserDefaults.h"
#include "Shared/Platform/Notifications/SystemNotificationManager.h"

#include "support/TestSandbox.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace vx;

namespace {

// Stands in for the desktop's notification server on a private bus.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Notify fills this by position, so the fields must stay in the order of its parameters.
    struct Call {
        QString appName;
        uint replacesId;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout;
    };
    QList<Call> calls;
    int capabilityRequests = 0;

public Q_SLOTS:
    // QtDBus picks the slot by name and by the D-Bus signature of its parameter types, so changing
    // a type here makes the client's call fail with an error reply.
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
        const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout)
    {
        calls.append({ appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout });
        // The size after the append serves as the notification id: 1 for the first call, 2 for the
        // second, so never 0.
        return uint(calls.size());
    }
    QStringList GetCapabilities()
    {
        ++capabilityRequests;
        return { QStringLiteral("body"), QStringLiteral("body-markup"), QStringLiteral("sound") };
    }
};

class NotificationsOnPrivateBus : public ::testing::Test {
protected:
    // The object and the service name are registered before the manager exists, so whatever it
    // sends already has a receiver. A skip or a failed assertion here keeps the test body from
    // running with a null manager.
    void SetUp() override
    {
        if (!bus.isRunning())
            GTEST_SKIP() << "dbus-daemon could not be started";
        serverConnection = bus.connect(QStringLiteral("vx-fake-notification-server"));
        ASSERT_TRUE(serverConnection.isConnected());
        ASSERT_TRUE(serverConnection.registerObject(
            QStringLiteral("/org/freedesktop/Notifications"), &server, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(serverConnection.registerService(QStringLiteral("org.freedesktop.Notifications")));
        clientConnection = bus.connect(QStringLiteral("vx-notification-client"));
        ASSERT_TRUE(clientConnection.isConnected());
        manager = std::make_unique<SystemNotificationManager>(
            defaults, clientConnection, QStringLiteral("Vendrel Qiv"), QStringLiteral("com.vendrel.client-macOS"));
    }

    // Accepts more than count, so a test that must rule out extra posts also has to check the size
    // itself.
    bool waitForPosts(int count)
    {
        return test::waitUntil([&] { return server.calls.size() >= count; });
    }

    // Members are destroyed in reverse order: the manager goes before the connections, server and
    // bus it works with. The sandbox comes first because defaults takes its path from it.
    test::TestSandbox sandbox;
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(sandbox.path("prefs.ini"));
    test::PrivateBus bus;
    FakeNotificationServer server;
    // QDBusConnection has no default constructor, so both members start as placeholders that SetUp
    // assigns over.
    QDBusConnection serverConnection { QString() };
    QDBusConnection clientConnection { QString() };
    std::unique_ptr<SystemNotificationManager> manager;
};

TEST_F(NotificationsOnPrivateBus, DownloadCompletedCarriesItsFields)
{
    test::LogCapture log;
    // The spy has to exist before the post, or an early signal would be missed.
    QSignalSpy finished(manager.get(), &SystemNotificationManager::postFinished);
    manager->postDownloadCompletedNotification({ QStringLiteral("Big <Movie> & Co") });
    ASSERT_TRUE(waitForPosts(1));
    const auto& call = server.calls.first();
    EXPECT_EQ(call.appName, "Vendrel Qiv");
    EXPECT_EQ(call.replacesId, 0u); // never replaces an earlier one
    EXPECT_EQ(call.appIcon, "com.vendrel.client-macOS");
    EXPECT_EQ(call.summary, "Download Completed");
    // The title's <, > and & must arrive as entities, because a server with body-markup would read
    // a raw < as the start of a tag.
    EXPECT_EQ(call.body, "1 task finished downloading.\nTask [Big &lt;Movie&gt; &amp; Co] completed downloading.");
    EXPECT_TRUE(call.actions.isEmpty());
    // In the notification specification -1 leaves the expiry time to the server.
    EXPECT_EQ(call.expireTimeout, -1);
    EXPECT_EQ(call.hints.value("desktop-entry").toString(), "com.vendrel.client-macOS");
    const QString identifier = call.hints.value("x-vendrel-identifier").toString();
    EXPECT_TRUE(QRegularExpression("^download-completed-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                    .match(identifier)
                    .hasMatch())
        << identifier.toStdString();

    // The fake records the call before its reply travels back, so the signal can still be
    // outstanding here and needs its own wait.
    ASSERT_TRUE(test::waitUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(finished.first().at(0).toString(), identifier);
    EXPECT_TRUE(finished.first().at(1).toBool());
    EXPECT_TRUE(log.contains("[App] Scheduled download completed notification taskCount=1"));
}

TEST_F(NotificationsOnPrivateBus, TitlesSubtitlesAndBodiesByCount)
{
    const QStringList five { "a", "b", "c", "d", "e" };
    manager->postDownloadCompletedNotification(five);
    manager->postInsufficientDiskSpaceNotification({ "x", "y" });
    manager->postInsufficientDiskSpaceNotification({ "only" });
    // Messages from one connection arrive in the order they were sent, so calls[0] to calls[2]
    // match the three posts above.
    ASSERT_TRUE(waitForPosts(3));
    EXPECT_EQ(server.calls[0].summary, "Downloads Completed");
    // Three titles are named and the rest counted: 5 - 3 gives "2 more".
    EXPECT_EQ(server.calls[0].body, "5 tasks finished downloading.\nTasks [a, b, c] and 2 more completed downloading.");
    EXPECT_EQ(server.calls[1].summary, "Insufficient Disk Space");
    EXPECT_EQ(server.calls[1].body,
        "All downloads have been paused due to insufficient disk space.\n"
        "Tasks [x, y] were paused because disk space is insufficient.");
    EXPECT_EQ(server.calls[2].body,
        "All downloads have been paused due to insufficient disk space.\n"
        "Task [only] was paused because disk space is insufficient.");
    EXPECT_TRUE(server.calls[1].hints.value("x-vendrel-identifier").toString().startsWith("insufficient-disk-space-"));
}

TEST_F(NotificationsOnPrivateBus, SamePostTwiceGivesTwoNotifications)
{
    manager->postDownloadCompletedNotification({ "same" });
    manager->postDownloadCompletedNotification({ "same" });
    ASSERT_TRUE(waitForPosts(2));
    // The titles are equal, so the identifier must come from something other than the text.
    EXPECT_NE(server.calls[0].hints.value("x-vendrel-identifier"), server.calls[1].hints.value("x-vendrel-identifier"));
}

TEST_F(NotificationsOnPrivateBus, EmptyListsAndTheSettingSilenceIt)
{
    test::LogCapture log;
    manager->postDownloadCompletedNotification({});
    // The manager already exists, so it has to notice the change when it posts.
    defaults->setValue(QString::fromLatin1(SystemNotificationManager::settingKey), false);
    manager->postDownloadCompletedNotification({ "quiet" });
    defaults->setValue(QString::fromLatin1(SystemNotificationManager::settingKey), true);
    // This post marks the end of the silent ones: had "quiet" been sent, it would arrive first and
    // the count would reach 2.
    manager->postInsufficientDiskSpaceNotification({ "loud" });
    ASSERT_TRUE(waitForPosts(1));
    test::spinEventLoop(std::chrono::milliseconds(100));
    EXPECT_EQ(server.calls.size(), 1);
    // The text is common to the success and the failure line, so neither may have been logged.
    EXPECT_FALSE(log.contains("download completed notification"));
}

TEST_F(NotificationsOnPrivateBus, ConfiguresOnceAndAsksTheServer)
{
    test::LogCapture log;
    SystemTorrentNotificationAdapter adapter(manager.get());
    manager->configureIfNeeded();
    manager->configureIfNeeded();
    EXPECT_TRUE(manager->hasConfigured());
    ASSERT_TRUE(test::waitUntil([&] { return log.contains("[App] Notification authorization granted"); }));
    EXPECT_EQ(server.capabilityRequests, 1);

    adapter.notifyDownloadsCompleted({ "through the adapter" });
    ASSERT_TRUE(waitForPosts(1));
    EXPECT_TRUE(server.calls.first().body.endsWith("Task [through the adapter] completed downloading."));
}

TEST_F(NotificationsOnPrivateBus, ServerErrorIsLogged)
{
    // Only the name is given up; the object stays registered, but a call addressed to the name
    // finds no owner.
    serverConnection.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    test::LogCapture log;
    QSignalSpy finished(manager.get(), &SystemNotificationManager::postFinished);
    manager->postInsufficientDiskSpaceNotification({ "nobody listens" });
    ASSERT_TRUE(test::waitUntil([&] { return finished.count() == 1; }));
    EXPECT_FALSE(finished.first().at(1).toBool());
    // The match stops at "error=" because the text after it comes from D-Bus.
    EXPECT_TRUE(log.contains("[App] Failed to schedule insufficient disk space notification error="));
}

TEST(SystemNotificationManager, WithoutABusANotificationBecomesALogLine)
{
    test::TestSandbox sandbox;
    auto defaults = std::make_shared<UserDefaults>(sandbox.path("prefs.ini"));
    const QDBusConnection noBus
        = QDBusConnection::connectToBus(QStringLiteral("unix:path=") + sandbox.path("no-bus-here"), "vx-no-bus");
    ASSERT_FALSE(noBus.isConnected());
    SystemNotificationManager manager(defaults, noBus, QStringLiteral("Vendrel Qiv"), QStringLiteral("id"));
    test::LogCapture log;
    manager.configureIfNeeded();
    manager.postDownloadCompletedNotification({ "offline" });
    // Nothing waits here, so the line must be written before the post returns. It joins title and
    // body, with the body's line break turned into a space.
    EXPECT_TRUE(log.contains("[App] Failed to schedule download completed notification error=No D-Bus session bus is "
                             "available; Download Completed 1 task finished downloading. Task [offline] completed "
                             "downloading."))
        << log.text().toStdString();
    // QtDBus keeps named connections in a process-wide table, so the name stays taken until it is
    // released.
    QDBusConnection::disconnectFromBus("vx-no-bus");
}

} // namespace

#include "SystemNotificationManagerTest.moc"
