// The quit as the application runs it: the delegate's termination sequence over
// the real task store (use-case container on a loopback engine session, SQLite
// in a sandbox), with the store's own timers and the delegate's own deadline.

#include "App/AppCommandCenter.h"
#include "App/AppDelegate.h"
#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Shared/Diagnostics/MemoryMonitor.h"
#include "support/PrivateDataRoot.h"

#include "UseCaseFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

using namespace std::chrono_literals;

namespace vx::test {
namespace {

    // The termination steps reach for process-wide services; their files stay here.
    inline const PrivateDataRoot privateDataRoot;

    QString qs(const std::filesystem::path& path)
    {
        return QString::fromStdString(path.string());
    }

    class AppTerminationStoreTest : public UseCaseFixture {
    protected:
        // The store starts the engine session itself.
        void SetUp() override { }

        std::unique_ptr<TorrentStore> makeStore()
        {
            TorrentStore::Dependencies dependencies;
            dependencies.memoryMonitor = &memoryMonitor;
            dependencies.clock = [this] { return now(); };
            dependencies.runsRefreshTimer = false;
            // The store's own timers: its wait for a running mutation is real.
            return std::make_unique<TorrentStore>(makeContainer(), std::move(dependencies));
        }
        void startAndSettle(TorrentStore& store)
        {
            store.initializeSession();
            runToEnd(store.waitForIdle());
        }

        MemoryMonitor memoryMonitor { {}, nullptr, [] { return std::optional<ProcessMemorySnapshot>(); },
            QStringLiteral("vendrel") };
        AppCommandCenter center { [] {
            AppCommandCenter::Dependencies deps;
            deps.reportCommand = [](const QString&) {};
            deps.lifecycleBreadcrumb = [](const QString&, const QVariantMap&) {};
            deps.postNotification = [](const QString&) {};
            deps.activateApplication = [](QWidget*) {};
            return deps;
        }() };
    };

    // A verification's save-path reset hangs (a hung mount) and holds the
    // store's mutation when the user quits: the store gives up waiting for it
    // after its own wait, and the quit still ends only after the final
    // checkpoint and the flushes. The verification that was being prepared
    // opens no session, and the next start takes none up.
    TEST_F(AppTerminationStoreTest, AQuitDuringAHeldMutationEndsOnlyAfterTheFinalSaves)
    {
        const MadeTorrent torrent
            = makeTorrent({ .name = "held-reset", .files = { { "a.bin", 120'000 } }, .layout = TorrentLayout::v1 });
        const QString save = savePath(QStringLiteral("held-reset"));
        copyPayload(torrent, save);
        const TorrentTaskID id(QString::fromStdString(torrent.nativeId));
        TorrentTaskRecord record = recordFor(id, QStringLiteral("held-reset"), save);
        record.source = TorrentTaskSource::torrentFile(qs(torrent.torrentFile));
        record.completedDate = now().addSecs(-30);
        record.totalSize = 120'000;
        record.totalDownloaded = 120'000;
        TorrentTaskControlState control;
        control.id = id;
        control.pauseReason = TorrentPauseReason::Manual;
        ASSERT_TRUE(repository.upsert(record, control).ok());

        auto store = makeStore();
        startAndSettle(*store);
        ASSERT_TRUE(store->isSessionRunning());
        ASSERT_TRUE(waitForEngine(id, [](const TorrentEngineStatus& s) { return !s.isChecking; }));
        ASSERT_FALSE(storedRecord(id)->resumeData);

        // The user moved the folder and points the check at it: the engine's
        // save path is reset there first, and that reset hangs.
        const QString elsewhere = savePath(QStringLiteral("elsewhere"));
        std::filesystem::rename(QString(save + QStringLiteral("/held-reset")).toStdString(),
            QString(elsewhere + QStringLiteral("/held-reset")).toStdString());
        countingEngine.hold(QStringLiteral("resetSavePathForRecheck"));
        QList<TorrentFileVerificationResult> completions;
        std::optional<bool> opened;
        auto verifying = [&]() -> QCoro::Task<> {
            auto request = store->verifyDownloadedFiles(
                id, elsewhere, true, true, [&](TorrentFileVerificationResult result) { completions.append(result); });
            opened = co_await request;
        };
        auto verification = verifying();
        ASSERT_TRUE(waitUntil([&] { return countingEngine.waiting(QStringLiteral("resetSavePathForRecheck")) == 1; }));
        ASSERT_TRUE(store->isMutatingTasks());

        // What SQLite holds at the moment the process would end.
        struct AtExit {
            int status = -1;
            bool hasResumeData = false;
            int sessionStops = 0;
        };
        std::optional<AtExit> atExit;
        AppDelegate::Dependencies deps;
        deps.store = store.get();
        deps.commandCenter = &center;
        deps.exitProcess = [&](int status) {
            const auto stored = storedRecord(id);
            atExit = AtExit { status, stored && stored->resumeData && !stored->resumeData->isEmpty(),
                analytics.count(QStringLiteral("session_stopped")) };
        };
        deps.bundleIdentifier = QStringLiteral("com.vendrel.client-macOS");
        deps.isTesting = false;
        deps.disablesExternalServices = true;
        AppDelegate delegate(std::move(deps));

        delegate.requestTermination();
        ASSERT_TRUE(waitUntil([&] { return atExit.has_value(); }, 90s)) << "the quit never ended";
        EXPECT_EQ(atExit->status, 0);
        EXPECT_TRUE(logs.contains(QStringLiteral(
            "[TorrentStore] Fast termination continues without the task mutation after waiting seconds=10")));
        EXPECT_FALSE(logs.contains(QStringLiteral("Task store termination did not finish within deadline")));
        EXPECT_TRUE(atExit->hasResumeData) << "the process ended before the final checkpoint";
        EXPECT_EQ(atExit->sessionStops, 1) << "the process ended before the statistics were flushed";
        EXPECT_FALSE(store->isSessionRunning());

        // The hung reset comes back after the saves: no session is opened or stored.
        countingEngine.release(QStringLiteral("resetSavePathForRecheck"));
        ASSERT_TRUE(waitUntil([&] { return opened.has_value(); }));
        EXPECT_EQ(opened, false);
        EXPECT_EQ(completions, QList<TorrentFileVerificationResult> { TorrentFileVerificationResult::Failed });
        EXPECT_FALSE(store->hasOpenVerificationSession(id));
        EXPECT_FALSE(storedRecord(id)->verificationStartedAt);

        // The next start takes up no verification.
        store.reset();
        runToEnd(engine.stopSession());
        auto next = makeStore();
        startAndSettle(*next);
        next->requestStatusRefresh({ TorrentStatusRefreshScope::Maintenance, true, false }, false);
        runToEnd(next->waitForIdle());
        EXPECT_FALSE(next->hasOpenVerificationSession(id));
        EXPECT_FALSE(logs.contains(QStringLiteral("Resumed interrupted file verification")));
        EXPECT_EQ(analytics.count(QStringLiteral("verify_files_completed")), 0);
    }

} // namespace
} // namespace vx::test
