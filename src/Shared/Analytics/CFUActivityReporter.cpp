/*
 * Builds one GET request from the bundle's versions and address plus a stored installation
 * identifier, then repeats it from a coroutine that alternates waiting and sending. create() fixes
 * the request up front, start() launches run(), and the status that Send yields picks the length
 * of the next wait. The reporter and the coroutine share one State, which carries the request, the
 * two replaceable functions and the cancel flag. create() does not consult shouldRun(), so the
 * caller has to ask it first.
 */
#include "Shared/Analytics/CFUActivityReporter.h"

#include "Shared/Analytics/AnalyticsKeys.h"
#include "Shared/Analytics/BootClockTimer.h"
#include "Shared/Config/AppBrand.h"
#include "Shared/Config/AppEnvironment.h"

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSysInfo>
#include <QUrlQuery>
#include <QUuid>

namespace vx {

namespace {
    // This one restarts whenever data moves, as Qt's transfer timeout does; kResourceTimeout caps
    // the whole exchange, so a slow trickle still ends.
    constexpr std::chrono::milliseconds kRequestTimeout { 10'000 };
    constexpr std::chrono::milliseconds kResourceTimeout { 15'000 };

    // Gives the value only if it is present, not empty and free of "$(", so a placeholder that was
    // not filled in counts as missing.
    std::optional<QString> usableVersion(const InfoBundle& bundle, const char* key)
    {
        const std::optional<QString> value = bundle.string(QString::fromLatin1(key));
        if (!value || value->isEmpty() || value->contains(QLatin1String("$(")))
            return std::nullopt;
        return value;
    }

    QUuid installationID(UserDefaults& defaults)
    {
        const QString key = QString::fromLatin1(AnalyticsKeys::kActivityPingInstallationID);
        const QVariant stored = defaults.value(key);
        if (stored.typeId() == QMetaType::QString) {
            const QString text = stored.toString();
            // Only the plain 36-character form counts, as the identifier is written.
            const QUuid parsed = QUuid::fromString(text);
            // QUuid::fromString() also accepts the 38-character form with braces, hence the length
            // check. Anything rejected here is overwritten below by a new identifier.
            if (text.size() == 36 && !parsed.isNull())
                return parsed;
        }
        const QUuid created = QUuid::createUuid();
        defaults.setValue(key, created.toString(QUuid::WithoutBraces).toLower());
        return created;
    }
}

// Owned jointly by the reporter and the running coroutine, so either may go first.
struct CFUActivityReporter::State {
    QNetworkRequest request;
    Sleep sleep;
    Send send;
    bool started = false;
    bool cancelled = false;
};

bool CFUActivityReporter::shouldRun(const AppRuntimeEnvironment& runtime, const QProcessEnvironment& environment)
{
    // The null test must stay ahead of the return below, which dereferences userDefaults.
    if (runtime.isTesting || runtime.disablesExternalServices || !runtime.userDefaults)
        return false;
    return currentAppEnvironment(*runtime.userDefaults, environment) == AppEnvironment::Production;
}

std::optional<QNetworkRequest> CFUActivityReporter::makeRequest(const InfoBundle& bundle, UserDefaults& defaults)
{
    const QString clientCode = BrandCatalog::identity(AppBrand::productFamily(bundle)).abTestProduct;
    const std::optional<QString> marketingVersion = usableVersion(bundle, "CFBundleShortVersionString");
    const std::optional<QString> build = usableVersion(bundle, "CFBundleVersion");
    if (!marketingVersion || !build)
        return std::nullopt;

    // A missing key becomes an empty URL, which has no host and is refused by the same test as a
    // malformed one.
    QUrl url(bundle.string(QStringLiteral("VXActivityPingURL")).value_or(QString()).trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return std::nullopt;

    QUrlQuery query;
    // installationID() may write to the defaults, so it is called only here, after the checks that
    // can refuse the bundle's values.
    query.setQueryItems({
        { QStringLiteral("h"), installationID(defaults).toString(QUuid::WithoutBraces).toLower() },
        { QStringLiteral("cl"), clientCode },
        { QStringLiteral("v"), *build },
        { QStringLiteral("prodv"), *marketingVersion },
        { QStringLiteral("osv"), osVersionText() },
    });
    // This replaces a query already present in the configured address rather than adding to it.
    url.setQuery(query);
    if (!url.isValid())
        return std::nullopt;

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // A redirect comes back with its own status, such as 302, which run() treats as a failure.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(static_cast<int>(kRequestTimeout.count()));
    return request;
}

QString CFUActivityReporter::osVersionText()
{
    return QStringLiteral("Linux ") + QSysInfo::productVersion();
}

CFUActivityReporter::Sleep CFUActivityReporter::bootClockSleep()
{
    return [](std::chrono::milliseconds duration) -> QCoro::Task<bool> {
        // The timer lives in the coroutine frame and so survives the suspension until it fires.
        BootClockTimer timer;
        timer.start(duration);
        co_await qCoro(&timer, &BootClockTimer::timeout);
        co_return true;
    };
}

CFUActivityReporter::Send CFUActivityReporter::networkSend()
{
    // No cookie jar is consulted (see the request) and nothing is cached: the
    // manager has no cache unless one is set.
    auto network = std::make_shared<QNetworkAccessManager>();
    // The closure holds the manager, which owns its replies, so the Send must outlive each call.
    // In run() the State guarantees that.
    return [network](QNetworkRequest request) -> QCoro::Task<std::optional<int>> {
        QNetworkReply* reply = network->get(request);
        BootClockTimer resourceTimer;
        // abort() finishes the reply, which resumes the await below; an overrun therefore takes
        // the ordinary failure path.
        QObject::connect(&resourceTimer, &BootClockTimer::timeout, reply, &QNetworkReply::abort);
        resourceTimer.start(kResourceTimeout);
        co_await reply;
        resourceTimer.stop();
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            co_return std::nullopt;
        // A body cut short after a 2xx head is still a failed exchange.
        const bool transportFailed
            = reply->error() != QNetworkReply::NoError && status.toInt() >= 200 && status.toInt() < 300;
        // Qt reports a 404 as an error as well, yet 404 is returned as a status; a 200 whose body
        // broke off gives none.
        if (transportFailed)
            co_return std::nullopt;
        co_return status.toInt();
    };
}

std::unique_ptr<CFUActivityReporter> CFUActivityReporter::create(const InfoBundle& bundle, UserDefaults& defaults)
{
    return create(bundle, defaults, bootClockSleep(), networkSend());
}

std::unique_ptr<CFUActivityReporter> CFUActivityReporter::create(
    const InfoBundle& bundle, UserDefaults& defaults, Sleep sleep, Send send)
{
    std::optional<QNetworkRequest> request = makeRequest(bundle, defaults);
    if (!request)
        return nullptr;
    auto state = std::make_shared<State>();
    state->request = std::move(*request);
    state->sleep = std::move(sleep);
    state->send = std::move(send);
    return std::unique_ptr<CFUActivityReporter>(new CFUActivityReporter(std::move(state)));
}

CFUActivityReporter::CFUActivityReporter(std::shared_ptr<State> state)
    : state_(std::move(state))
{
}

// Setting the flag does not cut a wait short, so the State can outlive the reporter until the
// pending sleep or send completes, up to 24 hours after a success.
CFUActivityReporter::~CFUActivityReporter()
{
    // The loop owns the state too; it sees this at its next step and ends.
    state_->cancelled = true;
}

void CFUActivityReporter::start()
{
    if (state_->started)
        return;
    // Set before the call because a QCoro task runs at once up to its first suspension.
    state_->started = true;
    run(state_); // runs on by itself; the coroutine keeps the state alive
}

bool CFUActivityReporter::isStarted() const
{
    return state_->started;
}

const QNetworkRequest& CFUActivityReporter::request() const
{
    return state_->request;
}

// The State is taken by value so that the coroutine frame holds its own reference; a reference
// parameter would dangle once the reporter is gone.
QCoro::Task<> CFUActivityReporter::run(std::shared_ptr<State> state)
{
    if (state->cancelled || !co_await state->sleep(kFirstDelay))
        co_return;
    for (;;) {
        // Cancellation is tested after each suspension, since the reporter may have been destroyed
        // meanwhile: here after a sleep, below after a send.
        if (state->cancelled)
            co_return;
        std::optional<int> status;
        try {
            status = co_await state->send(state->request);
        } catch (...) {
            status.reset(); // a failed send is retried like any other failure
        }
        // No status at all counts as a failure too: 204 leads to the 24-hour wait, while 304, 500
        // or none lead to 60 seconds.
        const bool succeeded = status && *status >= 200 && *status <= 299;
        if (state->cancelled)
            co_return;
        if (!co_await state->sleep(succeeded ? kDelayAfterSuccess : kDelayAfterFailure))
            co_return;
    }
}

} // namespace vx
