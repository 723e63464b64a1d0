// Picking magnet links and bare info-hashes out of free text.

#include "Features/Torrents/Model/MagnetLinks/MagnetLinks.h"

#include "Features/Torrents/Model/MagnetLinks/MagnetLinkText.h"

#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace vx {

using magnet::isLineBreak;
using magnet::isWhiteSpace;
using magnet::trimmedText;

namespace {

    // Round brackets are not in the set, so a link containing them is not cut there.
    bool isStopCodeUnit(char16_t c)
    {
        switch (c) {
        case '"':
        case '\'':
        case '<':
        case '>':
        case '[':
        case ']':
        case '{':
        case '}':
            return true;
        default:
            return isWhiteSpace(c);
        }
    }

    // Used only to trim the end of a link found in running text; the same characters inside a link
    // are kept.
    bool isTrailingPunctuation(QChar c)
    {
        return c == u'.' || c == u',' || c == u';';
    }

    // A stop character ends a link only as a whole user-perceived character: a
    // quote carrying a combining mark does not. Stop characters are single
    // UTF-16 units, so only their own cluster needs a look, in a short window
    // around them.
    bool endsLinkAt(QStringView text, qsizetype at)
    {
        if (!isStopCodeUnit(text[at].unicode()))
            return false;
        // Between ASCII neighbours, or at an edge of the text, no combining mark can be attached,
        // so the costly grapheme search is skipped.
        const bool plainNeighbours
            = (at + 1 == text.size() || text[at + 1].unicode() < 0x80) && (at == 0 || text[at - 1].unicode() < 0x80);
        if (plainNeighbours)
            return true;
        // The window limits the search to at most 64 units, however long the text is.
        constexpr qsizetype kWindow = 32;
        const qsizetype begin = std::max<qsizetype>(0, at - kWindow);
        const qsizetype end = std::min<qsizetype>(text.size(), at + kWindow);
        const QStringView window = text.mid(begin, end - begin);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window.data(), window.size());
        finder.setPosition(at - begin);
        const qsizetype clusterStart = finder.isAtBoundary() ? at - begin : finder.toPreviousBoundary();
        // toPreviousBoundary() may have moved the finder, so it is put back before looking for the
        // cluster's end.
        finder.setPosition(at - begin);
        const qsizetype clusterEnd = finder.toNextBoundary();
        // If no boundary is found, the stop character is taken at face value and ends the link.
        if (clusterStart < 0 || clusterEnd < 0)
            return true;
        // A CR LF pair is one cluster of two stop units and ends the link. A quote followed by
        // U+0301 is also one cluster, but the mark is no stop unit, so the link runs on.
        for (qsizetype i = clusterStart; i < clusterEnd; ++i)
            if (!isStopCodeUnit(window[i].unicode()))
                return false;
        return true;
    }

    // Letters, marks and numbers of any script (general categories L, M, N).
    bool isTokenCharacter(char32_t c)
    {
        if (c < 0x80)
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // Counting letters and marks of other scripts keeps a hash from being cut out of a longer
        // word: forty hex digits followed by "é" form one token that is not all hex.
        switch (QChar::category(c)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Number_DecimalDigit:
        case QChar::Number_Letter:
        case QChar::Number_Other:
        case QChar::Letter_Uppercase:
        case QChar::Letter_Lowercase:
        case QChar::Letter_Titlecase:
        case QChar::Letter_Modifier:
        case QChar::Letter_Other:
            return true;
        default:
            return false;
        }
    }

    using magnet::KeyedLink;

    // The next "magnet:?" in any case at or after `from`, or -1. Looks for the
    // rare ":?" first, which a plain search finds fast, then at the word.
    qsizetype indexOfScheme(QStringView text, qsizetype from)
    {
        constexpr char kWord[] = "magnet";
        constexpr qsizetype kWordSize = 6;
        // Starting six units past `from` guarantees that the whole word lies at or after `from`,
        // so the index colon - kWordSize is never out of range.
        for (qsizetype colon = text.indexOf(u':', from + kWordSize); colon >= 0;
             colon = text.indexOf(u':', colon + 1)) {
            if (colon + 1 >= text.size() || text[colon + 1] != u'?')
                continue;
            bool matches = true;
            for (qsizetype i = 0; i < kWordSize && matches; ++i) {
                const char16_t c = text[colon - kWordSize + i].unicode();
                // Setting bit 0x20 folds ASCII upper case to lower: 'M' (0x4D) becomes 'm' (0x6D).
                matches = c < 0x80 && (c | 0x20) == kWord[i];
            }
            if (matches)
                return colon - kWordSize;
        }
        return -1;
    }

    QList<KeyedLink> embeddedLinks(QStringView text)
    {
        constexpr qsizetype kSchemeSize = 8; // "magnet:?"
        QList<KeyedLink> links;
        qsizetype from = 0;
        while (from < text.size()) {
            const qsizetype start = indexOfScheme(text, from);
            if (start < 0)
                break;
            // The scan runs to the next stop character or the end of the text. Two links joined
            // only by a comma therefore form a single candidate.
            qsizetype end = start + kSchemeSize;
            while (end < text.size() && !endsLinkAt(text, end))
                ++end;
            // Sentence punctuation after the link is dropped from the candidate, while `end` keeps
            // the place where scanning resumes.
            qsizetype cut = end;
            while (cut > start && isTrailingPunctuation(text[cut - 1]))
                --cut;
            // A candidate that cannot be normalised is skipped and the search goes on behind it.
            if (auto link = magnet::normalizedKeyedLink(text.mid(start, cut - start)))
                links.append(std::move(*link));
            from = end;
        }
        return links;
    }

    QList<KeyedLink> bareInfoHashLinks(QStringView text)
    {
        QList<KeyedLink> links;
        const qsizetype size = text.size();
        qsizetype i = 0;
        while (i < size) {
            // One token: a run of token characters, read by code point.
            const qsizetype start = i;
            bool allHex = true;
            while (i < size) {
                char32_t c = text[i].unicode();
                qsizetype width = 1;
                if (QChar::isHighSurrogate(c) && i + 1 < size && text[i + 1].isLowSurrogate()) {
                    c = QChar::surrogateToUcs4(text[i], text[i + 1]);
                    width = 2;
                }
                if (!isTokenCharacter(c))
                    break;
                allHex = allHex && magnet::isHexDigit(c);
                i += width;
            }
            const qsizetype length = i - start;
            // The whole token must have one of these lengths, so 41 hex digits give nothing rather
            // than their first 40. Length is in UTF-16 units, which equals the digit count once
            // every character is a hex digit.
            if (allHex && (length == 40 || length == 64)) {
                if (auto link = magnet::bareInfoHashLink(text.mid(start, length)))
                    links.append(std::move(*link));
            }
            // An empty token means `i` has not moved; without this step the outer loop would never
            // end.
            if (length == 0) // a separator: skip it, a surrogate pair whole
                i += (text[i].isHighSurrogate() && i + 1 < size && text[i + 1].isLowSurrogate()) ? 2 : 1;
        }
        return links;
    }

    QStringList linksOf(QList<KeyedLink> keyed)
    {
        // Order and repeats are kept; only extractMagnetLinks() removes duplicates.
        QStringList links;
        links.reserve(keyed.size());
        for (KeyedLink& link : keyed)
            links.append(std::move(link.link));
        return links;
    }

} // namespace

QStringList embeddedMagnetLinks(const QString& text)
{
    return linksOf(embeddedLinks(text));
}

QStringList bareInfoHashMagnetLinks(const QString& text)
{
    return linksOf(bareInfoHashLinks(text));
}

std::optional<QString> readMagnetLink(const QString& text)
{
    // With a limit of 1, a second link with a different key shows up as overflow and makes the
    // text ambiguous, so nothing is returned. A repeat of the same link is only a duplicate, and
    // lines without a link are ignored.
    MagnetLinkExtraction extraction = extractMagnetLinks(text, 1);
    if (extraction.links.size() != 1 || extraction.overflowCount > 0)
        return std::nullopt;
    return std::move(extraction.links.first());
}

MagnetLinkExtraction extractMagnetLinks(const QString& text, int limit)
{
    static constexpr QLatin1StringView kEscapedAmpersand("&amp;");
    MagnetLinkExtraction extraction;
    QSet<QString> seenKeys;
    // Declared outside the lambda because `line` may become a view into it and must stay valid
    // while the candidates are built.
    QString unescaped;
    const auto extractLine = [&](QStringView untrimmed) {
        // "&amp;" holds neither a line break nor white space, so reading it as
        // "&" line by line equals doing so in the whole text first.
        QStringView line = trimmedText(untrimmed);
        if (line.isEmpty())
            return;
        if (line.contains(kEscapedAmpersand)) {
            unescaped = line.toString().replace(kEscapedAmpersand, QLatin1StringView("&"));
            line = unescaped;
        }
        QList<KeyedLink> candidates;
        // The order decides what a line means: first the whole line as one link, then links inside
        // it, then bare hashes. Hashes are tried only when the line has no "magnet:?" at all, so
        // the hash within a rejected link is not picked up as a link of its own.
        if (auto whole = magnet::normalizedKeyedLink(line))
            candidates.append(std::move(*whole));
        else if (candidates = embeddedLinks(line); candidates.isEmpty() && indexOfScheme(line, 0) < 0)
            candidates = bareInfoHashLinks(line);
        if (candidates.isEmpty()) {
            ++extraction.invalidLineCount;
            return;
        }
        for (KeyedLink& candidate : candidates) {
            // Without an info-hash key the lower-cased link stands in, so such links are still
            // compared, ignoring case.
            const QString key = candidate.key.isEmpty() ? candidate.link.toLower() : candidate.key;
            if (seenKeys.contains(key)) {
                ++extraction.duplicateCount;
                continue;
            }
            // A key dropped for the limit stays seen: its repeat is a duplicate.
            seenKeys.insert(key);
            // A negative limit acts as 0. With limit 2 and candidates A, B, A, C, C, the links are
            // A and B, duplicateCount is 2 and overflowCount is 1.
            if (extraction.links.size() >= std::max(limit, 0))
                ++extraction.overflowCount;
            else
                extraction.links.append(std::move(candidate.link));
        }
    };
    const QStringView all(text);
    qsizetype start = 0;
    for (qsizetype i = 0; i < all.size(); ++i) {
        // CR LF gives an extra empty line between its two characters, which extractLine() drops
        // without counting it as invalid.
        if (isLineBreak(all[i].unicode())) {
            extractLine(all.mid(start, i - start));
            start = i + 1;
        }
    }
    // The text after the last line break has no break to trigger it; if it is blank, nothing is
    // counted.
    extractLine(all.mid(start));
    return extraction;
}

} // namespace vx
