#include "Features/Torrents/Infrastructure/Files/FileManagerRevealer.h"
#include "Features/Torrents/Infrastructure/Files/LocalTorrentFileManager.h"
#include "support/TestSandbox.h"

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>

#include <gtest/gtest.h>

namespace vx {
namespace {

    // A stand-in for the desktop's file manager on the private bus.
    class FakeFileManager : public QObject {
        Q_OBJECT
        Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
    public:
        QList<QPair<QString, QStringList>> calls;
        QStringList startupIds;

    public Q_SLOTS:
        void ShowItems(const QStringList& uris, const QString& startupId)
        {
            calls.append({ QStringLiteral("ShowItems"), uris });
            startupIds.append(startupId);
        }
        void ShowFolders(const QStringList& uris, const QString& startupId)
        {
            calls.append({ QStringLiteral("ShowFolders"), uris });
            startupIds.append(startupId);
        }
    };

    // A private message bus of our own (no service activation, so nothing on
    // this machine can be started by it), shut down with the fixture.
    class PrivateBus : public ::testing::Test {
    protected:
        void SetUp() override
        {
            const QString config = sandbox.writeFile(QStringLiteral("bus.conf"),
                QByteArrayLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                                  "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                  "<busconfig><type>session</type><listen>unix:path=")
                    + QFile::encodeName(sandbox.path(QStringLiteral("bus")))
                    + QByteArrayLiteral("</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                        "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                        "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n"));
            daemon.start(QStringLiteral("dbus-daemon"),
                { QStringLiteral("--config-file=") + config, QStringLiteral("--print-address=1"),
                    QStringLiteral("--nofork") });
            ASSERT_TRUE(daemon.waitForStarted(10'000)) << "dbus-daemon could not be started";
            while (!daemon.canReadLine() && daemon.waitForReadyRead(10'000)) { }
            address = QString::fromUtf8(daemon.readLine()).trimmed();
            ASSERT_FALSE(address.isEmpty()) << "dbus-daemon printed no address";
            serviceBus = std::make_unique<QDBusConnection>(
                QDBusConnection::connectToBus(address, QStringLiteral("vx-fake-file-manager")));
            clientBus = std::make_unique<QDBusConnection>(
                QDBusConnection::connectToBus(address, QStringLiteral("vx-revealer-client")));
            ASSERT_TRUE(serviceBus->isConnected());
            ASSERT_TRUE(clientBus->isConnected());
        }

        void TearDown() override
        {
            serviceBus.reset();
            clientBus.reset();
            QDBusConnection::disconnectFromBus(QStringLiteral("vx-fake-file-manager"));
            QDBusConnection::disconnectFromBus(QStringLiteral("vx-revealer-client"));
            if (daemon.state() != QProcess::NotRunning) {
                daemon.terminate();
                if (!daemon.waitForFinished(5'000)) {
                    daemon.kill();
                    daemon.waitForFinished(5'000);
                }
            }
        }

        void registerFileManager()
        {
            ASSERT_TRUE(serviceBus->registerObject(
                QStringLiteral("/org/freedesktop/FileManager1"), &fake, QDBusConnection::ExportAllSlots));
            ASSERT_TRUE(serviceBus->registerService(QStringLiteral("org.freedesktop.FileManager1")));
        }

        FileManagerRevealer makeRevealer()
        {
            return FileManagerRevealer(*clientBus, [this](const QString& folder) {
                fallbackFolders.append(folder);
                return true;
            });
        }

        test::TestSandbox sandbox;
        QProcess daemon;
        QString address;
        std::unique_ptr<QDBusConnection> serviceBus;
        std::unique_ptr<QDBusConnection> clientBus;
        FakeFileManager fake;
        QStringList fallbackFolders;
    };

    TEST_F(PrivateBus, FilesAreShownSelectedAndFoldersOpened)
    {
        registerFileManager();
        const QString folder = sandbox.makeDir(QStringLiteral("save/My Show"));
        const QString file = sandbox.writeFile(QStringLiteral("save/notes #1.txt"), "n");
        FileManagerRevealer revealer = makeRevealer();

        revealer.showItem(file);
        ASSERT_TRUE(test::waitUntil([this] { return fake.calls.size() == 1; }));
        EXPECT_EQ(fake.calls[0].first, QStringLiteral("ShowItems"));
        EXPECT_EQ(fake.calls[0].second, QStringList { QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) });

        EXPECT_TRUE(QCoro::waitFor(revealer.showFolder(folder)));
        ASSERT_EQ(fake.calls.size(), 2);
        EXPECT_EQ(fake.calls[1].first, QStringLiteral("ShowFolders"));
        EXPECT_EQ(QUrl(fake.calls[1].second.value(0)).toLocalFile(), folder);
        EXPECT_EQ(fake.startupIds, (QStringList { QString(), QString() }));
        EXPECT_TRUE(fallbackFolders.isEmpty());
    }

    TEST_F(PrivateBus, WithoutAFileManagerTheContainingFolderIsOpened)
    {
        const QString folder = sandbox.makeDir(QStringLiteral("save/Show"));
        const QString file = sandbox.writeFile(QStringLiteral("save/one.bin"), "1");
        FileManagerRevealer revealer = makeRevealer();

        revealer.showItem(file);
        ASSERT_TRUE(test::waitUntil([this] { return fallbackFolders.size() == 1; }));
        EXPECT_EQ(fallbackFolders[0], sandbox.path(QStringLiteral("save")));

        EXPECT_TRUE(QCoro::waitFor(revealer.showFolder(folder)));
        EXPECT_EQ(fallbackFolders.value(1), folder);
        EXPECT_TRUE(fake.calls.isEmpty());
    }

    TEST_F(PrivateBus, TheFileManagerRevealsThroughTheBus)
    {
        registerFileManager();
        const QString file = sandbox.writeFile(QStringLiteral("save/one.bin"), "1");
        auto revealer = std::make_shared<FileManagerRevealer>(makeRevealer());
        LocalTorrentFileManager::Dependencies deps;
        deps.logSink = [](LogLevel, LogCategory, const QString&, const char*) {};
        deps.directoryOpener = [revealer](QString folder) { return revealer->showFolder(std::move(folder)); };
        deps.fileRevealer = [revealer](const QString& item) { revealer->showItem(item); };
        LocalTorrentFileManager manager(std::move(deps));

        EXPECT_TRUE(QCoro::waitFor(manager.revealDownloadTarget(QUrl::fromLocalFile(file), [] { return true; })));
        EXPECT_TRUE(QCoro::waitFor(manager.revealDownloadTarget(
            QUrl::fromLocalFile(sandbox.path(QStringLiteral("save/"))), [] { return true; })));
        ASSERT_TRUE(test::waitUntil([this] { return fake.calls.size() == 2; }));
        QStringList methods;
        for (const auto& call : fake.calls)
            methods.append(call.first);
        methods.sort();
        EXPECT_EQ(methods, (QStringList { QStringLiteral("ShowFolders"), QStringLiteral("ShowItems") }));
    }

    TEST(Revealer, ADisconnectedBusFallsBackAtOnce)
    {
        QStringList opened;
        FileManagerRevealer revealer(QDBusConnection(QStringLiteral("vx-no-such-bus")), [&opened](const QString& f) {
            opened.append(f);
            return false;
        });
        EXPECT_FALSE(QCoro::waitFor(revealer.showFolder(QStringLiteral("/data/Show"))));
        revealer.showItem(QStringLiteral("/data/Show/e1.mkv"));
        EXPECT_EQ(opened, (QStringList { QStringLiteral("/data/Show"), QStringLiteral("/data/Show") }));
    }

} // namespace
} // namespace vx

#include "FileManagerRevealerTest.moc"
