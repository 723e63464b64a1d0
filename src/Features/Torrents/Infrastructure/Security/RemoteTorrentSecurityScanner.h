#pragma once

#include "Features/Torrents/Infrastructure/Security/RemoteSecurityScanAuthorization.h"
#include "Features/Torrents/Infrastructure/Security/RemoteSecurityScanTransport.h"
#include "Features/Torrents/Infrastructure/Security/SecurityScanFailure.h"
#include "Features/Torrents/Model/TorrentSecurityScanValues.h"

#include <QSet>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

namespace vx {

// The client of the outside malware-scanning service. Two calls, both JSON
// POSTs below the base URL:
//   "v2/token"  {"userId", "proof"}            -> {"token"}
//   "v2/scans"  {"torrentInfoHashes": [hash]}  -> {"result": [{"infoHash", "verdict"?, "risk"?}]}
//               with the header "x-sl-token": <token>
//
// The token is kept in memory for the credential it was obtained for and reused
// until another credential replaces it or a scan answered 401/403 drops it
// (one retry with a fresh token, never more). Only one scan per info-hash runs
// at a time. Neither the token, the proof nor response bodies are logged.
//
// Lives on the main thread: every operation runs there and yields it while the
// network is awaited, so scans of different hashes interleave. The scanner and
// its transport must outlive the scans they run.
class RemoteTorrentSecurityScanner {
public:
    static constexpr std::chrono::milliseconds defaultRequestTimeout { 15'000 };

    // The process-wide client over QNetworkAccessManager, with the base URL of
    // the deployment (Info entry "VXSecurityScanBaseURL"); see
    // SecurityScanServiceConfiguration.h.
    static RemoteTorrentSecurityScanner& shared();

    // `baseURL` none (or not acceptable, see acceptedBaseURL) leaves the client
    // unable to scan: every scan fails with `unavailable` before sending anything.
    RemoteTorrentSecurityScanner(std::optional<QUrl> baseURL, std::shared_ptr<RemoteSecurityScanTransport> transport,
        std::chrono::milliseconds requestTimeout = defaultRequestTimeout);

    // The verdict on one torrent. Failures: TorrentSecurityScanError (invalid
    // hash, no credential or no service, a scan of the hash already running,
    // invalid response, HTTP status), the transport's URL-loading errors as
    // they came, and Cancelled when `cancellation` fires.
    QCoro::Task<SecurityScanExpected<TorrentSecurityScanResult>> scan(QString infoHash,
        std::optional<RemoteSecurityScanAuthorization> authorization, CancellationToken cancellation = {});

    bool hasService() const { return baseURL_.has_value(); }
    const QSet<QString>& inProgressInfoHashes() const { return inProgressInfoHashes_; }

    // Trimmed and lower-cased, accepted only as exactly 40 hexadecimal digits.
    static std::optional<QString> validatedInfoHash(const QString& infoHash);
    // The service's verdict and risk strings mapped onto a result (both trimmed
    // and lower-cased first; an empty string counts as absent).
    static TorrentSecurityScanResult scanResult(
        const std::optional<QString>& verdict, const std::optional<QString>& risk);
    // A base URL the client may send credentials to: https with a host, or
    // plain http to a loopback address (used by tests). None otherwise.
    static std::optional<QUrl> acceptedBaseURL(const QUrl& url);

private:
    struct CachedToken {
        RemoteSecurityScanAuthorization authorization;
        QString value;
    };

    QCoro::Task<SecurityScanExpected<TorrentSecurityScanResult>> scanValidated(
        QString infoHash, RemoteSecurityScanAuthorization authorization, CancellationToken cancellation);
    QCoro::Task<SecurityScanExpected<QString>> token(
        RemoteSecurityScanAuthorization authorization, bool forceRefresh, CancellationToken cancellation);
    QCoro::Task<SecurityScanExpected<TorrentSecurityScanResult>> requestScan(
        QString infoHash, QString token, CancellationToken cancellation);
    RemoteSecurityScanRequest makeRequest(const QString& path, const QByteArray& body) const;

    std::optional<QUrl> baseURL_;
    std::shared_ptr<RemoteSecurityScanTransport> transport_;
    std::chrono::milliseconds requestTimeout_;
    std::optional<CachedToken> cachedToken_;
    QSet<QString> inProgressInfoHashes_;
};

} // namespace vx
