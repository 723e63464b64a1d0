/*
 * Builds the record of an accepted user agreement and converts it to and from JSON text. The two
 * page addresses are made from a host in the settings, make() joins them with a moment in time,
 * and encoded() and decoded() carry the record out and back. Both directions refuse an invalid or
 * relative address. A caller gets the whole record or nothing.
 */
#include "Features/Onboarding/UserAgreementAcceptance.h"

#include "Shared/Persistence/StoredSeconds.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace vx {

namespace {

    const QString kDocumentURLsKey = QStringLiteral("documentURLs");
    const QString kAcceptedAtKey = QStringLiteral("acceptedAt");

    QUrl legalPage(const QString& host, const QString& path)
    {
        QUrl url;
        url.setScheme(QStringLiteral("https"));
        url.setHost(host);
        url.setPath(path);
        return url;
    }

} // namespace

LegalDocumentAddresses LegalDocumentAddresses::forSettings(const HelpLinkSettings& settings)
{
    return { legalPage(settings.makerSiteHost, QStringLiteral("/legal/privacy-policy/")),
        legalPage(settings.makerSiteHost, QStringLiteral("/legal/terms-of-use/")) };
}

UserAgreementAcceptance UserAgreementAcceptance::make(const LegalDocumentAddresses& documents, const QDateTime& at)
{
    return { { documents.privacyPolicy, documents.termsOfUse }, secondsSinceReferenceDate(at) };
}

double UserAgreementAcceptance::secondsSinceReferenceDate(const QDateTime& date)
{
    // The subtraction is done in whole milliseconds and only then divided, which keeps the
    // fraction: 1500 ms after the reference date gives 1.5, and earlier moments come out negative.
    return double(date.toMSecsSinceEpoch() - StoredSeconds::referenceDateUnixMSecs) / 1000.0;
}

std::optional<QByteArray> UserAgreementAcceptance::encoded() const
{
    // JSON has no number for NaN or infinity; Qt would write null, which decoded() rejects.
    if (!std::isfinite(acceptedAt))
        return std::nullopt;
    QJsonArray urls;
    for (const QUrl& url : documentURLs) {
        // One unusable address drops the whole record, so a shortened list is never written.
        if (!url.isValid() || url.isRelative())
            return std::nullopt;
        urls.append(url.toString(QUrl::FullyEncoded));
    }
    const QJsonObject object { { kDocumentURLsKey, urls }, { kAcceptedAtKey, acceptedAt } };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<UserAgreementAcceptance> UserAgreementAcceptance::decoded(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue urls = object.value(kDocumentURLsKey);
    const QJsonValue acceptedAt = object.value(kAcceptedAtKey);
    // A missing member reads as undefined and fails its type check; the size test turns away
    // additional members. An empty address array is accepted.
    if (object.size() != 2 || !urls.isArray() || !acceptedAt.isDouble())
        return std::nullopt;
    UserAgreementAcceptance record;
    record.acceptedAt = acceptedAt.toDouble();
    for (const QJsonValue& url : urls.toArray()) {
        if (!url.isString())
            return std::nullopt;
        const QUrl parsed(url.toString(), QUrl::StrictMode);
        if (!parsed.isValid() || parsed.isRelative())
            return std::nullopt;
        record.documentURLs.append(parsed);
    }
    return record;
}

} // namespace vx
