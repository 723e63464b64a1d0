// Any bytes (as UTF-8) as an update's description, rebuilt as release notes.
// Checks of what comes out:
// - rich text holds only the subset's tags, balanced, no deeper and no more
//   of them than the limits allow, a link's address as the only attribute,
//   and no "<" or ">" outside a tag;
// - plain text is never longer than the limit allows (plus its ellipsis), and
//   shortened notes carry the ellipsis;
// - rich text read again gives the same rich text.

#include "Shared/UI/Updates/ReleaseNotesMarkup.h"

#include <QRegularExpression>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "release_notes fuzzer: %s\n", what);
        std::abort();
    }
}

void checkRichText(const QString& html)
{
    static const QRegularExpression tag(
        QStringLiteral(R"(<(/?)(p|h[1-6]|ul|ol|li|pre|b|strong|i|em|u|code|br|a)( href="[^"<>]*")?>)"));
    QStringList open;
    int elements = 0;
    qsizetype at = 0;
    while (at < html.size()) {
        const qsizetype next = html.indexOf(u'<', at);
        const QStringView text = QStringView(html).sliced(at, (next < 0 ? html.size() : next) - at);
        require(!text.contains(u'>'), "a \">\" outside a tag");
        if (next < 0)
            break;
        const QRegularExpressionMatch match
            = tag.match(html, next, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        require(match.hasMatch(), "a tag outside the subset");
        const QString name = match.captured(2);
        const bool closing = !match.captured(1).isEmpty();
        require(!match.hasCaptured(3) || match.captured(3).isEmpty() || (name == u"a" && !closing),
            "an attribute on another element than a link");
        if (closing) {
            require(!open.isEmpty() && open.last() == name, "an end tag that closes nothing open");
            open.removeLast();
        } else {
            ++elements;
            if (name != u"br") {
                open.append(name);
                require(open.size() <= vx::ReleaseNotesMarkup::kMaximumDepth, "nested past the limit");
            }
        }
        at = next + match.capturedLength(0);
    }
    require(open.isEmpty(), "an element left open");
    require(elements <= vx::ReleaseNotesMarkup::kMaximumElements, "more elements than the limit");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString description = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const vx::ReleaseNotesMarkup& notes :
        { vx::ReleaseNotesMarkup::fromDescription(description), vx::ReleaseNotesMarkup::fromMarkup(description) }) {
        if (notes.format == vx::ReleaseNotesMarkup::Format::PlainText) {
            require(!notes.shortened || notes.text.endsWith(u'\u2026'), "shortened without an ellipsis");
            require(notes.text.size() <= vx::ReleaseNotesMarkup::kMaximumTextLength + 1, "plain text past the limit");
            continue;
        }
        require(!notes.shortened || notes.text.contains(u'\u2026'), "shortened without an ellipsis");
        checkRichText(notes.text);
        const vx::ReleaseNotesMarkup again = vx::ReleaseNotesMarkup::fromMarkup(notes.text);
        require(again.format == notes.format && again.text == notes.text, "rich text read again changed");
    }
    return 0;
}
