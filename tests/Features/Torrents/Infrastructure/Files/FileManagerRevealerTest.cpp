/*
 * Tests how files and folders are shown in the desktop's file manager over D-Bus, and what happens
 * when there is none. A private bus with a fake file manager records the calls, while a fallback
 * function records the folders it was asked to open. Each test expects one of the two routes and,
 * in most cases, checks that the other stayed unused. One test goes through the torrent file
 * manager to cover the wiring between the two classes.
 */
#include "Features/Torrents/Infrastructure/Files/FileManagerRevealer.h"
#include "Features/Torrents/Infrastructure/Files/LocalTorrentFileManager.h"
#include "support/PrivateSessionBus.h"
#include "support/TestSandbox.h"

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <gtest/gtest.h>

namespace vx {
namespace {

    // The revealer on a private message bus of the test's own.
    class PrivateBus : public ::testing::Test {
    protected:
        // Fatal checks, so that without a working bus the test body does not run at all.
        void SetUp() override
        {
            ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon could not be started";
            ASSERT_TRUE(bus.isConnected());
        }

        // Not part of SetUp, because the tests without a file manager need the same bus with
        // nobody answering on it.
        void registerFileManager() { ASSERT_TRUE(bus.registerFileManager(fake)); }

        FileManagerRevealer makeRevealer()
        {
            // The fallback reports success and only notes the folder, so no real window opens
            // during the tests.
            return FileManagerRevealer(bus.clientBus(), [this](const QString& folder) {
                fallbackFolders.append(folder);
                return true;
            });
        }

        test::TestSandbox sandbox;
        // Built from the sandbox, so it has to be declared after it. The fake comes later still
        // and is therefore destroyed before the bus.
        test::PrivateSessionBus bus { sandbox, QStringLiteral("vx-revealer-test") };
        test::FakeFileManager fake;
        QStringList fallbackFolders;
    };

    TEST_F(PrivateBus, FilesAreShownSelectedAndFoldersOpened)
    {
        registerFileManager();
        const QString folder = sandbox.makeDir(QStringLiteral("save/My Show"));
        // The space and the # are there on purpose: in a file URL they must become %20 and %23,
        // since a bare # would begin a fragment and cut the name short.
        const QString file = sandbox.writeFile(QStringLiteral("save/notes #1.txt"), "n");
        FileManagerRevealer revealer = makeRevealer();

        revealer.showItem(file);
        // showItem returns nothing to wait on, so the test polls for the call. showFolder hands
        // back a task, and its call has been recorded once that task is done.
        ASSERT_TRUE(test::waitUntil([this] { return fake.calls.size() == 1; }));
        EXPECT_EQ(fake.calls[0].first, QStringLiteral("ShowItems"));
        EXPECT_EQ(fake.calls[0].second, QStringList { QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) });

        EXPECT_TRUE(QCoro::waitFor(revealer.showFolder(folder)));
        ASSERT_EQ(fake.calls.size(), 2);
        EXPECT_EQ(fake.calls[1].first, QStringLiteral("ShowFolders"));
        EXPECT_EQ(QUrl(fake.calls[1].second.value(0)).toLocalFile(), folder);
        // Both calls pass an empty startup ID, one entry for each call.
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
        // Nobody can select the file, so its parent folder is opened: for save/one.bin that is
        // save. A folder, as below, is opened itself.
        EXPECT_EQ(fallbackFolders[0], sandbox.path(QStringLiteral("save")));

        EXPECT_TRUE(QCoro::waitFor(revealer.showFolder(folder)));
        EXPECT_EQ(fallbackFolders.value(1), folder);
        EXPECT_TRUE(fake.calls.isEmpty());
    }

    TEST_F(PrivateBus, TheFileManagerRevealsThroughTheBus)
    {
        registerFileManager();
        const QString file = sandbox.writeFile(QStringLiteral("save/one.bin"), "1");
        // Shared, because both functions below hold the same revealer and are moved into the
        // manager.
        auto revealer = std::make_shared<FileManagerRevealer>(makeRevealer());
        LocalTorrentFileManager::Dependencies deps;
        deps.logSink = [](LogLevel, LogCategory, const QString&, const char*) {};
        deps.directoryOpener = [revealer](QString folder) { return revealer->showFolder(std::move(folder)); };
        deps.fileRevealer = [revealer](const QString& item) { revealer->showItem(item); };
        LocalTorrentFileManager manager(std::move(deps));

        EXPECT_TRUE(QCoro::waitFor(manager.revealDownloadTarget(QUrl::fromLocalFile(file), [] { return true; })));
        // The folder exists because writing the file created it. The path of a folder leads to
        // ShowFolders, that of a file to ShowItems.
        EXPECT_TRUE(QCoro::waitFor(manager.revealDownloadTarget(
            QUrl::fromLocalFile(sandbox.path(QStringLiteral("save/"))), [] { return true; })));
        ASSERT_TRUE(test::waitUntil([this] { return fake.calls.size() == 2; }));
        QStringList methods;
        for (const auto& call : fake.calls)
            methods.append(call.first);
        // The file's call is not awaited, so the two may arrive in either order. Sorting makes the
        // comparison independent of that.
        methods.sort();
        EXPECT_EQ(methods, (QStringList { QStringLiteral("ShowFolders"), QStringLiteral("ShowItems") }));
    }

    TEST(Revealer, ADisconnectedBusFallsBackAtOnce)
    {
        QStringList opened;
        // A connection object made from a name that was never connected is a disconnected one, so
        // no bus is needed here.
        FileManagerRevealer revealer(QDBusConnection(QStringLiteral("vx-no-such-bus")), [&opened](const QString& f) {
            opened.append(f);
            return false;
        });
        // The fallback returns false, and that becomes the result of showFolder.
        EXPECT_FALSE(QCoro::waitFor(revealer.showFolder(QStringLiteral("/data/Show"))));
        revealer.showItem(QStringLiteral("/data/Show/e1.mkv"));
        // There is no waiting before this check, so showItem must have called the fallback before
        // it returned. Both entries are the same because the file's parent is the folder opened
        // first.
        EXPECT_EQ(opened, (QStringList { QStringLiteral("/data/Show"), QStringLiteral("/data/Show") }));
    }

} // namespace
} // namespace vx
