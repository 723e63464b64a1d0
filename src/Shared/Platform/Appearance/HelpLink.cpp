/*
 * Builds the https addresses behind the Help entries and gives each entry a fixed text name.
 * HelpLink::url() reads brand and version from the given bundle, takes hosts and form ids from the
 * given settings, and sets scheme, host, path and query one after the other. The result is checked
 * at the end, so callers get either a complete address or none.
 */
#include "Shared/Platform/Appearance/HelpLink.h"

#include <QUrlQuery>

namespace vx {

const HelpLinkSettings& HelpLinkSettings::standard()
{
    static const HelpLinkSettings settings {
        QStringLiteral("www.vendrel.example"),
        QStringLiteral("blog.pallix.example"),
        QStringLiteral("forms.vendrel.example"),
        QStringLiteral("1FAIpQLSdVendrelQivFeedbackForm0000000000000000000000001"),
        QStringLiteral("1FAIpQLSdPallixQivFeedbackForm00000000000000000000000001"),
    };
    return settings;
}

QString helpLinkName(HelpLink link)
{
    switch (link.value()) {
    case HelpLink::Faq:
        return QStringLiteral("faq");
    case HelpLink::ReleaseNotes:
        return QStringLiteral("releaseNotes");
    case HelpLink::ShareFeedback:
        return QStringLiteral("shareFeedback");
    }
    // Reached only when the value lies outside the three cases; the name is then a null string.
    return {};
}

std::optional<QUrl> HelpLink::url(const InfoBundle& bundle, const HelpLinkSettings& settings) const
{
    using Family = BrandCatalog::ProductFamily;
    const Family family = AppBrand::productFamily(bundle);
    const std::optional<QString> version = bundle.string(QStringLiteral("CFBundleShortVersionString"));

    QUrl url;
    url.setScheme(QStringLiteral("https"));
    switch (value_) {
    case Faq:
        url.setHost(settings.makerSiteHost);
        // A family other than Vendrel, whichever it is, gets the second article; the other cases
        // split the same way.
        url.setPath(family == Family::Vendrel ? QStringLiteral("/en/support/solutions/29000035834/")
                                              : QStringLiteral("/en/support/solutions/29000035842/"));
        break;
    case ReleaseNotes:
        if (family == Family::Vendrel) {
            url.setHost(settings.makerSiteHost);
            url.setPath(QStringLiteral("/blog/releases/mac-qiv/"));
        } else {
            url.setHost(settings.pallixBlogHost);
            url.setPath(QStringLiteral("/releases/mac-qiv/"));
        }
        break;
    case ShareFeedback: {
        const bool vendrel = family == Family::Vendrel;
        url.setHost(settings.feedbackFormHost);
        url.setPath(QStringLiteral("/forms/d/e/")
            + (vendrel ? settings.vendrelFeedbackFormID : settings.pallixFeedbackFormID) + QStringLiteral("/viewform"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("usp"), QStringLiteral("pp_url"));
        query.addQueryItem(QStringLiteral("entry.862849962"), QStringLiteral("Qiv"));
        // Each brand's form has its own field for the version. Without a version the field is left
        // out and the address still carries the product name.
        if (version && !version->isEmpty())
            query.addQueryItem(
                vendrel ? QStringLiteral("entry.1647256651") : QStringLiteral("entry.525633434"), *version);
        // A '+' would read as a blank to the form service.
        QString encoded = query.query(QUrl::FullyEncoded);
        // QUrlQuery leaves a plus sign alone even when fully encoding, so version "1.2+3" has to
        // be turned into "1.2%2B3" here.
        encoded.replace(u'+', QStringLiteral("%2B"));
        url.setQuery(encoded, QUrl::StrictMode);
        break;
    }
    }
    // With an empty host in the settings, scheme and path alone can still count as valid, hence
    // the separate host test.
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace vx
