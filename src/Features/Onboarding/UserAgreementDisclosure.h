#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace vx {

// The one sentence of the user agreement sheet. Its text is looked up in the
// translation tables under a Markdown key that carries the two legal
// addresses, and each translation keeps them:
//   By continuing, you agree to our [**Terms of Use**](<terms>) and [**Privacy Policy**](<privacy>).
// Only two forms are understood: plain text and links written
// [**text**](address). Since the text comes from the tables, a link may only
// lead to one of the addresses given to the parser; anything else is no
// disclosure and the sheet shows the text as it is, without links.
// Plain values and functions; any thread.
struct DisclosureRun {
    QString text;
    std::optional<QUrl> link; // none: plain text

    friend bool operator==(const DisclosureRun&, const DisclosureRun&) = default;
};

// The lookup key of the sentence for these two pages.
QString disclosureKey(const QUrl& termsOfUse, const QUrl& privacyPolicy);

// The runs of `markdown`, neighbouring plain runs joined; none when it holds
// any other Markdown (a stray '[', ']', '*', '`' or '\\'), a link without
// text, or a link whose target is not exactly one of `allowedTargets`.
std::optional<QList<DisclosureRun>> parseDisclosure(const QString& markdown, const QList<QUrl>& allowedTargets);

// The runs as rich text for a label: every run escaped; links semibold in
// `linkColor` (a "#rrggbb" name), without underline, carrying their address.
QString disclosureRichText(const QList<DisclosureRun>& runs, const QString& linkColor);
// Text shown as it is (the Markdown stays visible), escaped for a rich-text label.
QString plainDisclosureRichText(const QString& text);

} // namespace vx
