/*
 * Runs the Qt network transport against local HTTP servers and checks what comes back: a response
 * with status and body, or a failure with a numeric error code. Client and server share one
 * thread, so a request makes progress only while the test spins the event loop. The tests cover
 * ordinary answers, redirects, timeout, cancellation, a body over the limit and a refused
 * connection. The last one checks the table that turns Qt network errors into those codes.
 */
#include "Features/Torrents/Infrastructure/Security/QtNetworkRemoteSecurityScanTransport.h"

#include "support/LoopbackHttpServer.h"
#include "support/TestSandbox.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

namespace vx {
namespace {

    using test::LoopbackHttpServer;

    // Runs one request to completion on the event loop.
    RemoteSecurityScanTransportResult send(
        RemoteSecurityScanTransport& transport, RemoteSecurityScanRequest request, CancellationToken cancellation = {})
    {
        // The coroutine writes its answer here through a reference, and the wait below ends once
        // the optional is filled.
        std::optional<RemoteSecurityScanTransportResult> result;
        // The lambda has a name because the coroutine reaches its captures through the lambda
        // object, which must outlive the suspended call. A temporary would be gone at the first
        // suspension.
        auto run = [&]() -> QCoro::Task<> { result = co_await transport.data(request, cancellation); };
        run();
        EXPECT_TRUE(test::waitUntil([&] { return result.has_value(); }));
        // If the wait gives up, a failure with code 0 is returned. That matches none of the codes
        // expected in these tests, so the caller's check fails too and does not read an empty
        // optional.
        return result.value_or(RemoteSecurityScanTransportFailure { 0, QStringLiteral("never finished") });
    }

    // A POST with a token header and a small JSON body, so tests can see whether header and body
    // arrive. The timeout of 5 seconds is long enough to stay out of the way unless a test passes
    // a shorter one.
    RemoteSecurityScanRequest post(const QUrl& url, std::chrono::milliseconds timeout = 5s)
    {
        return RemoteSecurityScanRequest { url, { { "Content-Type", "application/json" }, { "x-sl-token", "secret" } },
            R"({"a":1})", timeout };
    }

    TEST(QtNetworkRemoteSecurityScanTransport, deliversStatusAndBodyOfAnyHttpAnswer)
    {
        // An HTTP error status is still an answer: 401 and 500 must arrive as a response with
        // their body, not as a transport failure.
        for (const int status : { 200, 401, 500 }) {
            LoopbackHttpServer server(
                [status](const auto&) { return LoopbackHttpServer::json(status, "{\"x\":true}"); });
            QtNetworkRemoteSecurityScanTransport transport;
            const auto result = send(transport, post(server.url("v2/scans")));
            ASSERT_TRUE(std::holds_alternative<RemoteSecurityScanResponse>(result)) << status;
            const auto& response = std::get<RemoteSecurityScanResponse>(result);
            EXPECT_EQ(response.statusCode, status);
            EXPECT_EQ(response.body, "{\"x\":true}");
            // Exactly one request also rules out a silent retry after 401 or 500.
            ASSERT_EQ(server.requests().size(), 1);
            EXPECT_EQ(server.requests()[0].method, "POST");
            EXPECT_EQ(server.requests()[0].body, R"({"a":1})");
            EXPECT_EQ(server.requests()[0].header("x-sl-token"), "secret");
        }
    }

    TEST(QtNetworkRemoteSecurityScanTransport, followsRedirectWithinTheSameOriginOnly)
    {
        LoopbackHttpServer other([](const auto&) { return LoopbackHttpServer::json(200, "{}"); });
        LoopbackHttpServer server;
        const QByteArray elsewhere = other.url("v2/scans").toEncoded();
        server.setHandler([&](const LoopbackHttpServer::Request& request) {
            // Status 307 asks the client to repeat the request with the same method and body at
            // the new place.
            if (request.path == "/old")
                return LoopbackHttpServer::redirect(307, "/new");
            if (request.path == "/away")
                return LoopbackHttpServer::redirect(307, elsewhere);
            return LoopbackHttpServer::json(200, "{\"moved\":1}");
        });
        QtNetworkRemoteSecurityScanTransport transport;

        const auto same = send(transport, post(server.url("old")));
        ASSERT_TRUE(std::holds_alternative<RemoteSecurityScanResponse>(same));
        EXPECT_EQ(std::get<RemoteSecurityScanResponse>(same).statusCode, 200);
        EXPECT_EQ(server.requestsTo("/new").size(), 1);
        // Within the same origin the redirected request must carry the token again.
        EXPECT_EQ(server.requestsTo("/new").value(0).header("x-sl-token"), "secret");

        const auto away = send(transport, post(server.url("away")));
        ASSERT_TRUE(std::holds_alternative<RemoteSecurityScanResponse>(away));
        // The redirect to the other origin is not followed. The caller gets the 307 itself as the
        // response.
        EXPECT_EQ(std::get<RemoteSecurityScanResponse>(away).statusCode, 307);
        // Leaves time for a request that might still be on its way; checking at once could pass
        // too early.
        test::spinEventLoop(100ms);
        EXPECT_TRUE(other.requests().isEmpty()) << "the token must not reach another origin";
    }

    TEST(QtNetworkRemoteSecurityScanTransport, stalledServerTimesOut)
    {
        LoopbackHttpServer server([](const auto&) { return LoopbackHttpServer::stalled(); });
        QtNetworkRemoteSecurityScanTransport transport;
        // The server takes the request and stays silent, so only the 200 ms limit can end it. The
        // expected code is the one the table below gives for a Qt timeout.
        const auto result = send(transport, post(server.url("v2/token"), 200ms));
        ASSERT_TRUE(std::holds_alternative<RemoteSecurityScanTransportFailure>(result));
        EXPECT_EQ(std::get<RemoteSecurityScanTransportFailure>(result).urlErrorCode, -1001);
    }

    TEST(QtNetworkRemoteSecurityScanTransport, cancellationStopsRequestInFlight)
    {
        LoopbackHttpServer server([](const auto&) { return LoopbackHttpServer::stalled(); });
        QtNetworkRemoteSecurityScanTransport transport;
        CancellationSource cancellation;
        std::optional<RemoteSecurityScanTransportResult> result;
        // Written out here because send() would wait for the result, while this test has to cancel
        // in between.
        auto run = [&]() -> QCoro::Task<> {
            result = co_await transport.data(post(server.url("v2/scans")), cancellation.token());
        };
        run();
        // Waits until the server has recorded the request, so the cancellation hits one that is
        // already under way and not one still unsent.
        ASSERT_TRUE(test::waitUntil([&] { return server.requests().size() == 1; }));
        cancellation.cancel();
        // The wait of 2 seconds is shorter than the request's timeout of 5, so a result in time
        // comes from the cancellation and not from the timeout.
        ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }, 2s));
        ASSERT_TRUE(std::holds_alternative<RemoteSecurityScanTransportFailure>(*result));
        EXPECT_EQ(std::get<RemoteSecurityScanTransportFailure>(*result).urlErrorCode, -999);
    }

    TEST(QtNetworkRemoteSecurityScanTransport, oversizedBodyFails)
    {
        LoopbackHttpServer server([](const auto&) { return LoopbackHttpServer::json(200, QByteArray(4096, 'x')); });
        // The limit is 1024 bytes and the body has 4096. The request must end as a failure and not
        // as a response with a shortened body, even though the status is 200.
        QtNetworkRemoteSecurityScanTransport transport(1024);
        const auto result = send(transport, post(server.url("v2/scans")));
        ASSERT_TRUE(std::holds_alternative<RemoteSecurityScanTransportFailure>(result));
        EXPECT_EQ(std::get<RemoteSecurityScanTransportFailure>(result).urlErrorCode, -1103);
    }

    TEST(QtNetworkRemoteSecurityScanTransport, refusedConnectionIsCannotConnect)
    {
        quint16 port = 0;
        {
            // The server lives just long enough to be given a port. Once it is destroyed nothing
            // listens there, and the connection attempt is refused.
            LoopbackHttpServer closed;
            port = closed.port();
        }
        QtNetworkRemoteSecurityScanTransport transport;
        const auto result = send(transport, post(QUrl(QStringLiteral("http://127.0.0.1:%1/v2/token").arg(port))));
        ASSERT_TRUE(std::holds_alternative<RemoteSecurityScanTransportFailure>(result));
        EXPECT_EQ(std::get<RemoteSecurityScanTransportFailure>(result).urlErrorCode, -1004);
    }

    TEST(QtNetworkRemoteSecurityScanTransport, urlErrorCodeTable)
    {
        using E = QNetworkReply::NetworkError;
        // Several Qt errors may share one code: content not found, protocol failure and internal
        // server error all give -1011. An unknown network error gives the general -1.
        const std::pair<E, int> cases[] = {
            { E::OperationCanceledError, -999 },
            { E::TimeoutError, -1001 },
            { E::HostNotFoundError, -1003 },
            { E::ConnectionRefusedError, -1004 },
            { E::RemoteHostClosedError, -1005 },
            { E::TooManyRedirectsError, -1007 },
            { E::ContentNotFoundError, -1011 },
            { E::ProtocolFailure, -1011 },
            { E::InternalServerError, -1011 },
            { E::SslHandshakeFailedError, -1200 },
            { E::UnknownNetworkError, -1 },
        };
        for (const auto& [error, code] : cases)
            EXPECT_EQ(urlLoadingErrorCode(error), code) << static_cast<int>(error);
    }

} // namespace
} // namespace vx
