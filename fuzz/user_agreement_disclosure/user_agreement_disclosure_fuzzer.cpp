// Any bytes (as UTF-8) as a translation of the user agreement's sentence.
// Checks of what the parser gives:
// - every link leads to one of the two legal pages and has text without markup;
// - plain runs hold no markup and never follow each other;
// - the rich text built from the runs (or from the raw text when it did not
//   parse) carries no markup of the input: once our own link tags are taken
//   out, no '<' or '>' is left;
// - the same text parses the same way again.

#include "Features/Onboarding/UserAgreementDisclosure.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "user_agreement_disclosure fuzzer: %s\n", what);
        std::abort();
    }
}

bool hasMarkup(const QString& text)
{
    for (const QChar c : text) {
        if (c == u'[' || c == u']' || c == u'*' || c == u'`' || c == u'\\')
            return true;
    }
    return false;
}

bool carriesNoInputMarkup(QString html)
{
    static const QRegularExpression ownTags(
        QStringLiteral(R"(<a href="[^"<>]*" style="color:#0a0b0c; text-decoration:none; font-weight:600;">|</a>)"));
    html.remove(ownTags);
    return !html.contains(u'<') && !html.contains(u'>');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QUrl privacy(QStringLiteral("https://www.vendrel.example/legal/privacy-policy/"));
    static const QUrl terms(QStringLiteral("https://www.vendrel.example/legal/terms-of-use/"));
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto runs = vx::parseDisclosure(text, { privacy, terms });
    require(runs == vx::parseDisclosure(text, { privacy, terms }), "the same text parsed differently");
    if (!runs) {
        require(carriesNoInputMarkup(vx::plainDisclosureRichText(text)), "markup left in the plain text");
        return 0;
    }
    bool previousPlain = false;
    for (const vx::DisclosureRun& run : *runs) {
        require(!hasMarkup(run.text), "markup in a run");
        if (run.link) {
            require(*run.link == privacy || *run.link == terms, "a link to another page");
            require(!run.text.trimmed().isEmpty(), "a link without text");
            previousPlain = false;
        } else {
            require(!run.text.isEmpty(), "an empty plain run");
            require(!previousPlain, "two plain runs in a row");
            previousPlain = true;
        }
    }
    require(carriesNoInputMarkup(vx::disclosureRichText(*runs, QStringLiteral("#0a0b0c"))), "markup left in the runs");
    return 0;
}
