/*
 * Drives an automatic torrent security scan from the scheduling call to the stored verdict, with
 * the service played by an HTTP server on the loopback. The fixture joins coordinator, scanner,
 * transport and result store. Each test first sets the server's handler, then reports a change of
 * the task list, then spins the event loop until the work is far enough along to check. One test
 * follows a verdict into the store and the pending outcomes; the other takes the task away while
 * the request is still unanswered.
 */
#include "Features/Torrents/Application/Security/TorrentSecurityScanCoordinator.h"
#include "Features/Torrents/Infrastructure/Security/QtNetworkRemoteSecurityScanTransport.h"
#include "Features/Torrents/Infrastructure/Security/RemoteTorrentSecurityScanner.h"
#include "Features/Torrents/Infrastructure/Security/TorrentSecurityScanResultStore.h"

#include "support/LoopbackHttpServer.h"
#include "Features/Torrents/Infrastructure/Security/SecurityTestSupport.h"
#include "Shared/Config/UserDefaults.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace vx {
namespace {

    // Registered during static initialization, so it is in place before the tests run. googletest
    // takes ownership of the environment, which is why nothing deletes it here.
    [[maybe_unused]] ::testing::Environment* const environment
        = ::testing::AddGlobalTestEnvironment(new test::SecurityTestEnvironment);

    using test::LoopbackHttpServer;

    const QString kHash = QStringLiteral("0123456789abcdef0123456789abcdef01234567");

    struct NullAnalytics final : TorrentSecurityScanAnalytics {
        void trackSecurityScanStarted(const QString&, TorrentState, qint64) override { }
        void trackSecurityScanCompleted(const QString&, qint64, qint64) override { }
    };

    // The coordinator over the real client and a loopback service: the wiring
    // the application uses, short of the deployment settings.
    class TorrentSecurityScanEndToEndTest : public ::testing::Test {
    protected:
        TorrentSecurityScanEndToEndTest()
        {
            TorrentSecurityScanCoordinator::Dependencies dependencies;
            dependencies.resultStore = &store;
            dependencies.authorizationProvider
                = []() -> QCoro::Task<SecurityScanExpected<std::optional<RemoteSecurityScanAuthorization>>> {
                co_return std::optional<RemoteSecurityScanAuthorization>(RemoteSecurityScanAuthorization { "u", "p" });
            };
            // Captures the fixture to reach its scanner, so the coordinator must be gone before
            // the scanner is. The member order and the destructor both see to that.
            dependencies.scanner
                = [this](QString infoHash, std::optional<RemoteSecurityScanAuthorization> authorization,
                      CancellationToken token) {
                      return scanner.scan(std::move(infoHash), std::move(authorization), std::move(token));
                  };
            dependencies.analytics = std::make_shared<NullAnalytics>();
            coordinator = std::make_unique<TorrentSecurityScanCoordinator>(std::move(dependencies));
        }

        ~TorrentSecurityScanEndToEndTest() override
        {
            // The coordinator goes first because it holds a raw pointer to the store. The short
            // spin then lets work that is still winding down finish while scanner, store and
            // server exist.
            coordinator.reset();
            test::spinEventLoop(20ms);
        }

        static QList<TorrentTaskViewState> downloading(const QString& hash)
        {
            TorrentTaskViewState task;
            task.id = hash;
            task.state = TorrentState::Downloading;
            return { task };
        }

        test::TestSandbox sandbox;
        LoopbackHttpServer service;
        TorrentSecurityScanResultStore store { std::make_shared<UserDefaults>(sandbox.path(QStringLiteral("s.ini"))) };
        RemoteTorrentSecurityScanner scanner { service.url(QStringLiteral("api")),
            std::make_shared<QtNetworkRemoteSecurityScanTransport>() };
        std::unique_ptr<TorrentSecurityScanCoordinator> coordinator;
    };

    TEST_F(TorrentSecurityScanEndToEndTest, automaticScanStoresAndPresentsTheServiceVerdict)
    {
        service.setHandler([](const LoopbackHttpServer::Request& request) {
            if (request.path == "/api/v2/token")
                return LoopbackHttpServer::json(200, "{\"token\":\"t\"}");
            return LoopbackHttpServer::json(200,
                "{\"result\":[{\"infoHash\":\"" + kHash.toLatin1()
                    + "\",\"verdict\":\"malicious\",\"risk\":\"high\"}]}");
        });
        // The first list is the state before, the second the state after. From empty to one
        // downloading task reads as a newly added task.
        coordinator->scheduleAutomaticScans({}, downloading(kHash));
        // Nothing in progress is also the state before a scan begins, so the checks on the store
        // and the request count below are what prove that one ran.
        ASSERT_TRUE(test::waitUntil([&] { return coordinator->inProgressInfoHashes().isEmpty(); }));

        EXPECT_EQ(store.levelForInfoHash(kHash), TorrentSecurityRiskLevel::HighRisk);
        ASSERT_EQ(coordinator->pendingOutcomes().size(), 1);
        EXPECT_EQ(coordinator->pendingOutcomes()[0].level, TorrentSecurityRiskLevel::HighRisk);
        EXPECT_EQ(service.requestsTo("/api/v2/scans").size(), 1);
    }

    TEST_F(TorrentSecurityScanEndToEndTest, removingTheTaskAbortsTheRequestInFlight)
    {
        service.setHandler([](const LoopbackHttpServer::Request& request) {
            if (request.path == "/api/v2/token")
                return LoopbackHttpServer::json(200, "{\"token\":\"t\"}");
            return LoopbackHttpServer::stalled();
        });
        coordinator->scheduleAutomaticScans({}, downloading(kHash));
        // Waits until the scan request has reached the server; removing the task sooner would test
        // a scan that was never sent.
        ASSERT_TRUE(test::waitUntil([&] { return service.requestsTo("/api/v2/scans").size() == 1; }));

        coordinator->scheduleAutomaticScans(downloading(kHash), {});
        // The coordinator drops the hash within the call itself, while the scanner needs turns of
        // the event loop to end its request.
        EXPECT_TRUE(coordinator->inProgressInfoHashes().isEmpty());
        ASSERT_TRUE(test::waitUntil([&] { return scanner.inProgressInfoHashes().isEmpty(); }, 2s))
            << "the client's request was not stopped";
        // Gives a late result the chance to arrive, so the empty store and outcomes below mean it
        // was really discarded.
        test::spinEventLoop(20ms);
        EXPECT_EQ(store.levelForInfoHash(kHash), std::nullopt);
        EXPECT_TRUE(coordinator->pendingOutcomes().isEmpty());
    }

} // namespace
} // namespace vx
