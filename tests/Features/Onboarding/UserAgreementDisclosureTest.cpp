/*
 * Follows the agreement sentence from its key to the screen. The key is built with both legal
 * addresses inside it, parsed into plain and linked runs, and then rendered as escaped rich text.
 * The parser gets a list of permitted targets and gives no result at all when the text holds
 * anything it does not accept, so one bad link loses the whole sentence's runs. The last test
 * sends the shipped translations down the same path and into a real view.
 */
#include "Features/Onboarding/UserAgreementDisclosure.h"
#include "Features/Onboarding/UserAgreementAcceptance.h"
#include "Features/Onboarding/UserAgreementView.h"
#include "Shared/Platform/Localization/LocalizedText.h"

#include <QDir>
#include <QLabel>
#include <gtest/gtest.h>

using namespace vx;

namespace {

// The three constants are initialised in the order they stand here. The two strings are read from
// kDocuments, so it has to stay first.
const LegalDocumentAddresses kDocuments = LegalDocumentAddresses::forSettings();
const QString kTerms = kDocuments.termsOfUse.toString();
const QString kPrivacy = kDocuments.privacyPolicy.toString();

QList<QUrl> allowed()
{
    return { kDocuments.privacyPolicy, kDocuments.termsOfUse };
}

// Keeps the order of appearance and does not merge repeats. A translation that links the terms
// twice therefore gives a longer list and fails the comparison with the two expected targets.
QList<QUrl> linkTargets(const QList<DisclosureRun>& runs)
{
    QList<QUrl> targets;
    for (const DisclosureRun& run : runs) {
        if (run.link)
            targets.append(*run.link);
    }
    return targets;
}

} // namespace

TEST(UserAgreementDisclosure, TheLegalPagesAreHttpsOnTheMakersSite)
{
    // The host comes from the settings while scheme and paths are spelled out, so another host
    // passes here but a changed path does not.
    const HelpLinkSettings& settings = HelpLinkSettings::standard();
    EXPECT_EQ(kPrivacy, QStringLiteral("https://") + settings.makerSiteHost + QStringLiteral("/legal/privacy-policy/"));
    EXPECT_EQ(kTerms, QStringLiteral("https://") + settings.makerSiteHost + QStringLiteral("/legal/terms-of-use/"));
    // The addresses are part of the key itself, so changing one of them also changes the key under
    // which translations are looked up.
    EXPECT_EQ(disclosureKey(kDocuments.termsOfUse, kDocuments.privacyPolicy),
        QStringLiteral("By continuing, you agree to our [**Terms of Use**](") + kTerms
            + QStringLiteral(") and [**Privacy Policy**](") + kPrivacy + QStringLiteral(")."));
}

TEST(UserAgreementDisclosure, TheEnglishSentenceGivesPlainRunsAndTwoLinks)
{
    const auto runs = parseDisclosure(disclosureKey(kDocuments.termsOfUse, kDocuments.privacyPolicy), allowed());
    ASSERT_TRUE(runs);
    // The blanks around a link belong to the plain runs, the bold marks are dropped from the
    // label, and the closing full stop is a run of its own.
    const QList<DisclosureRun> expected {
        { QStringLiteral("By continuing, you agree to our "), std::nullopt },
        { QStringLiteral("Terms of Use"), kDocuments.termsOfUse },
        { QStringLiteral(" and "), std::nullopt },
        { QStringLiteral("Privacy Policy"), kDocuments.privacyPolicy },
        { QStringLiteral("."), std::nullopt },
    };
    EXPECT_EQ(*runs, expected);
}

TEST(UserAgreementDisclosure, AnythingButPlainTextAndTheTwoLegalLinksFailsTheParse)
{
    // The label differs from the one in the shipped sentence: labels may vary between languages,
    // targets may not.
    const QString terms = QStringLiteral("[**Terms**](") + kTerms + u')';
    struct Case {
        QString text;
        bool parses;
    };
    // Parentheses, quotes, tags and ampersands count as plain text; square brackets, asterisks,
    // backquotes and backslashes do not when they stand outside a complete link. A target has to
    // match exactly: http instead of https, an added "?x=1" or a blank before the address each
    // fail. An empty text parses, but an empty or blank label does not.
    const Case cases[] = {
        { QStringLiteral("Plain text (with parentheses), quotes \" and <b>tags</b> & ampersands."), true },
        { QStringLiteral("  leading and trailing blanks\tstay  "), true },
        { terms + terms, true },
        { QString(), true },
        { QStringLiteral("[**Terms**](https://elsewhere.example/legal/terms-of-use/)"), false },
        { QStringLiteral("[**Terms**](http://") + kDocuments.termsOfUse.host()
                + QStringLiteral("/legal/terms-of-use/)"),
            false },
        { QStringLiteral("[**Terms**](javascript:alert(1))"), false },
        { QStringLiteral("[**Terms**](") + kTerms + QStringLiteral("?x=1)"), false },
        { QStringLiteral("[**Terms**]( ") + kTerms + u')', false },
        { QStringLiteral("[Terms](") + kTerms + u')', false },
        { QStringLiteral("[****](") + kTerms + u')', false },
        { QStringLiteral("[** **](") + kTerms + u')', false },
        { QStringLiteral("[**Terms**](") + kTerms, false },
        { QStringLiteral("[**Terms**] (") + kTerms + u')', false },
        { QStringLiteral("[**Te*rms**](") + kTerms + u')', false },
        { QStringLiteral("a stray [ bracket"), false },
        { QStringLiteral("a stray ] bracket"), false },
        { QStringLiteral("**bold** text"), false },
        { QStringLiteral("`code`"), false },
        { QStringLiteral("an escape \\[**x**]"), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(parseDisclosure(c.text, allowed()).has_value(), c.parses);
    }
    // No allowed target: no link at all.
    EXPECT_FALSE(parseDisclosure(terms, {}).has_value());
}

TEST(UserAgreementDisclosure, RunsAreEscapedIntoRichText)
{
    // Both the plain run and the link label carry markup, because each has to be escaped
    // separately. The anchor is then the one real tag in the result.
    const QList<DisclosureRun> runs {
        { QStringLiteral("<img src=x> & \"quotes\" "), std::nullopt },
        { QStringLiteral("<b>Terms</b>"), kDocuments.termsOfUse },
    };
    const QString html = disclosureRichText(runs, QStringLiteral("#123456"));
    EXPECT_EQ(html,
        QStringLiteral("&lt;img src=x&gt; &amp; &quot;quotes&quot; <a href=\"") + kTerms
            + QStringLiteral("\" style=\"color:#123456; text-decoration:none; font-weight:600;\">"
                             "&lt;b&gt;Terms&lt;/b&gt;</a>"));
    // This variant escapes the raw text without parsing it, so the link marks stay readable as
    // they are.
    EXPECT_EQ(plainDisclosureRichText(QStringLiteral("[**a**](<x>)")), QStringLiteral("[**a**](&lt;x&gt;)"));
}

// Every table the application ships must keep both targets: a translation
// that loses or changes one would show the sentence without links.
TEST(UserAgreementDisclosure, EveryShippedTranslationParsesWithBothTargets)
{
    const QString key = disclosureKey(kDocuments.termsOfUse, kDocuments.privacyPolicy);
    const QDir folder(QStringLiteral(VX_TEST_SOURCE_DIR "/resources/translations"));
    // English is added by hand; the other languages come from the file names.
    QStringList languages { QStringLiteral("en") };
    // The prefix "Localizable_" has 12 characters and ".ts" has 3. For "Localizable_de.ts", 17
    // characters long, this takes 17 - 12 - 3 = 2 characters from position 12: "de".
    for (const QString& name : folder.entryList({ QStringLiteral("Localizable_*.ts") }, QDir::Files, QDir::Name))
        languages.append(name.mid(12, name.size() - 12 - 3));
    // English and 16 files. Without this check a wrong folder would leave English alone in the
    // loop and the test would still pass. The number has to follow when a table is added or
    // removed.
    ASSERT_EQ(languages.size(), 17);
    for (const QString& language : languages) {
        SCOPED_TRACE(language.toStdString());
        const AppLocale locale = AppLocale::fromIdentifier(language);
        const QString text = localizedText(key, locale);
        // English is exempt, since the key is itself the English sentence.
        if (language != u"en")
            EXPECT_NE(text, key) << "no translation";
        const auto runs = parseDisclosure(text, allowed());
        ASSERT_TRUE(runs) << text.toStdString();
        QList<QUrl> targets = linkTargets(*runs);
        // Word order differs between languages, so either document may be linked first. Sorting by
        // address puts "privacy-policy" before "terms-of-use", which is the order expected below.
        std::sort(
            targets.begin(), targets.end(), [](const QUrl& a, const QUrl& b) { return a.toString() < b.toString(); });
        EXPECT_EQ(targets, (QList<QUrl> { kDocuments.privacyPolicy, kDocuments.termsOfUse }));

        // The view shows it with its links and the translated button.
        UserAgreementView::Dependencies deps;
        deps.locale = [locale] { return locale; };
        UserAgreementView view(std::move(deps));
        EXPECT_TRUE(view.showsLinks());
        EXPECT_EQ(view.agreeButton()->text(), localizedText(QStringLiteral("Agree & Continue"), locale));
        EXPECT_TRUE(view.disclosureLabel()->text().contains(QStringLiteral("href=\"") + kPrivacy + u'"'));
        EXPECT_TRUE(view.disclosureLabel()->text().contains(QStringLiteral("href=\"") + kTerms + u'"'));
    }
}
