/*
 * Gathers the two deployment settings a scan depends on: the service's base URL from the bundle
 * and the user's credential from the settings store. shared() resolves the URL once and keeps the
 * result, while storedAuthorization() reads the store again on each call. A missing or unusable
 * setting comes back as an empty optional, not as an error.
 */
#include "Features/Torrents/Infrastructure/Security/SecurityScanServiceConfiguration.h"

#include "Features/Torrents/Infrastructure/Security/RemoteTorrentSecurityScanner.h"
#include "Shared/Config/InfoBundle.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/Logging/LogManager.h"

namespace vx {

const SecurityScanServiceConfiguration& SecurityScanServiceConfiguration::shared()
{
    static const SecurityScanServiceConfiguration configuration = make(InfoBundle::main());
    return configuration;
}

SecurityScanServiceConfiguration SecurityScanServiceConfiguration::make(const InfoBundle& bundle)
{
    const QString text = bundle.string(baseURLInfoKey).value_or(QString()).trimmed();
    if (text.isEmpty())
        return {};
    // StrictMode leaves malformed text as an invalid URL instead of letting Qt repair it into
    // something acceptable.
    const auto accepted = RemoteTorrentSecurityScanner::acceptedBaseURL(QUrl(text, QUrl::StrictMode));
    if (!accepted) {
        LogManager::warning(QStringLiteral("[TorrentStore] Security scan service URL refused: it must be an https URL"),
            LogCategory::Torrent);
        return {};
    }
    return SecurityScanServiceConfiguration { accepted };
}

std::optional<RemoteSecurityScanAuthorization> SecurityScanServiceConfiguration::storedAuthorization(
    const UserDefaults& defaults)
{
    const QString userID = defaults.value(userIDKey).toString().trimmed();
    // The proof is trimmed only for the blank test below and passed on exactly as stored, whereas
    // the user ID is used trimmed.
    const QString proof = defaults.value(proofKey).toString();
    if (userID.isEmpty() || proof.trimmed().isEmpty())
        return std::nullopt;
    return RemoteSecurityScanAuthorization { userID, proof };
}

} // namespace vx
