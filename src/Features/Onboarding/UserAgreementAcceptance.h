#pragma once

#include "Shared/Platform/Appearance/HelpLink.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QUrl>

#include <optional>

namespace vx {

// The two legal pages the user agrees to, on the maker's site; the same for
// both brands.
struct LegalDocumentAddresses {
    QUrl privacyPolicy; // https://<maker site>/legal/privacy-policy/
    QUrl termsOfUse; // https://<maker site>/legal/terms-of-use/

    static LegalDocumentAddresses forSettings(const HelpLinkSettings& settings = HelpLinkSettings::standard());
};

// What is kept when the user accepts the user agreement: the documents
// accepted (privacy policy first, then terms of use) and when. Stored as one
// compact JSON object {"documentURLs": [...], "acceptedAt": <seconds since
// 2001-01-01 00:00:00 UTC, with fraction>}; readers must not rely on the key
// order or on how slashes are escaped. A plain value; any thread.
struct UserAgreementAcceptance {
    QList<QUrl> documentURLs;
    double acceptedAt = 0;

    static UserAgreementAcceptance make(const LegalDocumentAddresses& documents, const QDateTime& at);
    // Seconds from 2001-01-01 00:00:00 UTC to `date`, with the milliseconds as fraction.
    static double secondsSinceReferenceDate(const QDateTime& date);

    // The compact UTF-8 JSON text; none when a value cannot be written (an
    // invalid address, a time that is no finite number).
    std::optional<QByteArray> encoded() const;
    // None unless `json` is an object with exactly the two members of the right types.
    static std::optional<UserAgreementAcceptance> decoded(const QByteArray& json);

    friend bool operator==(const UserAgreementAcceptance&, const UserAgreementAcceptance&) = default;
};

} // namespace vx
