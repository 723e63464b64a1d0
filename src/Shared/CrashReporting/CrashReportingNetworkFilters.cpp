/*
 * Decides which HTTP breadcrumbs and spans survive by looking at the host of the URL in their
 * data. Both filters take their argument by value and hand it back or return nothing; they share
 * one check that reads the "url" entry, parses it strictly and compares the host with the service
 * domains. The regular expression is built from the same domain list, so a domain added there
 * changes both ways of matching.
 */
#include "Shared/CrashReporting/CrashReportingNetworkFilters.h"

namespace vx::CrashReportingNetworkFilters {

namespace {

    bool dataNamesOwnService(const QVariantMap& data)
    {
        const QVariant url = data.value(QStringLiteral("url"));
        // A QUrl stored under "url" fails this test too, so an http entry carrying one is dropped.
        if (url.typeId() != QMetaType::QString)
            return false;
        const QUrl parsed(url.toString(), QUrl::StrictMode);
        if (!parsed.isValid())
            return false;
        return isOwnServiceURL(parsed);
    }

} // namespace

const QStringList& serviceDomains()
{
    static const QStringList domains {
        QStringLiteral("vendrel.example"),
        QStringLiteral("pallix.example"),
        QStringLiteral("qiv-services.example"),
    };
    return domains;
}

QRegularExpression ownServicePattern()
{
    QStringList escaped;
    for (const QString& domain : serviceDomains())
        escaped.append(QRegularExpression::escape(domain));
    return QRegularExpression(QStringLiteral("^https?://([A-Za-z0-9-]+\\.)*(") + escaped.join(QLatin1Char('|'))
            + QStringLiteral(")(:[0-9]+)?($|[/?#])"),
        QRegularExpression::CaseInsensitiveOption);
}

bool isOwnServiceURL(const std::optional<QUrl>& url)
{
    if (!url)
        return false;
    const QString host = url->host().toLower();
    if (host.isEmpty())
        return false;
    for (const QString& domain : serviceDomains()) {
        // The leading dot makes the match start at a label border: "api.vendrel.example" passes,
        // "myvendrel.example" does not.
        if (host == domain || host.endsWith(QLatin1Char('.') + domain))
            return true;
    }
    return false;
}

std::optional<CrashBreadcrumb> filterBreadcrumb(CrashBreadcrumb breadcrumb)
{
    if (breadcrumb.type != QStringLiteral("http"))
        return breadcrumb;
    if (!dataNamesOwnService(breadcrumb.data))
        return std::nullopt;
    return breadcrumb;
}

std::optional<CrashSpan> filterSpan(CrashSpan span)
{
    if (span.operation != QStringLiteral("http.client"))
        return span;
    if (!dataNamesOwnService(span.data))
        return std::nullopt;
    return span;
}

} // namespace vx::CrashReportingNetworkFilters
