#pragma once

// What the card-model suites share: a wait the test ends by hand, and an
// experiment service on a loopback server whose answer the test sets.

#include "Features/Sidebar/Application/SidebarCardSleep.h"
#include "Shared/ABTest/ABTestService.h"
#include "Shared/ABTest/HTTPABTestNetworkClient.h"
#include "Shared/Concurrency/CancellableSleep.h"

#include "Shared/ABTest/TelemetryTestSupport.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSandbox.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

#include <memory>
#include <optional>
#include <vector>

namespace vx::test {

// The sleep operation of the card models under the test's control: every wait
// is recorded and lasts until the test ends it (elapse) or its task is cancelled.
class ManualSleeper {
public:
    struct Sleep {
        quint64 seconds = 0;
        CancellationToken token;
        std::shared_ptr<CancellationSource> wake;
        bool elapsed = false;

        bool isPending() const { return !elapsed && !token.isCancelled(); }
    };

    ~ManualSleeper()
    {
        for (const auto& sleep : sleeps_)
            sleep->wake->cancel();
    }

    SidebarCardSleepOperation operation()
    {
        return [this](quint64 seconds, CancellationToken token) { return run(this, seconds, token); };
    }

    const std::vector<std::shared_ptr<Sleep>>& all() const { return sleeps_; }
    std::vector<quint64> requestedSeconds() const
    {
        std::vector<quint64> seconds;
        for (const auto& sleep : sleeps_)
            seconds.push_back(sleep->seconds);
        return seconds;
    }
    // The waits still running, oldest first.
    std::vector<std::shared_ptr<Sleep>> pending() const
    {
        std::vector<std::shared_ptr<Sleep>> running;
        for (const auto& sleep : sleeps_) {
            if (sleep->isPending())
                running.push_back(sleep);
        }
        return running;
    }
    // The newest running wait of this length, or none.
    std::shared_ptr<Sleep> pendingFor(quint64 seconds) const
    {
        for (auto it = sleeps_.rbegin(); it != sleeps_.rend(); ++it) {
            if ((*it)->seconds == seconds && (*it)->isPending())
                return *it;
        }
        return nullptr;
    }
    // Lets a wait end as if its time had passed; its task resumes on the next loop turn.
    static void elapse(const std::shared_ptr<Sleep>& sleep)
    {
        sleep->elapsed = true;
        sleep->wake->cancel();
    }

private:
    static QCoro::Task<bool> run(ManualSleeper* owner, quint64 seconds, CancellationToken token)
    {
        auto sleep = std::make_shared<Sleep>();
        sleep->seconds = seconds;
        sleep->token = token;
        sleep->wake = std::make_shared<CancellationSource>();
        owner->sleeps_.push_back(sleep);
        const std::shared_ptr<CancellationSource> wake = sleep->wake;
        const CancellationRegistration registration = token.onCancel([wake] { wake->cancel(); });
        // Far longer than any test: only elapse() or the cancellation ends it.
        co_await sleepFor(std::chrono::hours(24 * 20), wake->token());
        co_return sleep->elapsed && !token.isCancelled();
    }

    std::vector<std::shared_ptr<Sleep>> sleeps_;
};

// The experiment service's answer with these contexts.
inline QByteArray contextsBody(const QList<QJsonObject>& contexts)
{
    QJsonArray array;
    for (const QJsonObject& c : contexts)
        array.append(c);
    return QJsonDocument(QJsonObject { { "code", 200 },
                             { "data", QJsonObject { { "request_id", "payload-1" }, { "contexts", array } } } })
        .toJson(QJsonDocument::Compact);
}

inline QJsonObject assignmentContext(const QString& key, const QJsonObject& parameters, qint64 ttlSeconds)
{
    return { { "key", key }, { "status", 1 }, { "ttl_seconds", ttlSeconds }, { "matched_group", "treatment" },
        { "parameters", parameters } };
}

// An experiment service over a real settings file, asking a loopback server
// whose answer the test sets (`reply`), on the test's clock (`now`).
class LoopbackExperiments {
public:
    using Server = LoopbackHttpServer;

    explicit LoopbackExperiments(std::shared_ptr<UserDefaults> defaults)
        : defaults_(std::move(defaults))
    {
        server.setHandler([this](const Server::Request&) { return reply; });
    }

    ABTestService service()
    {
        ABTestService service;
        service.appIdentity = { "vx_mac_qiv", "Vendrel-macOS" };
        service.endpointURLOverride = server.url("/api/v1/context/fetch");
        service.defaults = defaults_;
        service.appVersionProvider = [] { return QStringLiteral("2.5.1"); };
        service.regionProvider = [] { return std::optional<QString>("DE"); };
        service.networkClient = std::make_shared<HTTPABTestNetworkClient>(&network_);
        service.cache = cache_;
        service.dateProvider = [this] { return now; };
        service.allowsNetworkRequests = true;
        return service;
    }

    void answer(const QList<QJsonObject>& contexts) { reply = Server::json(200, contextsBody(contexts)); }
    void fail() { reply = Server::reply(503, "overloaded"); }
    int requestCount() const { return int(server.requests().size()); }

    QDateTime now = QDateTime::fromMSecsSinceEpoch(1'750'000'000'000, Qt::UTC);
    Server::Reply reply = Server::json(200, contextsBody({}));
    Server server;

private:
    std::shared_ptr<UserDefaults> defaults_;
    QNetworkAccessManager network_;
    std::shared_ptr<ABTestCache> cache_
        = std::make_shared<ABTestCache>(defaults_, ABTestCache::storageKey("vx_mac_qiv", AppEnvironment::Production));
};

} // namespace vx::test
