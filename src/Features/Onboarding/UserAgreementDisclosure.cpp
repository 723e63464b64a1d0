/*
 * Turns the translated agreement sentence into rich text whose links can only lead to known
 * addresses. disclosureKey() forms the lookup text, parseDisclosure() scans its translation from
 * left to right into runs, and disclosureRichText() writes those runs as HTML. When parsing gives
 * nothing, plainDisclosureRichText() serves the same text without links. Key and parser both use
 * the fully encoded form of an address, so the two must change together.
 */
#include "Features/Onboarding/UserAgreementDisclosure.h"

#include <algorithm>
#include <utility>

namespace vx {

namespace {

    const QString kLinkOpen = QStringLiteral("[**");
    const QString kLinkMiddle = QStringLiteral("**](");

    // Characters with a Markdown meaning that the disclosure does not use.
    bool isReserved(QChar c)
    {
        return c == u'[' || c == u']' || c == u'*' || c == u'`' || c == u'\\';
    }

    void appendPlain(QList<DisclosureRun>& runs, const QString& text)
    {
        // Skipping empty text means a link at the very start, or two links side by side, get no
        // blank run before them.
        if (text.isEmpty())
            return;
        if (!runs.isEmpty() && !runs.last().link)
            runs.last().text += text;
        else
            runs.append({ text, std::nullopt });
    }

    QString escaped(const QString& text)
    {
        // A tab or line break stays what it was under pre-wrap; only markup is escaped.
        return text.toHtmlEscaped();
    }

} // namespace

QString disclosureKey(const QUrl& termsOfUse, const QUrl& privacyPolicy)
{
    return QStringLiteral("By continuing, you agree to our [**Terms of Use**](")
        + termsOfUse.toString(QUrl::FullyEncoded) + QStringLiteral(") and [**Privacy Policy**](")
        + privacyPolicy.toString(QUrl::FullyEncoded) + QStringLiteral(").");
}

std::optional<QList<DisclosureRun>> parseDisclosure(const QString& markdown, const QList<QUrl>& allowedTargets)
{
    QList<DisclosureRun> runs;
    QString plain;
    qsizetype i = 0;
    const qsizetype size = markdown.size();
    while (i < size) {
        const QChar c = markdown.at(i);
        if (!isReserved(c)) {
            plain.append(c);
            ++i;
            continue;
        }
        // A reserved character is accepted only where it opens a link, so a lone '*' or a plain
        // "[text](address)" ends the parse.
        if (!QStringView(markdown).sliced(i).startsWith(kLinkOpen))
            return std::nullopt;
        const qsizetype textStart = i + kLinkOpen.size();
        const qsizetype middle = markdown.indexOf(kLinkMiddle, textStart);
        if (middle < 0)
            return std::nullopt;
        const QString text = markdown.mid(textStart, middle - textStart);
        // The reserved check also catches a middle that belongs to a later link: "[**A](x)
        // [**B**](y)" would give the text "A](x) [**B".
        if (text.trimmed().isEmpty() || std::any_of(text.cbegin(), text.cend(), isReserved))
            return std::nullopt;
        const qsizetype targetStart = middle + kLinkMiddle.size();
        // The first ')' ends the target, so an allowed address must not contain one.
        const qsizetype close = markdown.indexOf(u')', targetStart);
        if (close < 0)
            return std::nullopt;
        const QString target = markdown.mid(targetStart, close - targetStart);
        const auto allowed = std::find_if(allowedTargets.cbegin(), allowedTargets.cend(),
            [&](const QUrl& url) { return url.isValid() && url.toString(QUrl::FullyEncoded) == target; });
        if (target.isEmpty() || allowed == allowedTargets.cend())
            return std::nullopt;
        appendPlain(runs, std::exchange(plain, QString()));
        // The run takes the caller's own QUrl, not one parsed from the translation.
        runs.append({ text, *allowed });
        i = close + 1;
    }
    appendPlain(runs, plain);
    return runs;
}

QString disclosureRichText(const QList<DisclosureRun>& runs, const QString& linkColor)
{
    QString html;
    for (const DisclosureRun& run : runs) {
        if (!run.link) {
            html += escaped(run.text);
            continue;
        }
        // Address and colour are escaped as well, since a double quote in either would end its
        // attribute early.
        html += QStringLiteral("<a href=\"") + run.link->toString(QUrl::FullyEncoded).toHtmlEscaped()
            + QStringLiteral("\" style=\"color:") + linkColor.toHtmlEscaped()
            + QStringLiteral("; text-decoration:none; font-weight:600;\">") + escaped(run.text)
            + QStringLiteral("</a>");
    }
    return html;
}

QString plainDisclosureRichText(const QString& text)
{
    return escaped(text);
}

} // namespace vx
