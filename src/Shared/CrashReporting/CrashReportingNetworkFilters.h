#pragma once

#include "Shared/CrashReporting/CrashEvent.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace vx {

// Which network traffic the crash reports may mention: only the maker's own
// services. Torrent trackers, peers and web seeds never appear in a report.
namespace CrashReportingNetworkFilters {

    // The registrable domains of the maker's services.
    const QStringList& serviceDomains();

    // Case-insensitive, anchored at the start: "http://" or "https://", any
    // number of "label." prefixes, a service domain, an optional ":port", then
    // the end or one of "/", "?", "#". Compiled anew at each call.
    QRegularExpression ownServicePattern();

    // The URL has a host that is a service domain or ends with "." + one.
    bool isOwnServiceURL(const std::optional<QUrl>& url);

    // A breadcrumb of type "http" passes only when its data holds "url" as a
    // string naming an own service; every other breadcrumb passes unchanged.
    std::optional<CrashBreadcrumb> filterBreadcrumb(CrashBreadcrumb breadcrumb);
    // The same for spans of the operation "http.client".
    std::optional<CrashSpan> filterSpan(CrashSpan span);

} // namespace CrashReportingNetworkFilters

} // namespace vx
