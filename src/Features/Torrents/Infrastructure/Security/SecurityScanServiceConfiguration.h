#pragma once

#include "Features/Torrents/Infrastructure/Security/RemoteSecurityScanAuthorization.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace vx {

class InfoBundle;
class UserDefaults;

// Where the scanning service is and who we are to it: deployment settings,
// never built into the code.
// - The base URL is the Info entry "VXSecurityScanBaseURL" (empty by default).
//   Only an https URL is used (plain http only to a loopback address); any
//   other value is refused with a warning, as if none were set.
// - The credential is the pair of settings "securityScanUserID" and
//   "securityScanProof" in the settings store; either one blank means none.
struct SecurityScanServiceConfiguration {
    static inline const QString baseURLInfoKey = QStringLiteral("VXSecurityScanBaseURL");
    static inline const QString userIDKey = QStringLiteral("securityScanUserID");
    static inline const QString proofKey = QStringLiteral("securityScanProof");

    std::optional<QUrl> baseURL;

    bool isServiceConfigured() const { return baseURL.has_value(); }

    // The application's own configuration, read once.
    static const SecurityScanServiceConfiguration& shared();
    static SecurityScanServiceConfiguration make(const InfoBundle& bundle);

    static std::optional<RemoteSecurityScanAuthorization> storedAuthorization(const UserDefaults& defaults);
};

} // namespace vx
