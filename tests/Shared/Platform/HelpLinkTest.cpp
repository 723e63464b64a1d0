/*
 * Tests the web addresses that HelpLink builds from a brand, an application version and a set of
 * host names and form identifiers. The brand and version reach url() through an InfoBundle made by
 * bundle(), the rest through kSettings, so the expected addresses can be written out in full. The
 * first test covers the fixed pages, the second the feedback form with its prefilled query.
 */
#include "Shared/Platform/Appearance/HelpLink.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace vx;

namespace {

// With std::nullopt the version key is left out, while a null QString is stored as a present but
// empty value. The feedback cases below test both.
InfoBundle bundle(const char* brand, std::optional<QString> version)
{
    QVariantMap info { { "VXBrandID", QString::fromLatin1(brand) } };
    if (version)
        info.insert("CFBundleShortVersionString", *version);
    return InfoBundle(info);
}

// The two form identifiers differ in their text, so an address built with the wrong brand's form
// fails the comparison.
const HelpLinkSettings kSettings { "www.maker.example", "blog.pallix.example", "forms.example",
    "VENDREL_FORM_ID_56_CHARACTERS_LONG_000000000000000000000",
    "PALLIX_FORM_ID_56_CHARACTERS_LONG_0000000000000000000000" };

} // namespace

TEST(HelpLink, PagesPerBrand)
{
    // The FAQ pages share a host and differ in the final number, whereas the release notes differ
    // in host and path as well.
    const struct {
        const char* brand;
        HelpLink link;
        const char* url;
    } cases[] = {
        { "vendrel", HelpLink::Faq, "https://www.maker.example/en/support/solutions/29000035834/" },
        { "pallix", HelpLink::Faq, "https://www.maker.example/en/support/solutions/29000035842/" },
        { "vendrel", HelpLink::ReleaseNotes, "https://www.maker.example/blog/releases/mac-qiv/" },
        { "pallix", HelpLink::ReleaseNotes, "https://blog.pallix.example/releases/mac-qiv/" },
    };
    for (const auto& c : cases) {
        const auto url = c.link.url(bundle(c.brand, "1.4.0"), kSettings);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->toString(QUrl::FullyEncoded), QString::fromLatin1(c.url)) << c.brand;
    }
}

TEST(HelpLink, FeedbackFormCarriesTheVersionWhenThereIsOne)
{
    // The brand decides the form and also the entry number that carries the version. The plus sign
    // in "2.0.1+build.7" must arrive as %2B, since form decoding reads a bare plus as a space. An
    // empty version drops the whole entry instead of sending it blank.
    const struct {
        const char* brand;
        std::optional<QString> version;
        const char* url;
    } cases[] = {
        { "vendrel", QStringLiteral("1.4.0"),
            "https://forms.example/forms/d/e/VENDREL_FORM_ID_56_CHARACTERS_LONG_000000000000000000000/viewform"
            "?usp=pp_url&entry.862849962=Qiv&entry.1647256651=1.4.0" },
        { "pallix", QStringLiteral("2.0.1+build.7"),
            "https://forms.example/forms/d/e/PALLIX_FORM_ID_56_CHARACTERS_LONG_0000000000000000000000/viewform"
            "?usp=pp_url&entry.862849962=Qiv&entry.525633434=2.0.1%2Bbuild.7" },
        { "vendrel", QString(),
            "https://forms.example/forms/d/e/"
            "VENDREL_FORM_ID_56_CHARACTERS_LONG_000000000000000000000/viewform"
            "?usp=pp_url&entry.862849962=Qiv" },
        { "vendrel", std::nullopt,
            "https://forms.example/forms/d/e/"
            "VENDREL_FORM_ID_56_CHARACTERS_LONG_000000000000000000000/viewform"
            "?usp=pp_url&entry.862849962=Qiv" },
    };
    for (const auto& c : cases) {
        const auto url = HelpLink(HelpLink::ShareFeedback).url(bundle(c.brand, c.version), kSettings);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->toString(QUrl::FullyEncoded), QString::fromLatin1(c.url));
    }
    // A version that is not text counts as none.
    const InfoBundle numeric(QVariantMap { { "VXBrandID", "vendrel" }, { "CFBundleShortVersionString", 14 } });
    // The two items left are usp and the entry with the value Qiv. A version entry would make it
    // three.
    EXPECT_EQ(QUrlQuery(*HelpLink(HelpLink::ShareFeedback).url(numeric, kSettings)).queryItems().size(), 2);
}
