#pragma once

#include <QString>

namespace vx {

// The credential the scanning service exchanges for an access token. The
// proof is a secret: it is sent to the service only and never logged or stored
// by the client.
struct RemoteSecurityScanAuthorization {
    QString userID;
    QString proof;

    friend bool operator==(const RemoteSecurityScanAuthorization&, const RemoteSecurityScanAuthorization&) = default;
};

} // namespace vx
