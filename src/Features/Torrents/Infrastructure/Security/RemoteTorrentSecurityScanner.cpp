/*
 * Asks the scanning service about one info hash and reduces its answer to a single risk level. A
 * scan checks its input, exchanges the authorization for an access token, posts the hash with that
 * token, and reads the JSON that comes back. A token refused with 401 or 403 is renewed and the
 * scan request repeated once. Scans on the same instance share the cached token and the set of
 * hashes in progress. Failures travel back as values through each step, so the first one ends the
 * scan.
 */
#include "Features/Torrents/Infrastructure/Security/RemoteTorrentSecurityScanner.h"

#include "Features/Torrents/Infrastructure/Security/QtNetworkRemoteSecurityScanTransport.h"
#include "Features/Torrents/Infrastructure/Security/SecurityScanServiceConfiguration.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vx {

namespace {

    const QString kTokenPath = QStringLiteral("v2/token");
    const QString kScanPath = QStringLiteral("v2/scans");

    SecurityScanFailure scanError(TorrentSecurityScanError error)
    {
        return SecurityScanFailure::scan(error);
    }

    bool isSuccessStatus(int status)
    {
        return status >= 200 && status <= 299;
    }

    // The body of a 2xx answer, or the failure the exchange ended in: the
    // transport's own, no status, a cancel that came meanwhile, another status.
    SecurityScanExpected<QByteArray> successfulBody(
        const RemoteSecurityScanTransportResult& sent, const CancellationToken& cancellation)
    {
        // Tested first, so a transfer that was stopped in flight passes on the transport's code
        // -999 and does not reach the cancellation test below.
        if (const auto* failure = std::get_if<RemoteSecurityScanTransportFailure>(&sent))
            return SecurityScanFailure::urlLoading(failure->urlErrorCode, failure->description);
        const auto& response = std::get<RemoteSecurityScanResponse>(sent);
        if (!response.statusCode)
            return scanError(TorrentSecurityScanError::invalidResponse());
        // Comes before the status test, so that a 401 arriving after a cancel ends the scan as
        // cancelled and does not set off a token renewal.
        if (cancellation.isCancelled())
            return SecurityScanFailure::cancelled();
        if (!isSuccessStatus(*response.statusCode))
            return scanError(TorrentSecurityScanError::httpStatus(*response.statusCode));
        return response.body;
    }

    // The top-level object of a body, or none when it is not a JSON object.
    std::optional<QJsonObject> jsonObject(const QByteArray& body)
    {
        QJsonParseError error {};
        const QJsonDocument document = QJsonDocument::fromJson(body, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            return std::nullopt;
        return document.object();
    }

    // An optional string member: absent or null is none; another type makes the
    // whole body invalid (reported through `valid`).
    std::optional<QString> optionalString(const QJsonObject& object, const QString& key, bool& valid)
    {
        const QJsonValue value = object.value(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        // The flag is only ever lowered here, so a caller can pass one flag through several calls
        // and test it once at the end.
        if (!value.isString()) {
            valid = false;
            return std::nullopt;
        }
        return value.toString();
    }

    // Blank text counts as absent, which lets scanResult() fall back to the verdict when the risk
    // is an empty string. " High " becomes "high".
    std::optional<QString> normalizedOptional(const std::optional<QString>& text)
    {
        if (!text)
            return std::nullopt;
        const QString normalized = text->trimmed().toLower();
        if (normalized.isEmpty())
            return std::nullopt;
        return normalized;
    }

    struct ScanResponseItem {
        QString infoHash;
        std::optional<QString> verdict;
        std::optional<QString> risk;
    };

    // {"result": [{"infoHash", "verdict"?, "risk"?}, ...]}; none when any part is malformed.
    std::optional<QList<ScanResponseItem>> decodeScanResponse(const QByteArray& body)
    {
        const auto object = jsonObject(body);
        if (!object)
            return std::nullopt;
        const QJsonValue result = object->value(QStringLiteral("result"));
        if (!result.isArray())
            return std::nullopt;
        // An empty array is well formed and gives an empty list; requestScan() then fails for want
        // of a matching item.
        QList<ScanResponseItem> items;
        for (const QJsonValue& element : result.toArray()) {
            // One malformed item discards the whole answer, even if it concerns another hash: a
            // skipped item could have been the one that carried the warning.
            if (!element.isObject())
                return std::nullopt;
            const QJsonObject item = element.toObject();
            const QJsonValue infoHash = item.value(QStringLiteral("infoHash"));
            if (!infoHash.isString())
                return std::nullopt;
            bool valid = true;
            ScanResponseItem decoded { infoHash.toString(), optionalString(item, QStringLiteral("verdict"), valid),
                optionalString(item, QStringLiteral("risk"), valid) };
            if (!valid)
                return std::nullopt;
            items.append(std::move(decoded));
        }
        return items;
    }

    // The token goes into a request header as it is: a line break in it would
    // end the header and start another one of the service's choosing.
    bool containsControlCharacter(const QString& text)
    {
        for (const QChar c : text) {
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                return true;
        }
        return false;
    }

    // How much a result warns: when one answer carries several items for the
    // hash, the strongest warning is kept, so an answer can never turn a risk
    // into "safe" by listing a clean item first. Unknown ranks above safe.
    int warningRank(TorrentSecurityScanResult result)
    {
        switch (result) {
        case TorrentSecurityScanResult::Safe:
            return 0;
        case TorrentSecurityScanResult::Unknown:
            return 1;
        case TorrentSecurityScanResult::LowRisk:
            return 2;
        case TorrentSecurityScanResult::MediumRisk:
            return 3;
        case TorrentSecurityScanResult::HighRisk:
            return 4;
        }
        // Reached only by a value outside the enumerators, which then ranks like Unknown.
        return 1;
    }

    QByteArray compactJson(const QJsonObject& object)
    {
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    }

} // namespace

RemoteTorrentSecurityScanner& RemoteTorrentSecurityScanner::shared()
{
    // Created on first use and never deleted, so no destructor runs at program exit. Everyone who
    // scans through this instance shares its token and its set of running scans.
    static RemoteTorrentSecurityScanner* instance = new RemoteTorrentSecurityScanner(
        SecurityScanServiceConfiguration::shared().baseURL, std::make_shared<QtNetworkRemoteSecurityScanTransport>());
    return *instance;
}

// A base URL that acceptedBaseURL() refuses is dropped here without an error; each later scan of a
// valid hash then answers unavailable.
RemoteTorrentSecurityScanner::RemoteTorrentSecurityScanner(std::optional<QUrl> baseURL,
    std::shared_ptr<RemoteSecurityScanTransport> transport, std::chrono::milliseconds requestTimeout)
    : baseURL_(baseURL ? acceptedBaseURL(*baseURL) : std::nullopt)
    , transport_(std::move(transport))
    , requestTimeout_(requestTimeout)
{
}

// Returns the one spelling used for the in-progress set, the request and the comparison with the
// answer: 40 lower-case hexadecimal digits. Surrounding blanks and capitals are tolerated; any
// other length, such as a 32-character base32 hash, gives none.
std::optional<QString> RemoteTorrentSecurityScanner::validatedInfoHash(const QString& infoHash)
{
    const QString normalized = infoHash.trimmed().toLower();
    if (normalized.size() != 40)
        return std::nullopt;
    for (const QChar c : normalized) {
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
        if (!hex)
            return std::nullopt;
    }
    return normalized;
}

// The verdicts "unknown" and "undetected" decide alone, whatever the risk says. Otherwise the risk
// is read if there is one, and the verdict only if not: "suspicious" with risk "high" is HighRisk,
// "suspicious" without a risk is LowRisk.
TorrentSecurityScanResult RemoteTorrentSecurityScanner::scanResult(
    const std::optional<QString>& verdict, const std::optional<QString>& risk)
{
    const auto normalizedVerdict = normalizedOptional(verdict);
    const auto normalizedRisk = normalizedOptional(risk);
    if (normalizedVerdict == QLatin1String("unknown"))
        return TorrentSecurityScanResult::Unknown;
    if (normalizedVerdict == QLatin1String("undetected"))
        return TorrentSecurityScanResult::Safe;
    // A risk that is present but not recognized does not fall back to the verdict; it ends as
    // Unknown.
    const auto key = normalizedRisk ? normalizedRisk : normalizedVerdict;
    if (!key)
        return TorrentSecurityScanResult::Unknown;
    if (*key == QLatin1String("high"))
        return TorrentSecurityScanResult::HighRisk;
    if (*key == QLatin1String("medium"))
        return TorrentSecurityScanResult::MediumRisk;
    if (*key == QLatin1String("low") || *key == QLatin1String("suspicious"))
        return TorrentSecurityScanResult::LowRisk;
    return TorrentSecurityScanResult::Unknown;
}

// The proof and the token are sent to this address, so it must be https, or plain http to the
// machine itself. URLs that carry a user name or password are refused.
std::optional<QUrl> RemoteTorrentSecurityScanner::acceptedBaseURL(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return url;
    if (scheme == QLatin1String("http")) {
        const QHostAddress address(url.host());
        if (!address.isNull() && address.isLoopback())
            return url;
    }
    return std::nullopt;
}

// Needs a base URL, which scan() has checked before any request is built. The service path is
// appended to the base path with one slash between them: "/api" gives "/api/v2/token", and an
// empty path gives "/v2/token".
RemoteSecurityScanRequest RemoteTorrentSecurityScanner::makeRequest(const QString& path, const QByteArray& body) const
{
    QUrl url = *baseURL_;
    QString basePath = url.path();
    if (!basePath.endsWith(u'/'))
        basePath += u'/';
    url.setPath(basePath + path);
    return RemoteSecurityScanRequest { url, { { "Content-Type", "application/json" } }, body, requestTimeout_ };
}

// Checks run from the hash to the configuration to the running scans, so a bad hash is reported as
// such even when the service is unavailable.
QCoro::Task<SecurityScanExpected<TorrentSecurityScanResult>> RemoteTorrentSecurityScanner::scan(
    QString infoHash, std::optional<RemoteSecurityScanAuthorization> authorization, CancellationToken cancellation)
{
    const auto validated = validatedInfoHash(infoHash);
    if (!validated)
        co_return scanError(TorrentSecurityScanError::invalidInfoHash());
    if (!authorization || !baseURL_)
        co_return scanError(TorrentSecurityScanError::unavailable());
    // Nothing is awaited between this lookup and the insert, so two calls on the same thread
    // cannot both pass for one hash. Scans of different hashes may overlap.
    if (inProgressInfoHashes_.contains(*validated))
        co_return scanError(TorrentSecurityScanError::scanAlreadyInProgress());
    inProgressInfoHashes_.insert(*validated);

    auto result = co_await scanValidated(*validated, *authorization, cancellation);
    // Failures come back as values, so this line is reached after them too; a hash left in the set
    // would block its later scans.
    inProgressInfoHashes_.remove(*validated);
    co_return result;
}

// The arguments are taken by value because they are used again after the awaits, when a caller's
// references might be gone.
QCoro::Task<SecurityScanExpected<TorrentSecurityScanResult>> RemoteTorrentSecurityScanner::scanValidated(
    QString infoHash, RemoteSecurityScanAuthorization authorization, CancellationToken cancellation)
{
    if (cancellation.isCancelled())
        co_return SecurityScanFailure::cancelled();

    const auto firstToken = co_await token(authorization, false, cancellation);
    if (!firstToken)
        co_return firstToken.failure();

    auto result = co_await requestScan(infoHash, firstToken.value(), cancellation);
    if (result)
        co_return result;

    // Absent for failures of another kind, such as a transport failure; those are returned without
    // a retry.
    const auto& error = result.failure().scanError();
    const bool rejected = error && error->kind() == TorrentSecurityScanError::Kind::HttpStatus
        && (error->statusCode() == 401 || error->statusCode() == 403);
    if (!rejected)
        co_return result;

    // Another scan may have renewed the token meanwhile; only drop the one
    // that was just rejected.
    if (cachedToken_ && cachedToken_->value == firstToken.value())
        cachedToken_.reset();
    const auto freshToken = co_await token(authorization, true, cancellation);
    if (!freshToken)
        co_return freshToken.failure();
    // The second answer is final: another 401 or 403 goes to the caller, so one scan sends at most
    // two scan requests.
    co_return co_await requestScan(infoHash, freshToken.value(), cancellation);
}

// The cached token serves only the authorization it was issued for. It has no expiry time here; it
// stays in use until the service rejects it or a different authorization asks.
QCoro::Task<SecurityScanExpected<QString>> RemoteTorrentSecurityScanner::token(
    RemoteSecurityScanAuthorization authorization, bool forceRefresh, CancellationToken cancellation)
{
    if (!forceRefresh && cachedToken_ && cachedToken_->authorization == authorization)
        co_return QString(cachedToken_->value); // a copy: QCoro moves from what it is handed
    cachedToken_.reset();
    if (cancellation.isCancelled())
        co_return SecurityScanFailure::cancelled();

    const QByteArray body = compactJson(QJsonObject {
        { QStringLiteral("userId"), authorization.userID }, { QStringLiteral("proof"), authorization.proof } });
    const auto sent = co_await transport_->data(makeRequest(kTokenPath, body), cancellation);
    const SecurityScanExpected<QByteArray> answer = successfulBody(sent, cancellation);
    if (!answer)
        co_return answer.failure();

    const auto object = jsonObject(answer.value());
    // A body that is no object gives a null value and a missing member an undefined one, so the
    // string test below catches both.
    const QJsonValue tokenValue = object ? object->value(QStringLiteral("token")) : QJsonValue();
    if (!tokenValue.isString())
        co_return scanError(TorrentSecurityScanError::invalidResponse());
    // Trimming comes first, so a line break at the end of the token is tolerated while one in the
    // middle makes the answer invalid.
    const QString trimmed = tokenValue.toString().trimmed();
    if (trimmed.isEmpty() || containsControlCharacter(trimmed))
        co_return scanError(TorrentSecurityScanError::invalidResponse());

    // Stored only after all checks, so a failed exchange never puts a token into the cache.
    cachedToken_ = CachedToken { authorization, trimmed };
    co_return trimmed;
}

// Expects a hash already normalized by validatedInfoHash(), since the answer's hashes are compared
// with it in that form.
QCoro::Task<SecurityScanExpected<TorrentSecurityScanResult>> RemoteTorrentSecurityScanner::requestScan(
    QString infoHash, QString token, CancellationToken cancellation)
{
    if (cancellation.isCancelled())
        co_return SecurityScanFailure::cancelled();

    const QByteArray body
        = compactJson(QJsonObject { { QStringLiteral("torrentInfoHashes"), QJsonArray { infoHash } } });
    RemoteSecurityScanRequest request = makeRequest(kScanPath, body);
    // Only the scan request carries the token; the exchange in token() identifies itself through
    // its body.
    request.headers.append({ QByteArrayLiteral("x-sl-token"), token.toUtf8() });
    const auto sent = co_await transport_->data(std::move(request), cancellation);
    const SecurityScanExpected<QByteArray> answer = successfulBody(sent, cancellation);
    if (!answer)
        co_return answer.failure();

    const auto items = decodeScanResponse(answer.value());
    if (!items)
        co_return scanError(TorrentSecurityScanError::invalidResponse());
    std::optional<TorrentSecurityScanResult> strongest;
    for (const ScanResponseItem& item : *items) {
        // The answer's hash is normalized before comparing, so capitals still match. An unusable
        // hash gives none, which never equals the requested one.
        if (validatedInfoHash(item.infoHash) != infoHash)
            continue;
        const TorrentSecurityScanResult result = scanResult(item.verdict, item.risk);
        // Only a higher rank replaces the kept result: Safe (0), MediumRisk (3), Unknown (1) in
        // that order ends as MediumRisk.
        if (!strongest || warningRank(result) > warningRank(*strongest))
            strongest = result;
    }
    // No item for the requested hash is a failure and not Unknown, which is kept for a result the
    // service did give.
    if (!strongest)
        co_return scanError(TorrentSecurityScanError::invalidResponse());
    co_return *strongest;
}

} // namespace vx
