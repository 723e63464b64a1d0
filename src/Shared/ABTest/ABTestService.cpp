/*
 * Answers a request for assignments from the cache where it can and from the service where it
 * must. A fetch normalises the keys, looks them up, sends one request for those that need it,
 * parses and stores the answer, then merges it with the cached entries it did not ask for.
 * Problems after the lookup are logged and return the fresh cached entries with succeeded false,
 * so callers can still use what was known. The device identifier, region and version are worked
 * out anew for each request from the settings store and the providers.
 */
#include "Shared/ABTest/ABTestService.h"

#include "Shared/ABTest/ABTestResponseParsing.h"
#include "Shared/ABTest/HTTPABTestNetworkClient.h"
#include "Shared/Config/AppEnvironment.h"
#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/Logging/LogManager.h"

#include <QJsonArray>
#include <QLocale>
#include <QUuid>

#include <algorithm>

namespace vx {

namespace {

    // Whole seconds from now until the expiry, 0 when less than one is left.
    qint64 remainingSeconds(const ABTestAssignment& assignment, const QDateTime& now)
    {
        const qint64 ms = now.msecsTo(assignment.expiresAt);
        // 1999 ms gives 1 and 999 ms gives 0. An expiry in the past gives a negative difference,
        // which also ends as 0 rather than a negative count.
        return ms < 1000 ? 0 : ms / 1000;
    }

    AppEnvironment selectedEnvironment(const std::shared_ptr<UserDefaults>& defaults)
    {
        return defaults ? currentAppEnvironment(*defaults) : AppEnvironment::Production;
    }

    ABTestFetchResult failedWith(const ABTestAssignments& fresh)
    {
        return { fresh, false };
    }

} // namespace

// The static local is built once, by the first caller, and is handed out as const.
const ABTestService& ABTestService::shared()
{
    static const ABTestService service = [] {
        const AppRuntimeEnvironment& runtime = AppRuntimeEnvironment::shared();
        const InfoBundle& bundle = InfoBundle::main();
        ABTestService s;
        s.appIdentity.product = AppBrand::requiredInfoString(QStringLiteral("VXABTestProduct"), bundle);
        s.appIdentity.userAgentName = AppBrand::requiredInfoString(QStringLiteral("VXHTTPUserAgentName"), bundle);
        s.defaults = runtime.userDefaults;
        // The bundle is captured by copy, so the provider owns what it reads. A missing or blank
        // version becomes "0", which keeps the User-Agent and the request body filled.
        s.appVersionProvider = [bundle] {
            const QString version
                = bundle.string(QStringLiteral("CFBundleShortVersionString")).value_or(QString()).trimmed();
            return version.isEmpty() ? QStringLiteral("0") : version;
        };
        s.regionProvider = []() -> std::optional<QString> {
            // A system locale without a territory gives none, and the request then carries an
            // empty geo object.
            const QLocale::Territory territory = QLocale::system().territory();
            if (territory == QLocale::AnyTerritory)
                return std::nullopt;
            return QLocale::territoryToCode(territory);
        };
        s.networkClient = std::make_shared<HTTPABTestNetworkClient>();
        // The storage key is derived from the product and the settings store, so both must be
        // assigned above this line.
        s.cache = std::make_shared<ABTestCache>(
            runtime.userDefaults, ABTestCache::storageKey(s.appIdentity.product, selectedEnvironment(s.defaults)));
        s.dateProvider = [] { return QDateTime::currentDateTimeUtc(); };
        s.allowsNetworkRequests = !runtime.disablesExternalServices;
        s.bundle = bundle;
        return s;
    }();
    return service;
}

QCoro::Task<ABTestFetchResult> ABTestService::fetchAssignmentsWithResult(
    QStringList keys, bool forceRefresh, CancellationToken token) const
{
    // The service is copied into the coroutine's own parameter. A coroutine written as a member
    // would keep only the this pointer, which could dangle if the service object were destroyed
    // while the fetch waits.
    return fetchAssignmentsWithResult(*this, std::move(keys), forceRefresh, std::move(token));
}

QCoro::Task<ABTestFetchResult> ABTestService::fetchAssignmentsWithResult(
    ABTestService self, QStringList keys, bool forceRefresh, CancellationToken token)
{
    const QStringList normalized = ABTestParsing::normalizedKeys(keys);
    if (normalized.isEmpty()) {
        LogManager::debug(QStringLiteral("[ABTest] Fetch skipped because key list is empty"), LogCategory::App);
        co_return ABTestFetchResult {};
    }

    // One reading of the clock serves the lookup, the log and the expiry of new assignments. As it
    // is taken before the request, the time spent on the exchange counts against their
    // time-to-live. dateProvider and cache are used without a test, so a service assembled by hand
    // must set both.
    const QDateTime now = self.dateProvider();
    const ABTestCacheLookup lookup = co_await self.cache->lookup(normalized, now);
    self.logCacheLookup(lookup, now);

    // With a fresh, b expired and c missing, a normal fetch asks for b and c, and a forced one for
    // all three.
    const QStringList keysToFetch = forceRefresh ? normalized : lookup.expiredKeys + lookup.missingKeys;
    const QString keyCount = QString::number(keysToFetch.size());
    if (keysToFetch.isEmpty()) {
        LogManager::debug(
            QStringLiteral("[ABTest] Fetch served from cache keyCount=") + QString::number(normalized.size()),
            LogCategory::App);
        co_return ABTestFetchResult { lookup.fresh, true };
    }
    // Tested after the cache, so a disabled network still serves a full set of fresh keys
    // successfully. It also comes before makeRequest, which may write a device identifier to the
    // settings store.
    if (!self.allowsNetworkRequests) {
        LogManager::debug(
            QStringLiteral("[ABTest]") + QStringLiteral(" Fetch skipped because external services are disabled"),
            LogCategory::App);
        co_return failedWith(lookup.fresh);
    }

    const ABTestRequest request = self.makeRequest(keysToFetch);
    const QString version = self.applicationVersion();
    const QString host = request.url.host();
    LogManager::info(QStringLiteral("[ABTest]") + QStringLiteral(" Fetch started keyCount=") + keyCount
            + QStringLiteral(" keys=") + keysToFetch.join(QLatin1Char(',')) + QStringLiteral(" product=")
            + self.appIdentity.product + QStringLiteral(" version=") + version + QStringLiteral(" regionPresent=")
            + (self.normalizedRegion() ? QStringLiteral("true") : QStringLiteral("false"))
            + QStringLiteral(" environment=") + toString(selectedEnvironment(self.defaults))
            + QStringLiteral(" endpointHost=") + (host.isEmpty() ? QStringLiteral("none") : host),
        LogCategory::App);

    // Other fetches may run during this wait. What is needed afterwards lives in the coroutine's
    // frame, so they can't change it.
    const ABTestNetworkResult exchange = co_await self.networkClient->send(request, token);
    if (!exchange.succeeded()) {
        // Error texts can contain line breaks, so they are escaped to keep one event on one log
        // line.
        LogManager::warning(QStringLiteral("[ABTest] Fetch failed error=")
                + ABTestParsing::escapedLineBreaks(exchange.error->localizedDescription())
                + QStringLiteral(" keyCount=") + keyCount,
            LogCategory::App);
        co_return failedWith(lookup.fresh);
    }

    const QString httpRequestID = ABTestParsing::requestIdentifier(exchange.response);
    const int statusCode = exchange.response.statusCode;
    // The HTTP client passes on an answer such as 404 with its body, so the status is judged here.
    // A 204 passes with an empty body, which parseResponse then rejects as it is not JSON.
    if (statusCode < 200 || statusCode > 299) {
        LogManager::warning(QStringLiteral("[ABTest]") + QStringLiteral(" Fetch failed statusCode=")
                + QString::number(statusCode) + QStringLiteral(" keyCount=") + keyCount
                + QStringLiteral(" httpRequestID=") + httpRequestID + QStringLiteral(" responseBody=")
                + ABTestParsing::bodyPreview(exchange.body),
            LogCategory::App);
        co_return failedWith(lookup.fresh);
    }

    // Only the keys asked for are passed on, so a context the service adds for another key can't
    // enter the result or the cache.
    const ABTestParseResult parsed = ABTestParsing::parseResponse(exchange.body, keysToFetch, now);
    if (parsed.error) {
        LogManager::warning(QStringLiteral("[ABTest] Fetch failed error=")
                + ABTestParsing::escapedLineBreaks(parsed.error->localizedDescription()) + QStringLiteral(" keyCount=")
                + keyCount,
            LogCategory::App);
        co_return failedWith(lookup.fresh);
    }

    const ABTestParsedResponse& response = parsed.response;
    LogManager::info(QStringLiteral("[ABTest]") + QStringLiteral(" Fetch response parsed httpRequestID=")
            + httpRequestID + QStringLiteral(" payloadRequestID=")
            + ABTestParsing::escapedLineBreaks(response.payloadRequestID.value_or(QStringLiteral("none")))
            + QStringLiteral(" contextCount=") + QString::number(response.contextCount)
            + QStringLiteral(" assignmentCount=") + QString::number(response.assignments.size()),
        LogCategory::App);
    // Runs before the merge below, so it reports what the service answered and not what came from
    // the cache.
    self.logAssignments(response.assignments, keysToFetch, now);

    // Receives the answers together with every key asked for, so a key left without an answer can
    // be told from one that was not requested.
    co_await self.cache->store(response.assignments.values(), keysToFetch);

    ABTestFetchResult result { response.assignments, true };
    // Cached entries are added only for keys that were not requested again. After a forced refresh
    // that is none of them: a key the service left out stays absent instead of returning with its
    // old value.
    for (auto it = lookup.fresh.begin(); it != lookup.fresh.end(); ++it) {
        if (!keysToFetch.contains(it.key()))
            result.assignments.insert(it.key(), it.value());
    }
    co_return result;
}

// Called before forceRefresh is considered, so a forced fetch also logs hits for keys it then
// requests again.
void ABTestService::logCacheLookup(const ABTestCacheLookup& lookup, const QDateTime& now) const
{
    // QMap iterates in ascending key order.
    for (const ABTestAssignment& assignment : lookup.fresh) {
        LogManager::debug(QStringLiteral("[ABTest]") + QStringLiteral(" Cache hit key=") + assignment.key
                + QStringLiteral(" status=") + assignment.status.logName() + QStringLiteral(" ttlRemainingSeconds=")
                + QString::number(remainingSeconds(assignment, now)),
            LogCategory::App);
    }
    for (const QString& key : lookup.expiredKeys)
        LogManager::debug(QStringLiteral("[ABTest] Cache expired key=") + key, LogCategory::App);
    for (const QString& key : lookup.missingKeys)
        LogManager::debug(QStringLiteral("[ABTest] Cache miss key=") + key, LogCategory::App);
}

void ABTestService::logAssignments(
    const ABTestAssignments& assignments, const QStringList& requestedKeys, const QDateTime& now) const
{
    // Walks the requested keys rather than the assignments, since a key without an answer would
    // otherwise go unnoticed.
    for (const QString& key : requestedKeys) {
        const auto it = assignments.constFind(key);
        if (it == assignments.constEnd()) {
            LogManager::warning(QStringLiteral("[ABTest] Response missing requested key=") + key, LogCategory::App);
            continue;
        }
        // keys() returns a new list, so escaping the names for the log leaves the assignment
        // unchanged. Only parameter names are logged, not their values.
        QStringList parameterKeys = it->parameters.keys(); // ascending
        for (QString& name : parameterKeys)
            name = ABTestParsing::escapedLineBreaks(name);
        LogManager::info(QStringLiteral("[ABTest]") + QStringLiteral(" Assignment parsed key=") + key
                + QStringLiteral(" status=") + it->status.logName() + QStringLiteral(" ttlSeconds=")
                + QString::number(it->ttlSeconds) + QStringLiteral(" ttlRemainingSeconds=")
                + QString::number(remainingSeconds(*it, now)) + QStringLiteral(" matchedGroup=")
                + ABTestParsing::escapedLineBreaks(it->matchedGroup) + QStringLiteral(" parameterKeys=")
                + parameterKeys.join(QLatin1Char(',')),
            LogCategory::App);
    }
}

ABTestRequest ABTestService::makeRequest(const QStringList& keys) const
{
    ABTestRequest request;
    request.url = endpointURLOverride
        ? *endpointURLOverride
        : AppServiceEndpoints::make(bundle, selectedEnvironment(defaults)).abTestContextFetchURL;

    // Read once so that the User-Agent and the body state the same version.
    const QString version = applicationVersion();
    request.headers.insert(QStringLiteral("Accept"), QStringLiteral("application/json"));
    request.headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    request.headers.insert(QStringLiteral("User-Agent"), appIdentity.userAgentName + QLatin1Char('/') + version);

    QJsonObject geo;
    // Without a region the body still has "geo", as an empty object.
    if (const auto region = normalizedRegion())
        geo.insert(QStringLiteral("region"), *region);
    // Building the body calls deviceID(), which may write to the settings store although this
    // method is const.
    request.parameters = QJsonObject {
        { QStringLiteral("user"), QJsonObject { { QStringLiteral("device_id"), deviceID() } } },
        { QStringLiteral("geo"), geo },
        { QStringLiteral("app"),
            QJsonObject {
                { QStringLiteral("product"), appIdentity.product }, { QStringLiteral("version"), version } } },
        { QStringLiteral("context_keys"), QJsonArray::fromStringList(keys) },
    };
    return request;
}

QString ABTestService::deviceID() const
{
    if (defaults) {
        const QVariant stored = defaults->value(kDeviceIDKey);
        // A stored value of another type is not converted; it is replaced by a new identifier
        // below.
        if (stored.typeId() == QMetaType::QString) {
            const QString text = stored.toString();
            if (const auto normalized = normalizedDeviceID(text)) {
                // An upper-case or braced identifier keeps its value and is written back once in
                // canonical form, so later calls find it unchanged.
                if (*normalized != text)
                    defaults->setValue(kDeviceIDKey, *normalized);
                return *normalized;
            }
        }
    }
    // createUuid gives a random version-4 UUID, so normalizedDeviceID accepts this text when it is
    // read back. Without a settings store nothing is remembered and each call gives a different
    // identifier.
    const QString created = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    if (defaults)
        defaults->setValue(kDeviceIDKey, created);
    return created;
}

std::optional<QString> ABTestService::normalizedDeviceID(const QString& text)
{
    // fromString accepts the text with or without braces and gives a null UUID for malformed
    // input.
    const QUuid uuid = QUuid::fromString(text.trimmed());
    if (uuid.isNull())
        return std::nullopt;
    const QString canonical = uuid.toString(QUuid::WithoutBraces).toLower();
    static const QString variantDigits = QStringLiteral("89ab");
    // In the 8-4-4-4-12 layout, index 14 (8+1+4+1) is the version digit and index 19 (14+4+1) the
    // variant digit. The standard variant has the top bits 10, which leaves 8, 9, a or b. The size
    // test comes first because at() needs a valid index.
    if (canonical.size() != 36 || canonical.at(14) != QLatin1Char('4') || !variantDigits.contains(canonical.at(19)))
        return std::nullopt;
    return canonical;
}

std::optional<QString> ABTestService::normalizedRegion() const
{
    // Calling an empty std::function throws, so a service without this provider is treated as one
    // with no region.
    if (!regionProvider)
        return std::nullopt;
    const auto raw = regionProvider();
    if (!raw)
        return std::nullopt;
    // " us " becomes "US". The text is not checked against a list of regions.
    const QString region = raw->trimmed().toUpper();
    if (region.isEmpty())
        return std::nullopt;
    return region;
}

QString ABTestService::applicationVersion() const
{
    return appVersionProvider ? appVersionProvider() : QStringLiteral("0");
}

} // namespace vx
