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

    bool isStopCodeUnit(char16_t c)
    {
        switch (c) {
        case '"': case '\'': case '<': case '>': case '[': case ']': case '{': case '}':
            return true;
        default:
            return isWhiteSpace(c);
        }
    }

    bool isTrailingPunctuation(QChar c)
    {
        return c == u'.' || c == u',' || c == u';';
    }

    // A stop character ends a link only as a whole user-perceived character: a
    // quote carrying a combining mark does not. Stop characters are single
    // UTF-16 units, so only their own cluster needs a look, in a short window
    // around them.
    bool endsLinkAt(const QString& text, qsizetype at)
    {
        if (!isStopCodeUnit(text[at].unicode()))
            return false;
        const bool plainNeighbours = (at + 1 == text.size() || text[at + 1].unicode() < 0x80)
            && (at == 0 || text[at - 1].unicode() < 0x80);
        if (plainNeighbours)
            return true;
        constexpr qsizetype kWindow = 32;
        const qsizetype begin = std::max<qsizetype>(0, at - kWindow);
        const qsizetype end = std::min<qsizetype>(text.size(), at + kWindow);
        const QStringView window = QStringView(text).mid(begin, end - begin);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window.data(), window.size());
        finder.setPosition(at - begin);
        const qsizetype clusterStart = finder.isAtBoundary() ? at - begin : finder.toPreviousBoundary();
        finder.setPosition(at - begin);
        const qsizetype clusterEnd = finder.toNextBoundary();
        if (clusterStart < 0 || clusterEnd < 0)
            return true;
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
        switch (QChar::category(c)) {
        case QChar::Mark_NonSpacing: case QChar::Mark_SpacingCombining: case QChar::Mark_Enclosing:
        case QChar::Number_DecimalDigit: case QChar::Number_Letter: case QChar::Number_Other:
        case QChar::Letter_Uppercase: case QChar::Letter_Lowercase: case QChar::Letter_Titlecase:
        case QChar::Letter_Modifier: case QChar::Letter_Other:
            return true;
        default:
            return false;
        }
    }

    QList<QStringView> lines(const QString& text)
    {
        QList<QStringView> result;
        qsizetype start = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (isLineBreak(text[i].unicode())) {
                result.append(QStringView(text).mid(start, i - start));
                start = i + 1;
            }
        }
        result.append(QStringView(text).mid(start));
        return result;
    }

} // namespace

QStringList embeddedMagnetLinks(const QString& text)
{
    static const QString kScheme = QStringLiteral("magnet:?");
    QStringList links;
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype start = text.indexOf(kScheme, from, Qt::CaseInsensitive);
        if (start < 0)
            break;
        qsizetype end = start + kScheme.size();
        while (end < text.size() && !endsLinkAt(text, end))
            ++end;
        qsizetype cut = end;
        while (cut > start && isTrailingPunctuation(text[cut - 1]))
            --cut;
        if (auto link = normalizedMagnetLink(text.mid(start, cut - start)))
            links.append(std::move(*link));
        from = end;
    }
    return links;
}

QStringList bareInfoHashMagnetLinks(const QString& text)
{
    QStringList links;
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
        if (allHex && (length == 40 || length == 64)) {
            if (auto link = magnetLinkFromBareInfoHash(text.mid(start, length)))
                links.append(std::move(*link));
        }
        if (length == 0) // a separator: skip it, a surrogate pair whole
            i += (QChar::isHighSurrogate(text[i].unicode()) && i + 1 < size && text[i + 1].isLowSurrogate()) ? 2 : 1;
    }
    return links;
}

MagnetLinkExtraction extractMagnetLinks(const QString& text, int limit)
{
    QString plain = text;
    plain.replace(QStringLiteral("&amp;"), QStringLiteral("&"));

    MagnetLinkExtraction extraction;
    QSet<QString> seenKeys;
    for (const QStringView lineView : lines(plain)) {
        const QString line = trimmedText(lineView.toString());
        if (line.isEmpty())
            continue;
        QStringList candidates;
        if (auto whole = normalizedMagnetLink(line))
            candidates.append(std::move(*whole));
        else if (candidates = embeddedMagnetLinks(line); candidates.isEmpty())
            candidates = bareInfoHashMagnetLinks(line);
        if (candidates.isEmpty()) {
            ++extraction.invalidLineCount;
            continue;
        }
        for (QString& candidate : candidates) {
            const QStringList hashes = canonicalInfoHashes(candidate);
            const QString key = hashes.isEmpty() ? candidate.toLower() : hashes.first();
            if (seenKeys.contains(key)) {
                ++extraction.duplicateCount;
                continue;
            }
            // A key dropped for the limit stays seen: its repeat is a duplicate.
            seenKeys.insert(key);
            if (extraction.links.size() >= std::max(limit, 0))
                ++extraction.overflowCount;
            else
                extraction.links.append(std::move(candidate));
        }
    }
    return extraction;
}

} // namespace vx
